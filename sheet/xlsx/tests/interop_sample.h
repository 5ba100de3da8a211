// A sample workbook written where another spreadsheet program will open it:
// the interop tests that run only when asked save through this.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "sheet/model/workbook.h"
#include "sheet/xlsx/xlsx_writer.h"

namespace tavix::test {

// Saves `workbook` as a plain workbook at `path`; a failed save fails the
// test and writes nothing.
inline void save_interop_sample(const Workbook& workbook, const std::string& path) {
  auto bytes = write_xlsx(workbook, XlsxFlavour::PlainWorkbook);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().detail;
  std::ofstream(path, std::ios::binary) << *bytes;
}

}  // namespace tavix::test
