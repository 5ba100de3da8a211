// Graphics state and drawing primitives shared by the WMF and EMF players.
#include "word/metafile/detail/playback.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tavix::word::metafile {

// Decodes little-endian fields, with 0 for a read past the end, and keeps the graphics state that
// turns logical shapes into device commands. Path builders produce elements in logical units;
// draw_path maps them with the mapping in force at that moment, then adds them to an open path
// bracket or passes them to emit. emit picks fill and stroke from the current brush and pen and
// hands the path to push_path. Paths and images share one command count and one byte budget, and
// exceeding either sets limit_reached, which the player has to check.
std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
  if (at > b.size() || b.size() - at < 2) return 0;
  return std::uint16_t(b[at] | (b[at + 1] << 8));
}

// Bytes are widened before shifting, since a promoted int would overflow for a high byte of 0x80
// or more. Bytes 20 45 4D 46 (hex) give 0x464D4520. The first test keeps the unsigned subtraction
// from wrapping.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
  if (at > b.size() || b.size() - at < 4) return 0;
  return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
         (std::uint32_t(b[at + 3]) << 24);
}

// Copies the bit pattern, so NaN and infinity in the data come through; later arithmetic has to
// tolerate them.
float f32_at(std::span<const std::uint8_t> b, std::size_t at) {
  const std::uint32_t v = u32_at(b, at);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// The product applies a first and b second, so operand order matters to modify_world_transform.
Xform operator*(const Xform& a, const Xform& b) {
  // Row vector times matrix: [x y 1] * A * B, translation in the last row.
  return Xform{a.m11 * b.m11 + a.m12 * b.m21,
               a.m11 * b.m12 + a.m12 * b.m22,
               a.m21 * b.m11 + a.m22 * b.m21,
               a.m21 * b.m12 + a.m22 * b.m22,
               a.dx * b.m11 + a.dy * b.m21 + b.dx,
               a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

// Gives device pixels per logical unit on each axis. Modes 2 to 6 have a fixed unit, held in u as
// millimetres (mode 6 is 1/1440 inch), and their y axis points up, hence the minus sign at the
// end. Mode 1 is one pixel per unit.
Point PlaybackContext::map_scale() const {
  const Mapping& m = mapping;
  double u = 0;
  switch (m.map_mode) {
    case 1: return {1, 1};
    case 2: u = 0.1; break;
    case 3: u = 0.01; break;
    case 4: u = 0.254; break;
    case 5: u = 0.0254; break;
    case 6: u = 0.017638888888888888; break;
    default: {
      // A window extent of 0 gives scale 1 instead of a division by zero.
      double sx = m.window_ext.x == 0 ? 1 : m.viewport_ext.x / m.window_ext.x;
      double sy = m.window_ext.y == 0 ? 1 : m.viewport_ext.y / m.window_ext.y;
      // Mode 7 keeps both axes at the same size by taking the smaller magnitude, while each keeps
      // its own sign. Scales 2 and -3 become 2 and -2, so mirroring survives.
      if (m.map_mode == 7) {
        const double ax = std::fabs(sx), ay = std::fabs(sy);
        const double k = std::isnan(ay) ? ax : std::min(ax, ay);
        sx = std::copysign(k, sx);
        sy = std::copysign(k, sy);
      }
      return {sx, sy};
    }
  }
  return {u * m.pixels_per_mm.x, -u * m.pixels_per_mm.y};
}

// The world transform runs first, then window origin, scale and viewport origin. With an identity
// world, x 30, window origin 10, scale 2 and viewport origin 5 give (30 - 10) * 2 + 5 = 45.
Point PlaybackContext::map_to_device(double x, double y) const {
  const Xform& w = mapping.world;
  const double wx = w.m11 * x + w.m21 * y + w.dx, wy = w.m12 * x + w.m22 * y + w.dy;
  const Point s = map_scale();
  return {(wx - mapping.window_org.x) * s.x + mapping.viewport_org.x,
          (wy - mapping.window_org.y) * s.y + mapping.viewport_org.y};
}

// Style 5 means no stroke, and width 0 stays 0 under any mapping. Other widths are multiplied by
// the mean of the two axis scales and by the square root of the world determinant, its average
// stretch. Width 3, scales 2 and -4 and a world that doubles both axes give 3 * 3 * 2 = 18.
std::optional<DeviceStroke> PlaybackContext::stroke_from_pen() const {
  if ((pen.style & 0xF) == 5) return std::nullopt;
  if (pen.width == 0) return DeviceStroke{pen.colour, 0};
  const Point s = map_scale();
  const Xform& w = mapping.world;
  return DeviceStroke{pen.colour, std::fabs(pen.width) * (std::fabs(s.x) + std::fabs(s.y)) * 0.5 *
                                      std::sqrt(std::fabs(w.m11 * w.m22 - w.m12 * w.m21))};
}

// Objects are later selected by slot number, so which slot a new one takes matters: a free slot is
// reused before the table grows. When the table is full the object is dropped and playback goes
// on.
void PlaybackContext::create_object(MetaObject object) {
  if (!free_slots.empty()) {
    const std::uint32_t i = *free_slots.begin();
    free_slots.erase(free_slots.begin());
    if (i < objects.size()) {
      objects[i] = std::move(object);
      return;
    }
  }
  if (objects.size() < MAX_OBJECTS) objects.push_back(std::move(object));
}

// For callers that name the slot themselves. Slots skipped on the way are filled with Deleted and
// listed as free: with 3 objects, index 6 frees 3, 4 and 5 and grows the table to 7. The limit
// check comes first because the index sets the allocation size.
void PlaybackContext::create_object_at(std::uint32_t index, MetaObject object) {
  if (index >= MAX_OBJECTS) return;
  if (index >= objects.size()) {
    for (std::uint32_t i = std::uint32_t(objects.size()); i < index; ++i) free_slots.insert(i);
    objects.resize(std::size_t(index) + 1, Deleted{});
  }
  // The slot is now taken; left in the free list, it could be overwritten by a later
  // create_object.
  free_slots.erase(index);
  objects[index] = std::move(object);
}

void PlaybackContext::delete_object(std::uint32_t index) {
  if (index >= objects.size()) return;
  // The slot stays so that higher numbers remain valid. A deleted pen or brush that is selected
  // keeps drawing, because select_object copied it.
  objects[index] = Deleted{};
  free_slots.insert(index);
}

void PlaybackContext::select_object(std::uint32_t index) {
  // The high bit marks a stock object, which needs no table entry. Ids 5 and 8 are the null brush
  // and null pen, stored with styles that emit and stroke_from_pen treat as nothing to paint. Ids
  // not listed leave pen and brush as they are.
  if (index & 0x80000000u) {
    const std::uint32_t id = index & 0x7FFFFFFFu;
    static constexpr Colour brushes[] = {0xFFFFFFFF, 0xFFC0C0C0, 0xFF808080, 0xFF404040, 0xFF000000};
    if (id <= 4) brush = Brush{0, brushes[id]};
    else if (id == 5) brush = Brush{1, 0xFF000000};
    else if (id == 6) pen = Pen{0, 0, 0xFFFFFFFF};
    else if (id == 7) pen = Pen{0, 0, 0xFF000000};
    else if (id == 8) pen = Pen{0, 5, 0xFF000000};
    else if (id == 18) brush = Brush{0, 0xFFFFFFFF};
    else if (id == 19) pen = Pen{0, 0, 0xFF000000};
    return;
  }
  if (index >= objects.size()) return;
  // A Deleted slot matches neither type, so the current selection stays.
  if (const auto* p = std::get_if<Pen>(&objects[index])) pen = *p;
  else if (const auto* b = std::get_if<Brush>(&objects[index])) brush = *b;
}

void PlaybackContext::save_state() {
  if (saved.size() >= MAX_SAVED) {
    limit_reached = true;
    return;
  }
  // The current position, the object table and the path bracket are not part of the snapshot and
  // so survive a restore.
  saved.push_back(SavedState{pen, mapping, brush, even_odd, rop2_nop});
}

// A negative n counts back from the newest save, a positive one names a level starting at 1. With
// 3 saves, -1 restores index 2 and 2 restores index 1. Zero or a level that does not exist changes
// nothing.
void PlaybackContext::restore_state(std::int32_t n) {
  const std::int64_t depth = std::int64_t(saved.size());
  std::int64_t level;
  if (n < 0) {
    // Widened before negating, as the lowest 32-bit value has no positive counterpart.
    const std::int64_t a = -std::int64_t(n);
    if (a > depth) return;
    level = depth - a;
  } else if (n == 0) {
    return;
  } else {
    level = std::int64_t(n) - 1;
  }
  if (level >= depth) return;
  const SavedState& s = saved[std::size_t(level)];
  pen = s.pen;
  mapping = s.mapping;
  brush = s.brush;
  even_odd = s.even_odd;
  rop2_nop = s.rop2_nop;
  // Comes last because s refers into saved; it drops the restored entry and those above it.
  saved.resize(std::size_t(level));
}

void PlaybackContext::modify_world_transform(const Xform& xform, std::uint32_t mode) {
  switch (mode) {
    case 1: mapping.world = Xform{}; break;
    // Mode 2 puts the new transform before the existing one, mode 3 after it. With a doubling
    // world, a shift by 10 moves the result by 20 in mode 2 and by 10 in mode 3.
    case 2: mapping.world = xform * mapping.world; break;
    case 3: mapping.world = mapping.world * xform; break;
    case 4: mapping.world = xform; break;
    default: break;
  }
}

void PlaybackContext::begin_path() {
  in_path_bracket = true;
  bracket_path.clear();
}

void PlaybackContext::move_to(double x, double y) {
  // The bracket stores device points while current_position stays logical, because line_to_points
  // maps it later with the mapping of that time.
  if (in_path_bracket && bracket_path.size() < MAX_BRACKET)
    bracket_path.push_back(Element{ElementKind::MoveTo, {map_to_device(x, y)}});
  current_position = {x, y};
}

void PlaybackContext::close_figure() {
  if (in_path_bracket && bracket_path.size() < MAX_BRACKET) bracket_path.push_back(Element{ElementKind::Close, {}});
}

void PlaybackContext::push_path(DevicePath path) {
  const std::uint64_t bytes = ELEMENT_BYTES * path.elements.size();
  // Checked before anything is added, so the command that would cross a limit is dropped whole and
  // the total stays within the budget.
  if (commands.size() >= MAX_COMMANDS || emitted_bytes + bytes > MAX_EMITTED_BYTES) {
    limit_reached = true;
    return;
  }
  emitted_bytes += bytes;
  commands.emplace_back(std::move(path));
}

void PlaybackContext::push_device_image(DeviceImage image) {
  const std::uint64_t bytes = image.pixels.size();
  if (commands.size() >= MAX_COMMANDS || emitted_bytes + bytes > MAX_EMITTED_BYTES) {
    limit_reached = true;
    return;
  }
  emitted_bytes += bytes;
  commands.emplace_back(std::move(image));
}

void PlaybackContext::emit(std::vector<Element> elements, bool fill, bool stroke) {
  if (rop2_nop) return;
  std::optional<Colour> f;
  // A brush of any style but 0 gives no fill; the shape may still be stroked.
  if (fill && brush.style == 0) f = brush.colour;
  std::optional<DeviceStroke> s;
  if (stroke) s = stroke_from_pen();
  // With neither paint, or with a lone element such as a single MoveTo, there is nothing visible
  // to store.
  if ((!f && !s) || elements.size() < 2) return;
  push_path(DevicePath{f, even_odd, s, std::move(elements)});
}

void PlaybackContext::draw_path(std::vector<Element> elements, bool fill, bool stroke) {
  for (Element& e : elements) {
    // Number of points an element carries: three for a curve, none for Close, one otherwise.
    const int n = e.kind == ElementKind::CubicTo ? 3 : e.kind == ElementKind::Close ? 0 : 1;
    for (int k = 0; k < n; ++k) e.p[k] = map_to_device(e.p[k].x, e.p[k].y);
  }
  // Inside a bracket the fill and stroke arguments are ignored; paint_bracket_path decides them
  // later. Points are already mapped, so a later mapping change does not move them. Elements past
  // MAX_BRACKET are dropped without setting limit_reached.
  if (in_path_bracket) {
    for (const Element& e : elements) {
      if (bracket_path.size() >= MAX_BRACKET) break;
      bracket_path.push_back(e);
    }
    return;
  }
  emit(std::move(elements), fill, stroke);
}

void PlaybackContext::paint_bracket_path(bool fill, bool stroke) {
  std::vector<Element> path = std::move(bracket_path);
  // A moved-from vector has unspecified contents, so clearing makes it certain that the next path
  // starts empty.
  bracket_path.clear();
  emit(std::move(path), fill, stroke);
}

// Maps the four corners separately, so a rotated world gives a rotated shape. It goes straight to
// push_path, so neither the pen nor an open bracket plays a part.
void PlaybackContext::fill_solid_rect(double x, double y, double w, double h, Colour colour) {
  std::vector<Element> e{{ElementKind::MoveTo, {map_to_device(x, y)}},
                         {ElementKind::LineTo, {map_to_device(x + w, y)}},
                         {ElementKind::LineTo, {map_to_device(x + w, y + h)}},
                         {ElementKind::LineTo, {map_to_device(x, y + h)}},
                         {ElementKind::Close, {}}};
  push_path(DevicePath{colour, true, std::nullopt, std::move(e)});
}

void PlaybackContext::fill_rect_by_rop(double x, double y, double w, double h, std::uint32_t rop) {
  if (rop == 0xFF0062) fill_solid_rect(x, y, w, h, 0xFFFFFFFF);
  else if (rop == 0x000042) fill_solid_rect(x, y, w, h, 0xFF000000);
  else if (rop == 0xF00021 && brush.style == 0) fill_solid_rect(x, y, w, h, brush.colour);
}

void PlaybackContext::draw_poly(std::span<const Point> points, bool close, bool fill, bool stroke) {
  if (points.empty()) return;
  std::vector<Element> e;
  e.reserve(points.size() + 1);
  e.push_back({ElementKind::MoveTo, {points[0]}});
  for (std::size_t i = 1; i < points.size(); ++i) e.push_back({ElementKind::LineTo, {points[i]}});
  if (close) e.push_back({ElementKind::Close, {}});
  draw_path(std::move(e), fill, stroke);
}

void PlaybackContext::line_to_points(std::span<const Point> points, bool fill, bool stroke) {
  if (points.empty()) return;
  std::vector<Element> e;
  e.reserve(points.size() + 1);
  // In a bracket that already holds elements the line continues from the last one, and a MoveTo
  // would split the figure. Otherwise the stored position has to open the path.
  if (!(in_path_bracket && !bracket_path.empty())) e.push_back({ElementKind::MoveTo, {current_position}});
  for (const Point& p : points) e.push_back({ElementKind::LineTo, {p}});
  // Saved in logical units, before draw_path maps its own copies.
  current_position = points.back();
  draw_path(std::move(e), fill, stroke);
}

void PlaybackContext::poly_bezier(Point start, std::span<const Point> points) {
  std::vector<Element> e{{ElementKind::MoveTo, {start}}};
  bezier_segments(points, e);
  draw_path(std::move(e), false, true);
}

void PlaybackContext::poly_bezier_to(std::span<const Point> points) {
  if (points.empty()) return;
  std::vector<Element> e;
  if (!(in_path_bracket && !bracket_path.empty())) e.push_back({ElementKind::MoveTo, {current_position}});
  bezier_segments(points, e);
  current_position = points.back();
  draw_path(std::move(e), false, true);
}

void PlaybackContext::rectangle(double left, double top, double right, double bottom) {
  draw_path(rectangle_path(left, top, right, bottom), true, true);
}

std::vector<Element> rectangle_path(double left, double top, double right, double bottom) {
  return {{ElementKind::MoveTo, {Point{left, top}}},
          {ElementKind::LineTo, {Point{right, top}}},
          {ElementKind::LineTo, {Point{right, bottom}}},
          {ElementKind::LineTo, {Point{left, bottom}}},
          {ElementKind::Close, {}}};
}

// Takes control, control, end in threes and ignores one or two leftover points: 7 points give two
// curves. The start must already be in out.
void bezier_segments(std::span<const Point> points, std::vector<Element>& out) {
  for (std::size_t i = 0; i + 3 <= points.size(); i += 3)
    out.push_back({ElementKind::CubicTo, {points[i], points[i + 1], points[i + 2]}});
}

// Splits the sweep into pieces of at most a quarter turn, so a full ellipse takes 4 curves. The
// handle length k is 4/3 * tan(step / 4), about 0.552 for a quarter. A negative sweep makes k
// negative, which turns the handles the other way. No MoveTo is added, so the caller must already
// be at the start point.
void arc_to_cubics(double cx, double cy, double rx, double ry, double start, double sweep, std::vector<Element>& out) {
  double nf = std::ceil(std::fabs(sweep) / (std::numbers::pi / 2));
  if (!(nf >= 1)) nf = 1;  // NaN included
  if (nf > 8) nf = 8;
  const int n = int(nf);
  const double step = sweep / n, k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    const double a0 = start + i * step, a1 = a0 + step;
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    out.push_back({ElementKind::CubicTo,
                   {Point{cx + rx * c0 - k * rx * s0, cy + ry * s0 + k * ry * c0},
                    Point{cx + rx * c1 + k * rx * s1, cy + ry * s1 - k * ry * c1}, Point{cx + rx * c1, cy + ry * s1}}});
  }
}

std::vector<Element> ellipse_path(double left, double top, double right, double bottom) {
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double rx = std::fabs(right - left) / 2, ry = std::fabs(bottom - top) / 2;
  // Starts at the rightmost point, which is angle 0, where the arc below begins.
  std::vector<Element> e{{ElementKind::MoveTo, {Point{cx + rx, cy}}}};
  arc_to_cubics(cx, cy, rx, ry, 0, 2 * std::numbers::pi, e);
  e.push_back({ElementKind::Close, {}});
  return e;
}

std::vector<Element> round_rect_path(double left, double top, double right, double bottom, double cw, double ch) {
  const double x0 = std::min(left, right), x1 = std::max(left, right);
  const double y0 = std::min(top, bottom), y1 = std::max(top, bottom);
  // Radii are held to half the side so opposite corners cannot overlap: a corner width of 30 on a
  // rectangle 10 wide gives 5, not 15.
  const double rx = std::min(std::fabs(cw) / 2, (x1 - x0) / 2), ry = std::min(std::fabs(ch) / 2, (y1 - y0) / 2);
  constexpr double pi = std::numbers::pi;
  std::vector<Element> e{{ElementKind::MoveTo, {Point{x0 + rx, y0}}}, {ElementKind::LineTo, {Point{x1 - rx, y0}}}};
  arc_to_cubics(x1 - rx, y0 + ry, rx, ry, -pi / 2, pi / 2, e);
  e.push_back({ElementKind::LineTo, {Point{x1, y1 - ry}}});
  arc_to_cubics(x1 - rx, y1 - ry, rx, ry, 0, pi / 2, e);
  e.push_back({ElementKind::LineTo, {Point{x0 + rx, y1}}});
  arc_to_cubics(x0 + rx, y1 - ry, rx, ry, pi / 2, pi / 2, e);
  e.push_back({ElementKind::LineTo, {Point{x0, y0 + ry}}});
  arc_to_cubics(x0 + rx, y0 + ry, rx, ry, pi, pi / 2, e);
  e.push_back({ElementKind::Close, {}});
  return e;
}

std::vector<Element> arc_chord_pie_path(int kind, double left, double top, double right, double bottom, Point start,
                                        Point end) {
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double rx = std::fabs(right - left) / 2, ry = std::fabs(bottom - top) / 2;
  constexpr double tiny = 2.2250738585072014e-308;
  // Keeps the divisions below defined when the box has no width or height; the drawn radii stay at
  // 0.
  const double arx = std::max(rx, tiny), ary = std::max(ry, tiny);
  // Dividing by the radii turns the point into an angle on the unit circle, so start and end need
  // not lie on the ellipse; their direction from the centre is enough.
  const double a0 = std::atan2((start.y - cy) / ary, (start.x - cx) / arx);
  const double a1 = std::atan2((end.y - cy) / ary, (end.x - cx) / arx);
  constexpr double two_pi = 2 * std::numbers::pi;
  // The arc runs counterclockwise on screen, a negative sweep when y points down. From angle 0 to
  // pi/2 the difference is -pi/2, wrapped to 3pi/2, so the sweep is -3pi/2. Coinciding directions
  // give the whole ellipse, not an empty arc.
  double d = std::fmod(a0 - a1, two_pi);
  if (d < 0) d += two_pi;
  const double sweep = d < 1e-12 ? -two_pi : -d;
  const Point s{cx + rx * std::cos(a0), cy + ry * std::sin(a0)};
  std::vector<Element> e;
  // A pie runs from the centre to the arc and back; a chord gets its straight edge from Close, and
  // an arc stays open.
  if (kind == 2) {
    e.push_back({ElementKind::MoveTo, {Point{cx, cy}}});
    e.push_back({ElementKind::LineTo, {s}});
  } else {
    e.push_back({ElementKind::MoveTo, {s}});
  }
  arc_to_cubics(cx, cy, rx, ry, a0, sweep, e);
  if (kind == 2) e.push_back({ElementKind::LineTo, {Point{cx, cy}}});
  if (kind != 0) e.push_back({ElementKind::Close, {}});
  return e;
}

std::vector<Element> poly_polygon_path(std::span<const Point> points, std::span<const std::uint64_t> counts,
                                       bool close) {
  std::vector<Element> e;
  std::size_t at = 0;
  for (std::uint64_t c : counts) {
    // Counts may add up to more than the points supplied; the last figures are then cut short or
    // skipped.
    const std::size_t n = std::size_t(std::min<std::uint64_t>(c, points.size() - at));
    if (n == 0) continue;
    e.push_back({ElementKind::MoveTo, {points[at]}});
    for (std::size_t i = 1; i < n; ++i) e.push_back({ElementKind::LineTo, {points[at + i]}});
    if (close) e.push_back({ElementKind::Close, {}});
    at += n;
  }
  return e;
}

std::optional<std::vector<Point>> read_points(std::span<const std::uint8_t> bytes, std::uint64_t count, bool wide) {
  const std::uint64_t pair = wide ? 8 : 4;
  // Dividing instead of multiplying cannot overflow, and the test runs before reserve so a false
  // count allocates nothing.
  if (count > bytes.size() / pair) return std::nullopt;
  std::vector<Point> out;
  out.reserve(std::size_t(count));
  for (std::size_t i = 0; i < count; ++i) {
    if (wide) out.push_back({double(i32_at(bytes, i * 8)), double(i32_at(bytes, i * 8 + 4))});
    else out.push_back({double(i16_at(bytes, i * 4)), double(i16_at(bytes, i * 4 + 2))});
  }
  return out;
}

}  // namespace tavix::word::metafile
