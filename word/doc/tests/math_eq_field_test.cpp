/*
 * Pins down how an EQ field code turns into an enclosed character and back, and how the overstrike
 * form splits its arguments. The enclosure reader is the stricter one: a, b, c under \o\al are
 * three good arguments for overstrike but no enclosure. Writing is checked by exact text first,
 * then by reading the code back to an equal value.
 */
#include <gtest/gtest.h>

#include "word/doc/math_eq_field.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word {
namespace {

TEST(EqField, ReadsEnclosedCharacters) {
  // Keywords match in either case and the shape may come first or second. Two ordinary letters, a
  // blank text, a missing closing bracket or a longer word such as equation give nullopt.
  expect_results<const char*, std::optional<EnclosedChars>>(parse_eq_field_code, {
      {"eq \\o\\ac(\u25CB,A)", EnclosedChars{"A", EncloseStyle::shrink, EncloseShape::circle}},
      {"EQ \\O\\AC(\u25A1,12) \\* ENLARGE", EnclosedChars{"12", EncloseStyle::enlarge, EncloseShape::square}},
      {"eq \\o\\ac(A,\u25B3)", EnclosedChars{"A", EncloseStyle::shrink, EncloseShape::triangle}},
      {"  eq \\o(\u25C7,x)", EnclosedChars{"x", EncloseStyle::shrink, EncloseShape::diamond}},
      {"eq \\o\\ac(\u25CB,\\s\\up1(A))", EnclosedChars{"A", EncloseStyle::shrink, EncloseShape::circle}},
      {"eq \\o\\ac(\u25CB,\\,)", EnclosedChars{",", EncloseStyle::shrink, EncloseShape::circle}},
      {"eq \\o\\ac(\u25CB, )", std::nullopt},
      {"eq \\o\\al(a,b,c)", std::nullopt},
      {"eq \\f(1,2)", std::nullopt},
      {"eq \\o\\xy(\u25CB,A)", std::nullopt},
      {"eq \\o\\ac(\u25CB,A", std::nullopt},
      {"eq \\o\\ac(A,B)", std::nullopt},
      {"equation \\o(\u25CB,A)", std::nullopt},
      {"", std::nullopt},
  });
}

TEST(EqField, Overstrike) {
  auto o = parse_eq_overstrike("eq \\o\\al(a,b,c)");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->align, EqAlign::left);
  EXPECT_EQ(o->args, (std::vector<std::string>{"a", "b", "c"}));
  // The last alignment switch wins, so \ar\ac gives center. Only the outer semicolon splits here:
  // the inner comma stays and the inner brackets vanish, leaving fa,b.
  auto nested = parse_eq_overstrike("eq \\o\\ar\\ac(f(a,b);c)");
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->align, EqAlign::center);
  EXPECT_EQ(nested->args, (std::vector<std::string>{"fa,b", "c"}));
  // Builds 21 arguments, 0 to 19 and x; the reader keeps the first 16, so the last is 15.
  std::string many = "eq \\o(";
  for (int i = 0; i < 20; ++i) many += std::to_string(i) + ",";
  many += "x)";
  auto m = parse_eq_overstrike(many);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->args.size(), 16u);
  EXPECT_EQ(m->args.back(), "15");
}

TEST(EqField, WritesAndReadsBack) {
  EnclosedChars e{"a,b", EncloseStyle::enlarge, EncloseShape::diamond};
  EXPECT_EQ(eq_enclose_field_code(e), "eq \\o\\ac(\u25C7,a\\,b) \\* enlarge");
  EXPECT_EQ(eq_enclose_code(e), "eq \\o\\ac(\u25C7,a\\,b)");
  for (auto shape : {EncloseShape::circle, EncloseShape::square, EncloseShape::triangle, EncloseShape::diamond}) {
    // Two of these texts hold characters the field syntax uses itself, so they survive only if the
    // writer escapes them.
    for (const char* text : {"A", "(\\)", "x;y"}) {
      EnclosedChars in{text, EncloseStyle::shrink, shape};
      EXPECT_EQ(parse_eq_field_code(eq_enclose_field_code(in)), in);
    }
  }
}

TEST(EqField, NamesAndEnclosableText) {
  EXPECT_EQ(enclose_shape_from_name(" Circle "), EncloseShape::circle);
  EXPECT_EQ(enclose_shape_from_name("ring"), std::nullopt);
  EXPECT_EQ(enclose_style_from_name("ENLARGE"), EncloseStyle::enlarge);
  EXPECT_EQ(enclose_style_from_name(""), std::nullopt);
  EXPECT_EQ(enclose_shape_from_char(" \u3007 "), EncloseShape::circle);
  EXPECT_EQ(enclose_shape_from_char("\u25CB\u25CB"), std::nullopt);
  // Two narrow characters fit, but only one Han character does.
  expect_results<const char*, bool>(
      can_enclose_text, {{"A", true}, {"12", true}, {"123", false}, {"\u6F22", true}, {"\u6F22\u5B57", false},
                         {"A\t", false}, {"", false}, {"\uFFFC", false}, {"a\u00E9", true}});
}

}  // namespace
}  // namespace tavix::word
