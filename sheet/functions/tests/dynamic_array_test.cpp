// The dynamic-array functions through the registry: shapes, omitted
// arguments against blank cells given by reference, the orders of the sorts,
// row identity, size limits and the element-list routines they share.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sheet/functions/detail/dynamic_grid.h"
#include "sheet/functions/detail/elements.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// Runs the dynamic-array functions by name on small literal inputs and compares whole results.
// Many tests are tables of function name, arguments and expected value handed to run_cases.
// Results that need a closer look go through call, and call_in is used where a test supplies its
// own random draws. The grid and element-list helpers are tested directly first, so a wrong key,
// pad or position can be told apart from a fault in a function's own argument handling.
const Value CALC = E(CellError::Calc);
// An argument left out between commas, and a blank cell given by reference.
Lit omitted() { return Lit(Value()); }
// The two blanks have to stay distinct because functions answer them differently. TAKE with an
// omitted row count keeps the rows, while a referenced blank reads as 0 and gives #CALC!. SORTBY
// sorts ascending for an omitted order but refuses a referenced blank.
Lit blank_ref() { return cell(blank()); }
// Builds an n x 1 array in the order given. Only the value v of each literal goes in, and the
// array then takes over the vector.
Value col(std::initializer_list<Lit> xs) {
  std::vector<Value> v;
  for (const Lit& l : xs) v.push_back(l.v);
  return Value::from_array(Array::from_column(std::move(v)));
}

TEST(DynamicGrid, RowsToArrayPadsAndLimits) {
  // The longest row sets the width: lengths 3 and 1 give a 2 x 3 array, so the 4 is followed by
  // two fill values.
  std::vector<Row> rows{{Value::number(1), Value::number(2), Value::number(3)}, {Value::number(4)}};
  expect_same(rows_to_array(std::move(rows), NA), arr({{1, 2, 3}, {4, NA, NA}}));
  // An array needs at least one cell, so no rows at all and rows without cells both end in #CALC!.
  expect_same(rows_to_array({}, NA), CALC);
  expect_same(rows_to_array({Row{}, Row{}}, NA), CALC);
  // 10,000,001 cells refused before any value is copied.
  std::vector<Row> wide(2);
  // Only the first row is resized, so 5,000,001 cells are held, but padding the empty second row
  // to the same width would make 2 x 5,000,001 = 10,000,002.
  wide[0].resize(5'000'001);
  expect_same(rows_to_array(std::move(wide), NA), NUM);
}

TEST(DynamicGrid, IntegerListAndRowKey) {
  // Fractions are cut toward zero, not rounded down: -2.5 becomes -2, where a floor would give -3.
  auto list = integer_list(arr({{1.9, -2.5}}));
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (std::vector<int64_t>{1, -2}));
  // A number too large for the list is #VALUE! here, as CHOOSEROWS reports for 1e16, whereas TAKE
  // and EXPAND answer the same number with #NUM!.
  EXPECT_EQ(integer_list(Value::number(1e16)).error(), CellError::Value);
  EXPECT_EQ(integer_list(Value::text_from_str("x")).error(), CellError::Value);
  // An error among the elements comes back as itself instead of turning into #VALUE!.
  EXPECT_EQ(integer_list(arr({{1, NA}})).error(), CellError::NA);

  // The span views the lambda's own parameter as a one-cell row, so it must not be used after the
  // call.
  auto key = [](Value v) { return row_key(std::span<const Value>(&v, 1)); };
  // Keys decide which rows count as equal. Letter case is ignored, but the kind of value is part
  // of the key, so 1, TRUE and the text "1" stay three different rows.
  EXPECT_EQ(key(Value::text_from_str("ABC")), key(Value::text_from_str("abc")));
  EXPECT_NE(key(Value::number(1)), key(Value::boolean(true)));
  EXPECT_NE(key(Value::number(1)), key(Value::text_from_str("1")));
  EXPECT_EQ(key(Value::number(0)), key(Value::number(-0.0)));
  // A blank and an empty text must differ here, because UNIQUE keeps both of them as separate
  // rows.
  EXPECT_NE(key(Value()), key(Value::text_from_str("")));
  // A text holding what looks like the next value's part stays one value.
  const Value two[] = {Value::text_from_str("a"), Value::text_from_str("b")};
  EXPECT_NE(row_key(two), key(Value::text_from_str(std::string("a") + "\x01tb")));
}

// KeyGroups hashes fields instead of building key texts; it must group
// exactly as the key texts do.
TEST(DynamicGrid, KeyGroupsAgreeWithRowKeys) {
  // The pool mixes near-duplicates: case variants, signed zeros, two numbers 1e-15 apart, and 1 as
  // number, text and logical. Which of them merge is not stated here; the test only demands that
  // both methods decide alike.
  const Value pool[] = {Value::number(1),        Value::number(-0.0),       Value::number(0),
                        Value::number(1 + 1e-15), Value::text_from_str("Ab"), Value::text_from_str("aB"),
                        Value::text_from_str("ÀB"), Value::text_from_str("àb"), Value::text_from_str(""),
                        Value::text_from_str("1"), Value::boolean(true),    Value::boolean(false),
                        Value::error(CellError::NA), Value::error(CellError::Div0), Value(),
                        arr({{"ab"}})};
  std::vector<Value> cells;
  // A fixed seed gives the same cells on each run, so a failing row index can be reproduced.
  uint64_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The upper bits are used because the low bits of this kind of generator repeat quickly: with
    // 16 pool entries, the lowest four bits alone would cycle every 16 steps.
    cells.push_back(pool[(seed >> 33) % std::size(pool)]);
  }
  KeyGroups groups;
  std::map<std::string, size_t> by_key;
  // Two cells form a row, giving 1,500 rows. The 16 pool values allow at most 256 different pairs,
  // so repeated groups are certain.
  for (size_t r = 0; r + 2 <= cells.size(); r += 2) {
    const std::span<const Value> row(cells.data() + r, 2);
    const KeyGroups::Found f = groups.add(row);
    // The map's size is read before the insertion, so the first key gets 0 and each new key the
    // next number. For a known key nothing is inserted and its old number stays. KeyGroups must
    // therefore number groups from 0 in order of first appearance.
    const auto [it, inserted] = by_key.emplace(row_key(row), by_key.size());
    EXPECT_EQ(f.is_new, inserted) << r;
    EXPECT_EQ(f.group, it->second) << r;
  }
  EXPECT_EQ(groups.size(), by_key.size());
}

TEST(DynamicGrid, ElementListRoutines) {
  const Value list[] = {Value::number(1), Value::number(2), Value::number(3)};
  // Positions count from 1: 2 picks the second value. Positions 0 and 9 lie outside the list and
  // yield empty values, so the result still has one entry per position.
  const size_t positions[] = {2, 0, 9};
  const std::vector<Value> at = elements_at_positions(positions, list);
  ASSERT_EQ(at.size(), 3u);
  expect_same(at[0], Value::number(2));
  EXPECT_TRUE(at[1].is_empty());
  EXPECT_TRUE(at[2].is_empty());

  const Value other[] = {Value::text_from_str("x")};
  const std::span<const Value> lists[] = {list, other};
  // Here the index counts from 0, unlike the positions above: 1 picks the second value of each
  // list. The one-element list has none and contributes an empty value, keeping results lined up
  // with lists.
  const std::vector<Value> nth = nth_of_each_list(lists, 1);
  ASSERT_EQ(nth.size(), 2u);
  expect_same(nth[0], Value::number(2));
  EXPECT_TRUE(nth[1].is_empty());

  // A value without a flag is dropped like one flagged false, so 3 goes as well as 2 and only 1 is
  // left.
  const bool flags[] = {true, false};  // shorter than the values
  const std::vector<Value> kept = keep_masked_values(list, flags);
  ASSERT_EQ(kept.size(), 1u);
  expect_same(kept[0], Value::number(1));
}

// The shape of the include argument picks the direction: a column selects rows, a row selects
// columns, so {TRUE, FALSE} over a 2 x 2 array keeps the column 1, 3. Numbers and blanks serve as
// flags, with blank as false, while a text flag is #VALUE! and an error flag is passed on. When
// nothing is kept the result is if_empty, or #CALC! if that is missing or omitted.
TEST(DynamicArrays, Filter) {
  run_cases({
      {"FILTER", {col({1, 2, 3}), col({B(true), B(false), B(true)})}, col({1, 3})},
      {"FILTER", {arr({{1, 2, 3}}), arr({{1, 0, 1}})}, arr({{1, 3}})},
      {"FILTER", {arr({{1, 2}, {3, 4}}), arr({{B(true), B(false)}})}, col({1, 3})},
      // A 1 x 1 include beside a column filters its one column.
      {"FILTER", {range({{1}, {2}, {3}, {4}, {5}}), B(true)}, col({1, 2, 3, 4, 5})},
      {"FILTER", {range({{1}}), B(true)}, arr({{1}})},
      {"FILTER", {col({1, 2}), col({B(true), "yes"})}, VAL},
      {"FILTER", {col({1, 2}), col({B(true), NA})}, NA},
      {"FILTER", {col({1, 2}), range({{blank()}, {1}})}, col({2})},
      {"FILTER", {col({1, 2}), col({B(false), B(false)})}, CALC},
      {"FILTER", {col({1, 2}), col({B(false), B(false)}), "none"}, "none"},
      {"FILTER", {col({1, 2}), col({B(false), B(false)}), omitted()}, CALC},
      {"FILTER", {col({1, 2, 3}), col({B(true), B(false)})}, VAL},
      {"FILTER", {NA, REF}, NA},
  });
  // An empty cell given by reference as if_empty gives an empty value.
  EXPECT_TRUE(call("FILTER", {col({1}), col({B(false)}), blank_ref()}).is_empty());
}

// Covers the sort index, the order and several keys at once. An index is truncated before its
// range check, so 1.9 means column 1, while 0 and 3 are refused for two columns. A single order
// serves all the keys, but three orders for two keys are refused.
TEST(DynamicArrays, SortAndSortBy) {
  // In the SORTBY case with two keys, p and q tie on 1, and the descending second key puts q (2)
  // before p (1). The omitted order between the keys still takes its place and means ascending.
  run_cases({
      {"SORT", {col({3, 1, 2})}, col({1, 2, 3})},
      {"SORT", {col({3, 1, 2}), omitted(), -1}, col({3, 2, 1})},
      {"SORT", {col({"b", "B", "a"})}, col({"a", "b", "B"})},
      {"SORT", {arr({{"b", "a"}, {"a", "b"}}), 2}, arr({{"b", "a"}, {"a", "b"}})},
      {"SORT", {arr({{2, 1}, {1, 2}, {1, 1}}), arr({{1, 2}}), -1}, arr({{2, 1}, {1, 2}, {1, 1}})},
      {"SORT", {arr({{2, 1}, {1, 2}}), arr({{1, 2}}), arr({{1, -1, 1}})}, VAL},
      {"SORT", {arr({{2, 1}, {1, 2}}), 0}, VAL},
      {"SORT", {arr({{2, 1}, {1, 2}}), 3}, VAL},
      {"SORT", {arr({{2, 1}, {1, 2}}), 1.9}, arr({{1, 2}, {2, 1}})},
      {"SORT", {arr({{2, 1}, {1, 2}}), 1, 2}, VAL},
      {"SORT", {arr({{3, 1, 2}, {"c", "a", "b"}}), 1, 1, B(true)},
       arr({{1, 2, 3}, {"a", "b", "c"}})},
      {"SORTBY", {col({"x", "y", "z"}), col({3, 1, 2})}, col({"y", "z", "x"})},
      {"SORTBY", {col({"x", "y"}), col({2, 1}), 0}, VAL},
      {"SORTBY", {col({"x", "y"}), col({2, 1}), 2}, VAL},
      {"SORTBY", {col({"x", "y"}), col({2, 1}), blank_ref()}, VAL},
      {"SORTBY", {col({"p", "q", "r"}), col({1, 1, 2}), omitted(), col({1, 2, 3}), -1},
       col({"q", "p", "r"})},
      {"SORTBY", {arr({{1, 2, 3}}), arr({{3, 2, 1}})}, arr({{3, 2, 1}})},
      {"SORTBY", {col({1, 2}), col({1, 2, 3})}, VAL},
      {"SORTBY", {col({1, 2}), col({1, 2}), 1, col({1})}, VAL},
  });
}

TEST(DynamicArrays, SortOrderOfKinds) {
  // One value or more of each kind, out of order. Ascending runs numbers, texts, logicals, errors;
  // descending reverses that, but the blank stays last both ways.
  const Value keys = col({3, "b", B(true), NA, blank(), 1, "A", B(false)});
  expect_same(call("SORT", {keys}), col({1, 3, "A", "b", B(false), B(true), NA, blank()}));
  expect_same(call("SORT", {keys, 1, -1}),
              col({NA, B(true), B(false), "b", "A", 3, 1, blank()}));
  // Ties keep their input order in both directions.
  const Value rows = arr({{1, "a"}, {2, "b"}, {1, "c"}});
  // Descending cannot be done by reversing the ascending result: that would give b, c, a, whereas
  // the tied rows must remain a before c.
  expect_same(call("SORT", {rows, 1, -1}), arr({{2, "b"}, {1, "a"}, {1, "c"}}));
}

// The first occurrence supplies the spelling kept, so "a" stands for "A". The third argument keeps
// only rows that occur exactly once: 1, 1, 2 leaves 2, and 1, 1 leaves nothing and gives #CALC!.
// The second argument compares columns instead of rows, without which a single row has nothing to
// remove.
TEST(DynamicArrays, Unique) {
  run_cases({
      {"UNIQUE", {col({"a", "A", "b", "a"})}, col({"a", "b"})},
      {"UNIQUE", {col({1, 1, 2}), omitted(), B(true)}, col({2})},
      {"UNIQUE", {col({1, 1}), omitted(), B(true)}, CALC},
      {"UNIQUE", {col({1, "1", B(true)})}, col({1, "1", B(true)})},
      {"UNIQUE", {arr({{1, 2, 1}}), B(true)}, arr({{1, 2}})},
      {"UNIQUE", {arr({{1, 2, 1}})}, arr({{1, 2, 1}})},
      {"UNIQUE", {col({1}), "maybe"}, VAL},
      {"UNIQUE", {col({blank(), ""})}, col({blank(), ""})},
  });
}

TEST(DynamicArrays, SequenceAndRandArray) {
  // Sizes are truncated first; then 0 gives #CALC!, a negative size #VALUE! and an oversized one
  // #NUM!. An overflowing element spoils only its own cell: 1e308 + 1e308 exceeds the double
  // range, so the second cell alone is #NUM!. RANDARRAY with equal bounds has one possible
  // outcome, which lets a table row check it exactly.
  run_cases({
      {"SEQUENCE", {3}, col({1, 2, 3})},
      {"SEQUENCE", {2, 3, 0, 2}, arr({{0, 2, 4}, {6, 8, 10}})},
      {"SEQUENCE", {1, 2, 5, -5}, arr({{5, 0}})},
      {"SEQUENCE", {2.9, 1.5}, col({1, 2})},
      {"SEQUENCE", {0}, CALC},
      {"SEQUENCE", {blank_ref()}, CALC},
      {"SEQUENCE", {-1}, VAL},
      {"SEQUENCE", {1048577}, NUM},
      {"SEQUENCE", {10000, 1001}, NUM},
      {"SEQUENCE", {2, 1, 1e308, 1e308}, col({1e308, NUM})},
      {"SEQUENCE", {"x"}, VAL},
      {"RANDARRAY", {1, 1, 3, 1}, VAL},
      {"RANDARRAY", {1, 1, 2}, VAL},
      {"RANDARRAY", {1, 1, 1.2, 1.8, B(true)}, VAL},
      {"RANDARRAY", {2, 2, 5, 5}, arr({{5, 5}, {5, 5}})},
  });
  // The largest row count accepted, one below the 1048577 refused above.
  EXPECT_EQ(call("SEQUENCE", {1048576}).as_array().rows, 1048576u);

  FakeContext ctx;
  // Scripted draws make the result predictable. For whole numbers from 1 to 3, a draw d gives 1 +
  // floor(3d): 0.0 gives 1, 0.999999 gives 3 and 0.5 gives 2.
  ctx.randoms = {0.0, 0.999999, 0.5};
  expect_same(call_in(ctx, "RANDARRAY", {1, 3, 1, 3, B(true)}), arr({{1, 3, 2}}));
  // One draw per cell; an extra draw would shift the values of the cells after it.
  EXPECT_EQ(ctx.draws, 3);
  ctx.randoms = {0.25};
  // Without arguments the result is one cell holding the draw itself.
  expect_same(call_in(ctx, "RANDARRAY", {}), arr({{0.25}}));
  EXPECT_TRUE(lookup_function("RANDARRAY")->is_volatile);
}

TEST(DynamicArrays, StackAndExpand) {
  // Stacking pads the narrower or shorter part with #N/A, and with several scalar errors the first
  // one wins. EXPAND refuses a size below the current one. Its omitted pad means #N/A, but a
  // referenced blank pads with empty cells.
  run_cases({
      {"VSTACK", {arr({{1, 2}}), 3}, arr({{1, 2}, {3, NA}})},
      {"VSTACK", {1, "a"}, col({1, "a"})},
      {"VSTACK", {1, DIV0, NA}, DIV0},
      {"HSTACK", {col({1, 2}), 3}, arr({{1, 3}, {2, NA}})},
      {"EXPAND", {arr({{1, 2}}), 2}, arr({{1, 2}, {NA, NA}})},
      {"EXPAND", {arr({{1, 2}}), 2, 3, 0}, arr({{1, 2, 0}, {0, 0, 0}})},
      {"EXPAND", {arr({{1, 2}, {3, 4}}), 1}, VAL},
      {"EXPAND", {1, omitted(), omitted(), omitted()}, arr({{1}})},
      {"EXPAND", {1, 1e16}, NUM},
      {"EXPAND", {1, 1048577}, NUM},
      {"EXPAND", {1, 2, 1, blank_ref()}, col({1, blank()})},
  });
  // A lone blank must remain a 1 x 1 array, which is why the array check is an assertion placed
  // before the data is read.
  const Value one_blank = call("HSTACK", {blank_ref()});
  ASSERT_TRUE(one_blank.is_array());
  EXPECT_TRUE(one_blank.as_array().data[0].is_empty());
}

// The ignore argument of TOCOL and TOROW drops blanks for 1, errors for 2 and both for 3; an empty
// text is not a blank and survives 1. WRAPROWS and WRAPCOLS take a single row or column only, and
// a wrap length of 0.5 truncates to 0 and is refused.
TEST(DynamicArrays, FlattenWrapAndSlice) {
  // TAKE caps a count beyond the data, but DROP with such a count leaves nothing and gives #CALC!.
  // CHOOSEROWS does not cap: 0, 4 and -4 on three rows are #VALUE!, while repeated indices repeat
  // the row.
  run_cases({
      {"TOCOL", {arr({{1, 2}, {3, 4}})}, col({1, 2, 3, 4})},
      {"TOCOL", {arr({{1, 2}, {3, 4}}), 0, B(true)}, col({1, 3, 2, 4})},
      {"TOROW", {arr({{1, 2}, {3, 4}})}, arr({{1, 2, 3, 4}})},
      {"TOCOL", {arr({{1, blank(), ""}}), 1}, col({1, ""})},
      {"TOCOL", {arr({{1, NA, DIV0}}), 2}, col({1})},
      {"TOCOL", {arr({{1, NA, blank()}}), 3}, col({1})},
      {"TOCOL", {arr({{1, blank()}}), 1.9}, col({1})},
      {"TOCOL", {1, 4}, VAL},
      {"TOCOL", {1, -1}, VAL},
      {"TOROW", {range({{blank(), blank()}}), 1}, CALC},
      {"WRAPROWS", {arr({{1, 2, 3, 4, 5}}), 2}, arr({{1, 2}, {3, 4}, {5, NA}})},
      {"WRAPROWS", {arr({{1, 2, 3, 4, 5}}), 2, 0}, arr({{1, 2}, {3, 4}, {5, 0}})},
      {"WRAPCOLS", {arr({{1, 2, 3, 4, 5}}), 2}, arr({{1, 3, 5}, {2, 4, NA}})},
      {"WRAPROWS", {arr({{1, 2, 3}}), 5}, arr({{1, 2, 3}})},
      {"WRAPROWS", {arr({{1, 2}, {3, 4}}), 2}, VAL},
      {"WRAPROWS", {arr({{1, 2}}), 0.5}, NUM},
      {"WRAPROWS", {7, 3}, arr({{7}})},
      {"TAKE", {col({1, 2, 3}), 2}, col({1, 2})},
      {"TAKE", {col({1, 2, 3}), -2}, col({2, 3})},
      {"TAKE", {col({1, 2, 3}), 10}, col({1, 2, 3})},
      {"TAKE", {col({1, 2, 3}), 0}, CALC},
      {"TAKE", {col({1, 2, 3}), blank_ref()}, CALC},
      {"TAKE", {arr({{1, 2}, {3, 4}}), omitted(), -1}, col({2, 4})},
      {"TAKE", {col({1, 2, 3}), 1e16}, NUM},
      {"DROP", {col({1, 2, 3}), 1}, col({2, 3})},
      {"DROP", {col({1, 2, 3}), -1}, col({1, 2})},
      {"DROP", {col({1, 2, 3}), 0}, col({1, 2, 3})},
      {"DROP", {col({1, 2, 3}), 3}, CALC},
      {"DROP", {col({1, 2, 3}), -5}, CALC},
      {"CHOOSEROWS", {col({1, 2, 3}), 3, 1}, col({3, 1})},
      {"CHOOSEROWS", {col({1, 2, 3}), -1}, col({3})},
      {"CHOOSEROWS", {col({1, 2, 3}), arr({{1, 1}})}, col({1, 1})},
      {"CHOOSEROWS", {col({1, 2, 3}), 0}, VAL},
      {"CHOOSEROWS", {col({1, 2, 3}), 4}, VAL},
      {"CHOOSEROWS", {col({1, 2, 3}), -4}, VAL},
      {"CHOOSEROWS", {col({1, 2, 3}), 1e16}, VAL},
      {"CHOOSECOLS", {arr({{1, 2, 3}}), 2, -1}, arr({{2, 3}})},
      {"CHOOSEROWS", {NA, REF}, NA},
  });
}

// GROUPBY's example table: keys b, a, B, a with values 1 to 4.
Value group_keys() { return col({"b", "a", "B", "a"}); }
// Since b and B fall together, the sums are 1 + 3 = 4 for b, 2 + 4 = 6 for a, and 10 in total.
Value group_values() { return col({1, 2, 3, 4}); }

TEST(GroupBy, FunctionArgumentForms) {
  const Value want = arr({{"a", 6}, {"b", 4}, {"Total", 10}});
  // Numeric codes and names are both accepted; for names, letter case, outer spaces and the prefix
  // make no difference.
  for (const Lit& f : std::vector<Lit>{9, 109, "sum", " SUM ", "_xlfn.sum", "SUM"}) {
    SCOPED_TRACE(f.v.display_text());
    expect_same(call("GROUPBY", {group_keys(), group_values(), f}), want);
  }
  // The total is worked out like the groups, not by adding them: 2 and 4 give 3, 1 and 3 give 2,
  // and 1 to 4 give 2.5 instead of 5.
  expect_same(call("GROUPBY", {group_keys(), group_values(), 12}),
              arr({{"a", 3}, {"b", 2}, {"Total", 2.5}}));
  // Close to the accepted forms but refused: a code given as text, a prefix with no name after it,
  // and a logical, which is not read as 1.
  for (const Lit& f : std::vector<Lit>{112, 0, B(true), "9", "_xlfn.", blank_ref()}) {
    SCOPED_TRACE(f.v.display_text());
    expect_same(call("GROUPBY", {group_keys(), group_values(), f}), VAL);
  }
  expect_same(call("GROUPBY", {group_keys(), group_values(), NA}), NA);
  // Only the first name of the array takes effect: the results 2, 2 and 4 are counts, not sums.
  expect_same(call("GROUPBY", {group_keys(), group_values(), arr({{"count", "sum"}})}),
              arr({{"a", 2}, {"b", 2}, {"Total", 4}}));
}

TEST(GroupBy, TotalsOrderAndHeaders) {
  const Value k = group_keys(), v = group_values();
  // A negative total depth moves the total to the top. Ordering by the aggregate leaves ties in
  // key order, x before z, and a blank key stays last even when descending. Header mode 0 treats
  // the first row as data, so "Key" becomes a group of its own, and mode 2 adds generated labels.
  run_cases({
      {"GROUPBY", {k, v, "SUM", omitted(), 0}, arr({{"a", 6}, {"b", 4}})},
      {"GROUPBY", {k, v, "SUM", omitted(), -1}, arr({{"Total", 10}, {"a", 6}, {"b", 4}})},
      {"GROUPBY", {k, v, "SUM", omitted(), 2}, arr({{"a", 6}, {"b", 4}, {"Total", 10}})},
      {"GROUPBY", {k, v, "SUM", omitted(), 0, -1}, arr({{"b", 4}, {"a", 6}})},
      // Sort order 2 with one key column orders by the aggregate.
      {"GROUPBY", {col({"x", "y", "z"}), col({5, 1, 5}), "SUM", omitted(), 0, 2},
       arr({{"y", 1}, {"x", 5}, {"z", 5}})},
      {"GROUPBY", {col({"x", blank(), "y"}), col({1, 2, 3}), "SUM", omitted(), 0, -1},
       arr({{"y", 3}, {"x", 1}, {blank(), 2}})},
      // Headers found from the values: texts over non-texts.
      {"GROUPBY",
       {col({"Key", "a", "a"}), arr({{"Qty", "Price"}, {1, 10}, {2, 20}}), "SUM", omitted(), 0},
       arr({{"Key", "Qty", "Price"}, {"a", 3, 30}})},
      {"GROUPBY", {col({"Key", "a"}), arr({{"Qty", "Price"}, {1, 10}}), "COUNTA", 0, 0},
       arr({{"a", 1, 1}, {"Key", 1, 1}})},
      {"GROUPBY", {col({"p", "q"}), arr({{1, 10}, {2, 20}}), "SUM", 2, 0},
       arr({{"Field 1", "Value 1", "Value 2"}, {"p", 1, 10}, {"q", 2, 20}})},
      {"GROUPBY", {k, v, "SUM", 4}, VAL},
      {"GROUPBY", {k, col({1, 2, 3, 4, 5}), "SUM"}, VAL},
      {"GROUPBY", {k, v, "SUM", omitted(), 1e16}, NUM},
  });
}

TEST(GroupBy, AggregationsAndFilters) {
  const Value k = col({"g", "g"});
  // Aggregates skip texts and differ on errors: COUNT passes over #N/A, COUNTA counts it, SUM
  // returns it. PRODUCT without numbers is 0, not 1. For 3 and 5 the squared deviations sum to 2,
  // so STDEV.S is the root of 2/1 and VARP is 2/2 = 1; VAR with one number has nothing to divide
  // by.
  run_cases({
      {"GROUPBY", {k, col({"x", "y"}), "AVERAGE", omitted(), 0}, arr({{"g", DIV0}})},
      {"GROUPBY", {k, col({NA, 5}), "COUNT", omitted(), 0}, arr({{"g", 1}})},
      {"GROUPBY", {k, col({NA, 5}), "COUNTA", omitted(), 0}, arr({{"g", 2}})},
      {"GROUPBY", {k, col({NA, 5}), "SUM", omitted(), 0}, arr({{"g", NA}})},
      {"GROUPBY", {k, col({"a", "b"}), "PRODUCT", omitted(), 0}, arr({{"g", 0}})},
      {"GROUPBY", {k, col({3, 5}), "STDEV.S", omitted(), 0}, arr({{"g", std::sqrt(2.0)}})},
      {"GROUPBY", {k, col({3, 5}), "VARP", omitted(), 0}, arr({{"g", 1}})},
      {"GROUPBY", {k, col({3, "x"}), "VAR", omitted(), 0}, arr({{"g", DIV0}})},
      {"GROUPBY", {k, col({3, 5}), "MIN", omitted(), 0}, arr({{"g", 3}})},
      // The filter lines up with the data; past its end rows are left out.
      {"GROUPBY", {group_keys(), group_values(), "SUM", omitted(), 0, 1, col({1, 1})},
       arr({{"a", 2}, {"b", 1}})},
      {"GROUPBY", {group_keys(), group_values(), "SUM", omitted(), 0, 1, col({1, "yes"})}, VAL},
      {"GROUPBY", {group_keys(), group_values(), "SUM", omitted(), 0, 1, col({1, NA})}, NA},
      {"GROUPBY", {group_keys(), group_values(), "SUM", omitted(), 0, 1, blank_ref()}, CALC},
  });
}

TEST(PivotBy, CellsTotalsAndHeaders) {
  // Three rows covering three of the four row and column pairs, so that the cell r2 under c2 has
  // no data.
  const Value rows = col({"r1", "r1", "r2"});
  const Value cols = col({"c1", "c2", "c1"});
  const Value vals = col({1, 2, 3});
  // r2 has nothing under c2: empty even for COUNT, while its total counts.
  expect_same(call("PIVOTBY", {rows, cols, vals, "COUNT", 0}),
              arr({{blank(), "c1", "c2", "Total"},
                   {"r1", 1, 1, 2},
                   {"r2", 1, blank(), 1},
                   {"Total", 2, 1, 3}}));
  // The 0 after the header mode drops the Total row, and the final -1 puts the Total column ahead
  // of the others; r1 gives 1 + 2 = 3.
  expect_same(call("PIVOTBY", {rows, cols, vals, "SUM", 0, 0, 1, -1}),
              arr({{blank(), "Total", "c1", "c2"}, {"r1", 3, 1, 2}, {"r2", 3, 3, blank()}}));
  // Two value columns: a value-header row with the generated labels.
  expect_same(call("PIVOTBY", {col({"r"}), col({"c"}), arr({{1, 2}}), "SUM", 0, 0, 1, 0}),
              arr({{blank(), "c", "c"}, {blank(), "Value 1", "Value 2"}, {"r", 1, 2}}));
  expect_same(call("PIVOTBY", {rows, cols, col({1, 2}), "SUM"}), VAL);
}

TEST(PivotBy, OversizedResultRefusedBeforeComputing) {
  // 4,000 distinct row keys by 3,000 distinct column keys: 12 million cells.
  std::vector<Value> r, c, v;
  for (int i = 0; i < 4000; ++i) {
    r.push_back(Value::number(i));
    // The column keys repeat after 3,000, while each row key is new. The input is only 4,000 rows,
    // yet the result's size is the product of the two key counts.
    c.push_back(Value::number(i % 3000));
    v.push_back(Value::number(1));
  }
  const Value rv = Value::from_array(Array::from_column(std::move(r)));
  const Value cv = Value::from_array(Array::from_column(std::move(c)));
  const Value vv = Value::from_array(Array::from_column(std::move(v)));
  expect_same(call("PIVOTBY", {rv, cv, vv, "SUM", 0}), NUM);
}

TEST(DynamicArrays, CatalogueShape) {
  const std::vector<FunctionSpec> entries = dynamic_array_catalogue();
  // Equals the number of different functions called by name in these tests.
  ASSERT_EQ(entries.size(), 19u);
  EXPECT_EQ(entries.front().name, "FILTER");
  EXPECT_EQ(entries.back().name, "PIVOTBY");
  for (const FunctionSpec& e : entries) {
    SCOPED_TRACE(std::string(e.name));
    EXPECT_EQ(e.scalar_mark(0), 0);
    // Comparing two booleans checks both directions: RANDARRAY must be volatile and no other entry
    // may be.
    EXPECT_EQ(e.is_volatile, e.name == "RANDARRAY");
    EXPECT_EQ(e.category == FunctionCategory::MathTrig,
              e.name == "RANDARRAY" || e.name == "SEQUENCE");
  }
}

}  // namespace
}  // namespace tavix
