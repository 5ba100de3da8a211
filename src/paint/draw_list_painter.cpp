/*
 * Turns paint calls into commands on one ImGui draw list, where a later call paints over an
 * earlier one. Clips nest, and a count of the open ones lets the destructor close what a caller
 * left open. Sized text is scaled in one place for both drawing and measuring, so the two agree.
 * The semibold fonts are shared by all painters, and text falls back to the current font while
 * none is set.
 */
#include "src/paint/draw_list_painter.h"

#include <cfloat>

namespace tavix::paint {

DrawListPainter::~DrawListPainter() {
  // An unbalanced push would leave the window's later drawing clipped.
  while (pushed_ > 0) pop_clip();
}

void DrawListPainter::push_clip(const word::ui::Rect& r) {
  list_->PushClipRect(r.min, r.max, true);
  ++pushed_;
}

void DrawListPainter::pop_clip() {
  // An extra pop is ignored, so it can't remove a clip that this painter did not push.
  if (pushed_ == 0) return;
  list_->PopClipRect();
  --pushed_;
}

void DrawListPainter::fill_rect(const word::ui::Rect& r, ImU32 colour, float radius) {
  list_->AddRectFilled(r.min, r.max, colour, radius);
}

void DrawListPainter::stroke_rect(const word::ui::Rect& r, ImU32 colour, float width, float radius) {
  list_->AddRect(r.min, r.max, colour, radius, 0, width);
}

void DrawListPainter::line(ImVec2 from, ImVec2 to, ImU32 colour, float width) {
  list_->AddLine(from, to, colour, width);
}

void DrawListPainter::fill_polygon(std::span<const ImVec2> points, ImU32 colour) {
  // Fewer than three points enclose no area. The fill expects a convex outline.
  if (points.size() < 3) return;
  list_->AddConvexPolyFilled(points.data(), int(points.size()), colour);
}

void DrawListPainter::image(const word::ui::Rect& r, ImTextureID texture) {
  list_->AddImage(texture, r.min, r.max);
}

void DrawListPainter::tinted_image(const word::ui::Rect& r, ImTextureID texture, ImU32 tint) {
  list_->AddImage(texture, r.min, r.max, ImVec2(0, 0), ImVec2(1, 1), tint);
}

void DrawListPainter::text(ImVec2 at, std::string_view text, ImU32 colour) {
  list_->AddText(at, colour, text.data(), text.data() + text.size());
}

ImVec2 DrawListPainter::text_size(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size());
}

namespace {

// `size` in the interface font's units, on screen: the window's font scale
// applies as it does to the interface text.
float screen_size(float size) {
  // With a font of size 16 shown at 24, a `size` of 14 gives 14 * 24 / 16 = 21.
  const ImFont* font = ImGui::GetFont();
  return font != nullptr && font->FontSize > 0 ? size * ImGui::GetFontSize() / font->FontSize : size;
}

}  // namespace

void DrawListPainter::sized_text(ImVec2 at, std::string_view text, ImU32 colour, float size) {
  list_->AddText(ImGui::GetFont(), screen_size(size), at, colour, text.data(), text.data() + text.size());
}

ImVec2 DrawListPainter::sized_text_size(std::string_view text, float size) {
  return ImGui::GetFont()->CalcTextSizeA(screen_size(size), FLT_MAX, 0, text.data(), text.data() + text.size());
}

namespace {
// Not owned here: the fonts must outlive their use.
ImFont* g_semibold = nullptr;
ImFont* g_semibold_large = nullptr;
}  // namespace

void set_semibold_fonts(ImFont* regular, ImFont* large) {
  g_semibold = regular;
  g_semibold_large = large;
}

ImFont* semibold_font(float size) {
  // `size` is in screen pixels: exactly 16 still takes the regular font, 21 the large one if set.
  return size > 16.0f && g_semibold_large != nullptr ? g_semibold_large : g_semibold;
}

bool DrawListPainter::has_semibold() { return semibold_font(screen_size(14)) != nullptr; }

void DrawListPainter::semibold_text(ImVec2 at, std::string_view text, ImU32 colour, float size) {
  const float pixels = screen_size(size);
  ImFont* font = semibold_font(pixels);
  // Passes `size`, not `pixels`: sized_text scales it itself, and would otherwise scale twice.
  if (font == nullptr) return sized_text(at, text, colour, size);
  list_->AddText(font, pixels, at, colour, text.data(), text.data() + text.size());
}

}  // namespace tavix::paint
