// A package read that a test expects to succeed: the read, or a test
// failure naming the error and an empty read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "sheet/xlsx/xlsx_reader.h"

namespace tavix::test {

inline XlsxRead read_xlsx_ok(std::string bytes) {
  auto r = read_xlsx_workbook(std::move(bytes));
  if (!r) {
    ADD_FAILURE() << spreadsheet_file_error_message(r.error());
    return XlsxRead{};
  }
  return std::move(*r);
}

}  // namespace tavix::test
