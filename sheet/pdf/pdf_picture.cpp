#include "sheet/pdf/pdf_picture.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

namespace tavix {

namespace {

std::optional<PrintPicture> decode_png(std::span<const uint8_t> bytes, PictureLimits limits) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return std::nullopt;
  if (!print_picture_size_allowed(image.width, image.height, limits)) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  PrintPicture out{image.width, image.height, {}};
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back into decode_jpeg_into instead of ending the process.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}
void jpeg_no_output(j_common_ptr) {}

// `out` is reached through a pointer so that what it holds after a jump is
// the memory's, not a register's. No C++ object with a destructor lives in
// this frame across setjmp.
bool decode_jpeg_into(const uint8_t* data, std::size_t size, PictureLimits limits, PrintPicture* out) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  err.mgr.output_message = jpeg_no_output;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
      !print_picture_size_allowed(cinfo.image_width, cinfo.image_height, limits)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  out->width = cinfo.output_width;
  out->height = cinfo.output_height;
  out->rgba.assign(std::size_t{out->width} * out->height * 4, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->rgba.data() + std::size_t{cinfo.output_scanline} * out->width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

bool print_picture_size_allowed(uint64_t width, uint64_t height, PictureLimits limits) noexcept {
  const uint64_t side = std::min(limits.max_side, kPrintPictureMaxSide);
  const uint64_t pixels = std::min(limits.max_pixels, kPrintPictureMaxPixels);
  return width > 0 && height > 0 && width <= side && height <= side && width * height <= pixels;
}

std::optional<PrintPicture> decode_print_picture(std::span<const uint8_t> bytes, PictureLimits limits) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin()))
    return decode_png(bytes, limits);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    PrintPicture out;
    if (!decode_jpeg_into(bytes.data(), bytes.size(), limits, &out)) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

PrintPicture shrink_picture_to_fit(PrintPicture picture, uint32_t max_width, uint32_t max_height) {
  const uint32_t sw = picture.width, sh = picture.height;
  max_width = std::max(max_width, 1u);
  max_height = std::max(max_height, 1u);
  if (sw <= max_width && sh <= max_height) return picture;
  const double scale = std::min(double(max_width) / sw, double(max_height) / sh);
  const auto tw = static_cast<uint32_t>(std::clamp(std::floor(sw * scale + 0.5), 1.0, double(max_width)));
  const auto th = static_cast<uint32_t>(std::clamp(std::floor(sh * scale + 0.5), 1.0, double(max_height)));

  PrintPicture out{tw, th, std::vector<uint8_t>(std::size_t{tw} * th * 4)};
  for (uint32_t ty = 0; ty < th; ++ty) {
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
      if (a > 0) {
        q[0] = static_cast<uint8_t>(r / a);
        q[1] = static_cast<uint8_t>(g / a);
        q[2] = static_cast<uint8_t>(b / a);
      }
      q[3] = static_cast<uint8_t>(a / n);
    }
  }
  return out;
}

}  // namespace tavix
