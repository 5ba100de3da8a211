#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sheet/engine/cmd/data_tools.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

using Strings = std::vector<std::string>;

TEST(SplitDelimited, Cases) {
  struct Case {
    const char* text;
    std::vector<char32_t> delimiters;
    bool consecutive;
    Strings want;
  };
  const std::vector<Case> cases = {
      {"a, b", {U'\t'}, false, {"a, b"}},
      {"a,\"b,c\",d", {U','}, false, {"a", "b,c", "d"}},
      {"\"say \"\"hi\"\"\",x", {U','}, false, {"say \"hi\"", "x"}},
      {",,a,,b,,", {U','}, true, {"", "a", "b", ""}},
      {",,a,,b,,", {U','}, false, {"", "", "a", "", "b", "", ""}},
      {"a,b", {}, false, {"a,b"}},
      {"", {U','}, false, {""}},
      {"\u00e9\u2192x\u2192y", {U'\u2192'}, false, {"\u00e9", "x", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(split_delimited(c.text, c.delimiters, c.consecutive, U'"'), c.want);
  }
}

TEST(SplitFixed, Cases) {
  EXPECT_EQ(split_fixed("abcd efghij klm", {5, 10}), (Strings{"abcd", "efghi", "j klm"}));
  EXPECT_EQ(split_fixed("abc", {5, 10}), (Strings{"abc"}));
  EXPECT_EQ(split_fixed("0123456789abcde", {10, 5}), (Strings{"0123456789", "", "56789abcde"}));
}

class DataToolsTest : public EditFixture {};

TEST_F(DataToolsTest, TextToColumnsOverwritesAndOneUndoRestores) {
  type("A1", "1,x,=1+");
  type("A2", "a,b");
  type("B1", "old");
  type("C1", "keep me");
  run("data.textToColumns", {{"range", "A1:A2"}, {"delimiters", JsonValue::array({","})}});
  EXPECT_EQ(shown("A1"), "1");
  EXPECT_TRUE(sheet().cell_at(0, 0)->value.is_number());
  EXPECT_EQ(shown("B1"), "x");
  EXPECT_EQ(sheet().cell_at(0, 2), nullptr);  // not a valid formula: removed
  EXPECT_EQ(shown("A2") + shown("B2"), "ab");
  run("edit.undo");
  EXPECT_EQ(shown("A1"), "1,x,=1+");
  EXPECT_EQ(shown("B1"), "old");
  EXPECT_EQ(shown("C1"), "keep me");
}

TEST_F(DataToolsTest, TextToColumnsDestinationAndOptions) {
  type("A1", "p|q");
  type("A3", "r,s");
  run("data.textToColumns", {{"range", "A1:A3"}, {"delimiters", ","}, {"other", "|"}, {"destination", "D1"}});
  EXPECT_EQ(shown("D1") + "/" + shown("E1"), "p/q");
  EXPECT_EQ(shown("D3"), "r,s");  // a text `delimiters` is ignored: tab and | only
  EXPECT_EQ(shown("A1"), "p|q");
  EXPECT_NE(error_of("data.textToColumns", {{"range", "A1"}, {"destination", "nowhere"}}), "");
}

TEST_F(DataToolsTest, RemoveDuplicates) {
  const Strings keys{"x", "y", "X", "z", "y"};
  type("A1", "Key");
  type("B1", "N");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    type("A" + std::to_string(i + 2), keys[i]);
    type("B" + std::to_string(i + 2), std::to_string(i));
  }
  type("D4", "untouched");
  EXPECT_EQ(run("data.removeDuplicates", {{"range", "A1:B6"}, {"columns", JsonValue::array({"A"})}}),
            (JsonValue{{"removed", 2}, {"remaining", 3}}));
  EXPECT_EQ(shown("A2") + shown("A3") + shown("A4") + shown("A5") + shown("A6"), "xyz");
  EXPECT_EQ(shown("B2") + shown("B3") + shown("B4"), "013");
  EXPECT_EQ(shown("D4"), "untouched");
  run("edit.undo");
  EXPECT_EQ(shown("A4"), "X");
}

TEST_F(DataToolsTest, RemoveDuplicatesKeysAndRanges) {
  type("A1", "1");
  type("A2", "'1");
  type("A3", "2");
  EXPECT_EQ(run("data.removeDuplicates", {{"range", "A1:A10"}, {"header", false}}),
            (JsonValue{{"removed", 1}, {"remaining", 2}}));
  EXPECT_EQ(run("data.removeDuplicates", {{"range", "A1:A2"}, {"header", false}, {"columns", JsonValue::array()}}),
            (JsonValue{{"removed", 1}, {"remaining", 1}}));
  EXPECT_EQ(run("data.removeDuplicates", {{"range", "A1"}, {"header", true}}),
            (JsonValue{{"removed", 0}, {"remaining", 0}}));
  EXPECT_EQ(run("data.removeDuplicates", {{"range", "A1"}}), (JsonValue{{"removed", 0}, {"remaining", 1}}));
}

// Rows are the same when their key cells show the same text, letter case
// aside; the first of each kind stays, the others go and the rows below
// close up (past the last kept row the range ends empty), cells outside
// the range untouched. Checked against that rule over random rows.
TEST_F(DataToolsTest, RemoveDuplicatesKeepsTheFirstOfEachShownKey) {
  const Strings a_pool{"x", "X", "y", "1", "1.0", "'1", "", "TRUE", "true"};
  const Strings b_pool{"p", "P", "", "2", "2.00"};
  std::mt19937 rng(99);
  const int rows = 70;
  type("A1", "Key");
  type("B1", "Other");
  type("C1", "Id");
  for (int r = 2; r <= rows; ++r) {
    type("A" + std::to_string(r), a_pool[rng() % a_pool.size()]);
    type("B" + std::to_string(r), b_pool[rng() % b_pool.size()]);
    type("C" + std::to_string(r), std::to_string(r));
    type("E" + std::to_string(r), "e" + std::to_string(r));
  }
  const auto lower = [](std::string t) {
    for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return t;
  };
  std::vector<Strings> want;
  std::set<std::string> seen;
  for (int r = 2; r <= rows; ++r) {
    const std::string k = lower(shown("A" + std::to_string(r))) + "|" + lower(shown("B" + std::to_string(r)));
    if (seen.insert(k).second) {
      want.push_back({shown("A" + std::to_string(r)), shown("B" + std::to_string(r)), shown("C" + std::to_string(r))});
    }
  }
  const JsonValue result =
      run("data.removeDuplicates", {{"range", "A1:C" + std::to_string(rows)}, {"columns", JsonValue::array({"A", "B"})}});
  EXPECT_EQ(result, (JsonValue{{"removed", rows - 1 - int(want.size())}, {"remaining", int(want.size())}}));
  for (int r = 2; r <= rows; ++r) {
    SCOPED_TRACE(r);
    const std::size_t i = std::size_t(r - 2);
    const Strings got{shown("A" + std::to_string(r)), shown("B" + std::to_string(r)), shown("C" + std::to_string(r))};
    EXPECT_EQ(got, (i < want.size() ? want[i] : Strings{"", "", ""}));
    EXPECT_EQ(shown("E" + std::to_string(r)), "e" + std::to_string(r));
  }
  EXPECT_EQ(shown("A1"), "Key");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

TEST_F(DataToolsTest, SubtotalRowsGroupsAndGrandTotal) {
  const std::vector<std::string> keys{"East", "East", "West", "West", "West", "North"};
  type("A1", "Region");
  type("C1", "Amount");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    type("A" + std::to_string(i + 2), keys[i]);
    type("C" + std::to_string(i + 2), std::to_string((i + 1) * 10));
  }
  EXPECT_EQ(run("data.subtotal", {{"range", "A1:C7"}, {"columns", JsonValue::array({"C"})}}),
            (JsonValue{{"groups", 3}}));
  struct Case {
    const char* cell;
    const char* input;
  };
  for (const Case& c : std::vector<Case>{{"A4", "East Total"},
                                         {"C4", "=SUBTOTAL(9,C2:C3)"},
                                         {"A8", "West Total"},
                                         {"C8", "=SUBTOTAL(9,C5:C7)"},
                                         {"A10", "North Total"},
                                         {"C10", "=SUBTOTAL(9,C9)"},
                                         {"A11", "Grand Total"},
                                         {"C11", "=SUBTOTAL(9,C2:C10)"}}) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(input(c.cell), c.input);
  }
  EXPECT_EQ(shown("C4"), "30");
  EXPECT_EQ(shown("C11"), "210");
  const auto level = [&](uint32_t row) {
    auto it = sheet().rows.find(row);
    return it == sheet().rows.end() ? 0 : int(it->second.outline);
  };
  EXPECT_EQ(level(4), 1);  // row 5, a West data row
  EXPECT_EQ(level(7), 0);  // its subtotal row
  EXPECT_EQ(level(10), 0);  // the grand total
  run("edit.undo");
  EXPECT_EQ(input("A4"), "West");
  EXPECT_EQ(input("A7"), "North");
  EXPECT_EQ(input("A11"), "");
}

TEST_F(DataToolsTest, SubtotalFunctionAndColumns) {
  type("A1", "K");
  type("B1", "V");
  type("A2", "east");
  type("A3", "East");
  type("B2", "1");
  type("B3", "2");
  EXPECT_EQ(run("data.subtotal", {{"range", "A1:B3"}, {"function", "count"}, {"groupBy", "$a"}}),
            (JsonValue{{"groups", 2}}));
  EXPECT_EQ(input("A3"), "east Count");
  EXPECT_EQ(input("B3"), "=SUBTOTAL(3,B2)");
  EXPECT_EQ(input("A6"), "Grand Count");
}

}  // namespace
}  // namespace tavix
