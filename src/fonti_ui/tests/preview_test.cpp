/*
 * Draws the preview containers in a headless window, then checks the sizes and flags ImGui really
 * used, and that a grid without columns skips its callback.
 */
#include "src/fonti_ui/preview.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "src/shell/tests/headless_ui.h"

namespace tavix::fonti_ui {
namespace {

TEST(ExtPreview, ScrollAreaAndStripedGrid) {
  test::HeadlessUi ui(800, 600);
  float area_height = 0;
  bool drew = false;
  ImGuiTable* table = nullptr;
  ui.frame([&] {
    test::in_window("dialog", ImVec2(0, 0), ImVec2(800, 600), [&] {
      ext_preview_area([&] {
        // Inside the callback the current window is the scroll area, not the dialog. The dialog is
        // 600 high, so the space left is well over the limit and the cap of 190 applies.
        area_height = ImGui::GetWindowHeight();
        ext_preview_grid(3, [&] {
          for (int i = 0; i < 30; ++i) {
            ImGui::TableNextColumn();
            ImGui::TextUnformatted("x");
          }
          // The current table exists only until EndTable, so its pointer is taken here and read
          // after the frame.
          table = ImGui::GetCurrentTable();
          drew = true;
        });
      });
    }, ImGuiWindowFlags_NoSavedSettings);
  });
  EXPECT_TRUE(drew);
  EXPECT_NE(test::child_window("dialog", "ext_preview"), nullptr);
  EXPECT_EQ(area_height, kPreviewMaxHeight);
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->Flags & ImGuiTableFlags_RowBg);
  // Without inner borders the padding is spacing: half on each side.
  EXPECT_EQ(table->CellSpacingX1 + table->CellSpacingX2, kPreviewColumnSpacing);
  // Half of the row spacing of 3.
  EXPECT_EQ(table->CellPaddingY, 1.5f);

  bool empty_grid = false;
  ui.frame([&] {
    ImGui::Begin("dialog");
    ext_preview_grid(0, [&] { empty_grid = true; });
    ImGui::End();
  });
  EXPECT_FALSE(empty_grid);
}

}  // namespace
}  // namespace tavix::fonti_ui
