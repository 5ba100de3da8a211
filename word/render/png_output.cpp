// Page pixmaps written as PNG files (libpng), with straight alpha.
#include "word/render/render.h"

#include <png.h>

#include <cstdio>
#include <limits>

namespace tavix::word::render {

namespace {

// Encodes a page pixmap as an in-memory PNG. The pixels are first converted to straight alpha,
// then their size is checked, and only then is libpng set up. Its output callback appends to a
// vector, while its error callback saves the message and jumps back into the encoder, which frees
// the libpng structs, logs and returns an empty vector.
void log_error(const std::string& message) { std::fprintf(stderr, "[pennavelo_render] %s\n", message.c_str()); }

void write_to_vector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

struct PngError {
  std::string message;
};

// libpng requires that an error handler does not return, so this ends in a jump to the setjmp in
// pixmap_to_png. The message is copied first because the log line is written after the jump.
void on_png_error(png_structp png, png_const_charp message) {
  static_cast<PngError*>(png_get_error_ptr(png))->message = message ? message : "";
  png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

std::vector<std::uint8_t> pixmap_to_png(const PagePixmap& pixmap) {
  std::vector<std::uint8_t> image = unpremultiplied_rgba(pixmap);
  const std::uint64_t w = pixmap.width, h = pixmap.height;
  const std::string size = std::to_string(w) + "\u00d7" + std::to_string(h);
  // Dividing tests the product without computing it, so the check itself cannot wrap.
  if (w != 0 && h > (std::uint64_t(1) << 62) / w) {
    log_error("PNG encode: size " + size + " overflows");
    return {};
  }
  const std::uint64_t bytes = w * h * 4;
  // PNG rows hold at most 2^31 - 1 pixels and the buffer must be addressable.
  if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu || bytes > std::numeric_limits<std::size_t>::max()) {
    log_error("PNG encode: bad size " + size);
    return {};
  }
  image.resize(std::size_t(bytes), 0);  // a short buffer is padded with transparent black

  std::vector<std::uint8_t> out;
  PngError error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (!png) {
    log_error("PNG encode: out of memory");
    return {};
  }
  png_infop info = png_create_info_struct(png);
  // A null info short-circuits before setjmp and leaves the message empty, which is then reported
  // as out of memory.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    log_error("PNG encode: " + (error.message.empty() ? std::string("out of memory") : error.message));
    return {};
  }
  png_set_write_fn(png, &out, write_to_vector, nullptr);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint64_t y = 0; y < h; ++y) png_write_row(png, image.data() + y * w * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace tavix::word::render
