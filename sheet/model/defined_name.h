// The rule a text must follow to name a defined name, shared by the engine
// (which refuses such names) and the file readers and writer (which drop
// them with a notice and never write one: a name with a control character
// cannot even be held by an XML attribute).
#pragma once

#include <string_view>

namespace tavix {

// At most 255 bytes of valid UTF-8; starts with a letter, "_" or "\"; then
// letters, digits, ".", "?", "\" or "_"; and reads neither as an A1 nor as
// an R1C1 reference ("R", "r12", "C", "RC", "R1C1").
bool is_valid_defined_name(std::string_view text);

}  // namespace tavix
