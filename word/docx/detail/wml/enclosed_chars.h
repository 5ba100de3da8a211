// Enclosed characters (a character or two inside a circle, square, triangle
// or diamond) stored as an EQ overstrike field: which style the field was
// made with, told from the font sizes of the symbol and of the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "word/doc/math_eq_field.h"

namespace tavix {

// A font size in effect from byte `offset` of the instruction on.
struct SizeMark {
  std::size_t offset = 0;
  std::optional<float> size;  // points
};

struct EqFieldRecord {
  std::string instruction;
  std::vector<SizeMark> marks;  // increasing offsets
  std::optional<float> base_size;
};

// None when the instruction is no enclosure or its symbol is not found.
std::optional<word::EnclosedChars> read_enclosed_characters(const EqFieldRecord& field);

}  // namespace tavix
