// Text cut at a separator: every piece kept, empty ones too.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "common/text/split.h"

namespace tavix {
namespace {

using Pieces = std::vector<std::string_view>;

TEST(SplitAt, KeepsEveryPiece) {
  EXPECT_EQ(split_at("a,b", ','), (Pieces{"a", "b"}));
  EXPECT_EQ(split_at("a,,b", ','), (Pieces{"a", "", "b"}));
  EXPECT_EQ(split_at(",a,", ','), (Pieces{"", "a", ""}));
  EXPECT_EQ(split_at("abc", ','), (Pieces{"abc"}));
  EXPECT_EQ(split_at("", ','), (Pieces{""}));
  EXPECT_EQ(split_at(",", ','), (Pieces{"", ""}));
  EXPECT_EQ(split_at("k\tv\t", '\t'), (Pieces{"k", "v", ""}));
  const std::string_view text = "x;y";
  const Pieces pieces = split_at(text, ';');
  EXPECT_EQ(pieces[1].data(), text.data() + 2) << "views into the text, not copies";
}

}  // namespace
}  // namespace tavix
