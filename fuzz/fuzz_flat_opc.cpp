// The Flat OPC reader and the Word-XML sniff: any bytes read or fail with
// an error, never a crash; the parts of a package read are written as
// Flat OPC again and read back under the same names, binary parts byte
// for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "word/docx/flat_opc.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)sniff_word_xml(input);
  auto package = read_flat_opc_package(input);
  if (!package) return 0;
  std::vector<std::pair<std::string, std::string>> parts;
  for (const auto& [name, bytes] : package->parts()) parts.emplace_back(name, *bytes);
  const std::string text = write_flat_opc_parts(parts);
  fuzz::check(sniff_word_xml(text) == WordXmlKind::FlatOpc, "a written file is not sniffed as Flat OPC", text);
  auto back = read_flat_opc_package(text);
  fuzz::check(back.has_value(), "a written file does not read", text, back ? "" : back.error().text());
  const ContentTypes types = read_content_types(*package);
  for (const auto& [name, bytes] : parts) {
    if (name == "[Content_Types].xml") continue;
    const PartBytes got = back->find_part(name);
    fuzz::check(got != nullptr, "a written part is missing", name);
    const auto type = types.lookup(name);
    const bool xml_type = type && (type->ends_with("xml"));
    if (!xml_type) fuzz::check(*got == bytes, "a binary part reads back otherwise", name);
  }
  return 0;
}
