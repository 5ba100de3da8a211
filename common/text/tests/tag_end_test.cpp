// The end of a tag: quoted values may hold '>' of either quote kind.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/text/tag_end.h"

namespace tavix {
namespace {

TEST(QuotedTagEnd, SkipsQuotedValues) {
  constexpr auto npos = std::string_view::npos;
  struct Case {
    std::string_view text;
    std::size_t from;
    std::size_t end;
  };
  const Case cases[] = {
      {"<a>", 1, 2},
      {"<a b=\"x>y\">", 1, 10},
      {"<a b='x>y'>", 1, 10},
      {"<a b=\"it's\">", 1, 11},        // the other quote inside a value is plain text
      {"<a b='say \"hi\"'/>", 1, 16},
      {"<a b=\"x>", 1, npos},            // an unclosed quote runs to the end
      {"<a b", 1, npos},
      {"", 0, npos},
      {"<a><b>", 3, 5},                  // the scan starts at `from`
      {"<a>", 3, npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
    EXPECT_EQ(quoted_tag_end(c.text, c.from), c.end);
  }
  static_assert(quoted_tag_end("<a b='>'>", 1) == 8);
}

}  // namespace
}  // namespace tavix
