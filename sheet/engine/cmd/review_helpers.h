// Small routines of the review family that other command families call:
// a one-cell selection, the choice of a Flash Fill program, the search
// filters of listings, solver report sheet names, the characters of a
// defined name made from a text, the rules that renames and calculated
// fields apply to formula trees, and the snapshot of one row or column.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/engine/cmd/flash_fill.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"
#include "sheet/formula/tree.h"
#include "sheet/model/workbook.h"

namespace tavix {

// One range covering the cell, which is the active cell and the anchor.
SheetSelection single_cell_selection(uint32_t row, uint32_t col);
// The edit's selection becomes that of `single_cell_selection` for the cell.
void select_single_cell(EditSession& session, CellRef cell);

// The column and row geometry of a sheet laid out on pages: the left edges
// of the columns from `first_col` on and the top edges of the rows from
// `first_row` on, in page units, and the factor from sheet units to page
// units for the lines outside those.
struct PageGrid {
  const Sheet* sheet = nullptr;
  uint32_t first_col = 0;
  uint32_t last_col = 0;
  std::vector<float> col_lefts;
  uint32_t first_row = 0;
  uint32_t last_row = 0;
  std::vector<float> row_tops;
  float scale = 1;
};
struct PageGridRect {
  float left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const PageGridRect&, const PageGridRect&) = default;
};
// The rectangle of the range on the page: each edge is the cached edge of
// its line when the line lies in the cached span (or one past it), else
// the first cached edge moved by the sheet's distance between the lines.
PageGridRect page_grid_rect(const PageGrid& grid, const RangeRef& range);

// The first candidate whose output is, byte for byte, the expected output
// of every example (input, output).
std::optional<FlashFillProgram> find_consistent_program(
    std::span<const FlashFillProgram> candidates, std::span<const std::pair<std::string, std::string>> examples);

// The objects whose "category" (ASCII-lowered) equals `category` and whose
// "name" or else "description" (ASCII-lowered) contains `search`; an absent
// filter passes everything. Order kept.
std::vector<JsonValue> filter_catalog_entries(std::span<const JsonValue> entries,
                                              const std::optional<std::string>& category,
                                              const std::optional<std::string>& search);

// A name with its description, as listings show them.
struct NamedRecord {
  std::string name;
  std::string description;
};
// {"name", "description"} of each record whose name or description
// (ASCII-lowered) contains `search`.
std::vector<JsonValue> filter_named_records(std::span<const NamedRecord> records,
                                            const std::optional<std::string>& search);

// "not a Tabellium JSON workbook: <reader's error>"
std::string json_workbook_message(std::string_view error);

// Solver report sheets.
enum class ReportKind : uint8_t { Answer, Limits };
// "Answer Report <n>" (or "Limits ..."), unless a sheet of the workbook
// bears it (ASCII case ignored) or it equals a name already planned.
std::optional<std::string> report_sheet_name(ReportKind kind, uint64_t n, const Workbook& workbook,
                                             std::span<const std::string> planned);

// Alphanumeric characters (any script) and "." kept, every other one "_".
std::string name_characters(std::string_view text);

// A defined name's rename through formulas: a name node equal to `old_name`
// (ASCII case ignored) becomes `new_name`, and `changed` is set.
struct RenameContext {
  std::string old_name;
  std::string new_name;
  bool changed = false;
};
void rename_name_token(FormulaExpr& node, RenameContext& context);

// "__pcf<i>": the field's index in `fields` (ASCII case ignored, the
// spelling first met kept), appended when new.
std::string calc_field_placeholder(std::string_view field, std::vector<std::string>& fields);
// Fills an empty `error` when the node is a name that is not a placeholder
// or a reference to cells or a table.
void check_calc_field_refs(const FormulaExpr& node, std::optional<std::string>& error);

// One entry of a snapshot of a row or a column: the position and a copy of
// the stored cell (payloads shared), or none.
struct LineCell {
  uint32_t row = 0;
  uint32_t col = 0;
  std::optional<Cell> cell;
};
enum class LineDirection : uint8_t { DownColumn, AlongRow };
// Appends one entry per offset lo..hi-1: (base + i, fixed) down a column,
// (fixed, base + i) along a row.
void line_snapshot(const Sheet& sheet, LineDirection direction, uint32_t fixed, uint32_t base, uint32_t lo,
                   uint32_t hi, std::vector<LineCell>& out);

}  // namespace tavix
