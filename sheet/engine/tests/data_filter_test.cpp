/*
 * Runs the filter commands on a small sheet and checks which rows end up hidden. Most tests type a
 * block under a header, set a criterion through data.filterBy and read the outcome back as a mask
 * of '1' and '0', so an expected mask lines up with the typed inputs. The mask is a snapshot:
 * filter commands and undo change it, editing a cell does not. Criteria live on the sheet's
 * autofilter or on a table, and the last test calls the condition matcher directly, without a
 * sheet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/data_filter.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class DataFilterTest : public EditFixture {
protected:
  // A header "Name" in A1 over the inputs in A2 downwards.
  void block(const std::vector<std::string>& inputs) {
    type("A1", "Name");
    for (std::size_t i = 0; i < inputs.size(); ++i) type("A" + std::to_string(i + 2), inputs[i]);
  }
  // "1" for a hidden row, "0" for a shown one, rows 2.. of the block.
  std::string hidden(int count) {
    std::string out;
    // Row indices are 0-based and the header takes row 0, so i = 0 reads row 1, which is A2.
    for (int i = 0; i < count; ++i) out += sheet().row_hidden(uint32_t(i + 1)) ? '1' : '0';
    return out;
  }
};

TEST_F(DataFilterTest, ToggleCreatesAndRemoves) {
  block({"a", "b", "c"});
  select("A1");
  EXPECT_EQ(run("data.filter"), (JsonValue{{"filter", true}, {"range", "A1:A4"}}));
  ASSERT_TRUE(sheet().autofilter);
  EXPECT_TRUE(sheet().autofilter->criteria.empty());
  run("data.filterBy", {{"column", "A"}, {"values", JsonValue::array({"b"})}});
  EXPECT_EQ(hidden(3), "101");
  sheet_mut().rows[9].hidden = true;  // by hand, outside the filter
  // Running the command a second time removes the filter and shows the rows it had hidden. Row 10
  // (index 9) lies outside A1:A4, so its hidden flag has to survive.
  EXPECT_EQ(run("data.filter"), (JsonValue{{"filter", false}}));
  EXPECT_FALSE(sheet().autofilter);
  EXPECT_EQ(hidden(3), "000");
  EXPECT_TRUE(sheet().row_hidden(9));
}

TEST_F(DataFilterTest, HeaderRowAloneReachesTheBlockBelow) {
  block({"a", "b"});
  type("B1", "Qty");
  type("B3", "4");
  // A selection of just the header row grows downwards. B2 is empty, yet B3 is filled and A2:A3
  // are too, so the range becomes A1:B3.
  select("A1:B1");
  EXPECT_EQ(run("data.filter"), (JsonValue{{"filter", true}, {"range", "A1:B3"}}));
}

TEST_F(DataFilterTest, Criteria) {
  struct Case {
    const char* name;
    std::vector<std::string> cells;
    JsonValue params;
    std::string hidden;
  };
  // In "top 3" the three largest numbers are 9, 9 and 7, so 5, 1 and the text x are hidden:
  // "100011". A count of 0 acts as 1 and keeps only the 9. The average of 2, 4, 6 is 4, and the
  // row equal to it is hidden both ways. An empty custom condition keeps only the blank row, while
  // an unknown operator hides nothing. Without "and", two conditions must both hold.
  const std::vector<Case> cases = {
      {"values caseless", {"North", "south", ""}, {{"values", JsonValue::array({"north"})}}, "011"},
      {"values blanks", {"North", "south", ""}, {{"values", JsonValue::array({"south"})}, {"blanks", true}}, "100"},
      {"values number text", {"10", "2"}, {{"values", JsonValue::array({10})}}, "01"},
      {"top 3", {"5", "9", "9", "7", "1", "x"}, {{"top", {{"count", 3}}}}, "100011"},
      {"bottom 3", {"5", "9", "9", "7", "1"}, {{"top", {{"count", 3}, {"bottom", true}}}}, "01100"},
      {"top count 0", {"5", "9", "1"}, {{"top", {{"count", 0}}}}, "101"},
      {"above average", {"2", "4", "6"}, {{"aboveAverage", true}}, "110"},
      {"below average", {"2", "4", "6"}, {{"aboveAverage", false}}, "011"},
      {"custom >", {"12", "'12", "'9", "8"}, {{"custom", {{"op", ">"}, {"value", "10"}}}}, "0001"},
      {"custom wildcard", {"Rosa", "zarad", "Rose"}, {{"custom", {{"op", "="}, {"value", "ros*"}}}}, "010"},
      {"custom not wildcard", {"Rosa", "zarad"}, {{"custom", {{"op", "<>"}, {"value", "ros*"}}}}, "10"},
      {"custom empty", {"a", "", "b"}, {{"custom", JsonValue::object()}}, "101"},
      {"custom unknown op", {"a", "b"}, {{"custom", {{"op", "begins"}, {"value", "a"}}}}, "00"},
      {"custom or", {"1", "5", "9"},
       {{"custom", {{"op", "<"}, {"value", "2"}, {"op2", ">"}, {"value2", "8"}, {"and", false}}}}, "010"},
      {"custom and", {"1", "5", "9"},
       {{"custom", {{"op", ">"}, {"value", "2"}, {"op2", "<"}, {"value2", "8"}}}}, "101"},
      {"contains", {"Alpha", "beta", "ALPINE"}, {{"custom", {{"op", "contains"}, {"value", "alp"}}}}, "010"},
      {"clear wins", {"a", "b"}, {{"clear", true}, {"values", JsonValue::array({"a"})}}, "00"},
      {"values before custom", {"a", "b"},
       {{"values", JsonValue::array({"a"})}, {"custom", {{"op", "="}, {"value", "b"}}}}, "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh workbook, or cells and criteria from a longer earlier case would
    // leak into the mask.
    state.new_blank_window();
    block(c.cells);
    // The range is given explicitly so that a trailing blank input, as in "values caseless", still
    // belongs to the filter. The extra 1 is the header row.
    run("data.filter", {{"range", "A1:A" + std::to_string(c.cells.size() + 1)}});
    JsonValue p = c.params;
    p["column"] = "A";
    const JsonValue r = run("data.filterBy", p);
    EXPECT_EQ(hidden(int(c.cells.size())), c.hidden);
    EXPECT_EQ(r, (JsonValue{{"hiddenRows", std::count(c.hidden.begin(), c.hidden.end(), '1')}}));
  }
}

TEST_F(DataFilterTest, ColumnErrors) {
  block({"a"});
  type("B1", "b");
  type("B2", "x");
  run("data.filter", {{"range", "A1:B2"}});
  struct Case {
    JsonValue column;
    std::string detail;
  };
  // Four letters, a cell address, a negative and a fraction are not columns and count as missing.
  // "C" and 2 are well formed but lie beyond A:B, so they get the other message.
  for (const Case& c : {Case{"ABCD", "missing `column`"}, Case{"B1", "missing `column`"}, Case{-1, "missing `column`"},
                        Case{1.5, "missing `column`"}, Case{"C", "column outside the filter range"},
                        Case{2, "column outside the filter range"}}) {
    SCOPED_TRACE(c.column.dump());
    EXPECT_EQ(error_of("data.filterBy", {{"column", c.column}, {"values", JsonValue::array({"x"})}}),
              invalid_params_error("data.filterBy", c.detail));
  }
  // A dollar sign and lower case are accepted in a column name. No cell holds "zz", so the only
  // data row is hidden.
  run("data.filterBy", {{"column", "$b"}, {"values", JsonValue::array({"zz"})}});
  EXPECT_TRUE(sheet().row_hidden(1));
  run("data.filterBy", {{"column", 1}});  // only the column: its criterion goes
  EXPECT_FALSE(sheet().row_hidden(1));
  EXPECT_TRUE(sheet().autofilter->criteria.empty());
}

TEST_F(DataFilterTest, ClearReapplyAndUndo) {
  EXPECT_EQ(run("data.clearFilter"), JsonValue());  // no filter: nothing to do
  block({"1", "5", "9"});
  // No data.filter ran before, so filterBy creates the autofilter itself. Of 1, 5 and 9 only 1
  // fails "> 4", giving "100".
  run("data.filterBy", {{"column", 0}, {"custom", {{"op", ">"}, {"value", "4"}}}});
  EXPECT_EQ(hidden(3), "100");
  type("A2", "7");
  type("A3", "2");
  EXPECT_EQ(hidden(3), "100");  // edits do not re-evaluate
  // The cells now hold 7, 2 and 9. The old mask still hides the 7 until reapply tests the stored
  // criterion again and hides the 2 instead.
  EXPECT_EQ(run("data.reapply"), JsonValue());
  EXPECT_EQ(hidden(3), "010");
  run("edit.undo");
  EXPECT_EQ(hidden(3), "100");
  // Unlike toggling with data.filter, clearing drops the criteria and shows the rows but keeps the
  // autofilter on the sheet.
  run("data.clearFilter");
  EXPECT_EQ(hidden(3), "000");
  ASSERT_TRUE(sheet().autofilter);
  EXPECT_TRUE(sheet().autofilter->criteria.empty());
}

TEST_F(DataFilterTest, TableButtonsToggle) {
  block({"a", "b"});
  Table t;
  t.name = "Table1";
  t.range = RangeRef::from_corners(0, 0, 2, 0);
  t.header_row = true;
  t.filter_button = true;
  t.filter.emplace(0, filter::Values{{"a"}, false});
  sheet_mut().tables.push_back(t);
  // With the selection inside a table, data.filter switches that table's buttons instead of
  // creating a sheet autofilter. Switching them off must also drop the criterion seeded above.
  select("A2");
  EXPECT_EQ(run("data.filter"), JsonValue());
  EXPECT_FALSE(sheet().tables[0].filter_button);
  EXPECT_TRUE(sheet().tables[0].filter.empty());
  EXPECT_FALSE(sheet().autofilter);
  run("data.filter");
  EXPECT_TRUE(sheet().tables[0].filter_button);
}

TEST_F(DataFilterTest, FilterSurvivesSaveAndReopen) {
  for (const char* format : {"json", "xlsx"}) {
    SCOPED_TRACE(format);
    state.new_blank_window();
    block({"north", "south", "west"});
    run("data.filterBy", {{"column", "A"}, {"values", JsonValue::array({"south"})}});
    // A copy is needed because file.open replaces the sheet that the autofilter belongs to.
    const AutoFilter before = *sheet().autofilter;
    const JsonValue saved = run("file.saveBytes", {{"format", format}});
    ASSERT_TRUE(saved.contains("base64"));
    run("file.open", {{"base64", saved["base64"]}, {"name", std::string("Again.") + format}});
    ASSERT_TRUE(sheet().autofilter);
    EXPECT_EQ(*sheet().autofilter, before);
    EXPECT_EQ(hidden(3), "101");
    run("data.clearFilter");
    EXPECT_EQ(hidden(3), "000");
  }
}

TEST(MatchCustomCondition, NumbersAgainstTexts) {
  // Text is compared as text even when it looks numeric: "9" > "10" holds because '9' sorts after
  // '1', while the number 9 fails. Case is ignored, beyond ASCII too, and an empty operator
  // accepts the cell.
  expect_calls<ValueKind, std::string_view, double, std::string_view, std::string_view, bool>(match_custom_condition, {
      {ValueKind::Number, "12", 12, ">", "10", true},
      {ValueKind::Number, "9", 9, ">", "10", false},
      {ValueKind::Text, "9", 0, ">", "10", true},
      {ValueKind::Text, "abc", 0, "<>", "ABD", true},
      {ValueKind::Text, "abc", 0, "<>", "ABC", false},
      {ValueKind::Text, "\u00c9cole", 0, "beginsWith", "\u00e9c", true},
      {ValueKind::Text, "x", 0, "", "y", true},
  });
}

}  // namespace
}  // namespace tavix
