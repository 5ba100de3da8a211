#include "src/pageview/page_view.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/frame/frame_ui.h"
#include "src/frame_tabs/shortcuts.h"
#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/oggetti/figures.h"
#include "src/paint/recording_painter.h"
#include "src/frame/tests/whole_frame.h"
#include "src/frame_windows/pivot_panel.h"
#include "src/grid/layout.h"
#include "src/shell/zoom.h"

namespace tavix {
namespace {

TEST(PageView, ContentWidthFollowsTheOrientation) {
  PageGeometry page;
  page.width = 800;
  page.height = 1100;
  page.margin_left = 50;
  page.margin_right = 30;
  EXPECT_FLOAT_EQ(content_width(page, 1), 720);
  page.landscape = true;
  EXPECT_FLOAT_EQ(content_width(page, 2), 2040);
}

TEST(PageView, TextBesideAWorkbookBlockKeepsAtLeast140Points) {
  Application app = test::quiet_app();
  ASSERT_TRUE(app.document.add_sheets(0, "C", {"Stretto", "Largo"}, 3, 1));
  doc::WorkbookBlock block = *app.document.blocks[0].sheet();
  block.active = 0;  // one column: a grid narrower than the 260-point floor
  const WrappedBlockLayout narrow = wrapped_block_layout(app.document, block, 700);
  EXPECT_FLOAT_EQ(narrow.text_width, 700 - (260 + 2 + 26) - 18);
  EXPECT_FLOAT_EQ(narrow.header_height, 24);
  EXPECT_GT(narrow.rows_height, 0);
  EXPECT_FLOAT_EQ(narrow.block_height, 24 + narrow.rows_height + 34);

  block.active = 5;  // past the end: the last view
  block.sheets[1].cols = 26;
  block.sheets[1].query = "SELECT 1";
  const WrappedBlockLayout wide = wrapped_block_layout(app.document, block, 700);
  EXPECT_FLOAT_EQ(wide.text_width, 140);
  EXPECT_FLOAT_EQ(wide.header_height, 136);

  block.sheets[1].name = "Sparito";  // no such sheet: an empty grid
  EXPECT_FLOAT_EQ(wrapped_block_layout(app.document, block, 700).rows_height, 0);
}

TEST(PageView, PageBreakStripDashesFromTheLeftWithACentredLabel) {
  for (std::string_view label : {std::string_view(" Interruzione di pagina "), std::string_view(" Page break ")}) {
    SCOPED_TRACE(std::string(label));
    paint::RecordingPainter p;
    const paint::Rect strip{100, 50, 500, 68};
    paint_page_break(p, strip, label);
    const paint::Rgba dash = paint::scaled(paint::opaque(0x6C7480), 128 / 255.0f);
    const auto dashes = p.find(paint::OpKind::Line, dash);
    ASSERT_FALSE(dashes.empty());
    EXPECT_EQ(dashes[0]->rect, (paint::Rect{100, 59, 105, 59}));
    EXPECT_EQ(dashes[1]->rect.left, 109);
    EXPECT_EQ(dashes[0]->width, 1);
    ASSERT_EQ(p.texts().size(), 1u);
    const paint::PaintOp& text = *p.texts()[0];
    EXPECT_EQ(text.job.text, label);
    EXPECT_EQ(text.colour, paint::opaque(0x6B7380));
    EXPECT_EQ(text.job.sections[0].font.size, 11);
    EXPECT_FLOAT_EQ((text.rect.left + text.rect.right) / 2, 300);
    EXPECT_FLOAT_EQ((text.rect.top + text.rect.bottom) / 2, 59);
    // Drawn over the line: after it.
    EXPECT_EQ(&p.ops.back(), &text);
  }
}

// A paragraph laid out 10 points a character, 5 characters a line, lines
// 20 high: the caret before character i.
paint::Rect fixed_caret(std::size_t i) {
  const float x = static_cast<float>(i % 5) * 10;
  const float y = static_cast<float>(i / 5) * 20;
  return {x, y, x + 1, y + 20};
}

TEST(PageView, KeptSelectionIsOneRectanglePerVisualLine) {
  paint::RecordingPainter p;
  paint_kept_selection(p, fixed_caret, 2, 8, {100, 200});
  // 2, 3 on the first line (4 ends it and is not painted), 5 to 7 on the next.
  ASSERT_EQ(p.ops.size(), 2u);
  EXPECT_EQ(p.ops[0].rect, (paint::Rect{120, 200, 140, 220}));
  EXPECT_EQ(p.ops[1].rect, (paint::Rect{100, 220, 130, 240}));
  EXPECT_EQ(p.ops[0].colour, (paint::Rgba{5, 23, 45, 50}));
  paint::RecordingPainter none;
  paint_kept_selection(none, fixed_caret, 3, 3, {0, 0});
  EXPECT_TRUE(none.ops.empty());
}

// The whole frame without a window, with synthetic pointer input.
class PageFrameTest : public test::WholeFrameTest {
 protected:
  // Runs frames until the window's layout holds still: the ribbon learns
  // its groups' size in its first frame and makes room for the sideways
  // bar in a later one, moving the page below. Positions read before that
  // miss what they aim at.
  void settle() {
    float ribbon = -1;
    for (int i = 0; i < 8 && app.ribbon_height != ribbon; ++i) {
      ribbon = app.ribbon_height;
      run();
      run();
    }
  }
  // Presses and releases a button at `at`, a frame each.
  void click(ImVec2 at, int button = 0) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    run();
    io.MouseDown[button] = true;
    run();
    io.MouseDown[button] = false;
    run();
  }
  static ImGuiWindow* window_named(std::string_view part) {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).find(part) != std::string_view::npos && w->Active) return w;
    return nullptr;
  }
  // The middle of row `k` of an open popup's items.
  static ImVec2 popup_row(std::size_t level, int k) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* w = g.OpenPopupStack[static_cast<int>(level)].Window;
    const float step = g.FontSize + g.Style.ItemSpacing.y;
    return ImVec2(w->Pos.x + 40, w->DC.CursorStartPos.y + k * step + g.FontSize / 2);
  }
  // The centre of the k-th entry counted back from the bottom of the menu at
  // `level`: the menu's entries are 20 high, apart by the item spacing.
  static ImVec2 popup_entry_from_bottom(std::size_t level, int k) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* w = g.OpenPopupStack[static_cast<int>(level)].Window;
    return ImVec2(w->Pos.x + 40, w->DC.CursorMaxPos.y - 10 - k * (20 + g.Style.ItemSpacing.y));
  }
  int popups() const { return ImGui::GetCurrentContext()->OpenPopupStack.Size; }
  // The first two frames, then a right click on the first paper, 300 points
  // in and `y` down: the page menu opens.
  void open_page_menu(float y) {
    run();
    run();
    ImGuiWindow* paper = window_named("paper0");
    ASSERT_NE(paper, nullptr);
    click(ImVec2(paper->Pos.x + 300, paper->Pos.y + y), 1);
  }
};

TEST_F(PageFrameTest, APageBreakCutsThePaperInTwo) {
  app.document.blocks = {doc::DocBlock::paragraph("uno"), doc::DocBlock{doc::PageBreak{}},
                         doc::DocBlock::paragraph("due")};
  run();
  run();
  EXPECT_NE(window_named("paper0"), nullptr);
  EXPECT_NE(window_named("paper1"), nullptr);
  EXPECT_EQ(window_named("paper2"), nullptr);
}

// A block wider and longer than the paper is shown whole: the sheet of
// paper grows to hold it (the page scrolls, not the paper), and the wheel
// over the paper scrolls the page.
TEST_F(PageFrameTest, ThePaperHoldsAWideAndLongBlockWhole) {
  ASSERT_TRUE(app.document.add_sheets(1, "Analisi", {"Larga"}, 90, 24));
  ASSERT_TRUE(app.document.set_cell("Larga", 89, 23, "Totale complessivo"));
  settle();
  ImGuiWindow* paper = window_named("paper0");
  ASSERT_NE(paper, nullptr);
  const grid::GridLayout grid = grid::grid_layout(app.document.find_sheet("Larga"), 90, 24);
  const float zoom = document_zoom();
  EXPECT_GE(paper->Size.x, (grid.last_x() + app.page_setup.margin_left + app.page_setup.margin_right) * zoom);
  EXPECT_GE(paper->Size.y, (grid.last_y() + app.page_setup.margin_top + app.page_setup.margin_bottom) * zoom);
  EXPECT_EQ(paper->ScrollMax.x, 0.0f);
  EXPECT_EQ(paper->ScrollMax.y, 0.0f);
  EXPECT_NE(paper->Flags & ImGuiWindowFlags_NoScrollWithMouse, 0);
  // The page area scrolls to the paper's bottom and right edge.
  ImGuiWindow* central = window_named("central");
  ASSERT_NE(central, nullptr);
  EXPECT_GE(central->ContentSize.y, paper->Size.y);
  EXPECT_GE(central->ScrollMax.x, paper->Size.x - central->InnerRect.GetWidth());
}

TEST_F(PageFrameTest, ThePageMenuInsertsAPageBreakAndAWorkbook) {
  app.document.blocks = {doc::DocBlock::paragraph("uno")};
  run();
  run();
  ImGuiWindow* paper = window_named("paper0");
  ASSERT_NE(paper, nullptr);
  // High enough on the paper that the submenus fit beside the menu.
  const ImVec2 empty(paper->Pos.x + 300, paper->Pos.y + 400);

  click(empty, 1);
  ASSERT_EQ(popups(), 1);
  ImGui::GetIO().MousePos = popup_row(0, 1);  // "+  Inserisci qui" opens on hover
  run();
  run();
  ASSERT_EQ(popups(), 2);
  click(popup_row(1, 2));  // "⤓ Interruzione di pagina"
  ASSERT_EQ(app.document.blocks.size(), 3u);
  EXPECT_EQ(app.document.blocks[1].kind(), doc::DocBlock::Kind::PageBreak);
  EXPECT_EQ(popups(), 0);
  run();
  EXPECT_NE(window_named("paper1"), nullptr);

  click(empty, 1);
  ImGui::GetIO().MousePos = popup_row(0, 1);
  run();
  run();
  click(popup_row(1, 0));  // "▦ Cartella di Excel"
  // The page break handed the caret to the empty paragraph after it; the
  // workbook goes right after that paragraph, with a new one after it.
  ASSERT_TRUE(app.text_focus);
  ASSERT_EQ(app.document.blocks.size(), 5u);
  ASSERT_NE(app.document.blocks[3].sheet(), nullptr);
  EXPECT_EQ(app.document.blocks[3].sheet()->sheets[0].name, "Foglio1");
  EXPECT_TRUE(app.sheet_active);
  EXPECT_EQ(app.undo_stack.size(), 2u);
}

// Issue 69: a secondary press held on a cell (as a real mouse holds it for
// some frames) opened the page's menu; the cell decides, whatever the press
// lasts. The headers open the rows' and the columns' menus.
class SheetMenuTest : public PageFrameTest {
 protected:
  void SetUp() override {
    app.document.blocks = {doc::DocBlock::paragraph("")};
    ASSERT_TRUE(app.document.add_sheets(0, "T", {"Foglio1"}, 6, 4));
    app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
    app.sheet_active = true;
    app.current_block = 0;
    settle();
    ASSERT_TRUE(app.active_cell_rect.has_value());
    a1 = *app.active_cell_rect;
  }
  // The point at the middle of cell (row, col); a row or column of -1 is
  // the header band beside or above the cells.
  ImVec2 at(int row, int col) const {
    const float x = col < 0 ? a1.left - 12 : a1.left + a1.width() * (static_cast<float>(col) + 0.5f);
    const float y = row < 0 ? a1.top - 8 : a1.top + a1.height() * (static_cast<float>(row) + 0.5f);
    return ImVec2(x, y);
  }
  void secondary_press(ImVec2 where, int held_frames) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = where;
    run();
    io.MouseDown[1] = true;
    for (int i = 0; i < held_frames; ++i) run();
    io.MouseDown[1] = false;
    run();
    run();
  }
  // The kind of the one menu a press opened. The grid names the kind only
  // when it opens its own menu: the kind is set to another one before, so
  // a page menu opened instead leaves that one.
  template <typename Press>
  std::optional<grid::CellMenuKind> menu_opened_by(grid::CellMenuKind other, Press&& press) {
    app.cell_menu_kind = other;
    press();
    if (popups() != 1 || app.cell_menu_kind == other) return std::nullopt;
    return app.cell_menu_kind;
  }
  paint::Rect a1;
};

TEST_F(SheetMenuTest, AHeldSecondaryPressOnACellOpensTheCellMenu) {
  for (const int held : {1, 6}) {
    SCOPED_TRACE(held);
    EXPECT_EQ(menu_opened_by(grid::CellMenuKind::Rows, [&] { secondary_press(at(1, 2), held); }),  // C2
              grid::CellMenuKind::Cells);
    EXPECT_EQ(app.sheet_selection->row, 1u);
    EXPECT_EQ(app.sheet_selection->col, 2u);
    ImGui::ClosePopupsOverWindow(nullptr, false);
    run();
  }
}

TEST_F(SheetMenuTest, HeadersOpenTheRowsAndTheColumnsMenus) {
  EXPECT_EQ(menu_opened_by(grid::CellMenuKind::Cells, [&] { secondary_press(at(2, -1), 4); }),  // row 3's header
            grid::CellMenuKind::Rows);
  const RangeRef row = app.sheet_selection->range();
  EXPECT_EQ(row, RangeRef::from_corners(2, 0, 2, 3));
  ImGui::ClosePopupsOverWindow(nullptr, false);
  run();
  EXPECT_EQ(menu_opened_by(grid::CellMenuKind::Cells, [&] { secondary_press(at(-1, 1), 4); }),  // column B's header
            grid::CellMenuKind::Columns);
  EXPECT_EQ(app.sheet_selection->range(), RangeRef::from_corners(0, 1, 5, 1));
}

TEST_F(SheetMenuTest, ShiftF10AndTheMenuKeyOpenTheSelectionsMenuAtTheActiveCell) {
  const auto press = [&](KeyPress key) {
    FrameInput input;
    input.shortcuts.presses.push_back(key);
    WindowCommands commands;
    ui_host.frame([&] { draw_frame(app, input, commands, ui); });
    run();
  };
  for (const Key key : {Key::F10, Key::Menu}) {
    SCOPED_TRACE(static_cast<int>(key));
    press(KeyPress{key, false, key == Key::F10});
    ASSERT_EQ(popups(), 1);
    const ImGuiWindow* menu = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    ASSERT_NE(menu, nullptr);
    EXPECT_NEAR(menu->Pos.x, a1.left, 1.0f);
    EXPECT_NEAR(menu->Pos.y, a1.bottom, 1.0f);
    EXPECT_EQ(app.cell_menu_kind, grid::CellMenuKind::Cells);
    ImGui::ClosePopupsOverWindow(nullptr, false);
    run();
  }
  press(KeyPress{Key::F10});  // without Shift: nothing
  EXPECT_EQ(popups(), 0);
}

// Issue 69: Escape did not close the "▤ Formato" popup, nor any other menu,
// while a paragraph had the caret (as a new document's first one has).
TEST_F(PageFrameTest, EscapeClosesTheMenuOnTop) {
  settle();
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);  // the paragraph has the keyboard
  ImGuiWindow* paper = window_named("paper0");
  ASSERT_NE(paper, nullptr);
  click(ImVec2(paper->Pos.x + 300, paper->Pos.y + 400), 1);
  ASSERT_EQ(popups(), 1);
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Escape] = 256;  // the window system's code, as its backend maps it
  io.KeysDown[256] = true;
  run();
  io.KeysDown[256] = false;
  run();
  EXPECT_EQ(popups(), 0);
}

TEST_F(PageFrameTest, TheMarginsMenuSetsThePageFormat) {
  // High enough on the paper that the submenu fits under the pointer: a
  // popup that does not fit moves in its next frame.
  ASSERT_NO_FATAL_FAILURE(open_page_menu(400));
  ImGui::GetIO().MousePos = popup_row(0, 2);  // "▭  Margini"
  run();
  run();
  ASSERT_EQ(popups(), 2);
  click(popup_row(1, 0));  // "Stretti"
  EXPECT_TRUE(app.page_setup.margin_left == 48 && app.page_setup.margin_bottom == 48);
  EXPECT_TRUE(app.undo_stack.empty());  // the page format is no undo step
}

TEST_F(PageFrameTest, ThePageMenuOpensThePageSetupOnACopy) {
  app.page_setup.landscape = true;
  ASSERT_NO_FATAL_FAILURE(open_page_menu(300));
  ASSERT_EQ(popups(), 1);
  click(popup_entry_from_bottom(0, 1));  // "⚙  Imposta pagina…", after the four submenus
  ASSERT_TRUE(app.page_setup_edit.has_value());
  EXPECT_TRUE(app.page_setup_edit->landscape);
  EXPECT_EQ(popups(), 0);
  // Editing the copy leaves the document's page setup as it was.
  app.page_setup_edit->landscape = false;
  EXPECT_TRUE(app.page_setup.landscape);
}

TEST_F(PageFrameTest, ThePageMenuPrintsThroughTheBrowser) {
  ASSERT_NO_FATAL_FAILURE(open_page_menu(300));
  ASSERT_EQ(popups(), 1);
  click(popup_entry_from_bottom(0, 0));  // "🖨  Stampa…", the last entry
  EXPECT_EQ(app.status_text, "Documento aperto nel browser per la stampa.");
  EXPECT_EQ(popups(), 0);
}

// The Home tab's groups are wider than the test's window, so the ribbon
// grows by its sideways bar after the first frames: the page is placed
// only then.
TEST_F(PageFrameTest, TheHandleMenuDeletesItsBlock) {
  app.document.blocks = {doc::DocBlock{doc::PageBreak{}}, doc::DocBlock::paragraph("resta")};
  settle();
  ImGuiWindow* paper = window_named("paper0");
  ASSERT_NE(paper, nullptr);
  // The handle sits at the top left of the content, after 6 points of space.
  click(ImVec2(paper->Pos.x + app.page_setup.margin_left + 4, paper->Pos.y + app.page_setup.margin_top + 6 + 8));
  ASSERT_EQ(popups(), 1);
  click(popup_row(0, 2));  // "✖ Elimina"
  ASSERT_EQ(app.document.blocks.size(), 1u);
  EXPECT_EQ(app.document.blocks[0].text()->text, "resta");
  EXPECT_EQ(app.undo_stack.size(), 1u);
}

TEST_F(PageFrameTest, FiguresAreSelectedAndAFailedPictureIsDecodedOnce) {
  doc::Figure broken{doc::FigImage{{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3}, "image/png"}};
  broken.width = 100;
  broken.height = 50;
  doc::Figure shape = oggetti::new_shape_figure("rectangle", "");
  app.document.blocks = {doc::DocBlock{broken}, doc::DocBlock{shape}, doc::DocBlock::paragraph("")};
  for (int i = 0; i < 5; ++i) run();
  EXPECT_EQ(ui.page_view.figures.textures.decodes, 1u);
  ASSERT_TRUE(ui.page_view.figures.textures.by_block.at(broken.id).failed);

  ImGuiWindow* paper = window_named("paper0");
  ASSERT_NE(paper, nullptr);
  // Into the picture: it becomes the selected figure and the current block.
  click(ImVec2(paper->Pos.x + app.page_setup.margin_left + 60, paper->Pos.y + app.page_setup.margin_top + 4 + 20));
  EXPECT_EQ(app.selected_figure, broken.id);
  EXPECT_EQ(app.current_block, 0u);
  EXPECT_FALSE(app.sheet_active);
  // Delete removes it as one undo step; the shape stays.
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Delete] = 261;  // as the window backend maps it
  io.KeysDown[io.KeyMap[ImGuiKey_Delete]] = true;
  run();
  io.KeysDown[io.KeyMap[ImGuiKey_Delete]] = false;
  run();
  ASSERT_EQ(app.document.blocks.size(), 2u);
  EXPECT_FALSE(app.selected_figure);
  EXPECT_EQ(std::get<doc::Figure>(app.document.blocks[0].data).id, shape.id);
}

// A menu left open while its figure moved must not touch the block that
// took the figure's old position.
TEST(FigureMenu, ActsOnlyWhileTheBlockIsStillTheFigure) {
  Application app = test::quiet_app();
  const doc::Figure a = oggetti::new_icon_figure("star");
  const doc::Figure b = oggetti::new_icon_figure("heart");
  app.document.blocks = {doc::DocBlock{b}, doc::DocBlock{a}, doc::DocBlock::paragraph("")};
  EXPECT_FALSE(align_figure(app, 0, a.id, doc::ParaAlign::Right));
  EXPECT_FALSE(delete_figure(app, 0, a.id));
  EXPECT_FALSE(delete_figure(app, 7, a.id));
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_EQ(app.document.blocks.size(), 3u);
  EXPECT_EQ(std::get<doc::Figure>(app.document.blocks[0].data).align, doc::ParaAlign::Left);

  // The same alignment again is still an undo step.
  EXPECT_TRUE(align_figure(app, 1, a.id, doc::ParaAlign::Left));
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_TRUE(align_figure(app, 1, a.id, doc::ParaAlign::Center));
  EXPECT_EQ(std::get<doc::Figure>(app.document.blocks[1].data).align, doc::ParaAlign::Center);

  app.selected_figure = b.id;
  EXPECT_TRUE(delete_figure(app, 0, b.id));
  EXPECT_FALSE(app.selected_figure);
  EXPECT_EQ(app.current_block, 0u);
  EXPECT_TRUE(delete_figure(app, 0, a.id));
  EXPECT_EQ(app.document.blocks.size(), 1u);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Issue 104: a new pivot table's sheet stayed out of sight, the grid on the
// data. Its block's tab and grid are drawn where the window shows them, the
// first cell of the report active, and the status names the report.
class PivotFrameTest : public PageFrameTest {
 protected:
  void SetUp() override {
    Workbook wb;
    wb.sheets.clear();
    wb.sheets.push_back(Shared<Sheet>::make(Sheet("Vendite")));
    doc::WorkbookBlock block;
    block.title = "Dati";
    block.sheets.push_back(doc::SheetView{"Vendite", 24, 3, {}, std::nullopt});
    app.document = doc::CompositeDocument::from_workbook(
        {doc::DocBlock::paragraph("Vendite dell'anno"), doc::DocBlock{std::move(block)}, doc::DocBlock::paragraph("")},
        std::move(wb));
    const char* rows[][3] = {{"Zona", "Mese", "Importo"}, {"Nord", "gen", "10"}, {"Sud", "feb", "5"},
                             {"Nord", "mar", "2"},        {"Centro", "apr", "4"}, {"Sud", "mag", "1"}};
    for (uint32_t r = 0; r < 6; ++r)
      for (uint32_t c = 0; c < 3; ++c) ASSERT_TRUE(app.document.set_cell("Vendite", r, c, rows[r][c]));
    app.undo_stack.clear();
    app.current_block = 1;
    app.sheet_selection = ActiveSelection{"Vendite", 1, 0, 1, 0};
    app.sheet_active = true;
    settle();
  }
  // The visible part of the window's page area that the rectangle lies in.
  static bool shown(const paint::Rect& r) {
    ImGuiWindow* central = ImGui::FindWindowByName("central");
    if (central == nullptr) return false;
    const ImRect view = central->InnerClipRect;
    return r.left >= view.Min.x && r.right <= view.Max.x && r.top >= view.Min.y && r.bottom <= view.Max.y;
  }
};

TEST_F(PivotFrameTest, TheNewPivotSheetIsShownWithItsTab) {
  for (FormulaLang lang : {FormulaLang::It, FormulaLang::En}) {
    SCOPED_TRACE(lang == FormulaLang::En ? "en" : "it");
    set_ui_language(lang);
    app.formula_lang = lang;
    app.current_block = 1;
    app.sheet_selection = ActiveSelection{"Vendite", 1, 0, 1, 0};
    app.sheet_active = true;
    const auto dialog = pivot_dialog_for(app);
    ASSERT_TRUE(dialog);
    const auto made = insert_pivot_block(app, dialog->layout);
    ASSERT_TRUE(made) << made.error();
    settle();
    ASSERT_TRUE(app.sheet_selection);
    EXPECT_EQ(app.sheet_selection->sheet, *made);
    // The grid drew the report's first cell, in the part of the page in view.
    ASSERT_TRUE(app.active_cell_rect);
    EXPECT_TRUE(shown(*app.active_cell_rect));
    const doc::WorkbookBlock* block = app.document.blocks[app.current_block].sheet();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->sheets.size(), 1u);
    EXPECT_EQ(block->sheets[0].name, *made);
    if (lang == FormulaLang::It) {
      EXPECT_EQ(*made, "Pivot1");
      EXPECT_EQ(block->title, "Tabella pivot 1");
      EXPECT_EQ(app.status_text, "Tabella pivot «Somma di Importo per Zona» nel foglio Pivot1.");
    } else {
      EXPECT_EQ(*made, "Pivot2");
      EXPECT_EQ(block->title, "PivotTable 2");
      EXPECT_EQ(app.status_text, "PivotTable “Sum of Importo by Zona” in sheet Pivot2.");
    }
  }
}

// ---------------------------------------------------------------------------
// Where the keyboard goes, and how long a message stays (issue 137)

class KeyboardFrameTest : public PageFrameTest {
 protected:
  void SetUp() override {
    // The window system's codes, as its backend maps them.
    ImGui::GetIO().KeyMap[ImGuiKey_Enter] = 257;
    ImGui::GetIO().KeyMap[ImGuiKey_Escape] = 256;
    app.document.blocks = {doc::DocBlock::paragraph("Sopra")};
    ASSERT_TRUE(app.document.add_sheets(1, "Dati", {"Dati"}, 3, 3));
    app.document.blocks.push_back(doc::DocBlock::paragraph(""));
    app.undo_stack.clear();
    settle();
  }
  const doc::TextBlock& last_text() const { return *app.document.blocks.back().text(); }
  // One frame with the shortcut step's input, as the window layer reads it.
  void run_with(ShortcutInput shortcuts) {
    FrameInput input;
    input.shortcuts = std::move(shortcuts);
    WindowCommands commands;
    ui_host.frame([&] { draw_frame(app, input, commands, ui); });
  }
  // Characters typed, then Enter, each as the window delivers them: to the
  // toolkit and to the shortcut step.
  void type_and_enter(std::string_view text) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddInputCharactersUTF8(std::string(text).c_str());
    ShortcutInput typed;
    typed.events.push_back(InputEvent{InputEvent::Kind::Text, std::string(text)});
    run_with(std::move(typed));
    io.KeysDown[257] = true;
    ShortcutInput enter;
    enter.presses.push_back(KeyPress{Key::Enter, false, false, false, false, 257});
    run_with(std::move(enter));
    io.KeysDown[257] = false;
    run();
  }
  // A point of the first paper below the blocks, in the window's view.
  ImVec2 empty_page() {
    ImGuiWindow* paper = window_named("paper0");
    EXPECT_NE(paper, nullptr);
    if (paper == nullptr) return {};
    return ImVec2(paper->Pos.x + 300, std::min(paper->Pos.y + paper->Size.y - 60, 820.0f));
  }
};

// After "+" under a block, with the caret last in the text, what is typed
// goes into the new sheet's A1, not into a paragraph.
TEST_F(KeyboardFrameTest, TheNewSheetTakesTheKeyboardAfterPlus) {
  app.text_focus = last_text().id;
  app.sheet_active = false;
  app.pending_cursor = TextRange{last_text().id, 0, 0};
  run();
  run();
  app.add_sheet_to_block(1);
  ASSERT_TRUE(app.sheet_selection);
  const std::string sheet = app.sheet_selection->sheet;
  EXPECT_NE(sheet, "Dati");
  run();
  type_and_enter("=1+1");
  EXPECT_EQ(app.document.input_text_at(sheet, 0, 0), "=1+1");
  EXPECT_EQ(last_text().text, "");
  EXPECT_EQ(app.document.blocks.size(), 3u) << "no paragraph was made";
}

// A click on the empty page below a block gives the keyboard to the text:
// typing goes into the last paragraph, no cell changes.
TEST_F(KeyboardFrameTest, AClickOnTheEmptyPageGivesTheKeyboardToTheText) {
  app.current_block = 1;
  app.sheet_selection = ActiveSelection{"Dati", 0, 0, 0, 0};
  app.sheet_active = true;
  run();
  click(empty_page());
  EXPECT_FALSE(app.sheet_active);
  EXPECT_EQ(app.text_focus, last_text().id);
  run();
  ImGui::GetIO().AddInputCharactersUTF8("ciao");
  ShortcutInput typed;
  typed.events.push_back(InputEvent{InputEvent::Kind::Text, "ciao"});
  run_with(std::move(typed));
  run();
  EXPECT_EQ(last_text().text, "ciao");
  EXPECT_EQ(app.document.input_text_at("Dati", 0, 0), "");
}

// A message lasts until the user's next action: frames without input keep
// it, a typed character, a key or a click ends it; an action's own message
// is the one then shown.
TEST_F(KeyboardFrameTest, AStatusMessageLastsUntilTheNextAction) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"typing", [&] { test::type_text("7", [&] { run(); }); }},
      {"Escape", [&] { test::press_key(256, [&] { run(); }); }},
      {"a click", [&] { click(empty_page()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.current_block = 1;
    app.sheet_selection = ActiveSelection{"Dati", 1, 1, 1, 1};
    app.sheet_active = true;
    app.status_text = "Annullato.";
    run();
    run();
    EXPECT_EQ(app.status_text, "Annullato.") << "no action yet";
    c.act();
    EXPECT_EQ(app.status_text, "");
    app.cell_edit.cancel();
  }
  // A formula refused on Enter: its message is shown after the frame of
  // the Enter, and the next typing ends it.
  app.cell_edit.cancel();
  app.sheet_selection = ActiveSelection{"Dati", 2, 2, 2, 2};
  app.sheet_active = true;
  run();
  type_and_enter("=1+");
  const std::string refused = app.status_text;
  EXPECT_FALSE(refused.empty());
  run();
  EXPECT_EQ(app.status_text, refused);
  test::press_key(256, [&] { run(); });
  EXPECT_EQ(app.status_text, "");
}

// What an opened file lost stays in a window until the user closes it; the
// CSV question waits for its answer. Enter answers each.
TEST_F(PageFrameTest, TheOpenNoticeAndTheCsvQuestionWaitForTheUser) {
  const auto frame_with_enter = [&](bool enter) {
    FrameInput input;
    input.keys.enter = enter;
    WindowCommands commands;
    ui_host.frame([&] { draw_frame(app, input, commands, ui); });
  };
  app.open_notice = "Aperto x.xlsx, ma non tutto: il foglio «Dati» è danneggiato";
  for (int i = 0; i < 3; ++i) frame_with_enter(false);
  EXPECT_NE(window_named("open_notice_prompt"), nullptr);
  test::type_text("a", [&] { run(); });
  EXPECT_TRUE(app.open_notice) << "typing elsewhere does not close it";
  frame_with_enter(true);
  EXPECT_FALSE(app.open_notice);

  app.workbook_loss_question = "/tmp/nessuna-cartella-tavix/x.csv";
  for (int i = 0; i < 3; ++i) frame_with_enter(false);
  EXPECT_NE(window_named("workbook_loss_prompt"), nullptr);
  EXPECT_TRUE(app.workbook_loss_question);
  frame_with_enter(true);
  EXPECT_FALSE(app.workbook_loss_question);
  EXPECT_TRUE(app.status_text.starts_with("Salvataggio non riuscito")) << app.status_text;
}

}  // namespace
}  // namespace tavix
