#include "src/pageview/word_block_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include "src/app/translate.h"
#include "src/app/word_editors.h"
#include "src/pageview/detail/word_pages_view.h"
#include "src/pageview/insert_blocks.h"
#include "word/engine/recovery_worker.h"
#include "src/paint/draw_list_painter.h"
#include "src/shell/keyboard_layout.h"
#include "src/shell/look.h"
#include "src/shell/zoom.h"
#include "word/ui/ink/ink_view.h"
#include "word/ui/canvas/ruler_view.h"
#include "word/ui/dialogs/dialogs_view.h"
#include "word/ui/editor_views.h"

namespace tavix {

namespace {

constexpr float kMinHeight = 40;
constexpr float kMaxHeight = 60000;

bool contains(const word::ui::Box& box, ImVec2 p) {
  return p.x >= box.x0 && p.x < box.x1 && p.y >= box.y0 && p.y < box.y1;
}

// Whether `key` was pressed in this frame without Ctrl or Alt.
bool plain_key_pressed(const word::ui::CanvasFrame& frame, word::ui::Key key) {
  for (const word::ui::KeyEvent& e : frame.keys)
    if (const auto* k = std::get_if<word::ui::KeyPress>(&e);
        k != nullptr && k->pressed && k->key == key && !k->mods.ctrl && !k->mods.alt)
      return true;
  return false;
}

bool escape_pressed(const word::ui::CanvasFrame& frame) { return plain_key_pressed(frame, word::ui::Key::Escape); }

// The block's zoom and flow width follow the block's place on the page;
// a paged block fits its widest page (a landscape one among portrait ones)
// and the markup column beside it. The fit is applied when it moves (a new
// application zoom, a new width), not every frame: between two fits the
// editor keeps the zoom it was given (Ctrl with the wheel over the canvas).
void fit_view(const word::ui::Editor& editor, float avail, float base, bool page, float& fitted) {
  word::Session& session = *editor.session;
  auto layout = session.layout();
  float pw = layout->pages.empty() ? 595.0f : 1.0f;
  for (const auto& p : layout->pages) pw = std::max(pw, p.width);
  const float markup = page ? word::ui::markup_column_points(editor) : 0.0f;
  // A paged block's canvas keeps its scroll bar (14), its pages' side gaps
  // past the block's own margin (12) and the ruler band (22) out of the
  // width the pages and their markup column fit in.
  const float fit_width = page ? avail - 48 : avail;
  const float scale = word_block_scale(pw + markup, fit_width, base, page);
  if (!(std::fabs(fitted - scale) <= 0.005f)) {
    fitted = scale;
    if (std::fabs(session.view().zoom / 0.75f - scale) > 0.005f) {
      session.set_zoom(scale * 0.75f, std::string());
    }
  }
  if (!page) {
    // The flow fills the block's width at the zoom shown.
    const float shown = session.view().zoom > 0 ? session.view().zoom / 0.75f : scale;
    const float width = std::max((avail - 24) / shown, 72.0f);
    if (std::fabs(session.view().web_layout_width - width) > 0.5f) session.set_web_layout_width(width);
  }
}

// While the File pages (the recovery page among them) cover the canvas,
// the pointer is theirs (a drag begun by the click that brought them ends
// here, or it would go on selecting text out of sight), and keys that would
// change the hidden text are held back; typing closes the pages and goes
// into the text, where it shows.
void backstage_covers(word::ui::Editor& editor, word::ui::CanvasFrame& frame) {
  if (!editor.backstage_open) return;
  frame.pointer = word::ui::PointerFrame{};
  frame.pointer.pos.reset();
  frame.pointer.hovered = false;
  frame.wheel.events.clear();
  editor.canvas.selecting = false;
  editor.canvas.unit_drag.reset();
  editor.canvas.column_drag.reset();
  std::vector<word::ui::KeyEvent>& keys = frame.keys;
  const bool typed = std::any_of(keys.begin(), keys.end(), [](const word::ui::KeyEvent& e) {
    const auto* text = std::get_if<word::ui::TextInput>(&e);
    return text != nullptr && !text->text.empty();
  });
  if (typed) {
    editor.backstage_open = false;
    return;
  }
  std::erase_if(keys, [](const word::ui::KeyEvent& e) {
    const auto* k = std::get_if<word::ui::KeyPress>(&e);
    return !std::holds_alternative<word::ui::ModifiersChange>(e) && (k == nullptr || k->pressed);
  });
}

}  // namespace

word::ui::PageTextureCache& WordCanvasState::cache() {
  if (shared != nullptr) return *shared;
  if (!pictures) {
    word::ui::Textures* textures = host != nullptr ? host->textures : nullptr;
    std::function<void()> wake = host != nullptr ? host->wake : std::function<void()>();
    // Without a window (tests) every picture renders at once.
    pictures = std::make_unique<word::ui::PageTextureCache>(textures, wake, word::render::VIEW_PICTURE_BYTES,
                                                            textures != nullptr);
  }
  return *pictures;
}

bool WordCanvasState::takes_wheel_zoom(ImVec2 pointer) const {
  return std::any_of(wheel_areas.begin(), wheel_areas.end(), [&](const word::ui::Box& b) { return contains(b, pointer); });
}

void WordCanvasState::collect() {
  wheel_areas.clear();
  word::ui::PageTextureCache* cache = shared != nullptr ? shared : pictures.get();
  if (cache != nullptr && cache->collect() > 0) repaint_after = 0.0;
}

void WordCanvasState::take_in_rows() {
  word::ui::PageTextureCache* cache = shared != nullptr ? shared : pictures.get();
  // A band of rows renders in a millisecond or two; a frame waits a few
  // for it rather than show the key one frame late.
  if (cache != nullptr) cache->take_in_rows(6.0);
}

void WordCanvasState::forget_gone(const Application& app) {
  std::erase_if(owners, [&](const auto& entry) {
    const auto found = app.word_editors.find(entry.first);
    const bool alive = found != app.word_editors.end() && found->second && found->second->editor &&
                       reinterpret_cast<std::uintptr_t>(found->second->editor.get()) == entry.second;
    if (!alive) {
      cache().forget(entry.second);
      inputs.erase(entry.first);
      fitted.erase(entry.first);
    }
    return !alive;
  });
}

float word_block_scale(float page_width, float avail, float base, bool page) {
  float scale = base;
  if (page) {
    const float fit = (avail - 24) / page_width;
    if (!std::isnan(fit)) scale = std::min(base, fit);
  }
  return std::max(scale, 0.2f);
}

float word_block_content_height(std::span<const float> page_heights, float scale, bool page) {
  float height = 16;
  for (float h : page_heights) height += h * scale + (page ? 16.0f : 0.0f);
  return height;
}

bool application_chord(const word::ui::KeyPress& press) {
  using word::ui::Key;
  if (!press.mods.ctrl || press.mods.alt) return false;
  return press.key == Key::S || press.key == Key::O || press.key == Key::N || press.key == Key::P;
}

bool word_block_canvas(Application& app, WordCanvasState& state, const doc::WordBlock& block, float width,
                       float max_height, bool fill) {
  const word::ui::Host no_host;
  word::ui::Editor* editor = ensure_word_editor(app, block, state.host != nullptr ? *state.host : no_host);
  if (editor == nullptr) return false;
  editor->tick_recovery();
  word::Session& session = *editor->session;
  bool active = app.active_word_block == block.id && !app.sheet_active;
  // The editor's File pages, opened from its ribbon while the text was not
  // entered (a Word file just opened, or left with Escape), are the
  // editor's: they take the keys, and Escape closes them, as from the text.
  if (!active && editor->backstage_open && !app.sheet_active && !prompt_holds_keys(app)) {
    enter_word_block(app, block.id);
    active = true;
  }

  // A new editor (the block's document replaced) is fitted afresh.
  if (const auto owner = state.owners.find(block.id);
      owner == state.owners.end() || owner->second != reinterpret_cast<std::uintptr_t>(editor))
    state.fitted.erase(block.id);
  const auto fitted = state.fitted.try_emplace(block.id, std::numeric_limits<float>::quiet_NaN()).first;
  fit_view(*editor, width, 4.0f / 3.0f * document_zoom(), block.page, fitted->second);
  const float scale = session.view().zoom / 0.75f;
  auto layout = session.layout();
  std::vector<float> heights;
  heights.reserve(layout->pages.size());
  for (const auto& page : layout->pages) heights.push_back(page.height);
  const float content = word_block_content_height(heights, scale, block.page);
  const float room = std::clamp(max_height, kMinHeight, kMaxHeight);
  const float height = fill ? room : std::clamp(content, kMinHeight, room);

  // The block's own region: while it holds the focus, or fills the area
  // alone, it takes the wheel (its content is a point taller than the
  // region, so the toolkit sends the wheel here and not to the page);
  // otherwise the page scrolls.
  const bool wheel = active || fill;
  const std::string id = "blocco_word" + std::to_string(block.id);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoNav;
  if (!wheel) flags |= ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::BeginChild(id.c_str(), ImVec2(width, height), false, flags);
  ImGui::SetScrollY(0);
  const ImVec2 min = ImGui::GetWindowPos();
  const word::ui::Box rect{min.x, min.y, min.x + width, min.y + height};
  const bool hovered = ImGui::IsWindowHovered();
  if (wheel && hovered) state.wheel_areas.push_back(rect);

  word::ui::CanvasFrame frame =
      word::ui::canvas_frame_from_imgui(state.inputs[block.id], rect, state.host ? state.host->clipboard : nullptr,
                                        [](int code) -> std::optional<word::ui::KeyLayout> {
                                          const std::optional<LayoutKey> read = layout_key(code);
                                          if (!read) return std::nullopt;
                                          return word::ui::KeyLayout{read->typed, read->took_shift,
                                                                     read->took_alt_graph, read->base};
                                        });
  // Under one of the editor's menus, lists or dialogs (the window sees the
  // blocker laid over it) the block takes neither presses nor the wheel,
  // nor the release of a double or triple click pressed there: that
  // release would select the word or paragraph at the caret behind.
  if (!hovered) {
    frame.pointer.hovered = false;
    frame.pointer.pressed = false;
    frame.pointer.click_count = 0;
    frame.wheel.events.clear();
  }
  // While a prompt waits, the keys are the prompt's: a password typed into
  // it must not also go into the text behind, nor its Return break the
  // paragraph it is about to save.
  if (prompt_holds_keys(app)) frame.keys.clear();
  bool leave = false;
  if (active) {
    // Escape closes the editor's menu or dialog first (the window does not
    // show them yet, so they would hold the block for good), then leaves.
    // While a drawing tool, the ink replay, the autoscroll or a drag holds
    // the canvas, Escape is the canvas's: it ends that first.
    bool escape = escape_pressed(frame);
    // A comment box in a balloon takes its own Escape: it drops what was typed there.
    const bool box_escape = escape && editor->balloons.focus.has_value();
    const std::uint64_t frame_number = std::uint64_t(ImGui::GetFrameCount());
    if (escape && (editor->chrome.keytips_escaped == frame_number || editor->chrome.escape_taken == frame_number)) {
      // That Escape stepped the key tips back or closed the chrome's prompt
      // or menu; the block keeps the keys and the page behind stays.
    } else if (escape && (editor->dialog || editor->canvas.menu_open)) {
      editor->dialog.reset();
      editor->canvas.menu_open = false;
    } else if (escape && editor->backstage_open) {
      // The File pages close; the block keeps the keys.
      editor->backstage_open = false;
    } else if (escape && (word::ui::canvas_holds_escape(*editor) || editor->session->view().read_mode ||
                          editor->session->view().focus_mode || editor->session->view().full_screen)) {
      // Read mode, focus mode and full screen are levels of their own: their
      // Escape goes back to editing.
      escape = false;
    } else {
      leave = escape && !box_escape;
    }
    // F6 moves the focus out of the document to the window, as it leaves
    // a document's text for the window's bands in a word processor.
    const bool f6 = !word::ui::chrome_has_keys(*editor) && plain_key_pressed(frame, word::ui::Key::F6);
    leave = leave || f6;
    std::erase_if(frame.keys, [&](const word::ui::KeyEvent& e) {
      const auto* k = std::get_if<word::ui::KeyPress>(&e);
      return k != nullptr && (application_chord(*k) || (escape && !box_escape && k->key == word::ui::Key::Escape) ||
                              (f6 && k->key == word::ui::Key::F6));
    });
    // The editor's dialog or field has the keys (Enter in the Go To field
    // must not also break a paragraph), as in the editor's own window; also
    // in the frame whose Enter closed the dialog before the block was drawn.
    if (word::ui::chrome_has_keys(*editor) || editor->chrome.keys_taken == frame_number) frame.keys.clear();
    backstage_covers(*editor, frame);
    // A click in the page area outside the block.
    const ImGuiIO& io = ImGui::GetIO();
    if (io.MouseClicked[0] && !contains(rect, io.MousePos) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
      leave = true;
  } else {
    frame.keys.clear();
    if (!wheel) frame.wheel.events.clear();
    editor->canvas.has_focus = false;
  }

  // The canvas asks for its pictures as the editor's (word/ui/canvas/canvas_view.cpp).
  state.owners[block.id] = reinterpret_cast<std::uintptr_t>(editor);
  paint::DrawListPainter painter(ImGui::GetWindowDrawList());
  if (editor->poll_zotero()) state.repaint_after = 0.0;  // Zotero's calls on the document
  const word::ui::CanvasFrameResult result = word::ui::show_ruled_canvas(*editor, painter, state.cache(), frame);
  // The input method's candidate window goes to the caret of the block being edited.
  if (active) word::ui::set_input_method_area(result.input_method);
  ImGui::Dummy(ImVec2(width, height + (wheel ? 1.0f : 0.0f)));
  ImGui::EndChild();

  if (hovered) {
    using word::ui::PointerShape;
    switch (result.pointer_shape) {
      case PointerShape::text: ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput); break;
      case PointerShape::move:
      case PointerShape::copy: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll); break;
      case PointerShape::resize_vertical:
      case PointerShape::resize_rows: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS); break;
      case PointerShape::resize_horizontal:
      case PointerShape::resize_columns: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW); break;
      case PointerShape::resize_nwse:
      case PointerShape::resize_corner: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE); break;
      case PointerShape::resize_nesw: ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNESW); break;
      case PointerShape::hand: ImGui::SetMouseCursor(ImGuiMouseCursor_Hand); break;
      case PointerShape::hidden: ImGui::SetMouseCursor(ImGuiMouseCursor_None); break;
      default: break;
    }
  }
  if (hovered && !active && !fill) {
    const std::string hint(translate_ui_text("Fai clic per modificare il documento Word"));
    ImGui::SetTooltip("%s", hint.c_str());
  }
  if (!active && editor->canvas.has_focus) {
    // Clicked into: the block takes the focus; the caret is where the click was.
    enter_word_block(app, block.id);
    editor->canvas.focus_request = false;
    editor->canvas.has_focus = true;
    for (std::size_t i = 0; i < app.document.blocks.size(); ++i)
      if (app.document.blocks[i].id() == block.id) app.current_block = i;
  } else if (active && leave) {
    leave_word_block(app);
  }
  // What the session did this frame (typing, its own undo) takes its
  // place in the window's history.
  note_word_steps(app, block.id);
  if (WordBlockEditor* slot = word_block_editor(app, block.id); slot != nullptr && slot->changed())
    app.modified = true;
  if (app.active_word_block == block.id) app.word_canvas_focus = editor->canvas.has_focus;
  // Another frame at once while something moves or renders; while the
  // caret blinks, at its next change.
  if (result.repaint) state.repaint_after = 0.0;
  else if (editor->canvas.has_focus && !state.repaint_after) state.repaint_after = 0.5;
  if (editor->status) {
    // The File pages cover the status line: they show what it says too.
    if (editor->backstage_open) editor->chrome.backstage_message = editor->status->text;
    app.status_text = std::move(editor->status->text);
    editor->status.reset();
  }
  if (!editor->backstage_open) editor->chrome.backstage_message.clear();
  // A dialog's refusal goes with the dialog (it stayed through later work).
  (void)word::ui::settle_dialog_refusal(*editor, app.status_text);
  return true;
}

word::ui::Editor* shown_word_editor(Application& app, const WordCanvasState& state) {
  if (word::ui::Editor* active = active_word_editor(app)) return active;
  if (!word_pages_view_shown(app)) return nullptr;
  const doc::WordBlock* alone = first_word_block(app);
  const word::ui::Host no_host;
  return alone != nullptr ? ensure_word_editor(app, *alone, state.host != nullptr ? *state.host : no_host) : nullptr;
}

void offer_word_recovery_at_start(Application& app) {
  if (!std::exchange(app.recovery_start_checked, true) && !app.recovery_offered && app.word_recovery_folder &&
      !word::copies_of_earlier_runs(word::list_recovery_copies(*app.word_recovery_folder)).empty()) {
    const doc::WordBlock* first = nullptr;
    for (const doc::DocBlock& b : app.document.blocks)
      if (const auto* word = std::get_if<doc::WordBlock>(&b.data); word != nullptr && word->document()) {
        first = word;
        break;
      }
    if (first == nullptr) {
      app.recovery_start_prompt = true;
    } else if (word::ui::Editor* editor = word_editor(app, first->id)) {
      // Made already: it missed its offer only if it came before the folder.
      app.recovery_offered = true;
      enter_word_block(app, first->id);
      (void)editor->run_command("file.recover", JsonValue::object());
    } else {
      // The block's editor is made by its first frame, with the focus, and
      // offers the page then (`ensure_word_editor`).
      enter_word_block(app, first->id);
    }
  }
}

void word_recovery_offer_window(Application& app) {
  if (!app.recovery_start_prompt) return;
  if (!begin_centred_prompt("word_recovery_offer")) return;
  prompt_title_and_text(
      translate_ui_text("Recupera documenti non salvati"),
      translate_ui_text("Alcuni documenti Word non erano salvati quando il programma si è chiuso l'ultima volta."), 420);
  const bool keys = prompt_takes_keys();
  const bool recover = ImGui::Button(translate_ui_text("Recupera…")) ||
                       (keys && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                 ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)));
  ImGui::SameLine();
  const bool later = ImGui::Button(translate_ui_text("Più tardi")) ||
                     (keys && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)));
  if (recover || later) {
    app.recovery_start_prompt = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
  // A new Word document holds the recovery page, and the document the user
  // recovers is that window's document, shown as its pages (not a page
  // inside the document open now, which goes behind the save prompt): its
  // editor, the first of the run and the one with the keys, offers the page
  // as it is made.
  if (recover) {
    app.request_file_action(PendingAction{PendingKind::New, kNewWordDocument});
  } else if (later) {
    app.recovery_offered = true;
  }
}

}  // namespace tavix
