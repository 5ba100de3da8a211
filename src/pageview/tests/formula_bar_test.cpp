// The formula bar: the name box text and the help line's lookup without a
// window; the "fx" field's keys and the clear button in a frame without a
// display.
#include "src/pageview/formula_bar.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "src/shell/tests/headless_ui.h"
#include "src/app/tests/quiet_app.h"
#include "src/app/translate.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

Application app_with_sheet() {
  Application app = test::quiet_app();
  EXPECT_TRUE(app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 6, 4));
  app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
  return app;
}

TEST(FormulaBar, NameBoxShowsTheSheetAndTheSelection) {
  Application app = app_with_sheet();
  const auto shown = [&](const std::optional<ActiveSelection>& selection) {
    app.sheet_selection = selection;
    return name_box_text(app);
  };
  expect_results<std::optional<ActiveSelection>, std::string>(shown, {
      {std::nullopt, "\u2014"},
      {ActiveSelection{"Foglio1", 2, 2, 2, 2}, "Foglio1!C3"},
      {ActiveSelection{"Foglio1", 1, 1, 8, 3}, "Foglio1!B2:D9"},
      {ActiveSelection{"Foglio1", 8, 3, 1, 1}, "Foglio1!B2:D9"},  // anchor below and right of the active cell
  });
}

TEST(FormulaBar, HelpLineOnlyWhileAFormulaIsTyped) {
  Application app = app_with_sheet();
  app.cell_edit.field() = "=SOMMA(A1;";
  EXPECT_EQ(formula_bar_help(app), std::nullopt) << "no edit in progress";
  app.cell_edit.edit();
  EXPECT_EQ(formula_bar_help(app), (wizard::FunctionHelp{0, 1}));
  app.set_language(FormulaLang::En);
  app.cell_edit.edit("=SUM(A1,");
  EXPECT_EQ(formula_bar_help(app), (wizard::FunctionHelp{0, 1}));
  app.set_language(FormulaLang::It);
}

class FormulaBarUi : public ::testing::Test {
 protected:
  static constexpr int kEscape = 27;
  static constexpr int kEnter = 13;

  void SetUp() override {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Escape] = kEscape;
    io.KeyMap[ImGuiKey_Enter] = kEnter;
    ASSERT_TRUE(app.document.set_cell("Foglio1", 0, 0, "42"));
    app.reload_cell_text();
  }
  void TearDown() override { set_ui_language(FormulaLang::It); }

  // The field takes the keyboard in the frame after the request.
  void focus() {
    frame(true);
    frame();
  }
  void frame(bool focus = false) {
    ui.frame([&] {
      test::in_window("bar", ImVec2(0, 0), ImVec2(1000, 100), [&] {
        draw_formula_bar_panel(app, focus);
        field = ImGui::GetID("##fx");
        name_box = ImGui::GetID("##name_box");
      });
    });
  }
  void press(int key) {
    test::press_key(key, [&] { frame(); });
  }
  void type(std::string_view text) {
    test::type_text(text, [&] { frame(); });
  }
  // A point over the item `id`, found by moving the pointer along the bar.
  std::optional<ImVec2> locate(ImGuiID id) {
    for (float x = 1; x < 1000; x += 4) {
      ImGui::GetIO().MousePos = ImVec2(x, 18);
      frame();
      if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, 18);
    }
    return std::nullopt;
  }
  void click(ImVec2 at) {
    test::click(at, [&] { frame(); });
  }

  test::HeadlessUi ui;
  Application app = app_with_sheet();
  ImGuiID field = 0;
  ImGuiID name_box = 0;
};

// Issue 44: the name box looked editable, but a click left the keyboard on
// the grid and "A100000" + Enter overwrote the selected cell. Clicked, it
// takes the keyboard; Enter goes to the reference, showing rows down to it.
TEST_F(FormulaBarUi, TheNameBoxGoesToTheTypedReference) {
  ASSERT_TRUE(app.document.set_cell("Foglio1", 112, 1, "resta"));
  app.sheet_selection = ActiveSelection{"Foglio1", 112, 1, 112, 1};
  frame();
  const std::optional<ImVec2> at = locate(name_box);
  ASSERT_TRUE(at);
  click(*at);
  EXPECT_EQ(ImGui::GetActiveID(), name_box);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the keyboard is the field's, not the grid's";
  type("A100000");
  press(kEnter);
  EXPECT_EQ(app.sheet_selection, (ActiveSelection{"Foglio1", 99999, 0, 99999, 0}));
  EXPECT_EQ(app.document.blocks[1].sheet()->sheets[0].rows, 100000u);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 112, 1), "resta");
  EXPECT_EQ(app.document.input_text_at("Foglio1", 99999, 0), "");
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_EQ(name_box_text(app), "Foglio1!A100000");
}

TEST_F(FormulaBarUi, EscapeRestoresTheStoredTextAndEnterWritesIt) {
  focus();
  EXPECT_EQ(ImGui::GetActiveID(), field);
  EXPECT_TRUE(app.cell_edit.active());
  EXPECT_TRUE(app.sheet_active);
  type("0");
  EXPECT_EQ(app.cell_edit.text(), "420");
  press(kEscape);
  EXPECT_EQ(app.cell_edit.text(), "42");
  EXPECT_FALSE(app.cell_edit.active());
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "42");
  EXPECT_TRUE(app.undo_stack.empty());

  focus();
  type("+1");
  press(kEnter);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "42+1");
  EXPECT_FALSE(app.cell_edit.active());
  EXPECT_EQ(app.undo_stack.size(), 1u);
}

// Issue 44: with the field holding the keyboard, selecting another cell
// (by the grid, the keys or Go To) left the previous cell's text in the bar:
// the field wrote its own copy back over the new cell's text, and marked it
// as typed, so confirming would have written it into the new cell.
TEST_F(FormulaBarUi, AnotherCellSelectedWhileTheFieldHasTheKeyboardShowsItsText) {
  ASSERT_TRUE(app.document.set_cell("Foglio1", 2, 1, "altro"));
  focus();
  ASSERT_EQ(ImGui::GetActiveID(), field);
  app.cell_edit.cancel();  // as the grid's commit of an untouched text leaves it
  app.sheet_selection = ActiveSelection{"Foglio1", 2, 1, 2, 1};
  app.reload_cell_text();
  frame();
  frame();
  EXPECT_EQ(app.cell_edit.text(), "altro");
  EXPECT_FALSE(app.cell_edit.active());
  EXPECT_NE(ImGui::GetActiveID(), field);
  app.commit_cell_edit();
  EXPECT_EQ(app.document.input_text_at("Foglio1", 2, 1), "altro");
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "42");
  // Typing in the field still goes on frame after frame.
  focus();
  type("1");
  type("2");
  EXPECT_EQ(app.cell_edit.text(), "altro12");
  EXPECT_EQ(ImGui::GetActiveID(), field);
}

TEST_F(FormulaBarUi, TypedFormulaIsWrittenInEnglishFromItalian) {
  focus();
  // The focus request selects nothing: the caret sits after "42".
  for (int i = 0; i < 2; ++i) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Backspace] = 8;
    io.KeysDown[8] = true;
    frame();
    io.KeysDown[8] = false;
    frame();
  }
  type("=SOMMA(1;2,5)");
  EXPECT_TRUE(formula_bar_help(app) == std::nullopt) << "the call is closed";
  press(kEnter);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "=SUM(1,2.5)");
}

TEST_F(FormulaBarUi, FocusRequestPutsTheCaretAfterTheLastCharacter) {
  app.cell_edit.field() = "caffè è";
  focus();
  const ImGuiInputTextState* state = ImGui::GetInputTextState(field);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->Stb.cursor, 7);  // characters, not the 9 bytes
  EXPECT_EQ(state->Stb.select_start, state->Stb.select_end);
}

TEST_F(FormulaBarUi, ClearButtonEmptiesTheCell) {
  frame();
  const ImGuiID clear = ui.item_id("bar", "\u2717###fx_clear");
  const std::optional<ImVec2> at = locate(clear);
  ASSERT_TRUE(at);
  click(*at);
  EXPECT_EQ(app.document.input_text_at("Foglio1", 0, 0), "");
  EXPECT_EQ(app.cell_edit.text(), "");
}

TEST_F(FormulaBarUi, WithoutSelectionTheFieldAndButtonsAreDisabled) {
  app.sheet_selection.reset();
  app.cell_edit.field().clear();
  focus();
  EXPECT_NE(ImGui::GetActiveID(), field);
  EXPECT_FALSE(app.cell_edit.active());
}

}  // namespace
}  // namespace tavix
