// A package around a body's XML, its root declaring every namespace the
// reader knows, for tests that write the body as Word would.
#pragma once

#include <string>
#include <string_view>

#include "word/docx/package.h"
#include "word/docx/xml_tree.h"

namespace tavix::test {

inline std::string docx_with_body(std::string_view body) {
  std::string root = "<w:document";
  for (const auto& [name, uri] : document_namespace_attrs()) root += " " + name + "=\"" + uri + "\"";
  root += "><w:body>" + std::string(body) + "</w:body></w:document>";
  return *write_package(
      {{"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
       {"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>"},
       {"word/document.xml", root}});
}

}  // namespace tavix::test
