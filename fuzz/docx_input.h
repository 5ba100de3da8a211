// The input forms of the DOCX fuzz targets. The first byte chooses the
// form. 1: the rest holds the XML parts of a package separated by
// "\n--part--\n" (document, styles, numbering, footnotes, endnotes,
// comments, header, settings, a chart, a diagram's data and drawing; rId9,
// rId10 and rId11), packed here, so that mutations reach the readers instead
// of the compressed bytes. Any other: the rest is a whole file (a ZIP
// package or an encrypted package; other bytes are read as Flat OPC).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/docx/docx_reader.h"
#include "word/docx/package.h"

namespace tavix::fuzz {

inline const char* const kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" Target=\"numbering.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes\" Target=\"footnotes.xml\"/>"
    "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes\" Target=\"endnotes.xml\"/>"
    "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" Target=\"comments.xml\"/>"
    "<Relationship Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"
    "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
    "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/>"
    "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart\" Target=\"charts/chart1.xml\"/>"
    "<Relationship Id=\"rId10\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData\" Target=\"diagrams/data1.xml\"/>"
    "<Relationship Id=\"rId11\" Type=\"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing\" Target=\"diagrams/drawing1.xml\"/>"
    "</Relationships>";

inline std::string packed_parts(std::string_view input) {
  static const char* const names[] = {"word/document.xml", "word/styles.xml",   "word/numbering.xml",
                                      "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml",
                                      "word/header1.xml",   "word/settings.xml", "word/charts/chart1.xml",
                                      "word/diagrams/data1.xml", "word/diagrams/drawing1.xml"};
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

// The document of an input, or the reader's error.
inline std::expected<word::Document, DocxError> open_docx_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::unexpected(DocxError{});
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 1) return open_docx(packed_parts(input));
  if (input.starts_with("PK") || input.starts_with("\xD0\xCF\x11\xE0")) return open_docx(input);
  return open_word_xml(input);
}

}  // namespace tavix::fuzz
