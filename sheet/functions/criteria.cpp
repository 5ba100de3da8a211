// Criteria and wildcard matching.
//
// The matcher walks the UTF-8 text directly, decoding and lowering one
// character at a time, and keeps a single backtracking point: the position
// after the last "*" seen and the text position that "*" has absorbed up to.
// When a later token fails, the "*" absorbs one more character and the
// tokens after it are tried again. A later "*" replaces the point, because
// whatever the earlier "*" could still absorb, the later one can absorb as
// well. So a text is matched in at most (pattern length x text length)
// steps, with no allocation and no regular expression.
#include "sheet/functions/detail/criteria.h"
#include "sheet/core/conventions.h"
#include "sheet/functions/criteria_match.h"

#include <algorithm>
#include <compare>

#include "sheet/core/input.h"
#include "sheet/core/char_codes.h"
#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "sheet/functions/detail/first_scalar.h"

namespace tavix {

using detail::empty_value;
using detail::first_scalar;

namespace {

// Text is read as char_codes.h reads it: bytes that start no well-formed
// character are codes of their own, so they never equal a character and
// never stop a scan, and characters are lowered one at a time.

// A text read on the fly from UTF-8: positions are byte offsets.
struct Utf8Text {
  std::string_view s;
  size_t end() const noexcept { return s.size(); }
  char32_t next(size_t& pos) const noexcept { return lower_char(next_code(s, pos)); }
};

// A text already lowered into characters: positions are character indexes.
struct CharText {
  std::span<const char32_t> chars;
  size_t end() const noexcept { return chars.size(); }
  char32_t next(size_t& pos) const noexcept { return chars[pos++]; }
};

// Matches tokens against the text from position `pos`. With `prefix` the
// tokens need only match a leading part of the rest of the text.
template <class Text>
bool match_tokens(std::span<const char32_t> tok, const Text& text, size_t pos,
                  bool prefix) noexcept {
  constexpr size_t kNone = static_cast<size_t>(-1);
  const size_t np = tok.size();
  size_t p = 0;
  size_t star_p = kNone;  // token index just after the last "*"
  size_t star_t = 0;      // text position where that "*" stops absorbing
  for (;;) {
    if (p < np && tok[p] == WildcardPattern::kAnyRun) {
      star_p = ++p;
      star_t = pos;
      continue;
    }
    if (prefix && p == np) return true;
    if (pos == text.end()) break;
    size_t after = pos;
    const char32_t c = text.next(after);
    if (p < np && (tok[p] == WildcardPattern::kAnyOne || tok[p] == c)) {
      ++p;
      pos = after;
      continue;
    }
    if (star_p == kNone) return false;
    text.next(star_t);  // the "*" takes one more character
    pos = star_t;
    p = star_p;
  }
  while (p < np && tok[p] == WildcardPattern::kAnyRun) ++p;
  return p == np;
}

size_t utf16_units(char32_t c) noexcept {
  return (c >= 0x10000 && c < kInvalidByteBase) ? 2 : 1;
}

size_t utf16_length(std::string_view s) noexcept {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) n += utf16_units(next_code(s, i));
  return n;
}

struct SplitOperator {
  CriteriaOp op;
  std::string_view rest;
};

SplitOperator split_operator(std::string_view text) noexcept {
  auto starts = [&](std::string_view prefix) { return text.starts_with(prefix); };
  if (starts(">=")) return {CriteriaOp::GreaterOrEqual, text.substr(2)};
  if (starts("<=")) return {CriteriaOp::LessOrEqual, text.substr(2)};
  if (starts("<>")) return {CriteriaOp::NotEqual, text.substr(2)};
  if (starts("=")) return {CriteriaOp::Equal, text.substr(1)};
  if (starts("<")) return {CriteriaOp::Less, text.substr(1)};
  if (starts(">")) return {CriteriaOp::Greater, text.substr(1)};
  return {CriteriaOp::Equal, text};
}

// The operator applied to "value against operand".
bool holds(CriteriaOp op, std::weak_ordering c) noexcept {
  switch (op) {
    case CriteriaOp::Equal: return c == 0;
    case CriteriaOp::NotEqual: return c != 0;
    case CriteriaOp::Less: return c < 0;
    case CriteriaOp::LessOrEqual: return c <= 0;
    case CriteriaOp::Greater: return c > 0;
    case CriteriaOp::GreaterOrEqual: return c >= 0;
  }
  return false;
}

std::weak_ordering compare_numbers_approx(double a, double b) {
  return Value::compare(Value::number(a), Value::number(b));
}

// Every form that the typed-number reader accepts (numbers, fractions,
// percentages, dates, times) holds an ASCII digit, so a text without one is
// refused here without running the reader, which is the costly part of
// testing a column of texts against a number criterion.
std::optional<double> text_as_number(std::string_view text) {
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') return parse_formula_number_text(text, false);
  }
  return std::nullopt;
}

template <class T>
std::weak_ordering order_of(T a, T b) noexcept {
  if (a < b) return std::weak_ordering::less;
  if (b < a) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

Criterion scalar_criterion(const Value& v) {
  Criterion c;
  c.op = CriteriaOp::Equal;
  switch (v.kind()) {
    case ValueKind::Number:
      c.kind = CriterionKind::Number;
      c.number = v.as_number();
      break;
    case ValueKind::Bool:
      c.kind = CriterionKind::Boolean;
      c.flag = v.as_bool() ? 1 : 0;
      break;
    case ValueKind::Error:
      c.kind = CriterionKind::Error;
      c.flag = static_cast<uint8_t>(v.as_error());
      break;
    default:  // empty: a blank criteria cell selects zeros
      c.kind = CriterionKind::Number;
      c.number = 0;
      break;
  }
  return c;
}

}  // namespace

// ---- Wildcard patterns ----------------------------------------------------

WildcardPattern compile_wildcard_pattern(std::string_view pattern) {
  WildcardPattern out;
  out.tokens_.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size();) {
    const char32_t c = next_code(pattern, i);
    if (c == '*') {
      out.tokens_.push_back(WildcardPattern::kAnyRun);
      out.has_wildcard_tokens_ = true;
    } else if (c == '?') {
      out.tokens_.push_back(WildcardPattern::kAnyOne);
      out.has_wildcard_tokens_ = true;
    } else if (c == '~' && i < pattern.size()) {
      out.tokens_.push_back(lower_char(next_code(pattern, i)));
    } else {
      out.tokens_.push_back(lower_char(c));
    }
  }
  return out;
}

bool WildcardPattern::matches(std::string_view text) const noexcept {
  return match_tokens(std::span<const char32_t>(tokens_), Utf8Text{text}, 0, false);
}

std::optional<size_t> WildcardPattern::search(std::string_view text, size_t start) const {
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  for (size_t i = 0; i < text.size();) chars.push_back(lower_char(next_code(text, i)));
  const size_t n = chars.size();
  if (tokens_.empty()) {
    if (start <= n) return start;
    return std::nullopt;
  }
  const CharText ct{chars};
  const std::span<const char32_t> tok(tokens_);

  // The tokens before the first "*" must match literally at the position.
  size_t head = 0;
  while (head < tok.size() && tok[head] != kAnyRun) ++head;
  auto head_matches_at = [&](size_t i) {
    if (n - i < head) return false;
    for (size_t k = 0; k < head; ++k) {
      if (tok[k] != kAnyOne && tok[k] != chars[i + k]) return false;
    }
    return true;
  };

  for (size_t i = start; i < n; ++i) {
    if (!head_matches_at(i)) continue;
    if (head == tok.size()) return i;
    // The rest begins with "*": if it fails after the first place where the
    // head matches, it fails after every later one too (fewer characters
    // remain for it), so the first such place decides.
    if (match_tokens(tok.subspan(head), ct, i + head, true)) return i;
    return std::nullopt;
  }
  return std::nullopt;
}

bool wildcard_match(std::string_view pattern, std::string_view text) {
  return compile_wildcard_pattern(pattern).matches(text);
}

std::optional<size_t> wildcard_search(std::string_view pattern, std::string_view text,
                                      size_t start) {
  return compile_wildcard_pattern(pattern).search(text, start);
}

bool has_wildcards(std::string_view text) {
  // A "*" or "?" is either a wildcard token or escaped by a "~", and a "~"
  // counts anywhere: any of the three characters decides.
  return text.find_first_of("*?~") != std::string_view::npos;
}

// ---- Criteria ---------------------------------------------------------------

Criterion parse_criteria_text(std::string_view text) {
  Criterion c;
  if (text.empty()) {
    c.kind = CriterionKind::Blank;
    return c;
  }
  const SplitOperator split = split_operator(text);
  c.op = split.op;
  const std::string_view rest = split.rest;
  if (rest.empty()) {
    c.kind = CriterionKind::Nothing;
    return c;
  }
  if (auto n = parse_formula_number_text(rest, false)) {
    c.kind = CriterionKind::Number;
    c.number = *n;
    return c;
  }
  // The Italian interface writes the logicals VERO and FALSO.
  const bool italian = formula_text_conventions() == TextConventions::Italian;
  const bool is_true = equals_ascii_caseless(rest, "true") || (italian && equals_ascii_caseless(rest, "vero"));
  if (is_true || equals_ascii_caseless(rest, "false") || (italian && equals_ascii_caseless(rest, "falso"))) {
    c.kind = CriterionKind::Boolean;
    c.flag = is_true ? 1 : 0;
    return c;
  }
  if (auto e = parse_error_literal(rest)) {
    c.kind = CriterionKind::Error;
    c.flag = static_cast<uint8_t>(*e);
    return c;
  }
  c.kind = CriterionKind::Text;
  c.text.assign(rest);
  c.pattern = compile_wildcard_pattern(rest);
  return c;
}

std::expected<Criterion, CellError> parse_criterion(const Value& v) {
  const Value& s = first_scalar(v);
  if (!s.is_text()) return scalar_criterion(s);
  const std::string_view text = s.as_text();
  if (text.size() > kMaxCriteriaUnits && utf16_length(text) > kMaxCriteriaUnits) {
    return std::unexpected(CellError::Value);
  }
  return parse_criteria_text(text);
}

Criterion parse_criterion_cut(const Value& v) {
  const Value& s = first_scalar(v);
  if (!s.is_text()) return scalar_criterion(s);
  const std::string_view text = s.as_text();
  if (text.size() <= kMaxCriteriaUnits) return parse_criteria_text(text);

  // Walk to the 255th unit. `cut` is the byte length of the whole
  // characters that fit; `split` is set when a two-unit character would
  // straddle the limit.
  size_t units = 0;
  size_t cut = 0;
  bool split = false;
  for (size_t i = 0; i < text.size();) {
    size_t next = i;
    const size_t u = utf16_units(next_code(text, next));
    if (units + u > kMaxCriteriaUnits) {
      split = units < kMaxCriteriaUnits;
      break;
    }
    units += u;
    i = next;
    cut = i;
  }
  if (!split) return parse_criteria_text(text.substr(0, cut));

  const SplitOperator op = split_operator(text.substr(0, cut));
  Criterion c;
  c.kind = CriterionKind::CutText;
  c.op = op.op;
  c.text.assign(op.rest);
  return c;
}

bool Criterion::matches(const Value& v) const { return criterion_matches(*this, v); }

bool criterion_matches(const Criterion& c, const Value& value) {
  const Value* pv = &value;
  if (pv->is_array()) {
    const Array& a = pv->as_array();
    pv = a.data.empty() ? &empty_value() : &a.data.front();
    if (pv->is_array()) return c.op == CriteriaOp::NotEqual;
  }
  const Value& v = *pv;
  // A value that does not compare with the operand satisfies only "<>".
  const bool unlike = c.op == CriteriaOp::NotEqual;

  switch (c.kind) {
    case CriterionKind::Blank:
      return v.is_empty() || (v.is_text() && v.as_text().empty());

    case CriterionKind::Nothing:
      switch (c.op) {
        case CriteriaOp::Equal: return v.is_empty();
        case CriteriaOp::NotEqual: return !v.is_empty();
        case CriteriaOp::Less:
        case CriteriaOp::LessOrEqual: return false;
        case CriteriaOp::Greater:
        case CriteriaOp::GreaterOrEqual: return v.is_text() && !v.as_text().empty();
      }
      return false;

    case CriterionKind::CutText:
      switch (c.op) {
        case CriteriaOp::Equal: return false;
        case CriteriaOp::NotEqual: return true;
        case CriteriaOp::Less:
        case CriteriaOp::LessOrEqual:
          return v.is_text() && compare_text_caseless(v.as_text(), c.text) <= 0;
        case CriteriaOp::Greater:
        case CriteriaOp::GreaterOrEqual:
          return v.is_text() && compare_text_caseless(v.as_text(), c.text) > 0;
      }
      return false;

    case CriterionKind::Number:
      if (v.is_number()) return holds(c.op, compare_numbers_approx(v.as_number(), c.number));
      if (v.is_text() && (c.op == CriteriaOp::Equal || c.op == CriteriaOp::NotEqual)) {
        if (auto n = text_as_number(v.as_text())) {
          return holds(c.op, compare_numbers_approx(*n, c.number));
        }
      }
      return unlike;

    case CriterionKind::Boolean:
      if (v.is_bool()) return holds(c.op, order_of(v.as_bool() ? 1 : 0, c.flag ? 1 : 0));
      return unlike;

    case CriterionKind::Error:
      if (v.is_error()) {
        return holds(c.op, order_of(error_type_number(v.as_error()),
                                    error_type_number(static_cast<CellError>(c.flag))));
      }
      return unlike;

    case CriterionKind::Text:
      if (!v.is_text()) return unlike;
      if (c.op == CriteriaOp::Equal) return c.pattern.matches(v.as_text());
      if (c.op == CriteriaOp::NotEqual) return !c.pattern.matches(v.as_text());
      return holds(c.op, compare_text_caseless(v.as_text(), c.text));
  }
  return false;
}

// ---- Lookups and database fields ------------------------------------------

bool lookup_values_equal(const Value& lookup, const Value& candidate, bool use_wildcards) {
  if (lookup.kind() != candidate.kind()) return false;
  switch (lookup.kind()) {
    case ValueKind::Number:
      return compare_numbers_approx(lookup.as_number(), candidate.as_number()) == 0;
    case ValueKind::Text:
      if (use_wildcards) return wildcard_match(lookup.as_text(), candidate.as_text());
      return compare_text_caseless(lookup.as_text(), candidate.as_text()) == 0;
    case ValueKind::Bool: return lookup.as_bool() == candidate.as_bool();
    case ValueKind::Error: return lookup.as_error() == candidate.as_error();
    case ValueKind::Empty: return true;
    case ValueKind::Array: return false;
  }
  return false;
}

std::optional<size_t> find_field_column(const Array& database, std::string_view name) {
  const std::string_view wanted = trim_unicode(name);
  if (database.rows == 0 || database.cols == 0) return std::nullopt;
  const size_t cols = std::min(database.cols, database.data.size());
  for (size_t c = 0; c < cols; ++c) {
    const Value& cell = database.data[c];
    if (cell.is_text()) {
      if (compare_text_caseless(trim_unicode(cell.as_text()), wanted) == 0) return c;
    } else if (cell.is_number()) {
      if (format_general_number(cell.as_number()) == wanted) return c;
    }
  }
  return std::nullopt;
}

std::expected<CellCriterion, CellError> CellCriterion::parse(const Value& written) {
  auto c = parse_criterion(written);
  if (!c) return std::unexpected(c.error());
  return CellCriterion(std::make_unique<Criterion>(std::move(*c)));
}

CellCriterion::CellCriterion(std::unique_ptr<Criterion> c) noexcept : criterion_(std::move(c)) {}
CellCriterion::CellCriterion(CellCriterion&&) noexcept = default;
CellCriterion& CellCriterion::operator=(CellCriterion&&) noexcept = default;
CellCriterion::~CellCriterion() = default;

bool CellCriterion::matches(const Value& v) const { return criterion_->matches(v); }

}  // namespace tavix
