/*
 * Supplies the orderings and sorts for numbers, rows of key values, bin positions, numeral
 * candidates and day numbers, plus two binary searches over sorted values. Row comparisons all
 * rest on directed_key_compare, which reduces two values to -1, 0 or 1 under a direction; the row
 * sorts wrap them in std::stable_sort, so tied rows keep their input order. The searches use
 * Value::compare instead and need a list already sorted in the stated direction, with blanks at
 * the end.
 */
#include "sheet/functions/detail/ordering.h"

#include <algorithm>
#include <bit>
#include <compare>

namespace tavix {

namespace {

// A key whose unsigned order is IEEE totalOrder: negative numbers have every
// bit flipped (so larger magnitudes come first), the others get the sign bit
// set (so they follow every negative).
inline uint64_t total_order_key(double d) noexcept {
  const uint64_t u = std::bit_cast<uint64_t>(d);
  // -2.0 (0xC000...) flips to 0x3FFF... and -1.0 (0xBFF0...) to 0x400F..., so -2 sorts first; -0
  // becomes 0x7FFF..., just below +0 at 0x8000....
  return (u >> 63) ? ~u : (u | (uint64_t{1} << 63));
}

inline int sign_of(std::weak_ordering o) noexcept {
  if (o < 0) return -1;
  if (o > 0) return 1;
  return 0;
}

// A static object, so key_at can hand out a reference that outlives the call.
const Value& blank() noexcept {
  static const Value empty;
  return empty;
}

// Columns count from 1; column 0 or one past the end of a short row reads as blank.
const Value& key_at(std::span<const Value> row, size_t column_from_1) noexcept {
  if (column_from_1 == 0 || column_from_1 > row.size()) return blank();
  return row[column_from_1 - 1];
}

uint64_t magnitude(int64_t s) noexcept {
  // Negating in unsigned arithmetic keeps INT64_MIN defined: it gives 2^63.
  return s < 0 ? uint64_t{0} - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
}

bool all_ascending_less(std::span<const Value> a, std::span<const Value> b, size_t width) {
  const size_t n = std::min({width, a.size(), b.size()});
  for (size_t i = 0; i < n; ++i) {
    const int r = directed_key_compare(a[i], b[i], 1);
    if (r != 0) return r < 0;
  }
  return false;
}

// Binary search for the length of the leading run where pred holds; pred must not turn true again
// after its first false. With 5 values and a run of 3, base moves to 2, the probes at 3 fail, and
// the final test of v[2] gives 3.
template <class Pred>
size_t count_leading(std::span<const Value> v, Pred pred) {
  const size_t n = v.size();
  if (n == 0) return 0;
  size_t base = 0;
  size_t size = n;
  while (size > 1) {
    const size_t half = size / 2;
    const size_t mid = base + half;
    if (pred(v[mid])) base = mid;
    size -= half;
  }
  return pred(v[base]) ? base + 1 : base;
}

}  // namespace

// ---- Numbers ----------------------------------------------------------------

bool number_less(double a, double b) noexcept { return total_order_key(a) < total_order_key(b); }

// Here -0 and +0 tie, so a stable sort leaves them as they came, while number_less puts -0 first.
bool number_less_loose(double a, double b) noexcept { return a < b; }

void sort_numbers(std::span<double> numbers) noexcept {
  // Numbers equal in totalOrder have the same bits, so an unstable sort
  // gives the same list as a stable one.
  std::sort(numbers.begin(), numbers.end(), number_less);
}

// ---- Keys ---------------------------------------------------------------------

int directed_key_compare(const Value& a, const Value& b, int64_t direction) {
  // A direction of 0 counts as ascending.
  if (direction >= 0) return sign_of(Value::sort_key_compare(a, b));
  // Descending keeps blanks last.
  if (a.is_empty()) return b.is_empty() ? 0 : 1;
  if (b.is_empty()) return -1;
  return -sign_of(Value::sort_key_compare(a, b));
}

bool key_row_less(std::span<const Value> a, std::span<const Value> b,
                  std::span<const int64_t> directions) {
  const size_t n = std::min({directions.size(), a.size(), b.size()});
  for (size_t i = 0; i < n; ++i) {
    const int r = directed_key_compare(a[i], b[i], directions[i]);
    if (r != 0) return r < 0;
  }
  // Equal keys must give false both ways, as std::stable_sort requires of its comparator.
  return false;
}

void sort_key_rows(std::vector<KeyRow>& rows, std::span<const int64_t> directions) {
  std::stable_sort(rows.begin(), rows.end(), [&](const KeyRow& x, const KeyRow& y) {
    return key_row_less(x.keys, y.keys, directions);
  });
}

bool group_key_less(std::span<const Value> a, std::span<const Value> b, int64_t sort_order,
                    size_t width) {
  const uint64_t c = magnitude(sort_order);
  // The sign of sort_order is the direction and its magnitude the column: -2 with width 3 compares
  // column 2 descending, then breaks ties on columns 1 to 3 ascending.
  if (c == 0 || c > width) return all_ascending_less(a, b, width);
  const int r = directed_key_compare(key_at(a, c), key_at(b, c), sort_order);
  if (r != 0) return r < 0;
  return all_ascending_less(a, b, width);
}

void sort_group_keys(std::vector<KeyRow>& rows, int64_t sort_order, size_t width) {
  std::stable_sort(rows.begin(), rows.end(), [&](const KeyRow& x, const KeyRow& y) {
    return group_key_less(x.keys, y.keys, sort_order, width);
  });
}

bool column_key_less(std::span<const Value> a, std::span<const Value> b, size_t column,
                     int64_t sort_order) {
  return directed_key_compare(key_at(a, column), key_at(b, column), sort_order) < 0;
}

void sort_rows_by_column(std::vector<KeyRow>& rows, size_t column, int64_t sort_order) {
  std::stable_sort(rows.begin(), rows.end(), [&](const KeyRow& x, const KeyRow& y) {
    return column_key_less(x.keys, y.keys, column, sort_order);
  });
}

// ---- FREQUENCY, ROMAN, holidays ---------------------------------------------

bool bin_index_less(size_t i, size_t j, std::span<const double> bins) noexcept {
  // A position past the last bin sorts as 0: with bins {5, -1}, positions 0, 1, 2 come out as 1,
  // 2, 0.
  const double a = i < bins.size() ? bins[i] : 0.0;
  const double b = j < bins.size() ? bins[j] : 0.0;
  return number_less(a, b);
}

void sort_bin_positions(std::span<size_t> positions, std::span<const double> bins) {
  std::stable_sort(positions.begin(), positions.end(),
                   [&](size_t i, size_t j) { return bin_index_less(i, j, bins); });
}

// Larger values come first; among equal values the shorter numeral wins.
bool roman_candidate_less(const RomanCandidate& a, const RomanCandidate& b) noexcept {
  if (a.value != b.value) return a.value > b.value;
  return a.numeral.size() < b.numeral.size();
}

void sort_roman_candidates(std::span<RomanCandidate> candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), roman_candidate_less);
}

void sort_day_numbers(std::span<int64_t> days) noexcept { std::sort(days.begin(), days.end()); }

// ---- Sorted search ------------------------------------------------------------

size_t count_leading_not_past(std::span<const Value> v, const Value& needle, bool descending) {
  // Values equal to the needle are counted here but not in count_leading_before: for 1, 3, 3, 5
  // and needle 3 the results are 3 and 1, so their difference is the number of equal values.
  const int past = descending ? -1 : 1;
  return count_leading(v, [&](const Value& x) {
    return !x.is_empty() && sign_of(Value::compare(x, needle)) != past;
  });
}

size_t count_leading_before(std::span<const Value> v, const Value& needle, bool descending) {
  const int before = descending ? 1 : -1;
  return count_leading(v, [&](const Value& x) {
    return !x.is_empty() && sign_of(Value::compare(x, needle)) == before;
  });
}

}  // namespace tavix
