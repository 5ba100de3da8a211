// Character formatting: the CharProps overlay record and the small value
// types that character and paragraph formatting share (colours, borders).
//
// Every field of CharProps is optional: unset means "inherit". The effective
// formatting of a run is built by overlaying records from the document
// defaults through the style chains to the run's own record (`apply`).
// Composite values are replaced whole by an overlay, except text effects,
// which merge member by member. Floating-point fields compare as numbers, so
// a record holding a NaN is unequal to every record, itself included.
#pragma once

#include "word/doc/boxed.h"
#include "word/doc/enum_names.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::word {

struct TextEffects;  // drawing model

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;

  // "RRGGBB", upper-case digits.
  std::string to_hex() const;
  // Trims white space, skips every leading '#', then exactly six hex digits.
  static std::optional<Rgb> parse_hex(std::string_view text);
};

struct Color {
  bool is_auto = true;  // Auto, or the rgb value below
  Rgb rgb;

  static Color automatic() { return {}; }
  static Color of(Rgb c) { return {false, c}; }
  friend bool operator==(const Color& a, const Color& b) {
    return a.is_auto == b.is_auto && (a.is_auto || a.rgb == b.rgb);
  }
  // "auto"/"automatic" (ASCII case ignored) or a hex colour.
  static std::optional<Color> parse(std::string_view text);
};

enum class Underline : std::uint8_t {
  None, Single, Words, Double, Thick, Dotted, Dash, DotDash, DotDotDash, Wave, DoubleWave
};
TAVIX_WORD_ENUM_NAMES(Underline, "none", "single", "words", "double", "thick", "dotted", "dash",
                      "dotDash", "dotDotDash", "wave", "doubleWave");
Underline underline_from_docx_name(std::string_view s);

enum class VertAlign : std::uint8_t { Baseline, Superscript, Subscript };
TAVIX_WORD_ENUM_NAMES(VertAlign, "baseline", "superscript", "subscript");

enum class Highlight : std::uint8_t {
  None, Yellow, BrightGreen, Turquoise, Pink, Blue, Red, DarkBlue, Teal, Green, Violet, DarkRed,
  DarkYellow, Gray50, Gray25, Black, White
};
TAVIX_WORD_ENUM_NAMES(Highlight, "none", "yellow", "brightGreen", "turquoise", "pink", "blue", "red",
                      "darkBlue", "teal", "green", "violet", "darkRed", "darkYellow", "gray50",
                      "gray25", "black", "white");
Highlight highlight_from_docx_name(std::string_view s);
// The DOCX name of a highlight colour ("green" for BrightGreen, ...).
std::string_view highlight_docx_name(Highlight h);

enum class BorderStyle : std::uint8_t {
  None, Single, Double, Dotted, Dashed, Thick, Triple, DotDash, Wave
};
TAVIX_WORD_ENUM_NAMES(BorderStyle, "none", "single", "double", "dotted", "dashed", "thick", "triple",
                      "dotDash", "wave");
BorderStyle border_style_from_docx_name(std::string_view s);

struct Border {
  BorderStyle style = BorderStyle::Single;
  float width = 0;
  std::optional<Rgb> color;  // unset: automatic
  float space = 0;

  bool visible() const { return style != BorderStyle::None && width > 0; }
  friend bool operator==(const Border&, const Border&) = default;
};

struct Ligatures {
  bool standard = false, contextual = false, historical = false, discretional = false;
  friend bool operator==(const Ligatures&, const Ligatures&) = default;

  std::string to_text() const;
  static std::optional<Ligatures> parse(std::string_view text);
};

enum class CombineBrackets : std::uint8_t { None, Round, Square, Angle, Curly };
TAVIX_WORD_ENUM_NAMES(CombineBrackets, "none", "round", "square", "angle", "curly");
inline std::optional<CombineBrackets> combine_brackets_from_name(std::string_view s) {
  return enum_from_name<CombineBrackets>(s);
}

struct EastAsianLayout {
  std::optional<std::uint32_t> id;
  std::optional<bool> combine;
  std::optional<CombineBrackets> combine_brackets;
  std::optional<bool> vert;
  std::optional<bool> vert_compress;
  friend bool operator==(const EastAsianLayout&, const EastAsianLayout&) = default;
};

// A tracked formatting change: the revision and the complete former record.
template <class P>
struct PropChange {
  std::uint32_t rev = 0;
  P old;
  friend bool operator==(const PropChange&, const PropChange&) = default;
};

struct CharProps {
  std::optional<std::string> style;
  std::optional<std::string> font;
  std::optional<std::string> sym_font;
  std::optional<float> size;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<Underline> underline;
  std::optional<Rgb> underline_color;
  std::optional<bool> strike;
  std::optional<bool> double_strike;
  std::optional<Color> color;
  std::optional<Highlight> highlight;
  std::optional<Rgb> shading;
  std::optional<Border> border;
  std::optional<VertAlign> vert_align;
  std::optional<bool> caps;
  std::optional<bool> small_caps;
  std::optional<bool> hidden;
  std::optional<float> spacing;
  std::optional<float> scale;
  std::optional<float> position;
  std::optional<float> kern;
  std::optional<Ligatures> ligatures;
  std::optional<bool> outline;
  std::optional<bool> shadow;
  std::optional<bool> emboss;
  std::optional<bool> engrave;
  Boxed<TextEffects> text_effects;  // empty: unset
  std::optional<std::string> lang;
  std::optional<bool> no_proof;
  std::optional<bool> rtl;
  std::optional<bool> cs;
  std::optional<std::string> font_cs;
  std::optional<std::string> font_ea;
  std::optional<float> size_cs;
  std::optional<bool> bold_cs;
  std::optional<bool> italic_cs;
  std::optional<std::string> lang_bidi;
  std::optional<EastAsianLayout> east_asian_layout;
  std::optional<std::string> link;
  std::optional<std::uint32_t> ins;
  std::optional<std::uint32_t> del;
  Boxed<PropChange<CharProps>> fmt_change;  // empty: unset

  friend bool operator==(const CharProps&, const CharProps&) = default;

  bool is_default() const;
  // Overlays `overlay`: its set fields replace ours (text effects merge).
  void apply(const CharProps& overlay);
  static CharProps merged(CharProps base, const CharProps& overlay) {
    base.apply(overlay);
    return base;
  }
  // Clears every field equal to the base's (never text effects or fmt_change).
  static CharProps remove_same_as(CharProps p, const CharProps& base);
  CharProps without_revisions() const;
  CharProps kept_on_clear() const;
  CharProps without_link() const;
  static CharProps without_sym_font(CharProps p) {
    p.sym_font.reset();
    return p;
  }
  // The symbol font when set and not blank, else the font.
  std::optional<std::string> display_font() const;
};

// A hash agreeing with ==, for interning records (word/doc/cow.h).
std::size_t cow_hash(const CharProps& p);

}  // namespace tavix::word
