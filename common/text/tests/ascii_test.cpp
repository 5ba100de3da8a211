// ASCII case: letters only, and nothing beyond ASCII.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/text/ascii.h"
#include "common/text/ascii_upper.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

TEST(Ascii, EqualButForTheCaseOfAsciiLetters) {
  const auto f = [&](const auto& a, const auto& b) { return ascii::iequal(a, b); };
  expect_calls<std::string_view, std::string_view, bool>(f, {
      {"", "", true},
      {"MERGEFORMAT", "mergeformat", true},
      {"Arial", "ARIAL", true},
      {"abc", "abcd", false},
      {"[", "{", false},           // 0x5B and 0x7B differ by 0x20 but are no letters
      {"@", "`", false},
      {"\xC3\x84", "\xC3\xA4", false},  // Ä and ä: no folding beyond ASCII
  });
  static_assert(ascii::lower('Z') == 'z' && ascii::lower('z') == 'z' && ascii::lower('1') == '1');
}

TEST(Ascii, CapitalsAndSmallLettersOfAsciiOnly) {
  // Both ends of the alphabet, the bytes next to it, and UTF-8 left whole.
  EXPECT_EQ(ascii::uppered("azAZ@[`{09 \xC3\xA4"), "AZAZ@[`{09 \xC3\xA4");
  EXPECT_EQ(ascii::lowered("azAZ@[`{09 \xC3\x84"), "azaz@[`{09 \xC3\x84");
  EXPECT_EQ(ascii::uppered(""), "");
}

TEST(Ascii, TrimsAsciiWhiteSpaceOrBlanks) {
  // The six bytes of the C locale's isspace, and nothing beyond them: NUL,
  // the unit separator and a no-break space in UTF-8 stay.
  const auto trim = [](std::string_view s) { return ascii::trim(s); };
  expect_calls<std::string_view, std::string_view>(trim, {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {" \t a b \r\n", "a b"},
      {std::string_view("\0a\0", 3), std::string_view("\0a\0", 3)},
      {"\x1F" "a", "\x1F" "a"},
      {"\xC2\xA0" "a", "\xC2\xA0" "a"},
  });
  EXPECT_EQ(ascii::trim_start("  a  "), "a  ");
  EXPECT_EQ(ascii::trim_end("  a \n"), "  a");
  // Blanks are space and tab only: a line break is kept.
  EXPECT_EQ(ascii::trim_blanks(" \ta\t "), "a");
  EXPECT_EQ(ascii::trim_blanks("\na\r"), "\na\r");
  static_assert(ascii::is_space('\v') && !ascii::is_space('\x1C') && !ascii::is_space('\b'));
}

}  // namespace
}  // namespace tavix
