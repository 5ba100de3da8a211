/*
 * Checks the worksheet elements written after the sheet data: merges, hyperlinks, print settings,
 * sparklines and the order they all take. A test fills a sheet, has the worksheet written and
 * searches the XML for the expected piece. Where links to other parts matter, it calls
 * `write_worksheet_xml` itself, because the result then also holds the relationships. Many
 * expected pieces run up to `</worksheet>` or span neighbouring elements, which also proves that
 * nothing else was written in between.
 */
#include <gtest/gtest.h>

#include "sheet/xlsx/writers/worksheet_elements_writer.h"
#include "worksheet_writer_fixture.h"

namespace tavix {
namespace {

using test::WorksheetWriterTest;

bool has(const std::string& xml, std::string_view piece) { return xml.find(piece) != std::string::npos; }

TEST_F(WorksheetWriterTest, MergesOfOneCellAreLeftOut) {
  // The count covers the merges written, not those stored: C3 alone is no merge, so two stored
  // ranges give a count of 1.
  sheet().merges = {RangeRef::from_corners(0, 0, 1, 1), RangeRef::from_corners(2, 2, 2, 2)};
  EXPECT_TRUE(has(write(), "<mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/></mergeCells>"));
  sheet().merges = {RangeRef::from_corners(2, 2, 2, 2)};
  // When no merge is left, the container goes too; the search text matches both `mergeCells` and
  // `mergeCell`.
  EXPECT_FALSE(has(write(), "mergeCell"));
}

TEST_F(WorksheetWriterTest, Hyperlinks) {
  struct Case {
    const char* what;
    Hyperlink link;
    std::string element;  // empty: nothing written
    // Empty when the link must not add a relationship, as for a place inside the workbook.
    std::string rel_target;
  };
  // A known scheme, a share path or the external flag makes a link external, and letter case in
  // the scheme doesn't matter. External targets are split at the hash: the front goes to the
  // relationship and the rest to `location`, which is written even when empty. Anything else is a
  // place in the workbook, stripped of outer spaces and leading hashes and repeated as `display`.
  // A bare "mailto" lacks its colon and so counts as a place.
  const Case cases[] = {
      {"address with place", {"https://example.com/a#top", std::nullopt, false},
       "<hyperlink ref=\"A1\" r:id=\"rId1\" location=\"top\"/>", "https://example.com/a"},
      {"address ending in #", {"https://example.com/#", std::nullopt, false},
       "<hyperlink ref=\"A1\" r:id=\"rId1\" location=\"\"/>", "https://example.com/"},
      {"place in the workbook", {"#Sheet2!A1", std::nullopt, false},
       "<hyperlink ref=\"A1\" location=\"Sheet2!A1\" display=\"Sheet2!A1\"/>", ""},
      {"two hashes", {"##Sheet2!A1", std::nullopt, false},
       "<hyperlink ref=\"A1\" location=\"Sheet2!A1\" display=\"Sheet2!A1\"/>", ""},
      {"mail, upper case", {"MAILTO:x", std::nullopt, false}, "<hyperlink ref=\"A1\" r:id=\"rId1\"/>", "MAILTO:x"},
      {"mailto without colon", {"mailto", std::nullopt, false},
       "<hyperlink ref=\"A1\" location=\"mailto\" display=\"mailto\"/>", ""},
      {"share", {"\\\\server\\share", std::nullopt, false}, "<hyperlink ref=\"A1\" r:id=\"rId1\"/>",
       "\\\\server\\share"},
      {"file", {"File:///tmp/x", std::nullopt, false}, "<hyperlink ref=\"A1\" r:id=\"rId1\"/>", "File:///tmp/x"},
      {"drive path", {"c:\\file.txt", std::nullopt, false},
       "<hyperlink ref=\"A1\" location=\"c:\\file.txt\" display=\"c:\\file.txt\"/>", ""},
      {"drive path marked external", {"c:\\file.txt", std::nullopt, true}, "<hyperlink ref=\"A1\" r:id=\"rId1\"/>",
       "c:\\file.txt"},
      {"tooltip and padding", {"  #A1 ", "say \"hi\"", false},
       "<hyperlink ref=\"A1\" location=\"A1\" display=\"A1\" tooltip=\"say &quot;hi&quot;\"/>", ""},
      {"only spaces", {"   ", std::nullopt, false}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook wb;
    // A new workbook already has a sheet 0. Building workbook and package anew for each case keeps
    // links from one case out of the next.
    wb.sheet_mut(0)->hyperlinks[CellRef{0, 0}] = c.link;
    XlsxPackage pkg;
    const WorksheetXml ws = write_worksheet_xml(wb, 0, false, pkg);
    if (c.element.empty()) {
      EXPECT_FALSE(has(ws.xml, "hyperlink"));
    } else {
      EXPECT_TRUE(has(ws.xml, "<hyperlinks>" + c.element + "</hyperlinks>")) << ws.xml;
    }
    if (c.rel_target.empty()) {
      EXPECT_TRUE(ws.relationships.empty());
    } else {
      // This one is an assertion because the lines below index the first relationship and must not
      // run on an empty list.
      ASSERT_EQ(ws.relationships.size(), 1u);
      EXPECT_EQ(ws.relationships[0].target, c.rel_target);
      EXPECT_TRUE(ws.relationships[0].external);
      EXPECT_EQ(ws.relationships[0].rel_type, relationship_type_uri("hyperlink"));
    }
  }
}

TEST_F(WorksheetWriterTest, PrintSettings) {
  // Default print settings still write the page setup with its orientation, and nothing follows
  // it.
  EXPECT_TRUE(has(write(), "<pageSetup orientation=\"portrait\"/></worksheet>"));
  PrintSettings& p = sheet().print;
  // Padding and case of the paper name are ignored, which gives code 9 for A4.
  p.paper = " a4 ";
  p.scale = 80;
  // Fit to one page wide and any number tall: the 0 is written out as `fitToHeight`, and the scale
  // is written beside it rather than replaced.
  p.fit_to = {{1, 0}};
  p.orientation = PageOrientation::Landscape;
  p.gridlines = true;
  p.center_v = true;
  p.margins = {1, 1, 1, 1, 0.5f, 0.5f};
  p.header = "&P of &N";
  p.first_footer = "<x>";
  p.different_first = true;
  // A break at 0 would come before the first row and is dropped, so three stored breaks give a
  // count of 2. In the output, `max` is the last index across the break: 16383 for the columns
  // along a row break, 1048575 for the rows along a column break.
  p.row_breaks = {0, 10, 20};
  p.col_breaks = {3};
  const std::string xml = write();
  EXPECT_TRUE(has(xml,
                  "<printOptions verticalCentered=\"1\" gridLines=\"1\"/><pageMargins left=\"1\" right=\"1\" "
                  "top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/><pageSetup paperSize=\"9\" scale=\"80\" "
                  "fitToWidth=\"1\" fitToHeight=\"0\" orientation=\"landscape\"/><headerFooter "
                  "differentFirst=\"1\"><oddHeader>&amp;P of &amp;N</oddHeader><firstFooter>&lt;x&gt;</firstFooter>"
                  "</headerFooter><rowBreaks count=\"2\" manualBreakCount=\"2\"><brk id=\"10\" max=\"16383\" "
                  "man=\"1\"/><brk id=\"20\" max=\"16383\" man=\"1\"/></rowBreaks><colBreaks count=\"1\" "
                  "manualBreakCount=\"1\"><brk id=\"3\" max=\"1048575\" man=\"1\"/></colBreaks></worksheet>"))
      << xml;

  Workbook wb;
  // Turning off margin alignment is enough to write `headerFooter`, even with no header or footer
  // text in it.
  wb.sheet_mut(0)->print.hf_align_with_margins = false;
  // The scale may go up to 400, so 401 is left out instead of being cut down to the limit.
  wb.sheet_mut(0)->print.scale = 401;
  XlsxPackage pkg;
  const std::string only = write_worksheet_xml(wb, 0, false, pkg).xml;
  EXPECT_TRUE(has(only, "<pageSetup orientation=\"portrait\"/><headerFooter alignWithMargins=\"0\"></headerFooter>"));
}

TEST(PaperSize, NamesToCodes) {
  // Case is ignored, but the whole name has to match: "A4 Extra" gets no code although it starts
  // with A4. A name without a code gives an empty optional, never a fallback size.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"a4", 9},         {" Letter ", std::nullopt}, {"A4 Extra", std::nullopt}, {"LEGAL", 5},
      {"Envelope #10", 20}, {"envelope dl", 27},      {"", std::nullopt},         {"B5", 13},
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(paper_size_code(name), code);
  }
}

TEST_F(WorksheetWriterTest, SparklineGroups) {
  // The space in the name forces quotes once the sheet name is put in front of a range.
  sheet(0).name = "Q 1";
  // This range names no sheet, so it gets the sparkline's own: 'Q 1'!A2:D2. The next one already
  // names Data and stays as it is. Positions are row then column from 0, so {1, 4} is E2. Each
  // sparkline becomes a group of its own, as kind, colour and markers are set on the group.
  sheet().sparklines.push_back(Sparkline{{1, 4}, "A2:D2", SparklineKind::Line, Color::automatic(), false});
  sheet().sparklines.push_back(
      Sparkline{{2, 4}, "Data!A1:A9", SparklineKind::WinLoss, Color::from_rgb(0x112233), true});
  const std::string xml = write();
  EXPECT_TRUE(has(xml,
                  "<extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
                  "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:sparklineGroups "
                  "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"><x14:sparklineGroup "
                  "displayEmptyCellsAs=\"gap\"><x14:colorSeries rgb=\"FF376092\"/><x14:sparklines><x14:sparkline>"
                  "<xm:f>'Q 1'!A2:D2</xm:f><xm:sqref>E2</xm:sqref></x14:sparkline></x14:sparklines>"
                  "</x14:sparklineGroup><x14:sparklineGroup displayEmptyCellsAs=\"gap\" type=\"stacked\" "
                  "markers=\"1\"><x14:colorSeries rgb=\"FF112233\"/><x14:sparklines><x14:sparkline>"
                  "<xm:f>Data!A1:A9</xm:f><xm:sqref>E3</xm:sqref></x14:sparkline></x14:sparklines>"
                  "</x14:sparklineGroup></x14:sparklineGroups></ext></extLst></worksheet>"))
      << xml;
}

// The order of the elements around the sheet data, and the filter that a
// table overlapping the sheet's own filter takes over.
TEST_F(WorksheetWriterTest, ElementsFollowTheFileOrder) {
  Sheet& s = sheet();
  s.protection = SheetProtection{};
  s.edit_ranges.push_back(EditRange{"Edit", {RangeRef::from_corners(0, 0, 1, 1)}, std::nullopt, std::nullopt});
  // Rows 0 to 19 and columns 0 to 3 give A1:D20, the reference expected in the order list below.
  s.autofilter = AutoFilter{RangeRef::from_corners(0, 0, 19, 3), {}};
  s.merges = {RangeRef::from_corners(30, 0, 31, 1)};
  CondFormat cell_is;
  cell_is.ranges = {RangeRef::from_corners(0, 0, 9, 0)};
  cell_is.rule = cf::CellIs{CompareOp::Greater, "5", std::nullopt, Style{}};
  // Besides its ordinary conditional format, a data bar has an entry in the extension list, which
  // must come before the one for sparklines.
  CondFormat bar;
  bar.ranges = {RangeRef::from_corners(0, 1, 9, 1)};
  bar.rule = cf::DataBar{};
  s.cond_formats = {cell_is, bar};
  Validation v;
  v.ranges = {RangeRef::from_corners(0, 2, 9, 2)};
  s.validations = {v};
  s.hyperlinks[CellRef{0, 0}] = Hyperlink{"https://example.com", std::nullopt, false};
  s.print.gridlines = true;
  s.comments[CellRef{0, 0}] = Comment{"Ann", "x", {}, false, false, false, {}};
  Table t;
  t.name = "T";
  // The table lies in rows 41 to 43, well clear of the filter, so the sheet keeps its own
  // `autoFilter` in this first pass.
  t.range = RangeRef::from_corners(40, 0, 42, 1);
  t.header_row = true;
  s.tables = {t};
  s.sparklines.push_back(Sparkline{{0, 5}, "A1:D1", SparklineKind::Line, Color::automatic(), false});

  const WorksheetXml ws = write_worksheet_xml(workbook, 0, false, package);
  const char* order[] = {"</sheetData>",   "<sheetProtection", "<protectedRanges>", "<autoFilter ref=\"A1:D20\"",
                         "<mergeCells",    "<conditionalFormatting", "<dataValidations", "<hyperlinks>",
                         "<printOptions",  "<pageMargins",     "<pageSetup",        "<legacyDrawing",
                         "<tableParts",    "<extLst>",         "{78C0D931-6437-407d-A8A1-0F90B4350D7D}",
                         "{05C60535-1F16-4fd2-B633-F4F36F0B64E0}", "</extLst></worksheet>"};
  // Each search starts where the previous piece was found, so a piece that exists only earlier in
  // the text counts as missing. The assertion stops there, since later searches would start from a
  // wrong place.
  std::size_t at = 0;
  for (const char* piece : order) {
    SCOPED_TRACE(piece);
    const std::size_t found = ws.xml.find(piece, at);
    ASSERT_NE(found, std::string::npos) << ws.xml;
    at = found;
  }
  // Relationship order: hyperlinks, notes, VML, tables.
  ASSERT_EQ(ws.relationships.size(), 4u);
  EXPECT_TRUE(ws.relationships[0].external);
  EXPECT_EQ(ws.relationships[1].target, "../comments1.xml");
  EXPECT_EQ(ws.relationships[3].target, "../tables/table1.xml");

  // A table over part of the filter's range takes the filter over.
  sheet().tables[0].range = RangeRef::from_corners(4, 2, 8, 5);
  const std::string xml = write();
  EXPECT_EQ(xml.find("<autoFilter"), std::string::npos);
}

}  // namespace
}  // namespace tavix
