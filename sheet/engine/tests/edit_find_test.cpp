// Find and replace: the matching rule (case, whole cell, wildcards and the
// escape), searched texts (formulas, values, hidden formulas, formats),
// next-match order and wrap-around, list mode, and replacement through the
// cell-input parser as one undoable edit.
#include "sheet/engine/cmd/edit_find.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

class FindTest : public EditFixture {
 protected:
  // Stores the text as it is, past the input parser, so "001" stays a text instead of becoming a
  // number. The reference must be a valid cell, as the parse result is used unchecked.
  void put_text(std::string_view a1, std::string_view text, StyleId style = kDefaultStyleId) {
    auto c = parse_cell_ref(a1);
    sheet_mut().set_cell(c->row, c->col, Cell::from_value(Value::text_from_str(text), style));
  }
  JsonValue find(JsonValue params) { return run("edit.find", std::move(params)); }
};

TEST(CellTextMatches, CaseWholeCellAndWildcards) {
  using OneText = bool (*)(std::string_view, std::string_view, bool, bool);
  // The cast picks the overload taking four plain arguments over the one with a prepared matcher.
  // The columns are text, pattern, match case, whole cell and expected result. A final ~ without a
  // wildcard is an ordinary character, as in "50~". After a wildcard it differs by mode: for the
  // whole cell "a*~" matches "abc", while the partial results agree with the pattern "*a*~*",
  // where ~ escapes the closing star and a real * must follow the a. Ignoring case does not turn ß
  // into SS.
  expect_calls<std::string_view, std::string_view, bool, bool, bool>(static_cast<OneText>(cell_text_matches), {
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
  });
}

// The replacement goes in exactly as given, whatever the case of the text it replaces: "Cats"
// becomes "dogs". If lowering changes the text's length, positions in the lowered text no longer
// fit the original, which is why the last case leaves "CAT" alone.
TEST(CellTextMatches, CaselessRewrite) {
  EXPECT_EQ(replace_text_caseless("Concatenate Cats", "cat", "dog"), "Condogenate dogs");
  EXPECT_EQ(replace_text_caseless("no match", "cat", "dog"), "no match");
  // 'İ' lowers to a longer text: exact-case replacement instead.
  EXPECT_EQ(replace_text_caseless("İcat CAT", "cat", "dog"), "İdog CAT");
}

TEST_F(FindTest, SearchedTextsByMode) {
  type_cells({{"A1", "1"}, {"A2", "2"}, {"B1", "=SUM(A1:A2)"}});
  // Formulas are searched by default, so B1 is found by its formula text. Its result 3 is found
  // only when looking in values; the error two lines down shows that the default mode does not see
  // it.
  EXPECT_EQ(find({{"what", "SUM"}})["cell"], "B1");
  EXPECT_EQ(find({{"what", "3"}, {"lookIn", "values"}})["cell"], "B1");
  EXPECT_EQ(error_of("edit.find", {{"what", "3"}}), "We couldn't find what you were looking for: 3");
  const StyleId money = style_with_number_format(window().workbook_mut().styles.mut(), kDefaultStyleId, "#,##0.00");
  sheet_mut().set_cell(4, 0, Cell::from_value(Value::number(1234.5), money));  // A5 shows 1,234.50
  // A cell without a formula is searched as displayed, even in formulas mode: "1,234" is in
  // 1,234.50, while the stored 1234.5 is not.
  EXPECT_EQ(find({{"what", "1,234"}})["cell"], "A5");
  EXPECT_EQ(error_of("edit.find", {{"what", "1234.5"}}), "We couldn't find what you were looking for: 1234.5");

  // Hidden under protection: found by its value in both modes, never by its text.
  Style hidden = window().workbook->styles->get(kDefaultStyleId);
  hidden.protection.hidden = true;
  const StyleId hidden_id = window().workbook_mut().styles.mut().intern(hidden);
  sheet_mut().set_style_at(0, 1, hidden_id);
  // The hidden flag takes effect only on a protected sheet, so both the style and the protection
  // are needed here.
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
  type_cells({{"A1", "1"}, {"A2", "=A1*2"}, {"A3", "true"}, {"A4", "=1/0"}});
  // The cells are set directly because typing would not give these pairs of value and format, such
  // as a number under the text format.
  sheet_mut().set_cell(4, 0, Cell::from_value(Value::number(5), fill));
  sheet_mut().set_cell(5, 0, Cell::from_value(Value::number(45000), date));
  sheet_mut().set_cell(6, 0, Cell::from_value(Value::number(7), text));
  sheet_mut().set_cell(7, 0, Cell::from_value(Value(), date));  // style only
  sheet_mut().set_cell(8, 0, Cell::from_value(Value::text_from_str("Grüße"), kDefaultStyleId));
  // A style-only cell under a spilled value shows that value.
  sheet_mut().set_cell(9, 1, Cell::from_value(Value(), text));
  // B10 itself holds no value, just a style. The search walks the stored cells, so this style-only
  // cell is what leads it to the spilled 12.5.
  sheet_mut().spills.put(CellRef{9, 1}, Value::number(12.5));
  for (const bool show_formulas : {false, true}) {
    sheet_mut().show_formulas = show_formulas;
    for (const char* look_in : {"formulas", "values"}) {
      SCOPED_TRACE(std::string(look_in) + (show_formulas ? " showing formulas" : ""));
      // "*" also matches an empty text, so A8, which shows nothing, is listed too: nine cells in
      // column A and B10 make ten.
      const JsonValue found = find({{"what", "*"}, {"all", true}, {"lookIn", look_in}});
      ASSERT_EQ(found["count"], 10);
      for (const JsonValue& r : found["results"]) {
        const CellRef c = *parse_cell_ref(r["cell"].get<std::string>());
        const CellPtr cell = sheet().cell_at(c.row, c.col);
        // The formula text is expected just for formula cells in formulas mode; otherwise the
        // listed text must equal the grid's own, also while the sheet shows formulas. The cell can
        // be used without a null check because results come from stored cells.
        const std::string expected = cell->formula && std::string_view(look_in) == "formulas"
                                         ? cell->input_text()
                                         : grid_cell_text(*window().workbook, sheet(), c.row, c.col);
        EXPECT_EQ(r["value"], expected) << r["cell"];
      }
    }
  }
  sheet_mut().show_formulas = false;
  // The fill format turns 5 into "5 " with a trailing space, so a whole-cell search has to include
  // that space.
  EXPECT_EQ(find({{"what", "5 "}, {"wholeCell", true}})["cell"], "A5");
  EXPECT_EQ(find({{"what", "2023-03-15"}})["cell"], "A6");
  EXPECT_EQ(find({{"what", "12.5"}})["cell"], "B10");
}

TEST_F(FindTest, NextMatchOrderAndWrapAround) {
  put_text("B5", "hit");
  put_text("C2", "hit");
  // By rows the order is C2, B5; by columns it is B5, C2. From B3 both directions reach B5 first,
  // but the next step wraps around by rows and simply moves on by columns. Each find moves the
  // selection, so the following call continues from the cell just found.
  select("B3");
  EXPECT_EQ(find({{"what", "hit"}}), (JsonValue{{"cell", "B5"}, {"sheet", 0}, {"value", "hit"}, {"count", 2}}));
  EXPECT_EQ(find({{"what", "hit"}})["cell"], "C2");  // wraps to the first by rows
  select("B3");
  EXPECT_EQ(find({{"what", "hit"}, {"byColumns", true}})["cell"], "B5");
  EXPECT_EQ(find({{"what", "hit"}, {"byColumns", true}})["cell"], "C2");
  EXPECT_EQ(find({{"what", "hit"}, {"byColumns", true}})["cell"], "B5");
  EXPECT_EQ(selection_text(), "B5");
  ASSERT_TRUE(state.last_find);
  // The parameters of the last search are kept in the state, including its direction.
  EXPECT_EQ((*state.last_find)["byColumns"], true);

  window().workbook_mut().sheets.push_back(Shared<Sheet>::make("Two"));
  sheet_mut(1).set_cell(0, 0, Cell::from_value(Value::text_from_str("hit")));
  // Z99 lies after the last match of the last sheet, so the workbook search wraps to the first
  // sheet's first match and makes that sheet active again.
  run("selection.set", {{"range", "Two!Z99"}});
  EXPECT_EQ(find({{"what", "hit"}, {"within", "workbook"}}),
            (JsonValue{{"cell", "C2"}, {"sheet", 0}, {"value", "hit"}, {"count", 3}}));
  EXPECT_EQ(window().workbook->active_sheet, 0u);

  select("A1");
  JsonValue list = find({{"what", "HIT"}, {"all", true}, {"within", "workbook"}});
  EXPECT_EQ(list["count"], 3);
  // The list follows sheet order and gives the sheet's name, where a single find gives its index.
  // Listing leaves the selection alone.
  EXPECT_EQ(list["results"][2], (JsonValue{{"sheet", "Two"}, {"cell", "A1"}, {"value", "hit"}}));
  EXPECT_EQ(selection_text(), "A1");
  EXPECT_EQ(error_of("edit.find", {{"what", ""}}), "invalid parameters for `edit.find`: missing `what`");
}

TEST_F(FindTest, ReplaceReentersTypedText) {
  put_text("A1", "Concatenate Cats");
  put_text("A2", "CAT");
  // The count is of cells, not occurrences: the search without case below reports 2 although it
  // rewrites three places.
  EXPECT_EQ(run("edit.replace", {{"what", "cat"}, {"with", "dog"}, {"matchCase", true}})["replaced"], 1);
  EXPECT_EQ(input("A1"), "Condogenate Cats");
  EXPECT_EQ(input("A2"), "CAT");
  run("edit.undo");
  EXPECT_EQ(run("edit.replace", {{"what", "cat"}, {"with", "dog"}})["replaced"], 2);
  EXPECT_EQ(input("A1"), "Condogenate dogs");
  EXPECT_EQ(input("A2"), "dog");

  type_cells({{"B1", "1"}, {"B2", "2"}, {"B3", "3"}, {"B4", "4"}, {"C1", "=SUM(B1:B3)"}});
  // The formula's text is edited and entered again, so the sum takes in B4 and gives 1 + 2 + 3 + 4
  // = 10.
  run("edit.replace", {{"what", "B3"}, {"with", "B4"}});
  EXPECT_EQ(input("C1"), "=SUM(B1:B4)");
  EXPECT_EQ(shown("C1"), "10");

  const StyleId money = style_with_number_format(window().workbook_mut().styles.mut(), kDefaultStyleId, "#,##0.00");
  sheet_mut().set_cell(0, 3, Cell::from_value(Value::number(1234.5), money));  // D1
  // Replacing works on the text as typed, not as displayed: "1,234" is not in "1234.5", although a
  // find would match this cell. "4.5" is, and the result "1234.75" is entered as a number again.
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
  // An empty replacement clears the cell: the plain A1 loses its record, while A2 keeps one for
  // its bold style.
  run("edit.replace", {{"what", "gone"}, {"with", ""}, {"wholeCell", true}});
  EXPECT_EQ(sheet().cell_at(0, 0), nullptr);
  ASSERT_NE(sheet().cell_at(1, 0), nullptr);
  EXPECT_EQ(sheet().style_id_at(1, 0), bold);

  put_text("B1", "abc");
  // The wildcard pattern matches, so the cell counts as replaced, but inside a longer text the
  // pattern is substituted literally and "abc" holds no "a*". With whole cells the full content is
  // exchanged instead.
  EXPECT_EQ(run("edit.replace", {{"what", "a*"}, {"with", "x"}})["replaced"], 1);
  EXPECT_EQ(input("B1"), "abc");
  run("edit.replace", {{"what", "a*"}, {"with", "x"}, {"wholeCell", true}});
  EXPECT_EQ(input("B1"), "x");

  put_text("C1", "x+");
  // "=1+" is not a valid formula, so it is stored as text and still counts as a replacement.
  EXPECT_EQ(run("edit.replace", {{"what", "x+"}, {"with", "=1+"}, {"wholeCell", true}})["replaced"], 1);
  EXPECT_EQ(input("C1"), "=1+");
  EXPECT_TRUE(sheet().value_at(0, 2).is_text());

  put_text("D1", "q");
  put_text("D2", "q");
  select("D2");
  // With "all" off the active cell is taken first if it matches, so D2 changes while the earlier
  // D1 does not, and the selection stays.
  EXPECT_EQ(run("edit.replace", {{"what", "q"}, {"with", "r"}, {"all", false}})["replaced"], 1);
  EXPECT_EQ(input("D1"), "q");
  EXPECT_EQ(input("D2"), "r");
  EXPECT_EQ(selection_text(), "D2");
  // Finding nothing gives a count of 0 here, where edit.find returns an error. A missing "with" is
  // accepted, a missing "what" is not.
  EXPECT_EQ(run("edit.replace", {{"what", "zzz"}})["replaced"], 0);
  EXPECT_EQ(error_of("edit.replace", {{"with", "x"}}), "invalid parameters for `edit.replace`: missing `what`");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The prepared matcher answers as the one-off rule for every combination.
TEST(CellTextMatcher, AgreesWithTheMatchingRule) {
  // The 11 texts, 12 patterns and two flags make 528 comparisons. Among them are letters that are
  // awkward to lower: İ becomes the two characters i̇, and ǅ is a title-case letter whose lower
  // form is ǆ.
  const char* const texts[] = {"", "abc", "ABC", "xAbCx", "Straße", "STRASSE", "a*c", "ab?", "İstanbul", "12.5", "ǅ"};
  const char* const whats[] = {"", "abc", "B", "a*c", "a?c", "~*", "strasse", "straße", "i̇", "2.", "ǆ", "*"};
  for (const char* text : texts) {
    for (const char* what : whats) {
      for (bool match_case : {false, true}) {
        for (bool whole : {false, true}) {
          SCOPED_TRACE(std::string(text) + " / " + what);
          EXPECT_EQ(cell_text_matches(text, CellTextMatcher(what, match_case, whole)),
                    cell_text_matches(text, what, match_case, whole));
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Find on a mixed workbook, checked against the rule written out plainly:
// every stored cell's searched text, matched one by one, the matches of
// each sheet sorted for a column search, the list built from initializer
// lists, the next match taken from the whole list.
class FindAgainstPlainRule : public FindTest {
 protected:
  // Keeps the position as numbers, since sorting and finding the next match compare rows and
  // columns, not the A1 text.
  struct Match {
    std::size_t sheet;
    uint32_t row, col;
    std::string text;
  };

  void SetUp() override {
    FindTest::SetUp();
    StyleTable& styles = window().workbook_mut().styles.mut();
    const StyleId money = style_with_number_format(styles, kDefaultStyleId, "#,##0.00");
    const StyleId date = style_with_number_format(styles, kDefaultStyleId, "yyyy-mm-dd");
    Style hidden = styles.get(kDefaultStyleId);
    hidden.protection.hidden = true;
    const StyleId hidden_id = styles.intern(hidden);
    // A long name: every listed result carries a copy of it.
    window().workbook_mut().sheets.push_back(Shared<Sheet>::make("QuarterlyResults2026"));
    window().workbook_mut().sheets.push_back(Shared<Sheet>::make("Empty"));
    // The first two sheets are filled; "Empty" stays bare, so a search can also start on a sheet
    // without matches.
    for (std::size_t si : {std::size_t(0), std::size_t(1)}) {
      const uint32_t rows = si == 0 ? 30 : 9;
      const uint32_t cols = si == 0 ? 12 : 5;
      // type() names no sheet, so the one being filled must be active before the formulas are
      // entered.
      run("selection.set", {{"range", si == 0 ? "Sheet1!A1" : "QuarterlyResults2026!A1"}});
      for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
          const std::string a1 = CellRef{r, c}.to_a1();
          // Going down a column, r * 7 takes nine different remainders in nine rows, so even the
          // 9-row sheet meets each case once per column. Row 0 of the first sheet goes 0, 3, 6 and
          // repeats: a number, a visible formula and a hidden one.
          switch ((r * 7 + c * 3 + si) % 9) {
            case 0: sheet_mut(si).set_cell(r, c, Cell::from_value(Value::number(r * 10.0 + c))); break;
            case 1: sheet_mut(si).set_cell(r, c, Cell::from_value(Value::number(1234.5 + r), money)); break;
            case 2: sheet_mut(si).set_cell(r, c, Cell::from_value(Value::text_from_str(r % 2 ? "Alpha 7" : "aLPHA straße"))); break;
            case 3: type(a1, "=ROW()*" + std::to_string(c + 2)); break;
            case 4: sheet_mut(si).set_cell(r, c, Cell::from_value(Value::text_from_str("a*b?c~" + std::to_string(r)))); break;
            case 5: sheet_mut(si).set_cell(r, c, Cell::from_value(Value(), date)); break;
            case 6:
              type(a1, "=SUM(" + std::to_string(r) + ",7)");
              sheet_mut(si).set_style_at(r, c, hidden_id);
              break;
            case 7: sheet_mut(si).set_cell(r, c, Cell::from_value(Value::boolean(r % 2 == 0))); break;
            default:
              // Texts longer than a string holds in place, between gaps.
              if (r % 3 == 0) sheet_mut(si).set_cell(r, c, Cell::from_value(Value::text_from_str("Total of the year " + std::to_string(r * 7))));
              break;
          }
        }
      }
    }
    // Set after the formulas have been typed. On the second sheet the same hidden style has no
    // effect, so its formulas are still searched by their text.
    sheet_mut(0).protection = SheetProtection{};  // hides the hidden formulas of the first sheet only
    run("selection.set", {{"range", "Sheet1!A1"}});
  }

  // Without "workbook" this reads the active sheet, so the caller must have the right one active
  // before asking.
  std::vector<Match> plain_matches(const JsonValue& p) {
    const Workbook& book = *window().workbook;
    const bool values = p.value("lookIn", "") == "values";
    const bool by_columns = p.value("byColumns", false);
    const bool workbook = p.value("within", "") == "workbook";
    std::vector<Match> out;
    for (std::size_t si = 0; si < book.sheets.size(); ++si) {
      if (!workbook && si != book.active_sheet) continue;
      const Sheet& s = *book.sheet(si);
      std::vector<Match> found;
      for (CellEntry e : s.cells.iter_range(RangeRef::whole_sheet())) {
        // The text is the formula as typed if the cell has one, values were not asked for and
        // protection does not hide it; otherwise it is what the grid shows.
        const std::string text = e.cell.formula && !values && !is_formula_hidden(book, s, e.row, e.col)
                                     ? e.cell.input_text()
                                     : grid_cell_text(book, s, e.row, e.col);
        if (cell_text_matches(text, p["what"].get<std::string>(), p.value("matchCase", false),
                              p.value("wholeCell", false))) {
          found.push_back({si, e.row, e.col, text});
        }
      }
      // Matches of a row search stay in the order of iteration, so this relies on iter_range going
      // row by row. Sorting before the append keeps the sheets in order.
      if (by_columns) {
        std::sort(found.begin(), found.end(), [](const Match& a, const Match& b) {
          return std::pair(a.col, a.row) < std::pair(b.col, b.row);
        });
      }
      out.insert(out.end(), found.begin(), found.end());
    }
    return out;
  }

  JsonValue plain_list(const std::vector<Match>& matches) {
    JsonValue results = JsonValue::array();
    for (const Match& m : matches) {
      results.push_back(JsonValue{{"sheet", window().workbook->sheet(m.sheet)->name},
                                  {"cell", CellRef{m.row, m.col}.to_a1()},
                                  {"value", m.text}});
    }
    return JsonValue{{"count", matches.size()}, {"results", results}};
  }

  // Needs at least one match, because front() is the answer when none lies further on. The list is
  // in search order, so the first match strictly after the position is the next one; a match at
  // the position itself comes up again only by wrapping around. The result refers into `matches`,
  // which must outlive it.
  const Match& plain_next(const std::vector<Match>& matches, std::size_t sheet, CellRef at, bool by_columns) {
    for (const Match& m : matches) {
      // On different sheets just the sheet numbers count; row and column are compared within the
      // same sheet, column first for a column search.
      if (m.sheet != sheet ? m.sheet > sheet
                           : by_columns ? std::pair(m.col, m.row) > std::pair(at.col, at.row)
                                        : std::pair(m.row, m.col) > std::pair(at.row, at.col)) {
        return m;
      }
    }
    return matches.front();
  }
};

TEST_F(FindAgainstPlainRule, ListAndNextModeAgreeWithTheRule) {
  const JsonValue searches[] = {
      {{"what", "7"}},
      {{"what", "a"}},
      {{"what", "A"}, {"matchCase", true}},
      {{"what", "alpha 7"}, {"wholeCell", true}},
      {{"what", "*"}},
      {{"what", "a?p*"}},
      {{"what", "~*"}},
      {{"what", "2"}, {"lookIn", "values"}},
      {{"what", "SUM"}},
      {{"what", "1,2"}},
      {{"what", "STRASSE"}},
      {{"what", "straße"}},
      {{"what", "true"}, {"wholeCell", true}},
      {{"what", "YEAR 2"}},
      {{"what", "no such text"}},
  };
  // Counts the matches compared, so that a table finding next to nothing cannot pass unnoticed.
  std::size_t listed = 0;
  for (const JsonValue& search : searches) {
    for (const bool by_columns : {false, true}) {
      for (const char* within : {"sheet", "workbook"}) {
        JsonValue p = search;
        p["byColumns"] = by_columns;
        p["within"] = within;
        SCOPED_TRACE(p.dump());
        // The finds of the previous round may have left another sheet active, and both
        // plain_matches and a sheet search use the active one.
        run("selection.set", {{"range", "Sheet1!A1"}});
        const std::vector<Match> matches = plain_matches(p);
        p["all"] = true;
        // A search without matches must be an error, and next mode is skipped because plain_next
        // needs a match to return.
        if (matches.empty()) {
          EXPECT_EQ(error_of("edit.find", p), "We couldn't find what you were looking for: " + p["what"].get<std::string>());
          continue;
        }
        // Comparing the dumped text is stricter than comparing values: 3 and 3.0 would be equal as
        // numbers but differ here.
        EXPECT_EQ(run("edit.find", p).dump(), plain_list(matches).dump());
        listed += matches.size();

        // Next mode from every third match and from cells before, between
        // and after them on each searched sheet.
        p["all"] = false;
        // (29, 11) and (8, 4) are the last cells of the two filled blocks and (99, 99) lies beyond
        // them, so these starts lead to the wrap-around or the next sheet. Starting on the empty
        // third sheet always wraps to the first match.
        std::vector<std::pair<std::size_t, CellRef>> starts = {
            {0, {0, 0}}, {0, {5, 6}}, {0, {29, 11}}, {0, {99, 99}}, {1, {0, 0}}, {1, {4, 2}}, {1, {8, 4}}, {2, {0, 0}}};
        // Starting on a match checks that the search moves past it.
        for (std::size_t i = 0; i < matches.size(); i += 3) starts.push_back({matches[i].sheet, {matches[i].row, matches[i].col}});
        for (const auto& [sheet, at] : starts) {
          if (sheet != 0 && std::string_view(within) == "sheet") continue;  // the matches are those of the first sheet
          // Each find moves the sheet and the selection, so both are set again for every start,
          // the sheet first.
          window().activate_sheet(sheet);
          window().set_selection({RangeRef::single(at)}, at, at);
          const Match& want = plain_next(matches, sheet, at, by_columns);
          const JsonValue got = run("edit.find", p);
          EXPECT_EQ(got.dump(), (JsonValue{{"cell", CellRef{want.row, want.col}.to_a1()},
                                           {"sheet", want.sheet},
                                           {"value", want.text},
                                           {"count", matches.size()}})
                                    .dump())
              << "from " << sheet << "!" << at.to_a1();
          // The find must also go to its match, not just report it: the sheet becomes active and
          // the cell is selected.
          EXPECT_EQ(window().workbook->active_sheet, want.sheet);
          EXPECT_EQ(window().active_cell, (CellRef{want.row, want.col}));
        }
      }
    }
  }
  EXPECT_GT(listed, 1000u);  // the table reaches every kind of cell many times over
}

}  // namespace
}  // namespace tavix
