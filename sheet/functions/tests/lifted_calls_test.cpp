// Functions that compute a whole lifted call at once (an array of k,
// numbers or criteria, the data read and sorted or indexed once) give what
// the dispatcher's element-by-element calls give: the same values, errors
// and shape, on data with ties, texts, booleans, blanks and errors, and
// with lifted arrays of different shapes broadcast together.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// Exact equality: numbers bit for bit (a -0 against a 0 differs).
::testing::AssertionResult identical(const Value& a, const Value& b) {
  // The kinds must agree before any value is read, since each branch below uses the accessor of
  // a's kind on b as well. A number 1 against TRUE therefore fails here and is never converted.
  if (a.kind() != b.kind())
    return ::testing::AssertionFailure() << a.display_text() << " against " << b.display_text();
  switch (a.kind()) {
    case ValueKind::Number:
      // There is no tolerance: a sum added up in another order that differs in its last bit fails.
      // Comparing bits also lets two NaNs of the same pattern pass, which == would refuse.
      if (std::bit_cast<uint64_t>(a.as_number()) != std::bit_cast<uint64_t>(b.as_number()))
        return ::testing::AssertionFailure() << a.as_number() << " against " << b.as_number();
      break;
    case ValueKind::Text:
      if (a.as_text() != b.as_text()) return ::testing::AssertionFailure() << a.as_text() << " against " << b.as_text();
      break;
    case ValueKind::Bool:
      if (a.as_bool() != b.as_bool()) return ::testing::AssertionFailure() << "booleans differ";
      break;
    case ValueKind::Error:
      if (a.as_error() != b.as_error())
        return ::testing::AssertionFailure() << a.display_text() << " against " << b.display_text();
      break;
    case ValueKind::Empty: break;
    case ValueKind::Array: {
      const Array& p = a.as_array();
      const Array& q = b.as_array();
      // The sizes must match before the loop, which indexes q by p's length. Rows and columns are
      // compared as well because a 2 x 3 and a 3 x 2 array hold equally many elements.
      if (p.rows != q.rows || p.cols != q.cols || p.data.size() != q.data.size())
        return ::testing::AssertionFailure() << "shapes differ: " << p.rows << "x" << p.cols << " against " << q.rows
                                             << "x" << q.cols;
      for (size_t i = 0; i < p.data.size(); ++i) {
        // Elements go through the same comparison, so a difference in kind or in the last bit of
        // one element fails the whole array. The first difference ends the search, and its flat
        // index is added to the message.
        if (auto r = identical(p.data[i], q.data[i]); !r) return r << " at element " << i;
      }
      break;
    }
  }
  return ::testing::AssertionSuccess();
}

// The name is a view and owns no characters, so it must refer to text that outlives the case; the
// tests here use string literals.
struct Case {
  std::string_view name;
  std::vector<Lit> args;
};

// Each call through the entry as it is (its whole-call form) and through a
// copy without that form (one call per element), compared exactly.
void expect_whole_equals_elementwise(const std::vector<Case>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.name) + " case " + std::to_string(i));
    const FunctionSpec* entry = lookup_function(c.name);
    // A failed ASSERT returns from this helper, so the cases after it are not run. A mere
    // difference in values, checked with EXPECT below, lets the loop go on.
    ASSERT_NE(entry, nullptr);
    // Without this check, a function that has no whole-call form would be compared with itself and
    // pass without testing anything.
    ASSERT_NE(entry->lifted, nullptr) << "no whole-call form";
    // The change is made on a copy, so the registry's own entry keeps its whole-call form for the
    // other cases and tests.
    FunctionSpec elementwise = *entry;
    elementwise.lifted = nullptr;
    const std::vector<FunctionArg> args = to_args(c.args);
    FakeContext ctx;
    const Value whole = dispatch_function_call(*entry, args, ctx);
    const Value each = dispatch_function_call(elementwise, args, ctx);
    EXPECT_TRUE(identical(whole, each));
  }
}

// Eight of the twelve cells hold numbers, 3 among them three times. In the k list below, 8 thus
// reaches the last number, 9 goes one past it and 13 goes past the number of cells.
const Lit kData = range({{5, 3, "7", B(true)}, {3, blank(), -2, 8.5}, {"x", 3, 1e-300, 0}});
const Lit kDataWithError = range({{1, DIV0, 3}});
const Lit kNoNumbers = range({{"a", blank()}});
const Lit kTies = range({{2, 2, 2}, {1, 1, 4}});

TEST(LiftedCalls, OrderStatisticsOverManyK) {
  // Besides valid positions, the list has a fraction, zero, a negative, numeric and plain text, a
  // boolean, a blank, an error and 1e300, which no integer type can hold. Each must fail or
  // convert just as it does in a call of its own.
  const Lit ks = arr({{1, 2, 2.5, 0, -1, 8, 9, 13, "2", "x", B(true), blank(), NA, 1e300, 0.2}});
  const Lit ks_column = arr({{1}, {3}, {"4"}, {DIV0}});
  const Lit ks_square = arr({{1, 2}, {3, 40}});
  // Both ends of 0 to 1 are here with a value just outside each. 1/3 has no exact binary form, so
  // the whole-call form must also round its interpolation in the same way.
  const Lit fractions = arr({{0, 0.1, 0.25, 0.5, 0.99, 1, 1.01, -0.1, "0.5", NA, blank(), 1.0 / 3}});
  const Lit quarts = arr({{0, 1, 2, 3, 4, 5, -1, 2.9, "3", NA, blank(), 0.5}});
  std::vector<Case> cases;
  // The case number in a failure trace follows these loops. Each name gets 4 x 7 = 28 cases, so
  // case 30 is SMALL with ks over kNoNumbers, the third data set.
  for (std::string_view name : {"LARGE", "SMALL"}) {
    for (const Lit& k : {ks, ks_column, ks_square, Lit(arr({{2}}))}) {
      // A braced list in a range-for needs a single element type, hence the explicit Lit around
      // the plain scalars.
      for (const Lit& data : {kData, kDataWithError, kNoNumbers, kTies, Lit("4"), Lit("x"), Lit(7)}) {
        cases.push_back({name, {data, k}});
      }
    }
  }
  for (std::string_view name : {"PERCENTILE", "PERCENTILE.INC", "PERCENTILE.EXC"}) {
    for (const Lit& data : {kData, kDataWithError, kNoNumbers, kTies, Lit(7)}) {
      cases.push_back({name, {data, fractions}});
      cases.push_back({name, {data, ks_column}});
    }
  }
  for (std::string_view name : {"QUARTILE", "QUARTILE.INC", "QUARTILE.EXC"}) {
    for (const Lit& data : {kData, kDataWithError, kNoNumbers, kTies, Lit(7)}) {
      cases.push_back({name, {data, quarts}});
    }
  }
  for (const Lit& data : {kData, kDataWithError, kNoNumbers, kTies, Lit(7)}) {
    cases.push_back({"TRIMMEAN", {data, fractions}});
  }
  // For kData these values cover the smallest number (-2), the largest (8.5), a tie (3), gaps
  // between numbers (2, 4 and 7) and one above all of them (9).
  const Lit xs = arr({{-2, 0, 1e-300, 2, 3, 4, 5, 8.5, 9, "3", NA, blank(), 7}});
  for (std::string_view name : {"PERCENTRANK", "PERCENTRANK.INC", "PERCENTRANK.EXC"}) {
    for (const Lit& data : {kData, kDataWithError, kNoNumbers, kTies, Lit(7)}) {
      cases.push_back({name, {data, xs}});
      cases.push_back({name, {data, xs, 2}});
      // Here x is a single number and the third argument is the one lifted; the next case lifts
      // both, a row of two against a column of two, for a 2 x 2 answer.
      cases.push_back({name, {data, 3, arr({{1}, {2}, {0}, {"x"}})}});
      cases.push_back({name, {data, arr({{2, 3.5}}), arr({{1}, {4}})}});
    }
  }
  expect_whole_equals_elementwise(cases);
}

TEST(LiftedCalls, RanksOverManyNumbersAndOrders) {
  const Lit numbers = arr({{3, 5, 8.5, 4, -2, "3", NA, blank(), 1e-300, 0, 2, B(true)}});
  // A column of five orders against the row of twelve numbers gives a 5 x 12 answer, so each
  // order, the invalid ones included, meets each number.
  const Lit orders = arr({{0}, {1}, {-1}, {"x"}, {NA}});
  std::vector<Case> cases;
  for (std::string_view name : {"RANK", "RANK.EQ", "RANK.AVG"}) {
    for (const Lit& list : {kData, kDataWithError, kNoNumbers, kTies, Lit("x")}) {
      cases.push_back({name, {numbers, list}});
      cases.push_back({name, {numbers, list, 1}});
      cases.push_back({name, {numbers, list, orders}});
      cases.push_back({name, {3, list, orders}});
      // Both the number and one of the orders are errors here, so the two forms must also agree on
      // which error wins.
      cases.push_back({name, {DIV0, list, orders}});
      // Shapes that do not fit: outside the smaller array #N/A.
      cases.push_back({name, {arr({{2, 1, 4}}), list, arr({{0, 1}, {1, 0}})}});
    }
  }
  expect_whole_equals_elementwise(cases);
}

TEST(LiftedCalls, MultiCriteriaOverManyCriteria) {
  // The #DIV/0! lies under a key of 3, so the criterion 3 selects it while "a*" picks only 50 and
  // 90. The text and the blank test cells that are selected but hold no number.
  const Lit values = range({{10, 20, 30, "t", 50}, {blank(), 70, DIV0, 90, -0.5}, {110, 120, 130, 140, 150}});
  const Lit keys = range({{1, "2", 2, B(true), "a"}, {2, 1, 3, "ab", blank()}, {1, 2, 3, "2", 1e-300}});
  const Lit tags = range({{"x", "y", "x", "y", "x"}, {"x", "X", "y", "y", NA}, {"y", "x", "x", "x", "y"}});
  // Two rows against the three of the values, so that a criteria range of the wrong shape is
  // refused alike in both forms.
  const Lit misfit = range({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}});
  const std::string long_text(300, 'a');
  // The same condition comes as 2, "2" and "=2", and 2 is repeated. 2.0000000000000004 and
  // 1.9999999999999998 are the doubles next to 2, so an index of keys must treat near-equal
  // numbers just as the one-by-one comparison does.
  const Lit criteria = arr({{1, 2, "2", ">1", "<>2", "a*", "", blank(), B(true), NA, 3, 1e-300, "=2", 0,
                             2.0000000000000004, 2, "<=1", long_text.c_str(), "?", "=", "<>", ">=2", "<2", ">0",
                             "<=2.0000000000000004", ">1.9999999999999998", "<-1", ">=1e-300", "<3", ">a"}});
  const Lit tag_criteria = arr({{"x"}, {"y"}, {"<>x"}, {DIV0}});
  std::vector<Case> cases;
  for (std::string_view name : {"SUMIFS", "AVERAGEIFS", "MAXIFS", "MINIFS"}) {
    cases.push_back({name, {values, keys, criteria}});
    cases.push_back({name, {values, keys, criteria, tags, "x"}});
    // The column of 4 tag criteria against the row of 30 key criteria gives 4 x 30 answers, one
    // per pair.
    cases.push_back({name, {values, keys, criteria, tags, tag_criteria}});
    cases.push_back({name, {values, keys, 2, tags, tag_criteria}});
    cases.push_back({name, {values, tags, tag_criteria, keys, criteria}});
    cases.push_back({name, {values, misfit, criteria}});
    // The last range has no criterion after it, so both forms must answer the incomplete pair in
    // the same way.
    cases.push_back({name, {values, keys, criteria, tags}});
    cases.push_back({name, {values, keys, arr({{2}})}});
  }
  cases.push_back({"COUNTIFS", {keys, criteria}});
  cases.push_back({"COUNTIFS", {keys, criteria, tags, tag_criteria}});
  cases.push_back({"COUNTIFS", {tags, tag_criteria, keys, 2}});
  cases.push_back({"COUNTIFS", {keys, criteria, misfit, "x"}});
  cases.push_back({"COUNTIFS", {keys, criteria, tags}});
  expect_whole_equals_elementwise(cases);
}

// Many criteria over a larger range with repeated keys: the index of
// equalities and the memory of repeated criteria give every element.
TEST(LiftedCalls, MultiCriteriaOverARangeWithRepeats) {
  std::vector<double> keys, sums, tags;
  std::vector<Value> criteria;
  // Keys a hair away from whole numbers (within the equality tolerance)
  // and criteria of every comparison.
  const char* ops[] = {">", ">=", "<", "<="};
  for (int i = 0; i < 400; ++i) {
    // The remainder repeats each key at least ten times, and the offsets split equal keys: i = 0
    // gives 4e-15 and i = 37 gives exactly 0. Where both 7 and 11 divide i, as at 77, the first
    // offset is taken.
    keys.push_back(i % 37 + (i % 7 == 0 ? 4e-15 : i % 11 == 0 ? -3e-15 : 0));
    sums.push_back(i * 0.1);
    tags.push_back(i % 3);
    // Each fifth criterion is a comparison text, for example ">=5" at i = 5, and the others are
    // plain numbers. Numbers run up to 42 while keys stop near 36, so some criteria match nothing,
    // which for an average differs from a sum of 0.
    criteria.push_back(i % 5 == 0 ? Value::text(ops[i % 4] + std::to_string(i % 41)) : Value::number(i % 43));
  }
  // The 400 criteria fill 20 x 20 exactly, so the loop count and this shape have to change
  // together.
  const Lit crit(Value::from_array(*Array::from_rows(20, 20, std::move(criteria))));
  std::vector<Case> cases;
  for (std::string_view name : {"SUMIFS", "AVERAGEIFS", "MAXIFS", "MINIFS"}) {
    cases.push_back({name, {column(sums), column(keys), crit}});
    // A row of three tag criteria against 20 x 20 does not fit: it repeats down the rows, but from
    // the fourth column on there is no tag criterion and the answers are #N/A.
    cases.push_back({name, {column(sums), column(keys), crit, column(tags), arr({{0, 1, 2}})}});
  }
  cases.push_back({"COUNTIFS", {column(keys), crit, column(tags), 1}});
  expect_whole_equals_elementwise(cases);
}

}  // namespace
}  // namespace tavix
