// Small builders shared by the RTF converter's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "word/formats/flow_model.h"
#include "word/formats/tests/flow_builders.h"

namespace tavix::formats {

inline FlowParagraph text_paragraph(std::string text, FlowFormat format = {}) { return test::para(text, format); }

// The 62 bytes of a 24-bit BMP of `width` x `height` pixels, its pixels
// all zero (the first eight bytes of them).
inline std::vector<std::uint8_t> bmp_24bit(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> bmp(62, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[10] = 54;
  bmp[14] = 40;
  for (int i = 0; i < 4; ++i) {
    bmp[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
    bmp[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  }
  bmp[26] = 1;
  bmp[28] = 24;
  return bmp;
}

}  // namespace tavix::formats
