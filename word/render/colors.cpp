// View colour mappings and the pixel conversions between decoded pictures,
// paint layers and the rasteriser.
#include "word/render/render.h"
#include "word/render/detail/pixels.h"

#include <algorithm>
#include <span>
#include <cmath>

namespace tavix::word::render {

namespace {

// Maps document colours to those of the dark view and converts pixels between straight and
// premultiplied alpha. With the dark view off the colour mappings return their input. Text colour
// builds on the other two mappings: one for the text, one for the background that pack_background
// folded into an integer. Premultiplying yields either bytes in the same order or packed words
// with alpha on top, and the unpremultiply functions reverse it on page pictures, apart from
// rounding.
float luma(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Undoes the sRGB transfer curve, since a contrast ratio needs luminance from linear light, here 0
// to 1.
double linear(std::uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

// Adding 127 rounds to the nearest value, and the result never exceeds a, as premultiplied pixels
// require.
std::uint8_t premultiplied(std::uint8_t c, std::uint8_t a) { return std::uint8_t((unsigned(c) * a + 127) / 255); }

}  // namespace

Rgb map_view_color(const RenderOptions& options, Rgb c) {
  if (!options.dark_view) return c;
  const int f = options.dark_floor;
  const int hi = std::max({c.r, c.g, c.b});
  const int lo = std::min({c.r, c.g, c.b});
  // Adding one offset to all channels keeps their differences. For (200, 30, 30) it is 25, giving
  // (225, 55, 55) before the floor is applied; white drops to the floor and black rises to 255.
  const int d = 255 - hi - lo;  // lightness inverted, hue kept
  const auto channel = [&](int v) {
    const int c1 = std::clamp(v + d, 0, 255);
    return std::uint8_t(std::min(f + c1 * (255 - f) / 255, 255));
  };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

Rgb map_shading_color(const RenderOptions& options, Rgb c) {
  if (!options.dark_view) return c;
  // Squeezes shading into a dark range: black becomes 16 and white 74.
  const auto channel = [](int v) { return std::uint8_t(16 + v * 58 / 255); };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

Rgb map_text_color(const RenderOptions& options, Rgb c, std::uint32_t background) {
  if (!options.dark_view) return c;
  Rgb text = map_view_color(options, c);
  if (!(background & 1)) return text;
  // Over a background the lighter of the mapped and the original colour is kept, as the shading is
  // always dark.
  if (luma(text) < luma(c)) text = c;
  const Rgb back = map_shading_color(
      options, {std::uint8_t(background >> 8), std::uint8_t(background >> 16), std::uint8_t(background >> 24)});
  const double l1 = luminance(text), l2 = luminance(back);
  // 4.5 is the WCAG minimum contrast for normal text. Luminances 0.2 and 0.05 give 0.25 / 0.10 =
  // 2.5, so the text turns white.
  if ((std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05) < 4.5) return {255, 255, 255};
  return text;
}

std::uint32_t pack_background(const std::optional<Rgb>& background) {
  if (!background) return 0;
  // Bit 0 marks a background as present, so black packs to 1 and stays distinct from none.
  return 1u | std::uint32_t(background->r) << 8 | std::uint32_t(background->g) << 16 |
         std::uint32_t(background->b) << 24;
}

float opacity_alpha(float opacity) {
  if (!(opacity > 0)) return 0;  // NaN too
  // Cuts down to a whole step of 255: 0.5 becomes 127 / 255.
  return float(int(std::min(opacity, 1.0f) * 255.0f)) / 255.0f;
}

std::vector<std::uint8_t> premultiply_rgba8(std::span<const std::uint8_t> rgba) {
  std::vector<std::uint8_t> out(rgba.begin(), rgba.end());
  for (std::size_t i = 0; i + 4 <= out.size(); i += 4) {
    const std::uint8_t a = out[i + 3];
    for (int k = 0; k < 3; ++k) out[i + k] = premultiplied(out[i + k], a);
  }
  return out;
}

std::optional<Pixmap> pixmap_from_rgba8(std::uint32_t width, std::uint32_t height,
                                        std::span<const std::uint8_t> rgba) {
  if (width < 1 || width > 65'535 || height < 1 || height > 65'535) return std::nullopt;
  // The product is taken in 64 bits, as the largest sizes overflow 32.
  if (rgba.size() != std::uint64_t(width) * height * 4) return std::nullopt;
  return detail::pack_pixels(width, height, rgba.data(), [](const std::uint8_t* s) {
    const std::uint8_t a = s[3];
    return std::uint32_t(a) << 24 | std::uint32_t(premultiplied(s[0], a)) << 16 |
           std::uint32_t(premultiplied(s[1], a)) << 8 | premultiplied(s[2], a);
  });
}

std::array<std::uint8_t, 4> Pixmap::rgba(std::uint32_t x, std::uint32_t y) const {
  const std::uint32_t px = pixels[std::size_t(y) * width + x];
  return {std::uint8_t(px >> 16), std::uint8_t(px >> 8), std::uint8_t(px), std::uint8_t(px >> 24)};
}

std::vector<ColorStop> paint_stops_to_color_stops(const std::vector<PaintStop>& stops, bool text,
                                                  std::uint32_t background, const RenderOptions& options) {
  std::vector<ColorStop> out;
  out.reserve(stops.size());
  for (const PaintStop& s : stops) {
    const Rgb c = text ? map_text_color(options, s.color, background) : map_view_color(options, s.color);
    const float offset = std::isnan(s.offset) ? 0.0f : std::clamp(s.offset, 0.0f, 1.0f);
    out.push_back({offset, {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, opacity_alpha(s.alpha)}});
  }
  return out;
}

namespace {

void unpremultiply_bytes(std::span<std::uint8_t> px) {
  const std::size_t n = px.size() / 4;
  std::size_t i = 0;
  while (i < n) {
    // Pages are mostly opaque: skip runs of opaque pixels eight at a time.
    if (i + 8 <= n) {
      // The AND of eight alpha bytes is 255 only if each of them is.
      std::uint64_t all = ~std::uint64_t(0);
      for (std::size_t k = 0; k < 8; ++k) all &= px[4 * (i + k) + 3];
      if (all == 255) {
        i += 8;
        continue;
      }
    }
    std::uint8_t* p = px.data() + 4 * i++;
    const unsigned a = p[3];
    // Skipping alpha 0 also avoids a division by zero below.
    if (a == 0 || a == 255) continue;
    // Half the alpha is added for rounding, and the cap catches a colour above its alpha. A 100
    // under alpha 128 gives 199.
    for (int k = 0; k < 3; ++k) p[k] = std::uint8_t(std::min((p[k] * 255u + a / 2) / a, 255u));
  }
}

}  // namespace

std::vector<std::uint8_t> unpremultiplied_rgba(const PagePixmap& pixmap) {
  std::vector<std::uint8_t> out = pixmap.data;
  unpremultiply_bytes(out);
  return out;
}

void unpremultiply(PagePixmap& pixmap) { unpremultiply_bytes(pixmap.data); }

}  // namespace tavix::word::render
