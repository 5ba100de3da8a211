#include "sheet/functions/lookup_core.h"

#include <compare>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/criteria.h"
#include "sheet/functions/lookup_index.h"
#include "sheet/functions/detail/ordering.h"

namespace tavix {
namespace {

bool is_plain_kind(const Value& v) noexcept { return v.is_number() || v.is_text() || v.is_bool(); }

std::optional<size_t> binary_search(const Value& lookup, std::span<const Value> v,
                                    int64_t match_mode, bool descending) {
  const size_t n = v.size();
  // First position whose element is not before the lookup value in the
  // search direction, and first whose element lies past it (or is empty).
  auto lower = [&] { return count_leading_before(v, lookup, descending); };
  auto upper = [&] { return count_leading_not_past(v, lookup, descending); };
  // The element at a lower bound may be one of the empty cells that close
  // the data; an empty cell is never a match.
  auto at = [&](size_t p) -> std::optional<size_t> {
    if (p < n && !v[p].is_empty()) return p;
    return std::nullopt;
  };
  const bool ascending = !descending;
  switch (match_mode) {
    case 0:
    case 2: {
      const size_t p = lower();
      if (p < n && !v[p].is_empty() && Value::compare(v[p], lookup) == 0) return p;
      return std::nullopt;
    }
    case -1:
      if (ascending) {
        const size_t p = upper();
        if (p > 0) return p - 1;
        return std::nullopt;
      }
      return at(lower());
    default: {  // 1
      if (ascending) return at(lower());
      const size_t p = upper();
      if (p > 0) return p - 1;
      return std::nullopt;
    }
  }
}

}  // namespace

LookupVector LookupVector::column(const Array& a, size_t c) noexcept {
  if (c >= a.cols || a.data.size() < a.rows * a.cols) return {};
  return LookupVector(a.data.data() + c, a.rows, a.cols);
}

LookupVector LookupVector::row(const Array& a, size_t r) noexcept {
  if (r >= a.rows || a.data.size() < a.rows * a.cols) return {};
  return LookupVector(a.data.data() + r * a.cols, a.cols, 1);
}

std::optional<size_t> find_equal(const Value& lookup, LookupVector v,
                                 const ExactMatchIndex* index) {
  const size_t n = v.size();
  if (lookup.is_text() && has_wildcards(lookup.as_text())) {
    // Compiled once for the whole vector; only texts can match a pattern.
    const WildcardPattern pattern = compile_wildcard_pattern(lookup.as_text());
    for (size_t i = 0; i < n; ++i)
      if (v[i].is_text() && pattern.matches(v[i].as_text())) return i;
    return std::nullopt;
  }
  if (index && index->size() == n && ExactMatchIndex::indexes(lookup))
    return index->find(lookup, false);
  for (size_t i = 0; i < n; ++i)
    if (lookup_values_equal(lookup, v[i], false)) return i;
  return std::nullopt;
}

std::optional<size_t> bisect_sorted(const Value& lookup, LookupVector v, bool descending) {
  const size_t n = v.size();
  if (n == 0 || !is_plain_kind(lookup)) return std::nullopt;
  const ValueKind kind = lookup.kind();
  const std::weak_ordering wanted =
      descending ? std::weak_ordering::greater : std::weak_ordering::less;
  size_t lo = 0, hi = n - 1;
  std::optional<size_t> candidate;
  for (;;) {
    const size_t mid = lo + (hi - lo) / 2;
    std::optional<size_t> probe;
    if (hi - lo >= 2) {
      for (size_t i = mid; i > lo; --i) {
        if (v[i].kind() == kind) {
          probe = i;
          break;
        }
      }
    }
    if (!probe && v[lo].kind() == kind) probe = lo;
    if (!probe) {
      if (mid >= hi) break;
      lo = mid + 1;
      continue;
    }
    const size_t i = *probe;
    const std::weak_ordering c = Value::compare(v[i], lookup);
    if (c == 0) {
      // The last of the run of equal elements.
      size_t last = i;
      while (last + 1 < n && v[last + 1].kind() == kind && Value::compare(v[last + 1], lookup) == 0)
        ++last;
      return last;
    }
    if (c == wanted) {
      candidate = i;
      lo = mid + 1;
      if (lo > hi) break;
    } else {
      if (i == 0) break;
      hi = i - 1;
      if (lo > hi) break;
    }
  }
  return candidate;
}

std::expected<std::optional<size_t>, CellError> search_with_modes(
    const Value& lookup, std::span<const Value> v, int64_t match_mode, int64_t search_mode,
    const ExactMatchIndex* index) {
  if (match_mode < -1 || match_mode > 2) return std::unexpected(CellError::Value);
  if (search_mode != 1 && search_mode != -1 && search_mode != 2 && search_mode != -2)
    return std::unexpected(CellError::Value);
  if (search_mode == 2 || search_mode == -2)
    return binary_search(lookup, v, match_mode, search_mode == -2);

  const size_t n = v.size();
  const bool forward = search_mode == 1;
  auto position = [&](size_t k) { return forward ? k : n - 1 - k; };

  const bool wildcards = match_mode == 2 && lookup.is_text() && has_wildcards(lookup.as_text());
  if (!wildcards && index && index->size() == n && ExactMatchIndex::indexes(lookup)) {
    if (auto found = index->find(lookup, !forward)) return found;
  } else {
    for (size_t k = 0; k < n; ++k) {
      const size_t i = position(k);
      if (lookup_values_equal(lookup, v[i], wildcards)) return i;
    }
  }
  if (match_mode == 0 || match_mode == 2 || !is_plain_kind(lookup)) return std::nullopt;

  // Next smaller (-1) or next larger (1): the closest element of the lookup
  // value's kind on the wanted side. A tie keeps the first one met.
  const std::weak_ordering wanted =
      match_mode == -1 ? std::weak_ordering::less : std::weak_ordering::greater;
  std::optional<size_t> best;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = position(k);
    if (v[i].kind() != lookup.kind()) continue;
    if (Value::compare(v[i], lookup) != wanted) continue;
    // Closer means beyond the candidate toward the lookup value: above it
    // for next smaller, below it for next larger.
    if (!best || Value::compare(v[*best], v[i]) == wanted) best = i;
  }
  return best;
}

Value fn_xmatch(std::span<const FunctionArg> args, EvalContext& ctx) {
  Value lookup = args[0].value;
  if (lookup.is_error()) return lookup;
  if (lookup.is_empty()) lookup = Value::number(0);
  const Value& table = args[1].value;
  if (table.is_error()) return table;
  const Value array = value_as_array(table);
  const Array& a = array.as_array();
  if (a.rows != 1 && a.cols != 1) return Value::error(CellError::Value);

  // An optional argument is given when it is not an empty value typed in
  // the formula: a blank cell it refers to still counts.
  auto given = [&](size_t i) {
    return i < args.size() && (!args[i].value.is_empty() || args[i].from_reference);
  };
  int64_t match_mode = 0;
  int64_t search_mode = 1;
  if (given(2)) {
    TAVIX_TRY(m, arg_integer(args, 2));
    match_mode = m;
  }
  if (given(3)) {
    TAVIX_TRY(s, arg_integer(args, 3));
    search_mode = s;
  }
  const ExactMatchIndex* index = a.cols == 1 ? ctx.exact_match_index(a, 0) : nullptr;
  TAVIX_TRY(found, search_with_modes(lookup, a.data, match_mode, search_mode, index));
  if (!found) return Value::error(CellError::NA);
  return finish_result(double(*found) + 1.0);
}

const FunctionSpec& xmatch_entry() noexcept {
  static constexpr uint8_t kMarks[] = {1, 0, 1, 1};
  static constexpr FunctionSpec kEntry{
      "XMATCH",
      kMarks,
      "XMATCH(lookup_value, lookup_array, [match_mode], [search_mode])",
      "Returns the position of a value in a row or column with flexible match and search modes.",
      2,
      4,
      fn_xmatch,
      FunctionCategory::Lookup,
      false};
  return kEntry;
}

}  // namespace tavix
