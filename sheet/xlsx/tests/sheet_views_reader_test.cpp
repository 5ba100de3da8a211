/*
 * Feeds small fragments of worksheet XML to a fixture and checks what lands on its sheet: view
 * flags, zoom, panes, the selection, default sizes, the tab colour and the per-column records.
 * Palette and style tables are set on the fixture's context before reading, because colours and
 * column styles are looked up there by index. Table-driven cases build a new fixture each, so
 * nothing carries over between them, while tests that read twice into one fixture rely on the
 * sheet keeping its state. The last two tests cover very large column input, first within one
 * element and then across many.
 */
#include "sheet/xlsx/detail/sheet_views_reader.h"
#include "sheet/xlsx/tests/worksheet_element_fixture.h"

namespace tavix {
namespace {

using test::cell;
using test::WorksheetFixture;

TEST(SheetViewsReader, ColumnWidthPixels) {
  // Both widths come to about seven pixels per unit: 8.43 * 7 = 59.01 and 9.140625 * 7 = 63.98.
  // The second must give 64, so plain truncation of the product would not do.
  EXPECT_EQ(column_width_pixels(8.43), 59);
  EXPECT_EQ(column_width_pixels(9.140625), 64);
  // Widths above 255 are clamped before the conversion.
  EXPECT_EQ(column_width_pixels(1000), column_width_pixels(255));
}

TEST(SheetViewsReader, TabColourAndViewFlags) {
  WorksheetFixture f;
  f.context.palette = {0x000000, 0xFFFFFF, 0xFF0000};
  f.read(R"(<sheetPr codeName="x"><tabColor indexed="2"/></sheetPr>
            <sheetViews><sheetView showGridLines="0" showRowColHeaders="false" showZeros="off" showFormulas="1"
                rightToLeft="true" view="pageBreakPreview" zoomScale="5" topLeftCell="C3"/>
              <sheetView showGridLines="1" zoomScale="200"/></sheetViews>)");
  // The index counts from zero, so indexed="2" picks the third palette entry.
  EXPECT_EQ(f.sheet.tab_color, Color::from_rgb(0xFF0000));
  EXPECT_FALSE(f.sheet.show_gridlines);
  EXPECT_FALSE(f.sheet.show_headings);
  EXPECT_FALSE(f.sheet.show_zeros);
  EXPECT_TRUE(f.sheet.show_formulas);
  EXPECT_TRUE(f.sheet.right_to_left);
  EXPECT_EQ(f.sheet.view, SheetViewMode::PageBreakPreview);
  EXPECT_EQ(f.sheet.zoom, 10);  // only the first sheetView counts
  EXPECT_EQ(f.sheet.view_top_left, cell("C3"));

  // A later sheetViews element replaces the settings; values that do not
  // read fall back to the defaults or keep the current value.
  f.read(R"(<sheetViews><sheetView zoomScale="1000" view="other" showGridLines="TRUE"/></sheetViews>)");
  // Zoom is held between 10 and 400: the 5 read earlier became 10, and 1000 becomes 400 here.
  EXPECT_EQ(f.sheet.zoom, 400);
  EXPECT_EQ(f.sheet.view, SheetViewMode::Normal);
  EXPECT_TRUE(f.sheet.show_gridlines);
  // The new element has no showFormulas, so the flag set by the first read goes back to its
  // default instead of lingering.
  EXPECT_FALSE(f.sheet.show_formulas);
}

TEST(SheetViewsReader, ColourPrecedence) {
  struct Case {
    const char* xml;
    Color want;
  };
  // The first attribute present decides, in the order auto, rgb, theme, indexed, and a bad value
  // does not fall through to the next: rgb="zz" gives automatic despite theme="3", and theme="12"
  // despite a usable indexed="1". The tint is kept in thousandths, rounded and clamped to one, so
  // -0.2499 becomes -250 and 7 becomes 1000. Index 64 lies past the two-entry palette set below.
  const Case cases[] = {
      {R"(<tabColor auto="1" rgb="FF00FF00"/>)", Color::automatic()},
      {R"(<tabColor rgb="FF00FF00" theme="3"/>)", Color::from_rgb(0x00FF00)},
      {R"(<tabColor rgb="zz" theme="3"/>)", Color::automatic()},
      {R"(<tabColor theme="4" tint="-0.2499"/>)", Color::from_theme(4, -250)},
      {R"(<tabColor theme="4" tint="7"/>)", Color::from_theme(4, 1000)},
      {R"(<tabColor theme="12" indexed="1"/>)", Color::automatic()},
      {R"(<tabColor indexed="1"/>)", Color::from_rgb(0xFFFFFF)},
      {R"(<tabColor indexed="64"/>)", Color::automatic()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    WorksheetFixture f;
    f.context.palette = {0x000000, 0xFFFFFF};
    f.read(std::string("<sheetPr>") + c.xml + "</sheetPr>");
    EXPECT_EQ(f.sheet.tab_color, c.want);
  }
}

TEST(SheetViewsReader, PanesAndSelection) {
  struct Case {
    const char* view;
    // Rows first, then columns, the reverse of the xSplit, ySplit order in the XML: xSplit="2"
    // ySplit="1" is {1, 2}.
    std::optional<std::pair<uint32_t, uint32_t>> freeze;
    CellRef top_left;
    CellRef active;
  };
  // Only the frozen states freeze. A plain split, or a frozen pane with both splits zero, leaves
  // no freeze and has its topLeftCell ignored too. An oversized ySplit is clamped to 1048575,
  // which keeps one row of the sheet below the frozen ones. In the last case there is no pane
  // element, and the later selection wins.
  const Case cases[] = {
      {R"(<pane xSplit="2" ySplit="1" topLeftCell="C2" activePane="bottomRight" state="frozen"/>
          <selection pane="topRight" activeCell="B1"/><selection pane="bottomRight" activeCell="D5"/>)",
       std::pair{1u, 2u}, cell("C2"), cell("D5")},
      {R"(<pane xSplit="2" ySplit="1" topLeftCell="C2" state="split"/><selection activeCell="E7"/>)", std::nullopt,
       cell("A1"), cell("E7")},
      {R"(<pane xSplit="0" ySplit="0" state="frozen" topLeftCell="C2"/>)", std::nullopt, cell("A1"), cell("A1")},
      {R"(<pane ySplit="99999999" state="frozenSplit"/>)", std::pair{1048575u, 0u}, cell("A1"), cell("A1")},
      // No selection qualifies: the last one is taken.
      {R"(<pane ySplit="3" state="frozen" activePane="bottomLeft"/><selection pane="x" activeCell="B2"/>
          <selection pane="y" activeCell="B9"/>)",
       std::pair{3u, 0u}, cell("A1"), cell("B9")},
      {R"(<selection pane="topLeft" activeCell="F6"/><selection activeCell="G7"/>)", std::nullopt, cell("A1"),
       cell("G7")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    WorksheetFixture f;
    f.read(std::string("<sheetViews><sheetView>") + c.view + "</sheetView></sheetViews>");
    EXPECT_EQ(f.sheet.freeze, c.freeze);
    EXPECT_EQ(f.sheet.view_top_left, c.top_left);
    EXPECT_EQ(f.sheet.view_active, c.active);
  }
}

TEST(SheetViewsReader, DefaultSizes) {
  struct Case {
    const char* attrs;
    float row_height;
    float col_width;
  };
  // Heights go from points to pixels at 4/3, so 15 gives 20, and 500 is capped at 409.5 points, or
  // 546 pixels. Zero and negative heights keep the default of 20. A base width of 10 characters
  // gives 10 * 7 + 5 = 75, rounded up to a multiple of eight: 80. A defaultColWidth that reads as
  // a number shuts out baseColWidth even when it is negative; only an unreadable one lets the base
  // width count.
  const Case cases[] = {
      {R"(defaultRowHeight="15")", 20, 64},
      {R"(defaultRowHeight="500")", 546, 64},
      {R"(defaultRowHeight="0")", 20, 64},
      {R"(defaultRowHeight="-3")", 20, 64},
      {R"(baseColWidth="8")", 20, 64},
      {R"(baseColWidth="10")", 20, 80},
      {R"(defaultColWidth="-1" baseColWidth="10")", 20, 64},
      {R"(defaultColWidth="8.43" baseColWidth="10")", 20, 59},
      {R"(defaultColWidth="x" baseColWidth="10")", 20, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    WorksheetFixture f;
    f.read(std::string("<sheetFormatPr ") + c.attrs + "/>");
    EXPECT_FLOAT_EQ(f.sheet.default_row_height, c.row_height);
    EXPECT_FLOAT_EQ(f.sheet.default_col_width, c.col_width);
  }
}

TEST(SheetViewsReader, ColumnRecords) {
  WorksheetFixture f;
  // A style attribute is an index into this table, so style="1" below resolves to 7.
  f.context.style_ids = {0, 7};
  // Full-width default width stores nothing; with a style it stores every column.
  f.read(R"(<cols><col min="1" max="16384" width="9.140625"/></cols>)");
  EXPECT_TRUE(f.sheet.cols.empty());
  f.read(R"(<cols><col min="1" max="16384" width="9.140625" style="1"/></cols>)");
  ASSERT_EQ(f.sheet.cols.size(), 16384u);
  EXPECT_EQ(f.sheet.cols.at(16383).style, StyleId(7));
  EXPECT_EQ(f.sheet.cols.at(0).size, std::nullopt);

  WorksheetFixture g;
  // Here style="1" resolves to 0, the default style, so a column that has nothing else gets no
  // record.
  g.context.style_ids = {0, 0};
  g.read(R"(<cols>
      <col min="3" max="3" width="0" customWidth="1"/>
      <col min="4" max="4" width="0"/>
      <col min="0" max="2" hidden="1"/>
      <col min="6" max="2" hidden="1"/>
      <col min="5" max="5" style="1"/>
      <col min="7" max="7" outlineLevel="9" collapsed="1"/>
      <col min="16380" max="20000" hidden="1"/>
      <col min="8" max="8" width="20" hidden="1"/></cols>)");
  // Keys count from zero while min and max count from one: column 3 is key 2. A zero width is
  // stored as a size even without customWidth.
  EXPECT_EQ(g.sheet.cols.at(2).size, 0.0f);
  EXPECT_EQ(g.sheet.cols.at(3).size, 0.0f);
  EXPECT_FALSE(g.sheet.cols.contains(4));  // style 0 is no style
  // Outline levels are capped at 7.
  EXPECT_EQ(g.sheet.cols.at(6).outline, 7);
  EXPECT_TRUE(g.sheet.cols.at(6).collapsed);
  EXPECT_TRUE(g.sheet.cols.at(16383).hidden);
  // Keys 2, 3, 6 and 7, plus 16379 to 16383 from the range cut at the last column. The records
  // with min="0" and with min above max add nothing, not even for the valid part of their range.
  EXPECT_EQ(g.sheet.cols.size(), 9u);
  EXPECT_EQ(g.sheet.cols.at(7).size, static_cast<float>(column_width_pixels(20)));
  EXPECT_TRUE(g.sheet.cols.at(7).hidden);
  EXPECT_FALSE(g.sheet.cols.at(7).custom);
}

TEST(SheetViewsReader, LaterColumnsWinAndDefaultWidthFromTheFormatComesFirst) {
  WorksheetFixture f;
  f.read(R"(<sheetFormatPr defaultColWidth="8.43"/>
            <cols><col min="1" max="10" hidden="1"/><col min="3" max="4" width="20"/>
                  <col min="4" max="6" width="8.43" customWidth="1"/></cols>)");
  // The 59-pixel width equals the default after sheetFormatPr: the third
  // record stores nothing, even marked custom, and leaves the earlier ones.
  ASSERT_EQ(f.sheet.cols.size(), 10u);
  EXPECT_TRUE(f.sheet.cols.at(1).hidden);
  // A later record replaces the whole entry and does not merge with it, so the width of 20 also
  // clears the hidden flag from the first record.
  EXPECT_FALSE(f.sheet.cols.at(2).hidden);
  EXPECT_FALSE(f.sheet.cols.at(3).hidden);
  EXPECT_EQ(f.sheet.cols.at(3).size, static_cast<float>(column_width_pixels(20)));
  EXPECT_TRUE(f.sheet.cols.at(4).hidden);
  EXPECT_EQ(f.sheet.cols.at(4).size, std::nullopt);
}

TEST(SheetViewsReader, ManyOverlappingColumnRecordsStayLinear) {
  // 20,000 records over the whole width: painting each would take 300
  // million steps; each column is taken once instead.
  std::string xml = "<cols>";
  for (int i = 0; i < 20'000; ++i) xml += R"(<col min="1" max="16384" hidden="1" outlineLevel=")" + std::to_string(i % 8) + R"("/>)";
  xml += "</cols>";
  WorksheetFixture f;
  f.read(xml);
  ASSERT_EQ(f.sheet.cols.size(), 16384u);
  // The last record wins, and 19,999 % 8 is 7. Records covered by later ones must not use up the
  // entry limit tested below, or this level would come from an earlier record.
  EXPECT_EQ(f.sheet.cols.at(100).outline, 19'999 % 8);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST(SheetViewsReader, ManyColumnElementsAreCapped) {
  // Each element may rewrite all 16,384 columns; 300 of them would write
  // five million entries.
  std::string xml;
  for (int i = 0; i < 300; ++i) {
    xml += R"(<cols><col min="1" max="16384" outlineLevel=")" + std::to_string(1 + i % 7) + R"("/></cols>)";
  }
  xml += R"(<cols><col min="2" max="2" hidden="1"/></cols>)";
  test::WorksheetFixture f;
  f.read(xml);
  // The limit of 4,194,304 entries is 256 full-width elements, so the last one written is i = 255,
  // with level 1 + 3 = 4. One element more would leave 5.
  EXPECT_EQ(f.sheet.cols.at(0).outline, 1 + 255 % 7);
  // Once the limit is reached, even an element for a single column is dropped.
  EXPECT_FALSE(f.sheet.cols.at(1).hidden);
  // The notice appears once, however many elements were dropped.
  EXPECT_EQ(f.context.notices, (Notices{"sheet \"S\": column settings past 4194304 entries were dropped"}));
}

}  // namespace
}  // namespace tavix
