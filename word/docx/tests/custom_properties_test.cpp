/*
 * Covers the custom properties of a document and a set of small queries over XML elements, media
 * names and styles. The property tests parse a part, read it into a list, write that list with
 * some unusual entries added and read the result again, so both directions are checked against
 * each other. The query tests are independent of one another and share parse_ok, which reports a
 * parse error and hands back an empty element so that the test can go on.
 */
#include "word/docx/detail/package/custom_properties.h"
#include "word/docx/detail/xml/element_queries.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

// This is an opening tag alone; whoever uses it has to append </Properties>.
const std::string kRoot =
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";

XmlElement parse_ok(const std::string& xml) {
  auto r = parse_xml_tree(xml);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return r ? std::move(*r) : XmlElement{};
}

TEST(CustomProperties, ReadAndWrite) {
  // Six properties go in and four come out: the one holding bare text has no typed value and the
  // last one has no name.
  const XmlElement root = parse_ok(
      kRoot +
      "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"5\" name=\"Project\"><vt:lpwstr>A &amp; B</vt:lpwstr></property>"
      "<property name=\"List\"><vt:vector size=\"1\" baseType=\"lpwstr\"><vt:lpwstr>x</vt:lpwstr></vt:vector></property>"
      "<property name=\"Two\"><vt:i4>1</vt:i4><vt:i4>2</vt:i4></property>"
      "<property name=\"Nested\"><vt:bstr>a<vt:x>b</vt:x>c</vt:bstr></property>"
      "<property name=\"TextOnly\">t</property><property><vt:i4>3</vt:i4></property>"
      "</Properties>");
  const auto props = read_custom_properties(root);
  ASSERT_EQ(props.size(), 4u);
  EXPECT_EQ(props[0], (word::CustomProp{"Project", "lpwstr", "A & B"}));
  // A vector has no single text value, so its markup is kept whole under the type "raw".
  EXPECT_EQ(props[1], (word::CustomProp{"List", "raw", "<vt:vector size=\"1\" baseType=\"lpwstr\"><vt:lpwstr>x</vt:lpwstr></vt:vector>"}));
  // Of two values in one property the first is taken.
  EXPECT_EQ(props[2], (word::CustomProp{"Two", "i4", "1"}));
  // The text directly inside the value counts; the "b" belongs to a nested element and is skipped.
  EXPECT_EQ(props[3].value, "ac");

  std::vector<word::CustomProp> out = props;
  // Three entries that can't be written as they are: raw markup that is not well formed, an
  // unknown type and an empty name.
  out.insert(out.begin() + 1, {"Broken", "raw", "<vt:vector>"});
  out.push_back({"Odd", "blob", "v"});
  out.push_back({"", "lpwstr", "nameless"});
  const std::string text = write_custom_properties(out);
  EXPECT_TRUE(text.starts_with(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Project\"><vt:lpwstr>A &amp; B</vt:lpwstr></property>"));
  // Broken markup would make the whole part unreadable, so that property is dropped.
  EXPECT_EQ(text.find("Broken"), std::string::npos);
  // Numbers start at 2, whatever pid was read, and follow the place in the list: Project is 2, the
  // dropped entry uses up 3, List is 4.
  EXPECT_NE(text.find("pid=\"4\" name=\"List\"><vt:vector size=\"1\" baseType=\"lpwstr\"><vt:lpwstr>x</vt:lpwstr></vt:vector></property>"),
            std::string::npos);
  // A type the writer does not know is written as plain text.
  EXPECT_NE(text.find("name=\"Odd\"><vt:lpwstr>v</vt:lpwstr>"), std::string::npos);
  EXPECT_TRUE(text.ends_with("</property></Properties>"));
  // Of the seven entries, the broken one and the nameless one do not come back.
  EXPECT_EQ(read_custom_properties(parse_ok(text)).size(), 5u);
}

TEST(CustomProperties, ReadsAtMostTenThousand) {
  std::string xml = kRoot;
  // One more than the limit; the surplus is cut off and the read still succeeds.
  for (int i = 0; i < 10001; ++i) xml += "<property name=\"p" + std::to_string(i) + "\"><vt:i4>1</vt:i4></property>";
  xml += "</Properties>";
  const auto props = read_custom_properties(parse_ok(xml));
  EXPECT_EQ(props.size(), 10000u);
}

TEST(ElementQueries, Members) {
  const XmlElement types = parse_ok(
      "<w:types xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:type w:val=\"toolbar\"/>"
      "<w:type w:val=\"bogus\"/><w:type w:val=\"toolbar\"/><w:type w:val=\"bbPlcHdr\"/></w:types>");
  const std::string_view allowed[] = {"none", "normal", "autoExp", "toolbar", "speller", "formFld", "bbPlcHdr"};
  // A value outside the allowed list is skipped and a repeated one is listed once.
  EXPECT_EQ(allowed_values_of(&types, "w:type", allowed), (std::vector<std::string>{"toolbar", "bbPlcHdr"}));
  EXPECT_TRUE(allowed_values_of(nullptr, "w:type", allowed).empty());
  XmlElement text;
  // Text nodes made of blanks alone are skipped, and so are child elements. The others are joined
  // untrimmed, so the blank of " B" survives and gives "A B".
  text.children = {XmlNode(std::string("  ")), XmlNode(XmlElement{"x", {}, {}}), XmlNode(std::string("A")),
                   XmlNode(XmlElement{"y", {}, {}}), XmlNode(std::string(" B"))};
  EXPECT_EQ(nonblank_text(text), "A B");
  const XmlElement font = parse_ok(
      "<w:font xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" w:name=\"Ubuntu\">"
      "<w:embedBold/><w:rFonts/><w:embedRegular/><w:embedBoldItalics/></w:font>");
  // Names have to match exactly: w:embedBoldItalics, with its final s, is not taken for an
  // embedded font. Each result pairs the w:name of the font with the element found.
  const auto fonts = embedded_font_children(font);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].first, "Ubuntu");
  EXPECT_EQ(fonts[0].second->name, "w:embedBold");
  EXPECT_EQ(fonts[1].second->name, "w:embedRegular");
  EXPECT_EQ(cloned_children_without_fonts(font).size(), 3u);
  const std::vector<XmlElement> kids = cloned_children_without_fonts(font);
  const std::string_view drop[] = {"w:embedBold"};
  EXPECT_EQ(cloned_children_except(kids, drop).size(), 2u);
  EXPECT_EQ(cloned_children_except(kids, {}).size(), 3u);
  word::MediaMap media;
  // The two names differ in case alone. Part names in a package compare without regard to case, so
  // they must come down to a single lower-case entry.
  media["Image1.PNG"] = nullptr;
  media["image1.png"] = nullptr;
  std::set<std::string> used;
  add_media_part_names(media, 2, used);
  EXPECT_EQ(used, (std::set<std::string>{"word/media/image1.png"}));
  std::map<std::string, std::pair<uint32_t, uint32_t>> index;
  const std::vector<std::string> lists[] = {{"a", "b"}, {"c", "a"}};
  // The first number is the base plus the list's place counted from 1, the second the position
  // within the list. "b" is in the first list at position 1, giving {11, 1}; "a" is in both and
  // the later list wins, giving {12, 1}.
  index_ids_by_position(lists, 10, index);
  EXPECT_EQ(index["a"], (std::pair<uint32_t, uint32_t>{12, 1}));
  EXPECT_EQ(index["b"], (std::pair<uint32_t, uint32_t>{11, 1}));
  const XmlElement ext = parse_ok(
      "<x xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:ext uri=\"{A}\"/><a:ext uri=\"{B}\"/></x>");
  const std::span<const XmlNode> lists2[] = {ext.children};
  EXPECT_TRUE(has_extension(lists2, [](const XmlElement& e) { return e.attr("uri") == "{B}"; }));
  EXPECT_FALSE(has_extension(lists2, [](const XmlElement& e) { return e.attr("uri") == "{C}"; }));
}

TEST(ElementQueries, StyleNumberingInheritsTheListAlongTheBasedOnChain) {
  // As an unsigned number, -1 is the largest value. A reference holding it states a level but
  // names no list.
  constexpr std::uint32_t kNone = UINT32_MAX;  // a list identifier of -1
  const auto style = [](std::string id, std::optional<std::string> based_on, std::optional<word::NumRef> numbering) {
    word::Style s;
    s.id = s.name = std::move(id);
    s.based_on = std::move(based_on);
    s.para.numbering = numbering;
    return s;
  };
  word::StyleSheet sheet = word::StyleSheet::empty();
  // C looks past B, which names no list either, and finds 7 at A, keeping its own level 2. Own has
  // a list and keeps it. Alone, Child and Missing find none along their chains. Plain has no
  // numbering of its own and gets none, although A has some.
  sheet.styles = {
      style("C", "B", word::NumRef{kNone, 2}),  // before its ancestors: the order of the list does not matter
      style("A", std::nullopt, word::NumRef{7, 0}),
      style("B", "A", word::NumRef{kNone, 4}),
      style("Alone", std::nullopt, word::NumRef{kNone, 1}),
      style("Root", std::nullopt, std::nullopt),
      style("Child", "Root", word::NumRef{kNone, 3}),
      style("Own", "A", word::NumRef{9, 5}),
      style("Missing", "NoSuchStyle", word::NumRef{kNone, 0}),
      style("Plain", "A", std::nullopt),
  };
  // Results stand in the order of the styles, one for each.
  const std::vector<std::optional<word::NumRef>> expected = {
      word::NumRef{7, 2}, word::NumRef{7, 0}, word::NumRef{7, 4}, std::nullopt, std::nullopt,
      std::nullopt,       word::NumRef{9, 5}, std::nullopt,       std::nullopt,
  };
  EXPECT_EQ(inherit_style_numbering(sheet.styles, sheet), expected);
  EXPECT_EQ(chain_list_id(sheet, "C"), std::optional<std::uint32_t>(7));
  EXPECT_EQ(chain_list_id(sheet, "Child"), std::nullopt);
  EXPECT_EQ(chain_list_id(sheet, "NoSuchStyle"), std::nullopt);
}

}  // namespace
}  // namespace tavix
