// Text basics: character counts and positions, case mapping, TRIM and
// CLEAN, the Windows-1252 and Unicode single-character functions, T and the
// identities, and the text length limit.
#include <gtest/gtest.h>

#include <string>

#include "sheet/functions/tests/text_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;
using texttest::repeat;
using texttest::str;

// U+1F600 (four bytes in UTF-8) and accented letters (two bytes each).
const char* const kEmoji = "\xF0\x9F\x98\x80";
const char* const kAccented = "\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2";  // àèìò

TEST(TextBasics, LeftRightMidCountCharacters) {
  run_cases({
      {"LEFT", {"abc"}, "a"},
      {"LEFT", {"abc", 0}, ""},
      {"LEFT", {"abc", -1}, VAL},
      {"LEFT", {"abc", 1.9}, "a"},
      {"LEFT", {"abc", 5e9}, "abc"},
      {"LEFT", {"abc", "x"}, VAL},
      {"LEFT", {NA, -1}, NA},  // the text is read first
      {"LEFT", {"abc", blank()}, ""},  // a blank num_chars reads 0, not the default
      {"RIGHT", {"abc", 2}, "bc"},
      {"RIGHT", {"abc"}, "c"},
      {"RIGHT", {"abc", 1e12}, "abc"},
      {"RIGHT", {"abc", -0.5}, VAL},
      {"MID", {"abc", 0, 1}, VAL},
      {"MID", {"abc", 5, 2}, ""},
      {"MID", {"abc", 2, 0}, ""},
      {"MID", {"abc", 2, 1e12}, "bc"},
      {"MID", {"abc", 2e9, 1}, ""},
      {"MID", {"abc", 1, -1}, VAL},
      {"MID", {"abc", 0, -1}, VAL},
      // The byte-named twins count characters too.
      {"LEFTB", {kAccented, 2}, "\xC3\xA0\xC3\xA8"},
      {"RIGHTB", {kAccented, 1}, "\xC3\xB2"},
      {"MIDB", {kAccented, 2, 2}, "\xC3\xA8\xC3\xAC"},
      {"MID", {str(std::string("a") + kEmoji + "b"), 2, 1}, kEmoji},
  });
}

TEST(TextBasics, Len) {
  run_cases({
      {"LEN", {1.5}, 3},
      {"LEN", {B(true)}, 4},
      {"LEN", {blank()}, 0},
      {"LEN", {kEmoji}, 1},
      {"LENB", {kEmoji}, 1},
      {"LEN", {kAccented}, 4},
      {"LEN", {DIV0}, DIV0},
      {"LEN", {1e-7}, 9},  // "0.0000001"
  });
}

TEST(TextBasics, LenLiftsOverARange) {
  Value got = call("LEN", {range({{"ab", 12}, {blank(), kEmoji}})});
  expect_same(got, arr({{2, 2}, {0, 1}}));
}

TEST(TextBasics, CaseMapping) {
  run_cases({
      {"UPPER", {"abc d\xC3\xA9"}, "ABC D\xC3\x89"},
      {"UPPER", {"stra\xC3\x9F" "e"}, "STRASSE"},          // full mapping: ß -> SS
      {"LOWER", {"ABC"}, "abc"},
      // Capital sigma at the end of a word is the final sigma.
      {"LOWER", {"\xCE\x9F\xCE\xA3 \xCE\xA3\xCE\x91"}, "\xCE\xBF\xCF\x82 \xCF\x83\xCE\xB1"},
      {"LOWER", {12}, "12"},
      {"UPPER", {NA}, NA},
      {"PROPER", {"hello WORLD-wide 3rd"}, "Hello World-Wide 3Rd"},
      {"PROPER", {"2nd o'neil"}, "2Nd O'Neil"},
      {"PROPER", {"\xC3\xA9T\xC3\x89"}, "\xC3\x89t\xC3\xA9"},  // éTÉ -> Été
      // U+00B5 (micro) is past U+00AA and alphabetic; its capital is U+039C.
      {"PROPER", {"\xC2\xB5x"}, "\xCE\x9Cx"},
      // U+00A9 is never a letter: the next letter starts a word.
      {"PROPER", {"\xC2\xA9" "ab"}, "\xC2\xA9" "Ab"},
      {"PROPER", {"\xC3\x9F" "a"}, "SSa"},  // the uppercase form, not the titlecase "Ss"
  });
}

TEST(TextBasics, TrimAndClean) {
  run_cases({
      {"TRIM", {"  a   b  "}, "a b"},
      {"TRIM", {"a\tb \t c"}, "a\tb \t c"},  // only U+0020 is trimmed
      {"TRIM", {"\xC2\xA0" "a"}, "\xC2\xA0" "a"},
      {"TRIM", {"   "}, ""},
      {"CLEAN", {"a\nb\x7F"}, "ab\x7F"},
      {"CLEAN", {"\t\xC2\x85x"}, "\xC2\x85x"},  // U+0085 stays
  });
}

TEST(TextBasics, Exact) {
  run_cases({
      {"EXACT", {"a", "A"}, B(false)},
      {"EXACT", {1, "1"}, B(true)},
      {"EXACT", {B(true), "TRUE"}, B(true)},
      {"EXACT", {blank(), ""}, B(true)},
      {"EXACT", {"a", REF}, REF},
  });
}

TEST(TextBasics, Windows1252Characters) {
  run_cases({
      {"CHAR", {65}, "A"},
      {"CHAR", {128}, "\xE2\x82\xAC"},      // €
      {"CHAR", {129}, "\xC2\x81"},          // unassigned: the control of that number
      {"CHAR", {153}, "\xE2\x84\xA2"},      // ™
      {"CHAR", {159}, "\xC5\xB8"},          // Ÿ
      {"CHAR", {255.9}, "\xC3\xBF"},
      {"CHAR", {0}, VAL},
      {"CHAR", {0.9}, VAL},
      {"CHAR", {256}, VAL},
      {"CODE", {"\xE2\x82\xAC"}, 128},
      {"CODE", {"\xE2\x84\xA2"}, 153},
      {"CODE", {"\xC5\xB8x"}, 159},
      {"CODE", {"\xC2\x8D"}, 141},
      {"CODE", {"\xC2\x80"}, 63},   // a C1 control the code page does not hold
      {"CODE", {kEmoji}, 63},
      {"CODE", {"\xC3\xBF"}, 255},
      {"CODE", {"Abc"}, 65},
      {"CODE", {""}, VAL},
      {"CODE", {blank()}, VAL},
  });
}

TEST(TextBasics, UnicodeCharacters) {
  run_cases({
      {"UNICHAR", {65}, "A"},
      {"UNICHAR", {128512}, kEmoji},
      {"UNICHAR", {55296}, NA},
      {"UNICHAR", {57343}, NA},
      {"UNICHAR", {0}, VAL},
      {"UNICHAR", {1114112}, VAL},
      {"UNICHAR", {1114111.5}, "\xF4\x8F\xBF\xBF"},
      {"UNICODE", {str(std::string(kEmoji) + "a")}, 128512},
      {"UNICODE", {"\xC3\xA9"}, 233},
      {"UNICODE", {""}, VAL},
  });
}

TEST(TextBasics, TAndIdentities) {
  run_cases({
      {"T", {5}, ""},
      {"T", {"x"}, "x"},
      {"T", {B(true)}, ""},
      {"T", {NA}, NA},
      {"T", {cell(blank())}, ""},
      {"ASC", {12}, "12"},
      {"DBCS", {"\xEF\xBC\xA1"}, "\xEF\xBC\xA1"},
      {"JIS", {B(false)}, "FALSE"},
      {"PHONETIC", {cell("abc")}, "abc"},
      {"ASC", {DIV0}, DIV0},
  });
}

TEST(TextBasics, ResultsOverTheLengthLimit) {
  const std::string full(32767, 'a');
  // 32,767 characters of two bytes each pass: the limit counts characters.
  const std::string wide = repeat("\xC3\xA9", 32767);
  run_cases({
      {"LOWER", {str(full)}, str(full)},
      {"UPPER", {str(full + "a")}, VAL},
      {"LEFT", {str(wide), 40000}, str(wide)},
      {"UPPER", {str(wide)}, str(repeat("\xC3\x89", 32767))},
      {"UPPER", {str(wide + "\xC3\x9F")}, VAL},  // ß becomes two letters: 32,769
  });
}

}  // namespace
}  // namespace tavix
