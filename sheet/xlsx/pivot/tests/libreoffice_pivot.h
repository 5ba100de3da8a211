// The pivot table LibreOffice saved (fixtures/libreoffice-pivot.xlsx): the
// reader's round trip and the engine's refresh both start from it. The test
// program that includes this defines TAVIX_XLSX_FIXTURES, the folder of the
// xlsx tests' fixtures.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "common/files/tests/file_bytes.h"
#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/xlsx_reader.h"

namespace tavix::test {

// The file as the reader reads it; a file missing or refused fails the test
// and gives none.
inline std::optional<XlsxRead> read_libreoffice_pivot() {
  const std::string bytes =
      file_bytes(std::string(TAVIX_XLSX_FIXTURES) + "/../../pivot/tests/fixtures/libreoffice-pivot.xlsx");
  if (bytes.empty()) {
    ADD_FAILURE() << "libreoffice-pivot.xlsx cannot be read";
    return std::nullopt;
  }
  auto read = read_xlsx_workbook(bytes);
  if (!read) {
    ADD_FAILURE() << spreadsheet_file_error_message(read.error());
    return std::nullopt;
  }
  return std::move(*read);
}

}  // namespace tavix::test
