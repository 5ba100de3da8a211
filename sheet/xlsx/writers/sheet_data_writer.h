// The sheetData element of a worksheet part: rows and cells.
//
// Positions come from two ordered sources walked side by side: the cell
// store (band order is row-major order) and a small map of the positions
// the store does not hold or whose content is overridden (table header
// names, spilled results, pictures). No map of every cell is ever built,
// and the whole element is appended to the caller's one string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/core/value.h"

namespace tavix {

class Sheet;
class Workbook;
struct CellPicture;
struct XlsxPackage;
struct WrittenTable;

// Most cells visited per spill range when collecting spilled values.
inline constexpr uint64_t kSpillVisitLimit = 1'000'000;

// What a position holds beside (or instead of) the stored cell.
struct ExtraCell {
  const std::string* header = nullptr;  // a table column name
  const Value* spilled = nullptr;       // a spilled result of another cell
  const std::shared_ptr<const CellPicture>* picture = nullptr;
  const RangeRef* array_area = nullptr;  // the range a dynamic-array formula here is written over
};

struct SheetDataPlan {
  std::map<CellRef, ExtraCell> extras;
  // Table header names live here; `extras` points into it.
  std::map<CellRef, std::string> header_texts;
  // The smallest range holding every spilled cell and every header cell.
  std::optional<RangeRef> extent;
  // The anchors and ranges written as array ranges (`array_formula_ranges`);
  // `extras` points into it.
  std::vector<std::pair<CellRef, RangeRef>> array_ranges;
};

// Header names of the written tables with a header row (a later table
// replaces an earlier one's name in the same cell), spilled values of
// spill ranges of more than one cell (at most kSpillVisitLimit cells per
// range, the anchor and cells holding a value or formula left out), the
// anchors of the array ranges and the cells holding pictures.
SheetDataPlan plan_sheet_data(const Sheet& sheet, const std::vector<WrittenTable>& tables);

// Appends <sheetData>...</sheetData>. Raises the package's dynamic-array
// and full-calculation flags, interns shared strings and registers
// pictures on the way.
void append_sheet_data(std::string& out, const Workbook& workbook, std::size_t sheet_index, const SheetDataPlan& plan,
                       XlsxPackage& package);

// A1 text of a cell appended without a temporary ("B7").
void append_cell_a1(std::string& out, uint32_t row, uint32_t col);
void append_range_a1(std::string& out, const RangeRef& range);
void append_decimal(std::string& out, uint64_t n);
// ` name="n"`: a number attribute, its leading space included.
void append_decimal_attr(std::string& out, std::string_view name, uint64_t n);

// A row height or size in points: round(max(px, 0) * 0.75 * 100) / 100,
// half away from zero; NaN counts as 0.
double pixels_to_points(float pixels);

// The text of an error as the file stores it; #SPILL! and #CALC! are
// written as #VALUE!, and #CIRC! never reaches here (written as 0).
std::string_view file_error_text(CellError e) noexcept;

// The picture's 1-based number in the package's registry, by identity;
// added at the end when new.
uint32_t register_cell_picture(XlsxPackage& package, const std::shared_ptr<const CellPicture>& picture);

}  // namespace tavix
