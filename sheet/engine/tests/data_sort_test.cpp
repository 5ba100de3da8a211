/*
 * Sorts small ranges through the data commands and checks where values, formulas, row sizes and
 * floating objects end up. Tests type columns of inputs, run a sort with JSON keys and compare the
 * shown texts or the rewritten inputs, often undoing afterwards. The later tests guard two
 * shortcuts of the sort: ranking each distinct key value once, and skipping the recalculation of
 * formulas whose values cannot change. Each shortcut is held against the slower full route on
 * random data from a fixed seed.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sheet/calc/recalc.h"
#include "sheet/engine/command.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class DataSortTest : public EditFixture {
protected:
  // Types one column of inputs from `top` downwards.
  void column(std::string_view col, int top, const std::vector<std::string>& inputs) {
    for (std::size_t i = 0; i < inputs.size(); ++i) type(std::string(col) + std::to_string(top + int(i)), inputs[i]);
  }
  // Reads displayed texts, so a formula cell gives its result. Tests that care about rewritten
  // references read the inputs instead.
  std::vector<std::string> shown_column(std::string_view col, int top, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(shown(std::string(col) + std::to_string(top + i)));
    return out;
  }
  JsonValue key(std::string_view col, bool desc = false) {
    return JsonValue{{"column", col}, {"order", desc ? "desc" : "asc"}};
  }
};

using Strings = std::vector<std::string>;

TEST_F(DataSortTest, CatalogueRecords) {
  std::vector<std::string> ids;
  for (const CommandRecord& r : data_catalog()) {
    EXPECT_EQ(r.id.substr(0, 5), "data.");
    EXPECT_EQ(r.available, &requires_workbook);
    EXPECT_EQ(r.recordable, r.id != "data.validate") << r.id;
    // data.validate is neither recorded nor undoable, while data.circleInvalid is recorded but
    // leaves no undo step. A new command that differs from the rest needs an exception here.
    EXPECT_EQ(r.undoable, r.id != "data.validate" && r.id != "data.circleInvalid") << r.id;
    ids.emplace_back(r.id);
  }
  // The catalogue's order is checked along with its contents, so a new command must be added at
  // the same place in this list.
  EXPECT_EQ(ids, (Strings{"data.sortAscending", "data.sortDescending", "data.sort", "data.filter", "data.filterBy",
                          "data.clearFilter", "data.reapply", "data.removeDuplicates", "data.textToColumns",
                          "data.validation", "data.validate", "data.circleInvalid", "data.group", "data.ungroup",
                          "data.hideDetail", "data.showDetail", "data.showLevels", "data.subtotal", "data.flashFill"}));
}

TEST_F(DataSortTest, UnavailableWithoutWorkbook) {
  // Closing the window leaves no workbook, so the command is refused as unavailable although its
  // parameters are well formed.
  state.close_window(0);
  const std::string e = error_of("data.sort", {{"keys", JsonValue::array({key("A")})}});
  EXPECT_EQ(e, unavailable_error("data.sort", "no workbook open"));
}

TEST_F(DataSortTest, MixedValuesAscendingAndDescending) {
  struct Case {
    bool desc;
    Strings want;
  };
  // Ascending order runs numbers, texts, booleans, errors. Descending reverses these kinds, but
  // the blank stays last in both directions.
  const Strings inputs{"b", "10", "", "TRUE", "#N/A", "a", "2"};
  for (const Case& c : {Case{false, {"2", "10", "a", "b", "TRUE", "#N/A", ""}},
                        Case{true, {"#N/A", "TRUE", "b", "a", "10", "2", ""}}}) {
    SCOPED_TRACE(c.desc);
    state.new_blank_window();
    column("A", 1, inputs);
    run("data.sort", {{"range", "A1:A7"}, {"header", false}, {"keys", JsonValue::array({key("A", c.desc)})}});
    EXPECT_EQ(shown_column("A", 1, 7), c.want);
  }
}

TEST_F(DataSortTest, FormulasMoveWithTheirRowsAndUndoRestores) {
  column("A", 1, {"3", "1", "2"});
  type_cells({{"B1", "=A1*2"}, {"B2", "=$A$2*2"}, {"B3", "=A3+C9"}, {"D1", "=SUM(A1:A3)"}});
  const JsonValue r =
      run("data.sort", {{"range", "A1:B3"}, {"header", false}, {"keys", JsonValue::array({key("A")})}});
  EXPECT_EQ(r, (JsonValue{{"sorted", "A1:B3"}}));
  EXPECT_EQ(shown_column("A", 1, 3), (Strings{"1", "2", "3"}));
  // Old rows 2, 3, 1 become rows 1, 2, 3. The formula from B3 moves up one row, so A3+C9 becomes
  // A2+C8; the one from B1 moves down two, so A1 becomes A3. The absolute $A$2 stays and now reads
  // 2, which gives 4 in B1. D1 lies outside the range and keeps its text.
  expect_inputs({{"B1", "=$A$2*2"}, {"B2", "=A2+C8"}, {"B3", "=A3*2"}});
  EXPECT_EQ(shown_column("B", 1, 3), (Strings{"4", "2", "6"}));
  EXPECT_EQ(input("D1"), "=SUM(A1:A3)");
  run("edit.undo");
  EXPECT_EQ(shown_column("A", 1, 3), (Strings{"3", "1", "2"}));
  EXPECT_EQ(input("B1"), "=A1*2");
  EXPECT_EQ(input("B3"), "=A3+C9");
}

TEST_F(DataSortTest, HeaderDetectionAndExplicitHeader) {
  column("A", 1, {"Amount", "5", "1", "3"});
  // With no "header" parameter the first row is judged by its cells. Text above numbers counts as
  // a header and stays on top.
  run("data.sort", {{"range", "A1:A4"}, {"keys", JsonValue::array({key("A")})}});
  EXPECT_EQ(shown_column("A", 1, 4), (Strings{"Amount", "1", "3", "5"}));
  // Text above more text, with the same format, is no header, so "x" is sorted with the rest.
  column("C", 1, {"x", "c", "a", "b"});
  run("data.sort", {{"range", "C1:C4"}, {"keys", JsonValue::array({key("C")})}});
  EXPECT_EQ(shown_column("C", 1, 4), (Strings{"a", "b", "c", "x"}));
  column("E", 1, {"n", "c", "a"});
  // Bold in the first row alone is enough to make it a header, even though all the cells are text.
  run("home.bold", {{"range", "E1"}});
  run("data.sort", {{"range", "E1:E3"}, {"keys", JsonValue::array({key("E")})}});
  EXPECT_EQ(shown_column("E", 1, 3), (Strings{"n", "a", "c"}));
}

TEST_F(DataSortTest, MatchCaseAndCustomList) {
  column("A", 1, {"Apple", "apple", "beta"});
  // Without matchCase, "Apple" and "apple" are equal, and equal rows keep their order. With
  // matchCase the lower-case form goes first.
  run("data.sort", {{"range", "A1:A3"}, {"header", false}, {"keys", JsonValue::array({key("A")})}});
  EXPECT_EQ(shown_column("A", 1, 3), (Strings{"Apple", "apple", "beta"}));
  run("data.sort",
      {{"range", "A1:A3"}, {"header", false}, {"matchCase", true}, {"keys", JsonValue::array({key("A")})}});
  EXPECT_EQ(shown_column("A", 1, 3), (Strings{"apple", "Apple", "beta"}));
  // Lower case goes first beyond ASCII too.
  column("E", 1, {"Élan", "élan"});
  run("data.sort",
      {{"range", "E1:E2"}, {"header", false}, {"matchCase", true}, {"keys", JsonValue::array({key("E")})}});
  EXPECT_EQ(shown_column("E", 1, 2), (Strings{"élan", "Élan"}));

  column("C", 1, {"x", "Low", "high", "7", "mid"});
  JsonValue k = key("C");
  // Listed values come first in the order of the list, whatever their case: high, mid, Low. The
  // unlisted x and 7 follow, text before number here. The 3 in the list matches no cell.
  k["customList"] = JsonValue::array({"HIGH", "mid", 3, "low"});
  run("data.sort", {{"range", "C1:C5"}, {"header", false}, {"keys", JsonValue::array({k})}});
  EXPECT_EQ(shown_column("C", 1, 5), (Strings{"high", "mid", "Low", "x", "7"}));
}

TEST_F(DataSortTest, TwoKeysAndColumnSort) {
  column("A", 1, {"b", "a", "b", "a"});
  column("B", 1, {"1", "2", "3", "4"});
  // The second key decides only among equal first keys: the "a" rows hold 2 and 4 and come out as
  // 4, 2, then the "b" rows as 3, 1.
  run("data.sort", {{"range", "A1:B4"}, {"header", false}, {"keys", JsonValue::array({key("A"), key("B", true)})}});
  EXPECT_EQ(shown_column("B", 1, 4), (Strings{"4", "2", "3", "1"}));

  type_cells({{"D1", "3"}, {"E1", "1"}, {"F1", "2"}, {"D2", "c"}, {"E2", "a"}, {"F2", "b"}});
  // Sorting by columns moves whole columns, and its key names a 1-based row. Row 1 holds 3, 1, 2,
  // so the columns come out as E, F, D and row 2 reads "abc". The key gives no order, which means
  // ascending.
  run("data.sort", {{"range", "D1:F2"},
                    {"header", false},
                    {"orientation", "columns"},
                    {"keys", JsonValue::array({JsonValue{{"row", 1}}})}});
  EXPECT_EQ(shown("D2") + shown("E2") + shown("F2"), "abc");
}

TEST_F(DataSortTest, Errors) {
  column("A", 1, {"2", "1"});
  type("C5", "x");
  // The merge covers B1:B2, inside the first range but outside A1:A2. The refused sort must leave
  // the cells as they were.
  sheet_mut().merges.push_back(RangeRef::from_corners(0, 1, 1, 1));
  EXPECT_EQ(error_of("data.sort", {{"range", "A1:B2"}, {"header", false}, {"keys", JsonValue::array({key("A")})}}),
            "To do this, all the merged cells need to be the same size.");
  EXPECT_EQ(shown("A1"), "2");
  // A merge outside the range does not matter.
  run("data.sort", {{"range", "A1:A2"}, {"header", false}, {"keys", JsonValue::array({key("A")})}});
  EXPECT_EQ(shown("A1"), "1");

  JsonValue many = JsonValue::array();
  for (int i = 0; i < 65; ++i) many.push_back(key("A"));
  EXPECT_EQ(error_of("data.sort", {{"range", "A1:A2"}, {"keys", many}}),
            invalid_params_error("data.sort", "too many sort levels (64 max)"));
  // After this the array again has 65 entries, but one names a cell instead of a column. The limit
  // applies to usable keys, so the 64 that remain are accepted.
  many.erase(many.begin());
  many.push_back(JsonValue{{"column", "A1"}});  // skipped, does not count
  run("data.sort", {{"range", "A1:A2"}, {"keys", many}});

  EXPECT_EQ(error_of("data.sort", {{"range", "A1:B2"},
                                   {"orientation", "columns"},
                                   {"keys", JsonValue::array({JsonValue{{"row", 0}}})}}),
            invalid_params_error("data.sort", "sort key row must be 1 or greater"));
  // Twenty full columns make 20,971,520 cells, which is refused on size before any sorting.
  EXPECT_EQ(error_of("data.sort", {{"range", "A1:T1048576"}, {"keys", JsonValue::array({key("A")})}}),
            invalid_params_error("data.sort", "range too large"));
  // The quick sort reports the error under data.sort, not under the command that was called.
  EXPECT_EQ(error_of("data.sortAscending", {{"range", "A1:XFD5000"}}),
            invalid_params_error("data.sort", "range too large"));
}

TEST_F(DataSortTest, NoUsableKeyAsksForTheDialog) {
  column("A", 1, {"2", "1"});
  // The undo depth is noted because a request that only opens the dialog must not leave a step
  // behind.
  const std::size_t steps = window().undo.size();
  // "1A" is no column, so no key is left. The command returns null and queues a "sort" request
  // carrying the range and the detected header flag, and the cells stay as they are.
  EXPECT_EQ(run("data.sort", {{"range", "A1:A2"}, {"keys", JsonValue::array({JsonValue{{"column", "1A"}}})}}),
            JsonValue());
  ASSERT_FALSE(state.ui_requests.empty());
  EXPECT_EQ(state.ui_requests.back().name, "sort");
  EXPECT_EQ(state.ui_requests.back().args, (JsonValue{{"range", "A1:A2"}, {"header", false}}));
  EXPECT_EQ(shown("A1"), "2");
  EXPECT_EQ(window().undo.size(), steps);
}

TEST_F(DataSortTest, QuickSortClampsTheColumnAndUsesTheRegion) {
  column("B", 2, {"k", "3", "1", "2"});
  column("C", 2, {"v", "c", "a", "b"});
  column("D", 2, {"w", "z", "y", "x"});
  // ZZ lies to the right of the range, so the last column, D, becomes the key. The header row w
  // stays in place.
  run("data.sortAscending", {{"range", "B2:D5"}, {"column", "ZZ"}});
  EXPECT_EQ(shown_column("D", 2, 4), (Strings{"w", "x", "y", "z"}));
  select("C3");
  // With only C3 selected the sort takes the surrounding block B2:D5 and the active column C.
  // Whole rows move: c, b, a in C bring 3, 2, 1 along in B.
  run("data.sortDescending");
  EXPECT_EQ(shown_column("C", 2, 4), (Strings{"v", "c", "b", "a"}));
  EXPECT_EQ(shown_column("B", 2, 4), (Strings{"k", "3", "2", "1"}));
}

TEST_F(DataSortTest, HiddenRowStaysHidden) {
  column("A", 1, {"4", "3", "2", "1"});
  sheet_mut().rows[3].hidden = true;
  sheet_mut().rows[0].size = 40;
  sheet_mut().rows[0].custom = true;
  // Being hidden belongs to the position, so row 4 stays hidden while the value 1 that stood there
  // moves up to row 1 and becomes visible. The custom height travels with the data from row 1 to
  // row 4.
  run("data.sort", {{"range", "A1:A4"}, {"header", false}, {"keys", JsonValue::array({key("A")})}});
  EXPECT_EQ(shown_column("A", 1, 4), (Strings{"1", "2", "3", "4"}));
  EXPECT_TRUE(sheet().row_hidden(3));
  EXPECT_FALSE(sheet().row_hidden(0));
  // The tall row moved with its data.
  EXPECT_EQ(sheet().row_height(3), 0.0f);
  // A hidden row reports a height of 0, so the moved size can be seen only in the row record.
  ASSERT_TRUE(sheet().rows.contains(3));
  EXPECT_EQ(sheet().rows.at(3).size, std::optional<float>(40));
}

TEST_F(DataSortTest, InsideATableTheTotalsRowStays) {
  column("A", 1, {"Name", "c", "a", "b", "zz"});
  Table t;
  t.name = "Table1";
  t.range = RangeRef::from_corners(0, 0, 4, 0);
  t.header_row = true;
  t.totals_row = true;
  sheet_mut().tables.push_back(t);
  select("A3");
  // No range is given, so the table supplies its body without header and totals row: A2:A4. Had
  // the totals row taken part, "zz" would lead a descending sort.
  EXPECT_EQ(run("data.sort", {{"keys", JsonValue::array({key("A", true)})}}), (JsonValue{{"sorted", "A2:A4"}}));
  EXPECT_EQ(shown_column("A", 1, 5), (Strings{"Name", "c", "b", "a", "zz"}));
}

TEST_F(DataSortTest, ProtectedSheetRefusesAndKeepsTheOrder) {
  column("A", 1, {"2", "1"});
  // A default SheetProtection is enough to make the sheet protected; no option has to be set.
  sheet_mut().protection = SheetProtection{};
  const std::string e =
      error_of("data.sort", {{"range", "A1:A2"}, {"header", false}, {"keys", JsonValue::array({key("A")})}});
  EXPECT_NE(e.find("protected sheet"), std::string::npos) << e;
  EXPECT_EQ(shown_column("A", 1, 2), (Strings{"2", "1"}));
}

TEST_F(DataSortTest, FloatingObjectsFollowTheirRows) {
  column("A", 1, {"1", "3", "2", "4"});
  const auto image_at = [&](uint32_t row, float dy, float height, AnchorMode mode) {
    Image im;
    im.anchor.cell = CellRef{row, 1};
    im.anchor.dy = dy;
    im.anchor.height = height;
    im.anchor.mode = mode;
    sheet_mut().images.push_back(im);
  };
  image_at(0, 5, 30, AnchorMode::MoveAndSize);  // from row 1 into row 2
  image_at(1, 0, 10, AnchorMode::MoveOnly);
  image_at(1, 0, 10, AnchorMode::Absolute);
  image_at(8, 0, 10, AnchorMode::MoveAndSize);  // outside the range
  // Rows 2 and 3 trade places. The first image starts in row 1 and ends in row 2, so its far
  // corner goes one row lower and the height grows by a row, 30 + 20 = 50. MoveOnly follows its
  // row at the same height; Absolute keeps its place.
  run("data.sort", {{"range", "A1:A4"}, {"header", false}, {"keys", JsonValue::array({key("A")})}});
  const std::vector<Image>& images = sheet().images;
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0].anchor.cell.row, 0u);
  EXPECT_FLOAT_EQ(images[0].anchor.height, 50);  // its far corner moved from row 2 to row 3
  EXPECT_EQ(images[1].anchor.cell.row, 2u);
  EXPECT_FLOAT_EQ(images[1].anchor.height, 10);
  EXPECT_EQ(images[2].anchor.cell.row, 1u);
  EXPECT_EQ(images[3].anchor.cell.row, 8u);
}

// Plain value keys are ranked once per distinct value; a colour key that
// tells no two cells apart sends the same sort through the comparison of
// every pair instead. Both give the same order over mixed values (kinds,
// case, blanks, errors, texts of numbers) and the formulas move alike.
TEST_F(DataSortTest, RankedKeysOrderAsTheFullComparison) {
  const std::vector<std::string> pool{"b", "B", "a", "A", "\xC3\xA9", "\xC3\x89t\xC3\xA9", "10", "9", "-1",
                                      "2.5", "TRUE", "FALSE", "#N/A", "#DIV/0!", "", "", "'10", "zz", "Zz"};
  // The fixed seed makes each run build the same sheet, so a failure can be repeated.
  std::mt19937 rng(4242);
  const int rows = 80;
  for (int r = 1; r <= rows; ++r) {
    for (const char* col : {"A", "B"}) type(col + std::to_string(r), pool[rng() % pool.size()]);
    // Column C numbers the rows, which makes every row distinct and shows the order of ties. The
    // formula in D has two relative references, so a misplaced or wrongly shifted row changes the
    // compared text.
    type("C" + std::to_string(r), std::to_string(r));
    type("D" + std::to_string(r), "=C" + std::to_string(r) + "*2+A1");
  }
  // Compares inputs, not results, so that the rewriting of formulas is checked as well as the
  // order.
  const auto all_inputs = [&] {
    std::string out;
    for (int r = 1; r <= rows; ++r) {
      for (const char* col : {"A", "B", "C", "D"}) out += input(col + std::to_string(r)) + "|";
      out += "\n";
    }
    return out;
  };
  struct Case {
    std::vector<JsonValue> keys;
    bool match_case;
  };
  // The cases mix directions, case matching and up to three keys. In the last one, the second key
  // on B can never decide, since rows equal on B ascending are equal on B descending.
  const std::vector<Case> cases{
      {{key("A")}, false},
      {{key("A", true)}, true},
      {{key("A"), key("B", true)}, false},
      {{key("B", true), key("A")}, true},
      {{key("A", true), key("B"), key("C", true)}, false},
      {{key("B"), key("B", true), key("A")}, false},
  };
  const std::string original = all_inputs();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    JsonValue keys = JsonValue::array();
    for (const JsonValue& k : cases[i].keys) keys.push_back(k);
    const JsonValue params{{"range", "A1:D" + std::to_string(rows)},
                           {"header", false},
                           {"matchCase", cases[i].match_case},
                           {"keys", keys}};
    run("data.sort", params);
    const std::string ranked = all_inputs();
    run("edit.undo");
    // Both sorts must start from the same order, because ties keep their earlier order. If undo
    // left anything changed, comparing the two results would mean nothing.
    ASSERT_EQ(all_inputs(), original);
    JsonValue compared = params;
    // The colour key goes last, so it is asked only after the value keys tie. No cell has a fill,
    // so it leaves the order alone.
    compared["keys"].push_back(JsonValue{{"column", "C"}, {"by", "cellColor"}});
    run("data.sort", compared);
    EXPECT_EQ(all_inputs(), ranked);
    // Guards against a sort that does nothing, which would make the two results equal as well.
    EXPECT_NE(ranked, original);
    run("edit.undo");
  }
}


// The formulas a sort leaves unevaluated: those reading only cells of their
// own row by a relative row, inside the sorted columns, each holding a
// value or such a formula, through functions whose value follows from
// their arguments alone. A2 = 5, B2 = "x", C2 empty, D2 =A2*2, E2 =ROW();
// the formula under test in F2; H2 = 7 lies outside the sorted columns A:F.
TEST_F(DataSortTest, FormulasKeepingTheirValuesReadOnlyTheirOwnRow) {
  struct Case {
    const char* formula;
    bool kept;
  };
  // Being kept carries along a chain: =D2+1 qualifies because D2 does, =E2+1 fails because E2 is
  // ROW(). MAX(A2:B2) may read a range as an argument, but a formula that can return a range, such
  // as =A2:B2, is out. A reference with a sheet name is refused even for the same row, and so is
  // one to the empty C2.
  const Case cases[] = {
      {"=A2*2", true},
      {"=SUM(A2:A2)+LEN(B2)", true},
      {"=$A2*2", true},
      {"=D2+1", true},
      {"=IF(A2>1,B2,A2)&UPPER(B2)", true},
      {"=ROUND(-A2%,1)", true},
      {"=MAX(A2:B2)", true},
      {"=E2+1", false},
      {"=ROW()", false},
      {"=ROW(A2)", false},
      {"=COLUMN()", false},
      {"=CELL(\"row\",A2)", false},
      {"=FORMULATEXT(D2)", false},
      {"=ISFORMULA(D2)", false},
      {"=A3", false},
      {"=A1+A2", false},
      {"=$A$2", false},
      {"=A$2", false},
      {"=H2", false},
      {"=C2", false},
      {"=SUM(A2:C2)", false},
      {"=Sheet1!A2", false},
      {"=A2:B2", false},
      {"=IF(A2,A2:B2)", false},
      {"=SEQUENCE(2)", false},
      {"=RAND()+A2", false},
      {"=NOW()", false},
      {"=OFFSET(A2,0,0)", false},
      {"=INDIRECT(\"A2\")", false},
      {"=SUM(A:A)", false},
      {"=SUM(2:2)", false},
      {"=F2+1", false},
      {"={1,2}", false},
      {"=A2 A2", false},
      {"=(A2,B2)", false},
      {"=UNKNOWNFN(A2)", false},
      {"=SUBTOTAL(9,A2)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    state.new_blank_window();
    type_cells({{"A2", "5"}, {"B2", "x"}, {"D2", "=A2*2"}, {"E2", "=ROW()"}, {"H2", "7"}});
    type("F2", c.formula);
    // The moved block is sheet 0, rows 1 to 3, columns A to F, all 0-based in the initialiser.
    const std::vector<CellKey> kept = formulas_keeping_values(*window().workbook, MovedRows{0, 0, 2, 0, 5});
    // D2 is kept in every case, and E2, being ROW(), in none. F2 (row 1, column 5) joins only when
    // the formula under test qualifies.
    std::vector<CellKey> want{{0, 1, 3}};
    if (c.kept) want.push_back({0, 1, 5});
    EXPECT_EQ(kept, want);
  }
}

// The values a sort leaves behind, its shortened recalculation included,
// are those of a full recalculation of the sorted workbook, over random
// sheets mixing kept formulas with every kind that must be recalculated:
// ROW(), CELL("row"), FORMULATEXT, a spill, a reference to another row, a
// chain through ROW(), a dependent outside the range, on another sheet,
// through a name, and volatile ones (RAND draws the same numbers in both).
TEST_F(DataSortTest, SortValuesMatchAFullRecalculation) {
  // The repeated "2" makes ties likely, so the second key gets used; the empty string leaves a
  // cell unset.
  const std::vector<std::string> constants{"1", "2", "2", "-3.5", "x", "Y", "y", "TRUE", "#N/A", ""};
  // {r} stands for the formula's own row and {n} for the next one. The first three entries are the
  // ones picked most often below. Some refer to themselves depending on the column, such as
  // =E{r}+1 placed in E, so circular formulas are covered too.
  const std::vector<std::string> formulas{
      "=A{r}*2",       "=A{r}+B{r}",        "=E{r}+1",          "=ROW()",           "=CELL(\"row\",A{r})",
      "=FORMULATEXT(E{r})", "=SEQUENCE(2)", "=A{n}",            "=SUM(A{r}:C{r})",  "=LEN(B{r})&C{r}",
      "=RAND()",       "=IF(A{r}>1,E{r},B{r})", "=ROW()*A{r}",  "=F{r}*2",          "=IFERROR(A{r}/C{r},0)",
      "=H{r}+A{r}",    "=Data+A{r}",        "=MAX(A{r}:D{r})",  "=$A$3+A{r}",       "=COUNTA(A{r}:D{r})",
  };
  std::mt19937 rng(90210);
  const auto fill = [](std::string text, int r) {
    for (std::size_t at; (at = text.find("{r}")) != std::string::npos;) text.replace(at, 3, std::to_string(r));
    for (std::size_t at; (at = text.find("{n}")) != std::string::npos;) text.replace(at, 3, std::to_string(r + 1));
    return text;
  };
  const auto cell_of = [](const std::string& input) {
    if (input.starts_with('=')) return Cell::from_formula(Formula::parse_input(input));
    if (input == "TRUE") return Cell::from_value(Value::boolean(true));
    if (input == "#N/A") return Cell::from_value(Value::error(CellError::NA));
    char* end = nullptr;
    const double d = std::strtod(input.c_str(), &end);
    // The whole text must be consumed to count as a number. The check for empty text is needed
    // because strtod stops at its terminator at once and would yield 0.
    if (!input.empty() && end && *end == '\0') return Cell::from_value(Value::number(d));
    return Cell::from_value(Value::text_from_str(input));
  };
  // Kinds are compared before contents, so the text "2" never equals the number 2. Numbers must
  // agree exactly, with no tolerance.
  const auto same = [](const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    if (a.is_number()) return a.as_number() == b.as_number();
    if (a.is_text()) return a.as_text() == b.as_text();
    if (a.is_bool()) return a.as_bool() == b.as_bool();
    if (a.is_error()) return a.as_error() == b.as_error();
    return a.is_empty();
  };
  const int rows = 40;
  // Twelve rounds of 40 rows with two formula columns give 960 formulas, and more than 240 must be
  // kept. Without this count the test would also pass if the sort recalculated everything.
  std::size_t kept_total = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    Workbook wb;
    wb.sheets.push_back(Shared<Sheet>::make("Other"));
    Sheet& s = wb.sheets[0].make_mut();
    for (int r = 1; r <= rows; ++r) {
      for (uint32_t c = 0; c < 4; ++c) {
        const std::string& v = constants[rng() % constants.size()];
        if (!v.empty()) s.set_cell(uint32_t(r - 1), c, cell_of(v));
      }
      // E, F: formulas, mostly kept ones; H outside the sorted range.
      for (uint32_t c = 4; c < 6; ++c) {
        // Two picks in three come from the first three formulas; the rest are drawn from the whole
        // list.
        const std::string f = rng() % 3 == 0 ? formulas[rng() % formulas.size()] : formulas[rng() % 3];
        s.set_cell(uint32_t(r - 1), c, cell_of(fill(f, r)));
      }
      if (rng() % 4 == 0) s.set_cell(uint32_t(r - 1), 7, cell_of(fill("=E{r}*3", r)));
    }
    // This total sits in H43, below the sorted rows, and reads the whole formula block. It must be
    // recalculated even when most cells it reads are kept.
    s.set_cell(uint32_t(rows + 2), 7, cell_of("=SUM(E1:F40)"));
    wb.sheets[1].make_mut().set_cell(0, 0, cell_of("=Sheet1!E3+COUNT(Sheet1!F1:F40)"));
    wb.sheets[1].make_mut().set_cell(1, 0, cell_of("=Data*2"));
    wb.names.mut().push_back(DefinedName{.name = "Data", .formula = "Sheet1!$E$5"});
    state.install_window(new_workbook_window(std::move(wb), std::nullopt, "Book"));

    // The random state is taken before the sort, because the sort's recalculation advances it. The
    // full recalculation starts from the same state, so RAND can draw equal numbers.
    const uint64_t random = window().calc.random_state;
    run("data.sort", {{"range", "A1:F" + std::to_string(rows)},
                      {"header", false},
                      {"keys", JsonValue::array({key("A"), key("B", true)})}});
    const Workbook& sorted = *window().workbook;
    kept_total += formulas_keeping_values(sorted, MovedRows{0, 0, uint32_t(rows - 1), 0, 5}).size();

    // The full recalculation runs on a copy, so the values the sort left behind remain available
    // for comparison.
    Workbook full = sorted;
    CalcState calc;
    calc.random_state = random;
    recalculate_workbook(calc, full);
    for (std::size_t i = 0; i < full.sheets.size(); ++i) {
      const Sheet& a = *sorted.sheets[i];
      const Sheet& b = *full.sheets[i];
      EXPECT_EQ(a.spill_ranges.size(), b.spill_ranges.size());
      // The bounds reach past the sorted rows to take in the total in row 43 and a SEQUENCE(2) in
      // row 40 that spills into row 41.
      for (uint32_t r = 0; r < uint32_t(rows + 4); ++r) {
        for (uint32_t c = 0; c < 9; ++c) {
          EXPECT_TRUE(same(a.value_at(r, c), b.value_at(r, c)))
              << a.name << " " << CellRef{r, c}.to_a1() << ": " << a.value_at(r, c).display_text() << " vs "
              << b.value_at(r, c).display_text() << " (" << a.input_text_at(r, c) << ")";
        }
      }
    }
  }
  // The shortened recalculation was taken: most formulas kept their values.
  EXPECT_GT(kept_total, std::size_t(12 * rows / 2));
}

}  // namespace
}  // namespace tavix
