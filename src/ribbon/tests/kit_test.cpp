/*
 * Tests the kit's buttons and its menu: widths and tints as plain arithmetic, the rest by drawing
 * headless frames and clicking at positions read back from them. A frame has to be drawn before
 * the first click, since the click's target comes from the rectangles it recorded. Clicks are
 * gathered in flags that stay set, because a click spans several frames and a later one would
 * overwrite the report.
 */
#include "src/ribbon/kit.h"

#include <gtest/gtest.h>

#include "src/ribbon/tests/headless.h"

namespace tavix::ribbon {
namespace {

TEST(WidgetKit, TileWidthAndTintFollowTheirRules) {
  // A caption narrower than 42 still gives a tile 56 wide.
  EXPECT_EQ(tile_button_width(0), 56);
  // The width is the caption plus 14, at least 56: 40 gives 54 and is raised, 42.5 gives 56.5.
  EXPECT_EQ(tile_button_width(40), 56);
  EXPECT_EQ(tile_button_width(42.5f), 56.5f);
  // Every component, alpha too, at 14 %, rounded to the nearest.
  EXPECT_EQ(tile_fill(paint::Rgba{100, 200, 50, 255}), (paint::Rgba{14, 28, 7, 36}));
  // 255 x 0.14 = 35.7, which rounds to 36.
  EXPECT_EQ(tile_fill(paint::Rgba{255, 255, 255, 255}), (paint::Rgba{36, 36, 36, 36}));
  EXPECT_EQ(tile_fill(paint::Rgba{0, 0, 0, 0}), (paint::Rgba{0, 0, 0, 0}));
  EXPECT_EQ(symbol_text("🔍", "Trova"), "🔍  Trova");
}

class KitFrame : public ::testing::Test {
 protected:
  test::Headless ui;
};

TEST_F(KitFrame, ButtonsReserveTheirSizesAndReportClicks) {
  ButtonResponse tile;
  ImVec2 choice_min, choice_max, symbol_size;
  bool tile_clicked = false, choice_clicked = false, symbol_clicked = false;
  auto draw = [&] {
    const ButtonResponse t = ribbon_tile_button("Σ", "Somma", paint::opaque(0x217346), "");
    tile.min = t.min;
    tile.max = t.max;
    tile_clicked = tile_clicked || t.clicked;
    if (choice_button("Nuova cartella", "Un foglio vuoto")) choice_clicked = true;
    // Must be read before the next widget is drawn, which would become ImGui's last item.
    choice_min = ImGui::GetItemRectMin();
    choice_max = ImGui::GetItemRectMax();
    if (symbol_text_button("🔍", "Trova", "")) symbol_clicked = true;
    symbol_size = ImGui::GetItemRectSize();
  };
  ui.frame(draw);
  EXPECT_EQ(tile.max.y - tile.min.y, 58);
  EXPECT_GE(tile.max.x - tile.min.x, 56);
  EXPECT_EQ(choice_max.y - choice_min.y, 40);
  EXPECT_GE(choice_max.x - choice_min.x, 200);
  EXPECT_GE(symbol_size.y, 24);

  const auto mid = [](ImVec2 a, ImVec2 b) { return ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2); };
  ui.click(mid(tile.min, tile.max), draw);
  EXPECT_TRUE(tile_clicked);
  // The flags are not reset, so each step looks at the button that has not been clicked yet.
  EXPECT_FALSE(choice_clicked);
  ui.click(mid(choice_min, choice_max), draw);
  EXPECT_TRUE(choice_clicked);
  EXPECT_FALSE(symbol_clicked);
}

TEST_F(KitFrame, MenuButtonOpensItsListBelowAndTheListChooses) {
  int chosen = -1;
  bool list_drawn = false;
  ImVec2 box_min, box_max, entry_min;
  auto draw = [&] {
    // Reset in each frame, so it tells whether the list was open in the latest one.
    list_drawn = false;
    menu_button("formato", "A4", 200, [&] {
      list_drawn = true;
      if (ImGui::Selectable("A4")) chosen = 0;
      if (ImGui::Selectable("A5")) chosen = 1;
      // The last entry's corner, that of "A5", so the click further down must give 1.
      entry_min = ImGui::GetItemRectMin();
    });
    // Read only while the list is closed, when the box is the last item drawn.
    if (!list_drawn) {
      box_min = ImGui::GetItemRectMin();
      box_max = ImGui::GetItemRectMax();
    }
  };
  ui.frame(draw);
  EXPECT_FALSE(list_drawn);
  EXPECT_EQ(box_max.x - box_min.x, 200);
  ui.click(ImVec2(box_min.x + 20, (box_min.y + box_max.y) / 2), draw);
  // One more frame draws the opened list and records where its entry lies.
  ui.frame(draw);
  ASSERT_TRUE(list_drawn);
  EXPECT_GT(entry_min.y, box_max.y);  // below the box
  ui.click(ImVec2(entry_min.x + 5, entry_min.y + 4), draw);
  EXPECT_EQ(chosen, 1);
  ui.frame(draw);
  EXPECT_FALSE(list_drawn);  // a choice closes the list
}

}  // namespace
}  // namespace tavix::ribbon
