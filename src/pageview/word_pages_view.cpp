#include "src/pageview/detail/word_pages_view.h"

#include <algorithm>
#include <utility>
#include <variant>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "common/crypto/crypto.h"
#include "src/app/export_actions.h"
#include "src/app/translate.h"
#include "src/app/word_editors.h"
#include "src/paint/draw_list_painter.h"
#include "src/ribbon/tab_strip.h"
#include "src/shell/look.h"
#include "src/shell/password_field.h"

namespace tavix {

namespace {

// The pages' left margin, as the pages view keeps it.
constexpr float kMinLeft = 16;

// The password window's field lost the keys to a wrong password (main
// thread only).
bool refocus_password = false;

}  // namespace

const doc::WordBlock* first_word_block(const Application& app) {
  for (const doc::DocBlock& block : app.document.blocks)
    if (const auto* word = std::get_if<doc::WordBlock>(&block.data)) return word;
  return nullptr;
}

std::string_view word_view_read_only_text() {
  return translate_ui_text("Le pagine di Word si possono solo leggere: Tavix non le modifica ancora.");
}

std::string open_file_name(const Application& app) { return document_file_name(app); }

word::layout::LayoutOptions word_view_layout_options(std::string_view file_name) {
  return word::ui::word_view_layout_options(file_name, interface_balloon_labels());
}

void bind_word_pages(WordPagesState& state, const doc::WordBlock& block, std::string_view file_name) {
  std::shared_ptr<const word::Document> document = block.document();
  const WordPagesState::Source source{block.id, document.get(), block.version()};
  if (state.source == source && state.file_name == file_name) return;
  // The pages render on other threads: a session's document, which the
  // session goes on changing, is drawn from a copy of this version.
  if (block.link && block.link->session && document) document = std::make_shared<const word::Document>(*document);
  word::ui::bind_pages(state, source, std::move(document), word_view_layout_options(file_name));
}

void forget_other_word_blocks(WordBlockPages& pages, const std::vector<doc::DocBlock>& blocks) {
  if (pages.by_block.empty()) return;
  std::erase_if(pages.by_block, [&](const auto& entry) {
    return std::none_of(blocks.begin(), blocks.end(), [&](const doc::DocBlock& block) {
      const auto* word = std::get_if<doc::WordBlock>(&block.data);
      return word != nullptr && word->id == entry.first;
    });
  });
}

bool word_block_pages(WordBlockPages& pages, const doc::WordBlock& block, float width, float zoom) {
  std::unique_ptr<WordPagesState>& slot = pages.by_block[block.id];
  if (!slot) slot = std::make_unique<WordPagesState>();
  WordPagesState& state = *slot;
  state.uploader = pages.uploader;
  state.shared_pictures = pages.pictures;
  state.max_texture_side = pages.max_texture_side;
  bind_word_pages(state, block, pages.file_name);
  paint::DrawListPainter painter(ImGui::GetWindowDrawList());
  return word::ui::draw_page_column(state, painter, width, zoom);
}

void leave_word_pages_view(Application& app) {
  app.commit_cell_edit();
  app.word_view_visible = false;
  // The way back stays in sight: the Tavix ribbon on its Visualizza tab,
  // whose "Diru vi Divo" shows the pages again. No Word block holds the
  // keyboard, so its own ribbon does not take the strip's place.
  leave_word_block(app);
  app.ribbon_tab = static_cast<uint8_t>(ribbon::Tab::View);
}

bool word_pages_view_shown(const Application& app) {
  if (!app.word_view_visible) return false;
  bool word = false;
  for (const doc::DocBlock& block : app.document.blocks) {
    if (block.kind() == doc::DocBlock::Kind::Word) {
      word = true;
      continue;
    }
    const doc::TextBlock* text = block.text();
    if (text == nullptr || !text->text.empty()) return false;
  }
  return word;
}

void draw_word_pages(Application& app, WordPagesState& state, float zoom, std::vector<std::size_t>& drawn) {
  ImGui::Dummy(ImVec2(0, 10));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kMinLeft);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(translate_ui_text("Le pagine come le impagina Word, in sola lettura."));
  ImGui::SameLine();
  if (ImGui::Button(translate_ui_text("✎  Modifica in Tavix"))) leave_word_pages_view(app);
  if (ImGui::IsItemHovered() && tooltip_due())
    ImGui::SetTooltip("%s", translate_ui_text(
                                "Passa alla vista normale, dove il documento si modifica (Visualizza ▸ Diru vi Divo per "
                                "tornare qui)"));
  ImGui::Dummy(ImVec2(0, 10));

  const bool to_top = std::exchange(app.scroll_page_to_top, false);
  const doc::WordBlock* block = first_word_block(app);
  if (block == nullptr) {
    state.zoom_at_pointer = false;
    state.reset();
    return;
  }
  if (state.render_in_background && !state.wake) state.wake = [redraw = app.redraw] { redraw.request(); };
  bind_word_pages(state, *block, open_file_name(app));
  state.collect_rendered();
  if (!state.document) {
    state.zoom_at_pointer = false;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kMinLeft);
    ImGui::TextUnformatted(translate_ui_text("Documento Word non leggibile."));
    return;
  }
  const InterfaceTexts texts;
  paint::DrawListPainter painter(ImGui::GetWindowDrawList());
  if (word::ui::draw_pages(state, painter, &texts, zoom, to_top, drawn))
    app.status_text = std::string(word_view_read_only_text());
}

void word_password_window(Application& app) {
  if (!app.word_password) return;
  if (!begin_centred_prompt("word_password")) return;
  prompt_title_and_text(
      translate_ui_text("Password del documento"),
      format_ui_text("Il documento {p} è protetto da una password: scrivila per aprirlo.", {app.word_password->path})
          .c_str(),
      420);
  if (app.word_password->wrong || app.word_password->empty) {
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0xB0, 0x20, 0x20, 0xFF));
    ImGui::TextUnformatted(app.word_password->empty ? translate_ui_text("Scrivi la password per aprire il documento.")
                                                    : translate_ui_text("La password non è corretta."));
    ImGui::PopStyleColor();
  }
  // The field takes the keys when the window appears and after a wrong
  // password, which Enter had taken the field out of.
  if (ImGui::IsWindowAppearing() || refocus_password) ImGui::SetKeyboardFocusHere();
  refocus_password = false;
  ImGui::SetNextItemWidth(420);
  const bool entered =
      password_field("##word_password", nullptr, app.word_password->typed, ImGuiInputTextFlags_EnterReturnsTrue);
  // Enter answers the prompt wherever its focus is, as Escape does.
  const bool keys = prompt_takes_keys();
  const bool open = ImGui::Button(translate_ui_text("Apri")) || entered ||
                    (keys && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                              ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)));
  ImGui::SameLine();
  const bool cancel = ImGui::Button(translate_ui_text("Annulla")) ||
                      (keys && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)));
  if (open && app.word_password->typed.empty()) {
    // Nothing to try: the prompt stays and says what it needs.
    app.word_password->empty = true;
    app.word_password->wrong = false;
    ImGui::ClearActiveID();
    refocus_password = true;
  } else if (open) {
    const std::string path = app.word_password->path;
    app.open_path(path);  // clears the request, or sets it again after a wrong password
    if (app.word_password) {
      // The field would keep showing the wrong text it still edits.
      ImGui::ClearActiveID();
      refocus_password = true;
    }
  } else if (cancel) {
    // The document open so far stays as it was; the line below says why
    // nothing else opened.
    app.status_text = format_ui_text("Apertura di {p} annullata: serve la password.", {app.word_password->path});
    wipe_text(app.word_password->typed);
    app.word_password.reset();
  }
  if (!app.word_password) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace tavix
