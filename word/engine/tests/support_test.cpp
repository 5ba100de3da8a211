/*
 * Checks the helpers behind table sorting, mail-merge recipient sorting, table drawing and
 * erasing, and a few small text and path conversions. The functions are called directly on literal
 * values, with no session involved. The sorting tests run the comparison functions through the
 * standard sorts, which need a strict ordering, and compare the resulting order of rows. Much of
 * the input is chosen for its edge cases: signed zeros, NaN, infinities, missing columns and short
 * rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "word/engine/detail/support.h"

namespace tavix::word {
namespace {

TEST(Support, TableSortOrder) {
  std::vector<TableSortValue> v{collation_sort_key("apple", std::nullopt), 10.0, 2.0};
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return table_sort_less(a, b, false); });
  EXPECT_EQ(std::get<double>(v[0]), 2.0);
  EXPECT_EQ(std::get<double>(v[1]), 10.0);
  EXPECT_TRUE(std::holds_alternative<SortKey>(v[2]));
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return table_sort_less(a, b, true); });
  EXPECT_TRUE(std::holds_alternative<SortKey>(v[0]));
  EXPECT_EQ(std::get<double>(v[1]), 10.0);
  // Plain `<` finds -0.0 and 0.0 equal and is false for anything compared with NaN. The ordering
  // here separates the zeros and puts NaN after the largest numbers.
  EXPECT_TRUE(table_sort_less(-0.0, 0.0, false));
  EXPECT_TRUE(table_sort_less(1e308, std::nan(""), false));
}

TEST(Support, TableSortValuesNumbersFirstInTheTotalOrder) {
  // Returns row indices in sorted order and leaves the keys alone. Because the sort is stable,
  // keys that compare equal show up in their original order.
  const auto order = [](const std::vector<TableSortValue>& keys, bool descending) {
    std::vector<std::size_t> out(keys.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
    std::stable_sort(out.begin(), out.end(),
                     [&](std::size_t x, std::size_t y) { return table_sort_less(keys[x], keys[y], descending); });
    return out;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<TableSortValue> keys{10.0, SortKey{{1}, {}, "x"}, 2.0};
  EXPECT_EQ(order(keys, false), (std::vector<std::size_t>{2, 0, 1}));
  // Descending turns round the kinds as well, so the text comes before the numbers.
  EXPECT_EQ(order(keys, true), (std::vector<std::size_t>{1, 0, 2}));

  const std::vector<TableSortValue> floats{nan, 0.0, -0.0, inf, -inf, -nan, -1.0};
  // In values: -nan, -inf, -1, -0, 0, inf, nan.
  EXPECT_EQ(order(floats, false), (std::vector<std::size_t>{5, 4, 6, 2, 1, 3, 0}));

  // Parts in turn, a prefix first; equal keys keep their order both ways.
  const std::vector<TableSortValue> texts{SortKey{{1, 2}, {}, "a"}, SortKey{{1}, {9}, "z"}, SortKey{{1}, {9}, "y"},
                                          SortKey{{1}, {9}, "y"}};
  EXPECT_EQ(order(texts, false), (std::vector<std::size_t>{2, 3, 1, 0}));
  EXPECT_EQ(order(texts, true), (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(Support, RecipientOrder) {
  const std::vector<std::string> a{"Rossi", " 10"}, b{"rossi", "9"}, c{"Bianchi"};
  // The first column ties because case is ignored, so the second decides: 9 is less than 10 as a
  // number, with the leading space skipped. As plain text " 10" would come first.
  EXPECT_TRUE(recipient_sort_less(b, a, {{0, false}, {1, false}}));
  EXPECT_FALSE(recipient_sort_less(a, b, {{0, false}, {1, false}}));
  EXPECT_TRUE(recipient_sort_less(a, b, {{1, true}}));
  EXPECT_FALSE(recipient_sort_less(c, a, {{1, false}}));  // a missing column is the empty text: after numbers
  EXPECT_TRUE(recipient_sort_less(c, a, {{0, false}}));
  // A row must not be less than itself, or the standard sorts have undefined behavior.
  EXPECT_FALSE(recipient_sort_less(a, a, {{0, false}}));
}

TEST(Support, RecipientRowsByRulesNumbersBeforeTexts) {
  const auto order = [](const std::vector<std::vector<std::string>>& rows, const std::vector<RecipientSortKey>& keys) {
    std::vector<std::size_t> out(rows.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
    std::stable_sort(out.begin(), out.end(),
                     [&](std::size_t x, std::size_t y) { return recipient_sort_less(rows[x], rows[y], keys); });
    return out;
  };
  const std::vector<std::vector<std::string>> rows{{"10"}, {" 9"}, {"b"}, {"A"}, {}, {"inf"}, {"1e999"}, {"-2.5e1"}};
  // Numbers first: -25, 9, 10. Then texts: the empty row, "1e999", "A", "b", "inf". "1e999"
  // doesn't fit a double and "inf" isn't taken as a number, so both sort as text.
  EXPECT_EQ(order(rows, {{0, false}}), (std::vector<std::size_t>{7, 1, 0, 4, 6, 3, 2, 5}));

  // The first rule that tells the rows apart decides.
  const std::vector<std::vector<std::string>> people{{"Rossi", "Anna"}, {"Bianchi", "Luca"}, {"rossi", "Carla"}};
  // The two Rossi rows tie under the first rule, and Anna precedes Carla under the second, which
  // keeps its own direction.
  EXPECT_EQ(order(people, {{0, true}, {1, false}}), (std::vector<std::size_t>{0, 2, 1}));
  EXPECT_EQ(order(people, {{0, false}, {1, true}}), (std::vector<std::size_t>{1, 2, 0}));
}

TEST(Support, RowsEraserAndStroke) {
  // Seven cells in rows of three leave a last row of one cell, which isn't padded.
  const auto rows = rows_from_cells({"1", "2", "3", "4", "5", "6", "7"}, 3);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], std::vector<std::string>{"7"});
  std::optional<EraserCandidate> best;
  // A border at distance 5 is out of reach, so nothing is picked.
  pick_eraser_border(best, EraserCandidate{5.0f, 0});
  EXPECT_FALSE(best);
  pick_eraser_border(best, EraserCandidate{2.0f, 0});
  // The distances differ by just 0.005, which counts as a tie, and then the deeper table wins.
  // Below, a gap of 0.5 is no tie and the nearer border stays.
  pick_eraser_border(best, EraserCandidate{2.005f, 1});
  ASSERT_TRUE(best);
  EXPECT_EQ(best->depth, 1u);
  std::optional<EraserCandidate> other;
  pick_eraser_border(other, EraserCandidate{2.0f, 0});
  pick_eraser_border(other, EraserCandidate{2.5f, 1});
  EXPECT_EQ(other->depth, 0u);
  EXPECT_EQ(no_border_error().display(), "there's no border between two cells there");
  EXPECT_EQ(stroke_rect(100, 50, 40, 20, 60, 30), (StrokeRect{40, 20, 60, 30}));
  // The NaN is passed over in favor of the finite 40, and the negative width becomes 0. If no
  // finite value is left for a coordinate, the result is the default rectangle.
  EXPECT_EQ(stroke_rect(NAN, 50, 40, 20, -3, 30), (StrokeRect{40, 20, 0, 30}));
  EXPECT_EQ(stroke_rect(INFINITY, 0, INFINITY, 0, 1, 1), StrokeRect{});
}

TEST(Support, GridColumnsTextsAndPaths) {
  Table t = Table::new_grid(2, 3, 300);
  // The pair is a half-open range: columns 1 and 2 are selected, so the end is 3.
  EXPECT_EQ(selected_grid_columns(t, {{0, 1}, {1, 2}}), (std::pair<std::uint32_t, std::uint32_t>{1, 3}));
  // Splits by code point, not by byte, so the two-byte and four-byte characters stay whole.
  EXPECT_EQ(single_char_texts("a\u00e9\U0001F600"), (std::vector<std::string>{"a", "\u00e9", "\U0001F600"}));
  EXPECT_EQ(chars_to_text({{0, U'a'}, {1, U'\u00e9'}}), "a\u00e9");
  const std::map<std::uint32_t, int> m{{3, 0}, {1, 0}};
  // Each map key goes in front of the given path, in the map's ascending order.
  EXPECT_EQ(paths_with_prefix(m, {4, 5}), (std::vector<IndexPath>{{1, 4, 5}, {3, 4, 5}}));
  const std::map<std::string, int> blocks{{"b", 2}, {"a", 1}, {"c", 3}};
  // The map's key order decides which entries fit the limit of 2, not the order in which they were
  // written.
  EXPECT_EQ(building_block_list(blocks, 2), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tavix::word
