#include <gtest/gtest.h>

#include <string>

#include "sheet/engine/command.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class DataOutlineTest : public EditFixture {
protected:
  uint8_t level(uint32_t row) {
    auto it = sheet().rows.find(row);
    return it == sheet().rows.end() ? 0 : it->second.outline;
  }
  bool collapsed(uint32_t row) {
    auto it = sheet().rows.find(row);
    return it != sheet().rows.end() && it->second.collapsed;
  }
  // '1' for hidden rows from `first` (0-based) through `last`.
  std::string hidden(uint32_t first, uint32_t last) {
    std::string out;
    for (uint32_t r = first; r <= last; ++r) out += sheet().row_hidden(r) ? '1' : '0';
    return out;
  }
};

TEST_F(DataOutlineTest, GroupAndUngroupLevels) {
  run("data.group", {{"rows", "2:5"}});
  run("data.group", {{"rows", "2:5"}});
  EXPECT_EQ(level(1), 2);
  for (int i = 0; i < 6; ++i) run("data.group", {{"rows", "2:5"}});
  EXPECT_EQ(level(4), 7);
  run("data.ungroup", {{"rows", "7:7"}});
  EXPECT_EQ(level(6), 0);
  run("edit.undo");
  EXPECT_EQ(level(4), 7);

  sheet_mut().rows[20].outline = 1;
  sheet_mut().rows[20].hidden = true;
  run("data.ungroup", {{"rows", "21:21"}});
  EXPECT_FALSE(sheet().row_hidden(20));
}

TEST_F(DataOutlineTest, TargetFromSelection) {
  select("C1:D1048576");
  run("data.group");
  EXPECT_EQ(sheet().cols.at(2).outline, 1);
  EXPECT_EQ(sheet().cols.at(3).outline, 1);
  select("B3:C4");
  run("data.group");
  EXPECT_EQ(level(2), 1);
  EXPECT_EQ(level(3), 1);
  select("E7");
  run("data.group", {{"by", "cols"}});
  EXPECT_EQ(sheet().cols.at(4).outline, 1);
}

TEST_F(DataOutlineTest, ShowLevels) {
  run("data.group", {{"rows", "2:5"}});
  run("data.group", {{"rows", "7:9"}});
  run("data.showLevels", {{"rows", 1}});
  EXPECT_EQ(hidden(0, 9), "0111101110");
  EXPECT_TRUE(collapsed(5));
  EXPECT_TRUE(collapsed(9));
  run("data.showLevels", {{"rows", 12}});
  EXPECT_EQ(hidden(0, 9), "0000000000");
  EXPECT_FALSE(collapsed(5));
  run("data.showLevels", {{"rows", 0}});
  EXPECT_EQ(hidden(0, 9), "0111101110");
  for (const JsonValue& bad : {JsonValue(2.0), JsonValue(-1), JsonValue("2")}) {
    EXPECT_EQ(error_of("data.showLevels", {{"rows", bad}}),
              invalid_params_error("data.showLevels",
                                   "give `rows` or `cols`: the outline level to show (1 = top-level summaries only)"));
  }
}

// Grouping alone changes no value; hiding and showing the detail changes
// what SUBTOTAL(109) leaves out, and the totals follow at once.
TEST_F(DataOutlineTest, TotalsOverHiddenRowsFollowTheOutline) {
  for (int r = 2; r <= 5; ++r) type("A" + std::to_string(r), std::to_string(r));
  type("A6", "=SUBTOTAL(109,A2:A5)");
  type("B6", "=SUBTOTAL(9,A2:A5)");
  run("data.group", {{"rows", "3:4"}});
  EXPECT_EQ(shown("A6"), "14");
  run("data.hideDetail", {{"rows", "3:3"}});
  EXPECT_EQ(hidden(2, 3), "11");
  EXPECT_EQ(shown("A6"), "7");
  EXPECT_EQ(shown("B6"), "14") << "function 9 counts rows hidden by the outline";
  run("data.showDetail", {{"rows", "3:3"}});
  EXPECT_EQ(shown("A6"), "14");
  run("data.hideDetail", {{"rows", "3:3"}});
  run("data.ungroup", {{"rows", "3:4"}});
  EXPECT_EQ(hidden(2, 3), "00") << "rows leaving the outline are shown";
  EXPECT_EQ(shown("A6"), "14");
}

TEST_F(DataOutlineTest, HideAndShowDetail) {
  run("data.group", {{"rows", "2:9"}});
  run("data.group", {{"rows", "3:4"}});
  // Inside nested groups only the innermost collapses.
  run("data.hideDetail", {{"rows", "3:3"}});
  EXPECT_EQ(hidden(1, 9), "011000000");
  EXPECT_TRUE(collapsed(4));
  // On the outer group's summary row: the outer group collapses.
  run("data.hideDetail", {{"rows", "10:10"}});
  EXPECT_EQ(hidden(1, 9), "111111110");
  // Showing the outer group keeps the collapsed inner group's rows hidden.
  run("data.showDetail", {{"rows", "10:10"}});
  EXPECT_EQ(hidden(1, 9), "011000000");
  EXPECT_FALSE(collapsed(9));
  run("data.showDetail", {{"rows", "3:3"}, {"level", 2}});
  EXPECT_EQ(hidden(1, 9), "000000000");
  run("data.hideDetail", {{"rows", "3:3"}, {"level", 1}});
  EXPECT_EQ(hidden(1, 9), "111111110");
  // Ungrouping the last rows clears the summary's collapsed flag.
  run("data.ungroup", {{"rows", "9:9"}});
  EXPECT_FALSE(collapsed(9));
}

// The groups hide and show detail choose for a target: those holding one of
// its lines (edges included), else those whose summary line it holds.
TEST_F(DataOutlineTest, DetailCommandsChooseTheGroupsOfTheTarget) {
  struct Case {
    const char* target;  // rows, 1-based
    const char* hidden;  // rows 1..11 after hiding the detail
  } cases[] = {
      {"2:2", "00000000000"},    // the line before a group
      {"3:3", "00111000000"},    // a group's first line
      {"5:5", "00111000000"},    // its last line
      {"6:6", "00111000000"},    // its summary line
      {"6:8", "00000001100"},    // overlapping the second group wins over a summary line
      {"7:7", "00000000000"},    // between the groups, summarising none
      {"10:11", "00000001100"},  // the second group's summary line
      {"1:11", "00111001100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    state.new_blank_window();
    run("data.group", {{"rows", "3:5"}});
    run("data.group", {{"rows", "8:9"}});
    run("data.hideDetail", {{"rows", c.target}});
    EXPECT_EQ(hidden(0, 10), c.hidden);
    // Showing the detail of the same target brings every line back.
    run("data.showDetail", {{"rows", c.target}});
    EXPECT_EQ(hidden(0, 10), "00000000000");
  }
  // Columns the same way: the summary column right of a group.
  state.new_blank_window();
  const auto col_hidden = [&](uint32_t col) {
    auto it = sheet().cols.find(col);
    return it != sheet().cols.end() && it->second.hidden;
  };
  run("data.group", {{"cols", "B:C"}});
  run("data.hideDetail", {{"cols", "D:D"}});
  EXPECT_TRUE(col_hidden(1) && col_hidden(2));
  EXPECT_TRUE(sheet().cols.at(3).collapsed);
  run("data.showDetail", {{"cols", "A:A"}});
  EXPECT_TRUE(col_hidden(1)) << "column A neither holds nor summarises the group";
  run("data.showDetail", {{"cols", "C:C"}});
  EXPECT_FALSE(col_hidden(1) || col_hidden(2));
}

}  // namespace
}  // namespace tavix
