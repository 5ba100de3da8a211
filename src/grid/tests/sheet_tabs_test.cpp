#include "src/grid/sheet_tabs.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "src/shell/tests/headless_ui.h"

namespace tavix::grid {
namespace {

TEST(SheetTabMenu, EntriesFollowThePositionAndTheCount) {
  struct Case {
    std::size_t index, count;
    std::vector<bool> enabled;  // Rinomina, Elimina, sinistra, destra, Nuovo foglio
  };
  const std::vector<Case> cases = {
      {0, 1, {true, false, false, false, true}},
      {0, 3, {true, true, false, true, true}},
      {1, 3, {true, true, true, true, true}},
      {2, 3, {true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    std::vector<bool> enabled;
    std::vector<std::string> labels;
    for (const SheetTabMenuEntry& e : sheet_tab_menu_entries(c.index, c.count)) {
      if (e.separator()) {
        labels.push_back("-");
        continue;
      }
      enabled.push_back(e.enabled);
      labels.emplace_back(e.label);
    }
    EXPECT_EQ(enabled, c.enabled) << c.index << " of " << c.count;
    EXPECT_EQ(labels, (std::vector<std::string>{"Rinomina", "Elimina", "-", "Sposta a sinistra", "Sposta a destra", "-",
                                                "Nuovo foglio"}));
  }
}

// A block of three sheets, the second active, drawn at the window's corner.
class SheetTabsDrawTest : public ::testing::Test {
 protected:
  SheetTabsDrawTest() {
    for (const char* n : {"Uno", "Due", "Tre"}) block.sheets.push_back(doc::SheetView{n, 5, 4, {}, std::nullopt});
    block.active = 1;
  }

  SheetTabsResult frame(float x, float y, int button = -1, bool enter = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    for (int b = 0; b < 2; ++b) io.MouseDown[b] = b == button;
    io.KeyMap[ImGuiKey_Enter] = ImGuiKey_Enter;
    io.KeysDown[ImGuiKey_Enter] = enter;
    io.DeltaTime = 1.0f / 60;
    SheetTabsResult out;
    ui.frame([&] {
      tavix::test::in_bare_window(
          "page", ImVec2(800, 200), [&] { out = draw_sheet_tabs(block, 0, 400, rename, focus, look); }, true);
    });
    return out;
  }
  // A press and a release; the result of the release frame.
  SheetTabsResult click(float x, float y, int button = 0) {
    frame(x, y);
    frame(x, y, button);
    return frame(x, y);
  }

  test::HeadlessUi ui{800, 200};
  doc::WorkbookBlock block;
  std::optional<SheetRename> rename;
  bool focus = false;
  SheetTabsLook look;
};

TEST_F(SheetTabsDrawTest, ClicksRecordShowNewAndNothingOnTheActiveTab) {
  // Tabs at least 56 wide with 2 between them: Uno 0..56, Due 58..114, Tre 116..172, "+" after.
  EXPECT_EQ(click(20, 10).action, (SheetTabAction{SheetTabVerb::Show, 0}));
  EXPECT_FALSE(click(80, 10).action) << "the active tab";
  EXPECT_EQ(click(140, 10).action, (SheetTabAction{SheetTabVerb::Show, 2}));
  EXPECT_EQ(click(185, 10).action, (SheetTabAction{SheetTabVerb::New, 1}));
}

// Issue 44: a sheet the workbook hides showed as an ordinary tab. It has
// none, so the next tab takes its place; the block's own sheet keeps its tab.
TEST_F(SheetTabsDrawTest, AHiddenSheetHasNoTab) {
  look.hidden = {true, false, false};
  // Due 0..56 (active), Tre 58..114, "+" after.
  EXPECT_FALSE(click(20, 10).action) << "the active tab took Uno's place";
  EXPECT_EQ(click(80, 10).action, (SheetTabAction{SheetTabVerb::Show, 2}));
  EXPECT_EQ(click(127, 10).action, (SheetTabAction{SheetTabVerb::New, 1}));
  look.hidden = {false, true, false};
  EXPECT_EQ(click(140, 10).action, (SheetTabAction{SheetTabVerb::Show, 2})) << "the shown sheet keeps its tab";
}

// A tab's tooltip waits as every tooltip of the window does, so that passing
// over the row does not cover the next tabs.
TEST_F(SheetTabsDrawTest, ATabsTooltipWaitsForTheHoverDelay) {
  const auto tooltip_shown = [] {
    ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    return w != nullptr && w->Active;
  };
  for (int i = 0; i < 20; ++i) frame(20, 10);  // a third of a second
  EXPECT_FALSE(tooltip_shown());
  for (int i = 0; i < 15; ++i) frame(20, 10);
  EXPECT_TRUE(tooltip_shown());
}

TEST_F(SheetTabsDrawTest, RenameFieldTakesTheKeyboardAndEnterFinishesIt) {
  rename = SheetRename{"Tre", "Tre"};
  focus = true;
  EXPECT_FALSE(frame(0, 190).rename_finished);
  EXPECT_FALSE(focus) << "the request is taken";
  EXPECT_FALSE(frame(0, 190).rename_finished);
  const SheetTabsResult done = frame(0, 190, -1, true);
  ASSERT_TRUE(done.rename_finished);
  EXPECT_TRUE(*done.rename_finished);
}

}  // namespace
}  // namespace tavix::grid
