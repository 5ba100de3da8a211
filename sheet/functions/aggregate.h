// The statistics of SUBTOTAL and AGGREGATE, chosen by function number, over
// values the evaluator has already gathered.
//
// The evaluator decides which cells take part (hidden and filtered rows,
// nested subtotals, errors under AGGREGATE's options) and hands the values
// here; this module only computes. Function numbers:
//
//   1 average   2 count    3 count non-empty  4 max      5 min
//   6 product   7 stdev.s  8 stdev.p          9 sum     10 var.s
//  11 var.p    12 median  13 mode            14 large   15 small
//  16 percentile.inc      17 quartile.inc    18 percentile.exc
//  19 quartile.exc        (14 to 19 need k; 101 to 111 mean 1 to 11)
//
// The first error among the values is the result, whatever the function;
// the caller removes errors beforehand when its options say so.
#pragma once

#include <cstdint>
#include <span>

#include "sheet/core/value.h"

namespace tavix {

// The statistic without k; function numbers 14 to 19 give #VALUE! here.
// The result is a finished cell value: a number or an error.
Value subtotal_of_values(uint32_t function_number, std::span<const Value> values);

// The same with the k argument of functions 14 to 19 (read with
// Value::to_number; its error is the result). Other function numbers ignore k.
Value subtotal_of_values_with_k(uint32_t function_number, std::span<const Value> values,
                                const Value& k);

}  // namespace tavix
