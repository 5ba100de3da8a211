// The worksheet element readers: the children of any parsed worksheet,
// handed one by one to the element dispatch, and then the notes, threaded
// comments and note visibility. The input is the worksheet XML, optionally
// followed by a NUL byte and the bytes every related part (table, notes,
// threaded comments, VML drawing) holds. Nothing fails, caps hold.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "sheet/xlsx/detail/cond_format_reader.h"
#include "sheet/xlsx/detail/merges_links_reader.h"
#include "sheet/xlsx/detail/worksheet_elements.h"

using namespace tavix;

namespace {

// Table-driven CRC-32 with the reflected polynomial, as ZIP headers need it. The table is built on
// the first call and kept. The text "123456789" gives 0xCBF43926, and empty input gives 0.
uint32_t crc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // One step per bit, lowest first: a set bit that falls out folds the polynomial in. For i =
      // 1 the eight steps end at 0x77073096.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = table[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Appends the low bytes of the value, least significant first, whatever the host's byte order:
// put(z, 20, 2) adds 0x14 0x00. Higher bytes are dropped, so 65536 written in 2 bytes becomes 0.
void put(std::string& out, uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// A ZIP archive of stored entries.
std::string stored_zip(const std::vector<std::pair<std::string, std::string_view>>& entries) {
  // Both grow in one pass: z takes each local header with its data, central the matching directory
  // record, which ZIP places after all the entries.
  std::string z, central;
  for (const auto& [name, data] : entries) {
    // Taken before the local header is written, because the directory record must point at the
    // header's first byte.
    const auto offset = static_cast<uint32_t>(z.size());
    const uint32_t crc = crc32(data);
    const auto size = static_cast<uint32_t>(data.size());
    put(z, 0x04034b50, 4);
    put(z, 20, 2), put(z, 0, 2), put(z, 0, 2), put(z, 0, 2), put(z, 0, 2);
    // The size goes in twice, as compressed and as uncompressed length; the two are equal for a
    // stored entry.
    put(z, crc, 4), put(z, size, 4), put(z, size, 4);
    put(z, static_cast<uint32_t>(name.size()), 2), put(z, 0, 2);
    z += name;
    z += data;
    put(central, 0x02014b50, 4);
    put(central, 20, 2), put(central, 20, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2),
        put(central, 0, 2);
    put(central, crc, 4), put(central, size, 4), put(central, size, 4);
    put(central, static_cast<uint32_t>(name.size()), 2);
    put(central, 0, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2);
    put(central, 0, 4);
    put(central, offset, 4);
    central += name;
  }
  // Must be read before central is appended, while the length of z is still where the directory
  // starts.
  const auto cd_offset = static_cast<uint32_t>(z.size());
  z += central;
  put(z, 0x06054b50, 4);
  put(z, 0, 2), put(z, 0, 2);
  put(z, static_cast<uint32_t>(entries.size()), 2), put(z, static_cast<uint32_t>(entries.size()), 2);
  put(z, static_cast<uint32_t>(central.size()), 4), put(z, cd_offset, 4), put(z, 0, 2);
  return z;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // With "<a/>", a NUL and "xyz", cut is 4 and the related bytes are "xyz". Without a NUL the
  // whole input is the worksheet; the npos test below is needed because npos + 1 wraps to 0 and
  // would hand over the whole input again.
  const size_t cut = input.find('\0');
  const std::string_view worksheet = input.substr(0, cut);
  const std::string_view related = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  auto root = parse_sheet_xml_tree(worksheet);
  if (!root) return 0;
  auto package = ZipPackage::open(
      stored_zip({{"t.xml", related}, {"c.xml", related}, {"tc.xml", related}, {"d.vml", related}}));
  fuzz::check(package.has_value(), "the fixed package does not open");
  XlsxReadContext context(std::move(*package));
  // Filled by hand in place of the workbook's own parts. The tables are tiny, so that an index in
  // the XML easily falls on either side of their end: differential formats 0 and 1 exist, 2 does
  // not.
  context.palette = {0x000000, 0xFFFFFF, 0xFF0000};
  context.style_ids = {0, 1};
  context.differential_formats.resize(2);
  context.persons = {{"{P}", "P"}};
  // The ids are fixed, so worksheet XML has to name rId1 to rId5 to refer to one of these. The
  // first four targets match the entry names packed above; the last is external and has no entry.
  const std::vector<RelationshipRecord> rels{{"rId1", "table", "t.xml", false},
                                             {"rId2", "comments", "c.xml", false},
                                             {"rId3", "threadedComment", "tc.xml", false},
                                             {"rId4", "vmlDrawing", "d.vml", false},
                                             {"rId5", "hyperlink", "https://example.com/", true}};
  Sheet sheet("S");
  // One walk serves all children, so its count of conditional format ranges adds up over the whole
  // worksheet before it is held against the cap.
  WorksheetWalk walk;
  for (const SheetXmlElement& child : root->children) {
    const auto done = read_worksheet_element(context, sheet, rels, child, walk);
    fuzz::check(done.has_value(), "an element failed", child.name);
  }
  fuzz::check(read_worksheet_comments(context, sheet, rels).has_value(), "the comments failed");
  fuzz::check(sheet.hyperlinks.size() <= kMaxHyperlinkCells, "hyperlinks past the cap");
  fuzz::check(walk.cf_range_copies <= kMaxCondFormatRanges, "conditional format ranges past the cap");
  fuzz::check(context.notices.size() <= kMaxNotices, "too many notices");
  fuzz::check(sheet.cols.size() <= kColCount, "more column records than columns");
  for (const CondFormat& cf : sheet.cond_formats) fuzz::check(!cf.ranges.empty(), "a conditional format without cells");
  for (const Validation& v : sheet.validations) fuzz::check(!v.ranges.empty(), "a validation without cells");
  return 0;
}
