// The wizard's rows and menus in a frame without a window: what they show
// and what a click reports.
#include "src/wizard/wizard_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "src/shell/tests/headless_ui.h"

namespace tavix::wizard {
namespace {

class WizardUi : public ::testing::Test {
 protected:
  test::HeadlessUi ui;
  WizardLook look;

  // Runs `draw` inside a window for a frame.
  void frame(const std::function<void()>& draw) {
    ui.frame([&] {
      test::in_window("w", ImVec2(0, 0), ImVec2(900, 800), [&] {
        draw();
      });
    });
  }
  // A click at `at`, spread over two frames as a pointer gives it.
  void click(ImVec2 at, const std::function<void()>& draw) {
    test::click(at, [&] { frame(draw); });
  }
};

TEST_F(WizardUi, SumRowsGrowAsTheyAreFilled) {
  FunctionWizard w;
  reset_wizard(w, catalogue_index("SUM"));
  auto draw = [&] { draw_wizard_function_list(look, w, false, std::string("B2:B9"), true, "6"); };
  frame(draw);
  EXPECT_EQ(w.args.size(), 2u);
  w.args[1] = "B1";
  frame(draw);
  EXPECT_EQ(w.args.size(), 3u);
  w.args.assign(15, "x");
  frame(draw);
  EXPECT_EQ(wizard_row_count(parse_arg_specs("num1; [num2]; ..."), w.args), 12u);
}

TEST_F(WizardUi, SelectionButtonWritesTheReferenceAndMakesTheRowActive) {
  FunctionWizard w;
  reset_wizard(w, catalogue_index("SUM"));
  const ArgSpecs specs = parse_arg_specs("num1; [num2]; ...");
  ImVec2 button_min{}, button_max{};
  auto draw = [&] {
    draw_wizard_args(look, 2, specs, w, std::string("B2:B9"), true);
    (void)0;
  };
  // The grid as a whole; row 2's button sits at its right end, lower half.
  frame([&] {
    draw_wizard_args(look, 2, specs, w, std::string("B2:B9"), true);
    button_min = ImGui::GetItemRectMin();
    button_max = ImGui::GetItemRectMax();
  });
  // Its column's place depends on the fonts: the pointer sweeps the row from
  // the right until a click lands on the button.
  ImVec2 row2(button_max.x, button_min.y + (button_max.y - button_min.y) * 0.75f);
  for (; row2.x > button_min.x && w.args[1].empty(); row2.x -= 8) click(row2, draw);
  EXPECT_EQ(w.args[1], "B2:B9");
  EXPECT_EQ(w.args[0], "");
  EXPECT_EQ(w.active_arg, 1u);

  // Without a selection the buttons are disabled and nothing changes.
  FunctionWizard other;
  reset_wizard(other, catalogue_index("SUM"));
  click(row2,
        [&] { draw_wizard_args(look, 2, specs, other, std::nullopt, false); });
  EXPECT_EQ(other.args, (std::vector<std::string>{"", ""}));
}

TEST_F(WizardUi, TargetRowButtonsReportTheAnswer) {
  ImVec2 insert{}, cancel{};
  WizardAnswer answer = WizardAnswer::None;
  auto draw = [&] {
    const WizardAnswer a = draw_wizard_target_row(look, wizard_target_text(false, "Foglio1", 2, 1));
    cancel = ImGui::GetItemRectMin();
    if (a != WizardAnswer::None) answer = a;
  };
  frame(draw);
  click(ImVec2(cancel.x + 5, cancel.y + 5), draw);
  EXPECT_EQ(answer, WizardAnswer::Cancel);
  (void)insert;
  EXPECT_EQ(wizard_target_text(false, "Foglio1", 2, 1), "Nella cella Foglio1!B3");
  EXPECT_EQ(wizard_target_text(true, "Foglio1", 2, 1), "In cell Foglio1!B3");
}

TEST_F(WizardUi, SearchFieldTakesTheKeyboardOnlyWithoutAChosenFunction) {
  for (const bool chosen : {false, true}) {
    FunctionWizard w;
    reset_wizard(w, chosen ? catalogue_index("SUM") : std::nullopt);
    ImGuiID field = 0;
    // A window of its own, so that it appears in this frame.
    const std::string name = chosen ? "wiz_a" : "wiz_b";
    for (int i = 0; i < 2; ++i)
      ui.frame([&] {
        ImGui::Begin(name.c_str());
        draw_wizard_search_row(look, w);
        field = ImGui::GetID("##wiz_search");
        ImGui::End();
      });
    EXPECT_EQ(ImGui::GetActiveID() == field, !chosen);
  }
}

TEST_F(WizardUi, AutoSumEntryReportsItsFunction) {
  std::optional<std::string_view> chosen;
  ImVec2 top{};
  auto draw = [&] {
    top = ImGui::GetCursorScreenPos();
    if (auto f = draw_formulas_autosum_menu(look)) chosen = f;
  };
  frame(draw);
  // Entries are 40 high under the zero-high width strut.
  const float step = 40 + ImGui::GetStyle().ItemSpacing.y;
  click(ImVec2(top.x + 20, top.y + ImGui::GetStyle().ItemSpacing.y + 2 * step + 20), draw);
  EXPECT_EQ(chosen, "COUNT");  // "Conteggio numeri", not COUNTA
}

}  // namespace
}  // namespace tavix::wizard
