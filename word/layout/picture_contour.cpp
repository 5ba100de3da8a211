// The wrap outline of a picture from its transparency: the picture is
// decoded (the shared PNG decoder of sheet/image; JPEG pictures have no
// alpha), a grid of at most 48 cells on the longer side is laid over its
// visible part, and the convex outline of the opaque cells comes back in
// fractions of that visible part.

#include "sheet/image/image_decode.h"
#include "word/layout/pages.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {

namespace {

constexpr ImageLimits kContourLimits{16384, 64ull * 1024 * 1024};

bool is_png(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return b.size() >= sizeof sig && std::equal(std::begin(sig), std::end(sig), b.begin());
}

}  // namespace

std::optional<std::vector<std::pair<float, float>>> picture_alpha_outline(std::span<const std::uint8_t> bytes,
                                                                          const std::array<float, 4>& crop) {
  if (!is_png(bytes)) return std::nullopt;
  const auto image = decode_png_rgba(bytes, kContourLimits);
  if (!image) return std::nullopt;
  // The visible part: the crop fractions (left, top, right, bottom), each
  // 0..0.95.
  const auto frac = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 0.95f) : 0.0f; };
  const double W = image->width, H = image->height;
  const auto x0 = std::uint32_t(std::floor(W * frac(crop[0])));
  const auto y0 = std::uint32_t(std::floor(H * frac(crop[1])));
  const auto x1 = std::max(x0, std::uint32_t(std::ceil(W * (1 - frac(crop[2])))));
  const auto y1 = std::max(y0, std::uint32_t(std::ceil(H * (1 - frac(crop[3])))));
  const std::uint32_t w = std::min(x1, image->width) - x0, h = std::min(y1, image->height) - y0;
  if (w == 0 || h == 0) return std::nullopt;
  const std::uint32_t cell = std::max<std::uint32_t>(1, (std::max(w, h) + 47) / 48);
  const std::uint32_t cols = (w + cell - 1) / cell, rows = (h + cell - 1) / cell;
  const std::uint32_t stride = std::max<std::uint32_t>(1, cell / 8);
  auto outline = alpha_contour(cols, rows, x0, y0, x0 + w, y0 + h, cell, stride, image->width, image->height,
                               image->rgba);
  if (!outline) return std::nullopt;
  // Grid fractions to fractions of the visible part.
  const float sx = float(cols) * float(cell) / float(w), sy = float(rows) * float(cell) / float(h);
  for (auto& [x, y] : *outline) {
    x *= sx;
    y *= sy;
  }
  return outline;
}

}  // namespace tavix::word::layout
