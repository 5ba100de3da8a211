// Find and replace: the matching rule (case, whole cell, wildcards and the
// escape), searched texts (formulas, values, hidden formulas, formats),
// next-match order and wrap-around, list mode, and replacement through the
// cell-input parser as one undoable edit.
#include "sheet/engine/cmd/edit_find.h"

#include <gtest/gtest.h>

#include "sheet/engine/cell_entry.h"
#include "sheet/engine/services.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class FindTest : public EditFixture {
 protected:
  void put_text(std::string_view a1, std::string_view text, StyleId style = kDefaultStyleId) {
    auto c = parse_cell_ref(a1);
    sheet_mut().set_cell(c->row, c->col, Cell::from_value(Value::text_from_str(text), style));
  }
  JsonValue find(JsonValue params) { return run("edit.find", std::move(params)); }
};

TEST(CellTextMatches, CaseWholeCellAndWildcards) {
  struct Case {
    std::string_view text, what;
    bool match_case, whole_cell, expected;
  };
  const Case cases[] = {
      {"Banana", "a", false, false, true},
      {"Banana", "a", false, true, false},
      {"A", "a", false, true, true},
      {"Banana", "A", true, false, false},
      {"xabcx", "A?C", false, false, true},
      {"abc", "A?C", false, true, true},
      {"abcd", "A?C", false, true, false},
      {"a*b", "~*", false, false, true},
      {"ab", "~*", false, false, false},
      {"x50~y", "50~", false, false, true},
      {"abc", "a*~", false, true, true},
      {"xa*", "a*~", false, false, true},
      {"xab", "a*~", false, false, false},
      {"", "*", false, false, true},
      {"ÄBC", "äbc", false, true, true},
      {"ÄBC", "äbc", true, true, false},
      {"straße", "STRASSE", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.what));
    EXPECT_EQ(cell_text_matches(c.text, c.what, c.match_case, c.whole_cell), c.expected);
  }
}

TEST(CellTextMatches, CaselessRewrite) {
  EXPECT_EQ(replace_text_caseless("Concatenate Cats", "cat", "dog"), "Condogenate dogs");
  EXPECT_EQ(replace_text_caseless("no match", "cat", "dog"), "no match");
  // 'İ' lowers to a longer text: exact-case replacement instead.
  EXPECT_EQ(replace_text_caseless("İcat CAT", "cat", "dog"), "İdog CAT");
}

TEST_F(FindTest, SearchedTextsByMode) {
  type("A1", "1");
  type("A2", "2");
  type("B1", "=SUM(A1:A2)");
  EXPECT_EQ(find({{"what", "SUM"}})["cell"], "B1");
  EXPECT_EQ(find({{"what", "3"}, {"lookIn", "values"}})["cell"], "B1");
  EXPECT_EQ(error_of("edit.find", {{"what", "3"}}), "We couldn't find what you were looking for: 3");
  const StyleId money = style_with_number_format(window().workbook_mut().styles.mut(), kDefaultStyleId, "#,##0.00");
  sheet_mut().set_cell(4, 0, Cell::from_value(Value::number(1234.5), money));  // A5 shows 1,234.50
  EXPECT_EQ(find({{"what", "1,234"}})["cell"], "A5");
  EXPECT_EQ(error_of("edit.find", {{"what", "1234.5"}}), "We couldn't find what you were looking for: 1234.5");

  // Hidden under protection: found by its value in both modes, never by its text.
  Style hidden = window().workbook->styles->get(kDefaultStyleId);
  hidden.protection.hidden = true;
  const StyleId hidden_id = window().workbook_mut().styles.mut().intern(hidden);
  sheet_mut().set_style_at(0, 1, hidden_id);
  sheet_mut().protection = SheetProtection{};
  select("A1");
  EXPECT_EQ(find({{"what", "3"}})["count"], 2);  // B1 by its value, and A5
  EXPECT_EQ(error_of("edit.find", {{"what", "SUM"}}), "We couldn't find what you were looking for: SUM");
}

TEST_F(FindTest, ListedTextIsWhatTheGridOrFormulaBarShows) {
  StyleTable& styles = window().workbook_mut().styles.mut();
  const StyleId fill = style_with_number_format(styles, kDefaultStyleId, "0*x");
  const StyleId date = style_with_number_format(styles, kDefaultStyleId, "yyyy-mm-dd");
  const StyleId text = style_with_number_format(styles, kDefaultStyleId, "@");
  type("A1", "1");
  type("A2", "=A1*2");
  type("A3", "true");
  type("A4", "=1/0");
  sheet_mut().set_cell(4, 0, Cell::from_value(Value::number(5), fill));
  sheet_mut().set_cell(5, 0, Cell::from_value(Value::number(45000), date));
  sheet_mut().set_cell(6, 0, Cell::from_value(Value::number(7), text));
  sheet_mut().set_cell(7, 0, Cell::from_value(Value(), date));  // style only
  sheet_mut().set_cell(8, 0, Cell::from_value(Value::text_from_str("Grüße"), kDefaultStyleId));
  // A style-only cell under a spilled value shows that value.
  sheet_mut().set_cell(9, 1, Cell::from_value(Value(), text));
  sheet_mut().spills[CellRef{9, 1}] = Value::number(12.5);
  for (const bool show_formulas : {false, true}) {
    sheet_mut().show_formulas = show_formulas;
    for (const char* look_in : {"formulas", "values"}) {
      SCOPED_TRACE(std::string(look_in) + (show_formulas ? " showing formulas" : ""));
      const JsonValue found = find({{"what", "*"}, {"all", true}, {"lookIn", look_in}});
      ASSERT_EQ(found["count"], 10);
      for (const JsonValue& r : found["results"]) {
        const CellRef c = *parse_cell_ref(r["cell"].get<std::string>());
        const Cell* cell = sheet().cell_at(c.row, c.col);
        const std::string expected = cell->formula && std::string_view(look_in) == "formulas"
                                         ? cell->input_text()
                                         : grid_cell_text(*window().workbook, sheet(), c.row, c.col);
        EXPECT_EQ(r["value"], expected) << r["cell"];
      }
    }
  }
  sheet_mut().show_formulas = false;
  EXPECT_EQ(find({{"what", "5 "}, {"wholeCell", true}})["cell"], "A5");
  EXPECT_EQ(find({{"what", "2023-03-15"}})["cell"], "A6");
  EXPECT_EQ(find({{"what", "12.5"}})["cell"], "B10");
}

TEST_F(FindTest, NextMatchOrderAndWrapAround) {
  put_text("B5", "hit");
  put_text("C2", "hit");
  select("B3");
  EXPECT_EQ(find({{"what", "hit"}}), (JsonValue{{"cell", "B5"}, {"sheet", 0}, {"value", "hit"}, {"count", 2}}));
  EXPECT_EQ(find({{"what", "hit"}})["cell"], "C2");  // wraps to the first by rows
  select("B3");
  EXPECT_EQ(find({{"what", "hit"}, {"byColumns", true}})["cell"], "B5");
  EXPECT_EQ(find({{"what", "hit"}, {"byColumns", true}})["cell"], "C2");
  EXPECT_EQ(find({{"what", "hit"}, {"byColumns", true}})["cell"], "B5");
  EXPECT_EQ(selection_text(), "B5");
  ASSERT_TRUE(state.last_find);
  EXPECT_EQ((*state.last_find)["byColumns"], true);

  window().workbook_mut().sheets.push_back(Shared<Sheet>::make("Two"));
  sheet_mut(1).set_cell(0, 0, Cell::from_value(Value::text_from_str("hit")));
  run("selection.set", {{"range", "Two!Z99"}});
  EXPECT_EQ(find({{"what", "hit"}, {"within", "workbook"}}),
            (JsonValue{{"cell", "C2"}, {"sheet", 0}, {"value", "hit"}, {"count", 3}}));
  EXPECT_EQ(window().workbook->active_sheet, 0u);

  select("A1");
  JsonValue list = find({{"what", "HIT"}, {"all", true}, {"within", "workbook"}});
  EXPECT_EQ(list["count"], 3);
  EXPECT_EQ(list["results"][2], (JsonValue{{"sheet", "Two"}, {"cell", "A1"}, {"value", "hit"}}));
  EXPECT_EQ(selection_text(), "A1");
  EXPECT_EQ(error_of("edit.find", {{"what", ""}}), "invalid parameters for `edit.find`: missing `what`");
}

TEST_F(FindTest, ReplaceReentersTypedText) {
  put_text("A1", "Concatenate Cats");
  put_text("A2", "CAT");
  EXPECT_EQ(run("edit.replace", {{"what", "cat"}, {"with", "dog"}, {"matchCase", true}})["replaced"], 1);
  EXPECT_EQ(input("A1"), "Condogenate Cats");
  EXPECT_EQ(input("A2"), "CAT");
  run("edit.undo");
  EXPECT_EQ(run("edit.replace", {{"what", "cat"}, {"with", "dog"}})["replaced"], 2);
  EXPECT_EQ(input("A1"), "Condogenate dogs");
  EXPECT_EQ(input("A2"), "dog");

  type("B1", "1");
  type("B2", "2");
  type("B3", "3");
  type("B4", "4");
  type("C1", "=SUM(B1:B3)");
  run("edit.replace", {{"what", "B3"}, {"with", "B4"}});
  EXPECT_EQ(input("C1"), "=SUM(B1:B4)");
  EXPECT_EQ(shown("C1"), "10");

  const StyleId money = style_with_number_format(window().workbook_mut().styles.mut(), kDefaultStyleId, "#,##0.00");
  sheet_mut().set_cell(0, 3, Cell::from_value(Value::number(1234.5), money));  // D1
  EXPECT_EQ(run("edit.replace", {{"what", "1,234"}, {"with", "x"}})["replaced"], 0);
  run("edit.replace", {{"what", "4.5"}, {"with", "4.75"}});
  EXPECT_EQ(sheet().value_at(0, 3).as_number(), 1234.75);

  put_text("E1", "001");
  run("edit.replace", {{"what", "1"}, {"with", "2"}, {"within", "sheet"}, {"wholeCell", false}, {"range", "E1"}});
  EXPECT_TRUE(sheet().value_at(0, 4).is_number());  // typed "002": a number
}

TEST_F(FindTest, ReplaceWholeCellsWildcardsAndRefusedFormulas) {
  const StyleId bold = style_with_bold(window().workbook_mut().styles.mut(), kDefaultStyleId);
  put_text("A1", "gone");
  put_text("A2", "gone", bold);
  run("edit.replace", {{"what", "gone"}, {"with", ""}, {"wholeCell", true}});
  EXPECT_EQ(sheet().cell_at(0, 0), nullptr);
  ASSERT_NE(sheet().cell_at(1, 0), nullptr);
  EXPECT_EQ(sheet().style_id_at(1, 0), bold);

  put_text("B1", "abc");
  EXPECT_EQ(run("edit.replace", {{"what", "a*"}, {"with", "x"}})["replaced"], 1);
  EXPECT_EQ(input("B1"), "abc");
  run("edit.replace", {{"what", "a*"}, {"with", "x"}, {"wholeCell", true}});
  EXPECT_EQ(input("B1"), "x");

  put_text("C1", "x+");
  EXPECT_EQ(run("edit.replace", {{"what", "x+"}, {"with", "=1+"}, {"wholeCell", true}})["replaced"], 1);
  EXPECT_EQ(input("C1"), "=1+");
  EXPECT_TRUE(sheet().value_at(0, 2).is_text());

  put_text("D1", "q");
  put_text("D2", "q");
  select("D2");
  EXPECT_EQ(run("edit.replace", {{"what", "q"}, {"with", "r"}, {"all", false}})["replaced"], 1);
  EXPECT_EQ(input("D1"), "q");
  EXPECT_EQ(input("D2"), "r");
  EXPECT_EQ(selection_text(), "D2");
  EXPECT_EQ(run("edit.replace", {{"what", "zzz"}})["replaced"], 0);
  EXPECT_EQ(error_of("edit.replace", {{"with", "x"}}), "invalid parameters for `edit.replace`: missing `what`");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The prepared matcher answers as the one-off rule for every combination.
TEST(CellTextMatcher, AgreesWithTheMatchingRule) {
  const char* const texts[] = {"", "abc", "ABC", "xAbCx", "Straße", "STRASSE", "a*c", "ab?", "İstanbul", "12.5", "ǅ"};
  const char* const whats[] = {"", "abc", "B", "a*c", "a?c", "~*", "strasse", "straße", "i̇", "2.", "ǆ", "*"};
  for (const char* text : texts) {
    for (const char* what : whats) {
      for (bool match_case : {false, true}) {
        for (bool whole : {false, true}) {
          SCOPED_TRACE(std::string(text) + " / " + what);
          EXPECT_EQ(CellTextMatcher(what, match_case, whole).matches(text),
                    cell_text_matches(text, what, match_case, whole));
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavix
