/*
 * Turns the bytes of a picture into a FlowPicture with a size in points. Both sized builders give
 * nothing for missing bytes or an unknown kind, fill in a missing width or height from the
 * picture's pixel size, and narrow a wide picture with its height in proportion. They differ in
 * their limits and in what they do with a given size that cannot be used. Pictures embedded in an
 * address are decoded separately, into bytes that a builder can then take.
 */
#include "word/formats/detail/picture_inlines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "word/formats/data_uri.h"

namespace tavix::formats {

namespace {

float clamp_side(float v) {
  // Comparing NaN with 0 is false, so NaN and minus infinity give the smallest side and plus
  // infinity the largest.
  if (!std::isfinite(v)) return v > 0 ? kMaxPictureSide : kMinPictureSide;
  return std::clamp(v, kMinPictureSide, kMaxPictureSide);
}

// The picture's own size in points, 72 x 72 when its header gives none.
std::pair<float, float> natural_size(std::span<const std::uint8_t> bytes) {
  const auto px = picture_pixel_size(bytes);
  // A side of 0 would end up as a divisor in given_or_own_size.
  if (!px || px->first == 0 || px->second == 0) return {72.0f, 72.0f};
  // A pixel counts as 0.75 pt, so 200 x 100 pixels become 150 x 75 pt.
  return {static_cast<float>(px->first) * 0.75f, static_cast<float>(px->second) * 0.75f};
}

// The given width and height; one of them and the other in the proportion
// of the picture's own size; or that size when neither is given.
std::pair<float, float> given_or_own_size(std::optional<float> width, std::optional<float> height, float own_w,
                                          float own_h) {
  if (width && height) return {*width, *height};
  // With an own size of 150 x 75, a width of 100 alone gives a height of 50.
  if (width) return {*width, *width * own_h / own_w};
  if (height) return {*height * own_w / own_h, *height};
  return {own_w, own_h};
}

FlowPicture flow_picture(std::string_view kind, std::string alt, PictureBytes bytes, float width, float height) {
  FlowPicture picture;
  picture.format = std::string(kind);
  picture.alt = std::move(alt);
  picture.data = std::move(bytes);
  picture.width = width;
  picture.height = height;
  return picture;
}

}  // namespace

std::optional<FlowPicture> picture_from_bytes(std::vector<std::uint8_t> bytes, std::string_view description) {
  return picture_from_bytes_with_size(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)),
                                      std::nullopt, std::nullopt, description);
}

std::optional<FlowPicture> picture_from_bytes_with_size(PictureBytes bytes, std::optional<float> width,
                                                        std::optional<float> height, std::string_view alt) {
  if (!bytes) return std::nullopt;
  const std::string_view kind = picture_kind_word(*bytes);
  if (kind.empty()) return std::nullopt;
  const auto [own_w, own_h] = natural_size(*bytes);
  auto [w, h] = given_or_own_size(width, height, own_w, own_h);
  if (w > kMaxPictureWidth) {
    h = h * kMaxPictureWidth / w;
    w = kMaxPictureWidth;
  }
  return flow_picture(kind, std::string(alt), std::move(bytes), clamp_side(w), clamp_side(h));
}

std::optional<FlowPicture> picture_inline_from_bytes(const PictureBytes& bytes, std::optional<float> width,
                                                     std::optional<float> height, std::string description) {
  if (!bytes) return std::nullopt;
  const std::span<const std::uint8_t> data(*bytes);
  const std::string_view kind = picture_kind_word(data);
  if (kind.empty()) return std::nullopt;
  float nw = 72, nh = 72;
  if (auto px = picture_pixel_size(data)) {
    // The sides are raised to at least 1 pt because given_or_own_size divides by them.
    nw = std::max(1.0f, static_cast<float>(px->first) * 0.75f);
    nh = std::max(1.0f, static_cast<float>(px->second) * 0.75f);
  }
  // A zero, negative or non-finite size counts as not given, so the other side or the picture's
  // own size decides.
  auto usable = [](std::optional<float> v) { return v && std::isfinite(*v) && *v > 0 ? v : std::nullopt; };
  auto [w, h] = given_or_own_size(usable(width), usable(height), nw, nh);
  const float unclamped = w;
  w = std::clamp(w, 1.0f, 468.0f);
  // The scaling needs the width from before the clamp: 936 x 400 becomes 468 x 200.
  if (unclamped > 468) h = h * 468 / unclamped;
  h = std::clamp(h, 1.0f, 1584.0f);
  return flow_picture(kind, std::move(description), bytes, w, h);
}

std::optional<std::vector<std::uint8_t>> decode_embedded_picture(std::string_view address) {
  // The limit applies to the length of the address text and is checked before any decoding.
  if (address.size() > kMaxEmbeddedPictureBytes) return std::nullopt;
  return decode_data_uri(address);
}

}  // namespace tavix::formats
