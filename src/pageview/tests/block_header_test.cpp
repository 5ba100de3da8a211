/*
 * Tests the header of a workbook block: its description, its size buttons, resizing and title
 * editing. The first tests call plain functions on hand-made views. Those on the fixture use an
 * application whose block 1 is a workbook, and check the undo stack along with the document. The
 * last one draws headless ImGui frames and moves the pointer, so the order of its frames matters.
 */
#include "src/pageview/detail/block_header.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"

namespace tavix {
namespace {

doc::SheetView view_of(std::string name, uint32_t rows, uint32_t cols) {
  doc::SheetView v;
  v.name = std::move(name);
  v.rows = rows;
  v.cols = cols;
  return v;
}

TEST(BlockHeader, DescriptionNamesTheSheetOnlyWhenTheTitleDiffers) {
  const doc::SheetView v = view_of("Vendite", 20, 8);
  EXPECT_EQ(block_description("Vendite", v, false),
            (BlockDescription{"20×8", "Foglio Vendite: 20 righe × 8 colonne visibili"}));
  EXPECT_EQ(block_description("Bilancio", v, false),
            (BlockDescription{"Vendite · 20×8", "Foglio Vendite: 20 righe × 8 colonne visibili"}));
  // The title differs from the sheet name only in case, and that is enough for the name to be
  // shown.
  EXPECT_EQ(block_description("vendite", v, true),
            (BlockDescription{"Vendite · 20×8", "Sheet Vendite: 20 rows × 8 columns visible"}));
}

// Issue 44: a 100,000-row file opened as a block reading "1000×20", and
// nothing said the rest was there. The header says how far the data go.
TEST(BlockHeader, ABlockShowingLessThanItsDataSaysSo) {
  Sheet sheet("Dati");
  // Row and column count from 0, so this single cell makes the used size 100000×20.
  sheet.put_value(99999, 19, Value::number(1));
  struct Case {
    uint32_t rows, cols;
    std::optional<UsedSize> beyond;
  };
  // Falling short in one direction is enough, and the full size is then reported for both:
  // 100000×4 hides only columns yet gives 100000×20. A view that matches the data or exceeds it
  // hides nothing.
  const Case cases[] = {
      {1000, 20, UsedSize{100000, 20}},
      {100000, 4, UsedSize{100000, 20}},
      {100000, 20, std::nullopt},
      {200000, 26, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const std::optional<UsedSize> got = hidden_beyond(&sheet, view_of("Dati", c.rows, c.cols));
    ASSERT_EQ(got.has_value(), c.beyond.has_value());
    if (got) {
      EXPECT_EQ(got->rows, c.beyond->rows);
      EXPECT_EQ(got->cols, c.beyond->cols);
    }
  }
  // Neither a missing sheet nor an empty one has data beyond the view.
  EXPECT_FALSE(hidden_beyond(nullptr, view_of("Dati", 5, 4)));
  const Sheet empty("Vuoto");
  EXPECT_FALSE(hidden_beyond(&empty, view_of("Vuoto", 5, 4)));
  const doc::SheetView shown = view_of("Dati", 1000, 20);
  const BlockDescription it = block_description("Dati", shown, false, UsedSize{100000, 20});
  EXPECT_EQ(it.label, "1000×20 di 100000×20");
  EXPECT_NE(it.hover.find("Mostra tutto"), std::string::npos);
  EXPECT_NE(it.hover.find("Ctrl+Fine"), std::string::npos);
  EXPECT_EQ(block_description("Dati", shown, true, UsedSize{100000, 20}).label, "1000×20 of 100000×20");
  EXPECT_EQ(block_description("Dati", shown, false, std::nullopt), block_description("Dati", shown, false));
}

TEST(BlockHeader, SizeButtonsKeepTheLimits) {
  struct Case {
    uint32_t rows, cols;
    std::vector<bool> enabled;  // +riga, −riga, +col, −col
  };
  // The second case sits at one row and 26 columns, so removing a row and adding a column are off.
  // The third has a single column, which cannot be removed.
  const std::vector<Case> cases = {
      {6, 4, {true, true, true, true}},
      {1, 26, {true, false, false, true}},
      {2, 1, {true, true, true, false}},
  };
  for (const Case& c : cases) {
    const auto buttons = block_size_buttons(view_of("S", c.rows, c.cols));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(buttons[i].enabled, c.enabled[i]) << c.rows << "×" << c.cols << " " << i;
  }
  const auto b = block_size_buttons(view_of("S", 6, 4));
  // Each button carries the resulting size rather than a difference: from 6×4 the row buttons lead
  // to 7 and 5, the column buttons to 5 and 3.
  EXPECT_EQ(b[0].rows, 7u);
  EXPECT_EQ(b[1].rows, 5u);
  EXPECT_EQ(b[2].cols, 5u);
  EXPECT_EQ(b[3].cols, 3u);
  // In English the row labels are translated, the column labels are not.
  set_ui_language(FormulaLang::En);
  EXPECT_EQ(translate_ui_text(b[0].label), "+row");
  EXPECT_EQ(translate_ui_text(b[1].label), "−row");
  EXPECT_FALSE(b[2].translate_label);
  EXPECT_FALSE(b[3].translate_label);
  // The language is shared by the whole test program, so it goes back to Italian for the tests
  // that compare Italian texts.
  set_ui_language(FormulaLang::It);
}

class BlockHeaderAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The workbook goes in at index 1, after the block that a quiet application already has. A
    // failed assertion here keeps the test body from running.
    ASSERT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1", "Foglio2"}, 6, 4));
  }
  // Looks the block up at each call, so no reference is held across a change to the list of
  // blocks. Block 1 must be a workbook block.
  doc::WorkbookBlock& block() { return *app.document.blocks[1].sheet(); }
  Application app = test::quiet_app();
};

TEST_F(BlockHeaderAppTest, EachSheetKeepsItsOwnShownSize) {
  // Starts away from the workbook, so the later check shows that resizing makes its block the
  // current one.
  app.current_block = 0;
  apply_block_size(app, 1, 7, 4);
  // Resizing acts on the active sheet, so after this switch the first sheet must keep its 7×4.
  block().active = 1;
  apply_block_size(app, 1, 6, 3);
  EXPECT_EQ(block().sheets[0].rows, 7u);
  EXPECT_EQ(block().sheets[0].cols, 4u);
  EXPECT_EQ(block().sheets[1].rows, 6u);
  EXPECT_EQ(block().sheets[1].cols, 3u);
  EXPECT_EQ(app.current_block, 1u);
  EXPECT_EQ(app.undo_stack.size(), 2u);

  // A block that is no longer a workbook block: the step, no change.
  apply_block_size(app, 0, 9, 9);
  EXPECT_EQ(app.undo_stack.size(), 3u);
  EXPECT_EQ(app.current_block, 0u);
}

TEST_F(BlockHeaderAppTest, TitleEditEndsAlwaysAndAppliesOnlyATitleThatIsNotBlank) {
  struct Case {
    std::string typed;
    bool escape;
    std::string title;
    std::size_t steps;
  };
  const std::vector<Case> cases = {
      {"  Conti ", false, "Conti", 1},
      {"Cartella1", false, "Cartella1", 1},  // the same title is still a step
      {"   ", false, "Cartella1", 0},
      {"Conti", true, "Cartella1", 0},
  };
  for (const Case& c : cases) {
    // A fresh application for each case lets the undo steps be counted from zero.
    Application a = test::quiet_app();
    ASSERT_TRUE(a.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
    a.title_edit = std::pair<std::size_t, std::string>{1, c.typed};
    finish_title_edit(a, c.escape);
    EXPECT_FALSE(a.title_edit) << c.typed;
    EXPECT_EQ(a.document.blocks[1].sheet()->title, c.title) << c.typed;
    EXPECT_EQ(a.undo_stack.size(), c.steps) << c.typed;
  }
}

TEST_F(BlockHeaderAppTest, DoubleClickOnTheTitleOpensItsFieldAndLeavingItKeepsTheTyping) {
  test::HeadlessUi ui{800, 200};
  auto frame = [&](float x, float y, bool down) {
    test::set_pointer(ImVec2(x, y), down, 1.0f / 60);
    ui.frame([&] {
      test::in_bare_window(
          "page", ImVec2(800, 200),
          [&] {
            // Read from the document each frame, so the header shows a title changed by the frame
            // before.
            const doc::WorkbookBlock& b = block();
            draw_block_header(400, app, 1, b.title, b.sheets[b.active]);
          },
          true);
    });
  };
  // The title follows the block icon, about one glyph in.
  for (int i = 0; i < 2; ++i) {
    frame(30, 10, false);
    frame(30, 10, true);
  }
  ASSERT_TRUE(app.title_edit);
  EXPECT_EQ(*app.title_edit, (std::pair<std::size_t, std::string>{1, "Cartella1"}));
  EXPECT_TRUE(app.title_focus_request);
  app.title_edit->second = "Conti";  // as if typed
  // This frame draws the field, which uses up the focus request. ImGui gives it the keyboard a
  // frame later, hence the second call before the active item is checked.
  frame(30, 10, false);
  EXPECT_FALSE(app.title_focus_request) << "the field asked for the keyboard";
  frame(30, 10, false);
  EXPECT_TRUE(ImGui::GetActiveID() != 0) << "the field has the keyboard";
  // A click elsewhere takes the keyboard from the field: the title is applied.
  frame(700, 150, false);
  // The pointer has already moved here with the button up, so this is a new press outside the
  // field and not a drag from the title.
  frame(700, 150, true);
  frame(700, 150, false);
  EXPECT_FALSE(app.title_edit);
  EXPECT_EQ(block().title, "Conti");
  // The whole edit, from double-click to leaving the field, makes a single undo step.
  EXPECT_EQ(app.undo_stack.size(), 1u);
}

}  // namespace
}  // namespace tavix
