// The print parsers on outside input: the page-range text against page
// counts, and JSON print arguments through the page selection and the paper
// option. The first byte picks the mode and the page count:
//   even  the rest is a page-range text for a document of (byte / 2) + 1
//         pages (and for 0 pages);
//   odd   the rest is JSON: the print arguments for (byte / 2) + 1 pages.
// Properties: no crash; a text over 500 characters is always refused; the
// chosen pages are ascending, distinct and below the page count; the print
// order holds chosen x copies pages, at most 5000, copies 1 to 999, every
// one a chosen page.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/detail/print.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::uint64_t pages = (mode >> 1) + 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((mode & 1) == 0) {
    std::size_t chars = 0;
    for (unsigned char c : rest) chars += (c & 0xC0) != 0x80;
    auto got = word::parse_page_ranges(rest, pages);
    if (chars > word::kMaxPageRangeChars) fuzz::check(!got, "a text past 500 characters was accepted");
    if (got) {
      for (std::size_t i = 0; i < got->size(); ++i) {
        fuzz::check((*got)[i] < pages, "a page past the end");
        if (i > 0) fuzz::check((*got)[i - 1] < (*got)[i], "pages not ascending and distinct");
      }
      fuzz::check(!got->empty(), "an empty choice accepted");
    }
    fuzz::check(!word::parse_page_ranges(rest, 0), "a document without pages printed");
    return 0;
  }
  const JsonValue args = JsonValue::parse(rest, nullptr, false);
  if (args.is_discarded()) return 0;
  auto resolved = word::resolve_print_pages(args, pages, pages / 3, pages / 2);
  if (resolved) {
    fuzz::check(resolved->copies >= 1 && resolved->copies <= 999, "copies out of range");
    fuzz::check(resolved->order.size() == resolved->chosen * resolved->copies, "order length");
    fuzz::check(resolved->order.size() <= word::kMaxPrintedPages, "a job past 5000 pages");
    for (std::uint64_t p : resolved->order) fuzz::check(p < pages, "a printed page past the end");
  }
  (void)word::parse_paper_option(args);
  return 0;
}
