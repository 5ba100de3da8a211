/*
 * These tests run the arrange commands on drawing objects: resizing, moving, copying, grouping and
 * ungrouping. A test adds objects to a small document, selects them, runs a command with JSON
 * arguments and then reads the stored object or its laid-out box. Moving, copying and grouping can
 * put an object at another position, so later steps use the position the command answers or list
 * the objects again. Stored sizes are compared almost exactly, laid-out places within a small
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/text/tests/expect_results.h"
#include "word/engine/params.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

// Makes a shape that floats instead of standing in line: `x` counts from the column, `y` from the
// anchor paragraph, and `rot` is in degrees.
InlineObject floating_shape(ShapeKind kind, float w, float h, float x, float y, float rot = 0) {
  InlineObject obj = test::shape_object(kind, w, h);
  Float& f = *obj.float_anchor();
  f.wrap = WrapKind::Square;
  f.h_rel = RelativeFrom::Column;
  f.v_rel = RelativeFrom::Paragraph;
  f.x = x;
  f.y = y;
  f.rot = rot;
  return obj;
}

// Three paragraphs; objects are anchored in the first.
struct Placed : ObjectDoc {
  Placed() : ObjectDoc("first paragraph\nsecond paragraph\nthird paragraph") {}
  // Gives the object's box before any turning; the angle is kept apart, in `rotation_of`. An
  // object the layout can't find fails the test and yields an empty box, as an ASSERT can't be
  // used in a function that returns a value.
  layout::Rect box(const Pos& p) {
    auto placed = s.layout()->find_object(p, 0);
    EXPECT_TRUE(placed);
    return placed ? placed->item.rect : layout::Rect{};
  }
  float rotation_of(const Pos& p) { return s.layout()->find_object(p, 0)->item.spin.angle; }
  // Every drawing object of the body with its laid-out box, in reading order.
  std::vector<std::pair<Pos, layout::Rect>> boxes() {
    std::vector<std::pair<Pos, layout::Rect>> out;
    for (const ObjectRecord& r : s.selection_pane_objects()) out.emplace_back(r.pos, box(r.pos));
    return out;
  }
  // `a` becomes the main selection and `b` is written straight into the list of added objects,
  // replacing what was there. The order needn't be reading order, and some tests swap it on
  // purpose.
  void select_both(const Pos& a, const Pos& b) {
    select(a);
    s.state().added_objects = {b};
  }
};

void expect_near_box(const layout::Rect& got, const layout::Rect& want, float tol = 0.6f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.width, want.width, tol);
  EXPECT_NEAR(got.height, want.height, tol);
}

TEST(ArrangeBounds, SizesAreClampedByKind) {
  // The size a rectangle or a text box of 40 x 30 is given; the command
  // answers the object and where it stands.
  const auto bounded = [](const std::string& args, bool text_box) {
    ObjectDoc d("abc");
    InlineObject obj = test::shape_object(text_box ? ShapeKind::TextBox : ShapeKind::Rectangle, 40, 30);
    if (text_box) {
      // The story part has to be added to the same document that will hold the shape, because the
      // shape refers to it by id.
      obj.as<InlineObject::Shape>()->story =
          d.s.state().document.add_part_id(PartKind::textBox, BlockList(Document::from_plain_text("in").body));
    }
    const Pos p = d.add(ObjectDoc::at(0, 1), std::move(obj));
    d.select(p);
    const JsonValue r = d.ok("arrange.bounds", args);
    // A change of size alone leaves the anchor character where it was.
    EXPECT_EQ(r["pos"]["off"].get<std::uint64_t>(), 1u) << args;
    EXPECT_TRUE(r["object"].is_object()) << args;
    return drawing_object_size(*d.object(p));
  };
  // A plain shape is held between 4 and 4000, so width 1 becomes 4 and height 2 becomes 4; a text
  // box can't be narrower than 18. A side that is left out, or isn't a number, keeps its old size.
  expect_calls<std::string, bool, std::pair<float, float>>(bounded, {
      {R"({"width": 1})", false, {4, 30}},
      {R"({"width": 1})", true, {18, 30}},
      {R"({"width": 5000})", false, {4000, 30}},
      {R"({"width": "wide", "height": 2})", false, {40, 4}},
      {R"({})", false, {40, 30}},
  });
}

// `w` and `h` are the size shown, `ch_w` and `ch_h` the space the members are measured in. For a
// canvas both change together, so members keep their size. A plain group keeps its member space at
// 100 by 100, so at 200 by 50 its 20 by 20 ellipse is scaled by 2 across and 0.5 down, to 40 by
// 10.
TEST(ArrangeBounds, ACanvasKeepsItsMembersAPlainGroupScalesThem) {
  for (bool canvas : {true, false}) {
    SCOPED_TRACE(canvas);
    ObjectDoc d("abc");
    InlineObject::Group g;
    g.w = g.h = g.ch_w = g.ch_h = 100;
    // Having a canvas style is what sets a canvas apart from a plain group.
    if (canvas) g.canvas = CanvasStyle{};
    g.children.push_back(GroupChild{10, 10, test::shape_object(ShapeKind::Ellipse, 20, 20)});
    const Pos p = d.add(ObjectDoc::at(0, 1), InlineObject(std::move(g)));
    d.select(p);
    d.ok("arrange.bounds", R"({"width": 200, "height": 50})");
    const auto& got = d.as<InlineObject::Group>(p);
    EXPECT_FLOAT_EQ(got.w, 200);
    EXPECT_FLOAT_EQ(got.h, 50);
    EXPECT_FLOAT_EQ(got.ch_w, canvas ? 200 : 100);
    EXPECT_FLOAT_EQ(got.ch_h, canvas ? 50 : 100);
  }
}

// A coordinate that is null or a string counts as missing, so "10" beside a numeric `y` gives the
// same error as no `x` at all.
TEST(ArrangeBounds, ArgumentErrors) {
  ObjectDoc d("abc");
  const Pos p = d.add(ObjectDoc::at(0, 1), test::shape_object(ShapeKind::Rectangle, 40, 30));
  d.select(p);
  EXPECT_EQ(d.fails("arrange.bounds", R"({"x": 10})"), "bad parameters: `x` and `y` go together");
  EXPECT_EQ(d.fails("arrange.bounds", R"({"y": 10, "x": "10"})"), "bad parameters: `x` and `y` go together");
  EXPECT_EQ(d.fails("arrange.bounds", R"({"x": 10, "y": 10, "page": 7})"), "bad parameters: no page 7");
  EXPECT_EQ(d.fails("arrange.copyTo", R"({"x": 10})"), "bad parameters: `x` and `y` are required");
  EXPECT_EQ(d.fails("arrange.copyTo", R"({"x": 10, "y": null})"), "bad parameters: `x` and `y` are required");
  // A move would have made the shape float, so the inline wrap shows that the refused calls had no
  // effect.
  EXPECT_EQ(d.float_of(p).wrap, WrapKind::Inline);  // nothing changed
}

TEST(ArrangeBounds, MovesTheTopLeftToThePagePointAndKeepsItOnThePage) {
  struct Case {
    const char* args;
    float x, y;  // wanted laid-out top-left
  };
  // Page -1 acts like no page given, and 0 is the first page. The point is held so that part of
  // the shape stays on the page: at -88 a shape 100 wide still reaches 12 points into it, and on
  // the right its left edge stops at 600.
  const Case cases[] = {
      {R"({"x": 200, "y": 150})", 200, 150},
      {R"({"x": 200, "y": 150, "page": -1})", 200, 150},
      {R"({"x": -500, "y": 150, "page": 0})", -88, 150},
      {R"({"x": 10000, "y": 150})", 600, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Placed d;
    const Pos p = d.add(ObjectDoc::at(1, 0), test::shape_object(ShapeKind::Rectangle, 100, 50));
    d.select(p);
    const JsonValue r = d.ok("arrange.bounds", c.args);
    // The move may anchor the object elsewhere in the text, so the checks use the answered
    // position and not `p`.
    const auto moved = pos_from_json(r["pos"]);
    ASSERT_TRUE(moved);
    // An object in line with text has no place of its own on the page, so moving it must make it
    // float.
    EXPECT_NE(d.float_of(*moved).wrap, WrapKind::Inline);
    const layout::Rect got = d.box(*moved);
    EXPECT_NEAR(got.x, c.x, 0.6);
    EXPECT_NEAR(got.y, c.y, 0.6);
    EXPECT_EQ(d.s.selected_object()->pos, *moved);
  }
}

TEST(ArrangeBounds, AnInlineObjectMovedWithinItsParagraphFloatsInPlace) {
  Placed d;
  const Pos p = d.add(ObjectDoc::at(0, 5), test::shape_object(ShapeKind::Rectangle, 30, 20));
  d.select(p);
  const layout::Rect before = d.box(p);
  // Reusing the old `y` keeps the target over the same paragraph, so there is no reason to anchor
  // the object elsewhere.
  const JsonValue r = d.ok("arrange.bounds", R"({"x": 300, "y": )" + std::to_string(before.y) + "}");
  EXPECT_EQ(pos_from_json(r["pos"]), p);  // the character did not move
  EXPECT_EQ(d.float_of(p).wrap, WrapKind::Square);
  EXPECT_EQ(d.float_of(p).h_rel, RelativeFrom::Column);
  // The stored `x` counts from the column, so the page position is read from the layout.
  EXPECT_NEAR(d.box(p).x, 300, 0.6);
}

TEST(ArrangeCopyTo, ACopyLandsAtThePointAndTheOriginalStays) {
  Placed d;
  const Pos p = d.add(ObjectDoc::at(0, 2), floating_shape(ShapeKind::Ellipse, 60, 40, 20, 10));
  d.select(p);
  const Float original = d.float_of(p);
  const layout::Rect was = d.box(p);
  // Emptied first so that the check further down can show that copying doesn't go through the
  // clipboard.
  d.s.state().internal_clipboard.reset();
  // One point below the top of the first paragraph's caret box is sure to lie over that paragraph,
  // so the copy is anchored there too.
  const float top = d.s.layout()->caret_box(ObjectDoc::at(0, 0), 0)->y;
  const JsonValue r = d.ok("arrange.copyTo", R"({"x": 250, "y": )" + std::to_string(top + 1) + "}");
  const auto copy = pos_from_json(r["pos"]);
  ASSERT_TRUE(copy);
  // An object's character takes three bytes, so the copy directly after the original is at 2 + 3 =
  // 5.
  EXPECT_EQ(copy->off, p.off + 3);  // the point lies over the same paragraph
  EXPECT_EQ(d.float_of(p), original);
  expect_near_box(d.box(p), was);
  EXPECT_NEAR(d.box(*copy).x, 250, 0.6);
  EXPECT_NEAR(d.box(*copy).y, top + 1, 0.6);
  EXPECT_EQ(d.s.selected_object()->pos, *copy);
  EXPECT_FALSE(d.s.state().internal_clipboard);
  EXPECT_EQ(d.s.selection_pane_objects().size(), 2u);
}

TEST(ArrangeGroup, GroupingKeepsEveryMemberWhereItShowsAndUngroupingGivesThemBack) {
  Placed d;
  const Pos a = d.add(ObjectDoc::at(0, 1), floating_shape(ShapeKind::Rectangle, 80, 40, 30, 20));
  // Added second and further along, so the insertion doesn't shift `a`. Offset 6 already counts
  // the three bytes of the first object.
  const Pos b = d.add(ObjectDoc::at(0, 6), floating_shape(ShapeKind::Ellipse, 50, 50, 200, 60, 30));
  const auto before = d.boxes();
  ASSERT_EQ(before.size(), 2u);
  // Selected in reverse, yet the rectangle must come out as the first child: members follow
  // reading order, not the order of selection.
  d.select_both(b, a);
  const JsonValue r = d.ok("arrange.group");
  const auto group_pos = pos_from_json(r["pos"]);
  ASSERT_TRUE(group_pos);
  ASSERT_EQ(d.s.selection_pane_objects().size(), 1u);
  const auto& g = d.as<InlineObject::Group>(*group_pos);
  ASSERT_EQ(g.children.size(), 2u);
  // The group starts unturned and the ellipse keeps its own 30 degrees.
  EXPECT_FLOAT_EQ(g.float_.rot, 0);
  EXPECT_FLOAT_EQ(g.children[1].obj.float_anchor()->rot, 30);
  // Members give up their own wrapping, since the group now floats for them.
  EXPECT_EQ(g.children[0].obj.float_anchor()->wrap, WrapKind::Inline);
  // The group's box is the union of the turned boxes.
  const float turned = 50 * (std::cos(std::numbers::pi_v<float> / 6) + std::sin(std::numbers::pi_v<float> / 6));
  const float right = before[1].second.x + 25 + turned / 2;
  const layout::Rect gbox = d.box(*group_pos);
  EXPECT_NEAR(gbox.x, before[0].second.x, 0.6);
  EXPECT_NEAR(gbox.x + gbox.width, right, 0.6);
  // The added object has become a member, so its old position must not stay in the selection.
  EXPECT_TRUE(d.s.state().added_objects.empty());

  const JsonValue sel = d.ok("arrange.ungroup");
  // Ungrouping answers with a selection, as there may be several objects, and not with a single
  // position.
  EXPECT_TRUE(sel.contains("anchor"));
  const auto after = d.boxes();
  ASSERT_EQ(after.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    expect_near_box(after[i].second, before[i].second);
  }
  EXPECT_NEAR(d.rotation_of(after[1].first), 30, 0.01);
  EXPECT_EQ(d.s.selected_objects().size(), 2u);  // still selected together
  // Both members are still selected, so they can be grouped again without selecting anything.
  d.ok("arrange.group");
  EXPECT_EQ(d.s.selection_pane_objects().size(), 1u);
}

TEST(ArrangeGroup, ATurnedGroupUngroupsIntoTurnedMembers) {
  Placed d;
  const Pos a = d.add(ObjectDoc::at(0, 1), floating_shape(ShapeKind::Rectangle, 80, 40, 30, 20, 10));
  const Pos b = d.add(ObjectDoc::at(0, 6), floating_shape(ShapeKind::Ellipse, 50, 50, 200, 60));
  d.select_both(a, b);
  const auto group_pos = pos_from_json(d.ok("arrange.group")["pos"]);
  ASSERT_TRUE(group_pos);
  d.select(*group_pos);
  // Ungrouping has to pass the group's turn on to the members: 10 + 90 = 100 degrees for the
  // rectangle and 0 + 90 = 90 for the ellipse.
  d.ok("arrange.rotation", R"({"degrees": 90})");
  d.ok("arrange.ungroup");
  const auto after = d.boxes();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NEAR(d.rotation_of(after[0].first), 100, 0.01);
  EXPECT_NEAR(d.rotation_of(after[1].first), 90, 0.01);
}

// Of the first object's float settings the group takes over the text distance but not the alt
// text, which stays with the member it describes.
TEST(ArrangeGroup, GroupingAGroupFlattensAndKeepsAltTexts) {
  Placed d;
  InlineObject first = floating_shape(ShapeKind::Rectangle, 40, 40, 10, 10);
  first.float_anchor()->alt.text = "a square";
  first.float_anchor()->dist = 5;
  const Pos a = d.add(ObjectDoc::at(0, 1), std::move(first));
  const Pos b = d.add(ObjectDoc::at(0, 6), floating_shape(ShapeKind::Ellipse, 30, 30, 100, 10));
  d.select_both(a, b);
  auto g1 = pos_from_json(d.ok("arrange.group")["pos"]);
  ASSERT_TRUE(g1);
  EXPECT_FLOAT_EQ(d.as<InlineObject::Group>(*g1).float_.dist, 5);
  EXPECT_EQ(d.as<InlineObject::Group>(*g1).float_.alt, AltText{});
  EXPECT_EQ(d.as<InlineObject::Group>(*g1).children[0].obj.float_anchor()->alt.text, "a square");
  const Pos c = d.add(ObjectDoc::at(1, 0), floating_shape(ShapeKind::Triangle, 20, 20, 300, 0));
  // Listed again because grouping and the new triangle have changed what stands where.
  const auto objects = d.s.selection_pane_objects();
  ASSERT_EQ(objects.size(), 2u);
  d.select_both(objects[0].pos, c);
  auto g2 = pos_from_json(d.ok("arrange.group")["pos"]);
  ASSERT_TRUE(g2);
  const auto& g = d.as<InlineObject::Group>(*g2);
  // Two members of the old group plus the triangle make three direct children; the old group
  // itself must not remain as a level in between.
  ASSERT_EQ(g.children.size(), 3u);
  for (const GroupChild& child : g.children) EXPECT_FALSE(child.obj.is<InlineObject::Group>());
}

// A refused command must leave the body as it was. Each row spoils just one of the two objects, so
// the message can be traced to that one reason.
TEST(ArrangeGroup, RefusalsLeaveTheDocument) {
  struct Case {
    const char* name;
    bool inline_first;
    bool chart;
    bool canvas;
    const char* want;
  };
  const Case cases[] = {
      {"inline", true, false, false,
       "not available: objects in line with text can't be grouped: choose a text wrapping for them first"},
      {"chart", false, true, false, "not available: charts and diagrams can't be moved or resized yet"},
      {"canvas", false, false, true, "not available: a drawing canvas can't be grouped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Placed d;
    InlineObject other = floating_shape(ShapeKind::Rectangle, 20, 20, 0, 0);
    if (c.inline_first) other.float_anchor()->wrap = WrapKind::Inline;
    if (c.chart) {
      InlineObject::Graphic gr;
      gr.w = gr.h = 20;
      // Floating, like the canvas below, so that the refusal for objects in line with text doesn't
      // apply.
      gr.float_.wrap = WrapKind::Square;
      other = InlineObject(std::move(gr));
    }
    if (c.canvas) {
      InlineObject::Group g;
      g.w = g.h = g.ch_w = g.ch_h = 50;
      g.canvas = CanvasStyle{};
      g.float_.wrap = WrapKind::Square;
      other = InlineObject(std::move(g));
    }
    const Pos a = d.add(ObjectDoc::at(0, 1), std::move(other));
    const Pos b = d.add(ObjectDoc::at(0, 6), floating_shape(ShapeKind::Ellipse, 30, 30, 100, 10));
    // The unsuitable object is the added one, which shows that the check goes beyond the main
    // selection.
    d.select_both(b, a);
    const Document before = d.s.document();
    EXPECT_EQ(d.fails("arrange.group"), c.want);
    EXPECT_EQ(d.s.document().body, before.body);
  }
  // A single plain shape is too little to group and has nothing to ungroup.
  Placed one;
  one.select(one.add(ObjectDoc::at(0, 1), floating_shape(ShapeKind::Rectangle, 20, 20, 0, 0)));
  EXPECT_EQ(one.fails("arrange.group"),
            "not available: arrange.group: select two or more pictures or shapes first (Shift+click)");
  EXPECT_EQ(one.fails("arrange.ungroup"), "not available: arrange.ungroup: select a group first");
}

TEST(ArrangeUngroup, ATextBoxChildGrowsAboutItsCentre) {
  Placed d;
  InlineObject box = floating_shape(ShapeKind::TextBox, 60, 10, 0, 0);
  box.as<InlineObject::Shape>()->story =
      d.s.state().document.add_part_id(PartKind::textBox, BlockList(Document::from_plain_text("in").body));
  box.float_anchor()->wrap = WrapKind::Inline;
  InlineObject::Group g;
  g.w = g.ch_w = 100;
  g.h = g.ch_h = 50;
  // A throwaway shape that only supplies the group's float settings, at 40 across and 30 down.
  const InlineObject anchor = floating_shape(ShapeKind::Rectangle, 1, 1, 40, 30);
  g.float_ = *anchor.float_anchor();
  g.children.push_back(GroupChild{10, 20, std::move(box)});
  const Pos p = d.add(ObjectDoc::at(0, 1), InlineObject(std::move(g)));
  d.select(p);
  d.ok("arrange.ungroup");
  const auto objects = d.s.selection_pane_objects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(drawing_object_size(objects[0].object), (std::pair{60.0f, 18.0f}));
  EXPECT_FLOAT_EQ(objects[0].object.float_anchor()->x, 50);
  // The box is 10 high, but a text box needs at least 18. In the group it starts at 30 + 20 = 50,
  // so its centre is at 55, and growing evenly both ways gives 55 - 9 = 46. The width of 60 is
  // already enough, so `x` is simply 40 + 10 = 50.
  EXPECT_FLOAT_EQ(objects[0].object.float_anchor()->y, 46);
}

TEST(ArrangeUngroup, AnInlineGroupUngroupsWhereItShowed) {
  Placed d;
  InlineObject::Group g;
  g.w = g.ch_w = 100;
  g.h = g.ch_h = 50;
  g.children.push_back(GroupChild{0, 0, test::shape_object(ShapeKind::Rectangle, 40, 50)});
  g.children.push_back(GroupChild{60, 10, test::shape_object(ShapeKind::Ellipse, 40, 40)});
  const Pos p = d.add(ObjectDoc::at(1, 3), InlineObject(std::move(g)));
  d.select(p);
  // Read before ungrouping: an inline group stores no place of its own, and afterwards the group
  // is gone.
  const layout::Rect was = d.box(p);
  d.ok("arrange.ungroup");
  const auto after = d.boxes();
  ASSERT_EQ(after.size(), 2u);
  expect_near_box(after[0].second, layout::Rect{was.x, was.y, 40, 50});
  // The group's shown size equals its member space, so the scale is 1 and the ellipse's offset of
  // 60 and 10 adds directly to the group's corner.
  expect_near_box(after[1].second, layout::Rect{was.x + 60, was.y + 10, 40, 40});
}

}  // namespace
}  // namespace tavix::word
