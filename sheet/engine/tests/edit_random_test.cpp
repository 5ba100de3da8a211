// Random sequences of editing commands, each undone and redone: the state
// after an undo is the state before the command, and a redo brings back the
// state after it. Refused commands change nothing at all.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "sheet/engine/detail/services.h"
#include "sheet/engine/tests/edit_fixture.h"

namespace tavix {
namespace {

// Runs commands drawn from a seeded generator against one workbook and compares text dumps of the
// first sheet and the window around them. A command that adds an undo step is undone, compared,
// redone and compared again; the redone state is where the next step starts, so edits pile up over
// a run. Commands and direct edits draw from the same generator, so the order of draws decides the
// whole sequence.
class EditRandomTest : public EditFixture {
 protected:
  // Everything the commands may change, as text: cells (position, edit
  // text, style), notes, links, merges, the selection and the clipboard.
  std::string dump(bool with_clipboard = true) {
    std::string out;
    const Sheet& s = sheet();
    for (CellEntry e : s.cells.iter_range(RangeRef::whole_sheet())) {
      // The style number is part of each entry, so a change of format alone shows up as a
      // difference.
      out += CellRef{e.row, e.col}.to_a1() + "=" + e.cell.input_text() + "/" + std::to_string(e.cell.style) + ";";
    }
    // Notes and links are recorded by position alone; the ones this test adds are all
    // default-made, so they have no content to tell apart.
    for (const auto& [c, _] : s.comments) out += "note " + c.to_a1() + ";";
    for (const auto& [c, _] : s.hyperlinks) out += "link " + c.to_a1() + ";";
    for (const RangeRef& m : s.merges) out += "merge " + m.to_a1() + ";";
    out += "sel " + selection_text() + " @" + window().active_cell.to_a1() + " ^" + window().anchor.to_a1();
    if (with_clipboard) out += state.clipboard ? " clip " + state.clipboard->text : " noclip";
    return out;
  }

  // Rows 0 to 5 and columns 0 to 4 keep the drawn cells within A1:E6, so commands often meet cells
  // that earlier ones filled.
  std::string cell(std::mt19937& rng) { return CellRef{uint32_t(rng() % 6), uint32_t(rng() % 5)}.to_a1(); }
  std::string range(std::mt19937& rng) {
    const std::string a = cell(rng);
    // One draw in four gives a single cell. Otherwise the second corner may lie above or left of
    // the first, as in `D5:B2`, so commands also get reversed corners.
    return rng() % 4 == 0 ? a : a + ":" + cell(rng);
  }
  JsonValue random_command(std::mt19937& rng, std::string& id) {
    // With cells drawn from A1:E6, `=A1+1` can land in A1 and `=SUM(A1:B3)` inside its own range,
    // so formulas that refer to themselves occur too.
    static const char* const kInputs[] = {"1", "-2.5", "abc", "=A1+1", "=SUM(A1:B3)", "", "=1/0", "TRUE", "10%"};
    static const char* const kWhat[] = {"all", "values", "formats", "formulas", "notes", "validation",
                                        "allExceptBorders", "columnWidths", "valuesAndNumberFormats"};
    static const char* const kOperations[] = {"none", "add", "subtract", "multiply", "divide"};
    // The labels are out of order: 0 and 1 share `cell.set`, giving it 2 chances in 22, and 11 is
    // the one value left to `default`. A case numbered 22 or more is never drawn unless the
    // modulus grows.
    switch (rng() % 22) {
      case 18: id = "edit.cut"; return {{"range", range(rng)}};
      case 19:
        id = "edit.pasteSpecial";
        return {{"what", kWhat[rng() % std::size(kWhat)]},
                {"operation", kOperations[rng() % std::size(kOperations)]},
                {"transpose", rng() % 3 == 0},
                {"skipBlanks", rng() % 3 == 0},
                {"link", rng() % 5 == 0}};
      case 20:
        id = "edit.formatPainter";
        if (rng() % 2 == 0) return {{"sticky", rng() % 2 == 0}};
        return {{"apply", range(rng)}};
      case 21: id = "edit.flashFill"; return {{"range", cell(rng)}};
      case 16:
        id = "edit.replace";
        return {{"what", rng() % 2 ? "1" : "a*"},
                {"with", kInputs[rng() % std::size(kInputs)]},
                {"wholeCell", rng() % 2 == 0}};
      case 17: id = "edit.find"; return {{"what", "1"}, {"all", rng() % 2 == 0}};
      case 12: id = "edit.fillDown"; return {{"range", range(rng)}};
      case 13: id = "edit.fillLeft"; return {{"range", range(rng)}};
      case 14:
        id = "edit.autoFill";
        return {{"source", range(rng)}, {"target", range(rng)}, {"mode", rng() % 2 ? "series" : "alternate"}};
      case 15: id = "range.fill"; return {{"range", range(rng)}, {"input", kInputs[rng() % std::size(kInputs)]}};
      case 0:
      case 1: id = "cell.set"; return {{"cell", cell(rng)}, {"input", kInputs[rng() % std::size(kInputs)]}};
      case 2: id = "edit.clearAll"; return {{"range", range(rng)}};
      case 3: id = "edit.clearContents"; return {{"range", range(rng)}};
      case 4: id = "edit.clearFormats"; return {{"range", range(rng)}};
      case 5: id = "edit.clearComments"; return {{"range", range(rng)}};
      case 6: id = "edit.clearHyperlinks"; return {{"range", range(rng)}};
      case 7: id = "edit.paste"; return {{"text", "1\t=A1*2\n\"x\ty\"\t"}, {"at", cell(rng)}};
      case 8: id = "edit.copy"; return {{"range", range(rng)}};
      case 9: id = "selection.set"; return {{"range", range(rng)}};
      case 10:
        id = "selection.move";
        // The cast comes before the subtraction because the generator's numbers are unsigned: a
        // draw of 0 has to become -1, not wrap to a huge value.
        return {{"dr", int(rng() % 3) - 1}, {"dc", int(rng() % 3) - 1}, {"jump", rng() % 2 == 0}};
      default: id = "edit.selectAll"; return JsonValue::object();
    }
  }
};

TEST_F(EditRandomTest, UndoGivesBackTheStateBeforeAndRedoTheStateAfter) {
  int undone = 0;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    // A fresh engine per seed drops the last run's window, history and clipboard, so a failure can
    // be repeated from its traced seed alone.
    state = EngineState();
    state.new_blank_window();
    std::mt19937 rng(seed);
    for (int step = 0; step < 150; ++step) {
      std::string id;
      JsonValue params = random_command(rng, id);
      // Some cells carry a note, a link, a style or a merge for the clear
      // commands to find (outside the history, as a file read would).
      if (rng() % 10 == 0) {
        StyleTable& styles = window().workbook_mut().styles.mut();
        const StyleId style =
            rng() % 2 == 0 ? style_with_bold(styles, kDefaultStyleId) : checkbox_style(styles, kDefaultStyleId);
        Sheet& s = sheet_mut();
        const CellRef c{uint32_t(rng() % 6), uint32_t(rng() % 5)};
        s.comments[c] = Comment{};
        s.hyperlinks[c] = Hyperlink{};
        s.set_style_at(c.row, c.col, style);
        // Assigning the whole list leaves one 2x2 merge at most from here, so merges added by
        // later steps cannot overlap it. From E6 it reaches F7, just outside the drawn cells.
        if (rng() % 3 == 0) s.merges = {RangeRef::from_corners(c.row, c.col, c.row + 1, c.col + 1)};
        window().undo.clear();
        window().redo.clear();
      }
      const std::string before = dump();
      const std::string dump_before_without_clipboard = dump(false);
      const WorkbookRef workbook_before = window().workbook;
      // A command counts as undoable when it makes this list longer, so the size is read after the
      // direct edit above has emptied it.
      const std::size_t steps = window().undo.size();
      SCOPED_TRACE(id + " " + params.dump());
      CommandResult r = execute_command(state, id, params);
      if (!r) {
        EXPECT_EQ(dump(), before) << r.error();
        EXPECT_EQ(window().workbook, workbook_before);
        continue;
      }
      if (window().undo.size() == steps) continue;  // not undoable
      const std::string after = dump();
      ++undone;
      // The result is not checked here; an undo that fails shows up in the two comparisons below.
      execute_command(state, "edit.undo", JsonValue::object());
      // The clipboard is no part of the history (a moved cut stays empty).
      EXPECT_EQ(dump(false), dump_before_without_clipboard);
      EXPECT_EQ(window().workbook, workbook_before);
      execute_command(state, "edit.redo", JsonValue::object());
      EXPECT_EQ(dump(), after);
      // Asserts rather than expects, since further steps on a broken cell store would only add
      // misleading failures.
      ASSERT_TRUE(sheet().cells.check_invariants().has_value());
    }
  }
  // Most steps change the workbook; the test is void if none did.
  EXPECT_GT(undone, 200);
}

}  // namespace
}  // namespace tavix
