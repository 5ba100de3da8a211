// The graphics state both record players share and the drawing primitives
// they call. Everything here works in logical units on the way in and
// emits device-space commands; play_metafile later rescales device space
// into output units.
//
// Limits (each checked before anything grows): commands 200,000 and
// emitted bytes 268,435,456 (56 a path element, the pixel bytes of an
// image) and the save stack 1,024 set `limit_reached`, which ends playback
// with what was drawn kept; the object table (4,096) and the path bracket
// (2,000,000 elements) drop the excess silently.
#pragma once

#include "word/metafile/metafile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <variant>
#include <vector>

namespace tavix::word::metafile {

inline constexpr std::size_t MAX_COMMANDS = 200'000;
inline constexpr std::uint64_t MAX_EMITTED_BYTES = 268'435'456;
inline constexpr std::size_t MAX_SAVED = 1024;
inline constexpr std::size_t MAX_OBJECTS = 4096;
inline constexpr std::size_t MAX_BRACKET = 2'000'000;
inline constexpr std::uint64_t MAX_POINTS = 2'000'000;
inline constexpr std::uint64_t ELEMENT_BYTES = 56;

struct Point {
  double x = 0, y = 0;
};

struct Element {
  ElementKind kind = ElementKind::MoveTo;
  std::array<Point, 3> p{};
};

struct DeviceStroke {
  Colour colour = 0xFF000000;
  double width = 0;
};

struct DevicePath {
  std::optional<Colour> fill;
  bool even_odd = true;
  std::optional<DeviceStroke> stroke;
  std::vector<Element> elements;
};

struct DeviceImage {
  std::uint32_t pixel_width = 0, pixel_height = 0;
  double x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

using DeviceCommand = std::variant<DevicePath, DeviceImage>;

enum class FrameKind { Measured, Physical, Unknown };

struct PlaybackResult {
  std::vector<DeviceCommand> commands;
  FrameKind frame_kind = FrameKind::Unknown;
  Point frame_origin, frame_size, size_points;
};

struct Pen {
  double width = 0;
  std::uint32_t style = 0;
  Colour colour = 0xFF000000;
};

struct Brush {
  std::uint32_t style = 0;
  Colour colour = 0xFFFFFFFF;
};

struct Placeholder {};
struct Deleted {};
using MetaObject = std::variant<Pen, Brush, Placeholder, Deleted>;

struct Xform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};
Xform operator*(const Xform& a, const Xform& b);

struct Mapping {
  Point window_org{0, 0}, window_ext{1, 1}, viewport_org{0, 0}, viewport_ext{1, 1};
  Xform world;
  Point pixels_per_mm{3.7795275590551185, 3.7795275590551185};
  std::uint32_t map_mode = 1;
};

struct SavedState {
  Pen pen;
  Mapping mapping;
  Brush brush;
  bool even_odd = true;
  bool rop2_nop = false;
};

struct PlaybackContext {
  std::vector<DeviceCommand> commands;
  std::vector<SavedState> saved;
  std::vector<MetaObject> objects;
  std::vector<Element> bracket_path;
  Mapping mapping;
  std::uint64_t emitted_bytes = 0;
  std::set<std::uint32_t> free_slots;
  Pen pen;
  Brush brush;
  Point current_position;
  bool window_ext_set = false, viewport_ext_set = false, even_odd = true, rop2_nop = false, in_path_bracket = false,
       limit_reached = false;

  // ---- mapping ----
  Point map_scale() const;  // step 2 of the mapping: map-mode scale
  Point map_to_device(double x, double y) const;
  std::optional<DeviceStroke> stroke_from_pen() const;

  // ---- objects and state ----
  void create_object(MetaObject object);
  void create_object_at(std::uint32_t index, MetaObject object);
  void delete_object(std::uint32_t index);
  void select_object(std::uint32_t index);
  void save_state();
  void restore_state(std::int32_t n);
  void modify_world_transform(const Xform& xform, std::uint32_t mode);
  void begin_path();
  void end_path() { in_path_bracket = false; }
  void move_to(double x, double y);
  void close_figure();

  // ---- drawing (logical units) ----
  void draw_path(std::vector<Element> elements, bool fill, bool stroke);
  void paint_bracket_path(bool fill, bool stroke);
  void fill_solid_rect(double x, double y, double w, double h, Colour colour);
  void fill_rect_by_rop(double x, double y, double w, double h, std::uint32_t rop);
  void draw_poly(std::span<const Point> points, bool close, bool fill, bool stroke);
  void line_to_points(std::span<const Point> points, bool fill, bool stroke);
  void poly_bezier(Point start, std::span<const Point> points);
  void poly_bezier_to(std::span<const Point> points);
  void rectangle(double left, double top, double right, double bottom);
  // Emits an image command (device units) under the limits.
  void push_device_image(DeviceImage image);

 private:
  void emit(std::vector<Element> elements, bool fill, bool stroke);  // steps 3 to 5, already mapped
  void push_path(DevicePath path);
};

// Shape builders (logical units).
std::vector<Element> rectangle_path(double left, double top, double right, double bottom);
std::vector<Element> round_rect_path(double left, double top, double right, double bottom, double cw, double ch);
std::vector<Element> ellipse_path(double left, double top, double right, double bottom);
// kind 0 arc, 1 chord, 2 pie
std::vector<Element> arc_chord_pie_path(int kind, double left, double top, double right, double bottom, Point start,
                                        Point end);
std::vector<Element> poly_polygon_path(std::span<const Point> points, std::span<const std::uint64_t> counts,
                                       bool close);
void bezier_segments(std::span<const Point> points, std::vector<Element>& out);
void arc_to_cubics(double cx, double cy, double rx, double ry, double start, double sweep, std::vector<Element>& out);

// `count` pairs of signed 16-bit (wide false) or 32-bit (wide true)
// little-endian integers, x then y; none when they do not fit.
std::optional<std::vector<Point>> read_points(std::span<const std::uint8_t> bytes, std::uint64_t count, bool wide);

// The record players; reached through play_metafile only.
std::expected<PlaybackResult, MetafileError> play_wmf(std::span<const std::uint8_t> data);
std::expected<PlaybackResult, MetafileError> play_emf(std::span<const std::uint8_t> data);

// Little-endian reads; bytes past the end read as 0.
std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at);
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at);
inline std::int16_t i16_at(std::span<const std::uint8_t> b, std::size_t at) { return std::int16_t(u16_at(b, at)); }
inline std::int32_t i32_at(std::span<const std::uint8_t> b, std::size_t at) { return std::int32_t(u32_at(b, at)); }
float f32_at(std::span<const std::uint8_t> b, std::size_t at);

}  // namespace tavix::word::metafile
