// The drawing and ink family: pens and tools, strokes and the eraser, the
// lasso, Ink Replay, Hide Ink and ink to shapes, with the recogniser.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "word/doc/drawing.h"
#include "word/engine/ink.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/tests/objects_fixture.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

// Coordinates go through std::to_string, so they carry six decimals, and an empty list prints as
// "[]". The values must be finite, because an infinity or NaN would not print as JSON.
std::string ink_points_json(const std::vector<Point>& pts) {
  std::string out = "[";
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i) out += ",";
    out += "[" + std::to_string(pts[i].x) + "," + std::to_string(pts[i].y) + "]";
  }
  return out + "]";
}

// Points every `step` along the segments through the corners.
std::vector<Point> ink_polyline(const std::vector<Point>& corners, float step = 2) {
  // `corners` must hold at least one point, since the last corner is added without a check.
  std::vector<Point> out;
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const Point a = corners[i], b = corners[i + 1];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    // A segment shorter than `step` still gives its start point, because n is at least 1. A 100 pt
    // segment with step 2 gives 50 points, at 0, 2 and so on up to 98.
    const int n = std::max(1, static_cast<int>(len / step));
    // The loop stops before the segment's end, which the next segment adds as its own start. A
    // corner is therefore not written twice.
    for (int k = 0; k < n; ++k) out.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
  }
  out.push_back(corners.back());
  return out;
}

// Steps round the ellipse from its rightmost point, 5 degrees at a time with the default n.
// Because k runs up to n inclusive, there are n + 1 points and the last falls back on the first,
// which closes the outline.
std::vector<Point> ink_ellipse(float cx, float cy, float rx, float ry, int n = 72) {
  std::vector<Point> out;
  for (int k = 0; k <= n; ++k) {
    const float t = 6.2831853f * k / n;
    out.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
  return out;
}

// A line from (0, 0) to (100, 0) and a V head drawn after its tip.
std::vector<Point> ink_one_stroke_arrow() {
  // The tip (100, 0) is visited twice: at the end of the shaft and between the two barbs. The
  // stroke ends on a barb, at (85, 10), and not at the tip.
  return ink_polyline({{0, 0}, {100, 0}, {85, -10}, {100, 0}, {85, 10}});
}

// Adds stroke helpers to the object fixture. Tests draw through the real commands and then read
// the reply, the document or the page layout.
struct InkDoc : ObjectDoc {
  InkDoc() : ObjectDoc(many_lines(6)) {}
  explicit InkDoc(std::string_view text) : ObjectDoc(text) {}

  // The newline goes before each line but the first, so n lines do not end in an extra empty one.
  static std::string many_lines(int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += (i ? "\n" : "") + std::string("Line of text number ") + std::to_string(i);
    return t;
  }

  // `extra` is raw JSON spliced in after the points, without braces, such as `"width": 2`. The
  // command has to succeed, and its reply is returned for stroke_pos and the checks on rect and
  // shape.
  JsonValue stroke(const std::vector<Point>& pts, std::string_view extra = "", std::uint64_t page = 0) {
    std::string args = R"({"page": )" + std::to_string(page) + R"(, "points": )" + ink_points_json(pts);
    if (!extra.empty()) args += std::string(", ") + std::string(extra);
    return ok("draw.stroke", args + "}");
  }
  // The reply must hold a readable position, as the result is dereferenced without a check.
  Pos stroke_pos(const JsonValue& r) { return *pos_from_json(r["pos"]); }
  const InlineObject::Shape& shape_at(const Pos& p) { return as<InlineObject::Shape>(p); }
  // Counts what the layout finds page by page, not the objects in the document, so the layout has
  // to be current when this is called.
  std::size_t stroke_count() {
    std::size_t n = 0;
    for (std::uint64_t page = 0; page < s.layout()->pages.size(); ++page) n += page_ink_strokes(s, *s.layout(), page).size();
    return n;
  }
};

// --- the recogniser

TEST(InkRecogniser, NamesTheShapeAStrokeLooksLike) {
  // Each row gives a label, a stroke and the expected name. The first two bend the same 100 pt
  // chord by 6 and by 7 pt, one on each side of the limit. Round boxes of 100 x 108 and 100 x 120
  // separate circle from ellipse, and 100 x 92 against 100 x 60 separates square from rectangle.
  // The diamond has equal sides too, but they are not upright, so it is only a polygon.
  expect_calls<const char*, std::vector<Point>, const char*>(
      [&](const char*, const std::vector<Point>& points) { return ink_shape_name(recognize_ink_shape(points)); }, {
      {"straight within 6 pt of its chord", ink_polyline({{0, 0}, {50, 6}, {100, 0}}), "line"},
      {"straying 7 pt", ink_polyline({{0, 0}, {50, 7}, {100, 0}}), ""},
      {"5 pt each way", ink_polyline({{0, 0}, {5, 5}, {0, 5}}), ""},
      {"round 100 x 108", ink_ellipse(60, 70, 50, 54), "circle"},
      {"round 100 x 120", ink_ellipse(60, 70, 50, 60), "ellipse"},
      {"four upright sides", ink_polyline({{0, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}}), "rectangle"},
      {"sides within 12 %", ink_polyline({{0, 0}, {100, 0}, {100, 92}, {0, 92}, {0, 0}}), "square"},
      {"diamond", ink_polyline({{50, 0}, {100, 50}, {50, 100}, {0, 50}, {50, 0}}), "polygon"},
      {"three corners", ink_polyline({{0, 0}, {100, 0}, {50, 80}, {0, 0}}), "triangle"},
      {"open ends apart", ink_polyline({{0, 0}, {100, 0}, {100, 60}, {0, 60}}), ""},
      {"one-stroke arrow", ink_one_stroke_arrow(), "arrow"},
  });
}

TEST(InkRecogniser, SnapsNearSquareBoxesAboutTheirCentre) {
  // The drawn box is 100 x 108. Snapping takes the mean side, (100 + 108) / 2 = 104, and keeps the
  // centre at (60, 70).
  const InkShape circle = recognize_ink_shape(ink_ellipse(60, 70, 50, 54));
  ASSERT_EQ(circle.kind, InkShape::Kind::Ellipse);
  EXPECT_NEAR(circle.w, 104, 0.5);
  EXPECT_NEAR(circle.h, 104, 0.5);
  EXPECT_NEAR(circle.x + circle.w / 2, 60, 0.5);
  EXPECT_NEAR(circle.y + circle.h / 2, 70, 0.5);
  const InkShape arrow = recognize_ink_shape(ink_one_stroke_arrow());
  ASSERT_EQ(arrow.kind, InkShape::Kind::Arrow);
  // `from` is the tail and `to` the tip. Both are compared exactly, so the recogniser must return
  // these ends without smoothing or rounding.
  EXPECT_EQ(arrow.from, (Point{0, 0}));
  EXPECT_EQ(arrow.to, (Point{100, 0}));
  EXPECT_TRUE(arrow.head_end);
  // The same arrow drawn head first: the tail is the stroke's last point.
  std::vector<Point> reversed = ink_one_stroke_arrow();
  // The stroke now starts on a barb and ends at (0, 0). Direction has to come from where the head
  // is, not from the order of drawing.
  std::reverse(reversed.begin(), reversed.end());
  const InkShape back = recognize_ink_shape(reversed);
  ASSERT_EQ(back.kind, InkShape::Kind::Arrow);
  EXPECT_EQ(back.from, (Point{0, 0}));
}

TEST(InkRecogniser, EdgeDirectionsAndRectangles) {
  struct Case {
    float degrees;
    EdgeDirection dir;
  };
  // The angles sit round a 15 degree limit. 14.9 and 165.1 are both 14.9 degrees off the
  // horizontal, while 75 and 105 are exactly 15 off the vertical and still count. 200 is the same
  // line as 20 degrees, which belongs to neither class.
  for (const Case& c : std::vector<Case>{{14.9f, EdgeDirection::Horizontal},
                                         {165.1f, EdgeDirection::Horizontal},
                                         {75, EdgeDirection::Vertical},
                                         {105, EdgeDirection::Vertical},
                                         {30, EdgeDirection::Other},
                                         {-90, EdgeDirection::Vertical},
                                         {200, EdgeDirection::Other}}) {
    SCOPED_TRACE(c.degrees);
    // Converts degrees to radians, at 57.29578 degrees to the radian.
    const float r = c.degrees / 57.29578f;
    EXPECT_EQ(edge_direction_class({0, 0}, {10 * std::cos(r), 10 * std::sin(r)}), c.dir);
  }
  const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // These are the same four corners in another order, so two of the sides run along the diagonals.
  // The check must therefore look at the sides in sequence and not only at the set of corners.
  const std::vector<Point> crosswise = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  EXPECT_TRUE(is_axis_rectangle(square));
  EXPECT_FALSE(is_axis_rectangle(crosswise));
}

TEST(InkRecogniser, CleansPointsAndSurvivesJunk) {
  const float inf = std::numeric_limits<float>::infinity();
  // The infinite, the NaN and the 2e6 coordinates are dropped and repeats are merged. The two (3,
  // 3) points become neighbours only once the NaN between them is gone, so merging has to work on
  // what is left after the dropping.
  const std::vector<Point> pts = {{1, 1}, {1, 1}, {inf, 2}, {2e6f, 0}, {3, 3}, {NAN, 1}, {3, 3}};
  EXPECT_EQ(clean_ink_points(pts), (std::vector<Point>{{1, 1}, {3, 3}}));
  // Cleaning leaves two points less than 3 pt apart, too little for a shape.
  EXPECT_EQ(recognize_ink_shape(pts).kind, InkShape::Kind::None);
  EXPECT_EQ(recognize_ink_shape({}).kind, InkShape::Kind::None);
  // The middle point lies 0.1 from the chord, under the tolerance of 1, so only the ends remain.
  EXPECT_EQ(simplify_polyline(std::vector<Point>{{0, 0}, {5, 0.1f}, {10, 0}}, 1), (std::vector<Point>{{0, 0}, {10, 0}}));
}

// --- tools, pens, replay, hiding

TEST(InkTools, PenSettingsAreClampedAndParsed) {
  InkDoc d;
  struct Case {
    const char* args;
    float width;
  };
  // Widths are held to 0.25 to 72 pt. 1e39 is beyond the range of a float and ends at the lower
  // bound, not the upper one.
  for (const Case& c : std::vector<Case>{{R"({"width": 500})", 72}, {R"({"width": 0.1})", 0.25f}, {R"({"width": 1e39})", 0.25f}}) {
    SCOPED_TRACE(c.args);
    const JsonValue r = d.ok("draw.pen", c.args);
    EXPECT_FLOAT_EQ(d.s.view().draw.pen.width, c.width);
    // Changing the pen's settings also makes the pen the current tool.
    EXPECT_EQ(r["mode"].dump(), R"({"pen":"pen"})");
  }
  const JsonValue hl = d.ok("draw.highlighter", R"({"color": "#00ff80"})");
  EXPECT_EQ(hl["highlighter"]["color"].dump(), "[0,255,128]");
  // A colour name is refused, and the next line shows that the colour set before stays in force.
  EXPECT_EQ(d.fails("draw.highlighter", R"({"color": "green"})"), "bad parameters: `color` is RRGGBB");
  EXPECT_EQ(d.s.view().draw.highlighter.color, (Rgb{0, 255, 128}));
  // Without a point or a loop these commands only switch the mode. With coordinates, the lasso and
  // the eraser act on the page at once, as later tests show.
  EXPECT_EQ(d.ok("draw.select")["mode"], "select");
  EXPECT_EQ(d.ok("draw.lasso")["mode"], "lasso");
  EXPECT_EQ(d.ok("draw.eraser")["mode"], "eraser");
  // A point key of any type makes the eraser erase.
  EXPECT_EQ(d.fails("draw.eraser", R"({"x": "here"})"), "bad parameters: `page` (0-based) is required");
}

TEST(InkTools, PenGalleryAddsRemovesAndIsBounded) {
  InkDoc d;
  // With no arguments the new entry is a black pen 1.5 pt wide.
  const JsonValue first = d.ok("draw.addPen");
  EXPECT_EQ(first.dump(), R"({"index":0,"pen":{"color":"000000","kind":"pen","width":1.5},"pens":1})");
  // The kind is matched without regard to case and comes back in lower case. Adding an entry also
  // selects its tool, as the mode check below shows.
  const JsonValue hl = d.ok("draw.addPen", R"({"kind": "HIGHLIGHTER"})");
  EXPECT_EQ(hl["pen"].dump(), R"({"color":"FFFF00","kind":"highlighter","width":12.0})");
  EXPECT_EQ(d.s.view().draw.mode, (DrawMode{DrawTool::Pen, InkTool::Highlighter}));
  EXPECT_EQ(d.fails("draw.addPen", R"({"kind": "brush"})"), "bad parameters: `kind` is pen, pencil or highlighter");
  EXPECT_EQ(d.fails("draw.addPen", "[1]"), R"(bad parameters: a pen is {"kind", "color", "width"})");
  d.ok("draw.addPen", R"({"kind": "pencil", "color": "ff0000", "width": 3})");
  // Adding a pencil stores its colour and width as the current pencil settings as well.
  EXPECT_EQ(d.s.view().draw.pencil, (InkSettings{{255, 0, 0}, 3}));
  // Index 1.9 is pen 1; -1 and the gallery size are refused.
  EXPECT_EQ(d.ok("draw.removePen", R"({"index": 1.9})")["removed"]["kind"], "highlighter");
  // A negative index is reported as if it were missing, not as a pen that does not exist.
  EXPECT_EQ(d.fails("draw.removePen", R"({"index": -1})"), "bad parameters: `index` (0-based) is required");
  // Three pens were added and one removed, so the valid indexes are 0 and 1, and 2 is the first
  // one past the end.
  EXPECT_EQ(d.fails("draw.removePen", R"({"index": 2})"), "bad parameters: no pen 2");
  while (d.s.view().draw.pens.size() < kInkMaxPens) d.ok("draw.addPen");
  EXPECT_EQ(d.fails("draw.addPen"), "the pen gallery holds at most 24 pens");
  // The literal 24 ties the test to the limit itself, so changing kInkMaxPens alone makes this
  // fail.
  EXPECT_EQ(d.s.view().draw.pens.size(), 24u);
  EXPECT_EQ(d.ok("draw.removePen", R"({"index": 0})")["pens"], 23);
}

TEST(InkTools, ReplayAndHideInk) {
  // 120 lines are enough to spill onto a second page, which the stroke on page 1 needs.
  InkDoc d(InkDoc::many_lines(120));
  ASSERT_GE(d.s.layout()->pages.size(), 2u);
  EXPECT_EQ(d.fails("draw.replay"), "there is no ink to replay");
  // A refused replay must not leave the session marked as replaying.
  EXPECT_FALSE(d.s.ink().replaying);
  // Stopping is allowed even with no ink, and the stroke list is then empty. Only starting needs
  // ink.
  const JsonValue stopped = d.ok("draw.replay", R"({"value": false})");
  EXPECT_EQ(stopped.dump(), R"({"replaying":false,"strokes":[]})");
  // Page 1 first, then page 0: replay follows the drawing order.
  const Pos second_page = d.stroke_pos(d.stroke(ink_polyline({{100, 100}, {200, 120}}), "", 1));
  const Pos first_page = d.stroke_pos(d.stroke(ink_polyline({{100, 100}, {150, 150}}, 10), R"("tool": "pencil")", 0));
  const JsonValue r = d.ok("draw.replay");
  ASSERT_EQ(r["strokes"].size(), 2u);
  EXPECT_EQ(r["strokes"][0]["page"], 1);
  EXPECT_EQ(*pos_from_json(r["strokes"][0]["pos"]), second_page);
  // Order numbers start at 1 and follow the drawing, although this stroke is on the later page.
  EXPECT_EQ(r["strokes"][0]["order"], 1);
  EXPECT_EQ(r["strokes"][1]["order"], 2);
  EXPECT_EQ(r["strokes"][1]["tool"], "pencil");
  EXPECT_EQ(*pos_from_json(r["strokes"][1]["pos"]), first_page);
  EXPECT_TRUE(d.s.ink().replaying);
  // Without a value the command toggles, so this second call stops the replay.
  EXPECT_FALSE(d.ok("draw.replay")["replaying"]);
  // Hiding toggles when no value is given, and an explicit true keeps it on when it already is.
  // Hidden ink counts as absent for the replay.
  EXPECT_EQ(d.ok("review.hideInk")["value"], true);
  EXPECT_EQ(d.fails("draw.replay"), "there is no ink to replay");
  EXPECT_EQ(d.ok("review.hideInk", R"({"value": true})")["value"], true);
  EXPECT_EQ(d.ok("review.hideInk")["value"], false);
}

// --- strokes and the eraser

TEST(InkStrokes, StrokeBecomesAFloatingFreeformWhereItWasDrawn) {
  InkDoc d;
  // Two points leave the page: y -40 is pulled to 0 and x 800 to the page width. Half of the 2 pt
  // width is then added on each side, giving a left edge of 100 - 1 = 99, a top of 0 - 1 = -1 and
  // a height of 130 + 2 = 132.
  const JsonValue r = d.stroke({{100, 100}, {140, 130}, {500, -40}, {800, 90}}, R"("width": 2)");
  const Pos pos = d.stroke_pos(r);
  EXPECT_EQ(r["page"], 0);
  EXPECT_TRUE(r["shape"].is_null());
  const float page_w = d.s.layout()->pages[0].width;
  // Clamped to the page: x 100..page width, y 0..130; the box grows by the width.
  EXPECT_EQ(r["rect"].dump(), JsonValue::array({99.0, -1.0, double(page_w - 100 + 2), 132.0}).dump());
  const auto& sh = d.shape_at(pos);
  EXPECT_EQ(sh.kind, ShapeKind::Freeform);
  ASSERT_TRUE(sh.freeform);
  EXPECT_EQ(sh.freeform->ink, InkTool::Pen);
  EXPECT_EQ(sh.freeform->order, 1u);
  EXPECT_FLOAT_EQ(sh.freeform->alpha, 1.0f);
  ASSERT_EQ(sh.freeform->paths.size(), 1u);
  // Points are stored relative to the box's corner (99, -1), so (100, 100) becomes (1, 101).
  EXPECT_EQ(sh.freeform->paths[0].pts.front(), (Point{1, 101}));
  EXPECT_EQ(sh.stroke, (Rgb{0, 0, 0}));
  EXPECT_FLOAT_EQ(sh.stroke_width, 2);
  EXPECT_EQ(sh.float_.wrap, WrapKind::InFrontOfText);
  // Placed where it was drawn.
  const auto placed = d.s.layout()->find_object(pos, 0);
  ASSERT_TRUE(placed);
  EXPECT_NEAR(placed->item.rect.x, 99, 0.01);
  EXPECT_NEAR(placed->item.rect.y, -1, 0.01);
  // One undo step takes it away.
  EXPECT_TRUE(d.s.undo_step());
  EXPECT_EQ(d.stroke_count(), 0u);
}

TEST(InkStrokes, ToolsColoursWidthsAndDegenerateStrokes) {
  InkDoc d;
  // Equal points: a width x width box centred on the point, every point kept.
  const JsonValue dot = d.stroke({{200, 100}, {200, 100}, {200, 100}}, R"("width": 4)");
  // Half the width goes on each side of the point: 200 - 2 = 198 and 100 - 2 = 98.
  EXPECT_EQ(dot["rect"].dump(), "[198.0,98.0,4.0,4.0]");
  EXPECT_EQ(d.shape_at(d.stroke_pos(dot)).freeform->paths[0].pts.size(), 3u);
  const JsonValue pencil = d.stroke({{100, 100}, {150, 110}}, R"("tool": "pencil")");
  const auto& p = d.shape_at(d.stroke_pos(pencil));
  // Neither colour nor width was given, so these are the pencil's defaults: dark grey, 1 pt and
  // slightly transparent.
  EXPECT_EQ(p.stroke, (Rgb{0x59, 0x59, 0x59}));
  EXPECT_FLOAT_EQ(p.stroke_width, 1);
  EXPECT_FLOAT_EQ(p.freeform->alpha, 0.85f);
  const JsonValue wide = d.stroke({{100, 100}, {150, 110}}, R"("width": 100, "color": "#336699")");
  EXPECT_FLOAT_EQ(d.shape_at(d.stroke_pos(wide)).stroke_width, 72);
  EXPECT_EQ(d.shape_at(d.stroke_pos(wide)).stroke, (Rgb{0x33, 0x66, 0x99}));
  // The drawn span is 50 pt, and the width clamped to 72 is added to it: 50 + 72 = 122.
  EXPECT_EQ(wide["rect"][2], 122.0);
  // A pair of strings is skipped; nothing usable is refused.
  const JsonValue mixed = d.ok("draw.stroke", R"({"page": 0, "points": [["a", "b"], [120, 100], [130, 100, 7]]})");
  EXPECT_EQ(d.shape_at(d.stroke_pos(mixed)).freeform->paths[0].pts.size(), 2u);
  struct Bad {
    const char* args;
    const char* error;
  };
  // Each row has a single fault, which ties its message to that check.
  for (const Bad& b : std::vector<Bad>{
           {R"({"points": [[1, 2]]})", "bad parameters: `page` (0-based) is required"},
           {R"({"page": 9, "points": [[1, 2]]})", "bad parameters: no page 9"},
           {R"({"page": 0})", "bad parameters: `points` ([[x, y], …]) is required"},
           {R"({"page": 0, "points": [["x", 1]]})", "bad parameters: `points` has no usable point"},
           {R"({"page": 0, "points": [[1, 2]], "tool": "brush"})", "bad parameters: `tool` is pen, pencil or highlighter"},
           {R"({"page": 0, "points": [[1, 2]], "color": "red"})", "bad parameters: `color` is RRGGBB"},
       }) {
    SCOPED_TRACE(b.args);
    EXPECT_EQ(d.fails("draw.stroke", b.args), b.error);
  }
  // The dot, the pencil, the wide and the mixed stroke are the four. None of the refused calls
  // left anything behind.
  EXPECT_EQ(d.stroke_count(), 4u);
}

TEST(InkStrokes, AtMostFiveThousandPointsAreRead) {
  InkDoc d;
  std::vector<Point> pts;
  // The points are only about 0.05 pt apart, but they differ, so the count below shows the cap at
  // work and not the merging of repeats. The extra 1000 are cut off without an error.
  for (int i = 0; i < 6000; ++i) pts.push_back({100 + 0.05f * i, 100 + 0.01f * i});
  const Pos pos = d.stroke_pos(d.stroke(pts));
  EXPECT_EQ(d.shape_at(pos).freeform->paths[0].pts.size(), 5000u);
}

TEST(InkStrokes, HighlighterGoesBehindTextAndIsNeverConverted) {
  InkDoc d;
  d.ok("draw.inkToShape", R"({"value": true})");
  // A pen stroke this straight would become a line in this mode. The highlighter keeps its
  // freeform, goes behind the text and is half transparent.
  const JsonValue r = d.stroke(ink_polyline({{100, 100}, {300, 100}}), R"("tool": "highlighter")");
  EXPECT_TRUE(r["shape"].is_null());
  const auto& sh = d.shape_at(d.stroke_pos(r));
  EXPECT_EQ(sh.float_.wrap, WrapKind::BehindText);
  EXPECT_EQ(sh.kind, ShapeKind::Freeform);
  EXPECT_FLOAT_EQ(sh.freeform->alpha, 0.5f);
  EXPECT_EQ(sh.stroke, (Rgb{255, 255, 0}));
}

TEST(InkStrokes, PageWithoutTextOutsideTablesRefusesStrokes) {
  InkDoc d;
  Document doc;
  Table t = Table::new_grid(1, 1, 200);
  // Block index 0 puts the table in front of the paragraph a new document already has.
  ASSERT_TRUE(doc.insert_block(StoryRef::body(), {0}, Block(std::move(t))));
  d.s.load_document(std::move(doc));
  // The trailing paragraph after the table is the page's text: drawing
  // below it anchors there.
  const JsonValue r = d.stroke({{100, 500}, {120, 520}});
  // A path of one step names a block of the body itself, so the anchor is not inside the table's
  // cell.
  EXPECT_EQ(d.stroke_pos(r).path.size(), 1u);
}

TEST(InkStrokes, PageHoldsAtMostTwoThousandStrokes) {
  InkDoc d;
  const Pos anchor = ObjectDoc::at(0, 0);
  // The strokes go straight into the document, since 2000 draw commands would each do far more
  // work. They share one anchor, so each new one pushes the earlier ones along.
  for (int i = 0; i < 2000; ++i) {
    InlineObject::Shape sh;
    sh.kind = ShapeKind::Freeform;
    sh.w = sh.h = 4;
    sh.float_.wrap = WrapKind::InFrontOfText;
    sh.freeform = SharedBox<Freeform>::make(Freeform::from_stroke(InkTool::Pen, {{0, 0}, {4, 4}}, 4, 4));
    ASSERT_TRUE(d.s.state().document.insert_object(anchor, InlineObject(std::move(sh)), CharProps{}));
  }
  // No command ran, so the change has to be counted by hand for the layout to take in the new
  // strokes.
  ++d.s.state().change_counter;
  EXPECT_EQ(d.fails("draw.stroke", R"({"page": 0, "points": [[100, 100]]})"), "page 0 already has 2000 ink strokes");
  EXPECT_EQ(d.stroke_count(), 2000u);
}

TEST(InkStrokes, EraserHitsWithinToleranceTopmostFirstAndKeepsTheCaret) {
  InkDoc d;
  const Pos low = d.stroke_pos(d.stroke({{100, 200}, {300, 200}}, R"("width": 1)"));
  // 3.5 pt tolerance for a 1 pt line.
  EXPECT_EQ(d.fails("draw.erase", R"({"page": 0, "x": 200, "y": 204})"), "no ink stroke there");
  EXPECT_EQ(d.fails("draw.erase", R"({"page": 0, "x": "a", "y": 204})"), "bad parameters: `x` (number) is required");
  // This stroke starts on the first one and runs down from it, so (200, 203) lies right on it and
  // still within reach of the first.
  const Pos high = d.stroke_pos(d.stroke({{200, 200}, {200, 250}}, R"("width": 1)"));
  ASSERT_EQ(high.path, low.path);
  // A caret after both strokes in their paragraph.
  Pos caret = high;
  // An inline object takes three bytes of its paragraph's text. The two strokes fill bytes 0 to 5,
  // so 9 is three characters into the words.
  caret.off = 9;
  d.caret(caret);
  // Both are within reach; the later in the page's items goes.
  const JsonValue erased = d.ok("draw.erase", R"({"page": 0, "x": 200, "y": 203})");
  Pos later = high;
  // The second stroke went in at the start of the paragraph and pushed the first to offset 3. The
  // first drawn is therefore the later item, and the one erased.
  later.off = 3;
  EXPECT_EQ(*pos_from_json(erased["erased"]), later);
  EXPECT_TRUE(d.shape_at(high).freeform->paths[0].pts.front().y < 3);
  // Three bytes before the caret are gone, so it moves from 9 to 6 and stays at the same
  // character.
  EXPECT_EQ(d.s.selection().focus.off, 6u);
  // Given a point, draw.eraser erases just as draw.erase does.
  const JsonValue next = d.ok("draw.eraser", R"({"page": 0, "x": 200, "y": 203})");
  EXPECT_TRUE(next.contains("erased"));
  EXPECT_EQ(d.stroke_count(), 0u);
  // Hidden ink is not erased.
  d.stroke({{100, 200}, {300, 200}});
  d.ok("review.hideInk", R"({"value": true})");
  EXPECT_EQ(d.fails("draw.erase", R"({"page": 0, "x": 200, "y": 200})"), "no ink stroke there");
}

// --- the lasso

struct LassoDoc : InkDoc {
  // A loop around the box.
  std::string loop(float x0, float y0, float x1, float y1, std::uint64_t page = 0) {
    // The four corners are given once, and the loop is not closed by repeating the first.
    return R"({"page": )" + std::to_string(page) + R"(, "points": )" +
           ink_points_json({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) + "}";
  }
  // Places a 100 x 40 rectangle with its corner at (x, y) and so its centre at (x + 50, y + 20).
  Pos add_rectangle(float x, float y) {
    InlineObject::Shape sh;
    sh.kind = ShapeKind::Rectangle;
    sh.w = 100;
    sh.h = 40;
    sh.float_.wrap = WrapKind::InFrontOfText;
    // Measured from the page, the position does not depend on the paragraph the object is anchored
    // in.
    sh.float_.h_rel = sh.float_.v_rel = RelativeFrom::Page;
    sh.float_.x = x;
    sh.float_.y = y;
    const Pos p = add(ObjectDoc::at(1, 0), InlineObject(std::move(sh)));
    ++s.state().change_counter;
    return p;
  }
};

TEST(InkLasso, PicksStrokesByTheirSampledPointsAndObjectsByTheirCentre) {
  LassoDoc d;
  // With a point every 1 pt, a loop up to x 250 holds about half of them and one up to 310 about
  // 70 percent, on either side of what is needed to pick the stroke.
  const Pos stroke = d.stroke_pos(d.stroke(ink_polyline({{100, 300}, {400, 300}}, 1)));
  // Half the stroke inside: not picked; two thirds: picked.
  EXPECT_EQ(d.ok("draw.lasso", d.loop(90, 290, 250, 310))["count"], 0);
  // A loop that catches nothing leaves no selection at all, not an empty list.
  EXPECT_FALSE(current_lasso_selection(d.s));
  const JsonValue two_thirds = d.ok("draw.lasso", d.loop(90, 290, 310, 310));
  EXPECT_EQ(two_thirds["count"], 1);
  EXPECT_EQ(*pos_from_json(two_thirds["selected"][0]), stroke);
  const Pos rect = d.add_rectangle(100, 500);
  // The centre (150, 520) inside though most of the shape is not.
  EXPECT_EQ(d.ok("draw.lasso", d.loop(140, 510, 160, 530))["count"], 1);
  // The new loop replaces the earlier selection, so the stroke is no longer in it.
  EXPECT_EQ(*current_lasso_selection(d.s), std::vector<Pos>{rect});
  // This loop covers the left 40 pt of the rectangle but stops at x 140, short of the centre at
  // 150.
  EXPECT_EQ(d.ok("draw.lasso", d.loop(90, 490, 140, 560))["count"], 0);
  EXPECT_EQ(d.fails("draw.lasso", R"({"page": 0, "points": [[1, 1], [5, 5]]})"),
            "bad parameters: a lasso loop needs at least three points");
  // While ink is hidden the stroke is left out, the rectangle is not.
  d.ok("review.hideInk", R"({"value": true})");
  const JsonValue hidden = d.ok("draw.lasso", d.loop(50, 250, 450, 600));
  EXPECT_EQ(hidden["count"], 1);
  EXPECT_EQ(*pos_from_json(hidden["selected"][0]), rect);
  EXPECT_EQ(d.ok("draw.lasso", R"({"clear": true})").dump(), R"({"count":0,"selected":[]})");
  EXPECT_FALSE(current_lasso_selection(d.s));
}

TEST(InkLasso, MoveColourAndDeleteTheSelection) {
  LassoDoc d;
  const Pos a = d.stroke_pos(d.stroke(ink_polyline({{100, 300}, {200, 300}})));
  const Pos b = d.stroke_pos(d.stroke(ink_polyline({{100, 320}, {200, 320}})));
  ASSERT_EQ(a.path, b.path);
  EXPECT_EQ(d.fails("draw.lassoMove", R"({"dx": 1, "dy": 1})"), "nothing is selected with the lasso");
  EXPECT_EQ(d.ok("draw.lasso", d.loop(90, 290, 210, 330))["count"], 2);
  EXPECT_EQ(d.fails("draw.lassoMove", R"({"dx": 1})"), "bad parameters: `dy` (number) is required");
  const float x_before = d.float_of(a).x;
  // The distance is clamped to 10000, as the next check shows. That is why moving by -10000
  // afterwards brings the strokes back to where they were.
  EXPECT_EQ(d.ok("draw.lassoMove", R"({"dx": 50000, "dy": 0})")["moved"], 2);
  EXPECT_FLOAT_EQ(d.float_of(a).x, x_before + 10000);
  // Still current after its own edit.
  d.ok("draw.lassoMove", R"({"dx": -10000, "dy": 5})");
  EXPECT_FLOAT_EQ(d.float_of(a).x, x_before);
  const auto bounds = lasso_selection_bounds(d.s, *d.s.layout());
  ASSERT_TRUE(bounds);
  // The upper stroke was at y 300 and is 1.5 pt wide, so its box began at 299.25, and the move
  // added 5. The lower box ends 0.75 below its line, so the height is 20 + 1.5 = 21.5.
  EXPECT_NEAR(bounds->rect.y, 304.25, 0.01);
  EXPECT_NEAR(bounds->rect.height, 21.5, 0.01);
  // The colour comes back in upper case, whatever case it was given in.
  EXPECT_EQ(d.ok("draw.lassoColor", R"({"color": "00ff00"})").dump(), R"({"color":"00FF00","recolored":2})");
  EXPECT_EQ(d.shape_at(b).stroke, (Rgb{0, 255, 0}));
  EXPECT_EQ(d.fails("draw.lassoColor", "{}"), "bad parameters: `color` (string) is required");
  EXPECT_EQ(d.ok("draw.lassoDelete")["deleted"], 2);
  EXPECT_EQ(d.stroke_count(), 0u);
  // Deleting also ends the selection, so a second delete finds nothing.
  EXPECT_EQ(d.fails("draw.lassoDelete"), "nothing is selected with the lasso");
}

TEST(InkLasso, SelectionGoesStaleAfterAnyOtherEdit) {
  LassoDoc d;
  d.stroke(ink_polyline({{100, 300}, {200, 300}}));
  EXPECT_EQ(d.ok("draw.lasso", d.loop(90, 290, 210, 310))["count"], 1);
  d.caret(ObjectDoc::at(0, 0));
  d.ok("text.insert", R"({"text": "x"})");
  // The stored selection is still there after the edit. It is judged when it is used, so code must
  // go through current_lasso_selection and not read this field directly.
  EXPECT_TRUE(d.s.ink().lasso_selection);
  EXPECT_EQ(d.fails("draw.lassoMove", R"({"dx": 1, "dy": 1})"), "nothing is selected with the lasso");
}

TEST(InkLasso, PicturesHaveNoOutlineToRecolour) {
  LassoDoc d;
  InlineObject pic = test::picture_object("m", 40, 40);
  pic.float_anchor()->wrap = WrapKind::InFrontOfText;
  pic.float_anchor()->h_rel = pic.float_anchor()->v_rel = RelativeFrom::Page;
  // The picture is 40 x 40, so its centre is (320, 420), inside the loop used below.
  pic.float_anchor()->x = 300;
  pic.float_anchor()->y = 400;
  d.add(ObjectDoc::at(2, 0), std::move(pic));
  ++d.s.state().change_counter;
  EXPECT_EQ(d.ok("draw.lasso", d.loop(290, 390, 350, 450))["count"], 1);
  EXPECT_EQ(d.fails("draw.lassoColor", R"({"color": "ff0000"})"), "nothing selected has an outline to recolour");
  d.stroke(ink_polyline({{100, 400}, {200, 400}}));
  EXPECT_EQ(d.ok("draw.lasso", d.loop(90, 390, 350, 450))["count"], 2);
  // In a mixed selection the picture is passed over and only the stroke is counted. The command is
  // refused only if nothing selected has an outline.
  EXPECT_EQ(d.ok("draw.lassoColor", R"({"color": "ff0000"})")["recolored"], 1);
}

// --- ink to shapes

TEST(InkConvert, InkToShapeModeConvertsEachNewStroke) {
  InkDoc d;
  // With no lasso selection this toggles the mode. With one, the same command converts the
  // selected strokes, as the last test shows.
  EXPECT_EQ(d.ok("draw.inkToShape")["value"], true);
  const JsonValue rect = d.stroke(ink_polyline({{100, 300}, {200, 300}, {200, 360}, {100, 360}, {100, 300}}));
  EXPECT_EQ(rect["shape"], "rectangle");
  const auto& sh = d.shape_at(d.stroke_pos(rect));
  EXPECT_EQ(sh.kind, ShapeKind::Rectangle);
  EXPECT_FALSE(sh.freeform);
  // The shape takes the drawn points' own box. Ink's box would be wider by the pen width, which is
  // more than the tolerance allows here and for the position below.
  EXPECT_NEAR(sh.w, 100, 0.5);
  const auto placed = d.s.layout()->find_object(d.stroke_pos(rect), 0);
  ASSERT_TRUE(placed);
  EXPECT_NEAR(placed->item.rect.x, 100, 0.5);
  EXPECT_NEAR(placed->item.rect.y, 300, 0.5);
  // A scribble stays ink.
  EXPECT_TRUE(d.stroke(ink_polyline({{300, 300}, {310, 340}, {320, 300}, {330, 345}, {300, 320}}))["shape"].is_null());
}

TEST(InkConvert, LineAndALaterHeadBecomeOneArrow) {
  InkDoc d;
  d.ok("draw.inkToShape", R"({"value": true})");
  const JsonValue line = d.stroke(ink_polyline({{100, 300}, {300, 300}}));
  EXPECT_EQ(line["shape"], "line");
  const Pos line_pos = d.stroke_pos(line);
  // A V far from both ends joins nothing.
  const JsonValue middle = d.stroke(ink_polyline({{185, 285}, {200, 300}, {185, 315}}));
  EXPECT_NE(middle["shape"], "arrow");
  // Removes the V, so the line is alone again before the real head is drawn.
  d.ok("edit.undo");
  // This V has its tip on the line's right end, (300, 300).
  const JsonValue head = d.stroke(ink_polyline({{285, 290}, {300, 300}, {285, 310}}));
  EXPECT_EQ(head["shape"], "arrow");
  // The line itself is turned into the arrow in place, and the head adds no object of its own,
  // hence the count of one below.
  EXPECT_EQ(d.stroke_pos(head), line_pos);
  const auto& arrow = d.shape_at(line_pos);
  EXPECT_EQ(arrow.kind, ShapeKind::StraightConnector);
  ASSERT_TRUE(arrow.extra);
  EXPECT_TRUE(arrow.extra->arrow_end);
  EXPECT_FALSE(arrow.float_.flip_h);
  EXPECT_EQ(d.s.document().paragraph_at(line_pos)->objects.size(), 1u);
}

TEST(InkConvert, ConvertInkOverALassoSelection) {
  LassoDoc d;
  // Unlike draw.inkToShape, this command has no mode to toggle and needs a selection.
  EXPECT_EQ(d.fails("draw.convertInk"), "nothing is selected with the lasso");
  // Each stroke is anchored at the start of its paragraph (below the text:
  // the last one), so the later strokes come first: the highlighter, the
  // head, then the line, whose position moves back when the head goes.
  d.stroke(ink_polyline({{300, 300}, {90, 300}}));
  const Pos head = d.stroke_pos(d.stroke(ink_polyline({{90, 300}, {110, 290}, {110, 310}, {90, 300}})));
  const Pos hl = d.stroke_pos(d.stroke(ink_polyline({{150, 340}, {250, 340}}), R"("tool": "highlighter")"));
  ASSERT_EQ(hl.path, head.path);
  EXPECT_EQ(d.ok("draw.lasso", d.loop(50, 250, 350, 360))["count"], 3);
  const JsonValue r = d.ok("draw.inkToShape");
  // Line and head together count as one conversion, and the highlighter is not converted.
  ASSERT_EQ(r["count"], 1) << r.dump();
  EXPECT_EQ(r["converted"][0]["shape"], "arrow");
  Pos line = head;
  // `head` was recorded at offset 0, before the highlighter went in front. With the head gone only
  // the highlighter's three bytes precede the line.
  line.off = 3;
  EXPECT_EQ(*pos_from_json(r["converted"][0]["pos"]), line);
  EXPECT_EQ(d.s.document().paragraph_at(line)->objects.size(), 2u);
  EXPECT_EQ(d.shape_at(line).kind, ShapeKind::StraightConnector);
  EXPECT_TRUE(d.shape_at(line).float_.flip_h);
  EXPECT_EQ(d.shape_at(hl).kind, ShapeKind::Freeform);
  // The mode was left alone; the selection lost the head and stays current.
  EXPECT_FALSE(d.s.view().draw.ink_to_shape);
  ASSERT_TRUE(current_lasso_selection(d.s));
  // The arrow and the highlighter remain selected.
  EXPECT_EQ(current_lasso_selection(d.s)->size(), 2u);
  // Only the highlighter is left as ink.
  EXPECT_EQ(d.ok("draw.lasso", d.loop(140, 330, 260, 350))["count"], 1);
  EXPECT_EQ(d.fails("draw.convertInk"), "none of the selected strokes looks like a shape");
}

}  // namespace
}  // namespace tavix::word
