// Shared by the fuzz targets of the text readers: whether a text is valid
// UTF-8, as every text the readers give must be.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/text/utf8.h"

namespace tavix::fuzz {

inline bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto d = utf8::decode(s, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

}  // namespace tavix::fuzz
