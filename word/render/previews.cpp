// Previews for the editor: the drag image of an object, the colour under a
// point of a page, and font samples.
#include "word/fonts/fontdb.h"
#include "word/render/detail/canvas.h"
#include "word/render/render.h"

#include <hb.h>

#include <algorithm>
#include <cmath>

namespace tavix::word::render {

namespace {

// Three independent previews share this code. The drag image passes its items to the page pipeline
// without a page. The colour query starts from the mapped page colour and walks the display list
// in order, blending each filled rectangle or shape that contains the point into one accumulator,
// which is then rounded and packed. The font sample shapes text with HarfBuzz and fills the glyph
// outlines on a white canvas, swapping the channel order once drawing has finished.
constexpr int MAX_WALK_DEPTH = 16;  // 17 levels in all

struct Accumulator {
  float r, g, b;
  // Moves each channel towards c by alpha, over a backdrop taken as opaque. Black at 0.5 over 255
  // gives 127.5, which channel() later rounds to 128.
  void mix(Rgb c, float alpha) {
    r += (c.r - r) * alpha;
    g += (c.g - g) * alpha;
    b += (c.b - b) * alpha;
  }
};

bool inside_outline(const layout::GeoPath& path, double x, double y) {
  // One pixel is enough because nothing is drawn: cairo_in_fill tests the path itself and ignores
  // the surface's size.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_set_tolerance(cr, 0.1);
  for (const fonts::PathElement& e : path) {
    const auto& v = e.v;
    switch (e.kind) {
      case fonts::PathElement::MoveTo: cairo_move_to(cr, v[0], v[1]); break;
      case fonts::PathElement::LineTo: cairo_line_to(cr, v[0], v[1]); break;
      case fonts::PathElement::QuadTo: cairo_line_to(cr, v[2], v[3]); break;  // shapes use no quadratics
      case fonts::PathElement::CurveTo: cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]); break;
      case fonts::PathElement::ClosePath: cairo_close_path(cr); break;
    }
  }
  const bool in = cairo_in_fill(cr, x, y);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return in;
}

// Items must be visited in list order, since a later one covers what earlier ones left in acc.
// Groups recurse with the same accumulator and unchanged coordinates, so nested items blend
// exactly where they stand in the list.
void walk(const DisplayList& items, int depth, Accumulator& acc, const RenderOptions& opt, double x, double y) {
  for (const DisplayItem& item : items) {
    if (const auto* r = item.as<layout::FillRect>()) {
      if (x >= r->x && x <= r->x + r->w && y >= r->y && y <= r->y + r->h) {
        // An opacity that is not finite counts as fully opaque.
        const float a = std::isfinite(r->opacity) ? std::clamp(r->opacity, 0.0f, 1.0f) : 1.0f;
        acc.mix(map_view_color(opt, r->color), a);
      }
    } else if (const auto* sh = item.as<layout::display::Shape>()) {
      const double x0 = sh->rect.x, y0 = sh->rect.y, x1 = x0 + sh->rect.width, y1 = y0 + sh->rect.height;
      // The cheap box test runs first, so a cairo path is built only for shapes whose rectangle
      // holds the point. A hit replaces the colour outright, as alpha is 1.
      if (sh->fill && sh->kind != 7 && x >= x0 && x <= x1 && y >= y0 && y <= y1 &&
          inside_outline(shape_outline(sh->kind, x0, y0, x1, y1, sh->adjust.first, sh->adjust.second), x, y))
        acc.mix(map_view_color(opt, *sh->fill), 1);
    } else if (const auto* g = item.as<layout::TaggedGroup>()) {
      if (depth < MAX_WALK_DEPTH) walk(g->items, depth + 1, acc, opt, x, y);
    } else if (const auto* c = item.as<layout::ClipGroup>()) {
      if (depth < MAX_WALK_DEPTH && x >= c->rect.x && x <= c->rect.x + c->rect.width && y >= c->rect.y &&
          y <= c->rect.y + c->rect.height)
        walk(c->items, depth + 1, acc, opt, x, y);
    }
  }
}

// Clamping after rounding keeps the value within one byte, so the shifts in the packed colour
// cannot spill into a neighbouring channel.
std::uint32_t channel(float v) { return std::uint32_t(std::clamp(std::lround(v), 0l, 255l)); }

}  // namespace

PagePixmap render_items_region(const Document& doc, const DisplayList& items, const RenderOptions& options, float x,
                               float y, float width, float height, float scale) {
  const double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
  // The offset is scaled as well: with x = 10 and s = 2 the transform adds -20, so item x 10 lands
  // on pixel 0.
  return render_display_list(doc, nullptr, items, options, pixel_side(double(width) * s),
                             pixel_side(double(height) * s), Transform{s, 0, 0, s, -double(x) * s, -double(y) * s},
                             width, height, 1);
}

std::uint32_t color_under_point_in(const DisplayList& items, Rgb page_color, const RenderOptions& options, float x,
                                   float y) {
  const Rgb page = map_view_color(options, page_color);
  Accumulator acc{float(page.r), float(page.g), float(page.b)};
  // A point that is not finite skips the walk and yields the plain page colour.
  if (std::isfinite(x) && std::isfinite(y)) walk(items, 0, acc, options, x, y);
  return channel(acc.r) | channel(acc.g) << 8 | channel(acc.b) << 16;
}

std::uint32_t color_under_point(const Document& doc, const LayoutPage& page, const RenderOptions& options, float x,
                                float y) {
  const Rgb page_color = doc.settings.page_color.value_or(options.page_color);
  // Returns before the display list is built, since its items could not affect the answer.
  if (!std::isfinite(x) || !std::isfinite(y)) return color_under_point_in({}, page_color, options, x, y);
  return color_under_point_in(layout::build_page_display_list(doc, page, options), page_color, options, x, y);
}

PagePixmap render_font_sample(const fonts::FontFace& face, std::string_view text, float size, float width,
                              float height, float start_x, float scale) {
  // Zero is kept as zero, while a negative or non-finite size becomes 12.
  size = std::isfinite(size) && size > 0 ? std::min(size, 1000.0f) : size == 0 ? 0.0f : 12.0f;
  width = std::isfinite(width) && width >= 0 ? width : 1.0f;
  height = std::isfinite(height) && height >= 0 ? height : 1.0f;
  start_x = std::isfinite(start_x) && start_x > 0 ? std::min(start_x, 1000.0f) : 0.0f;
  const double s = std::isfinite(scale) && scale > 0 ? std::min(scale, 16.0f) : 1.0;
  // The size limit may shrink the pixmap, so drawing below uses px.transform rather than s to keep
  // the text in proportion.
  const RenderSize px = fit_render_size(pixel_side(width * s), pixel_side(height * s), Transform::scale(s, s));
  PagePixmap out;
  out.width = px.width;
  out.height = px.height;
  out.data.assign(std::size_t(px.width) * px.height * 4, 0);
  {
    // The canvas paints straight into out.data, which must not be resized until finish() has run.
    Canvas cv(reinterpret_cast<std::uint32_t*>(out.data.data()), px.width, px.height, 0);
    cv.set_solid(1, 1, 1, 1);
    cv.fill_rect(0, 0, px.width, px.height);
    cv.set_solid(0, 0, 0, 1);
    const double em = std::isfinite(face.units_per_em) && face.units_per_em > 0 ? face.units_per_em : 1000.0;
    const double ascent = std::isfinite(face.ascent) ? std::clamp(face.ascent, 0.3 * em, em) : 0.7 * em;
    const double k = size / em;
    hb_font_t* font = face.shaping_font_ref();
    if (font && !text.empty()) {
      int x_scale = 0, y_scale = 0;
      hb_font_get_scale(font, &x_scale, &y_scale);
      // Converts HarfBuzz units to font units: an em of 1000 with an x_scale of 2000 gives 0.5.
      // Multiplying by k then gives sample units.
      const double ux = x_scale ? em / x_scale : 1.0, uy = y_scale ? em / y_scale : 1.0;
      hb_buffer_t* buffer = hb_buffer_create();
      hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
      // hb_shape needs a direction, which is guessed here from the text along with script and
      // language.
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      unsigned n = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
      // Centres the ascent in the height. With height 40 and a scaled ascent of 16 the baseline is
      // 28, leaving 12 above and 12 below.
      const double baseline = (height + ascent * k) / 2;
      double pen = start_x;
      for (unsigned i = 0; i < n; ++i) {
        const auto outline = face.glyph_outline(info[i].codepoint);
        if (!outline.empty()) {
          // Applied right to left: scale the outline, move it to the pen, then map to pixels.
          // HarfBuzz offsets point up while the sample's y runs down, hence the subtraction.
          cv.set_transform(px.transform * Transform::translate(pen + pos[i].x_offset * ux * k,
                                                               baseline - pos[i].y_offset * uy * k) *
                           Transform::scale(k, k));
          cv.fill_path(outline);
        }
        // Advances even when the outline is empty, so spaces keep their width.
        pen += pos[i].x_advance * ux * k;
        if (pen > width) break;
      }
      // info and pos point into the buffer, so it is released only after the loop.
      hb_buffer_destroy(buffer);
    }
    cv.finish();
  }
  // The canvas's 32-bit pixels lie in memory as blue, green, red, alpha on little-endian machines,
  // whereas PagePixmap wants red first.
  for (std::size_t i = 0; i + 4 <= out.data.size(); i += 4) std::swap(out.data[i], out.data[i + 2]);
  return out;
}

}  // namespace tavix::word::render
