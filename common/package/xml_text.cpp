#include "common/package/xml_text.h"

#include "common/text/utf8.h"

#include <charconv>
#include <cstdint>

namespace tavix {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Appends the character as read, or U+FFFD when it was not well-formed.
void append_char(std::string& out, std::string_view s, std::size_t i, const utf8::Decoded& d) {
  if (!d.valid) {
    out.append(kReplacement);
  } else {
    out.append(s.substr(i, d.length));
  }
}

enum class Escape { Text, Attr, Quoted, Markup };

template <Escape Mode>
void append_escaped(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain ASCII runs are copied in one piece: the common case.
    std::size_t run = i;
    while (run < text.size()) {
      const auto c = static_cast<unsigned char>(text[run]);
      if (c >= 0x80 || c < 0x20 || c == '&' || c == '<' || c == '>' || (Mode != Escape::Text && c == '"') ||
          (Mode == Escape::Markup && c == '\'')) break;
      ++run;
    }
    out.append(text.substr(i, run - i));
    i = run;
    if (i >= text.size()) break;
    // A byte that starts no well-formed character reads as U+FFFD.
    const utf8::Decoded d = utf8::decode_or_replacement(text, i);
    switch (d.code) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append(Mode == Escape::Text ? "\"" : "&quot;"); break;
      case '\'': out.append(Mode == Escape::Markup ? "&apos;" : "'"); break;
      case '\t': out.append(Mode == Escape::Attr || Mode == Escape::Markup ? "&#9;" : "\t"); break;
      case '\n': out.append(Mode == Escape::Attr || Mode == Escape::Markup ? "&#10;" : "\n"); break;
      // A raw CR would reach any reader as a line feed (XML's line ends).
      case '\r': out.append(Mode == Escape::Quoted ? "\r" : "&#13;"); break;
      default:
        if (xml_character_allowed(d.code)) append_char(out, text, i, d);
        break;
    }
    i += d.length;
  }
}

template <Escape E>
std::string escaped(std::string_view text) {
  std::string out;
  append_escaped<E>(out, text);
  return out;
}

}  // namespace

void append_escaped_xml_text(std::string& out, std::string_view text) { append_escaped<Escape::Text>(out, text); }

std::string escape_xml_text(std::string_view text) { return escaped<Escape::Text>(text); }

void append_escaped_xml_attr(std::string& out, std::string_view text) { append_escaped<Escape::Attr>(out, text); }

std::string escape_xml_attr(std::string_view text) { return escaped<Escape::Attr>(text); }

void append_escaped_xml_quoted(std::string& out, std::string_view text) { append_escaped<Escape::Quoted>(out, text); }

std::string escape_xml_quoted(std::string_view text) { return escaped<Escape::Quoted>(text); }

void append_escaped_xml_markup(std::string& out, std::string_view text) { append_escaped<Escape::Markup>(out, text); }

std::string escape_xml_markup(std::string_view text) { return escaped<Escape::Markup>(text); }

std::optional<char32_t> predefined_xml_entity(std::string_view name) noexcept {
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "amp") return U'&';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  return std::nullopt;
}

// Appends `s` with its references replaced. A lone "&" stays text; an unknown
// entity or a malformed character reference stays as written (an entity is
// never expanded from a declaration, so nothing here can grow). Returns false
// when anything was kept as written.
bool append_unescaped_xml(std::string& out, std::string_view s) {
  bool clean = true;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto amp = s.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(s.substr(i));
      break;
    }
    out.append(s.substr(i, amp - i));
    std::size_t end = amp + 1;
    if (end < s.size() && s[end] == '#') ++end;
    while (end < s.size() && is_xml_name_byte(s[end])) ++end;
    if (end >= s.size() || s[end] != ';' || end == amp + 1) {
      out.push_back('&');  // no reference: a lone ampersand
      clean = false;
      i = amp + 1;
      continue;
    }
    const std::string_view name = s.substr(amp + 1, end - amp - 1);
    i = end + 1;
    if (name.starts_with('#')) {
      std::string_view digits = name.substr(1);
      int base = 10;
      if (!digits.empty() && digits[0] == 'x') {
        digits.remove_prefix(1);
        base = 16;
      }
      uint32_t code = 0;
      const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
      if (!digits.empty() && ec == std::errc() && p == digits.data() + digits.size() && code != 0 &&
          code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
        utf8::append(out, code);
        continue;
      }
    } else if (const auto c = predefined_xml_entity(name)) {
      out.push_back(static_cast<char>(*c));
      continue;
    }
    out.append(s.substr(amp, end + 1 - amp));
    clean = false;
  }
  return clean;
}

std::string xml_carried_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text, i);
    if (!d.valid || xml_character_allowed(d.code)) out.append(text.substr(i, d.length));
    i += d.length;
  }
  return out;
}

}  // namespace tavix
