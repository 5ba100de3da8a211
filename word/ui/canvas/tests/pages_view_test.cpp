#include "word/ui/canvas/pages_view.h"
#include "common/text/tests/expect_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tavix::word::ui {
namespace {

TEST(WordPagesView, PagesAreCentredWithGapsAndLabels) {
  // A portrait A4 page, a landscape one, and a page wider than the window.
  const std::vector<std::pair<float, float>> sizes{{595, 842}, {842, 595}, {2000, 100}};
  const std::vector<WordPageSlot> slots = word_page_slots(sizes, 1.5f, 1400, 40, 20);
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_FLOAT_EQ(slots[0].width, 892.5f);
  EXPECT_FLOAT_EQ(slots[0].height, 1263);
  EXPECT_FLOAT_EQ(slots[0].x, std::round((1400 - 892.5f) / 2 * 32) / 32);
  EXPECT_FLOAT_EQ(slots[0].y, 52);
  EXPECT_FLOAT_EQ(slots[0].label_y, 52 + 1263);
  EXPECT_FLOAT_EQ(slots[1].y, 52 + 1263 + 20 + 12);
  EXPECT_FLOAT_EQ(slots[1].width, 1263);  // each page at its own size
  EXPECT_FLOAT_EQ(slots[1].x, std::round((1400 - 1263) / 2.0f * 32) / 32);
  EXPECT_FLOAT_EQ(slots[2].x, 16);  // wider than the window: 16 from the edge
}

TEST(WordPagesView, OnlyPagesOverlappingTheViewAreInView) {
  const std::vector<std::pair<float, float>> sizes(30, {595, 842});
  const std::vector<WordPageSlot> slots = word_page_slots(sizes, 1, 800, 0, 20);
  // Each page takes 12 + 842 + 20 = 874.
  const auto in_view = [&](const auto& top, const auto& bottom) { return word_pages_in_view(slots, top, bottom); };
  expect_calls<float, float, std::vector<std::size_t>>(in_view, {
      {0, 900, {0, 1}},             // the first page, and the top of the second
      {0, 12, {}},                  // only the gap above the first page
      {854, 886, {}},               // the first label and the second gap
      {853, 887, {0, 1}},           // one unit into each page
      {874 * 10, 874 * 11, {10}},   // exactly one page's band
      {874 * 29 + 500, 1e9, {29}},  // past the end
      {1e9, 2e9, {}},
  });
}

TEST(WordPagesView, ZoomWithinAHundredthKeepsTheTexture) {
  expect_calls<float, float, bool>(word_texture_fits, {{1, 1, true},
                                                       {1, 1.009f, true},
                                                       {1, 0.991f, true},
                                                       {1, 1.25f, false},
                                                       {1.25f, 1, false},
                                                       {2, 1.98f, false}});
  EXPECT_FLOAT_EQ(word_view_scale(1), 96.0f / 72.0f);
  EXPECT_FLOAT_EQ(word_view_scale(1.5f), 2);
}

TEST(WordBlockPages, PagesFitTheColumnButNeverGrowPastTheZoom) {
  struct Case {
    float page, width, zoom, scale;
  } cases[] = {{600, 1200, 1.5f, 1.5f}, {600, 600, 1.5f, 1}, {600, 300, 1, 0.5f}, {0, 300, 1.25f, 1.25f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(word_block_page_scale(c.page, c.width, c.zoom), c.scale) << c.page << " " << c.width;
}

}  // namespace
}  // namespace tavix::word::ui
