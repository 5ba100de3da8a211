// The View tab's sheet groups in a frame without a display: "Griglia" and
// "Intestazioni" are large buttons with the sheet-grid icon, selected while
// the active sheet shows grid lines and headings, and a click switches them.
#include "src/frame_windows/data_windows.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "src/shell/tests/headless_ui.h"

namespace tavix {
namespace {

class ViewGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_ui_language(FormulaLang::It);
    ASSERT_TRUE(app.document.add_sheets(0, "T", {"Foglio1"}, 6, 4));
    app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
    app.sheet_active = true;
    app.current_block = 0;
  }
  void frame(ImVec2 at, bool down) { window.frame(at, down); }
  std::optional<std::pair<float, float>> span_of(const char* label, float y) { return window.span_of(label, y); }
  void click(ImVec2 at) { window.click(at); }
  const Sheet& sheet() { return *app.document.find_sheet("Foglio1"); }

  test::HeadlessUi ui{1000, 400};
  Application app = test::quiet_app();
  bool open_protect_menu = false;
  test::WindowDriver window{ui, "view_tab", ImVec2(10, 10), ImVec2(900, 200), [this] {
    // As its button does.
    if (open_protect_menu) ImGui::OpenPopup("protect_menu");
    open_protect_menu = false;
    view_show_in_sheets_group(app);
    view_sheet_review_group(app);
  }};
};

TEST_F(ViewGroupsTest, GridAndHeadingsAreLargeButtonsThatSwitchTheSheet) {
  frame(ImVec2(0, 0), false);
  const float y = 10 + ImGui::GetStyle().WindowPadding.y + 20;
  const auto grid = span_of("Griglia", y);
  const auto headings = span_of("Intestazioni", y);
  ASSERT_TRUE(grid);
  ASSERT_TRUE(headings);
  // At least the large button's 52 points, side by side.
  EXPECT_GE(grid->second - grid->first + 1, 52.f);
  EXPECT_GE(headings->second - headings->first + 1, 52.f);
  EXPECT_GT(headings->first, grid->second);
  // The button is 58 high: hovered at its middle, not 70 below its top.
  ImGuiWindow* w = ImGui::FindWindowByName("view_tab");
  const ImGuiID grid_id = ImHashStr("large", 0, ImHashStr("Griglia", 0, w->ID));
  frame(ImVec2(grid->first + 10, y + 60), false);
  EXPECT_NE(ImGui::GetCurrentContext()->HoveredId, grid_id);

  ASSERT_TRUE(sheet().show_gridlines);
  click(ImVec2((grid->first + grid->second) / 2, y));
  EXPECT_FALSE(sheet().show_gridlines);
  EXPECT_TRUE(sheet().show_headings);
  click(ImVec2((headings->first + headings->second) / 2, y));
  EXPECT_FALSE(sheet().show_headings);
  click(ImVec2((grid->first + grid->second) / 2, y));
  EXPECT_TRUE(sheet().show_gridlines);
}

// A password typed into the protection menu and left there, the menu then
// closed by a click elsewhere, is wiped with the menu: nothing keeps it
// until the menu is used again.
TEST_F(ViewGroupsTest, APasswordLeftInTheProtectionMenuGoesWithTheMenu) {
  frame(ImVec2(0, 0), false);
  open_protect_menu = true;
  frame(ImVec2(300, 100), false);
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_EQ(g.OpenPopupStack.Size, 1);
  const ImGuiWindow* menu = g.OpenPopupStack[0].Window;
  ASSERT_NE(menu, nullptr);
  const ImVec2 field(menu->DC.CursorStartPos.x + 20, menu->DC.CursorStartPos.y + 8);
  click(field);
  const std::string typed = "lasciata-nel-menu-e-mai-usata";
  test::type_text(typed, [&] { frame(field, false); });
  ASSERT_EQ(app.protect_password, typed);
  click(ImVec2(980, 380));  // outside the window and the menu
  EXPECT_EQ(g.OpenPopupStack.Size, 0);
  EXPECT_TRUE(app.protect_password.empty());
  const std::string& kept = app.protect_password;
  EXPECT_EQ(std::string_view(kept.data(), kept.capacity()).find("lasciata"), std::string_view::npos);
  EXPECT_FALSE(sheet().protection.has_value()) << "no command ran";
}

}  // namespace
}  // namespace tavix
