// The lookup functions through the registry: approximate probing over
// sorted, unsorted and mixed data, wildcards, shapes, the modes of XLOOKUP,
// INDEX positions and ADDRESS texts.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "sheet/functions/lookup_core.h"
#include "sheet/functions/detail/lookup_impl.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// An empty value handed over directly, not through a cell, stands for an argument left empty. It
// keeps its place, so later arguments such as the match mode stay in position.
Lit omitted() { return Lit(Value()); }
Value col(std::initializer_list<Lit> xs) {
  std::vector<Value> v;
  for (const Lit& l : xs) v.push_back(l.v);
  return Value::from_array(Array::from_column(std::move(v)));
}
Value row(std::initializer_list<Lit> xs) {
  std::vector<Value> v;
  for (const Lit& l : xs) v.push_back(l.v);
  return Value::from_array(Array::from_row(std::move(v)));
}
// A two-column table whose second column names the row: "r1", "r2", ...
Value keyed(std::initializer_list<Lit> keys) {
  std::vector<Value> v;
  // Keys and labels alternate to fill the rows: keys 1 and 3 give 1, "r1", 3, "r2". As labels
  // count rows and not keys, the expected text shows which of several equal keys was found.
  int i = 0;
  for (const Lit& k : keys) {
    v.push_back(k.v);
    v.push_back(Value::text("r" + std::to_string(++i)));
  }
  return Value::from_array(*Array::from_rows(keys.size(), 2, std::move(v)));
}

// Approximate search gives the last of equal keys, so 3 in 1, 3, 3, 3, 5 answers "r4", and it
// passes over other kinds, so 4 in 1, "x", 3, 5 answers "r3". The column number is truncated
// first: 0.5 becomes 0 and is #VALUE!, 1.9 becomes 1, and 3 lies beyond the table and is #REF!. A
// tilde makes the following * literal, and a blank cell that is found comes back as 0.
TEST(LookupFunctions, VlookupAndHlookup) {
  run_cases({
      {"VLOOKUP", {4, keyed({1, 3, 5}), 2}, "r2"},
      {"VLOOKUP", {0, keyed({1, 3, 5}), 2}, NA},
      {"VLOOKUP", {3, keyed({1, 3, 3, 3, 5}), 2, B(true)}, "r4"},
      {"VLOOKUP", {4, keyed({1, "x", 3, 5}), 2}, "r3"},
      {"VLOOKUP", {"b", keyed({1, 3, 5}), 2}, NA},
      // An empty fourth argument searches exactly; none at all, approximately.
      {"VLOOKUP", {4, keyed({1, 3, 5}), 2, omitted()}, NA},
      {"VLOOKUP", {"b*", keyed({"apple", "Banana", "berry"}), 2, B(false)}, "r2"},
      {"VLOOKUP", {"~*", keyed({"a*", "*", "b"}), 2, B(false)}, "r2"},
      {"VLOOKUP", {"1", keyed({1, "1"}), 2, B(false)}, "r2"},
      {"VLOOKUP", {1, keyed({1}), 0.5}, VAL},
      {"VLOOKUP", {1, keyed({1}), 1.9}, 1},
      {"VLOOKUP", {1, keyed({1}), 3}, REF},
      {"VLOOKUP", {1, arr({{1, blank()}}), 2, B(false)}, 0},
      {"VLOOKUP", {NA, keyed({1}), 2}, NA},
      {"VLOOKUP", {omitted(), keyed({0}), 2, B(false)}, "r1"},
      {"HLOOKUP", {3, arr({{1, 3, 5}, {"a", "b", "c"}}), 2}, "b"},
      {"HLOOKUP", {3, arr({{1, 3, 5}, {"a", "b", "c"}}), 3}, REF},
  });
}

// With type -1 the data descends and the answer is the smallest value not below the one sought: 4
// in 9, 7, 5, 3 stops at 5, position 3. An empty type means exact, so 2.5 is #N/A, while no type
// at all gives 2. LOOKUP in a single array searches the first row if it is wider than tall,
// otherwise the first column, and answers from the last row or column. A result array of 2 x 2 for
// three positions is #N/A, even for position 2.
TEST(LookupFunctions, MatchAndLookup) {
  run_cases({
      {"MATCH", {5, row({9, 7, 5, 3}), -1}, 3},
      {"MATCH", {4, row({9, 7, 5, 3}), -1}, 3},
      {"MATCH", {10, row({9, 7, 5, 3}), -1}, NA},
      {"MATCH", {0.5, row({1, 2}), 0.5}, NA},
      {"MATCH", {2, row({1, 2, 3}), omitted()}, 2},
      {"MATCH", {2.5, row({1, 2, 3}), omitted()}, NA},
      {"MATCH", {2.5, row({1, 2, 3})}, 2},
      {"MATCH", {1, arr({{1, 2}, {3, 4}})}, NA},
      {"MATCH", {"B", col({"a", "b", "c"}), 0}, 2},
      {"LOOKUP", {2, arr({{1, 2, 3}, {4, 5, 6}})}, 5},
      {"LOOKUP", {3, arr({{1, "a"}, {3, "b"}, {5, "c"}})}, "b"},
      {"LOOKUP", {4, row({1, 3, 5}), row({"a", "b", "c"})}, "b"},
      {"LOOKUP", {5, row({1, 3, 5}), row({"a", "b"})}, NA},
      {"LOOKUP", {3, row({1, 3, 5}), arr({{"a", 1}, {"b", 2}, {"c", 3}})}, "b"},
      {"LOOKUP", {3, row({1, 3, 5}), arr({{"a", 1}, {"b", 2}})}, NA},
      {"LOOKUP", {0, row({1, 3, 5}), row({"a", "b", "c"})}, NA},
  });
}

// The answer is the whole row or column of the return array at the position found, so 2 in a
// column of three beside a 3 x 2 array gives the row "b", 2. A return array of the wrong length is
// #VALUE! even when the match lies within it. Binary search takes wildcards literally: "b?" finds
// the text "b?" and not "bc".
TEST(LookupFunctions, XlookupAndXmatch) {
  run_cases({
      {"XLOOKUP", {1, col({1, 2}), col({"a", "b"}), omitted(), 3}, VAL},
      {"XLOOKUP", {1, col({1, 2}), col({"a", "b"}), omitted(), 0, 0}, VAL},
      {"XLOOKUP", {2, col({1, 2}), col({"a", "b"}), omitted(), 1.5}, "b"},
      {"XLOOKUP", {1, col({1, 2, 3}), col({"a", "b"})}, VAL},
      {"XLOOKUP", {2, col({1, 2, 3}), arr({{"a", 1}, {"b", 2}, {"c", 3}})}, arr({{"b", 2}})},
      {"XLOOKUP", {9, col({1, 2}), col({"a", "b"})}, NA},
      {"XLOOKUP", {9, col({1, 2}), col({"a", "b"}), "none"}, "none"},
      {"XLOOKUP", {3, col({5, 1, 4}), col({"a", "b", "c"}), omitted(), -1}, "b"},
      {"XLOOKUP", {3, col({1, 2, 0}), col({"a", "b", "c"}), omitted(), -1}, "b"},
      {"XLOOKUP", {2.5, col({1, 2, 2}), col({"a", "b", "c"}), omitted(), -1}, "b"},
      {"XLOOKUP", {2.5, col({1, 2, 2}), col({"a", "b", "c"}), omitted(), -1, -1}, "c"},
      {"XLOOKUP", {4, col({1, 3, 5}), col({"a", "b", "c"}), omitted(), -1, 2}, "b"},
      {"XLOOKUP", {2, row({1, 2}), arr({{"a", "b"}, {"c", "d"}})}, col({"b", "d"})},
      {"XLOOKUP", {1, arr({{1, 2}, {3, 4}}), col({1, 2})}, VAL},
      // A 1 x 1 lookup array beside one column of several rows reads across.
      {"XLOOKUP", {1, 1, col({"a", "b"})}, col({"a", "b"})},
      {"XLOOKUP", {1, col({1}), arr({{blank()}})}, 0},
      {"XMATCH", {"b?", row({"ab", "bc", "bd"}), 2}, 2},
      {"XMATCH", {"b?", row({"ab", "b?", "bd"}), 2, 2}, 2},
      {"XMATCH", {"b?", row({"ab", "bc", "bd"}), 2, 2}, NA},
  });
}

TEST(LookupFunctions, IndexRowsColumnsTranspose) {
  // A position of 0 takes the entire row or column, and 0 for both gives the grid back. With a
  // single position, a row and a column are both counted along their length. A position past the
  // edge is #REF! but a negative one is #VALUE!, and an area other than 1 is #REF!.
  const Value grid = arr({{1, 2, 3}, {4, 5, 6}});
  run_cases({
      {"INDEX", {row({1, 2, 3}), 2}, 2},
      {"INDEX", {col({1, 2, 3}), 2}, 2},
      {"INDEX", {grid, 2, 0}, arr({{4, 5, 6}})},
      {"INDEX", {grid, 0, 2}, col({2, 5})},
      {"INDEX", {grid, 0, 0}, grid},
      {"INDEX", {grid, 3, 1}, REF},
      {"INDEX", {grid, 1, 1, 2}, REF},
      {"INDEX", {grid, 1, 1, 1}, 1},
      {"INDEX", {grid, -1, 1}, VAL},
      {"INDEX", {grid, NA, 1}, NA},
      {"INDEX", {7, 1, 1}, 7},
      {"ROWS", {5}, 1},
      {"COLUMNS", {row({1, 2, 3})}, 3},
      {"ROWS", {NA}, NA},
      {"TRANSPOSE", {row({1, 2, 3})}, col({1, 2, 3})},
      {"TRANSPOSE", {NA}, NA},
  });
}

// Column 28 is 26 + 2, hence AB. The row and column limits are tested one past the last valid
// value, 1048576 and 16384. A sheet name is quoted for a space, a leading digit or an apostrophe,
// which is also doubled; accented letters, dots, underscores and a plain book name in brackets
// need no quotes. An empty name still leaves the "!" in front.
TEST(LookupFunctions, Address) {
  run_cases({
      {"ADDRESS", {1, 1}, "$A$1"},
      {"ADDRESS", {5, 28, 2}, "AB$5"},
      {"ADDRESS", {5, 28, 3}, "$AB5"},
      {"ADDRESS", {5, 28, 4, B(false)}, "R[5]C[28]"},
      {"ADDRESS", {5, 28, 1, B(false)}, "R5C28"},
      {"ADDRESS", {1048577, 1}, VAL},
      {"ADDRESS", {1, 16385}, VAL},
      {"ADDRESS", {1, 1, 5}, VAL},
      {"ADDRESS", {1, 1, 1e300}, NUM},
      {"ADDRESS", {1, 1, 1, B(true), "Sheet 1"}, "'Sheet 1'!$A$1"},
      {"ADDRESS", {1, 1, 1, B(true), "2019"}, "'2019'!$A$1"},
      {"ADDRESS", {1, 1, 1, B(true), "Data_1.x"}, "Data_1.x!$A$1"},
      {"ADDRESS", {1, 1, 1, B(true), ""}, "!$A$1"},
      {"ADDRESS", {1, 1, 1, B(true), "it's"}, "'it''s'!$A$1"},
      {"ADDRESS", {1, 1, 1, B(true), "[Book1]Sheet1"}, "[Book1]Sheet1!$A$1"},
      {"ADDRESS", {1, 1, 1, B(true), "[Book 1]Sheet1"}, "'[Book 1]Sheet1'!$A$1"},
      {"ADDRESS", {1, 1, 1, B(true), "Città"}, "Città!$A$1"},
  });
  // Lifted over every position.
  expect_same(call("ADDRESS", {row({1, 2}), 1}), arr({{"$A$1", "$A$2"}}));
}

// bisect_sorted on unsorted and mixed data gives what its fixed probing
// reaches; on sorted data of one kind it agrees with a plain scan.
TEST(LookupCore, BisectAgreesWithScanOnSortedData) {
  // The seed is fixed, so each run tests the same 200 vectors and a failing trial number can be
  // repeated. Changing the order or number of the draws changes all later trials.
  std::mt19937 gen(7);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Value> v;
    const int n = 1 + int(gen() % 40);
    double x = 0;
    for (int i = 0; i < n; ++i) {
      // Steps of 0, 1 or 2 keep the values ascending and produce runs of equal ones.
      x += double(gen() % 3);
      v.push_back(Value::number(x));
    }
    // Needles go from -1 to 43.5 in halves, so they fall below all values, on them, between them
    // and, for short vectors, above them.
    const double needle = double(gen() % 90) / 2.0 - 1;
    std::optional<size_t> want;
    // Each match overwrites the one before, so the scan ends with the last value not above the
    // needle: for 0, 2, 2, 3 and 2.5 that is index 2, counted from 0. If the needle is below all
    // values, nothing is set and the bisection must find nothing either.
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].as_number() <= needle) want = i;
    EXPECT_EQ(bisect_sorted(Value::number(needle), LookupVector(v), false), want)
        << "trial " << trial;
  }
}

// The empty name is not plain, yet ADDRESS writes it without quotes, so that case is decided apart
// from this check. Empty brackets force quotes, unlike the filled ones of "[Book1]Sheet1".
TEST(LookupCore, AddressSheetNames) {
  EXPECT_TRUE(lookup::is_plain_sheet_name("Data_1.x"));
  EXPECT_FALSE(lookup::is_plain_sheet_name("1abc"));
  EXPECT_FALSE(lookup::is_plain_sheet_name(""));
  EXPECT_FALSE(lookup::is_plain_sheet_name("a-b"));
  EXPECT_EQ(lookup::quote_sheet_for_address("[]x"), "'[]x'");
}

TEST(LookupFunctions, CatalogueOrder) {
  const std::vector<FunctionSpec> entries = lookup_catalogue();
  std::vector<std::string_view> names;
  for (const FunctionSpec& e : entries) names.push_back(e.name);
  // Comparing whole vectors checks number and order at once, so no separate size check is needed
  // before it.
  EXPECT_EQ(names, (std::vector<std::string_view>{"VLOOKUP", "HLOOKUP", "LOOKUP", "MATCH",
                                                  "XLOOKUP", "XMATCH", "INDEX", "ROWS",
                                                  "COLUMNS", "TRANSPOSE", "ADDRESS"}));
}

}  // namespace
}  // namespace tavix
