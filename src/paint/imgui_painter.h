// The painter on a Dear ImGui draw list. Main thread, inside a frame.
//
// The toolkit blends straight alpha, so premultiplied colours are turned
// back (each channel times 255 / alpha, at most 255); on white the result
// is the colour the drawing code meant.
#pragma once

#include <functional>
#include <vector>

#include <imgui.h>

#include "src/paint/painter.h"

namespace tavix::paint {

// The toolkit font that draws a font spec; null means the current font.
using FontResolver = std::function<ImFont*(const FontSpec&)>;

ImU32 to_imgui_colour(Rgba c) noexcept;

class ImGuiPainter final : public Painter {
 public:
  explicit ImGuiPainter(ImDrawList* list, FontResolver fonts = {});
  ~ImGuiPainter() override;
  ImGuiPainter(const ImGuiPainter&) = delete;
  ImGuiPainter& operator=(const ImGuiPainter&) = delete;

  void push_clip(const Rect& r) override;
  void pop_clip() override;
  Rect clip() const override;

  void fill_rect(const Rect& r, Rgba colour, float radius = 0) override;
  void stroke_rect(const Rect& r, Rgba colour, float width, float radius = 0) override;
  void line(Vec2 from, Vec2 to, Rgba colour, float width) override;
  void fill_circle(Vec2 centre, float radius, Rgba colour) override;
  void fill_polygon(const std::vector<Vec2>& points, Rgba colour) override;
  void stroke_polygon(const std::vector<Vec2>& points, Rgba colour, float width) override;
  void image(const Rect& r, uintptr_t texture, Rgba tint) override;
  TextSize measure(const TextJob& job) override;
  void text(Vec2 at, const TextJob& job, float degrees = 0) override;

 private:
  ImFont* font_for(const FontSpec& spec) const;

  ImDrawList* list_;
  FontResolver fonts_;
  std::vector<Rect> clips_;
};

}  // namespace tavix::paint
