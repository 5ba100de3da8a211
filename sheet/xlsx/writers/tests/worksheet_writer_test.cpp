/*
 * Checks the XML the worksheet writer produces by comparing it with expected text, without reading
 * it back. Tests change the model through sheet() or a local Workbook, write the sheet and look
 * for the fragment the change should give. Since write() builds the sheet anew from the current
 * model, one test can call it several times while its settings add up. The fragments fix the order
 * of attributes and elements, so reordering the output fails here even if its meaning stays the
 * same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/text/tests/expect_results.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"
#include "sheet/xlsx/writers/worksheet_writer.h"
#include "worksheet_writer_fixture.h"

namespace tavix {
namespace {

using test::WorksheetWriterTest;

// Returns the text from `open` through the end of `close`, both included, or an empty string if
// either is missing. It only trims the XML shown in failure messages.
std::string between(const std::string& xml, std::string_view open, std::string_view close) {
  const auto a = xml.find(open);
  if (a == std::string::npos) return {};
  const auto b = xml.find(close, a);
  return b == std::string::npos ? std::string{} : xml.substr(a, b + close.size() - a);
}

TEST(ColumnWidth, PixelsToCharactersReadBackTheSame) {
  const auto f = [&](const auto& px) { return col_width_to_file(px); };
  // Negative and NaN widths give 0, and anything above 1790 pixels is held at the width for 1790.
  // A fraction is rounded to whole pixels first, so 63.6 gives the same result as 64.
  expect_results<float, double>(f, {
      {64, 9.140625},     {100, 14.28125},   {12, 1.7109375}, {6, 0.7890625},
      {0, 0},             {-5, 0},           {1790, 255.64453125}, {5000, 255.64453125},
      {std::numeric_limits<float>::quiet_NaN(), 0}, {63.6f, 9.140625},
  });
  // Every width a user can set reads back as the same pixel count.
  for (int px = 13; px <= 1790; ++px) {
    const double w = col_width_to_file(float(px));
    // Turns the file's width back into pixels. For 64 pixels w is 9.140625, so w * 256 is 2340;
    // adding 18 and dividing by 256 gives 9.2109375, times 7 is 64.48, and truncation leaves 64.
    const double back = std::trunc(((w * 256 + 18) / 256) * 7);
    ASSERT_EQ(back, px) << px;
  }
}

TEST_F(WorksheetWriterTest, EmptySheetHasTheFixedFrame) {
  const std::string xml = write();
  // Compares the whole part, so any element newly written for an untouched sheet fails here.
  EXPECT_EQ(xml,
            std::string(kXmlPartHeader) +
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"A1\" "
                "sqref=\"A1\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
                "<sheetData></sheetData><pageMargins left=\"0.699999988079071\" right=\"0.699999988079071\" "
                "top=\"0.75\" bottom=\"0.75\" header=\"0.30000001192092896\" footer=\"0.30000001192092896\"/>"
                "<pageSetup orientation=\"portrait\"/></worksheet>");
  // The workbook has one sheet, so index 5 is out of range: the XML is empty and the package gains
  // no parts. A package of its own keeps the second check apart from the write above.
  XlsxPackage other;
  EXPECT_TRUE(write_worksheet_xml(workbook, 5, false, other).xml.empty());
  EXPECT_TRUE(other.parts.empty());
}

TEST_F(WorksheetWriterTest, DimensionCoversCellsSpillsAndHeaders) {
  sheet().put_value(1, 1, Value::number(1));
  sheet().put_value(4, 3, Value::number(2));
  EXPECT_NE(write().find("<dimension ref=\"B2:D5\"/>"), std::string::npos);
  // A cell that has only a style counts too. Row 8 and column 5 are F9, which moves the corner
  // from D5 to F9.
  sheet().set_style_at(8, 5, add_bold_style());
  EXPECT_NE(write().find("<dimension ref=\"B2:F9\"/>"), std::string::npos);
  // A spilled result beyond the stored cells widens it too.
  sheet().spill_ranges[CellRef{4, 3}] = RangeRef::from_corners(4, 3, 11, 3);
  // The spilled value at D12 extends the last row to 12, while the last column stays F because of
  // the styled cell.
  sheet().spills.put(CellRef{11, 3}, Value::number(7));
  EXPECT_NE(write().find("<dimension ref=\"B2:F12\"/>"), std::string::npos);
}

TEST_F(WorksheetWriterTest, SheetViewAttributes) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as none of the lambdas below captures anything.
    void (*set)(Sheet&);
    bool active;
    std::string want;
  };
  // Settings at their defaults are left out of the element, and so are the zooms 5 and 500. With
  // two rows and three columns frozen, the pane's top left cell is never inside the frozen part: a
  // scroll to row 20, column 1 gives D21, taking the row from the scroll and the column from the
  // freeze.
  const Case cases[] = {
      {"defaults", [](Sheet&) {}, false, "<sheetView workbookViewId=\"0\"><selection activeCell=\"A1\" sqref=\"A1\"/>"},
      {"active", [](Sheet&) {}, true, "<sheetView tabSelected=\"1\" workbookViewId=\"0\">"},
      {"flags",
       [](Sheet& s) {
         s.show_gridlines = false;
         s.show_headings = false;
         s.show_formulas = true;
         s.show_zeros = false;
         s.right_to_left = true;
         s.view = SheetViewMode::PageBreakPreview;
       },
       false,
       "<sheetView showGridLines=\"0\" showRowColHeaders=\"0\" showFormulas=\"1\" showZeros=\"0\" rightToLeft=\"1\" "
       "view=\"pageBreakPreview\" workbookViewId=\"0\">"},
      {"zoom 150", [](Sheet& s) { s.zoom = 150; }, false,
       "<sheetView zoomScale=\"150\" zoomScaleNormal=\"150\" workbookViewId=\"0\">"},
      {"zoom 5", [](Sheet& s) { s.zoom = 5; }, false, "<sheetView workbookViewId=\"0\">"},
      {"zoom 500", [](Sheet& s) { s.zoom = 500; }, false, "<sheetView workbookViewId=\"0\">"},
      {"top left", [](Sheet& s) { s.view_top_left = {9, 2}; s.view_active = {10, 3}; }, false,
       "<sheetView topLeftCell=\"C10\" workbookViewId=\"0\"><selection activeCell=\"D11\" sqref=\"D11\"/>"},
      {"one frozen row", [](Sheet& s) { s.freeze = {{1, 0}}; s.view_top_left = {0, 0}; }, false,
       "<sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
       "state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"A1\" sqref=\"A1\"/>"},
      {"frozen rows and columns", [](Sheet& s) { s.freeze = {{2, 3}}; }, false,
       "<pane xSplit=\"3\" ySplit=\"2\" topLeftCell=\"D3\" activePane=\"bottomRight\" state=\"frozen\"/>"},
      {"frozen, scrolled further", [](Sheet& s) { s.freeze = {{2, 3}}; s.view_top_left = {20, 1}; }, false,
       "<sheetView workbookViewId=\"0\"><pane xSplit=\"3\" ySplit=\"2\" topLeftCell=\"D21\""},
      {"frozen columns only", [](Sheet& s) { s.freeze = {{0, 1}}; }, false,
       "<pane xSplit=\"1\" topLeftCell=\"B1\" activePane=\"topRight\" state=\"frozen\"/><selection pane=\"topRight\""},
      {"freeze of nothing", [](Sheet& s) { s.freeze = {{0, 0}}; }, false,
       "<sheetView workbookViewId=\"0\"><selection activeCell=\"A1\" sqref=\"A1\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new workbook, so settings cannot carry over from the one before.
    Workbook wb;
    c.set(*wb.sheet_mut(0));
    XlsxPackage pkg;
    const std::string xml = write_worksheet_xml(wb, 0, c.active, pkg).xml;
    EXPECT_NE(xml.find(c.want), std::string::npos) << between(xml, "<sheetViews>", "</sheetViews>");
  }
}

TEST_F(WorksheetWriterTest, SheetFormatAndProperties) {
  EXPECT_NE(write().find("<sheetFormatPr defaultRowHeight=\"15\"/>"), std::string::npos);
  sheet().default_row_height = 21;
  sheet().default_col_width = 100;
  sheet().rows[3].outline = 2;
  // Level 9 shows two behaviours: the sheet-wide outlineLevelRow repeats it as 9, while the row's
  // own outlineLevel is capped at 7.
  sheet().rows[4].outline = 9;
  sheet().cols[1].outline = 1;
  std::string xml = write();
  // 100 pixels become 14.28125 characters and 21 pixels become 15.75 points. The height is also
  // marked as custom because it differs from the default.
  EXPECT_NE(xml.find("<sheetFormatPr defaultColWidth=\"14.28125\" defaultRowHeight=\"15.75\" customHeight=\"1\" "
                     "outlineLevelRow=\"9\" outlineLevelCol=\"1\"/>"),
            std::string::npos)
      << xml;
  // The rows carry their own level, capped.
  EXPECT_NE(xml.find("<row r=\"4\" outlineLevel=\"2\"/><row r=\"5\" outlineLevel=\"7\"/>"), std::string::npos);
  EXPECT_EQ(xml.find("<sheetPr>"), std::string::npos);
  sheet().print.fit_to = {{1, 2}};
  EXPECT_NE(write().find("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"), std::string::npos);
  // The tab colour is set last but must come first, as the schema fixes the order of the children.
  // The colour gains a full alpha byte: FF0000 is written as FFFF0000.
  sheet().tab_color = Color::from_rgb(0xFF0000);
  EXPECT_NE(write().find("<sheetPr><tabColor rgb=\"FFFF0000\"/><pageSetUpPr fitToPage=\"1\"/></sheetPr>"),
            std::string::npos);
}

TEST_F(WorksheetWriterTest, ColumnsAreMergedIntoSpans) {
  LineInfo wide;
  wide.size = 100;
  // Columns 2 to 4 are adjacent and equal, so they share one span, written from 1 as 3 to 5.
  // Column 6 has the same record, but the gap at 5 gives it a span of its own.
  for (uint32_t c : {2u, 3u, 4u, 6u}) sheet().cols[c] = wide;
  LineInfo styled;
  // The workbook has no style 500, so the column is written with style 0. Its size stays at the
  // default, which gives a width without customWidth even though `custom` is set.
  styled.style = 500;
  styled.hidden = true;
  styled.outline = 9;
  styled.collapsed = true;
  styled.custom = true;
  sheet().cols[7] = styled;
  sheet().cols[20000] = wide;  // past the last column: skipped
  const std::string xml = write();
  EXPECT_NE(xml.find("<cols><col min=\"3\" max=\"5\" width=\"14.28125\" customWidth=\"1\"/>"
                     "<col min=\"7\" max=\"7\" width=\"14.28125\" customWidth=\"1\"/>"
                     "<col min=\"8\" max=\"8\" width=\"9.140625\" style=\"0\" hidden=\"1\" outlineLevel=\"7\" "
                     "collapsed=\"1\"/></cols>"),
            std::string::npos)
      << between(xml, "<cols>", "</cols>");

  // A NaN width never joins its neighbour.
  Workbook wb;
  LineInfo nan;
  // NaN is not equal to itself, so two such records never compare equal and each column keeps its
  // own span, with a width of 0.
  nan.size = std::numeric_limits<float>::quiet_NaN();
  wb.sheet_mut(0)->cols[0] = nan;
  wb.sheet_mut(0)->cols[1] = nan;
  wb.sheet_mut(0)->cols[16384] = nan;
  XlsxPackage pkg;
  const std::string two = write_worksheet_xml(wb, 0, false, pkg).xml;
  EXPECT_NE(two.find("<cols><col min=\"1\" max=\"1\" width=\"0\" customWidth=\"1\"/><col min=\"2\" max=\"2\""),
            std::string::npos);
  Workbook only_far;
  // Index 16384 is the first one past column XFD. When the only record is skipped, the whole cols
  // element must go, since the schema does not allow an empty one.
  only_far.sheet_mut(0)->cols[16384] = wide;
  EXPECT_EQ(write_worksheet_xml(only_far, 0, false, pkg).xml.find("<cols>"), std::string::npos);
}

}  // namespace
}  // namespace tavix
