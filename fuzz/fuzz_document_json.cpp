// The own document file's reader: any bytes are read without a crash, a
// leak or a hang, and fail with one positioned "File non valido" message or
// give a document; a document read is written, and that text reads again
// and writes the same bytes. The input is tried twice: as a whole file, and
// as the block list of a page in a file around it, so block-sized seeds
// reach the block readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "sheet/formula/language.h"
#include "sheet/model/json_workbook.h"
#include "src/doc/document.h"

using namespace tavix;

namespace {

void check_file(std::string_view bytes) {
  auto read = doc::CompositeDocument::from_json(bytes);
  if (!read) {
    fuzz::check(read.error().starts_with("File non valido: "), "an error without its prefix", bytes, read.error());
    fuzz::check(read.error().find(" at line ") != std::string::npos, "an error without a position", bytes,
                read.error());
    return;
  }
  auto first = read->to_json();
  fuzz::check(first.has_value(), "a document that was read cannot be written", bytes, first ? "" : first.error());
  auto again = doc::CompositeDocument::from_json(*first);
  fuzz::check(again.has_value(), "the written text does not read", *first, again ? "" : again.error());
  auto second = again->to_json();
  fuzz::check(second.has_value() && *second == *first, "write -> read -> write changed the text", *first,
              second ? *second : second.error());
}

const std::string& empty_workbook() {
  static const std::string text = [] {
    Workbook wb;
    wb.sheets.clear();
    return *write_workbook_json(wb);
  }();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (install_default_formula_language(), true);
  (void)ready;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_file(bytes);
  check_file("{\"pages\": [{\"name\": \"P\", \"blocks\": [" + std::string(bytes) + "]}], \"workbook\": " +
             empty_workbook() + "}");
  return 0;
}
