// The text form of a range that the engine hands to other programs: one
// line per visible row, the cells of a row separated by tabs, each cell as
// the user sees it (its display text, or "=" and the formula while the
// sheet shows formulas and protection does not hide it).
//
// The text is built in one growing buffer, cell texts one at a time. A
// range of more than kMaxTsvCells cells is cut to its top-left
// kTsvCutRows x kTsvCutCols, which bounds whole-sheet copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sheet/core/ref.h"
#include "sheet/model/workbook.h"

namespace tavix {

inline constexpr uint64_t kMaxTsvCells = 2'000'000;
inline constexpr uint32_t kTsvCutRows = 2000;
inline constexpr uint32_t kTsvCutCols = 1000;

// Hidden rows are left out, hidden columns are not; a cell text holding a
// tab, a line feed or a double quote is quoted with its double quotes
// doubled. Every row ends with a line feed. A sheet index out of range
// gives the empty text.
std::string range_to_tsv(const Workbook& workbook, std::size_t sheet, RangeRef range);

}  // namespace tavix
