// The editor's painter (word/ui/host.h) on a Dear ImGui draw list: the
// pages and the canvas of the word processor drawn into the window. Main
// thread, inside a frame.
#pragma once

#include <vector>

#include <imgui.h>

#include "word/ui/host.h"

namespace tavix::paint {

// The interface's semi-bold face baked for text up to 16 pixels and above,
// set by the interface fonts' set-up (null: the machine has none).
void set_semibold_fonts(ImFont* regular, ImFont* large);
// The semi-bold face for text drawn `size` pixels tall; null when there is
// none.
ImFont* semibold_font(float size);

class DrawListPainter final : public word::ui::Painter {
 public:
  explicit DrawListPainter(ImDrawList* list) : list_(list) {}
  ~DrawListPainter() override;
  DrawListPainter(const DrawListPainter&) = delete;
  DrawListPainter& operator=(const DrawListPainter&) = delete;

  void push_clip(const word::ui::Rect& r) override;
  void pop_clip() override;
  void fill_rect(const word::ui::Rect& r, ImU32 colour, float radius = 0) override;
  void stroke_rect(const word::ui::Rect& r, ImU32 colour, float width = 1, float radius = 0) override;
  void line(ImVec2 from, ImVec2 to, ImU32 colour, float width = 1) override;
  void fill_polygon(std::span<const ImVec2> points, ImU32 colour) override;
  void image(const word::ui::Rect& r, ImTextureID texture) override;
  void tinted_image(const word::ui::Rect& r, ImTextureID texture, ImU32 tint) override;
  void text(ImVec2 at, std::string_view text, ImU32 colour) override;
  ImVec2 text_size(std::string_view text) override;
  void sized_text(ImVec2 at, std::string_view text, ImU32 colour, float size) override;
  ImVec2 sized_text_size(std::string_view text, float size) override;
  bool has_semibold() override;
  void semibold_text(ImVec2 at, std::string_view text, ImU32 colour, float size) override;

 private:
  ImDrawList* list_;
  int pushed_ = 0;  // clips pushed and not yet popped, popped at the end
};

}  // namespace tavix::paint
