/*
 * Turns a number-format code into a short class string by parsing it and scanning its tokens. The
 * class comes from flags gathered over the whole format and then tested in a fixed order, while
 * the digit count comes from a separate scan that stops at the first decimals it finds. Both go
 * through the parse cache, and nothing is kept between calls.
 */
#include "sheet/calc/cell_codes.h"

#include <charconv>

#include "sheet/numfmt/format.h"

namespace tavix {
namespace {

bool is_part(const FormatToken& t, DatePart p) noexcept {
  return t.kind == TokenKind::DatePart && t.part == p;
}

// The first section with a decimal point decides, even when no zeros follow it: "0.;0.00" gives 0,
// while "0;0.00" gives 2.
uint32_t decimals_of(const ParsedFormat& f) noexcept {
  for (const FormatSection& s : f.sections) {
    for (size_t i = 0; i < s.tokens.size(); ++i) {
      const FormatToken& t = s.tokens[i];
      // A time section keeps "ss.00" as one fractional-second part.
      if (is_part(t, DatePart::FractionalSecond)) return t.count;
      if (t.kind != TokenKind::DecimalPoint) continue;
      uint32_t zeros = 0;
      // Only an unbroken run of '0' counts, so "0.0#" gives 1.
      for (size_t k = i + 1; k < s.tokens.size(); ++k) {
        if (s.tokens[k].kind != TokenKind::Digit || s.tokens[k].digit != '0') break;
        ++zeros;
      }
      return zeros;
    }
  }
  return 0;
}

std::string with_decimals(std::string_view prefix, uint32_t d) {
  std::string out(prefix);
  char buf[12];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  (void)ec;  // ten digits at most
  out.append(buf, end);
  return out;
}

}  // namespace

uint32_t format_decimals(std::string_view code) {
  const Shared<ParsedFormat> f = parse_cached(code);
  return decimals_of(*f);
}

std::string cell_format_code(std::string_view code) {
  // An empty code is no General format the user chose.
  if (code.empty()) return "F0";
  const Shared<ParsedFormat> parsed = parse_cached(code);
  const ParsedFormat& f = *parsed;
  // "[Red]General" is still General: the colour does not make it a class of
  // its own.
  if (f.is_general || (!f.sections.empty() && f.sections[0].kind == SectionKind::General))
    return "G";

  bool percent = false, scientific = false, currency = false, date = false, hour = false,
       thousands = false;
  // Flags add up over all sections, so a percent sign in the second one alone still yields "P".
  for (const FormatSection& s : f.sections) {
    percent |= s.percent_count > 0;
    scientific |= s.exponent;
    currency |= s.currency;
    thousands |= s.grouping || s.scale_commas > 0;
    for (const FormatToken& t : s.tokens) {
      date |= is_part(t, DatePart::Year) || is_part(t, DatePart::Day);
      hour |= is_part(t, DatePart::Hour) || is_part(t, DatePart::ElapsedHours);
    }
  }
  const uint32_t d = format_decimals(code);
  // The order settles overlaps: "$#,##0.00" sets currency and thousands and gives "C2", not ",2".
  if (percent) return with_decimals("P", d);
  if (scientific) return with_decimals("S", d);
  if (currency) return with_decimals("C", d);
  if (date) return "D1";
  if (hour) return "D9";
  if (thousands) return with_decimals(",", d);
  return with_decimals("F", d);
}

}  // namespace tavix
