/*
 * Runs handle_shortcuts on hand-built key presses and input events, then checks what changed in
 * the Application: undo history, formats, selection, cell editor, clipboard and status line. The
 * fixture keeps one Application between calls, so a test reads as a series of frames where later
 * keys start from the state earlier ones left, while input and output are replaced on each call.
 * Tests put the text focus, sheet selection, cell editor or popup in place directly, because the
 * same key acts differently depending on them. The last two tests send no keys and call
 * run_on_sheet, which runs a sheet command by name with JSON arguments and reports refusals in the
 * status line.
 */
#include "src/frame_tabs/shortcuts.h"

#include <gtest/gtest.h>

#include "src/app/tests/quiet_app.h"
#include "src/textpage/text_actions.h"

#include "sheet/engine/command.h"

#include <functional>
#include <string>
#include <vector>

namespace tavix {
namespace {

using test::quiet_app;

// The two flags after the key are Ctrl and Shift, so ctrl(Key::Z, true) stands for Ctrl+Shift+Z.
KeyPress ctrl(Key k, bool shift = false) { return {k, true, shift, false}; }
KeyPress plain(Key k, bool shift = false) { return {k, false, shift, false}; }

class ShortcutsTest : public ::testing::Test {
 protected:
  // Plays one frame. The input is stored in the fixture before the call so that a test can read
  // afterwards which presses were marked consumed, and the output starts empty so that nothing
  // from an earlier frame is mistaken for this one's.
  void keys(std::vector<KeyPress> presses, std::vector<InputEvent> events = {}, bool focus = false) {
    last = ShortcutInput{std::move(presses), std::move(events), focus};
    out = ShortcutOutput{};
    handle_shortcuts(app, last, out);
  }

  // A page with a 6 x 4 workbook block showing Foglio1, A1 selected.
  void sheet_selected() {
    // The workbook block goes in at index 1, behind the paragraph the application starts with,
    // which is why other tests find it at blocks[1]. A failed ASSERT here returns from this helper
    // only; the calling test carries on.
    ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
    app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
    app.sheet_active = true;
  }

  Application app = quiet_app();
  ShortcutInput last;
  ShortcutOutput out;
};

TEST_F(ShortcutsTest, HistoryKeys) {
  // The snapshot must come before the text is changed by hand: it records the empty paragraph,
  // which is the state Ctrl+Z has to bring back.
  app.snapshot_for_edit();
  app.document.blocks.front().text()->text = "after";
  keys({ctrl(Key::Z, true)});
  EXPECT_TRUE(last.presses[0].consumed) << "Ctrl+Shift+Z is redo, with or without anything to redo";
  EXPECT_EQ(app.document.blocks.front().text()->text, "after");
  keys({ctrl(Key::Z)});
  EXPECT_TRUE(last.presses[0].consumed);
  EXPECT_EQ(app.document.blocks.front().text()->text, "");
  keys({ctrl(Key::Z, true)});
  EXPECT_EQ(app.document.blocks.front().text()->text, "after");
  // Undone again first, so that Ctrl+Y has a step to redo; without this the text would already
  // read "after" and the check would prove nothing.
  keys({ctrl(Key::Z)});
  keys({ctrl(Key::Y)});
  EXPECT_EQ(app.document.blocks.front().text()->text, "after");
  keys({plain(Key::Z)});
  EXPECT_EQ(app.document.blocks.front().text()->text, "after") << "Z alone types, it does not undo";
}

// The format, alignment and fill rows, each on the target it acts on.
TEST_F(ShortcutsTest, FormatAlignmentAndFillKeysActOnTheirTarget) {
  // Selects the state the loop below prepares before the key is sent: a focused paragraph, a
  // selected cell range, or that range with the cell editor open.
  enum class Target { Paragraph, Cells, CellBeingTyped };
  struct Case {
    std::string_view name;
    Target target;
    KeyPress key;
    bool consumed;
    // Looks at the application after the key. Where the key must be left alone, it returns true
    // when nothing changed.
    std::function<bool(const Application&)> effect;
  };
  auto para = [](const Application& a) -> const doc::TextBlock& { return *a.document.blocks.front().text(); };
  auto cell_style = [](const Application& a, uint32_t row, uint32_t col) -> const Style& {
    const Sheet* sheet = a.document.find_sheet("Foglio1");
    return a.document.workbook().styles->get(sheet->style_id_at(row, col));
  };
  // Falls back to a default format when there is no current one, so a lost focus or selection
  // fails the case instead of reading an empty optional.
  auto char_format = [](const Application& a) { return current_char_format(a).value_or(doc::CharFmt{}); };
  // Ctrl+R appears twice because its meaning depends on the target: it aligns a paragraph right
  // but fills cells to the right, and the cell case also requires the alignment to stay General.
  // With "5" in A1 and A1:B2 selected, Ctrl+D must put "5" in A2 and Ctrl+R must put it in B1.
  const Case cases[] = {
      {"Ctrl+B on text", Target::Paragraph, ctrl(Key::B), true, [&](auto& a) { return char_format(a).bold; }},
      {"Ctrl+I on text", Target::Paragraph, ctrl(Key::I), true, [&](auto& a) { return char_format(a).italic; }},
      {"Ctrl+U on text", Target::Paragraph, ctrl(Key::U), true, [&](auto& a) { return char_format(a).underline; }},
      {"Ctrl+E on cells", Target::Cells, ctrl(Key::E), true,
       [&](auto& a) { return cell_style(a, 0, 0).align.h == HAlign::Center; }},
      {"Ctrl+R on text aligns right", Target::Paragraph, ctrl(Key::R), true,
       [&](auto& a) { return para(a).align == doc::ParaAlign::Right; }},
      {"Ctrl+J on text", Target::Paragraph, ctrl(Key::J), true,
       [&](auto& a) { return para(a).align == doc::ParaAlign::Justify; }},
      {"Ctrl+Shift+L is not Ctrl+L", Target::Paragraph, ctrl(Key::L, true), false,
       [&](auto& a) { return para(a).align == doc::ParaAlign::Center; }},
      {"Ctrl+B on cells", Target::Cells, ctrl(Key::B), true, [&](auto& a) { return cell_style(a, 0, 0).font.bold; }},
      {"Ctrl+Shift+L on cells turns the column filter on", Target::Cells, ctrl(Key::L, true), true,
       [&](auto& a) { return a.document.find_sheet("Foglio1")->autofilter.has_value(); }},
      {"Ctrl+L on cells", Target::Cells, ctrl(Key::L), true,
       [&](auto& a) { return cell_style(a, 0, 0).align.h == HAlign::Left; }},
      {"Ctrl+D fills down", Target::Cells, ctrl(Key::D), true,
       [&](auto& a) { return a.document.input_text_at("Foglio1", 1, 0) == "5"; }},
      {"Ctrl+R on cells fills right", Target::Cells, ctrl(Key::R), true,
       [&](auto& a) { return a.document.input_text_at("Foglio1", 0, 1) == "5" &&
                             cell_style(a, 0, 0).align.h == HAlign::General; }},
      {"Ctrl+B while typing in a cell", Target::CellBeingTyped, ctrl(Key::B), false,
       [&](auto& a) { return !cell_style(a, 0, 0).font.bold && a.undo_stack.empty(); }},
  };
  for (const Case& c : cases) {
    // A new application for each case, so formats, filters and undo steps from one key cannot
    // satisfy or spoil the check of the next.
    app = quiet_app();
    if (c.target == Target::Paragraph) {
      const uint64_t id = app.document.blocks.front().text()->id;
      app.document.blocks.front().text()->text = "abc";
      // One format entry for each of the three characters of "abc", matching the selection from 0
      // to 3 set below.
      app.document.blocks.front().text()->formats.assign(3, doc::CharFmt{});
      app.text_focus = id;
      app.editor_selection = TextRange{id, 0, 3};
      app.document.blocks.front().text()->align = doc::ParaAlign::Center;  // Ctrl+L would change it
    } else {
      sheet_selected();
      // Written straight to the document, which adds no undo step; the case that types in a cell
      // relies on this when it expects an empty undo stack.
      ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "5"));
      // A1:B2: a fill copies the first row down and the first column right.
      app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 1, 1};
      if (c.target == Target::CellBeingTyped) {
        // Opens the cell editor with unfinished text. Ctrl+B must then pass through unconsumed and
        // leave the cell's own style alone.
        app.cell_edit.edit("5x");
      }
    }
    keys({c.key});
    EXPECT_EQ(last.presses[0].consumed, c.consumed) << c.name;
    EXPECT_TRUE(c.effect(app)) << c.name << ": " << app.status_text;
  }
}

TEST_F(ShortcutsTest, NewWaitsBehindUnsavedChanges) {
  keys({ctrl(Key::N)});
  EXPECT_EQ(app.status_text, "Nuovo documento.");
  EXPECT_FALSE(app.pending_action);
  // The snapshot stands for an unsaved edit. The same Ctrl+N that ran at once above is now held in
  // pending_action.
  app.snapshot_for_edit();
  keys({ctrl(Key::N)});
  EXPECT_EQ(app.pending_action, PendingAction{PendingKind::New});
  // A later request replaces the one waiting: New is pending before this key, Open after it.
  keys({ctrl(Key::O)});
  EXPECT_EQ(app.pending_action, PendingAction{PendingKind::Open});
}

TEST_F(ShortcutsTest, CtrlPPrintsThroughTheBrowser) {
  keys({ctrl(Key::P)});
  EXPECT_TRUE(last.presses[0].consumed);
  EXPECT_EQ(app.status_text, "Documento aperto nel browser per la stampa.");
}

TEST_F(ShortcutsTest, ArrowsEnterTabAndHomeMoveTheActiveCell) {
  sheet_selected();
  // Zero-based cells expected after the key: row and col are the active cell, the anchor is the
  // corner that stays put while Shift extends the selection.
  struct Step {
    KeyPress press;
    uint32_t row, col, anchor_row, anchor_col;
  };
  // Each step starts where the previous one ended. Down goes to A2, then Shift+Right and
  // Shift+Down stretch the selection to B3 with the anchor still on A2. Shift with Enter or Tab
  // reverses the direction instead of extending: Shift+Enter goes up to B2 and brings the anchor
  // along.
  const std::vector<Step> steps = {
      {plain(Key::Down), 1, 0, 1, 0},       {plain(Key::Right, true), 1, 1, 1, 0},
      {plain(Key::Down, true), 2, 1, 1, 0}, {plain(Key::Enter, true), 1, 1, 1, 1},
      {plain(Key::Tab), 1, 2, 1, 2},        {plain(Key::Tab, true), 1, 1, 1, 1},
      {plain(Key::Enter), 2, 1, 2, 1},      {plain(Key::Home), 2, 0, 2, 0},
      {ctrl(Key::Home), 0, 0, 0, 0},
  };
  for (const Step& s : steps) {
    keys({s.press});
    const ActiveSelection& sel = *app.sheet_selection;
    // Compared as vectors so that a failure prints all four numbers together.
    EXPECT_EQ((std::vector<uint32_t>{sel.row, sel.col, sel.anchor_row, sel.anchor_col}),
              (std::vector<uint32_t>{s.row, s.col, s.anchor_row, s.anchor_col}))
        << static_cast<int>(s.press.key) << (s.press.shift ? " with Shift" : "");
  }
}

// The validation list took Down and Enter, and the grid moved the active
// cell with them too: while a cell popup is open the cells get no keys.
TEST_F(ShortcutsTest, AnOpenCellPopupKeepsTheKeysFromTheCells) {
  sheet_selected();
  app.cell_control_popup = grid::open_validation_popup(app.document, "Foglio1", 0, 0, {"Nord", "Sud"}, {0, 0});
  keys({plain(Key::Down)});
  keys({plain(Key::Enter)});
  // Had the keys reached the grid, Down and Enter would have moved the active cell to row 2.
  EXPECT_EQ(app.sheet_selection->row, 0u);
  app.cell_control_popup.reset();
  // The same key moves the cell once the popup is gone, which shows that the popup was what held
  // it back.
  keys({plain(Key::Down)});
  EXPECT_EQ(app.sheet_selection->row, 1u);
}

// Issue 44: Ctrl+End, End, Ctrl+arrows, PageUp and PageDown did nothing,
// and the rows past those a block shows could not be reached. They move
// the active cell to any cell of the sheet, the block showing down to it,
// and the view follows.
TEST_F(ShortcutsTest, NavigationKeysReachEveryCellOfTheSheet) {
  sheet_selected();
  // Data in B2:B300 and in row 2 up to E2.
  for (uint32_t r = 1; r < 300; ++r) ASSERT_TRUE(app.document.set_cell("Foglio1", r, 1, "1"));
  // Column B gives the last used row and this cell the last used column, so Ctrl+End must land on
  // E300, a cell that is itself empty.
  ASSERT_TRUE(app.document.set_cell("Foglio1", 1, 4, "2"));
  // Sets the distance of PageDown and PageUp: from row index 1 to 31 and back.
  app.grid_page_rows = 30;
  // Looks the view up again at each use, so the checks read the block as it is after the key.
  auto view = [&]() -> const doc::SheetView& { return app.document.blocks[1].sheet()->sheets[0]; };
  struct Step {
    const char* what;
    KeyPress key;
    ActiveSelection selection;
    uint32_t rows, cols;  // what the block shows afterwards (at least)
  };
  // The selections list the anchor first and the active cell second, so Ctrl+Shift+Up keeps the
  // anchor on B300 while the active cell goes to B2. The steps form a chain: Ctrl+Up from the
  // empty E300 finds E2, and Ctrl+Left skips the empty D2 and C2 to reach B2. The block starts at
  // 6 x 4 and must have grown to at least 300 x 5 after the first step.
  const Step steps[] = {
      {"Ctrl+End: the last used cell", ctrl(Key::End), {"Foglio1", 299, 4, 299, 4}, 300, 5},
      {"Ctrl+Up: the next filled cell up", ctrl(Key::Up), {"Foglio1", 1, 4, 1, 4}, 300, 5},
      {"Ctrl+Left: along the row", ctrl(Key::Left), {"Foglio1", 1, 1, 1, 1}, 300, 5},
      {"Ctrl+Down: the end of the block", ctrl(Key::Down), {"Foglio1", 299, 1, 299, 1}, 300, 5},
      {"Ctrl+Shift+Up: the selection grows", ctrl(Key::Up, true), {"Foglio1", 299, 1, 1, 1}, 300, 5},
      {"PageDown: one screen of rows", plain(Key::PageDown), {"Foglio1", 31, 1, 31, 1}, 300, 5},
      {"PageUp", plain(Key::PageUp), {"Foglio1", 1, 1, 1, 1}, 300, 5},
      {"End: the last used column", plain(Key::End), {"Foglio1", 1, 4, 1, 4}, 300, 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Cleared before each key, so the check below cannot pass on a request left by an earlier
    // step.
    app.follow_active_cell = 0;
    keys({s.key});
    ASSERT_TRUE(app.sheet_selection);
    EXPECT_EQ(*app.sheet_selection, s.selection);
    EXPECT_GE(view().rows, s.rows);
    EXPECT_GE(view().cols, s.cols);
    EXPECT_GT(app.follow_active_cell, 0) << "the view follows the active cell";
  }
  // Past the data, to the sheet's last row: shown too.
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 3, 0, 3};
  // Column D is empty, so there is no filled cell to stop at and the jump runs to the end of the
  // sheet. kMaxRow is a zero-based index, hence one more row in the block's count.
  keys({ctrl(Key::Down)});
  EXPECT_EQ(app.sheet_selection->row, kMaxRow);
  EXPECT_EQ(view().rows, kMaxRow + 1);
  EXPECT_TRUE(app.undo_stack.empty()) << "moving is no edit";
}

TEST_F(ShortcutsTest, TypingOpensTheCellEditorAndSkipsTheGridKeys) {
  sheet_selected();
  // A text event and an arrow in the same frame: the text opens the editor, and the arrow must not
  // also move the selection away from the cell being typed in.
  keys({plain(Key::Down)}, {{InputEvent::Kind::Text, "5"}});
  EXPECT_EQ(app.cell_edit.text(), "5");
  EXPECT_TRUE(app.cell_edit.typed());
  EXPECT_EQ(app.sheet_selection->row, 0u) << "the arrow of the same frame is ignored";

  // While the cell's text is being edited, the keys belong to the editor.
  keys({plain(Key::Down)});
  EXPECT_EQ(app.sheet_selection->row, 0u);
}

TEST_F(ShortcutsTest, GridKeysNeedTheSheetAndNoFocusedWidget) {
  sheet_selected();
  // The sheet is active here but a widget has the focus; the second half turns this round, with no
  // focus and an inactive sheet. Either condition alone must stop the arrow, even though a
  // selection exists.
  keys({plain(Key::Down)}, {}, true);
  EXPECT_EQ(app.sheet_selection->row, 0u);
  app.sheet_active = false;
  keys({plain(Key::Down)});
  EXPECT_EQ(app.sheet_selection->row, 0u);
}

TEST_F(ShortcutsTest, EscapeDisarmsTheFormatPainter) {
  sheet_selected();
  app.format_painter = true;
  keys({plain(Key::Escape)});
  EXPECT_FALSE(app.format_painter);
}

TEST_F(ShortcutsTest, DeleteClearsTheSelectedCellsAsOneStep) {
  sheet_selected();
  // Writing to the document directly leaves the undo stack empty, so the single step counted at
  // the end belongs to Delete.
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "7"));
  keys({plain(Key::Delete)});
  // The key has already been handled at this point, so a build without the command still exercises
  // the shortcut and skips just the checks on its result.
  if (!find_command("edit.clearContents")) GTEST_SKIP() << "edit.clearContents has not landed yet";
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "") << app.status_text;
  EXPECT_EQ(app.undo_stack.size(), 1u);
}

TEST_F(ShortcutsTest, CopyPutsTheCellsOnTheClipboard) {
  sheet_selected();
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "7"));
  // Copy arrives as an input event, not as a Ctrl+C press, so the list of presses is empty.
  keys({}, {{InputEvent::Kind::Copy, {}}});
  if (!find_command("edit.copy")) GTEST_SKIP() << "edit.copy has not landed yet";
  // The engine's tab-separated text ends every row with a line feed, and the
  // clipboard gets that text as it is.
  EXPECT_EQ(*out.clipboard, "7\n");
  EXPECT_EQ(app.status_text, "Copiato.");
}

// The sheet protection's refusals reached the Italian status bar in English.
TEST(RunOnSheet, TheProtectionsRefusalsReadInTheInterfaceLanguage) {
  Application app = quiet_app();
  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 1, 1, 1};
  ASSERT_TRUE(app.run_on_sheet("review.protectSheet", JsonValue{{"password", "pw"}}));
  // The sheet is already under a password, so protecting it again with a different one is refused.
  EXPECT_FALSE(app.run_on_sheet("review.protectSheet", JsonValue{{"password", "altra"}}));
  EXPECT_EQ(app.status_text,
            "Il foglio è protetto da una password. Togli prima la protezione (Revisione \xE2\x80\xBA Togli protezione).");
  EXPECT_FALSE(app.run_on_sheet("review.unprotectSheet", JsonValue{{"password", "sbagliata"}}));
  EXPECT_EQ(app.status_text, "La password inserita non è corretta.");
}

TEST(RunOnSheet, NeedsASelectionAndLeavesNoStepWhenTheCommandFails) {
  Application app = quiet_app();
  // With no selection the call is turned down with a message and no undo step is left behind.
  EXPECT_FALSE(app.run_on_sheet("edit.clearContents", JsonValue::object()));
  EXPECT_EQ(app.status_text, "Seleziona prima una o più celle di un foglio.");
  EXPECT_TRUE(app.undo_stack.empty());

  ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
  // Anchor D5, active B2: the command runs on B2:D5 with B2 active.
  app.sheet_selection = ActiveSelection{"Foglio1", 4, 3, 1, 1};
  // The command names its own cell, C3, which is checked at row 2, column 2 below; the selection
  // is handed over separately through the window.
  JsonValue args = {{"cell", "C3"}, {"input", "1"}};
  ASSERT_TRUE(app.run_on_sheet("cell.set", args));
  const WorkbookWindow& w = app.document.window();
  ASSERT_EQ(w.selection.size(), 1u);
  // The anchor lies below and to the right of the active cell, so the corners have to be put in
  // order for the range, while the active cell stays B2 and does not become the anchor.
  EXPECT_EQ(w.selection[0].to_a1(), "B2:D5");
  EXPECT_EQ(w.active_cell.to_a1(), "B2");
  EXPECT_EQ(app.document.input_text_at("Foglio1", 2, 2), "1");
  EXPECT_EQ(app.undo_stack.size(), 1u);
  const std::size_t steps = app.undo_stack.size();
  // Undo followed by redo leaves one undo step and an empty redo stack. The failing command must
  // keep both as they are: a step taken back by an ordinary undo would turn up on the redo stack.
  app.undo();
  app.redo();
  EXPECT_FALSE(app.run_on_sheet("no.such.command", JsonValue::object()));
  EXPECT_EQ(app.undo_stack.size(), steps);
  EXPECT_TRUE(app.redo_stack.empty());
}

}  // namespace
}  // namespace tavix
