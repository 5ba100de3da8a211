/*
 * Reads and writes the overstrike form of EQ instructions and maps shape characters and names to
 * the enums. An instruction is decoded to code points, parse_eq_overstrike cuts it into unescaped
 * arguments, and parse_eq_field_code then looks for one shape character and one text among exactly
 * two of them. The writers go the other way and escape the text, so that the parser does not take
 * its parentheses or commas for syntax. Nothing is kept between calls, and input that does not fit
 * gives an empty optional.
 */
#include "word/doc/math_eq_field.h"

#include <unicode/uchar.h>

#include "word/doc/detail/math_char_class.h"
#include "word/doc/detail/math_text.h"

namespace tavix::word {

namespace {

bool is_white(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

char32_t ascii_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

bool iequals_ascii(std::u32string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::u32string trim(std::u32string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_white(s[b])) ++b;
  while (e > b && is_white(s[e - 1])) --e;
  return std::u32string(s.substr(b, e - b));
}

bool is_switch_tail(char32_t c) { return (c >= U'0' && c <= U'9') || c == U'-' || c == U'.'; }

std::string unescape(std::u32string_view a) {
  std::u32string out;
  std::size_t i = 0;
  while (i < a.size()) {
    char32_t c = a[i];
    if (c == U'(' || c == U')') {
      ++i;
      continue;
    }
    if (c == U'\\') {
      if (i + 1 < a.size() && std::u32string_view(U"(),;\\").find(a[i + 1]) != std::u32string_view::npos) {
        out += a[i + 1];
        i += 2;
        continue;
      }
      // A switch such as "\s\up8" or "\do5" is dropped whole.
      ++i;
      while (i < a.size() && detail::is_ascii_letter(a[i])) ++i;
      while (i < a.size() && a[i] == U' ') ++i;
      while (i < a.size() && is_switch_tail(a[i])) ++i;
      continue;
    }
    out += c;
    ++i;
  }
  return detail::math_encode(out);
}

// Ranges of wide East Asian characters. The halfwidth forms from 0xFF61 on are left out on purpose
// of the 0xFF00 range, so two of them still count as narrow in can_enclose_text.
bool is_wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::optional<EqOverstrike> parse_eq_overstrike(std::string_view instr) {
  std::u32string s = detail::math_decode(instr);
  std::size_t i = 0;
  auto skip_white = [&] {
    while (i < s.size() && is_white(s[i])) ++i;
  };
  skip_white();
  // The keyword ends at white space or at a backslash, so "eq\o(a,b)" is accepted as well as "eq
  // \o(a,b)".
  std::size_t w = i;
  while (i < s.size() && !is_white(s[i]) && s[i] != U'\\') ++i;
  if (!iequals_ascii(std::u32string_view(s).substr(w, i - w), "eq")) return std::nullopt;
  skip_white();
  if (i + 1 >= s.size() || s[i] != U'\\' || ascii_lower(s[i + 1]) != U'o') return std::nullopt;
  i += 2;
  EqOverstrike out;
  for (;;) {
    skip_white();
    if (i >= s.size()) return std::nullopt;
    if (s[i] == U'\\') {
      // An alignment switch needs two letters after the backslash. When several are given, the
      // last one wins.
      if (i + 2 >= s.size()) return std::nullopt;
      std::u32string_view sw = std::u32string_view(s).substr(i + 1, 2);
      if (iequals_ascii(sw, "al")) out.align = EqAlign::left;
      else if (iequals_ascii(sw, "ac")) out.align = EqAlign::center;
      else if (iequals_ascii(sw, "ar")) out.align = EqAlign::right;
      else return std::nullopt;
      i += 3;
      continue;
    }
    if (s[i] == U'(') break;
    return std::nullopt;
  }
  ++i;  // the opening parenthesis
  std::size_t depth = 0, count = 0;
  std::u32string arg;
  // Arguments past kEqMaxArgs are counted but not stored, and parsing goes on, so a long list
  // still succeeds with its first 16 arguments.
  auto finish = [&] {
    if (count++ < kEqMaxArgs) out.args.push_back(unescape(arg));
    arg.clear();
  };
  while (i < s.size()) {
    char32_t c = s[i];
    // The escape is copied as a pair. An escaped parenthesis or comma thus changes neither the
    // depth nor the argument count, and unescape can still see the backslash. After a final lone
    // backslash, i passes the end and the loop stops.
    if (c == U'\\') {
      arg += c;
      if (i + 1 < s.size()) arg += s[i + 1];
      i += 2;
      continue;
    }
    if (c == U'(') {
      ++depth;
      arg += c;
    } else if (c == U')') {
      // Only the parenthesis that matches the opening one ends the list, and whatever follows it
      // is ignored here. Separators count at depth 0 only: "a(b,c),d" gives two arguments, not
      // three.
      if (depth == 0) {
        finish();
        return out;
      }
      --depth;
      arg += c;
    } else if ((c == U',' || c == U';') && depth == 0) {
      finish();
    } else {
      arg += c;
    }
    ++i;
  }
  return std::nullopt;  // no closing parenthesis
}

std::optional<EnclosedChars> parse_eq_field_code(std::string_view instr) {
  auto o = parse_eq_overstrike(instr);
  if (!o || o->args.size() != 2) return std::nullopt;
  EnclosedChars e;
  // The shape may stand first or second. If both arguments are shape characters, the first is the
  // shape and the second the text.
  if (auto shape = enclose_shape_from_char(o->args[0])) {
    e.shape = *shape;
    e.text = o->args[1];
  } else if (auto shape2 = enclose_shape_from_char(o->args[1])) {
    e.shape = *shape2;
    e.text = o->args[0];
  } else {
    return std::nullopt;
  }
  if (trim(detail::math_decode(e.text)).empty()) return std::nullopt;
  // The style is what follows the last closing parenthesis, compared without regard to ASCII case.
  // Every tail other than "\* enlarge", an empty one included, means shrink.
  std::size_t last = instr.rfind(')');
  std::u32string tail = trim(detail::math_decode(instr.substr(last + 1)));
  e.style = iequals_ascii(tail, "\\* enlarge") ? EncloseStyle::enlarge : EncloseStyle::shrink;
  return e;
}

// Look-alike characters fold into one shape, so a field read with 0x25EF is written again with
// 0x25CB, the character from enclose_shape_char.
std::optional<EncloseShape> enclose_shape_from_char(std::string_view text) {
  std::u32string t = trim(detail::math_decode(text));
  if (t.size() != 1) return std::nullopt;
  switch (t[0]) {
    case 0x25CB: case 0x25E6: case 0x25EF: case 0x2B58: case 0x3007: return EncloseShape::circle;
    case 0x25A1: case 0x25A2: case 0x25FB: case 0x25FD: case 0x2B1C: return EncloseShape::square;
    case 0x22BF: case 0x25B3: case 0x25B5: return EncloseShape::triangle;
    case 0x22C4: case 0x2B26: case 0x25C7: case 0x25CA: return EncloseShape::diamond;
    default: return std::nullopt;
  }
}

std::optional<EncloseShape> enclose_shape_from_name(std::string_view name) {
  std::u32string t = trim(detail::math_decode(name));
  if (iequals_ascii(t, "circle")) return EncloseShape::circle;
  if (iequals_ascii(t, "square")) return EncloseShape::square;
  if (iequals_ascii(t, "triangle")) return EncloseShape::triangle;
  if (iequals_ascii(t, "diamond")) return EncloseShape::diamond;
  return std::nullopt;
}

std::optional<EncloseStyle> enclose_style_from_name(std::string_view name) {
  std::u32string t = trim(detail::math_decode(name));
  if (iequals_ascii(t, "shrink")) return EncloseStyle::shrink;
  if (iequals_ascii(t, "enlarge")) return EncloseStyle::enlarge;
  return std::nullopt;
}

char32_t enclose_shape_char(EncloseShape shape) {
  switch (shape) {
    case EncloseShape::circle: return 0x25CB;
    case EncloseShape::square: return 0x25A1;
    case EncloseShape::triangle: return 0x25B3;
    case EncloseShape::diamond: return 0x25C7;
  }
  return 0x25CB;
}

// Counts code points, not visible characters: a letter with a separate combining mark counts as
// two. Empty text is refused.
bool can_enclose_text(std::string_view text) {
  std::u32string t = detail::math_decode(text);
  for (char32_t c : t) {
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC) return false;
  }
  if (t.size() == 1) return true;
  return t.size() == 2 && !is_wide(t[0]) && !is_wide(t[1]);
}

std::string eq_enclose_code(const EnclosedChars& e) {
  std::string out = "eq \\o\\ac(";
  detail::math_append(out, enclose_shape_char(e.shape));
  out += ',';
  // Works on bytes, which is enough because the escaped characters are all ASCII and cannot occur
  // inside a longer UTF-8 sequence. The text "(" gives "eq \o\ac(○,\()".
  for (char ch : e.text) {
    if (ch == '(' || ch == ')' || ch == ',' || ch == ';' || ch == '\\') out += '\\';
    out += ch;
  }
  out += ')';
  return out;
}

std::string eq_enclose_field_code(const EnclosedChars& e) {
  std::string out = eq_enclose_code(e);
  if (e.style == EncloseStyle::enlarge) out += " \\* enlarge";
  return out;
}

}  // namespace tavix::word
