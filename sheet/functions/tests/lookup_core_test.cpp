/*
 * Checks the search behind XMATCH at two levels. Most cases go through XMATCH's function entry and
 * the dispatcher, so argument defaults, truncation of modes, lifting and error handling are tested
 * along with the search itself; the answers are turned into text so that positions and errors fit
 * one table. The last test calls the search function directly with an empty vector. Positions in
 * the tables count from 1.
 */
#include "sheet/functions/lookup_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/tests/expect_named_calls.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// XMATCH through its entry, as the evaluator calls it.
Value xmatch(std::initializer_list<Lit> args) {
  std::vector<FunctionArg> list = to_args(args);
  NullEvalContext ctx;
  return dispatch_function_call(xmatch_entry(), list, ctx);
}

// Errors become their literals and numbers their general format, so one column of expected texts
// serves both: position 2 reads "2" and a failed search "#N/A".
std::string show(const Value& v) {
  if (v.is_error()) return std::string(error_literal(v.as_error()));
  if (v.is_number()) return format_general_number(v.as_number());
  return v.display_text();
}

// The linear modes look at the whole array, so unsorted data works: the next smaller of 3 in 5, 1,
// 4 is 1 at position 2. Among ties the search direction decides, so 2.5 in 1, 2, 2 gives 2 from
// the front and 3 from the end. The binary modes rely on the order they are told: in 7, 5, 3, 1
// the next smaller of 4 is 3, at position 3.
TEST(XMatch, MatchAndSearchModes) {
  const auto f = [&](const auto& result) { return show(result); };
  expect_named_calls<Value, const char*>(f, {
      {"exact", xmatch({"b", arr({{"a", "B", "c"}})}), "2"},
      {"exact number within tolerance", xmatch({0.3, arr({{1, 0.1 + 0.2}})}), "2"},
      {"not found", xmatch({"z", arr({{"a", "b"}})}), "#N/A"},
      {"wildcard", xmatch({"b?", arr({{"ab", "bc", "bd"}}), 2}), "2"},
      {"wildcard only in mode 2", xmatch({"b?", arr({{"ab", "bc", "bd"}}), 0}), "#N/A"},
      {"binary ignores wildcards", xmatch({"b?", arr({{"ab", "bc", "bd"}}), 2, 2}), "#N/A"},
      {"next smaller, unsorted", xmatch({3, arr({{5, 1, 4}}), -1}), "2"},
      {"next smaller, closest", xmatch({3, arr({{1, 2, 0}}), -1}), "2"},
      {"next smaller, first of a tie", xmatch({2.5, arr({{1, 2, 2}}), -1}), "2"},
      {"next smaller, last of a tie from the end", xmatch({2.5, arr({{1, 2, 2}}), -1, -1}), "3"},
      {"next larger", xmatch({3, arr({{5, 9, 4}}), 1}), "3"},
      {"next larger skips other kinds", xmatch({3, arr({{"x", 9, B(true)}}), 1}), "2"},
      {"next smaller, none", xmatch({0, arr({{5, 1}}), -1}), "#N/A"},
      {"binary ascending next smaller", xmatch({4, arr({{1, 3, 5}}), -1, 2}), "2"},
      {"binary ascending exact", xmatch({5, arr({{1, 3, 5, 7}}), 0, 2}), "3"},
      {"binary descending exact", xmatch({5, arr({{7, 5, 3, 1}}), 0, -2}), "2"},
      {"binary descending next smaller", xmatch({4, arr({{7, 5, 3, 1}}), -1, -2}), "3"},
      {"binary descending next larger", xmatch({4, arr({{7, 5, 3, 1}}), 1, -2}), "2"},
      {"empty lookup looks for 0", xmatch({blank(), arr({{1, 0}})}), "2"},
      {"match mode truncated", xmatch({4, arr({{1, 3, 5}}), 1.5}), "3"},
      {"given empty mode is the default", xmatch({"b", arr({{"a", "b"}}), blank(), blank()}), "2"},
      {"column", xmatch({3, range({{1}, {2}, {3}})}), "3"},
      {"scalar lookup array", xmatch({3, 3}), "1"},
      {"lifted lookup value", xmatch({arr({{9}}), arr({{9, 8}})}), "1"},
      // Failures.
      {"two-dimensional array", xmatch({1, arr({{1, 2}, {3, 4}})}), "#VALUE!"},
      {"match mode 3", xmatch({1, arr({{1, 2}}), 3}), "#VALUE!"},
      {"search mode 0", xmatch({1, arr({{1, 2}}), 0, 0}), "#VALUE!"},
      {"lookup error", xmatch({E(CellError::Div0), arr({{1}})}), "#DIV/0!"},
      {"array error", xmatch({1, E(CellError::Ref)}), "#REF!"},
      {"mode error", xmatch({1, arr({{1}}), E(CellError::NA)}), "#N/A"},
      {"huge mode", xmatch({1, arr({{1}}), 1e300}), "#NUM!"},
      {"one argument", xmatch({1}), "#VALUE!"},
  });
}

// Sorted data closed by empty cells, as a whole-column range reads: the
// empty cells are never the answer.
TEST(XMatch, EmptyCellsAfterSortedDataAreNeverFound) {
  // No number is as large as 9, and the empty cell that follows the data must not be offered as
  // the next larger. In the descending case below, an empty cell read as 0 would wrongly match the
  // 0 looked for.
  EXPECT_EQ(show(xmatch({9, range({{1}, {3}, {5}, {blank()}}), 1, 2})), "#N/A");
  EXPECT_EQ(show(xmatch({0, range({{5}, {3}, {1}, {blank()}}), -1, -2})), "#N/A");
  EXPECT_EQ(show(xmatch({4, range({{1}, {3}, {5}, {blank()}}), 1, 2})), "3");
  EXPECT_EQ(show(xmatch({4, range({{1}, {3}, {5}, {blank()}}), -1, 2})), "2");
}

TEST(SearchWithModes, EmptyVector) {
  const std::vector<Value> none;
  for (int64_t s : {1, -1, 2, -2}) {
    // The result has two layers: the outer one tells whether the search could be carried out, the
    // inner one whether a position was found. An empty vector is a valid search without a match,
    // so only the inner one is empty, in the linear and the binary modes alike.
    auto r = search_with_modes(Value::number(1), none, -1, s);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->has_value());
  }
}

}  // namespace
}  // namespace tavix
