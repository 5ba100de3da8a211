// A cell style that gives every declaration the HTML writers make for a
// cell, for the tests of the web page and of the copied HTML table.
#pragma once

#include <cstdint>

#include "sheet/model/style.h"

namespace tavix::test {

// `base` in bold italic, its text and its solid fill in the given colours,
// centred.
inline Style html_styled(Style base, uint32_t text_rgb, uint32_t fill_rgb) {
  base.font.bold = true;
  base.font.italic = true;
  base.font.color = Color::from_rgb(text_rgb);
  base.fill.pattern = FillPattern::Solid;
  base.fill.fg = Color::from_rgb(fill_rgb);
  base.align.h = HAlign::Center;
  return base;
}

}  // namespace tavix::test
