/*
 * Builds, places, draws and runs the context menu of the canvas. The entries are not kept between
 * draws: each pass of the drawing function derives them again from the session, so they follow the
 * selection, the fields, the table and the equation state of that moment. A chosen entry is a
 * command name with JSON arguments, carried out once the rows are drawn. What persists sits in the
 * editor's canvas: whether the menu is open and where, which submenu is open, and the synonyms.
 * The synonyms are the one part looked up separately, so they must be refreshed before the menu
 * can offer them for a new caret position.
 */
#include "word/ui/canvas/menus.h"

#include <algorithm>

#include "word/ui/editor_views.h"
#include "word/engine/tables.h"
#include "word/layout/layout.h"
#include "word/proof/language.h"
#include "word/proof/proof.h"
#include "word/ui/canvas/detail/context_submenus.h"
#include "word/ui/i18n/texts.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace proof = tavix::word::proof;

// Proofs the caret's whole paragraph afresh and takes the first spelling issue that touches the
// caret. Nothing is cached, so the answer fits the text as it stands at the call; replacing a word
// relies on that.
std::optional<MisspeltWord> misspelt_word_at_caret(const Session& session) {
  const tavix::word::Pos& caret = session.selection().focus;
  const auto* para = session.document().paragraph_at(caret);
  if (!para) return std::nullopt;
  // The spelling issues the document's proofing finds: the word's language
  // is its run's, else its style's, else the document's default, so the
  // suggestions come from that language's dictionary.
  const auto spans = layout::paragraph_language_spans(session.document(), *para);
  // The session's ignore settings go into the proofing, so a word they exclude is not reported
  // here as misspelt.
  const EditorOptions& o = session.options();
  const proof::ProofOptions opts{o.ignore_uppercase, o.ignore_numbers, o.ignore_internet};
  for (const proof::ProofIssue& issue :
       layout::proof_paragraph(*para, spans, opts, false, layout::paragraph_is_numbered(session.document(), *para))) {
    // Both ends count as touching: for a word at offsets 4 to 9, a caret at 4 or at 9 finds it,
    // while one at 3 or 10 does not.
    if (issue.kind != proof::IssueKind::Spelling || caret.off < issue.start || caret.off > issue.end) continue;
    const std::string word = para->text.substr(issue.start, issue.end - issue.start);
    // A skipped word ends the search instead of moving on to the next issue, so the caller sees no
    // misspelt word at all.
    if (proof::skip_word(word, false, true)) return std::nullopt;
    // At most five suggestions are asked for. Start and end begin as copies of the caret, so they
    // keep its place in the document and only their offsets need to change to span the word.
    MisspeltWord out{caret, caret, word, proof::suggest_words(word, 5, issue.language)};
    out.start.off = issue.start;
    out.end.off = issue.end;
    return out;
  }
  return std::nullopt;
}

// The old answer is dropped before the query, so a closed document, a failed command or a reply
// without synonyms leaves none rather than those of an earlier word. The value is stored
// unchecked; the menu tests that it is a non-empty array before offering it.
void refresh_synonyms(Editor& editor) {
  Canvas& canvas = editor.canvas;
  canvas.synonyms.reset();
  canvas.open_submenu = ContextSubmenu::none;
  if (editor.no_document_open()) return;
  auto answer = editor.session->execute("review.thesaurus", JsonValue::object());
  if (answer && answer->is_object())
    if (auto found = answer->find("synonyms"); found != answer->end()) canvas.synonyms = *found;
}

TableSelectionShape table_selection_shape(const Session& session) {
  // A cell rectangle counts while the selection is still the one it made.
  if (const auto& rect = session.cell_rect();
      rect && rect->anchor == session.selection().anchor && rect->focus == session.selection().focus)
    if (const Table* table = session.document().table_at_path(rect->story, rect->table_path)) {
      const std::uint64_t rows = table->rows.size(), columns = table->grid_columns();
      // Rectangle bounds are inclusive and count from 0: in a table of 3 rows, top 0 and bottom 2
      // cover all of them, since 2 + 1 >= 3.
      const bool all_rows = rect->top_row == 0 && rect->bottom_row + 1 >= rows;
      const bool all_columns = rect->left_column == 0 && rect->right_column + 1 >= columns;
      // The whole table meets both conditions, so it has to be tested first; otherwise it would be
      // reported as whole columns.
      if (all_rows && all_columns) return TableSelectionShape::whole_table;
      if (all_rows) return TableSelectionShape::whole_columns;
      if (all_columns) return TableSelectionShape::whole_rows;
    }
  // Reached without a current rectangle, or with one that spans neither all rows nor all columns.
  // A count of zero also gives one_cell.
  return tavix::word::selected_table_cells(session).size() >= 2 ? TableSelectionShape::several_cells
                                                                 : TableSelectionShape::one_cell;
}

namespace {

// While an equation is edited the menu holds its actions only: the
// structure changes the engine offers at its caret, grouped by level, then
// its form, its number and the way out.
std::vector<ContextEntry> equation_menu_entries(Session& session) {
  std::vector<ContextEntry> out;
  if (auto actions = session.execute("equation.structureActions", JsonValue::object()); actions && actions->is_object())
    if (auto list = actions->find("actions"); list != actions->end() && list->is_array()) {
      // A separator goes wherever the level differs from that of the last entry kept: levels 0, 0,
      // 1 give one line, before the third entry. The first entry has no predecessor and gets none.
      std::optional<std::uint64_t> previous;
      for (const JsonValue& a : *list) {
        if (!a.is_object()) continue;
        const auto action = a.find("action"), label = a.find("label"), level = a.find("level");
        // A malformed action is left out and the rest still appear. The sign is checked before the
        // level is read as unsigned, where -1 would turn into a huge number.
        if (action == a.end() || !action->is_string() || label == a.end() || !label->is_string() || level == a.end() ||
            !level->is_number_integer() || level->get<std::int64_t>() < 0)
          continue;
        const std::uint64_t at = level->get<std::uint64_t>();
        out.push_back({label->get<std::string>(), "equation.structure",
                       JsonValue{{"action", action->get<std::string>()}, {"level", at}}, true,
                       previous.has_value() && *previous != at});
        previous = at;
      }
    }
  // If the query fails or carries no boolean, the equation is treated as inline and the menu
  // offers the change to display.
  bool display = false;
  if (auto got = session.execute("equation.get", JsonValue::object()); got && got->is_object())
    if (auto d = got->find("display"); d != got->end() && d->is_boolean()) display = d->get<bool>();
  const bool separator = !out.empty();
  out.push_back({display ? "Change to Inline" : "Change to Display", "equation.display", JsonValue{{"value", !display}},
                 true, separator});
  out.push_back({"Professional", "equation.convert", JsonValue{{"to", "professional"}}});
  out.push_back({"Linear", "equation.convert", JsonValue{{"to", "linear"}}});
  out.push_back({"Equation Number", "equation.number"});
  out.push_back({"Close Equation", "equation.exit"});
  return out;
}

}  // namespace

// The order of the pushes is the order on screen. An equation being edited replaces the whole
// menu, and with no document open the list is empty, which makes the drawing code close the menu.
std::vector<ContextEntry> context_menu_entries(const Editor& editor) {
  std::vector<ContextEntry> out;
  if (editor.no_document_open()) return out;
  if (editor.session->equation_edit()) return equation_menu_entries(*editor.session);
  const Session& s = *editor.session;
  if (s.view().proofing && s.selection().collapsed())
    if (auto miss = misspelt_word_at_caret(s)) {
      // Suggestions are words of the document's language, not interface texts, so they are marked
      // as not to be translated.
      for (const auto& suggestion : miss->suggestions)
        out.push_back({suggestion, "spelling.replace", JsonValue{{"text", suggestion}}, false});
      // An empty command makes this a plain notice: the drawing code disables such a row.
      if (miss->suggestions.empty()) out.push_back({"(no suggestions)", "", JsonValue::object()});
      out.push_back({"Ignore All", "review.ignoreAll"});
      out.push_back({"Add to Dictionary", "review.addToDictionary", JsonValue{{"word", miss->word}}});
    }
  // Cut gets a line above it only when spelling entries came before, so the menu never starts with
  // a separator.
  const bool separator = !out.empty();
  out.push_back({"Cut", "edit.cut", JsonValue::object(), true, separator});
  // Copy with nothing selected would copy nothing: greyed, as Cut is.
  ContextEntry copy{"Copy", "edit.copy"};
  copy.enabled = !s.selection().collapsed() || s.selected_object().has_value();
  out.push_back(std::move(copy));
  out.push_back({"Paste", "edit.paste"});
  const auto& synonyms = editor.canvas.synonyms;
  const bool has_synonyms = synonyms && synonyms->is_array() && !synonyms->empty();
  if (has_synonyms) out.push_back({"Synonyms", "", JsonValue::object(), true, true, ContextSubmenu::synonyms});
  // The separator belongs to whichever row opens this group: Synonyms when it is present,
  // otherwise Font.
  out.push_back({"Font…", "ui.dialog", JsonValue{{"name", "font"}}, true, !has_synonyms});
  out.push_back({"Paragraph…", "ui.dialog", JsonValue{{"name", "paragraph"}}});
  out.push_back({"Link…", "ui.dialog", JsonValue{{"name", "link"}}});
  out.push_back({"New Comment", "review.newComment"});
  // The fields the selection touches, else the table of contents at the caret.
  if (!s.selected_fields().empty()) {
    out.push_back({"Update Field", "references.updateFields", JsonValue::object(), true, true});
    out.push_back({"Edit Field…", "fields.setCode"});
    out.push_back({"Toggle Field Codes", "fields.toggleCode"});
  } else if (caret_in_toc(s)) {
    out.push_back({"Update Field", "references.updateToc", JsonValue::object(), true, true});
    out.push_back({"Remove Table of Contents", "references.removeToc"});
  }
  // A selected picture: its own entries; its size and crop are on its tab.
  // Any object the selection covers exactly: its caption and its wrapping.
  const auto primary = s.primary_selected_object();
  if (primary || tavix::word::path_enclosing_cell(s.selection().focus.path))
    out.push_back({"View Alt Text…", "view.altTextPane", JsonValue{{"value", true}}});
  // Two different tests: the picture entries need only a primary object, while wrapping also needs
  // the selection to be exactly that object.
  const bool exact = s.selected_object().has_value();
  const ContextEntry wrap{"Wrap Text", "", JsonValue::object(), true, false, ContextSubmenu::wrap_text};
  if (primary && primary->object.is<InlineObject::Image>()) {
    out.push_back({"Change Picture…", "ui.changePicture", JsonValue::object(), true, true});
    out.push_back({"Reset Picture", "picture.reset"});
    out.push_back({"Size and Crop…", "ui.tab", JsonValue{{"tab", "Picture Format"}}});
    out.push_back({"Insert Caption…", "references.caption"});
    if (exact) out.push_back(wrap);
  } else if (exact) {
    out.push_back({"Insert Caption…", "references.caption", JsonValue::object(), true, true});
    out.push_back(wrap);
  }
  // Inside a table: its submenus, then what the shape of the selection allows.
  if (tavix::word::path_enclosing_cell(s.selection().focus.path)) {
    out.push_back({"Insert", "", JsonValue::object(), true, true, ContextSubmenu::table_insert});
    out.push_back({"Delete", "", JsonValue::object(), true, false, ContextSubmenu::table_delete});
    const TableSelectionShape shape = table_selection_shape(s);
    switch (shape) {
      case TableSelectionShape::one_cell: out.push_back({"Split Cells", "table.split"}); break;
      case TableSelectionShape::several_cells: out.push_back({"Merge Cells", "table.merge"}); break;
      case TableSelectionShape::whole_rows:
      // Whole rows or columns get Merge Cells and then fall through to the distribute entries. The
      // whole table enters below, so it gets no merge but adds AutoFit.
      case TableSelectionShape::whole_columns: out.push_back({"Merge Cells", "table.merge"}); [[fallthrough]];
      case TableSelectionShape::whole_table:
        out.push_back({"Distribute Rows", "table.distributeRows"});
        out.push_back({"Distribute Columns", "table.distributeColumns"});
        if (shape == TableSelectionShape::whole_table)
          out.push_back({"AutoFit", "", JsonValue::object(), true, false, ContextSubmenu::table_autofit});
        break;
    }
    out.push_back({"Text Direction", "table.textDirection"});
    if (shape == TableSelectionShape::whole_table) out.push_back({"Insert Caption…", "references.caption"});
    out.push_back({"Table Properties…", "table.properties"});
  }
  return out;
}

// The menu is marked closed before anything runs, even for an entry without a command. Commands
// starting with "ui." do not ask for the canvas focus back; the others do.
void run_context_entry(Editor& editor, const ContextEntry& entry) {
  editor.canvas.menu_open = false;
  editor.canvas.open_submenu = ContextSubmenu::none;
  if (entry.command.empty()) return;
  if (entry.command == "spelling.replace") {
    // Found again at the moment of the click: the document may have
    // changed since the menu was built.
    auto miss = misspelt_word_at_caret(*editor.session);
    // If the word is no longer found, the click only closes the menu and the text stays as it is.
    if (!miss) return;
    // The insertion acts on the selection, so the word must be selected first for the suggestion
    // to take its place.
    editor.session->set_selection({miss->start, miss->end});
    (void)editor.run_command("text.insert", entry.args);
    editor.canvas.focus_request = true;
    return;
  }
  (void)editor.run_command(entry.command, entry.args);
  if (!entry.command.starts_with("ui.")) editor.canvas.focus_request = true;
}

// Prefers a spot 2 below the anchor, aligned with its left edge, and flips each axis on its own.
// With a window of 800 by 600, a point anchor at (700, 500) and a panel of 240 by 200, 940 > 800
// moves x to 460 and 702 > 600 moves y to 298. A panel too large for the flipped side is held at
// the window's left or top edge and may overrun the opposite one.
Rect place_menu_panel(const Rect& anchor, const Rect& window, float width, float height) {
  float x = anchor.min.x, y = anchor.max.y + 2;
  if (x + width > window.max.x) x = std::max(window.min.x, anchor.max.x - width);
  if (y + height > window.max.y) y = std::max(window.min.y, anchor.min.y - 2 - height);
  return {{x, y}, {x + width, y + height}};
}

void draw_canvas_context_menu(Ui& ui, Editor& editor) {
  Canvas& canvas = editor.canvas;
  if (!canvas.menu_open || !canvas.menu_pos) {
    canvas.open_submenu = ContextSubmenu::none;
    return;
  }
  const std::vector<ContextEntry> entries = context_menu_entries(editor);
  if (entries.empty()) {
    canvas.menu_open = false;
    canvas.open_submenu = ContextSubmenu::none;
    return;
  }
  float height = 8;
  // Must agree with the layout below: 4 of padding above and below, 22 a row, 7 a separator. Ten
  // entries with two separators need 8 + 220 + 14 = 242.
  for (const auto& e : entries) height += 22 + (e.separator_before ? 7 : 0);
  // At the pointer, opening upward or leftward where the canvas ends.
  const ImVec2 at{canvas.menu_pos->first, canvas.menu_pos->second};
  // Without a known canvas area the window is made just large enough for the panel, so nothing
  // flips and it opens below the pointer.
  const Rect window = canvas.canvas_rect ? Rect{{canvas.canvas_rect->x0, canvas.canvas_rect->y0},
                                                {canvas.canvas_rect->x1, canvas.canvas_rect->y1}}
                                         : Rect{at, {at.x + 240, at.y + height + 2}};
  const Rect panel = place_menu_panel({at, at}, window, 240, height);
  Rect covered = panel;
  ui.painter.fill_rect(panel, ui.palette.popup_fill, 4);
  ui.painter.stroke_rect(panel, ui.palette.popup_border, 1, 4);
  const ImVec2 saved = ui.cursor;
  ui.cursor = {panel.min.x + 4, panel.min.y + 4};
  // The choice is kept as a copy and run after the drawing, so a command cannot change the editor
  // while rows are still being drawn from it.
  std::optional<ContextEntry> chosen;
  std::optional<Rect> submenu_row;  // the open submenu's row, when the menu still offers it
  for (const auto& e : entries) {
    if (e.separator_before) {
      ui.painter.line({panel.min.x + 8, ui.cursor.y + 3}, {panel.max.x - 8, ui.cursor.y + 3}, ui.palette.separator);
      ui.cursor.y += 7;
    }
    const std::string_view label = e.translate ? tr(e.label) : std::string_view(e.label);
    if (e.submenu != ContextSubmenu::none) {
      // A submenu row: the pointer resting on it, or a click, opens its panel.
      const Rect row{ui.cursor, {ui.cursor.x + 232, ui.cursor.y + 22}};
      // Read before the pointer is considered, so a row that opens its submenu in this pass is
      // highlighted from the next one.
      const bool open = canvas.open_submenu == e.submenu;
      if (open) ui.painter.fill_rect(row, ui.palette.hover_fill, 3);
      const bool clicked = menu_item(ui, "ctx:" + e.label, label, "\u203A", true, 232);
      if (clicked || (ui.input.pointer_known && contains(row, ui.input.pointer))) canvas.open_submenu = e.submenu;
      if (canvas.open_submenu == e.submenu) submenu_row = row;
      continue;
    }
    const std::string shortcut = e.command.empty() || e.command.starts_with("ui.") || e.command == "spelling.replace"
                                     ? std::string()
                                     : shortcut_text(editor, e.command);
    // The spelling entry skips the command check because running it is handled here, through a
    // text insertion, and not under its own name.
    const bool enabled = !e.command.empty() && e.enabled &&
                         (e.command == "spelling.replace" || editor.command_enabled(e.command));
    const Rect row{ui.cursor, {ui.cursor.x + 232, ui.cursor.y + 22}};
    if (menu_item(ui, "ctx:" + e.label, label, shortcut, enabled, 232)) chosen = e;
    // Another row under the pointer closes the open submenu.
    if (ui.input.pointer_known && contains(row, ui.input.pointer)) canvas.open_submenu = ContextSubmenu::none;
  }
  // The row can vanish while its submenu is open, for instance when the caret leaves the table;
  // the submenu then closes with it.
  if (!submenu_row) canvas.open_submenu = ContextSubmenu::none;
  if (submenu_row && canvas.open_submenu != ContextSubmenu::none) {
    // Beside its row, on the left when the canvas has no room on the right.
    const float width = kSubmenuRowWidth + 8, sub_height = context_submenu_height(editor, canvas.open_submenu);
    float x = panel.max.x - 2;
    // Flips to the left only if the panel fits there, else it stays on the right. With a canvas
    // from 0 to 800, a menu from 500 to 740 and a width of 200, 738 + 200 > 800, so x becomes 302.
    // Either way the two panels overlap by 2.
    if (canvas.canvas_rect && x + width > canvas.canvas_rect->x1 && panel.min.x - width + 2 >= canvas.canvas_rect->x0)
      x = panel.min.x - width + 2;
    // Level with its row, moved up as far as the canvas's bottom needs.
    float y = submenu_row->min.y - 4;
    // The top edge wins when the submenu is taller than the canvas, so its first rows stay
    // visible.
    if (canvas.canvas_rect && y + sub_height > canvas.canvas_rect->y1)
      y = std::max(canvas.canvas_rect->y1 - sub_height, canvas.canvas_rect->y0);
    const Rect sub{{x, y}, {x + width, y + sub_height}};
    ui.painter.fill_rect(sub, ui.palette.popup_fill, 4);
    ui.painter.stroke_rect(sub, ui.palette.popup_border, 1, 4);
    ui.cursor = {sub.min.x + 4, sub.min.y + 4};
    context_submenu_entries(ui, editor, canvas.open_submenu);
    // The bounding box of both panels, so a press on the submenu, or in the empty corner beside
    // it, does not count as outside the menu.
    covered = Rect{{std::min(panel.min.x, sub.min.x), std::min(panel.min.y, sub.min.y)},
                   {std::max(panel.max.x, sub.max.x), std::max(panel.max.y, sub.max.y)}};
    // The cleared flag is the only sign of a choice made in the submenu. The rest is skipped,
    // since the menu is already closed.
    if (!canvas.menu_open) {  // a submenu row was chosen
      ui.cursor = saved;
      return;
    }
  }
  ui.menu_rect = covered;
  ui.cursor = saved;
  if (chosen) {
    run_context_entry(editor, *chosen);
    return;
  }
  // A press inside that chose nothing, such as on a separator or a disabled row, leaves the menu
  // open.
  const bool outside = ui.input.primary_pressed && !contains(covered, ui.input.pointer);
  if (outside || ui.input.escape) {
    canvas.menu_open = false;
    canvas.open_submenu = ContextSubmenu::none;
  }
}

}  // namespace tavix::word::ui
