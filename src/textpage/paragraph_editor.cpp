#include "src/textpage/paragraph_editor.h"

#include <string.h>  // memmove, for the text-edit core below

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "common/text/utf8.h"
#include "src/shell/zoom.h"
#include "src/shell/look.h"
#include "src/textpage/text_actions.h"
#include "src/app/translate.h"
#include "src/app/word_editors.h"
#include "src/paint/imgui_painter.h"
#include "src/text/text_format.h"

namespace tavix {

// --- the editing rules

namespace {

bool is_list(doc::ParaStyle s) { return s == doc::ParaStyle::Bullet || s == doc::ParaStyle::Numbered; }
bool is_quote_or_list(doc::ParaStyle s) { return s == doc::ParaStyle::Quote || is_list(s); }

doc::TextBlock* text_at(Application& app, std::size_t index) {
  return index < app.document.blocks.size() ? app.document.blocks[index].text() : nullptr;
}

}  // namespace

std::optional<std::size_t> previous_text_block(const Application& app, std::size_t block_index) {
  for (std::size_t k = std::min(block_index, app.document.blocks.size()); k-- > 0;)
    if (app.document.blocks[k].text() != nullptr) return k;
  return std::nullopt;
}

std::optional<std::size_t> next_text_block(const Application& app, std::size_t block_index) {
  for (std::size_t k = block_index + 1; k < app.document.blocks.size(); ++k)
    if (app.document.blocks[k].text() != nullptr) return k;
  return std::nullopt;
}

bool paragraph_boundary_key(Application& app, std::size_t block_index, BoundaryKey key, std::size_t a,
                            std::size_t b) {
  doc::TextBlock* t = text_at(app, block_index);
  if (t == nullptr) return false;
  const std::size_t n = t->char_count();
  a = std::min(a, n);
  b = std::min(std::max(a, b), n);
  const uint64_t id = t->id;
  auto& blocks = app.document.blocks;
  switch (key) {
    case BoundaryKey::Enter: {
      app.snapshot_for_edit();
      if (is_list(t->kind) && t->text.empty()) {
        // Enter in an empty list item ends the list.
        t->kind = doc::ParaStyle::Normal;
        t->indent = 0;
        app.pending_cursor = TextRange{id, 0, 0};
        return true;
      }
      t->fill_formats();
      t->replace_range(a, b, "");
      doc::TextBlock tail = t->split_off(a);
      const uint64_t tail_id = tail.id;
      blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(block_index) + 1, doc::DocBlock{std::move(tail)});
      app.pending_cursor = TextRange{tail_id, 0, 0};
      return true;
    }
    case BoundaryKey::Backspace: {
      if (a != 0 || b != 0) return false;
      if (is_quote_or_list(t->kind)) {
        app.snapshot_for_edit();
        t->kind = doc::ParaStyle::Normal;
        app.pending_cursor = TextRange{id, 0, 0};
        return true;
      }
      if (t->indent > 0) {
        app.snapshot_for_edit();
        --t->indent;
        app.pending_cursor = TextRange{id, 0, 0};
        return true;
      }
      if (block_index > 0 && blocks[block_index - 1].text() != nullptr) {
        app.snapshot_for_edit();
        doc::TextBlock moved = std::move(*t);
        doc::TextBlock& prev = *blocks[block_index - 1].text();
        const std::size_t joint = prev.char_count();
        const uint64_t prev_id = prev.id;
        prev.fill_formats();
        moved.fill_formats();
        prev.append(std::move(moved));
        app.document.remove_block(block_index);
        app.pending_cursor = TextRange{prev_id, joint, joint};
        return true;
      }
      if (t->text.empty() && block_index + 1 < blocks.size()) {
        app.snapshot_for_edit();
        app.document.remove_block(block_index);
        if (const doc::TextBlock* next = text_at(app, block_index)) app.pending_cursor = TextRange{next->id, 0, 0};
        app.text_focus.reset();
        return true;
      }
      return true;  // nothing to join or undo: no step
    }
    case BoundaryKey::Delete: {
      if (a != n || b != n) return false;
      if (block_index + 1 < blocks.size() && blocks[block_index + 1].text() != nullptr) {
        app.snapshot_for_edit();
        doc::TextBlock next = *blocks[block_index + 1].text();
        app.document.remove_block(block_index + 1);
        doc::TextBlock& self = *blocks[block_index].text();
        self.fill_formats();
        next.fill_formats();
        self.append(std::move(next));
        app.pending_cursor = TextRange{id, a, a};
      }
      return true;
    }
    case BoundaryKey::Tab:
    case BoundaryKey::ShiftTab: {
      if (!is_list(t->kind)) return false;
      app.snapshot_for_edit();
      t->indent = key == BoundaryKey::Tab ? static_cast<uint8_t>(std::min(t->indent + 1, 8))
                                          : static_cast<uint8_t>(std::max(t->indent - 1, 0));
      app.pending_cursor = TextRange{id, a, b};
      return true;
    }
  }
  return false;
}

void paragraph_text_edited(Application& app, std::size_t block_index, const std::string& new_text, double now) {
  doc::TextBlock* t = text_at(app, block_index);
  if (t == nullptr) return;
  const std::string text = doc::make_well_formed(new_text);
  if (text == t->text) return;
  const uint64_t id = t->id;
  const bool merge = app.typing_undo && app.typing_undo->block == id && now - app.typing_undo->time <= kTypingMergeSeconds;
  if (!merge) app.push_undo(app.document_snapshot());
  std::optional<doc::CharFmt> typing;
  if (app.typing_format && app.typing_format->first == id) typing = app.typing_format->second;
  t->formats = doc::reconcile_formats(t->text, text, t->formats, typing);
  t->text = text;
  app.typing_undo = TypingMarker{id, now};
  app.modified = true;
}

std::string paragraph_list_marker(const Application& app, std::size_t block_index) {
  const auto& blocks = app.document.blocks;
  if (block_index >= blocks.size() || blocks[block_index].text() == nullptr) return {};
  // Back to the start of the list: any paragraph that is not a list item
  // empties the counters, other blocks leave them.
  std::size_t first = block_index;
  while (first > 0) {
    const doc::TextBlock* t = blocks[first - 1].text();
    if (t != nullptr && !is_list(t->kind)) break;
    --first;
  }
  std::vector<uint64_t> counters;
  std::string marker;
  for (std::size_t k = first; k <= block_index; ++k)
    if (const doc::TextBlock* t = blocks[k].text()) marker = text::list_marker(counters, t->kind, t->indent);
  return marker;
}

// --- the toolkit's text-edit core on a paragraph
//
// The core (stb_textedit, as the toolkit's own text fields use it) keeps the
// caret, the selection and the column for up and down, and turns keys into
// moves and edits of a character buffer; rows and widths come from the
// paragraph layout. Its declarations are the toolkit's; its functions are
// compiled here once more (they are static) over our buffer type.

namespace textcore {

using ImStb::STB_TexteditState;
using ImStb::StbTexteditRow;
using ImStb::StbUndoRecord;
using ImStb::StbUndoState;

struct EditBuffer {
  std::u32string chars;
  const doc::TextBlock* block = nullptr;
  std::optional<doc::CharFmt> typing;
  float zoom = 1;
  float width = 0;
  text::GlyphAdvances advances;
  bool edited = false;

  const text::ParagraphLayout& laid() {
    if (dirty_) {
      job_ = text::paragraph_text_job(text(), formats(), block->kind, width, block->line, block->align, zoom);
      layout_ = text::layout_paragraph(job_, advances);
      dirty_ = false;
    }
    return layout_;
  }
  const text::ParagraphJob& job() {
    laid();
    return job_;
  }
  std::string text() const {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) utf8::append(out, c);
    return out;
  }
  // The formats made consistent with the edited text.
  std::vector<doc::CharFmt> formats() const {
    return edited ? doc::reconcile_formats(block->text, text(), block->formats, typing) : block->formats;
  }
  void changed() {
    edited = true;
    dirty_ = true;
  }
  // The block now holds the buffer's text: lay out from its formats.
  void reset_to_block() {
    edited = false;
    dirty_ = true;
  }

 private:
  text::ParagraphJob job_;
  text::ParagraphLayout layout_;
  bool dirty_ = true;
};

#undef STB_TEXTEDIT_STRING
#define STB_TEXTEDIT_STRING EditBuffer
#define STB_TEXTEDIT_memmove memmove

// Never in a paragraph: its text holds no line ends.
static const ImWchar STB_TEXTEDIT_NEWLINE = 0xFFFFFFFFu;

static int STB_TEXTEDIT_STRINGLEN(const EditBuffer* b) { return static_cast<int>(b->chars.size()); }
static ImWchar STB_TEXTEDIT_GETCHAR(const EditBuffer* b, int i) { return static_cast<ImWchar>(b->chars[static_cast<std::size_t>(i)]); }
static float STB_TEXTEDIT_GETWIDTH(EditBuffer* b, int line_start, int i) {
  return b->laid().chars[static_cast<std::size_t>(line_start + i)].advance;
}
static int STB_TEXTEDIT_KEYTOTEXT(int key) { return key >= 0x200000 ? 0 : key; }
static void STB_TEXTEDIT_LAYOUTROW(StbTexteditRow* r, EditBuffer* b, int line_start) {
  const text::ParagraphLayout& l = b->laid();
  const auto start = static_cast<std::size_t>(line_start);
  std::size_t row = 0;
  while (row + 1 < l.rows.size() && l.rows[row].end <= start) ++row;
  const text::LaidRow& lr = l.rows[row];
  const float x0 = start < l.chars.size() ? l.chars[start].x : l.end_x;
  float x1 = x0;
  for (std::size_t i = start; i < lr.end; ++i) x1 += l.chars[i].advance;
  r->x0 = x0;
  r->x1 = x1;
  r->baseline_y_delta = lr.height;
  r->ymin = 0;
  r->ymax = lr.height;
  r->num_chars = static_cast<int>(lr.end > start ? lr.end - start : 0);
}
static bool separator(ImWchar c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '.' || c == ':' || c == '(' || c == ')' || c == '!' ||
         c == '?' || c == '"' || c == '\'';
}
static int move_word_left(EditBuffer* b, int i) {
  --i;
  while (i > 0 && !(separator(STB_TEXTEDIT_GETCHAR(b, i - 1)) && !separator(STB_TEXTEDIT_GETCHAR(b, i)))) --i;
  return std::max(i, 0);
}
static int move_word_right(EditBuffer* b, int i) {
  const int n = STB_TEXTEDIT_STRINGLEN(b);
  ++i;
  while (i < n && !(separator(STB_TEXTEDIT_GETCHAR(b, i - 1)) && !separator(STB_TEXTEDIT_GETCHAR(b, i)))) ++i;
  return std::min(i, n);
}
#define STB_TEXTEDIT_MOVEWORDLEFT move_word_left
#define STB_TEXTEDIT_MOVEWORDRIGHT move_word_right
static void STB_TEXTEDIT_DELETECHARS(EditBuffer* b, int pos, int n) {
  b->chars.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(n));
  b->changed();
}
static bool STB_TEXTEDIT_INSERTCHARS(EditBuffer* b, int pos, const ImWchar* text, int n) {
  std::u32string added;
  for (int i = 0; i < n; ++i) {
    char32_t c = text[i];
    // A surrogate or a value past Unicode is no character.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = utf8::kReplacement;
    added.push_back(c);
  }
  b->chars.insert(static_cast<std::size_t>(pos), added);
  b->changed();
  return true;
}

#define STB_TEXTEDIT_K_LEFT 0x200000
#define STB_TEXTEDIT_K_RIGHT 0x200001
#define STB_TEXTEDIT_K_UP 0x200002
#define STB_TEXTEDIT_K_DOWN 0x200003
#define STB_TEXTEDIT_K_LINESTART 0x200004
#define STB_TEXTEDIT_K_LINEEND 0x200005
#define STB_TEXTEDIT_K_TEXTSTART 0x200006
#define STB_TEXTEDIT_K_TEXTEND 0x200007
#define STB_TEXTEDIT_K_DELETE 0x200008
#define STB_TEXTEDIT_K_BACKSPACE 0x200009
#define STB_TEXTEDIT_K_UNDO 0x20000A
#define STB_TEXTEDIT_K_REDO 0x20000B
#define STB_TEXTEDIT_K_WORDLEFT 0x20000C
#define STB_TEXTEDIT_K_WORDRIGHT 0x20000D
#define STB_TEXTEDIT_K_PGUP 0x20000E
#define STB_TEXTEDIT_K_PGDOWN 0x20000F
#define STB_TEXTEDIT_K_SHIFT 0x400000

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_TEXTEDIT_IMPLEMENTATION
#include "imstb_textedit.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

}  // namespace textcore

namespace {

// The caret state of the paragraph that holds the keyboard: the toolkit
// keeps one such state for its one active text field, and so do we.
struct FocusedEditor {
  uint64_t block = 0;
  textcore::STB_TexteditState state{};
  // A double click selected a word: the button still held drags the
  // selection only once the pointer really moves.
  bool word_clicked = false;
};

FocusedEditor& focused_editor() {
  static FocusedEditor editor;
  return editor;
}

// The word around the caret (the run of characters between separators), or
// the one separator character there when the caret stands before one.
void select_word_at_caret(const textcore::EditBuffer& buf, textcore::STB_TexteditState& state) {
  const int n = static_cast<int>(buf.chars.size());
  const auto sep = [&](int i) { return textcore::separator(static_cast<ImWchar>(buf.chars[static_cast<std::size_t>(i)])); };
  int start = std::clamp(state.cursor, 0, n);
  int end = start;
  while (start > 0 && !sep(start - 1)) --start;
  while (end < n && !sep(end)) ++end;
  if (start == end && end < n) ++end;
  state.select_start = start;
  state.select_end = state.cursor = end;
}

void place_caret(FocusedEditor& e, uint64_t block, std::size_t start, std::size_t end) {
  e.block = block;
  e.state = {};
  textcore::stb_textedit_initialize_state(&e.state, 0);
  e.state.select_start = static_cast<int>(start);
  e.state.select_end = static_cast<int>(end);
  e.state.cursor = static_cast<int>(end);
}

std::pair<std::size_t, std::size_t> sorted_selection(const textcore::STB_TexteditState& s) {
  if (s.select_start == s.select_end) return {static_cast<std::size_t>(s.cursor), static_cast<std::size_t>(s.cursor)};
  return {static_cast<std::size_t>(std::min(s.select_start, s.select_end)),
          static_cast<std::size_t>(std::max(s.select_start, s.select_end))};
}

void imgui_advances(const paint::FontSpec& spec, std::span<const char32_t> chars, std::span<float> out) {
  ImFont* font = face_for(spec);
  if (font == nullptr) font = ImGui::GetFont();
  const float scale = spec.size / font->FontSize;
  for (std::size_t i = 0; i < chars.size() && i < out.size(); ++i)
    out[i] = font->GetCharAdvance(static_cast<ImWchar>(chars[i])) * scale;
}

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); }

// Whether a text field of another window (find, page setup, a dialog) holds
// the keyboard, or held it at the end of the last frame: this frame's keys
// are that field's even where it let go of them already (Enter ends a field
// drawn before the pages).
bool text_field_elsewhere() {
  const ImGuiContext& g = *GImGui;
  const ImGuiWindow* here = ImGui::GetCurrentWindow();
  const auto field_of_another_window = [&](ImGuiID id, const ImGuiWindow* window) {
    return id != 0 && g.InputTextState.ID == id && window != nullptr && window != here;
  };
  return field_of_another_window(g.ActiveId, g.ActiveIdWindow) ||
         field_of_another_window(g.ActiveIdPreviousFrame, g.ActiveIdPreviousFrameWindow);
}

// The paragraph takes the keyboard: it holds the text caret, the grid lets
// go, a cell typed in is committed.
void take_focus(Application& app, std::size_t index, uint64_t id) {
  if (app.text_focus != id && app.typing_format && app.typing_format->first != id) app.typing_format.reset();
  if (app.text_focus != id) app.commit_cell_edit();
  app.text_focus = id;
  app.sheet_active = false;
  app.current_block = index;
}

struct Drawn {
  float height = 0;
};

void draw_text_rows(paint::Painter& p, textcore::EditBuffer& buf, paint::Vec2 at) {
  const text::ParagraphLayout& l = buf.laid();
  const text::ParagraphJob& job = buf.job();
  for (const text::LaidRow& row : l.rows) {
    std::size_t i = row.first;
    while (i < row.end) {
      const uint32_t run = l.chars[i].run;
      std::size_t j = i;
      while (j < row.end && l.chars[j].run == run) ++j;
      const text::TextFormat& f = job.runs[run].format;
      const uint32_t from = l.chars[i].byte;
      const uint32_t to = j < l.chars.size() ? l.chars[j].byte : static_cast<uint32_t>(job.text.size());
      const float x = at.x + l.chars[i].x;
      const float right = at.x + l.chars[j - 1].x + l.chars[j - 1].advance;
      const float size = f.font.size;
      const float y = f.valign == text::VAlign::Top      ? at.y + row.top
                      : f.valign == text::VAlign::Bottom ? at.y + row.top + row.height - size
                                                         : at.y + row.top + (row.height - size) / 2;
      if (f.background) p.fill_rect({x, at.y + row.top, right, at.y + row.top + row.height}, *f.background);
      p.text({x, y}, paint::single_section_job(job.text.substr(from, to - from), f.font, f.colour));
      if (f.underline > 0) p.line({x, y + size * 0.95f}, {right, y + size * 0.95f}, f.colour, f.underline);
      if (f.strike > 0) p.line({x, y + size * 0.55f}, {right, y + size * 0.55f}, f.colour, f.strike);
      i = j;
    }
  }
}

}  // namespace

void paragraph_block_editor(Application& app, std::size_t block_index, std::vector<uint64_t>& list_counters,
                            float width, paint::Painter* target, MenuContents insert_here) {
  doc::TextBlock* t = text_at(app, block_index);
  if (t == nullptr) return;
  const uint64_t id = t->id;
  const float zoom = document_zoom();
  const std::string marker = text::list_marker(list_counters, t->kind, t->indent);
  FocusedEditor& ed = focused_editor();
  ImGuiIO& io = ImGui::GetIO();

  // 1. A caret placed by an operation of the last frame. A paragraph that
  // takes the caret in this frame leaves this frame's keys alone: they were
  // meant for the paragraph that placed it (an Enter must not split the new
  // paragraph too).
  bool placed_now = false;
  if (app.pending_cursor && app.pending_cursor->block == id) {
    placed_now = true;
    const std::size_t n = t->char_count();
    place_caret(ed, id, std::min(app.pending_cursor->start, n), std::min(app.pending_cursor->end, n));
    app.pending_cursor.reset();
    take_focus(app, block_index, id);
  }
  if (app.text_focus == id && ed.block != id) {
    // The caret came here another way (a remembered selection, the ribbon).
    const auto [s, e] = app.paragraph_selection(id);
    place_caret(ed, id, s, e);
  }
  bool focused = app.text_focus == id && !app.sheet_active && ed.block == id;
  // The paragraph keeps its caret while a field elsewhere holds the
  // keyboard, or a prompt waits for its answer, but none of the keys
  // pressed there is its own.
  const bool field_elsewhere = text_field_elsewhere() || prompt_holds_keys(app);

  // 2. The keys that cross paragraph boundaries, before the editor sees them.
  if (focused && !placed_now && !field_elsewhere) {
    const auto [a, b] = sorted_selection(ed.state);
    std::optional<BoundaryKey> key;
    if (key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter))
      key = BoundaryKey::Enter;
    else if (key_pressed(ImGuiKey_Backspace) && a == 0 && b == 0)
      key = BoundaryKey::Backspace;
    else if (key_pressed(ImGuiKey_Delete))
      key = BoundaryKey::Delete;
    else if (key_pressed(ImGuiKey_Tab))
      key = io.KeyShift ? BoundaryKey::ShiftTab : BoundaryKey::Tab;
    const bool ctrl = io.KeyCtrl || io.KeySuper;
    std::optional<ClipboardKind> clip;
    if (ctrl && key_pressed(ImGuiKey_C)) clip = ClipboardKind::Copy;
    if (ctrl && key_pressed(ImGuiKey_X)) clip = ClipboardKind::Cut;
    if (ctrl && key_pressed(ImGuiKey_V)) clip = ClipboardKind::Paste;
    if (clip) {
      app.editor_selection = TextRange{id, static_cast<std::size_t>(ed.state.select_start == ed.state.select_end
                                                                        ? ed.state.cursor
                                                                        : ed.state.select_start),
                                       static_cast<std::size_t>(ed.state.cursor)};
      clipboard_action(app, *clip);
      if (*clip != ClipboardKind::Copy) {
        app.redraw.request();
        t = text_at(app, block_index);
        if (t == nullptr || t->id != id) return;
        focused = false;
      }
    }
    if (focused && key && paragraph_boundary_key(app, block_index, *key, a, b)) {
      app.redraw.request();
      t = text_at(app, block_index);
      if (t == nullptr || t->id != id) return;  // this paragraph is gone
      focused = false;  // its caret is pending for the next frame
    }
  }

  const float before = text::space_before(t->kind, zoom);
  const float indent = text::paragraph_indent(t->kind, t->indent, zoom);
  const float text_width = std::max(1.0f, width - indent);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const paint::Vec2 at{origin.x + indent, origin.y + before};

  textcore::EditBuffer buf;
  buf.block = t;
  for (std::size_t pos = 0; pos < t->text.size();) {
    const utf8::Decoded d = utf8::decode(t->text, pos);
    buf.chars.push_back(d.code);
    pos += d.length;
  }
  if (app.typing_format && app.typing_format->first == id) buf.typing = app.typing_format->second;
  buf.zoom = zoom;
  buf.width = text_width;
  buf.advances = imgui_advances;
  const textcore::STB_TexteditState state_before = ed.state;

  // The rest of the keys go to the editor, unless a text field of another
  // window holds the keyboard: what is typed there is not its text.
  if (focused && !placed_now && !field_elsewhere) {
    const int shift = io.KeyShift ? STB_TEXTEDIT_K_SHIFT : 0;
    const bool ctrl = io.KeyCtrl || io.KeySuper;
    const auto send = [&](int k) { textcore::stb_textedit_key(&buf, &ed.state, k); };
    const text::ParagraphLayout& l = buf.laid();
    const text::CaretPlace caret = text::caret_place(l, static_cast<std::size_t>(ed.state.cursor));
    if (key_pressed(ImGuiKey_UpArrow)) {
      if (caret.row == 0) {
        if (std::optional<std::size_t> prev = previous_text_block(app, block_index)) {
          const doc::TextBlock& p = *app.document.blocks[*prev].text();
          app.pending_cursor = TextRange{p.id, p.char_count(), p.char_count()};
          app.redraw.request();
        }
      } else {
        send(STB_TEXTEDIT_K_UP | shift);
      }
    }
    if (key_pressed(ImGuiKey_DownArrow)) {
      if (caret.row + 1 >= l.rows.size()) {
        if (std::optional<std::size_t> next = next_text_block(app, block_index)) {
          app.pending_cursor = TextRange{app.document.blocks[*next].text()->id, 0, 0};
          app.redraw.request();
        }
      } else {
        send(STB_TEXTEDIT_K_DOWN | shift);
      }
    }
    if (key_pressed(ImGuiKey_LeftArrow)) send((ctrl ? STB_TEXTEDIT_K_WORDLEFT : STB_TEXTEDIT_K_LEFT) | shift);
    if (key_pressed(ImGuiKey_RightArrow)) send((ctrl ? STB_TEXTEDIT_K_WORDRIGHT : STB_TEXTEDIT_K_RIGHT) | shift);
    if (key_pressed(ImGuiKey_Home)) send((ctrl ? STB_TEXTEDIT_K_TEXTSTART : STB_TEXTEDIT_K_LINESTART) | shift);
    if (key_pressed(ImGuiKey_End)) send((ctrl ? STB_TEXTEDIT_K_TEXTEND : STB_TEXTEDIT_K_LINEEND) | shift);
    if (key_pressed(ImGuiKey_Backspace)) send(STB_TEXTEDIT_K_BACKSPACE | shift);
    if (key_pressed(ImGuiKey_Delete)) send(STB_TEXTEDIT_K_DELETE | shift);
    if (ctrl && key_pressed(ImGuiKey_A)) {
      ed.state.select_start = 0;
      ed.state.select_end = ed.state.cursor = static_cast<int>(buf.chars.size());
    }
    if (!ctrl) {
      for (ImWchar c : io.InputQueueCharacters)
        if (c >= 0x20 && c != 0x7F) send(static_cast<int>(c));
    }
    // The toolkit knows a text field holds the keyboard: the shortcuts of the
    // next frame leave typed keys alone.
    GImGui->WantTextInputNextFrame = 1;
  }

  // Pointer: a click places the caret, a drag selects, Shift+click extends.
  const text::ParagraphLayout& laid_now = buf.laid();
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y));
  const std::string widget_id = "para" + std::to_string(id);
  ImGui::InvisibleButton(widget_id.c_str(), ImVec2(text_width, std::max(laid_now.height, 1.0f)),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  const ImVec2 mouse = io.MousePos;
  const float mx = mouse.x - at.x;
  const float my = mouse.y - at.y;
  if (ImGui::IsItemActivated() && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    if (!focused || ed.block != id) {
      place_caret(ed, id, 0, 0);
      take_focus(app, block_index, id);
      focused = true;
    }
    ed.word_clicked = false;
    if (io.KeyShift) {
      textcore::stb_textedit_drag(&buf, &ed.state, mx, my);
    } else {
      textcore::stb_textedit_click(&buf, &ed.state, mx, my);
      if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        select_word_at_caret(buf, ed.state);
        ed.word_clicked = true;
      }
    }
  } else if (focused && ImGui::IsItemActive() &&
             ImGui::IsMouseDragging(ImGuiMouseButton_Left, ed.word_clicked ? -1.0f : 0.0f)) {
    textcore::stb_textedit_drag(&buf, &ed.state, mx, my);
  }
  if (ImGui::IsItemClicked(ImGuiMouseButton_Right) && !focused) {
    place_caret(ed, id, buf.chars.size(), buf.chars.size());
    take_focus(app, block_index, id);
    focused = true;
  }

  // 6 and 11: the edited text, its formats and the undo grouping.
  if (buf.edited) {
    paragraph_text_edited(app, block_index, buf.text(), ImGui::GetTime());
    t = text_at(app, block_index);
    buf.block = t;
    buf.reset_to_block();
  }

  // 8. The text format painter takes the selection made with it.
  if (app.text_format_painter && focused && ImGui::IsItemDeactivated()) {
    const auto [s, e] = sorted_selection(ed.state);
    if (s < e) {
      app.snapshot_for_edit();
      t->fill_formats();
      for (std::size_t k = s; k < e && k < t->formats.size(); ++k) t->formats[k] = *app.text_format_painter;
      app.text_format_painter.reset();
      app.status_text = std::string(translate_ui_text("Formato copiato."));
      buf.reset_to_block();
    }
  }

  // 9. The selection, live and remembered.
  if (focused && ed.block == id) {
    const TextRange live{id, static_cast<std::size_t>(ed.state.select_start == ed.state.select_end
                                                          ? ed.state.cursor
                                                          : ed.state.select_start),
                         static_cast<std::size_t>(ed.state.cursor)};
    app.editor_selection = live;
    if (ed.state.cursor != state_before.cursor || ed.state.select_start != state_before.select_start ||
        ed.state.select_end != state_before.select_end || !app.text_selection || app.text_selection->block != id) {
      const auto [s, e] = sorted_selection(ed.state);
      app.text_selection = TextRange{id, s, e};
    }
  }

  // 12. The paragraph's context menu.
  if (ImGui::BeginPopupContextItem("paragraph_menu")) {
    paragraph_menu(app, block_index, insert_here);
    ImGui::EndPopup();
  }

  // 7. Drawing: shading, border, selection, text, caret, marker, quote bar.
  const text::ParagraphLayout& l = buf.laid();
  paint::ImGuiPainter window_painter(ImGui::GetWindowDrawList(), [](const paint::FontSpec& s) { return face_for(s); });
  paint::Painter& painter = target != nullptr ? *target : window_painter;
  const paint::Rect frame{origin.x - 4, at.y - 3, origin.x + width + 2, at.y + l.height + 3};
  if (t->shade) painter.fill_rect(frame, paint::opaque(*t->shade));
  const paint::Rgba border = paint::opaque(0x5A5A5A);
  const bool top = t->border == doc::ParaBorder::Top || t->border == doc::ParaBorder::TopBottom || t->border == doc::ParaBorder::Box;
  const bool bottom =
      t->border == doc::ParaBorder::Bottom || t->border == doc::ParaBorder::TopBottom || t->border == doc::ParaBorder::Box;
  if (top) painter.line(frame.min(), {frame.right, frame.top}, border, 1);
  if (bottom) painter.line({frame.left, frame.bottom}, frame.max(), border, 1);
  if (t->border == doc::ParaBorder::Box) {
    painter.line(frame.min(), {frame.left, frame.bottom}, border, 1);
    painter.line({frame.right, frame.top}, frame.max(), border, 1);
  }
  // The selection: live while focused, the remembered one otherwise while
  // the grid does not hold the keyboard.
  std::optional<std::pair<std::size_t, std::size_t>> shown, kept;
  if (focused && ed.block == id) {
    const auto sel = sorted_selection(ed.state);
    if (sel.first < sel.second) shown = sel;
  } else if (!app.sheet_active && app.text_selection && app.text_selection->block == id &&
             app.text_selection->start < app.text_selection->end) {
    kept = std::pair{std::min(app.text_selection->start, l.chars.size()), std::min(app.text_selection->end, l.chars.size())};
  }
  if (shown) {
    const paint::Rgba sel_colour = paint::opaque(0xB9D3F5);
    for (std::size_t k = shown->first; k < shown->second; ++k) {
      const text::LaidChar& c = l.chars[k];
      const text::LaidRow& row = l.rows[c.row];
      painter.fill_rect({at.x + c.x, at.y + row.top, at.x + c.x + c.advance, at.y + row.top + row.height}, sel_colour);
    }
  } else if (kept) {
    // The selection kept while the keyboard is elsewhere (the ribbon, a
    // menu): a lighter highlight, one rectangle per visual line.
    const auto caret_before = [&l](std::size_t i) {
      const text::CaretPlace c = text::caret_place(l, i);
      const text::LaidRow& row = l.rows[c.row];
      return paint::Rect{c.x, row.top, c.x, row.top + row.height};
    };
    paint_kept_selection(painter, caret_before, kept->first, kept->second, {at.x, at.y});
  }
  draw_text_rows(painter, buf, at);
  const bool alone = app.document.blocks.size() == 1;
  if (alone && t->text.empty()) {
    const text::TextFormat hint = text::char_text_format(t->kind, doc::CharFmt{}, 1, zoom);
    painter.text({at.x, at.y}, paint::single_section_job(std::string(translate_ui_text("Scrivi qui…")), hint.font,
                                                         paint::opaque(0x9AA0A8)));
  }
  if (focused && ed.block == id) {
    const text::CaretPlace c = text::caret_place(l, static_cast<std::size_t>(ed.state.cursor));
    const text::LaidRow& row = l.rows[c.row];
    painter.line({at.x + c.x, at.y + row.top}, {at.x + c.x, at.y + row.top + row.height}, paint::opaque(0x1F242B), 1);
  }
  if (app.show_formatting_marks) {
    const text::CaretPlace c = text::caret_place(l, l.chars.size());
    const text::LaidRow& row = l.rows[c.row];
    const float h = l.rows.empty() ? 16 : l.rows.front().height;
    const float size = std::max(0.7f * h, 9.0f);
    painter.text({at.x + c.x + 2, at.y + row.top + (row.height - size) / 2},
                 paint::single_section_job("¶", paint::FontSpec{paint::kUiFamily, false, false, false, size},
                                           paint::opaque(0x5B8DD6)));
  }
  if (!marker.empty()) {
    const doc::CharFmt first = t->formats.empty() ? doc::CharFmt{} : t->formats.front();
    const text::TextFormat f = text::char_text_format(t->kind, first, 1, zoom);
    const paint::TextJob job = paint::single_section_job(marker, f.font, f.colour);
    const paint::TextSize size = painter.measure(job);
    const float row_h = l.rows.front().height;
    painter.text({at.x - 8 - size.width, at.y + (row_h - size.height) / 2}, job);
  }
  if (t->kind == doc::ParaStyle::Quote)
    painter.fill_rect({at.x - 12, at.y, at.x - 9, at.y + l.height}, paint::opaque(0xBFC5CC));

  // 13. The space after, and the whole paragraph as one item of the layout.
  const float after = text::space_after(t->kind, zoom);
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(width, before + l.height + after));
}

void paint_kept_selection(paint::Painter& p, const CaretRectBefore& caret_before, std::size_t start, std::size_t end,
                          paint::Vec2 origin) {
  constexpr paint::Rgba kHighlight{5, 23, 45, 50};
  // The highlight of the visual line being walked, while `open`: a plain
  // rectangle that always holds numbers (an optional one read in the lambda
  // below is beyond what the compiler can prove set).
  paint::Rect run;
  bool open = false;
  auto flush = [&] {
    if (open) p.fill_rect({run.left + origin.x, run.top + origin.y, run.right + origin.x, run.bottom + origin.y},
                          kHighlight);
    open = false;
  };
  for (std::size_t i = start; i < end; ++i) {
    const paint::Rect here = caret_before(i);
    const paint::Rect next = caret_before(i + 1);
    if (std::fabs(here.top - next.top) > 0.5f) {  // i ends a visual line
      flush();
      continue;
    }
    const paint::Rect box{here.left, here.top, next.left, here.bottom};
    if (open && std::fabs(run.top - box.top) <= 0.5f) {
      run.right = box.right;
      run.bottom = std::max(run.bottom, box.bottom);
    } else {
      flush();
      run = box;
      open = true;
    }
  }
  flush();
}

}  // namespace tavix
