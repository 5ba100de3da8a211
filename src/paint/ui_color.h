// A colour of the widget toolkit written as 0xRRGGBB: the form the
// interface's colours are given in everywhere.
#pragma once

#include <imgui.h>

namespace tavix {

// A colour written as 0xRRGGBB, with an alpha of 0..255.
constexpr ImU32 ui_color(unsigned hex, unsigned alpha = 0xFF) {
  return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, alpha);
}

}  // namespace tavix
