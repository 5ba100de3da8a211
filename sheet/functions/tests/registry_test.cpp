// Registry, lookup and dispatch, on catalogues of test
// functions so that each behaviour is seen apart from any real module. The
// checks against the process-wide registry sit at the end.
#include "sheet/functions/registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/tests/math_test_support.h"
#include "sheet/functions/tests/test_values.h"

namespace tavix {
namespace {

// ---- Test functions ------------------------------------------------------------

Value fn_sum(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(numbers, collect_numbers(args));
  double s = 0;
  for (double x : numbers) s += x;
  return finish_result(s);
}

Value fn_sqrt(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  if (x < 0) return finish_result(CellFailure{CellError::Num});
  return finish_result(std::sqrt(x));
}

Value fn_power(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  TAVIX_TRY(y, arg_number(args, 1));
  return finish_result(std::pow(x, y));
}

// Every call appends what it saw: the argument values and reference flags.
struct Seen {
  std::vector<Value> values;
  std::vector<bool> refs;
};
std::vector<Seen> g_calls;

Value fn_record(std::span<const FunctionArg> args, EvalContext&) {
  Seen s;
  for (const FunctionArg& a : args) {
    s.values.push_back(a.value);
    s.refs.push_back(a.from_reference);
  }
  g_calls.push_back(std::move(s));
  return Value::number(double(g_calls.size()));
}

// The sum of its two arguments, its first error, or #DIV/0! when the first is
// 0, so a lifted failure can be told apart from its neighbours.
Value fn_add(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(a, arg_number(args, 0));
  TAVIX_TRY(b, arg_number(args, 1));
  if (a == 0) return finish_result(CellFailure{CellError::Div0});
  return finish_result(a + b);
}

// Returns a 1 x 2 array {x, x * 10}.
Value fn_pair(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(x, arg_number(args, 0));
  std::vector<Value> v{Value::number(x), Value::number(x * 10)};
  return finish_result(array_result(1, 2, std::move(v)));
}

Value fn_now(std::span<const FunctionArg>, EvalContext& ctx) { return finish_result(ctx.now()); }
Value fn_rand(std::span<const FunctionArg>, EvalContext& ctx) {
  return finish_result(ctx.random());
}

constexpr uint8_t kMarksSumIf[] = {0, 1, 0};

std::vector<FunctionSpec> test_catalogue() {
  return {
      {"SUM", kMarksWhole, "SUM(number1, [number2], ...)", "Adds its arguments.", 1,
       kUnboundedArgs, fn_sum, FunctionCategory::MathTrig, false},
      {"SQRT", kMarksScalar, "SQRT(number)", "Gives the square root.", 1, 1, fn_sqrt,
       FunctionCategory::MathTrig, false},
      {"POWER", kMarksScalar, "POWER(number, power)", "Raises to a power.", 2, 2, fn_power,
       FunctionCategory::MathTrig, false},
      {"CEILING.MATH", kMarksScalar, "CEILING.MATH(number)", "Rounds up.", 1, 3, fn_sqrt,
       FunctionCategory::MathTrig, false},
      {"ADD", kMarksScalar, "ADD(a, b)", "Adds two numbers.", 2, 2, fn_add,
       FunctionCategory::MathTrig, false},
      {"RECORD", kMarksScalar, "RECORD(...)", "Records its calls.", 0, kUnboundedArgs,
       fn_record, FunctionCategory::Information, false},
      {"RECORDSUMIF", kMarksSumIf, "RECORDSUMIF(range, criteria, [sum_range])",
       "Records its calls.", 2, 3, fn_record, FunctionCategory::MathTrig, false},
      {"RECORDWHOLE", {}, "RECORDWHOLE(...)", "Records its calls.", 0, 5, fn_record,
       FunctionCategory::MathTrig, false},
      {"PAIR", kMarksScalar, "PAIR(x)", "Gives {x, 10x}.", 1, 1, fn_pair,
       FunctionCategory::MathTrig, false},
      {"NOW", {}, "NOW()", "Gives the current date and time.", 0, 0, fn_now,
       FunctionCategory::DateTime, true},
      {"RAND", {}, "RAND()", "Gives a random number.", 0, 0, fn_rand,
       FunctionCategory::MathTrig, true},
  };
}

const FunctionRegistry& test_registry() {
  static const FunctionRegistry r(test_catalogue());
  return r;
}

using testvalues::arr;
using testvalues::err;
using testvalues::lit;
using testvalues::num;
using testvalues::ref;

Value call(std::string_view name, std::vector<FunctionArg> args) {
  const FunctionSpec* spec = test_registry().lookup(name);
  if (spec == nullptr) return err(CellError::Name);
  NullEvalContext ctx;
  return dispatch_function_call(*spec, args, ctx);
}

// Kinds and payloads exactly, arrays element by element.
using mathtest::expect_same;

// ---- Lookup ---------------------------------------------------------------------

TEST(FunctionLookup, NormalisesCaseWhiteSpaceAndPrefixes) {
  struct Case {
    std::string name;
    const char* want;  // nullptr: not found
  };
  const Case cases[] = {
      {"SUM", "SUM"},
      {"sum", "SUM"},
      {"SuM", "SUM"},
      {"  sum\t\n", "SUM"},
      {"\u00A0\u3000sum\u2029\u202F", "SUM"},  // Unicode white space, not only ASCII
      {"_xlfn.sum", "SUM"},
      {"_XLWS.SUM", "SUM"},
      {" _xlws._xlfn.sum ", "SUM"},
      {"_xlfn._xlws.sum", "SUM"},
      {"_XLFN._XLFN._xlfn.SUM", "SUM"},  // stripped as often as it occurs
      {" _xlfn. sum", nullptr},           // white space only around the whole text
      {"_xlfnsum", nullptr},              // the prefix without its dot stays
      {"_XLFN", nullptr},
      {"_XLFN.", nullptr},                // the prefix alone leaves an empty name
      {"_xlfn._xlws.", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"ceiling.math", "CEILING.MATH"},
      {"_xlfn.CEILING.math", "CEILING.MATH"},
      {"ceiling_math", nullptr},
      {"SUM.", nullptr},
      {"S UM", nullptr},
      {"sum\u200B", nullptr},             // U+200B is not white space
      {"\xC5\xBFum", nullptr},            // U+017F (long s) upper-cases to S in Unicode, not ASCII
      {"SUM_xlfn.", nullptr},
      {std::string(100000, 'S'), nullptr},
      {std::string("SU\0M", 4), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name '" + c.name + "'");
    const FunctionSpec* spec = test_registry().lookup(c.name);
    if (c.want == nullptr) {
      EXPECT_EQ(spec, nullptr) << spec->name;
    } else {
      ASSERT_NE(spec, nullptr);
      EXPECT_EQ(spec->name, c.want);
    }
  }
}

// Copies of the first test entry, one under each name.
std::vector<FunctionSpec> entries_named(const std::vector<std::string>& names) {
  std::vector<FunctionSpec> entries;
  for (const std::string& n : names) {
    FunctionSpec s = test_catalogue()[0];
    s.name = n;
    entries.push_back(s);
  }
  return entries;
}

TEST(FunctionLookup, UpperCasesExactlyTheAsciiLettersAtEveryPosition) {
  // One name per byte value b, holding b upper-cased at the start, inside the
  // first eight bytes and in the second eight: lookup must change a-z and
  // nothing else, whatever the byte's place in a word.
  auto upper = [](unsigned char b) {
    return char((b >= 'a' && b <= 'z') ? b - 32 : b);
  };
  auto name_of = [](char c) { return std::string("Q") + c + "Z.ABCDEF" + c + "GH" + c + "X"; };
  std::vector<std::string> names;
  for (int b = 0; b < 256; ++b) {
    if (b >= 'a' && b <= 'z') continue;  // the same name as its capital
    names.push_back(name_of(char(b)));
  }
  FunctionRegistry r(entries_named(names));
  for (int b = 0; b < 256; ++b) {
    std::string probe = "q" + std::string(1, char(b)) + "z.abcdef" + char(b) + "gh" + char(b) + "x";
    const FunctionSpec* found = r.lookup(probe);
    ASSERT_NE(found, nullptr) << "byte " << b;
    EXPECT_EQ(found->name, name_of(upper(static_cast<unsigned char>(b)))) << "byte " << b;
  }
}

// Lookup probes the name trimmed, in ASCII upper case, its prefixes gone.
TEST(FunctionLookup, LookupProbesTheTrimmedNameWithoutPrefixes) {
  const FunctionRegistry& r = FunctionRegistry::global();
  struct Case {
    const char* name;
    const char* found;  // null: none
  };
  const Case cases[] = {
      {" _xlws._xlfn.sum ", "SUM"},
      {"_xlfn.f.dist.rt", "F.DIST.RT"},
      {"_XLFN.", nullptr},
      {"sqrt\xC3\xA9", nullptr},  // only ASCII letters change case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FunctionSpec* spec = r.lookup(c.name);
    if (c.found == nullptr) {
      EXPECT_EQ(spec, nullptr);
    } else {
      ASSERT_NE(spec, nullptr);
      EXPECT_EQ(spec->name, c.found);
    }
  }
}

TEST(FunctionLookup, DuplicateNameKeepsFirstEntry) {
  std::vector<FunctionSpec> entries = test_catalogue();
  FunctionSpec later = entries[1];  // SQRT again, with another signature
  later.signature = "SQRT(second)";
  entries.push_back(later);
  FunctionRegistry r(std::move(entries));
  ASSERT_EQ(r.entries().size(), test_catalogue().size() + 1);
  EXPECT_EQ(r.entries().back().signature, "SQRT(second)");  // stays listed
  const FunctionSpec* found = r.lookup("sqrt");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &r.entries()[1]);
}

TEST(FunctionLookup, CataloguesJoinInOrder) {
  static constexpr CatalogueFn kParts[] = {
      [] { return std::vector<FunctionSpec>{test_catalogue()[2], test_catalogue()[0]}; },
      [] { return std::vector<FunctionSpec>{}; },
      [] { return std::vector<FunctionSpec>{test_catalogue()[1]}; },
  };
  FunctionRegistry r = FunctionRegistry::from_catalogues(kParts);
  ASSERT_EQ(r.entries().size(), 3u);
  EXPECT_EQ(r.entries()[0].name, "POWER");
  EXPECT_EQ(r.entries()[1].name, "SUM");
  EXPECT_EQ(r.entries()[2].name, "SQRT");
  EXPECT_EQ(r.lookup("sqrt"), &r.entries()[2]);
}

TEST(FunctionLookup, EmptyRegistryFindsNothing) {
  FunctionRegistry r({});
  EXPECT_TRUE(r.entries().empty());
  EXPECT_EQ(r.lookup("SUM"), nullptr);
  EXPECT_EQ(r.lookup(""), nullptr);
}

TEST(FunctionLookup, ManyEntriesAllFoundInAnyCase) {
  // Enough names that probe runs collide and wrap in the table.
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) names.push_back("F" + std::to_string(i * 7919));
  FunctionRegistry r(entries_named(names));
  for (size_t i = 0; i < names.size(); ++i) {
    std::string lower = names[i];
    lower[0] = 'f';
    ASSERT_EQ(r.lookup(lower), &r.entries()[i]) << names[i];
  }
  EXPECT_EQ(r.lookup("F1"), nullptr);
}

// ---- Entries ----------------------------------------------------------------------

TEST(FunctionSpec, AcceptsArgCountBoundaries) {
  FunctionSpec unbounded = test_catalogue()[0];  // SUM: 1..unbounded
  EXPECT_FALSE(unbounded.accepts_arg_count(0));
  EXPECT_TRUE(unbounded.accepts_arg_count(1));
  EXPECT_TRUE(unbounded.accepts_arg_count(255));
  EXPECT_FALSE(unbounded.accepts_arg_count(256));
  EXPECT_FALSE(unbounded.accepts_arg_count(kUnboundedArgs));
  FunctionSpec ranged = test_catalogue()[3];  // CEILING.MATH: 1..3
  EXPECT_FALSE(ranged.accepts_arg_count(0));
  EXPECT_TRUE(ranged.accepts_arg_count(3));
  EXPECT_FALSE(ranged.accepts_arg_count(4));
  FunctionSpec wide = ranged;
  wide.min_args = 256;
  wide.max_args = 300;
  EXPECT_FALSE(wide.accepts_arg_count(256));
}

TEST(FunctionSpec, MarksRepeatTheLast) {
  FunctionSpec s = test_catalogue()[6];  // [0, 1, 0]
  EXPECT_EQ(s.scalar_mark(0), 0);
  EXPECT_EQ(s.scalar_mark(1), 1);
  EXPECT_EQ(s.scalar_mark(2), 0);
  EXPECT_EQ(s.scalar_mark(200), 0);
  FunctionSpec none = test_catalogue()[7];
  EXPECT_EQ(none.scalar_mark(0), 0);
  FunctionSpec one = test_catalogue()[1];
  EXPECT_EQ(one.scalar_mark(254), 1);
}

TEST(FunctionSpec, SharedMarkLists) {
  // SUMIFS: 0, 0, 1, 0, 1, ...; COUNTIFS: 0, 1, 0, 1, ...; 256 marks each.
  ASSERT_EQ(kMarksSumIfs.size(), 256u);
  ASSERT_EQ(kMarksCountIfs.size(), 256u);
  const uint8_t sumifs_head[] = {0, 0, 1, 0, 1, 0, 1};
  const uint8_t countifs_head[] = {0, 1, 0, 1, 0, 1, 0};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(kMarksSumIfs[i], sumifs_head[i]) << i;
    EXPECT_EQ(kMarksCountIfs[i], countifs_head[i]) << i;
  }
  EXPECT_EQ(kMarksSumIfs[254], 1);
  EXPECT_EQ(kMarksSumIfs[255], 0);
  EXPECT_EQ(kMarksCountIfs[255], 1);
}

TEST(FunctionSpec, CategoryNames) {
  const char* want[] = {"Financial",   "Logical",  "Text",          "DateTime", "Lookup",
                        "MathTrig",    "Statistical", "Engineering", "Information",
                        "Database",    "Compatibility", "Web",       "Cube",     "AddIn"};
  for (int i = 0; i < kFunctionCategoryCount; ++i)
    EXPECT_EQ(function_category_name(FunctionCategory(i)), want[i]);
  EXPECT_EQ(function_category_name(FunctionCategory(14)), "");
}

// ---- Dispatch: argument counts ------------------------------------------------------

TEST(Dispatch, ArgumentCountOutsideRangeIsValueErrorWithoutCall) {
  struct Case {
    const char* name;
    size_t n;
    bool called;
  };
  const Case cases[] = {
      {"RECORDWHOLE", 0, true}, {"RECORDWHOLE", 5, true},  {"RECORDWHOLE", 6, false},
      {"RECORDSUMIF", 1, false}, {"RECORDSUMIF", 2, true}, {"RECORDSUMIF", 4, false},
      {"RECORD", 255, true},     {"RECORD", 256, false},   {"RECORD", 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.n));
    g_calls.clear();
    Value v = call(c.name, std::vector<FunctionArg>(c.n, lit(num(1))));
    if (c.called) {
      EXPECT_EQ(g_calls.size(), 1u);
      EXPECT_TRUE(v.is_number());
    } else {
      EXPECT_TRUE(g_calls.empty());
      expect_same(v, err(CellError::Value));
    }
  }
}

TEST(Dispatch, SumRefuses256Arguments) {
  expect_same(call("SUM", std::vector<FunctionArg>(255, lit(num(1)))), num(255));
  expect_same(call("SUM", std::vector<FunctionArg>(256, lit(num(1)))), err(CellError::Value));
}

TEST(Dispatch, MissingImplementationIsAnErrorNotACrash) {
  FunctionSpec s = test_catalogue()[1];
  s.implementation = nullptr;
  NullEvalContext ctx;
  std::vector<FunctionArg> args{lit(num(4))};
  expect_same(dispatch_function_call(s, args, ctx), err(CellError::Value));
}

// ---- Dispatch: lifting ----------------------------------------------------------------

TEST(Dispatch, LiftsScalarArgumentsOverArrays) {
  // SQRT({1, 4, 9}) = {1, 2, 3}
  expect_same(call("SQRT", {lit(arr(1, 3, {num(1), num(4), num(9)}))}),
              arr(1, 3, {num(1), num(2), num(3)}));
  // POWER({2; 3}, {2, 3}) = {4, 8; 9, 27}: a column and a row broadcast.
  expect_same(call("POWER", {lit(arr(2, 1, {num(2), num(3)})), lit(arr(1, 2, {num(2), num(3)}))}),
              arr(2, 2, {num(4), num(8), num(9), num(27)}));
  // An array with a scalar: the scalar repeats.
  expect_same(call("POWER", {lit(arr(1, 2, {num(2), num(3)})), lit(num(2))}),
              arr(1, 2, {num(4), num(9)}));
}

TEST(Dispatch, SmallerArrayGivesNaInsideTheLargerShape) {
  // {1, 2, 3} with {10, 20}: three calls, the third with #N/A for the second.
  g_calls.clear();
  Value v = call("RECORD", {lit(arr(1, 3, {num(1), num(2), num(3)})), lit(arr(1, 2, {num(10), num(20)}))});
  expect_same(v, arr(1, 3, {num(1), num(2), num(3)}));
  ASSERT_EQ(g_calls.size(), 3u);
  expect_same(g_calls[0].values[1], num(10));
  expect_same(g_calls[1].values[1], num(20));
  expect_same(g_calls[2].values[0], num(3));
  expect_same(g_calls[2].values[1], err(CellError::NA));
  // The same through a real computation: the third cell is #N/A.
  expect_same(call("ADD", {lit(arr(1, 3, {num(1), num(2), num(3)})), lit(arr(1, 2, {num(10), num(20)}))}),
              arr(1, 3, {num(11), num(22), err(CellError::NA)}));
  // 2 x 2 against 3 x 1: the 3 x 2 shape; the 2 x 2 array has no third row.
  expect_same(call("ADD", {lit(arr(2, 2, {num(1), num(2), num(3), num(4)})),
                           lit(arr(3, 1, {num(10), num(20), num(30)}))}),
              arr(3, 2, {num(11), num(12), num(23), num(24), err(CellError::NA), err(CellError::NA)}));
}

TEST(Dispatch, LiftedFailureFillsOnlyItsOwnCell) {
  expect_same(call("ADD", {lit(arr(1, 4, {num(0), num(1), Value::text_from_str("x"), num(2)})),
                           lit(num(5))}),
              arr(1, 4, {err(CellError::Div0), num(6), err(CellError::Value), num(7)}));
  expect_same(call("SQRT", {lit(arr(3, 1, {num(-1), err(CellError::Ref), num(16)}))}),
              arr(3, 1, {err(CellError::Num), err(CellError::Ref), num(4)}));
}

TEST(Dispatch, OneByOneLiftGivesPlainValue) {
  expect_same(call("SQRT", {lit(arr(1, 1, {num(9)}))}), num(3));
}

TEST(Dispatch, ArrayResultInsideLiftKeepsFirstElement) {
  // Not lifted: the whole array comes back.
  expect_same(call("PAIR", {lit(num(2))}), arr(1, 2, {num(2), num(20)}));
  // Lifted: each call contributes its first element.
  expect_same(call("PAIR", {lit(arr(1, 2, {num(2), num(3)}))}), arr(1, 2, {num(2), num(3)}));
}

TEST(Dispatch, NestedArrayElementGivesItsFirstElement) {
  g_calls.clear();
  Value nested = arr(1, 2, {num(7), num(8)});
  Value empty_nested = Value::from_array(Array{});  // no elements
  call("RECORD", {lit(arr(1, 3, {nested, empty_nested, num(1)}))});
  ASSERT_EQ(g_calls.size(), 3u);
  expect_same(g_calls[0].values[0], num(7));
  expect_same(g_calls[1].values[0], Value());
  expect_same(g_calls[2].values[0], num(1));
}

TEST(Dispatch, WholeArgumentsAreNotLifted) {
  // SUM's mark is 0: the array arrives whole, one call.
  expect_same(call("SUM", {lit(arr(1, 3, {num(1), num(2), num(3)}))}), num(6));
  // No marks at all: nothing is lifted.
  g_calls.clear();
  Value a = arr(1, 2, {num(1), num(2)});
  expect_same(call("RECORDWHOLE", {lit(a)}), num(1));
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_TRUE(g_calls[0].values[0].is_array());
  // [0, 1, 0] (SUMIF): the range and sum range stay whole, criteria lift.
  g_calls.clear();
  Value range = arr(1, 3, {num(1), num(2), num(3)});
  Value v = call("RECORDSUMIF", {ref(range), lit(arr(1, 2, {num(1), num(2)})), ref(range)});
  expect_same(v, arr(1, 2, {num(1), num(2)}));
  ASSERT_EQ(g_calls.size(), 2u);
  for (const Seen& s : g_calls) {
    EXPECT_TRUE(s.values[0].is_array());
    EXPECT_TRUE(s.values[2].is_array());
    EXPECT_EQ(s.values[0].payload_use_count(), range.payload_use_count());  // shared, not copied
  }
  expect_same(g_calls[1].values[1], num(2));
}

TEST(Dispatch, ReferenceFlagsSurviveLifting) {
  g_calls.clear();
  call("RECORD", {ref(arr(2, 1, {num(1), num(2)})), lit(num(3))});
  ASSERT_EQ(g_calls.size(), 2u);
  for (const Seen& s : g_calls) {
    EXPECT_TRUE(s.refs[0]);
    EXPECT_FALSE(s.refs[1]);
  }
}

TEST(Dispatch, RowMajorOrderOfCalls) {
  g_calls.clear();
  Value v = call("RECORD", {lit(arr(2, 2, {num(1), num(2), num(3), num(4)}))});
  expect_same(v, arr(2, 2, {num(1), num(2), num(3), num(4)}));
  ASSERT_EQ(g_calls.size(), 4u);
  for (size_t i = 0; i < 4; ++i) expect_same(g_calls[i].values[0], num(double(i + 1)));
}

TEST(Dispatch, ShapeLimits) {
  // 1 x 4000 by 2501 x 1 lifts to 10,002,500 cells: #NUM!, no call made.
  std::vector<Value> row(4000, num(1));
  std::vector<Value> col(2501, num(1));
  g_calls.clear();
  expect_same(call("RECORD", {lit(arr(1, 4000, row)), lit(arr(2501, 1, col))}),
              err(CellError::Num));
  EXPECT_TRUE(g_calls.empty());
  // Overflowing rows x cols: #NUM!.
  Array tall;
  tall.rows = size_t(1) << 40;
  tall.cols = 1;
  Array wide;
  wide.rows = 1;
  wide.cols = size_t(1) << 40;
  expect_same(call("RECORD", {lit(Value::from_array(std::move(tall))),
                              lit(Value::from_array(std::move(wide)))}),
              err(CellError::Num));
  // A lifted array with no rows and no columns: #CALC!.
  expect_same(call("SQRT", {lit(Value::from_array(Array{}))}), err(CellError::Calc));
  // A 0-row array beside a 2 x 3 array: the shape is 2 x 3 and the empty one
  // gives #N/A everywhere.
  Array no_rows;
  no_rows.cols = 3;
  expect_same(call("ADD", {lit(Value::from_array(std::move(no_rows))),
                           lit(arr(2, 1, {num(1), num(2)}))}),
              arr(2, 3, std::vector<Value>(6, err(CellError::NA))));
}

TEST(Dispatch, NullContext) {
  expect_same(call("NOW", {}), num(0));
  expect_same(call("RAND", {}), num(0.5));
  NullEvalContext ctx;
  EXPECT_FALSE(ctx.uses_1904_dates());
  EXPECT_EQ(ctx.evaluate_criteria_formula(0, 0, Value(), 1), std::nullopt);
  EXPECT_TRUE(test_registry().lookup("now")->is_volatile);
  EXPECT_FALSE(test_registry().lookup("sum")->is_volatile);
}

// ---- The process-wide registry ------------------------------------------------------

TEST(GlobalRegistry, CataloguesInOrder) {
  EXPECT_EQ(module_catalogues().size(), 11u);
  EXPECT_EQ(module_catalogues()[0], &math_catalogue);
  EXPECT_EQ(module_catalogues()[10], &database_catalogue);
  // Built once: every call gives the same registry.
  EXPECT_EQ(&FunctionRegistry::global(), &FunctionRegistry::global());
}

TEST(GlobalRegistry, ConcurrentFirstCallersShareOneBuild) {
  // CTest runs each case in its own process, so here the registry is
  // usually not built yet when the threads start.
  std::vector<const FunctionRegistry*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      seen[i] = &FunctionRegistry::global();
      (void)seen[i]->lookup("sum");
    });
  }
  for (std::thread& t : threads) t.join();
  for (const FunctionRegistry* r : seen) EXPECT_EQ(r, &FunctionRegistry::global());
  EXPECT_EQ(build_function_registry().entries().size(), FunctionRegistry::global().entries().size());
}

TEST(GlobalRegistry, EveryEntryIsWellFormed) {
  const FunctionRegistry& r = FunctionRegistry::global();
  for (const FunctionSpec& s : r.entries()) {
    SCOPED_TRACE(std::string(s.name));
    EXPECT_FALSE(s.name.empty());
    for (char c : s.name)
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') << c;
    EXPECT_EQ(r.lookup(s.name), &s) << "duplicate name";
    EXPECT_NE(s.implementation, nullptr);
    EXPECT_LE(s.min_args, s.max_args);
    EXPECT_LE(s.min_args, kMaxCallArgs);
    EXPECT_FALSE(s.accepts_arg_count(256));
    EXPECT_FALSE(function_category_name(s.category).empty());
    for (uint8_t m : s.scalar_args) EXPECT_LE(m, 1);
  }
}

TEST(GlobalRegistry, FindsSumThroughPrefixes) {
  const FunctionRegistry& r = FunctionRegistry::global();
  if (r.lookup("SUM") == nullptr) GTEST_SKIP() << "the math catalogue is not built yet";
  EXPECT_EQ(r.entries().front().name, "SUM");
  EXPECT_EQ(lookup_function(" _xlws._xlfn.sum "), r.lookup("SUM"));
  EXPECT_EQ(lookup_function("_XLFN."), nullptr);
  const FunctionSpec* sum = r.lookup("sum");
  NullEvalContext ctx;
  expect_same(dispatch_function_call(*sum, std::vector<FunctionArg>(256, lit(num(1))), ctx),
              err(CellError::Value));
}

TEST(GlobalRegistry, LiftsRealFunctions) {
  const FunctionSpec* sqrt_spec = lookup_function("sqrt");
  const FunctionSpec* power_spec = lookup_function("_xlfn.POWER");
  if (sqrt_spec == nullptr || power_spec == nullptr) GTEST_SKIP() << "no math catalogue yet";
  NullEvalContext ctx;
  std::vector<FunctionArg> a{lit(arr(1, 3, {num(1), num(4), num(9)}))};
  expect_same(dispatch_function_call(*sqrt_spec, a, ctx), arr(1, 3, {num(1), num(2), num(3)}));
  std::vector<FunctionArg> b{lit(arr(2, 1, {num(2), num(3)})), lit(arr(1, 2, {num(2), num(3)}))};
  expect_same(dispatch_function_call(*power_spec, b, ctx),
              arr(2, 2, {num(4), num(8), num(9), num(27)}));
}

}  // namespace
}  // namespace tavix
