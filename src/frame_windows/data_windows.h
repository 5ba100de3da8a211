// The data windows of one frame: the popup of a column's filter button and
// the sort window with its levels grid, the cell context menu with its
// sort, filter and quick-format submenus, and the Data tab's groups.
//
// The decisions (which command each answer sends) live in
// src/app/data_dialogs.h; these functions draw and hand the user's choice
// to the application. Each needs a current ImGui frame; main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/app/app.h"

namespace tavix {

// The popup's content: sort buttons, clear, the colour, number or text
// filters, Top 10 and average, the search field and the ticked list with
// dates grouped by year and month, OK and Cancel. Edits `popup` in place
// and returns the answer given in this frame (None while it stays open).
FilterChoice column_filter_popup_content(ColumnFilterPopup& popup, bool english);

// Step 17 of the frame: the filter popup (while one is open) and the sort
// window (while it is open), each carried out when answered.
void data_windows(Application& app);

// A column as the sort dialog offers it: with headers on and a header cell
// that shows a text (`header_text`, its display text), "{header} ({letters})";
// otherwise "Colonna {letters}" ("Column {letters}" in English).
std::string column_choice_label(std::string_view header_text, uint32_t col, bool headers, bool english);

// The column choices of the sort window for `range` of `sheet`: "{} ({})"
// with the header text and the letters when `header` and the first row's
// cell shows a text, else "Colonna {}" ("Column {}").
std::vector<SortColumn> sort_columns(const Workbook& workbook, const Sheet& sheet, const RangeRef& range,
                                     bool header, bool english);

// One row per level inside a table the caller opened: "Ordina per" or
// "Poi per", the column chooser "sort_col{i}", what is compared
// "sort_by{i}", the order "sort_dir{i}" (with the custom orders for
// values) and, for every level but the first, "✖", which asks for the
// level's removal through `remove_level`.
void draw_sort_levels(std::vector<SortLevel>& levels, const std::vector<SortColumn>& columns,
                      const std::vector<std::vector<std::string>>& custom_lists,
                      std::optional<std::size_t>& remove_level, bool english);

// The sort window's content: the range line, the headers box, the levels,
// "+ Aggiungi livello", "Ordina" and "Annulla".
void sort_window_body(SortDialog& dialog, const std::optional<std::pair<std::string, RangeRef>>& target,
                      const std::vector<SortColumn>& columns, const std::vector<uint32_t>& range_columns,
                      const std::vector<std::vector<std::string>>& custom_lists, bool english);

// The cell context menu's submenus.
void draw_sort_submenu(Application& app);
void draw_filter_submenu(Application& app);
void draw_quick_format_submenu(Application& app);
// The context menu of the grid's cells, or of the selected rows or columns
// when it was opened on a header (`Application::cell_menu_kind`): the rows'
// menu inserts, deletes, fits, hides and shows rows, the columns' menu the
// same for columns; neither has the sort, filter and function entries.
void cell_context_menu(Application& app);
// The buttons of the Home tab's "Inserisci" group (rows above and columns to
// the left of the selection) or its "Elimina" group (the selection's rows or
// columns), each one command on the selection.
void draw_structure_buttons(Application& app, bool insert);

// The quick-format submenu's table: label, command, arguments as JSON text.
struct QuickFormat {
  std::string_view label;
  std::string_view command;
  std::string_view args;
};
std::span<const QuickFormat> quick_formats();

// What the status line says after a spelling check ({"issues": [{cell,
// word, suggestions}], "done"}): the first word the check questions, in
// which cell and with up to three suggestions, or that nothing was found;
// and the cell to go to (none when nothing was found).
struct SpellingReport {
  std::string text;
  std::optional<std::string> cell;
};
SpellingReport spelling_report(const JsonValue& result);

// The Data tab's groups and the sheet groups of the View tab: what the
// sheets show, and the review of their comments and spelling.
void data_tab_groups(Application& app);
void view_show_in_sheets_group(Application& app);
void view_sheet_review_group(Application& app);

}  // namespace tavix
