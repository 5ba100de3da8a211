// The table, synonym and wrap-text submenus of the canvas context menu.
#include "word/ui/canvas/detail/context_submenus.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <string>

#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

// `context_submenu_height` adds these up, and `wrap_text_menu` moves down by the same separator,
// so the menu's height and its contents stay in step.
constexpr float kSubmenuRow = 22, kSubmenuSeparator = 7, kSubmenuMargin = 4;

// `label` is the untranslated text: it goes through `tr` for display and unchanged into the row's
// id, which therefore stays the same in each language.
struct SubmenuCommand {
  std::string_view label, command, mode;  // `mode`: the "mode" argument, when there is one
};

constexpr std::array<SubmenuCommand, 4> kInsertEntries{{
    {"Insert Columns to the Left", "table.insertColumnLeft", {}},
    {"Insert Columns to the Right", "table.insertColumnRight", {}},
    {"Insert Rows Above", "table.insertRowAbove", {}},
    {"Insert Rows Below", "table.insertRowBelow", {}},
}};
constexpr std::array<SubmenuCommand, 4> kDeleteEntries{{
    {"Delete Cells", "table.deleteCells", {}},
    {"Delete Columns", "table.deleteColumn", {}},
    {"Delete Rows", "table.deleteRow", {}},
    {"Delete Table", "table.deleteTable", {}},
}};
constexpr std::array<SubmenuCommand, 3> kAutofitEntries{{
    {"AutoFit Contents", "table.autofit", "contents"},
    {"AutoFit Window", "table.autofit", "window"},
    {"Fixed Column Width", "table.autofit", "fixed"},
}};

// `value` is what the command receives and `kind` is what the tick is compared with. Both must
// mean the same wrap, or the tick lands on another row than the one chosen.
struct WrapRow {
  std::string_view label, value;
  WrapKind kind;
};
constexpr std::array<WrapRow, 7> kWrapEntries{{
    {"In Line with Text", "inline", WrapKind::Inline},
    {"Square", "square", WrapKind::Square},
    {"Tight", "tight", WrapKind::Tight},
    {"Through", "through", WrapKind::Through},
    {"Top and Bottom", "topAndBottom", WrapKind::TopAndBottom},
    {"Behind Text", "behindText", WrapKind::BehindText},
    {"In Front of Text", "inFrontOfText", WrapKind::InFrontOfText},
}};

// Draws one row per entry. An entry without a mode sends an empty object as its arguments, not an
// empty "mode".
template <std::size_t N>
void submenu_command_rows(Ui& ui, Editor& editor, const std::array<SubmenuCommand, N>& entries) {
  for (const SubmenuCommand& e : entries)
    menu_command_item(ui, editor, e.label, e.command,
                      e.mode.empty() ? JsonValue::object() : JsonValue{{"mode", std::string(e.mode)}});
}

// A chosen row: the command runs, the canvas takes the keys back unless
// the command is the editor's own, and the menu closes.
void run_submenu_row(Editor& editor, std::string_view command, JsonValue args) {
  (void)editor.run_command(command, std::move(args));
  if (!command.starts_with("ui.")) editor.canvas.focus_request = true;
  editor.canvas.menu_open = false;
  editor.canvas.open_submenu = ContextSubmenu::none;
}

// A byte offset that starts a character of `text` (or is its end).
bool starts_character(std::string_view text, std::uint64_t off) {
  // The bounds are tested before the byte is read. In UTF-8 the bytes after a character's first
  // have the form 10xxxxxx, so in a two-byte "é" offsets 0 and 2 pass and 1 fails.
  if (off > text.size()) return false;
  return off == text.size() || (static_cast<unsigned char>(text[off]) & 0xC0) != 0x80;
}

// The length of `text` with the white space at its end removed.
std::size_t length_without_trailing_space(std::string_view text) {
  std::int32_t end = static_cast<std::int32_t>(text.size());
  // Steps back one whole character at a time, and `end` follows only once that character proves to
  // be white space. "word" with two spaces gives 4, and text of nothing but spaces gives 0. A
  // malformed sequence gives a negative `c` and stops the walk.
  while (end > 0) {
    std::int32_t at = end;
    UChar32 c = 0;
    U8_PREV(reinterpret_cast<const std::uint8_t*>(text.data()), 0, at, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = at;
  }
  return static_cast<std::size_t>(end);
}

// References tied to the page or its margins, which stay put when the text flows. The rest count
// as moving with the text.
bool fixed_on_page_reference(RelativeFrom from) {
  switch (from) {
    case RelativeFrom::Margin:
    case RelativeFrom::Page:
    case RelativeFrom::TopMargin:
    case RelativeFrom::BottomMargin:
    case RelativeFrom::InsideMargin:
    case RelativeFrom::OutsideMargin:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The row is greyed or enabled by the command's present state, and a click runs it through
// `run_submenu_row`, which also closes the menu. The id needs the label as well as the command,
// because the three autofit rows share one command.
void menu_command_item(Ui& ui, Editor& editor, std::string_view label, std::string_view command, JsonValue args) {
  const std::string shortcut = shortcut_text(editor, command);
  const bool enabled = editor.command_enabled(command);
  const std::string id = "ctx:" + std::string(command) + ":" + std::string(label);
  if (menu_item(ui, id, tr(label), shortcut, enabled, kSubmenuRowWidth)) run_submenu_row(editor, command, std::move(args));
}

void table_insert_entries(Ui& ui, Editor& editor) { submenu_command_rows(ui, editor, kInsertEntries); }
void table_delete_entries(Ui& ui, Editor& editor) { submenu_command_rows(ui, editor, kDeleteEntries); }
void table_autofit_entries(Ui& ui, Editor& editor) { submenu_command_rows(ui, editor, kAutofitEntries); }

// The words are shown as they are, without `tr`. Items that are not strings are skipped here and
// in `context_submenu_height` alike, so the rows match the height.
void synonym_entries(const JsonValue& synonyms, Editor& editor, Ui& ui) {
  if (!synonyms.is_array()) return;
  for (const JsonValue& item : synonyms) {
    if (!item.is_string()) continue;
    const std::string synonym = item.get<std::string>();
    if (menu_item(ui, "ctx:synonym:" + synonym, synonym, {}, true, kSubmenuRowWidth)) {
      replace_word_with_synonym(editor, synonym);
      editor.canvas.focus_request = true;
      editor.canvas.menu_open = false;
      editor.canvas.open_submenu = ContextSubmenu::none;
    }
  }
}

// Selects the word at the caret, shrinks the selection to leave out trailing white space, then
// inserts the synonym over it. If `select.word` took "quick " from 4 to 10, k is 5 and the
// selection ends at 9, so the space stays.
void replace_word_with_synonym(Editor& editor, std::string_view synonym) {
  (void)editor.run_command("select.word", JsonValue::object());
  Session& session = *editor.session;
  const auto [start, end] = session.selection().ordered();
  // Only the word itself: `select.word` may have taken the white space after it.
  std::uint64_t k = 0;
  if (const Paragraph* para = session.document().paragraph_at(start)) {
    const std::string_view text = para->text;
    // Both offsets must lie in the paragraph and on character starts before the text is cut.
    // Otherwise k stays 0 and the selection collapses at its start.
    if (start.off <= end.off && end.off <= text.size() && starts_character(text, start.off) && starts_character(text, end.off))
      k = length_without_trailing_space(text.substr(start.off, end.off - start.off));
  }
  Pos focus = end;
  focus.off = start.off + k;
  session.set_selection(Selection{start, focus});
  (void)editor.run_command("text.insert", JsonValue{{"text", std::string(synonym)}, {"raw", true}});
}

// The ticks describe the primary selected object; with none selected they keep their defaults.
WrapTicks wrap_ticks(const Session& session) {
  WrapTicks out;
  const auto object = session.primary_selected_object();
  if (!object) return out;
  const Float* anchor = object->object.float_anchor();
  // An object without a float anchor sits in the line.
  const WrapKind wrap = anchor ? anchor->wrap : WrapKind::Inline;
  out.wrap = static_cast<std::uint8_t>(wrap);
  // Moving or fixed is a question for floating objects only, so an inline one leaves `anchor` at
  // its default. The vertical reference alone decides it.
  if (anchor && wrap != WrapKind::Inline)
    out.anchor = fixed_on_page_reference(anchor->v_rel) ? ObjectAnchor::fixed : ObjectAnchor::moves;
  return out;
}

// Like `menu_command_item`, but with a tick and no shortcut text. The label in the id matters here
// too: the seven wrap rows all run "arrange.wrap".
void ticked_menu_item(Ui& ui, Editor& editor, std::string_view label, bool ticked, std::string_view command,
                      JsonValue args) {
  const bool enabled = editor.command_enabled(command);
  const std::string id = "ctx:" + std::string(command) + ":" + std::string(label);
  if (menu_item(ui, id, tr(label), {}, enabled, kSubmenuRowWidth, ticked))
    run_submenu_row(editor, command, std::move(args));
}

// Reads the ticks afresh on each call, so they follow the selection. The last two rows run the
// same command with true and false.
void wrap_text_menu(Ui& ui, Editor& editor) {
  const WrapTicks ticks = wrap_ticks(*editor.session);
  for (const WrapRow& e : kWrapEntries)
    ticked_menu_item(ui, editor, e.label, ticks.wrap == static_cast<std::uint8_t>(e.kind), "arrange.wrap",
                     JsonValue{{"wrap", std::string(e.value)}});
  // The line lies in the middle of its gap, 3.5 below the last row, and the cursor then passes the
  // full 7.
  const float y = ui.cursor.y + kSubmenuSeparator / 2;
  ui.painter.line({ui.cursor.x + 4, y}, {ui.cursor.x + kSubmenuRowWidth - 4, y}, ui.palette.separator);
  ui.cursor.y += kSubmenuSeparator;
  ticked_menu_item(ui, editor, "Move with Text", ticks.anchor == ObjectAnchor::moves, "arrange.moveWithText",
                   JsonValue{{"value", true}});
  ticked_menu_item(ui, editor, "Fix Position on Page", ticks.anchor == ObjectAnchor::fixed, "arrange.moveWithText",
                   JsonValue{{"value", false}});
}

void context_submenu_entries(Ui& ui, Editor& editor, ContextSubmenu submenu) {
  switch (submenu) {
    case ContextSubmenu::none: return;
    case ContextSubmenu::synonyms:
      // Without a synonym list nothing is drawn.
      if (editor.canvas.synonyms) synonym_entries(*editor.canvas.synonyms, editor, ui);
      return;
    case ContextSubmenu::wrap_text: return wrap_text_menu(ui, editor);
    case ContextSubmenu::table_insert: return table_insert_entries(ui, editor);
    case ContextSubmenu::table_delete: return table_delete_entries(ui, editor);
    case ContextSubmenu::table_autofit: return table_autofit_entries(ui, editor);
  }
}

// Must count the same rows that `context_submenu_entries` draws, so a row added there needs
// counting here. The fixed tables take their size from the arrays: four insert rows give 2 x 4 + 4
// x 22 = 96.
float context_submenu_height(const Editor& editor, ContextSubmenu submenu) {
  std::size_t rows = 0;
  float extra = 0;
  switch (submenu) {
    case ContextSubmenu::none: return 0;
    case ContextSubmenu::synonyms:
      if (editor.canvas.synonyms && editor.canvas.synonyms->is_array())
        for (const JsonValue& item : *editor.canvas.synonyms) rows += item.is_string() ? 1 : 0;
      break;
    case ContextSubmenu::wrap_text:
      // The seven wraps plus the two anchor rows: 8 + 9 x 22 + 7 = 213 with the separator.
      rows = kWrapEntries.size() + 2;
      extra = kSubmenuSeparator;
      break;
    case ContextSubmenu::table_insert: rows = kInsertEntries.size(); break;
    case ContextSubmenu::table_delete: rows = kDeleteEntries.size(); break;
    case ContextSubmenu::table_autofit: rows = kAutofitEntries.size(); break;
  }
  return 2 * kSubmenuMargin + kSubmenuRow * float(rows) + extra;
}

}  // namespace tavix::word::ui
