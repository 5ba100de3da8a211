// Regular expressions: argument order and checks, the three extraction
// modes, occurrences counted from either end, "$" templates, the limits
// put on patterns, and matching that stays linear on hostile patterns.
#include <gtest/gtest.h>

#include <string>

#include "sheet/functions/detail/regex_pattern.h"
#include "sheet/functions/tests/text_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;
using texttest::repeat;
using texttest::str;

TEST(RegexFunctions, Test) {
  run_cases({
      {"REGEXTEST", {"Abc", "b"}, B(true)},
      {"REGEXTEST", {"Abc", "a"}, B(false)},
      {"REGEXTEST", {"Abc", "a", 1}, B(true)},
      {"REGEXTEST", {"Abc", "a", 2}, VAL},
      {"REGEXTEST", {"Abc", "a", 1e16}, NUM},
      {"REGEXTEST", {"Abc", "a", 0.9}, B(false)},
      {"REGEXTEST", {123, "^[0-9]+$"}, B(true)},
      {"REGEXTEST", {"x", "("}, VAL},
      {"REGEXTEST", {NA, "("}, NA},
      {"REGEXTEST", {"x", "(", NA}, NA},  // the flag is read before compiling
      {"REGEXTEST", {"\xC3\xA9t\xC3\xA9", "^.{3}$"}, B(true)},  // dot is a character
      {"REGEXTEST", {"\xC3\x89", "\xC3\xA9", 1}, B(true)},
  });
}

TEST(RegexFunctions, Extract) {
  run_cases({
      {"REGEXEXTRACT", {"a1b22", "[0-9]+"}, "1"},
      {"REGEXEXTRACT", {"a1b22", "[0-9]+", 1}, arr({{"1"}, {"22"}})},
      {"REGEXEXTRACT", {"a1b22", "[0-9]+", 3}, VAL},
      {"REGEXEXTRACT", {"a1b22", "(", 3}, VAL},
      {"REGEXEXTRACT", {"abc", "[0-9]"}, NA},
      {"REGEXEXTRACT", {"abc", "[0-9]", 1}, NA},
      {"REGEXEXTRACT", {"abc", "[0-9]", 2}, NA},
      {"REGEXEXTRACT", {"a1b", "([a-z])([0-9])?([x])?", 2}, arr({{"a", "1", ""}})},
      {"REGEXEXTRACT", {"a1", "[a-z][0-9]", 2}, "a1"},
      {"REGEXEXTRACT", {"abc", "x*"}, ""},  // an empty match is the empty text
      // Empty matches never repeat where the previous match ended.
      {"REGEXEXTRACT", {"baaa", "a*", 1}, arr({{""}, {"aaa"}})},
      {"REGEXEXTRACT", {"\xC3\xA9\xC3\xA8", "", 1}, arr({{""}, {""}, {""}})},
      {"REGEXEXTRACT", {"Key=Val", "(?P<k>\\w+)=(?P<v>\\w+)", 2}, arr({{"Key", "Val"}})},
      {"REGEXEXTRACT", {"x", "y", NA}, NA},  // return_mode is read before the pattern
      {"REGEXEXTRACT", {"x", NA, 5}, NA},
  });
}

TEST(RegexFunctions, Replace) {
  run_cases({
      {"REGEXREPLACE", {"a1b2", "[0-9]", "#"}, "a#b#"},
      {"REGEXREPLACE", {"a1b2", "[0-9]", "#", 2}, "a1b#"},
      {"REGEXREPLACE", {"a1b2", "[0-9]", "#", -1}, "a1b#"},
      {"REGEXREPLACE", {"a1b2", "[0-9]", "#", -2}, "a#b2"},
      {"REGEXREPLACE", {"a1b2", "[0-9]", "#", 3}, "a1b2"},
      {"REGEXREPLACE", {"a1b2", "[0-9]", "#", -3}, "a1b2"},
      {"REGEXREPLACE", {"a1", "([0-9])", "[$1x]"}, "a[1x]"},
      {"REGEXREPLACE", {"a1", "([0-9])", "$$"}, "a$"},
      {"REGEXREPLACE", {"a1", "([0-9])", "${1}${0}$0"}, "a111"},
      {"REGEXREPLACE", {"a1", "([0-9])", "$9|$x|${"}, "a||${"},
      {"REGEXREPLACE", {"k=v", "(?P<key>\\w)=(?P<val>\\w)", "$val=$key;${val}"}, "v=k;v"},
      {"REGEXREPLACE", {"ab", "(a)|(b)", "[$2]"}, "[][b]"},
      {"REGEXREPLACE", {"abc", "x", "y"}, "abc"},
      {"REGEXREPLACE", {"ABC", "b", "-", 0, 1}, "A-C"},
      {"REGEXREPLACE", {"ABC", "b", "-", 0, 2}, VAL},
      {"REGEXREPLACE", {"abc", "", "-"}, "-a-b-c-"},
      {"REGEXREPLACE", {"a", "(", NA}, NA},  // the replacement is read first
      {"REGEXREPLACE", {"a", "(", "x"}, VAL},
      {"REGEXREPLACE", {str(repeat("a", 20000)), "a", "bb"}, VAL},  // 40,000 characters
  });
}

TEST(RegexFunctions, PatternLimits) {
  const std::string long_pattern = repeat("a", 32768);
  run_cases({
      {"REGEXTEST", {"a", str(long_pattern)}, VAL},
      {"REGEXTEST", {"a", str(repeat("a", 32767))}, B(false)},
      {"REGEXTEST", {"a", str(repeat("(", 101) + "a" + repeat(")", 101))}, VAL},
      {"REGEXTEST", {"a", str(repeat("(", 100) + "a" + repeat(")", 100))}, B(true)},
      // A program beyond the memory budget fails to compile.
      {"REGEXTEST", {"a", "\\pL{1000}"}, VAL},
      {"REGEXTEST", {"a", "[a-z]{1000}"}, B(false)},
      // Nested counts that multiply past the engine's own limit.
      {"REGEXTEST", {"a", "((a{100}){100}){100}"}, VAL},
  });
  EXPECT_EQ(text::pattern_nesting_depth("(a)(b(c))"), 2);
  EXPECT_EQ(text::pattern_nesting_depth("\\((a)[(((]"), 1);
  EXPECT_EQ(text::pattern_nesting_depth("[](](a)"), 1);
}

TEST(RegexFunctions, HostilePatternStaysLinear) {
  // Exponential for a backtracking engine; RE2 answers at once.
  const std::string text = repeat("a", 5000) + "!";
  expect_same(call("REGEXTEST", {str(text), "^(a+)+$"}), B(false));
  expect_same(call("REGEXTEST", {str(text), "^(a|aa)*$"}), B(false));
}

TEST(RegexFunctions, RecentPatternsAreReusedPerThread) {
  auto a = text::compile_pattern("x+", false);
  auto b = text::compile_pattern("x+", false);
  auto c = text::compile_pattern("x+", true);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->get(), b->get());
  EXPECT_NE(a->get(), c->get());  // the case flag is part of the key
  EXPECT_FALSE(text::compile_pattern("(", false));
  EXPECT_FALSE(text::compile_pattern("(", false));  // a failure is not kept
  // Nine other patterns push the first one out; it compiles afresh.
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(text::compile_pattern("y" + std::to_string(i), false));
  auto d = text::compile_pattern("x+", false);
  ASSERT_TRUE(d);
  EXPECT_NE(a->get(), d->get());
}

TEST(RegexFunctions, DollarDigitsRewrite) {
  EXPECT_EQ(text::rewrite_dollar_digits("$1x$12$$a$"), "${1}x${12}$$a$");
  EXPECT_EQ(text::rewrite_dollar_digits("${1}"), "${1}");
}

TEST(RegexFunctions, LiftsOverATextArray) {
  expect_same(call("REGEXTEST", {range({{"a1", "b"}, {"2", ""}}), "[0-9]"}),
              arr({{B(true), B(false)}, {B(true), B(false)}}));
}

}  // namespace
}  // namespace tavix
