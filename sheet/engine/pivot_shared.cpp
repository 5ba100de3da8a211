/*
 * Writes ranges as source text, lists the distinct items of a source column, and looks up pivot
 * table names. A listing finds distinct keys, builds their items, sorts them and then takes the
 * labels, so the caller's limit applies to sorted items.
 */
#include "sheet/engine/pivot_shared.h"

#include <algorithm>
#include <unordered_set>

#include "sheet/core/text.h"
#include "sheet/formula/print.h"

namespace tavix {

std::string quote_name_if_needed(std::string_view name) {
  // The formula printer's rule, so that a reference built here reads back
  // through the formula parser as the same sheet.
  return quote_sheet_name(name);
}

std::string qualified_range_text(std::string_view sheet, const RangeRef& range) {
  // Rows count from 0 inside and from 1 in text, so row 0 becomes $1. Widening to 64 bits first
  // keeps the addition from wrapping.
  auto corner = [](CellRef c) { return "$" + column_letters(c.col) + "$" + std::to_string(uint64_t(c.row) + 1); };
  return quote_name_if_needed(sheet) + "!" + corner(range.start) + ":" + corner(range.end);
}

std::vector<std::string> source_field_item_labels(const Workbook& workbook, const PivotSourceData& source,
                                                  std::size_t column, PivotDateGroup group, std::size_t limit) {
  if (column >= source.columns.size()) return {};
  const bool d1904 = workbook.date_system == DateSystem::D1904;
  const std::string& format = source.format_of(column);
  std::vector<PivotItem> items;
  std::unordered_set<std::string> keys;
  std::string key;
  for (const Value& v : source.columns[column]) {
    pivot_item_key(d1904, v, group, key);
    // A repeated value stops here, before the cost of rendering its label.
    if (!keys.insert(key).second) continue;
    items.push_back(make_pivot_item(d1904, v, group, format, items.size()));
    if (items.size() > kSourceItemListCap) break;
  }
  // Sorting comes before the limit: values 3, 1, 2 with a limit of 2 give the labels of 1 and 2,
  // not of 3 and 1.
  std::stable_sort(items.begin(), items.end(), [](const PivotItem& a, const PivotItem& b) {
    return compare_pivot_items(a, b, PivotSort::Asc) < 0;
  });
  std::vector<std::string> out;
  out.reserve(std::min(limit, items.size()));
  for (std::size_t i = 0; i < items.size() && i < limit; ++i) out.push_back(std::move(items[i].label));
  return out;
}

bool pivot_name_in_use(const std::vector<Shared<Sheet>>& sheets, std::string_view name) noexcept {
  for (const Shared<Sheet>& sheet : sheets) {
    for (const PivotTable& pivot : sheet->pivots) {
      if (equals_ascii_caseless(pivot.name, name)) return true;
    }
  }
  return false;
}

}  // namespace tavix
