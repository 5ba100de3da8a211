#include "src/grid/slicers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "src/grid/tests/slicer_fixture.h"
#include "src/paint/recording_painter.h"

namespace tavix::grid {
namespace {

using paint::OpKind;
using paint::RecordingPainter;

Vec2 mid(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Table1 over A1:A6 (Region: East, North, East, "", West) and a slicer on
// it at E1, two button columns.
class SlicerPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    Sheet& s = *wb.sheet_mut(0);
    const char* values[] = {"Region", "East", "North", "East", nullptr, "West"};
    for (uint32_t r = 0; r < 6; ++r) {
      if (values[r]) s.set_cell(r, 0, Cell::from_value(Value::text_from_str(values[r])));
    }
    testing::add_table_and_slicer(s, "Table1", "Region",
                                  Anchor{.cell = {0, 4}, .dx = 4, .dy = 4, .width = 168, .height = 200}, 2);
  }
  Slicer& slicer() { return wb.sheet_mut(0)->slicers[0]; }
  SlicerPanel panel(float zoom = 1, bool italian = true) {
    const GridLayout layout = grid_layout(wb.sheet(0), 20, 10, zoom);
    auto panels = slicer_panels(layout, wb, 0, {0, 0}, zoom, italian);
    EXPECT_EQ(panels.size(), 1u);
    return panels.empty() ? SlicerPanel{} : panels[0];
  }
  Workbook wb;
};

TEST_F(SlicerPanelTest, ButtonsFollowTheColumnValuesInTheirColumns) {
  const SlicerPanel p = panel();
  EXPECT_EQ(p.id, 2u);
  EXPECT_EQ(p.caption, "Region");
  EXPECT_FALSE(p.filtered);
  ASSERT_EQ(p.buttons.size(), 3u);
  EXPECT_EQ(p.buttons[0].value, "East");
  EXPECT_EQ(p.buttons[1].value, "North");
  EXPECT_EQ(p.buttons[2].value, "West");
  for (const SlicerButton& b : p.buttons) EXPECT_TRUE(b.picked);  // no selection: all shown
  // Two columns: the second button beside the first, the third below it.
  EXPECT_FLOAT_EQ(p.buttons[1].rect.top, p.buttons[0].rect.top);
  EXPECT_GT(p.buttons[1].rect.left, p.buttons[0].rect.right);
  EXPECT_FLOAT_EQ(p.buttons[2].rect.left, p.buttons[0].rect.left);
  EXPECT_GT(p.buttons[2].rect.top, p.buttons[0].rect.bottom);
  for (const SlicerButton& b : p.buttons) {
    EXPECT_GE(b.rect.left, p.rect.left);
    EXPECT_LE(b.rect.right, p.rect.right + 0.01f);
    EXPECT_GE(b.rect.top, p.rect.top + kSlicerCaptionHeight);
  }
  EXPECT_EQ(p.hidden, 0u);

  slicer().selected = std::vector<std::string>{"north"};
  const SlicerPanel f = panel();
  EXPECT_TRUE(f.filtered);
  EXPECT_FALSE(f.buttons[0].picked);
  EXPECT_TRUE(f.buttons[1].picked);  // values match without regard to ASCII case
  EXPECT_FALSE(f.buttons[2].picked);
}

// A button shows its value as the grid shows the value's first cell, in
// the interface's language, while its command keeps naming the engine's
// text: in Italian the number 2.5 once showed "2.5" beside a grid of "2,5".
TEST_F(SlicerPanelTest, LabelsAreWrittenAsTheGridShowsTheCells) {
  struct Case {
    Value value;
    std::string_view format;
    bool italian;
    std::string_view engine, label;
  };
  const Case cases[] = {
      {Value::number(2.5), "General", true, "2.5", "2,5"},
      {Value::number(1234.5), "#,##0.00", true, "1,234.50", "1.234,50"},
      {Value::number(46083), "m/d/yyyy", true, "3/2/2026", "02/03/2026"},
      {Value::boolean(true), "General", true, "TRUE", "VERO"},
      {Value::number(2.5), "General", false, "2.5", "2.5"},
      {Value::number(1234.5), "#,##0.00", false, "1,234.50", "1,234.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.engine) + (c.italian ? " it" : " en"));
    Sheet& s = *wb.sheet_mut(0);
    Style style;
    style.num_fmt = shared_str_from(c.format);
    s.put_value(2, 0, c.value);
    s.set_style_at(2, 0, wb.styles.mut().intern(style));
    const SlicerPanel p = panel(1, c.italian);
    ASSERT_EQ(p.buttons.size(), 3u);
    EXPECT_EQ(p.buttons[1].value, c.engine);
    EXPECT_EQ(p.buttons[1].label, c.label);
    EXPECT_EQ(p.buttons[0].label, "East");
    const std::optional<SlicerClick> click = slicer_click(p, mid(p.buttons[1].rect), false);
    ASSERT_TRUE(click);
    EXPECT_EQ(click->args["value"], c.engine);
  }
}

TEST_F(SlicerPanelTest, ButtonsThatDoNotFitAreCounted) {
  struct Case {
    float height;
    std::size_t shown;
  };
  // Caption 26, then rows of 22 with gaps of 4, a gap kept at the bottom.
  for (const Case c : {Case{51, 0}, Case{52, 2}, Case{77, 2}, Case{78, 3}, Case{200, 3}}) {
    SCOPED_TRACE(c.height);
    slicer().anchor.height = c.height;
    const SlicerPanel p = panel();
    EXPECT_EQ(p.buttons.size(), c.shown);
    EXPECT_EQ(p.hidden, 3 - c.shown);
  }
  // A slicer whose table is gone has no buttons.
  slicer().table = "Gone";
  EXPECT_TRUE(panel().buttons.empty());
}

TEST_F(SlicerPanelTest, ClicksNameTheirCommand) {
  const SlicerPanel p = panel();
  const Vec2 on_north = mid(p.buttons[1].rect);
  auto click = slicer_click(p, on_north, false);
  ASSERT_TRUE(click);
  EXPECT_EQ(click->command, "slicer.toggle");
  EXPECT_EQ(click->args, (JsonValue{{"slicer", 2}, {"value", "North"}, {"multi", false}}));
  click = slicer_click(p, on_north, true);
  EXPECT_EQ(click->args["multi"], true);
  click = slicer_click(p, mid(p.clear), false);
  ASSERT_TRUE(click);
  EXPECT_EQ(click->command, "slicer.clear");
  EXPECT_EQ(click->args, (JsonValue{{"slicer", 2}}));
  // Between buttons, and on the caption text: nothing.
  EXPECT_FALSE(slicer_click(p, {p.buttons[0].rect.right + 1, mid(p.buttons[0].rect).y}, false));
  EXPECT_FALSE(slicer_click(p, {p.rect.left + 10, p.rect.top + 10}, false));
}

TEST_F(SlicerPanelTest, PaintingShowsCaptionValuesAndPickedState) {
  slicer().selected = std::vector<std::string>{"East"};
  RecordingPainter painter;
  const GridLayout layout = grid_layout(wb.sheet(0), 20, 10, 1);
  paint_sheet_slicers(painter, {0, 0}, layout, wb, 0, 1, true);
  std::vector<std::string> texts;
  for (const paint::PaintOp* op : painter.texts()) texts.push_back(op->job.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Region", "East", "North", "West"}));
  EXPECT_EQ(painter.find(OpKind::FillRect, paint::opaque(kSlicerPickedRgb)).size(), 1u);
  EXPECT_EQ(painter.find(OpKind::FillRect, paint::opaque(kSlicerUnpickedRgb)).size(), 2u);
  // Values that do not fit are counted in the corner.
  slicer().anchor.height = 60;
  RecordingPainter small;
  paint_sheet_slicers(small, {0, 0}, layout, wb, 0, 1, true);
  std::vector<std::string> shown;
  for (const paint::PaintOp* op : small.texts()) shown.push_back(op->job.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"Region", "East", "North", "+1"}));
  // Off the painter's clip nothing is drawn.
  RecordingPainter away(Rect{0, 0, 10, 10});
  paint_sheet_slicers(away, {0, 0}, layout, wb, 0, 1, true);
  EXPECT_TRUE(away.ops.empty());
}

}  // namespace
}  // namespace tavix::grid
