// The statistical catalogue, the number collections and the descriptive
// statistics, called through the registry as a formula would call them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "sheet/functions/tests/math_test_support.h"
#include "sheet/functions/registry.h"

namespace tavix {
namespace {

using namespace tavix::mathtest;

// Checks the statistical function table against the registry, then runs tables of calls by name. A
// row gives a function name, its arguments, the expected value or error and sometimes a tolerance,
// and run_cases compares them, so argument reading and arithmetic are tested together. How an
// argument is supplied matters as much as its value: a literal, a cell and a range can follow
// different rules. The tests share no state and can run in any order.
TEST(StatCatalogue, EntriesAndSharedImplementations) {
  const std::vector<FunctionSpec> entries = statistical_catalogue();
  // Must stop the test on a wrong size, since the lines below index entry 63 and read both ends.
  ASSERT_EQ(entries.size(), 137u);
  EXPECT_EQ(entries.front().name, "AVERAGE");
  EXPECT_EQ(entries[63].name, "FREQUENCY");
  EXPECT_EQ(entries.back().name, "GAUSS");
  // Names that share an implementation collapse into one element here, so the set's size counts
  // distinct implementations, not names.
  std::set<FunctionImpl> implementations;
  int compatibility = 0;
  for (const FunctionSpec& e : entries) {
    SCOPED_TRACE(std::string(e.name));
    implementations.insert(e.implementation);
    EXPECT_FALSE(e.is_volatile);
    const FunctionSpec* found = lookup_function(e.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->implementation, e.implementation);
    if (e.category == FunctionCategory::Compatibility) ++compatibility;
  }
  EXPECT_EQ(implementations.size(), 98u);
  EXPECT_EQ(compatibility, 39);
  // MIN alone accepts no argument at all.
  EXPECT_EQ(lookup_function("MIN")->min_args, 0u);
  EXPECT_EQ(lookup_function("MAX")->min_args, 1u);
  EXPECT_EQ(lookup_function("MODE")->implementation, lookup_function("MODE.SNGL")->implementation);
  EXPECT_EQ(lookup_function("BETA.INV")->implementation, lookup_function("BETAINV")->implementation);
  // These two can't share code: the fourth argument is the cumulative flag in BETA.DIST but the
  // lower bound in BETADIST.
  EXPECT_NE(lookup_function("BETA.DIST")->implementation,
            lookup_function("BETADIST")->implementation);
}

// A boolean shows the split: TRUE written beside 3 averages to 2, but in a range AVERAGE skips it
// and gives 3, while AVERAGEA counts it as 1 and gives 2.
TEST(StatCollection, PlainAndARules) {
  run_cases({
      // Text by reference is skipped by the plain rule, converted when
      // written in the formula.
      {"AVERAGE", {cell("5")}, DIV0},
      {"AVERAGE", {"5"}, 5},
      {"AVERAGEA", {cell("abc")}, 0},
      {"AVERAGEA", {"abc"}, VAL},
      {"AVERAGE", {B(true), 3}, 2},
      {"AVERAGE", {range({{B(true)}, {3}})}, 3},
      {"AVERAGEA", {range({{B(true)}, {3}})}, 2},
      // The first error ends the collection, also after numbers.
      {"AVERAGE", {range({{1}, {E(CellError::Ref)}, {E(CellError::NA)}})}, REF},
      {"AVERAGEA", {1, range({{2, E(CellError::Div0)}})}, DIV0},
      {"MIN", {}, 0},
      {"MAX", {}, VAL},
      {"MIN", {range({{"a", "b"}})}, 0},
      {"MAX", {range({{"a", "b"}})}, 0},
      {"MINA", {range({{"abc"}, {5}, {B(true)}})}, 0},
      {"MIN", {range({{"abc"}, {5}, {B(true)}})}, 5},
      {"MAXA", {range({{-3}, {B(true)}})}, 1},
      {"MAX", {-2, -7, range({{-1}})}, -1},
  });
}

// The eight numbers have mean 5 and squared deviations summing to 32, so the population form gives
// sqrt(32/8) = 2 and the sample form sqrt(32/7). With no numbers left, VARP gives #DIV/0! but
// DEVSQ, AVEDEV and GEOMEAN give #NUM!.
TEST(StatDescriptive, MeansAndDispersion) {
  run_cases({
      {"STDEV.S", {5}, DIV0},
      {"STDEV", {5}, DIV0},
      {"STDEV.P", {5}, 0},
      {"STDEVP", {2, 4, 4, 4, 5, 5, 7, 9}, 2},
      {"STDEV.S", {2, 4, 4, 4, 5, 5, 7, 9}, std::sqrt(32.0 / 7)},
      {"VAR.S", {1, 2, 3, 4}, 5.0 / 3},
      {"VAR", {1, 2, 3, 4}, 5.0 / 3},
      {"VAR.P", {1, 2, 3, 4}, 1.25},
      {"VARP", {range({{"x"}})}, DIV0},
      {"VARA", {range({{"x"}, {2}})}, 2},
      {"VARPA", {range({{B(true)}, {3}})}, 1},
      {"STDEVA", {range({{B(false)}, {2}})}, std::sqrt(2.0)},
      {"STDEVPA", {range({{"t"}, {2}})}, 1},
      {"DEVSQ", {1, 2, 3}, 2},
      {"DEVSQ", {range({{"a"}})}, NUM},
      {"AVEDEV", {1, 2, 3, 6}, 1.5},
      {"AVEDEV", {range({{"a"}})}, NUM},
      {"GEOMEAN", {2, 8}, 4},
      {"GEOMEAN", {4, 0}, NUM},
      {"GEOMEAN", {4, 0, "x"}, VAL},  // the text ends the collection first
      {"GEOMEAN", {range({{"a"}})}, NUM},
      {"HARMEAN", {1, 4, 4}, 2},
      {"HARMEAN", {1, -4}, NUM},
      // Overflow is #NUM!, never an infinity in a cell.
      {"AVERAGE", {1e308, 1e308}, NUM},
      {"VAR.P", {1e200, -1e200}, NUM},
  });
}

// Three numbers are too few for KURT and two for SKEW; equal values fail as well, because the
// spread being divided by is zero.
TEST(StatDescriptive, Shape) {
  run_cases({
      {"KURT", {3, 3, 3, 3}, DIV0},
      {"KURT", {1, 2, 3}, DIV0},
      {"KURT", {3, 4, 5, 2, 3, 4, 5, 6, 4, 7}, -0.15179963720841, 1e-12},
      {"SKEW", {3, 4, 5, 2, 3, 4, 5, 6, 4, 7}, 0.359543071407048, 1e-12},
      {"SKEW", {1, 2}, DIV0},
      {"SKEW", {2, 2, 2}, DIV0},
      {"SKEW.P", {3, 4, 5, 2, 3, 4, 5, 6, 4, 7}, 0.303193339354144, 1e-12},
      {"SKEW.P", {7}, DIV0},
  });
}

// COUNT takes the written 1, "2" and TRUE but not "x" or the TRUE in a cell, hence 3. An empty
// text counts for both COUNTA and COUNTBLANK.
TEST(StatDescriptive, Counting) {
  run_cases({
      {"COUNT", {1, "2", "x", B(true), cell(B(true))}, 3},
      {"COUNT", {range({{1}, {"2"}, {B(true)}})}, 1},
      {"COUNT", {E(CellError::NA), range({{E(CellError::Div0), 4}})}, 1},
      {"COUNT", {cell(blank()), blank()}, 0},
      {"COUNTA", {1, blank(), ""}, 3},
      {"COUNTA", {cell(blank())}, 0},
      {"COUNTA", {range({{E(CellError::NA), blank()}, {"", 2}})}, 3},
      {"COUNTA", {E(CellError::Ref)}, 1},
      {"COUNTBLANK", {range({{blank(), ""}, {1, "x"}})}, 2},
      {"COUNTBLANK", {E(CellError::NA)}, 0},
      {"COUNTBLANK", {cell(blank())}, 1},
      {"COUNTBLANK", {""}, 1},
      {"COUNTBLANK", {0}, 0},
  });
}

// In the array case the error stays in its own element: 0 still gives 0 beside the #NUM! for 1.
TEST(StatDescriptive, ScalarTransforms) {
  run_cases({
      {"STANDARDIZE", {1, 0, 0}, NUM},
      {"STANDARDIZE", {5, 3, 2}, 1},
      {"STANDARDIZE", {"x", 3, 2}, VAL},
      {"FISHER", {1}, NUM},
      {"FISHER", {-1}, NUM},
      {"FISHER", {0}, 0},
      {"FISHER", {0.75}, 0.9729550745276566, 1e-15},
      {"FISHERINV", {0}, 0},
      {"FISHERINV", {0.9729550745276566}, 0.75, 1e-15},
      // Scalar parameters are lifted over arrays.
      {"FISHER", {arr({{0, 1}})}, arr({{0, NUM}})},
  });
}

}  // namespace
}  // namespace tavix
