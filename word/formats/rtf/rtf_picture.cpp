/*
 * Turns GIF and uncompressed BMP pictures into PNG bytes held in memory. The word from
 * picture_kind_word picks a decoder, both decoders yield the same top-to-bottom RGBA buffer, and
 * encode_png writes that buffer through libpng. PNG input skips both steps and is copied. A
 * failure at any stage comes back as an empty optional, so callers get no reason for it.
 */
#include "word/formats/rtf/rtf_picture.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/image/image_decode.h"
#include "word/formats/flow_model.h"

namespace tavix::formats {

namespace {

struct Rgba {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom
};

// One set of limits serves both decoders: decode_gif passes it on, while decode_bmp applies it
// through size_allowed before allocating pixels.
constexpr ImageLimits kLimits{65535, kRtfMaxPicturePixels};

bool size_allowed(std::uint64_t w, std::uint64_t h) { return image_size_within(w, h, kLimits); }

// The first frame on the logical screen, transparent where the frame is.
std::optional<Rgba> decode_gif(std::span<const std::uint8_t> bytes) {
  std::expected<RgbaImage, ImageDecodeError> image = decode_gif_rgba(bytes, kLimits);
  if (!image) return std::nullopt;
  return Rgba{image->width, image->height, std::move(image->rgba)};
}

// Neither reader checks bounds. The 54-byte minimum in decode_bmp covers its header reads, the
// last of which ends at byte 50.
std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// Uncompressed BMP: 1, 4, 8 bits through the palette, 24 and 32 bits.
std::optional<Rgba> decode_bmp(std::span<const std::uint8_t> b) {
  if (b.size() < 54) return std::nullopt;
  const std::uint32_t offset = le32(b, 10);
  const std::uint32_t header = le32(b, 14);
  if (header < 40 || 14ull + header > b.size()) return std::nullopt;
  const auto w = static_cast<std::int32_t>(le32(b, 18));
  const auto h = static_cast<std::int32_t>(le32(b, 22));
  const std::uint32_t bits = le16(b, 28);
  const std::uint32_t compression = le32(b, 30);
  // A negative height marks rows stored top to bottom. INT32_MIN is refused because negating it
  // below would overflow.
  if (w <= 0 || h == 0 || h == INT32_MIN || compression != 0) return std::nullopt;
  const bool top_down = h < 0;
  const std::uint32_t width = static_cast<std::uint32_t>(w), height = static_cast<std::uint32_t>(top_down ? -h : h);
  if (!size_allowed(width, height)) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 =
  // 3 words, so 12 bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  // Testing offset first keeps the subtraction from wrapping. Together they prove that every row
  // read below lies inside b.
  if (offset > b.size() || stride * height > b.size() - offset) return std::nullopt;
  std::uint32_t colors = le32(b, 46);
  if (bits <= 8 && colors == 0) colors = 1u << bits;
  const std::size_t palette = 14 + header;
  // The palette must end before the pixel data. As offset is already within b, this also bounds
  // the entry reads below.
  if (bits <= 8 && palette + static_cast<std::uint64_t>(colors) * 4 > offset) return std::nullopt;
  Rgba image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Bottom-up files are flipped here: with height 3, output row 0 comes from stored row 2.
    const std::size_t row = offset + static_cast<std::size_t>(stride) * (top_down ? y : height - 1 - y);
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      if (bits >= 24) {
        const std::size_t at = row + static_cast<std::size_t>(x) * (bits / 8);
        p[0] = b[at + 2];
        p[1] = b[at + 1];
        p[2] = b[at];
        p[3] = 255;
        continue;
      }
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      const std::uint32_t byte = b[row + bit / 8];
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8 and shifts
      // by 4 for the high half of byte 1; x = 3 shifts by 0 for the low half.
      const std::uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      // A palette may hold fewer colors than the bit depth can index, so one index past its end
      // rejects the whole picture.
      if (index >= colors) return std::nullopt;
      const std::size_t entry = palette + static_cast<std::size_t>(index) * 4;
      p[0] = b[entry + 2];
      p[1] = b[entry + 1];
      p[2] = b[entry];
      p[3] = 255;
    }
  }
  return image;
}

void write_png_data(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Output goes to a vector, so there is nothing to flush. With a null callback libpng would use its
// default, which treats the io pointer as a FILE.
void flush_png(png_structp) {}

std::optional<std::vector<std::uint8_t>> encode_png(const Rgba& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  // The row pointers refer straight into image.pixels, with no copy, so image must stay alive and
  // unchanged until png_write_png returns.
  std::vector<png_bytep> rows(image.height);
  for (std::uint32_t y = 0; y < image.height; ++y)
    rows[y] = const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4);
  // With no error handler given, libpng reports errors by jumping back here, so this must precede
  // the calls below that can fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  png_set_write_fn(png, &out, write_png_data, flush_png);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> picture_as_png(std::span<const std::uint8_t> bytes) {
  const std::string_view kind = picture_kind_word(bytes);
  if (kind == "png") return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  std::optional<Rgba> image;
  if (kind == "gif") image = decode_gif(bytes);
  else if (kind == "bmp") image = decode_bmp(bytes);
  // Empty both for a kind with no decoder and for a decoder that gave up.
  if (!image) return std::nullopt;
  return encode_png(*image);
}

}  // namespace tavix::formats
