// The window loop's decisions that need no display: how long it sleeps,
// how queued key events reach the toolkit, and where a saved placement puts
// the window.
#include "src/main/shell.h"

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <optional>
#include <string>
#include <vector>

#include "src/main/input_queue.h"
#include "src/main/tests/headless_ui.h"

namespace tavix {
namespace {

// The idle program redrew five times a second. Nothing due means
// waiting for input with no timeout.
TEST(IdleWait, SleepsUntilInputUnlessSomethingIsDue) {
  struct Case {
    const char* name;
    IdleState state;
    std::optional<double> wait;
  };
  const Case cases[] = {
      {"nothing animates", {}, std::nullopt},
      {"key events queued", {.input_queued = true}, 0.0},
      {"frames after an event", {.settling = true}, 0.0},
      {"caret shown, hides at 0.8 s", {.caret_time = 0.0f}, 0.81},
      {"caret hidden, shows at 1.2 s", {.caret_time = 0.9f}, 0.31},
      {"caret of the second cycle", {.caret_time = 1.3f}, 0.71},
      {"caret held after typing", {.caret_time = -0.3f}, 1.11},
      {"tooltip due in 0.3 s", {.hover_time = 0.2f}, 0.3},
      {"tooltip already shown", {.hover_time = 0.6f}, std::nullopt},
      {"the sooner of two", {.caret_time = 0.0f, .hover_time = 0.2f}, 0.3},
      {"a job pending", {.repaint_in = 0.2}, 0.2},
      {"a job pending, the caret sooner", {.caret_time = 1.1f, .repaint_in = 0.2}, 0.11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> got = idle_wait(c.state);
    ASSERT_EQ(got.has_value(), c.wait.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.wait, 1e-6);
    }
  }
}

// The saved outer corner was handed to the window system as the
// inner one, so the window crept up by its title bar at every start.
TEST(WindowPlacement, TheFrameIsAddedBackToPlaceTheInnerArea) {
  struct Case {
    WindowPos outer;
    int left, top;
    WindowPos inner;
  };
  for (const Case& c : {Case{{100, 80}, 1, 23, {101, 103}}, Case{{0, 0}, 0, 0, {0, 0}}, Case{{-5, 10}, 4, 4, {-1, 14}}}) {
    const WindowPos got = inner_position_for(c.outer, c.left, c.top);
    EXPECT_EQ(got.x, c.inner.x);
    EXPECT_EQ(got.y, c.inner.y);
  }
}

QueuedInput down(int key) { return {QueuedInput::Kind::Key, key, GLFW_PRESS, 0}; }
QueuedInput up(int key) { return {QueuedInput::Kind::Key, key, GLFW_RELEASE, 0}; }
QueuedInput repeat(int key) { return {QueuedInput::Kind::Key, key, GLFW_REPEAT, 0}; }
QueuedInput typed(char32_t c) { return {QueuedInput::Kind::Text, -1, 0, c}; }

std::string describe(const QueuedInput& e) {
  if (e.kind == QueuedInput::Kind::Text) return std::string("'") + static_cast<char>(e.character) + "'";
  const char* action = e.action == GLFW_PRESS ? "v" : e.action == GLFW_RELEASE ? "^" : "~";
  return std::to_string(e.key) + action;
}

// Each frame's events, written as "key+action ..." with frames split by "|".
std::string frames_of(std::vector<QueuedInput> events, bool text_field) {
  InputQueue q;
  for (const QueuedInput& e : events) q.push(e);
  std::string out;
  for (int guard = 0; !q.empty() && guard < 100; ++guard) {
    if (!out.empty()) out += " | ";
    std::string frame;
    for (const QueuedInput& e : q.take_frame(text_field)) frame += (frame.empty() ? "" : " ") + describe(e);
    out += frame;
  }
  return out;
}

TEST(InputQueue, EveryKeyChangeGetsAFrameOfItsOwn) {
  constexpr int kCtrl = GLFW_KEY_LEFT_CONTROL;  // 341
  constexpr int kA = GLFW_KEY_A;                // 65
  constexpr int kB = GLFW_KEY_B;                // 66
  struct Case {
    const char* name;
    std::vector<QueuedInput> events;
    bool text_field;
    std::string frames;
  };
  const Case cases[] = {
      {"a chord pressed and released at once", {down(kCtrl), down(GLFW_KEY_EQUAL), up(GLFW_KEY_EQUAL), up(kCtrl)}, false,
       "341v 61v | 61^ 341^"},
      {"a double tap", {down(kA), up(kA), down(kA), up(kA)}, false, "65v | 65^ | 65v | 65^"},
      {"repeats wait for nothing", {down(kA), repeat(kA), repeat(kA), up(kA)}, false, "65v 65~ 65~ | 65^"},
      {"typing outside a text field", {down(kA), typed('a'), up(kA), down(kB), typed('b'), up(kB)}, false,
       "65v 'a' | 65^ 66v 'b' | 66^"},
      {"typing into a text field keeps keys and text apart",
       {down(kA), typed('a'), up(kA), down(GLFW_KEY_BACKSPACE), up(GLFW_KEY_BACKSPACE), down(kB), typed('b')}, true,
       "65v | 'a' | 65^ 259v | 259^ 66v | 'b'"},
  };
  for (const Case& c : cases) EXPECT_EQ(frames_of(c.events, c.text_field), c.frames) << c.name;
}

// Ctrl+Plus sent within one frame (as macro tools and remote
// desktops send it) was lost 3 times out of 3. Queued, the toolkit sees the
// key go down with Ctrl held in one of its frames.
TEST(InputQueue, AFastChordReachesTheToolkit) {
  test::HeadlessUi ui;
  ImGuiIO& io = ImGui::GetIO();
  const std::vector<QueuedInput> chord = {down(GLFW_KEY_LEFT_CONTROL), down(GLFW_KEY_EQUAL), up(GLFW_KEY_EQUAL),
                                          up(GLFW_KEY_LEFT_CONTROL)};
  InputQueue q;
  for (const QueuedInput& e : chord) q.push(e);
  int seen = 0;
  int frames = 0;
  while (!q.empty() || frames < 2) {
    for (const QueuedInput& e : q.take_frame(io.WantTextInput)) feed_toolkit(io, e);
    ui.frame([&] {
      if (ImGui::IsKeyPressed(GLFW_KEY_EQUAL, false) && io.KeyCtrl) ++seen;
    });
    ++frames;
  }
  EXPECT_EQ(seen, 1);
  EXPECT_FALSE(io.KeyCtrl) << "Ctrl is up again at the end";
  EXPECT_FALSE(io.KeysDown[GLFW_KEY_EQUAL]);
  EXPECT_LE(frames, 3);
}

}  // namespace
}  // namespace tavix
