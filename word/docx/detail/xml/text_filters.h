// Text filters and small string builders of the Word package code: text
// from XML cleaned of characters the document model reserves or cannot
// hold, names made safe for part names, values made safe for style text,
// base64 freed of white space. Each filter is one pass over the characters;
// a limit counts characters, not bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/docx/detail/unicode.h"

namespace tavix {

// Calls `f(ch, bytes)` for each character of UTF-8 text, `bytes` its
// encoding (a byte that starts no character: U+FFFD's); stops when `f`
// returns false.
template <class F>
void each_char(std::string_view s, F&& f) {
  std::size_t i = 0;
  while (i < s.size()) {
    const docx_detail::Utf8Char c = docx_detail::decode_utf8(s, i);
    const std::string_view bytes = c.valid ? s.substr(i, c.len) : docx_detail::kReplacementChar;
    if (!f(c.ch, bytes)) return;
    i += c.len;
  }
}

// Tab stays; line feed and carriage return become spaces; U+FFFC and the
// other controls below U+0020 go.
std::string clean_paragraph_text(std::string_view text);
// U+FFFC goes.
std::string strip_object_markers(std::string_view text);
// Controls below U+0020 and U+007F..U+009F become spaces.
std::string controls_to_spaces(std::string_view text);
// The same over the first 1024 characters of the input.
std::string controls_to_spaces_limited(std::string_view text);
// Controls, U+007F..U+009F and U+FFFC go; at most 1024 characters kept.
std::string printable_text_limited(std::string_view text);
// Quotes, ':' and ';' go; at most 100 characters kept.
std::string css_safe_text_limited(std::string_view text);
// Only ASCII letters, digits, '-', '.', '_' stay; at most 80 kept.
std::string safe_file_name_limited(std::string_view text);
std::string safe_file_name(std::string_view text);
std::string ascii_alphanumerics(std::string_view text);
std::string ascii_digits(std::string_view text);
// Tab, line feed, form feed, carriage return and space go (vertical tab stays).
std::string strip_ascii_whitespace(std::string_view text);
void push_without_ascii_whitespace(std::string& out, std::string_view text);
// The characters before the first white space, '/' or '>'.
std::string tag_name_prefix(std::string_view text);
// Every character twice ("abc" -> "aabbcc").
std::string double_hex_digits(std::string_view text);

using XmlAttributeList = std::vector<std::pair<std::string, std::string>>;

// ("xmlns:" + prefix, URI) for each pair, in order.
XmlAttributeList xmlns_attributes(std::span<const std::pair<std::string_view, std::string_view>> namespaces);
// ` xmlns:p="uri"` for every attribute named "xmlns:" + something, in order.
std::string xmlns_declarations_text(const XmlAttributeList& attributes);
// The canonical prefix of the namespace each prefix is bound to through
// `resolve` (none: "?").
std::vector<std::string> required_prefixes(std::span<const std::string_view> prefixes,
                                           const std::function<std::optional<std::string_view>(std::string_view)>& resolve);
// The trimmed, non-empty pieces between ';'.
std::vector<std::string> split_semicolon_list(std::string_view text);
// UTF-16 code units, each holding its two bytes as stored (the first one
// low); `little_endian` says which byte is the low one of the character.
// Surrogate pairs combine; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_string(std::span<const uint16_t> units, bool little_endian);

}  // namespace tavix
