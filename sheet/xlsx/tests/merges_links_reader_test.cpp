/*
 * Runs worksheet elements for merges, hyperlinks, sheet protection, editable ranges and the
 * AutoFilter through WorksheetFixture and compares the sheet that results. Several tests call read
 * more than once on one fixture, because what a second element does to earlier state is part of
 * the behaviour: merges and hyperlinks accumulate, while protection and the filter are replaced.
 * Hyperlinks also depend on the relationship list, which has to be filled before the read that
 * resolves their ids.
 */
#include "sheet/xlsx/detail/merges_links_reader.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"

namespace tavix {
namespace {

using test::cell;
using test::range;
using test::WorksheetFixture;

TEST(MergesLinksReader, Merges) {
  WorksheetFixture f;
  // The single cell C3, the invalid Z0 and the entry without ref are dropped. The repeated A1:B2
  // is kept twice, and a second mergeCells element adds to the first.
  f.read(R"(<mergeCells><mergeCell ref="A1:B2"/><mergeCell ref="C3"/><mergeCell ref="A1:B2"/><mergeCell ref="Z0"/>
            <mergeCell/></mergeCells><mergeCells><mergeCell ref="D1:D4"/></mergeCells>)");
  EXPECT_EQ(f.sheet.merges, (std::vector<RangeRef>{range("A1:B2"), range("A1:B2"), range("D1:D4")}));
}

TEST(MergesLinksReader, HyperlinkTargets) {
  struct Case {
    const char* xml;
    std::optional<Hyperlink> want;
  };
  // A resolved relationship supplies the address, and a location is joined to it after a "#".
  // Without one the location stands alone, stripped of all its leading "#" signs, and the link is
  // marked as internal. An id that doesn't resolve falls back to the location; if that is missing
  // too, or there is no ref, no link is made.
  const Case cases[] = {
      {R"(<hyperlink ref="A1" r:id="rId1" location="Sheet2!A1"/>)",
       Hyperlink{"https://example.com/#Sheet2!A1", std::nullopt, true}},
      {R"(<hyperlink ref="A1" r:id="rId1" tooltip="Go"/>)", Hyperlink{"https://example.com/", "Go", true}},
      {R"(<hyperlink ref="A1" location="##Sheet2!A1"/>)", Hyperlink{"Sheet2!A1", std::nullopt, false}},
      {R"(<hyperlink ref="A1" location=""/>)", std::nullopt},
      {R"(<hyperlink ref="A1" r:id="rId9"/>)", std::nullopt},
      {R"(<hyperlink ref="A1" r:id="rId9" location="B2"/>)", Hyperlink{"B2", std::nullopt, false}},
      {R"(<hyperlink location="B2"/>)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    WorksheetFixture f;
    f.relationships.push_back({"rId1", "hyperlink", "https://example.com/", true});
    f.read(std::string("<hyperlinks>") + c.xml + "</hyperlinks>");
    if (c.want) {
      ASSERT_EQ(f.sheet.hyperlinks.size(), 1u);
      EXPECT_EQ(f.sheet.hyperlinks.at(cell("A1")), *c.want);
    } else {
      EXPECT_TRUE(f.sheet.hyperlinks.empty());
    }
  }
}

TEST(MergesLinksReader, HyperlinkRangesFillEveryCell) {
  WorksheetFixture f;
  f.read(R"(<hyperlinks><hyperlink ref="A1:C2" location="X"/><hyperlink ref="B2" location="Y"/></hyperlinks>)");
  // A1:C2 covers 3 by 2 cells. The later link on B2 replaces the earlier one there, so the count
  // stays at 6.
  ASSERT_EQ(f.sheet.hyperlinks.size(), 6u);
  EXPECT_EQ(f.sheet.hyperlinks.at(cell("C1")).target, "X");
  EXPECT_EQ(f.sheet.hyperlinks.at(cell("B2")).target, "Y");
}

TEST(MergesLinksReader, HyperlinkCapCoversTheWholeWorksheet) {
  WorksheetFixture f;
  f.read(R"(<hyperlinks><hyperlink ref="A1:A20000" location="X"/><hyperlink ref="B1" location="Y"/></hyperlinks>)");
  // Column A alone asks for 20,000 cells, so A1 to A10000 use up the whole allowance and nothing
  // is left for B1 in the next element.
  EXPECT_EQ(f.sheet.hyperlinks.size(), 10'000u);
  EXPECT_TRUE(f.sheet.hyperlinks.contains(cell("A10000")));
  EXPECT_FALSE(f.sheet.hyperlinks.contains(cell("B1")));
  EXPECT_EQ(f.context.notices, (Notices{"sheet \"S\": hyperlinks past the first 10000 cells were dropped"}));

  // More hyperlinks elements do not add up past the cap, and a range over
  // the whole sheet costs no more than the cap.
  f.read(R"(<hyperlinks><hyperlink ref="A1:XFD1048576" location="Z"/></hyperlinks>)");
  EXPECT_EQ(f.sheet.hyperlinks.size(), 10'000u);
  // The second read overruns the cap as well, yet the notice from the first is not repeated.
  EXPECT_EQ(f.context.notices.size(), 1u);
}

TEST(MergesLinksReader, SheetProtection) {
  WorksheetFixture f;
  f.read(R"(<sheetProtection password="CC1A"/>)");
  // A password alone doesn't protect the sheet; protection exists when the sheet attribute is on.
  EXPECT_FALSE(f.sheet.protection);
  f.read(R"(<sheetProtection sheet="0"/>)");
  EXPECT_FALSE(f.sheet.protection);

  f.read(R"(<sheetProtection sheet="1"/>)");
  ASSERT_TRUE(f.sheet.protection);
  EXPECT_EQ(*f.sheet.protection, SheetProtection{});
  EXPECT_FALSE(f.sheet.protection->password);

  f.read(R"(<sheetProtection sheet="1" password="CC1A" selectLockedCells="1" formatCells="0" formatRows="1"
             insertRows="0" deleteColumns="0" sort="0" autoFilter="0" objects="1"/>)");
  // The file's flags say what is locked, the model's fields what is allowed, so each value is
  // inverted: selectLockedCells="1" becomes select_locked = false and formatCells="0" becomes
  // format_cells = true. formatRows and objects are "1" in the file and leave the defaults as they
  // are.
  SheetProtection want;
  want.password = PasswordHash::legacy(0xCC1A);
  want.select_locked = false;
  want.format_cells = true;
  want.insert_rows = true;
  want.delete_columns = true;
  want.sort = true;
  want.autofilter = true;
  EXPECT_EQ(*f.sheet.protection, want);
  EXPECT_TRUE(f.context.notices.empty());
}

TEST(MergesLinksReader, ProtectedRanges) {
  WorksheetFixture f;
  // One sqref may list several ranges separated by spaces. Entries with a missing or unreadable
  // sqref are dropped, while a missing name just leaves the title empty.
  f.read(R"(<protectedRanges><protectedRange sqref="A1:B2 C5" name="Area" securityDescriptor="O:WD"/>
            <protectedRange name="none"/><protectedRange sqref="bad words" name="b"/>
            <protectedRange sqref="D1" algorithmName="SHA-512" hashValue="aGFzaA==" saltValue="c2FsdA==" spinCount="100000"/>
            </protectedRanges>)");
  ASSERT_EQ(f.sheet.edit_ranges.size(), 2u);
  EXPECT_EQ(f.sheet.edit_ranges[0].title, "Area");
  EXPECT_EQ(f.sheet.edit_ranges[0].ranges, (std::vector<RangeRef>{range("A1:B2"), range("C5")}));
  EXPECT_EQ(f.sheet.edit_ranges[0].security_descriptor, "O:WD");
  EXPECT_FALSE(f.sheet.edit_ranges[0].password);
  EXPECT_EQ(f.sheet.edit_ranges[1].title, "");
  EXPECT_EQ(f.sheet.edit_ranges[1].password,
            PasswordHash::iterated({"SHA-512", "aGFzaA==", "c2FsdA==", 100000}));
}

TEST(MergesLinksReader, AutoFilterReplacedAndCleared) {
  WorksheetFixture f;
  f.read(R"(<autoFilter ref="A1:D20"/>)");
  ASSERT_TRUE(f.sheet.autofilter);
  EXPECT_EQ(f.sheet.autofilter->range, range("A1:D20"));
  // An unreadable range clears the filter read before it instead of leaving the old one in place.
  f.read(R"(<autoFilter ref="nowhere"/>)");
  EXPECT_FALSE(f.sheet.autofilter);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST(MergesLinksReader, RelationshipLookupsStayLinear) {
  // 20,000 relationships and 20,000 hyperlinks naming ids that do not
  // exist: scanning the list for each would take 400 million comparisons.
  test::WorksheetFixture f;
  for (int i = 0; i < 20'000; ++i) {
    f.relationships.push_back({"rId" + std::to_string(i), "hyperlink", "https://example.com/" + std::to_string(i), true});
  }
  // This repeats an id that is already in the list. The first entry has to win, so a lookup table
  // must not let later duplicates overwrite earlier ones.
  f.relationships.push_back({"rId7", "hyperlink", "https://second.example.com/", true});
  std::string xml = "<hyperlinks>";
  for (int i = 0; i < 20'000; ++i) xml += R"(<hyperlink ref="A1" r:id="missing"/>)";
  xml += R"(<hyperlink ref="B1" r:id="rId7"/><hyperlink ref="B2" r:id="rId19999"/></hyperlinks>)";
  f.read(xml);
  // The 20,000 links on A1 name an unknown id and have no location, so they leave no entry.
  ASSERT_EQ(f.sheet.hyperlinks.size(), 2u);
  EXPECT_EQ(f.sheet.hyperlinks.at(test::cell("B1")).target, "https://example.com/7");
  EXPECT_EQ(f.sheet.hyperlinks.at(test::cell("B2")).target, "https://example.com/19999");
}

}  // namespace
}  // namespace tavix
