// The rulers: ticks, the margin, indent and tab arithmetic, and whole
// frames of the canvas with its rulers driven by a synthetic pointer.
#include <gtest/gtest.h>

#include <cmath>

#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/ruler.h"
#include "word/ui/canvas/detail/ruler_steps.h"
#include "word/ui/canvas/ruler_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"
#include "word/ui/tests/ruler_frames.h"
#include "common/text/tests/expect_results.h"
#include "word/ui/tables/table_pointer.h"

namespace tavix::word::ui {
namespace {

using tavix::word::MeasureUnits;
using tavix::word::TabAlign;

TEST(RulerTicks, NumbersAndTickLengthsPerUnit) {
  const float s = kPixelsPerPoint;
  // Inches at 100 %: a number every inch from the left margin, 7, 5, 3 and
  // 1.5 pixel ticks at whole, half, quarter and eighth inches.
  const auto inches = ruler_ticks(ruler_unit(MeasureUnits::inches), 72, 468, 612, s);
  std::vector<float> numbers, lengths_in_first_inch;
  for (const auto& t : inches) {
    if (t.numbered) numbers.push_back(t.number);
    if (!t.numbered && t.pos > 72 && t.pos < 144) lengths_in_first_inch.push_back(t.length);
  }
  EXPECT_EQ(numbers, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(lengths_in_first_inch, (std::vector<float>{1.5f, 3, 1.5f, 5, 1.5f, 3, 1.5f}));
  // The whole inch left of the margin is a plain tick, position 0 is the page edge.
  EXPECT_EQ(inches.front().pos, 0.0f);
  EXPECT_FALSE(inches.front().numbered);

  struct Case {
    MeasureUnits unit;
    float scale;
    std::vector<float> first_numbers;
  };
  const Case cases[] = {
      {MeasureUnits::inches, s / 4, {2, 4, 6}},  // 25 %: every two inches
      {MeasureUnits::millimeters, s, {10, 20, 30}},
      {MeasureUnits::points, s, {72, 144, 216}},
      {MeasureUnits::picas, s, {6, 12, 18}},
  };
  for (const Case& c : cases) {
    std::vector<float> got;
    for (const auto& t : ruler_ticks(ruler_unit(c.unit), 72, 468, 612, c.scale))
      if (t.numbered && got.size() < 3) got.push_back(t.number);
    EXPECT_EQ(got, c.first_numbers) << int(c.unit);
  }
  EXPECT_TRUE(ruler_ticks(ruler_unit(MeasureUnits::inches), 72, 468, 612, 0).empty());
  EXPECT_TRUE(ruler_ticks(ruler_unit(MeasureUnits::inches), 72, 468, 612, NAN).empty());
}

TEST(RulerDrags, MarginsSnapAndStopBeforeTheTextGetsTooNarrow) {
  tavix::word::SectionProps section;  // 612 x 792, margins 72
  struct Case {
    int kind;
    float v;
    bool mirrored;
    std::string_view key;
    float value;
  };
  const Case cases[] = {
      {0, 1.13f * 72, false, "left", 81},   // 81.36 snaps to 81
      {0, 600, false, "left", 468},         // 612 - 72 - 0 - 72
      {0, -30, false, "left", 0},
      {1, 612 - 90, false, "right", 90},
      {2, 100, false, "top", 99},
      {3, 792 - 36, false, "bottom", 36},
      {3, 10, false, "bottom", 648},        // limited by 792 - 72 - 72
      {0, 90, true, "right", 90},           // mirrored pages swap the keys
      {1, 612 - 45, true, "left", 45},
      {0, NAN, false, "left", 72},          // the current value
  };
  for (const Case& c : cases) {
    const RulerCommand got = margin_drag_value(c.kind, c.v, section, c.mirrored);
    EXPECT_EQ(got.key, c.key) << c.kind << " " << c.v;
    EXPECT_FLOAT_EQ(got.value, c.value) << c.kind << " " << c.v;
  }
  section.gutter = 18;
  EXPECT_FLOAT_EQ(margin_drag_value(0, 108, section, false).value, 90);
}

TEST(RulerDrags, IndentsFollowThePointerInStepsOfFourAndAHalfPoints) {
  struct Case {
    IndentHandle handle;
    float d;
    float left;
    std::string_view key;
    float value;
  };
  const Case cases[] = {
      {IndentHandle::left, 36.4f, 0, "left", 36},
      {IndentHandle::left, -200, 0, "left", -72},   // not past the page edge
      {IndentHandle::left, 1000, 0, "left", 450},   // 18 pt of text stay
      {IndentHandle::first, 20, 36, "firstLine", -18},  // a hanging indent
      {IndentHandle::right, 440, 0, "right", 27},
  };
  for (const Case& c : cases) {
    const RulerCommand got = indent_drag_value(c.handle, c.d, 72, 468, c.left);
    EXPECT_EQ(got.key, c.key);
    EXPECT_FLOAT_EQ(got.value, c.value) << c.d;
  }
  // A column narrower than 18 pt near the page edge: the lower bound wins.
  EXPECT_FLOAT_EQ(indent_drag_value(IndentHandle::left, -30, 2, 10, 0).value, 0);
}

TEST(RulerTabs, PositionsSnapClampAndTurnIntoCommands) {
  RulerScale scale{.origin = 100, .scale = 2, .max_pos = 468, .snap = 4.5f};
  EXPECT_FLOAT_EQ(tab_pos_from_x(scale, false, 100 + 2 * 37), 36);
  EXPECT_FLOAT_EQ(tab_pos_from_x(scale, true, 100 + 2 * 37), 37);  // Alt: no snapping
  EXPECT_FLOAT_EQ(tab_pos_from_x(scale, false, 0), 0);
  EXPECT_FLOAT_EQ(tab_pos_from_x(scale, false, 5000), 468);
  scale.max_pos = NAN;
  EXPECT_FLOAT_EQ(tab_pos_from_x(scale, false, 300), 0);

  TabDrag added{{}, false, 0, 36, false, tavix::word::TabLeader::None, TabAlign::Center};
  EXPECT_EQ(tab_stop_command_args(added),
            (JsonValue{{"set", {{{"pos", 36.0}, {"align", "center"}, {"leader", "none"}}}}}));
  added.off_ruler = true;
  EXPECT_FALSE(tab_stop_command_args(added));
  TabDrag moved{{}, true, 36, 36.4f, false, tavix::word::TabLeader::Dot, TabAlign::Left};
  EXPECT_FALSE(tab_stop_command_args(moved));  // less than half a point
  moved.pos = 72;
  EXPECT_EQ(tab_stop_command_args(moved),
            (JsonValue{{"clear", {36.0}}, {"set", {{{"pos", 72.0}, {"align", "left"}, {"leader", "dot"}}}}}));
  moved.off_ruler = true;
  EXPECT_EQ(tab_stop_command_args(moved), (JsonValue{{"clear", {36.0}}}));
}

TEST(RulerTabs, TheKindCyclesThroughFiveAlignments) {
  TabAlign k = TabAlign::Left;
  std::vector<TabAlign> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(k = cycle_tab_kind(k, true));
  EXPECT_EQ(seen, (std::vector<TabAlign>{TabAlign::Center, TabAlign::Right, TabAlign::Decimal, TabAlign::Bar,
                                         TabAlign::Left}));
  EXPECT_EQ(cycle_tab_kind(TabAlign::Left, false), TabAlign::Bar);
  EXPECT_EQ(cycle_tab_kind(TabAlign::Clear, true), TabAlign::Center);  // out of the cycle counts as Left
}


TEST_F(RulerFrameFixture, TheCanvasGivesTheRulersTheirBands) {
  ASSERT_TRUE(editor->canvas.canvas_rect);
  EXPECT_FLOAT_EQ(editor->canvas.canvas_rect->x0, kRulerSize);
  EXPECT_FLOAT_EQ(editor->canvas.canvas_rect->y0, kRulerSize);
  // Switched off, the canvas takes the whole area again.
  session().set_view_switch(&ViewState::ruler, false);
  frame();
  EXPECT_FLOAT_EQ(editor->canvas.canvas_rect->x0, 0);
  EXPECT_FLOAT_EQ(editor->canvas.canvas_rect->y0, 0);
}

TEST_F(RulerFrameFixture, DraggingTheLeftIndentMarkerIsOneUndoStep) {
  const auto depth = session().undo_depth();
  const float x = page_x(72);
  drag({x, 18}, {x + 36 * scale(), 18});
  EXPECT_FLOAT_EQ(para().indent_left, 36);
  EXPECT_EQ(session().undo_depth(), depth + 1);
  ASSERT_TRUE(session().execute("edit.undo", JsonValue::object()));
  EXPECT_FLOAT_EQ(para().indent_left, 0);
}

TEST_F(RulerFrameFixture, DraggingTheFirstLineMarkerMakesAHangingIndent) {
  ASSERT_TRUE(session().execute("para.indents", JsonValue{{"left", 36}}));
  frame();
  const float x = page_x(72 + 36);
  drag({x, 6}, {x - 18 * scale(), 6});
  EXPECT_FLOAT_EQ(para().indent_first, -18);
  EXPECT_FLOAT_EQ(para().indent_left, 36);
}

TEST_F(RulerFrameFixture, DraggingTheLeftMarginMovesItInOneStep) {
  const auto depth = session().undo_depth();
  const float x = page_x(72) - 8;  // the margin's grip, left of the indent markers
  drag({x, 12}, {page_x(81.5f), 12});
  EXPECT_FLOAT_EQ(session().caret_section_props().margin_left, 81);
  EXPECT_EQ(session().undo_depth(), depth + 1);
}

TEST_F(RulerFrameFixture, AClickOnTheRulerAddsATabOfTheChosenKind) {
  const Pos caret = session().selection().focus;
  click({page_x(72 + 100), 6});
  ASSERT_EQ(para().tabs.size(), 1u);
  EXPECT_FLOAT_EQ(para().tabs[0].pos, 99);  // 100 pt rounds to the nearest 4.5
  EXPECT_EQ(para().tabs[0].align, TabAlign::Left);
  // The corner box turns the kind to Center; the next click adds a centred stop.
  click({11, 11});
  EXPECT_EQ(editor->ruler.tab_kind, TabAlign::Center);
  click({page_x(72 + 200), 6});
  ASSERT_EQ(para().tabs.size(), 2u);
  EXPECT_FLOAT_EQ(para().tabs[1].pos, 198);
  EXPECT_EQ(para().tabs[1].align, TabAlign::Center);
  // The caret did not move: the presses were the ruler's.
  EXPECT_EQ(session().selection().focus, caret);
}

TEST_F(RulerFrameFixture, DraggingAStopMovesItAndDraggingItOffRemovesIt) {
  ASSERT_TRUE(session().execute(
      "para.tabs", JsonValue{{"set", {{{"pos", 99.0}, {"align", "right"}, {"leader", "dot"}}}}}));
  frame();
  const float x = page_x(72 + 99);
  drag({x, 18}, {x + 45 * scale(), 18});
  ASSERT_EQ(para().tabs.size(), 1u);
  EXPECT_FLOAT_EQ(para().tabs[0].pos, 144);
  EXPECT_EQ(para().tabs[0].align, TabAlign::Right);
  EXPECT_EQ(para().tabs[0].leader, tavix::word::TabLeader::Dot);
  const float moved = page_x(72 + 144);
  drag({moved, 18}, {moved, 90});  // well below the band
  EXPECT_TRUE(para().tabs.empty());
  // Escape during a drag drops it.
  click({page_x(72 + 99), 6});
  ASSERT_EQ(para().tabs.size(), 1u);
  frame({.pos = std::pair{page_x(72 + 99), 18.f}, .pressed = true, .down = true});
  frame({.pos = std::pair{page_x(72 + 99), 90.f}, .down = true}, {KeyPress{Key::Escape}});
  frame({.pos = std::pair{page_x(72 + 99), 90.f}, .released = true, .click_count = 1});
  EXPECT_EQ(para().tabs.size(), 1u);
}

TEST_F(RulerFrameFixture, HoverNamesTheMarginAndTheStop) {
  frame({.pos = std::pair{page_x(72) - 8, 12.f}});
  bool shown = false;
  for (const auto& c : last_painter.calls) shown = shown || (c.kind == "text" && c.text == "Left Margin");
  EXPECT_TRUE(shown);
}

TEST_F(RulerFrameFixture, ADoubleClickOnAStopOpensTheTabsDialogAndLeavesTheStop) {
  ASSERT_TRUE(session().execute("para.tabs", JsonValue{{"set", {{{"pos", 99.0}, {"align", "decimal"}}}}}));
  frame();
  const std::pair<float, float> at{page_x(72 + 99), 18};
  click(at);
  EXPECT_FALSE(editor->dialog);
  click(at, 2);
  ASSERT_TRUE(editor->dialog);
  EXPECT_EQ(editor->dialog->name(), "tabs");
  ASSERT_EQ(para().tabs.size(), 1u);
  EXPECT_FLOAT_EQ(para().tabs[0].pos, 99);
  EXPECT_EQ(para().tabs[0].align, TabAlign::Decimal);
}

TEST_F(RulerFrameFixture, ANumberUnderAnIndentMarkerBecomesAPlainTick) {
  // Unit numbers in inches from the left margin: "1" sits one inch in.
  auto numbers = [&] {
    int n = 0;
    for (const auto& c : last_painter.calls) n += c.kind == "text" && c.text == "1" && c.rect.min.y < kRulerSize;
    return n;
  };
  frame();
  EXPECT_EQ(numbers(), 1);
  ASSERT_TRUE(session().execute("para.indents", JsonValue{{"left", 72}}));
  frame();
  EXPECT_EQ(numbers(), 0);
  const float x = page_x(144);
  bool tick = false;
  for (const auto& c : last_painter.calls)
    tick = tick || (c.kind == "line" && std::fabs(c.rect.min.x - x) < 0.01f && std::fabs(c.rect.max.x - x) < 0.01f &&
                    std::fabs((c.rect.max.y - c.rect.min.y) - 7) < 0.01f);
  EXPECT_TRUE(tick);
}

// The rulers' numbers are smaller than the interface text, on both rulers.
TEST_F(RulerFrameFixture, TheTickNumbersAreDrawnAtTheirOwnSmallerSize) {
  frame();
  int numbers = 0;
  for (const auto& c : last_painter.calls) {
    if (c.kind != "text" || c.text.empty() || c.text.find_first_not_of("-0123456789") != std::string::npos) continue;
    if (c.rect.min.y >= kRulerSize && c.rect.min.x >= kRulerSize) continue;  // not on a ruler band
    ++numbers;
    EXPECT_EQ(c.size, kRulerNumberSize) << c.text;
  }
  EXPECT_GE(numbers, 4);
}

TEST_F(RulerFrameFixture, MarginHandlesShowTheResizePointer) {
  const float s = scale();
  // The first of each row is its name.
  const auto shape_at = [&](const auto&, const auto& at) { return frame({.pos = at}).pointer_shape; };
  expect_calls<const char*, std::pair<float, float>, PointerShape>(shape_at, {
      {"left margin", {page_x(72) - 8, 12}, PointerShape::resize_horizontal},
      {"right margin", {page_x(540) + 8, 12}, PointerShape::resize_horizontal},
      {"top margin", {11, page().y0 + 72 * s}, PointerShape::resize_vertical},
      {"bottom margin", {11, page().y0 + 720 * s}, PointerShape::resize_vertical},
      {"the left indent over the margin", {page_x(72) + 2, 18}, PointerShape::arrow},
      {"the empty ruler", {page_x(300), 12}, PointerShape::arrow},
      {"the page", {page_x(300), page().y0 + 100 * s}, PointerShape::text},
  });
  // A held margin keeps the pointer while it wanders off the grip.
  const std::pair<float, float> grip{page_x(72) - 8, 12};
  frame({.pos = grip, .pressed = true, .down = true});
  EXPECT_EQ(frame({.pos = std::pair{page_x(200), 60.f}, .down = true}).pointer_shape, PointerShape::resize_horizontal);
  EXPECT_EQ(frame({.pos = std::pair{page_x(200), 60.f}, .released = true, .click_count = 1}).pointer_shape,
            PointerShape::text);
}

TEST_F(RulerFrameFixture, AMirroredPagesMarginHandlesStandOverItsText) {
  ASSERT_TRUE(session().execute("layout.margins", JsonValue{{"mirror", true}, {"left", 72}, {"right", 144}}));
  ASSERT_TRUE(session().execute("insert.pageBreak", JsonValue::object()));
  ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "seconda pagina"}}));
  editor->canvas.pending_scroll = std::pair{0.f, 1000.f};  // the second page in view
  settle();
  ASSERT_EQ(editor->canvas.page_hint, 1u);
  const Box even = editor->canvas.page_rects.at(1);
  ASSERT_LT(even.y0, kRect.y1);
  const float s = even.width() / 612;
  // The text of the even page starts 144 pt in: its grip is there, and it moves the outside margin.
  const std::pair<float, float> grip{even.x0 + 144 * s - 8, 12};
  const CanvasFrameResult hover = frame({.pos = grip});
  EXPECT_EQ(hover.pointer_shape, PointerShape::resize_horizontal);
  bool named = false;
  for (const auto& c : last_painter.calls) named = named || (c.kind == "text" && c.text == "Left Margin");
  EXPECT_TRUE(named);
  drag(grip, {even.x0 + 153.5f * s, 12});
  EXPECT_FLOAT_EQ(session().caret_section_props().margin_right, 153);
  EXPECT_FLOAT_EQ(session().caret_section_props().margin_left, 72);
}

TEST_F(TableFrameFixture, ABorderDragOfTwentyPixelsMovesFifteenPointsInOneStep) {
  ASSERT_FLOAT_EQ(session().view().zoom, 1);
  const auto before = table().grid;
  const auto depth = session().undo_depth();
  const float y = (geometry.rows[0].top + geometry.rows[0].bottom) / 2;
  const auto from = screen(geometry.edges[1], y);
  // Over the line the pointer offers to resize the columns.
  EXPECT_EQ(frame({.pos = from}).pointer_shape, PointerShape::resize_columns);
  drag(from, {from.first + 20, from.second});
  ASSERT_EQ(table().grid.size(), 3u);
  EXPECT_NEAR(table().grid[0], before[0] + 15, 0.05f);
  EXPECT_NEAR(table().grid[1], before[1] - 15, 0.05f);
  EXPECT_NEAR(table().grid[2], before[2], 0.05f);
  EXPECT_EQ(session().undo_depth(), depth + 1);
  // The caret stayed in its cell: the drag was not a text selection.
  EXPECT_EQ(session().selection().focus.path, (IndexPath{1, 0, 0, 0}));
  ASSERT_TRUE(session().execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(table().grid, before);
}

TEST_F(TableFrameFixture, EscapeOrAStillPressSendsNothing) {
  const auto depth = session().undo_depth();
  const float y = (geometry.rows[0].top + geometry.rows[0].bottom) / 2;
  const auto from = screen(geometry.edges[1], y);
  frame({.pos = from, .pressed = true, .down = true});
  frame({.pos = std::pair{from.first + 30, from.second}, .down = true}, {KeyPress{Key::Escape}});
  frame({.pos = std::pair{from.first + 30, from.second}, .released = true, .click_count = 1});
  EXPECT_FALSE(editor->table_border_drag);
  click(from);
  EXPECT_EQ(session().undo_depth(), depth);
}

TEST_F(TableFrameFixture, TheRulerMarksTheColumnsAndAMarkerDragResizesOnlyTheLeftColumn) {
  const auto before = table().grid;
  const float x = page_x(geometry.edges[1]);
  bool tip = false;
  frame({.pos = std::pair{x, 11.f}});
  for (const auto& c : last_painter.calls) tip = tip || (c.kind == "text" && c.text == "Table Column Width");
  EXPECT_TRUE(tip);
  drag({x, 11}, {x + 20, 11});
  EXPECT_NEAR(table().grid[0], before[0] + 15, 0.05f);
  EXPECT_NEAR(table().grid[1], before[1], 0.05f);  // from the ruler only the left column changes
  // Outside a table there are no column markers: the press adds a tab instead.
  session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{0}, 0}));
  frame();
  click({page_x(geometry.edges[1]), 11});
  EXPECT_EQ(para().tabs.size(), 1u);
}

TEST_F(TableFrameFixture, TheVerticalRulerMarksTheRowsAndAMarkerDragSetsTheRowsHeight) {
  ASSERT_FALSE(geometry.rows.empty());
  const float bottom = geometry.rows[0].bottom;
  const float y = page().y0 + bottom * scale();
  bool tip = false;
  frame({.pos = std::pair{11.f, y}});
  for (const auto& c : last_painter.calls) tip = tip || (c.kind == "text" && c.text == "Table Row Height");
  EXPECT_TRUE(tip);
  const auto depth = session().undo_depth();
  drag({11, y}, {11, y + 20});
  ASSERT_TRUE(table().rows[0].props.height);
  EXPECT_NEAR(*table().rows[0].props.height, geometry.rows[0].bottom - geometry.rows[0].top + 15, 0.5f);
  EXPECT_EQ(session().undo_depth(), depth + 1);
  // Outside a table the vertical ruler has no row markers.
  session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), IndexPath{0}, 0}));
  frame({.pos = std::pair{11.f, y}});
  tip = false;
  for (const auto& c : last_painter.calls) tip = tip || (c.kind == "text" && c.text == "Table Row Height");
  EXPECT_FALSE(tip);
}

// The rulers' steps, run one by one over a placed page: the bands, the page
// measured, the indent markers where the paragraph's indents stand.
TEST_F(RulerFrameFixture, TheRulersStepsRunOneByOne) {
  test::RecordingPainter painter;
  CanvasFrame f;
  f.rect = kRect;
  f.time = time;
  ASSERT_TRUE(editor->canvas.canvas_rect);
  const Box view = *editor->canvas.canvas_rect;  // where the canvas stood, beside the bands
  RulerPass pass(*editor, painter, f, view);
  ruler_bands_step(pass);
  EXPECT_FLOAT_EQ(pass.hband.min.y, 0);
  EXPECT_FLOAT_EQ(pass.hband.max.y, kRulerSize);
  ASSERT_TRUE(ruler_page_step(pass));
  EXPECT_EQ(pass.rp->index, 0u);
  paint_horizontal_ruler_step(pass);
  ASSERT_TRUE(pass.h.indent_rects[0]);
  ASSERT_TRUE(pass.rp->para);
  EXPECT_FLOAT_EQ(pass.h.indent_x[0], ruler_x(pass, pass.rp->column_x + pass.rp->para->indent_left));
  paint_vertical_ruler_step(pass);
  ruler_press_step(pass);
  ruler_handle_drag_step(pass);
  ruler_tab_drag_step(pass);
  EXPECT_FALSE(ruler_hover_step(pass));  // no pointer: no shape asked for
  EXPECT_FALSE(editor->ruler.handle);
  painter.pop_clip();
}

}  // namespace
}  // namespace tavix::word::ui
