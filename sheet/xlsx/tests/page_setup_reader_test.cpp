/*
 * Feeds fragments of worksheet XML to the reader through WorksheetFixture and compares the print
 * settings that end up in f.sheet.print. Scales, margins and page counts out of range are pulled
 * to the nearest bound, while breaks out of range are dropped. Two tests read twice into the same
 * sheet to show that a later element replaces what an earlier one set.
 */
#include "sheet/xlsx/detail/page_setup_reader.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"

namespace tavix {
namespace {

using test::WorksheetFixture;

TEST(PageSetupReader, OptionsAndMargins) {
  WorksheetFixture f;
  f.read(R"(<printOptions gridLines="1" headings="true" horizontalCentered="1"/>
            <pageMargins left="0.25" right="99" top="-1" bottom="x" footer="0.5"/>)");
  EXPECT_TRUE(f.sheet.print.gridlines);
  EXPECT_TRUE(f.sheet.print.headings);
  EXPECT_TRUE(f.sheet.print.center_h);
  EXPECT_FALSE(f.sheet.print.center_v);
  // The order is left, right, top, bottom, header, footer. 99 is cut to 50 and -1 raised to 0,
  // while the unreadable bottom and the absent header take the defaults 0.75 and 0.3.
  const std::array<float, 6> want{0.25f, 50.0f, 0.0f, 0.75f, 0.3f, 0.5f};
  EXPECT_EQ(f.sheet.print.margins, want);
  // A second element without gridLines switches them off again instead of keeping the earlier
  // value.
  f.read(R"(<printOptions headings="1"/>)");
  EXPECT_FALSE(f.sheet.print.gridlines);
}

TEST(PageSetupReader, PageSetupValues) {
  struct Case {
    const char* xml;
    PageOrientation orientation;
    std::string paper;
    uint16_t scale;
    std::optional<std::pair<uint16_t, uint16_t>> fit_to;
  };
  // Scale is held between 10 and 400. The orientation is compared with case, so "Landscape" leaves
  // portrait. fit_to is set only when fitToPage is on: an absent side counts as 1, 0 is kept and
  // 99999 is cut to 32767.
  const Case cases[] = {
      {R"(<pageSetup orientation="landscape" paperSize="9" scale="5"/>)", PageOrientation::Landscape, "A4", 10,
       std::nullopt},
      {R"(<pageSetup orientation="Landscape" paperSize="2" scale="900"/>)", PageOrientation::Portrait, "Letter", 400,
       std::nullopt},
      {R"(<pageSetup paperSize="20"/>)", PageOrientation::Portrait, "Envelope #10", 100, std::nullopt},
      {R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><pageSetup/>)", PageOrientation::Portrait, "Letter", 100,
       std::pair<uint16_t, uint16_t>{1, 1}},
      {R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><pageSetup fitToWidth="0" fitToHeight="99999"/>)",
       PageOrientation::Portrait, "Letter", 100, std::pair<uint16_t, uint16_t>{0, 32767}},
      // A sheetPr written after the pageSetup still counts.
      {R"(<pageSetup fitToWidth="2"/><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)", PageOrientation::Portrait,
       "Letter", 100, std::pair<uint16_t, uint16_t>{2, 1}},
      {R"(<pageSetup fitToWidth="2"/><sheetPr><pageSetUpPr fitToPage="0"/></sheetPr>)", PageOrientation::Portrait,
       "Letter", 100, std::nullopt},
      {R"(<sheetPr><pageSetUpPr fitToPage="0"/></sheetPr><pageSetup fitToWidth="2"/>)", PageOrientation::Portrait,
       "Letter", 100, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    WorksheetFixture f;
    f.read(c.xml);
    EXPECT_EQ(f.sheet.print.orientation, c.orientation);
    EXPECT_EQ(f.sheet.print.paper, c.paper);
    EXPECT_EQ(f.sheet.print.scale, c.scale);
    EXPECT_EQ(f.sheet.print.fit_to, c.fit_to);
  }
}

TEST(PageSetupReader, HeadersAndFooters) {
  WorksheetFixture f;
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += "é";
  f.read(R"(<headerFooter differentFirst="1" scaleWithDoc="0"><oddHeader>&amp;CPage</oddHeader><oddFooter>)" +
         long_text + R"(</oddFooter><evenFooter>e</evenFooter></headerFooter>)");
  EXPECT_EQ(f.sheet.print.header, "&CPage");
  // The limit counts characters, not bytes: 255 of the 300 two-byte letters remain, which is 510
  // bytes.
  EXPECT_EQ(f.sheet.print.footer, long_text.substr(0, 255 * 2));
  EXPECT_EQ(f.sheet.print.even_footer, "e");
  EXPECT_EQ(f.sheet.print.first_header, "");
  EXPECT_TRUE(f.sheet.print.different_first);
  EXPECT_FALSE(f.sheet.print.different_odd_even);
  EXPECT_FALSE(f.sheet.print.hf_scale_with_doc);
  EXPECT_TRUE(f.sheet.print.hf_align_with_margins);
  // A later element sets the texts it lacks to empty.
  f.read(R"(<headerFooter/>)");
  EXPECT_EQ(f.sheet.print.header, "");
  EXPECT_TRUE(f.sheet.print.hf_scale_with_doc);
}

TEST(PageSetupReader, Breaks) {
  WorksheetFixture f;
  f.read(R"(<rowBreaks><brk id="0"/><brk id="1"/><brk id="1048575"/><brk id="1048576"/><brk id=" +7 "/><brk/></rowBreaks>
            <colBreaks><brk id="9"/><brk id="3"/><brk id="9"/><brk id="16384"/><brk id="-7"/><brk id="7.0"/></colBreaks>)");
  // Id 0 is dropped and 1048575 is the last one kept. Spaces and a plus sign around 7 are
  // accepted, and a break without an id adds nothing.
  EXPECT_EQ(f.sheet.print.row_breaks, (std::vector<uint32_t>{1, 1048575, 7}));
  // File order and duplicates are kept; 16384, the negative id and the decimal form are dropped.
  EXPECT_EQ(f.sheet.print.col_breaks, (std::vector<uint32_t>{9, 3, 9}));
}

}  // namespace
}  // namespace tavix
