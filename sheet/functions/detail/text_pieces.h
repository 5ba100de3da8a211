// Text pieces and character filters: three small text
// operations of the text module, for TEXTSPLIT (pieces_to_texts), NUMBERVALUE
// (remove_white_space) and CLEAN (remove_control_characters).
//
// Texts are UTF-8. A byte that starts no well-formed UTF-8 character is
// copied unchanged as it is (a text of the engine is always well formed; the
// filters must still never lose or invent bytes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// A piece: characters as Unicode scalar values; may be empty.
using TextPiece = std::u32string;

// One UTF-8 text per piece, in order; with ignore_empty, pieces holding no
// characters are dropped (a piece of blanks stays). Takes the list over.
// A scalar value that is no character (a surrogate, above U+10FFFF) is
// written as U+FFFD.
std::vector<std::string> pieces_to_texts(std::vector<TextPiece>&& pieces, bool ignore_empty);

// The text without any White_Space character, wherever it stands; every
// other character (U+200B, U+FEFF, U+180E, controls) stays.
std::string remove_white_space(std::string_view text);

// The text without the characters U+0000..U+001F; U+007F and U+0080..U+009F
// stay.
std::string remove_control_characters(std::string_view text);

}  // namespace tavix
