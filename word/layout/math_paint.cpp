// Equations as display items.
#include "word/layout/math_paint.h"

#include <cmath>

namespace tavix::word::layout {
namespace {
// Turns the items of a laid-out equation into display items in page space, appended to the
// caller's list in the equation's own order. Glyph runs, filled rectangles and lines are each
// moved by the equation's origin, with y flipped about the baseline. An item that fails its tests
// is skipped and the rest still paint.
bool finite(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}
}  // namespace

void paint_equation(const EquationLayout& equation, float x, float baseline, float opacity, bool placeholders,
                    display::DisplayList& out) {
  for (const auto& item : equation.items) {
    if (item.placeholder && !placeholders) continue;
    switch (item.kind) {
      case MathItem::Kind::Glyphs: {
        if (!item.face || item.glyphs.empty()) break;
        display::GlyphRun g;
        g.font = item.face;
        g.size = item.size;
        g.text = item.text;
        g.opacity = opacity;
        g.embolden = item.embolden;
        g.oblique = item.slant;
        g.color = item.colour;
        bool ok = std::isfinite(item.size);
        for (const auto& gl : item.glyphs) {
          ok = ok && std::isfinite(gl.x) && std::isfinite(gl.y);
          g.glyphs.push_back({gl.id, x + gl.x, baseline - gl.y});
        }
        // One glyph with a bad offset drops the whole run, because the run is appended only once
        // all its glyphs have been looked at.
        if (ok) out.push_back(display::DisplayItem{std::move(g)});
        break;
      }
      case MathItem::Kind::Rect:
        if (!finite(item.x, item.y, item.w, item.h) || item.w <= 0 || item.h <= 0) break;
        // FillRect gets the top edge, while item.y is the lower one in upward coordinates, so the
        // height is added before the flip: baseline 100, y 5 and h 2 fill 93 to 95.
        out.push_back(display::DisplayItem{
            display::FillRect{x + item.x, baseline - (item.y + item.h), item.w, item.h, opacity, item.colour, 0}});
        break;
      case MathItem::Kind::Line:
        if (!finite(item.x, item.y, item.x2, item.y2) || !std::isfinite(item.stroke)) break;
        out.push_back(display::DisplayItem{display::Line{std::nullopt, x + item.x, baseline - item.y, x + item.x2,
                                                         baseline - item.y2, item.stroke, opacity,
                                                         item.dashed ? LineStyle::Dashed : LineStyle::Solid,
                                                         item.colour}});
        break;
    }
  }
}

}  // namespace tavix::word::layout
