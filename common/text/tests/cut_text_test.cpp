// Texts shortened to a number of characters, with "…" where they were cut.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text/cut_text.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

TEST(CutText, FirstCharactersAndAnEllipsis) {
  expect_calls<std::string_view, std::size_t, std::string>(cut_after_chars, {
      {"", 3, ""},
      {"abc", 3, "abc"},
      {"abcd", 3, "abc\u2026"},
      {"a", 0, "\u2026"},
      {"", 0, ""},
      // Characters, not bytes: two-, three- and four-byte ones.
      {"\u00e8\u00e8\u00e8", 3, "\u00e8\u00e8\u00e8"},
      {"\u00e8\u00e8\u00e8\u00e8", 3, "\u00e8\u00e8\u00e8\u2026"},
      {"a\u20acb", 2, "a\u20ac\u2026"},
      {"\U0001F600\U0001F600", 1, "\U0001F600\u2026"},
      // A byte that starts no character counts as one; a sequence cut short
      // at the end of the text is one such byte after another.
      {"ab\x80" "cd", 3, "ab\x80\u2026"},
      {"ab\xE2\x82", 3, "ab\xE2\u2026"},
      {"ab\xE2\x82", 4, "ab\xE2\x82"},
  });
}

}  // namespace
}  // namespace tavix
