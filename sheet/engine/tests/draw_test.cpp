/*
 * Checks the ink commands: choosing a drawing tool, recording a stroke as a shape and turning a
 * stroke into a line, rectangle, triangle or ellipse. Commands run by id against an engine state;
 * draw.pen leaves its tool, colour and width there, and draw.stroke falls back on that colour and
 * width. A recorded stroke keeps its points as text relative to its box and its width inside the
 * fill colour, and draw.inkToShape later reads those points back to decide the kind. Some tests
 * set the state or the sheet's shapes directly, to start from a chosen situation.
 */
#include "sheet/engine/cmd/draw.h"

#include <gtest/gtest.h>

#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/detail/undo.h"

namespace tavix {
namespace {

class Draw : public EditFixture {
protected:
  // Refers into the sheet's shape list, so the list must not be empty, and a caller that compares
  // across commands must copy the shape first.
  const Shape& last_shape() { return sheet().shapes.back(); }
  // The points are written into `extra` last, so they would replace a "points" entry already
  // there.
  JsonValue stroke(JsonValue points, JsonValue extra = JsonValue::object()) {
    extra["points"] = std::move(points);
    return run("draw.stroke", std::move(extra));
  }
};

TEST_F(Draw, PenEraserAndLassoSwitchTheTool) {
  JsonValue r = run("draw.pen");
  EXPECT_EQ(r, (JsonValue{{"tool", "pen"}, {"color", ""}, {"width", 0.0}}));
  // Asking again for the tool that is on turns it off, because no "on" parameter is given.
  EXPECT_EQ(run("draw.pen")["tool"], "");

  struct Case {
    const char* id;
    JsonValue args;
    const char* before;
    const char* after;
  };
  // Without "on" a command toggles its own tool: the eraser replaces the pen, but from the eraser
  // it leaves none. A boolean "on" sets the outcome instead, and `false` clears even the other
  // tool. "yes" is no boolean and counts as missing, so from no tool it toggles to the pen. The
  // lasso ends with no tool selected and returns null.
  const Case cases[] = {
      {"draw.eraser", JsonValue::object(), "pen", "eraser"},
      {"draw.eraser", JsonValue::object(), "eraser", ""},
      {"draw.eraser", {{"on", true}}, "eraser", "eraser"},
      {"draw.pen", {{"on", false}}, "eraser", ""},
      {"draw.pen", {{"on", "yes"}}, "", "pen"},
      {"draw.pen", {{"on", true}}, "eraser", "pen"},
      {"draw.lasso", JsonValue::object(), "pen", ""},
      {"draw.lasso", JsonValue::object(), "eraser", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.args.dump() + " from " + c.before);
    // Setting the tool directly makes the cases independent of their order.
    state.ink_tool = c.before;
    r = run(c.id, c.args);
    EXPECT_EQ(state.ink_tool, c.after);
    if (std::string_view(c.id) == "draw.lasso") {
      EXPECT_TRUE(r.is_null());
    } else {
      EXPECT_EQ(r["tool"], c.after);
    }
  }
}

// The width is held within 0.5 to 40, so 100 becomes 40 and 0.1 becomes 0.5. The colour text is
// stored unchecked, and an empty text replaces the old colour like any other.
TEST_F(Draw, PenKeepsColourAndClampsWidth) {
  run("draw.pen", {{"color", "not a colour"}, {"width", 100}});
  EXPECT_EQ(state.pen_color, "not a colour");
  EXPECT_EQ(state.pen_width, 40.0f);
  run("draw.pen", {{"width", 0.1}});
  EXPECT_EQ(state.pen_width, 0.5f);
  // A width given as text and a colour given as a number have the wrong type, so both earlier
  // settings stay and are returned.
  JsonValue r = run("draw.pen", {{"width", "3"}, {"color", 7}});
  EXPECT_EQ(state.pen_width, 0.5f);
  EXPECT_EQ(r["color"], "not a colour");
  EXPECT_EQ(r["width"], 0.5);
  run("draw.pen", {{"color", ""}});
  EXPECT_EQ(state.pen_color, "");
}

TEST_F(Draw, StrokeRecordsAnInkShape) {
  const JsonValue r = stroke({{10, 20}, {30, 25}});
  const Shape& s = last_shape();
  EXPECT_EQ(r, (JsonValue{{"shape", s.id}}));
  EXPECT_EQ(s.id, 1u);
  EXPECT_EQ(s.kind, ShapeType::Ink);
  // Points are written with one decimal, measured from the box's top left corner at (10, 20): 30 -
  // 10 = 20 and 25 - 20 = 5, which are also the box's width and height.
  EXPECT_EQ(s.text, "0.0,0.0;20.0,5.0");
  EXPECT_EQ(s.anchor.cell, (CellRef{1, 0}));  // y 20 is row 2's top edge
  EXPECT_EQ(s.anchor.dx, 10.0f);
  EXPECT_EQ(s.anchor.dy, 0.0f);
  EXPECT_EQ(s.anchor.width, 20.0f);
  EXPECT_EQ(s.anchor.height, 5.0f);
  EXPECT_EQ(s.anchor.mode, AnchorMode::Absolute);
  EXPECT_EQ(s.line, Color::from_rgb(0x1F5FC9));
  // The stroke width sits in the red byte of the fill: 2 << 16 is 0x020000, and ink_stroke_width
  // reads the 2 back.
  EXPECT_EQ(s.fill, Color::from_rgb(0x020000));
  EXPECT_EQ(s.format, ShapeFormat{});
  EXPECT_EQ(ink_stroke_width(s), 2);

  // One undo step, which takes the stroke away again.
  ASSERT_EQ(window().undo.size(), 1u);
  run("edit.undo");
  EXPECT_TRUE(sheet().shapes.empty());
}

TEST_F(Draw, StrokeBoxAndPoints) {
  struct Case {
    JsonValue points;
    const char* text;
    float width, height;
    CellRef cell;
    float dx, dy;
  };
  // The box starts at the smallest x, but no further left than 0: for x from -10 to 6 it is 6 wide
  // and the first point keeps the offset -10. A stroke without extent gets a 1 x 1 box. The text
  // is rounded while the box is not, so 12.25 is written 12.2 yet the width stays 12.25. There x
  // 100 falls 36 into the second column (100 - 64) and y 50 falls 10 into the third row (50 - 40).
  const Case cases[] = {
      {{{5, 5}, {5, 5}}, "0.0,0.0;0.0,0.0", 1, 1, {0, 0}, 5, 5},
      {{{-10, 4}, {6, 8}}, "-10.0,0.0;6.0,4.0", 6, 4, {0, 0}, 0, 4},
      // Just left of the sheet's origin a point still reads 0.0, never -0.0.
      {{{-0.04, 4}, {6, 8}}, "0.0,0.0;6.0,4.0", 6, 4, {0, 0}, 0, 4},
      // A text, a one-number point and a third coordinate: two points kept.
      {{{1, 2}, "x", {3}, {4, 5, 6}}, "0.0,0.0;3.0,3.0", 3, 3, {0, 0}, 1, 2},
      {{{100, 50}, {112.25, 61}}, "0.0,0.0;12.2,11.0", 12.25f, 11, {2, 1}, 36, 10},
      // Past the float range a point is not usable.
      {{{1, 1}, {1e300, 5}, {2, 2}}, "0.0,0.0;1.0,1.0", 1, 1, {0, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points.dump());
    stroke(c.points);
    const Shape& s = last_shape();
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.anchor.width, c.width);
    EXPECT_EQ(s.anchor.height, c.height);
    EXPECT_EQ(s.anchor.cell, c.cell);
    EXPECT_EQ(s.anchor.dx, c.dx);
    EXPECT_EQ(s.anchor.dy, c.dy);
  }
}

TEST_F(Draw, StrokeColourAndWidth) {
  struct Case {
    JsonValue extra;
    uint32_t line;
    uint32_t red;
  };
  // Widths become whole numbers from 1 to 40: 0.4 gives 1, 2.5 gives 3 and 60 gives 40. An
  // unreadable or empty colour and values of the wrong type end at the defaults, since the pen has
  // no settings yet.
  const Case cases[] = {
      {{{"width", 0.4}}, 0x1F5FC9, 1},        {{{"width", 2.5}}, 0x1F5FC9, 3},
      {{{"width", 60}}, 0x1F5FC9, 40},        {{{"color", "zzz"}}, 0x1F5FC9, 2},
      {{{"color", "#00FF00"}}, 0x00FF00, 2},  {{{"color", ""}}, 0x1F5FC9, 2},
      {{{"width", "9"}, {"color", 3}}, 0x1F5FC9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.dump());
    stroke({{0, 0}, {9, 9}}, c.extra);
    EXPECT_EQ(last_shape().line, Color::from_rgb(c.line));
    EXPECT_EQ(last_shape().fill, Color::from_rgb(c.red << 16));
  }
  // The pen's settings stand in for missing ones.
  run("draw.pen", {{"color", "FF0000"}, {"width", 7}});
  stroke({{0, 0}, {9, 9}});
  EXPECT_EQ(last_shape().line, Color::from_rgb(0xFF0000));
  EXPECT_EQ(last_shape().fill, Color::from_rgb(7u << 16));
}

TEST_F(Draw, StrokeRefusals) {
  // Entries that are not usable points do not count, so a pair followed by a one-number entry is
  // still a single point.
  const std::string needs = "invalid parameters for `draw.stroke`: a stroke needs at least two points";
  EXPECT_EQ(error_of("draw.stroke", {{"points", {{1, 2}}}}), needs);
  EXPECT_EQ(error_of("draw.stroke", {{"points", {{"x", 1}}}}), needs);
  EXPECT_EQ(error_of("draw.stroke", {{"points", {{1, 2}, {3}}}}), needs);
  EXPECT_EQ(error_of("draw.stroke", JsonValue::object()), needs);
  // A refused stroke leaves neither a shape nor an undo step behind.
  EXPECT_TRUE(sheet().shapes.empty());
  EXPECT_TRUE(window().undo.empty());

  window().workbook_mut().active_sheet = 5;
  EXPECT_EQ(error_of("draw.stroke", {{"points", {{1, 2}, {3, 4}}}}), "no workbook open");
  EXPECT_EQ(error_of("draw.inkToShape"), "no such sheet");

  EngineState empty;
  for (std::string_view id : {"draw.pen", "draw.eraser", "draw.lasso", "draw.stroke", "draw.inkToShape"}) {
    // The missing workbook is reported ahead of bad parameters: draw.stroke gets no points here
    // and still names the workbook.
    CommandResult r = execute_command(empty, id, JsonValue::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "command `" + std::string(id) + "` is not available right now: no workbook open");
  }
}

TEST_F(Draw, LongStrokeKeepsTwentyThousandPoints) {
  JsonValue points = JsonValue::array();
  for (int i = 0; i < 25000; ++i) points.push_back({i % 100, i / 100});
  stroke(points);
  const std::string& text = last_shape().text;
  // Separators stand between points, so 20000 kept points have 19999 of them. The 5000 points over
  // the limit are dropped without an error.
  EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 19999);
  EXPECT_EQ(parse_ink_points(text).size(), kMaxInkPoints);
}

TEST_F(Draw, StrokeIdsFollowTheWorkbooksObjects) {
  Shape a;
  a.id = 1;
  Shape b;
  b.id = 7;
  sheet_mut().shapes = {a};
  run("home.insertSheet");
  window().workbook_mut().sheet_mut(1)->shapes = {b};
  // The highest id is 7 on one sheet and 1 on the other. The stroke gets 7 + 1 = 8 whichever sheet
  // it lands on, so ids do not collide across sheets.
  EXPECT_EQ(stroke({{0, 0}, {1, 1}})["shape"], 8);
}

// Points of closed strokes in a 100 x 50 box (t = 7.5) and other boxes.
JsonValue box_points(std::initializer_list<std::pair<float, float>> pts, float left = 200, float top = 100) {
  // Moving the points away from the origin does not change the kind, since a stroke is stored
  // relative to its own box.
  JsonValue out = JsonValue::array();
  for (auto [x, y] : pts) out.push_back({left + x, top + y});
  return out;
}

TEST_F(Draw, InkToShapeRecognisesTheKind) {
  struct Case {
    const char* name;
    JsonValue points;
    const char* kind;
  };
  // Closedness is decided first: with ends 30 apart a loop through four corners is still a line,
  // with 24 it is a rectangle. A closed stroke near at least three box corners is a rectangle.
  // Near both bottom corners and the middle of the top edge it is a triangle; the same figure
  // upside down becomes an ellipse.
  const Case cases[] = {
      {"four corners", box_points({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {1, 1}}), "Rectangle"},
      {"three corners", box_points({{0, 0}, {100, 0}, {100, 50}, {50, 40}, {3, 2}}), "Rectangle"},
      {"triangle", box_points({{50, 0}, {100, 50}, {0, 50}, {48, 3}}), "Triangle"},
      {"upside down", box_points({{0, 0}, {100, 0}, {50, 50}, {2, 1}}), "Ellipse"},
      {"two left corners", box_points({{0, 0}, {60, 25}, {0, 50}, {100, 20}, {2, 2}}), "Ellipse"},
      {"round loop", box_points({{50, 0}, {100, 25}, {50, 50}, {0, 25}, {45, 2}}), "Ellipse"},
      {"ends 30 apart", box_points({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 30}}), "Line"},
      {"ends 24 apart", box_points({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 24}}), "Rectangle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stroke(c.points);
    // The distances in the table hold for a box 100 wide. Earlier strokes are already converted,
    // so the command without an id finds the one just drawn.
    ASSERT_EQ(last_shape().anchor.width, 100.0f);
    EXPECT_EQ(run("draw.inkToShape"), (JsonValue{{"kind", c.kind}}));
  }
}

TEST_F(Draw, RecognitionAtTheTolerance) {
  // 100 x 50: t = 0.15 x 50, in 32-bit floats as the recognition works. A
  // point exactly t from a corner does not hit it; one just nearer does.
  const float t = 0.15f * 50.0f;
  // (t, 0) lies exactly t from the corner (0, 0) and misses it. In the second stroke (100, t)
  // misses (100, 0) too, which leaves two hits and an ellipse, until t * 0.999 brings the first
  // corner back.
  const InkPoint at_t[] = {{t, 0}, {100, 0}, {100, 50}, {0, 50}, {t, 0}};
  EXPECT_EQ(recognise_ink_kind(at_t, 100, 50), ShapeType::Rectangle);  // three corners still
  const InkPoint two_at_t[] = {{t, 0}, {100, t}, {100, 50}, {0, 50}, {t, 0}};
  EXPECT_EQ(recognise_ink_kind(two_at_t, 100, 50), ShapeType::Ellipse);
  const InkPoint one_nearer[] = {{t * 0.999f, 0}, {100, t}, {100, 50}, {0, 50}, {t, 0}};
  EXPECT_EQ(recognise_ink_kind(one_nearer, 100, 50), ShapeType::Rectangle);
  // 4 x 3: t = 1.2, and the ends must be less than 1 apart.
  const InkPoint small_closed[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0.9f, 0}};
  EXPECT_EQ(recognise_ink_kind(small_closed, 4, 3), ShapeType::Rectangle);
  const InkPoint small_open[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {1, 0}};
  EXPECT_EQ(recognise_ink_kind(small_open, 4, 3), ShapeType::Line);
  EXPECT_EQ(recognise_ink_kind({}, 4, 3), ShapeType::Line);
}

TEST_F(Draw, InkToShapeChangesTheShapeInPlace) {
  stroke(box_points({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 30}}), {{"color", "#112233"}, {"width", 9}});
  const Shape before = last_shape();
  run("draw.inkToShape");
  Shape after = last_shape();
  EXPECT_EQ(after.kind, ShapeType::Line);
  // The fill held the stroke width until now. A line gets its line colour there, while the
  // rectangle further down gets an automatic fill.
  EXPECT_EQ(after.fill, after.line);
  EXPECT_EQ(after.text, "");
  EXPECT_EQ(after.anchor, before.anchor);
  EXPECT_EQ(after.id, before.id);

  // Undo gives the stroke back, points and width included.
  run("edit.undo");
  EXPECT_EQ(last_shape(), before);

  stroke(box_points({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {1, 1}}));
  run("draw.inkToShape");
  EXPECT_TRUE(last_shape().fill.is_auto());

  // Unreadable points make a line whose fill copies the line colour.
  sheet_mut().shapes.back().kind = ShapeType::Ink;
  sheet_mut().shapes.back().text = "a,b;c";
  EXPECT_EQ(run("draw.inkToShape")["kind"], "Line");
  EXPECT_EQ(last_shape().fill, last_shape().line);
}

TEST_F(Draw, InkToShapePicksTheStroke) {
  Shape rect;
  rect.id = 50;
  sheet_mut().shapes = {rect};
  stroke({{0, 0}, {100, 0}});
  stroke({{0, 0}, {0, 100}});
  const uint32_t first = sheet().shapes[1].id, second = sheet().shapes[2].id;
  const std::string none = "invalid parameters for `draw.inkToShape`: no ink stroke to convert";
  // Two strokes could be converted here, but an id naming another kind of shape is an error, not a
  // fall-back to the last stroke.
  EXPECT_EQ(error_of("draw.inkToShape", {{"id", 50}}), none);
  for (JsonValue ignored : {JsonValue(-1), JsonValue(2.5), JsonValue("1")}) {
    SCOPED_TRACE(ignored.dump());
    // These ids are ignored and the last stroke is taken, so it has to be made Ink again for each
    // round.
    sheet_mut().shapes[2].kind = ShapeType::Ink;
    run("draw.inkToShape", {{"id", ignored}});
    EXPECT_EQ(sheet().shapes[2].kind, ShapeType::Line);
    EXPECT_EQ(sheet().shapes[1].kind, ShapeType::Ink);
  }
  run("draw.inkToShape", {{"id", first}});
  EXPECT_EQ(sheet().shapes[1].kind, ShapeType::Line);
  EXPECT_EQ(error_of("draw.inkToShape", {{"id", second}}), none);
  EXPECT_EQ(error_of("draw.inkToShape"), none);
  EXPECT_EQ(error_of("draw.inkToShape", {{"id", 5000000000}}), none);
}

TEST_F(Draw, AddSheetShape) {
  Shape s;
  s.id = 3;
  // The shape keeps the id it came with, so choosing a free one is left to the caller.
  EXPECT_EQ(add_sheet_shape(state, s, 0).value(), (JsonValue{{"shape", 3}}));
  EXPECT_EQ(sheet().shapes.size(), 1u);
  EXPECT_EQ(add_sheet_shape(state, s, 9).error(), "no such sheet");
  EXPECT_EQ(sheet().shapes.size(), 1u);
  EngineState empty;
  EXPECT_EQ(add_sheet_shape(empty, s, 0).error(), "no workbook open");
}

}  // namespace
}  // namespace tavix
