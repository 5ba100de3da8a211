// WordArt: the preset text warps as profiles (a top and a bottom curve the
// text is squeezed between) or arcs (the text bent along an ellipse), and
// the painting of a warped text box, whose runs become bent outlines while
// unbent copies of opacity 0 keep the text extractable.

#include "word/layout/display.h"
#include "word/geom/finite.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {

namespace {

constexpr float PI = 3.1415927f;
constexpr float TWO_PI = 6.2831855f;
constexpr double DEG = 0.017453292;

// One preset. The amounts are fractions of the box height, and maximum caps the amount a document
// asks for.
struct Profile {
  std::string_view name;
  TextWarpShape::ProfileKind kind;
  float default_amount, maximum;
};
constexpr Profile PROFILES[] = {
    {"textWave1", TextWarpShape::ProfileKind::Wave1, 0.125f, 0.3f},
    {"textChevron", TextWarpShape::ProfileKind::Chevron, 0.4f, 0.9f},
    {"textChevronInverted", TextWarpShape::ProfileKind::ChevronInverted, 0.4f, 0.9f},
    {"textTriangle", TextWarpShape::ProfileKind::Triangle, 0.5f, 0.9f},
    {"textTriangleInverted", TextWarpShape::ProfileKind::TriangleInverted, 0.5f, 0.9f},
    {"textSlantUp", TextWarpShape::ProfileKind::SlantUp, 0.4f, 0.9f},
    {"textSlantDown", TextWarpShape::ProfileKind::SlantDown, 0.4f, 0.9f},
    {"textInflate", TextWarpShape::ProfileKind::Inflate, 0.3f, 0.45f},
    {"textDeflate", TextWarpShape::ProfileKind::Deflate, 0.3f, 0.45f},
};

// Top and bottom edge of the text band at t across the width, as fractions of the box height from
// its top. A chevron with a = 0.4 runs from 0 to 0.6 in the middle and from 0.4 to 1 at both
// sides. For t in 0..1 the maxima in the table keep the band at least 0.1 high, so the text never
// turns over.
std::pair<float, float> profile_edges(TextWarpShape::ProfileKind kind, float t, float a) {
  // Distance from the middle: 0 at t = 0.5, 1 at either side.
  const float u = std::fabs(2 * t - 1);
  using K = TextWarpShape::ProfileKind;
  switch (kind) {
    case K::Wave1: return {a * (1 - std::sin(TWO_PI * t)), 1 - a * (1 + std::sin(TWO_PI * t))};
    case K::Chevron: return {a * u, 1 - a * (1 - u)};
    case K::ChevronInverted: return {a * (1 - u), 1 - a * u};
    case K::Triangle: return {a * u, 1};
    case K::TriangleInverted: return {0, 1 - a * u};
    case K::SlantUp: return {a * (1 - t), 1 - a * t};
    case K::SlantDown: return {a * t, 1 - a * (1 - t)};
    case K::Inflate: return {a * (1 - std::sin(PI * t)), 1 - a * (1 - std::sin(PI * t))};
    case K::Deflate: return {a * std::sin(PI * t), 1 - a * std::sin(PI * t)};
  }
  return {0, 1};
}

using P = std::pair<double, double>;

// The path with its curves cut into straight segments within `tolerance`.
GeoPath flatten(const GeoPath& path, double tolerance) {
  GeoPath out;
  // cur is where the next curve begins; start is where closing a subpath returns to.
  P cur{0, 0}, start{0, 0};
  const auto line_to = [&](P q) {
    fonts::PathElement e;
    e.kind = fonts::PathElement::LineTo;
    e.v = {q.first, q.second};
    out.push_back(e);
  };
  for (const auto& e : path) {
    switch (e.kind) {
      case fonts::PathElement::MoveTo:
        out.push_back(e);
        cur = start = {e.v[0], e.v[1]};
        break;
      case fonts::PathElement::LineTo:
        out.push_back(e);
        cur = {e.v[0], e.v[1]};
        break;
      case fonts::PathElement::QuadTo:
      case fonts::PathElement::CurveTo: {
        const bool cubic = e.kind == fonts::PathElement::CurveTo;
        const P c1{e.v[0], e.v[1]}, c2{e.v[2], e.v[3]};
        const P end = cubic ? P{e.v[4], e.v[5]} : c2;
        // The length of the control polygon, which is never shorter than the curve itself.
        const double len = std::hypot(c1.first - cur.first, c1.second - cur.second) +
                           (cubic ? std::hypot(c2.first - c1.first, c2.second - c1.second) +
                                        std::hypot(end.first - c2.first, end.second - c2.second)
                                  : std::hypot(end.first - c1.first, end.second - c1.second));
        // The number of pieces grows with the square root of the length: length 5 at tolerance
        // 0.05 gives 10. The cap of 100 bounds the output for huge curves.
        const double n = std::isfinite(len) ? std::clamp(std::ceil(std::sqrt(len / tolerance)), 1.0, 100.0) : 1.0;
        for (int i = 1; i <= int(n); ++i) {
          const double t = i / n, s = 1 - t;
          P q;
          if (cubic)
            q = {s * s * s * cur.first + 3 * s * s * t * c1.first + 3 * s * t * t * c2.first + t * t * t * end.first,
                 s * s * s * cur.second + 3 * s * s * t * c1.second + 3 * s * t * t * c2.second + t * t * t * end.second};
          else
            q = {s * s * cur.first + 2 * s * t * c1.first + t * t * end.first,
                 s * s * cur.second + 2 * s * t * c1.second + t * t * end.second};
          line_to(q);
        }
        cur = end;
        break;
      }
      case fonts::PathElement::ClosePath:
        out.push_back(e);
        cur = start;
        break;
    }
  }
  return out;
}

}  // namespace

// Turns a preset into the numbers apply_text_warp needs. A box that is too small or not finite, or
// a preset not handled here, returns early with the kind left at its default; paint_warped_text
// then paints the text unbent. k is the height of the text over its width.
TextWarpShape text_warp_shape(const TextWarp& warp, const Rect& box, float k) {
  TextWarpShape shape;
  shape.box = box;
  if (!(box.width > 0.5f) || !(box.height > 0.5f) || std::isinf(box.width) || !std::isfinite(box.height)) return shape;
  const auto adj = warp.adj_value("adj");
  // For arcs the adjustment is an angle in 60000ths of a degree: 5400000 gives 90 degrees. Without
  // one the arc is a half turn.
  const double theta = (adj ? std::clamp(double(*adj) / 60000, 10.0, 350.0) : 180.0) * DEG;
  for (const auto& p : PROFILES)
    if (warp.preset == p.name) {
      shape.kind = TextWarpShape::Kind::Profile;
      shape.profile = p.kind;
      // For profiles the same adjustment is read in 100000ths instead: 20000 gives 0.2.
      shape.amount = adj ? std::clamp(float(*adj) / 100000.0f, 0.0f, p.maximum) : p.default_amount;
      return shape;
    }
  float start = 0, sweep = 0;
  bool upward = true;
  if (warp.preset == "textArchUp") {
    // Centres the arc on the top of the ellipse, angles being counted upwards from the right: a
    // half turn runs from 180 degrees on the left over 90 to 0 on the right.
    start = float(theta / 2 + M_PI / 2);
    sweep = float(-theta);
  } else if (warp.preset == "textArchDown") {
    upward = false;
    // Centred on the bottom, at 270 degrees, with a positive sweep so that the text still reads
    // from left to right.
    start = float(3 * M_PI / 2 - theta / 2);
    sweep = float(theta);
  } else if (warp.preset == "textCircle") {
    // Starts 0.02 radians left of the bottom and runs clockwise almost all the way round, leaving
    // a gap of 0.04 so that the end does not meet the start.
    start = 4.692389f;
    sweep = -6.2431855f;
  } else {
    return shape;
  }
  const float kk = std::isfinite(k) ? std::clamp(k, 0.0f, 10.0f) : 0.2f;
  shape.kind = TextWarpShape::Kind::Arc;
  shape.upward = upward;
  shape.start_angle = start;
  shape.sweep = sweep;
  // A radius of 1 gives an arc as long as the sweep, so sweep times k keeps the proportions of the
  // text: a half turn with k = 0.1 gives about 0.31 of the radius.
  shape.thickness = std::clamp(std::fabs(sweep) * kk, 0.08f, 0.6f);
  return shape;
}

// Maps a path from the source box (x0, y0, w, h) into the shape. Curves are flattened and long
// lines subdivided first, because mapping only the end points would leave the edges between them
// straight.
GeoPath apply_text_warp(const GeoPath& path, const TextWarpShape& shape, float x0, float y0, float w, float h) {
  GeoPath out;
  const Rect& b = shape.box;
  const auto map = [&](double px, double py) -> P {
    float u = float((px - x0) / w), v = float((py - y0) / h);
    // Dividing by a zero width or height lands here, and the point falls on the left or top edge.
    if (!std::isfinite(u)) u = 0;
    if (!std::isfinite(v)) v = 0;
    if (shape.kind == TextWarpShape::Kind::Profile) {
      // The clamp applies only to the profile lookup; the horizontal position below uses u as it
      // is.
      const auto [top, bottom] = profile_edges(shape.profile, std::clamp(u, -1.0f, 2.0f), shape.amount);
      return {b.x + u * b.width, b.y + (top + v * (bottom - top)) * b.height};
    }
    const double phi = shape.start_angle + u * shape.sweep;
    // The top of the text faces outwards on an upward arc and the centre on a downward one, so v =
    // 0 is at radius 1 in the first case and 1 - thickness in the second.
    const double r = shape.upward ? 1 - v * shape.thickness : 1 - shape.thickness + v * shape.thickness;
    const double cx = b.x + b.width / 2.0, cy = b.y + b.height / 2.0;
    return {cx + std::cos(phi) * r * b.width / 2, cy - std::sin(phi) * r * b.height / 2};
  };
  const auto emit = [&](fonts::PathElement::Kind kind, P q) {
    fonts::PathElement e;
    e.kind = kind;
    e.v = {q.first, q.second};
    out.push_back(e);
  };
  // Pieces of a 96th of the text width, but no shorter than 0.25: for width 192 a line of length
  // 10 becomes 5 pieces.
  const double step = std::max(double(w) / 96, 0.25);
  std::optional<P> cur;
  for (const auto& e : flatten(path, 0.05)) {
    if (e.kind == fonts::PathElement::MoveTo) {
      emit(fonts::PathElement::MoveTo, map(e.v[0], e.v[1]));
      cur = P{e.v[0], e.v[1]};
    } else if (e.kind == fonts::PathElement::LineTo) {
      const P q{e.v[0], e.v[1]};
      // A line with no point before it has nowhere to start from, so it opens a subpath instead.
      if (!cur) {
        emit(fonts::PathElement::MoveTo, map(q.first, q.second));
      } else {
        const double len = std::hypot(q.first - cur->first, q.second - cur->second);
        const int n = std::isfinite(len) ? int(std::clamp(std::ceil(len / step), 1.0, 256.0)) : 1;
        for (int i = 1; i <= n; ++i) {
          const double t = double(i) / n;
          emit(fonts::PathElement::LineTo,
               map(cur->first + t * (q.first - cur->first), cur->second + t * (q.second - cur->second)));
        }
      }
      cur = q;
    } else if (e.kind == fonts::PathElement::ClosePath) {
      fonts::PathElement c;
      c.kind = fonts::PathElement::ClosePath;
      out.push_back(c);
    }
  }
  return out;
}

// Paints the items unrotated into a private list first, then either passes that list on whole or
// replaces its text by warped outlines. Items that are not text reach the output only in the first
// case.
void paint_warped_text(const Document& doc, const std::vector<const LayoutBlock*>& items, const Rect& rect,
                       const TextWarp& warp, const RenderOptions& options, DisplayList& out, float opacity) {
  DisplayList painted;
  for (const auto* item : items) paint_page_item(doc, *item, options, Rotation{}, painted, opacity);
  struct Source {
    GeoPath path;
    TextEffects effects;
    float opacity = 1;
    Rgb color;
  };
  std::vector<Source> sources;
  DisplayList text;
  for (const auto& item : painted) {
    if (const auto* run = item.as<GlyphRun>()) {
      // A run already invisible or without a font gives no outline, but its copy for extraction is
      // kept.
      if (run->opacity > 0 && run->font)
        sources.push_back({glyph_outline_path(*run->font, run->glyphs, run->oblique, run->size), {}, run->opacity,
                           run->color});
      GlyphRun copy = *run;
      copy.opacity = 0;
      text.push_back(std::move(copy));
    } else if (const auto* e = item.as<EffectsText>()) {
      sources.push_back({e->path, e->effects ? *e->effects : TextEffects{}, e->opacity, e->color});
    }
  }
  // All sources share one box, so the runs are bent together as one block and keep their places
  // relative to each other.
  std::optional<std::array<double, 4>> bounds;
  for (const auto& s : sources)
    if (const auto b = path_bounds(s.path)) {
      if (!bounds) bounds = b;
      else
        bounds = std::array<double, 4>{std::min((*bounds)[0], (*b)[0]), std::min((*bounds)[1], (*b)[1]),
                                       std::max((*bounds)[2], (*b)[2]), std::max((*bounds)[3], (*b)[3])};
    }
  TextWarpShape shape;
  float W = 0, H = 0;
  if (bounds) {
    // Insets of 7.2 at each side and 3.6 above and below: a rect of 100 by 50 leaves 85.6 by 42.8.
    const Rect inner{finite_or(rect.x + 7.2f), finite_or(rect.y + 3.6f), finite_or(std::max(rect.width - 14.4f, 1.0f)),
                     finite_or(std::max(rect.height - 7.2f, 1.0f))};
    W = std::max(float((*bounds)[2] - (*bounds)[0]), 0.001f);
    H = float((*bounds)[3] - (*bounds)[1]);
    shape = text_warp_shape(warp, inner, H / W);
  }
  // Past this return bounds is certain to hold a value, since the shape is given a kind only in
  // the block above.
  if (shape.kind == TextWarpShape::Kind::NoWarp) {
    for (auto& item : painted) out.push_back(std::move(item));
    return;
  }
  const float x0 = float((*bounds)[0]), y0 = float((*bounds)[1]);
  for (auto& s : sources) {
    EffectsText e;
    e.path = apply_text_warp(s.path, shape, x0, y0, W, std::max(H, 0.001f));
    e.effects = Boxed<TextEffects>::make(std::move(s.effects));
    e.opacity = s.opacity;
    e.color = s.color;
    out.push_back(std::move(e));
  }
  for (auto& item : text) out.push_back(std::move(item));
}

}  // namespace tavix::word::layout
