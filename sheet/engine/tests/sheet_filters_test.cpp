// Selections by rectangle and the small checks other command families ask
// of the model: changed cells and pictures inside ranges, trendline series,
// the scenarios of a sheet, the solver's target value, the toolpak's
// condition answer and pivot table names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/engine/cmd/sheet_filters.h"
#include "sheet/engine/pivot_shared.h"

namespace tavix {
namespace {

RangeRef range(std::string_view a1) { return *parse_range_ref(a1); }

TEST(CellsInsideRanges, BoundsSheetsAndOrder) {
  // B2:C3 on sheet 0 and E5 on sheet 1.
  const std::vector<SheetArea> areas{{0, range("B2:C3")}, {1, range("E5")}};
  const std::vector<CellKey> cells{
      {0, 2, 2},  // C3: the last row and column, inside
      {0, 1, 1},  // B2: the first, inside
      {0, 3, 2},  // C4: one row beyond
      {0, 1, 3},  // D2: one column beyond
      {1, 1, 1},  // B2 of sheet 1: no range of that sheet holds it
      {1, 4, 4},  // E5 of sheet 1
      {0, 1, 1},  // B2 again: kept again
      {2, 4, 4},  // a sheet without ranges
  };
  EXPECT_EQ(cells_inside_ranges(cells, areas),
            (std::vector<CellKey>{{0, 2, 2}, {0, 1, 1}, {1, 4, 4}, {0, 1, 1}}));
  EXPECT_TRUE(cells_inside_ranges({}, areas).empty());
  EXPECT_TRUE(cells_inside_ranges(cells, {}).empty());
  // Corners out of order hold nothing.
  const RangeRef backwards{CellRef{5, 0}, CellRef{1, 9}};
  EXPECT_TRUE(cells_inside_ranges(cells, {{0, backwards}}).empty());
}

TEST(PicturesInsideRange, CornersNeighboursAndSharing) {
  std::map<CellRef, std::shared_ptr<const CellPicture>> pictures;
  for (std::string_view cell : {"A1", "B2", "D2", "E2", "B4", "D4", "B5", "C3"}) {
    pictures[*parse_cell_ref(cell)] = std::make_shared<const CellPicture>(CellPicture{.alt = std::string(cell)});
  }
  const std::vector<PlacedPicture> found = pictures_inside_range(pictures, range("B2:D4"));
  std::vector<std::string> names;
  for (const auto& [at, picture] : found) {
    EXPECT_EQ(at.to_a1(), picture->alt);
    // The very picture of the map, with one more holder.
    EXPECT_EQ(picture.get(), pictures.at(at).get());
    EXPECT_EQ(picture.use_count(), 2);
    names.push_back(picture->alt);
  }
  // By row, then column; E2 (one column right) and B5 (one row below) are
  // out.
  EXPECT_EQ(names, (std::vector<std::string>{"B2", "D2", "C3", "B4", "D4"}));
  EXPECT_EQ(pictures.size(), 8u);
  EXPECT_TRUE(pictures_inside_range({}, range("A1:XFD1048576")).empty());
}

TEST(TrendlineSeries, ByChartKindAndSeriesKind) {
  auto chart_of = [](ChartType kind, std::vector<std::optional<ChartType>> series) {
    Chart chart;
    chart.kind = kind;
    for (auto k : series) chart.series.push_back(Series{.kind = k});
    return chart;
  };
  struct Case {
    std::string name;
    Chart chart;
    std::vector<std::size_t> indexes;
    std::vector<std::size_t> kept;
  } cases[] = {
      {"clustered column keeps every index, past the list too", chart_of(ChartType::ColumnClustered, {{}}),
       {0, 4}, {0, 4}},
      {"stacked column keeps none", chart_of(ChartType::ColumnStacked, {{}}), {0, 4}, {}},
      {"scatter", chart_of(ChartType::Scatter, {}), {2}, {2}},
      {"pie", chart_of(ChartType::Pie, {}), {0}, {}},
      {"combo: line kept, pie dropped, past the list kept",
       chart_of(ChartType::Combo, {ChartType::Line, ChartType::Pie}), {0, 1, 7}, {0, 7}},
      {"combo: a series without its own kind, or of kind combo, stays",
       chart_of(ChartType::Combo, {std::nullopt, ChartType::Combo, ChartType::AreaStacked}), {2, 1, 0}, {1, 0}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trendline_series(c.chart, c.indexes), c.kept);
  }
}

TEST(ScenariosOfSheet, AsciiCaseOnly) {
  struct Scenario {
    std::string name;
    std::string sheet;
  };
  const Sheet sheet("Sheet1");
  const std::vector<Scenario> all{{"a", "SHEET1"}, {"b", "Sheet1 "}, {"c", "Sheet2"}, {"d", "sheet1"}};
  std::vector<std::string> kept;
  for (const Scenario& s : scenarios_of_sheet(all, sheet)) kept.push_back(s.name);
  EXPECT_EQ(kept, (std::vector<std::string>{"a", "d"}));
  // Only ASCII letters fold.
  EXPECT_FALSE(scenario_on_sheet("\xC3\x9C", Sheet("\xC3\xBC")));
}

TEST(SolverGoalValue, NumberOrNumericText) {
  struct Case {
    JsonValue value;
    std::optional<double> read;
    std::optional<double> goal;
  } cases[] = {
      {JsonValue(3), 3.0, 3.0},
      {JsonValue(" 12.5 "), std::nullopt, 12.5},
      {JsonValue("\xC2\xA0" "7"), std::nullopt, 7.0},
      {JsonValue("abc"), std::nullopt, std::nullopt},
      {JsonValue(true), std::nullopt, std::nullopt},
      {JsonValue("1e999"), std::nullopt, std::nullopt},
      {JsonValue(), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(solver_goal_value(c.read, JsonValue{{"value", c.value}}), c.goal);
  }
  EXPECT_EQ(solver_goal_value(std::nullopt, JsonValue::object()), std::nullopt);
  EXPECT_EQ(toolpak_condition_query(0, 3, 17), std::nullopt);
}

TEST(PivotNameInUse, AsciiFoldedSameLength) {
  std::vector<Shared<Sheet>> sheets;
  EXPECT_FALSE(pivot_name_in_use(sheets, "Sales"));
  sheets.push_back(Shared<Sheet>::make(Sheet("A")));
  sheets.push_back(Shared<Sheet>::make(Sheet("B")));
  EXPECT_FALSE(pivot_name_in_use(sheets, "Sales"));
  sheets[1].make_mut().pivots.push_back(PivotTable{.name = "SALES"});
  sheets[1].make_mut().pivots.push_back(PivotTable{.name = "\xC3\x9C" "bersicht"});
  EXPECT_TRUE(pivot_name_in_use(sheets, "Sales"));
  EXPECT_TRUE(pivot_name_in_use(sheets, "sales"));
  EXPECT_FALSE(pivot_name_in_use(sheets, "Sales "));
  EXPECT_FALSE(pivot_name_in_use(sheets, "\xC3\xBC" "bersicht"));
  EXPECT_TRUE(pivot_name_in_use(sheets, "\xC3\x9C" "BERSICHT"));
}

}  // namespace
}  // namespace tavix
