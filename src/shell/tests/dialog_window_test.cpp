/*
 * Drives a dialog window through frames without a display to check when Escape closes it. The
 * fixture draws the dialog for as long as `open` holds, and a second window in each frame, so that
 * the focus can move between them. A test sets the flags or the `inside` content, runs frames to
 * let them take effect, then presses Escape and reads `open`.
 */
#include "src/shell/dialog_window.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <functional>

#include "src/shell/tests/headless_ui.h"

namespace tavix {
namespace {

constexpr int kEscape = 27;

// A dialog window and, beside it, a second window, drawn in every frame.
class DialogWindow : public ::testing::Test {
 protected:
  // The toolkit finds Escape through KeyMap, so without this entry the KeysDown[27] that `escape`
  // sets would go unnoticed.
  void SetUp() override { ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kEscape; }

  void frame() {
    ui.frame([&] {
      if (open) {
        ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(300, 200), ImGuiCond_Always);
        // End() runs even when this returns false; only the content is skipped.
        if (begin_dialog_window("Dialogo###dialog", &open, ImGuiWindowFlags_NoSavedSettings) && inside) inside();
        ImGui::End();
      }
      if (focus_other) ImGui::SetNextWindowFocus();
      // Cleared after one use, or the second window would take the focus back in every later
      // frame.
      focus_other = false;
      ImGui::SetNextWindowPos(ImVec2(500, 20), ImGuiCond_Always);
      ImGui::Begin("altra", nullptr, ImGuiWindowFlags_NoSavedSettings);
      ImGui::TextUnformatted("x");
      ImGui::End();
    });
  }
  void escape() { test::press_key(kEscape, [&] { frame(); }); }
  void focus_dialog() {
    ImGui::SetWindowFocus("Dialogo###dialog");
    frame();
  }

  test::HeadlessUi ui;
  bool open = true;
  bool focus_other = false;
  std::function<void()> inside;
};

TEST_F(DialogWindow, EscapeClosesTheFocusedDialogAsItsCloseButtonDoes) {
  frame();
  focus_dialog();
  escape();
  EXPECT_FALSE(open);
}

TEST_F(DialogWindow, EscapeLeavesTheDialogOpenWhileAnotherWindowHasTheFocus) {
  frame();
  focus_other = true;
  frame();
  escape();
  EXPECT_TRUE(open);
}

TEST_F(DialogWindow, TheFirstEscapeOnlyLeavesATextFieldTheSecondClosesTheDialog) {
  char text[32] = "abc";
  bool activate = false;
  inside = [&] {
    if (activate) ImGui::SetKeyboardFocusHere();
    activate = false;
    ImGui::InputText("##campo", text, sizeof text);
  };
  frame();
  focus_dialog();
  activate = true;
  frame();
  // The frame before makes the focus request; this one lets the field become active before the
  // asserts read ActiveId.
  frame();
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_NE(g.ActiveId, 0u);
  ASSERT_EQ(g.InputTextState.ID, g.ActiveId);
  escape();
  EXPECT_TRUE(open);
  EXPECT_EQ(g.ActiveId, 0u);
  escape();
  EXPECT_FALSE(open);
}

TEST_F(DialogWindow, EscapeLeavesTheDialogOpenWhileOneOfItsListsIsOpen) {
  bool list = false;
  inside = [&] {
    if (list) ImGui::OpenPopup("elenco");
    // Opened once only: asking again in each frame could reopen a list that Escape has just
    // closed.
    list = false;
    if (ImGui::BeginPopup("elenco")) {
      ImGui::TextUnformatted("voce");
      ImGui::EndPopup();
    }
  };
  frame();
  focus_dialog();
  list = true;
  frame();
  frame();
  ASSERT_GT(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0);
  escape();
  EXPECT_TRUE(open);
}

}  // namespace
}  // namespace tavix
