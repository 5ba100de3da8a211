#include "src/shell/password_field.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "src/shell/input_queue.h"
#include "src/shell/keyboard_layout.h"
#include "src/shell/tests/headless_ui.h"
#include "src/shell/tests/toolkit_traces.h"

namespace tavix {
namespace {

constexpr int kBackspace = 8;

using test::toolkit_holds;

// A password field in a window with a plain field beside it; the frame ends
// as the shell's does, with the traces forgotten.
class PasswordField : public ::testing::Test {
 protected:
  void SetUp() override { ImGui::GetIO().KeyMap[ImGuiKey_Backspace] = kBackspace; }

  void frame() {
    ui.frame([&] {
      if (shown) {
        test::in_window("finestra", ImVec2(0, 0), ImVec2(400, 200), [&] {
          ImGui::SetNextItemWidth(200);
          password_field("##password", "Password", password);
          ImGui::SetNextItemWidth(200);
          ImGui::InputText("##altro", other, sizeof other);
        });
      }
      active_seen = active_seen || password_field_active();
      forget_password_field_traces();
    });
  }
  // Types `text` one character a frame, as a user does.
  void type(std::string_view text) {
    for (char c : text) test::type_text(std::string_view(&c, 1), [&] { frame(); });
  }
  void click_field(float y) {
    test::click(ImVec2(100, y), [&] { frame(); });
  }

  test::HeadlessUi ui;
  bool shown = true;
  bool active_seen = false;
  std::string password;
  char other[32] = "";
};

// Left by a click on another field, by its window closing, or after a
// deleted tail: the typed text stays where the caller keeps it and nowhere
// in the toolkit, nor does the tail the Backspace key took out.
TEST_F(PasswordField, TheToolkitKeepsNoCopyOnceTheFieldIsLeft) {
  const std::string typed = "parola-segreta-abbastanza-lunga";
  const std::string tail = "QZZQ";  // the same read backwards, as an undo record keeps it
  for (const bool by_closing : {false, true}) {
    SCOPED_TRACE(by_closing ? "window closed" : "another field clicked");
    password.clear();
    shown = true;
    active_seen = false;
    frame();
    click_field(12);
    type(typed + tail);
    for (std::size_t i = 0; i < tail.size(); ++i) test::press_key(kBackspace, [&] { frame(); });
    EXPECT_TRUE(active_seen);
    EXPECT_TRUE(password_field_active());
    EXPECT_EQ(password, typed);
    EXPECT_FALSE(toolkit_holds(tail)) << "no undo record of what was deleted";
    if (by_closing) {
      shown = false;
      frame();
      frame();
    } else {
      click_field(12 + ImGui::GetFrameHeightWithSpacing());
    }
    EXPECT_FALSE(password_field_active());
    EXPECT_EQ(password, typed);
    EXPECT_FALSE(toolkit_holds(typed.substr(0, 8)));
    EXPECT_FALSE(toolkit_holds(tail));
  }
}

// A password longer than the room it starts with grows without its text
// being cut.
TEST_F(PasswordField, ALongPasswordIsKeptWhole) {
  frame();
  click_field(12);
  const std::string typed(300, 'k');
  test::type_text(typed, [&] { frame(); });
  test::type_text("fine", [&] { frame(); });
  EXPECT_EQ(password, typed + "fine");
}

// The keyboard layout's reading of a press is kept per key for the
// shortcut matchers; a key pressed into a password field leaves none, so
// the characters of a password stay nowhere once typed.
TEST_F(PasswordField, AKeyPressedIntoItLeavesNoLayoutReading) {
  constexpr int kKeyK = 75;  // GLFW's code of the K key
  auto press_k = [&] {
    QueuedInput press;
    press.key = kKeyK;
    press.action = 1;  // a press
    press.layout = LayoutKey{.typed = U'K', .took_shift = true, .base = U'k'};
    feed_toolkit(ImGui::GetIO(), press);
    QueuedInput release = press;
    release.action = 0;
    release.layout.reset();
    feed_toolkit(ImGui::GetIO(), release);
  };
  frame();
  click_field(12);
  ASSERT_TRUE(password_field_active());
  press_k();
  EXPECT_FALSE(layout_key(kKeyK).has_value()) << "read while the password field has the keys";
  click_field(12 + ImGui::GetFrameHeightWithSpacing());
  ASSERT_FALSE(password_field_active());
  press_k();
  ASSERT_TRUE(layout_key(kKeyK).has_value()) << "read in a plain field";
  EXPECT_EQ(layout_key(kKeyK)->typed, U'K');
  frame();
}

}  // namespace
}  // namespace tavix
