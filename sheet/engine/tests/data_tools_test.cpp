/*
 * Tests the worksheet data commands: splitting text into columns, removing duplicate rows and
 * inserting subtotals. The two splitting functions are called directly, while the commands run by
 * id on a fixture's sheet and are then judged through displayed text, raw input, cell records, row
 * outline levels and the undo list. Row arguments of cell_at and keys of sheet().rows count from
 * zero, whereas A1 names count from one. A second fixture takes one prepared workbook, runs the
 * subtotal through two implementations on separate engines and demands equal results. Failure
 * tests check that a refused command leaves the cells as they were.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/data_tools.h"
#include "sheet/model/json_workbook.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

using Strings = std::vector<std::string>;

TEST(SplitDelimited, Cases) {
  // The quote character is fixed here, so the table varies just the text, the delimiters and
  // whether runs of delimiters are merged.
  const auto split = [](const char* text, const std::vector<char32_t>& delimiters, bool consecutive) {
    return split_delimited(text, delimiters, consecutive, U'"');
  };
  // A doubled quote inside a quoted field yields one quote, and a delimiter inside quotes does not
  // split. Merging turns a run into a single delimiter but does not drop it: ",,a,,b,," gives four
  // fields, with an empty one at each end, against seven without merging. With no delimiters the
  // text stays one field, and empty text still gives one empty field. The arrow row shows that a
  // delimiter may be a character that takes several bytes in UTF-8.
  expect_calls<const char*, std::vector<char32_t>, bool, Strings>(split, {
      {"a, b", {U'\t'}, false, {"a, b"}},
      {"a,\"b,c\",d", {U','}, false, {"a", "b,c", "d"}},
      {"\"say \"\"hi\"\"\",x", {U','}, false, {"say \"hi\"", "x"}},
      {",,a,,b,,", {U','}, true, {"", "a", "b", ""}},
      {",,a,,b,,", {U','}, false, {"", "", "a", "", "b", "", ""}},
      {"a,b", {}, false, {"a,b"}},
      {"", {U','}, false, {""}},
      {"\u00e9\u2192x\u2192y", {U'\u2192'}, false, {"\u00e9", "x", "y"}},
  });
}

TEST(SplitFixed, Cases) {
  // Breaks are character offsets: 0 to 4 is "abcd " and loses its trailing blank, 5 to 9 is
  // "efghi", and the rest from 10 is "j klm".
  EXPECT_EQ(split_fixed("abcd efghij klm", {5, 10}), (Strings{"abcd", "efghi", "j klm"}));
  // Breaks past the end of the text add no empty fields.
  EXPECT_EQ(split_fixed("abc", {5, 10}), (Strings{"abc"}));
  // Breaks are taken in the order given, not sorted. After the cut at 10 the next field would run
  // from 10 back to 5 and is empty, then the last field starts at 5, so "56789" appears twice.
  EXPECT_EQ(split_fixed("0123456789abcde", {10, 5}), (Strings{"0123456789", "", "56789abcde"}));
}

class DataToolsTest : public EditFixture {};

TEST_F(DataToolsTest, TextToColumnsOverwritesAndOneUndoRestores) {
  // B1 and C1 lie in the path of the pieces of A1, which shows what happens to cells that already
  // hold something.
  type_cells({{"A1", "1,x,=1+"}, {"A2", "a,b"}, {"B1", "old"}, {"C1", "keep me"}});
  run("data.textToColumns", {{"range", "A1:A2"}, {"delimiters", JsonValue::array({","})}});
  EXPECT_EQ(shown("A1"), "1");
  // Pieces are entered as if typed, so "1" becomes a number and not the text "1".
  EXPECT_TRUE(sheet().cell_at(0, 0)->value.is_number());
  EXPECT_EQ(shown("B1"), "x");
  EXPECT_EQ(sheet().cell_at(0, 2), nullptr);  // not a valid formula: removed
  EXPECT_EQ(shown("A2") + shown("B2"), "ab");
  // Both the split of the source cells and the loss of B1 and C1 have to come back with this
  // single undo.
  run("edit.undo");
  expect_shown({{"A1", "1,x,=1+"}, {"B1", "old"}, {"C1", "keep me"}});
}

TEST_F(DataToolsTest, TextToColumnsDestinationAndOptions) {
  // A2 stays empty, so the range also has a blank row in the middle. Results keep their row offset
  // from the destination: A3 lands in D3.
  type("A1", "p|q");
  type("A3", "r,s");
  run("data.textToColumns", {{"range", "A1:A3"}, {"delimiters", ","}, {"other", "|"}, {"destination", "D1"}});
  EXPECT_EQ(shown("D1") + "/" + shown("E1"), "p/q");
  EXPECT_EQ(shown("D3"), "r,s");  // a text `delimiters` is ignored: tab and | only
  // With a separate destination the source cell keeps its text.
  EXPECT_EQ(shown("A1"), "p|q");
  // A destination that is not a cell reference must be reported as an error.
  EXPECT_NE(error_of("data.textToColumns", {{"range", "A1"}, {"destination", "nowhere"}}), "");
}

TEST_F(DataToolsTest, RemoveDuplicates) {
  // Compared without case, rows 4 ("X") and 6 ("y") repeat rows 2 and 3. Column B holds the index
  // of each key, which later tells which rows survived.
  const Strings keys{"x", "y", "X", "z", "y"};
  type("A1", "Key");
  type("B1", "N");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    type("A" + std::to_string(i + 2), keys[i]);
    type("B" + std::to_string(i + 2), std::to_string(i));
  }
  type("D4", "untouched");
  // No header key is given, yet A1 is treated as a heading: five data rows less two leave three,
  // where counting "Key" would leave four.
  EXPECT_EQ(run("data.removeDuplicates", {{"range", "A1:B6"}, {"columns", JsonValue::array({"A"})}}),
            (JsonValue{{"removed", 2}, {"remaining", 3}}));
  EXPECT_EQ(shown("A2") + shown("A3") + shown("A4") + shown("A5") + shown("A6"), "xyz");
  // Whole rows of the range move up together. Indexes 0, 1 and 3 remain, so the first row of each
  // key is the one kept, and B follows its key although it is not a key column.
  EXPECT_EQ(shown("B2") + shown("B3") + shown("B4"), "013");
  // Row 4 was a removed row, but D lies outside the range and must not shift with it.
  EXPECT_EQ(shown("D4"), "untouched");
  run("edit.undo");
  EXPECT_EQ(shown("A4"), "X");
}

TEST_F(DataToolsTest, RemoveDuplicatesKeysAndRanges) {
  // The number 1 and the text 1 (entered with a leading apostrophe) look alike in the cell, so
  // they count as duplicates.
  type_cells({{"A1", "1"}, {"A2", "'1"}, {"A3", "2"}});
  // Rows 4 to 10 are blank and appear in neither count: three filled rows give one removed and two
  // remaining.
  EXPECT_EQ(run("data.removeDuplicates", {{"range", "A1:A10"}, {"header", false}}),
            (JsonValue{{"removed", 1}, {"remaining", 2}}));
  // The range now holds 1 and 2. With an empty list of key columns there is nothing to tell rows
  // apart, so the second one goes even though the values differ.
  EXPECT_EQ(run("data.removeDuplicates", {{"range", "A1:A2"}, {"header", false}, {"columns", JsonValue::array()}}),
            (JsonValue{{"removed", 1}, {"remaining", 1}}));
  // With a forced header the single row is not data and both counts are zero. The call below it,
  // without the key, counts the same row as data.
  EXPECT_EQ(run("data.removeDuplicates", {{"range", "A1"}, {"header", true}}),
            (JsonValue{{"removed", 0}, {"remaining", 0}}));
  EXPECT_EQ(run("data.removeDuplicates", {{"range", "A1"}}), (JsonValue{{"removed", 0}, {"remaining", 1}}));
}

// Rows are the same when their key cells show the same text, letter case
// aside; the first of each kind stays, the others go and the rows below
// close up (past the last kept row the range ends empty), cells outside
// the range untouched. Checked against that rule over random rows.
TEST_F(DataToolsTest, RemoveDuplicatesKeepsTheFirstOfEachShownKey) {
  // The pools mix letter case, numbers written in two ways, text that looks like a number, logical
  // values and blanks, so that different inputs can end up with the same displayed text.
  const Strings a_pool{"x", "X", "y", "1", "1.0", "'1", "", "TRUE", "true"};
  const Strings b_pool{"p", "P", "", "2", "2.00"};
  // A fixed seed gives the same rows on each run, so a failure can be reproduced.
  std::mt19937 rng(99);
  const int rows = 70;
  type_cells({{"A1", "Key"}, {"B1", "Other"}, {"C1", "Id"}});
  for (int r = 2; r <= rows; ++r) {
    type("A" + std::to_string(r), a_pool[rng() % a_pool.size()]);
    type("B" + std::to_string(r), b_pool[rng() % b_pool.size()]);
    // The row number in C is unique and is not a key, so the comparison can tell the first row of
    // a kind from a later one. It also keeps a row with blank A and B from being entirely empty.
    type("C" + std::to_string(r), std::to_string(r));
    type("E" + std::to_string(r), "e" + std::to_string(r));
  }
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  const auto lower = [](std::string t) {
    for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return t;
  };
  std::vector<Strings> want;
  std::set<std::string> seen;
  // The expected rows must be collected before the command runs, since it rewrites the very cells
  // they are read from.
  for (int r = 2; r <= rows; ++r) {
    // None of the pool texts contains the bar, so two different pairs cannot join into the same
    // key.
    const std::string k = lower(shown("A" + std::to_string(r))) + "|" + lower(shown("B" + std::to_string(r)));
    if (seen.insert(k).second) {
      want.push_back({shown("A" + std::to_string(r)), shown("B" + std::to_string(r)), shown("C" + std::to_string(r))});
    }
  }
  const JsonValue result =
      run("data.removeDuplicates", {{"range", "A1:C" + std::to_string(rows)}, {"columns", JsonValue::array({"A", "B"})}});
  // There are rows - 1 = 69 data rows below the heading, and whatever is not in want must have
  // been removed.
  EXPECT_EQ(result, (JsonValue{{"removed", rows - 1 - int(want.size())}, {"remaining", int(want.size())}}));
  for (int r = 2; r <= rows; ++r) {
    SCOPED_TRACE(r);
    const std::size_t i = std::size_t(r - 2);
    const Strings got{shown("A" + std::to_string(r)), shown("B" + std::to_string(r)), shown("C" + std::to_string(r))};
    // Kept rows close up in their old order, so sheet row r matches want[r - 2]. Beyond the last
    // kept row the three cells must read as empty.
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
  // Amounts are 10 to 60 in rows 2 to 7, which makes the groups East 10+20, West 30+40+50 and
  // North 60.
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
  // Each inserted row pushes later groups down: East fills rows 2 and 3 with its total in 4, West
  // moves to 5 to 7 with its total in 8, and North moves to 9 with its total in 10. A group of one
  // row refers to a single cell, C9, not to a range.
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
  // The grand total spans C2:C10 including the group totals, but SUBTOTAL skips cells that hold
  // SUBTOTAL themselves. The result is 210, the sum of the amounts, and not 420.
  EXPECT_EQ(shown("C11"), "210");
  // Takes a zero-based row. A row without a record of its own has no outline, which is read as
  // level 0.
  const auto level = [&](uint32_t row) {
    auto it = sheet().rows.find(row);
    return it == sheet().rows.end() ? 0 : int(it->second.outline);
  };
  EXPECT_EQ(level(4), 1);  // row 5, a West data row
  EXPECT_EQ(level(7), 0);  // its subtotal row
  EXPECT_EQ(level(10), 0);  // the grand total
  // One undo has to take out the inserted rows as well as the labels, so West and North return to
  // rows 4 and 7.
  run("edit.undo");
  expect_inputs({{"A4", "West"}, {"A7", "North"}, {"A11", ""}});
}

TEST_F(DataToolsTest, SubtotalFunctionAndColumns) {
  type_cells({{"A1", "K"}, {"B1", "V"}, {"A2", "east"}, {"A3", "East"}, {"B2", "1"}, {"B3", "2"}});
  // Grouping minds letter case, unlike duplicate removal, so "east" and "East" are two groups. The
  // group column may be written "$a", and without a column list the last column of the range, B,
  // is totalled.
  EXPECT_EQ(run("data.subtotal", {{"range", "A1:B3"}, {"function", "count"}, {"groupBy", "$a"}}),
            (JsonValue{{"groups", 2}}));
  expect_inputs({{"A3", "east Count"}, {"B3", "=SUBTOTAL(3,B2)"}, {"A6", "Grand Count"}});
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The one-edit subtotal against the command-by-command one: the same
// workbook (cells, formulas, styles, line records, merges, names, other
// sheets), the same window and one undo step that restores the start.
class SubtotalSameAsStepsTest : public EditFixture {
protected:
  struct Step {
    std::string id;
    JsonValue params;
  };

  // Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
  // that returns one. A failed write is reported and yields an empty text.
  static std::string json_of(const Workbook& wb) {
    std::expected<std::string, std::string> text = write_workbook_json(wb);
    EXPECT_TRUE(text.has_value());
    return text ? *text : std::string();
  }

  // Equal texts, or the first line where they part with a few lines around.
  static ::testing::AssertionResult same_json(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    // Starts up to 300 bytes before the first difference and prints 600. A difference at byte 1000
    // shows bytes 700 to 1299, and one at byte 120 shows the text from its beginning. When one
    // text is a prefix of the other, the difference is at the end of the shorter one.
    const std::size_t from = at > 300 ? at - 300 : 0;
    return ::testing::AssertionFailure() << "one edit:\n" << a.substr(from, 600) << "\nsteps:\n" << b.substr(from, 600);
  }

  void check(const std::vector<Step>& setup, const JsonValue& params) {
    for (const Step& s : setup) run(s.id, s.params);
    // This copy is taken after the setup and is the common start of both engines. The fixture's
    // own window is used for the setup alone, and the subtotal does not run in it.
    const Workbook start = *window().workbook;
    const std::string before = json_of(start);
    const auto fresh = [&]() {
      auto engine = std::make_unique<EngineState>();
      engine->install_window(new_workbook_window(start, std::nullopt, "Book"));
      return engine;
    };
    std::unique_ptr<EngineState> fast = fresh(), steps = fresh();
    CommandResult a = execute_command(*fast, "data.subtotal", params);
    // Goes through the command runner with the body replaced by the stepwise version, so that undo
    // entries and results can be compared with those of the normal command.
    CommandResult b = execute_command_with(*steps, "data.subtotal", params,
                                           [&](EngineState& e) { return subtotal_command_by_steps(e, params); });
    // Both runs must succeed or both must fail. After a failure the messages are compared and the
    // check ends, as there is no result to compare.
    ASSERT_EQ(a.has_value(), b.has_value()) << (a ? "" : a.error()) << (b ? "" : b.error());
    if (!a) {
      EXPECT_EQ(a.error(), b.error());
      return;
    }
    EXPECT_EQ(*a, *b);
    const std::string got = json_of(*fast->active_window()->workbook);
    // Guards against a hollow pass: two runs that both did nothing would also be equal.
    EXPECT_NE(got, before);
    EXPECT_TRUE(same_json(got, json_of(*steps->active_window()->workbook)));
    // Displayed text is compared as well as the written workbook, so a wrongly computed value
    // shows up by cell name. The second sheet counts when a case adds one with formulas pointing
    // at the first.
    for (const std::size_t s : {std::size_t(0), std::size_t(1)}) {
      const Workbook& wa = *fast->active_window()->workbook;
      const Workbook& wb = *steps->active_window()->workbook;
      if (s >= wa.sheets.size()) break;
      const CellStore& ca = wa.sheet(s)->cells;
      const CellStore& cb = wb.sheet(s)->cells;
      ASSERT_TRUE(ca.check_invariants().has_value());
      std::vector<std::string> shown_a, shown_b;
      for (CellEntry e : ca.iter_range(RangeRef::from_corners(0, 0, kMaxRow, kMaxCol))) {
        shown_a.push_back(CellRef{e.row, e.col}.to_a1() + " " + cell_display_text(wa, *wa.sheet(s), e.row, e.col));
      }
      for (CellEntry e : cb.iter_range(RangeRef::from_corners(0, 0, kMaxRow, kMaxCol))) {
        shown_b.push_back(CellRef{e.row, e.col}.to_a1() + " " + cell_display_text(wb, *wb.sheet(s), e.row, e.col));
      }
      EXPECT_EQ(shown_a, shown_b) << "sheet " << s;
    }
    // Equal undo depth and an equal last label show that the stepwise run was folded into the same
    // entry. Undoing once in the fast engine must then give back the starting text exactly.
    ASSERT_EQ(fast->active_window()->undo.size(), steps->active_window()->undo.size());
    EXPECT_EQ(fast->active_window()->undo.back().label, steps->active_window()->undo.back().label);
    ASSERT_TRUE(execute_command(*fast, "edit.undo", JsonValue::object()).has_value());
    EXPECT_TRUE(same_json(json_of(*fast->active_window()->workbook), before));
  }

  // Rows 2..n+1 of A:C: keys from `keys`, C numbers, B texts.
  static std::vector<Step> data(const std::vector<std::string>& keys, uint32_t top = 1) {
    std::vector<Step> out{{"cell.set", {{"cell", "A" + std::to_string(top)}, {"input", "Key"}}},
                          {"cell.set", {{"cell", "C" + std::to_string(top)}, {"input", "Amount"}}}};
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string r = std::to_string(top + 1 + i);
      out.push_back({"cell.set", {{"cell", "A" + r}, {"input", keys[i]}}});
      out.push_back({"cell.set", {{"cell", "B" + r}, {"input", "t" + std::to_string(i % 3)}}});
      out.push_back({"cell.set", {{"cell", "C" + r}, {"input", std::to_string((i * 37) % 11)}}});
    }
    return out;
  }
};

TEST_F(SubtotalSameAsStepsTest, Cases) {
  const std::vector<std::string> regions{"East", "East", "West", "West", "West", "North"};
  struct Case {
    const char* name;
    std::vector<Step> extra;
    JsonValue params;
  };
  // The larger cases put things where inserted rows must move or stretch them: C5 ends up in row 6
  // once the East total is in. The formula case ends by activating sheet 0 because the subtotal
  // parameters name no sheet, so the command would otherwise not be aimed at the data.
  std::vector<Case> cases = {
      {"plain", {}, {{"range", "A1:C7"}, {"columns", JsonValue::array({"C"})}}},
      {"last column by default, count", {}, {{"range", "A1:C7"}, {"function", "count"}}},
      {"several columns, group column totalled, average",
       {},
       {{"range", "A1:C7"}, {"function", "average"}, {"columns", JsonValue::array({"C", "A", "B"})}}},
      {"no columns", {}, {{"range", "A1:C7"}, {"columns", JsonValue::array()}}},
      {"group by B", {}, {{"range", "A1:C7"}, {"groupBy", "B"}, {"function", "max"}}},
      {"header only", {}, {{"range", "A1:C1"}}},
      {"formulas inside, below and elsewhere",
       {{"cell.set", {{"cell", "D2"}, {"input", "=C2*2"}}},
        {"cell.set", {{"cell", "D5"}, {"input", "=SUM($C$2:C5)"}}},
        {"cell.set", {{"cell", "D7"}, {"input", "=C2+C7"}}},
        {"cell.set", {{"cell", "C12"}, {"input", "=SUM(C2:C7)"}}},
        {"cell.set", {{"cell", "A14"}, {"input", "=C5"}}},
        {"cell.set", {{"cell", "G1"}, {"input", "=COUNT(A:C)"}}},
        {"cell.set", {{"cell", "G3"}, {"input", "right"}}},
        {"formulas.defineName", {{"name", "amounts"}, {"refersTo", "=Sheet1!$C$2:$C$7"}}},
        {"cell.set", {{"cell", "G2"}, {"input", "=SUM(amounts)"}}},
        {"home.insertSheet", {{"name", "Two"}}},
        {"cell.set", {{"cell", "A1"}, {"input", "=Sheet1!C5"}}},
        {"cell.set", {{"cell", "A2"}, {"input", "=SUM(Sheet1!C2:C7)"}}},
        {"sheet.activate", {{"sheet", 0}}}},
       {{"range", "A1:D7"}, {"columns", JsonValue::array({"C", "D"})}}},
      {"line records, styles, merges, notes, validation",
       {{"home.rowHeight", {{"rows", "3:3"}, {"height", 31}}},
        {"home.rowHeight", {{"rows", "7:7"}, {"height", 25}}},
        {"home.bold", {{"range", "E:E"}, {"on", true}}},
        {"home.italic", {{"range", "A4:C4"}, {"on", true}}},
        {"home.numberFormat", {{"range", "C2:C7"}, {"format", "Percentage"}}},
        {"home.fillColor", {{"range", "8:8"}, {"color", "#FFFF00"}}},
        {"home.mergeCells", {{"range", "A10:B11"}}},
        {"review.newNote", {{"cell", "C6"}, {"text", "check"}}},
        {"data.validation", {{"range", "C2:C7"}, {"type", "whole"}, {"operator", "greater"}, {"formula1", "0"}}},
        {"data.group", {{"rows", "2:6"}}},
        {"home.hideRows", {{"rows", "9:9"}}}},
       {{"range", "A1:E7"}, {"columns", JsonValue::array({"C"})}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new window, or cells, names and row formats of the case before it would
    // leak into its starting workbook.
    state.windows.clear();
    state.new_blank_window();
    std::vector<Step> setup = data(regions);
    setup.insert(setup.end(), c.extra.begin(), c.extra.end());
    check(setup, c.params);
  }
}

TEST_F(SubtotalSameAsStepsTest, OffsetRangeAndEmptyOrNumberKeys) {
  // With the heading in row 3 the keys fill rows 4 to 11. They include two blanks in a row,
  // numbers, and "x" next to "X".
  std::vector<Step> setup = data({"1", "1", "", "", "2.5", "x", "x", "X"}, 3);
  // A1 lies above the range and E20 below it, the latter with a SUBTOTAL of its own over the data
  // rows.
  setup.push_back({"cell.set", {{"cell", "A1"}, {"input", "above"}}});
  setup.push_back({"cell.set", {{"cell", "E20"}, {"input", "=SUBTOTAL(9,C4:C11)"}}});
  check(setup, {{"range", "A3:C11"}, {"columns", JsonValue::array({1, 2})}, {"function", "product"}});
}

TEST_F(SubtotalSameAsStepsTest, ManyRandomGroups) {
  std::mt19937 random(7);
  std::vector<std::string> keys;
  // The number range moves on every 40 rows: k0 to k3 first, then k4 to k7, up to k28 to k31.
  // Neighbours often differ, which gives many short groups, and a key can return later in its
  // block.
  for (int i = 0; i < 300; ++i) keys.push_back("k" + std::to_string(random() % 4 + (i / 40) * 4));
  std::vector<Step> setup = data(keys);
  for (int i = 0; i < 20; ++i) {
    const std::string r = std::to_string(2 + random() % 300);
    // These formulas join rows that may be far apart, so many inserted rows fall between a formula
    // and the cells it uses.
    setup.push_back({"cell.set", {{"cell", "D" + r}, {"input", "=C" + r + "+C" + std::to_string(2 + random() % 300)}}});
  }
  setup.push_back({"home.rowHeight", {{"rows", "100:140"}, {"height", 18}}});
  check(setup, {{"range", "A1:D301"}, {"columns", JsonValue::array({"C", "D"})}});
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A label that cannot be entered (a key that reads as a broken formula)
// fails the command and leaves no total row behind.
TEST_F(DataToolsTest, SubtotalFailureLeavesTheSheetAsItWas) {
  // A2 is the text "=)", entered with an apostrophe. The group label built from it starts with an
  // equals sign, so entering it is tried as a formula and fails.
  type_cells({{"A1", "Key"}, {"B1", "N"}, {"A2", "'=)"}, {"B2", "1"}, {"A3", "a"}, {"B3", "2"}});
  ASSERT_EQ(shown("A2"), "=)");
  // Counted after the typing, so the later comparison sees just what the failed command added.
  const std::size_t steps = window().undo.size();
  const std::string message = error_of("data.subtotal", {{"range", "A1:B3"}});
  EXPECT_NE(message, "");
  EXPECT_EQ(shown("A2"), "=)");
  expect_inputs({{"A3", "a"}, {"A4", ""}, {"A5", ""}, {"B3", "2"}});
  EXPECT_EQ(window().undo.size(), steps);
  EXPECT_TRUE(sheet().rows.empty() || sheet().rows.begin()->second.outline == 0);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// A protected sheet goes step by step: without leave to insert rows the
// first step refuses with the protection message and nothing changes; with
// it, the result is the one of an unprotected sheet.
TEST_F(DataToolsTest, SubtotalOnAProtectedSheet) {
  type_cells({{"A1", "K"}, {"B1", "N"}, {"A2", "a"}, {"B2", "1"}, {"A3", "b"}, {"B3", "2"}});
  run("review.protectSheet", JsonValue::object());
  EXPECT_EQ(error_of("data.subtotal", {{"range", "A1:B3"}}),
            "The cell or chart you're trying to change is on a protected sheet.");
  // A total for group "a" would have taken row 3, so "b" still in A3 shows that no row was
  // inserted.
  EXPECT_EQ(input("A4"), "");
  EXPECT_EQ(input("A3"), "b");
  run("review.unprotectSheet", JsonValue::object());
  run("review.protectSheet", {{"insertRows", true}, {"formatCells", true}});
  // Every cell is locked: entering the first label is refused.
  EXPECT_EQ(error_of("data.subtotal", {{"range", "A1:B3"}}),
            "The cell or chart you're trying to change is on a protected sheet.");
}

}  // namespace
}  // namespace tavix
