// An ImGui context without a window: the update's drawing runs, lays out
// and produces draw lists, but nothing is shown; and the left click as the
// toolkit sees a real one, over three frames. The one driver of the
// window-less interface tests (the ribbon's included) and the frame
// benchmarks.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

namespace tavix::test {

// A left click at `at`: the pointer moves there, the button goes down, then
// up, each change in a frame of its own as a real click spans them (on the
// frame of the press the pressed item holds the mouse). `run_frame` runs
// one whole frame.
template <typename RunFrame>
void click(ImVec2 at, RunFrame&& run_frame) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = at;
  run_frame();
  io.MouseDown[0] = true;
  run_frame();
  io.MouseDown[0] = false;
  run_frame();
}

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

  // A click at `at` (test::click) over frames that each run `draw`.
  template <typename Draw>
  void click(ImVec2 at, Draw&& draw) {
    test::click(at, [&] { frame(draw); });
  }
};

// The child area `name` that window `parent` opened with BeginChild in the
// last frame (null when there is none).
inline ImGuiWindow* child_window(const char* parent, const char* name) {
  ImGuiWindow* p = ImGui::FindWindowByName(parent);
  if (p == nullptr) return nullptr;
  char title[256];
  ImFormatString(title, sizeof title, "%s/%s_%08X", parent, name, p->GetID(name));
  return ImGui::FindWindowByName(title);
}

}  // namespace tavix::test
