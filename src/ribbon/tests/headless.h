// The window-less ImGui driver (src/shell/tests/headless_ui.h) for the
// ribbon's widget tests: each frame draws inside a window at the top left,
// as high as a ribbon.
#pragma once

#include <imgui.h>

#include "src/shell/tests/headless_ui.h"

namespace tavix::ribbon::test {

class Headless {
 public:
  // One frame with `draw` inside a window at the top left.
  template <typename Draw>
  void frame(Draw&& draw) {
    ui_.frame([&] {
      ::tavix::test::in_window("ribbon_test", ImVec2(0, 0), ImVec2(1280, 400), [&] {
        draw();
      }, ImGuiWindowFlags_NoSavedSettings);
    });
  }

  // Pointer at `at`, pressed and released over three frames.
  template <typename Draw>
  void click(ImVec2 at, Draw&& draw) {
    ::tavix::test::click(at, [&] { frame(draw); });
  }

 private:
  ::tavix::test::HeadlessUi ui_{1280, 400};
};

}  // namespace tavix::ribbon::test
