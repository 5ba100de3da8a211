// The XML element tree of the spreadsheet file readers: any bytes parse
// without a crash, into a tree no deeper than the nesting limit, with rows
// streamed to the handler; the accessors take any attribute value.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "sheet/xlsx/detail/xml_tree.h"

using namespace tavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  std::size_t streamed_count = 0;
  const std::string_view streamed[] = {"row", "si"};
  const auto tree = parse_sheet_xml_tree(xml, streamed, [&](SheetXmlElement e) -> std::expected<void, SpreadsheetFileError> {
    ++streamed_count;
    (void)string_item_text(e);
    return {};
  });
  if (!tree) {
    fuzz::check(tree.error().kind == SpreadsheetFileErrorKind::InvalidXml, "parse error of another kind", xml);
    fuzz::check(!tree.error().detail.empty(), "parse error without a detail", xml);
    return 0;
  }
  // Walk without recursion: depth, names and the accessors.
  std::vector<std::pair<const SheetXmlElement*, std::size_t>> todo{{&*tree, 1}};
  std::size_t text_bytes = 0;
  while (!todo.empty()) {
    const auto [e, depth] = todo.back();
    todo.pop_back();
    fuzz::check(depth <= 257, "tree deeper than the nesting limit", xml);
    fuzz::check(e->name.find(':') == std::string::npos, "element name keeps a prefix", e->name);
    text_bytes += e->text.size();
    for (const auto& [name, value] : e->attributes) {
      fuzz::check(name.find(':') == std::string::npos, "attribute name keeps a prefix", name);
      (void)e->attr_f64(name);
      (void)e->attr_number(name);
      (void)e->attr_u32(name);
      (void)e->attr_flag(name);
      (void)decode_underscore_escapes(value);
    }
    for (const SheetXmlElement& c : e->children) todo.push_back({&c, depth + 1});
  }
  // Nothing is expanded: the text never outgrows the input by more than the
  // widening of decoding (a stray byte becomes the 3 bytes of U+FFFD).
  fuzz::check(text_bytes <= 3 * size, "text larger than its input", xml);
  (void)find_prefixed_id_attr(xml);
  return 0;
}
