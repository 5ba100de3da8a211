// Text tests of shapes: a text passes only when it parses into the shape
// moved to its cell, and the texts a file repeats row after row do pass.
#include <gtest/gtest.h>

#include <string>

#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/shape_text.h"

namespace tavix {
namespace {

// The shape of `text` read for cell `at`, as formula_from_file makes it.
std::unique_ptr<FormulaTree> shape_of(std::string_view text, CellRef at) {
  auto e = parse_formula(text);
  if (!e) return nullptr;
  return make_formula_tree(shift_references_wrapping(std::move(*e), -int64_t(at.row), -int64_t(at.col)));
}

struct Case {
  const char* learned;  // the text the shape comes from, read for B2
  const char* text;     // the text tried, read for `at`
  CellRef at;
  bool passes;
};

TEST(ShapeTextTest, PassesExactlyTheTextsOfTheShape) {
  const CellRef b2{1, 1};
  const Case cases[] = {
      {"A2*2+1", "A7*2+1", {6, 1}, true},
      {"A2*2+1", "A8*2+1", {6, 1}, false},      // another offset
      {"A2*2+1", "B7*2+1", {6, 1}, false},      // another column
      {"A2*2+1", "A7*2+1", {6, 2}, false},      // same text, other column
      {"A2*2+1", "a7*2+1", {6, 1}, false},      // lower case: parsed instead
      {"A2*2+1", "A7*2.0+1", {6, 1}, false},    // another spelling
      {"A2*2+1", "A7*2+1 ", {6, 1}, false},     // trailing text
      {"A2*2+1", "A07*2+1", {6, 1}, false},     // leading zero
      {"A2*2+1", "$A7*2+1", {6, 1}, false},     // a `$` more
      {"A2*2+1", "A7", {6, 1}, false},
      {"A1+B2", "A1048576+B1", {0, 1}, true},   // wraps like the shift
      {"$A$1+B1", "$A$1+B5", {5, 1}, true},
      {"$A$1+B1", "$A$2+B5", {5, 1}, false},    // absolute part differs
      {"A$1+$B2", "B$1+$B9", {8, 2}, true},
      {"A$1+$B2", "B$2+$B9", {8, 2}, false},
      {"SUM(A2:A11)", "SUM(A5:A14)", {4, 1}, true},
      {"SUM(A2:A11)", "SUM(A5:A15)", {4, 1}, false},
      {"Sheet2!A2*3", "Sheet2!A9*3", {8, 1}, true},
      {"Sheet2!A2*3", "Sheet3!A9*3", {8, 1}, false},
      {"IF(A2>20,C1,D4)", "IF(A30>20,C29,D32)", {29, 1}, true},
      {"XFD2+1", "XFE9+1", {8, 16384 - 1}, false},  // past the last column
      {"A2+1", "A1048577+1", {1048575, 1}, false},  // past the last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.learned) + " / " + c.text);
    auto shape = shape_of(c.learned, b2);
    ASSERT_TRUE(shape);
    auto test = make_shape_text(*shape);
    ASSERT_TRUE(test);
    EXPECT_EQ(test->matches(c.text, c.at), c.passes);
    // Whatever passes parses into the shape itself.
    if (test->matches(c.text, c.at)) {
      auto again = shape_of(c.text, c.at);
      ASSERT_TRUE(again);
      EXPECT_TRUE(again->equals(*shape));
    }
  }
}

// Shapes where the numbers in a reference could change how the text reads,
// or whose printed form is not the shape, have no test.
TEST(ShapeTextTest, NoTestWhereTextCouldReadOtherwise) {
  const char* none[] = {
      "SUM(2:4)",                  // whole rows
      "SUM(A:A)-A2",               // whole columns
      "A2:A4 A3",                  // a blank beside a reference
      "A2:INDEX(A:A,3)",           // ":" beside a reference
      "A2.:.A9",                   // inside a trim operator
      "1.2345678901234567+A2",     // prints back rounded
  };
  for (const char* text : none) {
    SCOPED_TRACE(text);
    auto shape = shape_of(text, {1, 1});
    ASSERT_TRUE(shape);
    EXPECT_FALSE(make_shape_text(*shape));
  }
  // Texts with no reference at all still get a test: the whole text.
  auto constant = shape_of("1+2", {1, 1});
  auto test = make_shape_text(*constant);
  ASSERT_TRUE(test);
  EXPECT_TRUE(test->matches("1+2", {7, 3}));
  EXPECT_FALSE(test->matches("1+3", {7, 3}));
}

}  // namespace
}  // namespace tavix
