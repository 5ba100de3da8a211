// The window with an input-method framework on the desktop (a stand-in on
// a private bus): keys go to it first, what it takes is not typed, its
// composition reaches the application, its committed text is typed, and it
// learns where the application's caret is on the screen.
#include <gtest/gtest.h>
#include <imgui.h>

#include "src/shell/password_field.h"
#include "src/shell/shell.h"
#include "src/shell/tests/xvfb.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#ifdef TAVIX_DBUS_DAEMON
#include "src/ime/tests/stand_in.h"
#endif

namespace tavix {
namespace {

using namespace tavix::test;

#ifdef TAVIX_DBUS_DAEMON

struct Seen {
  std::vector<std::string> compositions;
  std::string typed;
  int returns = 0;  // Return presses the toolkit saw
  std::optional<std::pair<int, int>> inner;  // the window's inner corner on the screen
};

class TypingApp final : public App {
 public:
  TypingApp(CreationContext& context, Display* display, Seen& seen)
      : window_(context.window), display_(display), seen_(seen) {}

  void update() override {
    if (++frame_ == 1) pin_loaded_libraries();
    for (ImWchar c : ImGui::GetIO().InputQueueCharacters) seen_.typed += char(c < 0x80 ? c : '?');
    if (ImGui::IsKeyPressed(GLFW_KEY_ENTER, false)) ++seen_.returns;
    if (seen_.returns > 0 || frame_ > 600) glfwSetWindowShouldClose(window_, GLFW_TRUE);
    if (frame_ == 5) {
      if (auto window = find_viewable_window(display_, DefaultRootWindow(display_), "Tavix")) {
        seen_.inner = inner_position(display_, *window);
        // "n" composes and is taken, "x" is left to the window, the space
        // commits the composition, Return is taken and handed back.
        send_keys(display_, *window,
                  {{XK_n, true}, {XK_n, false}, {XK_x, true}, {XK_x, false}, {XK_space, true}, {XK_space, false},
                   {XK_Return, true}, {XK_Return, false}});
      }
    }
    glfwPostEmptyEvent();
  }
  std::array<float, 4> clear_color() const override { return {0, 0, 0, 1}; }
  void input_method_composition(std::string text) override { seen_.compositions.push_back(std::move(text)); }
  std::optional<InputMethodCaret> input_method_caret() const override { return InputMethodCaret{120, 210, 1, 18}; }

 private:
  GLFWwindow* window_;
  Display* display_;
  Seen& seen_;
  int frame_ = 0;
};

// A run with the stand-in framework on its private bus: `window<A>()`
// points the window at it and at the display `x`, then runs it with the
// application `A` until it closes; `seen` keeps what the application saw
// and `record` what the framework did.
struct FrameworkRun {
  ime::test::StandInOnPrivateBus ibus;
  ime::test::Record& record = ibus.record;
  Xvfb x;
  Seen seen;

  template <class A>
  RunResult window() {
    EXPECT_TRUE(ibus.ready());
    if (x.display() == nullptr) return std::unexpected(RunError{RunError::Kind::AppCreation, "Xvfb did not start"});
    setenv("DISPLAY", x.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("IBUS_ADDRESS", ibus.bus.address().c_str(), 1);
    setenv("XMODIFIERS", "@im=ibus", 1);
    RunResult result = run_window("Tavix", build_native_options(Renderer::OpenGl, std::nullopt),
                                  [&](CreationContext& context) -> std::expected<std::unique_ptr<App>, std::string> {
                                    return std::make_unique<A>(context, x.display(), seen);
                                  });
    unsetenv("IBUS_ADDRESS");
    return result;
  }
};

TEST(InputMethodWindow, KeysGoThroughTheFrameworkAndItsTextIsTyped) {
  FrameworkRun run;
  if (!run.ibus.running()) GTEST_SKIP() << "dbus-daemon did not start";
  const RunResult result = run.window<TypingApp>();
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // The window system's own input method was kept out only while it started.
  EXPECT_STREQ(std::getenv("XMODIFIERS"), "@im=ibus");
  unsetenv("XMODIFIERS");
  EXPECT_EQ(run.seen.typed, "x?");  // "n" and the space taken, then the committed character
  EXPECT_EQ(run.seen.compositions, (std::vector<std::string>{"n", ""}));
  EXPECT_EQ(run.seen.returns, 1);  // handed back by the framework
  std::lock_guard lock(run.record.mutex);
  ASSERT_EQ(run.record.keys.size(), 8u);
  EXPECT_EQ(run.record.keys[0][0], std::uint32_t(XK_n));
  EXPECT_EQ(run.record.keys[0][1], std::uint32_t(XKeysymToKeycode(run.x.display(), XK_n)) - 8);
  EXPECT_NE(run.record.keys[1][2] & (1u << 30), 0u);  // the release
  ASSERT_TRUE(run.seen.inner);
  ASSERT_TRUE(run.record.location);
  EXPECT_EQ(*run.record.location,
            (std::array<int, 4>{run.seen.inner->first + 120, run.seen.inner->second + 210, 1, 18}));
}

// While a password field has the keys, the framework sees none of them go
// down and composes nothing: the field takes them as typed.
TEST(InputMethodWindow, APasswordFieldsKeysGoPastTheFramework) {
  struct PasswordApp final : App {
    PasswordApp(CreationContext& context, Display* display, Seen& seen)
        : window(context.window), display(display), seen(seen) {}
    void update() override {
      if (++frame == 1) pin_loaded_libraries();
      ImGui::SetNextWindowPos(ImVec2(10, 10));
      ImGui::SetNextWindowSize(ImVec2(300, 100));
      ImGui::Begin("parola", nullptr, ImGuiWindowFlags_NoDecoration);
      if (frame < 4) ImGui::SetKeyboardFocusHere();
      password_field("##password", nullptr, seen.typed);
      ImGui::End();
      if (seen.typed.size() >= 2 || frame > 600) glfwSetWindowShouldClose(window, GLFW_TRUE);
      if (frame == 5)
        if (auto w = find_viewable_window(display, DefaultRootWindow(display), "Tavix"))
          send_keys(display, *w, {{XK_n, true}, {XK_n, false}, {XK_x, true}, {XK_x, false}});
      glfwPostEmptyEvent();
    }
    std::array<float, 4> clear_color() const override { return {0, 0, 0, 1}; }
    void input_method_composition(std::string text) override { seen.compositions.push_back(std::move(text)); }
    GLFWwindow* window;
    Display* display;
    Seen& seen;
    int frame = 0;
  };
  FrameworkRun run;
  if (!run.ibus.running()) GTEST_SKIP() << "dbus-daemon did not start";
  const RunResult result = run.window<PasswordApp>();
  unsetenv("XMODIFIERS");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(run.seen.typed, "nx");  // "n" not composed
  EXPECT_TRUE(run.seen.compositions.empty());
  std::lock_guard lock(run.record.mutex);
  for (const auto& key : run.record.keys) EXPECT_NE(key[2] & (1u << 30), 0u) << "a key went down in the framework";
}

#endif

// Without a framework the window's keys type as they always did.
TEST(InputMethodWindow, WithoutAFrameworkTheKeysTypeAsBefore) {
  Xvfb x;
  ASSERT_NE(x.display(), nullptr) << "Xvfb did not start";
  ASSERT_EQ(setenv("DISPLAY", x.name().c_str(), 1), 0);
  unsetenv("WAYLAND_DISPLAY");
  ASSERT_EQ(setenv("IBUS_ADDRESS", "unix:path=/nonexistent/ibus", 1), 0);
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> saved_session = session ? std::optional<std::string>(session) : std::nullopt;
  ASSERT_EQ(setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1), 0);
  struct Plain final : App {
    Plain(CreationContext& context, Display* display, std::string& typed)
        : window(context.window), display(display), typed(typed) {}
    void update() override {
      if (++frame == 1) pin_loaded_libraries();
      for (ImWchar c : ImGui::GetIO().InputQueueCharacters) typed += char(c);
      if (typed.size() >= 2 || frame > 600) glfwSetWindowShouldClose(window, GLFW_TRUE);
      if (frame == 5)
        if (auto w = find_viewable_window(display, DefaultRootWindow(display), "Tavix"))
          send_keys(display, *w, {{XK_n, true}, {XK_n, false}, {XK_x, true}, {XK_x, false}});
      glfwPostEmptyEvent();
    }
    std::array<float, 4> clear_color() const override { return {0, 0, 0, 1}; }
    GLFWwindow* window;
    Display* display;
    std::string& typed;
    int frame = 0;
  };
  std::string typed;
  const RunResult result = run_window(
      "Tavix", build_native_options(Renderer::OpenGl, std::nullopt),
      [&](CreationContext& context) -> std::expected<std::unique_ptr<App>, std::string> {
        return std::make_unique<Plain>(context, x.display(), typed);
      });
  unsetenv("IBUS_ADDRESS");
  if (saved_session)
    setenv("DBUS_SESSION_BUS_ADDRESS", saved_session->c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(typed, "nx");
}

}  // namespace
}  // namespace tavix
