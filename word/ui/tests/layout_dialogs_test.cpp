/*
 * Checks two helpers of the layout dialogs: one turns the chosen separator into a single
 * character, the other returns a JSON position with a new offset.
 */
#include <gtest/gtest.h>

#include "word/ui/detail/layout_dialogs.h"

namespace tavix::word::ui {
namespace {

TEST(LayoutDialogs, SeparatorCharacter) {
  struct Case {
    std::string_view separator, other;
    std::optional<char32_t> want;
  };
  // "other" takes the first character typed, so "§x" gives §, and a hyphen when nothing was typed.
  // Names match by exact case: "Tab" gives no character.
  const Case cases[] = {
      {"tab", "", U'\t'},        {"comma", ";", U','},        {"other", ";", U';'},
      {"other", "", U'-'},       {"other", "\u00a7x", U'\u00a7'}, {"paragraph", ";", std::nullopt},
      {"Tab", "", std::nullopt}, {"", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text_separator_char(c.separator, c.other), c.want) << c.separator;
}

TEST(LayoutDialogs, PositionWithOffset) {
  const JsonValue pos{{"story", "body"}, {"path", JsonValue::array({2, 0})}, {"off", 4}};
  EXPECT_EQ(position_with_offset(pos, 15), (JsonValue{{"story", "body"}, {"path", JsonValue::array({2, 0})}, {"off", 15}}));
  EXPECT_EQ(pos.at("off"), 4);  // the original is left alone
  // A value that is not an object is dropped, leaving a position with "off" alone.
  EXPECT_EQ(position_with_offset(JsonValue(), 3), (JsonValue{{"off", 3}}));
  EXPECT_EQ(position_with_offset(JsonValue::array({1}), 0), (JsonValue{{"off", 0}}));
  EXPECT_EQ(position_with_offset(JsonValue::object(), UINT64_MAX).at("off").get<std::uint64_t>(), UINT64_MAX);
}

}  // namespace
}  // namespace tavix::word::ui
