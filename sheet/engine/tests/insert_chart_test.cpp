// The chart commands: insertion from a block, recommendations, properties,
// Switch Row/Column, delete, the Chart Design and Format commands, and
// sparklines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <limits>
#include <string>
#include <vector>

#include "sheet/engine/chart_suggestions.h"
#include "sheet/engine/cmd/chart_commands.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Drives the chart, shape and sparkline commands by name with JSON parameters, then reads the
// sheet to see what they stored. A typical test fills a block from A1, runs insert.chart on it,
// runs further commands against that chart, and checks its series references, anchor and
// formatting. State carries from one command to the next within a test, so the order of calls and
// of table rows matters. Some setups write into the sheet directly through sheet_mut, for states
// that the commands shown here do not produce. Refusals are compared by their exact message, and
// some by workbook address as well.
class ChartTest : public EditFixture {
protected:
  // Months in A2:A13, North and South in B1:C1, A1 empty.
  void months(int count = 12) {
    // The null leaves the corner empty, so the top row still reads as headers and column A as
    // labels. months(12) fills A1:C13, ending with M12, 120, -12; expected ranges elsewhere
    // therefore end one row below the count.
    JsonValue rows = JsonValue::array({JsonValue::array({nullptr, "North", "South"})});
    for (int m = 1; m <= count; ++m) rows.push_back(JsonValue::array({"M" + std::to_string(m), m * 10, -m}));
    fill("A1", rows);
  }
  // The reference points into the sheet's chart vector, so fetch it again after a command that
  // adds or removes charts. at() throws on a bad index, which fails the test instead of reading
  // past the end.
  const Chart& chart(std::size_t i = 0, std::size_t s = 0) { return sheet(s).charts.at(i); }
  // Call this after an insertion: back() on an empty vector is undefined.
  const Chart& last_chart() { return sheet().charts.back(); }
  std::vector<std::string> values_of(const Chart& c) {
    std::vector<std::string> out;
    for (const Series& s : c.series) out.push_back(s.values);
    return out;
  }
};

TEST_F(ChartTest, ColumnsWithHeadersAndCategories) {
  months();
  EXPECT_EQ(run("insert.chart", {{"range", "A1:C13"}}), JsonValue({{"chart", 1}}));
  const Chart& c = chart();
  EXPECT_EQ(c.kind, ChartType::ColumnClustered);
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0].name, "Sheet1!$B$1");
  EXPECT_EQ(c.series[1].name, "Sheet1!$C$1");
  // Row 1 supplies the series names, so labels and values both start at row 2 and stay twelve
  // long.
  EXPECT_EQ(c.series[0].categories, "Sheet1!$A$2:$A$13");
  EXPECT_EQ(c.series[1].values, "Sheet1!$C$2:$C$13");
  // Without `at` the chart goes to the range's top row with one column left free beside the data:
  // the range ends in C, so it starts in E.
  EXPECT_EQ(c.anchor.cell.to_a1(), "E1");
  EXPECT_EQ(c.anchor.width, 480.0f);
  EXPECT_EQ(c.anchor.height, 288.0f);
  EXPECT_EQ(c.anchor.mode, AnchorMode::MoveAndSize);
  EXPECT_EQ(c.legend, LegendPosition::Bottom);
  EXPECT_TRUE(c.gridlines);
  EXPECT_FALSE(c.data_labels);
  EXPECT_EQ(c.style, 1u);
  EXPECT_EQ(c.title, "Chart Title");
  EXPECT_EQ(c.source, "Sheet1!A1:C13");
  EXPECT_FALSE(c.by_rows);
  // A second chart takes the next id and lies on top.
  EXPECT_EQ(run("insert.chart", {{"range", "A1:C13"}, {"type", "pie"}}), JsonValue({{"chart", 2}}));
  // A pie differs from the column chart above in its defaults: the legend moves to the right and
  // there are no gridlines.
  EXPECT_EQ(last_chart().legend, LegendPosition::Right);
  EXPECT_FALSE(last_chart().gridlines);
}

TEST_F(ChartTest, OrientationAndHeaderRules) {
  struct Case {
    std::string_view name;
    JsonValue rows;
    std::string_view range;
    bool by_rows;
    std::vector<std::string> values;
    std::optional<std::string> first_name;
    std::optional<std::string> first_categories;
  };
  const JsonValue numbers3x4 = JsonValue::array(
      {JsonValue::array({1, 2, 3, 4}), JsonValue::array({5, 6, 7, 8}), JsonValue::array({9, 10, 11, 12})});
  const JsonValue numbers3x5 = JsonValue::array({JsonValue::array({1, 2, 3, 4, 5}), JsonValue::array({5, 6, 7, 8, 9}),
                                                 JsonValue::array({9, 10, 11, 12, 13})});
  // Being one column wider than high does not turn the series along the rows: 3 x 4 stays by
  // columns, while 3 x 5 switches. Labels are found by content: text above numbers becomes a name,
  // but the 5 beside "Month" makes row 1 data, so the values run B1:B2 and "Month" itself joins
  // the categories.
  const std::vector<Case> cases{
      {"3 x 4 along columns", numbers3x4, "A1:D3", false,
       {"Sheet1!$A$1:$A$3", "Sheet1!$B$1:$B$3", "Sheet1!$C$1:$C$3", "Sheet1!$D$1:$D$3"}, std::nullopt, std::nullopt},
      {"3 x 5 along rows", numbers3x5, "A1:E3", true,
       {"Sheet1!$A$1:$E$1", "Sheet1!$A$2:$E$2", "Sheet1!$A$3:$E$3"}, std::nullopt, std::nullopt},
      {"one row", JsonValue::array({JsonValue::array({1, 2, 3, 4})}), "A1:D1", true, {"Sheet1!$A$1:$D$1"},
       std::nullopt, std::nullopt},
      {"one cell", JsonValue::array({JsonValue::array({7})}), "A1:A1", false, {"Sheet1!$A$1:$A$1"}, std::nullopt,
       std::nullopt},
      {"row labels and a header with a corner", JsonValue::array({JsonValue::array({"Month", "Sales"}),
                                                                  JsonValue::array({"Jan", 1}),
                                                                  JsonValue::array({"Feb", 2})}),
       "A1:B3", false, {"Sheet1!$B$2:$B$3"}, "Sheet1!$B$1", "Sheet1!$A$2:$A$3"},
      {"a number in the header row", JsonValue::array({JsonValue::array({"Month", 5}),
                                                       JsonValue::array({"Jan", 1})}),
       "A1:B2", false, {"Sheet1!$B$1:$B$2"}, std::nullopt, "Sheet1!$A$1:$A$2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // googletest calls SetUp once for the whole test, so it is repeated here to start each case
    // over. Otherwise a small block such as the single cell would be judged beside cells left by a
    // larger one.
    SetUp();
    fill("A1", c.rows);
    run("insert.chart", {{"range", c.range}});
    EXPECT_EQ(last_chart().by_rows, c.by_rows);
    EXPECT_EQ(values_of(last_chart()), c.values);
    EXPECT_EQ(last_chart().series[0].name, c.first_name);
    EXPECT_EQ(last_chart().series[0].categories, c.first_categories);
  }
}

TEST_F(ChartTest, KindsFromTypeWords) {
  struct Case {
    std::string_view type, subtype;
    ChartType kind;
  };
  // Words match with their exact case. An unknown type such as "Pie" or "boxwhisker" gives a
  // clustered column, while an unknown subtype gives the plain kind of its type: "Markers" yields
  // Line, and combo ignores "x".
  const std::vector<Case> cases{
      {"column", "", ChartType::ColumnClustered}, {"column", "stacked", ChartType::ColumnStacked},
      {"column", "stacked100", ChartType::ColumnStacked100}, {"bar", "clustered", ChartType::BarClustered},
      {"bar", "stacked100", ChartType::BarStacked100},       {"line", "markers", ChartType::LineMarkers},
      {"line", "stacked", ChartType::LineStacked},           {"area", "stacked", ChartType::AreaStacked},
      {"scatter", "lines", ChartType::ScatterLines},         {"boxWhisker", "", ChartType::BoxWhisker},
      {"combo", "x", ChartType::Combo},                      {"Pie", "", ChartType::ColumnClustered},
      {"boxwhisker", "", ChartType::ColumnClustered},        {"line", "Markers", ChartType::Line},
  };
  for (const Case& c : cases) EXPECT_EQ(chart_kind_from_type(c.type, c.subtype), c.kind) << c.type << "/" << c.subtype;
}

TEST_F(ChartTest, ScatterTakesTheFirstColumnAsX) {
  // The block is all numbers, so a column chart would plot both columns. Scatter uses column A for
  // the x values, kept in the categories field, which leaves one series.
  fill("A1", JsonValue::array({JsonValue::array({1, 10}), JsonValue::array({2, 20}), JsonValue::array({3, 30})}));
  run("insert.chart", {{"range", "A1:B3"}, {"type", "scatter"}});
  ASSERT_EQ(last_chart().series.size(), 1u);
  EXPECT_EQ(last_chart().series[0].categories, "Sheet1!$A$1:$A$3");
  EXPECT_EQ(last_chart().series[0].values, "Sheet1!$B$1:$B$3");
}

TEST_F(ChartTest, TitlesPlacesAndSizes) {
  fill("B2", JsonValue::array({JsonValue::array({"Revenue"}), JsonValue::array({5}), JsonValue::array({6})}));
  run("home.insertSheet", {{"name", "Q1 Sales"}});
  // Going back to sheet 0 makes the unqualified ranges below refer to the sheet that holds
  // Revenue.
  run("sheet.activate", {{"sheet", 0}});
  run("insert.chart",
      {{"range", "B2:B4"}, {"at", "H3"}, {"width", 300}, {"height", 100}, {"mode", "Don't move or size"}});
  // With a single named series, its header becomes the title in place of the general "Chart Title"
  // that the two-series chart gets.
  EXPECT_EQ(last_chart().title, "Revenue");
  EXPECT_EQ(last_chart().anchor.cell.to_a1(), "H3");
  EXPECT_EQ(last_chart().anchor.width, 300.0f);
  EXPECT_EQ(last_chart().anchor.mode, AnchorMode::Absolute);
  // Inserting takes the sizes as given: only Chart Properties bounds them.
  run("insert.chart", {{"range", "B2:B4"}, {"title", ""}, {"mode", "one_cell"}, {"width", 12000}, {"height", 5}});
  EXPECT_EQ(last_chart().anchor.width, 12000.0f);
  EXPECT_EQ(last_chart().anchor.height, 5.0f);
  // 1e300 is far above the largest float, about 3.4e38, so the width has to be held at that limit
  // before it is narrowed; the conversion is otherwise undefined in C++.
  run("insert.chart", {{"range", "B2:B4"}, {"title", ""}, {"mode", "one_cell"}, {"width", 1e300}, {"height", 5}});
  EXPECT_EQ(last_chart().anchor.width, std::numeric_limits<float>::max());
  // An empty title that was passed explicitly is kept, and the series name does not replace it.
  EXPECT_EQ(last_chart().title, "");
  // The default place follows the range: column B plus two is D, and the top row is 2.
  EXPECT_EQ(last_chart().anchor.cell.to_a1(), "D2");
  EXPECT_EQ(last_chart().anchor.mode, AnchorMode::MoveOnly);
  fill("A1", JsonValue::array({JsonValue::array({3})}));
  run("insert.chart", {{"sheet", "Q1 Sales"}, {"range", "A1"}});
  // The sheet name has a space, so it is quoted. The source keeps the short form A1, while series
  // references are absolute and written as a range even for one cell.
  EXPECT_EQ(sheet(1).charts.back().source, "'Q1 Sales'!A1");
  EXPECT_EQ(sheet(1).charts.back().series[0].values, "'Q1 Sales'!$A$1:$A$1");
}

TEST_F(ChartTest, InsertionRefusals) {
  fill("A1", JsonValue::array({JsonValue::array({"a", "b"}), JsonValue::array({"c", "d"})}));
  // Compared by address further down, so a refusal that left behind an equal copy of the workbook
  // would fail too.
  const WorkbookRef before = window().workbook;
  // The limit applies to the extent of the range and not to its data: 2 x 1,000,001 is 2,000,002
  // cells, although four are filled.
  EXPECT_EQ(error_of("insert.chart", {{"range", "A1:B1000001"}}),
            "invalid parameters for `insert.chart`: range too large for a chart");
  // A bad reference is reported under `cell`, with the parameter it came from named at the end of
  // the message.
  EXPECT_EQ(error_of("insert.chart", {{"range", "A1:A1"}, {"at", "nowhere"}}),
            "invalid parameters for `cell`: invalid cell reference `nowhere` for `at`");
  // All four cells hold text, so there is nothing to plot. Type "auto" meets the same refusal, as
  // it also depends on a recommendation.
  EXPECT_EQ(error_of("insert.chartRecommendations", {{"range", "A1:B2"}}), "Select data for the chart first.");
  EXPECT_EQ(error_of("insert.chart", {{"range", "A1:B2"}, {"type", "auto"}}), "Select data for the chart first.");
  EXPECT_EQ(window().workbook.get(), before.get());
  // Both commands run without a chart on the sheet, but their messages differ, so callers cannot
  // match on one text.
  EXPECT_EQ(error_of("chart.set"), "invalid parameters for `chart`: no such chart");
  EXPECT_EQ(error_of("chart.addElement"), "invalid parameters for `chart`: no chart on this sheet");
}

TEST_F(ChartTest, Recommendations) {
  auto labels = [&](std::string_view range) {
    std::vector<std::string> out;
    for (const JsonValue& r : run("insert.chartRecommendations", {{"range", range}})) {
      // An entry has exactly three members: label, subtype and type.
      EXPECT_EQ(r.size(), 3u);
      out.push_back(r["label"].get<std::string>());
    }
    return out;
  };
  fill("A1", JsonValue::array({JsonValue::array({"N"}), JsonValue::array({1}), JsonValue::array({2}),
                               JsonValue::array({3}), JsonValue::array({4}), JsonValue::array({5})}));
  // One series of five positive values can be shown as shares of a whole, so Pie and Doughnut are
  // offered.
  EXPECT_EQ(labels("A1:A6"),
            (std::vector<std::string>{"Clustered Column", "Clustered Bar", "Pie", "Doughnut", "Line with Markers"}));
  // A single value has no parts to compare, so the two round charts drop out.
  EXPECT_EQ(labels("A1:A2"), (std::vector<std::string>{"Clustered Column", "Clustered Bar", "Line with Markers"}));
  // A4 held 3; one negative value is enough to remove Pie and Doughnut again.
  type("A4", "-3");
  EXPECT_EQ(labels("A1:A6"), (std::vector<std::string>{"Clustered Column", "Clustered Bar", "Line with Markers"}));
  SetUp();
  months(12);
  // A second series brings in the stacked kinds. Twelve points still give a line with markers.
  EXPECT_EQ(labels("A1:C13"), (std::vector<std::string>{"Clustered Column", "Clustered Bar", "Stacked Column",
                                                         "Line with Markers", "Stacked Bar"}));
  SetUp();
  months(13);
  // The thirteenth point tips the list: a plain Line comes first, Area appears and the markers go.
  EXPECT_EQ(labels("A1:C14"), (std::vector<std::string>{"Line", "Clustered Column", "Area", "Stacked Column"}));
  // Column B alone is one series, so Stacked Column is not offered, while the length still puts
  // Line first.
  EXPECT_EQ(labels("B1:B14"), (std::vector<std::string>{"Line", "Clustered Column", "Area"}));
  SetUp();
  fill("A1", JsonValue::array({JsonValue::array({1, 10}), JsonValue::array({2, 20})}));
  const JsonValue list = run("insert.chartRecommendations", {{"range", "A1:B2"}});
  // Two columns of numbers without labels read as x and y, which puts Scatter at the head of the
  // list.
  EXPECT_EQ(list[0], JsonValue({{"label", "Scatter"}, {"subtype", ""}, {"type", "scatter"}}));
  EXPECT_EQ(list[1], JsonValue({{"label", "Line with Markers"}, {"subtype", "markers"}, {"type", "line"}}));
  // Recommended Charts without a type inserts the first recommendation.
  run("insert.recommendedCharts", {{"range", "A1:B2"}});
  EXPECT_EQ(last_chart().kind, ChartType::Scatter);
  ASSERT_EQ(last_chart().series.size(), 1u);
  run("insert.recommendedCharts", {{"range", "A1:B2"}, {"type", "bar"}});
  EXPECT_EQ(last_chart().kind, ChartType::BarClustered);
}

TEST_F(ChartTest, ChartProperties) {
  months();
  run("insert.chart", {{"range", "A1:C13"}});
  struct Case {
    JsonValue params;
    std::function<void(const Chart&)> check;
  };
  // The rows run in order on one chart, and several depend on the row before. Style is held
  // between 1 and 16, so 0 gives 1 and 40 gives 16, but -3 is ignored and the 7 set just before
  // stays. Likewise a subtype without a type leaves LineMarkers in place, whereas an unknown type
  // replaces Doughnut with the clustered column.
  const std::vector<Case> cases{
      {{{"style", 0}}, [](const Chart& c) { EXPECT_EQ(c.style, 1u); }},
      {{{"style", 40}}, [](const Chart& c) { EXPECT_EQ(c.style, 16u); }},
      {{{"style", 7}}, [](const Chart& c) { EXPECT_EQ(c.style, 7u); }},
      {{{"style", -3}}, [](const Chart& c) { EXPECT_EQ(c.style, 7u); }},
      {{{"width", 5}, {"height", 50000}}, [](const Chart& c) {
         // Sizes are held between 20 and 10000 here, unlike on insertion.
         EXPECT_EQ(c.anchor.width, 20.0f);
         EXPECT_EQ(c.anchor.height, 10000.0f);
       }},
      {{{"dx", -4.5}, {"dy", 99999}}, [](const Chart& c) {
         // Offsets may be negative and may exceed the size limit.
         EXPECT_EQ(c.anchor.dx, -4.5f);
         EXPECT_EQ(c.anchor.dy, 99999.0f);
       }},
      {{{"dx", 1e300}, {"width", 1e300}}, [](const Chart& c) {
         // An offset too large for a float still has to end up finite, as an infinite one would
         // spoil later position arithmetic.
         EXPECT_TRUE(std::isfinite(c.anchor.dx));
         EXPECT_EQ(c.anchor.width, 10000.0f);
       }},
      {{{"legend", "top"}}, [](const Chart& c) { EXPECT_EQ(c.legend, LegendPosition::Top); }},
      {{{"legend", "Top"}}, [](const Chart& c) { EXPECT_EQ(c.legend, LegendPosition::Bottom); }},
      {{{"legend", "none"}}, [](const Chart& c) { EXPECT_EQ(c.legend, LegendPosition::None); }},
      {{{"legend", "centre"}}, [](const Chart& c) { EXPECT_EQ(c.legend, LegendPosition::Bottom); }},
      {{{"title", ""}}, [](const Chart& c) { EXPECT_EQ(c.title, ""); }},
      {{{"title", nullptr}, {"xTitle", "X"}}, [](const Chart& c) {
         // Null removes the title, while the empty string in the row above leaves a title that is
         // present but empty. The X set here lets the next row show that a number given as xTitle
         // clears it.
         EXPECT_FALSE(c.title);
         EXPECT_EQ(c.x_title, "X");
       }},
      {{{"xTitle", 3}}, [](const Chart& c) { EXPECT_FALSE(c.x_title); }},
      {{{"type", "line"}, {"subtype", "markers"}}, [](const Chart& c) { EXPECT_EQ(c.kind, ChartType::LineMarkers); }},
      {{{"subtype", "stacked"}}, [](const Chart& c) { EXPECT_EQ(c.kind, ChartType::LineMarkers); }},
      {{{"type", "doughnut"}}, [](const Chart& c) { EXPECT_EQ(c.kind, ChartType::Doughnut); }},
      {{{"type", "nonsense"}}, [](const Chart& c) { EXPECT_EQ(c.kind, ChartType::ColumnClustered); }},
      {{{"dataLabels", true}, {"gridlines", "no"}}, [](const Chart& c) {
         // A real boolean is taken, but the string "no" is not one, so the gridlines keep their
         // value.
         EXPECT_TRUE(c.data_labels);
         EXPECT_TRUE(c.gridlines);
       }},
      {{{"at", "J20"}}, [](const Chart& c) { EXPECT_EQ(c.anchor.cell.to_a1(), "J20"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    // Success returns JSON null, not the chart id that insert.chart gives.
    EXPECT_EQ(run("chart.set", c.params), JsonValue());
    c.check(chart());
  }
  // Change Chart Type runs Chart Properties.
  run("chart.changeType", {{"type", "area"}, {"subtype", "stacked"}});
  EXPECT_EQ(chart().kind, ChartType::AreaStacked);
}

TEST_F(ChartTest, ChartsOfOtherSheetsAreNeverFound) {
  months();
  run("insert.chart", {{"range", "A1:C13"}});
  run("insert.chart", {{"range", "A1:C13"}});
  run("home.insertSheet", {{"name", "Two"}});
  run("sheet.activate", {{"sheet", "Two"}});
  // Charts 1 and 2 exist, but the lookup covers the active sheet, so a correct id is refused from
  // here.
  EXPECT_EQ(error_of("chart.set", {{"chart", 1}, {"style", 3}}), "invalid parameters for `chart`: no such chart");
  EXPECT_EQ(error_of("chart.delete", {{"chart", 2}}), "invalid parameters for `chart`: no such chart");
  run("sheet.activate", {{"sheet", 0}});
  // Without an id the command takes the last chart, the topmost one. Chart 2 goes and chart 1
  // stays.
  run("chart.delete");
  ASSERT_EQ(sheet().charts.size(), 1u);
  EXPECT_EQ(chart().id, 1u);
}

TEST_F(ChartTest, SwitchRowColumnAndBack) {
  months();
  run("insert.chart", {{"range", "A1:C13"}});
  // A copy, because the next command rewrites the chart's series.
  const std::vector<Series> columns = chart().series;
  run("chart.switchRowColumn");
  EXPECT_TRUE(chart().by_rows);
  // The twelve month rows become the series, named from column A, and the old names in B1:C1
  // become the categories.
  ASSERT_EQ(chart().series.size(), 12u);
  EXPECT_EQ(chart().series[0].name, "Sheet1!$A$2");
  EXPECT_EQ(chart().series[0].categories, "Sheet1!$B$1:$C$1");
  EXPECT_EQ(chart().series[11].values, "Sheet1!$B$13:$C$13");
  run("chart.switchRowColumn");
  EXPECT_FALSE(chart().by_rows);
  EXPECT_EQ(chart().series, columns);
}

TEST_F(ChartTest, SwitchRowColumnFindsOrClampsItsSource) {
  months(9);
  run("insert.chart", {{"range", "A1:C10"}});
  // A source of whole columns is cut to the rows that hold data.
  sheet_mut().charts[0].source = "Sheet1!A:C";
  run("chart.switchRowColumn");
  EXPECT_EQ(chart().series.size(), 9u);
  EXPECT_EQ(chart().source, "Sheet1!A:C");
  // Without a stored source the series give it.
  sheet_mut().charts[0].source.reset();
  run("chart.switchRowColumn");
  EXPECT_EQ(chart().source, "Sheet1!A1:C10");
  EXPECT_EQ(chart().series.size(), 2u);
  // Series on two sheets and no source: nothing changes.
  sheet_mut().charts[0].source.reset();
  // References on two sheets have no common block, so no source can be worked out. The command
  // then succeeds without touching the chart.
  sheet_mut().charts[0].series[1].values = "Other!$C$2:$C$10";
  const Chart kept = chart();
  EXPECT_EQ(run("chart.switchRowColumn"), JsonValue());
  EXPECT_EQ(chart(), kept);
  // A stored source that cannot be parsed is left as it stands, again without an error.
  sheet_mut().charts[0].source = "Sheet1!A1:?";
  EXPECT_EQ(run("chart.switchRowColumn"), JsonValue());
  EXPECT_EQ(chart().source, "Sheet1!A1:?");
}

// --- Chart Design and Format

TEST_F(ChartTest, AddElement) {
  months();
  run("insert.chart", {{"range", "A1:C13"}, {"title", "Sales"}});
  // The defaults are the title element, switched on. A title that already has text is kept.
  EXPECT_EQ(run("chart.addElement"), JsonValue({{"chart", 1}}));
  EXPECT_EQ(chart().title, "Sales");
  run("chart.addElement", {{"element", "title"}, {"on", false}});
  EXPECT_EQ(chart().title, "");
  // Switching the title off emptied it, so switching it on writes the general text; "Sales" is not
  // remembered.
  run("chart.addElement");
  EXPECT_EQ(chart().title, "Chart Title");
  // Position words match with their exact case, and "Right" falls back to the bottom.
  run("chart.addElement", {{"element", "legend"}, {"position", "Right"}});
  EXPECT_EQ(chart().legend, LegendPosition::Bottom);
  // "no" is a string and not the boolean false, so the element still counts as switched on.
  run("chart.addElement", {{"element", "legend"}, {"position", "left"}, {"on", "no"}});
  EXPECT_EQ(chart().legend, LegendPosition::Left);
  run("chart.addElement", {{"element", "legend"}, {"on", false}});
  EXPECT_EQ(chart().legend, LegendPosition::None);
  // An empty axis title counts as present. The command fills in what is absent, so x stays empty
  // and y gets the default.
  sheet_mut().charts[0].x_title = "";
  run("chart.addElement", {{"element", "axisTitles"}});
  EXPECT_EQ(chart().x_title, "");
  EXPECT_EQ(chart().y_title, "Axis Title");
  run("chart.addElement", {{"element", "axisTitles"}, {"on", false}});
  EXPECT_FALSE(chart().x_title || chart().y_title);
  run("chart.addElement", {{"element", "smooth"}});
  EXPECT_TRUE(chart().series[1].smooth);
  run("chart.addElement", {{"element", "dataLabels"}});
  EXPECT_TRUE(chart().data_labels);
  // Element names match by case as well, but an unknown one is an error here and not a fallback.
  EXPECT_EQ(error_of("chart.addElement", {{"element", "Title"}}),
            "invalid parameters for `chart.addElement`: unknown element `Title`");
}

TEST_F(ChartTest, Trendlines) {
  months();
  run("insert.chart", {{"range", "A1:C13"}});
  struct Case {
    JsonValue params;
    TrendlineKind kind;
    double forward;
  };
  // Polynomial orders are held between 2 and 6: 9 gives 6 and 1 gives 2. An order of 3.5 is not
  // whole, so it gives 2 and is not rounded. A moving average has a period of 2 unless told
  // otherwise, at most 255. linearForecast is stored as Linear, looking 2 ahead by default, and a
  // negative forward becomes 0.
  const std::vector<Case> cases{
      {{{"type", "polynomial"}, {"order", 9}}, TrendlineKind::polynomial(6), 0},
      {{{"type", "polynomial"}, {"order", 1}}, TrendlineKind::polynomial(2), 0},
      {{{"type", "polynomial"}, {"order", 3.5}}, TrendlineKind::polynomial(2), 0},
      {{{"type", "movingAverage"}}, TrendlineKind{TrendlineType::MovingAverage, 2}, 0},
      {{{"type", "movingAverage"}, {"period", 1000}}, TrendlineKind{TrendlineType::MovingAverage, 255}, 0},
      {{{"type", "linearForecast"}}, TrendlineKind::of(TrendlineType::Linear), 2},
      {{{"type", "linearForecast"}, {"forward", 5}}, TrendlineKind::of(TrendlineType::Linear), 5},
      {{{"forward", -3}}, TrendlineKind::of(TrendlineType::Linear), 0},
      {{{"type", "power"}, {"forward", 1.5}}, TrendlineKind::of(TrendlineType::Power), 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    JsonValue p = c.params;
    p["element"] = "trendline";
    run("chart.addElement", p);
    // Without `series` the line is appended to every series, so back() is the newest one and
    // earlier lines remain. That is why the count afterwards equals the number of cases.
    for (const Series& s : chart().series) {
      EXPECT_EQ(s.trendlines.back().kind, c.kind);
      EXPECT_EQ(s.trendlines.back().forward, c.forward);
    }
  }
  EXPECT_EQ(chart().series[0].trendlines.size(), cases.size());
  // Switching off removes the whole list of the named series and leaves the other series alone.
  run("chart.addElement", {{"element", "trendline"}, {"series", 1}, {"on", false}});
  EXPECT_TRUE(chart().series[1].trendlines.empty());
  EXPECT_EQ(chart().series[0].trendlines.size(), cases.size());
  // The series index is checked on removal too, so a wrong one is not passed over quietly.
  EXPECT_EQ(error_of("chart.addElement", {{"element", "trendline"}, {"series", 5}, {"on", false}}),
            "invalid parameters for `chart.addElement`: no such series");
  EXPECT_EQ(error_of("chart.addElement", {{"element", "trendline"}, {"type", "Linear"}}),
            "invalid parameters for `chart.addElement`: unknown trendline type `Linear`");
  // The stacked kind refuses new trendlines, but the lines added earlier survive the change of
  // type and can still be removed.
  run("chart.set", {{"type", "column"}, {"subtype", "stacked"}});
  EXPECT_EQ(error_of("chart.addElement", {{"element", "trendline"}}),
            "invalid parameters for `chart.addElement`: trendlines need a 2-D column, bar, line, area, scatter or "
            "bubble series");
  run("chart.addElement", {{"element", "trendline"}, {"on", false}});
  EXPECT_TRUE(chart().series[0].trendlines.empty());
  // Combo accepts trendlines, although the message above does not list it.
  run("chart.set", {{"type", "combo"}});
  run("chart.addElement", {{"element", "trendline"}});
  EXPECT_EQ(chart().series[1].trendlines.size(), 1u);
}

TEST_F(ChartTest, QuickLayouts) {
  months();
  run("insert.chart", {{"range", "A1:C13"}});
  struct Case {
    JsonValue layout;
    LegendPosition legend;
    bool labels, gridlines, titles;
  };
  // Neither -2 nor the string "2" is read as layout 2, which would show as a legend at the top
  // with labels on. Going from 6 to 7 also shows that a layout without axis titles takes them
  // away.
  const std::vector<Case> cases{
      {2, LegendPosition::Top, true, false, false},    {3, LegendPosition::Bottom, false, true, false},
      {4, LegendPosition::Bottom, true, false, false}, {5, LegendPosition::None, false, true, true},
      {6, LegendPosition::Right, false, true, true},   {7, LegendPosition::Right, false, true, false},
      {-2, LegendPosition::Right, false, true, false}, {"2", LegendPosition::Right, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.dump());
    run("chart.quickLayout", {{"layout", c.layout}});
    EXPECT_EQ(chart().legend, c.legend);
    EXPECT_EQ(chart().data_labels, c.labels);
    EXPECT_EQ(chart().gridlines, c.gridlines);
    EXPECT_EQ(chart().x_title.has_value(), c.titles);
    EXPECT_EQ(chart().title, "Chart Title");
  }
  // A layout with axis titles keeps text that is already there and does not write a default over
  // it.
  sheet_mut().charts[0].y_title = "Euro";
  run("chart.quickLayout", {{"layout", 5}});
  EXPECT_EQ(chart().y_title, "Euro");
}

TEST_F(ChartTest, ChangeColors) {
  const JsonValue row = JsonValue::array({1, 2, 3, 4, 5});
  // The block is four rows by five columns, which stays by columns and gives five series. An odd
  // count puts one series exactly at tint 0.
  fill("A1", JsonValue::array({row, row, row, row}));
  run("insert.chart", {{"range", "A1:E4"}, {"subtype", "clustered"}});
  ASSERT_EQ(chart().series.size(), 5u);
  auto tints = [&]() {
    std::vector<int> out;
    // 9999 marks a series without a colour, and no expected tint comes near it.
    for (const Series& s : chart().series) out.push_back(s.color ? s.color->tint : 9999);
    return out;
  };
  run("chart.changeColors", {{"palette", "accent3"}});
  // Accent n has theme index n + 3, so accent3 is 6. The tints are spread evenly over the series,
  // here from -500 to 500 in steps of 250.
  EXPECT_EQ(chart().series[0].color->theme_index, 6);
  EXPECT_EQ(tints(), (std::vector<int>{-500, -250, 0, 250, 500}));
  run("chart.changeColors", {{"palette", "monochrome"}});
  EXPECT_EQ(chart().series[0].color->theme_index, 4);
  // Monochrome uses index 4 and a narrower spread, -400 to 400 in steps of 200.
  EXPECT_EQ(tints(), (std::vector<int>{-400, -200, 0, 200, 400}));
  // Odd numbers are settled in two ways. accent9 is held at the sixth accent, index 9, while
  // accent0, accentX and accent300 fall back to the first, index 4. Repeated prefixes and a plus
  // sign are accepted, so "accentaccent+2" means accent 2, index 5.
  for (auto [palette, index] : std::vector<std::pair<std::string, int>>{
           {"accent0", 4}, {"accentX", 4}, {"accent9", 9}, {"accentaccent+2", 5}, {"accent300", 4}}) {
    run("chart.changeColors", {{"palette", palette}});
    EXPECT_EQ(chart().series[0].color->theme_index, index) << palette;
  }
  // An unknown palette word, here wrong in its case, clears the colours and raises no error.
  run("chart.changeColors", {{"palette", "Monochrome"}});
  EXPECT_FALSE(chart().series[0].color);
  // Entries that are not colours are dropped before the list is handed out. The two left over
  // repeat across five series: red, green, red, green, red.
  run("chart.changeColors", {{"colors", JsonValue::array({"#FF0000", "junk", 5, "#00FF00"})}});
  std::vector<uint32_t> rgb;
  for (const Series& s : chart().series) rgb.push_back(s.color->rgb);
  EXPECT_EQ(rgb, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000}));
  // An empty colour list counts as not given, so the palette decides.
  run("chart.changeColors", {{"colors", JsonValue::array()}, {"palette", "monochrome"}});
  EXPECT_EQ(chart().series[4].color->tint, 400);
}

TEST_F(ChartTest, SelectData) {
  months();
  run("insert.chart", {{"range", "A1:C13"}});
  // An empty list asks for nothing, so it is treated like an absent parameter.
  EXPECT_EQ(error_of("chart.selectData", {{"removeSeries", JsonValue::array()}}),
            "invalid parameters for `chart.selectData`: missing `range`, `categories` or `removeSeries`");
  EXPECT_EQ(error_of("chart.selectData", {{"range", "Nope!A1:B2"}}),
            "invalid parameters for `chart.selectData`: no such sheet");
  EXPECT_EQ(error_of("chart.selectData", {{"range", "A1:"}}), "invalid parameters for `chart.selectData`: not a range");
  // Whole columns are refused here, while Switch Row/Column cuts a stored source of that form to
  // its data.
  EXPECT_EQ(error_of("chart.selectData", {{"range", "A:B"}}),
            "invalid parameters for `chart.selectData`: range too large for a chart");
  EXPECT_EQ(error_of("chart.selectData", {{"range", "A1:B2"}, {"categories", "A1:"}}),
            "invalid parameters for `chart.selectData`: `categories` is not a range");
  // A leading equals sign is accepted and not stored. The block is five wide and two high, so the
  // series run along the rows.
  run("chart.selectData", {{"range", "=A1:E2"}});
  EXPECT_TRUE(chart().by_rows);
  EXPECT_EQ(chart().source, "Sheet1!A1:E2");
  // The sheet name is found whatever its case. Three columns by two rows are not wide enough to
  // run along the rows.
  run("chart.selectData", {{"range", "sheet1!A1:C2"}});
  EXPECT_FALSE(chart().by_rows);
  // An explicit byRows overrides the shape: thirteen rows by three columns would otherwise give
  // two series.
  run("chart.selectData", {{"range", "A1:C13"}, {"byRows", true}});
  EXPECT_EQ(chart().series.size(), 12u);
  // Several equals signs are dropped. The reference gains the sheet name but no dollar signs,
  // unlike the ones built on insertion, and applies beyond the first series.
  run("chart.selectData", {{"categories", "==A2:A5"}});
  EXPECT_EQ(chart().series[3].categories, "Sheet1!A2:A5");
  // A blank text removes the categories.
  run("chart.selectData", {{"categories", "  "}});
  EXPECT_FALSE(chart().series[3].categories);
  run("chart.selectData", {{"range", "A1:C13"}, {"byRows", false}});
  // Both series are listed, the first of them twice, and yet one remains: the removal does not
  // empty the chart, and the series it spares is the first. The index 7, beyond the end, and the
  // entries that are not whole positions cause no error.
  run("chart.selectData", {{"removeSeries", JsonValue::array({0, 0, 1, 7, -1, "0", 2.5})}});
  ASSERT_EQ(chart().series.size(), 1u);
  EXPECT_EQ(chart().series[0].name, "Sheet1!$B$1");
}

TEST_F(ChartTest, MoveChart) {
  months();
  run("insert.chart", {{"range", "A1:C13"}});
  run("insert.chart", {{"range", "A1:C13"}});
  run("home.insertSheet", {{"name", "Sheet2"}});
  run("sheet.activate", {{"sheet", 0}});
  EXPECT_EQ(error_of("chart.move", {{"sheet", "Nope"}}), "invalid parameters for `chart.move`: no such sheet");
  // The target sheet is found whatever its case, and the chart keeps its id on the new sheet.
  run("chart.move", {{"chart", 1}, {"sheet", "sheet2"}, {"at", "B2"}});
  ASSERT_EQ(sheet().charts.size(), 1u);
  ASSERT_EQ(sheet(1).charts.size(), 1u);
  EXPECT_EQ(sheet(1).charts[0].id, 1u);
  EXPECT_EQ(sheet(1).charts[0].anchor.cell.to_a1(), "B2");
}

TEST_F(ChartTest, SeriesAndShapeColours) {
  months();
  run("insert.chart", {{"range", "A1:C13"}});
  // A series index beyond the end changes nothing and still reports success with the chart's id.
  EXPECT_EQ(run("chart.formatSelection", {{"series", 4}, {"color", "#123456"}}), JsonValue({{"chart", 1}}));
  EXPECT_FALSE(chart().series[0].color || chart().series[1].color);
  // The hash sign before a colour is optional, and several in a row are accepted too, as below.
  run("chart.formatSelection", {{"series", 1}, {"color", "00FF00"}});
  EXPECT_EQ(chart().series[1].color, Color::from_rgb(0x00FF00));
  // "Shape" is not the exact word "shape", so the call goes to the chart and colours its first
  // series.
  run("chart.shapeFill", {{"kind", "Shape"}, {"color", "##FF0000"}});
  EXPECT_EQ(chart().series[0].color, Color::from_rgb(0xFF0000));
  // Without a colour the command clears the one that is set, on the first series by default.
  run("chart.formatSelection");
  EXPECT_FALSE(chart().series[0].color);
  EXPECT_EQ(error_of("chart.shapeFill", {{"kind", "shape"}}), "invalid parameters for `shape`: no such shape");
  Shape shape;
  shape.id = 9;
  shape.anchor.width = 120;
  shape.anchor.height = 40;
  // A fill other than automatic, so that the clearing below can be seen.
  shape.fill = Color::from_rgb(1);
  sheet_mut().shapes.push_back(shape);
  // Without an id the sheet's one shape is taken, and without a colour its fill goes back to
  // automatic.
  EXPECT_EQ(run("chart.shapeFill", {{"kind", "shape"}}), JsonValue());
  EXPECT_TRUE(sheet().shapes[0].fill.is_auto());
  run("chart.shapeOutline", {{"id", 9}, {"color", "#0000FF"}});
  EXPECT_EQ(sheet().shapes[0].line, Color::from_rgb(0x0000FF));
  EXPECT_EQ(error_of("chart.shapeOutline", {{"id", 8}}), "invalid parameters for `shape`: no such shape");
  // A rotation swaps the sides, 120 x 40 to 40 x 120, even when a flip is passed. The second call
  // swaps them back.
  run("arrange.rotate", {{"id", 9}, {"flip", "horizontal"}});
  EXPECT_EQ(sheet().shapes[0].anchor.width, 40.0f);
  EXPECT_EQ(sheet().shapes[0].anchor.height, 120.0f);
  run("arrange.rotate");
  EXPECT_EQ(sheet().shapes[0].anchor.width, 120.0f);
}

TEST_F(ChartTest, UndoRestoresTheWorkbook) {
  months();
  // Taken after the data is filled in, so the five undos below match the five commands one to one.
  // The address has to match, which means undo brings back the earlier workbook itself and not an
  // equal one.
  const WorkbookRef start = window().workbook;
  run("insert.chart", {{"range", "A1:C13"}});
  run("chart.set", {{"title", "T"}});
  run("chart.addElement", {{"element", "trendline"}});
  run("chart.switchRowColumn");
  run("chart.delete");
  for (int i = 0; i < 5; ++i) run("edit.undo");
  EXPECT_EQ(window().workbook.get(), start.get());
}

TEST_F(ChartTest, AProtectedSheetRefusesEveryChartAndSparklineChange) {
  months();
  run("insert.chart", {{"range", "A1:C13"}});
  Shape shape;
  shape.id = 9;
  // The shape commands need a shape with id 9; without it they could be refused for that reason
  // and not for the protection. The sheet "Open" serves chart.move in the same way.
  sheet_mut().shapes.push_back(shape);
  run("home.insertSheet", {{"name", "Open"}});
  run("sheet.activate", {{"sheet", 0}});
  sheet_mut().protection = SheetProtection{};
  // Taken once the direct edits are done, since the loop compares addresses.
  const WorkbookRef before = window().workbook;
  struct Case {
    std::string_view id;
    JsonValue params;
  };
  const Case cases[] = {
      {"insert.chart", {{"range", "A1:C13"}}},
      {"insert.recommendedCharts", {{"range", "A1:C13"}}},
      {"chart.set", {{"title", "T"}}},
      {"chart.switchRowColumn", JsonValue::object()},
      {"chart.delete", JsonValue::object()},
      {"chart.addElement", {{"element", "legend"}, {"on", false}}},
      {"chart.quickLayout", {{"layout", 2}}},
      {"chart.changeColors", {{"palette", "monochrome"}}},
      {"chart.selectData", {{"range", "A1:B13"}}},
      {"chart.changeType", {{"type", "line"}}},
      {"chart.formatSelection", {{"series", 0}, {"color", "#FF0000"}}},
      {"chart.shapeFill", {{"kind", "shape"}, {"id", 9}, {"color", "#FF0000"}}},
      {"chart.shapeOutline", {{"id", 9}, {"color", "#FF0000"}}},
      {"chart.move", {{"sheet", "Open"}}},
      {"insert.sparkline", {{"range", "B2:B13"}, {"location", "D2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    EXPECT_EQ(error_of(c.id, c.params), "The cell or chart you're trying to change is on a protected sheet.");
    EXPECT_EQ(window().workbook.get(), before.get());
  }
  // A chart moved onto a protected sheet is refused as well.
  sheet_mut().protection.reset();
  sheet_mut(1).protection = SheetProtection{};
  // The check on the target has to come before the chart is taken off its sheet; otherwise a
  // refused move would lose it.
  EXPECT_EQ(error_of("chart.move", {{"sheet", "Open"}}),
            "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(sheet().charts.size(), 1u);
  // Unprotected, the same commands run.
  sheet_mut(1).protection.reset();
  run("chart.set", {{"title", "T"}});
  run("insert.sparkline", {{"range", "B2:B13"}, {"location", "D2"}});
}

TEST_F(ChartTest, SuggestionsCarryTheChartsTheyWouldInsert) {
  months(4);
  // The cell lies inside A1:C5 and is widened to that block, which is why the list can be compared
  // with the one for the full range.
  auto list = suggest_charts(state, "Sheet1", RangeRef::single(CellRef{2, 1}));  // one cell: its block
  ASSERT_TRUE(list);
  ASSERT_FALSE(list->empty());
  JsonValue listed = run("insert.chartRecommendations", {{"range", "A1:C5"}});
  ASSERT_EQ(listed.size(), list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const ChartSuggestion& s = (*list)[i];
    SCOPED_TRACE(s.label);
    EXPECT_EQ(listed[i]["type"], s.type);
    // The type words have to lead back to the same kind, so that inserting by words gives the
    // chart that was previewed.
    EXPECT_EQ(s.chart.kind, chart_kind_from_type(s.type, s.subtype));
    EXPECT_EQ(s.chart.source, "Sheet1!A1:C5");
    EXPECT_EQ(s.chart.series.size(), 2u);
  }
  EXPECT_TRUE(sheet().charts.empty());  // nothing inserted
  // An empty cell away from the data has no block to widen to, so the refusal is the one for
  // missing data.
  EXPECT_EQ(suggest_charts(state, "Sheet1", RangeRef::single(CellRef{30, 30})).error(),
            "Select data for the chart first.");
  EXPECT_EQ(suggest_charts(state, "Nope", RangeRef::single(CellRef{0, 0})).error(), "no such sheet");
}

TEST(ChartRoutines, IndexLists) {
  // Whole numbers from zero up are kept in their order. The string "4", -1, 2.5, null and the
  // nested array are skipped without an error.
  EXPECT_EQ(json_index_list(JsonValue::array({3, "4", -1, 2.5, 0, nullptr, JsonValue::array({1})})),
            (std::vector<uint64_t>{3, 0}));
  EXPECT_TRUE(json_index_list(JsonValue::array({"x"})).empty());
  // A bare number is not treated as a list of one.
  EXPECT_TRUE(json_index_list(JsonValue(5)).empty());
}

// --- sparklines

TEST_F(ChartTest, Sparklines) {
  // The text "true" is not a boolean, so the markers stay off.
  run("insert.sparkline", {{"range", "B2:M2"}, {"location", "N2"}, {"markers", "true"}});
  ASSERT_EQ(sheet().sparklines.size(), 1u);
  // A copy, to compare with after the undos.
  const Sparkline first = sheet().sparklines[0];
  EXPECT_EQ(first.cell.to_a1(), "N2");
  EXPECT_EQ(first.source, "B2:M2");
  EXPECT_EQ(first.kind, SparklineKind::Line);
  EXPECT_FALSE(first.markers);
  EXPECT_EQ(first.color, Color::from_theme(4, 0));
  struct Case {
    std::string_view type;
    SparklineKind kind;
  };
  for (const Case& c : {Case{"column", SparklineKind::Column}, Case{"winLoss", SparklineKind::WinLoss},
                        Case{"WinLoss", SparklineKind::Line}}) {
    // N2 already holds a sparkline, and the new one replaces it, so the count stays at one. The
    // range is stored as written without being resolved, and "WinLoss" in the wrong case falls
    // back to a line.
    run("insert.sparkline", {{"range", "no such name"}, {"location", "N2"}, {"type", c.type}, {"markers", true}});
    ASSERT_EQ(sheet().sparklines.size(), 1u);
    EXPECT_EQ(sheet().sparklines[0].kind, c.kind) << c.type;
    EXPECT_EQ(sheet().sparklines[0].source, "no such name");
  }
  // One undo for each of the three replacements brings back the first sparkline.
  run("edit.undo");
  run("edit.undo");
  run("edit.undo");
  EXPECT_EQ(sheet().sparklines, std::vector<Sparkline>{first});
  // The selected cell does not stand in for a location that was left out.
  select("N3");
  EXPECT_EQ(error_of("insert.sparkline", {{"range", "B3:M3"}}),
            "invalid parameters for `insert.sparkline`: missing `location`");
  EXPECT_EQ(error_of("insert.sparkline", {{"location", "N3"}}),
            "invalid parameters for `insert.sparkline`: missing `range`");
  EXPECT_EQ(error_of("insert.sparkline", {{"range", "B3:M3"}, {"location", "N"}}),
            "invalid parameters for `cell`: invalid cell reference `N` for `location`");
}

}  // namespace
}  // namespace tavix
