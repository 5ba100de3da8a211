// Grouped aggregation of GROUPBY and PIVOTBY: the function argument, the
// aggregation of one group, and the headers and included rows of a call.
//
// `aggregate_group` is the routine the grouping functions call for every
// result cell; it is apart from SUBTOTAL's statistics (aggregate.h): it
// passes over texts and booleans instead of failing on them, and an error
// among the values ends only its own cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"

namespace tavix {

enum class Aggregation : uint8_t {
  Sum,
  Average,
  Count,
  CountA,
  Max,
  Min,
  Product,
  Median,
  StdevS,
  StdevP,
  VarS,
  VarP,
};

// The function argument: an error itself; an array by its first element; a
// number truncated and looked up among 1..12 and 101..111 (12 is MEDIAN, 112
// is refused); a text trimmed, upper-cased in ASCII and stripped of a leading
// "_xlfn." before it is looked up among the names ("SUM", "STDEV.S",
// "STDEVP", ...). Anything else #VALUE!.
FnResult<Aggregation> parse_aggregation(const Value& v);

// One result cell: the aggregation of column `column` of `values` over the
// given rows, in their order. A number or an error value (#DIV/0! for an
// average of nothing, the first error met, ...); never -0.
Value aggregate_group(Aggregation agg, const Array& values, size_t column,
                      std::span<const size_t> rows);

// What `read_group_input` finds out about a call.
struct GroupInput {
  std::vector<Value> key_headers;    // one per key column, row fields first
  std::vector<Value> value_headers;  // one per value column
  std::vector<size_t> included_rows; // data rows taking part, ascending
  bool show_headers = false;
};

// Checks the row counts (#VALUE! on a mismatch), picks the header mode
// (0 to 3, or chosen from the values when none is given; others #VALUE!),
// names the headers and reads the filter (a text #VALUE!, an error itself,
// an empty or missing element leaves its row out).
FnResult<GroupInput> read_group_input(std::span<const Value> field_grids, const Array& values,
                                      std::optional<int64_t> field_headers,
                                      const Value* filter);

}  // namespace tavix
