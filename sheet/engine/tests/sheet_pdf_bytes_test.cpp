// The bytes of a mid-size sheet's PDF, held fixed while the layout and the
// writer are made faster: any change to what is written shows here. A
// change meant to alter the output (a new operator, other spacing) updates
// the length and the hash below, after a look at the new PDF.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sheet/engine/cmd/print/print_commands.h"
#include "sheet/engine/cmd/print/sheet_pdf.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

uint64_t fnv1a(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

TEST(SheetPdfBytes, ThousandRowsByTwentyColumnsAsBefore) {
  Workbook book;
  Sheet& sheet = *book.sheet_mut(0);
  for (uint32_t r = 0; r < 1000; ++r) {
    for (uint32_t c = 0; c < 20; ++c) {
      if (c % 4 == 0) {
        sheet.put_value(r, c, Value::text("Voce " + std::to_string(r)));
      } else {
        sheet.put_value(r, c, Value::number(r * 1.25 + c));
      }
    }
  }
  const auto jobs = collect_print_jobs(book, PrintOptions{});
  const SheetPdf pdf = layout_sheets_pdf(book, jobs, "bench.xlsx", "");
  EXPECT_EQ(pdf.pages, 46u);
  EXPECT_EQ(pdf.bytes.size(), 1791747u);
  EXPECT_EQ(fnv1a(pdf.bytes), 0x01c851fabd07f867ull);
}

}  // namespace
}  // namespace tavix
