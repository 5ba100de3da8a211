// The workbook JSON reader: any bytes are read without a crash, a leak or a
// hang, and fail with one positioned error or give a workbook. A workbook
// read is written back, and that text reads again as the same workbook
// (cells, formulas, styles as styles, and every other compared field of
// model_equal.h) and writes the same bytes (write -> read -> write is a
// fixed point).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/model_equal.h"
#include "sheet/model/json_workbook.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto read = read_workbook_json(bytes);
  if (!read) {
    fuzz::check(!read.error().message.empty(), "an error without a message", bytes);
    fuzz::check(read.error().line >= 1, "an error without a line", bytes);
    return 0;
  }
  auto first = write_workbook_json(*read);
  fuzz::check(first.has_value(), "a workbook that was read cannot be written", bytes, first ? "" : first.error());
  auto again = read_workbook_json(*first);
  fuzz::check(again.has_value(), "the written text does not read", *first, again ? "" : again.error().text());
  const std::string lost = fuzz::workbook_difference(*read, *again);
  fuzz::check(lost.empty(), "the re-read workbook is not the one first read", *first, lost);
  auto second = write_workbook_json(*again);
  fuzz::check(second.has_value() && *second == *first, "write -> read -> write changed the text", *first,
              second ? *second : second.error());
  return 0;
}
