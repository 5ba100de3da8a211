// Criteria of the conditional functions, wildcard patterns and database
// fields.
//
// COUNTIF, SUMIF, AVERAGEIF, the multi-criteria functions (SUMIFS, COUNTIFS,
// AVERAGEIFS, MAXIFS, MINIFS) and the database functions select cells by a
// criterion such as 5, ">=10", "<>", "a*" or "?b~*". The lookups that
// compare with wildcards and SEARCH share the wildcard patterns.
//
// Use: parse a criterion once per call (per lifted element), then test every
// cell against it:
//
//   TAVIX_TRY(crit, parse_criterion(args[1].value));
//   for (const Value& cell : range.data) if (crit.matches(cell)) ++count;
//
// A parsed `Criterion` carries its wildcard pattern already compiled, so the
// test of one cell allocates nothing and costs at most the pattern length
// times the text length (one backtracking point, never exponential).
//
// Texts are UTF-8. Matching lowers each character to the first character of
// its Unicode lowercase mapping, so it ignores case. A byte that starts no
// well-formed UTF-8 character is one character of its own that equals only
// the same byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/value.h"

namespace tavix {

// ---- Wildcard patterns ----------------------------------------------------

// A compiled pattern: literal characters (already lowered), ANY_ONE ("?")
// and ANY_RUN ("*", any run of characters, also none). "~" makes the next
// character literal ("~*", "~?", "~~"); a "~" at the end is a literal "~".
class WildcardPattern {
public:
  static constexpr char32_t kAnyOne = 0xFFFFFFFE;
  static constexpr char32_t kAnyRun = 0xFFFFFFFF;

  WildcardPattern() = default;

  // One token per pattern character, escapes resolved.
  std::span<const char32_t> tokens() const noexcept { return tokens_; }
  // The pattern holds an ANY_ONE or ANY_RUN token.
  bool has_wildcard_tokens() const noexcept { return has_wildcard_tokens_; }

  // The whole text matches the whole pattern. Allocates nothing.
  bool matches(std::string_view text) const noexcept;
  // The first character position p (counted from 0) with start <= p <
  // length of the text at which the pattern matches a leading part of the
  // rest of the text. An empty pattern is found at start when start is not
  // past the end of the text.
  std::optional<size_t> search(std::string_view text, size_t start) const;

private:
  friend WildcardPattern compile_wildcard_pattern(std::string_view pattern);
  std::vector<char32_t> tokens_;
  bool has_wildcard_tokens_ = false;
};

WildcardPattern compile_wildcard_pattern(std::string_view pattern);
// Compiles the pattern and matches once; for many texts compile once instead.
bool wildcard_match(std::string_view pattern, std::string_view text);
std::optional<size_t> wildcard_search(std::string_view pattern, std::string_view text,
                                      size_t start);
// True when the pattern holds a "*" or "?" token, or a "~" anywhere ("a~b").
bool has_wildcards(std::string_view text);

// ---- Criteria ---------------------------------------------------------------

// Numbers are fixed (one byte).
enum class CriteriaOp : uint8_t {
  Equal = 0,           // =
  NotEqual = 1,        // <>
  Less = 2,            // <
  LessOrEqual = 3,     // <=
  Greater = 4,         // >
  GreaterOrEqual = 5,  // >=
};

enum class CriterionKind : uint8_t {
  Number,   // `number` is the operand
  Boolean,  // `flag` is 0 (FALSE) or 1 (TRUE)
  Error,    // `flag` is the CellError
  Text,     // `text` is the operand as written; `pattern` its compiled form
  CutText,  // a text operand cut at the length limit inside a character
  Nothing,  // an operator with no operand: "=", "<>", "<", "<=", ">", ">="
  Blank,    // the empty criteria text
};

// Longest criteria text, in UTF-16 code units.
inline constexpr size_t kMaxCriteriaUnits = 255;

struct Criterion {
  CriterionKind kind = CriterionKind::Blank;
  CriteriaOp op = CriteriaOp::Equal;
  double number = 0;
  uint8_t flag = 0;
  std::string text;  // operand of Text and CutText, no trimming, case kept
  // The compiled `text` of a Text criterion; filled by the parse functions
  // (a Criterion put together by hand must fill it too).
  WildcardPattern pattern;

  bool matches(const Value& v) const;
};

// The strict form (COUNTIF, SUMIF, AVERAGEIF, and the multi-criteria
// functions with one range/criteria pair): an array stands for its first
// element; a number, boolean or error is that operand with "="; an empty
// value is the number 0 with "=" (a blank criteria cell selects zeros); a
// text goes to parse_criteria_text, and one longer than 255 UTF-16 code
// units gives #VALUE!.
std::expected<Criterion, CellError> parse_criterion(const Value& v);
// The lenient form (multi-criteria functions with two or more pairs): as
// above, but a text longer than 255 UTF-16 code units is cut to its first
// 255 units; when that cut falls inside a character written with two units,
// the text is cut after 254 units and its operand becomes CutText.
Criterion parse_criterion_cut(const Value& v);
// The grammar both forms share, and what the database criteria ranges use
// for cells holding text: "" is Blank; a leading ">=", "<=", "<>", "=", "<"
// or ">" is the operator (else "="); an operator alone is Nothing; then the
// operand is a number (typed-number reading: "$1,000", "50%", "1/15/2024"),
// a boolean ("true"/"false" in any case, untrimmed), an error literal, or
// else a text kept as written.
Criterion parse_criteria_text(std::string_view text);

// The test of one cell value. An array stands for its first element (an
// empty array for an empty value); an array nested there matches only "<>".
// A value whose kind does not compare with the operand satisfies only "<>":
// numbers are never matched as text ("1*" does not match 10), texts are
// matched as numbers only under "=" and "<>".
bool criterion_matches(const Criterion& c, const Value& v);

// ---- Lookups and database fields ------------------------------------------

// Equality of the lookups: two numbers within the spreadsheet tolerance;
// two texts caselessly, or with the lookup text as a wildcard pattern when
// use_wildcards is set; booleans and errors when the same; an empty lookup
// value equals only an empty candidate; any other pair (arrays included) is
// not equal.
bool lookup_values_equal(const Value& lookup, const Value& candidate, bool use_wildcards);

// The column (from 0) of the first header in the database's first row that
// names the field: a text header trimmed of white space and compared
// caselessly, a number header by its General text byte for byte; the name
// is trimmed. Nothing when no header matches or the database is empty.
std::optional<size_t> find_field_column(const Array& database, std::string_view name);

}  // namespace tavix
