// The OpenDocument reader. The first byte picks what the rest is: 0, a
// whole content.xml; 1, a whole styles.xml beside a content that uses its
// styles; 2, a body fragment put inside office:text beside fixed styles;
// 3, a flat document; anything else, the whole file. Each reads to a
// document or one of the reader's errors ("ODT: ..."), never a crash; a
// document read is written again in both forms and read back with the same
// text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/package/zip_writer.h"
#include "fuzz/fuzz_check.h"
#include "word/formats/flow_convert.h"
#include "word/formats/odt/odt.h"

using namespace tavix;

namespace {

// Turns one input into bytes for the reader, reads them, and sends an accepted document through
// both writers and back. The selector byte decides how much is fixed: content_part and styles_part
// wrap a fragment in a root element, package zips the two parts, and the remaining selectors pass
// the raw bytes on. A refusal ends the run once its message is checked; a document goes to
// round_trip, which compares only the text that text_of gives. Both roots carry these
// declarations, since the prefixes used inside them would otherwise be unbound.
constexpr std::string_view kNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"";

// Wide leads through pm2 to a page 29.7 cm wide and 21 cm high with two columns, while Standard
// leads through pm1 to 21 by 29.7 cm.
constexpr std::string_view kStyles =
    "<office:styles><style:style style:name=\"Standard\" style:family=\"paragraph\"/>"
    "<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" style:family=\"paragraph\"/>"
    "<style:style style:name=\"B\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
    "<text:list-style style:name=\"L1\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\"/>"
    "</text:list-style></office:styles><office:automatic-styles><style:page-layout style:name=\"pm1\">"
    "<style:page-layout-properties fo:page-width=\"21cm\" fo:page-height=\"29.7cm\"/></style:page-layout>"
    "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"29.7cm\" "
    "fo:page-height=\"21cm\"><style:columns fo:column-count=\"2\"/></style:page-layout-properties></style:page-layout>"
    "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\" "
    "style:page-layout-name=\"pm1\"/><style:master-page style:name=\"Wide\" style:page-layout-name=\"pm2\"/>"
    "</office:master-styles>";

// Only P1 is defined here. Its parent Heading_20_1 and master page Wide, like B, L1 and S, resolve
// only if the fuzzed styles.xml defines them.
constexpr std::string_view kContent =
    "<office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\" "
    "style:parent-style-name=\"Heading_20_1\" style:master-page-name=\"Wide\"/></office:automatic-styles>"
    "<office:body><office:text><text:p text:style-name=\"P1\">a<text:span text:style-name=\"B\">b</text:span></text:p>"
    "<text:list text:style-name=\"L1\"><text:list-item><text:p text:style-name=\"Standard\">c</text:p></text:list-item>"
    "</text:list><text:section text:style-name=\"S\"><text:p>d</text:p></text:section></office:text></office:body>";

std::string styles_part(std::string_view inner) {
  return "<office:document-styles " + std::string(kNs) + ">" + std::string(inner) + "</office:document-styles>";
}
std::string content_part(std::string_view inner) {
  return "<office:document-content " + std::string(kNs) + ">" + std::string(inner) + "</office:document-content>";
}

std::string package(const std::string& content, const std::string& styles) {
  // The mimetype entry comes first and uncompressed, as the OpenDocument package format asks.
  const std::vector<ZipWriteEntry> entries{
      {.name = "mimetype", .bytes = "application/vnd.oasis.opendocument.text", .store = true},
      {.name = "content.xml", .bytes = content, .store = true},
      {.name = "styles.xml", .bytes = styles, .store = true},
  };
  auto zip = write_zip_archive(entries, ZipTimestamp{});
  if (!zip) fuzz::fail("a package of the target's own could not be made", zip.error().detail);
  return *zip;
}

// The text as the writer can carry it: the column and page break characters
// (U+000B to U+000E) are written as nothing.
std::string text_of(const word::Document& doc) {
  std::string text = formats::flow_blocks_plain_text(formats::flow_from_document(doc, false).blocks);
  // Bytes of multi-byte UTF-8 characters fall outside this range whether char is signed or not, so
  // those characters stay whole. For example, "a", U+000C, "b" becomes "ab".
  std::erase_if(text, [](char c) { return c >= 0x0B && c <= 0x0E; });
  return text;
}

// Each form is written from the original document and compared with its text, so a change made by
// one form cannot carry over into the other's result.
void round_trip(const word::Document& doc) {
  const std::string text = text_of(doc);
  for (const bool flat : {false, true}) {
    auto bytes = flat ? formats::write_flat_odt(doc) : formats::write_odt(doc);
    // The message argument is evaluated before the call, hence the test before error(). The
    // dereference that follows relies on check not returning on failure.
    fuzz::check(bytes.has_value(), "a document that cannot be written", bytes ? "" : bytes.error());
    auto back = formats::read_odt(*bytes);
    fuzz::check(back.has_value(), "a written document that cannot be read", back ? "" : back.error());
    const std::string again = text_of(*back);
    fuzz::check(again == text, flat ? "the flat form changes the text" : "the package changes the text", text, again);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cap counts the selector byte, so at most 1,048,575 bytes reach the reader's input.
  if (size == 0 || size > (1u << 20)) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string input;
  switch (data[0]) {
    case 0: input = package(std::string(rest), styles_part(kStyles)); break;
    case 1: input = package(content_part(kContent), std::string(rest)); break;
    case 2:
      // The fragment goes in unescaped, so it can open elements it never closes or close
      // office:text early.
      input = package(content_part("<office:body><office:text>" + std::string(rest) + "</office:text></office:body>"),
                      styles_part(kStyles));
      break;
    default: input = std::string(rest); break;
  }
  // Selector 3 must first pass the flat reader, whose error becomes the result. Its flow is then
  // dropped and read_odt reads the same bytes again.
  auto doc = data[0] == 3 ? [&] {
    auto flow = formats::flow_from_flat_odt(input);
    if (!flow) return std::expected<word::Document, std::string>(std::unexpected(flow.error()));
    return formats::read_odt(input);
  }()
                          : formats::read_odt(input);
  if (!doc) {
    fuzz::check(doc.error().starts_with("ODT: "), "an error that is not the reader's", doc.error());
    // Selectors 0 to 2 always get a well-built archive, so even malformed XML in a part has to
    // yield a document; only raw input may be refused.
    fuzz::check(data[0] > 2, "a whole package refused", doc.error());
    return 0;
  }
  fuzz::check(!doc->body.empty() && doc->body.back()->para() != nullptr, "a document not ending with a paragraph");
  round_trip(*doc);
  return 0;
}
