// The column filter popup's value list: distinct shown texts in order, the
// ticks of the current criterion, blanks, date parts and colours; and the
// colour filters that the popup sends back.
#include "sheet/engine/filter_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class FilterValuesTest : public EditFixture {
 protected:
  // A header in A1 over the inputs in A2 downwards.
  void column(const std::vector<std::string>& inputs) {
    type("A1", "Header");
    for (std::size_t i = 0; i < inputs.size(); ++i)
      if (!inputs[i].empty()) type("A" + std::to_string(i + 2), inputs[i]);
    rows = uint32_t(inputs.size()) + 1;
  }
  ColumnFilterList list() {
    return column_filter_values(*window().workbook, sheet(), RangeRef::from_corners(0, 0, rows - 1, 0), 0);
  }
  static std::vector<std::string> texts(const ColumnFilterList& l) {
    std::vector<std::string> out;
    for (const FilterListValue& v : l.values) out.push_back(v.text + (v.included ? "" : " -"));
    return out;
  }
  uint32_t rows = 1;
};

TEST_F(FilterValuesTest, DistinctTextsInValueOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> cells;
    std::vector<std::string> expected;
    bool blanks;
  };
  const std::vector<Case> cases = {
      {"numbers by value, not by text", {"10", "9", "100", "9"}, {"9", "10", "100"}, false},
      {"numbers before texts before booleans", {"TRUE", "b", "2", "A"}, {"2", "A", "b", "TRUE"}, false},
      {"texts ignore case, the first spelling stays", {"rosso", "Verde", "ROSSO"}, {"rosso", "Verde"}, false},
      {"blank cells are no value", {"x", "", "x"}, {"x"}, true},
      {"nothing but blanks", {"", ""}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t r = 0; r < 8; ++r) sheet_mut().cells.remove(r, 0);
    column(c.cells);
    const ColumnFilterList l = list();
    EXPECT_EQ(texts(l), c.expected);
    EXPECT_EQ(l.has_blanks, c.blanks);
  }
}

TEST_F(FilterValuesTest, TicksFollowTheColumnsValuesCriterion) {
  column({"a", "b", "", "c"});
  run("data.filter", {{"range", "A1:A5"}});
  EXPECT_EQ(texts(list()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(list().blanks_included);
  run("data.filterBy", {{"column", "A"}, {"values", JsonValue::array({"A", "c"})}, {"blanks", false}});
  EXPECT_EQ(texts(list()), (std::vector<std::string>{"a", "b -", "c"}));
  EXPECT_FALSE(list().blanks_included);
  // Another kind of criterion ticks everything.
  run("data.filterBy", {{"column", "A"}, {"custom", {{"op", "<>"}, {"value", "b"}}}});
  EXPECT_EQ(texts(list()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FilterValuesTest, ShownTextsAndDates) {
  column({"1.5", "2024-03-15", "2023-01-02"});
  select("A2");
  run("home.numberFormat", {{"code", "0.00"}});
  const ColumnFilterList l = list();
  ASSERT_EQ(l.values.size(), 3u);
  EXPECT_EQ(l.values[0].text, "1.50");  // the shown text, which the filter compares
  EXPECT_FALSE(l.values[0].date);
  ASSERT_TRUE(l.values[1].date);
  EXPECT_EQ(*l.values[1].date, (FilterDate{2023, 1, 2}));
  ASSERT_TRUE(l.values[2].date);
  EXPECT_EQ(*l.values[2].date, (FilterDate{2024, 3, 15}));
  // Sending the shown text back keeps exactly that row.
  run("data.filterBy", {{"column", "A"}, {"values", JsonValue::array({l.values[0].text})}});
  EXPECT_FALSE(sheet().row_hidden(1));
  EXPECT_TRUE(sheet().row_hidden(2));
  EXPECT_TRUE(sheet().row_hidden(3));
}

TEST_F(FilterValuesTest, ColoursFoundAndFilteredBy) {
  column({"a", "b", "c"});
  select("A2");
  run("home.fillColor", {{"color", "#FFFF00"}});
  select("A3");
  run("home.fillColor", {{"color", {{"theme", 4}, {"tint", 0.4}}}});
  run("home.fontColor", {{"color", "#C00000"}});
  const ColumnFilterList l = list();
  ASSERT_EQ(l.fill_colours.size(), 2u);
  EXPECT_EQ(l.fill_colours[0].rgb, 0xFFFF00u);
  ASSERT_EQ(l.font_colours.size(), 1u);
  EXPECT_EQ(l.font_colours[0].rgb, 0xC00000u);
  run("data.filter", {{"range", "A1:A4"}});
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::optional<JsonValue> colour = filter_colour_json(l.fill_colours[i].color);
    ASSERT_TRUE(colour);
    run("data.filterBy", {{"column", "A"}, {"fillColor", *colour}});
    EXPECT_EQ(sheet().row_hidden(1), i != 0);
    EXPECT_EQ(sheet().row_hidden(2), i != 1);
    EXPECT_TRUE(sheet().row_hidden(3));
  }
  run("data.filterBy", {{"column", "A"}, {"fontColor", *filter_colour_json(l.font_colours[0].color)}});
  EXPECT_TRUE(sheet().row_hidden(1));
  EXPECT_FALSE(sheet().row_hidden(2));
  EXPECT_FALSE(filter_colour_json(Color::automatic()));
}

TEST(FilterColourJson, ThemeTintsReadBackExactly) {
  for (int tint = -1000; tint <= 1000; ++tint) {
    const Color c = Color::from_theme(5, int16_t(tint));
    const std::optional<JsonValue> j = filter_colour_json(c);
    ASSERT_TRUE(j);
    const double t = (*j)["tint"].get<double>();
    ASSERT_EQ(int16_t(std::trunc(t * 1000.0)), tint) << tint;
  }
}

}  // namespace
}  // namespace tavix
