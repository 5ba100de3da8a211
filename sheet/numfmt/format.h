// Number-format codes ("#,##0.00", "0.00%", "dd/mm/yyyy", "[h]:mm:ss") and
// their parsed form.
//
// A code is parsed once into a ParsedFormat: up to four sections, each a list
// of tokens with a few flags, a condition and a colour. The parsed form is
// immutable and shared through Shared<>, so the grid, the engine and the
// charts keep it and never parse while drawing; the renderers (render.h) work
// from it alone.
//
// Parsing never fails: a construct the grammar does not know becomes literal
// text or is ignored, so every code, however damaged, gives a usable format.
//
// Invariants of a ParsedFormat built by parse_number_format:
//  - `is_general` formats have no sections.
//  - At most four sections; `number_section_count` <= sections.size() and
//    `text_section`, when present, indexes a section.
//  - A code of 256 characters or more is General, so a section holds fewer
//    than 256 tokens and fewer than 256 digit placeholders.
//  - No section holds two adjacent Literal tokens or an empty Literal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory/shared.h"

namespace tavix {

enum class TokenKind : uint8_t {
  Literal,       // text
  Digit,         // placeholder '0', '#' or '?'
  DecimalPoint,
  Comma,         // only before a section is built; built sections have none
  Percent,
  Exponent,      // upper, plus
  Slash,
  Denominator,   // the digits of a fixed denominator, in text
  Fill,          // the character to repeat, in text (one UTF-8 character)
  TextAt,        // "@"
  General,       // "General" inside a code
  DatePart,      // part, count
};

enum class DatePart : uint8_t {
  Year, Month, Minute, Day, Hour, Second,
  FractionalSecond,  // count = number of decimal digits
  ElapsedHours, ElapsedMinutes, ElapsedSeconds,
  AmPm,       // "AM/PM"
  AmPmChars,  // "A/P": text holds the character shown before noon, then the one from noon on
};

struct FormatToken {
  TokenKind kind = TokenKind::Literal;
  char digit = 0;        // Digit: '0', '#' or '?'
  bool upper = false;    // Exponent: "E" rather than "e"
  bool plus = false;     // Exponent: "+" rather than "-"
  DatePart part = DatePart::Year;
  uint8_t count = 0;     // DatePart: 1..255
  std::string text;      // Literal, Denominator, Fill, AmPmChars

  friend bool operator==(const FormatToken&, const FormatToken&) = default;
};

enum class ConditionOp : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

struct FormatCondition {
  ConditionOp op = ConditionOp::Eq;
  double bound = 0;

  bool matches(double v) const noexcept;
  friend bool operator==(const FormatCondition&, const FormatCondition&) = default;
};

// The eight named colours (numbered 0..7 in this order) or a palette index
// 1..56 written "[Color10]"; the palette belongs to the caller.
struct FormatColor {
  enum class Kind : uint8_t { Black, Blue, Cyan, Green, Magenta, Red, White, Yellow, Indexed };
  Kind kind = Kind::Black;
  uint8_t index = 0;  // 1..56 when kind is Indexed, else 0

  friend bool operator==(const FormatColor&, const FormatColor&) = default;
};

enum class SectionKind : uint8_t { Number, DateTime, Text, General };

struct FormatSection {
  std::vector<FormatToken> tokens;
  std::optional<FormatCondition> condition;
  std::optional<FormatColor> color;
  SectionKind kind = SectionKind::Number;
  uint32_t scale_commas = 0;   // the value is divided by 1000 for each
  uint32_t percent_count = 0;  // the value is multiplied by 100 for each
  bool grouping = false;       // thousands separators are shown
  bool has_digits = false;
  bool exponent = false;
  bool fraction = false;
  bool currency = false;
  bool has_fill = false;

  friend bool operator==(const FormatSection&, const FormatSection&) = default;
};

struct ParsedFormat : Counted {
  bool is_general = false;
  std::string code;  // as passed in, untrimmed
  std::vector<FormatSection> sections;
  uint32_t number_section_count = 0;
  std::optional<uint32_t> text_section;
};

enum class FormatCategory : uint8_t {
  General, Number, Currency, Accounting, Date, Time, Percentage, Fraction,
  Scientific, Text, Special, Custom,
};

// The parsed form of a code. Never fails.
Shared<ParsedFormat> parse_number_format(std::string_view code) noexcept;

// The same, through this thread's cache of at most 64 codes (compared byte
// for byte). Codes longer than 256 bytes are parsed without the cache.
Shared<ParsedFormat> parse_cached(std::string_view code) noexcept;
// Number of codes in this thread's cache; for tests.
size_t parse_cache_size() noexcept;

FormatCategory format_category(const ParsedFormat& f) noexcept;

// True when one of the number sections shows a date or a time.
bool has_date_section(const ParsedFormat& f) noexcept;

// Number of characters of a code as the parser counts them: UTF-8 code
// points, each byte of an invalid sequence counting as one character.
size_t format_code_length(std::string_view code) noexcept;

}  // namespace tavix
