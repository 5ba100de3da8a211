// The raster painter: one display item drawn into a band's context, with
// the view colour mappings applied to every document colour and items
// outside the culling rectangle skipped.
#include "common/text/utf8.h"
#include "word/doc/connector.h"
#include "word/doc/shape_effects.h"
#include "word/doc/soft_edge.h"
#include "word/fonts/color.h"
#include "word/fonts/fontdb.h"
#include "word/render/detail/canvas.h"
#include "word/render/detail/metafiles.h"
#include "word/render/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <bit>
#include <mutex>
#include <numbers>
#include <unordered_map>

namespace tavix::word::render {

namespace {

using fonts::PathElement;
using layout::GeoPath;

// Fills the box of a picture that cannot be decoded or played.
constexpr Rgb PLACEHOLDER{0xD0, 0xD0, 0xD0};
// About 0.9, shared by mark glyphs and mark labels.
constexpr float MARK_ALPHA = 229.0f / 255.0f;

void move_to(GeoPath& p, double x, double y) { p.push_back({PathElement::MoveTo, {x, y}}); }
void line_to(GeoPath& p, double x, double y) { p.push_back({PathElement::LineTo, {x, y}}); }
void quad_to(GeoPath& p, double cx, double cy, double x, double y) {
  p.push_back({PathElement::QuadTo, {cx, cy, x, y}});
}
void cubic_to(GeoPath& p, double a, double b, double c, double d, double x, double y) {
  p.push_back({PathElement::CurveTo, {a, b, c, d, x, y}});
}
void close(GeoPath& p) { p.push_back({PathElement::ClosePath, {}}); }

GeoPath rect_path(double x0, double y0, double x1, double y1) {
  GeoPath p;
  move_to(p, x0, y0);
  line_to(p, x1, y0);
  line_to(p, x1, y1);
  line_to(p, x0, y1);
  close(p);
  return p;
}

// Four cubic quarters from the rightmost point through the bottom, left and top, as y points down.
void add_ellipse(GeoPath& p, double x0, double y0, double x1, double y1) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
  // 4/3 x (sqrt(2) - 1), the handle length with which a cubic curve comes closest to a quarter
  // circle of radius 1.
  constexpr double k = 0.5522847498307936;
  move_to(p, cx + rx, cy);
  cubic_to(p, cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
  cubic_to(p, cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
  cubic_to(p, cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
  cubic_to(p, cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
  close(p);
}

GeoPath polygon(std::initializer_list<std::pair<double, double>> pts) {
  GeoPath p;
  bool first = true;
  for (const auto& [x, y] : pts) {
    first ? move_to(p, x, y) : line_to(p, x, y);
    first = false;
  }
  close(p);
  return p;
}

// The mean scale of a transform, as the root of its area factor: scaling by 1 and 4 gives 2, and
// turning or mirroring changes nothing.
double sigma(const Transform& t) { return std::sqrt(std::abs(t.a * t.d - t.b * t.c)); }

// Moves x by s times y. With s = -0.21 a point 100 units above the baseline (y = -100) goes 21 to
// the right, which gives the slant of oblique text.
Transform skew(double s) { return {1, 0, s, 1, 0, 0}; }

// The points of a glyph outline mapped through `g` and appended.
void append_mapped(GeoPath& out, const GeoPath& path, const Transform& g) {
  for (const PathElement& e : path) {
    PathElement m = e;
    // The number of points an element carries, which is 0 for a close; the rest of `v` is left as
    // copied.
    const int n = e.kind == PathElement::MoveTo || e.kind == PathElement::LineTo ? 1
                  : e.kind == PathElement::QuadTo                                  ? 2
                  : e.kind == PathElement::CurveTo                                 ? 3
                                                                                   : 0;
    for (int i = 0; i < n; ++i) std::tie(m.v[2 * i], m.v[2 * i + 1]) = g.apply(e.v[2 * i], e.v[2 * i + 1]);
    out.push_back(m);
  }
}

// Glyph coverage masks, process-wide: one a (face, glyph, pixel scale,
// quarter-pixel phase in x and y). The bands of a page look masks up glyph
// by glyph at the same time, so the cache is split in shards by key, each
// with its own lock and its share of the limits, and a shard is emptied
// whole when full; masks are never changed once made, so painters hold
// them without the lock.
constexpr std::size_t MASK_SHARDS = 16;
// Shared out evenly, this leaves each of the 16 shards 3,125 masks and, with the next limit, 4
// MiB.
constexpr std::size_t MAX_GLYPH_MASKS = 50'000;
constexpr std::uint64_t MAX_GLYPH_MASK_BYTES = 64ull << 20;
// Text of more pixels an em than this is filled as outlines, since its masks would be large and
// seldom reused.
constexpr double MAX_MASK_PPEM = 200;

// Font size and zoom enter the key only through the scale, compared bit by bit, so two runs share
// masks only when their scales are exactly equal.
struct MaskKey {
  std::uint32_t face, glyph;
  std::uint64_t scale_bits;
  std::uint8_t phase_x, phase_y;
  bool operator==(const MaskKey&) const = default;
};
// Must cover the same fields as the key's comparison. The phases run from 0 to 3, so they fit side
// by side in the lowest bits.
struct MaskKeyHash {
  std::size_t operator()(const MaskKey& k) const {
    std::uint64_t h = k.scale_bits * 0x9E3779B97F4A7C15ull;
    h ^= (std::uint64_t(k.face) << 32 | k.glyph) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
    return std::size_t(h ^ (k.phase_x << 3 | k.phase_y));
  }
};
// The mutex guards both the map and the byte count, which have to change together.
struct MaskShard {
  std::mutex mutex;
  std::unordered_map<MaskKey, std::shared_ptr<const GlyphMask>, MaskKeyHash> masks;
  // The sum of the costs counted in glyph_mask, set back to 0 when the map is cleared.
  std::uint64_t bytes = 0;
};
// The shards are made on first use; the language makes that initialisation happen once even when
// several bands arrive together.
MaskShard& mask_shard(const MaskKey& key) {
  static std::array<MaskShard, MASK_SHARDS> shards;
  // The glyph id varies most between neighbouring lookups.
  return shards[(std::size_t(key.glyph) * 31 + key.phase_x * 4 + key.phase_y) % MASK_SHARDS];
}

// Draws the outline, scaled to pixels and shifted by the phase, into an alpha-only cairo surface
// and copies it out. Returns null for a path without points, for bounds that are not finite and
// for masks over 1,024 pixels a side.
std::shared_ptr<const GlyphMask> build_mask(const GeoPath& path, double scale, double ox, double oy) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const PathElement& e : path) {
    const int n = e.kind == PathElement::MoveTo || e.kind == PathElement::LineTo ? 1
                  : e.kind == PathElement::QuadTo                                  ? 2
                  : e.kind == PathElement::CurveTo                                 ? 3
                                                                                   : 0;
    for (int i = 0; i < n; ++i) {
      // Control points count as well. A curve stays within the hull of its points, so the box may
      // be too large but does not cut the curve.
      const double x = e.v[2 * i] * scale + ox, y = e.v[2 * i + 1] * scale + oy;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  // Without any point the bounds keep their starting infinities, and x1 >= x0 fails. Infinite
  // bounds must not reach the integer casts below.
  if (!(x1 >= x0 && y1 >= y0) || !std::isfinite(x0 + y0 + x1 + y1)) return nullptr;
  auto mask = std::make_shared<GlyphMask>();
  // Leaves a spare pixel on each side for soft edges: x from 0.3 to 5.2 gives left = -1 and width
  // = 6 + 1 + 1 = 8, that is columns -1 to 6.
  mask->left = std::int32_t(std::floor(x0)) - 1;
  mask->top = std::int32_t(std::floor(y0)) - 1;
  mask->width = std::uint32_t(std::ceil(x1) - mask->left + 1);
  mask->height = std::uint32_t(std::ceil(y1) - mask->top + 1);
  if (mask->width > 1024 || mask->height > 1024) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, int(mask->width), int(mask->height));
  cairo_t* cr = cairo_create(surface);
  cairo_set_tolerance(cr, 0.1);
  // Subtracting left and top brings the outline into the surface; the painter adds them again
  // through the mask's own position.
  cairo_matrix_t m{scale, 0, 0, scale, ox - mask->left, oy - mask->top};
  cairo_set_matrix(cr, &m);
  cairo_new_path(cr);
  for (const PathElement& e : path) {
    const auto& v = e.v;
    switch (e.kind) {
      case PathElement::MoveTo: cairo_move_to(cr, v[0], v[1]); break;
      case PathElement::LineTo: cairo_line_to(cr, v[0], v[1]); break;
      case PathElement::QuadTo: {
        double cx = 0, cy = 0;
        cairo_get_current_point(cr, &cx, &cy);
        // Cairo has only cubic curves, so both handles go two thirds of the way from an end to the
        // quadratic's control point: from (0,0) over (3,3) to (6,0) they are (2,2) and (4,2).
        cairo_curve_to(cr, cx + 2.0 / 3 * (v[0] - cx), cy + 2.0 / 3 * (v[1] - cy), v[2] + 2.0 / 3 * (v[0] - v[2]),
                       v[3] + 2.0 / 3 * (v[1] - v[3]), v[2], v[3]);
        break;
      }
      case PathElement::CurveTo: cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]); break;
      case PathElement::ClosePath: cairo_close_path(cr); break;
    }
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  // Cairo requires a flush before its pixels are read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  mask->alpha.resize(std::size_t(mask->width) * mask->height);
  // Cairo pads its rows to the stride (a row 10 wide takes 12 bytes), while the mask is packed, so
  // the rows are copied one at a time.
  for (std::uint32_t y = 0; y < mask->height; ++y)
    std::copy_n(data + std::size_t(y) * stride, mask->width, mask->alpha.data() + std::size_t(y) * mask->width);
  cairo_surface_destroy(surface);
  return mask;
}

// Looks the mask up, builds it without the lock when it is absent, then locks again to store it.
// Two bands may build the same mask at once; the later one replaces the earlier, and both are
// equal.
std::shared_ptr<const GlyphMask> glyph_mask(fonts::FontDb& db, const fonts::FontFace& face, std::uint32_t glyph,
                                            double scale, int phase_x, int phase_y) {
  const MaskKey key{face.id, glyph, std::bit_cast<std::uint64_t>(scale), std::uint8_t(phase_x),
                    std::uint8_t(phase_y)};
  MaskShard& cache = mask_shard(key);
  {
    // The inner block releases the lock before the slow part, so other glyphs of this shard are
    // not held up by the drawing.
    std::lock_guard lock(cache.mutex);
    if (const auto it = cache.masks.find(key); it != cache.masks.end()) return it->second;
  }
  const auto path = db.glyph_path(face, glyph);
  std::shared_ptr<const GlyphMask> mask;
  // The phase counts quarter pixels: 3 shifts the outline by 0.75. A glyph without an outline
  // keeps a null mask, which is stored too, so it is not tried again.
  if (path && !path->empty()) mask = build_mask(*path, scale, phase_x / 4.0, phase_y / 4.0);
  // The flat 64 makes null masks count towards the byte limit as well.
  const std::uint64_t cost = 64 + (mask ? mask->alpha.size() : 0);
  std::lock_guard lock(cache.mutex);
  if (cache.masks.size() >= MAX_GLYPH_MASKS / MASK_SHARDS || cache.bytes + cost > MAX_GLYPH_MASK_BYTES / MASK_SHARDS) {
    // Painters that still hold a mask from this shard keep it alive through their shared pointer.
    cache.masks.clear();
    cache.bytes = 0;
  }
  cache.masks[key] = mask;
  cache.bytes += cost;
  return mask;
}

// Expresses a culling rectangle in the coordinates inside a group whose transform is `m`. The
// result is the box around the four mapped corners, so under a rotation it grows and items near
// its corners are painted rather than lost.
CullRect mapped_cull(const Transform& m, const CullRect& cull) {
  const auto inv = m.inverse();
  if (!inv) return {0, 0, -1, -1};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& [px, py] : {std::pair{cull.x0, cull.y0}, {cull.x1, cull.y0}, {cull.x0, cull.y1}, {cull.x1, cull.y1}}) {
    const auto [x, y] = inv->apply(px, py);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  return {x0, y0, x1, y1};
}

// Works on borrowed references and keeps no state of its own between items. In every draw, `t`
// maps the item's coordinates to pixels and `cull` is in the item's coordinates.
struct Painter {
  Canvas& cv;
  const Document& doc;
  const RenderOptions& opt;

  // The mapping also gets the colour behind the text, so one text colour can map differently on
  // different backgrounds.
  Rgb text_color(Rgb c, const std::optional<Rgb>& back) const {
    return map_text_color(opt, c, pack_background(back));
  }

  void paint(const DisplayItem& item, const Transform& t, const CullRect& cull) {
    // The overload is chosen by the item's type, and groups come back here for their children. A
    // new item type without a draw overload does not compile.
    std::visit([&](const auto& v) { draw(v, t, cull); }, item.v);
  }

  // Chooses one of four ways: colour glyphs one by one, filled and stroked outlines for thickened
  // text, cached masks for upright text, and one joined path for the rest.
  void draw(const layout::GlyphRun& run, const Transform& t, const CullRect& cull) {
    // The negated test also skips a NaN opacity.
    if (!(run.opacity > 0) || !run.font) return;
    const fonts::FontFace& face = *run.font;
    cv.set_solid(text_color(run.color, run.background), opacity_alpha(run.opacity));
    const double em = std::max(face.units_per_em, 1.0);
    // Font units to page units: size 12 with 1,000 units an em gives 0.012.
    const double k = run.size / em;
    const double s = run.oblique ? -0.21 : 0.0;
    const double sg = sigma(t);
    double wd = 0;
    // Darkening is for opaque text of up to 72 pixels an em; translucent text would show the
    // stroke where it overlaps the fill.
    if (run.opacity >= 1 && opt.text_darkening) {
      const double ppem = run.size * sg;
      if (ppem > 0 && std::isfinite(ppem) && ppem <= 72) {
        // The mean of two ramps, each capped at 0.3 pixel: at 10 pixels an em it is (0.121 +
        // 0.151) / 2, about 0.136, and from about 25 on it stays at 0.3.
        const double amount = (std::min(ppem * 0.0121, 0.3) + std::min(ppem * 0.015125, 0.3)) * 0.5;
        // Half of a stroke lies outside the outline, hence the factor 2. The stroke is drawn under
        // the glyph's transform, so pixels are divided back into font units: 0.163 pixel at k =
        // 0.012 and scale 1 gives about 27 units.
        if (amount > 0 && k * sg > 0) wd = 2 * amount / (k * sg);
      }
    }
    // Bold made from a regular face adds 3% of the em, 30 units of 1,000, on top of the darkening.
    const double w = wd + (run.embolden == 1 ? em * 0.03 : 0.0);
    auto db = fonts::font_database();
    if (fonts::has_color_glyphs(face)) {
      const Rgb tc = text_color(run.color, run.background);
      const std::array<float, 4> fg{tc.r / 255.0f, tc.g / 255.0f, tc.b / 255.0f, 1.0f};
      if (w > 0) cv.set_stroke({w, wd > 0 ? Join::Round : Join::Miter, Cap::Round, {}});
      for (const layout::PlacedGlyph& g : run.glyphs) {
        // Tests the glyph's origin instead of its ink. Ink runs right and up from there, so
        // origins up to 100 to the left of the rectangle and 200 below it still count.
        if (!(g.x >= cull.x0 - 100 && g.x <= cull.x1 && g.y >= cull.y0 && g.y <= cull.y1 + 200)) continue;
        const Transform gt = t * Transform::translate(g.x, g.y) * Transform::scale(k, k) * skew(s);
        // Looked up at the size in pixels; a glyph without an image falls through to its plain
        // outline.
        if (const auto image = glyph_image(face, g.id, run.size * sg, true)) {
          paint_glyph_image(cv, *image, gt, fg, em, run.opacity);
          // Painting the image may leave another source in the canvas, and the next glyph may be a
          // plain outline that needs the text colour.
          cv.set_solid(tc, opacity_alpha(run.opacity));
          continue;
        }
        const auto path = db->glyph_path(face, g.id);
        if (!path || path->empty()) continue;
        cv.set_transform(gt);
        cv.fill_path(*path);
        if (w > 0) cv.stroke_path(*path);
      }
      return;
    }
    if (w > 0) {
      cv.set_stroke({w, wd > 0 ? Join::Round : Join::Miter, Cap::Round, {}});
      for (const layout::PlacedGlyph& g : run.glyphs) {
        if (!(g.x >= cull.x0 - 100 && g.x <= cull.x1 && g.y >= cull.y0 && g.y <= cull.y1 + 200)) continue;
        const auto path = db->glyph_path(face, g.id);
        if (!path || path->empty()) continue;
        cv.set_transform(t * Transform::translate(g.x, g.y) * Transform::scale(k, k) * skew(s));
        // The fill comes first and the stroke then widens it by half of `w` on each side.
        cv.fill_path(*path);
        cv.stroke_path(*path);
      }
      return;
    }
    // Unturned, unskewed text at a uniform scale is drawn from cached
    // coverage masks placed at quarter-pixel phases.
    if (!run.oblique && t.b == 0 && t.c == 0 && t.a > 0 && t.a == t.d && run.size * t.a <= MAX_MASK_PPEM &&
        std::isfinite(t.e) && std::isfinite(t.f)) {
      const Rgb c = text_color(run.color, run.background);
      const std::uint32_t a = std::uint32_t(opacity_alpha(run.opacity) * 255 + 0.5f);
      // Premultiplied by alpha, with 127 added so that the division rounds to nearest: red 200 at
      // alpha 128 gives (25,600 + 127) / 255 = 100.
      const std::array<std::uint32_t, 4> rgba{(c.r * a + 127) / 255, (c.g * a + 127) / 255, (c.b * a + 127) / 255, a};
      const double scale = k * t.a;
      for (const layout::PlacedGlyph& g : run.glyphs) {
        if (!(g.x >= cull.x0 - 100 && g.x <= cull.x1 && g.y >= cull.y0 && g.y <= cull.y1 + 200)) continue;
        const double px = t.a * g.x + t.e, py = t.d * g.y + t.f;
        // Keeps the casts to integers in range and drops NaN positions.
        if (!(std::abs(px) < 1e9 && std::abs(py) < 1e9)) continue;
        std::int64_t ix = std::int64_t(std::floor(px)), iy = std::int64_t(std::floor(py));
        // Splits the position into a whole pixel and the nearest quarter: 10.3 gives pixel 10,
        // phase 1. 10.9 rounds to phase 4, which the next lines turn into pixel 11, phase 0.
        int phx = int((px - double(ix)) * 4 + 0.5), phy = int((py - double(iy)) * 4 + 0.5);
        if (phx == 4) ++ix, phx = 0;
        if (phy == 4) ++iy, phy = 0;
        // A null mask, such as that of a space, draws nothing.
        if (const auto mask = glyph_mask(*db, face, g.id, scale, phx, phy)) cv.blend_mask(*mask, ix, iy, rgba);
      }
      return;
    }
    // Otherwise the run's glyphs are filled as one device-space path: one
    // rasterisation a run instead of one a glyph.
    GeoPath all;
    for (const layout::PlacedGlyph& g : run.glyphs) {
      if (!(g.x >= cull.x0 - 100 && g.x <= cull.x1 && g.y >= cull.y0 && g.y <= cull.y1 + 200)) continue;
      const auto path = db->glyph_path(face, g.id);
      if (!path || path->empty()) continue;
      // Position, size and slant are all baked into the points here, so the outlines of different
      // glyphs can share one path.
      append_mapped(all, *path, t * Transform::translate(g.x, g.y) * Transform::scale(k, k) * skew(s));
    }
    if (all.empty()) return;
    // The points are already in pixels, so the path is filled under the identity transform.
    cv.set_transform({});
    cv.fill_path(all);
  }

  void draw(const layout::FillRect& r, const Transform& t, const CullRect& cull) {
    if (!cull.visible(r.x, r.y, r.x + r.w, r.y + r.h)) return;
    // Fills marked as lying on the background go through the shading mapping instead of the
    // general one.
    const Rgb c = r.on_background ? map_shading_color(opt, r.color) : map_view_color(opt, r.color);
    cv.set_transform(t);
    cv.set_solid(c, opacity_alpha(std::max(r.opacity, 0.0f)));
    cv.fill_rect(r.x, r.y, r.x + r.w, r.y + r.h);
  }

  void draw(const layout::display::Line& l, const Transform& t, const CullRect&) {
    cv.set_transform(t);
    cv.set_solid(text_color(l.color, l.background), opacity_alpha(l.opacity));
    const double w = l.width;
    GeoPath p;
    switch (l.style) {
      case layout::LineStyle::Dotted:
        // Dash lengths follow the line width: dots of one width with gaps of two, and dashes of
        // four with gaps of two below.
        cv.set_stroke({w, Join::Round, Cap::Butt, {w, 2 * w}});
        break;
      case layout::LineStyle::Dashed:
        cv.set_stroke({w, Join::Round, Cap::Butt, {4 * w, 2 * w}});
        break;
      case layout::LineStyle::Double: {
        // The floor keeps the division for the normal defined when both ends coincide.
        const double len = std::max(std::hypot(double(l.x1 - l.x0), double(l.y1 - l.y0)), 0.001);
        const double nx = -(l.y1 - l.y0) / len, ny = (l.x1 - l.x0) / len;
        const double ox = 0.9 * w * nx, oy = 0.9 * w * ny;
        move_to(p, l.x0 + ox, l.y0 + oy);
        line_to(p, l.x1 + ox, l.y1 + oy);
        move_to(p, l.x0 - ox, l.y0 - oy);
        line_to(p, l.x1 - ox, l.y1 - oy);
        cv.set_stroke({0.6 * w, Join::Round, Cap::Butt, {}});
        cv.stroke_path(p);
        return;
      }
      case layout::LineStyle::Wave: {
        const double len = std::hypot(double(l.x1 - l.x0), double(l.y1 - l.y0));
        if (!(len >= 0.001) || !std::isfinite(len)) return;
        // The floor keeps the wave visible under thin lines: w = 0.5 gives amp 0.8 and half-waves
        // 1.6 long. A quadratic reaches only half of its control point's offset, so the ink swings
        // 0.4 to each side.
        const double amp = std::max(1.2 * w, 0.8), step = 2 * amp;
        const double ux = (l.x1 - l.x0) / len, uy = (l.y1 - l.y0) / len, nx = -uy, ny = ux;
        move_to(p, l.x0, l.y0);
        double pos = 0, sign = -1;
        // Each turn adds one half-wave on alternating sides, and the last is shortened to end
        // exactly at the line's end. The limit bounds the work for extremely long lines.
        while (pos < 20'000) {
          const double next = std::min(pos + step, len);
          if (pos >= next) break;
          const double mid = (pos + next) / 2;
          quad_to(p, l.x0 + mid * ux + sign * amp * nx, l.y0 + mid * uy + sign * amp * ny, l.x0 + next * ux,
                  l.y0 + next * uy);
          if (next >= len) break;
          sign = -sign;
          pos = next;
        }
        cv.set_stroke({0.8 * w, Join::Round, Cap::Round, {}});
        cv.stroke_path(p);
        return;
      }
      default:
        cv.set_stroke({w, Join::Round, Cap::Butt, {}});
        break;
    }
    move_to(p, l.x0, l.y0);
    line_to(p, l.x1, l.y1);
    cv.stroke_path(p);
  }

  // Draws a metafile as vectors, any other picture as pixels, and a grey box when there are no
  // pixels to draw.
  void draw(const layout::display::Image& im, const Transform& t, const CullRect& cull) {
    const double x = im.rect.x, y = im.rect.y, w = im.rect.width, h = im.rect.height;
    if (!cull.visible(x, y, x + w, y + h)) return;
    // Set before the branches, because draw_metafile and the placeholder rely on it too.
    cv.set_transform(t);
    if (const auto it = doc.media.find(im.media); it != doc.media.end() && it->second &&
                                                  metafile::is_metafile(*it->second)) {
      draw_metafile(im, t, cached_metafile(doc.media, im.media));
      return;
    }
    const PixmapPtr pm = cached_picture(doc.media, im.media);
    if (!pm) {
      cv.set_solid(map_view_color(opt, PLACEHOLDER), 1);
      cv.fill_rect(x, y, x + w, y + h);
      return;
    }
    const double iw = std::max<double>(pm->width, 1), ih = std::max<double>(pm->height, 1);
    const auto [l, tp, r, b] = crop_fractions(im.crop);
    // At least 5% of each side counts as visible, so a crop that takes everything cannot divide by
    // zero.
    const double vx = std::max(1 - l - r, 0.05), vy = std::max(1 - tp - b, 0.05);
    // The scale makes the visible part fill the box: 200 pixels cropped by a quarter on both sides
    // into a width of 100 give 100 / (200 x 0.5) = 1. The whole picture is then placed 50 to the
    // left, and the filled rectangle cuts off the rest.
    const double sx = w / (iw * vx), sy = h / (ih * vy);
    // The layer is opened only for opacities below 1, and the same flag must decide on the pop at
    // the end.
    const bool layer = std::isfinite(im.opacity) && std::max(im.opacity, 0.0f) < 1;
    if (layer) cv.push_opacity(opacity_alpha(im.opacity));
    cv.set_image(pm, Transform::translate(x - l * iw * sx, y - tp * ih * sy) * Transform::scale(sx, sy), false);
    cv.fill_rect(x, y, x + w, y + h);
    if (layer) cv.pop_layer();
  }

  // A metafile is drawn as vector paths and images placed in the picture's
  // box (its crop honoured) and clipped to it; one that cannot be played is
  // the grey placeholder.
  void draw_metafile(const layout::display::Image& im, const Transform& t, const PlayedMetafilePtr& played) {
    const double x = im.rect.x, y = im.rect.y, w = im.rect.width, h = im.rect.height;
    if (!played) {
      cv.set_solid(map_view_color(opt, PLACEHOLDER), 1);
      cv.fill_rect(x, y, x + w, y + h);
      return;
    }
    const auto c = crop_fractions(im.crop);
    const auto items = metafile::metafile_to_paths(played->picture, {x, y, x + w, y + h},
                                                   {float(c[0]), float(c[1]), float(c[2]), float(c[3])});
    if (items.empty()) return;
    const bool layer = std::isfinite(im.opacity) && std::max(im.opacity, 0.0f) < 1;
    if (layer) cv.push_opacity(opacity_alpha(im.opacity));
    // Opened inside the opacity layer, so it has to be popped first.
    cv.push_clip(rect_path(x, y, x + w, y + h));
    // Metafile colours are drawn as they are, without the view mapping.
    const auto colour = [&](metafile::Colour v) {
      // Red is in the lowest byte and alpha in the highest: 0x80FF0000 is blue at alpha 128 / 255.
      cv.set_solid(float(v & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float((v >> 16) & 0xFF) / 255.0f,
                   float(v >> 24) / 255.0f);
    };
    // A pen of width 0 draws one device pixel wide.
    const double pixel = (std::hypot(t.a, t.b) + std::hypot(t.c, t.d)) / 2;
    // One device pixel in page units, so 0.5 at scale 2. A degenerate transform falls back to 1.
    const double hairline = pixel > 1e-9 && std::isfinite(pixel) ? 1 / pixel : 1.0;
    for (const auto& item : items) {
      if (const auto* placed = std::get_if<metafile::PlacedImage>(&item)) {
        // Images are found by the index of the command that placed them; one without pixels is
        // skipped and the rest still drawn.
        const PixmapPtr& pm = played->images[placed->command_index];
        if (!pm) continue;
        const double sx = (placed->x1 - placed->x0) / pm->width, sy = (placed->y1 - placed->y0) / pm->height;
        cv.set_image(pm, Transform::translate(placed->x0, placed->y0) * Transform::scale(sx, sy), false);
        cv.fill_rect(placed->x0, placed->y0, placed->x1, placed->y1);
        continue;
      }
      const auto& shape = std::get<metafile::PlacedShape>(item);
      GeoPath p;
      p.reserve(shape.path.size());
      for (const auto& e : shape.path) {
        switch (e.kind) {
          case metafile::ElementKind::MoveTo: move_to(p, e.p[0][0], e.p[0][1]); break;
          case metafile::ElementKind::LineTo: line_to(p, e.p[0][0], e.p[0][1]); break;
          case metafile::ElementKind::CubicTo:
            cubic_to(p, e.p[0][0], e.p[0][1], e.p[1][0], e.p[1][1], e.p[2][0], e.p[2][1]);
            break;
          case metafile::ElementKind::Close: close(p); break;
        }
      }
      if (shape.fill) {
        colour(*shape.fill);
        cv.set_even_odd(shape.even_odd);
        cv.fill_path(p);
        // Set back at once, so that the fill rule does not leak into later fills on this canvas.
        cv.set_even_odd(false);
      }
      if (shape.stroke) {
        colour(shape.stroke->first);
        // Pens thinner than a pixel are raised to one as well, not only those of width 0.
        cv.set_stroke({std::max(shape.stroke->second, hairline), Join::Round, Cap::Round, {}});
        cv.stroke_path(p);
      }
    }
    // Closes the clip; the line after it closes the opacity layer, if one was opened.
    cv.pop_layer();
    if (layer) cv.pop_layer();
  }

  // Draws one layer of a shadow or glow. A filled shape is filled again, grown by `spread`; an
  // outline alone is stroked wider. A negative spread shrinks the layer, and one that shrinks to
  // nothing is skipped.
  void effect_step(const layout::display::Shape& sh, bool fill_flag, double ew, double spread, double dx, double dy) {
    const double x = sh.rect.x, y = sh.rect.y, w = sh.rect.width, h = sh.rect.height;
    if (fill_flag) {
      // Half of the border lies outside the shape, so it counts towards the growth: spread 3 with
      // a border of 2 grows each side by 4.
      const double g = spread + (sh.stroke ? ew / 2 : 0);
      const double x0 = x - g + dx, y0 = y - g + dy, x1 = x + w + g + dx, y1 = y + h + g + dy;
      if (x1 - x0 > 0 && y1 - y0 > 0)
        cv.fill_path(shape_outline(sh.kind, x0, y0, x1, y1, sh.adjust.first, sh.adjust.second));
      return;
    }
    // The spread applies on both sides of the line: spread 3 with a border of 2 strokes 8 wide,
    // while spread -3 gives -4 and draws nothing.
    const double width = 2 * spread + ew;
    if (!(width > 0.05)) return;
    cv.set_stroke({width, Join::Round, Cap::Round, {}});
    cv.stroke_path(shape_outline(sh.kind, x + dx, y + dy, x + w + dx, y + h + dy, sh.adjust.first, sh.adjust.second));
  }

  // Paints from back to front: shadow, glow, then either the soft-edged fill or the plain fill and
  // outline.
  void draw(const layout::display::Shape& sh, const Transform& t, const CullRect&) {
    const double x = sh.rect.x, y = sh.rect.y, w = sh.rect.width, h = sh.rect.height;
    const GeoPath outline = shape_outline(sh.kind, x, y, x + w, y + h, sh.adjust.first, sh.adjust.second);
    cv.set_transform(t);
    const ShapeEffects fx = shadow_params(sh.effects);
    // shape_outline makes kind 7 a single segment without an area, so its effects are built from
    // strokes.
    const bool fill_flag = sh.fill.has_value() && sh.kind != 7;
    if (fx.shadow || fx.glow || fx.soft_edge) {
      if (fill_flag || sh.stroke) {
        const double ew = std::isfinite(sh.stroke_width) ? std::clamp(double(sh.stroke_width), 0.25, 200.0) : 0.75;
        if (fx.shadow) {
          const Point off = fx.shadow->offset();
          const float a = opacity_from_transparency(*fx.shadow);
          // The blur is a stack of translucent layers, from half its width inside the edge to half
          // outside; the colour is set anew for each because the alpha changes.
          for (const ShadowLayer& s : shadow_paint_spec(-fx.shadow->blur / 2, fx.shadow->blur / 2, a)) {
            cv.set_solid(map_view_color(opt, fx.shadow->color), opacity_alpha(s.alpha));
            effect_step(sh, fill_flag, ew, s.offset, off.x, off.y);
          }
        }
        if (fx.glow) {
          const float a = opacity_from_transparency_second(*fx.glow);
          // Unlike the shadow, the glow starts at the edge itself, grows outwards only and is not
          // shifted.
          for (const ShadowLayer& s : shadow_paint_spec(0, fx.glow->size, a)) {
            cv.set_solid(map_view_color(opt, fx.glow->color), opacity_alpha(s.alpha));
            effect_step(sh, fill_flag, ew, s.offset, 0, 0);
          }
        }
      }
      if (fx.soft_edge && fill_flag) {
        // At most half the shorter side, so the innermost layer does not shrink past the middle: a
        // 40 x 20 shape with an edge of 15 uses 10.
        const double r = std::min(std::min(w, h) * 0.5, double(*fx.soft_edge));
        for (const ShadowLayer& s : shadow_paint_spec(float(-std::max(r, 0.0)), 0, 1.0f)) {
          // The offsets run from -r to 0, so subtracting them moves the sides inwards.
          const double x0 = x - s.offset, y0 = y - s.offset, x1 = x + w + s.offset, y1 = y + h + s.offset;
          if (!(x1 - x0 > 0 && y1 - y0 > 0)) continue;
          cv.set_solid(map_view_color(opt, *sh.fill), opacity_alpha(s.alpha));
          cv.fill_path(shape_outline(sh.kind, x0, y0, x1, y1, sh.adjust.first, sh.adjust.second));
        }
        return;  // soft edges replace the plain fill and outline
      }
    }
    if (sh.fill) {
      cv.set_solid(map_view_color(opt, *sh.fill), opacity_alpha(sh.fill_alpha));
      cv.fill_path(outline);
    }
    if (sh.stroke) {
      cv.set_solid(map_view_color(opt, *sh.stroke), 1);
      // NaN is caught first, because clamp would let it through; an infinite width becomes 200.
      const double sw = std::isnan(sh.stroke_width) ? 0.25 : std::clamp(double(sh.stroke_width), 0.25, 200.0);
      cv.set_stroke({sw, Join::Round, Cap::Round, {sh.dash.begin(), sh.dash.end()}});
      cv.stroke_path(outline);
    }
  }

  void draw(const layout::Polyline& pl, const Transform& t, const CullRect& cull) {
    GeoPath p;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& [px, py] : pl.points) {
      // Points that are not finite or lie a million units out are dropped, and the neighbours that
      // remain are joined directly.
      if (!(std::isfinite(px) && std::isfinite(py) && std::abs(px) < 1e6 && std::abs(py) < 1e6)) continue;
      p.empty() ? move_to(p, px, py) : line_to(p, px, py);
      x0 = std::min<double>(x0, px), y0 = std::min<double>(y0, py);
      x1 = std::max<double>(x1, px), y1 = std::max<double>(y1, py);
    }
    if (p.empty()) return;
    // A segment of zero length with round caps paints a disc.
    if (p.size() == 1) line_to(p, p[0].v[0], p[0].v[1]);  // a round dot
    const double w = pl.width;
    // The bounds follow the points alone, so they are widened by the line width before the culling
    // test.
    if (!cull.visible(x0 - w, y0 - w, x1 + w, y1 + w)) return;
    cv.set_transform(t);
    cv.set_solid(map_view_color(opt, pl.color), opacity_alpha(pl.opacity));
    cv.set_stroke({std::isfinite(w) ? std::clamp(w, 0.25, 200.0) : 1.0, Join::Round, Cap::Round, {}});
    cv.stroke_path(p);
  }

  void draw(const layout::PathItem& pi, const Transform& t, const CullRect&) {
    const GeoPath p = layout::stored_path_to_bezier(pi.elements);
    if (p.empty()) return;
    cv.set_transform(t);
    if (pi.fill) {
      cv.set_solid(map_view_color(opt, *pi.fill), opacity_alpha(pi.fill_alpha));
      cv.fill_path(p);
    }
    if (pi.stroke) {
      cv.set_solid(map_view_color(opt, *pi.stroke), 1);
      // A width that is zero, negative or not finite becomes 0.75 here, not the 0.25 of a thin
      // valid one.
      const double sw = pi.stroke_width > 0 && std::isfinite(pi.stroke_width)
                            ? std::clamp(double(pi.stroke_width), 0.25, 200.0)
                            : 0.75;
      cv.set_stroke({sw, Join::Round, Cap::Round, {pi.dash.begin(), pi.dash.end()}});
      cv.stroke_path(p);
    }
  }

  void draw(const layout::TaggedGroup& g, const Transform& t, const CullRect& cull) {
    for (const DisplayItem& child : g.items) paint(child, t, cull);
  }

  // Paints children that live in their own coordinates: `m` takes these to the parent's, so the
  // transform is extended by it and the culling rectangle taken back through it.
  void nested(const DisplayList& items, const Transform& t, const Transform& m, const CullRect& cull) {
    const CullRect inner = mapped_cull(m, cull);
    for (const DisplayItem& child : items) paint(child, t * m, inner);
  }

  void draw(const layout::TurnedGroup& g, const Transform& t, const CullRect& cull) {
    const double x = g.origin.first, y = g.origin.second;
    // Turn 1 runs the group's x axis down the page and turn 2 up it: with the origin at (100, 50),
    // the child point (10, 0) lands on (100, 60) or (100, 40). Other values only move the group.
    const Transform m = g.turn == 1 ? Transform{0, 1, -1, 0, x, y}
                        : g.turn == 2 ? Transform{0, -1, 1, 0, x, y}
                                      : Transform{1, 0, 0, 1, x, y};
    nested(g.items, t, m, cull);
  }

  void draw(const layout::RotatedGroup& g, const Transform& t, const CullRect& cull) {
    // The rotation is about the group's centre; its matrix is copied field by field into the
    // painter's own type.
    const Affine a = g.rotation.to_affine(g.center.first, g.center.second);
    nested(g.items, t, Transform{a.a, a.b, a.c, a.d, a.e, a.f}, cull);
  }

  void draw(const layout::ClipGroup& g, const Transform& t, const CullRect& cull) {
    const double x0 = g.rect.x, y0 = g.rect.y, x1 = g.rect.x + g.rect.width, y1 = g.rect.y + g.rect.height;
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return;
    if (!cull.visible(x0, y0, x1, y1)) return;
    cv.set_transform(t);
    cv.push_clip(rect_path(x0, y0, x1, y1));
    // Children outside the clip would leave no ink, so they are culled against the overlap of both
    // rectangles.
    const CullRect inner{std::max(cull.x0, x0), std::max(cull.y0, y0), std::min(cull.x1, x1), std::min(cull.y1, y1)};
    for (const DisplayItem& child : g.items) paint(child, t, inner);
    // Matches the push above; a return between the two would leave the clip on the canvas for
    // later items.
    cv.pop_layer();
  }

  void draw(const layout::EffectsText& e, const Transform& t, const CullRect& cull) {
    if (!e.effects) return;
    const auto b = layout::path_bounds(e.path);
    // Effects may reach past the letters, so the bounds are widened by 200 on each side before the
    // test.
    if (!b || !cull.visible((*b)[0] - 200, (*b)[1] - 200, (*b)[2] + 200, (*b)[3] + 200)) return;
    cv.set_transform(t);
    const std::uint32_t back = pack_background(e.background);
    for (const layout::PaintLayer& layer : layout::effect_paint_layers(e.path, *e.effects, e.color, e.opacity)) {
      if (const auto* solid = std::get_if<layout::SolidPaint>(&layer.paint)) {
        // A layer in the text's own colour is mapped like text against its background; the
        // effects' colours get the general view mapping.
        const Rgb c = layer.own ? map_text_color(opt, solid->color, back) : map_view_color(opt, solid->color);
        cv.set_solid(c, opacity_alpha(solid->alpha));
      } else if (const auto* grad = std::get_if<layout::LinearGradientPaint>(&layer.paint)) {
        cv.set_linear_gradient(grad->start.first, grad->start.second, grad->end.first, grad->end.second,
                               paint_stops_to_color_stops(grad->stops, layer.own != 0, back, opt));
      }
      // Kind 1 is stroked with the layer's own width, and every other kind is filled.
      if (layer.kind == 1) {
        const double w = std::isfinite(layer.stroke_width) ? std::clamp(double(layer.stroke_width), 0.1, 400.0) : 0.1;
        cv.set_stroke({w, Join::Round, Cap::Round, {}});
        cv.stroke_path(layer.path);
      } else {
        cv.fill_path(layer.path);
      }
    }
  }

  // The mark face, or a fallback face that has the character.
  static std::pair<const fonts::FontFace*, std::uint32_t> mark_glyph(char32_t ch) {
    const fonts::FontFace* face = fonts::resolve_font("Source Sans 3", false, false).face;
    if (!face) return {nullptr, 0};
    std::uint32_t id = face->glyph_id(ch);
    // Glyph 0 stands for a missing character. When no fallback face has the character either, the
    // first face is returned with id 0.
    if (id == 0) {
      if (const auto fb = fonts::font_database()->fallback_face_for_char(ch, 0)) {
        // The lookup result ends with this block, so the pointer returned refers to the pinned
        // face.
        face = &fonts::FontDb::pin_face(*fb);
        id = face->glyph_id(ch);
      }
    }
    return {face, id};
  }

  // Fills in whatever colour the caller has set, with the baseline starting at (x, y) in the
  // item's coordinates.
  void fill_glyph(const fonts::FontFace& face, std::uint32_t id, const Transform& t, double x, double y,
                  double size) {
    const auto path = fonts::font_database()->glyph_path(face, id);
    if (!path || path->empty()) return;
    const double k = size / std::max(face.units_per_em, 1.0);
    cv.set_transform(t * Transform::translate(x, y) * Transform::scale(k, k));
    cv.fill_path(*path);
  }

  void draw(const layout::MarkGlyph& m, const Transform& t, const CullRect&) {
    const auto [face, id] = mark_glyph(m.ch);
    if (!face) return;
    // A mark without a colour of its own takes the accent colour.
    cv.set_solid(map_view_color(opt, m.color ? *m.color : opt.accent_color), MARK_ALPHA);
    fill_glyph(*face, id, t, m.x, m.y, m.size);
  }

  void draw(const layout::MarkLabel& m, const Transform& t, const CullRect&) {
    cv.set_solid(map_view_color(opt, opt.accent_color), MARK_ALPHA);
    // The label is set character by character from here, without kerning or shaping.
    double pen = m.x;
    for (std::size_t i = 0; i < m.text.size();) {
      // A bad byte stands for itself.
      const utf8::Decoded d = utf8::decode(m.text, i);
      const char32_t ch = d.code;
      i += d.length;
      const auto [face, id] = mark_glyph(ch);
      if (!face) continue;
      fill_glyph(*face, id, t, pen, m.y, m.size);
      // Uses the advance and em of the face that supplied the glyph, as fallback faces can differ:
      // 500 of 1,000 units at size 8 moves the pen by 4.
      pen += face->glyph_advance(id) * m.size / std::max(face->units_per_em, 1.0);
    }
  }
};

}  // namespace

// The right-hand transform applies first: translate(10, 0) * scale(2, 2) takes x = 3 to 16. Code
// that builds glyph and group transforms depends on this order.
Transform Transform::operator*(const Transform& o) const {
  return {a * o.a + c * o.b,     b * o.a + d * o.b,     a * o.c + c * o.d,
          b * o.c + d * o.d,     a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

std::pair<double, double> Transform::apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }

std::optional<Transform> Transform::inverse() const {
  const double det = a * d - b * c;
  // A transform that flattens the plane, such as a scale of 0, cannot be undone; callers get an
  // empty result and must check for it.
  if (!std::isfinite(det) || std::abs(det) < 1e-300) return std::nullopt;
  const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // The offset is taken back through the inverted linear part: for scale 2 and offset 10 it is -5,
  // so 16 returns to 8 - 5 = 3.
  return Transform{ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
}

bool CullRect::visible(double rx0, double ry0, double rx1, double ry1) const {
  // Rectangles that only touch count as visible, so items of zero width or height are not lost.
  return rx1 >= x0 && ry1 >= y0 && rx0 <= x1 && ry0 <= y1;  // false on any NaN
}

void paint_display_item(Canvas& canvas, const Document& doc, const DisplayItem& item, const Transform& t,
                        const CullRect& cull, const RenderOptions& options) {
  Painter{canvas, doc, options}.paint(item, t, cull);
}

// Builds the outline of a shape kind between two corners, and unknown kinds give a rectangle. The
// adjustment is used by kind 1 alone.
GeoPath shape_outline(std::uint8_t kind, double x0, double y0, double x1, double y1, std::int32_t adjust_mode,
                      std::uint32_t adjust_value) {
  const double w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  GeoPath p;
  switch (kind) {
    case 1: {
      // The corners may come in reverse order, so they are sorted before the radius is subtracted
      // from them.
      const double nx0 = std::min(x0, x1), nx1 = std::max(x0, x1), ny0 = std::min(y0, y1), ny1 = std::max(y0, y1);
      const std::optional<float> corner = adjust_mode == 1 ? std::optional<float>(float(adjust_value)) : std::nullopt;
      // Held to half the shorter side so that opposite corners do not overlap: at most 10 for a 40
      // x 20 box.
      const double r = std::min<double>(rounded_corner_radius(corner, float(std::abs(w)), float(std::abs(h))),
                                        std::min(nx1 - nx0, ny1 - ny0) / 2);
      constexpr double k = 0.5522847498307936;
      move_to(p, nx0 + r, ny0);
      line_to(p, nx1 - r, ny0);
      cubic_to(p, nx1 - r + k * r, ny0, nx1, ny0 + r - k * r, nx1, ny0 + r);
      line_to(p, nx1, ny1 - r);
      cubic_to(p, nx1, ny1 - r + k * r, nx1 - r + k * r, ny1, nx1 - r, ny1);
      line_to(p, nx0 + r, ny1);
      cubic_to(p, nx0 + r - k * r, ny1, nx0, ny1 - r + k * r, nx0, ny1 - r);
      line_to(p, nx0, ny0 + r);
      cubic_to(p, nx0, ny0 + r - k * r, nx0 + r - k * r, ny0, nx0 + r, ny0);
      close(p);
      return p;
    }
    case 2:
      add_ellipse(p, x0, y0, x1, y1);
      return p;
    case 3:
      add_ellipse(p, x0, y0, x1, y1);
      // The two lines of the cross are open sub-paths without an area, so they show only when the
      // outline is stroked.
      move_to(p, x0, cy);
      line_to(p, x1, cy);
      move_to(p, cx, y0);
      line_to(p, cx, y1);
      return p;
    case 4: return polygon({{cx, y0}, {x1, y1}, {x0, y1}});
    case 5: return polygon({{x0, y0}, {x1, y1}, {x0, y1}});
    case 6: return polygon({{cx, y0}, {x1, cy}, {cx, y1}, {x0, cy}});
    case 7:
    case 13:
    case 14:
    case 15:
      // The corners are not sorted here: a box given from bottom left to top right yields a rising
      // line.
      move_to(p, x0, y0);
      line_to(p, x1, y1);
      return p;
    case 8: {
      // The shaft reaches 0.2 of the height to each side of the middle, and the head is half the
      // height long: in 100 x 40 the shaft runs from y = 12 to 28 and the head starts at x = 80.
      const double a = 0.2 * h, xh = x1 - 0.5 * h;
      return polygon({{x0, cy - a}, {xh, cy - a}, {xh, y0}, {x1, cy}, {xh, y1}, {xh, cy + a}, {x0, cy + a}});
    }
    case 9: {
      for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting at the top. Even ones lie on the ellipse that
        // fills the box and odd ones at 0.4 of that, which gives a star with five tips.
        const double ang = (-90.0 + 36.0 * i) * std::numbers::pi / 180;
        const double f = i % 2 == 0 ? 1.0 : 0.4;
        const double px = cx + f * std::cos(ang) * w / 2, py = cy + f * std::sin(ang) * h / 2;
        i == 0 ? move_to(p, px, py) : line_to(p, px, py);
      }
      close(p);
      return p;
    }
    case 10: {
      // The height of the notch, 30% down, where the path starts and ends. It runs over the left
      // lobe to the tip at the bottom and back over the right one.
      const double t = y0 + 0.3 * h;
      move_to(p, cx, t);
      cubic_to(p, cx, y0, x0, y0, x0, t);
      cubic_to(p, x0, y0 + 0.6 * h, cx - 0.1 * w, y0 + 0.75 * h, cx, y1);
      cubic_to(p, cx + 0.1 * w, y0 + 0.75 * h, x1, y0 + 0.6 * h, x1, t);
      cubic_to(p, x1, y0, cx, y0, cx, t);
      close(p);
      return p;
    }
    default: return rect_path(x0, y0, x1, y1);
  }
}

}  // namespace tavix::word::render
