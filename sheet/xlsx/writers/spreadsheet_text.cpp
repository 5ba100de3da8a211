/*
 * Appends the text, number and tag fragments from which SpreadsheetML parts are put together. Cell
 * text and formulas pass two stages in a fixed order: encode_underscore_escapes writes some
 * characters as _xHHHH_, then the XML escaper deals with markup; a scan beforehand skips the first
 * stage when nothing calls for it. Text attributes and plain text elements get only the second
 * stage. Numbers go through append_xml_number_text, which picks a layout by magnitude.
 */
#include "sheet/xlsx/writers/spreadsheet_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/text/hex.h"
#include "common/text/utf8.h"

namespace tavix {
namespace {

// The character at s[i], U+FFFD for a byte that starts no well-formed
// sequence (it is then written as U+FFFD too).
char32_t character_at(std::string_view s, std::size_t i) {
  const utf8::Decoded d = utf8::decode(s, i);
  return d.valid ? d.code : utf8::kReplacement;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Four digits are enough: XML 1.0 excludes no code point above U+FFFF.
void append_hex4(std::string& out, char32_t c) {
  out.append("_x");
  ascii::append_hex(out, c, 4);
  out.push_back('_');
}

// The length test comes first, so the seven bytes from i can be indexed without further checks.
bool starts_escape_pattern(std::string_view s, std::size_t i) {
  return i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && is_hex(s[i + 2]) && is_hex(s[i + 3]) &&
         is_hex(s[i + 4]) && is_hex(s[i + 5]) && s[i + 6] == '_';
}

// XML readers may drop outer white space unless told to keep it. Inner spaces alone do not count,
// but a newline anywhere does.
bool preserve_space(std::string_view text) {
  if (text.empty()) return false;
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  return ws(text.front()) || ws(text.back()) || text.find('\n') != std::string_view::npos;
}

// U+007F to U+009F are escaped although XML 1.0 allows them; tab, line feed and carriage return
// stay as they are.
bool written_as_hex_escape(char32_t ch) {
  return ch != '\t' && ch != '\n' && ch != '\r' && ((ch >= 0x7F && ch <= 0x9F) || !xml_character_allowed(ch));
}

// A literal "_xHHHH" completed into an escape pattern by what follows it in
// the output: a literal "_", or a character that is itself written as
// "_xHHHH_" ("_x0041" + U+0001 would read back as "A" + "x0001_").
bool underscore_needs_escape(std::string_view s, std::size_t i) {
  if (starts_escape_pattern(s, i)) return true;
  // The same length test guarantees a character at i + 6. Text that ends right after "_x0041" has
  // nothing to complete the pattern and needs no escape.
  if (!(i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && is_hex(s[i + 2]) && is_hex(s[i + 3]) &&
        is_hex(s[i + 4]) && is_hex(s[i + 5])))
    return false;
  return written_as_hex_escape(character_at(s, i + 6));
}

}  // namespace

// Must run before XML escaping, since it judges the raw characters.
std::string encode_underscore_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const utf8::Decoded d = utf8::decode(text, i);
    const char32_t ch = d.valid ? d.code : utf8::kReplacement;
    if (ch == '_' && underscore_needs_escape(text, i)) {
      // Only the underscore is replaced: "_x0041_" becomes "_x005F_x0041_", which reads back as
      // the literal text instead of "A".
      out.append("_x005F_");
    } else if (written_as_hex_escape(ch)) {
      append_hex4(out, ch);
    } else if (d.valid) {
      out.append(text.substr(i, d.length));
    } else {
      utf8::append(out, utf8::kReplacement);
    }
    // The loop ends only if decode reports a nonzero length for malformed input too.
    i += d.length;
  }
  return out;
}

void append_formula_xml_text(std::string& out, std::string_view formula) {
  bool needs_encoding = false;
  for (std::size_t i = 0; i < formula.size() && !needs_encoding; ++i) {
    const auto c = static_cast<unsigned char>(formula[i]);
    // The narrower test is enough here: when an escaped character would complete the pattern, the
    // scan reaches that character itself and turns encoding on for the whole formula.
    if (c == '_') needs_encoding = starts_escape_pattern(formula, i);
    else needs_encoding = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F || c >= 0x80;
    // Characters from U+0080 on are looked at whole: most are written as
    // they are.
    if (needs_encoding && c >= 0x80) needs_encoding = written_as_hex_escape(character_at(formula, i));
  }
  if (needs_encoding) {
    append_escaped_xml_text(out, encode_underscore_escapes(formula));
  } else {
    append_escaped_xml_text(out, formula);
  }
}

void xml_t_element(std::string& out, std::string_view text) {
  out.append(preserve_space(text) ? "<t xml:space=\"preserve\">" : "<t>");
  // Most texts need no _xHHHH_ escape: skip the extra copy for them.
  bool needs_encoding = false;
  // A coarser scan than the one for formulas: any underscore or multi-byte lead byte sends the
  // text through the encoder, which may well leave it unchanged.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F || c >= 0xC2 || c == '_') {
      needs_encoding = true;
      break;
    }
  }
  if (needs_encoding) {
    append_escaped_xml_text(out, encode_underscore_escapes(text));
  } else {
    append_escaped_xml_text(out, text);
  }
  out.append("</t>");
}

std::string xml_t_element(std::string_view text) {
  std::string out;
  xml_t_element(out, text);
  return out;
}

// Infinities and NaN have no numeric form in the file, so they become 0.
void append_xml_number_text(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.push_back('0');
    return;
  }
  const double magnitude = std::fabs(value);
  // The bound keeps the cast to int64_t in range. Negative zero also comes this way and is written
  // as "0".
  if (value == std::trunc(value) && magnitude < 1e15) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value));
    out.append(buf, r.ptr);
    return;
  }
  // The shortest round-trip digits, then laid out in the part's own form.
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  int exponent = 0;
  {
    std::string_view exp_text = sci.substr(e_pos + 1);
    // from_chars rejects a leading plus, which to_chars writes for exponents of zero or more.
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  }
  const bool negative = mantissa.front() == '-';
  if (negative) mantissa.remove_prefix(1);
  // Very large and very small values keep an exponent, without plus or padding: 1.5e+20 becomes
  // "1.5E20" and 1e-05 becomes "1E-5".
  if (magnitude >= 1e16 || magnitude < 1e-4) {
    if (negative) out.push_back('-');
    out.append(mantissa);
    out.push_back('E');
    char eb[8];
    const auto er = std::to_chars(eb, eb + sizeof eb, exponent);
    out.append(eb, er.ptr);
    return;
  }
  // Digits without the point: d0 d1 d2 ... meaning d0.d1d2... × 10^exponent.
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);
  if (negative) out.push_back('-');
  if (exponent >= 0) {
    const auto int_len = static_cast<std::size_t>(exponent) + 1;
    // Reached by whole numbers from 1e15 up to 1e16, which the integer branch leaves out: 1e15 has
    // the one digit "1" and int_len 16, so 15 zeros and ".0" follow. Otherwise the point falls
    // inside the digits: 12.5 has "125" and int_len 2.
    if (digits.size() <= int_len) {
      out.append(digits);
      out.append(int_len - digits.size(), '0');
      out.append(".0");
    } else {
      out.append(digits, 0, int_len);
      out.push_back('.');
      out.append(digits, int_len, std::string::npos);
    }
  } else {
    out.append("0.");
    // 0.00123 has digits "123" and exponent -3, so two zeros go after the point.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits);
  }
}

std::string xml_number_text(double value) {
  std::string out;
  append_xml_number_text(out, value);
  return out;
}

void append_number_attr(std::string& out, std::string_view name, double value) {
  out.append(1, ' ').append(name).append("=\"");
  append_xml_number_text(out, value);
  out += '"';
}

void append_text_attr(std::string& out, std::string_view name, std::string_view text) {
  out.append(1, ' ').append(name).append("=\"");
  append_escaped_xml_attr(out, text);
  out += '"';
}

// The name is written as given; only the text is escaped.
void append_text_element(std::string& out, std::string_view name, std::string_view text) {
  out += '<';
  out += name;
  out += '>';
  append_escaped_xml_text(out, text);
  out += "</";
  out += name;
  out += '>';
}

// Expects a start tag still lacking its ">". The children must already be finished XML, as they
// are copied unescaped.
void close_element(std::string& out, std::string_view name, std::string_view children) {
  if (children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  out += children;
  out += "</";
  out += name;
  out += '>';
}

// Leaves the start tag open so that attributes can follow; the caller must finish it. An empty
// prefix declares the default namespace.
void append_root_start(std::string& out, std::string_view root, std::initializer_list<XmlNamespace> namespaces) {
  out += '<';
  out += root;
  for (const XmlNamespace& ns : namespaces) {
    out += " xmlns";
    if (!ns.prefix.empty()) {
      out += ':';
      out += ns.prefix;
    }
    out += "=\"";
    out += ns.uri;
    out += '"';
  }
}

}  // namespace tavix
