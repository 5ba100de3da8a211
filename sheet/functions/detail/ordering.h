// The orderings that worksheet functions use to sort, rank and search
// sorted data, and the two binary searches of the sorted lookups.
//
//   number order (number_less)        MEDIAN, PERCENTILE, QUARTILE, LARGE,
//                                     SMALL, TRIMMEAN, the forecast functions
//   loose number order                medians inside GROUPBY and PIVOTBY
//   bin order (bin_index_less)        FREQUENCY
//   key-row order (key_row_less)      SORT, SORTBY; GROUPBY/PIVOTBY keys
//   group-key order (group_key_less)  GROUPBY and PIVOTBY keys by a column
//   column order (column_key_less)    GROUPBY by a value column
//   ROMAN candidate order             ROMAN
//   day-number order                  WORKDAY, NETWORKDAYS (holidays)
//   sorted search                     XLOOKUP and XMATCH, search mode 2/-2
//
// Every sort is stable, so elements the test does not separate keep their
// input order; the day-number sort need not be, since equal day numbers are
// indistinguishable. Everything here is a pure function: no state, no
// failure, an answer for every pair of inputs.
//
// Sort keys compare as `Value::sort_key_compare`: blanks last in both
// directions and all errors equal. The sorted searches use `Value::compare`
// instead, so there #DIV/0! comes before #N/A.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sheet/core/value.h"

namespace tavix {

// ---- Numbers ----------------------------------------------------------------

// IEEE 754 totalOrder: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
bool number_less(double a, double b) noexcept;
// Plain a < b; a pair with a NaN is never less either way.
bool number_less_loose(double a, double b) noexcept;
// Ascending in number order.
void sort_numbers(std::span<double> numbers) noexcept;

// ---- Keys ---------------------------------------------------------------------

// A direction: zero or positive ascending, negative descending.
// Ascending, kinds come as numbers, texts, booleans, errors, arrays, blanks;
// descending as arrays, errors, booleans, texts, numbers, blanks.
int directed_key_compare(const Value& a, const Value& b, int64_t direction);

// An element to sort: its keys and a payload that travels with it (the
// caller's row or column index, say).
struct KeyRow {
  std::vector<Value> keys;
  size_t payload = 0;
};

// Position by position under its direction; a position that either row
// lacks is skipped; rows equal everywhere are not less.
bool key_row_less(std::span<const Value> a, std::span<const Value> b,
                  std::span<const int64_t> directions);
void sort_key_rows(std::vector<KeyRow>& rows, std::span<const int64_t> directions);

// Sort order s: 0 none; otherwise |s| a column counted from 1 and its sign
// the direction. With 1 <= |s| <= width: that column under s, then every
// column of the width ascending. A missing column reads as blank.
bool group_key_less(std::span<const Value> a, std::span<const Value> b, int64_t sort_order,
                    size_t width);
// The distinct keys of GROUPBY/PIVOTBY (in order of first occurrence): by
// group_key_less, or, when s is 0 or |s| exceeds the width, by all `width`
// columns ascending.
void sort_group_keys(std::vector<KeyRow>& rows, int64_t sort_order, size_t width);

// Column c (from 1) under the direction of s, with no further tie-break; a
// missing column reads as blank.
bool column_key_less(std::span<const Value> a, std::span<const Value> b, size_t column,
                     int64_t sort_order);
void sort_rows_by_column(std::vector<KeyRow>& rows, size_t column, int64_t sort_order);

// ---- FREQUENCY, ROMAN, holidays ---------------------------------------------

// bins[i] before bins[j] in number order; a position past the end reads 0.
bool bin_index_less(size_t i, size_t j, std::span<const double> bins) noexcept;
void sort_bin_positions(std::span<size_t> positions, std::span<const double> bins);

struct RomanCandidate {
  std::string numeral;
  uint32_t value = 0;
};
// The larger value first; of equal values the shorter numeral (in bytes).
bool roman_candidate_less(const RomanCandidate& a, const RomanCandidate& b) noexcept;
void sort_roman_candidates(std::span<RomanCandidate> candidates);

// Ascending; not stable (equal day numbers cannot be told apart).
void sort_day_numbers(std::span<int64_t> days) noexcept;

// ---- Sorted search ------------------------------------------------------------

// Binary searches over a lookup vector sorted ascending (or descending with
// the flag), probing in one fixed order so that unsorted data gives a
// reproducible answer. A blank element never satisfies the predicate.
//
// The number of leading elements not after the needle (ascending: compare
// is not +1; descending: not -1).
size_t count_leading_not_past(std::span<const Value> v, const Value& needle, bool descending);
// The number of leading elements before the needle (ascending: compare is
// -1; descending: +1).
size_t count_leading_before(std::span<const Value> v, const Value& needle, bool descending);

}  // namespace tavix
