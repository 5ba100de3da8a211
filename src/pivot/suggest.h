// The data table around a cell and the pivot layouts proposed for it: a
// first layout by fixed rules and the engine's recommended pivot tables.
// Reads go to the named sheet (ASCII case ignored); a missing sheet reads
// as empty. Main thread only.
#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "src/doc/document.h"
#include "src/pivot/layout.h"

namespace tavix::pivot {

// The growth stops: the bottom edge grows only above this row index and the
// right edge only left of this column index.
inline constexpr uint32_t kRegionLastRow = 5000;
inline constexpr uint32_t kRegionLastCol = 200;

// The block of non-empty cells around (row, col); none when that cell is
// empty.
std::optional<RangeRef> data_region(const doc::CompositeDocument& d, std::string_view sheet, uint32_t row,
                                    uint32_t col);
// The cells a new pivot reads: the `selected` range when it spans two rows
// or more (within the sheet's used cells), else the data region of (row,
// col) from the table's own header row (a title above it, a row of one cell
// over a row of more, is left out) and without edge columns that have no
// header. None when the cell is empty or the sheet missing.
std::optional<RangeRef> pivot_source_region(const doc::CompositeDocument& d, std::string_view sheet, uint32_t row,
                                            uint32_t col, std::optional<RangeRef> selected = std::nullopt);
// A first layout over `pivot_source_region`: the header row gives the
// fields; a grouping text column goes to Rows and the numeric column of the
// largest average magnitude that is not a column of dates to Values. None
// without a region of two rows or more.
std::optional<PivotLayout> suggest_pivot_layout(const doc::CompositeDocument& d, std::string_view sheet,
                                                uint32_t row, uint32_t col,
                                                std::optional<RangeRef> selected = std::nullopt);
// The engine's recommendations over the first layout's source, each as a
// complete layout, in the engine's order.
std::vector<PivotLayout> recommended_pivot_layouts(doc::CompositeDocument& d, std::string_view sheet, uint32_t row,
                                                   uint32_t col, std::optional<RangeRef> selected = std::nullopt);
// The layout the pivot fields panel opens with for a new pivot table: the
// first layout when it is complete, else the first of the engine's
// recommendations that is (a table of dates and amounts, where the fixed
// rules find no row field, gets its amounts by date), else the first layout
// as it is; none without a region of two rows or more.
std::optional<PivotLayout> new_pivot_layout(doc::CompositeDocument& d, std::string_view sheet, uint32_t row,
                                            uint32_t col, std::optional<RangeRef> selected = std::nullopt);
// One recommendation (its "rows", "columns" and "values") laid over the
// fields of `first`; none when the result is not complete.
std::optional<PivotLayout> layout_from_suggestion(const PivotLayout& first, const JsonValue& suggestion);
// The first of the engine's recommendations (a list of them) that makes a
// complete layout over the fields of `first`; none when no one does.
std::optional<PivotLayout> first_complete_suggestion(const JsonValue& suggestions, const PivotLayout& first);

// What the new pivot's row field is chosen by: a source column's count of
// distinct values and whether it holds mainly numbers.
struct SourceColumn {
  std::size_t distinct = 0;
  bool numeric = false;
};
// Among the columns from `start` on that are not numeric and have more
// than one and fewer than `data_rows` distinct values, the one with the
// fewest (the leftmost of equals); none when no column qualifies.
std::optional<std::size_t> default_row_field(std::span<const SourceColumn> columns, std::size_t data_rows,
                                             std::size_t start = 0);

}  // namespace tavix::pivot
