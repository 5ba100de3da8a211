/*
 * Checks the helpers beneath the part writers: text escaping, number text, relationships, content
 * types, shared strings, colours and differential formats. Text goes through two layers.
 * encode_underscore_escapes turns characters XML cannot carry into _xHHHH_, and the XML escaping
 * then deals with markup; xml_t_element applies both, while escape_xml_text alone drops such
 * characters. The record tests rely on order, because ids and indexes come from the position at
 * which an entry was first added.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheet/xlsx/writers/package_record.h"
#include "sheet/xlsx/writers/styles_writer.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {
namespace {

// One input and the result of three functions, each run on the input itself and not on another's
// output. That is why `under` still holds bare markup characters.
struct EscapeCase {
  std::string in;
  std::string text;    // escape_xml_text
  std::string attr;    // escape_xml_attr
  std::string under;   // encode_underscore_escapes
};

TEST(XmlText, EscapesByCharacter) {
  // Tabs and line feeds are escaped only in attributes, where a parser would turn them into
  // spaces; a carriage return is escaped in both, as it would be read as a line feed. Invalid
  // UTF-8 is replaced byte by byte, so the three bytes of an encoded surrogate give three
  // replacement characters.
  const EscapeCase cases[] = {
      {"a<b & \"c\"", "a&lt;b &amp; \"c\"", "a&lt;b &amp; &quot;c&quot;", "a<b & \"c\""},
      {"t\tl\nr\r'", "t\tl\nr&#13;'", "t&#9;l&#10;r&#13;'", "t\tl\nr\r'"},
      {"x\x01y", "xy", "xy", "x_x0001_y"},
      {"\xC2\x85", "\xC2\x85", "\xC2\x85", "_x0085_"},
      {"\xEF\xBF\xBE", "", "", "_xFFFE_"},
      {"_x12G4_", "_x12G4_", "_x12G4_", "_x12G4_"},
      {"_x0041_", "_x0041_", "_x0041_", "_x005F_x0041_"},
      // A literal "_x0041" before a character written as an escape would
      // otherwise read back as "A".
      {"_x0041\x01_", "_x0041_", "_x0041_", "_x005F_x0041_x0001__"},
      {"_x0041\xC2\x85", "_x0041\xC2\x85", "_x0041\xC2\x85", "_x005F_x0041_x0085_"},
      {"_x0041\t", "_x0041\t", "_x0041&#9;", "_x0041\t"},
      {"a_b", "a_b", "a_b", "a_b"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      // Bytes that are not UTF-8 never reach a part as they are.
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b", "a\xEF\xBF\xBD" "b", "a\xEF\xBF\xBD" "b"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(escape_xml_text(c.in), c.text);
    EXPECT_EQ(escape_xml_attr(c.in), c.attr);
    EXPECT_EQ(encode_underscore_escapes(c.in), c.under);
  }
}

// Whatever a text holds, the reader's decoding gives it back.
TEST(XmlText, UnderscoreEscapesReadBackUnchanged) {
  // Complete escapes, unfinished ones and near misses such as a capital X or a digit that is not
  // hex, several of them next to a control character whose own escape could complete the pattern.
  const std::string_view texts[] = {"_x0041_",     "_x0041\x01_", "_x0041\x01", "__x0041\x02_x0042_", "_x00",
                                    "_x12345_",    "_xD800_",      "\x01\x02",  "a_x005F_b",            "_x0041\x7F",
                                    "_X0041\x01_", "_x004G\x01_", "_",          "_x0041"};
  for (const std::string_view t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(decode_underscore_escapes(encode_underscore_escapes(t)), t);
  }
}

TEST(XmlText, StringItemKeepsSpaceWhereItMatters) {
  // Space at either end or a line break calls for xml:space, while a space between words does not.
  // The last two cases show the underscore escapes applied inside the element.
  const std::pair<std::string, std::string> cases[] = {
      {" lead", "<t xml:space=\"preserve\"> lead</t>"},
      {"trail ", "<t xml:space=\"preserve\">trail </t>"},
      {"two\nlines", "<t xml:space=\"preserve\">two\nlines</t>"},
      {"plain text", "<t>plain text</t>"},
      {"x<y", "<t>x&lt;y</t>"},
      {"", "<t></t>"},
      {"\x01", "<t>_x0001_</t>"},
      {"_x0041_", "<t>_x005F_x0041_</t>"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(xml_t_element(in), want) << in;
}

TEST(XmlText, NumbersInTheirShortestForm) {
  // Exponents start at 1E16 upwards and 1E-5 downwards. From 1e15 up to there a whole number gets
  // ".0", while 999999999999999 does not. Negative zero, NaN and infinity are all written as 0.
  const std::pair<double, std::string> cases[] = {
      {1, "1"},
      {-0.5, "-0.5"},
      {1e15, "1000000000000000.0"},
      {999999999999999, "999999999999999"},
      {2e15, "2000000000000000.0"},
      {1e16, "1E16"},
      {-2.5e20, "-2.5E20"},
      {0.00001, "1E-5"},
      {1.5e-5, "1.5E-5"},
      {0.0001, "0.0001"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1234.5, "1234.5"},
      {-0.0, "0"},
      {std::nan(""), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {123456789012345.6, "123456789012345.6"},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(xml_number_text(v), want) << want;
}

TEST(PackageRecord, RelationshipIdsAndTypes) {
  RelationshipList a;
  add_relationship(a, "worksheet", "worksheets/sheet1.xml");
  add_relationship(a, "styles", "styles.xml");
  EXPECT_EQ(add_relationship(a, "theme", "theme/theme1.xml"), "rId3");
  // Ids are numbered within each list, so this one starts again at rId1.
  RelationshipList b;
  EXPECT_EQ(add_relationship(b, "officeDocument", "xl/workbook.xml"), "rId1");
  add_relationship(b, "core-properties", "docProps/core.xml");
  add_external_relationship(b, "hyperlink", "http://x.test/?a=1&b=2");
  const std::string xml = write_relationships_xml(b);
  EXPECT_NE(xml.find("<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"),
            std::string::npos);
  EXPECT_NE(xml.find("Target=\"http://x.test/?a=1&amp;b=2\" TargetMode=\"External\"/>"), std::string::npos);
  // rfind with position 0 can match only at the very start, so this checks that the part begins
  // with the header.
  EXPECT_EQ(xml.rfind(kXmlPartHeader, 0), 0u);
  EXPECT_EQ(relationship_type_uri("vbaProject"), "http://schemas.microsoft.com/office/2006/relationships/vbaProject");
}

TEST(PackageRecord, ContentTypesSortedDefaultsAndOverridesInOrder) {
  XlsxPackage p;
  p.add_default_type("xml", "application/xml");
  p.add_default_type("rels", "application/vnd.openxmlformats-package.relationships+xml");
  p.add_default_type("png", "image/png");
  // A second type for the same extension is ignored: the first one stays, as the search for
  // image/other confirms.
  p.add_default_type("png", "image/other");
  p.add_part("xl/workbook.xml", "wb", "<x/>");
  // A part without a content type gets no Override entry and relies on the default for its
  // extension, here "rels".
  p.add_part("xl/_rels/workbook.xml.rels", std::nullopt, "<r/>");
  const std::string xml = write_content_types_xml(p);
  const auto png = xml.find("Extension=\"png\" ContentType=\"image/png\"");
  const auto rels = xml.find("Extension=\"rels\"");
  const auto x = xml.find("Extension=\"xml\"");
  ASSERT_NE(png, std::string::npos);
  // The defaults come out sorted by extension, although they were added as xml, rels, png.
  EXPECT_LT(png, rels);
  EXPECT_LT(rels, x);
  EXPECT_EQ(xml.find("image/other"), std::string::npos);
  EXPECT_NE(xml.find("<Override PartName=\"/xl/workbook.xml\" ContentType=\"wb\"/>"), std::string::npos);
  EXPECT_EQ(xml.find("workbook.xml.rels\" ContentType"), std::string::npos);
  EXPECT_EQ(p.parts.size(), 2u);
}

TEST(PackageRecord, SharedStringsCountEveryUse) {
  XlsxPackage p;
  EXPECT_EQ(intern_shared_string(p, "a"), 0u);
  EXPECT_EQ(intern_shared_string(p, "b"), 1u);
  EXPECT_EQ(intern_shared_string(p, "a"), 0u);
  // The count covers each use and the list only distinct strings: "a", "b", "a" give 3 uses and 2
  // strings.
  EXPECT_EQ(p.shared_strings.count, 3u);
  EXPECT_EQ(p.shared_strings.strings.size(), 2u);
}

TEST(StylesWriter, ColourAttributesAndDifferentialFormats) {
  EXPECT_EQ(write_color_attributes(Color::automatic()), "auto=\"1\"");
  EXPECT_EQ(write_color_attributes(Color::from_rgb(0x00376092)), "rgb=\"FF376092\"");
  EXPECT_EQ(write_color_attributes(Color::from_theme(4)), "theme=\"4\"");
  // The tint is given in thousandths, so -250 is written as -0.25.
  EXPECT_EQ(write_color_attributes(Color::from_theme(1, -250)), "theme=\"1\" tint=\"-0.25\"");
  std::vector<Style> dxfs;
  Style bold;
  bold.font.bold = true;
  Style plain;
  EXPECT_EQ(intern_dxf(dxfs, bold), 0u);
  // A style with nothing set is still stored and takes an index. Asking for the bold one again
  // returns its first index and adds nothing.
  EXPECT_EQ(intern_dxf(dxfs, plain), 1u);
  EXPECT_EQ(intern_dxf(dxfs, bold), 0u);
  EXPECT_EQ(dxfs.size(), 2u);
}

}  // namespace
}  // namespace tavix
