// The math catalogue: its order, counts, lifting marks, categories and
// volatility, and the promise that no argument list makes any of its
// functions crash or throw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/functions/registry.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// What one catalogue entry must declare. The flag is needed because a maximum of 0 is also a real
// limit: PI accepts no arguments, while SUM has 0 only as a filler.
struct Row {
  const char* name;
  uint64_t min;
  uint64_t max;  // 0 with `unbounded` set
  bool unbounded;
  FunctionCategory category;
};

constexpr auto M = FunctionCategory::MathTrig;
constexpr auto S = FunctionCategory::Statistical;
constexpr auto C = FunctionCategory::Compatibility;

// The table in its fixed order.
const std::vector<Row> kTable = {
    {"SUM", 1, 0, true, M},          {"PERCENTOF", 2, 2, false, M},
    {"SUMSQ", 1, 0, true, M},        {"SUMPRODUCT", 1, 0, true, M},
    {"SUMX2MY2", 2, 2, false, M},    {"SUMX2PY2", 2, 2, false, M},
    {"SUMXMY2", 2, 2, false, M},     {"PRODUCT", 1, 0, true, M},
    {"ROUND", 2, 2, false, M},       {"ROUNDUP", 2, 2, false, M},
    {"ROUNDDOWN", 2, 2, false, M},   {"MROUND", 2, 2, false, M},
    {"CEILING", 2, 2, false, C},     {"CEILING.MATH", 1, 3, false, M},
    {"CEILING.PRECISE", 1, 2, false, M}, {"ISO.CEILING", 1, 2, false, M},
    {"FLOOR", 2, 2, false, C},       {"FLOOR.MATH", 1, 3, false, M},
    {"FLOOR.PRECISE", 1, 2, false, M}, {"INT", 1, 1, false, M},
    {"TRUNC", 1, 2, false, M},       {"MOD", 2, 2, false, M},
    {"QUOTIENT", 2, 2, false, M},    {"ABS", 1, 1, false, M},
    {"SIGN", 1, 1, false, M},        {"SQRT", 1, 1, false, M},
    {"SQRTPI", 1, 1, false, M},      {"POWER", 2, 2, false, M},
    {"EXP", 1, 1, false, M},         {"LN", 1, 1, false, M},
    {"LOG", 1, 2, false, M},         {"LOG10", 1, 1, false, M},
    {"PI", 0, 0, false, M},          {"RAND", 0, 0, false, M},
    {"RANDBETWEEN", 2, 2, false, M}, {"FACT", 1, 1, false, M},
    {"FACTDOUBLE", 1, 1, false, M},  {"COMBIN", 2, 2, false, M},
    {"COMBINA", 2, 2, false, M},     {"PERMUT", 2, 2, false, S},
    {"PERMUTATIONA", 2, 2, false, S}, {"GCD", 1, 0, true, M},
    {"LCM", 1, 0, true, M},          {"EVEN", 1, 1, false, M},
    {"ODD", 1, 1, false, M},         {"SIN", 1, 1, false, M},
    {"COS", 1, 1, false, M},         {"TAN", 1, 1, false, M},
    {"ASIN", 1, 1, false, M},        {"ACOS", 1, 1, false, M},
    {"ATAN", 1, 1, false, M},        {"ATAN2", 2, 2, false, M},
    {"SINH", 1, 1, false, M},        {"COSH", 1, 1, false, M},
    {"TANH", 1, 1, false, M},        {"ASINH", 1, 1, false, M},
    {"ACOSH", 1, 1, false, M},       {"ATANH", 1, 1, false, M},
    {"COT", 1, 1, false, M},         {"COTH", 1, 1, false, M},
    {"CSC", 1, 1, false, M},         {"CSCH", 1, 1, false, M},
    {"SEC", 1, 1, false, M},         {"SECH", 1, 1, false, M},
    {"ACOT", 1, 1, false, M},        {"ACOTH", 1, 1, false, M},
    {"DEGREES", 1, 1, false, M},     {"RADIANS", 1, 1, false, M},
    {"ROMAN", 1, 2, false, M},       {"ARABIC", 1, 1, false, M},
    {"BASE", 2, 3, false, M},        {"DECIMAL", 2, 2, false, M},
    {"MMULT", 2, 2, false, M},       {"MDETERM", 1, 1, false, M},
    {"MINVERSE", 1, 1, false, M},    {"MUNIT", 1, 1, false, M},
    {"SERIESSUM", 4, 4, false, M},   {"MULTINOMIAL", 1, 0, true, M},
    {"SUMIF", 2, 3, false, M},       {"SUMIFS", 3, 0, true, M},
    {"COUNTIF", 2, 2, false, S},     {"COUNTIFS", 2, 0, true, S},
    {"AVERAGEIF", 2, 3, false, S},   {"AVERAGEIFS", 3, 0, true, S},
    {"MAXIFS", 3, 0, true, S},       {"MINIFS", 3, 0, true, S},
};

// Copies the marks into a plain vector so that they can be compared with a literal list in one
// expectation.
std::vector<uint8_t> marks_of(const FunctionSpec& f) {
  return std::vector<uint8_t>(f.scalar_args.begin(), f.scalar_args.end());
}

// Row i has to describe entry i of the catalogue, since the same i also indexes the registry's
// entries. A function inserted in the middle therefore needs its row at the same place in the
// table, and the expected count of 86 has to follow.
TEST(MathCatalogue, EntriesInOrderWithCountsAndCategories) {
  const std::vector<FunctionSpec> cat = math_catalogue();
  // Besides the name, the signature's opening and the implementation: the
  // counts, the category, the volatility, a description of one sentence.
  expect_catalogue_rows(cat, kTable, 86, [](const FunctionSpec& f, const Row& r, size_t i) {
    EXPECT_EQ(f.min_args, r.min);
    // For SUM the filler 0 is swapped for kUnboundedArgs; for PI, whose flag is false, the 0
    // itself is expected.
    EXPECT_EQ(f.max_args, r.unbounded ? kUnboundedArgs : r.max);
    // Compared as integers, so a failure prints numbers for the enum values.
    EXPECT_EQ(int(f.category), int(r.category));
    // The right side is true for these two names alone, so marking another function volatile fails
    // here until the condition is extended.
    EXPECT_EQ(f.is_volatile, f.name == "RAND" || f.name == "RANDBETWEEN");
    EXPECT_EQ(f.description.back(), '.');
    // The registry finds the entry by name (the math catalogue comes first).
    EXPECT_EQ(lookup_function(r.name), &FunctionRegistry::global().entries()[i]);
  });
}

TEST(MathCatalogue, ArgumentMarks) {
  const std::vector<FunctionSpec> cat = math_catalogue();
  // Returns a reference into cat, which must therefore outlive its use. An unknown name is
  // recorded as a failure and the first entry is returned, so the test carries on with a valid
  // object and the expectations that follow may fail as well.
  auto find = [&](std::string_view name) -> const FunctionSpec& {
    for (const FunctionSpec& f : cat) {
      if (f.name == name) return f;
    }
    ADD_FAILURE() << name;
    return cat.front();
  };
  // Mark 0 is for an argument taken whole, 1 for one taken as a single value and lifted over
  // arrays. One mark can stand for a longer argument list: ROUND takes two arguments and PERCENTOF
  // two, yet each has a list of one.
  const std::vector<uint8_t> whole = {0};
  const std::vector<uint8_t> scalar = {1};
  for (const char* name : {"SUM", "PERCENTOF", "SUMSQ", "SUMPRODUCT", "SUMX2MY2", "SUMX2PY2",
                           "SUMXMY2", "PRODUCT", "GCD", "LCM", "MMULT", "MDETERM", "MINVERSE",
                           "MULTINOMIAL"}) {
    EXPECT_EQ(marks_of(find(name)), whole) << name;
  }
  for (const char* name : {"ROUND", "SQRT", "PI", "RAND", "ROMAN", "MUNIT", "ATAN2", "BASE"}) {
    EXPECT_EQ(marks_of(find(name)), scalar) << name;
  }
  // Mixed lists are spelled out by position. The first three arguments of SERIESSUM are single
  // values and the fourth is whole; in SUMIF only the criterion in the middle is lifted, with a
  // range on either side.
  EXPECT_EQ(marks_of(find("SERIESSUM")), (std::vector<uint8_t>{1, 1, 1, 0}));
  EXPECT_EQ(marks_of(find("SUMIF")), (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_EQ(marks_of(find("AVERAGEIF")), (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_EQ(marks_of(find("COUNTIF")), (std::vector<uint8_t>{0, 1}));
  for (const char* name : {"SUMIFS", "AVERAGEIFS", "MAXIFS", "MINIFS"}) {
    const FunctionSpec& f = find(name);
    // The size is asserted first because the loop indexes all 256 marks.
    ASSERT_EQ(f.scalar_args.size(), 256u) << name;
    for (size_t i = 0; i < 256; ++i) {
      // The value range is at 0, then pairs of range and criterion follow: 1 and 2, 3 and 4.
      // Criteria thus fall on even positions from 2 on, and position 0 is left out although it is
      // even.
      EXPECT_EQ(f.scalar_args[i], (i >= 2 && i % 2 == 0) ? 1 : 0) << name << " " << i;
    }
  }
  const FunctionSpec& countifs = find("COUNTIFS");
  ASSERT_EQ(countifs.scalar_args.size(), 256u);
  // With no value range in front the pairs start at 0, so here the criteria are at the odd
  // positions 1, 3, 5.
  for (size_t i = 0; i < 256; ++i) EXPECT_EQ(countifs.scalar_args[i], i % 2) << i;
  // The twins share one implementation.
  EXPECT_EQ(find("ISO.CEILING").implementation, find("CEILING.PRECISE").implementation);
  // TRUNC may be called with one argument and ROUNDDOWN may not, so the shared implementation has
  // to cope with a missing digit count. Giving either its own function breaks this expectation.
  EXPECT_EQ(find("TRUNC").implementation, find("ROUNDDOWN").implementation);
}

TEST(MathCatalogue, QuotedDescriptions) {
  // The wording is compared in full, down to the final stop, so rewording one of these
  // descriptions means changing it here too.
  const std::vector<std::pair<const char*, const char*>> quoted = {
      {"SUM", "Adds all the numbers in the arguments."},
      {"PERCENTOF", "The sum of a subset as a fraction of the sum of all the values."},
      {"ROUND", "Rounds a number to a given number of digits, halves away from zero."},
      {"MOD", "Remainder of a division, with the sign of the divisor."},
      {"PI", "The constant pi to 15 digits."},
      {"RAND", "A random number between 0 and 1, recalculated every time."},
      {"ACOT", "Arccotangent in radians (0 to pi)."},
      {"ROMAN", "Converts a number to Roman numerals in one of five styles."},
      {"BASE", "Writes a number in another base, padded with zeros."},
      {"MULTINOMIAL", "Ratio of the factorial of a sum to the product of factorials."},
      {"SUMIFS", "Adds the cells that meet every condition."},
  };
  for (const auto& [name, text] : quoted) {
    const FunctionSpec* f = lookup_function(name);
    // Stops the test on an unknown name, because the next line dereferences the pointer.
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f->description, text) << name;
  }
}

// Every function, every accepted argument count up to four, and arguments
// of every awkward kind: the result is always a value (errors included),
// never a crash, an exception or a sanitizer report; a number result is
// finite and never -0.
TEST(MathCatalogue, AwkwardArgumentsNeverCrash) {
  // The additions are shapes that matter to this catalogue: an array of one row to lift over, a
  // referenced blank cell, and a 2 x 2 range. The last is square, so functions such as MDETERM get
  // past their shape check and do compute.
  const std::vector<Lit> awkward =
      awkward_arguments({}, {arr({{2, 3, 4}}), range({{blank()}}), range({{1, 2}, {3, 4}})});
  expect_clean_results(math_catalogue(), awkward, 5);
}

}  // namespace
}  // namespace tavix
