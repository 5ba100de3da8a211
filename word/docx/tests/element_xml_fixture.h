// Fragments of WordprocessingML for the element reader and writer tests:
// parsed inside a root that declares every Word namespace, so a test can
// write "<w:pPr>...</w:pPr>" as the file would after its declarations.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "word/docx/detail/read/read_context.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/xml_tree.h"

namespace tavix::test {

inline std::string with_namespaces(std::string_view fragment) {
  std::string doc = "<w:document" + xmlns_declarations_text(document_namespace_attrs()) + '>';
  doc += fragment;
  doc += "</w:document>";
  return doc;
}

// The first element of the fragment.
inline XmlElement parse_fragment(std::string_view fragment) {
  auto root = parse_xml_tree(with_namespaces(fragment));
  EXPECT_TRUE(root.has_value()) << fragment;
  if (!root) return {};
  for (const XmlNode& node : root->children)
    if (const XmlElement* e = node.element()) return *e;
  ADD_FAILURE() << "no element in " << fragment;
  return {};
}

// Children written by a writer, wrapped in `container` and parsed again.
inline XmlElement reparse(std::string_view container, std::string_view children) {
  std::string xml = "<";
  xml += container;
  xml += '>';
  xml += children;
  xml += "</";
  xml += container;
  xml += '>';
  return parse_fragment(xml);
}

inline ReadContext theme_context() {
  ReadContext c;
  // dk1, lt1, dk2, lt2, accent1..6, hlink, folHlink
  c.theme_colors = {{0, 0, 0},       {255, 255, 255}, {0x0E, 0x28, 0x41}, {0xE8, 0xE8, 0xE8},
                    {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5},
                    {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D}};
  return c;
}

}  // namespace tavix::test
