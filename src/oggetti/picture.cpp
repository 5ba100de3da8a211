/*
 * Recognises a picture by its leading bytes, reads its size from the header and decodes it to
 * RGBA, scaled down when it exceeds the side the caller allows. decode_picture drives the work:
 * detect the format, refuse sizes over the limits, decode, then scale. PNG, JPEG and GIF go
 * through the shared decoders, while BMP is decoded here. Failures come back as a PictureError,
 * and the byte helpers do no range checks, so the code that calls them must check the length
 * first.
 */
#include "src/oggetti/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/image/image_decode.h"
#include "common/image/jpeg_frame.h"

namespace tavix::oggetti {

namespace {

// Reads four bytes, high byte first as in PNG; the caller must have checked that at + 4 does not
// pass the end.
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
uint32_t le16(std::span<const uint8_t> b, std::size_t at) { return b[at] | (uint32_t{b[at + 1]} << 8); }
uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return b[at] | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

constexpr ImageLimits kLimits{kMaxPictureSide, kMaxPicturePixels};

bool within_limits(PixelSize s) { return image_size_within(s.width, s.height, kLimits); }

// --- PNG, JPEG and GIF through the shared decoder, under this program's
// limits (a GIF is its first frame over the logical screen).

DecodedPicture as_decoded(PictureFormat format, RgbaImage&& image) {
  return DecodedPicture{format, image.width, image.height, std::move(image.rgba)};
}

// Whatever is not PNG or JPEG goes to the GIF decoder, so BMP must not be passed in. Decoder
// errors other than TooLarge are reported as Damaged.
std::expected<DecodedPicture, PictureError> decode_shared(std::span<const uint8_t> bytes, PictureFormat format) {
  std::expected<RgbaImage, ImageDecodeError> image = format == PictureFormat::Png    ? decode_png_rgba(bytes, kLimits)
                                                     : format == PictureFormat::Jpeg ? decode_jpeg_rgba(bytes, kLimits)
                                                                                     : decode_gif_rgba(bytes, kLimits);
  if (image) return as_decoded(format, std::move(*image));
  return std::unexpected(image.error() == ImageDecodeError::TooLarge ? PictureError::TooLarge : PictureError::Damaged);
}

// --- BMP: uncompressed 1, 4, 8, 24 and 32 bits (bit fields for 32).

std::expected<DecodedPicture, PictureError> decode_bmp(std::span<const uint8_t> b) {
  // 26 bytes reach to the end of the height field, the last one picture_pixel_size needs too.
  if (b.size() < 26) return std::unexpected(PictureError::Damaged);
  const uint32_t offset = le32(b, 10);
  const uint32_t header = le32(b, 14);
  // A header of at least 40 bytes that fits in the data makes the fixed fields up to offset 54
  // readable, which the reads at 28, 30 and 46 depend on.
  if (header < 40 || b.size() < 14 + std::size_t{header}) return std::unexpected(PictureError::Damaged);
  const auto w = static_cast<int32_t>(le32(b, 18));
  const auto h_raw = static_cast<int32_t>(le32(b, 22));
  const uint32_t bpp = le16(b, 28);
  const uint32_t compression = le32(b, 30);
  // INT32_MIN is refused because negating it below would overflow.
  if (w <= 0 || h_raw == 0 || h_raw == INT32_MIN) return std::unexpected(PictureError::Damaged);
  // A negative height means that the rows are stored from the top down; otherwise the bottom row
  // comes first.
  const bool top_down = h_raw < 0;
  const PixelSize size{static_cast<uint32_t>(w), static_cast<uint32_t>(top_down ? -h_raw : h_raw)};
  if (!within_limits(size)) return std::unexpected(PictureError::TooLarge);
  const bool bitfields = compression == 3 && bpp == 32;
  if (!(compression == 0 || bitfields)) return std::unexpected(PictureError::Damaged);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::unexpected(PictureError::Damaged);

  // Palette for the indexed depths, after the header.
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    uint32_t count = le32(b, 46);
    // Zero stands for the full palette of the depth, and a larger count is cut to it: 16 entries
    // for 4 bits. This bounds the loop below whatever the file claims.
    if (count == 0 || count > (1u << bpp)) count = 1u << bpp;
    const std::size_t at = 14 + std::size_t{header};
    if (at + std::size_t{count} * 4 > b.size()) return std::unexpected(PictureError::Damaged);
    for (uint32_t i = 0; i < count; ++i) palette.push_back(le32(b, at + i * 4));
  }
  // Default places of red, green, blue and alpha in a 32-bit pixel. The zero alpha mask makes such
  // pixels opaque instead of reading the fourth byte.
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  if (bitfields) {
    if (b.size() < 14 + 40 + 12) return std::unexpected(PictureError::Damaged);
    for (int i = 0; i < 3; ++i) masks[i] = le32(b, 54 + 4 * i);
    // The alpha mask at offset 66 exists only when the header reaches past it; 14 + 56 = 70 bytes
    // were already checked against the data.
    if (header >= 56) masks[3] = le32(b, 54 + 12);
  }
  // Moves the masked bits down and stretches them to 0..255: with a 5-bit mask the value 16
  // becomes 16 * 255 / 31 = 131. A zero mask must return first, because the loop looks for a set
  // bit and would not find one.
  auto channel = [](uint32_t v, uint32_t mask) -> uint8_t {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const uint32_t max = mask >> shift;
    return static_cast<uint8_t>(((v & mask) >> shift) * 255 / max);
  };

  // Rows are padded to a multiple of 4 bytes: 2 pixels of 24 bits are 48 bits, which round up to
  // 64, so 8 bytes.
  const std::size_t stride = (std::size_t{size.width} * bpp + 31) / 32 * 4;
  // The offset is compared first so that the subtraction cannot wrap. Once the remaining bytes
  // hold enough whole rows, the pixel loop can read without further checks.
  if (offset > b.size() || (b.size() - offset) / stride < size.height) return std::unexpected(PictureError::Damaged);
  DecodedPicture out{PictureFormat::Bmp, size.width, size.height, {}};
  out.rgba.assign(std::size_t{size.width} * size.height * 4, 0);
  for (uint32_t y = 0; y < size.height; ++y) {
    // The output runs from top to bottom, so for bottom-up files row 0 is taken from the last
    // stored row.
    const uint8_t* row = b.data() + offset + stride * (top_down ? y : size.height - 1 - y);
    uint8_t* dst = out.rgba.data() + std::size_t{y} * size.width * 4;
    for (uint32_t x = 0; x < size.width; ++x, dst += 4) {
      uint32_t bgr = 0;
      switch (bpp) {
        case 24: bgr = row[x * 3] | (uint32_t{row[x * 3 + 1]} << 8) | (uint32_t{row[x * 3 + 2]} << 16); break;
        case 32: {
          const uint32_t v = row[x * 4] | (uint32_t{row[x * 4 + 1]} << 8) | (uint32_t{row[x * 4 + 2]} << 16) |
                             (uint32_t{row[x * 4 + 3]} << 24);
          dst[0] = channel(v, masks[0]);
          dst[1] = channel(v, masks[1]);
          dst[2] = channel(v, masks[2]);
          dst[3] = masks[3] != 0 ? channel(v, masks[3]) : 255;
          // Goes to the next pixel, with dst still advancing in the loop header, and skips the
          // shared write below, which would replace these channels with bgr.
          continue;
        }
        default: {
          const uint32_t bit = x * bpp;
          // The leftmost pixel sits in the high bits: at 4 bits, pixel 0 needs a shift by 4 and
          // pixel 1 a shift by 0 in the same byte.
          const uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          // A short palette can leave indexes without a colour; those pixels turn black.
          bgr = index < palette.size() ? palette[index] : 0;
        }
      }
      dst[0] = static_cast<uint8_t>(bgr >> 16);
      dst[1] = static_cast<uint8_t>(bgr >> 8);
      dst[2] = static_cast<uint8_t>(bgr);
      dst[3] = 255;
    }
  }
  return out;
}

}  // namespace

std::optional<PictureFormat> detect_picture_format(std::span<const uint8_t> b) noexcept {
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return PictureFormat::Png;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureFormat::Jpeg;
  if (b.size() >= 6 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0))
    return PictureFormat::Gif;
  // Two letters are enough here, so a bare "BM" counts as a BMP and is refused later, by
  // decode_bmp, as damaged.
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return PictureFormat::Bmp;
  return std::nullopt;
}

// Gives the size as the header claims it, without applying the limits. An empty result means an
// unknown format or a header that is too short or malformed.
std::optional<PixelSize> picture_pixel_size(std::span<const uint8_t> b) {
  const std::optional<PictureFormat> f = detect_picture_format(b);
  if (!f) return std::nullopt;
  switch (*f) {
    case PictureFormat::Png:
      // 24 bytes cover the signature, the chunk length and name, and the two size fields at 16 and
      // 20.
      if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
      return PixelSize{be32(b, 16), be32(b, 20)};
    case PictureFormat::Jpeg: {
      const std::optional<std::pair<uint32_t, uint32_t>> size = jpeg_frame_size(b);
      if (!size) return std::nullopt;
      return PixelSize{size->first, size->second};
    }
    case PictureFormat::Gif:
      if (b.size() < 10) return std::nullopt;
      return PixelSize{le16(b, 6), le16(b, 8)};
    case PictureFormat::Bmp: {
      if (b.size() < 26) return std::nullopt;
      const auto w = static_cast<int32_t>(le32(b, 18));
      const auto h = static_cast<int32_t>(le32(b, 22));
      if (w <= 0 || h == 0 || h == INT32_MIN) return std::nullopt;
      // Drops the sign that marks top-down rows; INT32_MIN, which has no positive counterpart, was
      // refused just before.
      return PixelSize{static_cast<uint32_t>(w), static_cast<uint32_t>(h < 0 ? -h : h)};
    }
  }
  return std::nullopt;
}

std::string_view picture_mime(PictureFormat format) noexcept {
  switch (format) {
    case PictureFormat::Jpeg: return "image/jpeg";
    case PictureFormat::Gif: return "image/gif";
    case PictureFormat::Bmp: return "image/bmp";
    case PictureFormat::Png: break;
  }
  return "image/png";
}

uint32_t texture_side_limit(uint32_t toolkit_max) noexcept { return std::clamp<uint32_t>(toolkit_max, 256, 8192); }

// Blends the four nearest source pixels for an output pixel, with the channels treated separately,
// alpha included. The source must be at least 1 x 1, because h - 1 and w - 1 would wrap at zero,
// and src must hold w * h * 4 bytes.
std::vector<uint8_t> scale_rgba(const std::vector<uint8_t>& src, uint32_t w, uint32_t h, uint32_t width,
                                uint32_t height) {
  std::vector<uint8_t> out(std::size_t{width} * height * 4);
  const double sx = static_cast<double>(w) / width;
  const double sy = static_cast<double>(h) / height;
  for (uint32_t y = 0; y < height; ++y) {
    // Maps pixel centres to pixel centres. From 600 to 256 the step is 2.34375, so output 0 lands
    // at 0.671875, between source pixels 0 and 1. The clamp keeps positions beyond the outer
    // centres on the edge pixel.
    const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, static_cast<double>(h - 1));
    const auto y0 = static_cast<uint32_t>(fy);
    const uint32_t y1 = std::min(y0 + 1, h - 1);
    const double ty = fy - y0;
    for (uint32_t x = 0; x < width; ++x) {
      const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, static_cast<double>(w - 1));
      const auto x0 = static_cast<uint32_t>(fx);
      const uint32_t x1 = std::min(x0 + 1, w - 1);
      const double tx = fx - x0;
      for (int c = 0; c < 4; ++c) {
        auto at = [&](uint32_t xx, uint32_t yy) { return static_cast<double>(src[(std::size_t{yy} * w + xx) * 4 + c]); };
        const double top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
        const double bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
        // The weights add up to 1, so the result stays within 0..255 and an area of one colour
        // keeps it.
        out[(std::size_t{y} * width + x) * 4 + c] = static_cast<uint8_t>(std::lround(top * (1 - ty) + bottom * ty));
      }
    }
  }
  return out;
}

std::expected<DecodedPicture, PictureError> decode_picture(std::span<const uint8_t> bytes, uint32_t max_side) {
  const std::optional<PictureFormat> format = detect_picture_format(bytes);
  if (!format) return std::unexpected(PictureError::NotAPicture);
  // The header's size is checked before any decoder allocates for it.
  if (const std::optional<PixelSize> size = picture_pixel_size(bytes); size && !within_limits(*size))
    return std::unexpected(PictureError::TooLarge);
  // Starts as a failure, so a format without a case in the switch would be refused and not
  // returned empty.
  std::expected<DecodedPicture, PictureError> picture = std::unexpected(PictureError::Damaged);
  switch (*format) {
    case PictureFormat::Png:
    case PictureFormat::Jpeg:
    case PictureFormat::Gif: picture = decode_shared(bytes, *format); break;
    case PictureFormat::Bmp: picture = decode_bmp(bytes); break;
  }
  if (!picture) return picture;
  // A limit of 0 counts as 1, which keeps the target at least one pixel wide and high.
  max_side = std::max<uint32_t>(max_side, 1);
  if (picture->width > max_side || picture->height > max_side) {
    // One factor from the longer side serves both: 600 x 300 with a limit of 256 gives 256 x 128.
    // A very thin picture can round to 0 on its short side, which is raised to 1.
    const double s = static_cast<double>(max_side) / std::max(picture->width, picture->height);
    const auto w = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(picture->width * s)));
    const auto h = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(picture->height * s)));
    // Scaling must come before the new width and height are stored, since it needs the old ones to
    // find its way in the source pixels.
    picture->rgba = scale_rgba(picture->rgba, picture->width, picture->height, std::min(w, max_side),
                               std::min(h, max_side));
    picture->width = std::min(w, max_side);
    picture->height = std::min(h, max_side);
  }
  return picture;
}

}  // namespace tavix::oggetti
