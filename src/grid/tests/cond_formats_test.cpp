/*
 * Checks how conditional formats become icons, fills, bars and text colours, and when their cached
 * evaluation is renewed. The CfDrawTest cases share a fixture that puts a one-sheet workbook in a
 * document, paints the grid into a recording painter and searches the recorded operations by kind,
 * colour and position. The last test asks CfCaches for evaluators without painting, with a clock
 * value of its own, so that a minute can pass without waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sheet/formula/language.h"
#include "src/grid/cond_formats.h"
#include "src/grid/draw.h"
#include "src/paint/recording_painter.h"

namespace tavix::grid {
namespace {

using paint::OpKind;
using paint::opaque;
using paint::PaintOp;
using Shape = CfResult::Icon::Shape;

TEST(CfIconLook, SetsDrawTheirIconsLowestToHighest) {
  struct Case {
    const char* set;
    uint32_t index;
    Shape shape;
    float degrees;
    uint32_t rgb;
  };
  const Case cases[] = {
      {"3Arrows", 0, Shape::Arrow, -90, 0xD9383A},
      {"3Arrows", 1, Shape::Arrow, 0, 0xE8B21A},
      {"3Arrows", 2, Shape::Arrow, 90, 0x2E8B3E},
      {"5Arrows", 1, Shape::Arrow, -45, 0xD9383A},
      {"3ArrowsGray", 2, Shape::Arrow, 90, 0x7F7F7F},
      {"3TrafficLights1", 1, Shape::Circle, 0, 0xE8B21A},
      {"3Triangles", 1, Shape::Dash, 90, 0xE8B21A},
      {"3Flags", 0, Shape::Flag, 0, 0xD9383A},
      {"3Symbols", 9, Shape::Circle, 0, 0x2E8B3E},  // past the last icon: the last
      {"", 0, Shape::Circle, 0, 0xD9383A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + std::to_string(c.index));
    const CfResult::Icon icon = icon_look(c.set, c.index);
    EXPECT_EQ(icon.shape, c.shape);
    // The angle is compared for arrows alone: the 90 in the 3Triangles row belongs to a Dash and
    // says nothing about what icon_look returns there.
    if (c.shape == Shape::Arrow) {
      EXPECT_FLOAT_EQ(icon.degrees, c.degrees);
    }
    EXPECT_EQ(icon.rgb, c.rgb);
  }
}

// Foglio1 with 1..5 in A1:A5, B1:B5, C1:C5 and D1:D5, and one format per
// column: a white-to-red colour scale on A, a data bar without values on
// B, arrows on C, and "greater than 3" in blue on yellow on D.
class CfDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_default_formula_language();
    Workbook wb;
    wb.sheets.clear();
    Sheet sheet("Foglio1");
    for (uint32_t r = 0; r < 5; ++r)
      for (uint32_t c = 0; c < 4; ++c) sheet.put_value(r, c, Value::number(r + 1));
    // The priority is taken before the push, so the four calls give 1, 2, 3 and 4 in order. The
    // lambda writes to sheet by reference, so the calls must come before sheet is moved into the
    // workbook.
    auto add = [&](uint32_t col, CfRule rule) {
      CondFormat f;
      f.ranges = {RangeRef::from_corners(0, col, 4, col)};
      f.rule = std::move(rule);
      f.priority = static_cast<uint32_t>(sheet.cond_formats.size() + 1);
      sheet.cond_formats.push_back(std::move(f));
    };
    add(0, cf::ColorScale{{{CfValueKind::min(), Color::from_rgb(0xFFFFFF)}, {CfValueKind::max(), Color::from_rgb(0xFF0000)}}});
    add(1, cf::DataBar{CfValueKind::min(), CfValueKind::max(), Color::from_rgb(0x638EC6), false, false});
    // Percent thresholds lie between the smallest and the largest value: for 1 to 5, 33 percent is
    // 1 + 0.33 * 4 = 2.32 and 67 percent is 3.68. So 3 gets the middle arrow, and 4 and 5 get the
    // last.
    add(2, cf::IconSet{"3Arrows", {CfValueKind::percent(0), CfValueKind::percent(33), CfValueKind::percent(67)}, false, true});
    Style blue;
    blue.font.color = Color::from_rgb(0x0000FF);
    blue.fill = Fill{FillPattern::Solid, Color::from_rgb(0xFFFF00), Color::automatic()};
    add(3, cf::CellIs{CompareOp::Greater, "3", std::nullopt, blue});
    wb.sheets.push_back(Shared<Sheet>::make(std::move(sheet)));
    doc::WorkbookBlock block;
    block.title = "t";
    block.sheets.push_back(doc::SheetView{"Foglio1", 6, 5, {}, std::nullopt});
    doc_.emplace(doc::CompositeDocument::from_workbook({doc::DocBlock{std::move(block)}}, std::move(wb)));
  }

  // The cache need not outlive this call, as painting ends before the return. The input points
  // into doc_, which SetUp must have filled. Callers keep the returned painter in a local, since
  // find and texts hand out pointers to its operations.
  paint::RecordingPainter paint() {
    CondFormatStatsCache cache;
    GridInput in;
    in.document = &*doc_;
    in.view = &doc_->blocks[0].sheet()->sheets[0];
    in.cf = cf_evaluator(cache, doc_->workbook());
    paint::RecordingPainter p;
    paint_sheet_grid(p, {0, 0}, in);
    return p;
  }
  // Where a cell is expected: after 34 pixels of row header and 20 of column header, cells are 64
  // by 20. Cell (4, 2), which is C5, runs from (162, 100) to (226, 120).
  static Rect cell(uint32_t row, uint32_t col) {
    return {34 + 64.0f * col, 20 + 20.0f * row, 98 + 64.0f * col, 40 + 20.0f * row};
  }
  static bool inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left - 0.01f && inner.right <= outer.right + 0.01f && inner.top >= outer.top - 0.01f &&
           inner.bottom <= outer.bottom + 0.01f;
  }
  // Picks texts by the point they are drawn at, so one that starts in r counts even if it runs out
  // of it.
  static std::vector<const PaintOp*> texts_in(const paint::RecordingPainter& p, const Rect& r) {
    std::vector<const PaintOp*> out;
    for (const PaintOp* op : p.texts())
      if (r.contains(op->at)) out.push_back(op);
    return out;
  }

  std::optional<doc::CompositeDocument> doc_;
};

TEST_F(CfDrawTest, ColourScaleFillsTheCellsBackground) {
  const paint::RecordingPainter p = paint();
  auto filled = [&](uint32_t row, uint32_t rgb) {
    // The rectangle must equal the whole cell; a fill inset by a pixel would not count.
    for (const PaintOp* op : p.find(OpKind::FillRect, opaque(rgb)))
      if (op->rect == cell(row, 0)) return true;
    return false;
  };
  EXPECT_TRUE(filled(4, 0xFF0000));
  EXPECT_TRUE(filled(0, 0xFFFFFF));
  EXPECT_FALSE(filled(2, 0xFF0000));
}

TEST_F(CfDrawTest, DataBarWithoutValueDrawsABarAndNoText) {
  const paint::RecordingPainter p = paint();
  const auto bars = p.find(OpKind::FillRect, paint::scaled(opaque(0x638EC6), 0.75f));
  ASSERT_EQ(bars.size(), 5u);
  float widest = 0;
  for (const PaintOp* op : bars) {
    EXPECT_TRUE(inside(op->rect, {98, 20, 162, 120}));  // column B
    widest = std::max(widest, op->rect.width());
  }
  EXPECT_FLOAT_EQ(widest, 60);  // the largest value fills the cell less 2 pixels a side
  for (uint32_t r = 0; r < 5; ++r) EXPECT_TRUE(texts_in(p, cell(r, 1)).empty()) << r;
}

TEST_F(CfDrawTest, IconSitsAtTheLeftAndTheValueStillShows) {
  const paint::RecordingPainter p = paint();
  std::size_t green = 0;
  for (const PaintOp* op : p.find(OpKind::Line, opaque(0x2E8B3E))) {
    // A line's box runs from its start to its end: its corners sit in the
    // left 18 pixels of column C.
    for (Vec2 end : {op->rect.min(), op->rect.max()}) EXPECT_TRUE((Rect{162, 20, 180, 120}.contains(end)));
    ++green;
  }
  EXPECT_EQ(green, 2u * 3u) << "C4 and C5 get an up arrow of three strokes";
  const auto texts = texts_in(p, cell(4, 2));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->job.text, "5");
}

TEST_F(CfDrawTest, MatchingRuleColoursTheTextAndFillsTheCell) {
  const paint::RecordingPainter p = paint();
  for (uint32_t r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    const auto texts = texts_in(p, cell(r, 3));
    ASSERT_EQ(texts.size(), 1u);
    bool yellow = false;
    for (const PaintOp* op : p.find(OpKind::FillRect, opaque(0xFFFF00))) yellow = yellow || op->rect == cell(r, 3);
    // The rule is strict, so the 3 in D3 stays plain while 4 and 5 match. Comparing with r >= 3
    // also checks that the other rows do not pick up the colours.
    EXPECT_EQ(texts[0]->colour == opaque(0x0000FF), r >= 3);
    EXPECT_EQ(yellow, r >= 3);
  }
}

TEST(CfCaches, KeptBetweenFramesUntilTheWorkbookOrTheClockMoves) {
  install_default_formula_language();
  Workbook wb;
  wb.sheets.clear();
  wb.sheets.push_back(Shared<Sheet>::make(Sheet("Foglio1")));
  wb.sheets.push_back(Shared<Sheet>::make(Sheet("Foglio2")));
  doc::CompositeDocument d = doc::CompositeDocument::from_workbook({}, std::move(wb));
  CfCaches caches;
  const auto t0 = CfCaches::Clock::time_point{} + std::chrono::hours(1);
  struct Step {
    const char* what;
    CfCaches::Slot slot;
    std::size_t sheet;
    int seconds;
    bool edit;
    uint64_t renewals;
  };
  // The steps share one CfCaches and run in order; renewals is the running total. The edit renews
  // at second 3, so second 63 is 60 seconds later and renews again, while second 64 does not.
  const Step steps[] = {
      {"first frame", {0, 0}, 0, 0, false, 1},
      {"next frame, nothing changed", {0, 0}, 0, 1, false, 1},
      {"another block", {0, 1}, 0, 1, false, 2},
      {"the block shows another sheet", {0, 0}, 1, 2, false, 3},
      {"a command changed the workbook", {0, 0}, 1, 3, true, 4},
      {"a minute later", {0, 0}, 1, 63, false, 5},
      {"and a frame after that", {0, 0}, 1, 64, false, 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The edit goes to Foglio2, the sheet at index 1 that this slot shows, and comes before the
    // evaluator is asked for, so that same call must notice it.
    if (s.edit) {
      ASSERT_TRUE(d.set_cell("Foglio2", 0, 0, "1"));
    }
    const CfEvaluator eval = caches.evaluator(s.slot, d, s.sheet, t0 + std::chrono::seconds(s.seconds));
    EXPECT_TRUE(eval);
    EXPECT_EQ(caches.renewals(), s.renewals);
  }
}

}  // namespace
}  // namespace tavix::grid
