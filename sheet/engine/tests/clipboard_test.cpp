// The text form of a range, copy and cut into the engine clipboard, Cancel
// Copy, and paste of text from another program.
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/clipboard.h"
#include "sheet/engine/cmd/query_tsv.h"
#include "sheet/engine/list_helpers.h"
#include "sheet/engine/params.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Adds one shortcut to the shared edit fixture, so the tests can write a range in A1 notation and
// compare its text form.
class ClipboardTest : public EditFixture {
protected:
  // Reads the sheet at index 0, whichever sheet is active. The parsed range is dereferenced
  // unchecked, so the argument must be a valid reference.
  std::string tsv(std::string_view range) {
    return range_to_tsv(*window().workbook, 0, *parse_range_ref(range));
  }
};

TEST_F(ClipboardTest, RangeAsTabSeparatedText) {
  type_cells({{"A1", "1"}, {"B1", "two"}, {"B2", "=A1*3"}});
  // The empty A2 still takes its place before the tab, and the last row ends in a line feed like
  // the others.
  EXPECT_EQ(tsv("A1:B2"), "1\ttwo\n\t3\n");
  // One empty cell gives one empty line, not an empty string.
  EXPECT_EQ(tsv("C5"), "\n");
  sheet_mut().set_cell(0, 0, Cell::from_value(Value::text_from_str("say \"hi\"")));
  sheet_mut().set_cell(0, 1, Cell::from_value(Value::text_from_str("a\tb")));
  sheet_mut().set_cell(0, 2, Cell::from_value(Value::text_from_str("a\rb")));
  sheet_mut().set_cell(0, 3, Cell::from_value(Value::text_from_str("a\nb")));
  // A quote, a tab or a line feed puts the field in quotes, with inner quotes doubled. A lone
  // carriage return does not, so a\rb stays bare.
  EXPECT_EQ(tsv("A1:D1"), "\"say \"\"hi\"\"\"\t\"a\tb\"\ta\rb\t\"a\nb\"\n");
  EXPECT_EQ(range_to_tsv(*window().workbook, 1, RangeRef{}), "");
}

TEST_F(ClipboardTest, TextShowsFormulasHonoursHiddenFormulasAndSkipsHiddenRows) {
  type_cells({{"A1", "=1+1"}, {"A2", "5"}, {"A3", "=2+2"}});
  sheet_mut().show_formulas = true;
  EXPECT_EQ(tsv("A1:A3"), "=1+1\n5\n=2+2\n");
  sheet_mut().rows[1].hidden = true;
  // Only hidden rows drop out of the text: column A is hidden here too, yet its formulas are still
  // written.
  sheet_mut().cols[0].hidden = true;
  EXPECT_EQ(tsv("A1:A3"), "=1+1\n=2+2\n");
  sheet_mut().rows[0].hidden = true;
  sheet_mut().rows[2].hidden = true;
  // With all three rows hidden not even a line feed is left, unlike a range of empty cells.
  EXPECT_EQ(tsv("A1:A3"), "");
}

TEST_F(ClipboardTest, LargeRangesAreCutToTheirCorner) {
  type("A2000", "x");
  type("A2001", "y");
  const std::string column = tsv("A1:C1048576");  // 3,145,728 cells: cut to A1:C2000
  EXPECT_EQ(std::count(column.begin(), column.end(), '\n'), 2000);
  // Row 2000 is the last one kept, so x survives and y, one row lower, does not.
  EXPECT_NE(column.find("x"), std::string::npos);
  EXPECT_EQ(column.find("y"), std::string::npos);
  const std::string wide = tsv("A1:XFD2000");
  // 999 tabs on each of 2000 lines mean 1000 columns are kept out of the 16,384 up to XFD.
  EXPECT_EQ(std::count(wide.begin(), wide.end(), '\t'), 2000 * 999);
  const std::string one_column = tsv("A:A");  // 1,048,576 cells: written in full
  EXPECT_EQ(std::count(one_column.begin(), one_column.end(), '\n'), 1048576);
}

TEST_F(ClipboardTest, CopyStoresTheBlockAndReturnsItsText) {
  type("A1", "1");
  type("B2", "2");
  JsonValue r = run("edit.copy", {{"range", "A1:B2"}, {"html", "yes"}});
  // The whole answer is compared, so the html parameter must add no key to it.
  EXPECT_EQ(r, (JsonValue{{"range", "A1:B2"}, {"text", "1\t\n\t2\n"}}));
  ASSERT_TRUE(state.clipboard);
  EXPECT_FALSE(state.clipboard->cut);
  // A single block is described by source_range alone; the list of ranges stays empty.
  EXPECT_TRUE(state.clipboard->ranges.empty());
  EXPECT_EQ(state.clipboard->workbook, window().workbook);
  EXPECT_EQ(state.clipboard->document_id, window().document_id);
  // A later edit leaves what was copied alone.
  type("A1", "9");
  EXPECT_EQ(state.clipboard->workbook->sheet(0)->value_at(0, 0).as_number(), 1);
  // The three steps are the three calls to type: A1, B2 and A1 again.
  EXPECT_TRUE(window().undo.size() == 3);  // the copy pushed no step
}

TEST_F(ClipboardTest, WholeLinesAreCutToTheUsedArea) {
  // A1 and D20 stretch the used area to A1:D20, which bounds the whole columns and rows below.
  for (const char* c : {"A1", "D20"}) type(c, "1");
  EXPECT_EQ(run("edit.copy", {{"range", "A:A"}})["range"], "A1:A20");
  // The answer reports the clipped range, but the clipboard remembers the range as it was asked
  // for.
  EXPECT_EQ(state.clipboard->source_range.to_a1(), "A:A");
  EXPECT_EQ(run("edit.cut", {{"range", "3:4"}})["range"], "A3:D4");
  EXPECT_TRUE(state.clipboard->cut);

  Sheet empty;
  // With no used cells, whole lines shrink to their first cell rather than to nothing: A:C gives
  // A1 and rows 3:4 give A3.
  EXPECT_EQ(clip_to_used_area({RangeRef::whole_columns(0, 2)}, empty).front().to_a1(), "A1");
  EXPECT_EQ(clip_to_used_area({RangeRef::whole_rows(2, 3)}, empty).front().to_a1(), "A3");
  Sheet used;
  used.set_cell(9, 2, Cell::from_value(Value::number(1)));  // C10
  used.set_cell(4, 0, Cell::from_value(Value::number(1)));  // A5
  // Only the far end is pulled in. The used cells start at row 5 and end at row 10, yet B:B
  // becomes B1:B10, not B5:B10.
  EXPECT_EQ(clip_to_used_area({RangeRef::whole_columns(1, 1)}, used).front().to_a1(), "B1:B10");
  // A range that is not made of whole lines passes through unchanged, even where it holds no used
  // cell.
  EXPECT_EQ(clip_to_used_area({*parse_range_ref("B2:C3")}, used).front().to_a1(), "B2:C3");
}

TEST_F(ClipboardTest, RefusalsKeepTheClipboard) {
  type("A1", "1");
  run("edit.copy", {{"range", "A1"}});
  const std::string text = state.clipboard->text;
  // Cut refuses these two areas although they span the same rows; the copy below is refused with
  // areas one row apart.
  EXPECT_EQ(error_of("edit.cut", {{"range", "A1:A3,C1:C3"}}), "This action won't work on multiple selections.");
  EXPECT_EQ(error_of("edit.copy", {{"range", "A1:A3,C2:C4"}}), "This action won't work on multiple selections.");
  EXPECT_EQ(error_of("edit.copy", {{"range", "Nope!A1"}}), "invalid parameters for `range`: no sheet named `Nope`");
  EXPECT_EQ(error_of("edit.copy", {{"sheet", 4}}), "invalid parameters for `sheet`: no such sheet");
  ASSERT_TRUE(state.clipboard);
  // None of the four refused commands may have replaced or dropped the earlier copy.
  EXPECT_EQ(state.clipboard->text, text);
  EXPECT_EQ(run("edit.clearClipboard"), JsonValue());
  EXPECT_FALSE(state.clipboard);
  // Clearing an already empty clipboard succeeds with the same null answer.
  EXPECT_EQ(run("edit.clearClipboard"), JsonValue());
}

TEST_F(ClipboardTest, PastedTextIsReadWithQuotes) {
  // Each entry pairs a pasted text with the grid read from it. A final line feed closes the last
  // row instead of opening another, and rows may differ in length. Quotes have meaning only at the
  // start of a field: x"y" keeps them, "ab"c loses them, and an unclosed one runs to the end of
  // the text. Two line feeds give two rows of one empty field, while empty text gives no rows.
  expect_results<std::string_view, TextGrid>(parse_pasted_text, {
      {"a\tb\nc", {{"a", "b"}, {"c"}}},
      {"a\tb\nc\n", {{"a", "b"}, {"c"}}},
      {"a\r\nb", {{"a"}, {"b"}}},
      {"a\rb", {{"ab"}}},
      {"\"x\"\"y\"", {{"x\"y"}}},
      {"\"a\tb\nc\"\td", {{"a\tb\nc", "d"}}},
      {"x\"y\"", {{"x\"y\""}}},
      {"\"ab\"c", {{"abc"}}},
      {"a\t", {{"a", ""}}},
      {"\n\n", {{""}, {""}}},
      {"", {}},
      {"\"open", {{"open"}}},
  });
}

TEST_F(ClipboardTest, PasteOfOutsideTextTypesEveryCell) {
  select("B2");
  JsonValue r = run("edit.paste", {{"text", "a\tb\nc"}});
  // The width is that of the longest row: the second line holds one field, but the block still
  // counts two columns.
  EXPECT_EQ(r, (JsonValue{{"rows", 2}, {"cols", 2}}));
  EXPECT_EQ(selection_text(), "B2:C3");
  EXPECT_EQ(window().active_cell.to_a1(), "B2");
  EXPECT_EQ(shown("C2"), "b");
  EXPECT_EQ(shown("B3"), "c");

  // The at parameter wins over the selection, which is B2:C3 by now.
  r = run("edit.paste", {{"text", "5\t=A1*2\t=SUM(1\t=1+\n"}, {"at", "A1"}});
  EXPECT_EQ(shown("A1"), "5");
  EXPECT_EQ(shown("B1"), "10");
  EXPECT_EQ(input("C1"), "=SUM(1)");  // closed by the parser
  // A formula the parser refuses is kept as its text, in the default style.
  EXPECT_EQ(input("D1"), "=1+");
  EXPECT_TRUE(sheet().cell_at(0, 3)->value.is_text());

  // Past the sheet's edge the block is cut and the selection clamped.
  r = run("edit.paste", {{"text", "1\t2\t3\n4\t5\t6"}, {"at", "XFC1048576"}});
  EXPECT_EQ(selection_text(), "XFC1048576:XFD1048576");
  // XFC1048576 leaves room for one row and two columns, so 1 and 2 are written while 3 and the
  // whole second line fall away.
  EXPECT_EQ(shown("XFD1048576"), "2");
}

TEST_F(ClipboardTest, EmptyTextWritesNothingAndKeepsTheSelection) {
  select("C3");
  // Empty text is a valid paste of zero rows. A missing text, or one that is not a string, is an
  // error when nothing has been copied, as below.
  EXPECT_EQ(run("edit.paste", {{"text", ""}}), (JsonValue{{"rows", 0}, {"cols", 0}}));
  EXPECT_EQ(selection_text(), "C3");
  EXPECT_EQ(error_of("edit.paste"), "Nothing to paste.");
  EXPECT_EQ(error_of("edit.paste", {{"text", 5}}), "Nothing to paste.");
  EXPECT_EQ(error_of("edit.paste", {{"text", "x"}, {"at", "nowhere"}}),
            "invalid parameters for `cell`: invalid cell reference `nowhere` for `at`");
}

TEST_F(ClipboardTest, PasteOfTheCopiedTextComesFromTheEngineClipboard) {
  type("A1", "=1+1");
  JsonValue copied = run("edit.copy", {{"range", "A1"}});
  // The engine's own paste goes through Paste Special, whatever it answers;
  // an inner line break that differs makes it outside text.
  CommandResult own = execute_command(state, "edit.paste", {{"text", copied["text"].get<std::string>() + "\r\n"}});
  // If the paste succeeds, A1 must still hold its formula; read as outside text, the copied 2
  // would have been typed over it.
  if (own) {
    EXPECT_EQ(input("A1"), "=1+1");
  }
  run("edit.paste", {{"text", "2\r\n3"}, {"at", "A1"}});
  EXPECT_EQ(input("A1"), "2");
  EXPECT_EQ(input("A2"), "3");
  EXPECT_EQ(state.clipboard->text, "2\n");  // the clipboard is not touched by a paste
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Every landed command of the family needs an open workbook, and the
// reasons of the four availability checks are exact.
TEST(EditCatalogue, EveryCommandNeedsAWorkbookAndTheReasonsAreExact) {
  EngineState state;
  for (const CommandRecord& r : edit_catalog()) {
    SCOPED_TRACE(r.id);
    EXPECT_TRUE(r.recordable);
    // Stops here on a missing check, because the next line calls through the pointer.
    ASSERT_NE(r.available, nullptr);
    EXPECT_EQ(r.available(state), std::optional<std::string>("no workbook open"));
  }
  state.new_blank_window();
  EXPECT_EQ(clipboard_available(state), std::optional<std::string>("the clipboard is empty"));
  ASSERT_TRUE(execute_command(state, "edit.copy", {{"range", "A1"}}));
  EXPECT_EQ(clipboard_available(state), std::nullopt);
  ASSERT_TRUE(execute_command(state, "edit.clearClipboard", JsonValue::object()));
  EXPECT_EQ(clipboard_available(state), std::optional<std::string>("the clipboard is empty"));
  // Paste stays available with an empty clipboard, since its text can come in as a parameter.
  EXPECT_EQ(find_command("edit.paste")->available(state), std::nullopt);
  const CommandRecord* cut = find_command("edit.cut");
  ASSERT_NE(cut, nullptr);
  // Cut and copy must describe the same parameters, so a change to one has to be made in both.
  EXPECT_EQ(cut->params, find_command("edit.copy")->params);
}

}  // namespace
}  // namespace tavix
