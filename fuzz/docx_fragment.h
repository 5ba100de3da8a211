// What the DOCX fuzz targets write, parsed again as a file would hold it:
// inside a root that declares every namespace a document's root declares.
#pragma once

#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/xml_tree.h"

namespace tavix::fuzz {

// `inner` inside the element `root`, which declares the namespaces.
inline std::string in_namespaced_root(std::string_view root, std::string_view inner) {
  std::string xml = "<" + std::string(root) + xmlns_declarations_text(document_namespace_attrs()) + ">";
  xml += inner;
  xml += "</" + std::string(root) + ">";
  return xml;
}

// The element `name` holding the written `children`, parsed again inside a
// document root: that element. A text that does not parse, or that lost its
// element, stops the run.
inline XmlElement reparsed_element(std::string_view name, std::string_view children) {
  const std::string element = "<" + std::string(name) + ">" + std::string(children) + "</" + std::string(name) + ">";
  const std::string xml = in_namespaced_root("w:document", element);
  auto root = parse_xml_tree(xml);
  check(root.has_value(), "written properties do not parse", xml);
  for (const XmlNode& node : root->children)
    if (const XmlElement* e = node.element()) return *e;
  fail("written properties lost their element", xml);
}

}  // namespace tavix::fuzz
