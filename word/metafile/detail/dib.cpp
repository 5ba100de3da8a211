// Bitmap decoding of the metafile bitmap records.
#include "word/metafile/detail/dib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace tavix::word::metafile {

namespace {

// Converting a double outside the integer range is undefined in C++, so the ends are clamped and
// NaN becomes 0.
std::int64_t saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return std::int64_t(v);
}

std::int64_t sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  // Addition overflows only when both signs agree, so the sign of b tells which end was passed.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<std::int64_t>::max()
                                                     : std::numeric_limits<std::int64_t>::min();
  return r;
}

std::int64_t sat_sub(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  // Here a negative b pushes the result upwards, so the test is the reverse of the one in sat_add.
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? std::numeric_limits<std::int64_t>::max()
                                                     : std::numeric_limits<std::int64_t>::min();
  return r;
}

// What the header says, once its rules hold.
struct DibLayout {
  std::int64_t width = 0, height = 0;  // height signed: positive is bottom-up
  std::uint32_t bits = 0;
  std::array<std::uint32_t, 3> masks{};
  std::size_t palette_at = 0, palette_entries = 0;
  std::size_t header_length = 0;  // header + extra masks + palette
  std::uint64_t stride = 0;
};

// Reads and checks the bitmap header. A returned layout has a positive width, a nonzero height, a
// supported depth, and a header with masks and palette that lies wholly inside h. The pixel data
// is not checked here.
std::optional<DibLayout> read_layout(std::span<const std::uint8_t> h) {
  if (h.size() < 36) return std::nullopt;
  DibLayout l;
  const std::uint32_t size = u32_at(h, 0);
  if (size < 40) return std::nullopt;
  l.width = i32_at(h, 4);
  l.height = i32_at(h, 8);
  l.bits = u16_at(h, 14);
  const std::uint32_t compression = u32_at(h, 16);
  const std::uint32_t used = u32_at(h, 32);
  if (l.width <= 0 || l.height == 0) return std::nullopt;
  if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32) return std::nullopt;
  // 0 is uncompressed and 3 is uncompressed with explicit colour masks; other codes are refused.
  if (compression != 0 && compression != 3) return std::nullopt;
  std::uint64_t extra = 0;
  if (compression == 3) {
    if (h.size() < 52) return std::nullopt;
    l.masks = {u32_at(h, 40), u32_at(h, 44), u32_at(h, 48)};
    // A 40-byte header is followed by the three masks, which push the palette back by 12 bytes. A
    // longer header already contains them.
    if (size == 40) extra = 12;
  } else if (l.bits == 16) {
    l.masks = {0x7C00, 0x03E0, 0x001F};
  } else if (l.bits == 32) {
    l.masks = {0xFF0000, 0x00FF00, 0x0000FF};
  }
  std::uint64_t entries;
  // Above 8 bits the palette is not used for colours but still has to be skipped. Up to 8 bits, a
  // count of 0 or one too large means a full table: at 4 bits, 0 and 20 both give 16 while 10
  // stays 10.
  if (l.bits > 8) entries = std::min<std::uint32_t>(used, 256);
  else entries = used != 0 && used <= (1u << l.bits) ? used : (1u << l.bits);
  const std::uint64_t total = std::uint64_t(size) + extra + 4 * entries;
  if (total > h.size()) return std::nullopt;
  l.palette_at = std::size_t(size + extra);
  l.palette_entries = std::size_t(entries);
  l.header_length = std::size_t(total);
  const std::uint64_t pixels = std::uint64_t(l.width) * std::uint64_t(std::llabs(l.height));
  if (pixels < 1 || pixels > MAX_DIB_PIXELS) return std::nullopt;
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 15 bytes and take 16.
  l.stride = ((std::uint64_t(l.width) * l.bits + 31) / 32) * 4;
  return l;
}

// Moves the masked bits down and scales them to 0..255 with rounding: 16 out of a 5-bit 31 gives
// 132. An empty mask gives 0, which also keeps countr_zero and the division from seeing it.
std::uint8_t channel(std::uint32_t v, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint64_t max = mask >> shift;
  return std::uint8_t((((std::uint64_t(v & mask) >> shift) * 255 + max / 2) / max));
}

}  // namespace

// Decodes the part of the bitmap inside the source rectangle to RGBA, rows from the top, and works
// out where that part lands in the destination. None means there is nothing to draw; an image
// flagged over_budget has its size but no pixels.
std::optional<DecodedImage> decode_dib(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits,
                                       bool per_pixel_alpha, const Rect& source, const Rect& destination,
                                       std::uint64_t budget) {
  const auto layout = read_layout(header);
  if (!layout) return std::nullopt;
  const DibLayout& l = *layout;
  const std::int64_t w = l.width, ah = std::llabs(l.height);
  const bool bottom_up = l.height > 0;
  // Checked once for all rows, so the loops below can index bits without further tests.
  if (l.stride * std::uint64_t(ah) > bits.size()) return std::nullopt;

  std::int64_t sx = saturate(source.x), sy = saturate(source.y), sw = saturate(source.width),
               sh = saturate(source.height);
  // A source without a positive size stands for the whole bitmap.
  if (sw < 1 || sh < 1) sx = 0, sy = 0, sw = w, sh = ah;
  // The source of a bottom-up bitmap is measured from its lowest row. Turned to count from the
  // top, y 10 and height 20 in 100 rows become 70.
  if (bottom_up) sy = sat_sub(sat_sub(ah, sy), sh);
  const std::int64_t x0 = std::max<std::int64_t>(sx, 0), x1 = std::min(w, sat_add(sx, sw));
  const std::int64_t y0 = std::max<std::int64_t>(sy, 0), y1 = std::min(ah, sat_add(sy, sh));
  if (x0 >= x1 || y0 >= y1) return std::nullopt;

  DecodedImage out;
  out.width = std::uint32_t(x1 - x0);
  out.height = std::uint32_t(y1 - y0);
  // Tested before the buffer is allocated, and returned as an image so that push_image can record
  // that the limit was reached.
  if (std::uint64_t(out.width) * out.height * 4 > budget) {
    out.over_budget = true;
    return out;
  }
  out.rgba.resize(std::size_t(out.width) * out.height * 4);
  std::uint8_t* o = out.rgba.data();
  for (std::int64_t r = y0; r < y1; ++r) {
    const std::int64_t file_row = bottom_up ? ah - 1 - r : r;
    const std::uint8_t* row = bits.data() + std::size_t(file_row) * l.stride;
    for (std::int64_t x = x0; x < x1; ++x, o += 4) {
      std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
      if (l.bits <= 8) {
        std::uint32_t index;
        // The leftmost pixel sits in the highest bits of its byte.
        if (l.bits == 1) index = (row[x / 8] >> (7 - x % 8)) & 1;
        else if (l.bits == 4) index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xF;
        else index = row[x];
        // An index past the palette leaves the pixel opaque black.
        if (index < l.palette_entries) {
          const std::uint8_t* p = header.data() + l.palette_at + 4 * std::size_t(index);
          blue = p[0], green = p[1], red = p[2];
        }
      } else if (l.bits == 24) {
        const std::uint8_t* p = row + 3 * x;
        blue = p[0], green = p[1], red = p[2];
      } else {
        std::uint32_t v;
        if (l.bits == 16) {
          v = std::uint32_t(row[2 * x] | (row[2 * x + 1] << 8));
        } else {
          const std::uint8_t* p = row + 4 * x;
          v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
              (std::uint32_t(p[3]) << 24);
          if (per_pixel_alpha) alpha = std::uint8_t(v >> 24);
        }
        red = channel(v, l.masks[0]), green = channel(v, l.masks[1]), blue = channel(v, l.masks[2]);
      }
      o[0] = red, o[1] = green, o[2] = blue, o[3] = alpha;
    }
  }
  // The scale uses the unclipped source, so clipping does not stretch what is left: source x -10
  // and width 20 on a destination of 0 to 40 leaves 10 pixels, placed at 20 with width 20.
  const double kx = destination.width / double(sw), ky = destination.height / double(sh);
  out.dest = Rect{destination.x + double(x0 - sx) * kx, destination.y + double(y0 - sy) * ky,
                  double(x1 - x0) * kx, double(y1 - y0) * ky};
  return out;
}

void apply_blit_mode(DecodedImage& image, const BlitMode& mode) {
  auto& px = image.rgba;
  if (const auto* blend = std::get_if<AlphaBlend>(&mode)) {
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
      const unsigned c = px[i + 3];
      if (blend->per_pixel && c >= 1 && c <= 254)
        for (int k = 0; k < 3; ++k) px[i + k] = std::uint8_t(std::min(255u, (c / 2 + px[i + k] * 255u) / c));
      px[i + 3] = std::uint8_t(c * blend->constant_alpha / 255);
    }
    return;
  }
  const std::uint32_t rop = std::get<RasterOp>(mode).code;
  // Source pixels that leave the destination as it was become transparent: black under OR
  // (0xEE0086) and XOR (0x660046), white under AND (0x8800C6). Other codes leave the image
  // unchanged.
  const bool black_clear = rop == 0xEE0086 || rop == 0x660046, white_clear = rop == 0x8800C6;
  if (!black_clear && !white_clear) return;
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    const std::uint8_t v = black_clear ? 0 : 255;
    if (px[i] == v && px[i + 1] == v && px[i + 2] == v) px[i + 3] = 0;
  }
}

void flip_image(DecodedImage& image, bool horizontal, bool vertical) {
  const std::size_t w = image.width, h = image.height;
  // Besides short buffers this stops empty images, whose w - 1 or h - 1 would wrap.
  if (w == 0 || h == 0 || image.rgba.size() < w * h * 4) return;
  auto* p = reinterpret_cast<std::uint8_t*>(image.rgba.data());
  if (horizontal)
    for (std::size_t y = 0; y < h; ++y)
      for (std::size_t a = 0, b = w - 1; a < b; ++a, --b)
        std::swap_ranges(p + (y * w + a) * 4, p + (y * w + a) * 4 + 4, p + (y * w + b) * 4);
  if (vertical)
    for (std::size_t a = 0, b = h - 1; a < b; ++a, --b)
      std::swap_ranges(p + a * w * 4, p + (a + 1) * w * 4, p + b * w * 4);
}

// Bytes still free for pixels. At either limit it is 0, so any image with a pixel comes back over
// budget and the limit is noted.
std::uint64_t image_budget(const PlaybackContext& ctx) {
  if (ctx.commands.size() >= MAX_COMMANDS || ctx.emitted_bytes >= MAX_EMITTED_BYTES) return 0;
  return MAX_EMITTED_BYTES - ctx.emitted_bytes;
}

void push_image(PlaybackContext& ctx, DecodedImage image) {
  if (image.over_budget) {
    ctx.limit_reached = true;
    return;
  }
  const Point a = ctx.map_to_device(image.dest.x, image.dest.y);
  const Point b = ctx.map_to_device(image.dest.x + image.dest.width, image.dest.y + image.dest.height);
  // Corners that change order under the mapping mean a mirrored image. The pixels are flipped
  // instead, so the rectangle below can have a positive size.
  flip_image(image, a.x > b.x, a.y > b.y);
  DeviceImage d;
  d.pixel_width = image.width;
  d.pixel_height = image.height;
  d.x = std::min(a.x, b.x);
  d.y = std::min(a.y, b.y);
  d.width = std::fabs(b.x - a.x);
  d.height = std::fabs(b.y - a.y);
  d.pixels = std::move(image.rgba);
  ctx.push_device_image(std::move(d));
}

// The record holds header, palette and pixels in one run, so the layout is read here first to find
// where the pixels begin.
void wmf_blit_dib(PlaybackContext& ctx, std::span<const std::uint8_t> record, std::size_t dib_offset,
                  std::uint32_t rop, const Rect& destination, const Rect& source) {
  if (record.size() < dib_offset) return;
  const auto dib = record.subspan(dib_offset);
  if (dib.size() < 36) return;
  const auto layout = read_layout(dib);
  if (!layout) return;
  auto image = decode_dib(dib.first(layout->header_length), dib.subspan(layout->header_length), false, source,
                          destination, image_budget(ctx));
  if (!image) return;
  // An over-budget image has no pixels to blend but still goes to push_image, which sets the limit
  // flag.
  if (!image->over_budget) apply_blit_mode(*image, RasterOp{rop});
  push_image(ctx, std::move(*image));
}

void emf_blit_dib(PlaybackContext& ctx, std::span<const std::uint8_t> record, std::size_t header_fields,
                  std::size_t bits_fields, const Rect& destination, const Rect& source, const BlitMode& mode) {
  if (header_fields + 8 > record.size() || bits_fields + 8 > record.size()) return;
  // Offset and size pairs are held in 64 bits, so the sums tested below cannot wrap as 32-bit ones
  // could.
  const std::uint64_t ho = u32_at(record, header_fields), hs = u32_at(record, header_fields + 4);
  const std::uint64_t bo = u32_at(record, bits_fields), bs = u32_at(record, bits_fields + 4);
  if (bs == 0 || ho + hs > record.size() || bo + bs > record.size()) return;
  const auto* blend = std::get_if<AlphaBlend>(&mode);
  auto image = decode_dib(record.subspan(std::size_t(ho), std::size_t(hs)), record.subspan(std::size_t(bo), std::size_t(bs)),
                          blend && blend->per_pixel, source, destination, image_budget(ctx));
  if (!image) return;
  if (!image->over_budget) apply_blit_mode(*image, mode);
  push_image(ctx, std::move(*image));
}

}  // namespace tavix::word::metafile
