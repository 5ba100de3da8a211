// The shared per-cell style change: whole columns and rows through their
// records, cell ranges position by position, the transform cache, the size
// limit and what a failure leaves.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/tests/format_fixture.h"

namespace tavix::format_test {
namespace {

const auto make_bold = [](StyleTable& styles, StyleId id) {
  Style s = styles.get(id);
  s.font.bold = true;
  return styles.intern(std::move(s));
};

TEST_F(FormatTest, WholeSheetIsFormattedAsEveryColumnKeepingRowStyles) {
  open();
  const StyleId italic = intern([](Style& s) { s.font.italic = true; });
  window().workbook_mut().sheet_mut(0)->rows[4].style = italic;
  put("C3", Value::number(1));
  put("XFD1048576", Value::number(2));

  int calls = 0;
  auto got = restyle_ranges(state, 0, {RangeRef::whole_sheet()}, [&](StyleTable& styles, StyleId id) {
    ++calls;
    return make_bold(styles, id);
  });
  ASSERT_TRUE(got) << got.error();
  const Sheet& s = sheet();
  EXPECT_EQ(s.cols.size(), std::size_t{kColCount});
  for (const auto& [col, info] : s.cols) {
    ASSERT_TRUE(info.style) << col;
    EXPECT_TRUE(book().styles->get(*info.style).font.bold);
  }
  EXPECT_EQ(s.rows.at(4).style, italic);  // the row's own style stays
  EXPECT_TRUE(style_at("C3").font.bold);
  EXPECT_TRUE(style_at("XFD1048576").font.bold);
  EXPECT_FALSE(style_at("B5").font.bold);  // the row still wins over the column
  // Default style once, stored cells' style 0 from the cache.
  EXPECT_EQ(calls, 1);
}

TEST_F(FormatTest, WholeRowWithoutStyleStartsFromTheDefaultNotTheColumns) {
  open();
  const StyleId red = intern([](Style& s) { s.font.color = Color::from_rgb(0xFF0000); });
  window().workbook_mut().sheet_mut(0)->cols[1].style = red;
  ASSERT_TRUE(restyle_ranges(state, 0, {r("3:3")}, make_bold));
  EXPECT_TRUE(style_at("B3").font.bold);
  EXPECT_TRUE(style_at("B3").font.color.is_auto());  // the row's transform of style 0 shows
  EXPECT_EQ(style_at("B4").font.color, Color::from_rgb(0xFF0000));
}

TEST_F(FormatTest, CellRangeStoresOnlyChangedPositions) {
  open();
  const StyleId bold = intern([](Style& s) { s.font.bold = true; });
  window().workbook_mut().sheet_mut(0)->cols[0].style = bold;
  // Bold over A1:B2: column A already shows bold (same id after the
  // transform), so only B1 and B2 get cells.
  ASSERT_TRUE(restyle_ranges(state, 0, {r("A1:B2")}, make_bold));
  EXPECT_EQ(sheet().cells.len(), 2u);
  EXPECT_NE(sheet().cell_at(0, 1), nullptr);
  EXPECT_EQ(sheet().cell_at(0, 0), nullptr);

  // A transform to id 0 stores nothing and removes empty cells.
  ASSERT_TRUE(restyle_ranges(state, 0, {r("A1:B2")}, [](StyleTable&, StyleId) { return kDefaultStyleId; }));
  EXPECT_EQ(sheet().cells.len(), 0u);
  EXPECT_TRUE(style_at("A1").font.bold);  // the column's style shows again
}

TEST_F(FormatTest, OverlappingRangesStepTwiceAndTheCacheRunsOncePerDistinctStyle) {
  open();
  for (int i = 0; i < 50; ++i) put("A" + std::to_string(i + 1), Value::number(i));
  int calls = 0;
  auto step = [&](StyleTable& styles, StyleId id) {
    ++calls;
    Style s = styles.get(id);
    s.align.indent = static_cast<uint8_t>(s.align.indent + 1);
    return styles.intern(std::move(s));
  };
  const std::size_t before = book().styles->size();
  ASSERT_TRUE(restyle_ranges(state, 0, {r("A1:B50"), r("B2")}, step));
  EXPECT_EQ(style_at("A7").align.indent, 1);
  EXPECT_EQ(style_at("B2").align.indent, 2);
  EXPECT_EQ(calls, 2);  // style 0, then the indent-1 style at B2
  EXPECT_EQ(book().styles->size(), before + 2);
}

TEST_F(FormatTest, TooLargeRangeFailsTheWholeCommand) {
  open();
  const WorkbookRef before = window().workbook;
  // 4,000 x 1,000 is the limit itself; 4,001 rows pass it.
  auto got = restyle_ranges(state, 0, {r("A1:A2"), r("A1:ALL4001")}, make_bold);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "invalid parameters for `format`: selection too large to format cell by cell");
  EXPECT_EQ(window().workbook, before);
}

TEST_F(FormatTest, RangeAtTheLimitIsFormatted) {
  open();
  // A transform that keeps every id: the limit is checked, nothing stored.
  int calls = 0;
  auto got = restyle_ranges(state, 0, {r("A1:ALL4000")}, [&](StyleTable&, StyleId id) {
    ++calls;
    return id;
  });
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sheet().cells.len(), 0u);
}

TEST_F(FormatTest, ProtectionAndSelectionTarget) {
  open();
  select("B2:C3", "B2");
  window().workbook_mut().sheet_mut(0)->protection = SheetProtection{};
  const WorkbookRef before = window().workbook;
  auto refused = run("home.bold");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kProtectedSheetMessage);
  EXPECT_EQ(window().workbook, before);
  EXPECT_TRUE(window().undo.empty());

  window().workbook_mut().sheet_mut(0)->protection->format_cells = true;
  EXPECT_EQ(ok("home.bold"), (JsonValue{{"on", true}}));
  EXPECT_TRUE(style_at("C3").font.bold);
  EXPECT_FALSE(style_at("D4").font.bold);
  EXPECT_EQ(window().undo.size(), 1u);
  EXPECT_EQ(window().selection, std::vector<RangeRef>{r("B2:C3")});
}

TEST_F(FormatTest, NoStyleChangeStillInstallsAndRecordsAnUndoStep) {
  open();
  const WorkbookRef before = window().workbook;
  ok("home.bold", {{"range", "A1"}, {"on", false}});
  EXPECT_NE(window().workbook, before);
  EXPECT_EQ(window().undo.size(), 1u);
}

TEST_F(FormatTest, RepeatedCommandsGrowTheStyleTableOnlyByDistinctResults) {
  open();
  const std::size_t before = book().styles->size();
  for (int i = 0; i < 100; ++i) ok("home.bold", {{"range", "A1:C3"}});
  EXPECT_EQ(book().styles->size(), before + 1);  // plain and bold
}

TEST_F(FormatTest, CellRangesFillingGapsRebuildBandsKeepingEveryCell) {
  // Cells in A1:Z70 (a band and a half) with a few styles; ranges that add
  // many cells to a band (rebuilt in order) or only a few (changed in
  // place) must leave every other cell, value and style as it was.
  open();
  const StyleId red = intern([](Style& s) { s.font.color = Color::from_rgb(0xFF0000); });
  for (uint32_t row = 0; row < 70; ++row) {
    for (uint32_t col = 0; col < 26; ++col) {
      window().workbook_mut().sheet_mut(0)->cells.put(
          row, col, Cell::from_value(Value::number(row * 100.0 + col), (row + col) % 3 == 0 ? red : 0));
    }
  }
  window().workbook_mut().sheet_mut(0)->rows[9].style = red;  // an empty position of row 10 shows red
  const char* cases[] = {"Y3:AD66", "B2:C3", "AA60:AA70", "A64:ZZ65"};
  for (const char* target : cases) {
    SCOPED_TRACE(target);
    const Workbook was = book();
    ASSERT_TRUE(restyle_ranges(state, 0, {r(target)}, make_bold));
    const RangeRef range = r(target);
    const Sheet& now = sheet();
    ASSERT_TRUE(now.cells.check_invariants());
    for (uint32_t row = 0; row < 80; ++row) {
      for (uint32_t col = 0; col < 30; ++col) {
        const Style& old_style = was.styles->get(was.sheet(0)->style_id_at(row, col));
        const Style& new_style = book().styles->get(now.style_id_at(row, col));
        EXPECT_EQ(now.value_at(row, col).display_text(), was.sheet(0)->value_at(row, col).display_text())
            << row << "," << col;
        if (!range.contains({row, col})) {
          EXPECT_EQ(now.cell_at(row, col) != nullptr, was.sheet(0)->cell_at(row, col) != nullptr) << row << "," << col;
        }
        EXPECT_EQ(new_style.font.bold, old_style.font.bold || range.contains({row, col})) << row << "," << col;
        EXPECT_EQ(new_style.font.color, old_style.font.color) << row << "," << col;
      }
    }
  }
}

}  // namespace
}  // namespace tavix::format_test
