// The context every table command works in: the caret's cell, the cells a
// selection covers, the rectangular cell selection, and the shared steps
// the commands take after changing a table or before deleting cells.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/engine/command.h"
#include "word/engine/command_orderings.h"
#include "word/engine/detail/support.h"
#include "word/engine/tables.h"

namespace tavix::word {

class Session;
struct Selection;

namespace tables_cmd {

inline constexpr std::string_view kNotInTable = "the cursor isn't in a table";

SessionError not_in_table();
// The innermost cell holding the focus.
std::optional<EnclosingCell> caret_cell(const Session& s);
// Availability of the commands that need the caret in a table.
std::optional<std::string_view> table_command_availability(const Session& s);

// A (row, cell index) pair, and a (first row of its merge, grid column) origin.
using CellRef = std::pair<std::size_t, std::size_t>;

// The cells of rows top..bottom whose grid range overlaps [left, right].
std::vector<CellRef> rect_table_cells(const Table& t, std::size_t top, std::size_t bottom, std::uint32_t left,
                                      std::uint32_t right);
std::vector<CellRef> selected_cells(const Session& s);
std::vector<CellRef> selected_cell_origins(const Session& s);
// The valid rectangle of the session (its anchor and focus still the ones it
// was made with), or null.
const CellRectSelection* live_rect(const Session& s);

CommandResult select_cell_rectangle(Session& s, StoryRef story, const IndexPath& table, std::uint64_t a,
                                    std::uint64_t b, std::uint64_t c, std::uint64_t d);
enum class TablePart { whole, row, cell };
CommandResult select_table_part(Session& s, StoryRef story, const IndexPath& table, TablePart part,
                                std::size_t row = 0, std::size_t cell = 0);

// Renews the revision id of every paragraph inside the table.
std::expected<void, SessionError> touch_table_paragraphs(Session& s, const IndexPath& table);
// Cell preferred widths from the grid widths.
void sync_cell_widths_to_grid(Table& t);
// Paragraph ranges (offset 0 to the text's end) of every paragraph inside
// the given cells (or tables), in reading order.
std::vector<std::pair<Pos, Pos>> cell_paragraph_ranges(const Session& s, StoryRef story,
                                                       const std::vector<IndexPath>& cells);
// None: delete for real; otherwise the command's answer.
std::optional<CommandResult> track_cell_deletion(Session& s, const std::vector<std::pair<Pos, Pos>>& ranges);
bool range_has_text(const Session& s, const Pos& from, const Pos& to, bool live_only);
std::optional<std::pair<Pos, Pos>> row_text_range(const Document& doc, StoryRef story, const IndexPath& table,
                                                  std::uint64_t row);
JsonValue place_caret_in_cell(Session& s, const IndexPath& table, std::size_t row, std::size_t cell);

// The pointer commands' arguments: "page" (a number not below zero, cut to
// a whole number) and a point coordinate finite as a 32-bit float, each
// "`{key}` (number) is required" otherwise.
std::expected<std::uint64_t, SessionError> pointer_page_arg(const JsonValue& args);
std::expected<float, SessionError> pointer_point_arg(const JsonValue& args, std::string_view key);
// "page", "x" and "y" together, read in that order.
struct PointerPagePoint {
  std::uint64_t page = 0;
  float x = 0, y = 0;
};
std::expected<PointerPagePoint, SessionError> pointer_page_point_args(const JsonValue& args);
// "page" and the four coordinates under `keys` (a stroke or a drag from the
// first point to the second), read in that order.
struct PointerStroke {
  std::uint64_t page = 0;
  std::array<float, 4> pt{};
};
std::expected<PointerStroke, SessionError> pointer_stroke_args(const JsonValue& args,
                                                               const std::array<std::string_view, 4>& keys);

// The table at the caret for editing, as a session error when it fails.
std::expected<Table*, SessionError> caret_table_mut(Session& s, const EnclosingCell& at);

// The handlers of the tables family (cmd/tables*.cpp).
CommandResult insert_row_above(Session& s, const JsonValue& args);
CommandResult insert_row_below(Session& s, const JsonValue& args);
CommandResult insert_column_left(Session& s, const JsonValue& args);
CommandResult insert_column_right(Session& s, const JsonValue& args);
CommandResult delete_row(Session& s, const JsonValue& args);
CommandResult delete_column(Session& s, const JsonValue& args);
CommandResult delete_table(Session& s, const JsonValue& args);
CommandResult delete_cells(Session& s, const JsonValue& args);
CommandResult merge(Session& s, const JsonValue& args);
CommandResult split(Session& s, const JsonValue& args);
CommandResult split_table(Session& s, const JsonValue& args);
CommandResult style(Session& s, const JsonValue& args);
CommandResult look(Session& s, const JsonValue& args);
CommandResult shading(Session& s, const JsonValue& args);
CommandResult borders(Session& s, const JsonValue& args);
CommandResult cell_align(Session& s, const JsonValue& args);
CommandResult text_direction(Session& s, const JsonValue& args);
CommandResult autofit(Session& s, const JsonValue& args);
CommandResult distribute_columns(Session& s, const JsonValue& args);
CommandResult distribute_rows(Session& s, const JsonValue& args);
CommandResult column_width(Session& s, const JsonValue& args);
CommandResult row_height(Session& s, const JsonValue& args);
CommandResult repeat_header(Session& s, const JsonValue& args);
CommandResult alt_text(Session& s, const JsonValue& args);
CommandResult sort(Session& s, const JsonValue& args);
CommandResult to_text(Session& s, const JsonValue& args);
CommandResult formula(Session& s, const JsonValue& args);
CommandResult rtl(Session& s, const JsonValue& args);
CommandResult properties(Session& s, const JsonValue& args);
CommandResult from_text(Session& s, const JsonValue& args);
CommandResult quick(Session& s, const JsonValue& args);
CommandResult select_table(Session& s, const JsonValue& args);
CommandResult select_row(Session& s, const JsonValue& args);
CommandResult select_column(Session& s, const JsonValue& args);
CommandResult select_cell(Session& s, const JsonValue& args);

// An extension's requested selection, widened to whole cells or rows where
// its ends lie in different cells or tables.
void apply_extended_selection(Session& s, const Selection& requested);
// Shift+Right out of the cell that holds both ends selects that cell.
bool extend_to_whole_cell(Session& s, const Selection& before, const Pos& new_focus,
                          const std::optional<CellRectSelection>& rect_before);

// Backspace over a rectangle of whole rows or whole columns deletes them;
// none lets the ordinary Backspace run.
std::optional<CommandResult> backspace_whole_rows_or_columns(Session& s);

// A count argument: a finite number not below zero cut to an integer, then
// clamped to 1..63; `fallback` otherwise.
std::uint32_t cell_count_argument(const JsonValue& value, std::uint32_t fallback);

// The texts of the selected paragraphs of one container, for turning them
// into a table.
std::expected<std::vector<std::string>, SessionError> paragraphs_to_convert(const Session& s);
struct SplitRows {
  std::vector<std::vector<std::string>> rows;
  std::uint64_t columns = 1;  // not clamped in separator mode
};
// Paragraph mode when `separator` is none.
SplitRows split_text_into_rows(const std::vector<std::string>& texts, std::optional<std::string_view> separator,
                               std::optional<std::uint64_t> columns);

// "=" and the trimmed formula in capitals (a "\#" picture keeps its case).
std::string normalize_table_formula(std::string_view text);
// A bare SUM, AVERAGE, COUNT, PRODUCT, MAX or MIN gets (ABOVE) when a cell
// above the caret's holds a number, else (LEFT).
std::string formula_with_direction(const Table& t, std::size_t row, std::size_t cell, std::string formula,
                                   std::optional<std::string_view> language);

}  // namespace tables_cmd

// The plain text of a cell: its paragraphs' visible texts joined by line
// feeds; nested tables give nothing.
std::string cell_text(const Cell& cell);
// The cell's first paragraph with text that is not only white space.
const Paragraph* first_nonblank_paragraph(const Cell& cell);
// The number a cell text holds in the language: the language's own way of
// writing numbers, "(40)" as -40, else a plain reading without currency
// signs, spaces, commas and percent signs.
std::optional<double> parse_cell_number(std::string_view text, std::optional<std::string_view> language);
// One sort key per row after the first `skip`, by the cell at `column`.
std::vector<TableSortValue> table_sort_items(const Document& doc, const Table& t, std::size_t skip, std::size_t column,
                                             std::optional<std::string_view> language);
// The language of the first cell of the column (rows after `skip`) whose
// first non-blank paragraph has one.
std::optional<std::string> column_first_paragraph_value(const Document& doc, const Table& t, std::size_t skip,
                                                        std::size_t column);

}  // namespace tavix::word
