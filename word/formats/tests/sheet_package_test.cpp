// The package layer under the XLSX and ODS table readers: exact part
// names, the part and package budgets, the event walk's depth limit and
// text pieces, and the attribute rules.
#include <gtest/gtest.h>

#include "word/formats/sheet_table/detail/spreadsheet_package.h"
#include "word/formats/tests/sheet_table_fixture.h"

namespace tavix::formats::sheets {
namespace {

using sheet_test::zip_of;

TEST(SpreadsheetPackage, PartsAreFoundByExactNameAndMissingOnesSaySo) {
  // The second part differs from the name asked for below in one capital letter, which is enough
  // to make it missing.
  const std::string zip = zip_of({{"content.xml", "<a/>"}, {"Xl/Other.xml", "b"}});
  auto package = open_spreadsheet_package(zip);
  ASSERT_TRUE(package) << package.error();
  EXPECT_EQ(read_package_part(*package, "content.xml"), "<a/>");
  EXPECT_EQ(read_package_part(*package, "xl/other.xml"), std::unexpected(std::string("xl/other.xml is missing")));
  EXPECT_EQ(read_package_part(*package, "styles.xml"), std::unexpected(std::string("styles.xml is missing")));
  // Text that is no ZIP archive already fails on opening, before a part is asked for.
  auto refused = open_spreadsheet_package("a;b\n1;2\n");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("not a valid spreadsheet package (")) << refused.error();
}

TEST(SpreadsheetPackage, ZipBombsAndTheBudgetAreRefused) {
  // 100,000,000 zeros deflate to about 100 KB: refused by the declared size.
  const std::string huge(100'000'000, '\0');
  // Small enough to be read by itself at 52,428,800 bytes, but repeated reads add up. Three come
  // to 157,286,400 and pass; a fourth would make 209,715,200 and is refused with the same message
  // as an oversized part.
  const std::string medium(50u << 20, ' ');
  const std::string zip = zip_of({{"huge.xml", huge}, {"medium.xml", medium}});
  auto package = open_spreadsheet_package(zip);
  ASSERT_TRUE(package) << package.error();
  EXPECT_EQ(read_package_part(*package, "huge.xml"), std::unexpected(std::string("huge.xml is too large")));
  EXPECT_EQ(package->bytes_read, 0u);  // refused before anything was inflated
  for (int i = 0; i < 3; ++i) {
    auto part = read_package_part(*package, "medium.xml");
    ASSERT_TRUE(part) << i;
    EXPECT_EQ(part->size(), medium.size());
  }
  EXPECT_EQ(read_package_part(*package, "medium.xml"), std::unexpected(std::string("medium.xml is too large")));
}

struct Event {
  XmlEventKind kind;
  std::string text;
  friend bool operator==(const Event&, const Event&) = default;
};

// Collects the walk as a flat list. Strings are copied out of the event so that they can be
// compared once the walk has ended.
std::vector<Event> events_of(std::string_view xml) {
  std::vector<Event> out;
  walk_xml(xml, [&](const XmlEvent& e) {
    out.push_back({e.kind, std::string(e.kind == XmlEventKind::Text ? e.text : e.name)});
  });
  return out;
}

TEST(SpreadsheetPackage, TheWalkHidesWhatLiesDeeperThan256Levels) {
  std::string xml;
  for (int i = 1; i <= 300; ++i) xml += "<x:e" + std::to_string(i) + ">";
  xml += "<deep/>";
  // The <after/> element follows the end of e200 and so lies at level 200. It is seen only if the
  // walk counts the hidden levels back down correctly on the way out.
  for (int i = 300; i >= 1; --i) xml += "</x:e" + std::to_string(i) + ">" + (i == 200 ? "<after/>" : "");
  const auto events = events_of(xml);
  std::size_t starts = 0;
  bool after = false, deep = false, e256 = false, e257 = false;
  for (const Event& e : events) {
    if (e.kind == XmlEventKind::Start) ++starts;
    after = after || e.text == "after";
    deep = deep || e.text == "deep";
    e256 = e256 || e.text == "e256";
    e257 = e257 || e.text == "e257";
  }
  EXPECT_EQ(starts, 257u);  // e1..e256 and after
  EXPECT_TRUE(after);
  EXPECT_TRUE(e256);
  EXPECT_FALSE(e257);
  EXPECT_FALSE(deep);
  // The end events carry local names.
  EXPECT_EQ(events.back(), (Event{XmlEventKind::End, "e1"}));
}

TEST(SpreadsheetPackage, TextArrivesInPiecesAndMalformedXmlEndsTheWalk) {
  const auto events = events_of("<p>x &#65; &nbsp; y</p>");
  // A reference splits the text, so a caller has to join the pieces. &nbsp; isn't one of the five
  // entities XML defines and arrives as an empty piece.
  const std::vector<Event> want{{XmlEventKind::Start, "p"}, {XmlEventKind::Text, "x "},  {XmlEventKind::Text, "A"},
                                {XmlEventKind::Text, " "},  {XmlEventKind::Text, ""},    {XmlEventKind::Text, " y"},
                                {XmlEventKind::End, "p"}};
  EXPECT_EQ(events, want);
  const auto broken = events_of("<a><b>t</b><c attr=\"x></a>");
  ASSERT_GE(broken.size(), 4u);
  // What came before the unclosed quote has been delivered by then: the starts of a and b, the
  // text, and the end of b at index 3.
  EXPECT_EQ(broken[3], (Event{XmlEventKind::End, "b"}));
  for (const Event& e : broken) EXPECT_NE(e.text, "c");
}

TEST(SpreadsheetPackage, AttributesAndTheirValues) {
  std::string tag = "<e";
  // These 70 attributes push r:id and Id beyond the 64 that are searched, with a64 as the last one
  // found.
  for (int i = 1; i <= 70; ++i) tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  tag += " r:id=\"rId7\" Id=\"upper\"/>";
  std::optional<std::string> a64, a65, id;
  walk_xml(tag, [&](const XmlEvent& e) {
    if (e.kind != XmlEventKind::Start) return;
    if (auto v = xml_attribute(e.element, "a64")) a64 = std::string(*v);
    if (auto v = xml_attribute(e.element, "a65")) a65 = std::string(*v);
    if (auto v = xml_attribute(e.element, "id")) id = std::string(*v);
  });
  EXPECT_EQ(a64, "64");
  EXPECT_EQ(a65, std::nullopt);
  EXPECT_EQ(id, std::nullopt);  // past the first 64, and "Id" is not "id"

  walk_xml("<e r:id=\"rId7\" v=\"a&amp;b\"/>", [&](const XmlEvent& e) {
    if (e.kind != XmlEventKind::Start) return;
    // Within the limit, the prefix is ignored in the name and entities in the value are decoded.
    EXPECT_EQ(xml_attribute(e.element, "id"), "rId7");
    EXPECT_EQ(xml_attribute(e.element, "v"), "a&b");
  });
  EXPECT_EQ(attribute_u32(" 12 "), 12u);
  EXPECT_EQ(attribute_u32("+7"), 7u);
  // 4294967296 is 2^32, one more than 32 bits hold, so it gives no value instead of wrapping to 0.
  // The wider attribute_usize() accepts it.
  for (const char* bad : {"1.5", "-3", "", "+", "4294967296"}) EXPECT_EQ(attribute_u32(bad), std::nullopt) << bad;
  EXPECT_EQ(attribute_usize("4294967296"), 4294967296u);
  EXPECT_TRUE(attribute_bool("TRUE"));
  EXPECT_TRUE(attribute_bool("1"));
  EXPECT_FALSE(attribute_bool("yes"));
  // Capitals are accepted in a boolean but spaces aren't trimmed, unlike in the numbers above.
  EXPECT_FALSE(attribute_bool(" true"));
}

}  // namespace
}  // namespace tavix::formats::sheets
