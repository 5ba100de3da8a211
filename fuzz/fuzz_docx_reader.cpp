// The DOCX reader as a whole: any bytes open into a document that keeps
// the model's invariants, or fail with an error, never a crash.
//
// The first byte chooses the input's form. 0: the rest is a whole file (a
// ZIP package, an encrypted package or Flat OPC). 1: the rest holds the
// XML parts of a package separated by "\n--part--\n" (document, styles,
// numbering, footnotes, endnotes, comments, header, settings), packed here,
// so that mutations reach the readers instead of the compressed bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "word/docx/docx_reader.h"
#include "word/docx/docx_text_summary.h"

using namespace tavix;

namespace {

const char* const kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" Target=\"numbering.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes\" Target=\"footnotes.xml\"/>"
    "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes\" Target=\"endnotes.xml\"/>"
    "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" Target=\"comments.xml\"/>"
    "<Relationship Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"
    "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
    "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/>"
    "</Relationships>";

std::string packed_parts(std::string_view input) {
  static const char* const names[] = {"word/document.xml", "word/styles.xml",   "word/numbering.xml",
                                      "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml",
                                      "word/header1.xml",   "word/settings.xml"};
  std::vector<std::pair<std::string, std::string>> parts = {{"word/_rels/document.xml.rels", kRels},
                                                            {"word/media/image1.png", "\x89PNG"}};
  std::size_t k = 0;
  while (k < std::size(names)) {
    const std::size_t cut = input.find("\n--part--\n");
    parts.emplace_back(names[k++], std::string(input.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    input.remove_prefix(cut + 10);
  }
  auto bytes = write_package(parts);
  return bytes ? *bytes : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string packed;
  std::expected<word::Document, DocxError> doc = std::unexpected(DocxError{});
  if (data[0] == 1) {
    packed = packed_parts(input);
    doc = open_docx(packed);
  } else if (input.starts_with("PK") || input.starts_with("\xD0\xCF\x11\xE0")) {
    doc = open_docx(input);
  } else {
    doc = open_word_xml(input);
  }
  if (!doc) {
    fuzz::check(!doc.error().text().empty(), "an error without a text");
    return 0;
  }
  const auto broken = word::check_document(*doc);
  fuzz::check(!broken.has_value(), "a read document breaks an invariant", broken.value_or(""));
  (void)document_text_json(summarize_document_text(*doc));
  return 0;
}
