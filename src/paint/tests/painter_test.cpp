#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "src/shell/tests/headless_ui.h"
#include "src/paint/draw_list_painter.h"
#include "src/paint/imgui_painter.h"
#include "src/paint/recording_painter.h"

namespace tavix::paint {
namespace {

TEST(PainterTest, ScaledColourMultipliesEveryChannelAndRounds) {
  // 12 % of #1F6FD0: alpha 31 (255 * 0.12 = 30.6).
  EXPECT_EQ(scaled(opaque(0x1F6FD0), 0.12f), (Rgba{4, 13, 25, 31}));
  EXPECT_EQ(scaled(opaque(0xFFFFFF), 0.75f), (Rgba{191, 191, 191, 191}));
}

TEST(PainterTest, StrokesInsideAndOutsideStayOnTheirSide) {
  RecordingPainter p;
  stroke_inside(p, {0, 0, 10, 10}, opaque(0x217346), 2);
  stroke_outside(p, {0, 0, 10, 10}, opaque(0xFFFFFF), 1);
  ASSERT_EQ(p.ops.size(), 2u);
  EXPECT_EQ(p.ops[0].rect, (Rect{1, 1, 9, 9}));
  EXPECT_EQ(p.ops[1].rect, (Rect{-0.5f, -0.5f, 10.5f, 10.5f}));
}

TEST(PainterTest, DashesAndDotsFollowTheirPattern) {
  RecordingPainter p;
  dashed_line(p, {0, 0}, {10, 0}, opaque(0), 1, 4, 2);
  ASSERT_EQ(p.ops.size(), 2u);  // 0-4, 6-10
  EXPECT_EQ(p.ops[1].rect, (Rect{6, 0, 10, 0}));
  p.ops.clear();
  dotted_line(p, {0, 0}, {0, 4}, opaque(0), 0.6f, 2);
  EXPECT_EQ(p.ops.size(), 3u);  // at 0, 2 and 4
  p.ops.clear();
  dashed_line(p, {0, 0}, {10, 0}, opaque(0), 1, 0, 2);  // no dash length: nothing, no endless loop
  EXPECT_TRUE(p.ops.empty());
}

TEST(PainterTest, ClipsIntersectAndRecordingMeasuresByCharacters) {
  RecordingPainter p({0, 0, 100, 100});
  {
    ClipScope a(p, {10, 10, 200, 50});
    EXPECT_EQ(p.clip(), (Rect{10, 10, 100, 50}));
  }
  EXPECT_EQ(p.clip(), (Rect{0, 0, 100, 100}));
  FontSpec f;
  f.size = 10;
  EXPECT_EQ(p.measure(single_section_job("abcè", f, opaque(0))).width, 20.0f);
  const TextSize two = p.measure(single_section_job("ab\ncdef", f, opaque(0)));
  EXPECT_EQ(two.rows, 2u);
  EXPECT_EQ(two.width, 20.0f);
  EXPECT_EQ(p.measure(single_section_job("", f, opaque(0))).rows, 0u);
  TextJob wrapped = single_section_job("aaaa bbbb cccc", f, opaque(0));
  wrapped.wrap_width = 25;
  EXPECT_EQ(p.measure(wrapped).rows, 3u);
}

TEST(ImGuiPainterTest, PremultipliedColoursBecomeStraight) {
  EXPECT_EQ(to_imgui_colour(opaque(0x217346)), IM_COL32(0x21, 0x73, 0x46, 0xFF));
  EXPECT_EQ(to_imgui_colour(Rgba{14, 48, 28, 22}), IM_COL32(162, 255, 255, 22));
  EXPECT_EQ(to_imgui_colour(Rgba{0, 0, 0, 0}), IM_COL32(0, 0, 0, 0));
}

// One frame of a 400 by 400 window: `paint` draws into the window's list
// (its painter gone when it returns), after which the window's clips are as
// they were before.
template <class Paint>
void paint_in_window(const char* name, Paint paint) {
  test::HeadlessUi ui;
  ui.frame([&] {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(400, 400));
    ImGui::Begin(name);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int clips_before = list->_ClipRectStack.Size;
    paint(list, clips_before);
    EXPECT_EQ(list->_ClipRectStack.Size, clips_before);
    ImGui::End();
  });
}

TEST(ImGuiPainterTest, DrawsIntoTheWindowsListAndBalancesItsClips) {
  paint_in_window("paint", [](ImDrawList* list, int) {
    {
      ImGuiPainter p(list);
      const ImVec2 o = ImGui::GetCursorScreenPos();
      p.push_clip({o.x, o.y, o.x + 200, o.y + 200});
      p.fill_rect({o.x + 1, o.y + 1, o.x + 20, o.y + 20}, opaque(0xFFFFFF));
      FontSpec f;
      const TextJob job = single_section_job("Ciao\nmondo", f, opaque(0x1F242B));
      const TextSize size = p.measure(job);
      EXPECT_EQ(size.rows, 2u);
      EXPECT_GT(size.width, 0.0f);
      const int before = list->VtxBuffer.Size;
      p.text({o.x + 50, o.y + 100}, job, 90);
      EXPECT_GT(list->VtxBuffer.Size, before);
      // Turned a quarter counter-clockwise about its corner: every glyph lies above it.
      for (int i = before; i < list->VtxBuffer.Size; ++i) EXPECT_LE(list->VtxBuffer[i].pos.y, o.y + 100.01f);
    }
  });
}

// The Word pages and the editor's canvas draw through this painter: its
// text measures as it draws, its shapes land in the window's list, and a
// clip left pushed is popped when the painter goes, so the window's later
// drawing is not cut off.
TEST(DrawListPainterTest, DrawsIntoTheWindowsListAndBalancesItsClips) {
  paint_in_window("word pages", [](ImDrawList* list, int clips_before) {
    {
      DrawListPainter p(list);
      const ImVec2 o = ImGui::GetCursorScreenPos();
      p.push_clip({o, ImVec2(o.x + 200, o.y + 200)});
      p.push_clip({o, ImVec2(o.x + 100, o.y + 100)});
      EXPECT_EQ(list->_ClipRectStack.Size, clips_before + 2);
      p.pop_clip();
      int before = list->VtxBuffer.Size;
      p.fill_rect({ImVec2(o.x + 1, o.y + 1), ImVec2(o.x + 20, o.y + 20)}, IM_COL32_WHITE);
      p.stroke_rect({ImVec2(o.x + 1, o.y + 1), ImVec2(o.x + 20, o.y + 20)}, IM_COL32(0xD5, 0xD9, 0xDE, 0xFF));
      p.line(ImVec2(o.x, o.y), ImVec2(o.x + 30, o.y), IM_COL32_BLACK, 2);
      const ImVec2 triangle[] = {o, ImVec2(o.x + 10, o.y), ImVec2(o.x, o.y + 10)};
      p.fill_polygon(triangle, IM_COL32_BLACK);
      EXPECT_GT(list->VtxBuffer.Size, before);
      const ImVec2 size = p.text_size("Pagina 1 di 3");
      EXPECT_EQ(size.x, ImGui::CalcTextSize("Pagina 1 di 3").x);
      EXPECT_GT(size.y, 0.0f);
      before = list->VtxBuffer.Size;
      p.text(ImVec2(o.x + 5, o.y + 50), "Pagina 1 di 3", IM_COL32_BLACK);
      EXPECT_GT(list->VtxBuffer.Size, before);
      for (int i = before; i < list->VtxBuffer.Size; ++i) EXPECT_LE(list->VtxBuffer[i].pos.x, o.x + 5 + size.x + 0.01f);
      p.pop_clip();
      p.pop_clip();  // one pop too many does not take the window's own clip
      EXPECT_EQ(list->_ClipRectStack.Size, clips_before);
      p.push_clip({o, ImVec2(o.x + 50, o.y + 50)});  // left pushed
    }
  });
}

// The alpha a pixel of the list gets, sampled at the pixel's centre as the
// rasteriser does: the largest of the triangles covering it, each with its
// vertices' alphas interpolated.
float sampled_alpha(const ImDrawList& list, int x, int y) {
  const float px = x + 0.5f;
  const float py = y + 0.5f;
  float best = 0;
  for (int i = 0; i + 2 < list.IdxBuffer.Size; i += 3) {
    const ImDrawVert& a = list.VtxBuffer[list.IdxBuffer[i]];
    const ImDrawVert& b = list.VtxBuffer[list.IdxBuffer[i + 1]];
    const ImDrawVert& c = list.VtxBuffer[list.IdxBuffer[i + 2]];
    const float d = (b.pos.y - c.pos.y) * (a.pos.x - c.pos.x) + (c.pos.x - b.pos.x) * (a.pos.y - c.pos.y);
    if (std::abs(d) < 1e-6f) continue;
    const float wa = ((b.pos.y - c.pos.y) * (px - c.pos.x) + (c.pos.x - b.pos.x) * (py - c.pos.y)) / d;
    const float wb = ((c.pos.y - a.pos.y) * (px - c.pos.x) + (a.pos.x - c.pos.x) * (py - c.pos.y)) / d;
    const float wc = 1 - wa - wb;
    if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
    auto alpha = [](const ImDrawVert& v) { return static_cast<float>((v.col >> IM_COL32_A_SHIFT) & 0xFF); };
    best = std::max(best, wa * alpha(a) + wb * alpha(b) + wc * alpha(c));
  }
  return best;
}

// The grid's selection is a 2-pixel ring and its outlines 1 pixel, stroked
// inside their boxes: the pixels on the screen, not the rectangle handed to
// ImGui, must be the box's own edge pixels, fully covered, and nothing
// outside or further in.
TEST(ImGuiPainterTest, StrokeInsideCoversExactlyTheEdgePixels) {
  for (const float width : {1.0f, 2.0f}) {
    SCOPED_TRACE(width);
    paint_in_window("ring", [&](ImDrawList* list, int) {
      // Lines drawn from the font atlas's baked texture take their edges from
      // texels this sampler does not read; the geometric edges are the same.
      list->Flags &= ~ImDrawListFlags_AntiAliasedLinesUseTex;
      ImGuiPainter p(list);
      const int before = list->IdxBuffer.Size;
      stroke_inside(p, {100, 100, 140, 130}, opaque(0x217346), width);
      ImDrawList ring(list->_Data);
      ring.VtxBuffer = list->VtxBuffer;
      for (int i = before; i < list->IdxBuffer.Size; ++i) ring.IdxBuffer.push_back(list->IdxBuffer[i]);
      const int w = static_cast<int>(width);
      // Across the left and right edges on a middle row, and down the top edge.
      for (int x = 97; x < 143; ++x) {
        const bool edge = (x >= 100 && x < 100 + w) || (x >= 140 - w && x < 140);
        EXPECT_NEAR(sampled_alpha(ring, x, 115), edge ? 255 : 0, 1) << "x " << x;
      }
      for (int y = 97; y < 110; ++y) {
        const bool edge = y >= 100 && y < 100 + w;
        EXPECT_NEAR(sampled_alpha(ring, 120, y), edge ? 255 : 0, 1) << "y " << y;
      }
    });
  }
}

}  // namespace
}  // namespace tavix::paint
