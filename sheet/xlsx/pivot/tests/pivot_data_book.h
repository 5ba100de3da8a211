// The block of records the pivot tests report on: the first sheet, "Data",
// with a header row of texts at A1 and one row per record below it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "sheet/model/workbook.h"

namespace tavix::test {

inline Value text_cell(std::string_view text) { return Value::text_from_str(text); }

inline Workbook pivot_data_book(std::initializer_list<std::string_view> header,
                                std::initializer_list<std::initializer_list<Value>> records) {
  Workbook wb;
  Sheet* s = wb.sheet_mut(0);
  s->name = "Data";
  uint32_t col = 0;
  for (std::string_view h : header) s->put_value(0, col++, text_cell(h));
  uint32_t row = 1;
  for (const auto& record : records) {
    col = 0;
    for (const Value& v : record) s->put_value(row, col++, v);
    ++row;
  }
  return wb;
}

}  // namespace tavix::test
