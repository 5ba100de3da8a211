// Colour and bitmap glyphs: images built from the font database's colour
// glyph sources, cached by face, glyph and power-of-two size bucket, and
// painted into a band (bitmaps as image fills, colour commands replayed
// with clips, blend layers and gradients).
#include "word/render/detail/canvas.h"
#include "word/render/detail/pixels.h"
#include "word/render/render.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace tavix::word::render {

namespace {

// Builds images for colour glyphs, caches them, and paints them onto a canvas. glyph_image rounds
// the size up to a bucket and looks in a process-wide cache; on a miss it builds either a decoded
// bitmap or a list of colour commands. A glyph without a usable image is cached as null, so it is
// not tried again until the cache is emptied. The foreground colour enters only in
// paint_glyph_image, so one cached image serves text of different colours. The mutex covers lookup
// and insertion, but not the building.
struct Key {
  std::uint32_t face, glyph, bucket;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    return std::hash<std::uint64_t>()((std::uint64_t(k.face) << 32 | k.glyph) * 31 + k.bucket);
  }
};
struct GlyphImageCache {
  std::mutex mutex;
  std::unordered_map<Key, GlyphImagePtr, KeyHash> entries;
  // The sum of charge() over the entries; it changes together with them, under the mutex.
  std::uint64_t total = 0;
};
GlyphImageCache& glyph_cache() {
  static GlyphImageCache cache;
  return cache;
}

// An estimate in bytes. A null costs 64, so missing glyphs count towards the limit too, and a 128
// by 128 bitmap costs 64 + 65536 = 65600.
std::uint64_t charge(const GlyphImagePtr& image) {
  if (!image) return 64;
  if (const auto* b = std::get_if<GlyphBitmap>(image.get()))
    return 64 + (b->pixmap ? std::uint64_t(b->pixmap->width) * b->pixmap->height * 4 : 0);
  return 64 + 64 * std::get<std::vector<fonts::ColorCommand>>(*image).size();
}

// True for a transform with a non-finite entry or almost no area, which has no usable inverse.
bool degenerate(const Transform& t) {
  return !(std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.e) && std::isfinite(t.f)) ||
         std::abs(t.a * t.d - t.b * t.c) < 1e-12;
}

// A foreground entry takes the text colour and scales its alpha: 0.5 in the text and 0.5 in the
// entry give 0.25. A non-finite entry alpha leaves the text colour as it is.
std::array<float, 4> color_of(const fonts::GlyphColor& c, const std::array<float, 4>& fg) {
  if (!c.foreground) return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
  if (!std::isfinite(c.alpha)) return fg;
  return {fg[0], fg[1], fg[2], fg[3] * std::clamp(c.alpha, 0.0f, 1.0f)};
}

layout::GeoPath rect_path(double x0, double y0, double x1, double y1) {
  using fonts::PathElement;
  return {{PathElement::MoveTo, {x0, y0}}, {PathElement::LineTo, {x1, y0}}, {PathElement::LineTo, {x1, y1}},
          {PathElement::LineTo, {x0, y1}}, {PathElement::ClosePath, {}}};
}

// Limits gradient geometry to finite, moderate values; NaN fails as well.
bool small(double v) { return std::isfinite(v) && std::abs(v) < 1e7; }

}  // namespace

// Rounds up to a power of two, so a cached image is at least as large as asked for, up to 4096: 33
// gives 64, and 64 stays 64. Sizes below 1 give 1.
std::uint32_t glyph_size_bucket(double ppem) {
  if (!std::isfinite(ppem)) return 64;
  const auto n = std::uint32_t(std::ceil(std::clamp(ppem, 1.0, 4096.0)));
  if (n < 2) return 1;
  std::uint32_t b = 1;
  while (b < n) b <<= 1;
  return b;
}

std::vector<ColorStop> convert_color_stops(const std::vector<fonts::ColorStop>& stops,
                                           const std::array<float, 4>& foreground) {
  std::vector<ColorStop> out;
  out.reserve(stops.size());
  for (const fonts::ColorStop& s : stops) {
    // Offsets outside 0 to 1 are kept, unlike in paint_stops_to_color_stops; only NaN and extreme
    // values are replaced.
    const float offset = std::isnan(s.offset) ? 0.0f : std::clamp(s.offset, -1e6f, 1e6f);
    out.push_back({offset, color_of(s.color, foreground)});
  }
  return out;
}

std::optional<Pixmap> bgra_glyph_pixmap(std::span<const std::uint8_t> bgra, std::uint32_t w, std::uint32_t h) {
  // Surplus bytes are accepted here, whereas pixmap_from_rgba8 wants the exact length.
  if (w < 1 || w > 65'535 || h < 1 || h > 65'535 || bgra.size() < std::uint64_t(w) * h * 4) return std::nullopt;
  return detail::pack_pixels(w, h, bgra.data(), [](const std::uint8_t* s) {
    const std::uint32_t a = s[3];
    // The data is premultiplied already; capping keeps it valid.
    return a << 24 | std::min<std::uint32_t>(s[2], a) << 16 | std::min<std::uint32_t>(s[1], a) << 8 |
           std::min<std::uint32_t>(s[0], a);
  });
}

// The given width and height are upper limits; the pixmap takes the size found in the PNG header.
std::optional<Pixmap> png_glyph_pixmap(std::span<const std::uint8_t> png, std::uint32_t w, std::uint32_t h) {
  if (w < 1 || w > 2048 || h < 1 || h > 2048) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  // The header's size is checked against the declared one before decoding.
  if (image.width < 1 || image.width > w || image.height < 1 || image.height > h) {
    png_image_free(&image);
    return std::nullopt;
  }
  // The format must be set before PNG_IMAGE_SIZE, which derives the bytes per pixel from it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  // A successful finish releases libpng's state itself, so only the failing paths free it.
  if (rgba.size() > std::uint64_t(w) * h * 8 + 65'536 ||
      !png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return pixmap_from_rgba8(image.width, image.height, rgba);
}

std::optional<GlyphImage> build_glyph_image(const fonts::FontFace& face, std::uint32_t glyph, std::uint32_t ppem) {
  // Callers pass the bucket size, not the exact text size; the transform given when painting does
  // the final scaling.
  auto source = fonts::color_glyph(face, glyph, float(ppem));
  if (!source) return std::nullopt;
  if (auto* commands = std::get_if<std::vector<fonts::ColorCommand>>(&*source)) return GlyphImage{std::move(*commands)};
  const auto& bitmap = std::get<fonts::BitmapImage>(*source);
  const auto pixmap = bitmap.format == fonts::BitmapImage::Png
                          ? png_glyph_pixmap(bitmap.bytes, bitmap.width, bitmap.height)
                          : bgra_glyph_pixmap(bitmap.bytes, bitmap.width, bitmap.height);
  if (!pixmap) return std::nullopt;
  return GlyphImage{GlyphBitmap{std::make_shared<const Pixmap>(*pixmap),
                                {bitmap.left, bitmap.top, bitmap.right, bitmap.bottom}}};
}

GlyphImagePtr glyph_image(const fonts::FontFace& face, std::uint32_t glyph, double ppem, bool use_cache) {
  const std::uint32_t bucket = glyph_size_bucket(ppem);
  const auto build = [&]() -> GlyphImagePtr {
    auto image = build_glyph_image(face, glyph, bucket);
    return image ? std::make_shared<const GlyphImage>(std::move(*image)) : nullptr;
  };
  // Without the cache nothing is read from it or stored in it.
  if (!use_cache) return build();
  GlyphImageCache& cache = glyph_cache();
  const Key key{face.id, glyph, bucket};
  {
    std::lock_guard lock(cache.mutex);
    // A stored null is a hit as well and is returned as it is.
    if (const auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;
  }
  // Decoding can be slow, so other threads are not kept waiting. Two threads may then build the
  // same image, which the insertion below allows for.
  GlyphImagePtr image = build();  // outside the lock
  const std::uint64_t cost = charge(image);
  std::lock_guard lock(cache.mutex);
  // Everything is dropped at once. Images still in use survive, since their holders share
  // ownership.
  if (cache.entries.size() > GLYPH_IMAGE_ENTRIES || cache.total + cost > GLYPH_IMAGE_BYTES) {
    cache.entries.clear();
    cache.total = 0;
  }
  // An image larger than the whole limit is returned but not stored.
  if (cost <= GLYPH_IMAGE_BYTES) {
    // Another thread may have stored this key meanwhile. Its charge is taken off before the entry
    // is replaced, or it would be counted twice; the min keeps the unsigned total from wrapping.
    if (const auto it = cache.entries.find(key); it != cache.entries.end())
      cache.total -= std::min(cache.total, charge(it->second));
    cache.entries[key] = image;
    cache.total += cost;
  }
  return image;
}

GlyphImageCacheStats glyph_image_cache_stats() {
  GlyphImageCache& cache = glyph_cache();
  std::lock_guard lock(cache.mutex);
  return {cache.entries.size(), cache.total};
}

// Leaves the canvas with as many layers as it found, whatever the commands push or pop.
void paint_glyph_image(Canvas& cv, const GlyphImage& image, const Transform& t0, const std::array<float, 4>& fg,
                       double em, float opacity) {
  if (degenerate(t0)) return;
  // One layer around the whole glyph lets overlapping fills fade together rather than each by
  // itself. A NaN opacity paints without a layer.
  const bool layer = std::isfinite(opacity) && std::clamp(opacity, 0.0f, 1.0f) < 1;
  if (layer) cv.push_opacity(std::clamp(opacity, 0.0f, 1.0f));
  if (const auto* bitmap = std::get_if<GlyphBitmap>(&image)) {
    if (bitmap->pixmap) {
      const auto [x0, y0, x1, y1] = bitmap->placement;
      const double pw = std::max<double>(bitmap->pixmap->width, 1), ph = std::max<double>(bitmap->pixmap->height, 1);
      cv.set_transform(t0);
      // Maps pixmap pixels onto the placement box: 64 pixels across a box 16 wide give a scale of
      // 0.25.
      cv.set_image(bitmap->pixmap, Transform::translate(x0, y0) * Transform::scale((x1 - x0) / pw, (y1 - y0) / ph),
                   false);
      cv.fill_rect(x0, y0, x1, y1);
    }
  } else {
    const auto& commands = std::get<std::vector<fonts::ColorCommand>>(image);
    // A missing or invalid em falls back to 1000; it only sets the size of the filled square.
    const double e = std::isfinite(em) && em > 0 ? em : 1000.0;
    // The commands have y pointing up, so y is negated before t0 applies.
    const Transform base = t0 * Transform::scale(1, -1);
    std::vector<Transform> stack{base};
    std::size_t pushed = 0;
    for (const fonts::ColorCommand& c : commands) {
      const Transform& top = stack.back();
      switch (c.kind) {
        case fonts::ColorCommand::PushTransform: {
          const auto& m = c.transform;
          // The product is complete before push_back may reallocate the stack, after which the
          // reference top must not be used.
          stack.push_back(top * Transform{m[0], m[1], m[2], m[3], m[4], m[5]});
          break;
        }
        case fonts::ColorCommand::PopTransform:
          // The base is never popped, so stack.back() is valid for every command.
          if (stack.size() > 1) stack.pop_back();
          break;
        case fonts::ColorCommand::PushClip:
          cv.set_transform(degenerate(top) ? Transform{} : top);
          // A clip is pushed even under a degenerate transform, so that its PopClip finds a layer
          // of its own.
          cv.push_clip(degenerate(top) ? layout::GeoPath{} : c.clip);  // an empty clip hides everything
          ++pushed;
          break;
        case fonts::ColorCommand::PopClip:
        case fonts::ColorCommand::PopLayer:
          // Clips and blend layers share one count because the canvas pops whichever is on top.
          // Pops beyond it are ignored, or they would remove the opacity layer or layers of the
          // caller.
          if (pushed > 0) cv.pop_layer(), --pushed;
          break;
        case fonts::ColorCommand::PushLayer:
          cv.push_blend(c.composite);
          ++pushed;
          break;
        case fonts::ColorCommand::FillBrush: {
          // Leaves only the switch: this fill is skipped and the next command runs.
          if (degenerate(top)) break;
          cv.set_transform(top);
          bool draw = true;
          if (const auto* solid = std::get_if<fonts::SolidBrush>(&c.brush)) {
            const auto col = color_of(solid->color, fg);
            cv.set_solid(col[0], col[1], col[2], col[3]);
          } else if (const auto* lin = std::get_if<fonts::LinearGradient>(&c.brush)) {
            if (lin->stops.empty()) draw = false;
            else if (lin->stops.size() == 1) {
              const auto col = color_of(lin->stops[0].color, fg);
              cv.set_solid(col[0], col[1], col[2], col[3]);
            } else if (small(lin->p0[0]) && small(lin->p0[1]) && small(lin->p1[0]) && small(lin->p1[1])) {
              cv.set_linear_gradient(lin->p0[0], lin->p0[1], lin->p1[0], lin->p1[1], convert_color_stops(lin->stops, fg),
                                     lin->extend);
            } else {
              draw = false;
            }
          } else if (const auto* rad = std::get_if<fonts::RadialGradient>(&c.brush)) {
            // The inner radius may be negative here, as it is raised to 0 when used, but the outer
            // one must be above 0.
            const bool ok = small(rad->c0[0]) && small(rad->c0[1]) && small(rad->c1[0]) && small(rad->c1[1]) &&
                            small(rad->r0) && rad->r1 > 0 && small(rad->r1);
            if (rad->stops.empty()) draw = false;
            else if (rad->stops.size() == 1 || !ok) {
              // Unusable geometry falls back to the last stop's colour; with a single stop that is
              // the same one.
              const auto col = color_of(rad->stops.back().color, fg);
              cv.set_solid(col[0], col[1], col[2], col[3]);
            } else {
              cv.set_radial_gradient(rad->c0[0], rad->c0[1], std::max(rad->r0, 0.0), rad->c1[0], rad->c1[1], rad->r1,
                                     convert_color_stops(rad->stops, fg), rad->extend);
            }
          } else if (const auto* sweep = std::get_if<fonts::SweepGradient>(&c.brush)) {
            // The rasteriser has no sweep paint: one stop, or the colour
            // halfway along the sweep, stands for it.
            if (sweep->stops.empty() || !small(sweep->centre[0]) || !small(sweep->centre[1]) ||
                !small(sweep->start_angle) || !small(sweep->end_angle) ||
                (sweep->start_angle == sweep->end_angle && sweep->extend != 0))
              draw = false;
            else {
              // Integer division picks the middle by index, not by offset: index 1 of three stops,
              // index 2 of four.
              const auto col = color_of(sweep->stops[sweep->stops.size() / 2].color, fg);
              cv.set_solid(col[0], col[1], col[2], col[3]);
            }
          }
          if (!draw) break;
          // The em square with one em of margin, in the coordinates of the
          // bottom, filled under the current paint of the top.
          cv.set_transform(base);
          // With an em of 1000 the square runs from -1000 to 2000 on both axes, and the clips
          // pushed before cut it to the glyph's shapes.
          cv.fill_path(rect_path(-e, -e, 2 * e, 2 * e));
          break;
        }
      }
    }
    while (pushed > 0) cv.pop_layer(), --pushed;
  }
  // Layers nest, so this one is closed last, after the loop above has popped what the commands
  // left open.
  if (layer) cv.pop_layer();
}

}  // namespace tavix::word::render
