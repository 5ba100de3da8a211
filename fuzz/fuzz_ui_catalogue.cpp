// The interface text catalogue parser: any text parses without a crash,
// every accepted entry keeps its source's placeholders, and every rejected
// line is reported with its line number.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/ui/i18n/texts.h"

using namespace tavix;
using namespace tavix::word::ui;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedCatalogue parsed = parse_catalogue(text);
  for (const auto& [source, translation] : parsed.catalogue.plain) {
    fuzz::check(!source.empty() && !translation.empty(), "an empty entry was accepted", text);
    fuzz::check(placeholder_names(source) == placeholder_names(translation), "placeholders differ", text);
  }
  for (const auto& error : parsed.errors) fuzz::check(error.starts_with("line "), "an error without its line", text);
  return 0;
}
