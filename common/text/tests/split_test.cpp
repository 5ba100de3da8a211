// Texts cut at a separator: every piece kept, the empty ones too.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/text/split.h"

namespace tavix {
namespace {

TEST(Split, EveryPieceBetweenTheSeparators) {
  using Pieces = std::vector<std::string_view>;
  struct Case {
    std::string_view text, sep;
    Pieces pieces;
  };
  const Case cases[] = {
      {"", ";", {""}},
      {"a", ";", {"a"}},
      {"a;b;c", ";", {"a", "b", "c"}},
      {";a;", ";", {"", "a", ""}},
      {"a;;b", ";", {"a", "", "b"}},
      {"a, b,, c", ", ", {"a", "b,", "c"}},  // a longer separator, not its characters
      {"x--y---z", "--", {"x", "y", "-z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.sep));
    EXPECT_EQ(split_on(c.text, c.sep), c.pieces);
  }
}

TEST(SplitAt, KeepsEveryPiece) {
  using Pieces = std::vector<std::string_view>;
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
