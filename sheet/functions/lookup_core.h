// The searches of the lookup module: the first equal element
// (`find_equal`), the approximate search in sorted data (`bisect_sorted`),
// the match and search modes of XMATCH and XLOOKUP (`search_with_modes`),
// and XMATCH itself.
//
// The searches read a row or a column of an array in place, through a
// `LookupVector` (a start, a count and a stride), so a call copies nothing
// out of its table.
//
// The evaluator turns XLOOKUP over references into a reference to the
// matching row or column of the return area. It finds the position with
// XMATCH, which it takes from the registry (the lookup catalogue) and from
// `xmatch_entry` when a test registry has none; both run `fn_xmatch`, so the
// answer does not depend on which one is found.
//
// Positions are 0-based here and 1-based in every value a function returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix {

class ExactMatchIndex;

// `count` values of an array read in place, `stride` elements apart: a
// column of a table (stride = its column count) or a row (stride 1).
class LookupVector {
public:
  LookupVector() = default;
  LookupVector(const Value* first, size_t count, size_t stride) noexcept
      : first_(first), count_(count), stride_(stride) {}
  // Every element of a list.
  explicit LookupVector(std::span<const Value> list) noexcept
      : first_(list.data()), count_(list.size()), stride_(1) {}
  // Column c (or row r) of an array that holds rows x cols values; outside
  // the array, an empty vector.
  static LookupVector column(const Array& a, size_t c) noexcept;
  static LookupVector row(const Array& a, size_t r) noexcept;

  size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  const Value& operator[](size_t i) const noexcept { return first_[i * stride_]; }
  const Value* first() const noexcept { return first_; }
  size_t stride() const noexcept { return stride_; }

private:
  const Value* first_ = nullptr;
  size_t count_ = 0;
  size_t stride_ = 1;
};

// The first element equal to the lookup value under `lookup_values_equal`,
// front to back; wildcards are on when the lookup value is a text holding
// "*", "?" or "~".
// An index of the vector's exact matches answers a lookup without
// wildcards in one probe.
std::optional<size_t> find_equal(const Value& lookup, LookupVector v,
                                 const ExactMatchIndex* index = nullptr);

// Approximate match in data sorted ascending (or descending): looks only at
// elements of the lookup value's kind, stepping over the others; gives the
// last element equal to the lookup value in the run it reaches, else the
// last element on the wanted side (before the value ascending, after it
// descending) that the probing met. Nothing for an empty vector or a lookup
// value that is not a number, text or boolean. The probes follow one fixed
// order, so unsorted data gives a reproducible answer and never an error.
std::optional<size_t> bisect_sorted(const Value& lookup, LookupVector v, bool descending);

// The position of the element that the match mode selects, nothing when no
// element qualifies, or #VALUE! for a match mode other than -1, 0, 1, 2 or a
// search mode other than -2, -1, 1, 2.
//
//   match_mode   0 exact, -1 exact or next smaller, 1 exact or next larger,
//                2 exact with wildcards ("*", "?", "~") in a text
//   search_mode  1 first to last, -1 last to first, 2 binary over ascending
//                data, -2 binary over descending data (empty elements at the
//                end; no wildcards)
//
// Linear searches with mode -1 or 1 pick, among the elements of the lookup
// value's kind, the closest one on the wanted side; of equally close ones,
// the first met in the search direction.
//
// An index of the vector's exact matches, when given, answers the exact
// pass of the linear modes without wildcards.
std::expected<std::optional<size_t>, CellError> search_with_modes(
    const Value& lookup, std::span<const Value> vector, int64_t match_mode, int64_t search_mode,
    const ExactMatchIndex* index = nullptr);

// XMATCH(lookup_value, lookup_array, [match_mode], [search_mode]): the
// 1-based position, #N/A when nothing matches, #VALUE! for a lookup array of
// several rows and columns or a bad mode. An empty lookup value looks for 0.
Value fn_xmatch(std::span<const FunctionArg> args, EvalContext& ctx);

// The catalogue entry of XMATCH (lookup value and modes lifted over arrays),
// for callers that must run XMATCH when the registry has none.
const FunctionSpec& xmatch_entry() noexcept;

}  // namespace tavix
