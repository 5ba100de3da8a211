/*
 * Draws paths, images, gradients and glyph masks into one horizontal band of a page, held in
 * pixels the caller supplies. Shapes go through cairo, while glyph masks outside any layer are
 * blended straight into the same pixels; dirty_ records that switch so that cairo is flushed
 * before direct writes and told of them before it draws again. Clips, opacity groups and blend
 * groups form one stack, kept in three parallel vectors and undone by pop_layer in reverse order.
 * Call finish before reading the pixels, since it closes open layers and flushes cairo.
 */
#include "word/render/detail/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavix::word::render {

Canvas::Canvas(std::uint32_t* data, std::uint32_t width, std::uint32_t height, std::uint32_t origin_y)
    : data_(data), width_(width), height_(height), origin_y_(origin_y) {
  // Cairo draws into the caller's memory without copying it, so data must outlive the canvas. Rows
  // are tightly packed at four bytes a pixel.
  surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32,
                                                 int(width), int(height), int(width * 4));
  cr_ = cairo_create(surface_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_set_tolerance(cr_, 0.1);
  set_transform({});
  // Gives paint_ a pattern from the start, so apply_paint has one to set even before a caller
  // picks a colour.
  set_solid(0, 0, 0, 1);
}

Canvas::~Canvas() {
  if (paint_) cairo_pattern_destroy(paint_);
  if (image_) cairo_surface_destroy(image_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// Cairo may hold its own view of the surface; marking it dirty makes it take in pixels that
// blend_mask wrote directly. Each cairo drawing step must call this first.
void Canvas::sync() {
  if (dirty_) {
    cairo_surface_mark_dirty(surface_);
    dirty_ = false;
  }
}

void Canvas::set_transform(const Transform& t) {
  // Kept as given, without the band shift, so that pop_layer can pass it in again and have the
  // shift applied once.
  transform_ = t;
  // Moves page rows to band rows: with origin_y_ at 512, a vertical offset of 600 becomes 88.
  cairo_matrix_t m{t.a, t.b, t.c, t.d, t.e, t.f - double(origin_y_)};
  // A degenerate transform would put cairo into an error state for good.
  if (!(std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) && std::isfinite(t.e) &&
        std::isfinite(t.f)) ||
      std::abs(t.a * t.d - t.b * t.c) < 1e-12)
    m = cairo_matrix_t{0, 0, 0, 0, 0, 0};
  if (m.xx == 0 && m.yx == 0 && m.xy == 0 && m.yy == 0) {
    // Still invertible, as cairo requires, but it squeezes everything to a point near (-1000000,
    // -1000000), far outside the band.
    cairo_matrix_t shrink{1e-9, 0, 0, 1e-9, -1e6, -1e6};  // draws nothing visible
    cairo_set_matrix(cr_, &shrink);
    return;
  }
  cairo_set_matrix(cr_, &m);
}

void Canvas::set_solid(float r, float g, float b, float a) {
  if (paint_) cairo_pattern_destroy(paint_);
  paint_ = cairo_pattern_create_rgba(r, g, b, a);
  apply_paint();
}

void Canvas::set_image(const PixmapPtr& pixmap, const Transform& paint, bool repeat) {
  // Without a pixmap the previous paint stays in force.
  if (!pixmap) return;
  if (image_) cairo_surface_destroy(image_);
  // Cairo does not copy the pixels, so this shared pointer keeps them alive as long as the surface
  // may be read.
  image_owner_ = pixmap;
  // cairo only reads a source surface; the pixels stay the shared pixmap's.
  image_ = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixmap->pixels.data())), CAIRO_FORMAT_ARGB32,
      pixmap->width, pixmap->height, pixmap->width * 4);
  if (paint_) cairo_pattern_destroy(paint_);
  paint_ = cairo_pattern_create_for_surface(image_);
  cairo_pattern_set_filter(paint_, CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(paint_, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  // Cairo's pattern matrix leads from drawing space to image space, the opposite of paint, hence
  // the inverse. With an image scaled by 2, point 10 reads pixel 5. If paint has no inverse, the
  // pattern keeps its identity matrix.
  if (const auto inv = paint.inverse()) {
    cairo_matrix_t m{inv->a, inv->b, inv->c, inv->d, inv->e, inv->f};
    cairo_pattern_set_matrix(paint_, &m);
  }
  apply_paint();
}

namespace {
// Extend 1 repeats the gradient and 2 mirrors it; any other value continues the end colours.
void add_stops(cairo_pattern_t* p, const std::vector<ColorStop>& stops, std::uint8_t extend) {
  for (const ColorStop& s : stops)
    cairo_pattern_add_color_stop_rgba(p, s.offset, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
  cairo_pattern_set_extend(p, extend == 1 ? CAIRO_EXTEND_REPEAT : extend == 2 ? CAIRO_EXTEND_REFLECT : CAIRO_EXTEND_PAD);
}
}  // namespace

void Canvas::set_linear_gradient(double x0, double y0, double x1, double y1, const std::vector<ColorStop>& stops,
                                 std::uint8_t extend) {
  if (paint_) cairo_pattern_destroy(paint_);
  paint_ = cairo_pattern_create_linear(x0, y0, x1, y1);
  add_stops(paint_, stops, extend);
  apply_paint();
}

void Canvas::set_radial_gradient(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                                 const std::vector<ColorStop>& stops, std::uint8_t extend) {
  if (paint_) cairo_pattern_destroy(paint_);
  paint_ = cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1);
  add_stops(paint_, stops, extend);
  apply_paint();
}

// Cairo ties the pattern to the transform in force at this call. For images and gradients the
// transform must therefore be set before the paint; a later set_transform does not move them.
void Canvas::apply_paint() { cairo_set_source(cr_, paint_); }

void Canvas::set_even_odd(bool even_odd) {
  cairo_set_fill_rule(cr_, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void Canvas::set_stroke(const Stroke& s) {
  // A NaN, infinite, zero or negative width becomes 0, with which cairo strokes nothing.
  cairo_set_line_width(cr_, std::isfinite(s.width) && s.width > 0 ? s.width : 0);
  // At a limit of 4, corners sharper than about 29 degrees are drawn as bevels instead of long
  // spikes.
  cairo_set_miter_limit(cr_, 4.0);
  cairo_set_line_join(cr_, s.join == Join::Round   ? CAIRO_LINE_JOIN_ROUND
                           : s.join == Join::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                   : CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(cr_, s.cap == Cap::Round    ? CAIRO_LINE_CAP_ROUND
                          : s.cap == Cap::Square ? CAIRO_LINE_CAP_SQUARE
                                                 : CAIRO_LINE_CAP_BUTT);
  // cairo refuses negative or all-zero patterns; such a pattern draws solid.
  bool usable = !s.dash.empty();
  double sum = 0;
  for (double d : s.dash) {
    if (!(std::isfinite(d) && d >= 0)) usable = false;
    else sum += d;
  }
  // The dash is set in both branches because cairo would otherwise go on using the one from an
  // earlier stroke.
  if (usable && sum > 0) cairo_set_dash(cr_, s.dash.data(), int(s.dash.size()), 0);
  else cairo_set_dash(cr_, nullptr, 0, 0);
}

// Replaces cairo's current path with this one. cx and cy follow the last end point, which a
// quadratic segment needs as its start. A segment with no open subpath first opens one there, at
// (0, 0) if nothing came before.
void Canvas::add_path(const layout::GeoPath& path) {
  cairo_new_path(cr_);
  double cx = 0, cy = 0;
  bool open = false;
  for (const fonts::PathElement& e : path) {
    const auto& v = e.v;
    // A non-finite or huge coordinate would put cairo into an error state
    // that stops all drawing of the band: such an element is left out.
    bool usable = true;
    for (double c : v) usable = usable && std::isfinite(c) && std::abs(c) < 1e15;
    if (!usable) continue;
    switch (e.kind) {
      case fonts::PathElement::MoveTo:
        cairo_move_to(cr_, v[0], v[1]);
        cx = v[0], cy = v[1], open = true;
        break;
      case fonts::PathElement::LineTo:
        if (!open) cairo_move_to(cr_, cx, cy), open = true;
        cairo_line_to(cr_, v[0], v[1]);
        cx = v[0], cy = v[1];
        break;
      case fonts::PathElement::QuadTo:
        if (!open) cairo_move_to(cr_, cx, cy), open = true;
        // Cairo has only cubic curves, so each control point is placed two thirds of the way from
        // an end point to the quadratic one. From (0, 0) through (3, 3) to (6, 0) this gives (2,
        // 2) and (4, 2).
        cairo_curve_to(cr_, cx + 2.0 / 3 * (v[0] - cx), cy + 2.0 / 3 * (v[1] - cy), v[2] + 2.0 / 3 * (v[0] - v[2]),
                       v[3] + 2.0 / 3 * (v[1] - v[3]), v[2], v[3]);
        cx = v[2], cy = v[3];
        break;
      case fonts::PathElement::CurveTo:
        if (!open) cairo_move_to(cr_, cx, cy), open = true;
        cairo_curve_to(cr_, v[0], v[1], v[2], v[3], v[4], v[5]);
        cx = v[4], cy = v[5];
        break;
      case fonts::PathElement::ClosePath:
        if (open) cairo_close_path(cr_);
        open = false;
        break;
    }
  }
}

void Canvas::fill_path(const layout::GeoPath& path) {
  sync();
  add_path(path);
  cairo_fill(cr_);
}

void Canvas::stroke_path(const layout::GeoPath& path) {
  sync();
  add_path(path);
  cairo_stroke(cr_);
}

void Canvas::fill_rect(double x0, double y0, double x1, double y1) {
  sync();
  cairo_new_path(cr_);
  cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(cr_);
}

// The clip narrows the one already in force and follows the current fill rule. The save before it
// is what lets pop_layer remove it again.
void Canvas::push_clip(const layout::GeoPath& path) {
  sync();
  cairo_save(cr_);
  add_path(path);
  cairo_clip(cr_);
  layers_.push_back(Layer::Clip);
  // Placeholders: each push adds to all three vectors so that their last entries always describe
  // the same layer.
  alphas_.push_back(1);
  operators_.push_back(CAIRO_OPERATOR_OVER);
}

// Drawing goes to a temporary surface until the pop, which paints it once with alpha. Overlapping
// shapes inside the layer thus fade as one picture instead of showing through each other.
void Canvas::push_opacity(float alpha) {
  sync();
  cairo_push_group(cr_);
  layers_.push_back(Layer::Opacity);
  alphas_.push_back(alpha);
  operators_.push_back(CAIRO_OPERATOR_OVER);
}

void Canvas::push_blend(std::uint8_t mode) {
  sync();
  // Indexed directly by mode, so the order is part of the interface: 0 clears, 3 is plain source
  // over, 27 is luminosity. A mode of 28 or more falls back to source over.
  static constexpr cairo_operator_t ops[28] = {
      CAIRO_OPERATOR_CLEAR,       CAIRO_OPERATOR_SOURCE,      CAIRO_OPERATOR_DEST,        CAIRO_OPERATOR_OVER,
      CAIRO_OPERATOR_DEST_OVER,   CAIRO_OPERATOR_IN,          CAIRO_OPERATOR_DEST_IN,     CAIRO_OPERATOR_OUT,
      CAIRO_OPERATOR_DEST_OUT,    CAIRO_OPERATOR_ATOP,        CAIRO_OPERATOR_DEST_ATOP,   CAIRO_OPERATOR_XOR,
      CAIRO_OPERATOR_ADD,         CAIRO_OPERATOR_SCREEN,      CAIRO_OPERATOR_OVERLAY,     CAIRO_OPERATOR_DARKEN,
      CAIRO_OPERATOR_LIGHTEN,     CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,  CAIRO_OPERATOR_HARD_LIGHT,
      CAIRO_OPERATOR_SOFT_LIGHT,  CAIRO_OPERATOR_DIFFERENCE,  CAIRO_OPERATOR_EXCLUSION,   CAIRO_OPERATOR_MULTIPLY,
      CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR, CAIRO_OPERATOR_HSL_LUMINOSITY};
  cairo_push_group(cr_);
  layers_.push_back(Layer::Blend);
  alphas_.push_back(1);
  operators_.push_back(mode < 28 ? ops[mode] : CAIRO_OPERATOR_OVER);
}

void Canvas::pop_layer() {
  sync();
  // A pop without a matching push does nothing, which spares cairo an unbalanced restore.
  if (layers_.empty()) return;
  const Layer kind = layers_.back();
  const float alpha = alphas_.back();
  const cairo_operator_t op = operators_.back();
  layers_.pop_back();
  alphas_.pop_back();
  operators_.pop_back();
  if (kind == Layer::Opacity) {
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
  } else if (kind == Layer::Blend) {
    cairo_pop_group_to_source(cr_);
    // The blend operator applies only to painting the finished group onto what lies below, and is
    // then put back so that later shapes use source over.
    cairo_set_operator(cr_, op);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  } else {
    cairo_restore(cr_);
  }
  // Both restore the state saved at the push: paint, transform and stroke
  // are set again by whoever draws next; the paint is put back here.
  set_transform(transform_);
  apply_paint();
}

void Canvas::blend_mask(const GlyphMask& mask, std::int64_t x, std::int64_t y,
                        const std::array<std::uint32_t, 4>& rgba) {
  // Positions are in page pixels and ignore the current transform; only the band's origin is
  // subtracted, so y0 may be negative for a glyph that starts above the band.
  const std::int64_t x0 = x + mask.left, y0 = y + mask.top - std::int64_t(origin_y_);
  // On this path the colour comes from the current paint and rgba is not used, so the paint must
  // already hold the glyph's colour.
  if (!layers_.empty()) {
    sync();
    // Inside a clip or an opacity layer cairo composites, so the layer holds.
    // cairo takes A8 rows only at its own stride (a multiple of four), so a
    // mask of another width is copied row by row into rows of that stride.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, int(mask.width));
    std::vector<unsigned char> rows;
    unsigned char* alpha = const_cast<unsigned char*>(mask.alpha.data());
    // A mask 5 wide needs rows of 8 bytes and is copied; one 8 wide is handed over as it is.
    if (stride != int(mask.width)) {
      rows.assign(std::size_t(stride) * mask.height, 0);
      for (std::uint32_t r = 0; r < mask.height; ++r)
        std::copy_n(mask.alpha.data() + std::size_t(r) * mask.width, mask.width, rows.data() + std::size_t(r) * stride);
      alpha = rows.data();
    }
    cairo_surface_t* m = cairo_image_surface_create_for_data(alpha, CAIRO_FORMAT_A8, int(mask.width),
                                                             int(mask.height), stride);
    cairo_save(cr_);
    // Without the identity matrix the current transform would scale or move the mask, which is
    // already in device pixels.
    cairo_identity_matrix(cr_);
    cairo_mask_surface(cr_, m, double(x0), double(y0));
    cairo_restore(cr_);
    cairo_surface_destroy(m);
    apply_paint();
    return;
  }
  // Cairo's pending drawing must reach memory before it is read and changed here. A run of glyphs
  // needs this only once, until sync clears the flag.
  if (!dirty_) {
    cairo_surface_flush(surface_);
    dirty_ = true;
  }
  // Cuts the mask to the band. A mask of height 10 at y0 = -3 draws band rows 0 to 6, and its
  // coverage is read from row 3 on.
  const std::int64_t cx0 = std::max<std::int64_t>(x0, 0), cy0 = std::max<std::int64_t>(y0, 0);
  const std::int64_t cx1 = std::min<std::int64_t>(x0 + mask.width, width_);
  const std::int64_t cy1 = std::min<std::int64_t>(y0 + mask.height, height_);
  // The pixels are premultiplied and the colour is scaled only by coverage below, so rgba must
  // come in already multiplied by its alpha. Otherwise a channel sum could pass 255 and spill into
  // its neighbour.
  const std::uint32_t sa = rgba[3], sr = rgba[0], sg = rgba[1], sb = rgba[2];
  for (std::int64_t py = cy0; py < cy1; ++py) {
    const std::uint8_t* cov = mask.alpha.data() + (py - y0) * mask.width + (cx0 - x0);
    std::uint32_t* dst = data_ + py * width_ + cx0;
    for (std::int64_t px = cx0; px < cx1; ++px, ++cov, ++dst) {
      const std::uint32_t c = *cov;
      if (c == 0) continue;
      if (c == 255 && sa == 255) {  // covered by an opaque colour: the colour itself
        *dst = 0xFF000000u | sr << 16 | sg << 8 | sb;
        continue;
      }
      // Source over with the source scaled by the coverage, in 8-bit steps.
      const std::uint32_t a = (sa * c + 127) / 255, r = (sr * c + 127) / 255, g = (sg * c + 127) / 255,
                          b = (sb * c + 127) / 255;
      // Adding 127 before dividing rounds to the nearest step. Opaque black at coverage 128 over
      // white gives a = 128 and inv = 127, so each colour channel becomes 127 and alpha 128 + 127
      // = 255.
      const std::uint32_t d = *dst, inv = 255 - a;
      const std::uint32_t da = d >> 24, dr = (d >> 16) & 255, dg = (d >> 8) & 255, db = d & 255;
      *dst = (a + (da * inv + 127) / 255) << 24 | (r + (dr * inv + 127) / 255) << 16 |
             (g + (dg * inv + 127) / 255) << 8 | (b + (db * inv + 127) / 255);
    }
  }
}

// Layers left open are composited first, as their content would otherwise stay in temporary
// surfaces and never reach the band.
void Canvas::finish() {
  while (!layers_.empty()) pop_layer();
  sync();
  cairo_surface_flush(surface_);
}

}  // namespace tavix::word::render
