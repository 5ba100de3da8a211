// An ImGui context without a window: the update's drawing runs, lays out
// and produces draw lists, but nothing is shown. Used by the frame tests
// and the frame benchmark.
#pragma once

#include <imgui.h>

namespace tavix::test {

class HeadlessUi {
 public:
  explicit HeadlessUi(float width = 1280, float height = 900) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~HeadlessUi() { ImGui::DestroyContext(); }
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // Runs `draw` inside one frame and renders it.
  template <typename Draw>
  ImDrawData* frame(Draw&& draw) {
    ImGui::NewFrame();
    draw();
    ImGui::Render();
    return ImGui::GetDrawData();
  }
};

}  // namespace tavix::test
