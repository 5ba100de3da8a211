/*
 * Checks the JSON that view_state_value and keyboard_customization_value build, by looking up
 * single keys and by comparing the dumped text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "word/json/view_state.h"

namespace tavix::word {
namespace {

TEST(ViewStateValue, EveryKeyAlwaysWrittenInKeyOrder) {
  ViewState v;
  const JsonValue fresh = view_state_value(v);
  EXPECT_EQ(fresh.size(), 31u);
  // The first and last keys stand in for the whole order: keys sort by name, not by their place in
  // ViewState, where zoom comes first.
  EXPECT_EQ(fresh.begin().key(), "accessibilityPane");
  EXPECT_EQ((--fresh.end()).key(), "zoom");
  EXPECT_EQ(fresh["mode"], "print");
  EXPECT_EQ(fresh["numeral"], "arabic");
  EXPECT_EQ(fresh["fit"], "");
  EXPECT_EQ(fresh["draw"], JsonValue::object());

  v.zoom = 1.1f;
  v.mode = ViewMode::Outline;
  v.numeral = NumeralShape::System;
  v.fit = "onePage";
  v.single_column = true;
  v.draw = {{"mode", {{"pen", "pencil"}}}};
  const JsonValue set = view_state_value(v);
  // Compares the dumped text because 1.1f widened to double would print as 1.10000002384….
  EXPECT_EQ(set["zoom"].dump(), "1.1");
  EXPECT_EQ(set["mode"], "outline");
  EXPECT_EQ(set["numeral"], "system");
  EXPECT_EQ(set["fit"], "onePage");
  EXPECT_EQ(set["singleColumn"], true);
  EXPECT_EQ(set["draw"].dump(), R"({"mode":{"pen":"pencil"}})");

  v.zoom = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(view_state_value(v)["zoom"].is_null());
}

TEST(ViewStateValue, KeyboardCustomization) {
  EXPECT_EQ(keyboard_customization_value({}).dump(), R"({"assigned":[],"removed":[]})");
  KeyboardCustomization c;
  c.assigned = {{5, -3}, {1, 2}};
  c.removed = {9, 2, 9};
  // Assigned pairs keep insertion order, so [5,-3] stays ahead of [1,2]; the set sorts the
  // removals and folds the repeated 9.
  EXPECT_EQ(keyboard_customization_value(c).dump(), R"({"assigned":[[5,-3],[1,2]],"removed":[2,9]})");
}

}  // namespace
}  // namespace tavix::word
