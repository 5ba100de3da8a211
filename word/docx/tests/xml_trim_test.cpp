#include "word/docx/detail/xml/xml_trim.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

XmlElement parsed(std::string_view xml) {
  auto e = parse_xml_tree(xml);
  EXPECT_TRUE(e.has_value()) << xml;
  return e ? std::move(*e) : XmlElement{};
}

TEST(XmlTrim, EachOperationRemovesItsNamesExactlyAndKeepsTheRestInOrder) {
  using Trim = void (*)(XmlElement&);
  struct Case {
    const char* what;
    Trim trim;
    std::string before, after;
  } cases[] = {
      {"a transform keeps only its extension list", remove_offset_and_extent,
       "<a:off/><a:ext/><a:extLst/>", "<a:extLst/>"},
      {"names compare whole and in their case", remove_offset_and_extent,
       "<a:offset/><a:Off/><a:ext/>t<a:ext/><a:extLst/>", "<a:offset/><a:Off/>t<a:extLst/>"},
      {"section properties go, text stays", remove_section_properties, "a<w:sectPr/><w:p/>b<w:sectPr/>",
       "a<w:p/>b"},
  };
  const Case attribute_cases[] = {
      {"flips and rotation, every match in a row", remove_rotation_and_flips,
       "<x a=\"1\" flipH=\"1\" flipV=\"0\" rot=\"5\" z=\"2\"/>", "<x a=\"1\" z=\"2\"/>"},
      {"no match leaves the attributes as they were", remove_side_attributes,
       "<x z=\"1\" left=\"2\" a=\"3\"/>", "<x z=\"1\" left=\"2\" a=\"3\"/>"},
      {"the four sides", remove_side_attributes, "<x l=\"1\" t=\"2\" q=\"0\" r=\"3\" b=\"4\"/>", "<x q=\"0\"/>"},
      {"the source attribute", remove_source_attribute, "<x src=\"a\" srcRect=\"b\"/>", "<x srcRect=\"b\"/>"},
  };
  // Children inside a root declaring the prefixes they use.
  auto in_root = [](const std::string& children) {
    return "<x xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
           children + "</x>";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XmlElement e = parsed(in_root(c.before));
    c.trim(e);
    EXPECT_EQ(e.to_xml(), parsed(in_root(c.after)).to_xml());
  }
  for (const Case& c : attribute_cases) {
    SCOPED_TRACE(c.what);
    XmlElement e = parsed(c.before);
    c.trim(e);
    EXPECT_EQ(e.to_xml(), parsed(c.after).to_xml());
  }
}

// The prefixes of the names matter: the file's "a:off" is removed, an
// "r:id" too, but not an attribute of another prefix.
TEST(XmlTrim, PrefixesArePartOfTheName) {
  XmlElement e;
  e.name = "a:xfrm";
  e.attributes = {{"r:id", "rId1"}, {"w:id", "3"}, {"r:id", "rId2"}, {"id", "4"}};
  for (const char* name : {"a:off", "off", "a:ext", "a14:off"}) {
    XmlElement child;
    child.name = name;
    e.children.emplace_back(std::move(child));
  }
  remove_relationship_id(e);
  ASSERT_EQ(e.attributes.size(), 2u);
  EXPECT_EQ(e.attributes[0].first, "w:id");
  EXPECT_EQ(e.attributes[1].first, "id");
  remove_offset_and_extent(e);
  ASSERT_EQ(e.children.size(), 2u);
  EXPECT_EQ(e.children[0].element()->name, "off");
  EXPECT_EQ(e.children[1].element()->name, "a14:off");
  XmlElement sect;
  sect.name = "w:sectPr";
  e.children.emplace_back(sect);
  sect.name = "sectPr";
  e.children.emplace_back(sect);
  remove_section_properties(e);
  ASSERT_EQ(e.children.size(), 3u);
  EXPECT_EQ(e.children[2].element()->name, "sectPr");
}

}  // namespace
}  // namespace tavix
