#include <gtest/gtest.h>

#include "sheet/formula/language.h"
#include "src/frame_actions/block_actions.h"
#include "src/pageview/grid_block.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"

namespace tavix {
namespace {

// A page with one workbook block showing Foglio1 (6 rows, 4 columns), drawn
// at the top-left corner of a window without padding.
class GridBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    set_document_zoom(1.0f);  // other tests leave their zoom behind
    ASSERT_TRUE(test::show_one_sheet(app, "Foglio1", "t", 6, 4));
  }

  void frame(float x, float y, bool down) {
    test::set_pointer(ImVec2(x, y), down, delta);
    ui.frame([&] { test::in_bare_window("page", ImVec2(800, 600), [&] { draw_workbook_block(app, 0); }); });
  }

  test::HeadlessUi ui{800, 600};
  Application app = test::quiet_app();
  float delta = 1.0f;  // seconds per frame: no two presses make a double click
};

TEST_F(GridBlockTest, ClickSelectsACellAndADoubleClickEditsIt) {
  // B3: x 98..162, y 46 (header 20, gap 2, tabs 22, gap 2) + 20 (column
  // headers) + 40..60.
  frame(130, 116, false);
  frame(130, 116, true);
  frame(130, 116, false);
  ASSERT_TRUE(app.sheet_selection);
  EXPECT_EQ(*app.sheet_selection, (ActiveSelection{"Foglio1", 2, 1, 2, 1}));
  EXPECT_TRUE(app.sheet_active);
  EXPECT_EQ(app.current_block, 0u);
  app.begin_cell_edit("=A1+");
  frame(80, 96, false);
  frame(80, 96, true);  // A2
  EXPECT_EQ(app.cell_edit.text(), "=A1+A2");
  EXPECT_TRUE(app.formula_pointing());  // still picking
  frame(80, 96, false);
  EXPECT_TRUE(std::holds_alternative<grid::DragNone>(app.grid_drag));
  EXPECT_FALSE(app.formula_pointing());  // "=A1+A2" waits for nothing more
}

TEST_F(GridBlockTest, DoubleClickOnAListCellOpensItsPopup) {
  delta = 1.0f / 60;
  ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 3, "Rosso"));
  app.document.add_cell_control("Foglio1", RangeRef::single({2, 1}), doc::ControlList{"D1:D1", std::nullopt});
  // B3's centre, twice pressed: a double click.
  for (int i = 0; i < 2; ++i) {
    frame(130, 116, false);
    frame(130, 116, true);
  }
  frame(130, 116, false);
  ASSERT_TRUE(app.cell_control_popup);
  EXPECT_EQ(app.cell_control_popup->row, 2u);
  EXPECT_EQ(app.cell_control_popup->col, 1u);
  EXPECT_FALSE(app.cell_edit.active()) << "no edit begins under the popup";
}

// Geometry of the block: column c spans 34 + 64c .. 98 + 64c, row r spans
// 66 + 20r .. 86 + 20r (header, tabs and the gaps above the grid).
TEST_F(GridBlockTest, FillDragIsOneUndoStepOfTheApplication) {
  for (uint32_t r = 0; r < 2; ++r) ASSERT_TRUE(app.document.set_cell("Foglio1", r, 0, std::to_string(r + 1)));
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 1, 0};
  const std::size_t steps = app.undo_stack.size();
  // The fill handle sits on A2's bottom-right corner (98, 106).
  frame(97, 105, false);
  frame(97, 105, true);
  frame(60, 66 + 20 * 4 + 10, true);  // A5
  // The release frame painted the preview before the fill ran: it asks the
  // window for the frame that shows the filled cells.
  int redraws = 0;
  app.redraw = RedrawHandle([&redraws] { ++redraws; });
  frame(60, 66 + 20 * 4 + 10, false);
  EXPECT_GE(redraws, 1);
  EXPECT_EQ(app.undo_stack.size(), steps + 1);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 4, 0), "5");
  EXPECT_EQ(*app.sheet_selection, (ActiveSelection{"Foglio1", 0, 0, 4, 0}));
  EXPECT_TRUE(app.modified);
  app.undo();
  EXPECT_EQ(app.document.input_text_at("Foglio1", 4, 0), "");
  EXPECT_EQ(app.document.input_text_at("Foglio1", 1, 0), "2");
}

TEST_F(GridBlockTest, ArmedFormatPainterPaintsTheNextSelection) {
  ASSERT_TRUE(app.document.run_sheet_command("Foglio1", 0, 0, RangeRef::single({0, 0}), "home.bold",
                                             JsonValue::object()));
  ASSERT_TRUE(app.document.run_sheet_command("Foglio1", 0, 0, RangeRef::single({0, 0}), "edit.formatPainter",
                                             JsonValue::object()));
  app.format_painter = true;
  frame(130, 76, false);  // B1
  frame(130, 76, true);
  frame(130, 76, false);
  EXPECT_FALSE(app.format_painter);
  EXPECT_EQ(app.status_text, "Formato copiato.");
  const Workbook& wb = app.document.workbook();
  EXPECT_TRUE(wb.styles->get(app.document.find_sheet("Foglio1")->style_id_at(0, 1)).font.bold);
}

// A rectangle at B2 (x 98..198, y 86..136): a click selects it, a drag moves
// it by one column as one undo step, its corner resizes it, and a press on
// an empty cell deselects it.
TEST_F(GridBlockTest, ObjectsSelectMoveResizeAndDeselect) {
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  JsonValue args = JsonValue::object();
  args["kind"] = "rectangle";
  args["at"] = "B2";
  args["width"] = 100;
  args["height"] = 50;
  app.document.run_on_range("Foglio1", "B2", "insert.shape", std::move(args));
  const auto shape = [&]() -> const Shape& { return app.document.find_sheet("Foglio1")->shapes.at(0); };
  const uint32_t id = shape().id;
  frame(150, 110, false);
  frame(150, 110, true);
  frame(150, 110, false);
  ASSERT_TRUE(app.selected_object);
  EXPECT_EQ(*app.selected_object, (grid::ObjectSelection{"Foglio1", "shape", id}));
  EXPECT_EQ(app.sheet_selection->row, 0u) << "the cell under the object is not selected";
  EXPECT_TRUE(app.undo_stack.empty()) << "a click moves nothing";

  // Drag by (64, 0): B2 becomes C2.
  frame(150, 110, true);
  frame(180, 110, true);
  frame(214, 110, true);
  ASSERT_TRUE(std::holds_alternative<grid::DragObject>(app.grid_drag));
  frame(214, 110, false);
  EXPECT_TRUE(std::holds_alternative<grid::DragNone>(app.grid_drag));
  EXPECT_EQ(shape().anchor.cell.to_a1(), "C2");
  EXPECT_FLOAT_EQ(shape().anchor.width, 100);
  EXPECT_EQ(app.undo_stack.size(), 1u);

  // The resize handle on the bottom-right corner (262, 136): never below 12.
  frame(262, 136, false);
  frame(262, 136, true);
  frame(100, 50, true);
  frame(100, 50, false);
  EXPECT_EQ(shape().anchor.cell.to_a1(), "C2");
  EXPECT_FLOAT_EQ(shape().anchor.width, 12);
  EXPECT_FLOAT_EQ(shape().anchor.height, 12);
  EXPECT_EQ(app.undo_stack.size(), 2u);

  // A press on an empty cell (A5) deselects it and selects the cell.
  frame(60, 66 + 20 * 4 + 10, false);
  frame(60, 66 + 20 * 4 + 10, true);
  frame(60, 66 + 20 * 4 + 10, false);
  EXPECT_FALSE(app.selected_object);
  EXPECT_EQ(app.sheet_selection->row, 4u);
  app.undo();
  EXPECT_FLOAT_EQ(shape().anchor.width, 100);
}

TEST_F(GridBlockTest, DeletingAnObjectIsOneUndoStep) {
  app.sheet_selection = ActiveSelection{"Foglio1", 1, 1, 1, 1};
  JsonValue args = JsonValue::object();
  args["kind"] = "textBox";
  app.document.run_on_range("Foglio1", "B2", "insert.shape", std::move(args));
  const uint32_t id = app.document.find_sheet("Foglio1")->shapes.at(0).id;
  app.selected_object = grid::ObjectSelection{"Foglio1", "shape", id};
  EXPECT_TRUE(set_sheet_shape_text(app, "Foglio1", id, "Nota"));
  EXPECT_EQ(app.document.find_sheet("Foglio1")->shapes.at(0).text, "Nota");
  EXPECT_TRUE(delete_sheet_object(app, *app.selected_object));
  EXPECT_TRUE(app.document.find_sheet("Foglio1")->shapes.empty());
  EXPECT_FALSE(app.selected_object);
  EXPECT_EQ(app.status_text, "Oggetto eliminato.");
  EXPECT_EQ(app.undo_stack.size(), 2u);
  // A sheet that is not there: the refusal, no undo step.
  EXPECT_FALSE(delete_sheet_object(app, grid::ObjectSelection{"Nessuno", "shape", id}));
  EXPECT_EQ(app.undo_stack.size(), 2u);
  EXPECT_NE(app.status_text, "Oggetto eliminato.");
  app.undo();
  ASSERT_EQ(app.document.find_sheet("Foglio1")->shapes.size(), 1u);
  EXPECT_EQ(app.document.find_sheet("Foglio1")->shapes[0].text, "Nota");
}

}  // namespace
}  // namespace tavix
