// The readers of the tools family's outside input: delimited text for the
// spreadsheet table, and the table style part object. Properties: no crash;
// every record holds a field and the fields hold no more bytes than the
// text; a part object that fails leaves the style untouched, and one that
// reads applies the same again when given twice.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/engine/detail/table_style_part.h"
#include "word/engine/detail/tools_commands.h"

namespace {

using namespace tavix::word;

[[noreturn]] void fail(const char* what) { tavix::fuzz::fail_in("fuzz_word_tools", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 65536) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    std::size_t bytes = 0;
    for (const auto& record : tools_cmd::parse_delimited_text(text)) {
      if (record.empty()) fail("a record without a field");
      for (const auto& field : record) bytes += field.size();
    }
    if (bytes > text.size()) fail("the fields hold more than the text");
    return 0;
  }
  auto part = tavix::JsonValue::parse(text, nullptr, false);
  if (part.is_discarded()) return 0;
  const auto region = static_cast<TableRegion>(data[0] / 2 % 13);
  TableStyleParts parts;
  (void)apply_style_part(parts, TableRegion::WholeTable, tavix::JsonValue::parse(R"({"size": 9, "fill": "ABCDEF"})"));
  const TableStyleParts before = parts;
  if (!apply_style_part(parts, region, part)) {
    if (!(parts == before)) fail("a failed part changed the style");
    return 0;
  }
  const TableStyleParts once = parts;
  if (!apply_style_part(parts, region, part)) fail("a part read once failed the second time");
  if (!(parts == once)) fail("a part applied twice differs from once");
  return 0;
}
