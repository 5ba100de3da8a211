/*
 * Tests whether a field qualifies as a row candidate from its kind and its number of distinct
 * items, which are counted by pivot key.
 */
#include "sheet/engine/detail/pivot_fields.h"

#include <string>
#include <unordered_set>

#include "sheet/engine/pivot_report.h"

namespace tavix {

bool pivot_row_candidate(bool numeric, std::size_t row_limit, PivotItemCounter count_items) {
  if (numeric) return false;
  const std::size_t n = count_items(kPivotRowItemCap);
  if (n == 0 || n > kPivotRowMaxItems) return false;
  if (row_limit < kPivotRowRepeatFrom) return true;
  return n < row_limit;
}

std::size_t count_pivot_items(std::span<const Value> values, std::size_t limit) {
  std::unordered_set<std::string> seen;
  std::string key;
  for (const Value& v : values) {
    // Checked before each insert, so the result never exceeds limit, and a limit of 0 gives 0.
    if (seen.size() >= limit) break;
    pivot_item_key(false, v, PivotDateGroup::None, key);
    seen.insert(key);
  }
  return seen.size();
}

}  // namespace tavix
