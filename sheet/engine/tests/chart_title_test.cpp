// The title a new chart starts with, for each shape of chart and series.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sheet/engine/detail/chart_title.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula.h"

namespace tavix {
namespace {

// Checks which title a new chart gets from an explicit title, its series names and the workbook.
// An explicit title wins even when empty; without one, a single named series gives its cell's text
// or an error literal, a single unnamed one gives no title, and none or several give the fixed
// text.
TEST(DefaultChartTitle, ExplicitSeriesOrFixed) {
  install_default_formula_language();
  Workbook wb;
  // Emptied first so that Sheet1 lands at index 0.
  wb.sheets.clear();
  Sheet sheet("Sheet1");
  // Row and column count from zero: (0, 1) is B1, (0, 2) is C1.
  sheet.set_cell(0, 1, Cell::from_value(Value::text_from_str("Sales")));
  sheet.set_cell(0, 2, Cell::from_value(Value::number(2024)));
  wb.sheets.push_back(Shared<Sheet>::make(std::move(sheet)));

  using Series = std::vector<ChartSeriesName>;
  const ChartSeriesName sales{"Sheet1!$B$1"};
  struct Case {
    std::string_view what;
    std::optional<std::string> title;
    Series series;
    // Nullopt means no title at all, which differs from the empty string an explicit "" keeps.
    std::optional<std::string> want;
  } cases[] = {
      {"one named series", std::nullopt, {sales}, "Sales"},
      {"a number header", std::nullopt, {{"Sheet1!$C$1"}}, "2024"},
      {"a relative name read at the anchor", std::nullopt, {{"B1"}}, "Sales"},
      {"a broken reference", std::nullopt, {{"Gone!$A$1"}}, "#REF!"},
      {"a name that does not parse", std::nullopt, {{"SUM(("}}, "#NAME?"},
      {"one unnamed series", std::nullopt, {{}}, std::nullopt},
      {"two series", std::nullopt, {sales, sales}, "Chart Title"},
      {"no series", std::nullopt, {}, "Chart Title"},
      {"explicit title", "Q1", {sales, sales}, "Q1"},
      {"explicit title over a series", "Q1", {sales}, "Q1"},
      {"explicit empty title", "", {sales}, ""},
      {"explicit title without series", "Q1", {{}}, "Q1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    // B1 names no sheet, so it depends on the position passed here.
    EXPECT_EQ(default_chart_title(c.title, c.series, wb, 0, 5, 0), c.want);
  }
}

}  // namespace
}  // namespace tavix
