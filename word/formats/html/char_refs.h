// Character references ("&amp;", "&#233;", "&#x20AC;") as the HTML and the
// Markdown readers decode them: numeric references, and a fixed table of 221
// names (far fewer than HTML's full list, matched case-sensitively).
// Anything the lookup does not know stays in the text as written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::formats {

// Bytes after the "&" searched for the ";" that closes a reference.
inline constexpr std::size_t kCharReferenceWindow = 33;

// The character that the body of one reference (the text between "&" and
// ";") stands for; none for a body it does not know. Numbers 0x80-0x9F are
// read as Windows-1252 bytes; 0, surrogates and values past U+10FFFF give
// U+FFFD; a number beyond 32 bits gives none.
std::optional<std::string> lookup_char_reference(std::string_view body);

// Every known reference closed by ";" within the window replaced.
std::string unescape_html_text(std::string_view text);

}  // namespace tavix::formats
