// Picture pixels: decoding, the pixel operations and the PNG encoder.
#include "word/engine/detail/pictures.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "common/image/image_decode.h"
#include "word/formats/flow_model.h"

namespace tavix::word {

namespace {

// Turns PNG or JPEG bytes into straight-alpha RGBA pixels, changes them and writes them back as
// PNG. The operations work on a PictureImage in place or build a new one and move it in, and they
// rely on rgba holding width * height * 4 bytes, which the encoder checks. Blurring is a shared
// core: a Gaussian is approximated by three box passes per direction, used by the corrections, the
// effects and the shadow style. Values that go through px_clamp are truncated, so code that wants
// rounding adds 0.5 first.
constexpr std::uint32_t kPictureMaxSide = 1u << 20;

// The negated test also sends NaN to 0. Both bounds are needed, as converting a float outside the
// byte range is undefined.
inline std::uint8_t px_clamp(float v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(v);  // truncated toward zero
}

// The weights add up to 1, so the grey stays within 0 to 255; pure red gives 76.2.
inline float px_gray(const std::uint8_t* p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; }

template <class F>
void px_for_each(PictureImage& image, F&& f) {
  std::uint8_t* p = image.rgba.data();
  const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
  for (std::size_t i = 0; i < n; ++i, p += 4) f(p);
}

// One horizontal box pass of radius r over the four channels of a row of
// `len` pixels, with the edge pixels repeated. A pixel's four channels are
// summed as one vector.
void px_box_pass(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t len, std::uint32_t r) {
  using Bytes = std::uint8_t __attribute__((vector_size(4)));
  using Sums = std::int32_t __attribute__((vector_size(16)));  // signed: converts to floats in one step
  using Floats = float __attribute__((vector_size(16)));
  // src and dst must not overlap: the pixel leaving the window is read again from src after dst
  // has been written there. Callers therefore pass a scratch row.
  const std::int64_t n = len;
  const std::int64_t rr = r;
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  const auto load = [&](std::int64_t i) {
    Bytes b;
    std::memcpy(&b, src + static_cast<std::size_t>(i) * 4, 4);
    return __builtin_convertvector(b, Sums);
  };
  const auto clamped = [&](std::int64_t i) { return load(std::clamp<std::int64_t>(i, 0, n - 1)); };
  Sums sum = {0, 0, 0, 0};
  // The sum starts as the window round pixel 0. For r = 1 and the values 10, 20, 30 it is 10 + 10
  // + 20 = 40, stored as 13; the next step adds 30 and drops the repeated 10, giving 60 and so 20.
  for (std::int64_t i = -rr; i <= rr; ++i) sum += clamped(i);
  const auto put = [&](std::int64_t i) {
    const Floats mean = __builtin_convertvector(sum, Floats) * scale + 0.5f;
    const Bytes b = __builtin_convertvector(__builtin_convertvector(mean, Sums), Bytes);
    std::memcpy(dst + static_cast<std::size_t>(i) * 4, &b, 4);
  };
  // Where both ends of the window lie inside the row, no clamping.
  const std::int64_t inner_begin = std::min(rr, n), inner_end = std::max(inner_begin, n - rr - 1);
  std::int64_t i = 0;
  // In a row no longer than r this loop does it all and the other two don't run.
  for (; i < inner_begin; ++i) {
    put(i);
    sum += clamped(i + rr + 1) - clamped(i - rr);
  }
  for (; i < inner_end; ++i) {
    put(i);
    sum += load(i + rr + 1) - load(i - rr);
  }
  for (; i < n; ++i) {
    put(i);
    sum += clamped(i + rr + 1) - clamped(i - rr);
  }
}

// The vertical box pass of radius r, a row at a time: one running sum per
// channel of every column, so that memory is read in order, and the last
// r + 1 rows as they were before the pass, for the sums to let go of. Each
// row's means go to `row_done` (y, means) before the next row is read, so
// it may write them back in place.
template <class RowDone>
void px_box_pass_vertical_rows(std::uint8_t* data, std::uint32_t w, std::uint32_t h, std::uint32_t r,
                               RowDone&& row_done) {
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  const std::int64_t n = h, rr = r;
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  std::vector<std::int32_t> sum(row, 0);  // signed: converts to floats in one step
  // A ring of r + 1 rows: with r = 2, row 5 takes slot 2 and row 3, about to leave the window, is
  // still in slot 0.
  std::vector<std::uint8_t> kept(static_cast<std::size_t>(rr + 1) * row);
  std::vector<std::uint8_t> means(row);
  const auto at = [&](std::int64_t y) { return data + static_cast<std::size_t>(std::clamp<std::int64_t>(y, 0, n - 1)) * row; };
  const auto kept_row = [&](std::int64_t y) { return kept.data() + static_cast<std::size_t>(y % (rr + 1)) * row; };
  for (std::int64_t y = -rr; y <= rr; ++y) {
    const std::uint8_t* q = at(y);
    for (std::size_t i = 0; i < row; ++i) sum[i] += q[i];
  }
  std::int32_t* s = sum.data();
  std::uint8_t* m = means.data();
  for (std::int64_t y = 0; y < n; ++y) {
    const std::uint8_t* d = data + static_cast<std::size_t>(y) * row;
    // Saved first, since row_done may overwrite this row before the sums have let go of it.
    std::memcpy(kept_row(y), d, row);
    // Rows above are already done: their old values are kept. Rows below
    // are not yet, except the last one when it is this one.
    const std::uint8_t* out = kept_row(std::max<std::int64_t>(y - rr, 0));
    const std::int64_t below = std::min(y + rr + 1, n - 1);
    const std::uint8_t* in = below > y ? at(below) : kept_row(below);
    for (std::size_t i = 0; i < row; ++i) {
      const std::int32_t total = s[i];
      // The mean uses the total from before the slide, which is the window round y; the updated
      // sum is for y + 1.
      s[i] = total + in[i] - out[i];
      m[i] = static_cast<std::uint8_t>(static_cast<float>(total) * scale + 0.5f);
    }
    row_done(static_cast<std::uint32_t>(y), static_cast<const std::uint8_t*>(m));
  }
}

// The vertical box pass in place.
void px_box_pass_vertical(std::uint8_t* data, std::uint32_t w, std::uint32_t h, std::uint32_t r) {
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  px_box_pass_vertical_rows(data, w, h, r, [&](std::uint32_t y, const std::uint8_t* means) {
    std::memcpy(data + static_cast<std::size_t>(y) * row, means, row);
  });
}

// The three box radii whose passes approximate a Gaussian of sigma.
std::array<std::uint32_t, 3> px_box_radii(float sigma) {
  // For sigma 3, ideal is 6.08, so wl is 5 and wu 7; m_ideal is 1.5, rounded to 2, and the widths
  // 5, 5, 7 give the radii 2, 2, 3. For sigma 0.5 all three radii are 0, which callers skip as
  // passes that change nothing.
  const float ideal = std::sqrt(12.0f * sigma * sigma / 3.0f + 1.0f);
  std::uint32_t wl = static_cast<std::uint32_t>(std::floor(ideal));
  // Odd widths only, so that the window has a centre pixel. As ideal is at least 1, wl never gets
  // below 1.
  if (wl % 2 == 0) --wl;
  const std::uint32_t wu = wl + 2;
  const float m_ideal = (12 * sigma * sigma - 3.0f * wl * wl - 12.0f * wl - 9) / (-4.0f * wl - 4);
  const int m = static_cast<int>(std::lround(m_ideal));
  std::array<std::uint32_t, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = ((i < m ? wl : wu) - 1) / 2;
  return out;
}

// A picture of (w + 2a) x (h + 2a) filled with `fill`, the old one
// alpha-composited at (a, a).
void px_composite_over(PictureImage& dst, const PictureImage& src, std::uint32_t ox, std::uint32_t oy) {
  // Source-over with straight alpha, src placed at (ox, oy) and whatever reaches past dst cut off.
  for (std::uint32_t y = 0; y < src.height && y + oy < dst.height; ++y) {
    const std::uint8_t* s = src.rgba.data() + static_cast<std::size_t>(y) * src.width * 4;
    std::uint8_t* d = dst.rgba.data() + (static_cast<std::size_t>(y + oy) * dst.width + ox) * 4;
    for (std::uint32_t x = 0; x < src.width && x + ox < dst.width; ++x, s += 4, d += 4) {
      const float sa = s[3] / 255.0f, da = d[3] / 255.0f;
      const float oa = sa + da * (1 - sa);
      // Nothing is visible here, and the division below would be by zero.
      if (oa <= 0) {
        std::memset(d, 0, 4);
        continue;
      }
      // The colours are weighted by alpha and divided by the result's alpha: with both alphas at
      // 0.5, 200 over 100 gives (100 + 25) / 0.75, stored as 166.
      for (int c = 0; c < 3; ++c) d[c] = px_clamp((s[c] * sa + d[c] * da * (1 - sa)) / oa);
      d[3] = px_clamp(oa * 255.0f);
    }
  }
}

PictureImage px_blank(std::uint32_t w, std::uint32_t h, const std::array<std::uint8_t, 4>& fill) {
  PictureImage out;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) std::memcpy(out.rgba.data() + i, fill.data(), 4);
  return out;
}

void px_nearest_resize(PictureImage& image, std::uint32_t w, std::uint32_t h) {
  PictureImage out = px_blank(w, h, {0, 0, 0, 0});
  for (std::uint32_t y = 0; y < h; ++y) {
    // 64 bits, as the product of two sides can exceed 32. Shrinking 24 rows to 2 takes rows 0 and
    // 12.
    const std::uint32_t sy = static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * image.height / h);
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t sx = static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * image.width / w);
      std::memcpy(out.rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4,
                  image.rgba.data() + (static_cast<std::size_t>(sy) * image.width + sx) * 4, 4);
    }
  }
  image = std::move(out);
}

float px_lanczos3(float x) {
  // The limit at 0, where the formula would divide by zero.
  if (x == 0) return 1;
  if (x <= -3 || x >= 3) return 0;
  const float px = std::numbers::pi_v<float> * x;
  return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// One Lanczos-3 pass along rows (horizontal) into `to` samples.
PictureImage px_lanczos_rows(const PictureImage& in, std::uint32_t to, bool horizontal) {
  const std::uint32_t from = horizontal ? in.width : in.height;
  const std::uint32_t lines = horizontal ? in.height : in.width;
  PictureImage out = horizontal ? px_blank(to, in.height, {0, 0, 0, 0}) : px_blank(in.width, to, {0, 0, 0, 0});
  const float scale = static_cast<float>(from) / static_cast<float>(to);
  // When shrinking, the kernel is stretched so that the source samples in between count too: 400
  // to 100 gives scale 4 and a reach of 12 samples to each side. When enlarging, the reach stays
  // at 3.
  const float support = 3 * std::max(scale, 1.0f);
  const float fscale = std::max(scale, 1.0f);
  std::vector<float> weights;
  for (std::uint32_t i = 0; i < to; ++i) {
    // Positions are pixel centres: at scale 4, output 0 sits at 2.0, the middle of source samples
    // 0 to 3.
    const float centre = (static_cast<float>(i) + 0.5f) * scale;
    const std::int64_t lo = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(centre - support)));
    const std::int64_t hi = std::min<std::int64_t>(from, static_cast<std::int64_t>(std::ceil(centre + support)));
    weights.assign(static_cast<std::size_t>(hi - lo), 0.0f);
    float total = 0;
    for (std::int64_t j = lo; j < hi; ++j) {
      const float w = px_lanczos3((static_cast<float>(j) + 0.5f - centre) / fscale);
      weights[static_cast<std::size_t>(j - lo)] = w;
      total += w;
    }
    // Dividing by the sum of the weights makes up for the part of the window cut off at the edges;
    // 1 stands in so that the division stays defined.
    if (total == 0) total = 1;
    for (std::uint32_t line = 0; line < lines; ++line) {
      float acc[4] = {0, 0, 0, 0};
      for (std::int64_t j = lo; j < hi; ++j) {
        const std::size_t idx = horizontal ? static_cast<std::size_t>(line) * in.width + static_cast<std::size_t>(j)
                                           : static_cast<std::size_t>(j) * in.width + line;
        const std::uint8_t* p = in.rgba.data() + idx * 4;
        const float w = weights[static_cast<std::size_t>(j - lo)];
        for (int c = 0; c < 4; ++c) acc[c] += p[c] * w;
      }
      const std::size_t oidx = horizontal ? static_cast<std::size_t>(line) * to + i : static_cast<std::size_t>(i) * in.width + line;
      // The kernel has negative lobes, so sums can pass 0 or 255 and need the clamp.
      for (int c = 0; c < 4; ++c) out.rgba[oidx * 4 + c] = px_clamp(acc[c] / total + 0.5f);
    }
  }
  return out;
}

// Alpha times clamp(D / f, 0, 1): D the distance into the picture, or
// inside a corner square of side r the distance inside the corner circle.
void px_round_edges(PictureImage& image, float r, float f) {
  // Distances are taken from pixel centres. With f = 1.5 the outermost pixels are 0.5 inside and
  // keep a third of their alpha, the next ones all of it. In a corner square a point outside the
  // circle has a negative d and becomes transparent.
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const float cx = x + 0.5f, cy = y + 0.5f;
      const float dx = std::min(cx, w - cx), dy = std::min(cy, h - cy);
      float d;
      if (r > 0 && dx < r && dy < r) {
        d = r - std::hypot(r - dx, r - dy);
      } else {
        d = std::min(dx, dy);
      }
      std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
      p[3] = px_clamp(p[3] * std::clamp(d / f, 0.0f, 1.0f));
    }
  }
}

struct PngSink {
  std::vector<std::uint8_t> bytes;
};

// The io pointer is the sink given to png_set_write_fn; libpng hands over the file in pieces,
// appended in order.
void px_png_write(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + size);
}
void px_png_flush(png_structp) {}
// libpng requires that this doesn't return; the jump lands at the setjmp in encode_picture_png,
// which reads the text saved here.
void px_png_error(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message ? message : "PNG encoding failed";
  png_longjmp(png, 1);
}
void px_png_warning(png_structp, png_const_charp) {}

}  // namespace

std::expected<PictureImage, std::string> decode_picture_for_edit(std::span<const std::uint8_t> bytes) {
  // The header's size is refused before any pixels are allocated.
  if (auto size = formats::picture_pixel_size(bytes)) {
    if (static_cast<std::uint64_t>(size->first) * size->second > kMaxEditPixels) {
      return std::unexpected(std::string("picture is too large to edit"));
    }
  }
  const ImageLimits limits{kPictureMaxSide, kMaxEditPixels};
  // Only PNG and JPEG go on to a decoder; other kinds are refused by name before any decoding.
  const std::string_view kind = formats::picture_kind_word(bytes);
  std::expected<RgbaImage, ImageDecodeError> decoded = std::unexpected(ImageDecodeError::Damaged);
  if (kind == "png") {
    decoded = decode_png_rgba(bytes, limits);
  } else if (kind == "jpeg") {
    decoded = decode_jpeg_rgba(bytes, limits);
  } else {
    return std::unexpected(std::string("can't decode the picture: ") +
                           (kind.empty() ? "unknown format" : std::string(kind) + " pictures can't be edited"));
  }
  if (!decoded) {
    if (decoded.error() == ImageDecodeError::TooLarge) {
      const auto size = formats::picture_pixel_size(bytes);
      if (!size || static_cast<std::uint64_t>(size->first) * size->second > kMaxEditPixels) {
        return std::unexpected(std::string("picture is too large to edit"));
      }
    }
    return std::unexpected(std::string("can't decode the picture: damaged ") + std::string(kind) + " data");
  }
  return PictureImage{decoded->width, decoded->height, std::move(decoded->rgba)};
}

std::expected<std::vector<std::uint8_t>, std::string> encode_picture_png(const PictureImage& image) {
  // libpng reads through bare row pointers, so a buffer shorter than the size claims would be read
  // past its end.
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return std::unexpected(std::string("PNG encoding failed: bad picture size"));
  }
  std::string error;
  PngSink sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, px_png_error, px_png_warning);
  if (!png) return std::unexpected(std::string("PNG encoding failed: out of memory"));
  png_infop info = png_create_info_struct(png);
  // Built before setjmp, as a jump past a vector's destructor would be undefined.
  std::vector<png_const_bytep> rows(image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) rows[y] = image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
  // setjmp returns 0 at first; an error during writing comes back here with a nonzero value, and
  // the libpng structures are freed.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::unexpected(error.empty() ? std::string("PNG encoding failed") : error);
  }
  png_set_write_fn(png, &sink, px_png_write, px_png_flush);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Fast settings: editing a large photo must stay interactive.
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, 3);  // run-length matches only (Z_RLE)
  // This filter stores the difference from the left neighbour, so flat areas turn into runs that
  // the strategy above can shorten.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(rows.data()), image.height);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(sink.bytes);
}

PictureColorMode picture_color_mode(std::string_view name) {
  if (name == "grayscale") return PictureColorMode::grayscale;
  if (name == "sepia") return PictureColorMode::sepia;
  if (name == "washout") return PictureColorMode::washout;
  if (name == "blackAndWhite") return PictureColorMode::black_and_white;
  if (name == "tint") return PictureColorMode::tint;
  // An unknown name also ends here.
  return PictureColorMode::saturation;
}

void recolor_picture(PictureImage& image, PictureColorMode mode, float s) {
  px_for_each(image, [&](std::uint8_t* p) {
    // Copied before the switch, since the channels are overwritten one after the other.
    const float r = p[0], g = p[1], b = p[2], y = px_gray(p);
    switch (mode) {
      case PictureColorMode::grayscale: p[0] = p[1] = p[2] = px_clamp(y); break;
      case PictureColorMode::sepia:
        // White would give 344 in red and is capped at 255; blue reaches only 238, which makes the
        // yellow cast.
        p[0] = px_clamp(std::min(0.393f * r + 0.769f * g + 0.189f * b, 255.0f));
        p[1] = px_clamp(std::min(0.349f * r + 0.686f * g + 0.168f * b, 255.0f));
        p[2] = px_clamp(std::min(0.272f * r + 0.534f * g + 0.131f * b, 255.0f));
        break;
      case PictureColorMode::washout:
        p[0] = px_clamp(0.35f * r + 165.75f);
        p[1] = px_clamp(0.35f * g + 165.75f);
        p[2] = px_clamp(0.35f * b + 165.75f);
        break;
      case PictureColorMode::black_and_white: p[0] = p[1] = p[2] = y > 127 ? 255 : 0; break;
      case PictureColorMode::tint:
        // Black becomes (23, 36, 87) and white (176, 189, 240).
        p[0] = px_clamp(0.6f * y + 23.6f);
        p[1] = px_clamp(0.6f * y + 36.4f);
        p[2] = px_clamp(0.6f * y + 87.6f);
        break;
      case PictureColorMode::saturation:
        // s scales the distance from grey: 0 gives grey, 1 keeps the colour up to truncation, more
        // strengthens it.
        p[0] = px_clamp(y + (r - y) * s);
        p[1] = px_clamp(y + (g - y) * s);
        p[2] = px_clamp(y + (b - y) * s);
        break;
    }
  });
}

void icon_color_picture(PictureImage& image, Rgb color) {
  px_for_each(image, [&](std::uint8_t* p) {
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
  });
}

void picture_transparency(PictureImage& image, float percent) {
  // 25 percent keeps 0.75, so alpha 200 becomes 150; pixels already transparent stay so.
  const float keep = 1 - std::clamp(percent, 0.0f, 100.0f) / 100;
  px_for_each(image, [&](std::uint8_t* p) { p[3] = px_clamp(p[3] * keep); });
}

// Floods inwards from all four borders, clearing pixels whose colour is near that of the top left
// one. An area of the same colour enclosed by the subject isn't reached and stays.
void remove_picture_background(PictureImage& image, float tolerance) {
  const std::uint32_t w = image.width, h = image.height;
  if (w == 0 || h == 0) return;
  std::uint8_t* px = image.rgba.data();
  const std::uint8_t r0 = px[0], g0 = px[1], b0 = px[2];
  std::vector<std::uint8_t> visited(static_cast<std::size_t>(w) * h, 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;
  for (std::uint32_t x = 0; x < w; ++x) {
    stack.emplace_back(x, 0);
    stack.emplace_back(x, h - 1);
  }
  for (std::uint32_t y = 0; y < h; ++y) {
    stack.emplace_back(0, y);
    stack.emplace_back(w - 1, y);
  }
  // An explicit stack, as recursion over a large picture could exhaust the call stack. A pixel may
  // be pushed more than once; visited makes the later visits end at once.
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    const std::size_t i = static_cast<std::size_t>(y) * w + x;
    if (visited[i]) continue;
    visited[i] = 1;
    std::uint8_t* p = px + i * 4;
    // The largest channel difference, measured against the corner and not the neighbour, so a
    // gradual shift of colour can't carry the fill on: (240, 250, 245) against (250, 250, 250) is
    // 10.
    const int diff = std::max({std::abs(p[0] - r0), std::abs(p[1] - g0), std::abs(p[2] - b0)});
    if (!(static_cast<float>(diff) <= tolerance)) continue;
    p[3] = 0;
    if (x > 0) stack.emplace_back(x - 1, y);
    if (x + 1 < w) stack.emplace_back(x + 1, y);
    if (y > 0) stack.emplace_back(x, y - 1);
    if (y + 1 < h) stack.emplace_back(x, y + 1);
  }
}

void blur_picture(PictureImage& image, float sigma) {
  if (!(sigma > 0) || image.width == 0 || image.height == 0) return;
  const auto radii = px_box_radii(sigma);
  const std::uint32_t w = image.width, h = image.height;
  // The horizontal passes a row at a time while it is in the cache, then the
  // vertical ones over the whole picture.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint8_t* line = image.rgba.data() + static_cast<std::size_t>(y) * w * 4;
    for (const std::uint32_t r : radii) {
      if (r == 0) continue;
      px_box_pass(line, row.data(), w, r);
      std::memcpy(line, row.data(), row.size());
    }
  }
  for (const std::uint32_t r : radii)
    if (r != 0) px_box_pass_vertical(image.rgba.data(), w, h, r);
}

// Unsharp masking: where a channel differs from the blurred picture by more
// than 2, the difference is added once more. The blur is the one above, made
// into a buffer of its own straight from the rows, and its last vertical
// pass writes the result into the picture a row at a time instead of
// writing the blurred rows back.
void sharpen_picture(PictureImage& image, float sigma) {
  if (!(sigma > 0) || image.width == 0 || image.height == 0) return;
  const auto radii = px_box_radii(sigma);
  const auto last = std::find_if(radii.rbegin(), radii.rend(), [](std::uint32_t r) { return r != 0; });
  if (last == radii.rend()) return;  // no pass: the blurred picture is the picture
  const std::uint32_t w = image.width, h = image.height;
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  const std::unique_ptr<std::uint8_t[]> blurred(new std::uint8_t[image.rgba.size()]);
  std::vector<std::uint8_t> scratch(row);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* line = image.rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* target = blurred.get() + static_cast<std::size_t>(y) * row;
    bool copied = false;
    for (const std::uint32_t r : radii) {
      if (r == 0) continue;
      // The first pass reads the picture, later ones the blurred row; the picture itself must stay
      // unchanged for the comparison at the end.
      px_box_pass(copied ? target : line, scratch.data(), w, r);
      std::memcpy(target, scratch.data(), row);
      copied = true;
    }
    if (!copied) std::memcpy(target, line, row);
  }
  const std::size_t last_index = static_cast<std::size_t>(radii.rend() - last) - 1;
  for (std::size_t k = 0; k < last_index; ++k)
    if (radii[k] != 0) px_box_pass_vertical(blurred.get(), w, h, radii[k]);
  // The picture's row can be overwritten here, as the blur reads only from its own buffer.
  px_box_pass_vertical_rows(blurred.get(), w, h, radii[last_index], [&](std::uint32_t y, const std::uint8_t* b) {
    // Without branches, so that the loop runs on whole vectors.
    std::uint8_t* p = image.rgba.data() + static_cast<std::size_t>(y) * row;
    for (std::size_t i = 0; i < row; ++i) {
      const std::int16_t v = p[i];
      const std::int16_t d = static_cast<std::int16_t>(v - b[i]);
      // With v = 120 and a blurred 100, d is 20 and the result 140; with 101 against 100 the value
      // stays. v + d lies within -255 to 510, which fits 16 bits.
      const std::int16_t sharp = std::min<std::int16_t>(std::max<std::int16_t>(static_cast<std::int16_t>(v + d), 0), 255);
      p[i] = static_cast<std::uint8_t>(d > 2 || d < -2 ? sharp : v);
    }
  });
}

void correct_picture(PictureImage& image, float brightness, float contrast, float sharpen) {
  const float b = std::clamp(brightness, -100.0f, 100.0f);
  const float c = std::clamp(contrast, -100.0f, 100.0f);
  const float s = std::clamp(sharpen, -100.0f, 100.0f);
  if (b != 0) {
    const int add = static_cast<int>(b * 2.55f);
    px_for_each(image, [&](std::uint8_t* p) {
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::clamp(p[k] + add, 0, 255));
    });
  }
  if (c != 0) {
    // Contrast -100 gives f = 0, which moves values to 127, while 0 gives 1 and 100 gives 4.
    const float f = ((c + 100) / 100) * ((c + 100) / 100);
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) table[v] = px_clamp(((v / 255.0f - 0.5f) * f + 0.5f) * 255.0f);
    for (std::uint8_t& v : image.rgba) v = table[v];
  }
  if (s > 0) {
    // Sharpen 50 means sigma 2 and 100 sigma 3; below, -50 means a blur of sigma 2 and -100 of
    // sigma 4.
    sharpen_picture(image, s / 50 + 1);
  } else if (s < 0) {
    blur_picture(image, -s / 25);
  }
}

void apply_picture_effect(PictureImage& image, std::string_view effect) {
  if (effect == "blur") {
    blur_picture(image, 3.0f);
  } else if (effect == "sharpen") {
    sharpen_picture(image, 2.0f);
  } else if (effect == "invert") {
    px_for_each(image, [](std::uint8_t* p) {
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(255 - p[k]);
    });
  } else if (effect == "posterize") {
    px_for_each(image, [](std::uint8_t* p) {
      // Four levels: 0, 85, 170 and 255; 130 falls into the third and becomes 170.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] / 64 * 85);
    });
  } else if (effect == "pixelate") {
    const std::uint32_t w = std::max<std::uint32_t>(image.width, 1), h = std::max<std::uint32_t>(image.height, 1);
    if (image.width == 0 || image.height == 0) return;
    // Sampling down by 12 and back up makes blocks: 120 pixels across become 10, each repeated 12
    // times. w and h keep the old size, which the first call overwrites in image.
    px_nearest_resize(image, std::max<std::uint32_t>(1, w / 12), std::max<std::uint32_t>(1, h / 12));
    px_nearest_resize(image, w, h);
  }
}

void frame_picture(PictureImage& image, std::uint32_t a, Rgb color, std::uint8_t alpha) {
  // Where the picture is partly transparent, the frame colour shows through.
  PictureImage out = px_blank(image.width + 2 * a, image.height + 2 * a, {color.r, color.g, color.b, alpha});
  px_composite_over(out, image, a, a);
  image = std::move(out);
}

void apply_picture_style(PictureImage& image, std::string_view style) {
  const std::uint32_t w = image.width, h = image.height;
  // A 400 x 300 picture gives 10; a longer side below 200 gives the minimum of 4.
  const std::uint32_t e = std::max<std::uint32_t>(4, std::max(w, h) / 40);
  if (style == "shadow") {
    PictureImage out = px_blank(w + 2 * e, h + 2 * e, {0, 0, 0, 0});
    PictureImage layer = out;
    // For e = 10 the shadow starts 15 down and right on a canvas 20 larger, which leaves 5 for the
    // blur to spread.
    const std::uint32_t o = e + e / 2;
    for (std::uint32_t y = 0; y < h && y + o < layer.height; ++y) {
      for (std::uint32_t x = 0; x < w && x + o < layer.width; ++x) {
        layer.rgba[(static_cast<std::size_t>(y + o) * layer.width + x + o) * 4 + 3] = 90;
      }
    }
    blur_picture(layer, static_cast<float>(e) * 0.5f);
    px_composite_over(out, layer, 0, 0);
    px_composite_over(out, image, 0, 0);
    image = std::move(out);
  } else if (style == "rounded") {
    px_round_edges(image, static_cast<float>(std::min(w, h)) * 0.12f, 1.5f);
  } else if (style == "softEdge") {
    px_round_edges(image, 0, std::max(2.0f, static_cast<float>(std::min(w, h)) * 0.08f));
  } else if (style == "thickFrame") {
    // White inside, dark grey outside; both use e from the original size: with e = 10, 400 wide
    // becomes 440, then 450.
    frame_picture(image, 2 * e, Rgb{255, 255, 255});
    frame_picture(image, e / 2, Rgb{40, 40, 40});
  } else {
    // Any other style name gets this plain frame.
    frame_picture(image, e, Rgb{255, 255, 255});
  }
}

void compress_picture(PictureImage& image, std::uint32_t max_side) {
  const std::uint32_t w = image.width, h = image.height;
  if (w == 0 || h == 0 || std::max(w, h) <= max_side) return;
  // 4000 x 3000 with max_side 1000 gives 0.25, so 1000 x 750. A side that would round to 0 is kept
  // at 1.
  const double ratio = std::min(static_cast<double>(max_side) / w, static_cast<double>(max_side) / h);
  const std::uint32_t nw = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(w * ratio)));
  const std::uint32_t nh = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(h * ratio)));
  // The width is reduced first, so that the second pass has fewer columns to work on.
  PictureImage across = px_lanczos_rows(image, nw, true);
  image = px_lanczos_rows(across, nh, false);
}

}  // namespace tavix::word
