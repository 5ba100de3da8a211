#include "src/grid/chart_paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "sheet/engine/edit_support.h"
#include "src/grid/tests/chart_fixture.h"
#include "src/paint/recording_painter.h"

namespace tavix::grid {
namespace {

using paint::OpKind;
using paint::RecordingPainter;

std::size_t count(const RecordingPainter& p, OpKind kind) {
  std::size_t n = 0;
  for (const auto& op : p.ops) n += op.kind == kind;
  return n;
}

chart::Sector sector(float start, float end, float inner) {
  chart::Sector s;
  s.cx = 50;
  s.cy = 50;
  s.outer = 40;
  s.inner = inner;
  s.start = start;
  s.end = end;
  s.fill = {255, 0, 0, 255};
  return s;
}

TEST(ChartPaint, SectorSteps) {
  struct Case {
    float end;
    float inner;
    std::size_t triangles;
  };
  const Case cases[] = {
      {0.01f, 0, 2},          // at least two steps
      {6.2831855f, 0, 126},   // a full pie: 126 steps
      {6.2831855f, 20, 252},  // a doughnut: two triangles a step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    RecordingPainter p;
    paint_chart_layout(p, {sector(0, c.end, c.inner)}, {0, 0}, 1);
    EXPECT_EQ(count(p, OpKind::FillPolygon), c.triangles);
  }
  // A pie sector reaches the centre; a doughnut sector never does.
  RecordingPainter pie, ring;
  paint_chart_layout(pie, {sector(0, 1, 0)}, {0, 0}, 1);
  paint_chart_layout(ring, {sector(0, 1, 20)}, {0, 0}, 1);
  auto touches_centre = [](const RecordingPainter& p) {
    for (const auto& op : p.ops)
      for (const auto& q : op.points)
        if (std::abs(q.x - 50) < 1e-3f && std::abs(q.y - 50) < 1e-3f) return true;
    return false;
  };
  EXPECT_TRUE(touches_centre(pie));
  EXPECT_FALSE(touches_centre(ring));
}

// The corners of a sector's triangles are the shared arc points, as the
// printed chart has them.
TEST(ChartPaint, SectorCornersAreTheArcPoints) {
  RecordingPainter p;
  paint_chart_layout(p, {sector(0.3f, 2.0f, 20)}, {0, 0}, 1);
  const uint32_t n = 34;  // 1.7 radians in steps of at most 0.05
  std::vector<std::pair<float, float>> outer, inner;
  arc_points(50, 50, 40, 0.3f, 2.0f, n, 0, n, outer);
  arc_points(50, 50, 20, 0.3f, 2.0f, n, 0, n, inner);
  ASSERT_EQ(count(p, OpKind::FillPolygon), 2 * n);
  std::size_t k = 0;
  for (const auto& op : p.ops) {
    if (op.kind != OpKind::FillPolygon) continue;
    ASSERT_EQ(op.points.size(), 3u);
    const std::size_t i = k / 2;
    const std::pair<float, float> want[2][3] = {{outer[i], inner[i], outer[i + 1]},
                                                {inner[i], inner[i + 1], outer[i + 1]}};
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(op.points[j].x, want[k % 2][j].first) << k << " " << j;
      EXPECT_EQ(op.points[j].y, want[k % 2][j].second) << k << " " << j;
    }
    ++k;
  }
}

TEST(ChartPaint, PolygonsConvexOrMeshed) {
  chart::Polygon tri;
  tri.points = {{0, 0}, {10, 0}, {20, 0}, {10, 10}};  // collinear corner: still convex
  tri.fill = {0, 0, 255, 255};
  RecordingPainter p;
  paint_chart_layout(p, {tri}, {0, 0}, 1);
  EXPECT_EQ(count(p, OpKind::FillPolygon), 1u);
  chart::Polygon area;  // an upper outline left to right, a lower one back
  area.points = {{0, 5}, {10, 0}, {20, 8}, {30, 2}, {30, 20}, {20, 20}, {10, 20}, {0, 20}};
  area.fill = {0, 0, 255, 255};
  RecordingPainter q;
  paint_chart_layout(q, {area}, {0, 0}, 1);
  EXPECT_EQ(count(q, OpKind::FillPolygon), 6u);  // three quadrilaterals
}

TEST(ChartPaint, StrokesScaleAndColoursPremultiply) {
  chart::Polyline line;
  line.points = {{0, 0}, {10, 0}};
  line.width = 0.2f;
  line.color = {255, 255, 255, 128};
  for (float s : {0.5f, 0.3f}) {
    RecordingPainter p;
    paint_chart_layout(p, {line}, {0, 0}, s);
    ASSERT_EQ(p.ops.size(), 1u);
    EXPECT_NEAR(p.ops[0].width, 0.1f, 1e-6f);
    EXPECT_EQ(p.ops[0].colour, (paint::Rgba{128, 128, 128, 128}));
  }
}

TEST(ChartPaint, TextAlignmentAndMeasure) {
  chart::Text t;
  t.text = "abcd";
  t.x = 100;
  t.y = 50;
  t.size = 10;
  t.h_align = chart::TextAlign::End;
  t.v_align = chart::TextAlign::Centre;
  RecordingPainter p;
  paint_chart_layout(p, {t}, {10, 20}, 2);
  const auto texts = p.texts();
  ASSERT_EQ(texts.size(), 1u);
  const float w = texts[0]->rect.width(), h = texts[0]->rect.height();
  EXPECT_NEAR(texts[0]->at.x, 10 + 200 - w, 1e-3);
  EXPECT_NEAR(texts[0]->at.y, 20 + 100 - h / 2, 1e-3);
  // Measured at the painted scale and given back in chart units; scale 0
  // divides by 0.01.
  RecordingPainter m;
  EXPECT_NEAR(ChartTextMeasurer(m, 2).measure_text("abcd", false, 10), w / 2, 1e-3);
  EXPECT_TRUE(std::isfinite(ChartTextMeasurer(m, 0).measure_text("abcd", false, 10)));
}

TEST(ChartPaint, SheetChartsOverTheGrid) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  Chart c = testing::add_chart_over_a1_a4(s, ChartType::ColumnClustered, "Vendite", {1, 1}, 300, 200);
  const GridLayout layout = grid_layout(&s, 40, 10, 1.0f);
  RecordingPainter p;
  paint_sheet_charts(p, {0, 0}, layout, wb, 0, 1.0f);
  bool title = false;
  for (const auto* t : p.texts()) title |= t->job.text == "Vendite";
  EXPECT_TRUE(title);
  // shadow, frame, and the four bars among the fills
  EXPECT_GE(count(p, OpKind::FillRect), 2u + 4u);
  // Off screen: nothing.
  RecordingPainter far({5000, 5000, 6000, 6000});
  paint_sheet_charts(far, {0, 0}, layout, wb, 0, 1.0f);
  EXPECT_TRUE(far.ops.empty());
  // A preview of a 0 x 0 chart is scaled from 1 x 1.
  RecordingPainter prev;
  c.anchor.width = c.anchor.height = 0;
  paint_chart_preview(prev, {0, 0, 100, 50}, c, wb, 0);
  EXPECT_FALSE(prev.ops.empty());
}

TEST(ChartPaint, PreviewWritesTheInterfaceNumbers) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  Chart c = testing::add_chart_over_a1_a4(s, ChartType::ColumnClustered, "Vendite", {1, 1}, 300, 200);
  for (uint32_t r = 0; r < 4; ++r) s.put_value(r, 0, Value::number(0.5 * (r + 1)));
  c.series.front().name.reset();
  struct Case {
    bool italian;
    const char* tick;
    const char* name;
  };
  const Case cases[] = {{true, "0,5", "Serie1"}, {false, "0.5", "Series1"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tick);
    RecordingPainter p;
    paint_chart_preview(p, {0, 0, 300, 200}, c, wb, 0, k.italian);
    bool tick = false, name = false;
    for (const auto* t : p.texts()) {
      tick |= t->job.text == k.tick;
      name |= t->job.text == k.name;
    }
    EXPECT_TRUE(tick);
    c.title.reset();
    RecordingPainter untitled;
    paint_chart_preview(untitled, {0, 0, 300, 200}, c, wb, 0, k.italian);
    for (const auto* t : untitled.texts()) name |= t->job.text == k.name;
    EXPECT_TRUE(name);
    c.title = "Vendite";
  }
}

// A placeholder title read from a file ("Chart Title") shows in the Italian
// interface's words; a title of the chart's own shows as it is.
TEST(ChartAsShown, APlaceholderTitleReadsInTheInterfaceLanguage) {
  Chart c;
  c.title = std::string(kDefaultChartTitle);
  c.title_placeholder = true;
  std::optional<Chart> local;
  EXPECT_EQ(chart_as_shown(c, true, local).title, "Titolo del grafico");
  local.reset();
  EXPECT_EQ(&chart_as_shown(c, false, local), &c);
  c.title_placeholder.reset();
  EXPECT_EQ(&chart_as_shown(c, true, local), &c) << "typed by the user";
}

}  // namespace
}  // namespace tavix::grid
