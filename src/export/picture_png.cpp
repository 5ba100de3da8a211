/*
 * Decides whether a picture is stored as it came or re-encoded. Bytes that match their media type
 * are copied untouched, which avoids a second lossy pass for JPEG; the rest are decoded to RGBA
 * and written as PNG.
 */
#include "src/export/picture_png.h"

#include <optional>

#include "common/image/png_encode.h"

namespace tavix::exports {

namespace {

// The comparison is exact: "image/jpg" or "IMAGE/PNG" names no format here, and such a picture
// takes the decoding path.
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
  // PNG arrives here by its `break`, so the function has a result on every path.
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
  // An empty result means the encoder failed; it becomes an error so that no empty picture is
  // stored.
  if (png.empty()) return std::unexpected(oggetti::PictureError::Damaged);
  return StoredPicture{std::move(png), oggetti::PictureFormat::Png};
}

std::vector<uint8_t> rgba_to_png(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  return encode_png(rgba, width, height);
}

}  // namespace tavix::exports
