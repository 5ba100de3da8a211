// Parses an XML fragment written with the usual Word prefixes, inside a
// wrapper that declares every namespace this system knows; returns the
// fragment's first element (or the wrapper when `whole`).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/xml_tree.h"

namespace tavix::draw_test {

inline XmlElement parse_wrapped(const std::string& fragment) {
  std::string xml = "<wrap" + xmlns_declarations_text(document_namespace_attrs());
  xml += " xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\"";
  xml += ">" + fragment + "</wrap>";
  auto r = parse_xml_tree(xml);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return r ? std::move(*r) : XmlElement{};
}

inline XmlElement parse_element(const std::string& fragment) {
  XmlElement wrap = parse_wrapped(fragment);
  for (XmlNode& n : wrap.children)
    if (XmlElement* e = n.element()) return std::move(*e);
  ADD_FAILURE() << "no element in " << fragment;
  return {};
}

}  // namespace tavix::draw_test
