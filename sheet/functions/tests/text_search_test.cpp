// Searching and replacing: occurrences without overlap, positions in
// characters, the wildcard search, and the length checks made before a
// text is built.
#include <gtest/gtest.h>

#include <string>

#include "sheet/functions/tests/text_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;
using texttest::repeat;
using texttest::str;

TEST(TextSearch, Substitute) {
  run_cases({
      {"SUBSTITUTE", {"aaa", "aa", "b"}, "ba"},  // occurrences do not overlap
      {"SUBSTITUTE", {"aaa", "aa", "b", 2}, "aaa"},
      {"SUBSTITUTE", {"aaa", "aa", "b", 0}, VAL},
      {"SUBSTITUTE", {"abab", "ab", "x", 1.9}, "xab"},
      {"SUBSTITUTE", {"abab", "ab", "x", 2}, "abx"},
      {"SUBSTITUTE", {"abab", "ab", "x", 1e300}, "abab"},
      {"SUBSTITUTE", {"abc", "", "x", NA}, "abc"},  // instance_num is never read
      {"SUBSTITUTE", {"abc", "B", "x"}, "abc"},     // case-sensitive
      {"SUBSTITUTE", {"a-b-c", "-", ""}, "abc"},
      {"SUBSTITUTE", {"abab", "ab", "x", blank()}, "xx"},  // a blank instance is not given
      {"SUBSTITUTE", {"abab", "ab", "x", cell(blank())}, VAL},  // a referenced blank is 0
      {"SUBSTITUTE", {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e"}, "ete"},
      {"SUBSTITUTE", {1.5, ".", ","}, "1,5"},
      {"SUBSTITUTE", {"a", REF, NA}, REF},
  });
}

TEST(TextSearch, SubstituteRefusesAnOversizedResultBeforeBuildingIt) {
  const std::string text = repeat("a", 30000);
  run_cases({
      // 30,000 bytes + 30,000 x 4 more: past 131,068 bytes.
      {"SUBSTITUTE", {str(text), "a", "bbbbb"}, VAL},
      // 30,000 x 4 = 120,000 bytes is inside the budget but over 32,767
      // characters.
      {"SUBSTITUTE", {str(text), "a", "bbbb"}, VAL},
      {"SUBSTITUTE", {str(repeat("a", 16000)), "a", "bb"}, str(repeat("b", 32000))},
  });
}

TEST(TextSearch, Replace) {
  run_cases({
      {"REPLACE", {"abc", 5, 1, "x"}, "abcx"},
      {"REPLACE", {"abcdef", 2, 3, ""}, "aef"},
      {"REPLACE", {"abc", 1, 0, "x"}, "xabc"},
      {"REPLACE", {"abc", 2, 1e12, "x"}, "ax"},
      {"REPLACE", {"abc", 0, 1, "x"}, VAL},
      {"REPLACE", {"abc", 1, -1, "x"}, VAL},
      {"REPLACE", {"abc", 2e9, 1, "x"}, "abcx"},
      {"REPLACEB", {"\xC3\xA0\xC3\xA8\xC3\xAC", 2, 1, "-"}, "\xC3\xA0-\xC3\xAC"},
      {"REPLACE", {"abc", "x", 1, "y"}, VAL},
  });
}

TEST(TextSearch, Rept) {
  run_cases({
      {"REPT", {"ab", 3}, "ababab"},
      {"REPT", {"ab", 16384}, VAL},   // 32,768 characters
      {"REPT", {"ab", 16383.9}, str(repeat("ab", 16383))},
      {"REPT", {"ab", 0}, ""},
      {"REPT", {"ab", -1}, VAL},
      {"REPT", {"", 1e300}, ""},
      {"REPT", {"x", 1e300}, VAL},     // refused without building anything
      {"REPT", {"\xC3\xA9", 32767}, str(repeat("\xC3\xA9", 32767))},
  });
}

TEST(TextSearch, Find) {
  run_cases({
      {"FIND", {"", "abc"}, 1},
      {"FIND", {"", "abc", 3}, 3},
      {"FIND", {"", "abc", 4}, VAL},
      {"FIND", {"", ""}, 1},
      {"FIND", {"a", ""}, VAL},
      {"FIND", {"b", "abcb", 3}, 4},
      {"FIND", {"B", "abc"}, VAL},
      {"FIND", {"c", "abc", 3.5}, VAL},  // compared before truncation
      {"FIND", {"c", "abc", 2.9}, 3},
      {"FIND", {"c", "abc", 0}, VAL},
      {"FINDB", {"\xC3\xA8", "\xC3\xA0\xC3\xA8\xC3\xAC"}, 2},
      {"FIND", {"b", "\xF0\x9F\x98\x80" "ab"}, 3},
      {"FIND", {"*", "a*b"}, 2},  // FIND has no wildcards
      {"FIND", {NA, "abc"}, NA},
  });
}

TEST(TextSearch, SearchWithWildcards) {
  run_cases({
      {"SEARCH", {"B?", "abc"}, 2},
      {"SEARCH", {"*c", "abc"}, 1},
      {"SEARCH", {"~*", "a*b"}, 2},
      {"SEARCH", {"x", ""}, VAL},
      {"SEARCH", {"", ""}, 1},
      {"SEARCH", {"A", "bAa", 3}, 3},
      {"SEARCH", {"\xC3\x89", "x\xC3\xA9"}, 2},  // caseless beyond ASCII
      {"SEARCHB", {"c?", "abcd"}, 3},
      {"SEARCH", {"z*", "abc"}, VAL},
      {"SEARCH", {"a", "abc", 4}, VAL},
  });
}

TEST(TextSearch, LiftsOverArrays) {
  expect_same(call("FIND", {"a", arr({{"ba", "xa"}, {"a", "zz"}})}),
              arr({{2, 2}, {1, VAL}}));
}

}  // namespace
}  // namespace tavix
