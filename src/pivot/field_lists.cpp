/*
 * Turns the name lists of an engine answer into areas on layout fields. Callers first collect
 * names with field_names, then pass the lists to place_field once for each field; matching is by
 * exact name and nothing is kept between calls.
 */
#include "src/pivot/detail/field_lists.h"

#include <algorithm>

namespace tavix::pivot {

std::vector<std::string> field_names(const JsonValue& answer, const char* key) {
  std::vector<std::string> out;
  if (!answer.contains(key) || !answer[key].is_array()) return out;
  // Items that yield no name are skipped, so the result can be shorter than the array.
  for (const JsonValue& item : answer[key])
    if (std::optional<std::string> n = value_entry_field(item)) out.push_back(*n);
  return out;
}

void place_field(PivotLayoutField& field, const std::vector<std::string>& rows, const std::vector<std::string>& columns,
                 const std::vector<std::pair<std::string, std::string>>& values,
                 const std::vector<std::string>& filters) {
  auto lists = [&](const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), field.name) != names.end();
  };
  // The first pair with this name wins; func is written only in the Values branch.
  const auto value = std::find_if(values.begin(), values.end(), [&](const auto& p) { return p.first == field.name; });
  if (lists(rows)) {
    field.area = PivotArea::Rows;
  } else if (lists(columns)) {
    field.area = PivotArea::Columns;
  } else if (value != values.end()) {
    field.area = PivotArea::Values;
    field.func = value->second;
  } else if (lists(filters)) {
    field.area = PivotArea::Filters;
  } else {
    field.area = PivotArea::None;
  }
}

}  // namespace tavix::pivot
