// An ImGui context without a window: the update's drawing runs, lays out
// and produces draw lists, but nothing is shown; and the left click as the
// toolkit sees a real one, over three frames. The one driver of the
// window-less interface tests (the ribbon's included) and the frame
// benchmarks.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The key `key` pressed in one frame and released in the next, each run by
// `run_frame`.
template <typename RunFrame>
void press_key(int key, RunFrame&& run_frame) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[key] = true;
  run_frame();
  io.KeysDown[key] = false;
  run_frame();
}

// `text` typed in one frame run by `run_frame`.
template <typename RunFrame>
void type_text(std::string_view text, RunFrame&& run_frame) {
  ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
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
  // The id of the item `label` of window `window`, read in a frame of its
  // own that draws nothing else.
  ImGuiID item_id(const char* window, const char* label) {
    ImGuiID id = 0;
    frame([&] {
      ImGui::Begin(window);
      id = ImGui::GetID(label);
      ImGui::End();
    });
    return id;
  }

  // A click at `at` (test::click) over frames that each run `draw`.
  template <typename Draw>
  void click(ImVec2 at, Draw&& draw) {
    test::click(at, [&] { frame(draw); });
  }
};

// The pointer at `at` with the left button down or up, `delta` seconds
// after the last frame.
inline void set_pointer(ImVec2 at, bool down, float delta) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = at;
  io.MouseDown[0] = down;
  io.DeltaTime = delta;
}

// Runs `draw` inside the window `name` at the display's top-left corner,
// `size` large, without decoration and without padding, nor item spacing
// unless `spacing`: where the window-less tests put what they drive.
template <typename Draw>
void in_bare_window(const char* name, ImVec2 size, Draw&& draw, bool spacing = false) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  if (!spacing) ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
  draw();
  ImGui::End();
  ImGui::PopStyleVar(spacing ? 1 : 2);
}

// Runs `draw` inside the window `name`, its top-left corner at `pos`, `size`
// large, without decoration (and with `flags` besides): the window the
// window-less tests draw what they drive in.
template <typename Draw>
void in_window(const char* name, ImVec2 pos, ImVec2 size, Draw&& draw, ImGuiWindowFlags flags = 0) {
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | flags);
  draw();
  ImGui::End();
}

// The child area `name` that window `parent` opened with BeginChild in the
// last frame (null when there is none).
inline ImGuiWindow* child_window(const char* parent, const char* name) {
  ImGuiWindow* p = ImGui::FindWindowByName(parent);
  if (p == nullptr) return nullptr;
  char title[256];
  ImFormatString(title, sizeof title, "%s/%s_%08X", parent, name, p->GetID(name));
  return ImGui::FindWindowByName(title);
}

// A point of `area()` over the item `id`: the pointer tries the points from
// one point inside the top-left corner, `step.x` apart along a row and the
// rows `step.y` apart, `run_frame` running a frame at each; the first point
// at which the item hovers, or none. The area is read again at every step,
// so a window that grows meanwhile is tried to its new edge.
template <typename Area, typename RunFrame>
std::optional<ImVec2> hover_point(Area&& area, ImGuiID id, ImVec2 step, RunFrame&& run_frame) {
  for (float y = area().Min.y + 1; y < area().Max.y; y += step.y) {
    for (float x = area().Min.x + 1; x < area().Max.x; x += step.x) {
      ImGui::GetIO().MousePos = ImVec2(x, y);
      run_frame();
      if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
    }
  }
  return std::nullopt;
}

// The horizontal extent of the large ribbon button `label` (its
// "large" item under the label's id) drawn straight in window `window`,
// found by hovering along the row at `y` in steps of `step`; `hover(at)`
// runs a frame with the pointer at `at`. None when no point hovers it.
template <typename Hover>
std::optional<std::pair<float, float>> large_button_span(const char* window, const char* label, float y, Hover&& hover,
                                                         float step = 1) {
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  if (w == nullptr) return std::nullopt;
  const ImGuiID id = ImHashStr("large", 0, ImHashStr(label, 0, w->ID));
  std::optional<std::pair<float, float>> out;
  for (float x = w->Pos.x; x < w->Pos.x + w->Size.x; x += step) {
    hover(ImVec2(x, y));
    if (ImGui::GetCurrentContext()->HoveredId != id) continue;
    if (!out) out = std::pair{x, x};
    out->second = x;
  }
  return out;
}

// The window `name` at `pos`, `size` large, with what `draw` puts straight
// in it, driven by the pointer: frames with the pointer at a point and the
// left button down or up, clicks, and the extent of a large ribbon button.
class WindowDriver {
 public:
  WindowDriver(HeadlessUi& ui, const char* name, ImVec2 pos, ImVec2 size, std::function<void()> draw)
      : ui_(ui), name_(name), pos_(pos), size_(size), draw_(std::move(draw)) {}

  void frame(ImVec2 at, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    io.MouseDown[0] = down;
    ui_.frame([&] { in_window(name_, pos_, size_, draw_); });
  }
  void click(ImVec2 at) {
    frame(at, false);
    frame(at, true);
    frame(at, false);
  }
  // The horizontal extent of the large button `label` along the row at `y`
  // (large_button_span).
  std::optional<std::pair<float, float>> span_of(const char* label, float y, float step = 1) {
    return large_button_span(name_, label, y, [&](ImVec2 at) { frame(at, false); }, step);
  }

 private:
  HeadlessUi& ui_;
  const char* name_;
  ImVec2 pos_, size_;
  std::function<void()> draw_;
};

// A window that opens and closes itself, drawn by `draw` in frames of its
// own: `name` is the name ImGui knows it by ("###find"), and the points
// `locate` tries stand `step` apart. The pointer and the keys act through
// such frames.
class WindowFrames {
 public:
  WindowFrames(const char* name, ImVec2 step, std::function<void()> draw)
      : name_(name), step_(step), draw_(std::move(draw)) {}

  void frame() { ui_host.frame(draw_); }
  ImGuiWindow* window() const { return ImGui::FindWindowByName(name_); }
  static ImGuiContext& context() { return *ImGui::GetCurrentContext(); }
  // A point over the item `id`, found by moving the pointer over the window.
  std::optional<ImVec2> locate(ImGuiID id) {
    ImGuiWindow* w = window();
    if (w == nullptr) return std::nullopt;
    return hover_point([w] { return w->Rect(); }, id, step_, [&] { frame(); });
  }
  void click(ImVec2 at) {
    test::click(at, [&] { frame(); });
  }
  void press(int key) {
    test::press_key(key, [&] { frame(); });
  }
  void type(std::string_view text) {
    test::type_text(text, [&] { frame(); });
  }

  HeadlessUi ui_host;

 private:
  const char* name_;
  ImVec2 step_;
  std::function<void()> draw_;
};

}  // namespace tavix::test
