// The oracle of the fixture tests: a CSV export made by the program that
// wrote the fixture, its fields read as texts with the text import itself.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sheet/xlsx/csv_import.h"
#include "sheet/xlsx/tests/xls_fixture.h"

namespace tavix::test {

inline Sheet csv_oracle(const std::string& path) {
  CsvOptions options;
  options.parse_values = 0;
  options.delimiter = ',';
  auto read = import_csv(file_bytes(path), options);
  EXPECT_TRUE(read) << path;
  return read ? *read->workbook.sheets[0] : Sheet();
}

}  // namespace tavix::test
