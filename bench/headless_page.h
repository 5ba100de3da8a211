// What the benchmarks of painted frames share: one headless frame drawing
// into a window "page" at the top left corner.
#pragma once

#include <imgui.h>

#include "src/shell/tests/headless_ui.h"

namespace tavix_bench {

// One frame of `ui` that runs `body` inside the window "page" of `size`.
template <class Body>
ImDrawData* page_frame(tavix::test::HeadlessUi& ui, ImVec2 size, ImGuiWindowFlags flags, Body&& body) {
  return ui.frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::Begin("page", nullptr, flags);
    body();
    ImGui::End();
  });
}

}  // namespace tavix_bench
