// Orderings of sorted worksheet data and the sorted lookups' binary searches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/functions/detail/ordering.h"
#include "sheet/functions/tests/test_values.h"

namespace tavix {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

using testvalues::boolean;
using testvalues::err;
using testvalues::num;
using testvalues::txt;

// The payload is the row's input index, so after a sort the payloads spell out the permutation
// that was applied.
std::vector<KeyRow> single_key_rows(const std::vector<Value>& keys) {
  std::vector<KeyRow> rows;
  for (size_t i = 0; i < keys.size(); ++i) rows.push_back({{keys[i]}, i});
  return rows;
}

std::vector<size_t> payloads(const std::vector<KeyRow>& rows) {
  std::vector<size_t> out;
  for (const KeyRow& r : rows) out.push_back(r.payload);
  return out;
}

// --- Numbers --------------------------------------------------------------------

TEST(Ordering, NumberOrderIsTotalOrder) {
  const double pos_nan = std::nan("");
  // Negating the NaN sets its sign bit, and that bit alone decides which end of the sorted list it
  // goes to.
  const double neg_nan = -std::nan("");
  std::vector<double> v = {1.0, pos_nan, -0.0, kInf, 0.0, -kInf, neg_nan, -2.5, 0.0, -0.0};
  sort_numbers(v);
  // Fatal on purpose: the checks below index up to v[9].
  ASSERT_EQ(v.size(), 10u);
  // A NaN never equals itself and -0.0 == 0.0 holds, so these positions are checked through isnan
  // and signbit instead of plain equality.
  EXPECT_TRUE(std::isnan(v[0]) && std::signbit(v[0]));
  EXPECT_EQ(v[1], -kInf);
  EXPECT_EQ(v[2], -2.5);
  EXPECT_TRUE(v[3] == 0 && std::signbit(v[3]));
  EXPECT_TRUE(v[4] == 0 && std::signbit(v[4]));
  EXPECT_TRUE(v[5] == 0 && !std::signbit(v[5]));
  EXPECT_TRUE(v[6] == 0 && !std::signbit(v[6]));
  EXPECT_EQ(v[7], 1.0);
  EXPECT_EQ(v[8], kInf);
  EXPECT_TRUE(std::isnan(v[9]) && !std::signbit(v[9]));

  EXPECT_TRUE(number_less(-0.0, 0.0));
  EXPECT_FALSE(number_less(0.0, -0.0));
  EXPECT_FALSE(number_less(1.0, 1.0));
  // The loose order: a NaN is never less either way, -0 equals +0.
  EXPECT_FALSE(number_less_loose(pos_nan, 1.0));
  EXPECT_FALSE(number_less_loose(1.0, pos_nan));
  EXPECT_FALSE(number_less_loose(-0.0, 0.0));
  EXPECT_TRUE(number_less_loose(-1.0, 0.0));
}

// --- Key order ------------------------------------------------------------------------

TEST(Ordering, KeyOrderOfMixedKinds) {
  // 2, blank, "b", TRUE, #N/A, 1, "A"
  const std::vector<Value> keys = {num(2),  Value(),          txt("b"), boolean(true),
                                   err(CellError::NA), num(1), txt("A")};
  const int64_t up[] = {1};
  const int64_t down[] = {-1};

  std::vector<KeyRow> asc = single_key_rows(keys);
  sort_key_rows(asc, up);
  // 1, 2, "A", "b", TRUE, #N/A, blank
  EXPECT_EQ(payloads(asc), (std::vector<size_t>{5, 0, 6, 2, 3, 4, 1}));

  // Descending is not the ascending result reversed: the blank, payload 1, stays last in both.
  std::vector<KeyRow> desc = single_key_rows(keys);
  sort_key_rows(desc, down);
  // #N/A, TRUE, "b", "A", 2, 1, blank
  EXPECT_EQ(payloads(desc), (std::vector<size_t>{4, 3, 2, 6, 0, 5, 1}));
}

// Sorting must be stable for keys that count as equal, whatever the direction. A descending sort
// done by reversing an ascending one would give 2, 1, 0 for three equal keys and fail here.
TEST(Ordering, EqualKeysKeepInputOrder) {
  struct Case {
    const char* name;
    std::vector<Value> keys;
  } cases[] = {
      {"caseless texts", {txt("abc"), txt("ABC"), txt("Abc")}},
      {"any two errors", {err(CellError::NA), err(CellError::Div0), err(CellError::Value)}},
      {"numbers equal to 15 digits", {num(0.3), num(0.1 + 0.2), num(0.30000000000000004)}},
      {"blanks", {Value(), Value()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int64_t dir : {int64_t{1}, int64_t{0}, int64_t{-1}}) {
      std::vector<KeyRow> rows = single_key_rows(c.keys);
      // Directions come as an array with one entry per key column, hence a single element for
      // these one-key rows.
      const int64_t d[] = {dir};
      sort_key_rows(rows, d);
      std::vector<size_t> identity(c.keys.size());
      for (size_t i = 0; i < identity.size(); ++i) identity[i] = i;
      EXPECT_EQ(payloads(rows), identity) << "direction " << dir;
    }
  }
}

// The result is compared exactly, so it has to be -1, 0 or 1 and not just carry the right sign.
// Direction flips the order of numbers and texts, but a blank against a value gives the same
// answer both ways.
TEST(Ordering, DirectedKeyCompare) {
  struct Case {
    Value a, b;
    int64_t direction;
    int result;
  } cases[] = {
      {num(1), num(2), 1, -1},
      {num(1), num(2), -1, 1},
      {Value(), num(2), 1, 1},   // blanks last ascending
      {Value(), num(2), -1, 1},  // and descending
      {num(2), Value(), -1, -1},
      {Value(), Value(), -1, 0},
      {err(CellError::Div0), err(CellError::NA), -1, 0},
      {txt("a"), num(5), 1, 1},  // texts after numbers ascending
      {txt("a"), num(5), -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.display_text() + " vs " + c.b.display_text());
    EXPECT_EQ(directed_key_compare(c.a, c.b, c.direction), c.result);
  }
}

TEST(Ordering, KeyRowsSkipMissingPositions) {
  // Three directions, rows of two keys: the third is skipped.
  const int64_t dirs[] = {1, -1, 1};
  std::vector<KeyRow> rows = {
      {{num(1), num(1)}, 0},
      {{num(1), num(5)}, 1},
      {{num(0), num(0)}, 2},
      {{num(1), num(5), num(-9)}, 3},  // ties row 1 on the first two keys
  };
  // Row 2 leads with first key 0. The others tie on 1, and the second key, descending, puts the 5s
  // of rows 1 and 3 before the 1 of row 0.
  sort_key_rows(rows, dirs);
  EXPECT_EQ(payloads(rows), (std::vector<size_t>{2, 1, 3, 0}));
  // After the sort these are payloads 1 and 3. Being less in neither direction makes them
  // equivalent, since the -9 has no counterpart to compare with.
  EXPECT_FALSE(key_row_less(rows[1].keys, rows[2].keys, dirs));
  EXPECT_FALSE(key_row_less(rows[2].keys, rows[1].keys, dirs));
}

TEST(Ordering, GroupKeys) {
  // Distinct keys of width 2 in order of first occurrence.
  const std::vector<KeyRow> keys = {
      {{txt("b"), num(1)}, 0},
      {{txt("a"), num(2)}, 1},
      {{txt("a"), Value()}, 2},
      {{txt("c"), num(2)}, 3},
      {{txt("a"), num(1)}, 4},
  };
  struct Case {
    // The magnitude is a field number counted from 1 and the sign gives the direction. With -2 the
    // second fields order as 2, 2, 1, 1, blank; within each tie the text ascends, so "a" (1)
    // precedes "c" (3) and "a" (4) precedes "b" (0).
    int64_t sort_order;
    std::vector<size_t> order;
  } cases[] = {
      // By the second field descending, blanks last; ties by both fields.
      {-2, {1, 3, 4, 0, 2}},
      {2, {4, 0, 1, 3, 2}},
      // No sort column, or one past the key width: all fields ascending.
      {0, {4, 1, 2, 0, 3}},
      {3, {4, 1, 2, 0, 3}},
      {-3, {4, 1, 2, 0, 3}},
      {-1, {3, 0, 4, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort_order);
    // Sorting works in place, so each case starts from a fresh copy in first-occurrence order.
    std::vector<KeyRow> rows = keys;
    sort_group_keys(rows, c.sort_order, 2);
    EXPECT_EQ(payloads(rows), c.order);
  }
}

TEST(Ordering, ResultRowsByValueColumn) {
  // GROUPBY with key width 1 and sort order -2: by the first value column
  // descending, blanks last, equal values keeping their key order.
  std::vector<KeyRow> rows = {
      {{txt("a"), num(3)}, 0},
      {{txt("b"), Value()}, 1},
      {{txt("c"), num(7)}, 2},
      {{txt("d"), num(3)}, 3},
      {{txt("e")}, 4},  // no value column: reads as blank
  };
  // Column 2 counts from 1 across the whole row, so it is the value just after the single key. The
  // two 3s keep rows 0 and 3 in order, and both blanks end up last.
  sort_rows_by_column(rows, 2, -2);
  EXPECT_EQ(payloads(rows), (std::vector<size_t>{2, 0, 3, 1, 4}));
  // A column past every row: all read blank, nothing moves.
  sort_rows_by_column(rows, 9, 9);
  // The second sort started from the already rearranged rows, so an unchanged result shows that
  // ties keep the current order, not the payload order.
  EXPECT_EQ(payloads(rows), (std::vector<size_t>{2, 0, 3, 1, 4}));
}

// --- FREQUENCY, ROMAN, holidays ---------------------------------------------

TEST(Ordering, BinsRomanAndDays) {
  const double bins[] = {3, 1, 2, 1};
  std::vector<size_t> positions = {0, 1, 2, 3};
  sort_bin_positions(positions, bins);
  // Only the positions move; bins stays as it was. The two bins equal to 1 keep positions 1 and 3
  // in order.
  EXPECT_EQ(positions, (std::vector<size_t>{1, 3, 2, 0}));
  // A position past the end reads 0.
  EXPECT_TRUE(bin_index_less(7, 1, bins));
  // bins[1] is 1 and position 7 reads as 0, so the comparison is 1 < 0.
  EXPECT_FALSE(bin_index_less(1, 7, bins));

  std::vector<RomanCandidate> cands = {
      {"CDXCIX", 499}, {"LDVLIV", 499}, {"XDIX", 499}, {"ID", 499}, {"CD", 400}, {"D", 500}};
  sort_roman_candidates(cands);
  std::vector<std::string> texts;
  for (const auto& c : cands) texts.push_back(c.numeral);
  // Larger values come first, then shorter numerals: for 499, ID (2 letters) precedes XDIX (4) and
  // the two six-letter spellings.
  EXPECT_EQ(texts, (std::vector<std::string>{"D", "ID", "XDIX", "CDXCIX", "LDVLIV", "CD"}));

  std::vector<int64_t> days = {45306, -3, 45306, 0, 12};
  sort_day_numbers(days);
  // Duplicate days are kept, so 45306 appears twice.
  EXPECT_EQ(days, (std::vector<int64_t>{-3, 0, 12, 45306, 45306}));
}

// --- Sorted search ----------------------------------------------------------------

TEST(Ordering, SortedSearchCounts) {
  const std::vector<Value> up = {num(1), num(3), num(5)};
  const std::vector<Value> down = {num(5), num(3), num(1)};
  const std::vector<Value> gap = {num(1), Value(), num(5)};
  const std::vector<Value> blanks = {Value(), Value(), Value()};
  const std::vector<Value> none;
  // Not sorted: the answer is whatever the fixed probe order yields.
  const std::vector<Value> unsorted = {num(1), num(1), num(1), num(5), num(1)};
  // Unlike in the key sort, where any two errors tie, the search ranks #DIV/0! before #N/A, so
  // only one element lies before the needle.
  const std::vector<Value> errors = {err(CellError::Div0), err(CellError::NA)};
  struct Case {
    const char* name;
    // Points at the vectors declared above, which several cases share.
    const std::vector<Value>* v;
    Value needle;
    bool descending;
    // Expected counts of leading elements: not_past includes those equal to the needle, before
    // leaves them out. Searching 3 in 1, 3, 5 gives 2 and 1; for the absent 4 both are 2.
    size_t not_past, before;
  } cases[] = {
      {"needle present", &up, num(3), false, 2, 1},
      {"needle between", &up, num(4), false, 2, 2},
      {"needle below", &up, num(0), false, 0, 0},
      {"needle above", &up, num(9), false, 3, 3},
      {"descending", &down, num(3), true, 2, 1},
      {"descending above", &down, num(9), true, 0, 0},
      {"descending below", &down, num(0), true, 3, 3},
      {"blank probe fails", &gap, num(3), false, 1, 1},
      {"empty vector", &none, num(3), false, 0, 0},
      {"only blanks", &blanks, num(3), false, 0, 0},
      {"probe order", &unsorted, num(3), false, 3, 3},
      {"errors ordered", &errors, err(CellError::NA), false, 2, 1},
      {"texts caseless", &up, txt("a"), false, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the "probe order" case, 1, 1, 1, 5, 1 with needle 3 must give 3. A search that went from
    // index 2 straight to index 4 would miss the 5 and answer 5, so changing the probe sequence
    // breaks this row even though sorted data would still pass.
    EXPECT_EQ(count_leading_not_past(*c.v, c.needle, c.descending), c.not_past);
    EXPECT_EQ(count_leading_before(*c.v, c.needle, c.descending), c.before);
  }
}

}  // namespace
}  // namespace tavix
