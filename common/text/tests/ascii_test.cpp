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

}  // namespace
}  // namespace tavix
