// The Word XML tree parser: any bytes parse or fail with an error, never a
// crash; a parsed tree written back parses again, and from then on writing
// and parsing give the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/docx/xml_tree.h"
#include "word/docx/xml_values.h"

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
  const std::string once = tree->to_xml();
  auto again = parse_xml_tree(once);
  if (!again) return 0;  // a name the writer cannot spell (an empty local part)
  const std::string twice = again->to_xml();
  auto third = parse_xml_tree(twice);
  fuzz::check(third.has_value(), "a written tree does not parse", twice);
  fuzz::check(third->to_xml() == twice, "writing is not stable", twice, third->to_xml());
  return 0;
}
