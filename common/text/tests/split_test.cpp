// Texts cut at a separator: every piece kept, the empty ones too.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/text/split.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

TEST(Split, EveryPieceBetweenTheSeparators) {
  using Pieces = std::vector<std::string_view>;
  const auto f = [&](const auto& text, const auto& sep) { return split_on(text, sep); };
  expect_calls<std::string_view, std::string_view, Pieces>(f, {
      {"", ";", {""}},
      {"a", ";", {"a"}},
      {"a;b;c", ";", {"a", "b", "c"}},
      {";a;", ";", {"", "a", ""}},
      {"a;;b", ";", {"a", "", "b"}},
      {"a, b,, c", ", ", {"a", "b,", "c"}},  // a longer separator, not its characters
      {"x--y---z", "--", {"x", "y", "-z"}},
  });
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

// A carriage return goes only where a line feed follows it, as a Windows
// file ends its lines; a lone one (an old Mac file's) stays in the text.
TEST(TextLines, LineFeedsSplitAndEndingCarriageReturnsGo) {
  using Lines = std::vector<std::string_view>;
  expect_results<std::string_view, Lines>(text_lines, {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n\r\n", {"a", "b", ""}},
      {"a\rb\r", {"a\rb"}},
      {"a\r\r\nb", {"a\r", "b"}},
      {"\n\nx", {"", "", "x"}},
  });
}

}  // namespace
}  // namespace tavix
