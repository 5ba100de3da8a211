#include "common/unicode/case_map.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tavix {
namespace {

TEST(FullCase, OneCharacterUpperAndLower) {
  struct Case {
    char32_t c;
    bool upper;
    std::string_view want;
  };
  const Case cases[] = {
      {U'a', true, "A"},          {U'Z', false, "z"},         {U'1', true, "1"},
      {U'\u00E8', true, "\u00C8"}, {U'\u00C8', false, "\u00E8"},  // è, È
      {U'\u00DF', true, "SS"},                                // ß becomes two letters
      {U'\u0390', true, "\u0399\u0308\u0301"},                // ΐ becomes three characters
      {U'\u03A3', false, "\u03C3"},                           // Σ alone: never the final sigma
      {U'\U0001D400', false, "\U0001D400"},                   // no mapping: itself
      {U'\U00010400', false, "\U00010428"},                   // outside the first plane
  };
  for (const Case& c : cases) {
    std::string out = "x";
    append_full_case(out, c.c, c.upper);
    EXPECT_EQ(out, "x" + std::string(c.want)) << static_cast<uint32_t>(c.c) << (c.upper ? " upper" : " lower");
  }
}

// Context counts: a final sigma lowers to "ς"; ill-formed bytes come out
// as U+FFFD.
TEST(FullCase, WholeTextLower) {
  EXPECT_EQ(locale_lower("Citt\u00E0 \u00C0\u00C8 \u039F\u0394\u039F\u03A3"),
            "citt\u00E0 \u00E0\u00E8 \u03BF\u03B4\u03BF\u03C2");
  EXPECT_EQ(locale_lower("STRASSE \u1E9E"), "strasse \u00DF");
  EXPECT_EQ(locale_lower(""), "");
  EXPECT_EQ(locale_lower("A\xFF" "B"), "a\uFFFD" "b");
}

}  // namespace
}  // namespace tavix
