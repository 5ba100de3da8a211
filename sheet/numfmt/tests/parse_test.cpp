// The number-format parser: General codes, sections and their roles, tokens
// and flags, brackets, categories and the per-thread cache.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "sheet/numfmt/format.h"
#include "sheet/numfmt/tests/dump.h"

namespace tavix {
namespace {

using numfmt_test::dump_tokens;

// A General result comes either from the code's spelling or from its length: 255 characters are
// still parsed into sections, 256 are not. Trimming affects only that decision, since the stored
// code must stay as it was given.
TEST(ParseNumberFormat, GeneralCodes) {
  struct Case {
    std::string code;
    bool general;
  };
  // The euro strings are built in a loop because the repeating string constructor takes a single
  // char, while a euro sign is three bytes. A limit counted in bytes would turn the 255-character
  // string General at 765 bytes.
  const Case cases[] = {
      {"", true},
      {"  general  ", true},
      {"GENERAL", true},
      {"\xC2\xA0General\t", true},  // Unicode white space trims too
      {"checkbox", true},
      {"Checkbox", false},  // only the lower-case spelling
      {"General;0", false},
      {std::string(255, '0'), false},
      {std::string(256, '0'), true},
      {std::string(10000, '0'), true},
      // Characters are counted, not bytes: 255 euro signs are 765 bytes.
      {[] { std::string s; for (int i = 0; i < 255; ++i) s += "\xE2\x82\xAC"; return s; }(), false},
      {[] { std::string s; for (int i = 0; i < 256; ++i) s += "\xE2\x82\xAC"; return s; }(), true},
  };
  for (const Case& c : cases) {
    // Cutting at 40 bytes keeps a failure message readable when the code is 10000 characters long;
    // on an empty code substr(0, 40) is valid and gives an empty string.
    SCOPED_TRACE(c.code.substr(0, 40));
    auto f = parse_number_format(c.code);
    EXPECT_EQ(f->is_general, c.general);
    EXPECT_EQ(f->code, c.code);  // untrimmed
    // A General format holds no sections at all, so code that reads sections[0] has to test
    // is_general or the section count first.
    if (c.general) {
      EXPECT_TRUE(f->sections.empty());
      EXPECT_EQ(f->number_section_count, 0u);
      EXPECT_FALSE(f->text_section);
    }
  }
}

// A role follows from position as well as content: up to three sections can serve numbers, and a
// fourth takes text. An "@" section may take the text role earlier, as in "0.00;@", where one
// number section is followed by text at index 1.
TEST(ParseNumberFormat, SectionRoles) {
  struct Case {
    const char* code;
    size_t sections;
    uint32_t numbers;
    // Zero-based index into sections, or nullopt when no section is set aside for text.
    std::optional<uint32_t> text;
  };
  // A trailing ";" opens an empty section that still counts, so "0;" has two number sections. A
  // ";" splits nothing when it is escaped, quoted, inside closed brackets or consumed by "_".
  const Case cases[] = {
      {"0", 1, 1, std::nullopt},
      {"0;-0;-", 3, 3, std::nullopt},
      {"0.00;@", 2, 1, 1},
      {"@", 1, 0, 0},
      {"0;0;@", 3, 2, 2},
      {"0;0;0;0", 4, 3, 3},    // the fourth serves text whatever its kind
      {"0;0;0;0;0", 4, 3, 3},  // the fifth is ignored
      {"0;", 2, 2, std::nullopt},
      {"0\\;0", 1, 1, std::nullopt},      // escaped
      {"\"a;b\"0", 1, 1, std::nullopt},   // quoted
      {"[<0;5]0", 1, 1, std::nullopt},    // inside brackets
      {"_;0", 1, 1, std::nullopt},        // "_" takes the next character
      {"\"a;b", 1, 1, std::nullopt},      // an unclosed quote runs to the end
      {"[a;b", 2, 2, std::nullopt},       // no "]": the bracket protects nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto f = parse_number_format(c.code);
    EXPECT_EQ(f->sections.size(), c.sections);
    EXPECT_EQ(f->number_section_count, c.numbers);
    EXPECT_EQ(f->text_section, c.text);
  }
  // The text role is recorded in text_section alone; the fourth section keeps the kind its own
  // tokens give it, so kind cannot be used to find the section that serves text.
  EXPECT_EQ(parse_number_format("0;0;0;0;0")->sections[3].kind, SectionKind::Number);
}

// One row for both token tests. The expected tokens use the notation of dump_tokens, where
// neighbouring literal characters appear merged into one quoted run.
struct TokenCase {
  const char* code;
  const char* tokens;  // of the first section
  SectionKind kind;
};

// Commas that group or scale leave no token behind: "0,0.0,," dumps as "0 0 . 0", and their effect
// is visible only in the section's flags. A comma before the first digit, as in ",0", stays a
// literal.
TEST(ParseNumberFormat, TokensOfNumberSections) {
  const TokenCase cases[] = {
      {"#,##0", "# # # 0", SectionKind::Number},
      {"0,,", "0", SectionKind::Number},
      {"0,0.0,,", "0 0 . 0", SectionKind::Number},
      {",0", "',' 0", SectionKind::Number},
      {"0.00E+00", "0 . 0 0 E+ 0 0", SectionKind::Number},
      {"0E+0E+0", "0 E+ 0 'E+' 0", SectionKind::Number},
      {"#,##0.0E+0", "# # # 0 . 0 E+ 0", SectionKind::Number},  // comma in a mantissa: dropped
      {"E+", "'E+'", SectionKind::Number},  // no digit before: literal
      {"# ?/?", "# ' ' ? / ?", SectionKind::Number},
      {"# ?\?/100", "# ' ' ? ? / {100}", SectionKind::Number},
      {"0.5/2", "0 . '5/2'", SectionKind::Number},  // a point came first: no fraction
      {"/", "'/'", SectionKind::Number},
      {"0/", "0 '/'", SectionKind::Number},
      {"0/0.0", "0 / 0 '.' 0", SectionKind::Number},  // points in a fraction are literal
      {"0.0.0", "0 . 0 '.' 0", SectionKind::Number},
      {"0%", "0 %", SectionKind::Number},
      {"0*-", "0 *-", SectionKind::Number},
      {"0_)", "0 ' '", SectionKind::Number},
      {"\\$0", "'$' 0", SectionKind::Number},
      {"\"abc", "'abc'", SectionKind::Number},
      {"[$\xE2\x82\xAC-410] #,##0.00", "'\xE2\x82\xAC ' # # # 0 . 0 0", SectionKind::Number},
      {"[$-409]0", "0", SectionKind::Number},
      {"[Red]", "", SectionKind::Number},
      {"*", "", SectionKind::Number},   // a lone "*", "\" or "_" is dropped
      {"\\", "", SectionKind::Number},
      {"_", "", SectionKind::Number},
      {"x[z", "'x[z'", SectionKind::Number},  // "[" without "]" is literal
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.code);
    auto f = parse_number_format(c.code);
    // Guards the index below: a code wrongly taken as General would have no sections. A failure
    // here ends the whole test, so later rows are not run.
    ASSERT_FALSE(f->sections.empty());
    EXPECT_EQ(dump_tokens(f->sections[0]), c.tokens);
    EXPECT_EQ(f->sections[0].kind, c.kind);
  }
}

// The letter "m" depends on its neighbours: one or two letters mean minutes after an hour or
// before seconds, otherwise a month. In "mm mm:ss" the first pair is therefore M2 and the second
// m2. The kind also decides what a character means, so "%" is a literal in a text section and "@"
// vanishes from a date.
TEST(ParseNumberFormat, TokensOfOtherSections) {
  const TokenCase cases[] = {
      {"h:mm", "h1 ':' m2", SectionKind::DateTime},
      {"mm:ss", "m2 ':' s2", SectionKind::DateTime},
      {"m/d/yy", "M1 '/' d1 '/' y2", SectionKind::DateTime},
      {"h mmm", "h1 ' ' M3", SectionKind::DateTime},  // three letters: always a month
      {"[h]:mm:ss", "[h]1 ':' m2 ':' s2", SectionKind::DateTime},
      {"[mm]:ss", "[m]2 ':' s2", SectionKind::DateTime},
      {"hh:mm:ss.000", "h2 ':' m2 ':' s2 f3", SectionKind::DateTime},
      {"ss.0#", "s2 f1 '#'", SectionKind::DateTime},
      {"s.#", "s1 '.#'", SectionKind::DateTime},
      {"mm mm:ss", "M2 ' ' m2 ':' s2", SectionKind::DateTime},
      {"e yyy Y", "y4 ' ' y3 ' ' y1", SectionKind::DateTime},
      {"eee", "y4", SectionKind::DateTime},
      {"h AM/PM", "h1 ' ' AM/PM", SectionKind::DateTime},
      {"h a/P", "h1 ' ' A/P:aP", SectionKind::DateTime},
      {"d \"at\" a", "d1 ' at a'", SectionKind::DateTime},
      {"yyyy-mm-dd@*x", "y4 '-' M2 '-' d2 *x", SectionKind::DateTime},
      {"[h", "'[' h1", SectionKind::DateTime},
      {"\"x\"General", "'x' General", SectionKind::General},
      {"General 0", "General ' 0'", SectionKind::General},
      {"\"<\"@\">\"", "'<' @ '>'", SectionKind::Text},
      {"@ 0.0", "@ ' ' 0 . 0", SectionKind::Number},  // a digit wins over "@"
      {"@%", "@ '%'", SectionKind::Text},
      {"g", "'g'", SectionKind::Number},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.code);
    auto f = parse_number_format(c.code);
    ASSERT_FALSE(f->sections.empty());
    EXPECT_EQ(f->sections[0].kind, c.kind);
    EXPECT_EQ(dump_tokens(f->sections[0]), c.tokens);
  }
}

TEST(ParseNumberFormat, SectionFlags) {
  // The comma between two digits sets grouping, while the two after the last digit are counted as
  // scale commas, giving 2.
  auto f = parse_number_format("0,0.0,,");
  EXPECT_TRUE(f->sections[0].grouping);
  EXPECT_EQ(f->sections[0].scale_commas, 2u);

  f = parse_number_format("0.00%%");
  EXPECT_EQ(f->sections[0].percent_count, 2u);
  EXPECT_TRUE(f->sections[0].has_digits);

  f = parse_number_format("0.00E+00");
  EXPECT_TRUE(f->sections[0].exponent);
  EXPECT_FALSE(f->sections[0].fraction);

  f = parse_number_format("# ?/?");
  EXPECT_TRUE(f->sections[0].fraction);

  // "_(" and "_)" each consume the parenthesis, and "*" consumes the space after it as the fill.
  // The "$" between them is still seen as a currency sign.
  f = parse_number_format("_($* #,##0.00_)");
  EXPECT_TRUE(f->sections[0].currency);
  EXPECT_TRUE(f->sections[0].has_fill);
  EXPECT_TRUE(f->sections[0].grouping);

  // Nothing stands between "$" and "-" here, so the bracket supplies no symbol and the section is
  // not a currency.
  f = parse_number_format("[$-409]0");
  EXPECT_FALSE(f->sections[0].currency);
  f = parse_number_format("0\"\xE2\x82\xB9\"");  // rupee in quotes
  EXPECT_TRUE(f->sections[0].currency);
  f = parse_number_format("0 \xC2\xA3");
  EXPECT_TRUE(f->sections[0].currency);

  // Number is also the kind of a section with nothing but literals, so has_digits is what tells
  // whether it can show a value.
  f = parse_number_format("\"x\"");
  EXPECT_FALSE(f->sections[0].has_digits);
  EXPECT_EQ(f->sections[0].kind, SectionKind::Number);
}

TEST(ParseNumberFormat, ColoursAndConditions) {
  // Colour and condition brackets combine within one section and do not carry over to the next.
  // The second member of a colour is its index, which is 0 for the named ones.
  auto f = parse_number_format("[Red][<=100]0;[Color10]0");
  ASSERT_EQ(f->sections.size(), 2u);
  EXPECT_EQ(f->sections[0].color, (FormatColor{FormatColor::Kind::Red, 0}));
  EXPECT_EQ(f->sections[0].condition, (FormatCondition{ConditionOp::Le, 100}));
  EXPECT_EQ(f->sections[1].color, (FormatColor{FormatColor::Kind::Indexed, 10}));
  EXPECT_FALSE(f->sections[1].condition);

  struct Case {
    const char* code;
    std::optional<FormatColor> color;
    std::optional<FormatCondition> condition;
  };
  using K = FormatColor::Kind;
  // Indexes run from 1 to 56, so 0 and 57 give no colour. A condition's number that overflows,
  // such as 1e400, is rejected, but 1e-400 underflows to 0 and is kept. An invalid condition
  // leaves an earlier valid one in force.
  const Case cases[] = {
      {"[Color57]0", std::nullopt, std::nullopt},
      {"[Color0]0", std::nullopt, std::nullopt},
      {"[color 56]0", FormatColor{K::Indexed, 56}, std::nullopt},
      {"[COLOR+1]0", FormatColor{K::Indexed, 1}, std::nullopt},
      {"[ yellow ]0", FormatColor{K::Yellow, 0}, std::nullopt},
      {"[Blue][Green]0", FormatColor{K::Green, 0}, std::nullopt},  // the last one wins
      {"[<>5]0", std::nullopt, FormatCondition{ConditionOp::Ne, 5}},
      {"[>=-1.5e1]0", std::nullopt, FormatCondition{ConditionOp::Ge, -15}},
      {"[= +2]0", std::nullopt, FormatCondition{ConditionOp::Eq, 2}},
      {"[<.5]0", std::nullopt, FormatCondition{ConditionOp::Lt, 0.5}},
      {"[>1][<abc]0", std::nullopt, FormatCondition{ConditionOp::Gt, 1}},  // invalid: ignored
      {"[>1e400]0", std::nullopt, std::nullopt},                          // not finite
      {"[<1e-400]0", std::nullopt, FormatCondition{ConditionOp::Lt, 0}},
      {"[>inf]0", std::nullopt, std::nullopt},
      {"[>nan]0", std::nullopt, std::nullopt},
      {"[>0x10]0", std::nullopt, std::nullopt},
      {"[=<5]0", std::nullopt, std::nullopt},
      {"[<]0", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto p = parse_number_format(c.code);
    ASSERT_EQ(p->sections.size(), 1u);
    EXPECT_EQ(p->sections[0].color, c.color);
    EXPECT_EQ(p->sections[0].condition, c.condition);
    // A rejected colour or condition bracket is dropped entirely; it must not reappear as literal
    // text in front of the digit.
    EXPECT_EQ(dump_tokens(p->sections[0]), "0");
  }
}

// Several rules can fit one code, so their order matters: "00000" is Special before it is Number,
// and a currency section with a fill is Accounting, not Currency. A "$" without digits falls
// through to Custom.
TEST(FormatCategory, ByFirstRuleThatApplies) {
  struct Case {
    const char* code;
    FormatCategory category;
  };
  using C = FormatCategory;
  const Case cases[] = {
      {"General", C::General},
      {"", C::General},
      {"@", C::Text},
      {"00000", C::Special},
      {"00000-0000", C::Special},
      {"000-00-0000", C::Special},
      {"[<=9999999]###-####;(###) ###-####", C::Special},
      {"0.00", C::Number},
      {"#,##0", C::Number},
      {"$#,##0.00", C::Currency},
      {"[$\xE2\x82\xAC-410] #,##0.00", C::Currency},
      {"_($* #,##0.00_)", C::Accounting},
      {"$", C::Custom},
      {"\"x\"", C::Custom},
      {"0%", C::Percentage},
      {"# ?/?", C::Fraction},
      {"0.00E+00", C::Scientific},
      {"yyyy-mm-dd", C::Date},
      {"d-mmm", C::Date},
      {"h:mm", C::Time},
      {"[h]:mm:ss", C::Time},
      {"\"x\"General", C::General},
      {"@;0", C::Text},  // kind of the first section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(format_category(*parse_number_format(c.code)), c.category);
  }
}

TEST(HasDateSection, OnlyNumberSectionsCount) {
  EXPECT_TRUE(has_date_section(*parse_number_format("yyyy-mm-dd")));
  EXPECT_TRUE(has_date_section(*parse_number_format("0;d")));
  EXPECT_FALSE(has_date_section(*parse_number_format("0;0;0;d")));  // the text section
  EXPECT_FALSE(has_date_section(*parse_number_format("0.00")));
  EXPECT_FALSE(has_date_section(*parse_number_format("General")));
  ParsedFormat broken;
  // The count now promises two sections while the list is empty, so the search must also be
  // bounded by the real number of sections.
  broken.number_section_count = 2;
  EXPECT_FALSE(has_date_section(broken));
}

// The cache sizes below are absolute and hold only from an empty cache, so the steps run in a
// thread of their own and depend on their order.
TEST(ParseCached, SharesAndBounds) {
  // A fresh thread has a fresh cache.
  std::thread([] {
    auto a = parse_cached("#,##0.00");
    auto b = parse_cached("#,##0.00");
    // Compares pointers, not contents; the next check compares the sections by value with a fresh
    // parse.
    EXPECT_EQ(a, b);  // the same shared object
    EXPECT_EQ(a->sections, parse_number_format("#,##0.00")->sections);
    EXPECT_FALSE(parse_cached("#,##0.00 ") == a);  // compared byte for byte
    EXPECT_EQ(parse_cache_size(), 2u);

    // Two entries exist already, so the loop adds "0" to "61" to reach 64. Looking up "0"
    // afterwards is therefore a hit and leaves the size at 64.
    for (int i = 0; parse_cache_size() < 64; ++i) parse_cached(std::to_string(i));
    auto kept = parse_cached("0");
    EXPECT_EQ(parse_cache_size(), 64u);
    parse_cached("a new code");  // the 65th: the cache is emptied, then holds it
    EXPECT_EQ(parse_cache_size(), 1u);
    EXPECT_EQ(kept->sections.size(), 1u);  // holders keep their formats

    std::string long_code(300, '0');
    long_code[0] = '#';
    auto l1 = parse_cached(long_code);
    // l1 keeps the first result alive, so its address cannot be reused and unequal pointers prove
    // a second parse. The unchanged size below shows that a long code neither enters the cache nor
    // empties it.
    EXPECT_FALSE(l1 == parse_cached(long_code));  // longer than 256 bytes: not cached
    EXPECT_EQ(parse_cache_size(), 1u);
  }).join();
}

}  // namespace
}  // namespace tavix
