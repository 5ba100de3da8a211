/*
 * Checks that floating connectors can be glued to shapes and that their frames follow when those
 * shapes move. Most tests start from two rectangles and a selected connector, run a command by
 * name with JSON arguments, then read both the stored glue and the laid-out end points. Expected
 * points are worked out from the shapes' laid-out boxes, because the stored offsets are not page
 * positions. Objects are addressed by byte offsets in the paragraph text, where each takes three
 * bytes, so adding or deleting one shifts those behind it. Tests that edit the document directly
 * raise the change counter before they read the layout again.
 */
#include <gtest/gtest.h>

#include <string>

#include "word/doc/drawing.h"
#include "word/engine/detail/connectors.h"
#include "word/engine/params.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

InlineObject floating(ShapeKind kind, float w, float h, float x, float y) {
  InlineObject obj = test::shape_object(kind, w, h);
  Float& f = *obj.float_anchor();
  // In front of the text, the shapes do not push the lines aside, so placing one does not disturb
  // the others.
  f.wrap = WrapKind::InFrontOfText;
  f.x = x;
  f.y = y;
  return obj;
}

// Two 100 x 50 rectangles side by side and a connector between them, all
// anchored in the first paragraph; the connector is selected.
struct Wired : ObjectDoc {
  Pos a, b, wire;
  Wired() : ObjectDoc("first paragraph\nsecond paragraph\nthird paragraph") {
    // The objects go in from back to front, so each offset can be given as in the plain text. The
    // connector ends up at 6 + 6 = 12, rectangle B at 3 + 3 = 6 and rectangle A stays at 1.
    wire = add(at(0, 6), floating(ShapeKind::StraightConnector, 100, 20, 130, 40));
    b = add(at(0, 3), floating(ShapeKind::Rectangle, 100, 50, 300, 20));
    a = add(at(0, 1), floating(ShapeKind::Rectangle, 100, 50, 0, 20));
    wire.off += 6;  // after the two shapes put in before it
    b.off += 3;
    select(wire);
  }
  // Puts an object in after the layout was taken.
  Pos put(const Pos& p, InlineObject obj) {
    add(p, std::move(obj));
    // This insertion goes round the commands, so the counter is raised by hand to make the next
    // layout include the object.
    ++s.state().change_counter;
    return p;
  }
  layout::Rect box(const Pos& p) { return s.layout()->find_object(p, 0)->item.rect; }
  const InlineObject::Shape& shape(const Pos& p) const { return as<InlineObject::Shape>(p); }
  const ShapeExtra& extra(const Pos& p) const { return *shape(p).extra; }
  std::string target(const Pos& p, int site) {
    JsonValue v = pos_to_json(p);
    // A negative site leaves the key out, which makes the command choose a site itself.
    if (site >= 0) v["site"] = site;
    return v.dump();
  }
  // The connector's laid-out ends.
  std::pair<Point, Point> ends() {
    return connector_end_points(box(wire), shape(wire));
  }
};

void expect_point(Point got, float x, float y) {
  EXPECT_NEAR(got.x, x, 0.05);
  EXPECT_NEAR(got.y, y, 0.05);
}

TEST(ConnectorFrame, SpansTheTwoEnds) {
  // The frame takes the smaller coordinates and the absolute distances; the flips record the
  // direction. From (100, 50) to (40, 80) the end lies to the left and below, so only the
  // horizontal flip is set.
  EXPECT_EQ(connector_frame(100, 50, 40, 80), (ConnectorFrame{40, 50, 60, 30, true, false}));
  EXPECT_EQ(connector_frame(0, 10, 5, 0), (ConnectorFrame{0, 0, 5, 10, false, true}));
  // Coordinates that are not finite count as 0, which turns this call into the one above.
  EXPECT_EQ(connector_frame(NAN, 10, 5, INFINITY), (ConnectorFrame{0, 0, 5, 10, false, true}));
}

TEST(ShapeConnect, GluesBothEndsAndFollowsAMovedShape) {
  Wired d;
  // Site 3 of a rectangle is the middle of its right side and site 1 the middle of its left side,
  // as the points checked below show.
  d.ok("shape.connect", R"({"start": )" + d.target(d.a, 3) + R"(, "end": )" + d.target(d.b, 1) + "}");
  ASSERT_TRUE(d.extra(d.wire).start);
  ASSERT_TRUE(d.extra(d.wire).end);
  const std::uint32_t ida = d.extra(d.a).id, idb = d.extra(d.b).id;
  // Gluing refers to shapes by id, so both shapes need one that is not 0, and the two must differ.
  EXPECT_NE(ida, 0u);
  EXPECT_NE(idb, 0u);
  EXPECT_NE(ida, idb);
  EXPECT_EQ(d.extra(d.wire).start, (ConnEnd{ida, 3}));
  EXPECT_EQ(d.extra(d.wire).end, (ConnEnd{idb, 1}));
  const layout::Rect ra = d.box(d.a), rb = d.box(d.b);
  auto [start, end] = d.ends();
  expect_point(start, ra.x + 100, ra.y + 25);
  expect_point(end, rb.x, rb.y + 25);

  d.select(d.a);
  d.ok("arrange.nudge", R"({"dy": 30})");
  std::tie(start, end) = d.ends();
  const layout::Rect moved = d.box(d.a);
  EXPECT_NEAR(moved.y, ra.y + 30, 1.01);
  // The start is measured against A's new box while the end must stay on B, which did not move.
  expect_point(start, moved.x + 100, moved.y + 25);
  expect_point(end, rb.x, rb.y + 25);
  // Both shapes began at the same height. With A 30 lower, the connector runs upwards from start
  // to end, hence the vertical flip.
  EXPECT_TRUE(d.float_of(d.wire).flip_v);

  // A second connector reuses the ids given before.
  const Pos second = d.put(ObjectDoc::at(1, 0), floating(ShapeKind::ElbowConnector, 50, 50, 10, 10));
  d.select(second);
  d.ok("shape.connect", R"({"end": )" + d.target(d.a, -1) + "}");
  EXPECT_EQ(d.extra(second).end->id, ida);
  EXPECT_FALSE(d.extra(second).start);
}

TEST(ShapeConnect, FreeingAnEndKeepsTheOther) {
  Wired d;
  d.ok("shape.connect", R"({"start": )" + d.target(d.a, 3) + R"(, "end": )" + d.target(d.b, 1) + "}");
  // An explicit null frees an end, while a key that is absent leaves its end alone.
  d.ok("shape.connect", R"({"start": null})");
  EXPECT_FALSE(d.extra(d.wire).start);
  EXPECT_TRUE(d.extra(d.wire).end);
  const std::uint64_t rev = d.s.document().paragraph_at(d.wire)->rev;
  d.ok("shape.connect");  // no change of glue; the frame already fits
  EXPECT_TRUE(d.extra(d.wire).end);
  (void)rev;
}

TEST(ShapeConnect, ADraggedEndGluesWithinTwelvePoints) {
  struct Case {
    float dx;
    bool glued;
  };
  // The two distances lie just inside and just outside the limit of 12.
  const Case cases[] = {{11.9f, true}, {12.1f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    Wired d;
    const layout::Rect rb = d.box(d.b);
    const float x = rb.x - c.dx, y = rb.y + 25;  // left of B's left-middle site
    d.ok("shape.connect", R"({"end": {"x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) + "}}");
    EXPECT_EQ(d.extra(d.wire).end.has_value(), c.glued);
    // A glued end jumps onto the site; an end that is too far away stays exactly where it was
    // dropped.
    expect_point(d.ends().second, c.glued ? rb.x : x, y);
  }
}

TEST(ShapeConnect, RefusalsAndBadEnds) {
  Wired d;
  struct Case {
    std::string args;
    const char* want;
  };
  // Offset 0 holds a letter and no object, while offset 1 holds rectangle A. Five billion is
  // beyond the range of 32 bits and must be refused as a site just as 9 is.
  const Case cases[] = {
      {R"({"start": 5})", "bad parameters: `start`: a shape or a point"},
      {R"({"end": {"y": 5}})", "bad parameters: `end`: a shape or a point"},
      {R"({"start": {"path": "x"}})", "bad parameters: `start`: no shape there"},
      {R"({"start": {"story": "body", "path": [0], "off": 0}})", "bad parameters: `start`: no shape there on this page"},
      {R"({"start": )" + d.target(d.a, 9) + "}", "bad parameters: `start`: no such connection site"},
      {R"({"start": {"story": "body", "path": [0], "off": 1, "site": 5000000000}})",
       "bad parameters: `start`: no such connection site"},
      {R"({"end": {"x": 10, "y": 10, "page": 1}})", "bad parameters: a connector's ends stay on its page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Document before = d.s.document();
    EXPECT_EQ(d.fails("shape.connect", c.args), c.want);
    // A refused call must leave the body as it was, with no end moved.
    EXPECT_EQ(d.s.document().body, before.body);
  }
  const Pos other = d.put(ObjectDoc::at(1, 0), floating(ShapeKind::CurvedConnector, 40, 40, 0, 0));
  EXPECT_EQ(d.fails("shape.connect", R"({"start": )" + d.target(other, -1) + "}"),
            "bad parameters: `start`: connectors glue to shapes and text boxes");

  d.select(d.a);
  EXPECT_EQ(d.fails("shape.connect"), "not available: shape.connect: select a connector first");
  // This connector is made without the anchor settings of floating(), so the command does not
  // count it as floating.
  const Pos flat = d.put(ObjectDoc::at(2, 0), test::shape_object(ShapeKind::StraightConnector, 40, 0));
  d.select(flat);
  EXPECT_EQ(d.fails("shape.connect"), "not available: only floating connectors in the body text can be glued");
}

TEST(RerouteConnectors, AnEndGluedToADeletedShapeStaysPut) {
  Wired d;
  d.ok("shape.connect", R"({"start": )" + d.target(d.a, 3) + R"(, "end": )" + d.target(d.b, 1) + "}");
  const auto before = d.ends();
  // Delete rectangle B; the connector shifts back by one marker.
  Pos end = d.b;
  // An object's marker is three bytes long, so the selection covers exactly rectangle B.
  end.off += 3;
  d.s.state().selection = Selection{d.b, end};
  d.ok("text.delete");
  d.wire.off -= 3;
  d.select(d.a);
  // A nudge by 0 moves nothing but still sets off the rerouting, which now finds no shape for the
  // end's id.
  d.ok("arrange.nudge", R"({"dx": 0})");
  ASSERT_TRUE(d.extra(d.wire).end);  // the glue record stays
  expect_point(d.ends().second, before.second.x, before.second.y);
}

TEST(RerouteConnectors, OnlyMovingCommandsReroute) {
  Wired d;
  d.ok("shape.connect", R"({"start": )" + d.target(d.a, 3) + "}");
  // Move A behind the dispatcher's back: nothing follows until an object
  // command runs.
  {
    auto para = d.s.state().document.paragraph_at_or_err(d.a);
    (*para)->object_at_mut(static_cast<std::size_t>(d.a.off))->float_anchor()->y += 40;
    (*para)->renew_rev();
    // The raised counter brings A's new place into the layout, but the connector's own frame is
    // still the old one.
    ++d.s.state().change_counter;
  }
  const auto stale = d.ends();
  d.caret(ObjectDoc::at(2, 0));
  d.ok("text.insert", R"({"text": "x"})");
  expect_point(d.ends().first, stale.first.x, stale.first.y);
  d.select(d.b);
  // The fill is applied to B and moves nothing, yet as an object command it makes the connector
  // catch up with A, 40 lower.
  d.ok("shape.fill", R"({"color": "FF0000"})");
  const layout::Rect ra = d.box(d.a);
  expect_point(d.ends().first, ra.x + 100, ra.y + 25);
  EXPECT_NEAR(d.ends().first.y, stale.first.y + 40, 1.01);
}

TEST(RerouteConnectors, AnAlignedConnectorGetsAnOffsetFromItsColumn) {
  Wired d;
  {
    auto para = d.s.state().document.paragraph_at_or_err(d.wire);
    Float& f = *(*para)->object_at_mut(static_cast<std::size_t>(d.wire.off))->float_anchor();
    f.h_align = FloatAlign::Center;
    f.h_rel = RelativeFrom::Margin;
    (*para)->renew_rev();
    ++d.s.state().change_counter;
  }
  d.ok("shape.connect", R"({"start": )" + d.target(d.a, 3) + "}");
  // An alignment would decide the horizontal place by itself, so it has to give way to an offset
  // for the end to reach A.
  EXPECT_FALSE(d.float_of(d.wire).h_align);
  EXPECT_EQ(d.float_of(d.wire).h_rel, RelativeFrom::Column);
  const layout::Rect ra = d.box(d.a);
  expect_point(d.ends().first, ra.x + 100, ra.y + 25);
}

TEST(ApplyConnectorFrame, AFrameThatFitsChangesNothing) {
  Wired d;
  const layout::Rect r = d.box(d.wire);
  const std::uint64_t rev = d.s.document().paragraph_at(d.wire)->rev;
  // A difference of 0.005 is too small to count: the call returns false and the paragraph keeps
  // its revision number.
  EXPECT_FALSE(apply_connector_frame(d.s, d.wire, ConnectorFrame{r.x + 0.005f, r.y, r.width, r.height, false, false}, r.x,
                                     r.y, 0, 0));
  EXPECT_EQ(d.s.document().paragraph_at(d.wire)->rev, rev);
  // The width of 5000 is cut to 4000 and the height of -3 raised to 0. The offset moves by the
  // difference from the old place, 130 + 10 = 140.
  EXPECT_TRUE(apply_connector_frame(d.s, d.wire, ConnectorFrame{r.x + 10, r.y, 5000, -3, true, false}, r.x, r.y, 0, 0));
  EXPECT_FLOAT_EQ(d.shape(d.wire).w, 4000);
  EXPECT_FLOAT_EQ(d.shape(d.wire).h, 0);
  EXPECT_FLOAT_EQ(d.float_of(d.wire).x, 140);
  EXPECT_TRUE(d.float_of(d.wire).flip_h);
}

}  // namespace
}  // namespace tavix::word
