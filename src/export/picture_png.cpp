#include "src/export/picture_png.h"

#include <png.h>

#include <optional>

namespace tavix::exports {

namespace {

std::optional<oggetti::PictureFormat> format_of_mime(std::string_view mime) noexcept {
  if (mime == "image/png") return oggetti::PictureFormat::Png;
  if (mime == "image/jpeg") return oggetti::PictureFormat::Jpeg;
  if (mime == "image/gif") return oggetti::PictureFormat::Gif;
  if (mime == "image/bmp") return oggetti::PictureFormat::Bmp;
  return std::nullopt;
}

}  // namespace

std::string_view picture_extension(oggetti::PictureFormat format) noexcept {
  switch (format) {
    case oggetti::PictureFormat::Jpeg: return "jpeg";
    case oggetti::PictureFormat::Gif: return "gif";
    case oggetti::PictureFormat::Bmp: return "bmp";
    case oggetti::PictureFormat::Png: break;
  }
  return "png";
}

std::expected<StoredPicture, oggetti::PictureError> picture_for_export(std::span<const uint8_t> bytes,
                                                                        std::string_view mime) {
  const std::optional<oggetti::PictureFormat> named = format_of_mime(mime);
  if (named && oggetti::detect_picture_format(bytes) == named)
    return StoredPicture{std::vector<uint8_t>(bytes.begin(), bytes.end()), *named};
  auto decoded = oggetti::decode_picture(bytes, oggetti::kMaxPictureSide);
  if (!decoded) return std::unexpected(decoded.error());
  std::vector<uint8_t> png = rgba_to_png(decoded->rgba, decoded->width, decoded->height);
  if (png.empty()) return std::unexpected(oggetti::PictureError::Damaged);
  return StoredPicture{std::move(png), oggetti::PictureFormat::Png};
}

std::vector<uint8_t> rgba_to_png(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  std::vector<uint8_t> out(size);
  if (png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  out.resize(size);
  return out;
}

}  // namespace tavix::exports
