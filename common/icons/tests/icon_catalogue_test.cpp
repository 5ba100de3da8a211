/*
 * Walks the whole icon table and checks that its names are unique, its fields filled and both
 * lookups in agreement with it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/icons/icon_catalogue.h"

namespace tavix::icons {
namespace {

TEST(IconCatalogue, FortyNamedIconsEachOnce) {
  ASSERT_EQ(icon_catalogue().size(), 40u);
  std::set<std::string_view> names;
  for (const IconEntry& e : icon_catalogue()) {
    SCOPED_TRACE(std::string(e.name));
    // The second member is false when the name was already in the set.
    EXPECT_TRUE(names.insert(e.name).second);
    EXPECT_FALSE(e.glyph.empty());
    EXPECT_FALSE(e.label.empty());
    // Compares addresses: the lookup must give this very entry, not an equal one.
    EXPECT_EQ(find_icon(e.name), &e);
    EXPECT_EQ(icon_glyph(e.name), e.glyph);
  }
  EXPECT_EQ(icon_catalogue()[0].name, "check");
  EXPECT_EQ(icon_catalogue()[39].name, "pin");
  // Names are exact: another case or an unknown name has no entry.
  EXPECT_EQ(find_icon("Check"), nullptr);
  EXPECT_EQ(icon_glyph("nothing"), "\u25A0");
  EXPECT_EQ(icon_glyph(""), "\u25A0");
}

}  // namespace
}  // namespace tavix::icons
