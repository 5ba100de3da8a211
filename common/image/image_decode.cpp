#include "common/image/image_decode.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

namespace tavix {

namespace {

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
// False with `*error` set when the picture is refused.
bool decode_jpeg_into(const uint8_t* data, std::size_t size, ImageLimits limits, RgbaImage* out,
                      ImageDecodeError* error) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  err.mgr.output_message = jpeg_no_output;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    *error = ImageDecodeError::Damaged;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    *error = ImageDecodeError::Damaged;
    return false;
  }
  if (!image_size_within(cinfo.image_width, cinfo.image_height, limits)) {
    jpeg_destroy_decompress(&cinfo);
    *error = ImageDecodeError::TooLarge;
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

bool image_size_within(uint64_t width, uint64_t height, ImageLimits limits) noexcept {
  return width > 0 && height > 0 && width <= limits.max_side && height <= limits.max_side &&
         width * height <= limits.max_pixels;
}

std::expected<RgbaImage, ImageDecodeError> decode_png_rgba(std::span<const uint8_t> bytes, ImageLimits limits) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
    return std::unexpected(ImageDecodeError::Damaged);
  if (!image_size_within(image.width, image.height, limits)) {
    png_image_free(&image);
    return std::unexpected(ImageDecodeError::TooLarge);
  }
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out{image.width, image.height, {}};
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::unexpected(ImageDecodeError::Damaged);
  }
  return out;
}

std::expected<RgbaImage, ImageDecodeError> decode_jpeg_rgba(std::span<const uint8_t> bytes, ImageLimits limits) {
  RgbaImage out;
  ImageDecodeError error = ImageDecodeError::Damaged;
  if (!decode_jpeg_into(bytes.data(), bytes.size(), limits, &out, &error)) return std::unexpected(error);
  return out;
}

}  // namespace tavix
