// The window reads each key press through the X keyboard's layout: on an
// Italian keyboard Shift+0 types "=", AltGr with the "+" key types "]", and
// the key where a US keyboard has "=" writes "ì". The presses are chords
// (Alt+Shift+0, Ctrl+AltGr++, Ctrl+ì, Ctrl+Z): a plain printable key
// reaches the toolkit as its text alone.
#include <gtest/gtest.h>
#include <imgui.h>
#include <sys/wait.h>

#include "src/shell/keyboard_layout.h"
#include "src/shell/shell.h"
#include "src/shell/tests/xvfb.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace tavix {
namespace {

using namespace tavix::test;

struct PressesSeen {
  // An entry with an empty value means the press arrived but the layout gave no reading; no entry
  // means the press never came.
  std::map<int, std::optional<LayoutKey>> presses;  // by GLFW key code
};

// Sends the chords to its own window in frame 5 and records, in the frame each press arrives, what
// the layout makes of it. It closes once Z is seen, or after 600 frames if the keys get lost.
class PressingApp final : public App {
 public:
  PressingApp(CreationContext& context, Display* display, PressesSeen& seen)
      : window_(context.window), display_(display), seen_(seen) {}

  void update() override {
    if (++frame_ == 1) pin_loaded_libraries();
    // GLFW names keys by their place on a US keyboard: the Italian "+" key is RIGHT_BRACKET and
    // "ì" is EQUAL. The reading is taken here, in the frame of the press.
    for (int code : {GLFW_KEY_0, GLFW_KEY_RIGHT_BRACKET, GLFW_KEY_EQUAL, GLFW_KEY_Z})
      if (ImGui::IsKeyPressed(code, false)) seen_.presses[code] = layout_key(code);
    // Z is sent last and looked at last in the loop above, so the earlier presses have had their
    // turn by the time it closes the window.
    if (seen_.presses.contains(GLFW_KEY_Z) || frame_ > 600) glfwSetWindowShouldClose(window_, GLFW_TRUE);
    if (frame_ == 5)
      if (auto window = find_viewable_window(display_, DefaultRootWindow(display_), "Tavix"))
        send_keys(display_, *window,
                  {{XK_Alt_L, true}, {XK_Shift_L, true}, {XK_0, true}, {XK_0, false}, {XK_Shift_L, false},
                   {XK_Alt_L, false}, {XK_Control_L, true}, {XK_ISO_Level3_Shift, true}, {XK_plus, true},
                   {XK_plus, false}, {XK_ISO_Level3_Shift, false}, {XK_igrave, true}, {XK_igrave, false},
                   {XK_z, true}, {XK_z, false}, {XK_Control_L, false}});
    // Wakes a loop that waits for events, so frames go on being counted up to the limit even when
    // no key arrives.
    glfwPostEmptyEvent();
  }
  std::array<float, 4> clear_color() const override { return {0, 0, 0, 1}; }

 private:
  GLFWwindow* window_;
  Display* display_;
  PressesSeen& seen_;
  int frame_ = 0;
};

TEST(KeyboardLayoutWindow, PressesCarryTheCharacterTheLayoutTypes) {
  Xvfb x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  // setxkbmap comes with the X server's own keymap compiler.
  const pid_t layout = spawn({"/usr/bin/setxkbmap", "-display", x.name(), "it"}, environment({}, {}), -1);
  ASSERT_GT(layout, 0);
  int status = 0;
  // The layout has to be in place before the window starts, so the test waits for setxkbmap to
  // end.
  ASSERT_EQ(waitpid(layout, &status, 0), layout);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) GTEST_SKIP() << "setxkbmap could not load the Italian layout";
  setenv("DISPLAY", x.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  // Outlives the application, which holds a reference to it and is handed over to run_window.
  PressesSeen seen;
  const RunResult result = run_window("Tavix", build_native_options(Renderer::OpenGl, std::nullopt),
                                      [&](CreationContext& context) -> std::expected<std::unique_ptr<App>, std::string> {
                                        return std::make_unique<PressingApp>(context, x.display(), seen);
                                      });
  ASSERT_TRUE(result.has_value()) << result.error().message;
  struct Expected {
    int code;
    char32_t typed;
    bool took_shift, took_alt_graph;
    char32_t base;
  };
  // For Alt+Shift+0 the layout types "=" using up Shift, while the key alone gives "0"; the held
  // Alt has no part in it. With Ctrl down, Z still reads as "z", not as a control character.
  const Expected expected[] = {
      {GLFW_KEY_0, U'=', true, false, U'0'},
      {GLFW_KEY_RIGHT_BRACKET, U']', false, true, U'+'},
      {GLFW_KEY_EQUAL, U'ì', false, false, U'ì'},
      {GLFW_KEY_Z, U'z', false, false, U'z'},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.code);
    // Checked before the lookup below, since operator[] would add an empty entry for a missing
    // key.
    ASSERT_TRUE(seen.presses.contains(e.code));
    const std::optional<LayoutKey>& read = seen.presses[e.code];
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->typed, e.typed);
    EXPECT_EQ(read->took_shift, e.took_shift);
    EXPECT_EQ(read->took_alt_graph, e.took_alt_graph);
    EXPECT_EQ(read->base, e.base);
  }
}

}  // namespace
}  // namespace tavix
