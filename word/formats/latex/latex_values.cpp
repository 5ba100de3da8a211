// The tables and small parsers of the LaTeX reader: text symbols, accent
// compositions, ligatures, size commands, lengths, colours and tabular
// column specifications. All pure.
#include <unicode/normalizer2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "word/doc/math_latex.h"
#include "word/doc/text_filters.h"
#include "word/formats/detail/converter_text.h"
#include "word/formats/flow_ops.h"
#include "word/formats/latex/latex_reader.h"
#include "common/text/decimal.h"
#include "common/text/utf8.h"

namespace tavix::formats {

namespace {

struct TextSymbol {
  std::string_view name;
  std::string_view text;
};

// Names come without the backslash. An empty text means the command is known and leaves nothing
// behind, which differs from a name that is not found.
constexpr TextSymbol kTextSymbols[] = {
    {" ", " "}, {",", " "}, {":", " "}, {";", " "}, {"enspace", " "}, {"thinspace", " "},
    {"quad", "\u2003"}, {"qquad", "\u2003\u2003"},
    {"!", ""}, {"-", ""}, {"/", ""}, {"@", ""}, {"relax", ""}, {"fussy", ""}, {"sloppy", ""}, {"indent", ""},
    {"noindent", ""}, {"protect", ""}, {"nobreak", ""}, {"selectfont", ""}, {"normalfont", ""}, {"item", ""},
    {"centering", ""}, {"raggedleft", ""}, {"raggedright", ""},
    {"#", "#"}, {"$", "$"}, {"%", "%"}, {"&", "&"}, {"_", "_"}, {"{", "{"}, {"}", "}"},
    {"textbraceleft", "{"}, {"textbraceright", "}"}, {"textunderscore", "_"},
    {"backslash", "\\"}, {"textbackslash", "\\"},
    {"textbar", "|"}, {"textless", "<"}, {"textgreater", ">"},
    {"textasciitilde", "~"}, {"textasciicircum", "^"}, {"textasciigrave", "`"},
    {"textquotedbl", "\""}, {"textquotesingle", "'"},
    {"textquoteleft", "\u2018"}, {"textquoteright", "\u2019"},
    {"textquotedblleft", "\u201C"}, {"textquotedblright", "\u201D"},
    {"guillemotleft", "\u00AB"}, {"guillemetleft", "\u00AB"},
    {"guillemotright", "\u00BB"}, {"guillemetright", "\u00BB"},
    {"textendash", "\u2013"}, {"textemdash", "\u2014"},
    {"dots", "\u2026"}, {"ldots", "\u2026"}, {"textellipsis", "\u2026"},
    {"textbullet", "\u2022"}, {"textperiodcentered", "\u00B7"},
    {"dag", "\u2020"}, {"textdagger", "\u2020"}, {"ddag", "\u2021"}, {"textdaggerdbl", "\u2021"},
    {"S", "\u00A7"}, {"textsection", "\u00A7"}, {"P", "\u00B6"}, {"textparagraph", "\u00B6"},
    {"copyright", "\u00A9"}, {"textcopyright", "\u00A9"}, {"textregistered", "\u00AE"}, {"texttrademark", "\u2122"},
    {"euro", "\u20AC"}, {"texteuro", "\u20AC"}, {"pounds", "\u00A3"}, {"textsterling", "\u00A3"},
    {"textyen", "\u00A5"}, {"textcent", "\u00A2"}, {"degree", "\u00B0"}, {"textdegree", "\u00B0"},
    {"textmu", "\u00B5"}, {"textpm", "\u00B1"}, {"texttimes", "\u00D7"}, {"textdiv", "\u00F7"},
    {"textonehalf", "\u00BD"}, {"textonequarter", "\u00BC"}, {"textthreequarters", "\u00BE"},
    {"textexclamdown", "\u00A1"}, {"textquestiondown", "\u00BF"},
    {"ss", "\u00DF"}, {"SS", "SS"}, {"ae", "\u00E6"}, {"AE", "\u00C6"}, {"oe", "\u0153"}, {"OE", "\u0152"},
    {"aa", "\u00E5"}, {"AA", "\u00C5"}, {"o", "\u00F8"}, {"O", "\u00D8"}, {"l", "\u0142"}, {"L", "\u0141"},
    {"i", "\u0131"}, {"j", "\u0237"},
    {"TeX", "TeX"}, {"LaTeX", "LaTeX"}, {"XeTeX", "XeTeX"}, {"LuaTeX", "LuaTeX"}, {"BibTeX", "BibTeX"},
    {"LaTeXe", "LaTeX2\u03B5"},
};

// mark is a combining character, and bases lists the letters accepted with it. A pair left out is
// not composed even where Unicode has a character for it, as with 0x301 on "C".
struct AccentBases {
  char32_t mark;
  std::u32string_view bases;
};

constexpr AccentBases kAccentBases[] = {
    {0x301, U"aei\u0131ouycnszAEIOUY"}, {0x300, U"aei\u0131ouAEIOU"}, {0x302, U"aei\u0131ouAEIOU"},
    {0x308, U"aei\u0131ouyAEIOU"},      {0x303, U"anoANO"},           {0x327, U"cCsS"},
    {0x30A, U"aAu"},                    {0x30C, U"cdenrstzCDENRSTZ"}, {0x306, U"gG"},
    {0x30B, U"ouOU"},                   {0x328, U"aeAE"},             {0x307, U"zZ"},
    {0x304, U"aeiou"},
};

struct NamedColor {
  std::string_view name;
  Rgb rgb;
};

constexpr NamedColor kNamedColors[] = {
    {"black", {0, 0, 0}},       {"white", {255, 255, 255}},   {"red", {255, 0, 0}},     {"green", {0, 255, 0}},
    {"blue", {0, 0, 255}},      {"cyan", {0, 255, 255}},      {"magenta", {255, 0, 255}}, {"yellow", {255, 255, 0}},
    {"gray", {128, 128, 128}},  {"lightgray", {191, 191, 191}}, {"olive", {128, 128, 0}}, {"orange", {255, 128, 0}},
    {"pink", {255, 191, 191}},  {"purple", {191, 0, 64}},     {"violet", {128, 0, 128}}, {"brown", {191, 128, 64}},
    {"lime", {191, 255, 0}},    {"teal", {0, 128, 128}},      {"darkgray", {64, 64, 64}},
};

// The value must not be NaN, which clamp would let through to the integer cast; the gray branch of
// parse_latex_color checks this first. 0.5 gives 127.5, rounded to 128.
std::uint8_t unit_byte(double v) {
  const double r = std::round(std::clamp(v, 0.0, 1.0) * 255.0);
  return static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
}

// Turns a slice of the specification back into UTF-8, which the length and number parsers take.
std::string chars_text(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) utf8::append(out, c);
  return out;
}

// An optional "+" and decimal digits; anything else counts as 1.
std::uint64_t repeat_count(std::string_view text) {
  return ascii::parse_unsigned<std::uint64_t>(word::trim_whitespace(text)).value_or(1);
}

}  // namespace

std::optional<std::string_view> latex_text_symbol(std::string_view name) {
  for (const TextSymbol& s : kTextSymbols)
    if (s.name == name) return s.text;
  return std::nullopt;
}

// The table decides whether the pair is accepted; ICU then supplies the character. The normalizer
// instance belongs to ICU and must not be deleted.
std::optional<char32_t> latex_accent_composition(char32_t base, char32_t mark) {
  for (const AccentBases& a : kAccentBases) {
    if (a.mark != mark || a.bases.find(base) == std::u32string_view::npos) continue;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::nullopt;
    // Unicode composes accents with the dotted i, so the dotless one that \i yields is swapped
    // first: 0x131 with 0x301 gives U+00ED.
    const UChar32 composed = nfc->composePair(static_cast<UChar32>(base == 0x131 ? U'i' : base), static_cast<UChar32>(mark));
    if (composed < 0) return std::nullopt;
    return static_cast<char32_t>(composed);
  }
  return std::nullopt;
}

// The longest pattern must go first: were "--" replaced before "---", an em dash would come out as
// an en dash and a hyphen. The same holds for the double and single backquote. Replacements
// contain none of the searched characters, so no later pass touches them. A lone "'" stays as it
// is.
std::string latex_text_ligatures(std::string_view text) {
  if (text.find_first_of("-`'<>") == std::string_view::npos) return std::string(text);
  std::string s(text);
  s = replace_all_text(s, "---", "\u2014");
  s = replace_all_text(s, "--", "\u2013");
  s = replace_all_text(s, "``", "\u201C");
  s = replace_all_text(s, "''", "\u201D");
  s = replace_all_text(s, "`", "\u2018");
  s = replace_all_text(s, "<<", "\u00AB");
  s = replace_all_text(s, ">>", "\u00BB");
  return s;
}

// Case matters: large, Large and LARGE are three sizes. \normalsize yields 0, a found value that
// is not a size in points, so it must be told apart from no result.
std::optional<float> latex_font_size_command(std::string_view name) {
  static constexpr std::pair<std::string_view, float> kSizes[] = {
      {"tiny", 5},   {"scriptsize", 7}, {"footnotesize", 8}, {"small", 9},     {"normalsize", 0},
      {"large", 12}, {"Large", 14.4f},  {"LARGE", 17.28f},   {"huge", 20.74f}, {"Huge", 24.88f}};
  for (const auto& [n, size] : kSizes)
    if (n == name) return size;
  return std::nullopt;
}

// The text splits into a leading number and a unit that must match exactly, so "12pt plus 1pt" and
// a bare "12" both give nothing.
std::optional<float> parse_latex_length(std::string_view text) {
  text = word::trim_whitespace(text);
  std::size_t n = 0;
  while (n < text.size() && (text[n] == '-' || text[n] == '.' || (text[n] >= '0' && text[n] <= '9'))) ++n;
  // A missing number counts as 1: "\linewidth" is 345 and "0.5\linewidth" is 172.5.
  double number = 1;
  if (n > 0) {
    const auto r = std::from_chars(text.data(), text.data() + n, number);
    // The scan accepts signs and points anywhere, so from_chars must consume all of it; "1.2.3"
    // stops early and is refused.
    if (r.ec != std::errc() || r.ptr != text.data() + n) return std::nullopt;
  }
  const std::string_view unit = word::trim_whitespace(text.substr(n));
  static constexpr std::pair<std::string_view, double> kUnits[] = {
      {"pt", 1},          {"bp", 1.00375},     {"in", 72.27},         {"cm", 28.45},          {"mm", 2.845},
      {"em", 10},         {"ex", 4.3},         {"pc", 12},            {"\\hsize", 345},       {"\\linewidth", 345},
      {"\\textwidth", 345}, {"\\columnwidth", 345}};
  for (const auto& [u, factor] : kUnits) {
    if (u != unit) continue;
    const float value = static_cast<float>(number * factor);
    if (!std::isfinite(value) || value <= 0 || value >= 10000) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

// "12pt" arrives with its length already parsed and keeps it; "12" has no unit, so no length, and
// is read here as the number 12.
std::optional<float> latex_size_or_number(std::optional<float> length, std::string_view text) {
  if (length) return length;
  return parse_decimal_float(word::trim_whitespace(text));
}

// Model names are case-sensitive: RGB and rgb go to different component parsers. A model with no
// branch here falls through to the name table, so "named" with "red" still finds red.
std::optional<Rgb> parse_latex_color(std::optional<std::string_view> model, std::string_view spec) {
  spec = word::trim_whitespace(spec);
  if (model) {
    const std::string_view m = word::trim_whitespace(*model);
    if (m == "RGB" || m == "rgb") {
      const std::vector<std::uint8_t> c =
          m == "RGB" ? latex_byte_rgb_components(spec) : latex_unit_rgb_components(spec);
      // The three indexed reads below depend on this check.
      if (c.size() != 3) return std::nullopt;
      return Rgb{c[0], c[1], c[2]};
    }
    if (m == "HTML") return parse_css_color("#" + std::string(spec));
    if (m == "gray") {
      const auto v = parse_decimal_float(spec);
      if (!v || !std::isfinite(*v)) return std::nullopt;
      const std::uint8_t b = unit_byte(*v);
      return Rgb{b, b, b};
    }
  }
  // The name ends at the first "!", so "blue!20!white" looks up blue, and the mix after it plays
  // no part.
  const std::string_view name = word::trim_whitespace(spec.substr(0, spec.find('!')));
  for (const NamedColor& c : kNamedColors)
    if (c.name == name) return c.rgb;
  return std::nullopt;
}

// Walks the specification once, counting columns and collecting widths side by side. all turns
// false as soon as a column has no known width, while the count goes on. Separators such as "|"
// and characters with no branch of their own are stepped over.
LatexColumnSpec parse_latex_column_spec(std::u32string_view chars, std::uint32_t depth) {
  // Matches are indexes into this chars, so a nested call on a substring has to compute its own.
  const auto match = word::match_latex_brackets(chars, U'{', U'}');
  const auto group_at = [&](std::size_t i) -> std::optional<std::size_t> {
    if (i >= chars.size() || chars[i] != U'{') return std::nullopt;
    return match[i];
  };
  LatexColumnSpec out;
  std::vector<float> widths;
  bool all = true;
  // The sum sticks at the maximum instead of wrapping. Nested repeats multiply by up to 64 per
  // level, so eleven levels around one column would already reach 2^66.
  const auto add = [&out](std::uint64_t n) {
    out.count = n > std::numeric_limits<std::uint64_t>::max() - out.count ? std::numeric_limits<std::uint64_t>::max()
                                                                           : out.count + n;
  };
  std::size_t i = 0;
  while (i < chars.size()) {
    const char32_t c = chars[i];
    if (std::u32string_view(U"lcrLCRJSX").find(c) != std::u32string_view::npos) {
      add(1);
      all = false;
      ++i;
    } else if (c == U'p' || c == U'm' || c == U'b') {
      add(1);
      if (auto close = group_at(i + 1)) {
        // The content starts two past the letter: in p{3cm} with i = 0 the brace closes at 5,
        // leaving 5 - 0 - 2 = 3 characters. The stored width is 85.35 + 12 = 97.35 points.
        if (auto len = parse_latex_length(chars_text(chars.substr(i + 2, *close - i - 2)))) {
          if (widths.size() < kFlowMaxColspan) widths.push_back(*len + 12.0f);
        } else {
          all = false;
        }
        i = *close + 1;
      } else {
        all = false;
        ++i;
      }
    } else if (c == U'!' || c == U'<' || c == U'>' || c == U'@') {
      if (auto close = group_at(i + 1)) i = *close + 1;
      else ++i;
    } else if (c == U'*') {
      auto first = group_at(i + 1);
      auto second = first ? group_at(*first + 1) : std::nullopt;
      // Without two adjacent groups only the star is passed, and the scan goes on with whatever
      // follows it.
      if (!second) {
        ++i;
        continue;
      }
      if (depth >= kLatexMaxNesting) {
        all = false;
      } else {
        // The cap of 64 bounds the loops below, whatever number the source gives.
        const std::uint64_t n = std::min<std::uint64_t>(repeat_count(chars_text(chars.substr(i + 2, *first - i - 2))), 64);
        const LatexColumnSpec inner = parse_latex_column_spec(chars.substr(*first + 2, *second - *first - 2), depth + 1);
        // *{3}{p{1cm}} adds 1 three times and then copies the inner width, 28.45 + 12 = 40.45,
        // three times.
        for (std::uint64_t k = 0; k < n; ++k) add(inner.count);
        if (inner.widths) {
          for (std::uint64_t k = 0; k < n; ++k)
            for (float w : *inner.widths)
              if (widths.size() < kFlowMaxColspan) widths.push_back(w);
        } else {
          all = false;
        }
      }
      i = *second + 1;
    } else {
      ++i;
    }
  }
  // Collected widths stop at kFlowMaxColspan while the count does not, so a wider specification
  // fails the size test and gets no widths. An empty one passes with a count of 0, which
  // read_latex_table rejects by asking for at least 1.
  if (all && widths.size() == out.count) out.widths = std::move(widths);
  return out;
}

}  // namespace tavix::formats
