// Paste Special: the target, the repetition over a selection, what is taken,
// operations, links, moves of a cut block and the refusals.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sheet/engine/cf_eval.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/paste_special.h"
#include "sheet/engine/cmd/paste_writes.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/formula/language.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {
namespace {

// The tests follow the user's steps: copy or cut a range, select a target, paste. Paste takes its
// target from the selection unless `at` is given, so the order of copy, select and paste matters.
class PasteSpecialTest : public EditFixture {
protected:
  CellRef at(std::string_view a1) { return *parse_cell_ref(a1); }
  // Yields a null pointer for a cell that has no record, which is how the tests check that a cell
  // is empty. Callers that read through it rely on the cell being there.
  CellPtr cell(std::string_view a1, std::size_t s = 0) {
    const CellRef c = at(a1);
    return sheet(s).cell_at(c.row, c.col);
  }
  void copy(std::string_view range) { run("edit.copy", {{"range", range}}); }
  void cut(std::string_view range) { run("edit.cut", {{"range", range}}); }
  JsonValue paste(JsonValue params = JsonValue::object()) { return run("edit.pasteSpecial", std::move(params)); }
  // The new sheet sits at index 1 and is made active, so a following select and paste land there
  // while the clipboard still refers to the first sheet.
  void add_second_sheet() {
    run("home.insertSheet", {{"name", "Sheet2"}, {"before", 1}});
    run("sheet.activate", {{"sheet", 1}});
  }
  // Works on a copy of the default style and interns it, because cells hold a style id rather than
  // a style of their own. The id is valid only in this window's workbook.
  StyleId bold_style() {
    Style s = window().workbook->styles->get(0);
    s.font.bold = true;
    return window().workbook_mut().styles.mut().intern(s);
  }
};

TEST_F(PasteSpecialTest, BlockRepeatsOnlyWhenItTilesTheSelection) {
  struct Case {
    std::string_view copied;
    std::string_view selection;
    JsonValue extra;
    std::string_view pasted;
  };
  // The block repeats when both sides of the selection are whole multiples of it: 4 x 4 takes a 2
  // x 2 block four times, but 4 x 3 takes it once, at the corner. `at` replaces the selection
  // altogether, and whole columns or rows are not filled. The last selection would need 4,002,000
  // cells and falls back to a single copy.
  const Case cases[] = {
      {"A1:B2", "D1:G4", JsonValue::object(), "D1:G4"},
      {"A1:B2", "D1:F4", JsonValue::object(), "D1:E2"},
      {"A1:B2", "D1:G4", {{"at", "J10"}}, "J10:K11"},
      {"A1:B2", "C:C", JsonValue::object(), "C1:D2"},
      {"A1:B2", "3:4", JsonValue::object(), "A3:B4"},
      {"A1:C2", "D1:G6", {{"transpose", true}}, "D1:G6"},  // 3 x 2 after transposing, tiled 2 x 2
      {"A1", "D1", JsonValue::object(), "D1"},
      {"A1", "D1:E2000", JsonValue::object(), "D1:E2000"},
      {"A1", "A1:BXY2000", JsonValue::object(), "A1"},  // 2000 x 2001 cells: above the repeat limit
  };
  type_cells({{"A1", "1"}, {"B2", "2"}, {"C1", "3"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.copied) + " -> " + std::string(c.selection));
    copy(c.copied);
    select(c.selection);
    JsonValue params = c.extra;
    EXPECT_EQ(paste(params)["pasted"], c.pasted);
    // The selection afterwards is the pasted area, not the one chosen before.
    EXPECT_EQ(selection_text(), c.pasted);
  }
  // Only the D1:E2000 case reaches this cell, so it shows that a long repetition is filled and not
  // just reported.
  EXPECT_EQ(shown("E1999"), "1");
}

TEST_F(PasteSpecialTest, TiledPasteWritesEveryCopyAndTransposes) {
  type_cells({{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}});
  copy("A1:B2");
  select("D1:G4");
  paste();
  // F1 starts the second copy across and G3 the second copy down, so the digits are 1, 2, 1, 2 and
  // 4.
  EXPECT_EQ(shown("D1") + shown("E1") + shown("F1") + shown("G3") + shown("G4"), "12124");
  select("J1");
  paste({{"transpose", true}});
  // Rows become columns: the source rows 1 2 and 3 4 arrive as 1 3 and 2 4.
  EXPECT_EQ(shown("J1") + shown("K1") + shown("J2") + shown("K2"), "1324");
}

// Copies of one formula share its relative form; a reference pushed off
// the sheet is #REF! in that copy alone.
TEST_F(PasteSpecialTest, CopiedFormulasShareOneShape) {
  type("A1", "4");
  type("B2", "=A1*2+$A$1");
  run("edit.copy", {{"range", "B2"}});
  select("C3:C5");
  run("edit.pasteSpecial", {{"what", "formulas"}});
  run("edit.pasteSpecial", {{"what", "all"}, {"at", "B1"}});
  // C3 lies one row down and one column right of B2, so A1 becomes B2 there. B1 lies one row up,
  // which would need row 0 and gives #REF!. The absolute $A$1 stays in all copies.
  expect_inputs({{"C3", "=B2*2+$A$1"}, {"C5", "=B4*2+$A$1"}, {"B1", "=#REF!*2+$A$1"}});
  const FormulaTree* shape = shared_shape_of(*sheet().cell_at(2, 2)->formula);
  // Has to come before the comparison: if neither formula had a shape, two null pointers would
  // compare equal.
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shared_shape_of(*sheet().cell_at(4, 2)->formula), shape);
  type("B4", "1");
  // C5 reads its own B4 through the shared shape: 1*2 plus the 4 in A1 is 6.
  EXPECT_EQ(shown("C5"), "6");
}

TEST_F(PasteSpecialTest, WhatIsReadExactly) {
  type("A1", "5");
  copy("A1");
  select("C1");
  EXPECT_EQ(error_of("edit.pasteSpecial", {{"what", "Values"}}),
            "invalid parameters for `edit.pasteSpecial`: unknown `what`: Values");
  // The refused word must not have written anything, so C1 still has no cell.
  EXPECT_FALSE(cell("C1"));
  paste({{"what", 3}});  // not a text: everything
  EXPECT_EQ(shown("C1"), "5");
}

TEST_F(PasteSpecialTest, ValuesFormulasAndFormatsTakeTheirShare) {
  type("A1", "3");
  type("B1", "=A1+4");
  const StyleId bold = bold_style();
  sheet_mut().set_style_at(0, 1, bold);
  type("D1", "0");
  sheet_mut().set_style_at(0, 3, 0);
  const StyleId target_style = style_with_number_format(window().workbook_mut().styles.mut(), 0, "0.00");
  sheet_mut().set_style_at(0, 3, target_style);
  copy("B1");

  select("D1");
  // Values take the result, 3 + 4 = 7, without the formula, and the target keeps its own number
  // format.
  paste({{"what", "values"}});
  EXPECT_FALSE(cell("D1")->formula);
  EXPECT_EQ(cell("D1")->value.as_number(), 7);
  EXPECT_EQ(cell("D1")->style, target_style);

  select("E5");
  paste();  // all: the formula moves with the cell, the style comes along
  // B1 reads the cell to its left, so the copy in E5 reads D5.
  EXPECT_EQ(input("E5"), "=D5+4");
  EXPECT_EQ(cell("E5")->style, bold);

  select("F1");
  paste({{"what", "formulas"}});
  // Pasting formulas moves the reference like a full paste but leaves the bold style behind, as
  // the default style 0 shows.
  EXPECT_EQ(input("F1"), "=E1+4");
  EXPECT_EQ(cell("F1")->style, 0u);

  type("G1", "x");
  select("G1");
  paste({{"what", "formats"}});
  EXPECT_EQ(shown("G1"), "x");
  EXPECT_EQ(cell("G1")->style, bold);
}

TEST_F(PasteSpecialTest, LinksPointAtTheSourceCells) {
  type("B1", "=A1");
  copy("B1");
  select("D5");
  paste({{"link", true}});
  // A link refers to the copied cell itself, not to what its formula reads, so it is =B1 and not
  // =A1.
  EXPECT_EQ(input("D5"), "=B1");
  add_second_sheet();
  select("A1");
  paste({{"link", true}});
  EXPECT_EQ(sheet(1).input_text_at(0, 0), "=Sheet1!B1");
}

TEST_F(PasteSpecialTest, OperationsCombineWithTheTarget) {
  struct Case {
    std::string_view old_input;  // "" leaves the target empty
    std::string_view pasted;     // "" copies an empty cell
    std::string_view operation;
    std::string_view expected;   // the target's formula bar text
  };
  // Numbers combine, and an empty cell counts as 0, so two empty cells divide to #DIV/0!. Text in
  // the target stays, while pasted text or a logical target leads to a plain paste. An unknown
  // word such as modulo acts like none. A target formula is put in parentheses, since 2*3 must be
  // complete before the operation applies. -5 times 0 shows 0 without a sign, and a product too
  // large for a double is #NUM!.
  const Case cases[] = {
      {"10", "5", "add", "15"},
      {"abc", "5", "add", "abc"},
      {"10", "x", "add", "x"},
      {"TRUE", "5", "add", "5"},
      {"10", "4", "subtract", "6"},
      {"", "", "divide", "#DIV/0!"},
      {"10", "", "multiply", "0"},
      {"-5", "0", "multiply", "0"},
      {"1E+300", "1E+300", "multiply", "#NUM!"},
      {"9", "3", "divide", "3"},
      {"10", "5", "none", "5"},
      {"10", "5", "modulo", "5"},
      {"=2*3", "5", "add", "=(2*3)+5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.old_input) + " " + std::string(c.operation) + " " + std::string(c.pasted));
    // Clears both cells first, because an empty text in the table means that nothing is typed and
    // a leftover from the previous case would be used instead.
    run("edit.clearAll", {{"range", "A1:C1"}});
    if (!c.pasted.empty()) type("A1", c.pasted);
    if (!c.old_input.empty()) type("C1", c.old_input);
    copy("A1");
    select("C1");
    paste({{"what", "values"}, {"operation", c.operation}});
    EXPECT_EQ(input("C1"), c.expected);
  }
  // Only content pastes combine: "formulasAndNumberFormats" pastes as it is.
  type("A1", "5");
  type("C1", "10");
  copy("A1");
  select("C1");
  // Adding would give 15; the 5 shows that the operation was ignored.
  paste({{"what", "formulasAndNumberFormats"}, {"operation", "add"}});
  EXPECT_EQ(input("C1"), "5");
  // Skipping blanks leaves the target alone.
  run("edit.clearAll", {{"range", "A1"}});
  copy("A1");
  // The copied A1 is empty, so without the skip this would divide 5 by 0.
  paste({{"what", "values"}, {"operation", "divide"}, {"skipBlanks", true}});
  EXPECT_EQ(input("C1"), "5");
}

TEST_F(PasteSpecialTest, SkipBlanksLeavesStyledEmptyCellsOut) {
  type("A1", "1");
  // The style gives A2 a cell record, so skipping has to go by the missing value and not by a
  // missing record.
  sheet_mut().set_style_at(1, 0, bold_style());  // A2: a style, no value
  type("C1", "x");
  type("C2", "y");
  copy("A1:A2");
  select("C1");
  paste({{"skipBlanks", true}});
  EXPECT_EQ(shown("C1") + shown("C2"), "1y");
}

TEST_F(PasteSpecialTest, CopyOverItsOwnSourceReadsTheCopiedCells) {
  type_cells({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}});
  copy("A1:A3");
  select("A2");
  paste();
  // The target overlaps the source. Reading cells while writing them would carry the 1 all the way
  // down; the expected 1, 1, 2, 3 needs the copied values.
  EXPECT_EQ(shown("A1") + shown("A2") + shown("A3") + shown("A4"), "1123");
}

TEST_F(PasteSpecialTest, CutMovesTheBlockAndEveryFormulaFollows) {
  type_cells({{"A1", "1"}, {"A2", "2"}, {"A3", "=A1+A2"}, {"E1", "=SUM(A1:A3)"}, {"E2", "=A2"}});
  cut("A1:A3");
  select("C1");
  EXPECT_EQ(paste()["pasted"], "C1:C3");
  EXPECT_FALSE(cell("A1") || cell("A2") || cell("A3"));
  // References to moved cells follow them whether the formula moved too, as in C3, or stayed
  // outside, as in E1 and E2.
  expect_inputs({{"C3", "=C1+C2"}, {"E1", "=SUM(C1:C3)"}, {"E2", "=C2"}});
  EXPECT_EQ(shown("E1"), "6");
  // A move uses up the clipboard, so the same cut cannot be pasted a second time.
  EXPECT_FALSE(state.clipboard);
  EXPECT_EQ(error_of("edit.pasteSpecial"),
            "command `edit.pasteSpecial` is not available right now: the clipboard is empty");
  // Calling the function directly goes past the availability check that answered above, so this is
  // the command's own message.
  EXPECT_EQ(paste_special_command(state, JsonValue::object()).error(), "Nothing to paste.");
  // One undo step puts everything back.
  run("edit.undo");
  EXPECT_EQ(input("A3"), "=A1+A2");
  EXPECT_EQ(input("E1"), "=SUM(A1:A3)");
  EXPECT_FALSE(cell("C1"));
}

TEST_F(PasteSpecialTest, ArrayFormulasMoveWithTheirCellsAndCopiesLoseTheirRange) {
  // The selection gives the array its range: the formula is entered in A1 but covers A1:A2.
  select("A1:A2");
  run("cell.set", {{"cell", "A1"}, {"input", "=ROW(A1:A2)*10"}, {"array", true}});
  copy("A1:A2");
  select("E1");
  paste();
  // The copy keeps the formula but not its array range; the moves below take the range along.
  EXPECT_FALSE(cell("E1")->formula->array);
  cut("A1:A2");
  select("C2");
  paste();
  ASSERT_TRUE(cell("C2")->formula->array);
  EXPECT_EQ(cell("C2")->formula->array->to_a1(), "C2:C3");
  // The range and the references move down one row and two columns together, so the rows read are
  // 2 and 3 and the values 20 and 30.
  EXPECT_EQ(input("C2"), "=ROW(C2:C3)*10");
  EXPECT_EQ(shown("C3"), "30");
  cut("C2:C3");
  add_second_sheet();
  select("B5");
  paste();
  ASSERT_TRUE(sheet(1).cell_at(4, 1)->formula->array);
  EXPECT_EQ(sheet(1).cell_at(4, 1)->formula->array->to_a1(), "B5:B6");
  // On the other sheet the references follow the moved cells and name that sheet explicitly. The
  // second cell reads row 6, which gives the 60 checked below.
  EXPECT_EQ(sheet(1).input_text_at(4, 1), "=ROW(Sheet2!B5:B6)*10");
  EXPECT_EQ(cell_display_text(*window().workbook, sheet(1), 5, 1), "60");
}

TEST_F(PasteSpecialTest, CutPastedWithAnotherWhatOrTransposedIsACopy) {
  // In both variants the source cells stay, E1 keeps reading A2 and the clipboard remains, all of
  // which a real move would change.
  for (JsonValue params : {JsonValue{{"what", "values"}}, JsonValue{{"transpose", true}}}) {
    SCOPED_TRACE(params.dump());
    run("edit.clearAll", {{"range", "A1:Z10"}});
    type_cells({{"A1", "1"}, {"A2", "2"}, {"E1", "=A2"}});
    cut("A1:A2");
    select("C1");
    paste(params);
    EXPECT_EQ(shown("A2"), "2");
    EXPECT_EQ(input("E1"), "=A2");
    EXPECT_TRUE(state.clipboard);
  }
  // The column A1:A2 becomes the row C1:D1, so the second value ends up in D1.
  EXPECT_EQ(shown("D1"), "2");  // the transposed copy
}

TEST_F(PasteSpecialTest, MoveTakesTheCellsAsTheyAreAtThePaste) {
  type("A1", "1");
  cut("A1");
  // The change after the cut is what the paste must deliver: a move reads its source when it is
  // pasted, not when it was cut.
  type("A1", "2");
  select("C1");
  paste();
  EXPECT_EQ(shown("C1"), "2");
  EXPECT_FALSE(cell("A1"));
}

TEST_F(PasteSpecialTest, MoveToAnotherSheetKeepsReadingTheSourceSheet) {
  type_cells({{"A1", "=Z1"}, {"A2", "=A1"}, {"Z1", "4"}, {"B5", "=A2*2"}});
  cut("A1:A2");
  add_second_sheet();
  select("C3");
  paste();
  // Z1 was not part of the cut, so the moved formula must now name Sheet1 to keep reading it. B5
  // stays behind and follows A2 to its new place C4 on Sheet2, giving 4*2 = 8.
  EXPECT_EQ(sheet(1).input_text_at(2, 2), "=Sheet1!Z1");
  EXPECT_EQ(sheet(0).input_text_at(4, 1), "=Sheet2!C4*2");
  EXPECT_EQ(cell_display_text(*window().workbook, sheet(0), 4, 1), "8");
  EXPECT_FALSE(sheet(0).cell_at(0, 0));
}

TEST_F(PasteSpecialTest, CutIntoAnotherDocumentCopies) {
  type("A1", "1");
  cut("A1");
  // The new window becomes the active one, so the paste goes into another workbook. There the cut
  // acts as a copy: the source keeps its cell and the clipboard survives.
  state.new_blank_window();
  select("B2");
  paste();
  EXPECT_EQ(shown("B2"), "1");
  EXPECT_TRUE(state.clipboard);
  // Goes back to the first window, since shown() reads the active one.
  state.active = 0;
  EXPECT_EQ(shown("A1"), "1");
}

TEST_F(PasteSpecialTest, MergesArePastedOnceRelativeToTheAnchor) {
  // The merged areas of the sheet after the block A1:B2 is pasted at the
  // selection.
  const auto merges_after_paste = [&](const char* selection, JsonValue params = JsonValue::object()) {
    copy("A1:B2");
    select(selection);
    paste(std::move(params));
    std::vector<std::string> out;
    for (const RangeRef& m : sheet().merges) out.push_back(m.to_a1());
    return out;
  };
  type("A1", "m");
  sheet_mut().merges.push_back(*parse_range_ref("A1:B1"));
  // D4:G5 holds the block twice side by side, yet only the first copy gets a merge, D4:E4.
  EXPECT_EQ(merges_after_paste("D4:G5"), (std::vector<std::string>{"A1:B1", "D4:E4"}));
  // Pasting transposed adds no merge; the list is the one from the step before.
  EXPECT_EQ(merges_after_paste("J1", {{"transpose", true}}), (std::vector<std::string>{"A1:B1", "D4:E4"}));
  // A merge that only overlaps the copied block stays behind.
  sheet_mut().merges.push_back(*parse_range_ref("B2:C2"));
  EXPECT_EQ(merges_after_paste("A10"), (std::vector<std::string>{"A1:B1", "D4:E4", "B2:C2", "A10:B10"}));
}

TEST_F(PasteSpecialTest, ValidationsCommentsAndColumnRecords) {
  Validation v;
  v.ranges = {*parse_range_ref("A1:C3")};
  v.kind = ValidationKind::Custom;
  v.f1 = "A1>0";
  // The two formulas differ in their leading equals sign, so the test sees that each comes out in
  // the form it had.
  v.f2 = "=$A$1+B2";
  sheet_mut().validations.push_back(v);
  Validation target;
  target.ranges = {*parse_range_ref("E1:G6")};
  sheet_mut().validations.push_back(target);
  sheet_mut().comments[at("A1")] = Comment{"me", "note", {}};
  sheet_mut().cols[1].size = 30.0f;
  copy("A1:C3");

  select("E1");
  paste({{"what", "validation"}});
  const auto& vs = sheet().validations;
  // The paste covers E1:G3, so the target's rule over E1:G6 is cut down to its lower half. The
  // nine pasted rules hold one cell each and follow row by row, from E1 at index 2 to G3 at index
  // 10.
  ASSERT_EQ(vs.size(), 11u);  // the source rule, E4:G6 left of the target's, nine new cells
  EXPECT_EQ(vs[1].ranges.size(), 1u);
  EXPECT_EQ(vs[1].ranges[0].to_a1(), "E4:G6");
  EXPECT_EQ(vs[2].ranges[0].to_a1(), "E1");
  // The move is four columns to the right, so A1 becomes E1 and B2 becomes F2 while $A$1 stays.
  EXPECT_EQ(vs[2].f1, "E1>0");
  EXPECT_EQ(vs[2].f2, std::optional<std::string>("=$A$1+F2"));  // a formula keeps its "="
  EXPECT_EQ(vs[10].ranges[0].to_a1(), "G3");
  EXPECT_EQ(vs[10].f1, "G3>0");
  EXPECT_FALSE(sheet().comments.contains(at("E1")));

  select("E1");
  paste({{"what", "notes"}});
  EXPECT_EQ(sheet().comments.at(at("E1")).text, "note");

  sheet_mut().cols[4].size = 10.0f;  // column E
  select("E1");
  paste({{"what", "columnWidths"}});
  // Column records are keyed by index from 0: the record at 1 is column B, and three columns
  // starting at E put it at 5, column F.
  EXPECT_EQ(sheet().cols.at(5).size, 30.0f);  // F takes B's record
  EXPECT_EQ(sheet().cols.at(4).size, 10.0f);  // A has no record: E keeps its own

  // A cell without validation pasted over takes the target's away.
  select("F2");
  copy("K1");
  paste({{"what", "validation"}});
  // Goes through every range of every rule, since the paste before has split the validations into
  // many pieces.
  for (const Validation& x : sheet().validations) {
    for (const RangeRef& r : x.ranges) EXPECT_FALSE(r.contains(at("F2"))) << r.to_a1();
  }
}

TEST_F(PasteSpecialTest, AllExceptBordersKeepsTheTargetBorders) {
  Style s = window().workbook->styles->get(0);
  s.borders.left.style = BorderLineStyle::Thin;
  const StyleId boxed = window().workbook_mut().styles.mut().intern(s);
  const StyleId bold = bold_style();
  type("A1", "1");
  sheet_mut().set_style_at(0, 0, bold);
  sheet_mut().comments[at("A1")] = Comment{"me", "note", {}};
  type("C1", "0");
  sheet_mut().set_style_at(0, 2, boxed);
  copy("A1");
  select("C1");
  paste({{"what", "allExceptBorders"}});
  // Source and target styles are merged into one: bold comes from the copied cell and the thin
  // left border from the target. The note on A1 does not come along.
  const Style& got = window().workbook->styles->get(cell("C1")->style);
  EXPECT_TRUE(got.font.bold);
  EXPECT_EQ(got.borders.left.style, BorderLineStyle::Thin);
  EXPECT_EQ(shown("C1"), "1");
  EXPECT_FALSE(sheet().comments.contains(at("C1")));
}

TEST_F(PasteSpecialTest, StylesFromAnotherWorkbookAreCopiedIn) {
  type("A1", "1");
  const StyleId bold = bold_style();
  sheet_mut().set_style_at(0, 0, bold);
  copy("A1");
  state.new_blank_window();
  select("B2");
  paste();
  // Style ids belong to one workbook, so the pasted cell's id is looked up in the new workbook's
  // own table. Bold there shows that the style was added to it.
  const Style& got = window().workbook->styles->get(cell("B2")->style);
  EXPECT_TRUE(got.font.bold);
}

TEST_F(PasteSpecialTest, RefusalsChangeNothing) {
  EXPECT_EQ(paste_special_command(state, JsonValue::object()).error(), "Nothing to paste.");
  type("A1", "1");
  copy("A1");
  // Keeps the workbook from before the failing pastes, to compare it with the one in the window
  // afterwards.
  const WorkbookRef before = window().workbook;
  select("C1");
  EXPECT_EQ(error_of("edit.pasteSpecial", {{"sheet", "Nope"}}),
            "invalid parameters for `sheet`: no sheet named `Nope`");
  EXPECT_FALSE(error_of("edit.pasteSpecial", {{"at", "not a cell"}}).empty());
  EXPECT_EQ(window().workbook, before);
  EXPECT_EQ(selection_text(), "C1");
  EXPECT_TRUE(state.clipboard);
}

TEST_F(PasteSpecialTest, RelocateFormulaTextAndValidationRanges) {
  // Moving two rows down and one column right turns A1 into B3. The shifted text comes back
  // without its equals sign, while no shift at all, or a text that does not parse, gives back the
  // input unchanged.
  EXPECT_EQ(relocate_formula_text("=A1+$B$1", CellRef{0, 0}, CellRef{2, 1}), "B3+$B$1");
  EXPECT_EQ(relocate_formula_text("=A1", CellRef{0, 0}, CellRef{0, 0}), "=A1");
  EXPECT_EQ(relocate_formula_text("=(", CellRef{0, 0}, CellRef{1, 1}), "=(");
  EXPECT_EQ(relocate_formula_text("10", CellRef{0, 0}, CellRef{1, 1}), "10");

  Validation a;
  a.ranges = {*parse_range_ref("A1:C3")};
  Validation b;
  b.ranges = {*parse_range_ref("B2")};
  std::vector<Validation> vs{a, b};
  const RangeRef cut = *parse_range_ref("B2");
  // Cutting the middle cell out of A1:C3 leaves the full row above, the cells left and right of it
  // and the full row below. The second rule covered nothing but B2, so it has no range left and is
  // removed.
  remove_validation_ranges(vs, std::span<const RangeRef>(&cut, 1));
  ASSERT_EQ(vs.size(), 1u);
  std::string pieces;
  for (const RangeRef& r : vs[0].ranges) pieces += r.to_a1() + " ";
  EXPECT_EQ(pieces, "A1:C1 A2 C2 A3:C3 ");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Bulk writes give exactly what the same writes one by one give.
TEST(PasteWrites, BulkWritesEqualWritesOneByOne) {
  // A fixed seed makes every run use the same sheets and writes, so a failing round can be
  // repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Sheet bulk;
    // Uneven steps leave gaps between the filled cells, so the writes meet existing cells as well
    // as empty places.
    for (uint32_t r = 0; r < 200; r += 1 + rng() % 3) {
      for (uint32_t c = 0; c < 40; c += 1 + rng() % 4) bulk.cells.put(r, c, Cell::from_value(Value::number(r * 100 + c)));
    }
    bulk.cell_pictures[CellRef{5, 5}] = nullptr;
    // Copied after the fill and the picture entry, so both sheets start equal and differ only in
    // how the writes are applied.
    Sheet single = bulk;
    std::vector<PlacedCell> writes;
    const int n = int(rng() % 3000);
    for (int i = 0; i < n; ++i) {
      // Rows up to 219 and columns up to 49 reach beyond the filled 200 x 40, so some writes
      // extend the sheet. Positions can repeat, and then the later write has to win.
      const uint32_t r = rng() % 220;
      const uint32_t c = rng() % 50;
      // About one write in five is an empty cell. The others carry -i, a different number for
      // each, so a wrong order at a repeated position shows in the comparison.
      writes.push_back(PlacedCell{r, c, rng() % 5 == 0 ? Cell() : Cell::from_value(Value::number(-i))});
    }
    for (const PlacedCell& w : writes) single.set_cell(w.row, w.col, w.cell);
    apply_cell_writes(bulk, writes);
    ASSERT_TRUE(bulk.cells.check_invariants().has_value());
    EXPECT_EQ(bulk.cells.len(), single.cells.len());
    EXPECT_TRUE(bulk.cells.changed_cells(single.cells).empty());
    EXPECT_EQ(bulk.cell_pictures.size(), single.cell_pictures.size());
  }
}

// The text a copied formula had when every paste printed the moved tree
// and read it back: the reference for the texts pasted from shapes.
std::string printed_copy(std::string_view input, CellRef from, CellRef to) {
  // Drops the leading equals sign, so the input must begin with one. The offsets in the shift are
  // computed in 64 bits because they are negative when the target lies above or to the left.
  auto tree = parse_formula_text(input.substr(1));
  if (!tree) return std::string(input);
  const FormulaExpr moved =
      shift_references(*formula_expr(tree->get()), int64_t(to.row) - from.row, int64_t(to.col) - from.col);
  return "=" + formula_to_text(moved);
}

TEST_F(PasteSpecialTest, PastedFormulasPrintAsTheMovedTreeAndShareTheSourceShape) {
  // Forms a shape prints from its text test and forms it cannot (whole
  // rows and columns, a trim, a spill, a number of 17 digits), with
  // references pushed off the sheet, 3-D prefixes and names.
  const char* forms[] = {
      "=A1*2+1",
      "=SUM($A$1:A1)+A$1*$A1",
      "=SUM(A:A)+SUM(2:3)-SUM($C:D)",
      "=Sheet2!A1+'My Sheet'!B2*3",
      "=SUM(Sheet1:Sheet3!A1:B2)",
      "=A1#",
      "=SUM(A1:.A5)",
      "=rate*A1",
      "=LAMBDA(x,x+A1)(2)",
      "=A1:A3 A2",
      "=0.12345678901234567+A1",
      "=\"a\"&A1&{1,2;3,4}",
      "=A1048576+XFD1+B2",
      "=OFFSET(A1,1,0)",
      "=IF(A1>0,B1,C1)",
  };
  // B2 pastes the formula onto itself with no shift. A1 and C1 push references off the top or left
  // edge, and XFC1048575 pushes them past the last row or column.
  const char* targets[] = {"D5", "A1", "B2", "XFC1048575", "C1"};
  type("A1", "4");
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    // A form that does not parse would come back unchanged from printed_copy(), and the comparison
    // below would no longer test a shift.
    ASSERT_TRUE(parse_formula_text(std::string_view(form).substr(1)).has_value());
    type("B2", form);
    copy("B2");
    for (const char* target : targets) {
      SCOPED_TRACE(target);
      paste({{"at", target}});
      const CellRef to = at(target);
      // The expected text is computed from the typed form and not from an earlier paste, so each
      // target is checked on its own.
      EXPECT_EQ(sheet().input_text_at(to.row, to.col), printed_copy(form, at("B2"), to));
      const CellPtr pasted = cell(target);
      ASSERT_TRUE(pasted != nullptr && pasted->formula);
      // The record's tree is the text's.
      auto reread = parse_formula_text(pasted->formula->text);
      ASSERT_TRUE(reread.has_value());
      EXPECT_EQ(*formula_expr(pasted->formula->shared_tree().get()), *formula_expr(reread->get()));
    }
  }
}

TEST_F(PasteSpecialTest, PastedCopiesOfOneShapeShareIt) {
  type("A1", "1");
  type("B1", "=A1*2+$A$1");
  // Filling down gives six formulas with one relative form; D10:D21 has twelve rows and takes them
  // twice.
  run("edit.fillDown", {{"range", "B1:B6"}});
  copy("B1:B6");
  select("D10:D21");  // the block twice
  paste();
  const FormulaTree* shape = shared_shape_of(*cell("D10")->formula);
  ASSERT_NE(shape, nullptr);
  for (uint32_t row = 9; row <= 20; ++row) {
    SCOPED_TRACE(row);
    const CellPtr c = sheet().cell_at(row, 3);
    ASSERT_TRUE(c != nullptr && c->formula);
    EXPECT_EQ(shared_shape_of(*c->formula), shape);
    // Each formula reads the cell to its left in its own row: row index 9 is D10 and must read
    // C10.
    EXPECT_EQ(sheet().input_text_at(row, 3), "=C" + std::to_string(row + 1) + "*2+$A$1");
  }
  // Typed formulas of one relative form, pasted, share one shape too.
  type("F1", "=E1+1");
  type("F2", "=E2+1");
  copy("F1:F2");
  paste({{"at", "G5"}});
  // Checked first, because two formulas without a shape would also compare equal below.
  ASSERT_NE(shared_shape_of(*cell("G6")->formula), nullptr);
  EXPECT_EQ(shared_shape_of(*cell("G5")->formula), shared_shape_of(*cell("G6")->formula));
  EXPECT_EQ(sheet().input_text_at(5, 6), "=F6+1");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Every way a block of formulas, an array formula and a spill reaches its
// destination, as the cells show it afterwards: the moved array ranges
// shift once (an overlapping move would shift them twice if the
// workbook-wide move of the references took them along again).
TEST_F(PasteSpecialTest, PastedFormulasArraysAndSpillsInEveryWay) {
  // Each non-empty cell of the area on sheet s as "A1 input = shown [array]".
  const auto cells = [&](std::string_view area, std::size_t s) {
    std::string out;
    const RangeRef r = *parse_range_ref(area);
    for (uint32_t row = r.start.row; row <= r.end.row; ++row) {
      for (uint32_t col = r.start.col; col <= r.end.col; ++col) {
        const std::string text = sheet(s).input_text_at(row, col);
        const std::string value = cell_display_text(*window().workbook, sheet(s), row, col);
        // A spilled cell has a value but no input, so a cell is left out only when both are empty.
        // That is why entries such as D6 show nothing before the equals sign.
        if (text.empty() && value.empty()) continue;
        out += CellRef{row, col}.to_a1() + " " + text + " = " + value;
        const CellPtr c = sheet(s).cell_at(row, col);
        if (c != nullptr && c->formula && c->formula->array) out += " [" + c->formula->array->to_a1() + "]";
        out += "; ";
      }
    }
    return out;
  };
  // In the copy, C5 has no array range in brackets; its result still reaches C6 as a spill, and F2
  // keeps reading C2. In the cuts the range moves along and F1:F2 follow the block: one row down
  // and one column right turns C1:C2 into D2:D3.
  struct Case {
    const char* what;
    bool cut;
    bool other_sheet;
    const char* at;
    const char* area;  // where to look afterwards, on the destination sheet
    const char* expected;
    const char* outside;  // the formulas in F1:F2 of the first sheet
  } cases[] = {
      {"copy", false, false, "A5", "A5:D6",
       "A5 1 = 1; B5 =A5*10 = 10; C5 =ROW(A5:A6)*10 = 50; D5 =SEQUENCE(2) = 1; "
       "A6 2 = 2; B6 =A6+$A$1 = 3; C6  = 60; D6  = 2; ",
       "F1 =SUM(B1:B2) = 13; F2 =C2 = 20; "},
      {"cut", true, false, "A5", "A5:D6",
       "A5 1 = 1; B5 =A5*10 = 10; C5 =ROW(A5:A6)*10 = 50 [C5:C6]; D5 =SEQUENCE(2) = 1; "
       "A6 2 = 2; B6 =A6+$A$5 = 3; C6  = 60; D6  = 2; ",
       "F1 =SUM(B5:B6) = 13; F2 =C6 = 60; "},
      {"cut over itself", true, false, "B2", "B2:E5",
       "B2 1 = 1; C2 =B2*10 = 10; D2 =ROW(B2:B3)*10 = 20 [D2:D3]; E2 =SEQUENCE(2) = 1; "
       "B3 2 = 2; C3 =B3+$B$2 = 3; D3  = 30; E3  = 2; ",
       "F1 =SUM(C2:C3) = 13; F2 =D3 = 30; "},
      {"cut to another sheet", true, true, "A5", "A5:D6",
       "A5 1 = 1; B5 =Sheet2!A5*10 = 10; C5 =ROW(Sheet2!A5:A6)*10 = 50 [C5:C6]; D5 =SEQUENCE(2) = 1; "
       "A6 2 = 2; B6 =Sheet2!A6+Sheet2!$A$5 = 3; C6  = 60; D6  = 2; ",
       "F1 =SUM(Sheet2!B5:B6) = 13; F2 =Sheet2!C6 = 60; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window for each case keeps cells from earlier cases out of the area and away from the
    // formulas in F1:F2.
    state.new_blank_window();
    if (c.other_sheet) run("home.insertSheet", {{"name", "Sheet2"}, {"before", 1}});
    run("sheet.activate", {{"sheet", 0}});
    type_cells({{"A1", "1"}, {"A2", "2"}, {"B1", "=A1*10"}, {"B2", "=A2+$A$1"}});
    select("C1:C2");
    run("cell.set", {{"cell", "C1"}, {"input", "=ROW(A1:A2)*10"}, {"array", true}});
    type_cells({{"D1", "=SEQUENCE(2)"}, {"F1", "=SUM(B1:B2)"}, {"F2", "=C2"}});
    // A block taller than the array: the array's moved range lies inside
    // the block's old place when the move is short.
    if (c.cut) cut("A1:D4");
    else copy("A1:D4");
    if (c.other_sheet) run("sheet.activate", {{"sheet", 1}});
    select(c.at);
    paste();
    // The area is read on the destination sheet, but F1:F2 on the first one, since those formulas
    // lie outside the block and do not move.
    const std::size_t to = c.other_sheet ? 1 : 0;
    EXPECT_EQ(cells(c.area, to), c.expected);
    EXPECT_EQ(cells("F1:F2", 0), c.outside);
  }
}

}  // namespace
}  // namespace tavix
