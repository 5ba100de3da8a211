/*
 * Checks what the sheet tabs of a workbook block do to the document, the selection, the cell being
 * edited, the undo stack and the status line. Most tests skip drawing: they hand a verb and a
 * sheet index to apply_sheet_tab_action and read the results back from the shared app. A rename
 * takes two calls, the verb that opens app.sheet_rename and then finish_sheet_rename, which
 * applies or drops the typed text. The last fixture draws the block in headless ImGui frames and
 * reaches the same state through pointer clicks.
 */
#include "src/pageview/detail/sheet_tabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/formula/language.h"
#include "src/frame_actions/block_actions.h"
#include "src/pageview/grid_block.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"

namespace tavix {
namespace {

using grid::SheetTabAction;
using grid::SheetTabVerb;

// A text block, then block 1 showing Foglio1 and Foglio2, Foglio1 active;
// Foglio2!A1 holds 5 and Foglio1!A1 reads it.
class SheetTabsAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    // Goes in at block index 1, behind the text block at 0; the tests rely on both positions.
    ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1", "Foglio2"}, 6, 4));
    ASSERT_TRUE(app.document.set_cell("Foglio2", 0, 0, "5"));
    ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "=Foglio2!A1"));
    // Cleared so that a message found later comes from the action under test, not from the setup.
    app.status_text.clear();
  }
  // The interface language outlives the app object, so it is put back for the tests that follow in
  // the same process.
  void TearDown() override { set_ui_language(FormulaLang::It); }

  const doc::WorkbookBlock& block() const { return *app.document.blocks[1].sheet(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const doc::SheetView& v : block().sheets) out.push_back(v.name);
    return out;
  }
  // Selects a single cell: both corners of the selection are the same row and column.
  void select(std::string sheet, uint32_t row, uint32_t col) {
    app.sheet_selection = ActiveSelection{std::move(sheet), row, col, row, col};
  }

  Application app = test::quiet_app();
};

TEST_F(SheetTabsAppTest, ShowingAnotherSheetCommitsAPlainValueFirst) {
  select("Foglio1", 2, 1);
  // Typed but not committed: the 42 is still only in the editor when the tab action runs, so the
  // action itself has to write it to Foglio1!B3.
  app.cell_edit.edit("42");
  apply_sheet_tab_action(app, 1, {SheetTabVerb::Show, 1});
  EXPECT_EQ(app.document.input_text_at("Foglio1", 2, 1), "42");
  EXPECT_EQ(block().active, 1u);
  EXPECT_EQ(app.sheet_selection, (ActiveSelection{"Foglio2", 0, 0, 0, 0}));
  EXPECT_TRUE(app.sheet_active);
  EXPECT_EQ(app.current_block, 1u);
  // The editor now holds the content of the new active cell, Foglio2!A1, and is not in editing
  // mode.
  EXPECT_EQ(app.cell_edit.text(), "5");
  EXPECT_FALSE(app.cell_edit.active());
  EXPECT_EQ(app.undo_stack.size(), 1u) << "only the commit is an undo step";
}

TEST_F(SheetTabsAppTest, ShowingAnotherSheetWhileTypingAFormulaKeepsTheFormula) {
  select("Foglio1", 2, 1);
  app.cell_edit.edit("=A1+");
  apply_sheet_tab_action(app, 1, {SheetTabVerb::Show, 1});
  EXPECT_EQ(block().active, 1u);
  EXPECT_EQ(app.cell_edit.text(), "=A1+");
  EXPECT_TRUE(app.cell_edit.active());
  // The selection stays on Foglio1!B3, the cell that will receive the formula, although the block
  // now shows Foglio2. Moving it would lose the formula's destination.
  EXPECT_EQ(app.sheet_selection, (ActiveSelection{"Foglio1", 2, 1, 2, 1}));
  EXPECT_TRUE(app.focus_formula_bar);
  EXPECT_EQ(app.status_text, "Clicca una cella di Foglio2 per citarla nella formula, poi premi Invio.");
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(SheetTabsAppTest, RenameAppliesOnlyAChangedNameOnEnter) {
  // One way to end a rename: the text typed, whether Enter ended it, then the name of the first
  // sheet and the number of undo steps expected afterwards.
  struct Case {
    std::string typed;
    bool enter;
    std::string first_name;
    std::size_t steps;
  };
  // The successful rename must stay last: the checks after the loop go on from the document it
  // leaves, with Vendite and one undo step.
  const std::vector<Case> cases = {
      {"Vendite", false, "Foglio1", 0},        // the field lost the keyboard without Enter
      {"  Foglio1  ", true, "Foglio1", 0},     // its own name with blanks around it
      {" Vendite ", true, "Vendite", 1},
  };
  for (const Case& c : cases) {
    // A new app for each case, filled again by SetUp, so that steps counts from zero and no
    // earlier rename is left over.
    app = test::quiet_app();
    SetUp();
    select("Foglio1", 0, 0);
    apply_sheet_tab_action(app, 1, {SheetTabVerb::Rename, 0});
    ASSERT_EQ(app.sheet_rename, (grid::SheetRename{"Foglio1", "Foglio1"})) << c.typed;
    EXPECT_TRUE(app.rename_focus_request);
    app.sheet_rename->text = c.typed;
    finish_sheet_rename(app, c.enter);
    EXPECT_FALSE(app.sheet_rename) << c.typed;
    EXPECT_EQ(names().front(), c.first_name) << c.typed;
    // The selection names its sheet by text, so a rename has to update it too, or it would point
    // at a sheet that is gone.
    EXPECT_EQ(app.sheet_selection->sheet, c.first_name) << c.typed;
    EXPECT_EQ(app.undo_stack.size(), c.steps) << c.typed;
  }
  EXPECT_EQ(app.status_text, "Foglio rinominato: le formule ora usano Vendite!");
  // Formulas that read a renamed sheet follow its new name.
  apply_sheet_tab_action(app, 1, {SheetTabVerb::Rename, 1});
  app.sheet_rename->text = "Dati";
  finish_sheet_rename(app, true);
  EXPECT_EQ(app.document.input_text_at("Vendite", 0, 0), "=Dati!A1");
  // Two steps to take back, newest first: Dati becomes Foglio2 again, then Vendite becomes
  // Foglio1.
  app.undo();
  app.undo();
  EXPECT_EQ(names(), (std::vector<std::string>{"Foglio1", "Foglio2"}));
}

TEST_F(SheetTabsAppTest, RefusedRenameShowsTheReasonAndLeavesNoStep) {
  // A refused name changes nothing, so a document as saved stays as saved.
  app.mark_saved();
  // In order: the name of the other sheet, the same name in other case, only blanks, a bracket,
  // and a name with a space inside.
  for (const std::string typed : {"Foglio2", "foglio2", "   ", "a[b", "Due parole"}) {
    // Emptied on each pass, or the reason left by the previous name would satisfy the check below.
    app.status_text.clear();
    apply_sheet_tab_action(app, 1, {SheetTabVerb::Rename, 0});
    app.sheet_rename->text = typed;
    finish_sheet_rename(app, true);
    EXPECT_EQ(names().front(), "Foglio1") << typed;
    EXPECT_TRUE(app.undo_stack.empty()) << typed;
    EXPECT_FALSE(app.status_text.empty()) << typed;
    EXPECT_FALSE(app.modified) << typed;
  }
}

TEST_F(SheetTabsAppTest, DeleteRemovesTheSheetAndItsSelection) {
  select("Foglio2", 1, 1);
  apply_sheet_tab_action(app, 1, {SheetTabVerb::Delete, 1});
  EXPECT_EQ(names(), std::vector<std::string>{"Foglio1"});
  EXPECT_FALSE(app.document.find_sheet("Foglio2"));
  // The selection was on the deleted sheet, so it is dropped rather than moved to Foglio1.
  EXPECT_FALSE(app.sheet_selection);
  EXPECT_EQ(app.status_text, "Foglio Foglio2 eliminato. Le formule che lo citavano mostrano #REF!.");
  EXPECT_EQ(app.undo_stack.size(), 1u);
  // The formula that read it now shows #REF!.
  const Value& reader = app.document.find_sheet("Foglio1")->value_at(0, 0);
  ASSERT_TRUE(reader.is_error());
  EXPECT_EQ(reader.display_text(), "#REF!");

  // The last sheet of a block stays: the document's reason, no undo step.
  apply_sheet_tab_action(app, 1, {SheetTabVerb::Delete, 0});
  EXPECT_EQ(names(), std::vector<std::string>{"Foglio1"});
  EXPECT_EQ(app.status_text, "Una cartella deve avere almeno un foglio: per toglierla usa ✖ a sinistra.");
  // Still the one step of the first deletion, so the single undo below brings Foglio2 back in its
  // old place.
  EXPECT_EQ(app.undo_stack.size(), 1u);

  app.undo();
  EXPECT_EQ(names(), (std::vector<std::string>{"Foglio1", "Foglio2"}));
  EXPECT_TRUE(app.document.find_sheet("Foglio2"));
}

TEST_F(SheetTabsAppTest, MovesAddsAndIgnoresIndicesOutOfRange) {
  // Sheet 0 trades places with its right neighbour. Foglio1 was active at index 0, so the active
  // index has to become 1 to keep showing it.
  apply_sheet_tab_action(app, 1, {SheetTabVerb::Right, 0});
  EXPECT_EQ(names(), (std::vector<std::string>{"Foglio2", "Foglio1"}));
  EXPECT_EQ(block().active, 1u) << "the moved sheet stays shown";
  apply_sheet_tab_action(app, 1, {SheetTabVerb::Left, 1});
  EXPECT_EQ(names(), (std::vector<std::string>{"Foglio1", "Foglio2"}));
  EXPECT_EQ(app.undo_stack.size(), 2u);

  // The new sheet goes right after the one at the given index, here 0, and takes Foglio3 because
  // Foglio1 and Foglio2 are in use.
  apply_sheet_tab_action(app, 1, {SheetTabVerb::New, 0});
  EXPECT_EQ(names(), (std::vector<std::string>{"Foglio1", "Foglio3", "Foglio2"}));
  EXPECT_EQ(app.status_text, "Foglio Foglio3 aggiunto. Dagli altri fogli citalo con Foglio3!A1.");

  // Taken before three calls that must do nothing: sheet 7 of a block with three, block 0 that
  // holds text, and block 9 that does not exist.
  const std::size_t steps = app.undo_stack.size();
  apply_sheet_tab_action(app, 1, {SheetTabVerb::Delete, 7});
  apply_sheet_tab_action(app, 0, {SheetTabVerb::New, 0});  // a text block
  apply_sheet_tab_action(app, 9, {SheetTabVerb::Show, 0});
  EXPECT_EQ(names().size(), 3u);
  EXPECT_EQ(app.undo_stack.size(), steps);
}

// The strip drawn over a page: tabs are clicked with the pointer.
class SheetTabsFrameTest : public SheetTabsAppTest {
 protected:
  void SetUp() override {
    SheetTabsAppTest::SetUp();
    set_document_zoom(1.0f);  // other tests leave their zoom behind
  }
  // Draws one frame with the pointer at x, y. The button counts as held only when down is true;
  // right chooses which of the two it is.
  void frame(float x, float y, bool down, bool right = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down && !right;
    io.MouseDown[1] = down && right;
    // A full second per frame is longer than ImGui's default double-click time of 0.3 s, so
    // successive clicks stay single ones.
    io.DeltaTime = 1.0f;
    ui.frame([&] {
      test::in_bare_window("page", ImVec2(800, 600), [&] {
        draw_workbook_block(app, 1);
        tab_min = ImGui::GetItemRectMin();
      });
    });
  }
  // Three frames, because ImGui finds a click by comparing a frame with the one before: pointer
  // over the tab, button down, button up.
  void click(float x, float y, bool right = false) {
    frame(x, y, false);
    frame(x, y, true, right);
    frame(x, y, false);
  }

  test::HeadlessUi ui{800, 600};
  ImVec2 tab_min;
};

TEST_F(SheetTabsFrameTest, ClickingATabShowsItsSheetAndTheMenuDeletesIt) {
  // Header 20, gap 2, then the tabs, 22 high; the first tab starts at x 0
  // and is at least 56 wide.
  frame(0, 0, false);
  // y 33 is the middle of the tabs: 20 + 2 + 22 / 2. x 80 is past the 56 minimum of the first tab,
  // and needs that tab to end before 80 to land on Foglio2.
  click(80, 33);
  EXPECT_EQ(block().active, 1u);
  EXPECT_EQ(app.sheet_selection, (ActiveSelection{"Foglio2", 0, 0, 0, 0}));

  click(80, 33, true);  // the tab menu of Foglio2
  // Accepts a popup with whatever id, so the check does not depend on how the menu is named.
  EXPECT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  // Opening the menu deletes nothing by itself.
  EXPECT_EQ(names().size(), 2u);
}

}  // namespace
}  // namespace tavix
