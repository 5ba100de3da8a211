// Text read one code at a time the way comparisons read it (the UTF-8
// routine itself is tested below both engines).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "sheet/core/char_codes.h"

namespace tavix {
namespace {

// The one reading of text that comparisons, criteria and the text
// functions share: each character lowered alone, a byte that starts no
// character kept as 0x110000 + byte (and never lowered or joined).
TEST(Utf8, CodesAndOneCharacterLowering) {
  struct Case {
    std::string_view bytes;
    std::u32string lowered;
  };
  constexpr char32_t kByte = kInvalidByteBase;
  const Case cases[] = {
      {"AbZ", U"abz"},
      {"\xC3\x84\xC3\xA4", U"\u00E4\u00E4"},  // Ä, ä
      {"\xC4\xB0", U"i"},                        // U+0130: the first character of its mapping
      {"\xCE\xA3\xCF\x82", U"\u03C3\u03C2"},  // Σ lowers to σ, even last; ς stays
      {"\xF0\x9D\x90\x80", U"\U0001D400"},     // no case: kept
      {"a\xC3", {U'a', kByte + 0xC3}},           // cut short: the byte
      {"\xC0\xAF", {kByte + 0xC0, kByte + 0xAF}},  // overlong: each byte
      {"\xED\xA0\x80", {kByte + 0xED, kByte + 0xA0, kByte + 0x80}},  // a surrogate: each byte
      {"\xFF" "A", {kByte + 0xFF, U'a'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    std::u32string got;
    for (size_t i = 0; i < c.bytes.size();) got.push_back(lower_char(next_code(c.bytes, i)));
    EXPECT_EQ(got, c.lowered);
  }
}

}  // namespace
}  // namespace tavix
