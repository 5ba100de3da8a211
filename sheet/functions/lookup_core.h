// The searches of the lookup module that the evaluator needs before the
// module's catalogue is filled: the match and search modes of XMATCH and
// XLOOKUP, and XMATCH itself.
//
// The evaluator turns XLOOKUP over references into a reference to the
// matching row or column of the return area. It finds the position with
// XMATCH, which it takes from the registry when the lookup catalogue holds
// it and from `xmatch_entry` otherwise; both run `fn_xmatch`, so the answer
// does not depend on which one is found. `xmatch_entry` is not registered:
// the lookup catalogue is the module's to fill.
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
std::expected<std::optional<size_t>, CellError> search_with_modes(const Value& lookup,
                                                                  std::span<const Value> vector,
                                                                  int64_t match_mode,
                                                                  int64_t search_mode);

// XMATCH(lookup_value, lookup_array, [match_mode], [search_mode]): the
// 1-based position, #N/A when nothing matches, #VALUE! for a lookup array of
// several rows and columns or a bad mode. An empty lookup value looks for 0.
Value fn_xmatch(std::span<const FunctionArg> args, EvalContext& ctx);

// The catalogue entry of XMATCH (lookup value and modes lifted over arrays),
// for callers that must run XMATCH when the registry has none.
const FunctionSpec& xmatch_entry() noexcept;

}  // namespace tavix
