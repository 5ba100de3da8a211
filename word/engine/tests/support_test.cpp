#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
  EXPECT_TRUE(table_sort_less(-0.0, 0.0, false));
  EXPECT_TRUE(table_sort_less(1e308, std::nan(""), false));
}

TEST(Support, RecipientOrder) {
  const std::vector<std::string> a{"Rossi", " 10"}, b{"rossi", "9"}, c{"Bianchi"};
  EXPECT_TRUE(recipient_sort_less(b, a, {{0, false}, {1, false}}));
  EXPECT_FALSE(recipient_sort_less(a, b, {{0, false}, {1, false}}));
  EXPECT_TRUE(recipient_sort_less(a, b, {{1, true}}));
  EXPECT_FALSE(recipient_sort_less(c, a, {{1, false}}));  // a missing column is the empty text: after numbers
  EXPECT_TRUE(recipient_sort_less(c, a, {{0, false}}));
  EXPECT_FALSE(recipient_sort_less(a, a, {{0, false}}));
}

TEST(Support, RowsEraserAndStroke) {
  const auto rows = rows_from_cells({"1", "2", "3", "4", "5", "6", "7"}, 3);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], std::vector<std::string>{"7"});
  std::optional<EraserCandidate> best;
  pick_eraser_border(best, EraserCandidate{5.0f, 0});
  EXPECT_FALSE(best);
  pick_eraser_border(best, EraserCandidate{2.0f, 0});
  pick_eraser_border(best, EraserCandidate{2.005f, 1});
  ASSERT_TRUE(best);
  EXPECT_EQ(best->depth, 1u);
  std::optional<EraserCandidate> other;
  pick_eraser_border(other, EraserCandidate{2.0f, 0});
  pick_eraser_border(other, EraserCandidate{2.5f, 1});
  EXPECT_EQ(other->depth, 0u);
  EXPECT_EQ(no_border_error().display(), "there's no border between two cells there");
  EXPECT_EQ(stroke_rect(100, 50, 40, 20, 60, 30), (StrokeRect{40, 20, 60, 30}));
  EXPECT_EQ(stroke_rect(NAN, 50, 40, 20, -3, 30), (StrokeRect{40, 20, 0, 30}));
  EXPECT_EQ(stroke_rect(INFINITY, 0, INFINITY, 0, 1, 1), StrokeRect{});
}

TEST(Support, GridColumnsTextsAndPaths) {
  Table t = Table::new_grid(2, 3, 300);
  EXPECT_EQ(selected_grid_columns(t, {{0, 1}, {1, 2}}), (std::pair<std::uint32_t, std::uint32_t>{1, 3}));
  EXPECT_EQ(single_char_texts("a\u00e9\U0001F600"), (std::vector<std::string>{"a", "\u00e9", "\U0001F600"}));
  EXPECT_EQ(chars_to_text({{0, U'a'}, {1, U'\u00e9'}}), "a\u00e9");
  const std::map<std::uint32_t, int> m{{3, 0}, {1, 0}};
  EXPECT_EQ(paths_with_prefix(m, {4, 5}), (std::vector<IndexPath>{{1, 4, 5}, {3, 4, 5}}));
  const std::map<std::string, int> blocks{{"b", 2}, {"a", 1}, {"c", 3}};
  EXPECT_EQ(building_block_list(blocks, 2), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tavix::word
