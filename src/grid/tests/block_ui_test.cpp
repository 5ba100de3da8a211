#include <gtest/gtest.h>

#include "sheet/formula/language.h"
#include "src/grid/block_ui.h"
#include "src/grid/formula_text.h"
#include "src/grid/input.h"
#include "src/grid/objects.h"
#include "src/grid/tests/fake_host.h"
#include "src/shell/tests/headless_ui.h"

#include <imgui_internal.h>

#include <algorithm>

namespace tavix::grid {
namespace {

using fakes::FakeHost;

class BlockUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    ImGuiIO& io = ImGui::GetIO();
    const ImGuiKey keys[] = {ImGuiKey_UpArrow, ImGuiKey_DownArrow, ImGuiKey_LeftArrow, ImGuiKey_RightArrow,
                             ImGuiKey_Escape,  ImGuiKey_Enter,     ImGuiKey_Tab};
    for (int i = 0; i < 7; ++i) io.KeyMap[keys[i]] = 100 + i;
    Workbook wb;
    wb.sheets.clear();
    wb.sheets.push_back(Shared<Sheet>::make(Sheet("Foglio1")));
    wb.sheets.push_back(Shared<Sheet>::make(Sheet("Vendite 2024")));
    doc::WorkbookBlock a;
    a.title = "a";
    a.sheets.push_back(doc::SheetView{"Foglio1", 10, 5, {}, std::nullopt});
    a.sheets[0].controls.push_back({RangeRef::single({5, 0}), doc::ControlList{"C1:C3", std::nullopt}});
    a.sheets[0].controls.push_back({RangeRef::single({6, 0}), doc::ControlCheck{}});
    doc::WorkbookBlock b;
    b.title = "b";
    b.sheets.push_back(doc::SheetView{"Vendite 2024", 10, 5, {}, std::nullopt});
    host.emplace(doc::CompositeDocument::from_workbook(
        {doc::DocBlock{std::move(a)}, doc::DocBlock{std::move(b)}}, std::move(wb)));
  }

  // One frame with the pointer at `p` and the primary button as given; the
  // two blocks are drawn one under the other.
  void frame(Vec2 p, bool down, bool double_click_time = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(p.x, p.y);
    io.MouseDown[0] = down;
    if (!double_click_time) io.DeltaTime = 1.0f;  // frames far apart: no double clicks
    ui.frame([&] {
      tavix::test::in_bare_window("page", ImVec2(1200, 900), [&] {
        draw_sheet_block(*host, 0);
        draw_sheet_block(*host, 1);
      });
    });
    io.DeltaTime = 1.0f / 60.0f;
  }
  // The in-cell editor owns the text while it has the keyboard; the test
  // takes the keyboard away before writing the text as a user would type it.
  void leave_editor() {
    ui.frame([] { ImGui::ClearActiveID(); });
  }
  // Exactly one entry was committed, with `text`, and the selection moved to `row`.
  void expect_one_commit(const std::string& text, uint32_t row) {
    ASSERT_EQ(host->commits.size(), 1u);
    EXPECT_EQ(host->commits[0], text);
    EXPECT_EQ(host->sel->row, row);
  }
  void click(Vec2 p) {
    frame(p, false);
    frame(p, true);
    frame(p, false);
  }
  // The centre of a cell of block `block` (each block a grid of 222; its
  // header and tabs are the application's and not drawn here).
  static Vec2 centre(std::size_t block, uint32_t row, uint32_t col) {
    const float top = static_cast<float>(block) * 222;
    return {34 + 64.0f * col + 32, top + 20 + 20.0f * row + 10};
  }

  test::HeadlessUi ui{1200, 900};
  std::optional<FakeHost> host;
};

TEST_F(BlockUiTest, PressSelectsAndDragExtendsTheSelection) {
  frame(centre(0, 1, 1), false);
  frame(centre(0, 1, 1), true);
  ASSERT_TRUE(host->sel);
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 1, 1, 1, 1}));
  EXPECT_EQ(host->active_grid, 0u);
  EXPECT_TRUE(std::holds_alternative<DragSelect>(host->drag_state));
  frame(centre(0, 3, 2), true);
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 1, 1, 3, 2}));
  frame(centre(0, 3, 2), false);
  EXPECT_TRUE(std::holds_alternative<DragNone>(host->drag_state));
}

TEST_F(BlockUiTest, HeadersSelectWholeColumnsRowsAndTheSheet) {
  click({34 + 64 * 2 + 32, 10});  // header of C
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 0, 2, 9, 2}));  // C1:C10, C10 active
  click({17, centre(0, 4, 0).y});
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 4, 0, 4, 4}));
  click({17, 10});
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 0, 0, 9, 4}));
}

TEST_F(BlockUiTest, PointingWritesReferencesIntoTheFormula) {
  host->sel = GridSelection{"Foglio1", 1, 1, 1, 1};
  host->edit.edit("=A1+");
  frame(centre(0, 3, 3), false);
  frame(centre(0, 3, 3), true);
  EXPECT_EQ(host->edit.text(), "=A1+D4");
  frame(centre(0, 5, 4), true);
  EXPECT_EQ(host->edit.text(), "=A1+D4:E6");
  frame(centre(0, 5, 4), false);
  EXPECT_FALSE(host->edit.focus_requested());  // asked for and served by the in-cell editor
  EXPECT_TRUE(host->edit.active());
  EXPECT_EQ(*host->sel, (GridSelection{"Foglio1", 1, 1, 1, 1}));  // the selection stays
  // Into a sheet whose name needs quotes: the reference still parses.
  leave_editor();
  host->edit.field() = "=A1+";
  frame(centre(1, 3, 2), false);
  frame(centre(1, 3, 2), true);
  EXPECT_EQ(host->edit.text(), "=A1+'Vendite 2024'!C4");
  frame(centre(1, 3, 2), false);
  EXPECT_TRUE(host->bar_focus);
  // A press on the edited cell itself commits the text instead.
  leave_editor();
  host->edit.field() = "=A1+";
  frame(centre(0, 1, 1), false);
  frame(centre(0, 1, 1), true);
  EXPECT_EQ(host->commits.back(), "=A1+");
  EXPECT_FALSE(host->edit.active());
}

TEST_F(BlockUiTest, DoubleClickEditsOrOpensTheListPopup) {
  frame(centre(0, 2, 1), false);
  frame(centre(0, 2, 1), true);
  frame(centre(0, 2, 1), false, true);
  frame(centre(0, 2, 1), true, true);
  EXPECT_TRUE(host->edit.active());
  frame(centre(0, 2, 1), false);
  host->edit.cancel();
  frame(centre(0, 5, 0), false);
  frame(centre(0, 5, 0), true);
  frame(centre(0, 5, 0), false, true);
  frame(centre(0, 5, 0), true, true);
  ASSERT_FALSE(host->controls.empty());
  EXPECT_EQ(host->controls.back().action, 2);
  EXPECT_FALSE(host->edit.active());
}

TEST_F(BlockUiTest, ArrowKeysCommitATypedEntryUnlessTheFormulaWaits) {
  host->sel = GridSelection{"Foglio1", 1, 1, 1, 1};
  host->begin_typed_edit("=SUM(");
  auto press_down = [&] { tavix::test::press_key(101, [&] { frame({900, 800}, false); }); };
  press_down();
  EXPECT_TRUE(host->commits.empty());
  EXPECT_EQ(host->sel->row, 1u);
  leave_editor();
  host->edit.field() = "=SUM(A1)";
  press_down();
  expect_one_commit("=SUM(A1)", 2);
}

TEST_F(BlockUiTest, EnterInTheEditorCommitsAndMovesDown) {
  host->sel = GridSelection{"Foglio1", 1, 1, 1, 1};
  host->edit.begin("42", false);
  frame({900, 800}, false);
  frame({900, 800}, false);
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[105] = true;  // Enter
  frame({900, 800}, false);
  io.KeysDown[105] = false;
  expect_one_commit("42", 2);
}

TEST_F(BlockUiTest, KeysTypedAfterTheEditorOpensFollowTheFirstCharacter) {
  // The first key typed on the grid opened the editor with its character;
  // the next keys arrive while the editor takes the keyboard.
  host->sel = GridSelection{"Foglio1", 1, 1, 1, 1};
  host->begin_typed_edit("o");
  host->edit.request_focus();
  frame({900, 800}, false);
  ImGui::GetIO().AddInputCharacter('k');
  frame({900, 800}, false);
  ImGui::GetIO().AddInputCharacter('!');
  frame({900, 800}, false);
  EXPECT_EQ(host->edit.text(), "ok!");
}

// Issue 44: a formula longer than the in-cell editor showed garbled
// ("OMMA(B2:B5)B5"): the field scrolled its text, the coloured references
// were drawn where the unscrolled text would be, past the field. They move
// with the text and stay inside the field.
TEST_F(BlockUiTest, ReferenceColoursOfALongFormulaStayInsideTheEditor) {
  std::string formula = "=SOMMA(B2:B5)";
  while (formula.size() < 160) formula += "+SOMMA(C2:C5)";
  host->sel = GridSelection{"Foglio1", 1, 1, 1, 1};
  host->edit.begin(formula, false);
  for (int i = 0; i < 3; ++i) frame({900, 800}, false);
  const Rect field = editor_rect({98, 40, 162, 60}, formula.size(), 356);
  std::vector<ImU32> colours;
  for (uint32_t c : reference_colours(formula_reference_spans(formula)))
    colours.push_back(paint::to_imgui_colour(paint::opaque(c)));
  ImGuiWindow* page = ImGui::FindWindowByName("page");
  ASSERT_NE(page, nullptr);
  int coloured = 0;
  for (const ImDrawVert& v : page->DrawList->VtxBuffer) {
    if (std::find(colours.begin(), colours.end(), v.col) == colours.end()) continue;
    ++coloured;
    // The last glyph begun inside the field may reach a glyph's width past
    // it (the clip cuts it on screen); none starts beyond.
    EXPECT_LE(v.pos.x, field.right + 12) << "a coloured glyph past the field";
  }
  EXPECT_GT(coloured, 0) << "the references are coloured";
}

TEST_F(BlockUiTest, ColumnEdgeDragStoresTheWidth) {
  const float edge = 34 + 64;  // right edge of A
  frame({edge, 10}, false);
  frame({edge, 10}, true);
  frame({edge + 36, 10}, true);
  frame({edge + 36, 10}, false);
  EXPECT_EQ(host->undo_steps, 1);
  EXPECT_TRUE(host->modified);
  EXPECT_EQ(host->doc.find_sheet("Foglio1")->column_width(0), 100.0f);
}

}  // namespace
}  // namespace tavix::grid

namespace tavix::grid {
namespace {

// A slicer over Table1 (A1:A4, Zona: Nord, Sud, Nord) at B2: its panel
// starts at (102, 44); each button is 160 wide and 22 high under the
// caption of 26, the clear cross at the caption's right end.
class SlicerClickTest : public BlockUiTest {
 protected:
  void SetUp() override {
    BlockUiTest::SetUp();
    const char* values[] = {"Zona", "Nord", "Sud", "Nord"};
    for (uint32_t r = 0; r < 4; ++r) ASSERT_TRUE(host->doc.set_cell("Foglio1", r, 0, values[r]));
    const RangeRef table = RangeRef::from_corners(0, 0, 3, 0);
    ASSERT_TRUE(host->doc.run_sheet_command("Foglio1", 0, 0, table, "insert.table", JsonValue::object()));
    ASSERT_TRUE(host->doc.run_sheet_command("Foglio1", 0, 0, table, "insert.slicer",
                                            JsonValue{{"table", "Table1"}, {"at", "B2"}}));
    host->sel = GridSelection{"Foglio1", 8, 4, 8, 4};
  }
  const Slicer& slicer() { return host->doc.find_sheet("Foglio1")->slicers[0]; }
  static constexpr Vec2 kNord{186, 81};
  static constexpr Vec2 kSud{186, 107};
  static constexpr Vec2 kClear{257, 57};
};

TEST_F(SlicerClickTest, ClickingValuesFiltersAsOneUndoStepEach) {
  click(kSud);
  EXPECT_EQ(host->commands, (std::vector<std::string>{"slicer.toggle"}));
  EXPECT_EQ(slicer().selected, (std::vector<std::string>{"Sud"}));
  EXPECT_TRUE(host->doc.find_sheet("Foglio1")->row_hidden(1));
  EXPECT_EQ(host->undo_steps, 1);
  EXPECT_TRUE(host->modified);
  // The click leaves the user's selection where it was.
  EXPECT_EQ(host->sel, (GridSelection{"Foglio1", 8, 4, 8, 4}));

  ImGui::GetIO().KeyCtrl = true;
  click(kNord);
  ImGui::GetIO().KeyCtrl = false;
  EXPECT_FALSE(slicer().selected.has_value());  // both values picked: no filter

  click(kNord);
  click(kClear);
  EXPECT_EQ(host->commands.back(), "slicer.clear");
  EXPECT_FALSE(slicer().selected.has_value());
  EXPECT_EQ(host->undo_steps, 4);
}

TEST_F(SlicerClickTest, TheCaptionSelectsThePanelAsAnObject) {
  click({130, 57});
  EXPECT_TRUE(host->commands.empty());
  ASSERT_TRUE(host->object.has_value());
  EXPECT_EQ(*host->object, (ObjectSelection{"Foglio1", std::string(kSlicerObject), slicer().id}));
  // A value button still filters rather than selecting.
  host->object.reset();
  click(kNord);
  EXPECT_EQ(host->commands, (std::vector<std::string>{"slicer.toggle"}));
  EXPECT_FALSE(host->object.has_value());
}

TEST_F(SlicerClickTest, ARefusedClickLeavesNoUndoStep) {
  host->fail_command = "slicer.toggle";
  click(kNord);
  EXPECT_EQ(host->undo_steps, 1);
  EXPECT_TRUE(host->undo.empty());
  EXPECT_EQ(host->status, "refused");
  EXPECT_FALSE(slicer().selected.has_value());
}

}  // namespace
}  // namespace tavix::grid
