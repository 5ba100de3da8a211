// Damaged and random codes: every code parses into a well-formed format, and
// every value renders through it without a crash, a hang or a text that
// runs away.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sheet/numfmt/render.h"

namespace tavix {
namespace {

// Hostile and random codes are parsed, checked for structure and then used to render a fixed set
// of awkward values. Both tests follow the same path: parse_number_format, expect_well_formed,
// then render_all with a buffer shared by all codes, so leftovers from one rendering could surface
// in the next. No exact text is compared; what counts is that token rules hold, fills stay inside
// the text and numbers stay within 4096 bytes.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

// The structural promises of format.h.
void expect_well_formed(const ParsedFormat& f) {
  // A General format carries no sections, so the checks below, which demand at least one, do not
  // apply to it.
  if (f.is_general) {
    EXPECT_TRUE(f.sections.empty());
    return;
  }
  // A failed ASSERT leaves only this helper; the calling test carries on to render_all.
  ASSERT_GE(f.sections.size(), 1u);
  ASSERT_LE(f.sections.size(), 4u);
  EXPECT_LE(f.number_section_count, f.sections.size());
  if (f.text_section) { EXPECT_LT(*f.text_section, f.sections.size()); }
  for (const FormatSection& s : f.sections) {
    // The bound must hold for codes of any length, including the 10000-character ones in
    // DamagedCodes.
    EXPECT_LT(s.tokens.size(), 256u);
    for (size_t i = 0; i < s.tokens.size(); ++i) {
      const FormatToken& t = s.tokens[i];
      // Commas must be resolved into grouping, scaling or literal text during parsing, so none may
      // be left as a token of its own.
      EXPECT_NE(t.kind, TokenKind::Comma);
      if (t.kind == TokenKind::Literal) {
        EXPECT_FALSE(t.text.empty());
        // Neighbouring literals have to be merged into one token.
        if (i > 0) { EXPECT_NE(s.tokens[i - 1].kind, TokenKind::Literal); }
      }
      if (t.kind == TokenKind::Digit) {
        EXPECT_TRUE(t.digit == '0' || t.digit == '#' || t.digit == '?');
      }
      if (t.kind == TokenKind::DatePart) { EXPECT_GE(t.count, 1); }
      if (t.kind == TokenKind::Fill) { EXPECT_FALSE(t.text.empty()); }
    }
  }
}

std::vector<Value> sample_values() {
  std::vector<Value> v;
  // Picked for their edges: negative zero, the smallest and largest doubles, day 60 (29-Feb-1900),
  // and 2958465.99999999, which lies just before the end of the last valid day and may round past
  // it.
  for (double d : {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.3, 1.5, 2.5, 9.999, 1234.5, -1234.5,
                   0.004, 1e-9, 1e-300, 5e-324, 1e15, 999999999999999.9, 123456789012.0,
                   45306.5, 60.0, 2958465.99999999, 2958466.0, 3.14159, 1e20, -1e300, kMax, -kMax,
                   kInf, -kInf, std::numeric_limits<double>::quiet_NaN()})
    v.push_back(Value::number(d));
  v.push_back(Value());
  v.push_back(Value::text_from_str(""));
  v.push_back(Value::text_from_str("abc"));
  v.push_back(Value::text_from_str("12"));
  // Long enough to show whether text of any size passes through whole sections and repeated "@"
  // tokens.
  v.push_back(Value::text_from_str(std::string(3000, 'x')));
  v.push_back(Value::boolean(true));
  v.push_back(Value::error(CellError::Div0));
  v.push_back(Value::from_array(Array::from_row({Value::number(7), Value()})));
  return v;
}

// Renders every value; fills stay inside their texts and numbers stay short.
void render_all(const ParsedFormat& f, const std::vector<Value>& values, FormatBuffer& buf) {
  for (const Value& v : values) {
    FormatInfo info = format_value_to(buf, v, f, false);
    if (info.fill) { EXPECT_LE(info.fill->position, buf.size()); }
    // Only numbers are bounded, because text can legitimately grow: "@@@@" repeats the
    // 3000-character sample four times.
    if (v.is_number()) { EXPECT_LE(buf.size(), 4096u); }
    if (v.is_number() && std::isfinite(v.as_number())) {
      // Repeats the rendering with the last argument true, since the call above covers only false.
      // It refills buf, so info must be replaced with it before the fill is checked again.
      info = format_number_to(buf, f, v.as_number(), true);
      if (info.fill) { EXPECT_LE(info.fill->position, buf.size()); }
    }
    (void)format_with_code(v, f.code, false);
  }
}

TEST(Robustness, DamagedCodes) {
  // The code with a zero byte needs its explicit length, or the string would end at that byte, and
  // its literal is split because \x would otherwise swallow the following "0" as a hex digit.
  // Lengths 255 and 256 lie on either side of format_with_code's limit.
  const std::string codes[] = {
      "\"unclosed", "[unclosed", "[Red", "]", "[]", "[[[]]]", "E+", "e-", "/", "//", "0/", "/0",
      "?/", "*", "\\", "_", "@@@@", "0.0.0.0", ",,,,", "%%%%", "0E+", "0E+E+E+", "[>]", "[<=]0",
      "[Color]0", "[$]0", "[$", "[h", "[hm]", "[mmmmmmmmmmmmmmmmmmmm]", ";;;;;;", "\xFF\xFE", "\xC3",
      "*\xC3", "\\\xE2\x82", "\"\xE2\x82\xAC", std::string("0\x00" "0", 3),
      std::string(255, '0'), std::string(256, '0'),
      std::string(255, 'h'), std::string(254, 'm') + "s", std::string(255, '?'),
      "0." + std::string(253, '0'), "#,##0" + std::string(250, ','), std::string(10000, '#'),
      std::string(10000, '['), std::string(10000, '"'),
      "0." + std::string(200, '0') + "E+" + std::string(50, '0'),
      std::string(120, '0') + "/" + std::string(120, '?'),
      "?/" + std::string(200, '9'),
  };
  const std::vector<Value> values = sample_values();
  FormatBuffer buf;
  for (const std::string& code : codes) {
    SCOPED_TRACE(code.substr(0, 30));
    auto f = parse_number_format(code);
    expect_well_formed(*f);
    render_all(*f, values, buf);
  }
}

// Codes put together from the grammar's fragments and raw bytes, with a fixed
// seed so a failure repeats.
TEST(Robustness, RandomCodes) {
  // Complete pieces are mixed with halves that can join up, such as "[<=" and "100]", or the bytes
  // \xC3 and \x80, which together form one valid character.
  const std::vector<std::string> fragments = {
      "0", "#", "?", ".", ",", "%", "E+", "e-", "E", "/", "/8", "/100", "[", "]", "\"", "\\", "_",
      "*", "@", ";", "General", "[Red]", "[Color10]", "[Color99]", "[<=", "100]", "[>-5]", "[=0]",
      "$", "\xE2\x82\xAC", "[$\xE2\x82\xAC-410]", "[$-409]", "d", "dd", "ddd", "dddd", "m", "mm",
      "mmm", "mmmmm", "y", "yyyy", "h", "hh", "s", "ss", ".000", "AM/PM", "A/P", "a", "[h]", "[mm]",
      "[ss]", ":", " ", "-", "(", ")", "1", "5", "g", "x", "\xFF", "\xC3", "\x80", "\t",
      "#,##0.00", "0.00E+00", "# ?/?", "yyyy-mm-dd hh:mm:ss", "0%",
  };
  // The standard fixes this generator's output, and plain % is used instead of library
  // distributions, whose results may differ between implementations.
  std::mt19937 rng(4242);
  const std::vector<Value> values = sample_values();
  FormatBuffer buf;
  for (int n = 0; n < 3000; ++n) {
    std::string code;
    // Every fiftieth code gets 200 to 239 pieces; the others get 0 to 39, so empty codes occur
    // too.
    const int count = int(rng() % 40) + (n % 50 == 0 ? 200 : 0);  // some past 256 characters
    for (int k = 0; k < count; ++k) {
      if (rng() % 10 == 0) code += char(rng() % 256);
      else code += fragments[rng() % fragments.size()];
    }
    SCOPED_TRACE(code);
    auto f = parse_number_format(code);
    expect_well_formed(*f);
    // A cached format must equal a freshly parsed one.
    EXPECT_EQ(parse_cached(code)->sections, f->sections);
    render_all(*f, values, buf);
    // Random finite numbers of every magnitude.
    for (int k = 0; k < 8; ++k) {
      // Scales a fraction in [0, 1) by a power of two from -1000 to 999, so tiny and huge
      // magnitudes are equally likely.
      double d = std::ldexp(double(rng()) / 4294967296.0, int(rng() % 2000) - 1000);
      if (rng() % 2) d = -d;
      if (!std::isfinite(d)) continue;
      FormatInfo info = format_number_to(buf, *f, d, false);
      if (info.fill) { EXPECT_LE(info.fill->position, buf.size()); }
      EXPECT_LE(buf.size(), 4096u);
    }
    // Stops at the first bad code, so its report is not buried under those of later ones.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tavix
