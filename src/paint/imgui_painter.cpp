/*
 * Turns painter operations into calls on one ImGui draw list, converting colours to straight alpha
 * on the way. A stack of clip rectangles mirrors the clips pushed on the list; its bottom entry is
 * the clip found at construction, and the destructor pops whatever lies above it, so the list must
 * outlive the painter. Measuring and drawing text cut the job into the same lines and sections
 * with the same fonts and wrap rule, so a change to one needs the same change in the other. Slant
 * and rotation are done afterwards, by moving vertices already in the list.
 */
#include "src/paint/imgui_painter.h"

#include <cfloat>
#include <cmath>
#include <numbers>
#include <string_view>

namespace tavix::paint {

namespace {

ImVec2 v(Vec2 p) { return {p.x, p.y}; }

// A line of a job: the byte range [start, end) without its "\n".
struct LineRange {
  uint32_t start;
  uint32_t end;
};

// There is at least one range, and a trailing "\n" yields an empty last one: "ab\n" gives [0, 2)
// and [3, 3).
std::vector<LineRange> split_lines(std::string_view text) {
  std::vector<LineRange> out;
  uint32_t start = 0;
  for (uint32_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      out.push_back({start, i});
      start = i + 1;
    }
  }
  out.push_back({start, static_cast<uint32_t>(text.size())});
  return out;
}

}  // namespace

ImU32 to_imgui_colour(Rgba c) noexcept {
  // Zero alpha has to leave here, because the conversion below divides by it.
  if (c.a == 0) return IM_COL32(0, 0, 0, 0);
  auto straight = [&](uint8_t ch) {
    const int s = static_cast<int>(std::lround(static_cast<double>(ch) * 255.0 / c.a));
    // The cap matters when a channel exceeds its alpha: 48 at alpha 22 comes to 556, and IM_COL32
    // would shift the excess bits into the next channel.
    return static_cast<unsigned>(std::min(s, 255));
  };
  return IM_COL32(straight(c.r), straight(c.g), straight(c.b), c.a);
}

ImGuiPainter::ImGuiPainter(ImDrawList* list, FontResolver fonts) : list_(list), fonts_(std::move(fonts)) {
  const ImVec2 min = list_->GetClipRectMin();
  const ImVec2 max = list_->GetClipRectMax();
  clips_.push_back({min.x, min.y, max.x, max.y});
}

ImGuiPainter::~ImGuiPainter() {
  // Clips left pushed by a caller would leak into the rest of the window.
  while (clips_.size() > 1) pop_clip();
}

void ImGuiPainter::push_clip(const Rect& r) {
  const Rect c = clips_.back().intersect(r);
  clips_.push_back(c);
  // The intersection is already done, hence the false. Disjoint clips give right < left, say 150
  // to 100; the list gets a zero-width clip at 150, while clips_ keeps the inverted rectangle,
  // which reports itself empty.
  list_->PushClipRect(ImVec2(c.left, c.top), ImVec2(std::max(c.left, c.right), std::max(c.top, c.bottom)), false);
}

void ImGuiPainter::pop_clip() {
  // The bottom entry was not pushed by this painter, so a surplus pop is ignored instead of
  // removing the window's own clip.
  if (clips_.size() <= 1) return;
  clips_.pop_back();
  list_->PopClipRect();
}

Rect ImGuiPainter::clip() const { return clips_.back(); }

void ImGuiPainter::fill_rect(const Rect& r, Rgba colour, float radius) {
  list_->AddRectFilled(v(r.min()), v(r.max()), to_imgui_colour(colour), radius);
}

void ImGuiPainter::stroke_rect(const Rect& r, Rgba colour, float width, float radius) {
  // ImGui strokes the path half a pixel inside the corners it is given (so
  // that a one-pixel outline of a whole-pixel box covers its own edge pixels);
  // the painter's stroke is centred on the rectangle's edges, so the corners
  // go half a pixel out first. Without this, stroke_inside's ring lands half
  // a pixel inside its box: a solid core between two half-covered rows.
  list_->AddRect(v(r.grown(0.5f).min()), v(r.grown(0.5f).max()), to_imgui_colour(colour), radius, 0, width);
}

void ImGuiPainter::line(Vec2 from, Vec2 to, Rgba colour, float width) {
  list_->AddLine(v(from), v(to), to_imgui_colour(colour), width);
}

void ImGuiPainter::fill_circle(Vec2 centre, float radius, Rgba colour) {
  // Eight segments make an octagon at any radius, which suits small dots better than large discs.
  list_->AddCircleFilled(v(centre), radius, to_imgui_colour(colour), 8);
}

void ImGuiPainter::fill_polygon(const std::vector<Vec2>& points, Rgba colour) {
  std::vector<ImVec2> pts;
  pts.reserve(points.size());
  for (const Vec2& p : points) pts.push_back(v(p));
  // Points go through in the caller's order; ImGui's anti-aliased fill expects them clockwise.
  list_->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), to_imgui_colour(colour));
}

void ImGuiPainter::stroke_polygon(const std::vector<Vec2>& points, Rgba colour, float width) {
  std::vector<ImVec2> pts;
  pts.reserve(points.size());
  for (const Vec2& p : points) pts.push_back(v(p));
  list_->AddPolyline(pts.data(), static_cast<int>(pts.size()), to_imgui_colour(colour), ImDrawFlags_Closed, width);
}

void ImGuiPainter::image(const Rect& r, uintptr_t texture, Rgba tint) {
  if (texture == 0) return;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the back end's texture handle
  list_->AddImage(reinterpret_cast<ImTextureID>(texture), v(r.min()), v(r.max()), ImVec2(0, 0), ImVec2(1, 1),
                  to_imgui_colour(tint));
}

// Falls back to ImGui's current font when there is no resolver or it returns null. Callers still
// pass the spec's size, so only the face changes.
ImFont* ImGuiPainter::font_for(const FontSpec& spec) const {
  ImFont* f = fonts_ ? fonts_(spec) : nullptr;
  return f != nullptr ? f : ImGui::GetFont();
}

TextSize ImGuiPainter::measure(const TextJob& job) {
  if (job.text.empty() || job.sections.empty()) return {};
  TextSize out;
  // Only a job of one section wraps, since sections are laid side by side and ImGui would return
  // wrapped rows to the section's own left edge. The floor of 1 keeps a zero width from meaning
  // "no wrapping" to ImGui.
  const float wrap = job.wrap_width && job.sections.size() == 1 ? std::max(*job.wrap_width, 1.0f) : 0.0f;
  for (const LineRange& line : split_lines(job.text)) {
    float width = 0;
    float height = 0;
    for (const TextSection& s : job.sections) {
      const uint32_t a = std::max(s.start, line.start);
      const uint32_t b = std::min(s.end, line.end);
      // Sections that miss the line are skipped, except on a blank line, where those starting at
      // or before it are measured as empty text to give the line a height. In "a\n\nb" with one
      // section [0, 4), the middle line has a = b = 2 and is kept.
      if (a >= b && !(line.start == line.end && s.start <= line.start)) continue;
      const char* begin = job.text.data() + a;
      // On a blank line b can be less than a, as for a section [0, 1) and a line at 2; the
      // unsigned difference would wrap round, so the length is forced to 0.
      const ImVec2 size = font_for(s.font)->CalcTextSizeA(s.font.size, FLT_MAX, wrap, begin, begin + (b > a ? b - a : 0));
      width += size.x;
      height = std::max(height, size.y);
    }
    out.width = std::max(out.width, width);
    // Wrapped rows are recovered from the height: 30 pixels at a first-section size of 10 count as
    // 3. A line counts as at least one row, even when its text is much smaller than the first
    // section's.
    out.height += height;
    out.rows += height > 0 ? static_cast<uint32_t>(std::max(1.0f, std::round(height / job.sections.front().font.size)))
                           : 1;
  }
  return out;
}

void ImGuiPainter::text(Vec2 at, const TextJob& job, float degrees) {
  if (job.text.empty() || job.sections.empty()) return;
  // Marks where this job's vertices begin, so the rotation at the end turns its glyphs, underlines
  // and strikes but nothing drawn earlier.
  const int first_vertex = list_->VtxBuffer.Size;
  const float wrap = job.wrap_width && job.sections.size() == 1 ? std::max(*job.wrap_width, 1.0f) : 0.0f;
  float y = at.y;
  for (const LineRange& line : split_lines(job.text)) {
    float x = at.x;
    float line_height = 0;
    for (const TextSection& s : job.sections) {
      const uint32_t a = std::max(s.start, line.start);
      const uint32_t b = std::min(s.end, line.end);
      if (a >= b) continue;
      ImFont* font = font_for(s.font);
      const char* begin = job.text.data() + a;
      const char* end = job.text.data() + b;
      const ImVec2 size = font->CalcTextSizeA(s.font.size, FLT_MAX, wrap, begin, end);
      const ImU32 col = to_imgui_colour(s.colour);
      const int section_vertex = list_->VtxBuffer.Size;
      list_->AddText(font, s.font.size, ImVec2(x, y), col, begin, end, wrap);
      if (s.font.synthetic_italic) {
        // A slant of about 12 degrees about the baseline.
        const float base = y + s.font.size;
        // A vertex 10 pixels above the base moves 2.1 pixels right, and one below it moves left.
        // This runs before the underline and strike are added, so those stay unslanted.
        for (int i = section_vertex; i < list_->VtxBuffer.Size; ++i)
          list_->VtxBuffer[i].pos.x += (base - list_->VtxBuffer[i].pos.y) * 0.21f;
      }
      if (s.underline) list_->AddLine(ImVec2(x, y + size.y - 1), ImVec2(x + size.x, y + size.y - 1), col, 1.0f);
      if (s.strike) list_->AddLine(ImVec2(x, y + size.y / 2), ImVec2(x + size.x, y + size.y / 2), col, 1.0f);
      x += size.x;
      line_height = std::max(line_height, size.y);
    }
    // A blank line draws no section and leaves line_height at 0, so it advances by the first
    // section's font size.
    y += line_height > 0 ? line_height : job.sections.front().font.size;
  }
  if (degrees != 0) {
    // Counter-clockwise on screen, where y grows downwards.
    const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    for (int i = first_vertex; i < list_->VtxBuffer.Size; ++i) {
      ImVec2& p = list_->VtxBuffer[i].pos;
      // Both offsets are taken before p is overwritten. At 90 degrees c is 0 and s is 1, so a
      // vertex 10 pixels right of the corner ends 10 pixels above it.
      const float dx = p.x - at.x;
      const float dy = p.y - at.y;
      p = ImVec2(at.x + dx * c + dy * s, at.y - dx * s + dy * c);
    }
  }
}

}  // namespace tavix::paint
