// Building a pixmap from 4-byte pixels of another layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "word/render/render.h"

namespace tavix::word::render::detail {

// A w x h pixmap (both checked by the caller) whose pixels are pack(s) for
// each 4 bytes s of `bytes`, row by row.
template <class Pack>
Pixmap pack_pixels(std::uint32_t w, std::uint32_t h, const std::uint8_t* bytes, Pack&& pack) {
  Pixmap p;
  p.width = std::uint16_t(w);
  p.height = std::uint16_t(h);
  p.pixels.resize(std::size_t(w) * h);
  for (std::uint32_t& px : p.pixels) {
    px = pack(bytes);
    bytes += 4;
  }
  return p;
}

}  // namespace tavix::word::render::detail
