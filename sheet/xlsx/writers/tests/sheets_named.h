// A workbook holding only empty sheets of the given names, in that order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "sheet/model/workbook.h"

namespace tavix::test {

inline Workbook sheets_named(std::initializer_list<std::string_view> names) {
  Workbook wb;
  wb.sheets.clear();
  for (const auto n : names) wb.sheets.push_back(Shared<Sheet>::make(std::string(n)));
  return wb;
}

}  // namespace tavix::test
