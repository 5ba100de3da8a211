/*
 * Charts are built, laid out and painted afresh on each call, with no state kept between calls.
 * The sheet painter finds the visible charts and passes each to the object painter; that and the
 * preview painter both build the chart data, lay it out in chart points through a text measurer,
 * and hand the resulting primitives to one routine that maps them to the screen. The scale given
 * to the measurer must be the one used for painting, or texts would not fill the room the layout
 * reserved for them.
 */
#include "src/grid/chart_paint.h"

#include <algorithm>
#include <optional>
#include <cmath>

#include "sheet/chart/data.h"
#include "sheet/engine/edit_support.h"
#include "src/fonts/face_font.h"
#include "src/grid/objects.h"

namespace tavix::grid {

namespace {

using paint::Painter;
using paint::Rect;
using paint::Vec2;

constexpr std::size_t kChartFamily = 5;  // Segoe UI; Arial stands in when missing
// The longest arc step in radians: a quarter turn of 1.571 gives 31.4, so 32 segments.
constexpr float kSectorStep = 0.05f;

// Scales the colour channels by alpha, rounding to nearest: 200 at alpha 128 becomes (25600 + 127)
// / 255 = 100. The product is computed as int, so it can't overflow a byte, and alpha 255 leaves
// the channels unchanged.
paint::Rgba premultiplied(chart::Rgba c) {
  const auto ch = [&](uint8_t v) { return static_cast<uint8_t>((v * c.a + 127) / 255); };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// Compares the turning direction at each vertex through the sign of the cross product of its two
// edges. Turns close to zero, from points in line or repeated, are passed over, so an outline that
// is wholly straight counts as convex.
bool convex(const std::vector<Vec2>& pts) {
  int sign = 0;
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
    const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (std::abs(cross) <= 0.001f) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return true;
}

void stroke_path(Painter& p, const std::vector<Vec2>& pts, paint::Rgba c, float w, bool closed) {
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) p.line(pts[i], pts[i + 1], c, w);
  if (closed && pts.size() > 2) p.line(pts.back(), pts.front(), c, w);
}

}  // namespace

paint::FontSpec chart_font(bool bold, float pixels) {
  return fonts::face_font(fonts::ui_font_family(kChartFamily, bold, false), bold, false, pixels);
}

// Measures at the pixel size the text is painted with, then divides by the scale: at scale 2, a
// size of 10 is measured at 20 pixels and a width of 90 pixels comes back as 45. The floor of one
// pixel is the same as in the text branch of paint_chart_layout; change both together.
float ChartTextMeasurer::measure_text(std::string_view text, bool bold, float size) const {
  const float pixels = std::max(1.0f, size * scale_);
  const paint::TextJob job = paint::single_section_job(std::string(text), chart_font(bold, pixels), {0, 0, 0, 255});
  return painter_.measure(job).width / std::max(scale_, 0.01f);
}

void paint_chart_layout(Painter& painter, const chart::ChartLayout& layout, Vec2 origin, float s) {
  const auto at = [&](float x, float y) { return Vec2{origin.x + s * x, origin.y + s * y}; };
  const float stroke_factor = std::max(s, 0.5f);
  for (const chart::ChartPrimitive& item : layout) {
    if (const auto* r = std::get_if<chart::Rect>(&item)) {
      const Vec2 a = at(r->x, r->y);
      const Rect box{a.x, a.y, a.x + s * r->width, a.y + s * r->height};
      const float radius = std::clamp(std::round(s * r->radius), 0.0f, 255.0f);
      if (r->fill) painter.fill_rect(box, premultiplied(*r->fill), radius);
      if (r->outline)
        painter.stroke_rect(box, premultiplied(r->outline->color), stroke_factor * r->outline->width, radius);
    } else if (const auto* l = std::get_if<chart::Polyline>(&item)) {
      if (l->points.size() < 2) continue;
      const paint::Rgba c = premultiplied(l->color);
      const float w = stroke_factor * l->width;
      for (std::size_t i = 0; i + 1 < l->points.size(); ++i) {
        const Vec2 a = at(l->points[i].x, l->points[i].y), b = at(l->points[i + 1].x, l->points[i + 1].y);
        // Dash and gap follow the plain scale, without the floor that the line width has.
        if (l->dashed) paint::dashed_line(painter, a, b, c, w, 4 * s, 3 * s);
        else painter.line(a, b, c, w);
      }
    } else if (const auto* g = std::get_if<chart::Polygon>(&item)) {
      const std::size_t n = g->points.size();
      if (n < 3) continue;
      std::vector<Vec2> pts;
      pts.reserve(n);
      for (const chart::Point& q : g->points) pts.push_back(at(q.x, q.y));
      const paint::Rgba fill = premultiplied(g->fill);
      if (convex(pts)) {
        painter.fill_polygon(pts, fill);
      } else {
        // Pairs the vertices from both ends: the band between an upper
        // outline drawn left to right and a lower one drawn back, as area
        // charts make them.
        for (std::size_t k = 1; k < n / 2; ++k) {
          // With six points, k = 1 gives the quad 0, 1, 4, 5 and k = 2 the quad 1, 2, 3, 4. Each
          // is cut along q1 to q3 into two triangles, which are convex whatever the outline does.
          const Vec2 q1 = pts[k - 1], q2 = pts[k], q3 = pts[n - 1 - k], q4 = pts[n - k];
          painter.fill_polygon({q1, q2, q3}, fill);
          painter.fill_polygon({q1, q3, q4}, fill);
        }
      }
      if (g->outline) painter.stroke_polygon(pts, premultiplied(g->outline->color), stroke_factor * g->outline->width);
    } else if (const auto* sec = std::get_if<chart::Sector>(&item)) {
      const float sweep = sec->end - sec->start;
      // The absolute value lets a sector run in either direction; the step count stays between 2
      // and 400 even for a tiny or huge sweep.
      const int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / kSectorStep)), 2, 400);
      const Vec2 c = at(sec->cx, sec->cy);
      const auto steps = static_cast<uint32_t>(n);
      std::vector<std::pair<float, float>> arc;
      arc.reserve(2 * (steps + 1));
      // Both arcs go into one vector: the outer one fills indices 0 to steps, the inner one starts
      // at steps + 1. The reads below depend on this order.
      arc_points(c.x, c.y, s * sec->outer, sec->start, sec->end, steps, 0, steps, arc);
      if (sec->inner > 0) arc_points(c.x, c.y, s * sec->inner, sec->start, sec->end, steps, 0, steps, arc);
      std::vector<Vec2> outer, inner;
      outer.reserve(steps + 1);
      inner.reserve(steps + 1);
      for (uint32_t i = 0; i <= steps; ++i) {
        outer.push_back({arc[i].first, arc[i].second});
        // Without a hole the centre stands in for each inner point, so a single triangle per step
        // fills the slice.
        inner.push_back(sec->inner > 0 ? Vec2{arc[steps + 1 + i].first, arc[steps + 1 + i].second} : c);
      }
      const paint::Rgba fill = premultiplied(sec->fill);
      for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        painter.fill_polygon({outer[k], inner[k], outer[k + 1]}, fill);
        if (sec->inner > 0) painter.fill_polygon({inner[k], inner[k + 1], outer[k + 1]}, fill);
      }
      if (sec->outline) {
        // The outline runs along the outer arc and back along the inner one reversed, or through
        // the centre; stroke_path then closes it. Appending the inner arc unreversed would draw a
        // line across the ring.
        std::vector<Vec2> ring = outer;
        if (sec->inner > 0) ring.insert(ring.end(), inner.rbegin(), inner.rend());
        else ring.push_back(c);
        stroke_path(painter, ring, premultiplied(sec->outline->color), stroke_factor * sec->outline->width, true);
      }
    } else if (const auto* ci = std::get_if<chart::Circle>(&item)) {
      const Vec2 c = at(ci->cx, ci->cy);
      const float r = s * ci->radius;
      if (ci->fill) painter.fill_circle(c, r, premultiplied(*ci->fill));
      if (ci->outline) {
        std::vector<Vec2> ring;
        for (int i = 0; i < 24; ++i) {
          // Starts at the top and goes clockwise in steps of 15 degrees, as y grows downwards.
          const float a = static_cast<float>(i) / 24 * 6.2831855f;
          ring.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
        }
        painter.stroke_polygon(ring, premultiplied(ci->outline->color), stroke_factor * ci->outline->width);
      }
    } else if (const auto* t = std::get_if<chart::Text>(&item)) {
      const paint::TextJob job =
          paint::single_section_job(t->text, chart_font(t->bold, std::max(1.0f, s * t->size)), premultiplied(t->color));
      const paint::TextSize size = painter.measure(job);
      if (size.rows == 0) continue;
      const auto factor = [](chart::TextAlign a) {
        return a == chart::TextAlign::Start ? 0.0f : a == chart::TextAlign::Centre ? 0.5f : 1.0f;
      };
      const Vec2 anchor = at(t->x, t->y);
      // The shift from the anchor to the text's top-left corner: a centred text 40 wide moves 20
      // to the left.
      const float ox = -size.width * factor(t->h_align), oy = -size.height * factor(t->v_align);
      if (t->rotation == 0) {
        painter.text({anchor.x + ox, anchor.y + oy}, job);
      } else {
        const float ca = std::cos(t->rotation), sa = std::sin(t->rotation);
        // The shift is turned along with the text, so the aligned point stays on the anchor. For a
        // quarter turn (ca = 0, sa = 1) with ox = -20 and oy = 0, the corner lies 20 above the
        // anchor.
        const Vec2 corner{anchor.x + ca * ox - sa * oy, anchor.y + sa * ox + ca * oy};
        // The painter turns counter-clockwise on screen; chart angles turn
        // clockwise in y-down coordinates.
        painter.text(corner, job, -t->rotation * 57.29578f);
      }
    }
  }
}

// Only a title still marked as placeholder and still equal to the default is replaced. The result
// refers either to `c` or into `local`, so both must outlive its use.
const Chart& chart_as_shown(const Chart& c, bool italian, std::optional<Chart>& local) {
  if (!italian || !c.title_placeholder.value_or(false) || c.title != kDefaultChartTitle) return c;
  local = c;
  local->title = "Titolo del grafico";
  return *local;
}

void paint_chart_preview(Painter& painter, const Rect& rect, const Chart& given, const Workbook& workbook,
                         std::size_t sheet, bool italian) {
  std::optional<Chart> local;
  const Chart& chart = chart_as_shown(given, italian, local);
  // At least one point each way, so that a chart with an empty anchor doesn't divide by zero
  // below.
  const float sw = std::max(chart.anchor.width * kPointsPerPixel, 1.0f),
              sh = std::max(chart.anchor.height * kPointsPerPixel, 1.0f);
  // The tighter side decides: a chart of 400 x 300 in a rectangle of 200 x 100 gets min(0.5,
  // 0.333), and is painted about 133 x 100.
  const float s = std::min(rect.width() / sw, rect.height() / sh);
  // Written as !(s > 0) so that NaN stops here too, along with an empty or inverted rectangle.
  if (!std::isfinite(s) || !(s > 0)) return;
  const chart::ChartData data = chart::build_chart_data(workbook, sheet, chart, unnamed_series_word(italian), italian);
  const ChartTextMeasurer measurer(painter, s);
  const chart::ChartLayout layout = chart::layout_chart(chart, data, measurer, sw, sh);
  const Vec2 centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  paint::ClipScope clip(painter, rect);
  paint_chart_layout(painter, layout, {centre.x - s * sw / 2, centre.y - s * sh / 2}, s);
}

void paint_chart_object(Painter& painter, const Rect& box, const Workbook& workbook, std::size_t sheet,
                        const Chart& given, float zoom, bool italian) {
  std::optional<Chart> local;
  const Chart& c = chart_as_shown(given, italian, local);
  const float z = (zoom > 0 ? zoom : 1.0f) / kPointsPerPixel;  // screen pixels per chart point
  // The layout size comes from the box, not from the chart's anchor, so a box of other proportions
  // gets a new layout instead of a stretched picture.
  const float w = box.width() / z, h = box.height() / z;
  if (!(w > 0) || !(h > 0)) return;
  // The shadow reaches 1.5 pixels below the box, so it is painted before the clip to the box is
  // set; the white fill then covers all but that strip.
  painter.fill_rect({box.left, box.top + 1.5f, box.right, box.bottom + 1.5f}, {0, 0, 0, 18}, 2);
  painter.fill_rect(box, paint::opaque(0xFFFFFF));
  paint::stroke_inside(painter, box, paint::opaque(0xD7D7D7), 1);
  const chart::ChartData data = chart::build_chart_data(workbook, sheet, c, unnamed_series_word(italian), italian);
  const ChartTextMeasurer measurer(painter, z);
  const chart::ChartLayout items = chart::layout_chart(c, data, measurer, w, h);
  paint::ClipScope clip(painter, box);
  paint_chart_layout(painter, items, box.min(), z);
}

void paint_sheet_charts(Painter& painter, Vec2 origin, const GridLayout& layout, const Workbook& workbook,
                        std::size_t sheet_index, float zoom) {
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || sheet->charts.empty()) return;
  const Rect visible = painter.clip();
  for (const Chart& c : sheet->charts) {
    const Rect box = object_rect(layout, *sheet, c.anchor, origin, zoom);
    // Skipped before any chart data is built, so charts scrolled out of view cost only their
    // rectangle.
    if (box.intersect(visible).empty()) continue;
    paint_chart_object(painter, box, workbook, sheet_index, c, zoom);
  }
}

}  // namespace tavix::grid
