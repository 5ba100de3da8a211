// Text into and out of the XML of package parts. Every writer builds its
// part as one string and puts document text through these, so that no
// part can come out ill-formed whatever a cell or a paragraph holds: a
// character XML 1.0 cannot carry is dropped, and a byte that starts no
// well-formed UTF-8 character becomes U+FFFD. Without that, one stray
// control character would make the whole package unreadable while the
// save reported success.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// Opens every XML part: the declaration and one line feed (56 + 1 bytes).
inline constexpr std::string_view kXmlPartHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Whether XML 1.0 can carry the character at all (TAB, LF and CR among the
// controls; not U+FFFE or U+FFFF).
constexpr bool xml_character_allowed(char32_t c) noexcept {
  if (c == 0x09 || c == 0x0A || c == 0x0D) return true;
  if (c < 0x20) return false;
  return c != 0xFFFE && c != 0xFFFF;
}

// A byte that may stand in an element or attribute name, as the readers
// scan names: ASCII letters, digits and "_:-.", and every byte of a UTF-8
// sequence.
constexpr bool is_xml_name_byte(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '-' || c == '.';
}

// `text` without the characters XML 1.0 cannot carry, which every escaper
// below drops: what of a text a saved file keeps. Bytes that are not
// UTF-8 are kept as they are.
std::string xml_carried_text(std::string_view text);

// Element content: & < > escaped, characters XML 1.0 cannot carry dropped,
// TAB, LF and quotes copied, CR as "&#13;" (a raw one would be read back
// as a line feed). Bytes that are not UTF-8 become U+FFFD.
void append_escaped_xml_text(std::string& out, std::string_view text);
std::string escape_xml_text(std::string_view text);

// A double-quoted attribute value: as above, plus `"` and TAB/LF/CR as
// character references so that attribute normalisation keeps them.
void append_escaped_xml_attr(std::string& out, std::string_view text);
std::string escape_xml_attr(std::string_view text);

// Text that may stand in element content or in a double-quoted value of
// a web page: as element content, plus `"` as "&quot;"; TAB, LF and CR
// are copied and the apostrophe is kept.
void append_escaped_xml_quoted(std::string& out, std::string_view text);
std::string escape_xml_quoted(std::string_view text);

// The one escaper of web markup (the document converters' HTML and MathML,
// the workbook's and the composite document's web pages): the quoted rule
// above, so one routine serves element content and double-quoted values
// alike and a page written as XHTML stays well-formed. The page-break and
// column-break characters (U+000C, U+000E) are among those dropped.
inline void append_escaped_markup(std::string& out, std::string_view text) { append_escaped_xml_quoted(out, text); }
inline std::string escape_markup(std::string_view text) { return escape_xml_quoted(text); }

// One rule for element content and double-quoted values alike (the Word
// package writers use it everywhere): all five of & < > " ' as entities,
// TAB, LF and CR as character references.
void append_escaped_xml_markup(std::string& out, std::string_view text);
std::string escape_xml_markup(std::string_view text);

// The character of a predefined entity ("lt", "gt", "amp", "quot",
// "apos"), none for any other name.
std::optional<char32_t> predefined_xml_entity(std::string_view name) noexcept;

// Appends `s` with its references replaced. A lone "&" stays text; an unknown
// entity or a malformed character reference stays as written (an entity is
// never expanded from a declaration, so nothing here can grow). Returns false
// when anything was kept as written.
bool append_unescaped_xml(std::string& out, std::string_view s);

}  // namespace tavix
