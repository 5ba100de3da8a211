// Small Word packages for the tests of Word blocks: one body paragraph per
// text, and a few packages that do not open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "word/docx/package.h"

namespace tavix::doc::testing {

// A package whose body is the given XML.
inline std::vector<uint8_t> docx_with_body(const std::string& body) {
  const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", "<w:document " + w + "><w:body>" + body + "</w:body></w:document>"}};
  const std::expected<std::string, DocxError> bytes = write_package(parts);
  if (!bytes) return {};
  return {bytes->begin(), bytes->end()};
}

inline std::vector<uint8_t> docx_of(const std::vector<std::string>& paragraphs) {
  std::string body;
  for (const std::string& text : paragraphs) body += "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
  return docx_with_body(body);
}

inline std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace tavix::doc::testing
