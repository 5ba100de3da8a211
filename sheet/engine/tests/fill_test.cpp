// Fill commands, range.fill and AutoFill: series detection and continuation
// (trends, months, names, numbered texts, ordinals, quarters), copy cycles,
// modes, directions, limits.
#include "sheet/engine/cmd/fill.h"

#include <gtest/gtest.h>

#include "sheet/core/input.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {
namespace {

// Drives the fill commands through the command layer on a real window and compares the cells'
// input text, shown text, styles and shared formula shapes with worked results. Cells are typed or
// set directly, a command runs, and the sheet is read back from the window's workbook. The
// fixture's state carries over from one command to the next within a test, so later steps often
// build on cells that earlier ones left. Two plain tests call the series helpers without a window,
// and a second fixture covers edit.fillSeries, where step, stop and unit come as parameters
// instead of being detected from the source.
class FillTest : public EditFixture {
 protected:
  // The target includes the source cells, so filling two cells on to A6 is written as A1:A2 and
  // A1:A6. The part of the target that lies beyond the source gives the direction.
  void autofill(std::string_view source, std::string_view target, std::string_view mode = "series") {
    run("edit.autoFill", {{"source", source}, {"target", target}, {"mode", mode}});
  }
  // Rows and columns count from 0 here and `last` is included, while the commands take A1
  // addresses: column_texts(0, 2, 5) reads A3:A6. The texts come from top to bottom even after an
  // upward fill.
  std::vector<std::string> column_texts(uint32_t col, uint32_t first, uint32_t last) {
    std::vector<std::string> out;
    for (uint32_t r = first; r <= last; ++r) out.push_back(cell_display_text(*window().workbook, sheet(), r, col));
    return out;
  }
  // Stores the text straight into the cell without passing through typed input, so entries such as
  // "10" or "Jan" cannot turn into a number or a date first. The address must parse, because the
  // result is dereferenced unchecked.
  void put_text(std::string_view a1, std::string_view text) {
    auto c = parse_cell_ref(a1);
    sheet_mut().set_cell(c->row, c->col, Cell::from_value(Value::text_from_str(text)));
  }
};

TEST_F(FillTest, FillDownCopiesTheTopRowWithMovedFormulas) {
  // Each column of the top row is a different kind of source: A1 a constant, B1 a relative
  // formula, C1 empty. A2 and C3 hold old content that the fill has to replace.
  type_cells({{"A1", "3"}, {"B1", "=A1*2"}, {"A2", "x"}, {"C3", "old"}});
  run("edit.fillDown", {{"range", "A1:C5"}});
  for (uint32_t r = 2; r <= 5; ++r) {
    EXPECT_EQ(input("B" + std::to_string(r)), "=A" + std::to_string(r) + "*2");
    EXPECT_EQ(input("A" + std::to_string(r)), "3");
  }
  EXPECT_EQ(sheet().cell_at(2, 2), nullptr);  // the empty source cell clears below it
  // B5 became =A5*2 and A5 was filled with 3 by the same command, so the result 6 also shows that
  // the filled formulas are calculated.
  EXPECT_EQ(shown("B5"), "6");
  EXPECT_EQ(window().selection.front().to_a1(), "A1");  // the selection stays

  const WorkbookRef before = window().workbook;
  run("edit.fillDown", {{"range", "A1:C1"}});  // row 1 has nothing above
  EXPECT_EQ(input("B2"), "=A2*2");
  type("A7", "9");
  run("edit.fillDown", {{"range", "A8:B8"}});  // a single row takes in the row above
  EXPECT_EQ(input("A8"), "9");
  (void)before;
}

// Filled formulas share the relative form of their source; a reference
// moved off the sheet becomes #REF! in that cell alone, absolute parts and
// formulas that do not parse stay as they are.
TEST_F(FillTest, FilledFormulasShareOneShape) {
  // Row 3 is the source of both fills below: fillDown takes the top row of B3:D6, and fillUp takes
  // the bottom row of B1:D3. Going up two rows turns A2 into row 0, hence #REF! in B1, while
  // SUM(A$1:A3) shrinks to SUM(A$1:A1).
  type("B3", "=A2+$A$1+SUM(A$1:A3)");
  type("C3", "=A1");
  // A formula that does not parse (as a file may hold one) is kept as it is.
  sheet_mut().set_cell(2, 3, Cell::from_formula(Formula::from_text("SUM(")));
  run("edit.fillDown", {{"range", "B3:D6"}});
  run("edit.fillUp", {{"range", "B1:D3"}});
  const struct {
    const char* cell;
    const char* input;
  } cases[] = {
      {"B6", "=A5+$A$1+SUM(A$1:A6)"}, {"B4", "=A3+$A$1+SUM(A$1:A4)"}, {"B2", "=A1+$A$1+SUM(A$1:A2)"},
      {"B1", "=#REF!+$A$1+SUM(A$1:A1)"}, {"C6", "=A4"}, {"C2", "=#REF!"}, {"D5", "=SUM("},
  };
  for (const auto& c : cases) EXPECT_EQ(input(c.cell), c.input) << c.cell;
  // Returns the address of the shared tree, so the checks below compare identity and not equal
  // text. Indexes count from 0: (3, 1) is B4 and (5, 1) is B6. The cell must exist and hold a
  // formula.
  const auto shape_at = [&](uint32_t row, uint32_t col) { return shared_shape_of(*sheet().cell_at(row, col)->formula); };
  // Without this check two cells that share nothing would both give null and pass the equality
  // below.
  ASSERT_NE(shape_at(3, 1), nullptr);
  EXPECT_EQ(shape_at(3, 1), shape_at(5, 1));
  EXPECT_EQ(shape_at(3, 2), shape_at(4, 2));
  EXPECT_NE(shape_at(3, 1), shape_at(3, 2));
  EXPECT_EQ(shown("C6"), "0");
  type("A4", "5");
  EXPECT_EQ(shown("C6"), "5");
  // B5 reads =A4+$A$1+SUM(A$1:A5). With 5 in A4 and A1 empty that is 5 + 0 + 5 = 10, so a shared
  // shape is still evaluated from each cell's own position.
  EXPECT_EQ(shown("B5"), "10");
}

// Whatever form a formula has, a filled cell reads as the source moved:
// forms printed straight from the shared shape and forms that are moved as
// a tree (whole rows or columns, trims, 3-D prefixes) alike.
TEST_F(FillTest, FilledFormulasOfEveryFormReadAsMoved) {
  // From B2 to C4 a formula moves two rows down and one column right, so A1 becomes B3, A:A
  // becomes B:B and 2:2 becomes 4:4. Text literals stay as written. XFD is the last column and
  // 1048576 the last row, so in the final case each reference leaves the sheet in one direction.
  const struct {
    const char* source;  // typed in B2
    const char* filled;  // read in C4
  } cases[] = {
      {"=A1+1", "=B3+1"},
      {"=$A$1+A1:B2*2", "=$A$1+B3:C4*2"},
      {"=SUM(A:A)+B$1", "=SUM(B:B)+C$1"},
      {"=SUM(2:2)", "=SUM(4:4)"},
      {"=SUM(A1.:.A3)", "=SUM(B3.:.B5)"},
      {"=Sheet1:Sheet2!A1", "=Sheet1:Sheet2!B3"},
      {"=IF(A1>0,\"A1\",A1&\"x\")", "=IF(B3>0,\"A1\",B3&\"x\")"},
      {"=XFD1+A1048576", "=#REF!+#REF!"},
  };
  for (const auto& c : cases) {
    type("B2", c.source);
    run("edit.fillDown", {{"range", "B2:B4"}});
    // The second fill copies column B, already filled down, into column C. C4 therefore carries
    // both moves, and the formula has been moved twice by the time it is read.
    run("edit.fillRight", {{"range", "B2:C4"}});
    EXPECT_EQ(input("C4"), c.filled) << c.source;
  }
}

// range.fill gives every cell the typed formula's shape, anchored at it.
TEST_F(FillTest, RangeFillSharesOneShape) {
  // No range is passed to the command below, so the selection is filled and its active cell C3 is
  // the anchor of the relative references.
  select("C3:E5", "C3");
  run("range.fill", {{"input", "=A1*2+$B$1"}});
  // The reference shape is taken from D3 and not from C3, since the active cell is left out of the
  // sharing.
  const FormulaTree* shape = shared_shape_of(*sheet().cell_at(2, 3)->formula);
  ASSERT_NE(shape, nullptr);
  for (uint32_t row = 2; row <= 4; ++row) {
    for (uint32_t col = 2; col <= 4; ++col) {
      if (row == 2 && col == 2) continue;  // the active cell keeps the typed record
      EXPECT_EQ(shared_shape_of(*sheet().cell_at(row, col)->formula), shape) << row << "," << col;
    }
  }
  EXPECT_EQ(input("E5"), "=C3*2+$B$1");
  // Typing over C3 replaces the anchor's own formula. E5 still reads =C3*2+$B$1 and gives 4*2 + 0
  // = 8, so the other cells do not depend on the anchor keeping its formula.
  type("C3", "4");
  EXPECT_EQ(shown("E5"), "8");
}

TEST_F(FillTest, OtherDirections) {
  // Each cell gets its own address as plain text, which makes it visible which row a filled value
  // came from.
  for (const char* c : {"A1", "A2", "A3", "A4"}) type(c, c);
  // A range one column wide takes its source from the column to its left, as a single row does
  // with fillDown.
  run("edit.fillRight", {{"range", "B1:B4"}});
  EXPECT_EQ(input("B3"), "A3");
  type("D5", "last");
  run("edit.fillUp", {{"range", "D1:D5"}});
  EXPECT_EQ(column_texts(3, 0, 4), (std::vector<std::string>{"last", "last", "last", "last", "last"}));
  type("H1", "=G1");
  // The source is the right edge: =G1 in H1 moves two columns left and becomes =E1 in F1.
  run("edit.fillLeft", {{"range", "F1:H1"}});
  EXPECT_EQ(input("F1"), "=E1");
  // fillUp does not reach for the row below as fillDown does for the row above. Had it taken the
  // empty H2, H1 would have been cleared.
  run("edit.fillUp", {{"range", "H1"}});  // a single row: nothing to fill
  EXPECT_EQ(input("H1"), "=G1");
}

TEST_F(FillTest, WholeColumnsFillTheUsedArea) {
  // D20 lies outside the filled columns but stretches the used area to row 20, which is where the
  // fill of A:B has to end.
  type_cells({{"A1", "1"}, {"B1", "2"}, {"D20", "x"}});
  run("edit.fillDown", {{"range", "A:B"}});
  EXPECT_EQ(input("B20"), "2");
  EXPECT_EQ(sheet().cell_at(20, 0), nullptr);
  state.close_window(0);
  state.new_blank_window();
  // On a blank sheet the used area gives nothing to fill, and the command succeeds with a null
  // result instead of an error.
  EXPECT_EQ(run("edit.fillDown", {{"range", "A:B"}}), JsonValue());
  // Five columns of 1,000,001 rows make 5,000,005 cells. Both directions report the refusal under
  // the common name `edit.fill`.
  EXPECT_EQ(error_of("edit.fillDown", {{"range", "A1:E1000001"}}),
            "invalid parameters for `edit.fill`: range too large");
  EXPECT_EQ(error_of("edit.fillLeft", {{"range", "A1:E1000001"}}),
            "invalid parameters for `edit.fill`: range too large");
}

TEST_F(FillTest, RangeFillMovesTheFormulaForEachCell) {
  select("C3:D4", "C3");
  // The formula is written for the active cell C3, and the other cells take it moved by their
  // distance from there: D4 lies one row and one column on, so A1 becomes B2.
  run("range.fill", {{"input", "=A1+1"}});
  expect_inputs({{"C3", "=A1+1"}, {"D3", "=B1+1"}, {"C4", "=A2+1"}, {"D4", "=B2+1"}});

  const StyleId currency = style_with_number_format(window().workbook_mut().styles.mut(), kDefaultStyleId, "$#,##0.00");
  sheet_mut().set_cell(0, 0, Cell::from_value(Value(), currency));
  // Typed as into the active cell B2: the parser's style is the default.
  select("B2");
  // One input fills both areas. A1 keeps the currency format it already had and shows $5.00, while
  // the unformatted cells show 5.
  run("range.fill", {{"range", "A1:B2,F1:F2"}, {"input", "5"}});
  expect_shown({{"A1", "$5.00"}, {"B2", "5"}, {"F2", "5"}});

  const WorkbookRef before = window().workbook;
  // The first area is a single valid cell and the second is too large, so the refusal has to cover
  // the command as a whole.
  EXPECT_EQ(error_of("range.fill", {{"range", "A1,B1:C1000001"}, {"input", "1"}}),
            "invalid parameters for `range.fill`: range too large");
  EXPECT_EQ(window().workbook, before);  // the first range is not kept either
}

TEST_F(FillTest, NumberSeries) {
  type("A1", "1");
  type("A2", "3");
  autofill("A1:A2", "A1:A6");
  EXPECT_EQ(column_texts(0, 2, 5), (std::vector<std::string>{"5", "7", "9", "11"}));
  // Three values off a straight line continue along their least-squares line. For 1, 2, 4 the
  // slope is 1.5 and the mean 7/3 sits at the second cell, so the fourth is 7/3 + 2*1.5 = 5.333
  // and the fifth 6.833.
  type_cells({{"B1", "1"}, {"B2", "2"}, {"B3", "4"}});
  autofill("B1:B3", "B1:B5");
  EXPECT_DOUBLE_EQ(sheet().value_at(3, 1).as_number(), 5.33333333333333);
  EXPECT_DOUBLE_EQ(sheet().value_at(4, 1).as_number(), 6.83333333333333);

  type("C1", "5");
  // A lone number is copied in series mode and counts up by 1 in alternate mode.
  autofill("C1", "C1:C3");
  EXPECT_EQ(column_texts(2, 1, 2), (std::vector<std::string>{"5", "5"}));
  autofill("C1", "C1:C3", "alternate");
  EXPECT_EQ(column_texts(2, 1, 2), (std::vector<std::string>{"6", "7"}));
  // Dragged upwards from row 5: counts down, nearest first.
  type("D5", "10");
  // D4 is next to the source and gets 9, then D3 gets 8 and D2 gets 7. Read from the top, the
  // column shows 7, 8, 9.
  autofill("D5", "D2:D5", "alternate");
  EXPECT_EQ(column_texts(3, 1, 3), (std::vector<std::string>{"7", "8", "9"}));
}

TEST_F(FillTest, DatesTimesAndMonths) {
  StyleTable& styles = window().workbook_mut().styles.mut();
  const StyleId date = style_with_number_format(styles, kDefaultStyleId, "yyyy-mm-dd");
  const StyleId time = style_with_number_format(styles, kDefaultStyleId, "h:mm");
  auto serial = [](int y, int m, int d) { return *date_to_serial(false, y, m, d); };
  Sheet& s = sheet_mut();
  s.set_cell(0, 0, Cell::from_value(Value::number(serial(2024, 1, 31)), date));
  s.set_cell(1, 0, Cell::from_value(Value::number(serial(2024, 3, 31)), date));
  s.set_cell(0, 1, Cell::from_value(Value::number(serial(2024, 2, 28)), date));
  s.set_cell(0, 2, Cell::from_value(Value::number(0.25), time));
  // Both dates are the 31st, two months apart, so the series steps by months and not by the 60
  // days between them. September has no 31st and falls back to the 30th.
  autofill("A1:A2", "A1:A5");
  EXPECT_EQ(column_texts(0, 2, 4), (std::vector<std::string>{"2024-05-31", "2024-07-31", "2024-09-30"}));
  // In series mode a lone date advances by one day, and 2024 is a leap year, so February 29 comes
  // before March 1.
  autofill("B1", "B1:B3");
  EXPECT_EQ(column_texts(1, 1, 2), (std::vector<std::string>{"2024-02-29", "2024-03-01"}));
  autofill("B1", "B1:B3", "alternate");  // a lone date is copied
  EXPECT_EQ(column_texts(1, 1, 2), (std::vector<std::string>{"2024-02-28", "2024-02-28"}));
  // A lone time advances by one hour: 0.25 of a day is 6:00, and the next cell shows 7:00.
  autofill("C1", "C1:C2");
  EXPECT_EQ(shown("C2"), "7:00");

  // The day is cut to the length of the target month, and a negative count crosses years: 13
  // months back from January 2024 is December 2022. A count that leads out of range gives no value
  // instead of overflowing.
  EXPECT_EQ(add_months(DateSystem::D1900, 1, serial(2024, 1, 31)), serial(2024, 2, 29));
  EXPECT_EQ(add_months(DateSystem::D1900, -13, serial(2024, 1, 15)), serial(2022, 12, 15));
  EXPECT_EQ(add_months(DateSystem::D1900, INT64_MAX, serial(2024, 1, 15)), std::nullopt);
}

TEST_F(FillTest, NamesAndNumberedTexts) {
  struct Case {
    std::vector<std::string> source;
    std::vector<std::string> next;
  };
  // Names and quarters wrap around at the end of their list, zero padding is kept, and 11th to
  // 13th take "th" although 21st does not. "a", "b" form no series, so they repeat as a cycle.
  const Case cases[] = {
      {{"Mon", "Tue"}, {"Wed", "Thu", "Fri", "Sat", "Sun", "Mon"}},
      {{"MONDAY"}, {"TUESDAY", "WEDNESDAY"}},
      {{"mon"}, {"Tue", "Wed"}},  // entries keep their capital
      {{"Item 9"}, {"Item 10", "Item 11"}},
      {{"Item 007"}, {"Item 008", "Item 009"}},
      {{"1st"}, {"2nd",  "3rd",  "4th",  "5th",  "6th",  "7th",  "8th",  "9th",  "10th", "11th",
                 "12th", "13th", "14th", "15th", "16th", "17th", "18th", "19th", "20th", "21st"}},
      {{"1ST"}, {"2ND"}},
      {{"1stx"}, {"2stx"}},  // a letter after the ending: no ordinal
      {{"Qtr3"}, {"Qtr4", "Qtr1", "Qtr2"}},
      {{"Q3"}, {"Q4", "Q1"}},
      {{"a", "b"}, {"a", "b", "a"}},
      {{"x2", "x4"}, {"x6", "x8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.front());
    // A new state drops the previous case's cells, and it needs a window before anything can be
    // put into the sheet.
    state = EngineState();
    state.new_blank_window();
    for (std::size_t i = 0; i < c.source.size(); ++i) put_text("A" + std::to_string(i + 1), c.source[i]);
    const std::size_t n = c.source.size(), total = n + c.next.size();
    // For "Mon", "Tue" and six expected names, n is 2 and total is 8: A1:A2 is filled to A1:A8,
    // and the zero-based rows 2 to 7 read back A3:A8.
    autofill("A1:A" + std::to_string(n), "A1:A" + std::to_string(total));
    EXPECT_EQ(column_texts(0, uint32_t(n), uint32_t(total - 1)), c.next);
  }
}

TEST_F(FillTest, UpwardsAndMixedSources) {
  put_text("A5", "Jan");
  autofill("A5", "A2:A5");
  EXPECT_EQ(column_texts(0, 1, 3), (std::vector<std::string>{"Oct", "Nov", "Dec"}));
  put_text("B5", "Item 1");
  autofill("B5", "B2:B5");
  // Counting down from Item 1 gives Item 0 in B4. The number then rises again instead of turning
  // negative, so B3 holds Item 1 and B2 holds Item 2.
  EXPECT_EQ(column_texts(1, 1, 3), (std::vector<std::string>{"Item 2", "Item 1", "Item 0"}));
  put_text("C1", "a");
  type("C2", "1");
  // A text without a number and a lone number are both copied, so the pair repeats in its own
  // order.
  autofill("C1:C2", "C1:C6");
  EXPECT_EQ(column_texts(2, 2, 5), (std::vector<std::string>{"a", "1", "a", "1"}));
  // Several cells forming no series together: each continues on its own.
  put_text("D1", "Item 1");
  put_text("D2", "Mon");
  autofill("D1:D2", "D1:D6");
  EXPECT_EQ(column_texts(3, 2, 5), (std::vector<std::string>{"Item 2", "Tue", "Item 3", "Wed"}));
}

TEST_F(FillTest, ModesFormulasAndShapes) {
  type("A1", "1");
  type("B1", "=A1+1");
  autofill("B1", "B1:B3");
  EXPECT_EQ(input("B2"), "=A2+1");
  EXPECT_EQ(input("B3"), "=A3+1");
  // Target equal to the source: nothing changes.
  const WorkbookRef before = window().workbook;
  autofill("A1:B1", "A1:B1");
  EXPECT_EQ(input("A1"), "1");
  (void)before;
  // Taller and wider: only the source's columns are filled.
  autofill("A1", "A1:C3", "alternate");
  EXPECT_EQ(input("A3"), "3");
  EXPECT_EQ(input("C2"), "");

  const StyleId bold = style_with_bold(window().workbook_mut().styles.mut(), kDefaultStyleId);
  sheet_mut().set_style_at(0, 4, bold);  // E1 bold, empty
  type("E2", "keep");
  // Formats mode carries the bold of the empty E1 over and leaves the content of E2 alone. Values
  // mode below is the reverse: F2 takes the content and keeps its own style.
  autofill("E1", "E1:E2", "formats");
  EXPECT_EQ(input("E2"), "keep");
  EXPECT_EQ(sheet().style_id_at(1, 4), bold);
  type("F1", "v");
  sheet_mut().set_style_at(1, 5, bold);
  autofill("F1", "F1:F2", "values");
  EXPECT_EQ(input("F2"), "v");
  EXPECT_EQ(sheet().style_id_at(1, 5), bold);
  autofill("G1", "G1:G2", "values");  // an empty source keeps a styled target cell
  sheet_mut().set_style_at(1, 6, bold);
  // The repeat is the one that counts, because G2 has a style only now. Writing an empty value
  // must not remove the cell, or its style would go with it.
  autofill("G1", "G1:G2", "values");
  EXPECT_NE(sheet().cell_at(1, 6), nullptr);

  // The window's selection becomes the filled block from the source.
  EXPECT_EQ(selection_text(), "G1:G2");
  EXPECT_EQ(window().active_cell.to_a1(), "G1");
}

TEST_F(FillTest, AutoFillRefusals) {
  const WorkbookRef before = window().workbook;
  EXPECT_EQ(error_of("edit.autoFill", {{"source", "A1"}}), "invalid parameters for `edit.autoFill`: missing `target`");
  // A target that does not parse is reported in the same way as one that is absent.
  EXPECT_EQ(error_of("edit.autoFill", {{"source", "A1"}, {"target", "A1:"}}),
            "invalid parameters for `edit.autoFill`: missing `target`");
  EXPECT_EQ(error_of("edit.autoFill", {{"source", "A1"}, {"target", "A1:E1000001"}}),
            "invalid parameters for `edit.autoFill`: range too large");
  EXPECT_EQ(window().workbook, before);
  // A source of exactly the limit is allowed.
  EXPECT_TRUE(execute_command(state, "edit.autoFill", {{"source", "A1:E1000000"}, {"target", "A1:E1000000"}}));
}

TEST(FillSeriesTest, SplitTextNumber) {
  struct Case {
    std::string_view text;
    std::optional<int64_t> number;
    std::string_view prefix, suffix;
    uint64_t width;
  };
  // The last run of digits is the number, so "a1b22c" splits into "a1b", 22 and "c". The width is
  // the padding to keep: 3 for "007", but 1 for "10", which has no leading zero. Twenty nines do
  // not fit in int64_t and give no result.
  const Case cases[] = {
      {"Item 007", 7, "Item ", "", 3},
      {"10", 10, "", "", 1},
      {"a1b22c", 22, "a1b", "c", 1},
      {"none", std::nullopt, "", "", 0},
      {"x99999999999999999999", std::nullopt, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = split_text_number(c.text);
    ASSERT_EQ(p.has_value(), c.number.has_value());
    if (!p) continue;
    EXPECT_EQ(p->number, *c.number);
    EXPECT_EQ(p->prefix, c.prefix);
    EXPECT_EQ(p->suffix, c.suffix);
    EXPECT_EQ(p->width, c.width);
  }
}

TEST(FillSeriesTest, LinearResultsAreRoundedAndNeverNonFinite) {
  // In doubles 0.1 + 0.2 is 0.30000000000000004, so this exact comparison holds only if the result
  // is rounded.
  EXPECT_EQ(continue_series(FillLinear{0.1, 0.1, 0.2}, 1, true, DateSystem::D1900)->as_number(), 0.3);
  // The sum 2e308 is above the largest double, about 1.8e308, and must become an error value
  // instead of infinity.
  EXPECT_TRUE(continue_series(FillLinear{1e308, 1e308, 1e308}, 1, true, DateSystem::D1900)->is_error());
  const Value zero = *continue_series(FillLinear{1, 1, -1}, 1, true, DateSystem::D1900);
  // The sign bit is tested because -0.0 == 0.0 is true, so an equality check could not tell a
  // negative zero apart.
  EXPECT_FALSE(std::signbit(zero.as_number()));
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Tests edit.fillSeries, which starts from the first cell of each lane and overwrites the rest of
// the range by the given rule.
class SeriesTest : public EditFixture {
 protected:
  // Reads a range given in A1 form row by row, so a block of several columns comes out left to
  // right and then down. The range must parse, because the result is dereferenced unchecked.
  std::vector<std::string> texts(std::string_view range) {
    std::vector<std::string> out;
    const RangeRef r = *parse_range_ref(range);
    for (uint32_t row = r.start.row; row <= r.end.row; ++row) {
      for (uint32_t col = r.start.col; col <= r.end.col; ++col) {
        out.push_back(cell_display_text(*window().workbook, sheet(), row, col));
      }
    }
    return out;
  }
  using V = std::vector<std::string>;
};

TEST_F(SeriesTest, LinearGrowthAndStop) {
  type("A1", "2");
  run("edit.fillSeries", {{"range", "A1:A5"}, {"step", 3}});
  EXPECT_EQ(texts("A2:A5"), (V{"5", "8", "11", "14"}));
  type("A4", "x");
  type("A5", "y");
  // The series runs 2, 5, 8, and the next value 11 is past the stop. A4 and A5 are not cleared but
  // keep the texts typed just before.
  run("edit.fillSeries", {{"range", "A1:A5"}, {"step", 3}, {"stop", 10}});
  EXPECT_EQ(texts("A2:A5"), (V{"5", "8", "x", "y"}));
  type("B1", "3");
  run("edit.fillSeries", {{"range", "B1:B4"}, {"type", "growth"}, {"step", 2}});
  EXPECT_EQ(texts("B2:B4"), (V{"6", "12", "24"}));
  type("C1", "5");
  // With a negative step the stop is a lower bound and is itself included: 0 is written to C6, and
  // C7 and C8 stay empty.
  run("edit.fillSeries", {{"range", "C1:C8"}, {"type", "autofill"}, {"step", -1}, {"stop", 0}});
  EXPECT_EQ(texts("C2:C8"), (V{"4", "3", "2", "1", "0", "", ""}));
  // One row, several columns: along the row; a lane starting with text is left.
  type("E2", "1");
  type("E3", "t");
  run("edit.fillSeries", {{"range", "E2:H2"}});
  EXPECT_EQ(texts("E2:H2"), (V{"1", "2", "3", "4"}));
  run("edit.fillSeries", {{"range", "E3:G4"}, {"direction", "rows"}});
  EXPECT_EQ(texts("E3:G3"), (V{"t", "", ""}));
}

TEST_F(SeriesTest, DateUnits) {
  StyleTable& styles = window().workbook_mut().styles.mut();
  const StyleId date = style_with_number_format(styles, kDefaultStyleId, "yyyy-mm-dd");
  auto serial = [](int y, int m, int d) { return *date_to_serial(false, y, m, d); };
  Sheet& s = sheet_mut();
  s.set_cell(0, 0, Cell::from_value(Value::number(serial(2024, 1, 31)), date));
  s.set_cell(0, 1, Cell::from_value(Value::number(serial(2024, 5, 3)), date));  // a Friday
  s.set_cell(0, 2, Cell::from_value(Value::number(serial(2024, 5, 6)), date));  // a Monday
  // Each month is counted from the start date and not from the cell before. Otherwise the cut to
  // February 29 would carry on and A3 would show March 29.
  run("edit.fillSeries", {{"range", "A1:A3"}, {"type", "date"}, {"dateUnit", "month"}});
  EXPECT_EQ(texts("A2:A3"), (V{"2024-02-29", "2024-03-31"}));
  run("edit.fillSeries", {{"range", "B1:B4"}, {"type", "date"}, {"dateUnit", "weekday"}});
  EXPECT_EQ(texts("B2:B4"), (V{"2024-05-06", "2024-05-07", "2024-05-08"}));
  // A step of 0.5 counts as no weekday at all for each cell. The halves do not add up, or B3 would
  // have reached Monday, May 6.
  run("edit.fillSeries", {{"range", "B1:B3"}, {"type", "date"}, {"dateUnit", "weekday"}, {"step", 0.5}});
  EXPECT_EQ(texts("B2:B3"), (V{"2024-05-03", "2024-05-03"}));
  // Two weekdays back from Monday, May 6 skips the weekend: Friday the 3rd, then Thursday the 2nd.
  run("edit.fillSeries", {{"range", "C1:C2"}, {"type", "date"}, {"dateUnit", "weekday"}, {"step", -2}});
  EXPECT_EQ(texts("C2"), (V{"2024-05-02"}));
  run("edit.fillSeries", {{"range", "A1:A2"}, {"type", "date"}, {"dateUnit", "year"}});
  EXPECT_EQ(texts("A2"), (V{"2025-01-31"}));

  const WorkbookRef before = window().workbook;
  sheet_mut().set_cell(0, 4, Cell::from_value(Value::number(2958465), date));  // 9999-12-31
  // Taken after the date is set, since that edit changes the workbook too. The comparison below
  // then covers the refused command alone.
  const WorkbookRef with_last = window().workbook;
  EXPECT_EQ(error_of("edit.fillSeries", {{"range", "E1:E3"}, {"type", "date"}, {"dateUnit", "weekday"}}),
            "The weekday series runs past the supported date range.");
  EXPECT_EQ(window().workbook, with_last);
  (void)before;
}

}  // namespace
}  // namespace tavix
