// Cell and range references of one sheet, and their A1 text.
//
// Rows and columns are 0-based everywhere (rows 0..1048575, columns
// 0..16383); A1 text shows rows from 1 and columns as letters A..XFD.
// Every operation that builds a RangeRef normalises it: start <= end in both
// directions. Sheet names and absolute markers are not part of these types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

inline constexpr uint32_t kMaxRow = 1048575;  // last row index
inline constexpr uint32_t kMaxCol = 16383;    // last column index
inline constexpr uint32_t kRowCount = kMaxRow + 1;
inline constexpr uint32_t kColCount = kMaxCol + 1;

struct CellRef {
  uint32_t row = 0;
  uint32_t col = 0;

  std::string to_a1() const;
  // Nothing when either result leaves the sheet or the addition overflows.
  std::optional<CellRef> offset(int64_t drow, int64_t dcol) const noexcept;
  // Each coordinate held inside the sheet; the addition saturates.
  CellRef offset_clamped(int64_t drow, int64_t dcol) const noexcept;

  friend bool operator==(const CellRef&, const CellRef&) = default;
  friend auto operator<=>(const CellRef&, const CellRef&) = default;
};

struct RangeRef {
  CellRef start;
  CellRef end;

  static RangeRef from_corners(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2) noexcept;
  static RangeRef single(CellRef c) noexcept { return {c, c}; }
  static RangeRef whole_columns(uint32_t a, uint32_t b) noexcept;
  static RangeRef whole_rows(uint32_t a, uint32_t b) noexcept;
  static RangeRef whole_sheet() noexcept;
  // The common part, or nothing when the ranges do not overlap.
  static std::optional<RangeRef> intersect(const RangeRef& a, const RangeRef& b) noexcept;

  bool is_whole_columns() const noexcept { return start.row == 0 && end.row == kMaxRow; }
  bool is_whole_rows() const noexcept { return start.col == 0 && end.col == kMaxCol; }
  bool contains(CellRef c) const noexcept {
    return c.row >= start.row && c.row <= end.row && c.col >= start.col && c.col <= end.col;
  }
  uint64_t rows() const noexcept { return uint64_t(end.row) - start.row + 1; }
  uint64_t cols() const noexcept { return uint64_t(end.col) - start.col + 1; }

  // "A1:B2", "B:B", "5:5", "B7", and the whole sheet as "A1:XFD1048576".
  std::string to_a1() const;

  friend bool operator==(const RangeRef&, const RangeRef&) = default;
};

// The smallest range that covers both.
RangeRef span_union(const RangeRef& a, const RangeRef& b) noexcept;

// Letters of a 0-based column: 0 -> "A", 26 -> "AA", 16383 -> "XFD".
std::string column_letters(uint32_t col);
// The 0-based column of letters A..XFD and nothing else, in either case,
// "$" markers before them accepted ("$b" -> 1); none for anything else.
std::optional<uint32_t> parse_column_letters(std::string_view text) noexcept;

// A cell reference at the start of a text, with its absolute markers and the
// rest of the text.
struct CellRefPrefix {
  uint32_t col = 0;
  uint32_t row = 0;
  bool col_absolute = false;
  bool row_absolute = false;
  std::string_view rest;
};
std::optional<CellRefPrefix> parse_cell_ref_prefix(std::string_view text) noexcept;
// Exactly one cell reference, untrimmed; $ markers accepted and dropped.
std::optional<CellRef> parse_cell_ref(std::string_view text) noexcept;
// A cell, a range of cells, of whole columns or of whole rows; trimmed at the
// ends only.
std::optional<RangeRef> parse_range_ref(std::string_view text) noexcept;

}  // namespace tavix
