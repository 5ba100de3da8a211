#include <gtest/gtest.h>

#include "sheet/formula/language.h"
#include "src/frame/frame.h"
#include "src/frame/grid_block.h"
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
    Workbook wb;
    wb.sheets.clear();
    wb.sheets.push_back(Shared<Sheet>::make(Sheet("Foglio1")));
    doc::WorkbookBlock block;
    block.title = "t";
    block.sheets.push_back(doc::SheetView{"Foglio1", 6, 4, {}, std::nullopt});
    app.document = doc::CompositeDocument::from_workbook({doc::DocBlock{std::move(block)}}, std::move(wb));
  }

  void frame(float x, float y, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
    io.DeltaTime = delta;
    ui.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(800, 600));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
      ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
      draw_workbook_block(app, 0);
      ImGui::End();
      ImGui::PopStyleVar(2);
    });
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
  EXPECT_EQ(app.cell_text, "=A1+A2");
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
  EXPECT_FALSE(app.cell_text_changed) << "no edit begins under the popup";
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

}  // namespace
}  // namespace tavix
