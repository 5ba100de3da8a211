// Cell entry: the cell-input parser (text, value or formula; closing
// parentheses; argument counts; automatic formats; wrap text) and the
// commands `cell.set`, `range.setValues` and `edit.beginEdit`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/core/input.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/tests/workbook_fixture.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"
#include "sheet/functions/registry.h"
#include "sheet/engine/tests/expect_each.h"

namespace tavix {
namespace {

// Tests cell entry in two layers. `parse_cell_entry` turns typed text and a target position into a
// `ParsedEntry` without storing it; since the outcome depends on the style already at the target,
// `ParserTest` often prepares styles before it parses. `CellEntryTest` then runs the commands on a
// two-sheet state and checks the cells, results, command log and undo steps they leave. Between
// the two, a small test covers how JSON values become the text that is typed.
class ParserTest : public WorkbookFixture {
protected:
  std::string_view code_of(StyleId id) { return wb.styles->get(id).num_fmt.view(); }
  // A refusal is recorded as a test failure and an empty entry is returned, so the caller's
  // remaining checks still run without reading a missing result.
  ParsedEntry parse(std::string_view text, uint32_t row = 0, uint32_t col = 0) {
    auto r = parse_cell_entry(text, 0, row, col, wb);
    EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error());
    return r ? std::move(*r) : ParsedEntry{};
  }
  // If the text is unexpectedly accepted, the empty string returned also makes the caller's
  // comparison with the expected message fail.
  std::string error_of(std::string_view text) {
    auto r = parse_cell_entry(text, 0, 0, 0, wb);
    EXPECT_FALSE(r.has_value()) << text;
    return r ? std::string() : r.error();
  }
};

TEST_F(ParserTest, TextValueOrFormula) {
  struct Case {
    std::string_view typed;
    ValueKind kind;             // of the stored value (Empty for a formula)
    std::string_view formula;   // the stored formula text, "" for none
  };
  // A leading sign starts a formula when a letter or "(" follows directly: "-A1" does, while "-
  // A1" has a space and stays text. The sign is part of the stored formula; a leading "=" is not.
  // Missing closing parentheses are added, up to eight. An unknown function name is still accepted
  // as a formula.
  const Case cases[] = {
      {"5", ValueKind::Number, ""},
      {"-5", ValueKind::Number, ""},
      {"+5", ValueKind::Number, ""},
      {"-A1", ValueKind::Empty, "-A1"},
      {"+SUM(A1:A2)", ValueKind::Empty, "+SUM(A1:A2)"},
      {"-(1+2)", ValueKind::Empty, "-(1+2)"},
      {"-\xC3\xA9", ValueKind::Text, ""},  // "-é": the second character is no ASCII letter
      {"-", ValueKind::Text, ""},
      {"- A1", ValueKind::Text, ""},
      {"=1+2", ValueKind::Empty, "1+2"},
      {"=SUM(A1:A3", ValueKind::Empty, "SUM(A1:A3)"},
      {"=((((((((1", ValueKind::Empty, "((((((((1))))))))"},  // eight closed
      {"=NOSUCHFUNC(1)", ValueKind::Empty, "NOSUCHFUNC(1)"},
      {"'=1", ValueKind::Text, ""},
      {"true", ValueKind::Bool, ""},
      {"#N/A", ValueKind::Error, ""},
      {"hello", ValueKind::Text, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ParsedEntry e = parse(c.typed);
    EXPECT_FALSE(e.remove);
    // The parser does not calculate, so a formula entry carries an Empty value until a
    // recalculation fills it in.
    EXPECT_EQ(e.cell.value.kind(), c.kind);
    if (c.formula.empty()) {
      EXPECT_FALSE(e.cell.formula);
    } else {
      ASSERT_TRUE(e.cell.formula);
      EXPECT_EQ(e.cell.formula->text, c.formula);
      // The entry brings its parsed tree along with the text, so the tree must already be there.
      EXPECT_NE(e.cell.formula->cached_tree(), nullptr);
    }
  }
}

TEST_F(ParserTest, FormulaErrors) {
  // Below, `rfind(prefix, 0)` can match at position 0 alone, so a result of 0 means that the error
  // starts with this text.
  const std::string prefix = "There's a problem with this formula: ";
  EXPECT_EQ(error_of("=((((((((((1").rfind(prefix, 0), 0u);  // ten open: eight are not enough
  EXPECT_EQ(error_of("=1+").rfind(prefix, 0), 0u);

  // The signature is read from the registry so that the expected message follows the function's
  // own record and is not spelled out here.
  const FunctionSpec* abs = FunctionRegistry::global().lookup("ABS");
  ASSERT_NE(abs, nullptr);
  EXPECT_EQ(error_of("=ABS()"), "ABS has too few arguments. Use " + std::string(abs->signature));
  // The call is typed in small letters and sits inside an addition; the message still names ABS in
  // capitals.
  EXPECT_EQ(error_of("=1+abs(1,2)"), "ABS has too many arguments. Use " + std::string(abs->signature));
  // Only the first offending call in walk order (parent before children).
  EXPECT_EQ(error_of("=ABS(ROUND(1),2)").rfind("ABS has too many", 0), 0u);

  const FunctionSpec* sum = FunctionRegistry::global().lookup("SUM");
  std::string many = "=SUM(1";
  // The text starts with one argument and the loop adds 255, which makes 256.
  for (int i = 1; i < 256; ++i) many += ",1";
  many += ")";
  const std::string error = error_of(many);
  // Either refusal will do: the formula parser may reject so long a list before the argument count
  // is checked.
  EXPECT_TRUE(error == "SUM has too many arguments. Use " + std::string(sum->signature) ||
              error.rfind(prefix, 0) == 0)
      << error;
}

TEST_F(ParserTest, EmptyInputRemovesOrKeepsTheStyle) {
  // Nothing is styled yet, so empty input can drop the cell altogether.
  EXPECT_TRUE(parse("").remove);
  const StyleId bold = wb.styles.mut().intern([] {
    Style s;
    s.font.bold = true;
    return s;
  }());
  sheet().set_style_at(0, 0, bold);
  // Row index 1 has a row style but no stored cell. Clearing there must still give an empty cell
  // that carries bold, just as for the styled cell in row 0.
  sheet().rows[1].style = bold;  // the style of row 2
  for (uint32_t row : {0u, 1u}) {
    SCOPED_TRACE(row);
    ParsedEntry e = parse("", row, 0);
    EXPECT_FALSE(e.remove);
    EXPECT_TRUE(e.cell.value.is_empty());
    EXPECT_EQ(e.cell.style, bold);
  }
}

TEST_F(ParserTest, TextFormatKeepsTheTypingVerbatim) {
  const StyleId at = style_with_code("@");
  sheet().set_style_at(0, 0, at);
  // Each of these would be changed or read differently under General: a formula, a quote prefix,
  // spaces around a number and a line feed. The style must stay the same too, so the line feed
  // does not turn wrap on here.
  for (std::string_view typed : {"=1+2", "'abc", " 5 ", "true\nx"}) {
    SCOPED_TRACE(typed);
    ParsedEntry e = parse(typed);
    ASSERT_TRUE(e.cell.value.is_text());
    EXPECT_EQ(e.cell.value.as_text(), typed);
    EXPECT_FALSE(e.cell.formula);
    EXPECT_EQ(e.cell.style, at);
  }
}

TEST_F(ParserTest, AutomaticFormatsOfFormulas) {
  const auto code = [&](std::string_view typed) { return code_of(parse(typed).cell.style); };
  // The function that the formula starts with decides here: DATE followed by +7 still gives a
  // date, while NOW after "1+" does not. DATEVALUE brings no format at all.
  expect_each(code, {
      {"=today()", "m/d/yyyy"},        {"=DATE(2024,1,1)+7", "m/d/yyyy"}, {"=EOMONTH(1,1)", "m/d/yyyy"},
      {"=NOW()", "m/d/yyyy h:mm"},     {"=TIME(1,2,3)", "h:mm AM/PM"},    {"=1+NOW()", "General"},
      {"=DATEVALUE(\"1/1/2020\")", "General"},
  });
  // An existing format other than General wins over the automatic one.
  sheet().set_style_at(0, 0, style_with_code("0.00"));
  EXPECT_EQ(code_of(parse("=TODAY()").cell.style), "0.00");
}

// A date moved by days shows as the date it is moved from; anything else
// over a date (two dates subtracted, a product) is a plain number.
TEST_F(ParserTest, DateMovedByDaysTakesTheDateFormat) {
  sheet().set_style_at(0, 1, style_with_code("d-mmm"));
  sheet().set_style_at(0, 2, style_with_code("0.00"));
  // Parsed at E5, away from B1 and C1, so the target's own style does not affect the outcome.
  const auto code = [&](std::string_view typed) { return code_of(parse(typed, 4, 4).cell.style); };
  // The shape must be one reference and one number. "30+B1" qualifies but "30-B1" does not, since
  // a number minus a date is no date. "B1+30+1" fails because its left side is itself a sum, and
  // C1 fails because 0.00 is not a date format.
  expect_each(code, {
      {"=B1+30", "d-mmm"}, {"=$B$1-7", "d-mmm"}, {"=30+B1", "d-mmm"}, {"=b1+1.5", "d-mmm"},
      {"=30-B1", "General"}, {"=B1-C1", "General"}, {"=B1*2", "General"}, {"=C1+30", "General"},
      {"=B1+30+1", "General"}, {"=Sheet2!B1+1", "General"},
  });
}

TEST_F(ParserTest, TypedFormsTakeTheirFormatOnGeneralCellsOnly) {
  const std::string_view typed = "50%";
  const CellInput input = parse_cell_input(typed, false);
  // An empty format would make the comparison below prove nothing about typed forms.
  ASSERT_FALSE(input.format.empty());
  ParsedEntry e = parse(typed);
  EXPECT_EQ(e.cell.value.as_number(), 0.5);
  EXPECT_EQ(code_of(e.cell.style), input.format);
  // Typing the same form again reuses the style record.
  EXPECT_EQ(parse(typed, 5, 5).cell.style, e.cell.style);

  sheet().set_style_at(0, 0, style_with_code("0.00"));
  EXPECT_EQ(code_of(parse(typed).cell.style), "0.00");
}

TEST_F(ParserTest, LineFeedTurnsWrapOn) {
  ParsedEntry e = parse("two\nlines");
  EXPECT_TRUE(wb.styles->get(e.cell.style).align.wrap);
  const std::size_t styles = wb.styles->size();
  // The wrapped cell is stored so that the next parse starts from a style with wrap already on; it
  // must reuse that style and not add another to the table.
  sheet().set_cell(0, 0, e.cell);
  EXPECT_EQ(parse("two\nlines").cell.style, e.cell.style);
  EXPECT_EQ(wb.styles->size(), styles);
  // A carriage return alone does not count as a line break. In the next check the line feed would
  // come from the formula's result, not from the typing, so it does not count either.
  EXPECT_FALSE(wb.styles->get(parse("cr\ronly", 3, 3).cell.style).align.wrap);
  EXPECT_FALSE(wb.styles->get(parse("=\"a\"&CHAR(10)", 4, 4).cell.style).align.wrap);
}

// Strings come out without quotes, so "=A1" can go on to be typed as a formula. Null becomes empty
// text, which clears a cell, and arrays and objects become compact JSON.
TEST(ValueToPlainText, EveryJsonKind) {
  struct Case {
    JsonValue value;
    std::string_view text;
  };
  const Case cases[] = {
      {JsonValue(), ""},           {JsonValue(true), "TRUE"},       {JsonValue(false), "FALSE"},
      {JsonValue(5), "5"},         {JsonValue(-2.5), "-2.5"},       {JsonValue("=A1"), "=A1"},
      {JsonValue::array({1, "a"}), "[1,\"a\"]"}, {JsonValue({{"k", 1}}), "{\"k\":1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(value_to_plain_text(c.value), c.text);
  }
}

// --- the commands

class CellEntryTest : public EditFixture {
protected:
  CellEntryTest() : EditFixture(2) {}

  // The error, after checking that the command changed nothing.
  std::string refused(std::string_view id, JsonValue params) {
    // A refused command must leave the same workbook object, no log entry and no undo step.
    // Comparing the address also catches a command that swaps in an equal copy.
    const Workbook* before = window().workbook.get();
    const std::size_t log = state.command_log.size();
    const std::size_t undo = window().undo.size();
    CommandResult r = execute_command(state, id, std::move(params));
    EXPECT_FALSE(r.has_value()) << id;
    EXPECT_EQ(window().workbook.get(), before);
    EXPECT_EQ(state.command_log.size(), log);
    EXPECT_EQ(window().undo.size(), undo);
    return r ? std::string() : r.error();
  }
  // Null means that nothing is stored at the position, which differs from a stored cell that is
  // empty but styled.
  CellPtr cell(uint32_t row, uint32_t col, std::size_t s = 0) { return sheet(s).cell_at(row, col); }
  void select(std::string_view a1) {
    const RangeRef r = *parse_range_ref(a1);
    window().set_selection({r}, r.start, r.start);
  }
  // Interned directly in the window's workbook and not through a command, so it adds no undo step.
  StyleId bold_style() {
    Style s;
    s.font.bold = true;
    return window().workbook_mut().styles.mut().intern(s);
  }
};

TEST_F(CellEntryTest, ForgottenParenthesisIsClosedAndComputed) {
  run("range.setValues", {{"range", "A1"}, {"values", {1, 2, 3}}});
  // The result gives the value as text after recalculation: 1+2+3 is "6".
  EXPECT_EQ(run("cell.set", {{"cell", "A4"}, {"input", "=SUM(A1:A3"}}),
            JsonValue({{"cell", "A4"}, {"value", "6"}}));
  ASSERT_TRUE(cell(3, 0)->formula);
  EXPECT_EQ(cell(3, 0)->formula->text, "SUM(A1:A3)");
  // The closed formula is live: with A1 at 10 the sum becomes 10+2+3 = 15.
  run("cell.set", {{"cell", "A1"}, {"input", "10"}});
  EXPECT_EQ(cell(3, 0)->value.as_number(), 15);
}

TEST_F(CellEntryTest, TargetAndInputParameters) {
  // Zero-based row 2, column 1 is B3, the target when a command names no cell.
  window().set_selection({RangeRef::single({2, 1})}, {2, 1}, {2, 1});
  EXPECT_EQ(run("cell.set", {{"value", 7}}), JsonValue({{"cell", "B3"}, {"value", "7"}}));
  // When both are given, `input` wins over `value`.
  EXPECT_EQ(run("cell.set", {{"cell", "C1"}, {"input", "x"}, {"value", 3}})["value"], "x");
  EXPECT_EQ(run("cell.set", {{"cell", "D1"}, {"value", true}})["value"], "TRUE");
  // An error as a result is not a refusal: the formula is stored, and on Sheet2 alone, so A1 of
  // the active sheet stays empty.
  EXPECT_EQ(run("cell.set", {{"cell", "A1"}, {"sheet", "Sheet2"}, {"input", "=1/0"}})["value"], "#DIV/0!");
  EXPECT_TRUE(cell(0, 0, 1)->formula);
  EXPECT_EQ(cell(0, 0), nullptr);
  // A null input clears the cell.
  run("cell.set", {{"cell", "C1"}, {"input", nullptr}});
  EXPECT_EQ(cell(0, 2), nullptr);
}

TEST_F(CellEntryTest, RefusalsChangeNothing) {
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  EXPECT_EQ(refused("cell.set", {{"cell", "A1"}}), "invalid parameters for `cell.set`: missing `input` (or `value`)");
  EXPECT_EQ(refused("cell.set", {{"cell", "A1"}, {"input", "=ABS()"}}).rfind("ABS has too few arguments", 0), 0u);
  EXPECT_EQ(refused("cell.set", {{"cell", "A1"}, {"input", "=((((((((((1"}})
                .rfind("There's a problem with this formula: ", 0),
            0u);
  EXPECT_FALSE(refused("cell.set", {{"cell", "A1:"}, {"input", "2"}}).empty());
  EXPECT_FALSE(refused("cell.set", {{"sheet", "Nope"}, {"input", "2"}}).empty());
  EXPECT_EQ(refused("range.setValues", {{"values", "1"}}),
            "invalid parameters for `range.setValues`: missing `values` (array of rows)");
  // The second element is the bad one. The checks after it show that "2" did not reach A1 and
  // nothing was written to A2.
  EXPECT_EQ(refused("range.setValues", {{"range", "A1"}, {"values", {"2", "=ABS()", "3"}}})
                .rfind("ABS has too few arguments", 0),
            0u);
  EXPECT_EQ(cell(0, 0)->value.as_number(), 1);
  EXPECT_EQ(cell(1, 0), nullptr);
}

TEST_F(CellEntryTest, TooManyRows) {
  JsonValue rows = JsonValue::array();
  // Makes one null row more than the limit, the smallest count that must be refused.
  rows.get_ref<JsonValue::array_t&>().resize(kMaxSetValuesRows + 1);
  EXPECT_EQ(refused("range.setValues", {{"values", rows}}), "invalid parameters for `range.setValues`: too many rows");
}

TEST_F(CellEntryTest, ProtectedLockedCellIsRefused) {
  const StyleId unlocked = [&] {
    Style s;
    s.protection.locked = false;
    return window().workbook_mut().styles.mut().intern(s);
  }();
  Sheet& s = *window().workbook_mut().sheet_mut(0);
  s.set_style_at(1, 0, unlocked);
  // A default `SheetProtection` is enough to protect the sheet. A1 keeps the default style and
  // counts as locked, while A2 was given the unlocked one.
  s.protection = SheetProtection{};
  window().saved_workbook = window().workbook;
  EXPECT_EQ(refused("cell.set", {{"cell", "A1"}, {"input", "1"}}),
            "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(run("cell.set", {{"cell", "A2"}, {"input", "1"}})["value"], "1");
}

TEST_F(CellEntryTest, ArrayFormulaOverTheSelection) {
  const StyleId bold = bold_style();
  run("range.setValues", {{"range", "B2"}, {"values", {{1, 2}, {3, 4}}}});
  // Fetched after the command has run, since an edit may put another workbook in the window and
  // leave an earlier reference behind.
  Sheet& s = *window().workbook_mut().sheet_mut(0);
  s.set_style_at(1, 2, bold);  // C2
  select("B2:C3");
  EXPECT_EQ(run("cell.set", {{"cell", "B2"}, {"input", "=1+1"}, {"array", true}})["cell"], "B2");
  ASSERT_TRUE(cell(1, 1)->formula);
  EXPECT_EQ(cell(1, 1)->formula->array, std::optional<RangeRef>(*parse_range_ref("B2:C3")));
  // These are the other three cells of B2:C3. None may hold a formula of its own, and C2 must
  // remain stored because its bold style has to survive.
  for (auto [row, col] : {std::pair{1u, 2u}, {2u, 1u}, {2u, 2u}}) {
    SCOPED_TRACE((CellRef{row, col}.to_a1()));
    const CellPtr c = cell(row, col);
    const bool styled = row == 1 && col == 2;
    if (styled) {
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->style, bold);
    }
    if (c) {
      EXPECT_FALSE(c->formula);
    }
  }
  // `array` counts only as a JSON boolean: "true" types a plain cell.
  run("cell.set", {{"cell", "E5"}, {"input", "=1"}, {"array", "true"}});
  EXPECT_FALSE(cell(4, 4)->formula->array);
}

TEST_F(CellEntryTest, ArrayWithAPlainValueOrElsewhere) {
  run("range.setValues", {{"range", "B2"}, {"values", {{1, 2}, {3, 4}}}});
  select("B2:C3");
  // With a plain value the array flag still covers the selection: 9 goes to B2, and the old
  // numbers in the other cells are cleared.
  run("cell.set", {{"cell", "B2"}, {"input", "9"}, {"array", true}});
  EXPECT_EQ(cell(1, 1)->value.as_number(), 9);
  EXPECT_FALSE(cell(1, 1)->formula);
  EXPECT_EQ(cell(1, 2), nullptr);
  EXPECT_EQ(cell(2, 2), nullptr);

  // On another sheet, or outside the selection, the range is the target.
  run("cell.set", {{"cell", "B2"}, {"sheet", 1}, {"input", "=2"}, {"array", true}});
  EXPECT_EQ(cell(1, 1, 1)->formula->array, std::optional<RangeRef>(RangeRef::single({1, 1})));
  run("cell.set", {{"cell", "F9"}, {"input", "=3"}, {"array", true}});
  EXPECT_EQ(cell(8, 5)->formula->array, std::optional<RangeRef>(RangeRef::single({8, 5})));
}

TEST_F(CellEntryTest, MultiCellArrayIsRefusedInATable) {
  Table t;
  t.name = "T";
  // The selection A1:C3 meets this table in the single cell C3, and that is enough to refuse the
  // array.
  t.range = *parse_range_ref("C3:D6");
  window().workbook_mut().sheet_mut(0)->tables.push_back(t);
  select("A1:C3");
  EXPECT_EQ(refused("cell.set", {{"cell", "A1"}, {"input", "=1"}, {"array", true}}),
            "Multi-cell array formulas aren't allowed in tables.");
}

TEST_F(CellEntryTest, SetValuesRowsAndElements) {
  EXPECT_EQ(run("range.setValues", {{"range", "A1"}, {"values", {1, 2, 3}}}), JsonValue({{"cells", 3}}));
  EXPECT_EQ(cell(2, 0)->value.as_number(), 3);
  // An empty row keeps its place: 3 lands in D3, row 2 is left alone, and the count is 2+0+1.
  EXPECT_EQ(run("range.setValues", {{"cell", "D1"}, {"values", {{1, 2}, JsonValue::array(), {3}}}}),
            JsonValue({{"cells", 3}}));
  EXPECT_NE(cell(0, 3), nullptr);
  EXPECT_NE(cell(0, 4), nullptr);
  EXPECT_EQ(cell(1, 3), nullptr);
  EXPECT_NE(cell(2, 3), nullptr);
  // Past the last column: skipped, not counted.
  EXPECT_EQ(run("range.setValues", {{"range", "XFC1"}, {"values", {{1, 2, 3}}}}), JsonValue({{"cells", 2}}));
  // Without range, the selection's first cell is the anchor.
  select("H8:J9");
  // The arrays are spelled out because a brace list of a string and one value would be read as an
  // object's key and value.
  run("range.setValues", {{"values", JsonValue::array({JsonValue::array({"=1+1", nullptr})})}});
  EXPECT_EQ(cell(7, 7)->value.as_number(), 2);
}

TEST_F(CellEntryTest, SetValuesBooleansBypassTheParser) {
  const StyleId at = style_with_number_format(window().workbook_mut().styles.mut(), kDefaultStyleId, "@");
  window().workbook_mut().sheet_mut(0)->set_style_at(0, 0, at);
  window().workbook_mut().sheet_mut(0)->set_style_at(0, 1, at);
  // A1 and B1 have the text format and C1 has not. The JSON boolean stays a boolean in A1 despite
  // the format, while the string "TRUE" becomes text in B1 and a boolean in C1.
  run("range.setValues", {{"range", "A1"}, {"values", {{true, "TRUE", "TRUE"}}}});
  EXPECT_TRUE(cell(0, 0)->value.is_bool());
  EXPECT_EQ(cell(0, 0)->style, at);
  EXPECT_TRUE(cell(0, 1)->value.is_text());
  EXPECT_TRUE(cell(0, 2)->value.is_bool());
}

TEST_F(CellEntryTest, BeginEditAsksTheInterface) {
  const Workbook* before = window().workbook.get();
  EXPECT_EQ(run("edit.beginEdit", JsonValue()), JsonValue());
  // The command only leaves a request for the interface to start editing. No text comes with it,
  // and the workbook and undo list stay as they were.
  ASSERT_EQ(state.ui_requests.size(), 1u);
  EXPECT_EQ(state.ui_requests[0].kind, UiRequest::Kind::StartEdit);
  EXPECT_FALSE(state.ui_requests[0].text);
  EXPECT_EQ(window().workbook.get(), before);
  EXPECT_TRUE(window().undo.empty());
}

}  // namespace
}  // namespace tavix
