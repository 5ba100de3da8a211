// Tables in the word-processing engine: the routines that other command
// families call to make and reach tables (inserting a new table at the
// selection, the caret's cell, the rectangular cell selection).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/table_style.h"
#include "word/engine/command.h"
#include "word/json/doc_json_value.h"

namespace tavix::word {

class Session;

// The table-style region a part name gives ("headerRow" or "firstRow",
// "band1Vert" or "bandedColumns", ... ASCII case ignored); none for
// another name.
std::optional<TableRegion> table_style_part_named(std::string_view name);

// A rectangle of rows and grid columns of one table, as selected by a column
// selection or a drag across cells. It counts only while the session's
// anchor and focus are still `anchor` and `focus`.
struct CellRectSelection {
  Pos anchor;
  Pos focus;
  std::vector<std::pair<Pos, Pos>> ranges;  // every paragraph of the covered cells, reading order
  IndexPath table_path;
  StoryRef story;
  std::uint32_t top_row = 0, bottom_row = 0;
  std::uint32_t left_column = 0, right_column = 0;
  bool contiguous = false;  // one row, or whole rows
  friend bool operator==(const CellRectSelection&, const CellRectSelection&) = default;
};

// What `insert.table` asks for: rows 1 to 1000, columns 1 to 63, and an
// optional table style (an id or a style name).
struct TableInsertParams {
  std::uint32_t rows = 2;
  std::uint32_t columns = 2;
  std::optional<std::string> style;
};

// Reads {"rows"?: n, "cols"?: n, "style"?: string}: a missing or malformed
// count gives 2, 0 counts as 1 and a count above its maximum is cut to it;
// a style of another type counts as absent. Never fails.
TableInsertParams read_table_insert_params(const JsonValue& args);

// Replaces the selection with a new table of equal columns across the first
// section's text width (the caret paragraph's direction decides a
// right-to-left table), keeps a paragraph after it and puts the caret in its
// first cell. Answers {"table": [index path]}; "no table style `{}`" for an
// unknown style; edit errors as they come (the dispatcher rolls back).
std::expected<JsonValue, SessionError> insert_table(Session& s, const TableInsertParams& params);

// What the table dialogs start from. The (row, cell index) of every cell
// the selection covers in its table (a caret in a cell gives that cell);
// empty outside tables.
std::vector<std::pair<std::size_t, std::size_t>> selected_table_cells(const Session& s);
// The texts of the selected paragraphs Convert Text to Table would take;
// empty when the selection is not a run of paragraphs of one container.
std::vector<std::string> paragraphs_for_table(const Session& s);
// The (columns, rows) of the table those texts make with a separator (none:
// one cell per paragraph) and a fixed column count or none.
std::pair<std::uint64_t, std::uint64_t> text_table_size(const std::vector<std::string>& texts,
                                                        std::optional<std::string_view> separator,
                                                        std::optional<std::uint64_t> columns);

// The table style named `text`: a style of the table kind whose id is the
// text, else the first whose name matches it in any ASCII case.
const Style* find_table_style(const StyleSheet& sheet, std::string_view text);

// Deletes a table style that is not built in: its children take its
// properties and parent, and every table using it (nested ones too, in every
// story) gets "TableGrid" or no style. {"deleted", "tables", "rebased"}.
std::expected<JsonValue, SessionError> delete_table_style(Session& s, const std::string& id);

}  // namespace tavix::word
