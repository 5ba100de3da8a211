// The advanced filter: criteria rows as alternatives, cells of a row all
// holding, text criteria with operators and wildcards, computed criteria,
// unique rows, in place and copied; and the list helpers it uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sheet/core/conventions.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class AdvancedFilterTest : public EditFixture {
protected:
  // A1:C9: Name, Amount, City; eight rows.
  void list() {
    const std::vector<std::vector<const char*>> rows = {
        {"Name", "Amount", "City"}, {"apple", "150", "Roma"},   {"Apricot", "90", "Milano"},
        {"banana", "100", "roma"},  {"a*b", "101", "Torino"},   {"cherry", "0.1", ""},
        {"Apple", "150", "ROMA"},   {"axe", "abc", "Napoli"},   {"box", "", "Bari"}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        if (*rows[r][c]) type(CellRef{uint32_t(r), uint32_t(c)}.to_a1(), rows[r][c]);
      }
    }
  }
  // Rows 2..9 (1-based) wanted in place: "1" for shown, "0" for hidden.
  std::string shown_rows() {
    std::string out;
    for (uint32_t r = 1; r <= 8; ++r) out += sheet().row_hidden(r) ? '0' : '1';
    return out;
  }
  void clear_criteria() { run("edit.clearContents", {{"range", "H1:K4"}}); }
};

TEST_F(AdvancedFilterTest, ValueCriteriaInPlace) {
  list();
  struct Case {
    std::vector<std::pair<const char*, const char*>> criteria;  // cell, input
    const char* rows;
  };
  const std::vector<Case> cases = {
      {{{"H1", "Name"}}, "11111111"},                                      // header only
      {{{"H1", "Name"}, {"I1", "City"}}, "11111111"},                      // a row of empty cells
      {{{"H1", "Amount"}, {"H2", "'>100"}}, "10010100"},                   // the text abc never
      {{{"H1", "Amount"}, {"H2", "'>=100"}}, "10110100"},
      {{{"H1", "Amount"}, {"H2", "'<100"}}, "01001000"},                   // text abc never compares
      {{{"H1", "Amount"}, {"H2", "'="}}, "00000001"},                      // empty cell
      {{{"H1", "Amount"}, {"H2", "'<>"}}, "11111110"},
      {{{"H1", "Amount"}, {"H2", "0.1"}}, "00001000"},
      {{{"H1", "Name"}, {"H2", "ap"}}, "11000100"},                        // begins with, any case
      {{{"H1", "Name"}, {"H2", "'=apple"}}, "10000100"},                   // equals, not begins with
      {{{"H1", "Name"}, {"H2", "a?e"}}, "00000010"},                       // ? one character
      {{{"H1", "Name"}, {"H2", "a~*"}}, "00010000"},                       // ~* a literal asterisk
      {{{"H1", "Name"}, {"H2", "'<>a*"}}, "00101001"},
      {{{"H1", " CITY "}, {"H2", "roma"}}, "10100100"},                    // label trimmed and any case
      {{{"H1", "Name"}, {"I1", "City"}, {"H2", "a"}, {"I2", "roma"}}, "10000100"},   // AND
      {{{"H1", "Name"}, {"H2", "b"}, {"H3", "c"}}, "00101001"},            // OR
      {{{"H1", "Amount"}, {"H2", "'>abc"}}, "00000000"},                   // only texts compare with a text
  };
  for (const Case& c : cases) {
    clear_criteria();
    std::string range = "H1:I1";
    for (const auto& [cell, text] : c.criteria) {
      type(cell, text);
      if (cell[1] != '1') range = std::string("H1:I") + cell[1];
    }
    SCOPED_TRACE(range + " " + c.criteria.back().second);
    const JsonValue r = run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", range}});
    EXPECT_EQ(shown_rows(), c.rows);
    EXPECT_EQ(r["matched"].get<int>() + r["hiddenRows"].get<int>(), 8);
  }
  // A row hidden before and wanted now becomes visible, and its row record
  // goes when it holds nothing else.
  EXPECT_TRUE(sheet().rows.contains(1));
  clear_criteria();
  type("H1", "Name");
  run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "H1"}});
  EXPECT_EQ(shown_rows(), "11111111");
  EXPECT_FALSE(sheet().rows.contains(1));
}

// A criterion's number is read as the database functions read criteria:
// with the marks of the interface's language. The Italian "1.5" is no
// number there, so it compares only with texts.
TEST_F(AdvancedFilterTest, CriteriaNumbersInTheInterfaceLanguage) {
  list();
  struct Case {
    TextConventions conventions;
    const char* criterion;
    const char* rows;
  };
  const Case cases[] = {
      {TextConventions::Italian, "'>100,5", "10010100"}, {TextConventions::Italian, "'<=0,1", "00001000"},
      {TextConventions::Italian, "'<1.000", "11111100"}, {TextConventions::Italian, "'>1.5", "00000010"},
      {TextConventions::Italian, "'0,1", "00001000"},    {TextConventions::English, "'>100.5", "10010100"},
      {TextConventions::English, "'<1,000", "11111100"}, {TextConventions::English, "'>1.5", "11110100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.criterion);
    set_formula_text_conventions(c.conventions);
    clear_criteria();
    type("H1", "Amount");
    type("H2", c.criterion);
    run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "H1:H2"}});
    EXPECT_EQ(shown_rows(), c.rows);
  }
  set_formula_text_conventions(TextConventions::English);
}

TEST_F(AdvancedFilterTest, ComputedCriteriaAndUnique) {
  list();
  // A formula under a blank label, written for the first data row: B2
  // moves down, the absolute range stays.
  type("H1", "");
  type("H2", "=B2>AVERAGE($B$2:$B$9)");
  JsonValue r = run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "H1:H2"}});
  // Average of the numbers 150, 90, 100, 101, 0.1, 150 is 98.5; a text
  // compares above every number, an empty cell as 0.
  EXPECT_EQ(shown_rows(), "10110110");
  EXPECT_EQ(r["matched"], 5);
  // Unique: apple/Apple with 150 and Roma/ROMA show the same texts apart
  // from case, so the second is not wanted.
  r = run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "H1:H2"}, {"unique", true}});
  EXPECT_EQ(shown_rows(), "10110010");
  EXPECT_EQ(r, (JsonValue{{"hiddenRows", 4}, {"matched", 4}}));
  // An error from a computed criterion does not hold.
  type("H2", "=1/0");
  r = run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "H1:H2"}});
  EXPECT_EQ(r["matched"], 0);
}

TEST_F(AdvancedFilterTest, CopyToAnotherPlace) {
  list();
  select("B3");
  run("home.numberFormat", {{"code", "0.00"}});
  type("H1", "Amount");
  type("H2", "'<100");
  // Cells of the output area below the written rows are emptied too.
  type("E9", "old");
  type("E1", "old");
  JsonValue r = run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "H1:H2"}, {"copyTo", "E1"}});
  EXPECT_EQ(r, (JsonValue{{"matched", 2}, {"range", "E1:G3"}}));
  EXPECT_EQ(shown("E1") + shown("F1") + shown("G1"), "NameAmountCity");
  EXPECT_EQ(shown("E2") + "|" + shown("F2"), "Apricot|90.00");  // the style comes along
  EXPECT_EQ(shown("E3") + "|" + shown("F3"), "cherry|0.1");
  EXPECT_EQ(input("E9"), "");
  EXPECT_EQ(shown_rows(), "11111111");  // nothing hidden
  // A formula in the list is copied as its value.
  type("B2", "=40+50");
  run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "H1:H2"}, {"copyTo", "E1"}});
  EXPECT_EQ(input("F2"), "90");
  // On another sheet.
  run("home.insertSheet", {{"name", "Out"}, {"before", 1}});
  run("sheet.activate", {{"sheet", 0}});
  r = run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "H1:H2"}, {"copyTo", "Out!B2"}});
  EXPECT_EQ(r["range"], "B2:D5");
  EXPECT_EQ(sheet(1).value_at(2, 2).display_text(), "90");
  // A list of only its header row wants nothing.
  r = run("data.advancedFilter", {{"range", "A1:C1"}, {"criteria", "H1:H2"}});
  EXPECT_EQ(r, (JsonValue{{"hiddenRows", 0}, {"matched", 0}}));
}

TEST_F(AdvancedFilterTest, FaultsLeaveTheWorkbook) {
  list();
  type_cells({{"H1", "Price"}, {"H2", "5"}, {"J1", "Name"}, {"BA1", "Zed"}, {"BA2", "5"}});
  const WorkbookRef before = window().workbook;
  expect_invalid_params("data.advancedFilter", {
      {{{"range", "A1:C9"}}, "missing `criteria`"},
      {{{"range", "A1:C9"}, {"criteria", 5}}, "missing `criteria`"},
      {{{"range", "A1:C9"}, {"criteria", "zz"}}, "not a range: `zz`"},
      {{{"range", "Nope!A1:C9"}, {"criteria", "J1"}}, "no sheet named `Nope`"},
      {{{"range", "A1:C9"}, {"criteria", "J1"}, {"copyTo", "?"}}, "not a range: `?`"},
      {{{"range", "A1:AX1000001"}, {"criteria", "J1"}}, "the list range is too large"},
      {{{"range", "A1:C9"}, {"criteria", "A1:AMK2"}}, "the criteria range is too large"},
      {{{"range", "A1:C9"}, {"criteria", "J1:J10001"}}, "the criteria range is too large"},
  });
  // Both sides of the bounds: 50,000,000 cells and 1024 x 10,000 criteria
  // are read (and fail later on the label, not on the size).
  expect_refused("data.advancedFilter", {
      {{{"range", "A1:AX1000000"}, {"criteria", "BA1:BA10000"}},
       "The criteria label `zed` doesn't match a column of the list."},
      {{{"range", "A1:C9"}, {"criteria", "H1:H2"}}, "The criteria label `price` doesn't match a column of the list."},
      {{{"range", "A1:C9"}, {"criteria", "J1:J2"}, {"copyTo", "C5"}}, "The extract range can't overlap the list range."},
      {{{"range", "A1:C9"}, {"criteria", "J1:J2"}, {"copyTo", "A5"}}, "The extract range can't overlap the list range."},
  });
  EXPECT_EQ(window().workbook.get(), before.get());
  // Beside the list, and right below it, the area does not touch it.
  EXPECT_EQ(run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "J1:J2"}, {"copyTo", "D3"}})["range"], "D3:F11");
  EXPECT_EQ(run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "J1:J2"}, {"copyTo", "A10"}})["matched"], 8);
  EXPECT_TRUE(run("data.advancedFilter", {{"range", "A1:C9"}, {"criteria", "H1:AMJ1"}}).is_object());
}

TEST(ListHelpers, Lists) {
  const JsonValue items = JsonValue::parse(R"(["a", 1, null, "b", true])");
  EXPECT_EQ(json_string_items(items), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(json_items_plain_texts(items), (std::vector<std::string>{"a", "1", "", "b", "TRUE"}));
  EXPECT_TRUE(json_string_items(JsonValue::array()).empty());
  EXPECT_EQ(three_letter_names({"Sunday", "May", "Mo", "Mar\xC3\xA7o", "Fe\xC3\xA7ira"}),
            (std::vector<std::string>{"Sun", "May", "Mo", "Mar", "Fe\xC3\xA7ira"}));
  EXPECT_EQ(color_texts({(31u << 16) | (78u << 8) | 121u, 255, 0, 0x1234567}),
            (std::vector<std::string>{"#1F4E79", "#0000FF", "#000000", "#1234567"}));
  EXPECT_EQ(point_texts({{12.34, 5}, {-0.25, 0}}, {2, 1}), (std::vector<std::string>{"10.3,4.0", "-2.2,-1.0"}));
  EXPECT_EQ(cells_to_texts({CellRef{0, 0}, CellRef{9, 27}}), (std::vector<std::string>{"A1", "AB10"}));
  const Value array = Value::from_array(
      Array::from_row({Value::number(1), Value(), Value::error(CellError::NA), Value::boolean(true)}));
  EXPECT_EQ(array_display_texts(array), (std::vector<std::string>{"1", "#N/A", "TRUE"}));
  std::vector<double> numbers{3, std::nan(""), 1, -0.0, 0.0, 2};
  std::vector<double> points = numbers;
  points.erase(points.begin() + 1);
  std::stable_sort(points.begin(), points.end(), forecast_point_order);
  EXPECT_TRUE(std::signbit(points[0]));
  EXPECT_FALSE(std::signbit(points[1]));
  EXPECT_EQ(points.back(), 3);
  std::vector<double> plain{2, 1, 3};
  std::stable_sort(plain.begin(), plain.end(), number_order);
  EXPECT_EQ(plain, (std::vector<double>{1, 2, 3}));

  Sheet sheet;
  for (auto [r, c] : {std::pair{0u, 2u}, {1u, 0u}, {1u, 1u}, {5u, 5u}}) sheet.cells.put(r, c, Cell::from_value(Value::number(1)));
  EXPECT_EQ(stored_cell_positions(sheet, *parse_range_ref("A1:C3")),
            (std::vector<CellRef>{{0, 2}, {1, 0}, {1, 1}}));
  EXPECT_EQ(cells_outside_ranges(*parse_range_ref("A1:B2"), {*parse_range_ref("A1:A2")}),
            (std::vector<CellRef>{{0, 1}, {1, 1}}));
  const RangeRef outer = *parse_range_ref("B2:D4");
  EXPECT_EQ(ranges_within({*parse_range_ref("A1:C3"), outer, *parse_range_ref("C3")}, outer),
            (std::vector<RangeRef>{outer, *parse_range_ref("C3")}));
  Sheet used;
  used.cells.put(1, 1, Cell::from_value(Value::number(1)));
  used.cells.put(9, 3, Cell::from_value(Value::number(1)));
  const std::vector<RangeRef> wide{*parse_range_ref("C:C"), *parse_range_ref("5:5"), *parse_range_ref("A1:B2")};
  EXPECT_EQ(ranges_to_texts(clip_to_used_area(wide, used)), (std::vector<std::string>{"C1:C10", "A5:D5", "A1:B2"}));
  EXPECT_EQ(ranges_to_texts(clip_to_used_area(wide, Sheet())), (std::vector<std::string>{"C1", "A5", "A1:B2"}));
}

TEST(CappedTextBuffer, RefusesWhatDoesNotFit) {
  CappedTextBuffer buffer;
  EXPECT_TRUE(buffer.append(std::string(CappedTextBuffer::kCap - 4, 'x')));
  EXPECT_FALSE(buffer.append("12345"));
  EXPECT_EQ(buffer.size(), CappedTextBuffer::kCap - 4);
  EXPECT_FALSE(buffer.append_char(U'\U0001F600') && buffer.append("x"));
  EXPECT_EQ(buffer.size(), CappedTextBuffer::kCap);
  EXPECT_FALSE(buffer.append("y"));
  EXPECT_FALSE(buffer.append_char(U'a'));
  EXPECT_TRUE(buffer.append(""));
  EXPECT_EQ(buffer.size(), CappedTextBuffer::kCap);
}

}  // namespace
}  // namespace tavix
