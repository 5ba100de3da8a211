/*
 * Three independent helpers that derive positions, summaries and labels from lists the caller
 * holds. They change none of their inputs and report no errors: names that match nothing are
 * skipped, and unknown pivot items become empty pieces of a label.
 */
#include "sheet/engine/detail/list_entries.h"

#include <algorithm>
#include <cstdint>

#include "sheet/core/text.h"

namespace tavix {

// The result can be shorter than names, so its indexes do not line up with it. A repeated name
// gives its position again, and among columns of equal name the first wins. Only the wanted name
// is trimmed, not the column name.
std::vector<std::size_t> field_positions_by_name(std::span<const std::string> names,
                                                 std::span<const std::string> column_names) {
  std::vector<std::size_t> positions;
  for (const std::string& name : names) {
    const std::string_view wanted = trim_unicode(name);
    for (std::size_t i = 0; i < column_names.size(); ++i) {
      if (equals_ascii_caseless(column_names[i], wanted)) {
        positions.push_back(i);
        break;
      }
    }
  }
  return positions;
}

// A stored value that is not an array counts as zero steps.
JsonValue script_list_entry(std::string_view name, const JsonValue& stored) {
  const std::size_t steps = stored.is_array() ? stored.size() : 0;
  return JsonValue{{"name", std::string(name)}, {"steps", steps}};
}

std::vector<std::pair<uint32_t, std::string>> pivot_row_labels(std::span<const PivotRowEntry> entries,
                                                               const PivotRowLabelling& report) {
  std::vector<std::pair<uint32_t, std::string>> labels;
  if (report.value_count == 0) return labels;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PivotRowEntry& entry = entries[i];
    // Skipped entries still advance i, so the labels after them keep their true sheet rows.
    if (entry.node >= report.nodes.size()) continue;
    const PivotRowNode& node = report.nodes[entry.node];
    if (node.kind != PivotRowNode::Kind::Item) continue;
    std::vector<std::string_view> pieces;
    for (std::size_t level = 0; level < node.items.size(); ++level) {
      const std::size_t item = node.items[level];
      // An unknown item adds an empty piece, which keeps the later levels in their places between
      // the separators.
      const bool known = level < report.field_items.size() && item < report.field_items[level].size();
      pieces.push_back(known ? std::string_view(report.field_items[level][item]) : std::string_view());
    }
    if (entry.value_row) {
      // The value name is added only where it tells rows apart or nothing else would be shown.
      // Items East and Pens give "East - Pens - Sum" when there are two value fields, one named
      // Sum, but "East - Pens" when there is only one.
      if (report.value_count > 1 || node.items.empty()) {
        const bool known = entry.value_field < report.value_names.size();
        pieces.push_back(known ? std::string_view(report.value_names[entry.value_field]) : std::string_view());
      }
    } else if (node.items.empty()) {
      pieces.push_back("Total");
    }
    std::string label;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      if (p > 0) label += " - ";
      label += pieces[p];
    }
    // Rows beyond the last sheet row are the caller's to drop; the sum
    // saturates rather than wrapping to the top of the sheet.
    const uint64_t row = uint64_t(report.first_row) + i;
    labels.emplace_back(uint32_t(std::min<uint64_t>(row, UINT32_MAX)), std::move(label));
  }
  return labels;
}

}  // namespace tavix
