/*
 * Checks the drawing of command icons by painting them into a recorder and reading back the calls,
 * so no window or pixels are needed. Each test paints into fresh recorders, so counts and call
 * indexes start from zero. The checks cover names that fall back to a boxed letter, the bounds of
 * drawn icons, an empty rectangle and colour scaling.
 */
#include <gtest/gtest.h>

#include "word/ui/detail/icons.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {
namespace {

using test::RecordingPainter;

constexpr ImU32 kInk = IM_COL32(10, 10, 10, 255);
constexpr ImU32 kAccent = IM_COL32(0, 90, 200, 255);

TEST(CommandIcons, FallbackBoxAndLetter) {
  struct Case {
    std::string_view name, letter;
  };
  // The letter is the name's first character, upper-cased for ASCII; "é" is two bytes and must
  // come whole and unchanged.
  const Case cases[] = {{"Bold", "B"},       {"line", "L"},   {"shape.nothing", "S"},
                        {"éclair", "é"},     {"zz", "Z"},     {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPainter p;
    paint_command_icon(p, {{0, 0}, {20, 20}}, c.name, kInk, kAccent);
    // Order matters: the box is read as call 0 and the letter as call 1.
    ASSERT_EQ(p.count("stroke"), 1u);
    // The box is inset by 2.4 on each side of the 20-unit square, so it ends at 20 - 2.4 = 17.6.
    EXPECT_FLOAT_EQ(p.calls[0].rect.min.x, 2.4f);
    EXPECT_FLOAT_EQ(p.calls[0].rect.max.y, 17.6f);
    EXPECT_EQ(p.count("text"), c.letter.empty() ? 0u : 1u);
    if (!c.letter.empty()) {
      EXPECT_EQ(p.calls[1].text, c.letter);
      EXPECT_EQ(p.calls[1].colour, kAccent);
    }
  }
}

TEST(CommandIcons, DrawnInTheCentredSquare) {
  for (std::string_view name : {"bold", "alignLeft", "paste", "table", "undo", "zoomOut"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(has_command_icon(name));
    RecordingPainter p;
    paint_command_icon(p, {{0, 0}, {40, 20}}, name, kInk, kAccent);
    ASSERT_FALSE(p.calls.empty());
    for (const auto& c : p.calls) {
      if (c.kind == "text") continue;  // measured by the recorder, not the icon
      if (c.kind == "polygon") continue;
      // In a 40 by 20 rectangle the centred square spans x from 10 to 30. A line is recorded from
      // start to end, unsorted, hence the min and max.
      EXPECT_GE(std::min(c.rect.min.x, c.rect.max.x), 10.f - 0.01f);
      EXPECT_LE(std::max(c.rect.min.x, c.rect.max.x), 30.f + 0.01f);
    }
  }
}

TEST(CommandIcons, ZoomOutLacksTheVerticalBar) {
  RecordingPainter in, out;
  paint_command_icon(in, {{0, 0}, {20, 20}}, "zoomIn", kInk, kAccent);
  paint_command_icon(out, {{0, 0}, {20, 20}}, "zoomOut", kInk, kAccent);
  EXPECT_EQ(in.count("line"), out.count("line") + 1);
}

TEST(CommandIcons, EmptyRectangleShowsNothing) {
  RecordingPainter p;
  paint_command_icon(p, {{5, 5}, {5, 5}}, "bold", kInk, kAccent);
  paint_command_icon(p, {{5, 5}, {5, 5}}, "alignLeft", kInk, kAccent);
  // Lines and strokes may still be recorded here, but only with colour 0.
  for (const auto& c : p.calls)
    if (c.kind == "line" || c.kind == "stroke") EXPECT_EQ(c.colour, 0u);
}

TEST(CommandIcons, ScaledAccentScalesEveryChannel) {
  // Alpha scales too: 255 * 0.5 = 127.5, rounded up to 128.
  EXPECT_EQ(scale_colour(IM_COL32(200, 100, 50, 255), 0.5f), IM_COL32(100, 50, 25, 128));
}

}  // namespace
}  // namespace tavix::word::ui
