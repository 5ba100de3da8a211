// The Word XML tree parser: any bytes parse or fail with an error, never a
// crash; a parsed tree written back parses again, and writing and parsing
// settle on one text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/docx/xml_tree.h"
#include "word/docx/detail/xml/xml_values.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto tree = parse_xml_tree(input);
  parse_xml_int(input.substr(0, 64));
  parse_xml_float(input.substr(0, 64), 20);
  parse_line_spacing(input.substr(0, 64));
  if (!tree) return 0;
  (void)tree->deep_text();
  (void)tree->find("w:p");
  (void)tree->on_off();
  // Each round may drop one undeclared prefix of a name with several
  // colons; the text settles within as many rounds as a name has colons.
  std::string text = tree->to_xml();
  bool settled = false;
  // A root in a namespace this system does not know is left out whole.
  for (int round = 0; round < 300 && !settled && !text.empty(); ++round) {
    auto again = parse_xml_tree(text);
    fuzz::check(again.has_value(), "a written tree does not parse", text, again ? "" : again.error().text());
    std::string next = again->to_xml();
    settled = next == text;
    text = std::move(next);
  }
  fuzz::check(settled || text.empty(), "writing does not settle", text);
  return 0;
}
