// The outlines that text wrapped "tight" or "through" follows around a
// floating object: a stored wrap polygon, a preset shape's outline, or the
// convex hull of a picture's opaque pixels, in fractions of the object's
// box. Picture outlines are remembered in a map the caller owns.
#pragma once

#include "word/doc/document.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavix::word::layout {

// Points (x, y): x a fraction of the box width from its left edge, y of its
// height from its top edge. Shared and never changed.
using WrapContour = std::shared_ptr<const std::vector<std::pair<float, float>>>;

// A picture's bytes as the media map holds them, and the crop it is shown
// with. The buffer's address is its identity; the key does not keep it alive.
struct ContourKey {
  std::string media;
  const void* bytes = nullptr;
  std::uint64_t length = 0;
  std::array<std::uint32_t, 4> crop{};  // bit patterns
  friend bool operator==(const ContourKey&, const ContourKey&) = default;
};
struct ContourKeyHash {
  std::size_t operator()(const ContourKey& key) const noexcept;
};
// Absent values record a picture without a usable outline.
using ContourCache = std::unordered_map<ContourKey, std::optional<WrapContour>, ContourKeyHash>;
inline constexpr std::size_t CONTOUR_CACHE_ENTRIES = 256;

// None when the object has no outline (not wrapped tight or through, no
// polygon, a shape whose outline is its box, a drawing or group, a missing,
// undecodable, opaque or too large picture).
std::optional<WrapContour> wrap_contour(const InlineObject& object, const Document& doc, ContourCache& contours);

// The convex outline of an RGBA picture's opaque pixels within a crop
// (left, top, right, bottom fractions trimmed), in fractions of the crop
// box; none when the crop box is empty or the outline is rejected.
// The outline of a picture file's opaque pixels, in fractions of its visible
// part. Only PNG files with transparency are traced: JPEG has no alpha
// channel, and the other formats are not decoded here.
std::optional<std::vector<std::pair<float, float>>> picture_outline(std::span<const std::uint8_t> bytes,
                                                                    const std::array<float, 4>& crop);
std::optional<std::vector<std::pair<float, float>>> picture_alpha_outline(std::uint32_t width, std::uint32_t height,
                                                                          std::span<const std::uint8_t> rgba,
                                                                          const std::array<float, 4>& crop);

}  // namespace tavix::word::layout
