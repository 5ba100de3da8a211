/*
 * Data types for drawing one glyph in colour, and the functions that produce them. A glyph ends up
 * as a GlyphImage, which is either a flat list of ColorCommand records or a single bitmap placed
 * in font units. ColorGlyphRecorder gathers the list through its push, pop and fill calls, taking
 * palette indexes in and storing brushes; finish_color_commands then consumes the recorder and may
 * yield nothing. Bitmaps take a separate path, from EmbeddedBitmap through bitmap_glyph_image to
 * BitmapImage.
 */
#pragma once
// Colour glyphs (COLR layers and paint graphs against the first CPAL
// palette) and embedded bitmap glyphs (sbix, CBDT), for the renderer.

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "word/fonts/fontdb.h"

namespace tavix::word::fonts {

struct GlyphColor {
  bool foreground = false;  // the text colour, with `alpha`
  // With `foreground` false the defaults mean transparent black, so a colour left unset is not the
  // text colour.
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  float alpha = 1;
  bool operator==(const GlyphColor&) const = default;
};
struct ColorStop {
  GlyphColor color;
  float offset = 0;
};
struct SolidBrush {
  GlyphColor color;
};
struct LinearGradient {
  std::vector<ColorStop> stops;
  std::array<double, 2> p0{}, p1{};
  std::uint8_t extend = 0;
};
struct RadialGradient {
  std::vector<ColorStop> stops;
  std::array<float, 2> c0{};
  double r0 = 0;
  std::array<double, 2> c1{};
  double r1 = 0;
  std::uint8_t extend = 0;
};
struct SweepGradient {
  std::vector<ColorStop> stops;
  std::array<float, 2> centre{};
  double start_angle = 0, end_angle = 0;
  std::uint8_t extend = 0;
};
using ColorBrush = std::variant<SolidBrush, LinearGradient, RadialGradient, SweepGradient>;

// Each command carries all four payload fields whatever its kind, so a list costs the same space
// per entry for a pop as for a fill.
struct ColorCommand {
  enum Kind { PushTransform, PopTransform, PushClip, PopClip, PushLayer, PopLayer, FillBrush };
  Kind kind = PopTransform;
  // The default is six zeros, not the identity: it would send every point to the origin, so a
  // transform command must have this set.
  std::array<double, 6> transform{};  // xx, yx, xy, yy, dx, dy
  PathElements clip;                  // y upward
  std::uint8_t composite = 0;
  ColorBrush brush;
};

struct BitmapImage {
  enum Format { Png, Bgra } format = Bgra;
  std::vector<std::uint8_t> bytes;
  double left = 0, top = 0, right = 0, bottom = 0;  // font units, y downward
  std::uint32_t width = 0, height = 0;
  float ppem = 0;
};

using GlyphImage = std::variant<std::vector<ColorCommand>, BitmapImage>;

// The colour-glyph walker's view of a brush before palette resolution.
struct RawStop {
  float offset = 0;
  std::uint16_t palette_index = 0;
  float alpha = 1;
};

inline constexpr std::size_t MAX_COLOR_COMMANDS = 20'000;

class ColorGlyphRecorder {
 public:
  ColorGlyphRecorder(const FontFace& face, std::vector<std::array<std::uint8_t, 4>> palette_rgba)
      : face_(face), palette_(std::move(palette_rgba)) {}
  void push_transform(const std::array<float, 6>& affine);
  void pop_transform();
  void push_clip_glyph(std::uint32_t glyph);
  void push_clip_box(float x_min, float y_min, float x_max, float y_max);
  void pop_clip();
  void fill_solid(std::uint16_t palette_index, float alpha);
  void fill(ColorBrush resolved);
  void fill_glyph(std::uint32_t glyph, const std::optional<std::array<float, 6>>& brush_transform,
                  std::uint16_t palette_index, float alpha);
  void push_layer(std::uint8_t mode);
  void pop_layer();
  GlyphColor resolve(std::uint16_t palette_index, float alpha) const;
  const std::vector<std::array<std::uint8_t, 4>>& palette() const { return palette_; }
  std::vector<ColorCommand> commands;
  bool overflow = false;

 private:
  bool room();
  // Held by reference, so the face must outlive the recorder. The reference member also makes the
  // recorder impossible to assign to.
  const FontFace& face_;
  std::vector<std::array<std::uint8_t, 4>> palette_;
};

std::optional<std::vector<ColorCommand>> finish_color_commands(ColorGlyphRecorder&& recorder);
// Takes the palette as an argument rather than a recorder; ColorGlyphRecorder::palette() returns
// the matching type.
std::vector<ColorStop> resolve_color_stops(const std::vector<RawStop>& stops,
                                           const std::vector<std::array<std::uint8_t, 4>>& palette);

struct EmbeddedBitmap {
  // Mask has no counterpart in BitmapImage::Format, so a mask cannot pass into the result under
  // its own kind.
  enum Kind { Png, Bgra, Mask } kind = Bgra;
  std::vector<std::uint8_t> data;
  std::uint32_t width = 0, height = 0;
  float ppem_x = 0, ppem_y = 0;
  // The outer bearings and the inner offsets use different units and cannot be added directly. At
  // 1000 units per em and 100 ppem, one pixel is 10 font units.
  double bearing_x = 0, bearing_y = 0;  // outer, font units
  double inner_x = 0, inner_y = 0;      // pixels
  bool bottom_left_origin = false;
};
std::optional<BitmapImage> bitmap_glyph_image(const EmbeddedBitmap& bitmap, double units_per_em);
float bitmap_request_size(float pixel_size);

bool has_color_glyphs(const FontFace& face);
std::optional<GlyphImage> color_glyph(const FontFace& face, std::uint32_t glyph, float pixel_size);

}  // namespace tavix::word::fonts
