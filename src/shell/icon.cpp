/*
 * Decodes PNG bytes into RGBA pixels and turns them into textures. load_picture_texture chains
 * decode_png_rgba and the renderer's upload, reducing either failure to an empty optional, while
 * direct callers of the decoder get the message.
 */
#include "src/shell/icon.h"

#include <png.h>

#include "src/shell/pictures.h"
#include "src/shell/shell.h"

namespace tavix {

std::expected<RgbaImage, std::string> decode_png_rgba(std::span<const unsigned char> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Only the header is read here. Empty input skips the call and leaves the zeroed message empty,
  // hence the fallback text.
  if (png.empty() || !png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    std::string message = image.message[0] != '\0' ? image.message : "empty PNG data";
    png_image_free(&image);
    return std::unexpected("PNG non leggibile: " + message);
  }
  constexpr png_uint_32 kMaxSide = 16384;
  constexpr std::uint64_t kMaxPixels = 128ull * 1024 * 1024;
  // Both limits count: 16384 x 8192 is exactly the pixel limit and passes, 16384 x 16384 does not.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
      std::uint64_t{image.width} * image.height > kMaxPixels) {
    png_image_free(&image);
    return std::unexpected(std::string("PNG troppo grande"));
  }
  // Must precede PNG_IMAGE_SIZE, which computes the byte count from the format.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected("PNG non leggibile: " + message);
  }
  return out;
}

std::span<const unsigned char> builtin_icon_png() {
  // If the picture is not found, the span is empty and decode_png_rgba reports an error for it.
  return builtin_picture(PictureSet::Logo, 32).value_or(std::span<const unsigned char>());
}

std::optional<ImTextureID> load_picture_texture(Textures& textures, std::span<const unsigned char> png) {
  auto image = decode_png_rgba(png);
  if (!image) return std::nullopt;
  auto id = textures.upload_rgba(image->width, image->height, image->pixels);
  if (!id) return std::nullopt;
  return *id;
}

}  // namespace tavix
