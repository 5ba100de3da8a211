/*
 * Writes a PNG with two calls to libpng, the first with no buffer to learn the size and the second
 * to fill it.
 */
#include "common/image/png_encode.h"

#include <png.h>

namespace tavix {

std::vector<uint8_t> encode_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, bool alpha) {
  const std::size_t channels = alpha ? 4 : 3;
  // libpng is given only a pointer, so this match of sizes keeps it from reading past the pixels.
  if (width == 0 || height == 0 || pixels.size() != std::size_t{width} * height * channels) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  std::vector<uint8_t> out(size);
  if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  // The second call sets the size to the bytes really written.
  out.resize(size);
  return out;
}

}  // namespace tavix
