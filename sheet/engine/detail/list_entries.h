// Name matching and list entries that other command families share: the
// pivot commands find their fields by name and label their rows, and the
// commands that list saved scripts describe each one the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/engine/json.h"

namespace tavix {

// For each name in order, trimmed of Unicode white space at both ends, the
// position of the first column name equal to it with ASCII letters folded to
// one case (column names are not trimmed). A name that matches nothing adds
// nothing, so the result may be shorter than `names`.
std::vector<std::size_t> field_positions_by_name(std::span<const std::string> names,
                                                 std::span<const std::string> column_names);

// {"name": name, "steps": the number of elements of `stored` when it is an
// array, else 0}.
JsonValue script_list_entry(std::string_view name, const JsonValue& stored);

// One row of a pivot report's row area.
struct PivotRowEntry {
  std::size_t node = 0;         // the row node it shows
  bool value_row = false;       // the row of a value field
  std::size_t value_field = 0;  // that value field
};

// A row node: an item row (one item index per row level), a subtotal or the
// grand total.
struct PivotRowNode {
  enum class Kind : uint8_t { Item, Subtotal, GrandTotal };
  Kind kind = Kind::Item;
  std::vector<std::size_t> items;
};

// What labels a report's rows: the row nodes, the item labels of each row
// field (by level), the value fields' names and number, and the sheet row
// of the first entry.
struct PivotRowLabelling {
  std::span<const PivotRowNode> nodes;
  std::span<const std::vector<std::string>> field_items;
  std::span<const std::string> value_names;
  std::size_t value_count = 0;
  uint32_t first_row = 0;
};

// One (sheet row, label) per entry whose node is an item row, in entry
// order; every entry still takes its row. The label joins with " - ": the
// item label of each level (empty when the index or level has none); for a
// value row, the value field's name when there is more than one value field
// or the node has no levels; "Total" alone for another entry whose node has
// no levels. Empty when the report has no value field.
std::vector<std::pair<uint32_t, std::string>> pivot_row_labels(std::span<const PivotRowEntry> entries,
                                                               const PivotRowLabelling& report);

}  // namespace tavix
