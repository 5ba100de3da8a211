/*
 * Tests the font group's conversions on plain values and its two rows of controls through headless
 * frames. The fixture draws both rows in each frame and appends the actions they report, so a test
 * sees those from any frame of a click.
 */
#include "src/ribbon/font_group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/ribbon/tests/headless.h"
#include "common/text/tests/expect_results.h"

namespace tavix::ribbon {
namespace {

TEST(FontGroup, SizeIsRoundedAndClampedForTheChooser) {
  // Infinity and values above 255 give 255, negative ones and NaN give 0; a plain cast of such
  // floats to uint8_t would be undefined.
  expect_results<float, uint8_t>(size_for_chooser,
                                 {{10.6f, 11}, {10.4f, 10}, {11, 11}, {300, 255}, {255, 255}, {-3, 0},
                                  {std::numeric_limits<float>::quiet_NaN(), 0},
                                  {std::numeric_limits<float>::infinity(), 255}});
}

TEST(FontGroup, MenusListInstalledFamiliesInTableOrder) {
  fonts::LoadedFaces faces{};
  EXPECT_TRUE(listed_families(faces).empty());
  EXPECT_TRUE(listed_families(std::nullopt).empty());
  faces[6][0] = true;  // Courier New
  faces[1][0] = true;  // Arial
  faces[3][1] = true;  // a bold Georgia alone does not list Georgia
  // Family 6 was marked before family 1, yet the result follows the table's index.
  EXPECT_EQ(listed_families(faces), (std::vector<std::size_t>{1, 6}));
}

class FontRowsFrame : public ::testing::Test {
 protected:
  test::Headless ui;
  CharFormatView format;
  FontRowsContext ctx;
  std::vector<FontAction> actions;
  std::vector<ImVec2> mins;  // each control's top-left, in drawing order

  void draw() {
    // A fresh vector for each frame, so nothing the rows do to it can drop actions gathered
    // earlier.
    std::vector<FontAction> now;
    font_row(format, ctx, now);
    style_row(format, ctx, now);
    actions.insert(actions.end(), now.begin(), now.end());
  }
};

TEST_F(FontRowsFrame, AnUnchangedChoiceAppliesNothing) {
  // The chooser works with the rounded 11 while the format holds 10.6; that difference alone must
  // not count as a new size.
  format.size = 10.6f;
  for (int i = 0; i < 3; ++i) ui.frame([&] { draw(); });
  EXPECT_TRUE(actions.empty());
}

TEST_F(FontRowsFrame, TogglesAndButtonsGiveOneActionEach) {
  // Find the bold toggle: the first control of the second row.
  ImVec2 bold_at;
  ui.frame([&] {
    std::vector<FontAction> none;
    font_row(format, ctx, none);
    // After the first row the cursor stands where the second row begins.
    bold_at = ImGui::GetCursorScreenPos();
    style_row(format, ctx, none);
  });
  ui.click(ImVec2(bold_at.x + 10, bold_at.y + 10), [&] { draw(); });
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].kind, FontAction::Kind::Bold);
}

}  // namespace
}  // namespace tavix::ribbon

namespace tavix::ribbon {
namespace {

TEST(FontGroup, ColourChoiceBecomesAnActionOnlyWhenSomethingWasChosen) {
  // The second argument picks the kind of action: true gives Highlight, false gives Color.
  EXPECT_FALSE(colour_action(ColourChoice{}, false));
  const auto cleared = colour_action(ColourChoice{ColourChoice::Kind::Cleared, 0}, true);
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->kind, FontAction::Kind::Highlight);
  EXPECT_FALSE(cleared->colour);  // "Nessun colore" removes the colour
  const auto red = colour_action(ColourChoice{ColourChoice::Kind::Rgb, 0xC00000}, false);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->kind, FontAction::Kind::Color);
  EXPECT_EQ(red->colour, 0xC00000u);
}

}  // namespace
}  // namespace tavix::ribbon
