#include "word/formats/detail/picture_inlines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "word/formats/data_uri.h"

namespace tavix::formats {

namespace {

float clamp_side(float v) {
  if (!std::isfinite(v)) return v > 0 ? kMaxPictureSide : kMinPictureSide;
  return std::clamp(v, kMinPictureSide, kMaxPictureSide);
}

// The picture's own size in points, 72 x 72 when its header gives none.
std::pair<float, float> natural_size(std::span<const std::uint8_t> bytes) {
  const auto px = picture_pixel_size(bytes);
  if (!px || px->first == 0 || px->second == 0) return {72.0f, 72.0f};
  return {static_cast<float>(px->first) * 0.75f, static_cast<float>(px->second) * 0.75f};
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
  float w = 0;
  float h = 0;
  if (width && height) {
    w = *width;
    h = *height;
  } else if (width) {
    w = *width;
    h = *width * own_h / own_w;
  } else if (height) {
    h = *height;
    w = *height * own_w / own_h;
  } else {
    w = own_w;
    h = own_h;
  }
  if (w > kMaxPictureWidth) {
    h = h * kMaxPictureWidth / w;
    w = kMaxPictureWidth;
  }
  FlowPicture picture;
  picture.format = std::string(kind);
  picture.alt = std::string(alt);
  picture.data = std::move(bytes);
  picture.width = clamp_side(w);
  picture.height = clamp_side(h);
  return picture;
}

std::optional<FlowPicture> picture_inline_from_bytes(const PictureBytes& bytes, std::optional<float> width,
                                                     std::optional<float> height, std::string description) {
  if (!bytes) return std::nullopt;
  const std::span<const std::uint8_t> data(*bytes);
  const std::string_view kind = picture_kind_word(data);
  if (kind.empty()) return std::nullopt;
  float nw = 72, nh = 72;
  if (auto px = picture_pixel_size(data)) {
    nw = std::max(1.0f, static_cast<float>(px->first) * 0.75f);
    nh = std::max(1.0f, static_cast<float>(px->second) * 0.75f);
  }
  auto usable = [](std::optional<float> v) { return v && std::isfinite(*v) && *v > 0 ? v : std::nullopt; };
  width = usable(width);
  height = usable(height);
  float w = nw, h = nh;
  if (width && height) {
    w = *width;
    h = *height;
  } else if (width) {
    w = *width;
    h = *width * nh / nw;
  } else if (height) {
    h = *height;
    w = *height * nw / nh;
  }
  const float unclamped = w;
  w = std::clamp(w, 1.0f, 468.0f);
  if (unclamped > 468) h = h * 468 / unclamped;
  h = std::clamp(h, 1.0f, 1584.0f);
  FlowPicture p;
  p.format = std::string(kind);
  p.alt = std::move(description);
  p.data = bytes;
  p.width = w;
  p.height = h;
  return p;
}

std::optional<std::vector<std::uint8_t>> decode_embedded_picture(std::string_view address) {
  if (address.size() > kMaxEmbeddedPictureBytes) return std::nullopt;
  return decode_data_uri(address);
}

}  // namespace tavix::formats
