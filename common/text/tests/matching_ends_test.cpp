// The equal start and end of two sequences, the end never reaching into
// the start.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "common/text/matching_ends.h"

namespace tavix {
namespace {

TEST(MatchingEnds, StartFirstThenTheEndOfWhatIsLeft) {
  struct Case {
    std::string_view a, b;
    std::size_t prefix, suffix;
  };
  const Case cases[] = {
      {"", "", 0, 0},
      {"abc", "abc", 3, 0},      // all of it is the start
      {"abc", "", 0, 0},
      {"abXc", "abYc", 2, 1},
      {"aaa", "aa", 2, 0},       // the end does not count the start again
      {"abca", "aba", 2, 1},
      {"xbc", "ybc", 0, 2},
      {"ab", "cd", 0, 0},
  };
  for (const Case& c : cases) {
    const MatchingEnds m = matching_ends(c.a, c.b);
    EXPECT_EQ(m.prefix, c.prefix) << c.a << " / " << c.b;
    EXPECT_EQ(m.suffix, c.suffix) << c.a << " / " << c.b;
  }
  // Any indexable items that compare with ==.
  const std::vector<int> old_paragraphs{1, 2, 3, 4}, new_paragraphs{1, 5, 4};
  const MatchingEnds m = matching_ends(old_paragraphs, new_paragraphs);
  EXPECT_EQ(m.prefix, 1u);
  EXPECT_EQ(m.suffix, 1u);
}

}  // namespace
}  // namespace tavix
