/*
 * Turns PNG or JPEG bytes into RGBA pixels and scales them down for printing. decode_print_picture
 * picks a decoder by signature and gives it limits narrowed by capped; print_picture_size_allowed
 * narrows the same way, so both keep to one ceiling. shrink_picture_to_fit takes a decoded picture
 * by value and hands it back or builds a smaller one. No state is kept between calls.
 */
#include "sheet/pdf/pdf_picture.h"

#include <algorithm>
#include <cmath>

#include "common/image/image_decode.h"

namespace tavix {

namespace {

// The caller's limits, never beyond the defaults whatever it asks for.
ImageLimits capped(PictureLimits limits) {
  return {std::min(limits.max_side, kPrintPictureMaxSide), std::min(limits.max_pixels, kPrintPictureMaxPixels)};
}

}  // namespace

bool print_picture_size_allowed(uint64_t width, uint64_t height, PictureLimits limits) noexcept {
  return image_size_within(width, height, capped(limits));
}

std::optional<PrintPicture> decode_print_picture(std::span<const uint8_t> bytes, PictureLimits limits) {
  const ImageLimits within = capped(limits);
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::expected<RgbaImage, ImageDecodeError> image = std::unexpected(ImageDecodeError::Damaged);
  if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) {
    image = decode_png_rgba(bytes, within);
  } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    image = decode_jpeg_rgba(bytes, within);
  }
  if (!image) return std::nullopt;
  return PrintPicture{image->width, image->height, std::move(image->rgba)};
}

PrintPicture shrink_picture_to_fit(PrintPicture picture, uint32_t max_width, uint32_t max_height) {
  const uint32_t sw = picture.width, sh = picture.height;
  max_width = std::max(max_width, 1u);
  max_height = std::max(max_height, 1u);
  if (sw <= max_width && sh <= max_height) return picture;
  const double scale = std::min(double(max_width) / sw, double(max_height) / sh);
  const auto tw = static_cast<uint32_t>(std::clamp(std::floor(sw * scale + 0.5), 1.0, double(max_width)));
  // A long thin picture could round to nothing: 5000 x 2 into 100 x 100 has scale 0.02, and 2 *
  // 0.02 rounds to 0, which the clamp lifts to 1.
  const auto th = static_cast<uint32_t>(std::clamp(std::floor(sh * scale + 0.5), 1.0, double(max_height)));

  PrintPicture out{tw, th, std::vector<uint8_t>(std::size_t{tw} * th * 4)};
  for (uint32_t ty = 0; ty < th; ++ty) {
    // Rows y0 up to but not including y1 feed this target row, and the next starts where it ends:
    // 5 rows into 2 gives 0-1 and 2-4. The product is 64-bit so that it cannot overflow.
    const uint32_t y0 = static_cast<uint32_t>(uint64_t{ty} * sh / th);
    const uint32_t y1 = std::max(y0 + 1, static_cast<uint32_t>(uint64_t{ty + 1} * sh / th));
    for (uint32_t tx = 0; tx < tw; ++tx) {
      const uint32_t x0 = static_cast<uint32_t>(uint64_t{tx} * sw / tw);
      const uint32_t x1 = std::max(x0 + 1, static_cast<uint32_t>(uint64_t{tx + 1} * sw / tw));
      // Colours weighted by their alpha, so transparent pixels lend the
      // edge of a shape none of their (arbitrary) colour.
      uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
      for (uint32_t y = y0; y < y1; ++y) {
        const uint8_t* p = picture.rgba.data() + (std::size_t{y} * sw + x0) * 4;
        for (uint32_t x = x0; x < x1; ++x, p += 4) {
          r += uint64_t{p[0]} * p[3];
          g += uint64_t{p[1]} * p[3];
          b += uint64_t{p[2]} * p[3];
          a += p[3];
          ++n;
        }
      }
      uint8_t* q = out.rgba.data() + (std::size_t{ty} * tw + tx) * 4;
      // With no alpha there is nothing to divide by, and the pixel keeps the zeros the vector was
      // filled with.
      if (a > 0) {
        q[0] = static_cast<uint8_t>(r / a);
        q[1] = static_cast<uint8_t>(g / a);
        q[2] = static_cast<uint8_t>(b / a);
      }
      // Alpha is a plain mean: an opaque red pixel beside a clear one gives full red at 255 / 2 =
      // 127.
      q[3] = static_cast<uint8_t>(a / n);
    }
  }
  return out;
}

}  // namespace tavix
