// Lengths in the user's unit, angles, and the rotation and flip of objects
// about their centre. The model stores lengths in points and angles in
// degrees; layout, rendering, PDF export and the editor canvas all turn
// objects with the formulas here, so that a rotated or flipped object is
// drawn, hit-tested and bounded alike.
//
// Every function is total: a length or angle that is not a finite number is
// replaced (by 0 unless stated) before it is used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavix::word {

enum class LengthUnit : std::uint8_t { Inches, Centimeters, Millimeters, Points, Picas };

inline constexpr std::string_view kLengthUnitNames[] = {"inches", "centimeters", "millimeters",
                                                       "points", "picas"};

// Points in one unit: 72, 28.346457, 2.8346457, 1, 12.
float points_per_unit(LengthUnit unit);

// The suffix shown after a number: the inch mark '"' without a space, or
// " cm", " mm", " pt", " pi".
std::string_view unit_suffix(LengthUnit unit);

// The length in the unit with at most two decimals, trailing zeros dropped,
// and `decimal_separator` in place of the point: 72 pt in inches is "1",
// 36 pt is "0,5" with ','. Minus zero is written "0".
std::string format_length(LengthUnit unit, char decimal_separator, float points);

// `format_length` followed by the unit's suffix.
std::string format_length_label(LengthUnit unit, char decimal_separator, float points);
std::string format_length_label_dot(LengthUnit unit, float points);

// An angle in degrees brought into [0, 360); not finite gives 0.
float normalize_angle(float degrees);

// Degrees to radians in single precision, the factor every drawing path
// uses so that painting, hit-testing and bounding agree to the bit.
inline constexpr float kDegToRad = 0.017453292f;

struct Point {
  float x = 0;
  float y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  float w = 0;
  float h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;

  // Grown by d on every side (shrunk for a negative d); a size never goes
  // below 0, and a result that is not finite becomes 0.
  Rect inflate(float d) const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// The affine map (x, y) -> (a·x + c·y + e, b·x + d·y + f).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend bool operator==(const Affine&, const Affine&) = default;
};

// The transform of a rotated object: flips first, then the rotation, both
// about the object's centre. The angle is clockwise on the page (y grows
// downwards) and kept in [0, 360).
struct Rotation {
  float angle = 0;
  bool flip_h = false;
  bool flip_v = false;

  static Rotation make(bool flip_h, bool flip_v, float degrees);

  bool is_identity() const;

  // The page position of object point (px, py) for an object centred at
  // (cx, cy).
  Point apply_to_point(float cx, float cy, float px, float py) const;
  // The object-frame point that `apply_to_point` takes to the page point.
  Point apply_to_point_inverse(float cx, float cy, float px, float py) const;
  Affine to_affine(float cx, float cy) const;

  // The axis-aligned box around the rotated rect, centred on its centre.
  Rect bounding_box(const Rect& rect) const;
  Size rotated_size(float width, float height) const;

  // The one rotation equal to `inner` followed by `outer`.
  static Rotation compose(const Rotation& inner, const Rotation& outer);

  friend bool operator==(const Rotation&, const Rotation&) = default;
};

struct PixelSize {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A pixel size with the same proportions whose area is at most the budget
// (sizes and budget of 0 count as 1).
PixelSize fit_pixel_budget(std::uint32_t width, std::uint32_t height, std::uint64_t max_pixels);

// Whether an image of that size at 8 bytes per pixel fits in the budget.
bool pixel_buffer_fits(std::uint64_t width, std::uint64_t height, std::uint64_t byte_budget);

}  // namespace tavix::word
