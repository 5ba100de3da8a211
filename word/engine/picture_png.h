// Pictures as 8-bit RGBA pixels (straight alpha) and their PNG encoding,
// shared by the picture commands and the editor's clipboard paste.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace tavix::word {

struct PictureImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows from the top
  friend bool operator==(const PictureImage&, const PictureImage&) = default;
};

// An 8-bit RGBA PNG file; the error is the encoder's message.
std::expected<std::vector<std::uint8_t>, std::string> encode_picture_png(const PictureImage& image);

}  // namespace tavix::word
