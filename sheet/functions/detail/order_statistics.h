// Order statistics over a list of collected numbers: the median, the modes,
// the k-th largest or smallest and the two percentile methods. MEDIAN, MODE,
// LARGE, SMALL, PERCENTILE and QUARTILE compute through them, and so do the
// statistics of SUBTOTAL and AGGREGATE (aggregate.h), so both give the same
// answer for the same numbers.
//
// The routines that sort take the list by mutable span and sort it in place,
// ascending in IEEE 754 total order (ordering.h); the caller's list is
// scratch space. Each result is a number or a `CellError`; nothing throws.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "sheet/functions/detail/args.h"

namespace tavix {

// Empty: #NUM!. Odd n: the middle number; even n: the mean of the two
// middle numbers. The numbers are sorted in number order, or, with
// `loose_order`, stably by plain comparison (GROUPBY and PIVOTBY).
FnResult<double> median_of_numbers(std::span<double> numbers, bool loose_order = false) noexcept;

// The most frequent numbers in order of first appearance (floating-point
// equality); empty when no number occurs twice or the list is empty.
std::vector<double> modes_of_numbers(std::span<const double> numbers);

// The modes out of (value, count) entries in order of first appearance:
// the values of the largest count, in that order; empty when no count is
// above one.
std::vector<double> modes_of_counts(std::span<const std::pair<double, size_t>> counts);

// k is first raised to a whole number (ceiling); k not a number, below 1 or
// above the count gives #NUM!. The k-th largest with `largest`, else the
// k-th smallest.
FnResult<double> kth_of_numbers(std::span<double> numbers, bool largest, double k) noexcept;

// 0 <= k <= 1 over a non-empty list, else #NUM!; linear interpolation at
// k * (n - 1).
FnResult<double> percentile_inclusive(std::span<double> numbers, double k) noexcept;

// 0 < k < 1, and k * (n + 1) between 1 and n, else #NUM!; linear
// interpolation at k * (n + 1) - 1.
FnResult<double> percentile_exclusive(std::span<double> numbers, double k) noexcept;

// The same three over a list already sorted by sort_numbers, left as it is:
// a call lifted over many k sorts its data set once.
FnResult<double> kth_of_sorted(std::span<const double> sorted, bool largest, double k) noexcept;
FnResult<double> percentile_inclusive_sorted(std::span<const double> sorted, double k) noexcept;
FnResult<double> percentile_exclusive_sorted(std::span<const double> sorted, double k) noexcept;

}  // namespace tavix
