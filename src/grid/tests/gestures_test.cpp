#include <gtest/gtest.h>

#include "sheet/formula/language.h"
#include "src/grid/gestures.h"
#include "src/doc/tests/doc_fixture.h"
#include "src/grid/tests/fake_host.h"
#include "src/shell/tests/headless_ui.h"
#include "src/paint/recording_painter.h"

namespace tavix::grid {
namespace {

using fakes::FakeHost;

// One block showing Foglio1, 10 rows by 5 columns, drawn at the window's
// top-left corner: column c spans 34 + 64c .. 98 + 64c, row r 20 + 20r ..
// 40 + 20r.
class GestureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    host.emplace(doc::testing::one_sheet_document("Foglio1", "a", 10, 5));
  }

  void frame(Vec2 p, bool down) {
    tavix::test::set_pointer(ImVec2(p.x, p.y), down, 1.0f);  // frames far apart: no double clicks
    ui.frame([&] { tavix::test::in_bare_window("page", ImVec2(1200, 900), [&] { draw_sheet_block(*host, 0); }); });
  }
  // Press at `from`, drag through `to`, release there.
  void drag(Vec2 from, Vec2 to) {
    frame(from, false);
    frame(from, true);
    frame(to, true);
    frame(to, false);
  }
  static Vec2 centre(uint32_t row, uint32_t col) { return {34 + 64.0f * col + 32, 20 + 20.0f * row + 10}; }
  // The fill handle of a selection ending at (row, col): the square around
  // the selection's bottom-right corner.
  static Vec2 handle(uint32_t row, uint32_t col) { return {98 + 64.0f * col - 1, 40 + 20.0f * row - 1}; }

  void put(uint32_t row, uint32_t col, std::string_view input) {
    ASSERT_TRUE(host->doc.set_cell("Foglio1", row, col, input));
  }
  std::string text_at(uint32_t row, uint32_t col) const { return host->doc.input_text_at("Foglio1", row, col); }

  tavix::test::HeadlessUi ui{1200, 900};
  std::optional<FakeHost> host;
};

TEST_F(GestureTest, FillHandleDragFillsDownOrRightAsOneUndoStep) {
  struct Case {
    const char* what;
    uint32_t to_row, to_col;
    GridSelection selected;
    const char* a6;
    const char* c3;
  };
  // A1:A3 holds 1, 2, 3.
  const Case cases[] = {
      {"one row below, two columns right: the columns win", 3, 2, {"Foglio1", 0, 0, 2, 2}, "", "3"},
      {"three rows below, one column right: the rows win", 5, 1, {"Foglio1", 0, 0, 5, 0}, "6", ""},
      {"a tie goes down", 3, 1, {"Foglio1", 0, 0, 3, 0}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (uint32_t r = 0; r < 3; ++r) put(r, 0, std::to_string(r + 1));
    host->sel = GridSelection{"Foglio1", 0, 0, 2, 0};
    drag(handle(2, 0), centre(c.to_row, c.to_col));
    EXPECT_TRUE(std::holds_alternative<DragNone>(host->drag_state));
    EXPECT_EQ(host->undo.size(), 1u);
    EXPECT_EQ(host->commands, std::vector<std::string>{"edit.autoFill"});
    EXPECT_EQ(*host->sel, c.selected);
    EXPECT_TRUE(host->modified);
    EXPECT_EQ(text_at(5, 0), c.a6);
    EXPECT_EQ(text_at(2, 2), c.c3);
    EXPECT_TRUE(host->status.empty());
  }
}

// Issue 127: "gen" dragged down gave gen, gen. The Italian names continue;
// any other text is still copied.
TEST_F(GestureTest, FillHandleContinuesItalianDayAndMonthNames) {
  struct Case {
    const char* b2;
    const char* b3;
    std::vector<std::string> below;  // B4:B6 afterwards
  };
  const Case cases[] = {
      {"gen", "", {"mar", "apr", "mag"}},
      {"gennaio", "febbraio", {"marzo", "aprile", "maggio"}},
      {"GEN", "", {"MAR", "APR", "MAG"}},
      {"Gennaio", "Febbraio", {"Marzo", "Aprile", "Maggio"}},  // a capital stays a capital
      {"Lun", "", {"Mer", "Gio", "Ven"}},
      {"lun", "", {"mer", "gio", "ven"}},
      {"venerdì", "", {"domenica", "lunedì", "martedì"}},
      {"apr", "", {"giu", "lug", "ago"}},  // not the English April to May
      {"uno", "", {"uno", "uno", "uno"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b2);
    SetUp();
    put(1, 1, c.b2);
    if (*c.b3) put(2, 1, c.b3);
    host->sel = GridSelection{"Foglio1", 1, 1, *c.b3 ? 2u : 1u, 1};
    drag(handle(*c.b3 ? 2 : 1, 1), centre(5, 1));
    EXPECT_EQ(host->commands, std::vector<std::string>{"edit.autoFill"});
    EXPECT_EQ((std::vector<std::string>{text_at(3, 1), text_at(4, 1), text_at(5, 1)}), c.below);
  }
}

TEST_F(GestureTest, FillHandleDraggedUpOrLeftChangesNothing) {
  put(1, 1, "5");
  host->sel = GridSelection{"Foglio1", 1, 1, 1, 1};
  drag(handle(1, 1), centre(0, 0));
  EXPECT_TRUE(host->undo.empty());
  EXPECT_TRUE(host->commands.empty());
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 1, 1, 1, 1}));
}

TEST_F(GestureTest, FailedFillShowsTheErrorAndLeavesNoUndoStepWhenNothingChanged) {
  put(0, 0, "1");
  host->sel = GridSelection{"Foglio1", 0, 0, 0, 0};
  host->fail_command = "edit.autoFill";
  drag(handle(0, 0), centre(4, 0));
  EXPECT_EQ(host->status, "refused");
  EXPECT_TRUE(host->undo.empty());
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 0, 0, 0, 0}));
  EXPECT_EQ(text_at(4, 0), "");
}

TEST_F(GestureTest, FillPreviewFollowsThePointerWhileDragging) {
  host->sel = GridSelection{"Foglio1", 0, 0, 2, 0};
  frame(handle(2, 0), false);
  frame(handle(2, 0), true);
  frame(centre(3, 2), true);
  ASSERT_TRUE(std::holds_alternative<DragFill>(host->drag_state));
  const DragFill& fill = std::get<DragFill>(host->drag_state);
  EXPECT_EQ(fill.source, RangeRef::from_corners(0, 0, 2, 0));
  EXPECT_EQ((CellRef{fill.row, fill.col}), (CellRef{3, 2}));
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 0, 0, 2, 0})) << "the fill handle does not select";

  GridInput in;
  in.document = &host->doc;
  in.view = &host->doc.blocks[0].sheet()->sheets[0];
  in.selection = &*host->sel;
  in.drag = &host->drag_state;
  paint::RecordingPainter p;
  paint_sheet_grid(p, {0, 0}, in);
  const auto preview = p.find(paint::OpKind::StrokeRect, kFillPreview);
  ASSERT_EQ(preview.size(), 1u);
  // A1:C3, stroked inside: through column C (right edge 226), down to row 3 (bottom 80).
  EXPECT_NEAR(preview[0]->rect.right, 226, 1);
  EXPECT_NEAR(preview[0]->rect.bottom, 80, 1);
}

TEST_F(GestureTest, BorderDragMovesTheRangeInsideTheShownArea) {
  put(1, 1, "7");
  put(2, 2, "=B2*2");
  host->sel = GridSelection{"Foglio1", 1, 1, 2, 2};
  // Grabbed on the top edge of B2:C3 and pulled far past the right edge:
  // the range stops with its right column on E, the last one shown.
  const Vec2 top_edge{130, 41};
  frame(top_edge, false);
  frame(top_edge, true);
  ASSERT_TRUE(std::holds_alternative<DragMove>(host->drag_state));
  frame({1100, 41}, true);
  const DragMove& move = std::get<DragMove>(host->drag_state);
  EXPECT_EQ((CellRef{move.target_row, move.target_col}), (CellRef{1, 3}));
  frame({1100, 41}, false);
  EXPECT_EQ(host->commands, (std::vector<std::string>{"edit.cut", "edit.paste"}));
  EXPECT_EQ(host->undo.size(), 1u);
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 1, 3, 2, 4}));
  EXPECT_EQ(text_at(1, 1), "");
  EXPECT_EQ(text_at(1, 3), "7");
  EXPECT_EQ(text_at(2, 4), "=D2*2") << "a moved formula follows its moved reference";
  EXPECT_TRUE(host->modified);
}

// Issue 127: a border drag dropped the cells onto filled ones without
// asking. The move waits for the answer when it would replace something;
// onto empty cells it moves at once.
TEST_F(GestureTest, BorderDragOntoFilledCellsAsksFirst) {
  for (const bool filled : {true, false}) {
    SCOPED_TRACE(filled);
    SetUp();
    host->asks_before_replacing = true;
    put(1, 1, "7");
    if (filled) put(3, 3, "x");
    host->sel = GridSelection{"Foglio1", 1, 1, 1, 1};
    drag({100, 41}, centre(3, 3));  // from B2's left edge
    EXPECT_EQ(host->asked_move.has_value(), filled);
    if (filled) {
      EXPECT_TRUE(host->commands.empty());
      EXPECT_EQ(text_at(3, 3), "x");
      EXPECT_EQ(text_at(1, 1), "7");
      finish_move(*host, *host->asked_move, true);  // "Sostituisci"
    }
    EXPECT_EQ(host->commands, (std::vector<std::string>{"edit.cut", "edit.paste"}));
    EXPECT_EQ(text_at(3, 3), "7");
    EXPECT_EQ(text_at(1, 1), "");
  }
}

// A move onto its own cells replaces nothing of anyone else's: B2:B3 moved
// down one row lands on B3 (its own) and on the empty B4, and moves at once;
// a filled cell beyond its own still asks.
TEST_F(GestureTest, BorderDragOverlappingItsOwnCellsDoesNotAsk) {
  for (const bool beyond : {false, true}) {
    SCOPED_TRACE(beyond);
    SetUp();
    host->asks_before_replacing = true;
    put(1, 1, "7");
    put(2, 1, "8");
    if (beyond) put(3, 1, "x");
    DragMove move;
    move.sheet = "Foglio1";
    move.source = RangeRef::from_corners(1, 1, 2, 1);
    move.target_row = 2;
    move.target_col = 1;
    finish_move(*host, move, false);
    EXPECT_EQ(host->asked_move.has_value(), beyond);
    if (beyond) {
      EXPECT_TRUE(host->commands.empty());
      EXPECT_EQ(text_at(3, 1), "x");
      continue;
    }
    EXPECT_EQ(host->commands, (std::vector<std::string>{"edit.cut", "edit.paste"}));
    EXPECT_EQ(text_at(1, 1), "");
    EXPECT_EQ(text_at(2, 1), "7");
    EXPECT_EQ(text_at(3, 1), "8");
  }
}

// A press on the neighbouring cell two pixels left of the selection's edge
// selects from there: no move starts, nothing is cut or asked.
TEST_F(GestureTest, APressJustOutsideTheSelectionSelectsItDoesNotMove) {
  put(1, 1, "7");
  put(3, 3, "x");
  host->asks_before_replacing = true;
  host->sel = GridSelection{"Foglio1", 1, 1, 1, 1};
  drag({96, 41}, centre(3, 3));  // A2, 2 pixels left of B2
  EXPECT_FALSE(host->asked_move.has_value());
  EXPECT_TRUE(host->commands.empty());
  EXPECT_EQ(text_at(1, 1), "7");
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 1, 0, 3, 3}));
}

TEST_F(GestureTest, FailedPasteRestoresTheDocumentFromTheUndoStep) {
  put(1, 1, "7");
  host->sel = GridSelection{"Foglio1", 1, 1, 1, 1};
  host->fail_command = "edit.paste";
  drag({100, 41}, centre(4, 3));  // from B2's left edge
  EXPECT_EQ(host->status, "refused");
  EXPECT_TRUE(host->undo.empty());
  EXPECT_EQ(text_at(1, 1), "7");
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 1, 1, 1, 1}));
}

// Pasting at C4 of Foglio1 after copying B2: the engine pastes there, with
// the one cell C4 as the selection it runs on.
TEST_F(GestureTest, PasteAtCellPastesTheCopiedCellsAtThatCell) {
  put(1, 1, "7");
  ASSERT_TRUE(host->run_sheet_command("Foglio1", CellRef{1, 1}, RangeRef::single(CellRef{1, 1}), "edit.copy",
                                      JsonValue::object()));
  const CommandResult done = paste_at_cell(*host, "Foglio1", CellRef{3, 2});
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(host->commands.back(), "edit.paste");
  EXPECT_EQ(text_at(3, 2), "7");
  EXPECT_EQ(text_at(1, 1), "7");
  // A refusal comes back as it is.
  host->fail_command = "edit.paste";
  EXPECT_EQ(paste_at_cell(*host, "Foglio1", CellRef{4, 2}).error(), "refused");
}

TEST_F(GestureTest, ReleasedOnTheSameCellAMoveRunsNothing) {
  host->sel = GridSelection{"Foglio1", 1, 1, 1, 1};
  drag({100, 41}, {110, 45});
  EXPECT_TRUE(host->commands.empty());
  EXPECT_TRUE(host->undo.empty());
}

TEST_F(GestureTest, FormatPainterPaintsTheNextSelectionOnce) {
  ASSERT_TRUE(host->doc.run_sheet_command("Foglio1", 0, 0, RangeRef::single({0, 0}), "home.bold", JsonValue::object()));
  ASSERT_TRUE(host->doc.run_sheet_command("Foglio1", 0, 0, RangeRef::single({0, 0}), "edit.formatPainter",
                                          JsonValue::object()));
  host->painter_armed = true;
  drag(centre(0, 2), centre(1, 2));  // C1:C2
  EXPECT_EQ(host->commands, std::vector<std::string>{"edit.formatPainter"});
  EXPECT_EQ(host->status, "Formato copiato.");
  EXPECT_FALSE(host->painter_armed);
  EXPECT_EQ(host->undo.size(), 1u);
  const Workbook& wb = host->doc.workbook();
  const Sheet& s = *host->doc.find_sheet("Foglio1");
  EXPECT_TRUE(wb.styles->get(s.style_id_at(1, 2)).font.bold);
  // Disarmed: the next selection paints nothing.
  drag(centre(3, 3), centre(3, 3));
  EXPECT_EQ(host->commands.size(), 1u);
}

TEST_F(GestureTest, FormatPainterWithoutAPickShowsTheErrorAndDropsItsStep) {
  host->painter_armed = true;
  drag(centre(0, 2), centre(0, 2));
  EXPECT_EQ(host->status, "Pick up a format first.");
  EXPECT_TRUE(host->undo.empty());
  EXPECT_FALSE(host->painter_armed);
}

// Issue 137: a row selected across columns and dragged down continues each
// column by its own series; one text that is no list name does not turn
// the others into copies. Both interface languages.
TEST_F(GestureTest, FillHandleContinuesEachColumnByItsOwnSeries) {
  struct Case {
    const char* what;
    bool italian;
    std::vector<std::string> row1;  // the source row, from column A
    std::vector<std::string> row3;  // what the fill writes two rows down
  };
  const Case cases[] = {
      {"Italian names, a date, a number, a text with a number",
       true,
       {"gen", "lunedì", "1", "gennaio", "lun", "Trim 1", "voce"},
       {"mar", "mercoledì", "1", "marzo", "mer", "Trim 3", "voce"}},
      {"English names", false, {"Monday", "Jan", "Trim 1", "1", "January", "x"}, {"Wednesday", "Mar", "Trim 3", "1", "March", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    host->italian_ui = c.italian;
    for (std::size_t k = 0; k < c.row1.size(); ++k) put(0, static_cast<uint32_t>(k), c.row1[k]);
    const uint32_t last = static_cast<uint32_t>(c.row1.size()) - 1;
    finish_fill(*host, DragFill{"Foglio1", RangeRef::from_corners(0, 0, 0, last), 2, last});
    EXPECT_EQ(host->status, "");
    for (std::size_t k = 0; k < c.row3.size(); ++k) EXPECT_EQ(text_at(2, static_cast<uint32_t>(k)), c.row3[k]) << k;
  }
}

TEST_F(GestureTest, FillDateColumnCountsDays) {
  ASSERT_TRUE(host->doc.set_cell("Foglio1", 0, 0, "2027-01-01"));
  host->doc.set_cell("Foglio1", 0, 1, "gen");
  finish_fill(*host, DragFill{"Foglio1", RangeRef::from_corners(0, 0, 0, 1), 2, 1});
  const Value v0 = host->doc.workbook().sheets[0]->value_at(0, 0), v2 = host->doc.workbook().sheets[0]->value_at(2, 0);
  ASSERT_TRUE(v0.is_number() && v2.is_number());
  EXPECT_EQ(v2.as_number() - v0.as_number(), 2);
  EXPECT_EQ(text_at(2, 1), "mar");
}

}  // namespace
}  // namespace tavix::grid
