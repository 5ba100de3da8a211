/*
 * Checks how shapes, pictures, charts and slicers that float over the cells are placed, hit,
 * dragged and painted. An anchor (cell, offset, size) and a grid layout give a screen rectangle,
 * and a dragged rectangle is turned back into anchor arguments. The painting tests fill a
 * workbook, run it through a recording painter and then inspect the recorded operations by kind,
 * colour and order. The layout is a computed snapshot, so a sheet has to be set up before its
 * layout is built.
 */
#include "src/grid/objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sheet/model/ink.h"
#include "src/paint/recording_painter.h"

namespace tavix::grid {
namespace {

using paint::OpKind;
using paint::RecordingPainter;

// Offsets and sizes are in sheet units at zoom 1; the zoom is applied later, when the rectangle is
// computed. The mode keeps its default, so a test that depends on it sets it itself.
Anchor anchor_at(uint32_t row, uint32_t col, float dx, float dy, float w, float h) {
  Anchor a;
  a.cell = {row, col};
  a.dx = dx;
  a.dy = dy;
  a.width = w;
  a.height = h;
  return a;
}

// The shape gets no fill, text or line format. A test that expects a painted body must add a fill
// colour first.
Shape shape(uint32_t id, ShapeType kind, Anchor a) {
  Shape s;
  s.id = id;
  s.kind = kind;
  s.anchor = a;
  return s;
}

// Issue 69: an absolutely anchored shape (editAs="absolute") moved when a
// filter hid rows above it; it keeps its place, where the others follow
// their cells.
TEST(SheetObjects, AnAbsoluteObjectKeepsItsPlaceWhenRowsAboveAreHidden) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  // Row 1 gets its own height so that the shift below has to add up real row sizes, 30 + 20, and
  // not count two default rows.
  s.rows[1].size = 30;
  Anchor absolute = anchor_at(5, 2, 4, 3, 50, 40);
  absolute.mode = AnchorMode::Absolute;
  Anchor moving = absolute;
  // The two anchors differ in nothing but the mode, so any difference between their rectangles
  // comes from it.
  moving.mode = AnchorMode::MoveAndSize;
  const GridLayout before = grid_layout(&s, 10, 5, 1.5f);
  const Rect abs_before = object_rect(before, s, absolute, {10, 20}, 1.5f);
  EXPECT_EQ(abs_before, object_rect(before, s, moving, {10, 20}, 1.5f)) << "nothing hidden: the same place";
  s.rows[1].hidden = true;  // as a filter hides them
  s.rows[3].hidden = true;
  s.cols[0].hidden = true;
  // The edges in the first layout were computed before the lines were hidden, so a new layout is
  // needed for the change to show.
  const GridLayout after = grid_layout(&s, 10, 5, 1.5f);
  EXPECT_EQ(object_rect(after, s, absolute, {10, 20}, 1.5f), abs_before);
  const Rect moved = object_rect(after, s, moving, {10, 20}, 1.5f);
  // Hidden rows 1 and 3 took 30 + 20 = 50 units, or 75 on screen at zoom 1.5. Hidden column 0 took
  // 64 units, or 96 on screen.
  EXPECT_FLOAT_EQ(moved.top, abs_before.top - 1.5f * (30 + 20));
  EXPECT_FLOAT_EQ(moved.left, abs_before.left - 1.5f * 64);
}

// The layout has edges for 10 rows and 5 columns only. An anchor beyond them is placed by adding
// the sheet's own sizes, times the zoom, to the last edge.
TEST(SheetObjects, AnchorPositionPastTheShownCells) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  s.cols[12].size = 100;  // a wide column past the shown ones
  s.rows[30].hidden = true;
  const GridLayout layout = grid_layout(&s, 10, 5, 2.0f);
  struct Case {
    uint32_t row, col;
    float want_x, want_y;
  };
  // Row 0 and column 0 are left untouched, so they supply the default sizes for the sums below.
  // For {12, 13}, columns 5 to 12 are seven default ones plus the one of 100, and rows 10 and 11
  // are two default heights. For {31, 0}, rows 10 to 30 are 21 rows, of which the hidden one adds
  // nothing, leaving 20.
  const float w = s.column_width(0), h = s.row_height(0);
  const Case cases[] = {
      {0, 0, layout.xs[0], layout.ys[0]},
      {10, 5, layout.last_x(), layout.last_y()},  // the edges past the last shown cell
      {12, 13, layout.last_x() + 2 * (7 * w + 100), layout.last_y() + 2 * 2 * h},
      {31, 0, layout.xs[0], layout.last_y() + 2 * 20 * h},  // row 31 follows a hidden row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    const Vec2 p = object_anchor_position(layout, s, c.row, c.col, {10, 20}, 2.0f);
    // Layout edges are relative to the grid's origin, so the origin {10, 20} is added once and is
    // not zoomed.
    EXPECT_FLOAT_EQ(p.x, 10 + c.want_x);
    EXPECT_FLOAT_EQ(p.y, 20 + c.want_y);
  }
}

// The objects are added as chart, image, shape, slicer but come back as shape, image, chart,
// slicer: the result is grouped by kind, whatever the order of insertion.
TEST(SheetObjects, RectanglesInKindOrder) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  Chart c;
  c.id = 7;
  c.anchor = anchor_at(1, 1, 4, 2, 100, 50);
  s.charts.push_back(c);
  Image i;
  i.id = 3;
  i.anchor = anchor_at(0, 0, 0, 0, 0, -5);  // degenerate size: width 1, height 0
  s.images.push_back(i);
  s.shapes.push_back(shape(9, ShapeType::TextBox, anchor_at(2, 0, 0, 0, 30, 20)));
  Slicer sl;
  sl.id = 11;
  sl.anchor = anchor_at(0, 3, 4, 4, 168, 200);
  s.slicers.push_back(sl);
  const GridLayout layout = grid_layout(&s, 10, 5, 1.5f);
  const std::vector<ObjectSpot> spots = object_rects(layout, s, {0, 0}, 1.5f);
  ASSERT_EQ(spots.size(), 4u);
  EXPECT_EQ(spots[3].kind, kSlicerObject);  // a slicer panel is selected and moved like the others
  EXPECT_EQ(spots[3].id, 11u);
  EXPECT_FLOAT_EQ(spots[3].rect.width(), 252);
  EXPECT_EQ(spots[0].kind, kShapeObject);
  EXPECT_TRUE(spots[0].text_box);
  EXPECT_EQ(spots[1].kind, kImageObject);
  // The limits apply before the zoom: a width of 0 is raised to 1 and then becomes 1.5, while a
  // height of -5 is raised to 0 and stays 0.
  EXPECT_FLOAT_EQ(spots[1].rect.width(), 1.5f);
  EXPECT_FLOAT_EQ(spots[1].rect.height(), 0);
  EXPECT_EQ(spots[2].kind, kChartObject);
  EXPECT_EQ(spots[2].id, 7u);
  // The anchor's offsets scale with the zoom too: 4 * 1.5 = 6 and 2 * 1.5 = 3.
  EXPECT_FLOAT_EQ(spots[2].rect.left, layout.xs[1] + 6);
  EXPECT_FLOAT_EQ(spots[2].rect.top, layout.ys[1] + 3);
  EXPECT_FLOAT_EQ(spots[2].rect.width(), 150);
  EXPECT_FLOAT_EQ(spots[2].rect.height(), 75);
}

TEST(SheetObjects, HitAreaAndDrag) {
  const Rect grid{0, 0, 500, 500};
  // A horizontal line is still easy to hit; a tall object is not grown.
  EXPECT_EQ(object_hit_area({10, 100, 110, 100}, grid), (Rect{5, 95, 115, 105}));
  // The flat line above grew by 5 on all four sides, its ends included.
  EXPECT_EQ(object_hit_area({10, 100, 110, 200}, grid), (Rect{10, 100, 110, 200}));
  // The hit area is cut to the grid, so an object wholly outside it leaves nothing to hit.
  EXPECT_TRUE(object_hit_area({600, 600, 700, 700}, grid).empty());
  // The handle is a 12 x 12 square centred on the bottom right corner, here (100, 50), so it
  // reaches 6 past the object.
  EXPECT_EQ(object_resize_handle({0, 0, 100, 50}), (Rect{94, 44, 106, 56}));

  struct Case {
    bool resize;
    Vec2 pointer;
    Rect want;
  };
  // The drag starts at (100, 100), and what counts is the pointer's distance from there. At (130,
  // 90) a move shifts the whole rectangle by (30, -10). At (150, 170) a resize keeps the top left
  // corner and adds (50, 70) to the bottom right one, giving (250, 220).
  const Rect start{100, 100, 200, 150};
  const Case cases[] = {
      {false, {130, 90}, {130, 90, 230, 140}},
      {false, {0, 0}, {0, 0, 100, 50}},
      {true, {150, 170}, {100, 100, 250, 220}},
      {true, {-500, -500}, {100, 100, 112, 112}},  // never smaller than 12 x 12
  };
  for (const Case& c : cases) {
    const DragObject d{"Foglio1", "image", start, {100, 100}, 1, c.resize};
    EXPECT_EQ(dragged_object_rect(d, c.pointer), c.want) << c.resize << " " << c.pointer.x;
    // Without a pointer position the object stays at its starting rectangle, whether it is being
    // moved or resized.
    EXPECT_EQ(dragged_object_rect(d, std::nullopt), start);
  }
}

TEST(SheetObjects, MoveArguments) {
  Workbook wb;
  Sheet& s = *wb.sheet_mut(0);
  const GridLayout layout = grid_layout(&s, 20, 8, 2.0f);
  const Vec2 o{50, 60};
  // The point where cell A1 begins on screen, past the grid's origin and both headers.
  const float hx = o.x + layout.header_width, hy = o.y + layout.header_height;
  struct Case {
    Rect r;
    const char* at;
    float dx, dy, width, height;
  };
  // One column's width on screen, already zoomed. The last case needs it because a rectangle past
  // the edge is anchored in column H, whose left edge lies cw before last_x.
  const float cw = layout.xs[2] - layout.xs[1], rh = layout.ys[2] - layout.ys[1];
  const Case cases[] = {
      // Left of the first column and above the first row: A1, no offset,
      // the width and height it had.
      {{hx - 300, hy - 40, hx - 100, hy + 60}, "A1", 0, 0, 100, 50},
      // Inside B3, 10 screen units into it.
      {{o.x + layout.xs[1] + 10, o.y + layout.ys[2] + 4, o.x + layout.xs[1] + 10 + 48, o.y + layout.ys[2] + 28},
       "B3", 5, 2, 24, 12},
      // Past the last column: anchored in the last shown one.
      {{o.x + layout.last_x() + 40, hy, o.x + layout.last_x() + 80, hy + 1}, "H1", (cw + 40) / 2, 0, 20, 0.5f},
  };
  (void)rh;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    // The reverse of placing an object: screen distances are divided by the zoom of 2. In the B3
    // case an offset of (10, 4) becomes (5, 2) and a size of 48 x 24 becomes 24 x 12.
    const JsonValue args = object_move_args(layout, s, o, 2.0f, "chart", 4, c.r);
    EXPECT_EQ(args["kind"], "chart");
    EXPECT_EQ(args["id"], 4);
    EXPECT_EQ(args["at"], c.at);
    EXPECT_FLOAT_EQ(args["dx"].get<float>(), c.dx);
    EXPECT_FLOAT_EQ(args["dy"].get<float>(), c.dy);
    EXPECT_FLOAT_EQ(args["width"].get<float>(), c.width);
    EXPECT_FLOAT_EQ(args["height"].get<float>(), c.height);
  }
  // A degenerate rectangle still sends a width of 1 and a height of 0.
  const JsonValue tiny = object_move_args(layout, s, o, 2.0f, "shape", 1, {hx, hy, hx, hy - 5});
  // This minimum is in sheet units, after the division by the zoom; a limit of 1 on screen would
  // have given 0.5.
  EXPECT_FLOAT_EQ(tiny["width"].get<float>(), 1);
  EXPECT_FLOAT_EQ(tiny["height"].get<float>(), 0);
}

// What one painting test needs, kept together so that the results can be examined after the call.
// The asked pointers own nothing: they are the addresses of the images passed to the texture
// callback and hold only while those images stay in place.
struct Painted {
  Workbook wb;
  GridLayout layout;
  RecordingPainter painter;
  std::vector<const Image*> asked;
};

// Paints sheet 0 at zoom 1 with its origin at (0, 0). The layout is built here, after the test has
// filled the sheet, and kept in p so that expected rectangles can be computed from the same edges.
// The callback answers each request with the same texture, and 0 means there is none. Operations
// add up in the painter, so each test paints a Painted once.
void paint(Painted& p, const ObjectSelection* selected, uintptr_t texture = 0) {
  p.layout = grid_layout(p.wb.sheet(0), 30, 10, 1.0f);
  paint_sheet_objects(p.painter, {0, 0}, p.layout, p.wb, 0, 1.0f, selected, [&](const Image& i) {
    p.asked.push_back(&i);
    return texture;
  });
}

bool has_fill(const RecordingPainter& p, uint32_t rgb) { return !p.find(OpKind::FillRect, paint::opaque(rgb)).empty(); }

TEST(SheetObjects, ShapesPaintedByKind) {
  struct Case {
    ShapeType kind;
    OpKind op;        // what draws the body
    std::size_t ops;  // the operations of the shape without text
  };
  const Case cases[] = {
      {ShapeType::Rectangle, OpKind::FillRect, 2},     // fill, inside stroke
      {ShapeType::RoundedRectangle, OpKind::FillRect, 2},
      {ShapeType::Ellipse, OpKind::FillPolygon, 2},   // fill, outline
      {ShapeType::Triangle, OpKind::FillPolygon, 2},
      {ShapeType::Line, OpKind::Line, 1},
      {ShapeType::Arrow, OpKind::Line, 2},  // line and head
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Painted p;
    Shape s = shape(1, c.kind, anchor_at(1, 1, 0, 0, 120, 60));
    // Without a fill colour the closed shapes would record no body, and the outline would move
    // from operation 1 to operation 0.
    s.fill = Color::from_rgb(0x4472C4);
    p.wb.sheet_mut(0)->shapes.push_back(s);
    paint(p, nullptr);
    // This has to stop the test on failure, since the checks below index into the operations.
    ASSERT_EQ(p.painter.ops.size(), c.ops);
    EXPECT_EQ(p.painter.ops[0].kind, c.op);
    if (c.kind == ShapeType::Ellipse) {
      EXPECT_EQ(p.painter.ops[0].points.size(), 64u);
    }
    if (c.kind == ShapeType::RoundedRectangle) {
      EXPECT_FLOAT_EQ(p.painter.ops[0].radius, 10);
    }
    // No line colour: the grey line.
    const paint::Rgba line = c.kind == ShapeType::Line || c.kind == ShapeType::Arrow ? p.painter.ops[0].colour
                                                                                      : p.painter.ops[1].colour;
    // Line and Arrow have no body, so their first operation already carries the line colour; for
    // the closed shapes it is the outline, which comes after the fill.
    EXPECT_EQ(line, paint::opaque(kObjectLineRgb));
    if (c.kind == ShapeType::Line) {
      EXPECT_FLOAT_EQ(p.painter.ops[0].width, 2);
    }
  }
  // No line when the format says so, and no fill without a colour.
  Painted bare;
  Shape s = shape(1, ShapeType::Ellipse, anchor_at(1, 1, 0, 0, 120, 60));
  s.format.no_line = true;
  bare.wb.sheet_mut(0)->shapes.push_back(s);
  paint(bare, nullptr);
  EXPECT_TRUE(bare.painter.ops.empty());
}

// A shape without a font size gets 14 pixels, while a size in points is converted at 96 pixels to
// 72 points: 12 * 96 / 72 = 16. Text is black in a text box and white in the other kinds tried
// here.
TEST(SheetObjects, ShapeTexts) {
  struct Case {
    ShapeType kind;
    std::optional<float> points;
    uint32_t want_rgb;
    float want_size;
  };
  const Case cases[] = {
      {ShapeType::TextBox, std::nullopt, 0x000000, 14},
      {ShapeType::Rectangle, std::nullopt, 0xFFFFFF, 14},
      {ShapeType::Ellipse, 12.0f, 0xFFFFFF, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Painted p;
    Shape s = shape(1, c.kind, anchor_at(0, 0, 0, 0, 200, 100));
    s.text = "Nota";
    s.format.font_size = c.points;
    p.wb.sheet_mut(0)->shapes.push_back(s);
    paint(p, nullptr);
    const auto texts = p.painter.texts();
    ASSERT_EQ(texts.size(), 1u);
    const paint::PaintOp& t = *texts[0];
    EXPECT_EQ(t.colour, paint::opaque(c.want_rgb));
    EXPECT_FLOAT_EQ(t.job.sections[0].font.size, c.want_size);
    // The text wraps 4 units inside each side: 200 - 2 * 4 = 192.
    EXPECT_FLOAT_EQ(*t.job.wrap_width, 192);
    const Rect r = object_rect(p.layout, *p.wb.sheet(0), s.anchor, {0, 0}, 1);
    EXPECT_EQ(t.clip, r);
    if (c.kind == ShapeType::TextBox) {
      EXPECT_EQ(t.at, (Vec2{r.left + 4, r.top + 4}));
    } else {
      // Centred: 4 characters at half the size each, one row.
      EXPECT_FLOAT_EQ(t.at.x, (r.left + r.right) / 2 - c.want_size);
      // At size 14 the text is 4 * 7 = 28 wide and 14 high, so it starts 14 left of the centre and
      // 7 above it.
      EXPECT_FLOAT_EQ(t.at.y, (r.top + r.bottom) / 2 - c.want_size / 2);
    }
  }
}

TEST(SheetObjects, IconsAndInk) {
  Painted p;
  Shape icon = shape(1, ShapeType::Icon, anchor_at(0, 0, 0, 0, 48, 40));
  icon.text = "no-such-icon";
  p.wb.sheet_mut(0)->shapes.push_back(icon);
  Shape ink = shape(2, ShapeType::Ink, anchor_at(0, 0, 10, 10, 50, 50));
  // Ink keeps its stroke in the text, as x,y points split by semicolons and measured from the
  // shape's top left corner. Three points make two line segments.
  ink.text = "0.0,0.0;10.0,5.0;20.0,0.0";
  // For ink the fill carries the pen's width; it is read back below as a line width of 3.
  ink.fill = ink_width_fill(3);
  p.wb.sheet_mut(0)->shapes.push_back(ink);
  paint(p, nullptr);
  const auto texts = p.painter.texts();
  ASSERT_EQ(texts.size(), 1u);
  // An icon name that is not known still paints a square, so the object does not vanish from the
  // sheet.
  EXPECT_EQ(texts[0]->job.text, "■");
  EXPECT_EQ(texts[0]->colour, paint::opaque(0x000000));
  EXPECT_FLOAT_EQ(texts[0]->job.sections[0].font.size, 0.82f * 40);
  std::vector<const paint::PaintOp*> lines;
  for (const auto& op : p.painter.ops)
    if (op.kind == OpKind::Line) lines.push_back(&op);
  ASSERT_EQ(lines.size(), 2u);
  const Rect r = object_rect(p.layout, *p.wb.sheet(0), ink.anchor, {0, 0}, 1);
  // The points span 20 x 5 inside a 50 x 50 anchor and are not stretched to fill it: the first
  // segment ends exactly (10, 5) from the corner.
  EXPECT_EQ(lines[0]->rect, (Rect{r.left, r.top, r.left + 10, r.top + 5}));
  EXPECT_FLOAT_EQ(lines[0]->width, 3);
}

TEST(SheetObjects, PicturesTextureOrPlaceholder) {
  for (const uintptr_t texture : {uintptr_t{0}, uintptr_t{42}}) {
    SCOPED_TRACE(texture);
    Painted p;
    Image i;
    i.id = 5;
    i.anchor = anchor_at(2, 2, 0, 0, 80, 60);
    i.data = PictureBytes({1, 2, 3});
    p.wb.sheet_mut(0)->images.push_back(i);
    paint(p, nullptr, texture);
    // The callback is asked once for the picture, whether or not it has a texture to give.
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0]->id, 5u);
    if (texture != 0) {
      // With a texture the picture is a single operation, so no placeholder is left underneath it.
      ASSERT_EQ(p.painter.ops.size(), 1u);
      EXPECT_EQ(p.painter.ops[0].kind, OpKind::Image);
      EXPECT_EQ(p.painter.ops[0].texture, texture);
      EXPECT_EQ(p.painter.ops[0].colour, paint::opaque(0xFFFFFF));
    } else {
      EXPECT_TRUE(has_fill(p.painter, kPlaceholderRgb));
      ASSERT_EQ(p.painter.texts().size(), 1u);
      EXPECT_EQ(p.painter.texts()[0]->colour, paint::opaque(kPlaceholderGlyphRgb));
    }
  }
}

// Sheet name, kind and id must all match. Ids alone would not do, as a shape and an image may
// share one.
TEST(SheetObjects, SelectionFrameOnlyOnTheSelectedObject) {
  struct Case {
    ObjectSelection selected;
    bool framed;
  };
  const Case cases[] = {
      {{"Foglio1", "image", 5}, true},
      {{"Foglio1", "shape", 5}, false},  // same id, other kind
      {{"Altro", "image", 5}, false},    // other sheet
      {{"Foglio1", "image", 6}, false},  // an object that does not exist
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected.kind + std::to_string(c.selected.id));
    Painted p;
    // The selection refers to the sheet by name, so the name must be set before painting.
    p.wb.sheet_mut(0)->name = "Foglio1";
    Image i;
    i.id = 5;
    i.anchor = anchor_at(2, 2, 0, 0, 80, 60);
    p.wb.sheet_mut(0)->images.push_back(i);
    paint(p, &c.selected);
    // The frame's corner squares are white 7 x 7 fills.
    std::size_t squares = 0;
    for (const auto* op : p.painter.find(OpKind::FillRect, paint::opaque(0xFFFFFF)))
      squares += op->rect.width() == 7 && op->rect.height() == 7;
    EXPECT_EQ(squares, c.framed ? 4u : 0u);
  }
}

// A selected 100 x 50 rectangle: four 7 x 7 white handles, each centred on
// a corner and so half outside the rectangle.
TEST(SheetObjects, SelectionFrameHandlesAreCentredOnTheCorners) {
  RecordingPainter p;
  const Rect r{10, 20, 110, 70};
  draw_selection_frame(p, r);
  std::vector<Vec2> centres;
  for (const auto* op : p.find(OpKind::FillRect, paint::opaque(0xFFFFFF))) {
    EXPECT_FLOAT_EQ(op->rect.width(), 7);
    EXPECT_FLOAT_EQ(op->rect.height(), 7);
    centres.push_back({(op->rect.left + op->rect.right) / 2, (op->rect.top + op->rect.bottom) / 2});
  }
  ASSERT_EQ(centres.size(), 4u);
  // The handles may be drawn in any order, so each corner looks for some centre within 0.01 of it.
  // For the corner (10, 20) that is a square from 6.5 to 13.5 across and 16.5 to 23.5 down.
  for (const Vec2 corner : {r.min(), Vec2{r.right, r.top}, r.max(), Vec2{r.left, r.bottom}})
    EXPECT_TRUE(std::any_of(centres.begin(), centres.end(),
                            [&](Vec2 c) { return std::fabs(c.x - corner.x) < 0.01f && std::fabs(c.y - corner.y) < 0.01f; }))
        << corner.x << "," << corner.y;
}

// A source without a sheet name is taken to be on the chart's own sheet. Text that cannot be read
// as a range gets no outline, and painting carries on.
TEST(SheetObjects, SelectedChartOutlinesItsSourcesOnItsSheet) {
  struct Case {
    const char* values;
    std::size_t outlines;
  };
  const Case cases[] = {
      {"Foglio1!$A$1:$A$4", 1},
      {"A1:A4", 1},
      {"Altro!$A$1:$A$4", 0},  // another sheet
      {"SOMMA(", 0},           // not a reference
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    Painted p;
    p.wb.sheet_mut(0)->name = "Foglio1";
    p.wb.sheets.push_back(Shared<Sheet>::make(Sheet("Altro")));
    for (uint32_t r = 0; r < 4; ++r) p.wb.sheet_mut(0)->put_value(r, 0, Value::number(r + 1));
    Chart ch;
    ch.id = 2;
    ch.anchor = anchor_at(1, 2, 0, 0, 200, 120);
    Series s;
    s.values = c.values;
    ch.series.push_back(s);
    p.wb.sheet_mut(0)->charts.push_back(ch);
    const ObjectSelection selected{"Foglio1", "chart", 2};
    paint(p, &selected);
    std::size_t blue = 0;
    // Outlines are counted by their colour, which keeps them apart from the chart's own drawing
    // and its selection frame.
    for (const auto& op : p.painter.ops) blue += op.colour == paint::opaque(kChartSourceRgb);
    // An inside stroke is one rectangle stroke.
    EXPECT_EQ(blue, c.outlines);
  }
}

TEST(SheetObjects, OnlyWhatTheClipShows) {
  Painted p;
  Sheet& s = *p.wb.sheet_mut(0);
  s.shapes.push_back(shape(1, ShapeType::Rectangle, anchor_at(0, 0, 0, 0, 50, 50)));
  Image i;
  i.anchor = anchor_at(0, 0, 0, 0, 50, 50);
  s.images.push_back(i);
  // The clip must be in place before painting. It starts at 3000, while both objects are 50 x 50
  // in the first cell, so neither can touch it.
  p.painter.push_clip({3000, 3000, 4000, 4000});
  paint(p, nullptr);
  EXPECT_TRUE(p.painter.ops.empty());
  // The callback is not called either, so a picture out of sight costs no texture request.
  EXPECT_TRUE(p.asked.empty());
}

TEST(SheetObjects, DragPreviewIsDashed) {
  RecordingPainter p;
  paint_object_drag(p, {0, 0, 16, 8});
  // An empty recording would let the loop below pass without checking anything.
  ASSERT_FALSE(p.ops.empty());
  for (const auto& op : p.ops) {
    EXPECT_EQ(op.kind, OpKind::Line);
    EXPECT_EQ(op.colour, paint::opaque(kObjectSelectionRgb));
    EXPECT_FLOAT_EQ(op.width, 1.5f);
  }
  // The top edge of 16: dashes at 0..5 and 8..13; then the right edge.
  EXPECT_EQ(p.ops[0].rect, (Rect{0, 0, 5, 0}));
  // Dashes of 5 and gaps of 3 repeat each 8 units. The top edge of 16 holds exactly two repeats,
  // so the right edge begins with a full dash.
  EXPECT_EQ(p.ops[1].rect, (Rect{8, 0, 13, 0}));
  EXPECT_EQ(p.ops[2].rect, (Rect{16, 0, 16, 5}));
}

}  // namespace
}  // namespace tavix::grid
