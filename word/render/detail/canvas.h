// The rasteriser context of one band of a pixmap, over cairo: a transform,
// a paint, a stroke, a fill rule, and a stack of clip and opacity layers
// that must be empty again before the band is finished.
#pragma once

#include "word/render/render.h"

#include <cairo.h>

#include <vector>

namespace tavix::word::render {

enum class Join : std::uint8_t { Bevel, Miter, Round };
enum class Cap : std::uint8_t { Butt, Square, Round };

struct Stroke {
  double width = 1;
  Join join = Join::Miter;
  Cap cap = Cap::Butt;
  std::vector<double> dash;
};

// A glyph's coverage at one size and sub-pixel phase: 8-bit alpha, rows
// top to bottom; (left, top) is the offset of its first pixel from the
// pixel the pen falls in.
struct GlyphMask {
  std::int32_t left = 0, top = 0;
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> alpha;
};

class Canvas {
 public:
  // `data` holds `height` rows of `width` 32-bit pixels; `origin_y` is the
  // pixmap row of the band's first row (device transforms are moved up by it).
  Canvas(std::uint32_t* data, std::uint32_t width, std::uint32_t height, std::uint32_t origin_y);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void set_transform(const Transform& t);
  void set_solid(float r, float g, float b, float a);
  void set_solid(Rgb c, float alpha) { set_solid(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha); }
  // `paint` maps the pixmap's pixels to the current user space.
  void set_image(const PixmapPtr& pixmap, const Transform& paint, bool repeat);
  // extend: 0 pad, 1 repeat, 2 reflect.
  void set_linear_gradient(double x0, double y0, double x1, double y1, const std::vector<ColorStop>& stops,
                           std::uint8_t extend = 0);
  void set_radial_gradient(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                           const std::vector<ColorStop>& stops, std::uint8_t extend);
  void set_even_odd(bool even_odd);
  void set_stroke(const Stroke& stroke);

  void fill_path(const layout::GeoPath& path);
  void stroke_path(const layout::GeoPath& path);
  // In the current user space.
  void fill_rect(double x0, double y0, double x1, double y1);
  void push_clip(const layout::GeoPath& path);
  void push_opacity(float alpha);
  // A layer composited back with an operator (OpenType COLR numbering).
  void push_blend(std::uint8_t mode);
  void pop_layer();
  std::size_t layers() const { return layers_.size(); }
  void finish();  // pops what is left and flushes
  // Draws a coverage mask in the current solid colour (premultiplied
  // 0..255 channels) at device pixel (x, y) of the whole pixmap.
  void blend_mask(const GlyphMask& mask, std::int64_t x, std::int64_t y, const std::array<std::uint32_t, 4>& rgba);

  cairo_t* cr() { return cr_; }

 private:
  void apply_paint();
  void sync();  // tells cairo about pixels written directly
  void add_path(const layout::GeoPath& path);
  std::uint32_t* data_ = nullptr;
  std::uint32_t width_ = 0, height_ = 0;
  bool dirty_ = false;  // pixels written behind cairo's back
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_pattern_t* paint_ = nullptr;
  cairo_surface_t* image_ = nullptr;
  PixmapPtr image_owner_;
  Transform transform_;
  std::uint32_t origin_y_ = 0;
  enum class Layer : std::uint8_t { Clip, Opacity, Blend };
  std::vector<Layer> layers_;
  std::vector<float> alphas_;
  std::vector<cairo_operator_t> operators_;
};

}  // namespace tavix::word::render
