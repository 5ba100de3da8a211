/*
 * Turns HTML character references into UTF-8 text. The scan of a text finds each "&" and the ";"
 * that follows within a short window, and hands the body between them to the lookup. The lookup
 * sends a body starting with "#" to the numeric parser and searches the sorted name table for
 * others. An empty result means the body is no reference, and the scan then keeps the "&" as plain
 * text, so malformed input passes through unchanged instead of failing.
 */
#include "word/formats/html/char_refs.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "common/text/utf8.h"
#include "word/doc/code_pages.h"

namespace tavix::formats {

namespace {

// The name is stored without "&" and ";", in the form the lookup receives it. Case counts:
// "Dagger" is U+2021 and "dagger" U+2020. An upper-case spelling such as "AMP" is found only
// because it has its own row.
struct NamedReference {
  std::string_view name;
  char32_t code;
};

// Sorted by name (byte order); written by make_char_refs.py.
constexpr std::array<NamedReference, 221> kNamed{{
    {"AElig", 0x00C6},
    {"AMP", 0x0026},
    {"APOS", 0x0027},
    {"Aacute", 0x00C1},
    {"Acirc", 0x00C2},
    {"Agrave", 0x00C0},
    {"Aring", 0x00C5},
    {"Atilde", 0x00C3},
    {"Auml", 0x00C4},
    {"CENT", 0x00A2},
    {"COPY", 0x00A9},
    {"Ccedil", 0x00C7},
    {"Dagger", 0x2021},
    {"Delta", 0x0394},
    {"EURO", 0x20AC},
    {"Eacute", 0x00C9},
    {"Ecirc", 0x00CA},
    {"Egrave", 0x00C8},
    {"Euml", 0x00CB},
    {"GT", 0x003E},
    {"Gamma", 0x0393},
    {"Iacute", 0x00CD},
    {"Icirc", 0x00CE},
    {"Igrave", 0x00CC},
    {"Iuml", 0x00CF},
    {"LT", 0x003C},
    {"Lambda", 0x039B},
    {"NBSP", 0x00A0},
    {"Ntilde", 0x00D1},
    {"Oacute", 0x00D3},
    {"Ocirc", 0x00D4},
    {"Ograve", 0x00D2},
    {"Omega", 0x03A9},
    {"Oslash", 0x00D8},
    {"Otilde", 0x00D5},
    {"Ouml", 0x00D6},
    {"POUND", 0x00A3},
    {"Phi", 0x03A6},
    {"Pi", 0x03A0},
    {"Prime", 0x2033},
    {"Psi", 0x03A8},
    {"QUOT", 0x0022},
    {"REG", 0x00AE},
    {"Sigma", 0x03A3},
    {"TRADE", 0x2122},
    {"Theta", 0x0398},
    {"Uacute", 0x00DA},
    {"Ucirc", 0x00DB},
    {"Ugrave", 0x00D9},
    {"Upsilon", 0x03A5},
    {"Uuml", 0x00DC},
    {"Xi", 0x039E},
    {"YEN", 0x00A5},
    {"Yacute", 0x00DD},
    {"aacute", 0x00E1},
    {"acirc", 0x00E2},
    {"aelig", 0x00E6},
    {"agrave", 0x00E0},
    {"alpha", 0x03B1},
    {"amp", 0x0026},
    {"and", 0x2227},
    {"ang", 0x2220},
    {"apos", 0x0027},
    {"approx", 0x2248},
    {"aring", 0x00E5},
    {"asymp", 0x2248},
    {"atilde", 0x00E3},
    {"auml", 0x00E4},
    {"bdquo", 0x201E},
    {"beta", 0x03B2},
    {"bull", 0x2022},
    {"cap", 0x2229},
    {"ccedil", 0x00E7},
    {"cent", 0x00A2},
    {"check", 0x2713},
    {"chi", 0x03C7},
    {"clubs", 0x2663},
    {"cong", 0x2245},
    {"copy", 0x00A9},
    {"crarr", 0x21B5},
    {"cup", 0x222A},
    {"curren", 0x00A4},
    {"dArr", 0x21D3},
    {"dagger", 0x2020},
    {"darr", 0x2193},
    {"deg", 0x00B0},
    {"delta", 0x03B4},
    {"diams", 0x2666},
    {"divide", 0x00F7},
    {"eacute", 0x00E9},
    {"ecirc", 0x00EA},
    {"egrave", 0x00E8},
    {"empty", 0x2205},
    {"emsp", 0x2003},
    {"ensp", 0x2002},
    {"epsilon", 0x03B5},
    {"equiv", 0x2261},
    {"eta", 0x03B7},
    {"euml", 0x00EB},
    {"euro", 0x20AC},
    {"exist", 0x2203},
    {"forall", 0x2200},
    {"frac12", 0x00BD},
    {"frac13", 0x2153},
    {"frac14", 0x00BC},
    {"frac18", 0x215B},
    {"frac23", 0x2154},
    {"frac34", 0x00BE},
    {"frac38", 0x215C},
    {"frac58", 0x215D},
    {"frac78", 0x215E},
    {"frasl", 0x2044},
    {"gamma", 0x03B3},
    {"ge", 0x2265},
    {"gt", 0x003E},
    {"hArr", 0x21D4},
    {"harr", 0x2194},
    {"hearts", 0x2665},
    {"hellip", 0x2026},
    {"iacute", 0x00ED},
    {"icirc", 0x00EE},
    {"iexcl", 0x00A1},
    {"igrave", 0x00EC},
    {"infin", 0x221E},
    {"int", 0x222B},
    {"iota", 0x03B9},
    {"iquest", 0x00BF},
    {"isin", 0x2208},
    {"iuml", 0x00EF},
    {"kappa", 0x03BA},
    {"lArr", 0x21D0},
    {"lambda", 0x03BB},
    {"laquo", 0x00AB},
    {"larr", 0x2190},
    {"ldquo", 0x201C},
    {"le", 0x2264},
    {"loz", 0x25CA},
    {"lsquo", 0x2018},
    {"lt", 0x003C},
    {"mdash", 0x2014},
    {"micro", 0x00B5},
    {"middot", 0x00B7},
    {"minus", 0x2212},
    {"mu", 0x03BC},
    {"nabla", 0x2207},
    {"nbsp", 0x00A0},
    {"ndash", 0x2013},
    {"ne", 0x2260},
    {"ni", 0x220B},
    {"notin", 0x2209},
    {"nsub", 0x2284},
    {"ntilde", 0x00F1},
    {"nu", 0x03BD},
    {"oacute", 0x00F3},
    {"ocirc", 0x00F4},
    {"ograve", 0x00F2},
    {"oline", 0x203E},
    {"omega", 0x03C9},
    {"oplus", 0x2295},
    {"or", 0x2228},
    {"oslash", 0x00F8},
    {"otilde", 0x00F5},
    {"otimes", 0x2297},
    {"ouml", 0x00F6},
    {"para", 0x00B6},
    {"part", 0x2202},
    {"permil", 0x2030},
    {"perp", 0x22A5},
    {"phi", 0x03C6},
    {"pi", 0x03C0},
    {"plusmn", 0x00B1},
    {"pound", 0x00A3},
    {"prime", 0x2032},
    {"prod", 0x220F},
    {"prop", 0x221D},
    {"psi", 0x03C8},
    {"quot", 0x0022},
    {"rArr", 0x21D2},
    {"radic", 0x221A},
    {"raquo", 0x00BB},
    {"rarr", 0x2192},
    {"rdquo", 0x201D},
    {"reg", 0x00AE},
    {"rho", 0x03C1},
    {"rsquo", 0x2019},
    {"sbquo", 0x201A},
    {"sdot", 0x22C5},
    {"sect", 0x00A7},
    {"shy", 0x00AD},
    {"sigma", 0x03C3},
    {"sim", 0x223C},
    {"spades", 0x2660},
    {"sub", 0x2282},
    {"sube", 0x2286},
    {"sum", 0x2211},
    {"sup", 0x2283},
    {"sup1", 0x00B9},
    {"sup2", 0x00B2},
    {"sup3", 0x00B3},
    {"supe", 0x2287},
    {"szlig", 0x00DF},
    {"tau", 0x03C4},
    {"there4", 0x2234},
    {"theta", 0x03B8},
    {"thinsp", 0x2009},
    {"times", 0x00D7},
    {"trade", 0x2122},
    {"uArr", 0x21D1},
    {"uacute", 0x00FA},
    {"uarr", 0x2191},
    {"ucirc", 0x00FB},
    {"ugrave", 0x00F9},
    {"upsilon", 0x03C5},
    {"uuml", 0x00FC},
    {"xi", 0x03BE},
    {"yacute", 0x00FD},
    {"yen", 0x00A5},
    {"yuml", 0x00FF},
    {"zeta", 0x03B6},
    {"zwj", 0x200D},
    {"zwnj", 0x200C},
}};

// The binary search in the lookup relies on this order, so a row added in the wrong place stops
// the build. An array size larger than the number of rows fails here too, because the unfilled
// entries have empty names after "zwnj".
static_assert(std::is_sorted(kNamed.begin(), kNamed.end(),
                             [](const NamedReference& a, const NamedReference& b) { return a.name < b.name; }));

// Returns -1 for a character that is no digit of the base, letters in decimal included; the caller
// then rejects the whole reference.
int digit_value(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes what follows the "#". Nothing is returned for text that is not a number, while a number
// that names no usable character gives the replacement character.
std::optional<char32_t> numeric_reference(std::string_view digits) {
  bool hex = false;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    hex = true;
    digits.remove_prefix(1);
  }
  // One plus sign is skipped, after the "x" if there is one: "+65" and "x+41" both give "A". A
  // minus sign fails as a digit.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int d = digit_value(c, hex);
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    // Checked after each digit, so the value going into the next step fits 32 bits and the 64-bit
    // product cannot wrap, however many digits follow. Thus 4294967296 is no reference at all,
    // while 1114112 (0x110000) passes here and becomes the replacement character below.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (value == 0) return utf8::kReplacement;
  // Numbers in this range are taken as Windows-1252 bytes, not as the C1 control characters
  // Unicode has there: 150 is 0x96, an en dash in that code page.
  if (value >= 0x80 && value <= 0x9F) return word::decode_cp1252_byte(static_cast<std::uint8_t>(value));
  // Surrogates and values past the last Unicode code point have no valid UTF-8 form.
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return utf8::kReplacement;
  return static_cast<char32_t>(value);
}

}  // namespace

// The body comes without "&" and ";". A bare "#" and an unknown name both give nothing.
std::optional<std::string> lookup_char_reference(std::string_view body) {
  if (body.empty()) return std::nullopt;
  std::optional<char32_t> code;
  if (body[0] == '#') {
    code = numeric_reference(body.substr(1));
  } else if (body.size() >= 2 && body.size() <= 7) {
    // The length test before the search matches the table, whose names have two to seven bytes; a
    // longer name added there would not be found until the limit is raised.
    const auto it = std::lower_bound(kNamed.begin(), kNamed.end(), body,
                                     [](const NamedReference& e, std::string_view n) { return e.name < n; });
    // The search gives the first name not below the body, which need not be equal: "foo" lands on
    // "forall".
    if (it != kNamed.end() && it->name == body) code = it->code;
  }
  if (!code) return std::nullopt;
  std::string out;
  utf8::append(out, *code);
  return out;
}

// Decodes in a single pass: "&amp;lt;" becomes "&lt;" and is not decoded again. A reference
// without its ";" stays as written.
std::string unescape_html_text(std::string_view text) {
  std::size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  // The input size is enough, since a reference is no shorter than its character in UTF-8: "&#0;"
  // has four bytes, the replacement character three.
  out.reserve(text.size());
  // Everything before this offset is already in the output, either copied or decoded.
  std::size_t copied = 0;
  while (amp != std::string_view::npos) {
    out.append(text, copied, amp - copied);
    // The window of 33 bytes after the "&", cut back to a character start.
    std::size_t window_end = std::min(text.size(), amp + 1 + kCharReferenceWindow);
    while (window_end < text.size() && window_end > amp + 1 &&
           (static_cast<unsigned char>(text[window_end]) & 0xC0) == 0x80)
      --window_end;
    const std::string_view window = text.substr(amp + 1, window_end - amp - 1);
    const std::size_t semi = window.find(';');
    std::optional<std::string> decoded;
    if (semi != std::string_view::npos) decoded = lookup_char_reference(window.substr(0, semi));
    if (decoded) {
      out += *decoded;
      // Continues after the ";": in "a&lt;b" the "&" is at 1 and the ";" at 2 in the window, so
      // copying resumes at 5, the "b".
      copied = amp + 1 + semi + 1;
    } else {
      out += '&';
      // Steps past the "&" alone, because a real reference may start before the ";" just found:
      // "&amp &lt;" fails with the body "amp &lt", then the second "&" decodes, giving "&amp <".
      copied = amp + 1;
    }
    amp = text.find('&', copied);
  }
  out.append(text, copied);
  return out;
}

}  // namespace tavix::formats
