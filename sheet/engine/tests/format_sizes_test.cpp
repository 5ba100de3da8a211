// Row heights, column widths, automatic sizes and hiding.
#include <gtest/gtest.h>

#include "sheet/engine/cmd/format.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/tests/format_fixture.h"

namespace tavix::format_test {
namespace {

// Runs the size and hiding commands and reads the result from the sheet's `rows` and `cols`. These
// are sparse maps keyed from 0, while the parameters count rows from 1, so row 5 is key 4. One
// record holds size, `custom` and `hidden` together, and the tests follow how a command on one of
// them affects the others. Every test begins with `open()`.
TEST_F(FormatTest, RowHeightZeroHidesAndUnhideGoesBackToTheDefault) {
  open();
  ok("home.rowHeight", {{"rows", "5:6"}, {"height", 0}});
  EXPECT_TRUE(sheet().rows.at(4).hidden);
  EXPECT_TRUE(sheet().rows.at(5).custom);
  ok("home.unhideRows", {{"rows", "5:6"}});
  EXPECT_FALSE(sheet().rows.at(4).hidden);
  // The stored 0 has to go as well as the flag; a row shown with size 0 would still have no
  // height.
  EXPECT_FALSE(sheet().rows.at(4).size.has_value());
  EXPECT_EQ(sheet().row_height(4), 20.0f);

  // 546 is accepted while 546.5 is refused in the next test. The comma list skips row 3, so key 2
  // gets no record.
  ok("home.rowHeight", {{"rows", "2:2,4:5"}, {"height", 546}});
  EXPECT_EQ(sheet().rows.at(1).size, 546.0f);
  EXPECT_EQ(sheet().rows.at(4).size, 546.0f);
  EXPECT_FALSE(sheet().rows.contains(2));
}

TEST_F(FormatTest, SizeParameterErrorsChangeNothing) {
  open();
  // The height is checked before the rows: with both wrong, the height is reported. A number given
  // as text counts as missing, and one bad item in a list refuses the whole list.
  expect_refused({
      {"home.rowHeight", {{"height", 546.5}}, "Row height must be between 0 and 409 points."},
      {"home.rowHeight", {{"height", -1}}, "Row height must be between 0 and 409 points."},
      {"home.rowHeight", {{"height", "20"}, {"rows", "x"}}, "invalid parameters for `home.rowHeight`: missing `height`"},
      {"home.rowHeight", {{"height", 20}, {"rows", "2:3,"}}, "invalid parameters for `rows`: not a range: "},
      {"home.columnWidth", {{"chars", 257}}, "Column width must be between 0 and 255 characters."},
      {"home.columnWidth", JsonValue::object(), "invalid parameters for `home.columnWidth`: missing `width`"},
      {"home.defaultWidth", {{"width", "5"}}, "invalid parameters for `home.defaultWidth`: missing `width`"},
      {"home.hideColumns", {{"cols", "B:C,x"}}, "invalid parameters for `cols`: not a range: x"},
  });
}

TEST_F(FormatTest, ColumnWidthsInPointsOrCharacters) {
  open();
  struct Case {
    JsonValue params;
    float want;
  };
  // 8.43 and 255 characters fit 7 x chars + 5, giving 64.01 and 1790. That rule would make 0.5
  // characters 8.5 wide, but the result is 6, so narrow widths scale differently. A negative count
  // becomes 0 instead of an error, and `width` wins over `chars`.
  const Case cases[] = {
      {{{"chars", 8.43}}, 64}, {{{"chars", 0.5}}, 6}, {{{"chars", -3}}, 0},
      {{{"chars", 255}}, 1790}, {{{"width", 100}, {"chars", 2}}, 100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.params.dump());
    JsonValue p = k.params;
    p["cols"] = "B:C";
    ok("home.columnWidth", p);
    EXPECT_EQ(sheet().cols.at(2).size, k.want);
    // Width 0 hides the column and the next nonzero width shows it again; the order of the cases
    // covers both.
    EXPECT_EQ(sheet().cols.at(2).hidden, k.want == 0);
  }
  // The default width is clamped to 0 and 1800, not refused.
  ok("home.defaultWidth", {{"width", 5000}});
  EXPECT_EQ(sheet().default_col_width, 1800.0f);
  ok("home.defaultWidth", {{"width", -1}});
  EXPECT_EQ(sheet().default_col_width, 0.0f);
}

TEST_F(FormatTest, HideAndUnhide) {
  open();
  ok("home.hideColumns", {{"cols", "B:C"}});
  // Comparing the whole record shows that hiding stores no size.
  EXPECT_EQ(sheet().cols.at(1), (LineInfo{.hidden = true}));
  ok("home.unhideColumns", {{"cols", "F:G"}});
  EXPECT_FALSE(sheet().cols.contains(5));  // no record is created

  ok("home.hideRows", {{"rows", "4:6"}});
  ok("home.unhideRows", {{"rows", "5:5"}});  // one row: its neighbours too
  EXPECT_FALSE(sheet().row_hidden(3));
  EXPECT_FALSE(sheet().row_hidden(5));
  // Row 1 has no row above, so unhiding it reaches row 2 only and row 3 stays hidden.
  ok("home.hideRows", {{"rows", "1:3"}});
  ok("home.unhideRows", {{"rows", "1:1"}});
  EXPECT_FALSE(sheet().row_hidden(0));
  EXPECT_FALSE(sheet().row_hidden(1));
  EXPECT_TRUE(sheet().row_hidden(2));

  // Without `rows` the selection's rows are used.
  window().selection = {r("B2:C3"), r("E10:E12")};
  ok("home.hideRows");
  EXPECT_TRUE(sheet().row_hidden(1));
  EXPECT_TRUE(sheet().row_hidden(11));
  // Row 9 lies between the two selected ranges; each range is hidden by itself, not the span
  // around both.
  EXPECT_FALSE(sheet().row_hidden(8));
}

TEST_F(FormatTest, SizesAndHidingHonourSheetProtection) {
  open();
  window().workbook_mut().sheet_mut(0)->protection = SheetProtection{};
  const WorkbookRef before = window().workbook;
  for (std::string_view id : {"home.hideRows", "home.unhideColumns", "home.autofitRowHeight"}) {
    auto got = run(id, {{"rows", "2:3"}, {"cols", "B:C"}});
    ASSERT_FALSE(got) << id;
    EXPECT_EQ(got.error(), kProtectedSheetMessage);
  }
  EXPECT_EQ(window().workbook, before);
  // Rows and columns have separate permissions, so this one still leaves the column width refused.
  window().workbook_mut().sheet_mut(0)->protection->format_rows = true;
  ok("home.hideRows", {{"rows", "2:3"}});
  auto refused = run("home.columnWidth", {{"width", 10}, {"cols", "B:B"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kProtectedSheetMessage);
  window().workbook_mut().sheet_mut(0)->protection->format_columns = true;
  ok("home.columnWidth", {{"width", 10}, {"cols", "B:B"}});
}

TEST_F(FormatTest, AutofitColumnWidth) {
  open();
  put("A1", Value::text_from_str("Total"));
  put("B1", Value::text(""));
  const StyleId big = intern([](Style& s) { s.font.size = 20; });
  // Text in a merged cell is left out of the measuring, so the short "ab" below decides the width
  // of C.
  put("C1", Value::text_from_str("a long text under a merge"), big);
  put("C2", Value::text_from_str("ab"));
  window().workbook_mut().sheet_mut(0)->merges.push_back(r("C1:D1"));
  // Starts narrow and hidden to show that the fit replaces the size and makes the column visible.
  window().workbook_mut().sheet_mut(0)->cols[0] = LineInfo{.size = 3, .hidden = true};
  ok("home.autofitColumnWidth", {{"cols", "A:C"}});
  // ceil(11 x (0.65 + 0.52 + 0.38 + 0.52 + 0.28) x 96/72 + 6) = 41
  EXPECT_EQ(sheet().cols.at(0).size, 41.0f);
  EXPECT_FALSE(sheet().cols.at(0).hidden);
  EXPECT_FALSE(sheet().cols.contains(1));  // only an empty text: unchanged
  EXPECT_EQ(sheet().cols.at(2).size, std::ceil(estimate_text_width("ab", 11, false) + 6));
}

TEST_F(FormatTest, AutofitRowHeightClearsCustomAndHidden) {
  open();
  ok("home.rowHeight", {{"rows", "3:3"}, {"height", 0}});
  ok("home.autofitRowHeight", {{"rows", "3:3"}});
  EXPECT_FALSE(sheet().row_hidden(2));
  EXPECT_EQ(sheet().row_height(2), 20.0f);
}

}  // namespace
}  // namespace tavix::format_test
