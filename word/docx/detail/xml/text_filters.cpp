/*
 * Filters and rebuilds strings for the Word package code. Most character filters run through
 * each_char, either directly or by way of keep_limited, which adds a predicate and a cap on kept
 * characters; clean_paragraph_text has its own loop to copy plain ASCII in bulk. The remaining
 * functions build namespace attributes, split lists and convert UTF-16.
 */
#include "word/docx/detail/xml/text_filters.h"

#include "word/docx/detail/unicode.h"
#include "word/docx/xml_tree.h"
#include "common/text/utf16.h"
#include "common/text/utf8.h"

namespace tavix {

using docx_detail::append_utf8;
using docx_detail::decode_utf8;
using docx_detail::Utf8Char;

namespace {

bool is_c0_or_c1(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool safe_name_char(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

// The limit counts characters kept, not read: rejected ones cost nothing. With digits kept and a
// limit of 3, "a1b2c3d4" gives "123" and the walk stops at the "d". A malformed byte reaches the
// output as U+FFFD if the predicate accepts it.
template <class Keep>
std::string keep_limited(std::string_view text, std::size_t limit, Keep&& keep) {
  std::string out;
  std::size_t kept = 0;
  each_char(text, [&](char32_t c, std::string_view bytes) {
    if (kept >= limit) return false;
    if (keep(c)) {
      out.append(bytes);
      ++kept;
    }
    return true;
  });
  return out;
}

// The largest size_t, a count that no text in memory can reach.
constexpr std::size_t kNoLimit = std::size_t(-1);

}  // namespace

std::string clean_paragraph_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Printable ASCII, the bulk of most texts, is copied a stretch at a time.
    std::size_t j = i;
    // The casts matter where char is signed: bytes from 0x80 up would otherwise compare as
    // negative. U+007F falls inside this range and is therefore copied.
    while (j < text.size() && static_cast<unsigned char>(text[j]) >= 0x20 && static_cast<unsigned char>(text[j]) < 0x80)
      ++j;
    out.append(text.data() + i, j - i);
    i = j;
    // The stretch may have reached the end, where there is no character left to decode.
    if (i == text.size()) break;
    const Utf8Char c = decode_utf8(text, i);
    // Tab and line breaks are tested before the check against 0x20 that drops the other controls.
    // A carriage return and line feed pair becomes two spaces, as each is replaced by itself.
    if (c.ch == '\t') out.push_back('\t');
    else if (c.ch == '\n' || c.ch == '\r') out.push_back(' ');
    else if (c.ch != 0xFFFC && c.ch >= 0x20) out.append(c.valid ? text.substr(i, c.len) : docx_detail::kReplacementChar);
    i += c.len;
  }
  return out;
}

std::string strip_object_markers(std::string_view text) {
  return keep_limited(text, kNoLimit, [](char32_t c) { return c != 0xFFFC; });
}

std::string controls_to_spaces(std::string_view text) {
  std::string out;
  each_char(text, [&](char32_t c, std::string_view bytes) {
    if (is_c0_or_c1(c)) out.push_back(' ');
    else out.append(bytes);
    return true;
  });
  return out;
}

std::string controls_to_spaces_limited(std::string_view text) {
  std::string out;
  std::size_t seen = 0;
  each_char(text, [&](char32_t c, std::string_view bytes) {
    // Counts characters read, unlike keep_limited. Each one read yields exactly one written, so
    // the output has the same bound.
    if (seen++ >= 1024) return false;
    if (is_c0_or_c1(c)) out.push_back(' ');
    else out.append(bytes);
    return true;
  });
  return out;
}

std::string printable_text_limited(std::string_view text) {
  return keep_limited(text, 1024, [](char32_t c) { return !is_c0_or_c1(c) && c != 0xFFFC; });
}

std::string css_safe_text_limited(std::string_view text) {
  return keep_limited(text, 100, [](char32_t c) { return c != '"' && c != '\'' && c != ':' && c != ';'; });
}

// Every character that passes is one byte long, so the result is also at most 80 bytes. It is
// empty when nothing qualifies, and the caller has to cope with that.
std::string safe_file_name_limited(std::string_view text) { return keep_limited(text, 80, safe_name_char); }

std::string safe_file_name(std::string_view text) { return keep_limited(text, kNoLimit, safe_name_char); }

std::string ascii_alphanumerics(std::string_view text) {
  return keep_limited(text, kNoLimit, [](char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

std::string ascii_digits(std::string_view text) {
  return keep_limited(text, kNoLimit, [](char32_t c) { return c >= '0' && c <= '9'; });
}

std::string strip_ascii_whitespace(std::string_view text) {
  std::string out;
  push_without_ascii_whitespace(out, text);
  return out;
}

// Appends without clearing `out`, so text split over several pieces can be gathered by repeated
// calls.
void push_without_ascii_whitespace(std::string& out, std::string_view text) {
  // Base64 is ASCII: bytewise is enough, and other bytes are copied as they are.
  for (const char c : text) {
    if (!ascii_space(c)) out.push_back(c);
  }
}

// Text with none of the stop characters comes back whole, and text that begins with one gives an
// empty string.
std::string tag_name_prefix(std::string_view text) {
  std::string out;
  each_char(text, [&](char32_t c, std::string_view bytes) {
    if (docx_detail::is_unicode_space(c) || c == '/' || c == '>') return false;
    out.append(bytes);
    return true;
  });
  return out;
}

std::string double_hex_digits(std::string_view text) {
  std::string out;
  each_char(text, [&](char32_t, std::string_view bytes) {
    out.append(bytes);
    out.append(bytes);
    return true;
  });
  return out;
}

XmlAttributeList xmlns_attributes(std::span<const std::pair<std::string_view, std::string_view>> namespaces) {
  XmlAttributeList out;
  out.reserve(namespaces.size());
  for (const auto& [prefix, uri] : namespaces) out.emplace_back("xmlns:" + std::string(prefix), std::string(uri));
  return out;
}

std::string xmlns_declarations_text(const XmlAttributeList& attributes) {
  std::string out;
  for (const auto& [name, value] : attributes) {
    // A default declaration, named plain "xmlns", has no colon and is left out.
    if (name.size() > 5 && name.starts_with("xmlns:")) out += " " + name + "=\"" + value + "\"";
  }
  return out;
}

std::vector<std::string> required_prefixes(
    std::span<const std::string_view> prefixes,
    const std::function<std::optional<std::string_view>(std::string_view)>& resolve) {
  std::vector<std::string> out;
  out.reserve(prefixes.size());
  for (const std::string_view p : prefixes) {
    const auto uri = resolve(p);
    // An unresolved prefix still takes a place, so the result lines up index by index with
    // `prefixes`.
    out.emplace_back(uri ? prefix_for_namespace(*uri) : "?");
  }
  return out;
}

std::vector<std::string> split_semicolon_list(std::string_view text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  // The bound includes text.size() because a trailing ';' leaves `from` there; the last search
  // then finds nothing and ends the loop. " Arial ;; Calibri;" gives "Arial" and "Calibri".
  while (from <= text.size()) {
    const std::size_t semi = text.find(';', from);
    const std::string_view piece =
        docx_detail::trim_unicode(text.substr(from, semi == std::string_view::npos ? std::string_view::npos : semi - from));
    if (!piece.empty()) out.emplace_back(piece);
    if (semi == std::string_view::npos) break;
    from = semi + 1;
  }
  return out;
}

std::string utf16_to_string(std::span<const uint16_t> units, bool little_endian) {
  std::string out;
  out.reserve(units.size());
  const auto unit = [&](std::size_t i) -> char32_t {
    const uint16_t u = units[i];
    // Big-endian text has its bytes swapped: stored bytes 00 41 arrive as 0x4100 and become
    // 0x0041. The inner cast cuts off the bits that the left shift moves above 16.
    return little_endian ? u : char32_t(uint16_t(u >> 8 | u << 8));
  };
  utf8::append_utf16(out, unit, units.size());
  return out;
}

}  // namespace tavix
