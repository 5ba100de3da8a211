// The series of pivot charts: reference texts of report rows, the series a
// report gives (at most its first 10,000 item rows), the binding text's
// parsing and matching, and every bound chart following a refresh.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/pivot_commands.h"

namespace tavix {
namespace {

// Checks how a pivot report becomes chart series, from turning report-relative rows into sheet
// references up to rewriting the bound charts of a whole workbook. The reports are built by hand
// with item rows numbered from 1 under one header row, so a report placed at top 2 has its first
// item in sheet row 4. Rows and columns go in counted from zero and come out as A1 text counted
// from one. The last test joins the parts: the binding text picks the charts, and the report
// supplies their new series.
std::vector<uint32_t> run(uint32_t first, uint32_t last) {
  std::vector<uint32_t> out;
  for (uint32_t r = first; r <= last; ++r) out.push_back(r);
  return out;
}

TEST(PivotChartSeries, RowReferencesInRuns) {
  struct Case {
    std::string sheet;
    uint32_t top, left, col;
    std::vector<uint32_t> rows;
    std::optional<std::string> want;
  };
  std::vector<uint32_t> split = run(4, 9);
  split.push_back(11);
  split.push_back(12);
  // Rows and column are offsets from the report's top left cell: top 2 plus row 4 is zero-based
  // row 6, written $7. The missing row 10 splits the list into two areas, which then need
  // parentheses and a sheet name each.
  const std::vector<Case> cases{
      {"Data", 2, 0, 4, split, "(Data!$E$7:$E$12,Data!$E$14:$E$15)"},
      {"Data", 2, 0, 4, {4}, "Data!$E$7"},
      {"Data", 2, 2, 2, {4, 6}, "(Data!$E$7,Data!$E$9)"},
      {"My data", 0, 0, 0, {0, 1}, "'My data'!$A$1:$A$2"},
      {"Data", 0, 0, 0, {}, std::nullopt},
      {"Data", 0, kMaxCol, 0, {0}, "Data!$XFD$1"},
      {"Data", 0, kMaxCol, 1, {0}, std::nullopt},        // past the last column
      {"Data", kMaxRow, 0, 0, {0}, "Data!$A$1048576"},
      {"Data", kMaxRow, 0, 0, {0, 1}, std::nullopt},     // past the last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want.value_or("none"));
    EXPECT_EQ(rows_ref_text(c.sheet, c.top, c.left, c.col, c.rows), c.want);
  }
}

PivotReport report_with(std::size_t item_rows, bool labels) {
  PivotReport r;
  for (std::size_t i = 0; i < item_rows; ++i) r.leaf_rows.push_back(uint32_t(i + 1));
  // The quotes inside the first name let the series test show that they are doubled when the name
  // becomes formula text.
  r.column_series = {{1, "Sum of \"Sales\""}, {2, "Units"}};
  if (labels) r.label_column = 0;
  return r;
}

TEST(PivotChartSeries, SeriesOfAReport) {
  const std::vector<Series> s = pivot_chart_series("Data", 2, 0, report_with(3, true));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, "\"Sum of \"\"Sales\"\"\"");
  EXPECT_EQ(s[0].values, "Data!$B$4:$B$6");
  EXPECT_EQ(s[0].categories, "Data!$A$4:$A$6");
  EXPECT_EQ(s[1].name, "\"Units\"");
  EXPECT_EQ(s[1].values, "Data!$C$4:$C$6");
  // Without row fields there are no categories; without item rows no series.
  EXPECT_EQ(pivot_chart_series("Data", 2, 0, report_with(3, false))[0].categories, std::nullopt);
  EXPECT_TRUE(pivot_chart_series("Data", 2, 0, report_with(0, true)).empty());
}

TEST(PivotChartSeries, AtMostTheFirstTenThousandItemRows) {
  struct Case {
    std::size_t rows;
    std::string last;
  };
  // The last sheet row is 2 + count + 1, so 9,999 items end at row 10002 and 10,000 at row 10003.
  // Larger counts stay at 10003.
  for (const Case& c : {Case{9'999, "$B$10002"}, Case{10'000, "$B$10003"}, Case{10'001, "$B$10003"},
                        Case{25'000, "$B$10003"}}) {
    SCOPED_TRACE(c.rows);
    const std::vector<Series> s = pivot_chart_series("Data", 2, 0, report_with(c.rows, true));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].values, "Data!$B$4:" + c.last);
  }
}

TEST(PivotChartSeries, BindingTextsParseAndMatch) {
  using Ref = std::optional<std::pair<std::string, std::string>>;
  // The bracketed book name is dropped and blanks around both parts are trimmed. An empty sheet or
  // pivot name gives no result.
  expect_results<const char*, Ref>(parse_pivot_ref, {
      {"Data!Pivot1", Ref({"Data", "Pivot1"})},
      {"  [Book1.xlsx]Data ! Pivot1 ", Ref({"Data", "Pivot1"})},
      {"'My ''own'' data'!P", Ref({"My 'own' data", "P"})},
      {"[no close Data!P", Ref({"no close Data", "P"})},
      {"A!B!P", Ref({"A!B", "P"})},  // the last "!" splits
      {"'!P", Ref({"'", "P"})},      // one apostrophe is a name
      {"NoSeparator", std::nullopt},
      {"!P", std::nullopt},
      {"Data!", std::nullopt},
  });
  EXPECT_TRUE(pivot_ref_matches("[x]DATA!pivot1", "Data", "Pivot1"));
  EXPECT_FALSE(pivot_ref_matches("Data!Pivot2", "Data", "Pivot1"));
  EXPECT_FALSE(pivot_ref_matches("Other!Pivot1", "Data", "Pivot1"));
}

TEST(PivotChartSeries, EveryBoundChartFollowsTheReport) {
  Workbook wb;
  wb.sheet_mut(0)->name = "Report";
  wb.sheets.push_back(Shared<Sheet>::make("Charts"));
  // The old name marks a chart, so finding it after the refresh shows that the chart was left
  // alone.
  auto chart = [](std::optional<std::string> pivot) {
    Chart c;
    c.pivot = std::move(pivot);
    c.series = {Series{}};
    c.series[0].name = "\"old\"";
    return c;
  };
  wb.sheet_mut(0)->charts = {chart("report!P1"), chart("Report!P2"), chart(std::nullopt)};
  wb.sheet_mut(1)->charts = {chart("[Book]Report!p1"), chart("Report P1")};
  refresh_pivot_charts(wb, "Report", "P1", 2, 0, report_with(2, true));
  // Tells a chart without series, "none", from one whose series has no name, which gives an empty
  // text.
  auto name = [&](std::size_t s, std::size_t c) {
    const auto& series = wb.sheet(s)->charts[c].series;
    return series.empty() ? std::string("none") : series[0].name.value_or("");
  };
  EXPECT_EQ(name(0, 0), "\"Sum of \"\"Sales\"\"\"");
  EXPECT_EQ(name(0, 1), "\"old\"");
  EXPECT_EQ(name(0, 2), "\"old\"");
  EXPECT_EQ(name(1, 0), "\"Sum of \"\"Sales\"\"\"");
  EXPECT_EQ(name(1, 1), "\"old\"");  // no "!": no binding
  // A report without item rows leaves the bound charts without series.
  refresh_pivot_charts(wb, "Report", "P1", 2, 0, report_with(0, true));
  EXPECT_EQ(name(0, 0), "none");
  EXPECT_EQ(name(1, 0), "none");
}

}  // namespace
}  // namespace tavix
