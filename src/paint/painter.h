// The painter: the few drawing operations the grid, charts and page views
// need, behind an interface so the drawing code runs the same on the
// widget toolkit (imgui_painter.h) and on a recorder that tests read back
// (recording_painter.h).
//
// Coordinates are logical pixels, origin top left, y growing downwards. A
// rectangle is (left, top, right, bottom). Colours are premultiplied RGBA,
// the form the drawing code computes with; an implementation converts to
// whatever its back end blends. Every operation draws inside the current
// clip, the intersection of every pushed clip rectangle.
//
// A text job is a UTF-8 text cut into sections, each with its own font and
// colour; lines break at "\n" and, when the job has a wrap width, at word
// ends. An implementation measures a job exactly as it draws it, so code
// that places text from the measured size puts it where it will be drawn.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix::paint {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  float width() const noexcept { return right - left; }
  float height() const noexcept { return bottom - top; }
  Vec2 min() const noexcept { return {left, top}; }
  Vec2 max() const noexcept { return {right, bottom}; }
  Rect grown(float d) const noexcept { return {left - d, top - d, right + d, bottom + d}; }
  Rect shrunk(float d) const noexcept { return grown(-d); }
  // Edges included.
  bool contains(Vec2 p) const noexcept { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
  bool empty() const noexcept { return !(right > left) || !(bottom > top); }
  Rect intersect(const Rect& o) const noexcept {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Premultiplied: each colour channel is already multiplied by alpha/255.
struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// An opaque colour from 0xRRGGBB.
constexpr Rgba opaque(uint32_t rgb) noexcept {
  return {static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
          static_cast<uint8_t>(rgb & 0xFF), 0xFF};
}
// Every channel, alpha included, multiplied by `factor` and rounded: the
// opaque colour seen through that opacity.
Rgba scaled(Rgba c, float factor) noexcept;

// The interface's own proportional face, apart from the document families.
inline constexpr uint8_t kUiFamily = 0xFF;

struct FontSpec {
  uint8_t family = kUiFamily;  // a document font family, or the interface face
  bool bold = false;
  bool italic = false;
  bool synthetic_italic = false;  // the face has no italic: slant it
  float size = 13.333334f;        // pixels
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct TextSection {
  uint32_t start = 0;  // byte range of the job's text
  uint32_t end = 0;
  FontSpec font;
  Rgba colour;
  bool underline = false;
  bool strike = false;
  friend bool operator==(const TextSection&, const TextSection&) = default;
};

struct TextJob {
  std::string text;
  std::vector<TextSection> sections;  // in order, covering the text
  std::optional<float> wrap_width;    // none: lines break at "\n" only
  friend bool operator==(const TextJob&, const TextJob&) = default;
};

struct TextSize {
  float width = 0;
  float height = 0;
  uint32_t rows = 0;  // 0 for an empty text: nothing to draw
};

class Painter {
 public:
  virtual ~Painter() = default;

  // Clips are a stack; each new one is intersected with the current.
  virtual void push_clip(const Rect& r) = 0;
  virtual void pop_clip() = 0;
  virtual Rect clip() const = 0;

  virtual void fill_rect(const Rect& r, Rgba colour, float radius = 0) = 0;
  // The stroke is centred on the rectangle's edges.
  virtual void stroke_rect(const Rect& r, Rgba colour, float width, float radius = 0) = 0;
  virtual void line(Vec2 from, Vec2 to, Rgba colour, float width) = 0;
  virtual void fill_circle(Vec2 centre, float radius, Rgba colour) = 0;
  // A convex polygon, filled; and a closed outline through the points.
  virtual void fill_polygon(const std::vector<Vec2>& points, Rgba colour) = 0;
  virtual void stroke_polygon(const std::vector<Vec2>& points, Rgba colour, float width) = 0;
  // A texture of the back end (0: none) stretched over `r`, tinted.
  virtual void image(const Rect& r, uintptr_t texture, Rgba tint) = 0;

  virtual TextSize measure(const TextJob& job) = 0;
  // The job with its unrotated top-left corner at `at`, turned about that
  // corner by `degrees` counter-clockwise.
  virtual void text(Vec2 at, const TextJob& job, float degrees = 0) = 0;
};

// Strokes drawn wholly inside or outside the rectangle's edges.
void stroke_inside(Painter& p, const Rect& r, Rgba colour, float width, float radius = 0);
void stroke_outside(Painter& p, const Rect& r, Rgba colour, float width, float radius = 0);
// Dashes of `dash` with gaps of `gap` from `from` (a last dash is cut short).
void dashed_line(Painter& p, Vec2 from, Vec2 to, Rgba colour, float width, float dash, float gap);
// Dots of `radius` every `spacing` pixels, the first at `from`.
void dotted_line(Painter& p, Vec2 from, Vec2 to, Rgba colour, float radius, float spacing);
// A job of one section holding the whole text.
TextJob single_section_job(std::string text, const FontSpec& font, Rgba colour);

// RAII clip: pushed on construction, popped at the end of the scope.
class ClipScope {
 public:
  ClipScope(Painter& p, const Rect& r) : p_(p) { p_.push_clip(r); }
  ~ClipScope() { p_.pop_clip(); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Painter& p_;
};

}  // namespace tavix::paint
