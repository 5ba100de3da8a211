/*
 * Tests the ribbon's buttons, groups, content row, colour menu and spinner. Plain functions are
 * checked on tables of values; the widgets are drawn in headless frames, measured through the
 * rectangles ImGui reports and clicked at positions taken from those. The fixture holds only the
 * driver: each test has its own draw lambda and result variables, which outlive the single frames.
 * Rectangles are read right after the item they belong to, since ImGui remembers only the last
 * one.
 */
#include "src/ribbon/widgets.h"

#include <gtest/gtest.h>

#include "src/ribbon/colour_menu.h"
#include "src/ribbon/spinner.h"
#include "src/ribbon/tab_strip.h"
#include "src/ribbon/tests/headless.h"
#include "common/text/tests/expect_results.h"

namespace tavix::ribbon {
namespace {

TEST(RibbonWidgets, WidthsFollowTheLabelWithTheirLeastSizes) {
  // The width is the label plus 14, at least 58: 44 just reaches the minimum, and 100 gives 114.
  expect_results<float, float>(large_button_width, {{0, 58}, {30, 58}, {44, 58}, {44.5f, 58.5f}, {100, 114}});
  // A group needs its caption's width plus 8.
  EXPECT_EQ(group_min_width(50), 58);
}

TEST(RibbonWidgets, LargeButtonColoursByState) {
  struct Case {
    bool selected, hovered, enabled;
    bool fill, outline;
    paint::Rgba fill_colour, icon, label;
  } const cases[] = {
      {false, false, true, false, false, {}, paint::opaque(0x5B6778), paint::opaque(0x1F242B)},
      {false, true, true, true, false, paint::opaque(0xE3ECF7), paint::opaque(0x5B6778), paint::opaque(0x1F242B)},
      // Selected wins over hover.
      {true, true, true, true, true, {151, 165, 182, 191}, paint::opaque(0x2B579A), paint::opaque(0x1F242B)},
      // Disabled: no hover fill, grey icon and label; a selection keeps its fill.
      {false, true, false, false, false, {}, paint::opaque(0xB9B9B9), paint::opaque(0xA0A0A0)},
      {true, false, false, true, true, {151, 165, 182, 191}, paint::opaque(0xB9B9B9), paint::opaque(0xA0A0A0)},
  };
  for (const Case& c : cases) {
    const LargeButtonColours got = large_button_colours(c.selected, c.hovered, c.enabled);
    EXPECT_EQ(got.fill, c.fill);
    EXPECT_EQ(got.outline, c.outline);
    // Rows without a fill list {} as the colour, which is not compared.
    if (c.fill) {
      EXPECT_EQ(got.fill_colour, c.fill_colour);
    }
    EXPECT_EQ(got.icon, c.icon);
    EXPECT_EQ(got.label, c.label);
  }
}

class WidgetFrame : public ::testing::Test {
 protected:
  test::Headless ui;
};

TEST_F(WidgetFrame, GroupIsAtLeast73HighAndCaptionWideAndTheNextStartsAfterItsRule) {
  // Far wider than the 10-point contents, so the caption alone decides the group's width.
  const char* caption = "A caption much wider than its contents";
  float start = 0, second = 0, caption_w = 0;
  ImVec2 outer;
  ui.frame([&] {
    // Measured inside the frame, with the font and size the expected caption width refers to.
    caption_w = ImGui::GetFont()->CalcTextSizeA(kCaptionSize, 1e9f, 0, caption).x;
    start = ImGui::GetCursorScreenPos().x;
    ribbon_group(caption, [] { ImGui::Dummy(ImVec2(10, 10)); });
    // The contents callback runs with the cursor at the group's inner left edge, which gives the
    // start of the second group.
    ribbon_group("B", [&] { second = ImGui::GetCursorScreenPos().x; });
    ImGui::NewLine();
    // The enclosing group turns the whole ribbon group into one ImGui item, so that its full size
    // can be read.
    ImGui::BeginGroup();
    ribbon_group("C", [] { ImGui::Dummy(ImVec2(10, 10)); });
    ImGui::EndGroup();
    outer = ImGui::GetItemRectSize();
  });
  EXPECT_EQ(outer.y, kGroupMinHeight);
  // Contents as wide as the caption plus 8, the rule 5 after, the next
  // group 6 after the rule.
  EXPECT_FLOAT_EQ(second, start + caption_w + 8 + 5 + 6);
}

TEST_F(WidgetFrame, ControlsTallerThanTheRoomAboveTheCaptionPushItDown) {
  // Heights of the controls' column against the group's height: up to the
  // large button's 58 the group stays 73 high; taller (three rows of small
  // buttons: 3 x 26 + 2 x 4 = 86) it grows by the caption's 15-point band,
  // so the caption is never painted over the last row.
  const struct {
    // The height is the larger of 58 and the controls, plus 15: 58 gives 73 and 59 gives 74.
    float controls;
    float group;
  } cases[] = {{10, 73}, {58, 73}, {59, 59 + 15}, {86, 86 + 15}};
  for (const auto& c : cases) {
    ImVec2 outer;
    ui.frame([&] {
      ImGui::BeginGroup();
      ribbon_group("Simboli", [&] { ImGui::Dummy(ImVec2(40, c.controls)); });
      ImGui::EndGroup();
      outer = ImGui::GetItemRectSize();
    });
    EXPECT_EQ(outer.y, c.group) << "controls " << c.controls;
  }
}

TEST_F(WidgetFrame, GroupsOfOneRowShareTheTallestHeightSoTheirCaptionsLineUp) {
  // From the second frame on every group of the row is as tall as its
  // tallest; when the tall one goes, the row shrinks back a frame later
  // (the height shared is measured without itself).
  bool tall = true;
  float first = 0, second = 0;
  auto draw = [&] {
    // The row keeps its shared height in the window's storage, so the frames must draw the same
    // row in the same window for it to carry over.
    draw_ribbon_content_row([&] {
      ImGui::BeginGroup();
      ribbon_group("Grafici", [] { ImGui::Dummy(ImVec2(40, 10)); });
      ImGui::EndGroup();
      first = ImGui::GetItemRectSize().y;
      ImGui::SameLine();
      ImGui::BeginGroup();
      ribbon_group("Testo", [&] { ImGui::Dummy(ImVec2(40, tall ? 86 : 20)); });
      ImGui::EndGroup();
      second = ImGui::GetItemRectSize().y;
    });
  };
  ui.frame(draw);
  // Nothing is stored yet in the first frame, so each group has its own height.
  EXPECT_EQ(first, kGroupMinHeight);
  EXPECT_EQ(second, 86 + 15);
  ui.frame(draw);
  EXPECT_EQ(first, 86 + 15);
  EXPECT_EQ(second, 86 + 15);
  tall = false;
  // This frame is still drawn at the stored 101 but measures 73; the next one is drawn at 73.
  ui.frame(draw);
  ui.frame(draw);
  EXPECT_EQ(first, kGroupMinHeight);
  EXPECT_EQ(second, kGroupMinHeight);
}

TEST_F(WidgetFrame, SmallButtonIsAtLeast28By26AndReportsItsClick) {
  ImVec2 size;
  bool clicked = false;
  auto draw = [&] {
    if (ribbon_button("x", false, "")) clicked = true;
    size = ImGui::GetItemRectSize();
  };
  ui.frame(draw);
  // The label "x" is narrow enough for both least sizes to show.
  EXPECT_EQ(size.x, 28);
  EXPECT_EQ(size.y, 26);
  // The test window lies at (0, 0), so its first item starts at the window's padding.
  const ImVec2 at(ImGui::GetStyle().WindowPadding.x + 5, ImGui::GetStyle().WindowPadding.y + 5);
  ui.click(at, draw);
  EXPECT_TRUE(clicked);
}

TEST_F(WidgetFrame, LargeButtonReportsClickAndItsRectangleAndDisabledReportsNone) {
  ButtonResponse r;
  auto draw = [&](bool enabled) {
    // `enabled` is captured by value because the parameter is gone when the returned lambda runs;
    // `r` lives in the test and is captured by reference.
    return [&r, enabled] {
      ImGui::BeginDisabled(!enabled);
      ButtonResponse now = ribbon_large_button("Larghi", false, "", {});
      ImGui::EndDisabled();
      r.min = now.min;
      r.max = now.max;
      // Gathered over the frames of a click, of which the last may report nothing.
      r.clicked = r.clicked || now.clicked;
    };
  };
  ui.frame(draw(true));
  EXPECT_EQ(r.max.y - r.min.y, kLargeButtonHeight);
  EXPECT_GE(r.max.x - r.min.x, kLargeButtonMinWidth);
  const ImVec2 mid((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
  // The disabled click has to come first: `clicked` is not reset, so a hit on the enabled button
  // would stay visible.
  ui.click(mid, draw(false));
  EXPECT_FALSE(r.clicked);
  ui.click(mid, draw(true));
  EXPECT_TRUE(r.clicked);
}

TEST(ColourMenu, HoverTextIsSixUpperCaseDigits) {
  EXPECT_EQ(swatch_hover_text(0x000000), "#000000");
  // Leading zeros are kept, so the text has six digits for small values too.
  EXPECT_EQ(swatch_hover_text(0x00B0F0), "#00B0F0");
  EXPECT_EQ(swatch_hover_text(kPalette[2][0]), "#FFFFFF");
}

TEST_F(WidgetFrame, ColourMenuLeavesTheSlotUnlessClickedAndReportsTheSwatch) {
  ColourChoice choice;
  ImVec2 swatch_min;
  auto draw = [&] {
    color_palette_menu("Automatico", choice);
    swatch_min = ImGui::GetItemRectMin();  // the last swatch of row 3
  };
  ui.frame(draw);
  // Drawing alone must leave the choice as it was; a caller can therefore tell "nothing clicked"
  // from "colour cleared".
  EXPECT_EQ(choice.kind, ColourChoice::Kind::Unchanged);
  ui.click(ImVec2(swatch_min.x + 9, swatch_min.y + 9), draw);
  EXPECT_EQ(choice, (ColourChoice{ColourChoice::Kind::Rgb, 0xE8DDF2}));
}

TEST_F(WidgetFrame, ColourMenuFirstEntryClears) {
  ColourChoice choice;
  const ImVec2 pad = ImGui::GetStyle().WindowPadding;
  // The clearing entry is the first item, so it lies at the window's padding and needs no
  // measuring frame.
  ui.click(ImVec2(pad.x + 4, pad.y + 4), [&] { color_palette_menu("Nessun colore", choice); });
  EXPECT_EQ(choice.kind, ColourChoice::Kind::Cleared);
}

TEST(Spinner, ValueStaysWithinOneAndTheLimit) {
  struct Case {
    // 64 bits wide, so a sum beyond uint32_t can be passed in and clamped without wrapping first.
    uint64_t value;
    uint32_t limit;
    uint32_t out;
  } const cases[] = {{0, 26, 1}, {1, 26, 1}, {26, 26, 26}, {27, 26, 26}, {1u << 31, 200, 200}, {5, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(clamp_spinner(c.value, c.limit), c.out) << c.value;
}

TEST_F(WidgetFrame, SpinnerButtonsStepAndStopAtTheLimits) {
  uint32_t value = 1;
  ImVec2 minus_min, plus_min;
  auto draw = [&] {
    number_spinner("n", value, 3, "");
    // The plus button is the last item the spinner draws.
    plus_min = ImGui::GetItemRectMin();
  };
  ui.frame(draw);
  // The minus button is the first item, at the window's padding.
  minus_min = ImVec2(ImGui::GetStyle().WindowPadding.x, ImGui::GetStyle().WindowPadding.y);
  ui.click(ImVec2(minus_min.x + 5, minus_min.y + 5), draw);  // "−" is disabled at 1
  EXPECT_EQ(value, 1u);
  // From 1 the first two clicks reach 3; the other two must change nothing.
  for (int i = 0; i < 4; ++i) ui.click(ImVec2(plus_min.x + 5, plus_min.y + 5), draw);
  EXPECT_EQ(value, 3u);  // "+" stops at the limit
  ui.click(ImVec2(minus_min.x + 5, minus_min.y + 5), draw);
  EXPECT_EQ(value, 2u);
}

}  // namespace
}  // namespace tavix::ribbon
