#include <gtest/gtest.h>

#include "word/layout/layout.h"

namespace tavix::word::layout {
namespace {

TEST(ReorderLineLevels, Table) {
  struct Case {
    std::vector<std::uint8_t> levels;
    std::vector<std::uint64_t> order;
  } cases[] = {
      {{}, {}},
      {{0, 0, 0}, {0, 1, 2}},
      {{2, 2}, {0, 1}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      {{1, 1, 1}, {2, 1, 0}},
      {{1, 2, 2, 1}, {3, 1, 2, 0}},
      {{0, 1, 2}, {0, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.levels));
    EXPECT_EQ(reorder_line_levels(c.levels), c.order);
  }
}

}  // namespace
}  // namespace tavix::word::layout
