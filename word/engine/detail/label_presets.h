// The sheets of mailing labels that the labels command offers by name:
// five on US Letter paper and four on A4. Lengths are points; the A4
// sheets are defined in millimetres (mm × 72 / 25.4).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tavix::word {

struct LabelPreset {
  std::string_view name;
  std::string_view kind;   // "address", "shipping" or "return"
  std::string_view paper;  // "Letter" or "A4"
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  float width = 0;
  float height = 0;
  float top = 0;      // sheet top edge to the first row
  float left = 0;     // sheet left edge to the first column
  float pitch_x = 0;  // left edge of one label to the left edge of the next in the row
  float pitch_y = 0;  // top edge of one label to the top edge of the next in the column
};

// The preset with exactly this name (case and spaces count), or null.
const LabelPreset* label_preset(std::string_view name);
// All nine, Letter first.
std::span<const LabelPreset> label_presets();

}  // namespace tavix::word
