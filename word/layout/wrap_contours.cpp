/*
 * Finds the outline that tight or through wrapping follows, trying a stored polygon, then the
 * preset outline of a shape, then the opaque pixels of a PNG. The picture path checks the header
 * for transparency, decodes, cuts the crop into a coarse grid of cells and traces that. Only
 * picture results go into the caller's cache, because they alone need decoding.
 */
#include "word/layout/wrap_contour.h"

#include "word/doc/drawing.h"
#include "word/doc/wrap.h"
#include "word/layout/layout.h"
#include "common/image/image_decode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

namespace tavix::word::layout {

namespace {

constexpr std::uint32_t MAX_SIDE = 8192;
constexpr std::uint64_t MAX_DECODED_BYTES = 536'870'912;
constexpr std::size_t MAX_POLYGON_POINTS = 1024;

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Whether a PNG carries transparency: an alpha colour type or a tRNS chunk
// before the image data.
bool png_has_alpha(std::span<const std::uint8_t> b) {
  // The signature takes 8 bytes and the IHDR chunk 25, so from 33 on the colour type at byte 25
  // can be read.
  if (b.size() < 33) return false;
  const std::uint8_t colour = b[25];
  if (colour == 4 || colour == 6) return true;
  std::size_t at = 8;
  for (int chunks = 0; chunks < 10'000 && at + 8 <= b.size(); ++chunks) {
    const std::uint64_t len = be32(b, at);
    if (std::memcmp(b.data() + at + 4, "tRNS", 4) == 0) return true;
    if (std::memcmp(b.data() + at + 4, "IDAT", 4) == 0) return false;
    // A chunk is its data plus 12 bytes for length, type and checksum. The length is widened to 64
    // bits, so adding to it cannot wrap.
    at += 12 + len;
  }
  return false;
}

bool is_png(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

// Pixel position of an edge, rounded down: 0.25 of 10 is 2. The fraction must not be NaN, which
// the caller ensures before converting.
std::uint32_t crop_edge(float fraction, std::uint32_t size) {
  const float v = float(size) * fraction;
  return v <= 0 ? 0 : v >= float(size) ? size : std::uint32_t(v);
}

}  // namespace

std::size_t ContourKeyHash::operator()(const ContourKey& key) const noexcept {
  std::size_t h = std::hash<std::string>{}(key.media);
  auto mix = [&](std::uint64_t v) { h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::uint64_t(reinterpret_cast<std::uintptr_t>(key.bytes)));
  mix(key.length);
  for (auto c : key.crop) mix(c);
  return h;
}

std::optional<std::vector<std::pair<float, float>>> picture_alpha_outline(std::uint32_t width, std::uint32_t height,
                                                                          std::span<const std::uint8_t> rgba,
                                                                          const std::array<float, 4>& crop) {
  // The product is formed in 64 bits, since two 32-bit sides could wrap and let a short buffer
  // pass.
  if (width == 0 || height == 0 || rgba.size() < std::uint64_t(width) * height * 4) return std::nullopt;
  float c[4];
  for (int i = 0; i < 4; ++i) c[i] = std::isfinite(crop[std::size_t(i)]) ? std::clamp(crop[std::size_t(i)], 0.0f, 1.0f) : 0.0f;
  const std::uint32_t left = crop_edge(c[0], width), top = crop_edge(c[1], height);
  // Kept at or beyond left, so the width below cannot underflow: trimming 0.7 and 0.6 off 100
  // pixels gives 70 and 70, which is an empty crop.
  const std::uint32_t right = std::min(std::max(crop_edge(1 - c[2], width), left), width);
  const std::uint32_t bottom = std::min(std::max(crop_edge(1 - c[3], height), top), height);
  const std::uint32_t cw = right - left, ch = bottom - top;
  if (cw == 0 || ch == 0) return std::nullopt;
  // The smallest whole cell that covers the longer side with at most 48 cells: a crop of 100 by 60
  // gives cells of 3, in 34 columns and 20 rows.
  const std::uint32_t cell = std::max<std::uint32_t>(1, (std::max(cw, ch) + 47) / 48);
  const std::uint32_t columns = std::min<std::uint32_t>((cw + cell - 1) / cell, 48);
  const std::uint32_t rows = std::min<std::uint32_t>((ch + cell - 1) / cell, 48);
  const std::uint32_t stride = std::max<std::uint32_t>(1, cell / 8);
  auto points = alpha_contour(columns, rows, left, top, right, bottom, cell, stride, width, height, rgba);
  if (!points) return std::nullopt;
  // Whole cells can reach past the crop, so fractions of the grid are rescaled to fractions of the
  // crop: 34 cells of 3 over 100 pixels give 1.02. The excess is then capped at 1.
  const float sx = float(columns * cell) / float(cw), sy = float(rows * cell) / float(ch);
  for (auto& [x, y] : *points) {
    x = std::min(x * sx, 1.0f);
    y = std::min(y * sy, 1.0f);
  }
  return points;
}

std::optional<std::vector<std::pair<float, float>>> picture_outline(std::span<const std::uint8_t> bytes,
                                                                    const std::array<float, 4>& crop) {
  if (!is_png(bytes) || !png_has_alpha(bytes)) return std::nullopt;
  // An RGBA pixel takes four bytes, so the byte cap becomes 134217728 pixels.
  const ImageLimits limits{MAX_SIDE, MAX_DECODED_BYTES / 4};
  auto image = decode_png_rgba(bytes, limits);
  if (!image) return std::nullopt;
  return picture_alpha_outline(image->width, image->height, std::span<const std::uint8_t>(image->rgba), crop);
}

std::optional<WrapContour> wrap_contour(const InlineObject& object, const Document& doc, ContourCache& contours) {
  const Float* placement = object.float_anchor();
  if (!placement || (placement->wrap != WrapKind::Tight && placement->wrap != WrapKind::Through)) return std::nullopt;
  if (placement->wrap_polygon) {
    auto points = std::make_shared<std::vector<std::pair<float, float>>>();
    for (const auto& p : placement->wrap_polygon->unit_points()) {
      // Points of a stored polygon past the first 1024 are dropped.
      if (points->size() >= MAX_POLYGON_POINTS) break;
      points->push_back({p.x, p.y});
    }
    return WrapContour(std::move(points));
  }
  if (const auto* shape = object.as<InlineObject::Shape>()) {
    const std::optional<float> corner = shape->extra ? shape->extra->corner : std::nullopt;
    auto outline = preset_wrap_outline(shape->kind, corner, shape->w, shape->h);
    if (!outline) return std::nullopt;
    auto points = std::make_shared<std::vector<std::pair<float, float>>>();
    for (const auto& p : *outline) points->push_back({p.x, p.y});
    return WrapContour(std::move(points));
  }
  const auto* image = object.as<InlineObject::Image>();
  if (!image) return std::nullopt;
  const auto it = doc.media.find(image->media);
  if (it == doc.media.end() || !it->second) return std::nullopt;
  ContourKey key{image->media, it->second.get(), it->second->size(), {}};
  // Comparing bits lets a NaN crop value match itself; compared as a float it would never be found
  // again.
  for (std::size_t i = 0; i < 4; ++i) key.crop[i] = std::bit_cast<std::uint32_t>(image->crop[i]);
  if (!contours.empty()) {
    if (auto hit = contours.find(key); hit != contours.end()) return hit->second;
    // A full cache is emptied whole before the new entry goes in, which keeps it within its limit.
    if (contours.size() >= CONTOUR_CACHE_ENTRIES) contours.clear();
  }
  std::optional<WrapContour> result;
  if (auto points = picture_outline(*it->second, image->crop))
    result = std::make_shared<const std::vector<std::pair<float, float>>>(std::move(*points));
  // A failed trace is stored too, so the same picture is not decoded again at each layout.
  contours[std::move(key)] = result;
  return result;
}

}  // namespace tavix::word::layout
