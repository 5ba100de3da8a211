// Text with effects: which runs get an effects record, the outlines of
// their glyphs as one path, and the ordered paint layers (reflection,
// shadow, glow, fill, outline) that both page painters draw in list order.

#include "word/layout/display.h"
#include "word/layout/collections.h"

#include "word/doc/soft_edge.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavix::word::layout {

namespace {

// Number of x, y pairs the element holds in v. Loops over points use 2 * i and 2 * i + 1 below
// this count, so an element that closes a path has no coordinates touched.
int point_count(const fonts::PathElement& e) {
  switch (e.kind) {
    case fonts::PathElement::MoveTo:
    case fonts::PathElement::LineTo: return 1;
    case fonts::PathElement::QuadTo: return 2;
    case fonts::PathElement::CurveTo: return 3;
    default: return 0;
  }
}

// Transparency is a percentage and opacity a fraction: 25 with opacity 0.8 gives 0.6.
float alpha_of(float transparency, float opacity) { return (1 - transparency / 100) * opacity; }

}  // namespace

std::optional<TextEffects> run_text_effects(const ResolvedChar& style, Rgb color) {
  // With no flag set there is nothing to synthesise, so the style's own effects, if it has them,
  // are returned as they are.
  if (!style.outline && !style.shadow && !style.emboss && !style.engrave) {
    if (!style.text_effects) return std::nullopt;
    return *style.text_effects;
  }
  TextEffects fx;
  if (style.outline) {
    fx.fill = TextFill::none();
    fx.outline = TextOutline{color, 0.5f, 0};
  }
  if (style.shadow || style.emboss || style.engrave) {
    Shadow s;
    s.color = {0x80, 0x80, 0x80};
    s.transparency = 0;
    s.blur = 0;
    // A twentieth of the text size, held between 0.5 and 6: size 24 gives 1.2, size 200 gives 6.
    s.distance = std::isfinite(style.size) ? std::clamp(style.size / 20, 0.5f, 6.0f) : 0.5f;
    // Engraving throws the shadow the opposite way, and wins when shadow or emboss is set too.
    s.angle = style.engrave ? 225.0f : 45.0f;
    fx.shadow = s;
  }
  // Laid on last, so that explicit effects go over those made from the flags.
  if (style.text_effects) fx.overlay(*style.text_effects);
  return fx;
}

// Thickens the glyphs with a stroke of 3% of the size, so size 20 adds 0.6. A coloured outline is
// widened; otherwise an unset or solid fill gets an outline in its own colour. A fill that is set
// but not solid leaves the effects unchanged.
void embolden_text_effects(TextEffects& effects, Rgb base, float size) {
  const float w = std::isfinite(size) ? std::clamp(size * 0.03f, 0.0f, 20.0f) : 0.0f;
  if (effects.outline && effects.outline->color) {
    effects.outline->width += w;
    return;
  }
  if (!effects.fill) {
    effects.outline = TextOutline{base, w, 0};
  } else if (const auto* s = std::get_if<TextFill::Solid>(&effects.fill->v)) {
    effects.outline = TextOutline{s->color, w, s->transparency};
  }
}

GeoPath offset_path_commands(GeoPath path, double dx, double dy) {
  for (auto& e : path)
    for (int i = 0; i < point_count(e); ++i) {
      e.v[2 * i] += dx;
      e.v[2 * i + 1] += dy;
    }
  return path;
}

GeoPath glyph_outline_path(const FontFace& face, const std::vector<PlacedGlyph>& glyphs, bool oblique, float size) {
  GeoPath out;
  // Font units to page units; the floor of 1 keeps a zero units_per_em from dividing.
  const double s = double(size) / std::max(face.units_per_em, 1.0);
  const double k = oblique ? 0.21 : 0.0;
  const auto db = fonts::font_database();
  for (const auto& g : glyphs) {
    // A glyph at an infinite position would make path_bounds reject the whole path, so it is left
    // out.
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) continue;
    const auto outline = db->glyph_path(face, g.id);
    if (!outline) continue;
    // Scaled and slanted in the glyph's own frame, then moved to its place.
    GeoPath glyph = *outline;
    for (auto& e : glyph)
      for (int i = 0; i < point_count(e); ++i) {
        const double gx = e.v[2 * i], gy = e.v[2 * i + 1];
        // The slant grows with the distance from the baseline: when oblique, a point at gy = -1000
        // moves right by 210 font units before scaling.
        e.v[2 * i] = s * (gx - k * gy);
        e.v[2 * i + 1] = s * gy;
      }
    glyph = offset_path_commands(std::move(glyph), g.x, g.y);
    out.insert(out.end(), glyph.begin(), glyph.end());
  }
  return out;
}

// Control points count as well as end points, so the box encloses the curves but can be larger
// than them.
std::optional<std::array<double, 4>> path_bounds(const GeoPath& path) {
  if (path.empty()) return std::nullopt;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& e : path)
    for (int i = 0; i < point_count(e); ++i) {
      x0 = std::min(x0, e.v[2 * i]);
      x1 = std::max(x1, e.v[2 * i]);
      y0 = std::min(y0, e.v[2 * i + 1]);
      y1 = std::max(y1, e.v[2 * i + 1]);
    }
  // The starting infinities survive when no element had a point, which also ends here.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
  return std::array<double, 4>{x0, y0, x1, y1};
}

std::vector<PaintLayer> effect_paint_layers(const GeoPath& path, const TextEffects& effects, Rgb base, float opacity) {
  std::vector<PaintLayer> out;
  opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
  const TextEffects fx = effects.resolve();
  if (path.empty()) return out;
  const auto box = path_bounds(path);
  if (!box) return out;
  const auto [x0, y0, x1, y1] = *box;

  // The fill as painted: an unset fill is the base colour.
  TextFill fill = fx.fill ? *fx.fill : TextFill::solid(base, 0);
  const bool outline_drawn = fx.outline && fx.outline->color;
  const float outline_width = outline_drawn ? std::max(fx.outline->width, 0.25f) : 0.0f;
  // One colour has to stand for the whole text in the reflection: the solid colour, else the
  // middle gradient stop (index 1 of 3, 2 of 4), else the outline colour, else the base.
  Rgb v = base;
  if (const auto* s = std::get_if<TextFill::Solid>(&fill.v)) v = s->color;
  else if (const auto* g = std::get_if<TextFill::Gradient>(&fill.v); g && !g->stops.empty())
    v = g->stops[g->stops.size() / 2].color;
  else if (outline_drawn) v = *fx.outline->color;

  if (fx.reflection) {
    GeoPath mirrored = path;
    const double d = fx.reflection->distance;
    // Mirrors about the bottom edge and moves down by the distance: with y1 = 100 and d = 4, y 100
    // goes to 104 and y 80 to 124.
    for (auto& e : mirrored)
      for (int i = 0; i < point_count(e); ++i) e.v[2 * i + 1] = 2 * y1 + d - e.v[2 * i + 1];
    LinearGradientPaint grad;
    const float start = float(y1 + d);
    grad.start = {float(x0), start};
    // The fade ends after size percent of the text height, so 50 on a height of 20 ends 10 below
    // the start. The floor of 1% keeps the two ends apart for text that has height.
    grad.end = {float(x0), float(y1 + d + std::max(fx.reflection->size / 100, 0.01f) * (y1 - y0))};
    grad.stops = {{0, v, alpha_of(fx.reflection->transparency, opacity)}, {1, v, 0}};
    out.push_back({std::move(mirrored), std::move(grad), 0, 0, 0});
  }
  if (fx.shadow) {
    const Point off = fx.shadow->offset();
    const GeoPath moved = offset_path_commands(path, off.x, off.y);
    const float a = opacity_from_transparency(*fx.shadow) * opacity;
    for (const auto& band : shadow_paint_spec(0, fx.shadow->blur * 0.5f, a)) {
      out.push_back({moved, SolidPaint{band.alpha, fx.shadow->color}, 0, 0, 0});
      // A stroke lies half on each side of the outline, so twice the offset is needed to reach
      // that far outwards.
      if (band.offset > 0.05f) out.push_back({moved, SolidPaint{band.alpha, fx.shadow->color}, 1, 2 * band.offset, 0});
    }
  }
  if (fx.glow) {
    const float a = opacity_from_transparency_second(*fx.glow) * opacity;
    // Unlike the shadow, the glow is strokes alone and adds no filled copy.
    for (const auto& band : shadow_paint_spec(0, fx.glow->size, a))
      if (band.offset > 0.05f) out.push_back({path, SolidPaint{band.alpha, fx.glow->color}, 1, 2 * band.offset, 0});
  }
  if (const auto* s = std::get_if<TextFill::Solid>(&fill.v)) {
    out.push_back({path, SolidPaint{alpha_of(s->transparency, opacity), s->color}, 0, 0, 1});
  } else if (const auto* g = std::get_if<TextFill::Gradient>(&fill.v)) {
    LinearGradientPaint grad;
    grad.stops = gradient_paint_stops(g->stops, opacity);
    const double a = double(g->angle) * M_PI / 180;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half the extent of the box along the gradient direction: a box of 100 by 20 gives 50 at
    // angle 0 and 10 at 90. A non-finite angle makes this non-finite, and the fill layer is then
    // left out.
    const double L = ((x1 - x0) * std::fabs(std::cos(a)) + (y1 - y0) * std::fabs(std::sin(a))) / 2;
    if (std::isfinite(L)) {
      grad.start = {float(cx - L * std::cos(a)), float(cy - L * std::sin(a))};
      grad.end = {float(cx + L * std::cos(a)), float(cy + L * std::sin(a))};
      out.push_back({path, std::move(grad), 0, 0, 1});
    }
  }
  if (outline_drawn)
    out.push_back({path, SolidPaint{alpha_of(fx.outline->transparency, opacity), *fx.outline->color}, 1,
                   outline_width, 1});
  return out;
}

}  // namespace tavix::word::layout
