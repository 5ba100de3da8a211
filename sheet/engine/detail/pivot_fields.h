// The test by which Recommended PivotTables picks its candidate row fields:
// a field passes when it is not numeric, has between 1 and 1000 distinct
// items, and, in a source of three or more data rows, repeats an item (a
// field that differs in every row groups nothing).
//
// The pivot source itself belongs to the pivot commands; the test sees a
// field through its numeric flag and a counter of its distinct items, so it
// works on whatever source those commands read.
#pragma once

#include <cstddef>
#include <span>

#include "sheet/core/value.h"
#include "sheet/formula/function_ref.h"

namespace tavix {

// The cap of the item count: one more than the most items that pass.
inline constexpr std::size_t kPivotRowItemCap = 1001;
inline constexpr std::size_t kPivotRowMaxItems = 1000;
// From this many data rows on, a candidate must repeat an item.
inline constexpr std::size_t kPivotRowRepeatFrom = 3;

// Counts the field's distinct items, at most `limit` of them.
using PivotItemCounter = FunctionRef<std::size_t(std::size_t limit)>;

// True when the field may be a row field of a suggestion. `row_limit` is
// the source's number of data rows, or 1 when it has none. A numeric field
// fails without its items being counted.
bool pivot_row_candidate(bool numeric, std::size_t row_limit, PivotItemCounter count_items);

// The distinct items of a field's values over the data rows, counted up to
// `limit`: every blank is the one item "(blank)", texts equal after full
// Unicode lower-casing are one item, other values are items by kind and
// exact value.
std::size_t count_pivot_items(std::span<const Value> values, std::size_t limit);

}  // namespace tavix
