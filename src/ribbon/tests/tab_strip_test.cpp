/*
 * Tests the tab strip's table, its width and colour rules, and a click carried through headless
 * frames. The fixture keeps the current tab and the last baseline from frame to frame, so a test
 * can set the one and read the other after drawing.
 */
#include "src/ribbon/tab_strip.h"

#include <gtest/gtest.h>

#include <string>

#include "src/ribbon/tests/headless.h"
#include "common/text/tests/expect_results.h"

namespace tavix::ribbon {
namespace {

TEST(TabStrip, TabsInOrderWithTheirMarks) {
  const auto tabs = ribbon_tabs();
  ASSERT_EQ(tabs.size(), kTabCount);
  std::string labels;
  for (const TabSpec& t : tabs) labels += std::string(t.label) + (t.spreadsheet ? "*" : "") + "|";
  EXPECT_EQ(labels, "File|Home|Inserisci|Layout|Tabella*|Formule*|Dati*|Visualizza|Opzioni|?|");
  // Casting between a table index and a tab id holds only while the two agree.
  for (std::size_t i = 0; i < tabs.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(tabs[i].id), i);
}

TEST(TabStrip, WidthIsLabelPlus28AtLeast46) {
  // 18 + 28 = 46 is the last label width at the minimum; half a point more already widens the tab.
  expect_results<float, float>(tab_width, {{0, 46}, {7, 46}, {18, 46}, {18.5f, 46.5f}, {60, 88}});
}

TEST(TabStrip, SpreadsheetLabelsTurnGreenOnlyInASpreadsheetContext) {
  const auto tabs = ribbon_tabs();
  const ImU32 green = IM_COL32(33, 115, 70, 255);
  const ImU32 dark = IM_COL32(31, 36, 43, 255);
  for (const TabSpec& t : tabs) {
    EXPECT_EQ(tab_label_colour(t, false), dark) << t.label;
    EXPECT_EQ(tab_label_colour(t, true), t.spreadsheet ? green : dark) << t.label;
    EXPECT_EQ(tab_accent_colour(t), t.spreadsheet ? green : IM_COL32(43, 87, 154, 255)) << t.label;
  }
}

class TabStripFrame : public ::testing::Test {
 protected:
  test::Headless ui;
  uint8_t current = 1;
  Baseline base;
  void draw() {
    TabStripStyle style;
    // The view returned points to a literal or to the caller's own text, so it does not dangle.
    style.translate = [](std::string_view s) -> std::string_view { return s == "Inserisci" ? "Insert" : s; };
    base = draw_ribbon_tabs(style, false, current);
  }
};

TEST_F(TabStripFrame, ClickChoosesATabAndTheBaselineOpensUnderIt) {
  ui.frame([&] { draw(); });
  // Home is current at first. Without a gap, `gap_from` would be 0 and no use as a click position.
  ASSERT_TRUE(base.gap);
  const float home_left = base.gap_from;
  // "File" is current: the baseline runs unbroken.
  current = 0;
  ui.frame([&] { draw(); });
  EXPECT_FALSE(base.gap);
  // A click on the Home card makes it current again.
  // The click shows in the frame that takes it.
  ui.click(ImVec2(home_left + 10, 20), [&] { draw(); });
  EXPECT_EQ(current, 1);
  EXPECT_TRUE(base.gap);
  // Home's card must stand where it stood in the first frame, although another tab was current in
  // between.
  EXPECT_EQ(base.gap_from, home_left);
}

}  // namespace
}  // namespace tavix::ribbon
