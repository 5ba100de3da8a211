/*
 * Builds strokes, line patterns and simple values on top of the Painter interface alone, so they
 * behave alike on any implementation. Inside and outside strokes move the rectangle's edges by
 * half the width and rely on stroke_rect centring its stroke there. Dashed and dotted lines step
 * along a unit vector and issue a separate line or circle for each mark.
 */
#include "src/paint/painter.h"

#include <cmath>

namespace tavix::paint {

namespace {

uint8_t scale_channel(uint8_t v, float factor) noexcept {
  const float s = std::round(static_cast<float>(v) * factor);
  // Clamping comes before the cast because an out-of-range float to uint8_t is undefined: 200
  // times 1.5 gives 255.
  return static_cast<uint8_t>(std::clamp(s, 0.0f, 255.0f));
}

}  // namespace

Rgba scaled(Rgba c, float factor) noexcept {
  return {scale_channel(c.r, factor), scale_channel(c.g, factor), scale_channel(c.b, factor),
          scale_channel(c.a, factor)};
}

void stroke_inside(Painter& p, const Rect& r, Rgba colour, float width, float radius) {
  p.stroke_rect(r.shrunk(width / 2), colour, width, radius);
}

void stroke_outside(Painter& p, const Rect& r, Rgba colour, float width, float radius) {
  p.stroke_rect(r.grown(width / 2), colour, width, radius);
}

void dashed_line(Painter& p, Vec2 from, Vec2 to, Rgba colour, float width, float dash, float gap) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  // The negated comparisons below also reject NaN.
  const float length = std::sqrt(dx * dx + dy * dy);
  // A degenerate pattern would never advance.
  if (!(length > 0) || !(dash > 0) || !(gap >= 0)) return;
  const float ux = dx / length;
  const float uy = dy / length;
  // Length 9, dash 4 and gap 2 give dashes 0-4 and 6-9.
  for (float s = 0; s < length; s += dash + gap) {
    const float e = std::min(s + dash, length);
    p.line({from.x + ux * s, from.y + uy * s}, {from.x + ux * e, from.y + uy * e}, colour, width);
  }
}

void dotted_line(Painter& p, Vec2 from, Vec2 to, Rgba colour, float radius, float spacing) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!(length >= 0) || !(spacing > 0)) return;
  // A zero-length line is allowed and gives a single dot at its start; the zero direction avoids
  // dividing by zero.
  const float ux = length > 0 ? dx / length : 0;
  const float uy = length > 0 ? dy / length : 0;
  for (float s = 0; s <= length; s += spacing) p.fill_circle({from.x + ux * s, from.y + uy * s}, radius, colour);
}

TextJob single_section_job(std::string text, const FontSpec& font, Rgba colour) {
  TextJob job;
  // The size must be read before the text is moved into the job.
  job.sections.push_back({0, static_cast<uint32_t>(text.size()), font, colour, false, false});
  job.text = std::move(text);
  return job;
}

}  // namespace tavix::paint
