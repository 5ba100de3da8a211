/*
 * Ranks part names so that the package relationships, document properties and workbook parts come
 * first in the archive.
 */
#include "sheet/xlsx/writers/part_order.h"

#include <algorithm>

namespace tavix {

int package_part_rank(std::string_view name) noexcept {
  // Lengths first: a name of another length never reaches a byte compare.
  if (name.size() == 11 && name == "_rels/.rels") return 0;
  if (name.size() >= 9 && name.substr(0, 9) == "docProps/") return 1;
  if (name.size() == 15 && name == "xl/workbook.xml") return 2;
  if (name.size() == 26 && name == "xl/_rels/workbook.xml.rels") return 3;
  return 4;
}

bool package_part_before(std::string_view a, std::string_view b) noexcept {
  // Equal ranks give false both ways, as a sort comparison requires.
  return package_part_rank(a) < package_part_rank(b);
}

void sort_package_parts(std::vector<std::pair<std::string, std::string>>& parts) {
  // A plain sort could shuffle the many parts of rank 4.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& a, const auto& b) { return package_part_before(a.first, b.first); });
}

}  // namespace tavix
