// Argument accessors, collections, results and decimal rounding.
#include "common/text/tests/expect_results.h"
#include "sheet/functions/detail/args.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "sheet/functions/tests/test_values.h"

namespace tavix {
namespace {

using testvalues::arr;
using testvalues::boolean;
using testvalues::err;
using testvalues::lit;
using testvalues::num;
using testvalues::ref;
using testvalues::txt;

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal to everything, itself included, so a result expected to stay NaN is checked
// with std::isnan, not with EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Turns a result into one string, so a success and a failure go through the same EXPECT_EQ: a
// failure becomes its error literal, a bool becomes 1 or 0. Text gets quotes, which keeps the text
// #NUM! apart from the error #NUM!.
template <class T>
std::string show(const FnResult<T>& r) {
  // The failure is handled first because dereferencing a result that holds an error is undefined.
  if (!r) return std::string(error_literal(r.error()));
  // This must be decided at compile time: std::to_string has no overload for std::string, so a
  // plain if would not compile for text results.
  if constexpr (std::is_same_v<T, std::string>) return "\"" + *r + "\"";
  else return std::to_string(*r);
}

// ---- Single arguments ----------------------------------------------------------

// Each case's value, the only argument, read by `read` as the case's
// `want`; a read past the arguments (at `absent`) is #VALUE!.
template <class Case, std::size_t N, class Read>
void expect_reads(const Case (&cases)[N], Read read, size_t absent = 0) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.display_text());
    std::vector<FunctionArg> args{lit(c.v)};
    EXPECT_EQ(show(read(args, 0)), show(c.want));
  }
  // An empty argument list makes any index absent. A caller can pass a larger `absent` to probe
  // further past the end than position 0.
  EXPECT_EQ(show(read(std::span<const FunctionArg>{}, absent)), "#VALUE!");
}

TEST(ArgNumber, ConvertsEachKind) {
  // The want is a full FnResult, so one table can mix plain numbers with std::unexpected errors
  // through implicit conversion.
  struct Case {
    Value v;
    FnResult<double> want;
  };
  const Case cases[] = {
      {num(2.5), 2.5},
      {Value(), 0.0},                            // blank cell: 0
      {boolean(true), 1.0},
      {boolean(false), 0.0},
      {txt(" 12 "), 12.0},
      {txt("1e3"), 1000.0},
      {txt("50%"), 0.5},
      {txt("$1,234.50"), 1234.5},
      {txt("(12)"), -12.0},
      {txt("-$5"), -5.0},
      {txt("1 1/2"), 1.5},
      {txt("1/15/2024"), 45306.0},               // dates read as serials
      {txt("TRUE"), std::unexpected(CellError::Value)},
      {txt("abc"), std::unexpected(CellError::Value)},
      {txt(""), std::unexpected(CellError::Value)},
      {err(CellError::Ref), std::unexpected(CellError::Ref)},
      {arr(1, 2, {num(5), num(6)}), 5.0},        // first element
      {Value::from_array(Array{}), 0.0},         // no elements
      {arr(1, 2, {txt("7"), num(6)}), 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.display_text());
    std::vector<FunctionArg> args{lit(c.v)};
    // Both calls share one want: whether a value was written in the formula or came from a cell
    // matters to the collectors further down, not to these single-argument readers.
    EXPECT_EQ(show(arg_number(args, 0)), show(c.want));
    // A reference flag changes nothing for a single argument.
    std::vector<FunctionArg> refs{ref(c.v)};
    EXPECT_EQ(show(arg_number(refs, 0)), show(c.want));
  }
}

TEST(ArgNumber, AbsentAndDefaults) {
  // Two arguments: a number and a referenced blank cell. Index 1 is therefore present but empty,
  // and index 2 is the first absent one.
  std::vector<FunctionArg> args{lit(num(3)), ref(Value())};
  EXPECT_EQ(show(arg_number(args, 2)), "#VALUE!");
  EXPECT_EQ(show(arg_number_or(args, 2, 7.5)), show(FnResult<double>(7.5)));
  // Present but blank is not absent: 0, never the default.
  EXPECT_EQ(show(arg_number_or(args, 1, 7.5)), show(FnResult<double>(0.0)));
  // The defaults here and on the next check differ from what a blank reads as (9 against 0, true
  // against false), so a default returned by mistake would show.
  EXPECT_EQ(show(arg_integer_or(args, 1, 9)), show(FnResult<int64_t>(0)));
  EXPECT_EQ(show(arg_bool_or(args, 1, true)), show(FnResult<bool>(false)));
  // The default is not checked.
  EXPECT_EQ(show(arg_number_or(args, 5, kInf)), show(FnResult<double>(kInf)));
  // The smallest int64_t lies far outside the ±2^53 that arg_integer accepts, so getting it back
  // proves the default skips the range check.
  EXPECT_EQ(show(arg_integer_or(args, 5, std::numeric_limits<int64_t>::min())),
            show(FnResult<int64_t>(std::numeric_limits<int64_t>::min())));
  EXPECT_EQ(show(arg_bool_or(args, 5, true)), show(FnResult<bool>(true)));
  // A present argument is read as the required form.
  std::vector<FunctionArg> bad{lit(txt("x"))};
  EXPECT_EQ(show(arg_number_or(bad, 0, 1)), "#VALUE!");
  EXPECT_EQ(show(arg_bool_or(bad, 0, true)), "#VALUE!");
}

// Truncation goes toward zero, so -2.9 gives -2 and not -3. Infinity and NaN must be refused
// before the conversion, since casting them to int64_t is undefined.
TEST(ArgInteger, TruncatesWithin2Pow53) {
  // 2^53 is the end of the range in which a double holds every integer exactly. The limit is
  // inclusive on both sides; the next double above it, 9007199254740994, is already #NUM!.
  const double two53 = 9007199254740992.0;
  struct Case {
    Value v;
    FnResult<int64_t> want;
  };
  const Case cases[] = {
      {num(2.9), 2},
      {num(-2.9), -2},
      {num(-0.5), 0},
      {num(two53), int64_t(9007199254740992)},
      {num(-two53), int64_t(-9007199254740992)},
      {num(std::nextafter(two53, kInf)), std::unexpected(CellError::Num)},
      {num(1e16), std::unexpected(CellError::Num)},
      {num(-1e16), std::unexpected(CellError::Num)},
      {num(kInf), std::unexpected(CellError::Num)},
      {num(kNaN), std::unexpected(CellError::Num)},
      {txt("1E16"), std::unexpected(CellError::Num)},
      {txt("x"), std::unexpected(CellError::Value)},
      {err(CellError::Div0), std::unexpected(CellError::Div0)},
      {boolean(true), 1},
  };
  expect_reads(cases, [](std::span<const FunctionArg> args, size_t i) { return arg_integer(args, i); });
}

// Numbers become text with at most 15 significant digits, so 1/3 ends after fifteen 3s. A blank
// and an array without elements both read as empty text, while an absent argument is still an
// error.
TEST(ArgText, ConvertsEachKind) {
  struct Case {
    Value v;
    FnResult<std::string> want;
  };
  const Case cases[] = {
      {txt("abc"), std::string("abc")},
      {Value(), std::string("")},
      {num(1.5), std::string("1.5")},
      {num(1e15), std::string("1E+15")},
      {num(1.0 / 3.0), std::string("0.333333333333333")},
      {boolean(true), std::string("TRUE")},
      {err(CellError::NA), std::unexpected(CellError::NA)},
      {arr(1, 2, {txt("first"), num(2)}), std::string("first")},
      {Value::from_array(Array{}), std::string("")},
  };
  expect_reads(cases, [](std::span<const FunctionArg> args, size_t i) { return arg_text(args, i); });
}

// Text must be exactly TRUE or FALSE in any case, so "1" and a padded " TRUE" fail although
// arg_number accepts padded numbers. A number is tested against zero without truncating first:
// -0.1 would otherwise become 0 and read as false.
TEST(ArgBool, ConvertsEachKind) {
  struct Case {
    Value v;
    FnResult<bool> want;
  };
  const Case cases[] = {
      {boolean(true), true},
      {Value(), false},
      {num(0), false},
      {num(-0.1), true},
      {txt("true"), true},
      {txt("FaLsE"), false},
      {txt(" TRUE"), std::unexpected(CellError::Value)},  // no trimming
      {txt("1"), std::unexpected(CellError::Value)},
      {err(CellError::Num), std::unexpected(CellError::Num)},
      {arr(1, 2, {num(0), num(1)}), false},
      {Value::from_array(Array{}), false},
  };
  // Index 3 checks that a position well past the end fails like the first one.
  expect_reads(cases, [](std::span<const FunctionArg> args, size_t i) { return arg_bool(args, i); }, 3);
}

// ---- Collections ------------------------------------------------------------------

std::string show_numbers(const FnResult<std::vector<double>>& r) {
  if (!r) return std::string(error_literal(r.error()));
  std::string s = "[";
  // The separator is added only once something follows the bracket. An empty list thus shows as
  // [], which stays distinct from an error literal.
  for (double x : *r) s += (s.size() > 1 ? "," : "") + std::to_string(x);
  return s + "]";
}

// Expected lists pass through show_numbers too, so both sides of a comparison have the same number
// format.
std::string numbers(std::initializer_list<double> xs) {
  return show_numbers(std::vector<double>(xs));
}

// Arguments and the numbers (or the error) a collector should take from
// them.
struct CollectCase {
  const char* what;
  // The wrapper matters here: `lit` marks a value written in the formula, `ref` one that came from
  // a cell, and the collectors convert or skip by that mark.
  std::vector<FunctionArg> args;
  // A string rather than a vector, so that a case can expect either numbers({...}) or an error
  // literal.
  std::string want;
};

template <class Collect>
void expect_collected(std::span<const CollectCase> cases, Collect collect) {
  for (const CollectCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(show_numbers(collect(c.args)), c.want);
  }
}

// Text and booleans are converted only when written directly as arguments; from a cell or inside
// an array they are skipped. Errors are never skipped, and the first in reading order wins: {1,
// #REF!} before #N/A gives #REF!, even though it sits inside an array.
TEST(CollectNumbers, SumManner) {
  const CollectCase cases[] = {
      {"SUM(\"3\", TRUE, 2)", {lit(txt("3")), lit(boolean(true)), lit(num(2))}, numbers({3, 1, 2})},
      {"cells holding \"3\" and TRUE", {ref(txt("3")), ref(boolean(true))}, numbers({})},
      {"SUM({1, \"3\", TRUE})", {lit(arr(1, 3, {num(1), txt("3"), boolean(true)}))}, numbers({1})},
      {"SUM(1, #N/A, #DIV/0!)", {lit(num(1)), lit(err(CellError::NA)), lit(err(CellError::Div0))}, "#N/A"},
      {"SUM({1, #REF!}, #N/A)", {lit(arr(1, 2, {num(1), err(CellError::Ref)})), lit(err(CellError::NA))}, "#REF!"},
      {"referenced error", {ref(num(1)), ref(err(CellError::Div0))}, "#DIV/0!"},
      {"SUM(\"x\")", {lit(txt("x"))}, "#VALUE!"},
      {"referenced \"x\" skipped", {ref(txt("x")), lit(num(4))}, numbers({4})},
      {"blanks skipped", {lit(Value()), ref(Value()), lit(num(5))}, numbers({5})},
      {"array rows in order, blanks and nested skipped",
       {lit(arr(2, 2, {num(1), Value(), arr(1, 1, {num(9)}), num(4)}))}, numbers({1, 4})},
      {"no arguments", {}, numbers({})},
  };
  expect_collected(cases, [](std::span<const FunctionArg> args) { return collect_numbers(args); });
}

// Here text in cells and arrays counts as 0 and booleans as 1 or 0, so 2, "x", TRUE collects 2, 0,
// 1. Text written directly must still read as a number, hence #VALUE! for "x". Blanks are left out
// rather than counted as 0, which would change an average's divisor.
TEST(CollectNumbers, AverageAManner) {
  const CollectCase cases[] = {
      {"cells 2, \"x\", TRUE", {ref(num(2)), ref(txt("x")), ref(boolean(true))}, numbers({2, 0, 1})},
      {"AVERAGEA(2, \"x\")", {lit(num(2)), lit(txt("x"))}, "#VALUE!"},
      {"written \"4\"", {lit(txt("4"))}, numbers({4})},
      {"blank skipped", {ref(Value()), lit(num(1))}, numbers({1})},
      {"error ends", {lit(num(1)), ref(err(CellError::Num)), lit(err(CellError::NA))}, "#NUM!"},
      {"array: text 0, booleans, blank and nested skipped",
       {ref(arr(1, 5, {num(3), txt("a"), boolean(false), Value(), arr(1, 1, {num(8)})}))},
       numbers({3, 0, 0})},
      {"array error", {lit(arr(1, 2, {boolean(true), err(CellError::Null)}))}, "#NULL!"},
  };
  expect_collected(cases, [](std::span<const FunctionArg> args) { return collect_numbers_a(args); });
}

// A bare value carries no reference mark and is treated like a written argument: "2" alone is
// converted, whereas "9" and TRUE inside an array are skipped.
TEST(CollectNumbers, NumbersOfValue) {
  EXPECT_EQ(show_numbers(numbers_of_value(num(3))), numbers({3}));
  EXPECT_EQ(show_numbers(numbers_of_value(Value())), numbers({}));
  EXPECT_EQ(show_numbers(numbers_of_value(txt("2"))), numbers({2}));
  EXPECT_EQ(show_numbers(numbers_of_value(txt("two"))), "#VALUE!");
  EXPECT_EQ(show_numbers(numbers_of_value(boolean(true))), numbers({1}));
  EXPECT_EQ(show_numbers(numbers_of_value(err(CellError::Spill))), "#SPILL!");
  EXPECT_EQ(show_numbers(numbers_of_value(arr(2, 2, {num(1), txt("9"), boolean(true), num(2)}))),
            numbers({1, 2}));
  EXPECT_EQ(show_numbers(numbers_of_value(arr(1, 3, {num(1), err(CellError::Ref), err(CellError::NA)}))),
            "#REF!");
}

TEST(CollectNumbers, FlattenAndArrays) {
  Value inner = arr(1, 2, {txt("a"), num(2)});
  std::vector<FunctionArg> args{ref(num(1)), lit(inner), ref(Value())};
  // Flattening neither converts nor filters: the array is spread in place between its neighbours,
  // text stays text, and the blank keeps its slot, unlike in the number collectors. That makes 1 +
  // 2 + 1 = 4 values.
  std::vector<Value> flat = flatten_args(args);
  ASSERT_EQ(flat.size(), 4u);
  EXPECT_TRUE(value_equal(flat[0], num(1)));
  EXPECT_TRUE(value_equal(flat[1], txt("a")));
  EXPECT_TRUE(value_equal(flat[2], num(2)));
  EXPECT_TRUE(flat[3].is_empty());

  // An array comes back itself, shared; anything else in a new 1 x 1 array.
  Value same = value_as_array(inner);
  // Comparing addresses, not contents, proves that no copy of the elements was made.
  EXPECT_EQ(&same.as_array(), &inner.as_array());
  Value single = value_as_array(num(4));
  ASSERT_TRUE(single.is_array());
  EXPECT_EQ(single.as_array().rows, 1u);
  EXPECT_EQ(single.as_array().cols, 1u);
  EXPECT_TRUE(value_equal(single.as_array().data[0], num(4)));
}

// ---- Results ------------------------------------------------------------------------

TEST(ArrayResult, SizesAndFailures) {
  Outcome ok = array_result(2, 1, {num(1), num(2)});
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->as_array().rows, 2u);
  EXPECT_EQ(array_result(2, 2, {num(1)}).error(), CellError::Calc);
  // Zero rows need zero cells, so the count matches, yet the result is still #CALC!: an array must
  // have at least one row and one column.
  EXPECT_EQ(array_result(0, 3, {}).error(), CellError::Calc);
  EXPECT_EQ(array_result(3, 0, {}).error(), CellError::Calc);
  // Over the cell limit: #NUM! before the count is even looked at.
  EXPECT_EQ(array_result(10'000'001, 1, {}).error(), CellError::Num);
  // Neither dimension is large alone; their product, 10,005,000, is what passes the limit.
  EXPECT_EQ(array_result(5000, 2001, {}).error(), CellError::Num);
  // The true product is 2^66, which wraps to 0 in a 64-bit size_t. A check on the wrapped product
  // would let this size through to the #CALC! path.
  EXPECT_EQ(array_result(size_t(1) << 33, size_t(1) << 33, {}).error(), CellError::Num);
  // Exactly at the limit the count decides.
  EXPECT_EQ(array_result(10'000'000, 1, {num(1)}).error(), CellError::Calc);
}

TEST(FinishResult, FixesWhatACellMayHold) {
  struct Case {
    const char* what;
    Value in;
    Value want;
  };
  const Case cases[] = {
      {"-0", num(-0.0), num(0.0)},
      {"+inf", num(kInf), err(CellError::Num)},
      {"-inf", num(-kInf), err(CellError::Num)},
      {"NaN", num(kNaN), err(CellError::Num)},
      {"subnormal stays", num(4.9e-324), num(4.9e-324)},
      {"error", err(CellError::Div0), err(CellError::Div0)},
      {"bool", boolean(false), boolean(false)},
      {"empty", Value(), Value()},
      {"32,767 characters", txt(std::string(32767, 'a')), txt(std::string(32767, 'a'))},
      {"32,768 characters", txt(std::string(32768, 'a')), err(CellError::Value)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value got = finish_result(c.in);
    // The kind is asserted first, so a case with the wrong kind stops before its contents are
    // compared.
    ASSERT_EQ(got.kind(), c.want.kind());
    EXPECT_TRUE(value_equal(got, c.want));
    if (got.is_number()) {
      // -0.0 == 0.0 is true in floating point, so the sign bit has to be tested separately.
      // Negative numbers other than zero may keep theirs.
      EXPECT_FALSE(std::signbit(got.as_number()) && got.as_number() == 0);
    }
  }
}

TEST(FinishResult, CountsCharactersNotBytes) {
  // 20,000 two-byte characters: 40,000 bytes, still a text.
  std::string two_byte;
  for (int i = 0; i < 20000; ++i) two_byte += "\xC3\xA9";
  EXPECT_TRUE(finish_result(txt(two_byte)).is_text());
  // 32,767 four-byte characters pass; one more does not.
  std::string four_byte;
  // Each of these is one character to the limit, though it would take two UTF-16 units; counting
  // units would give 65,534 and refuse the text.
  for (int i = 0; i < 32767; ++i) four_byte += "\xF0\x9F\x98\x80";
  EXPECT_TRUE(finish_result(txt(four_byte)).is_text());
  four_byte += "\xF0\x9F\x98\x80";
  EXPECT_TRUE(finish_result(txt(four_byte)).is_error());
}

// An array passes through with its elements untouched, so code that builds one has to finish each
// element itself, as the regression functions do through their cell helper.
TEST(FinishResult, ArraysAreNotInspected) {
  Value a = arr(1, 2, {num(kInf), num(-0.0)});
  Value got = finish_result(a);
  ASSERT_TRUE(got.is_array());
  EXPECT_TRUE(std::isinf(got.as_array().data[0].as_number()));
}

TEST(FinishResult, EveryOutcomeForm) {
  EXPECT_TRUE(value_equal(finish_result(Outcome(std::unexpected(CellError::NA))), err(CellError::NA)));
  EXPECT_TRUE(value_equal(finish_result(std::unexpected(CellError::Num)), err(CellError::Num)));
  EXPECT_TRUE(value_equal(finish_result(Outcome(num(-0.0))), num(0)));
  EXPECT_TRUE(value_equal(finish_result(FnResult<double>(kNaN)), err(CellError::Num)));
  EXPECT_TRUE(value_equal(finish_result(FnResult<double>(std::unexpected(CellError::Ref))),
                          err(CellError::Ref)));
  EXPECT_TRUE(value_equal(finish_result(FnResult<int64_t>(7)), num(7)));
  EXPECT_TRUE(value_equal(finish_result(FnResult<bool>(true)), boolean(true)));
  EXPECT_TRUE(value_equal(finish_result(FnResult<std::string>("hi")), txt("hi")));
  // The length limit also holds when the text arrives as a plain string result and not as a Value.
  EXPECT_TRUE(finish_result(FnResult<std::string>(std::string(32768, 'x'))).is_error());
  EXPECT_TRUE(value_equal(finish_result(CellFailure{CellError::Calc}), err(CellError::Calc)));
  EXPECT_TRUE(value_equal(finish_result(-0.0), num(0)));
  // Confirms that the literal really carries a negative sign; without that, the next check would
  // prove nothing.
  EXPECT_TRUE(std::signbit(-0.0));
  EXPECT_FALSE(std::signbit(finish_result(-0.0).as_number()));
}

// TAVIX_TRY returns the failure from functions of either result type.
FnResult<double> twice(std::span<const FunctionArg> args) {
  TAVIX_TRY(x, arg_number(args, 0));
  return 2 * x;
}
// The number is read before the label, so when both arguments are bad the first one's error is
// returned. With 4 and "n=", twice gives 8 and the text is n=8.
Value twice_value(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(x, twice(args));
  TAVIX_TRY(label, arg_text(args, 1));
  return finish_result(Value::text(label + std::to_string(int(x))));
}

TEST(FinishResult, TryMacroInBothForms) {
  NullEvalContext ctx;
  std::vector<FunctionArg> ok{lit(num(4)), lit(txt("n="))};
  EXPECT_TRUE(value_equal(twice_value(ok, ctx), txt("n=8")));
  std::vector<FunctionArg> first_bad{lit(err(CellError::NA)), lit(err(CellError::Ref))};
  EXPECT_TRUE(value_equal(twice_value(first_bad, ctx), err(CellError::NA)));
  // The label is absent here, so arg_text fails with #VALUE! after the number has been read.
  std::vector<FunctionArg> second_bad{lit(num(1))};
  EXPECT_TRUE(value_equal(twice_value(second_bad, ctx), err(CellError::Value)));
  EXPECT_EQ(twice(first_bad).error(), CellError::NA);
}

// ---- Rounding ---------------------------------------------------------------------------

TEST(RoundDecimal, HalvesAwayFromZeroOnFifteenDigits) {
  const auto f = [&](const auto& d, const auto& x) { return round_decimal(d, x); };
  // Digits come first, then the number, then the result. Rounding works on the 15-digit decimal
  // form, where the stored 2.67499999999999982 reads as 2.67500000000000 and so rounds up to 2.68.
  // Positions left of the leading digit still round: 5000 at -4 becomes 10000, 1234 becomes 0.
  expect_calls<int64_t, double, double>(f, {
      {2, 2.675, 2.68},  // stored just below the half
      {2, 1.005, 1.01},
      {0, -2.5, -3},
      {0, 2.5, 3},
      {0, 0.6, 1},
      {0, 0.4, 0},
      {0, 0.5, 1},
      {-2, 1234, 1200},
      {-2, 1250, 1300},
      {-4, 1234, 0},
      {-3, 5000, 5000},
      {-4, 5000, 10000},
      {0, 999.6, 1000},
      {1, 99.96, 100},
      {1, 0.1 * 3, 0.3},
      {2, -0.125, -0.13},
      {15, 0.1 + 0.2, 0.3},   // keep >= 15: 15 significant digits
      {20, 1.0 / 3.0, 0.333333333333333},
      {299, 5e-300, 1e-299},
      {300, 5e-300, 5e-300},
      {-500, 1e300, 0},       // d acts as -400
      {500, 1.5, 1.5},        // d acts as 400
      {-308, 9e307, 1e308},
      {-308, 4e307, 0},
      {3, 1e-3, 1e-3},
      {2, 1e-3, 0},
      {2, 4.9e-324, 0},
  });
  EXPECT_EQ(round_decimal(3, 0.0), 0.0);
  // Zero comes back with its sign intact; removing a negative zero is left to finish_result.
  EXPECT_TRUE(std::signbit(round_decimal(3, -0.0)));  // x itself
  EXPECT_TRUE(std::isinf(round_decimal(3, kInf)));
  EXPECT_TRUE(std::isnan(round_decimal(3, kNaN)));
  // Rounding the largest number up to the next power of ten overflows.
  EXPECT_TRUE(std::isinf(round_decimal(-308, 1.7e308)));
}

TEST(RoundSignificant, CorrectlyRoundedTiesToEven) {
  const auto f = [&](const auto& n, const auto& x) { return round_significant(n, x); };
  // Unlike round_decimal, which takes 2.5 to 3, an exact tie here goes to the even digit: 2.5
  // gives 2 and 3.5 gives 4. The tie cases use values that binary stores exactly, so they are true
  // halves. Digit counts are held to 1 through 31.
  expect_calls<int64_t, double, double>(f, {
      {3, 1234.5, 1230},
      {1, 0.0456, 0.05},
      {0, 0.0456, 0.05},   // n = 0 acts as 1
      {-5, 0.0456, 0.05},
      {1, 2.5, 2},         // an exact tie goes to the even digit
      {1, 3.5, 4},
      {1, 0.25, 0.2},
      {2, 0.125, 0.12},
      {15, 0.1 + 0.2, 0.3},
      {15, 1.0000000000000049, 1.0},
      {17, 0.1 + 0.2, 0.30000000000000004},
      {40, 0.1, 0.1},      // n = 40 acts as 31
      {1, -7.6, -8},
      {1, 9.7e307, 1e308},
  });
  // The table's 0.1 would look the same at many digit counts, so a second repeating value compares
  // the capped count with 31 directly.
  EXPECT_EQ(round_significant(40, 1.0 / 3.0), round_significant(31, 1.0 / 3.0));
  EXPECT_TRUE(std::isinf(round_significant(1, 1.7e308)));  // 2e308 overflows
  EXPECT_TRUE(std::signbit(round_significant(3, -0.0)));
  EXPECT_TRUE(std::isnan(round_significant(3, kNaN)));
}

TEST(RoundDecimal, IgnoresTheCLocale) {
  // The program runs with an Italian interface; a decimal comma in the C
  // locale must not change a rounding.
  const char* saved = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string behind the returned
  // pointer.
  std::string keep = saved ? saved : "C";
  const char* found = nullptr;
  // Locale names vary between systems, so the first one installed is used. A failed setlocale
  // returns null and leaves the locale unchanged, so the skip below has nothing to restore.
  for (const char* name : {"it_IT.UTF-8", "it_IT.utf8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if ((found = std::setlocale(LC_ALL, name)) != nullptr) break;
  }
  if (found == nullptr) GTEST_SKIP() << "no decimal-comma locale installed";
  EXPECT_EQ(round_decimal(2, 2.675), 2.68);
  EXPECT_EQ(round_significant(3, 1234.5), 1230);
  // Covers both directions, parsing "1.5" and printing 0.25, since C library routines such as
  // strtod and printf follow the locale's decimal sign.
  std::vector<FunctionArg> args{lit(txt("1.5")), lit(num(0.25))};
  EXPECT_EQ(*arg_number(args, 0), 1.5);
  EXPECT_EQ(*arg_text(args, 1), "0.25");
  // The locale belongs to the whole process, so leaving it changed would affect later tests. The
  // checks above are EXPECT, not ASSERT, so that a failed comparison still reaches this line.
  std::setlocale(LC_ALL, keep.c_str());
}

}  // namespace
}  // namespace tavix
