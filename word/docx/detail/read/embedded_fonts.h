// The fonts a Word document carries in its package: the font table's
// embedding entries resolved through its relationships to the kept font
// parts, with their obfuscation undone (the first 32 bytes XORed with the
// reversed bytes of the entry's GUID key). At most 64 fonts. The reader
// sets them as the document's `embedded_fonts`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"

namespace tavix {

inline constexpr std::size_t kMaxEmbeddedFonts = 64;

using word::EmbeddedFont;

// The bytes of a w:fontKey without "-", "{" and "}".
std::string guid_hex_digits(std::string_view guid);

// Never fails: whatever cannot be read is left out; an unreadable key and
// a font past the 64th are reported in `warnings` when it is given.
std::vector<EmbeddedFont> embedded_fonts(const word::Document& doc, std::vector<std::string>* warnings = nullptr);

}  // namespace tavix
