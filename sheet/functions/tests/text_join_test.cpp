// Joining and splitting: element texts and the join budget, delimiters
// used in turn, the n-th delimiter from either end, the longest delimiter
// at a position, and the padded grid of TEXTSPLIT.
#include <gtest/gtest.h>

#include <string>

#include "sheet/functions/detail/text_routines.h"
#include "sheet/functions/tests/text_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;
using texttest::repeat;
using texttest::str;

TEST(TextJoin, Concatenate) {
  // The limit applies to the joined text: 32,766 + 1 characters pass and 32,767 + 1 do not. Of
  // several errors, the first argument's is returned.
  run_cases({
      {"CONCATENATE", {B(true), 1.5}, "TRUE1.5"},
      {"CONCATENATE", {cell(blank())}, ""},
      {"CONCATENATE", {"a", NA, REF}, NA},
      {"CONCATENATE", {str(repeat("a", 32767)), "b"}, VAL},
      {"CONCATENATE", {str(repeat("a", 32766)), "b"}, str(repeat("a", 32766) + "b")},
  });
  // An array argument lifts: one text per element.
  expect_same(call("CONCATENATE", {arr({{"a", "b"}}), "-"}), arr({{"a-", "b-"}}));
}

TEST(TextJoin, Concat) {
  // Ranges are read row by row, and the first error in reading order is returned, so the #REF!
  // inside the range comes before the later #N/A.
  run_cases({
      {"CONCAT", {range({{"a", "b"}, {"c", "d"}})}, "abcd"},
      {"CONCAT", {range({{"a", REF}}), NA}, REF},
      {"CONCAT", {1, range({{blank(), B(false)}})}, "1FALSE"},
  });
  // 40,000 cells of four bytes pass the byte budget: stopped, #VALUE!.
  std::vector<Value> cells(40000, Value::text_from_str("abcd"));
  const Value big = Value::from_array(*Array::from_rows(40000, 1, std::move(cells)));
  expect_same(call("CONCAT", {Lit(big, true)}), VAL);
}

TEST(TextJoin, TextJoin) {
  // Delimiters are used in turn over one running list of items: with "-" and "+" the third gap
  // takes "-" again, and the fourth, between the range's last cell and the 5, takes "+". Ignoring
  // empties drops both empty texts and blanks. Otherwise they count as items, so a, "", blank, b
  // has three commas. An error among the delimiters is returned even when a single item needs
  // none.
  run_cases({
      {"TEXTJOIN", {range({{"-", "+"}}), B(true), 1, 2, 3, 4}, "1-2+3-4"},
      {"TEXTJOIN", {range({{"-", "+"}}), B(true), range({{1, 2}, {3, 4}}), 5}, "1-2+3-4+5"},
      {"TEXTJOIN", {",", B(true), "x"}, "x"},
      {"TEXTJOIN", {",", B(true), range({{blank()}})}, ""},
      {"TEXTJOIN", {",", B(true), "a", "", cell(blank()), "b"}, "a,b"},
      {"TEXTJOIN", {",", B(false), "a", "", cell(blank()), "b"}, "a,,,b"},
      {"TEXTJOIN", {",", "maybe", "a"}, VAL},
      {"TEXTJOIN", {range({{",", NA}}), B(true), "a"}, NA},
      {"TEXTJOIN", {",", B(true), "a", range({{"b", DIV0}})}, DIV0},
      {"TEXTJOIN", {",", B(true), "a", blank(), "b"}, "a,b"},
      {"TEXTJOIN", {"", B(true), 1, 2}, "12"},
  });
}

TEST(TextJoin, TextBeforeAndAfter) {
  // A negative instance counts from the end. "a-b-c" has two hyphens and five characters: instance
  // 3 is merely not found, #N/A, while 6 exceeds the text's length and is #VALUE!. With the fifth
  // argument TRUE the far end of the text counts as a delimiter, which is the start when counting
  // backwards. An empty delimiter matches at the start, or at the end for -1. In "aaa" the matches
  // of "aa" are taken from the left even for -1, so characters 1 and 2 match and "a" remains.
  run_cases({
      {"TEXTBEFORE", {"a-b-c", "-"}, "a"},
      {"TEXTBEFORE", {"a-b-c", "-", 2}, "a-b"},
      {"TEXTBEFORE", {"a-b-c", "-", -1}, "a-b"},
      {"TEXTAFTER", {"a-b-c", "-"}, "b-c"},
      {"TEXTAFTER", {"a-b-c", "-", -1}, "c"},
      {"TEXTBEFORE", {"a-b-c", "-", 3}, NA},
      {"TEXTBEFORE", {"a-b-c", "-", 0}, VAL},
      {"TEXTBEFORE", {"a-b-c", "-", 6}, VAL},
      {"TEXTBEFORE", {"a-b-c", "-", blank()}, VAL},  // left out between commas: 0
      {"TEXTBEFORE", {"a-b-c", "-", 1e16}, NUM},
      {"TEXTBEFORE", {"abc", "x", 1, 0, B(true)}, "abc"},
      {"TEXTAFTER", {"abc", "x", 1, 0, B(true)}, ""},
      {"TEXTBEFORE", {"abc", "x", -1, 0, B(true)}, ""},
      {"TEXTAFTER", {"abc", "x", -1, 0, B(true)}, "abc"},
      {"TEXTBEFORE", {"abc", ""}, ""},
      {"TEXTAFTER", {"abc", ""}, "abc"},
      {"TEXTBEFORE", {"abc", "", -1}, "abc"},
      {"TEXTAFTER", {"abc", "", -1}, ""},
      {"TEXTAFTER", {"aaa", "aa", -1}, "a"},
      {"TEXTBEFORE", {"abc", "x", 1, 0, B(false), 0}, 0},
      {"TEXTBEFORE", {"abc", "x"}, NA},
      {"TEXTBEFORE", {"aXb", "x"}, NA},
      {"TEXTBEFORE", {"aXb", "x", 1, 1}, "a"},
      {"TEXTBEFORE", {"aXb", "x", 1, 2}, VAL},
      {"TEXTBEFORE", {"aXb", "x", 1, -1}, VAL},
      {"TEXTAFTER", {"a,,b", range({{",", ",,"}})}, "b"},  // the longer delimiter wins
      {"TEXTAFTER", {"a;b,c", range({{",", ";"}}), 2}, "c"},
      {"TEXTBEFORE", {"\xC3\xA0-\xC3\xA8", "-"}, "\xC3\xA0"},
      {"TEXTBEFORE", {NA, "-"}, NA},
      {"TEXTBEFORE", {"a-b", range({{"-", REF}})}, REF},
  });
}

TEST(TextJoin, FindDelimitersRoutine) {
  // The shorter delimiter is listed first on purpose of the check: list order must not decide
  // which one matches.
  const std::vector<std::u32string> ds = {U",", U",,"};
  const auto spans = text::find_delimiters(U"a,,b,c", ds, false);
  // At index 1 both delimiters fit and ",," is taken, giving the span 1 to 3 with the end
  // exclusive. The search resumes at 3 and finds the single comma at 4, so there are two spans and
  // not three.
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].start, 1u);
  EXPECT_EQ(spans[0].end, 3u);
  EXPECT_EQ(spans[1].start, 4u);
  // Caseless matching folds both sides; the pieces keep their case.
  const auto pieces = text::split_at_delimiters(U"aXbxc", {U"x"}, true);
  EXPECT_EQ(pieces, (std::vector<std::u32string>{U"a", U"b", U"c"}));
  // Here an empty delimiter never matches and the text stays whole, whereas the TEXTSPLIT function
  // answers #VALUE! for it.
  EXPECT_EQ(text::split_at_delimiters(U"abc", {U""}, false), (std::vector<std::u32string>{U"abc"}));
}

TEST(TextJoin, TextSplit) {
  // Rows are split first, then each row into columns, and short rows are padded to the widest:
  // "a,b" beside "c,d,e" gets one #N/A, or the sixth argument when given. A blank cell as padding
  // stays blank. Ignoring empties removes pieces before the grid is shaped, so an empty text
  // leaves nothing and gives #CALC!. Leaving out the column delimiter splits into rows only.
  run_cases({
      {"TEXTSPLIT", {"a,b;c,d,e", ",", ";"}, arr({{"a", "b", NA}, {"c", "d", "e"}})},
      {"TEXTSPLIT", {"a,b;c,d,e", ",", ";", B(false), 0, 0}, arr({{"a", "b", 0}, {"c", "d", "e"}})},
      {"TEXTSPLIT", {"a,,b", ","}, arr({{"a", "", "b"}})},
      {"TEXTSPLIT", {"a,,b", ",", blank(), B(true)}, arr({{"a", "b"}})},
      {"TEXTSPLIT", {"", ","}, arr({{""}})},
      {"TEXTSPLIT", {"", ",", blank(), B(true)}, E(CellError::Calc)},
      {"TEXTSPLIT", {"abc", ""}, VAL},
      {"TEXTSPLIT", {"a;b", blank(), ";"}, arr({{"a"}, {"b"}})},
      {"TEXTSPLIT", {"a;;b", blank(), ";", B(true)}, arr({{"a"}, {"b"}})},
      {"TEXTSPLIT", {"aXbxc", "x", blank(), B(false), 1}, arr({{"a", "b", "c"}})},
      {"TEXTSPLIT", {"aXb", "x"}, arr({{"aXb"}})},
      {"TEXTSPLIT", {"a,b", ",", blank(), B(false), 2}, VAL},
      {"TEXTSPLIT", {"a,b", ",", blank(), B(false), 1e16}, NUM},
      {"TEXTSPLIT", {"a,b", range({{",", NA}})}, NA},
      {"TEXTSPLIT", {"a;b,c", ",", ";", B(false), 0, cell(blank())}, arr({{"a", blank()}, {"b", "c"}})},
      {"TEXTSPLIT", {"a-b+c", range({{"-", "+"}})}, arr({{"a", "b", "c"}})},
  });
}

}  // namespace
}  // namespace tavix
