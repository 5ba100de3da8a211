// Number sections: digit placeholders, thousands separators, scaling,
// percent, scientific notation and fractions.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/text/utf8.h"
#include "sheet/numfmt/digits_detail.h"
#include "sheet/numfmt/render.h"
#include "sheet/numfmt/slots.h"

namespace tavix {

namespace numfmt_detail {

// Renders a non-negative number by filling one slot per token and then writing the tokens in
// order, a filled slot taking the place of the token's own text. render_number_format scales the
// number, locates the decimal point, exponent and fraction bar, and either hands over to
// render_fraction or splits the digits itself. Integer, numerator and exponent digits share
// place_integer_digits, which works from the right and reports whether it showed a digit. Digits
// must be rounded before they are placed, since placing only distributes characters. The slots are
// written out last, by write_tokens.
bool place_integer_digits(std::span<const FormatToken> tokens, std::span<const uint16_t> positions,
                          std::string_view digits, bool grouping, bool force_zero,
                          Slots& slots) noexcept {
  // Characters of one placeholder, gathered right to left.
  char rev[1024];
  size_t remaining = digits.size();
  size_t emitted = 0;  // characters so far, for grouping
  bool shown_digit = false;
  for (size_t p = positions.size(); p-- > 0;) {
    size_t n = 0;
    auto put = [&](char c, bool space) {
      // Going from right to left, a mark is due before each character that follows a full group of
      // three. The count runs on across placeholders, and a "?" that shows a space gets a space
      // for the mark too, which keeps the width.
      if (grouping && emitted > 0 && emitted % 3 == 0 && n < sizeof rev) rev[n++] = space ? ' ' : t_output_marks.group;
      // The largest double has 309 integer digits, 411 characters with its 102 group marks, so the
      // buffer holds them all even in one placeholder.
      if (n < sizeof rev) rev[n++] = c;
      ++emitted;
    };
    const bool leftmost = p == 0;
    const bool rightmost = p + 1 == positions.size();
    if (remaining > 0) {
      // Each placeholder takes one digit, but the leftmost takes all that remain: 1234 in "00"
      // puts 4 in the right one and 123 in the left one.
      do {
        put(digits[--remaining], false);
      } while (leftmost && remaining > 0);
      shown_digit = true;
    } else {
      const char ph = tokens[positions[p]].digit;
      // The digits have run out: "0" pads with a zero, "?" with a space and "#" with nothing.
      // force_zero makes the rightmost placeholder show a zero whatever its kind.
      if ((force_zero && rightmost) || ph == '0') {
        put('0', false);
        shown_digit = true;
      } else if (ph == '?') {
        put(' ', true);
      }
    }
    std::reverse(rev, rev + n);
    slots.set(positions[p], {rev, n});
  }
  return shown_digit;
}

}  // namespace numfmt_detail

using namespace numfmt_detail;

namespace {

// 10^i for i in 0..330, read from decimal text so that each is the correctly
// rounded double (repeated multiplication drifts past 1e22); infinite past
// 1e308. A function-local table, so formats shown during another file's
// static initialisation still find it built.
double pow10(uint32_t i) noexcept {
  struct Table {
    double v[331];
    Table() noexcept {
      char buf[8] = "1e";
      for (int k = 0; k <= 330; ++k) {
        auto r = std::to_chars(buf + 2, buf + sizeof buf, k);
        // from_chars leaves its target unchanged when the value is out of range, so infinity has
        // to be stored by hand.
        if (k > 308) v[k] = std::numeric_limits<double>::infinity();
        else std::from_chars(buf, r.ptr, v[k]);
      }
    }
  };
  static const Table table;
  return table.v[std::min<uint32_t>(i, 330)];
}

double scale(const FormatSection& s, double a) noexcept {
  // Two percent signs multiply by 10^4. The caps on both counts keep the powers within the table.
  if (s.percent_count > 0 && !s.exponent) a *= pow10(2 * std::min<uint32_t>(s.percent_count, 20));
  // Each comma divides by 1000, so 12300000 with two becomes 12.3. From 103 commas on the divisor
  // is infinite and the result is 0.
  if (s.scale_commas > 0) a /= pow10(3 * std::min<uint32_t>(s.scale_commas, 110));
  // A percent scaling that overflows is held at the largest double, so there are still digits to
  // show.
  if (!std::isfinite(a)) a = std::numeric_limits<double>::max();
  return a;
}

// Writes the tokens and their slots; returns the first fill.
std::optional<FormatFill> write_tokens(std::span<const FormatToken> tokens, const Slots& slots,
                                       FormatBuffer& out) {
  std::optional<FormatFill> fill;
  for (size_t i = 0; i < slots.count(); ++i) {
    const FormatToken& t = tokens[i];
    // The prefix is written whether or not the token has a slot of its own, and before the fill
    // position is taken, so that position lies after the prefix.
    if (slots[i].pre_len) out.append(slots.pre(i));
    if (t.kind == TokenKind::Fill && !fill) fill = fill_of(t, out.size());
    // A slot set to an empty text still replaces the token; this is how blank makes literals and
    // the bar disappear.
    if (slots[i].set) {
      out.append(slots.own(i));
      continue;
    }
    switch (t.kind) {
      case TokenKind::Literal:
      case TokenKind::Denominator: out.append(t.text); break;
      case TokenKind::DecimalPoint: out.push_back(t_output_marks.decimal); break;
      case TokenKind::Percent: out.push_back('%'); break;
      case TokenKind::Slash: out.push_back('/'); break;
      default: break;  // placeholders without a slot, fills, "@"
    }
  }
  return fill;
}

bool only_zeros(std::string_view s) noexcept {
  // An empty view counts as zeros, so an integer part without digits does not stop a number from
  // being all zero.
  return std::all_of(s.begin(), s.end(), [](char c) { return c == '0'; });
}

// Digits with "," between groups of three, for integer digits shown without
// placeholders.
size_t group_digits(std::string_view digits, char* out) noexcept {
  size_t k = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A mark goes in when the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5. The caller's buffer must have room for the marks.
    if (i > 0 && (digits.size() - i) % 3 == 0) out[k++] = t_output_marks.group;
    out[k++] = digits[i];
  }
  return k;
}

// A whole number kept exactly while it fits 64 bits.
struct Whole {
  // u holds the value while big is false, d when it is true.
  uint64_t u = 0;
  double d = 0;
  bool big = false;

  static Whole of(double x) noexcept {
    Whole w;
    // The bound is 2^64; converting a double that large or larger to uint64_t would be undefined.
    // x must be non-negative, and a fractional part would be cut off.
    if (x < 18446744073709551616.0) w.u = uint64_t(x);
    else { w.big = true; w.d = x; }
    return w;
  }
  static Whole of(uint64_t x) noexcept { Whole w; w.u = x; return w; }
  bool zero() const noexcept { return !big && u == 0; }

  // Decimal digits; empty for zero.
  std::string_view text(char (&buf)[24], FixedSplit& split) const noexcept {
    // The view returned points into buf or split, so both must outlive it.
    if (big) {
      split = fixed_digits(d, 0);
      return split.integer;
    }
    if (u == 0) return {};
    auto r = std::to_chars(buf, buf + sizeof buf, u);
    return {buf, size_t(r.ptr - buf)};
  }
};

// The best fraction with a denominator up to `limit`: the last convergent of
// the continued fraction that fits, or the semiconvergent past it when that
// is strictly closer.
void best_fraction(double f, uint64_t limit, Whole& num, uint64_t& den) noexcept {
  if (f == 0) { num = Whole::of(uint64_t(0)); den = 1; return; }
  if (f >= 1e15) { num = Whole::of(std::round(f)); den = 1; return; }
  // h/k is the current convergent and h0/k0 the one before. The start values 1/0 and 0/1 make the
  // first step yield the whole part over 1.
  uint64_t h = 1, k = 0, h0 = 0, k0 = 1;
  double y = f;
  for (int terms = 0;;) {
    double td = std::floor(y);
    if (td > 1e15) break;
    uint64_t t = uint64_t(td), h1, k1;
    // An overflow or a denominator past the limit ends the search with h/k still at the last
    // fraction that fits, since h1 and k1 are not yet taken over.
    if (__builtin_mul_overflow(t, h, &h1) || __builtin_add_overflow(h1, h0, &h1) ||
        __builtin_mul_overflow(t, k, &k1) || __builtin_add_overflow(k1, k0, &k1) || k1 > limit)
      break;
    h0 = h; k0 = k; h = h1; k = k1;
    ++terms;
    // A remainder this small is rounding noise, and its reciprocal would give a huge false term,
    // or divide by zero when the fraction is exact, as with 0.5 after 1/2.
    if (y - td < 1e-12 || terms >= 64) break;
    y = 1 / (y - td);
  }
  if (k == 0) { num = Whole::of(uint64_t(0)); den = 1; return; }  // no term fitted
  auto sat_add = [](uint64_t a, uint64_t b) {
    uint64_t r;
    return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
  };
  auto sat_mul = [](uint64_t a, uint64_t b) {
    uint64_t r;
    return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
  };
  // The largest m for which k0 + m*k stays within the limit. For 3.14159 and limit 99 the loop
  // ends at 22/7 after 3/1, so m is 14 and the candidate is 311/99, which is closer and wins.
  uint64_t m = (limit - k0) / k;
  uint64_t ch = sat_add(h0, sat_mul(m, h)), ck = sat_add(k0, sat_mul(m, k));
  double best = double(h) / double(k);
  // On a tie the convergent stays.
  if (ck != 0 && std::fabs(double(ch) / double(ck) - f) < std::fabs(best - f)) {
    num = Whole::of(ch);
    den = ck;
  } else {
    num = Whole::of(h);
    den = k;
  }
}

size_t width_of(const FormatToken& t) noexcept {
  switch (t.kind) {
    case TokenKind::Literal:
    // Counted in characters, not bytes, so that a literal outside ASCII is replaced by the right
    // number of spaces.
    case TokenKind::Denominator: return utf8::count(t.text);
    case TokenKind::Digit:
    case TokenKind::Slash:
    case TokenKind::Percent: return 1;
    default: return 0;
  }
}

// Replaces tokens by spaces of their width (or by nothing), so that a
// fraction that is not shown still keeps its room when "?" asks for it.
void blank(std::span<const FormatToken> tokens, size_t first, size_t last, bool spaces,
           Slots& slots) noexcept {
  char buf[256];
  for (size_t i = first; i <= last && i < slots.count(); ++i) {
    const FormatToken& t = tokens[i];
    if (t.kind == TokenKind::Fill || t.kind == TokenKind::TextAt) continue;
    // A width of 0 still sets the slot, which suppresses the token's own text.
    const size_t w = spaces ? std::min(width_of(t), sizeof buf) : 0;
    std::fill_n(buf, w, ' ');
    slots.set(i, {buf, w});
  }
}

bool any_question(std::span<const FormatToken> tokens, std::span<const uint16_t> pos) noexcept {
  return std::any_of(pos.begin(), pos.end(), [&](uint16_t i) { return tokens[i].digit == '?'; });
}

SectionRender render_fraction(const FormatSection& s, double a, size_t n, size_t bar,
                              FormatBuffer& out) noexcept {
  // For "# ?/?" and 2.25 the integer placeholder is token 0, the numerator token 2 and the
  // denominator token 4. The value splits into 2 and 0.25, best_fraction gives 1/4, and the text
  // is "2 1/4".
  std::span<const FormatToken> tokens(s.tokens.data(), n);
  Slots slots(n);

  // Numerator: the run of placeholders that ends with the last one before
  // the bar; integer placeholders: every placeholder before that run.
  size_t num_last = bar;
  for (size_t i = bar; i-- > 0;)
    if (tokens[i].kind == TokenKind::Digit) { num_last = i; break; }
  size_t num_first = num_last;
  // num_last equal to bar means that no placeholder stands before the bar, and the integer and
  // numerator lists then stay empty.
  if (num_last != bar)
    while (num_first > 0 && tokens[num_first - 1].kind == TokenKind::Digit) --num_first;

  uint16_t int_pos[kMaxTokens], num_pos[kMaxTokens], den_pos[kMaxTokens];
  size_t int_count = 0, num_count = 0, den_count = 0;
  if (num_last != bar) {
    for (size_t i = 0; i < num_first; ++i)
      if (tokens[i].kind == TokenKind::Digit) int_pos[int_count++] = uint16_t(i);
    for (size_t i = num_first; i <= num_last; ++i) num_pos[num_count++] = uint16_t(i);
  }

  const bool fixed = bar + 1 < n && tokens[bar + 1].kind == TokenKind::Denominator;
  size_t den_end = bar;
  if (fixed) {
    den_end = bar + 1;
  } else {
    size_t i = bar + 1;
    while (i < n && tokens[i].kind == TokenKind::Literal) ++i;
    while (i < n && tokens[i].kind == TokenKind::Digit) {
      den_pos[den_count++] = uint16_t(i);
      // den_end follows the last token of the fraction, so that blank can clear it to its end.
      den_end = i++;
    }
  }

  const bool has_int = int_count > 0;
  // Without integer placeholders the numerator carries the whole value, so 2.5 becomes 5/2.
  double whole = has_int ? std::floor(a) : 0;
  const double f = has_int ? a - whole : a;

  Whole num;
  uint64_t den = 1;
  if (fixed) {
    uint64_t d = 0;
    // The cap keeps d * 10 from overflowing on a long run of digits; the maximum with 1 below
    // rules out a division by zero.
    for (char c : tokens[bar + 1].text) d = std::min<uint64_t>(d * 10 + uint64_t(c - '0'), 1000000000);
    den = std::max<uint64_t>(d, 1);
    double scaled = std::round(f * double(den));
    num = Whole::of(std::isfinite(scaled) ? scaled : std::numeric_limits<double>::max());
  } else {
    // One placeholder allows denominators up to 9, two up to 99, and past seven the limit grows no
    // further.
    size_t p = std::clamp<size_t>(den_count, 1, 7);
    uint64_t limit = 1;
    for (size_t i = 0; i < p; ++i) limit *= 10;
    best_fraction(f, limit - 1, num, den);
  }
  // Rounding can lift the fraction to a full unit: 2.97 over a fixed 4 scales to 3.88 and rounds
  // to 4, so the whole becomes 3 and the numerator 0.
  if (has_int && !num.big && num.u >= den) {
    whole += double(num.u / den);
    num.u %= den;
  }

  const FixedSplit whole_split = fixed_digits(whole, 0);
  std::string_view int_text = whole_split.integer;
  FixedSplit num_split;
  char num_buf[24], den_buf[24];
  std::string_view num_text = num.text(num_buf, num_split);
  auto dr = std::to_chars(den_buf, den_buf + sizeof den_buf, den);
  std::string_view den_text(den_buf, size_t(dr.ptr - den_buf));

  std::span<const uint16_t> ints(int_pos, int_count), nums(num_pos, num_count), dens(den_pos, den_count);
  const bool q_int_num = any_question(tokens, ints) || any_question(tokens, nums);
  const bool num_has_zero = std::any_of(nums.begin(), nums.end(),
                                        [&](uint16_t i) { return tokens[i].digit == '0'; });

  if (has_int && num.zero() && !num_has_zero) {
    // A whole number: the fraction disappears, leaving room for alignment.
    place_integer_digits(tokens, ints, int_text, s.grouping, true, slots);
    // Spaces are used if a "?" occurs in any of the three parts, otherwise nothing: 3 through "#
    // ?/?" is "3" and four spaces, through "# #/#" just "3".
    blank(tokens, int_pos[int_count - 1] + 1, den_end, q_int_num || any_question(tokens, dens), slots);
  } else {
    if (has_int) {
      const bool force = int_text.empty() && num.zero() && tokens[int_pos[int_count - 1]].digit != '#';
      bool shown = place_integer_digits(tokens, ints, int_text, s.grouping, force, slots);
      // With no integer digit shown, the text between it and the numerator goes as well: 0.5
      // through "# #/#" gives "1/2" without a leading space.
      if (!shown && num_count > 0 && int_pos[int_count - 1] + 1 < num_pos[0])
        blank(tokens, int_pos[int_count - 1] + 1, num_pos[0] - 1, q_int_num, slots);
    }
    place_integer_digits(tokens, nums, num_text, false, true, slots);
    if (fixed) {
      slots.set(bar + 1, den_text);
    } else if (den_count > 0) {
      // The number of "0" placeholders is the least number of digits: a denominator of 4 in "00"
      // becomes "04".
      size_t zero_ph = size_t(std::count_if(dens.begin(), dens.end(),
                                            [&](uint16_t i) { return tokens[i].digit == '0'; }));
      char padded[48];
      size_t len = 0;
      for (size_t k = den_text.size(); k < zero_ph && len < 24; ++k) padded[len++] = '0';
      for (char c : den_text) padded[len++] = c;
      size_t used = 0;
      for (size_t j = 0; j < den_count; ++j) {
        const bool last = j + 1 == den_count;
        if (used < len) {
          size_t take = last ? len - used : 1;
          slots.set(den_pos[j], {padded + used, take});
          used += take;
        } else {
          char ph = tokens[den_pos[j]].digit;
          slots.set(den_pos[j], ph == '0' ? "0" : ph == '?' ? " " : "");
        }
      }
    }
  }

  SectionRender r;
  r.fill = write_tokens(tokens, slots, out);
  return r;
}

}  // namespace

SectionRender render_number_format(const FormatSection& s, double a, FormatBuffer& out) noexcept {
  out.clear();
  // The position arrays have kMaxTokens entries, so no more tokens than that may be looked at.
  const size_t n = std::min(s.tokens.size(), kMaxTokens);
  std::span<const FormatToken> tokens(s.tokens.data(), n);
  a = scale(s, a);

  // n stands for "not present", and the first token of each kind is the one that counts.
  size_t point = n, exp = n, bar = n;
  for (size_t i = 0; i < n; ++i) {
    TokenKind k = tokens[i].kind;
    if (k == TokenKind::DecimalPoint && point == n) point = i;
    else if (k == TokenKind::Exponent && exp == n) exp = i;
    else if (k == TokenKind::Slash && bar == n) bar = i;
  }
  if (s.fraction && bar != n) return render_fraction(s, a, n, bar, out);

  uint16_t int_pos[kMaxTokens], frac_pos[kMaxTokens], exp_pos[kMaxTokens];
  size_t int_count = 0, frac_count = 0, exp_count = 0;
  // Integer placeholders end at the point, or at the exponent when there is no point. In "0.0E+0"
  // tokens 0, 2 and 4 are the integer, decimal and exponent digits.
  const size_t int_end = point != n ? point : exp;
  for (size_t i = 0; i < n; ++i) {
    if (tokens[i].kind != TokenKind::Digit) continue;
    if (i < int_end) int_pos[int_count++] = uint16_t(i);
    else if (point != n && i > point && i < exp) frac_pos[frac_count++] = uint16_t(i);
    else if (exp != n && i > exp) exp_pos[exp_count++] = uint16_t(i);
  }
  const uint32_t d = uint32_t(frac_count);

  FixedSplit plain;  // the digits without an exponent
  FixedRaw digits;
  int64_t shown_exp = 0;
  if (exp == n) {
    plain = fixed_digits(a, d);
  } else if (a == 0) {
    // Zero has no leading digit to take an exponent from, so each placeholder gets a 0 and the
    // exponent stays 0: "##0.0E+0" shows "000.0E+0".
    std::fill_n(digits.buf, int_count + d, '0');
    digits.int_len = uint32_t(int_count);
    digits.frac_len = d;
    digits.extra_zeros = 0;
  } else {
    // Engineering steps: k integer placeholders show exponents that are
    // multiples of k.
    const int64_t k = std::max<int64_t>(1, int64_t(int_count));
    const Decimal15 dd = decimal_digits15(a);
    const int64_t e = dd.exponent;
    // The second modulo keeps r between 0 and k - 1 for negative exponents too: e = -5 with k = 3
    // gives r = 1 and a shown exponent of -6, so 0.000012 is 12E-6.
    const int64_t r = ((e % k) + k) % k;
    shown_exp = e - r;
    split_fixed_raw(dd, int32_t(r), d, digits);
    // Rounding can add a digit: 999.96 through "##0.0E+0" becomes 1000.0, four digits for three
    // places, so the exponent moves up by k and the digits are split again as 1.0, giving
    // "1.0E+3".
    if (digits.int_len > uint64_t(k)) {
      shown_exp += k;
      split_fixed_raw(dd, int32_t(r - k), d, digits);
    }
    if (digits.int_len == 0 && only_zeros(digits.fraction())) shown_exp = 0;
  }
  // Both views point into plain or digits, which therefore must stay unchanged until the text is
  // written.
  const std::string_view int_text = exp == n ? std::string_view(plain.integer) : digits.integer();
  const std::string_view frac_text = exp == n ? std::string_view(plain.fraction) : digits.fraction();

  Slots slots(n);
  if (int_count > 0) {
    place_integer_digits(tokens, {int_pos, int_count}, int_text, s.grouping, false, slots);
  } else if (!int_text.empty() && int_end != n) {
    // One mark for every three digits needs a third more room than the digits alone.
    char grouped[FixedRaw::kCapacity * 4 / 3 + 4];
    size_t len = s.grouping ? group_digits(int_text, grouped)
                            : std::copy(int_text.begin(), int_text.end(), grouped) - grouped;
    // With no integer placeholder the digits go in front of the point or exponent, as its prefix:
    // 12.5 through ".00" gives "12.50".
    slots.set_pre(int_end, {grouped, len});
  }

  // From the last nonzero digit on, the placeholders decide what a zero looks like: 1.5 through
  // "0.0#?" shows the 5, then nothing for "#" and a space for "?".
  size_t last_nonzero = frac_text.find_last_not_of('0');
  for (size_t j = 0; j < frac_count; ++j) {
    if (last_nonzero != std::string_view::npos && j <= last_nonzero) {
      slots.set(frac_pos[j], frac_text.substr(j, 1));
    } else {
      char ph = tokens[frac_pos[j]].digit;
      slots.set(frac_pos[j], ph == '0' ? "0" : ph == '?' ? " " : "");
    }
  }

  if (exp != n) {
    const FormatToken& et = tokens[exp];
    // A minus is shown in any case, a plus only when the code asks for it; 0 means no sign.
    char sign = shown_exp < 0 ? '-' : et.plus ? '+' : 0;
    char exp_digits[24];
    auto r = std::to_chars(exp_digits, exp_digits + sizeof exp_digits,
                           shown_exp < 0 ? -shown_exp : shown_exp);
    std::string_view exp_text(exp_digits, size_t(r.ptr - exp_digits));
    char text[32];
    size_t len = 0;
    text[len++] = et.upper ? 'E' : 'e';
    if (exp_count > 0) {
      // The sign is a prefix of the first exponent placeholder, so it stands before the padding: 5
      // through "E+00" gives "E+05".
      if (sign) slots.set_pre(exp_pos[0], {&sign, 1});
      place_integer_digits(tokens, {exp_pos, exp_count}, exp_text, false, false, slots);
    } else {
      if (sign) text[len++] = sign;
      for (char c : exp_text) text[len++] = c;
    }
    slots.set(exp, {text, len});
  }

  SectionRender result;
  result.fill = write_tokens(tokens, slots, out);
  // Judged on the rounded digits, so that format_number_to shows -0.004 through "0.00" as "0.00"
  // without a minus sign.
  result.all_zero = only_zeros(int_text) && only_zeros(frac_text);
  return result;
}

}  // namespace tavix
