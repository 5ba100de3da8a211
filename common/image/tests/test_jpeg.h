// Small JPEG files for tests, through libjpeg's compressor.
#pragma once

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tavix::test_jpeg {

// A w x h JPEG of `components` channels in `space` at `quality` (libjpeg's
// own default is 75), row y filled by `fill_row(y, row)` into a row of w
// samples.
template <class FillRow>
std::vector<uint8_t> encoded(uint32_t w, uint32_t h, int components, J_COLOR_SPACE space, int quality,
                             FillRow fill_row) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(std::size_t{w} * std::size_t(components));
  while (c.next_scanline < h) {
    fill_row(uint32_t(c.next_scanline), row);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

// A w x h JPEG whose every row is `row` (w samples of `components`
// channels, in `space`).
inline std::vector<uint8_t> uniform(uint32_t w, uint32_t h, int components, J_COLOR_SPACE space,
                                    std::vector<uint8_t> row) {
  return encoded(w, h, components, space, 95, [&](uint32_t, std::vector<uint8_t>& out) { out = row; });
}

// A w x h JPEG of one colour.
inline std::vector<uint8_t> solid(uint32_t w, uint32_t h, std::array<uint8_t, 3> rgb) {
  std::vector<uint8_t> row(std::size_t{w} * 3);
  for (uint32_t x = 0; x < w; ++x) std::copy(rgb.begin(), rgb.end(), row.begin() + x * 3);
  return uniform(w, h, 3, JCS_RGB, row);
}

// A w x h greyscale JPEG of one grey.
inline std::vector<uint8_t> grey(uint32_t w, uint32_t h, uint8_t level) {
  return uniform(w, h, 1, JCS_GRAYSCALE, std::vector<uint8_t>(w, level));
}

}  // namespace tavix::test_jpeg
