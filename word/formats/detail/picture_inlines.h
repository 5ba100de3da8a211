// Picture inlines made from bytes that a text format embeds (a "data:"
// address in HTML or Markdown): recognised by content as PNG, JPEG, GIF,
// WebP or BMP, sized in points at 0.75 point a pixel, at most 468 points
// wide, each side within 1..1584 points. Anything else gives none, and the
// reader falls back to the picture's alternative text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/formats/flow_model.h"

namespace tavix::formats {

inline constexpr std::size_t kMaxEmbeddedPictureBytes = std::size_t{512} << 20;
inline constexpr float kMaxPictureWidth = 468.0f;
inline constexpr float kMinPictureSide = 1.0f;
inline constexpr float kMaxPictureSide = 1584.0f;

// Its own size (72 x 72 points when the header gives none), scaled down in
// proportion to the widest width.
std::optional<FlowPicture> picture_from_bytes(std::vector<std::uint8_t> bytes, std::string_view description);
// A missing side follows from the picture's own size and aspect ratio;
// a width past 468 points is brought down with the height scaled alike.
std::optional<FlowPicture> picture_from_bytes_with_size(PictureBytes bytes, std::optional<float> width,
                                                        std::optional<float> height, std::string_view alt);

// As the ODT and RTF readers take a picture: sized from the given width and
// height or its pixels (0.75 pt a pixel, at least 1 pt; 72 pt a side when
// unreadable), a side that is not a finite length above 0 counting as not
// given; at most 468 pt wide (the height scaled alike) and 1584 pt high.
std::optional<FlowPicture> picture_inline_from_bytes(const PictureBytes& bytes, std::optional<float> width,
                                                     std::optional<float> height, std::string description);

// A "data:" address decoded, refused past 512 MiB of text.
std::optional<std::vector<std::uint8_t>> decode_embedded_picture(std::string_view address);

}  // namespace tavix::formats
