/*
 * Runs the shape commands by their string ids on small in-memory documents, then checks the stored
 * objects, the JSON replies and the exact error texts. The fixtures put objects into a one-line
 * paragraph; a test selects one or places the caret, runs a command and reads the model back.
 * Selection decides what a command acts on, so it has to be set before the call. An inserted
 * object takes three offsets in its paragraph, which is why neighbours separated by one letter sit
 * at offsets 0, 4 and 8.
 */
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/doc/shape_effects.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

struct Shaped : ObjectDoc {
  Pos shape;
  Shaped() : ObjectDoc("abc") { shape = add_selected_rectangle(40, 30); }
  // Looks the shape up anew on each call, so an expectation placed after a command reads the
  // current document.
  const InlineObject::Shape& sh() const { return as<InlineObject::Shape>(shape); }
  // Returns a copy, with an empty value standing for a shape that has no effects. Tests can
  // compare fields without a null check and keep the result across later commands.
  ShapeEffects effects() const { return sh().effects ? *sh().effects : ShapeEffects{}; }
};

TEST(ShapeFill, ColourTextsAndEverythingElseRemovesTheFill) {
  struct Case {
    const char* args;
    std::optional<Rgb> want;
  };
  // Spaces around the text, a leading # and letter case don't matter: ff8000 reads as 0xff, 0x80,
  // 0x00, that is 255, 128, 0. Five or seven digits, a colour name, null or a missing key all
  // count as no colour.
  const Case cases[] = {
      {R"({"color": "ff8000"})", Rgb{255, 128, 0}},
      {R"({"color": "  #FF8000 "})", Rgb{255, 128, 0}},
      {R"({"color": "red"})", std::nullopt},
      {R"({"color": "FF800"})", std::nullopt},
      {R"({"color": "FF80001"})", std::nullopt},
      {R"({"color": null})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Shaped s;
    // Start from a real fill, so that an empty result proves removal and not a fill that was never
    // there.
    s.ok("shape.fill", R"({"color": "123456"})");
    s.ok("shape.fill", c.args);
    EXPECT_EQ(s.sh().fill, c.want);
  }
}

TEST(ShapeOutline, WidthIsClampedAndKeptWhenLeftOut) {
  Shaped s;
  // 100 is cut to the upper limit of 72.
  s.ok("shape.outline", R"({"color": "000000", "width": 100})");
  EXPECT_EQ(s.sh().stroke, (Rgb{0, 0, 0}));
  EXPECT_FLOAT_EQ(s.sh().stroke_width, 72);
  s.ok("shape.outline", R"({"color": "000000"})");
  EXPECT_FLOAT_EQ(s.sh().stroke_width, 72);
  // Without a colour the stroke goes away, and the negative width is raised to 0 instead of being
  // refused.
  s.ok("shape.outline", R"({"width": -1})");
  EXPECT_FALSE(s.sh().stroke);
  EXPECT_FLOAT_EQ(s.sh().stroke_width, 0);
}

TEST(ShapeFill, ACanvasGetsBackgroundAndBorderAndItsMembersStay) {
  ObjectDoc d("abc");
  InlineObject::Group g;
  g.w = g.h = g.ch_w = g.ch_h = 100;
  // Fill and outline are written to this style when the selected group is a canvas.
  g.canvas = CanvasStyle{};
  g.children.push_back(GroupChild{5, 5, test::shape_object(ShapeKind::Ellipse, 10, 10)});
  const Pos canvas = d.add(ObjectDoc::at(0, 0), InlineObject(std::move(g)));
  d.select(canvas);
  d.ok("shape.fill", R"({"color": "00FF00"})");
  d.ok("shape.outline", R"({"color": "0000FF", "width": 2})");
  const auto& got = d.as<InlineObject::Group>(canvas);
  EXPECT_EQ(got.canvas->fill, (Rgb{0, 255, 0}));
  EXPECT_EQ(got.canvas->stroke, (Rgb{0, 0, 255}));
  EXPECT_FLOAT_EQ(got.canvas->stroke_width, 2);
  // The ellipse started without a fill; one here would mean the command had gone down into the
  // members.
  EXPECT_FALSE(got.children[0].obj.as<InlineObject::Shape>()->fill);
}

TEST(ShapeChange, KindChangesAndNothingElse) {
  Shaped s;
  s.ok("shape.fill", R"({"color": "AA0000"})");
  s.ok("shape.change", R"({"kind": "straightConnector"})");
  EXPECT_EQ(s.sh().kind, ShapeKind::StraightConnector);
  EXPECT_FLOAT_EQ(s.sh().w, 40);
  EXPECT_TRUE(s.sh().fill);
  // Taking the text box kind leaves a shape with no text part behind it, so code that meets this
  // kind can't assume a story exists.
  s.ok("shape.change", R"({"kind": "textBox"})");
  EXPECT_FALSE(s.sh().story);  // no text story appears
  // A missing kind means rectangle; it is not an error.
  s.ok("shape.change");
  EXPECT_EQ(s.sh().kind, ShapeKind::Rectangle);
  // The message is checked in pieces: the prefix, the refused name and one of the accepted names.
  // Adding a kind to the list therefore doesn't break the test.
  const std::string why = s.fails("shape.change", R"({"kind": "hexagon"})");
  EXPECT_TRUE(why.starts_with("bad parameters: ")) << why;
  EXPECT_NE(why.find("hexagon"), std::string::npos) << why;
  EXPECT_NE(why.find("curvedConnector"), std::string::npos) << why;
  EXPECT_EQ(s.sh().kind, ShapeKind::Rectangle);
}

TEST(ShapeEffects, ShadowGlowAndSoftEdgeReadings) {
  struct Case {
    const char* args;
    std::optional<Shadow> shadow;
    std::optional<Glow> glow;
    std::optional<float> soft_edge;
  };
  // Fields not set here keep the defaults of Shadow.
  const auto shadow = [](float t, float blur, float dist, float angle) {
    Shadow s;
    s.transparency = t, s.blur = blur, s.distance = dist, s.angle = angle;
    return s;
  };
  const auto glow = [](float size) {
    Glow g;
    g.size = size;
    return g;
  };
  // An object without a preset starts from transparency 60, blur 4, distance 3 and angle 45, and
  // its own keys go on top. So an angle of -90 wraps to 270, the same as offsetTop, and a distance
  // of 500 stops at 200. Glow stops at 150 and the soft edge at 100; a size of 0 means no effect.
  const Case cases[] = {
      {R"({"shadow": "offsetTop"})", shadow(60, 4, 3, 270), {}, {}},
      {R"({"shadow": {"angle": -90}})", shadow(60, 4, 3, 270), {}, {}},
      {R"({"shadow": {"distance": 500}})", shadow(60, 4, 200, 45), {}, {}},
      {R"({"shadow": {"preset": "offsetCenter", "blur": 7}})", shadow(60, 7, 0, 45), {}, {}},
      {R"({"shadow": true})", Shadow{}, {}, {}},
      {R"({"shadow": false})", {}, {}, {}},
      {R"({"glow": 8})", {}, glow(8), {}},
      {R"({"glow": 0})", {}, {}, {}},
      {R"({"glow": 200})", {}, glow(150), {}},
      {R"({"glow": "none"})", {}, {}, {}},
      {R"({"softEdge": 0})", {}, {}, {}},
      {R"({"softEdge": 150})", {}, {}, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // A fresh shape per case, because effects left out of a call would carry over from the one
    // before.
    Shaped s;
    const JsonValue v = s.ok("shape.effects", c.args);
    EXPECT_EQ(v["shapes"], 1);
    const ShapeEffects e = s.effects();
    EXPECT_EQ(e.shadow, c.shadow);
    EXPECT_EQ(e.glow, c.glow);
    EXPECT_EQ(e.soft_edge, c.soft_edge);
  }
}

TEST(ShapeEffects, OmittedKeysStayAndBadValuesChangeNothing) {
  Shaped s;
  s.ok("shape.effects", R"({"shadow": "offsetRight", "glow": 8})");
  s.ok("shape.effects", R"({"softEdge": 5})");
  EXPECT_TRUE(s.effects().shadow);
  EXPECT_TRUE(s.effects().glow);
  EXPECT_EQ(s.effects().soft_edge, 5.0f);
  const ShapeEffects before = s.effects();
  // Returns the error text for the table to compare, and checks on the way that the refused call
  // left the effects as they were.
  const auto refused = [&](const std::string& args) {
    const std::string error = s.fails("shape.effects", args);
    EXPECT_EQ(s.effects(), before) << args;
    return error;
  };
  // An unknown preset gives the same message whether it is named directly or inside an object.
  // True is refused for glow although shadow accepts it.
  expect_results<std::string, std::string>(refused, {
      {R"({"shadow": 3})", "bad parameters: `shadow`: a preset name, an object or null"},
      {R"({"shadow": "huge"})", "bad parameters: unknown shadow preset `huge`"},
      {R"({"shadow": {"preset": "huge"}})", "bad parameters: unknown shadow preset `huge`"},
      {R"({"glow": "big"})", "bad parameters: `glow`: a size in points, an object or null"},
      {R"({"glow": true})", "bad parameters: `glow`: a size in points, an object or null"},
      {R"({"softEdge": "soft"})", "bad parameters: `softEdge`: a radius in points or null"},
  });
}

TEST(ShapeEffects, ExtentFollowsTheEffects) {
  Shaped s;
  s.ok("shape.effects", R"({"shadow": {"blur": 4, "distance": 3, "angle": 0}})");
  // The figures fit half the blur on each side, shifted by the distance along the angle: 2 - 3 is
  // held at 0 on one side, 2 + 3 = 5 on the opposite one, and 2 stays on the other two.
  EXPECT_EQ(s.sh().float_.effect, (std::array<float, 4>{0, 2, 5, 2}));
  s.ok("shape.effects", R"({"shadow": null})");
  EXPECT_EQ(s.sh().float_.effect, (std::array<float, 4>{}));
  // With the last effect gone the whole effects record is dropped, not kept empty.
  EXPECT_FALSE(s.sh().effects);
}

TEST(ShapeEffects, EveryShapeOfTheSelectionAndNoOtherKind) {
  ObjectDoc d("abcdef");
  const Pos a = d.add(ObjectDoc::at(0, 0), test::shape_object(ShapeKind::Rectangle, 5, 5));
  const Pos b = d.add(ObjectDoc::at(0, 4), test::shape_object(ShapeKind::Ellipse, 5, 5));
  d.add(ObjectDoc::at(0, 8), test::picture_object("p.png", 5, 5));
  d.ok("select.addObject", R"({"objects": [0, 1, 2]})");
  const JsonValue v = d.ok("shape.effects", R"({"glow": 4})");
  // The picture is skipped without an error, so three selected objects give a count of two.
  EXPECT_EQ(v["shapes"], 2);
  EXPECT_TRUE(d.as<InlineObject::Shape>(a).effects);
  EXPECT_TRUE(d.as<InlineObject::Shape>(b).effects);
  // A range over a picture alone holds no shape.
  d.s.state().selection = Selection{ObjectDoc::at(0, 8), ObjectDoc::at(0, 11)};
  EXPECT_EQ(d.fails("shape.effects", R"({"glow": 4})"), "not available: shape.effects: select a shape first");
}

// A text box: a shape whose story is a text-box part.
struct Boxed : ObjectDoc {
  Pos shape;
  std::uint32_t part = 0;
  Boxed() : ObjectDoc("abc") {
    // The part has to exist first, since the shape refers to its text by the part's id.
    part = s.state().document.add_part_id(PartKind::textBox, BlockList(Document::from_plain_text("inside").body));
    auto sh = test::shape_object(ShapeKind::TextBox, 100, 50);
    sh.as<InlineObject::Shape>()->story = part;
    shape = add(at(0, 1), std::move(sh));
  }
  const TextBody& body() const { return std::as_const(s.document().parts).at(part).body; }
};

TEST(ShapeTextBox, DirectionAndAlignmentOfTheSelectedBoxOrTheOneWithTheCaret) {
  struct Case {
    const char* id;
    const char* args;
    TextVert vert;
    TextAnchor anchor;
  };
  // Each row checks both properties, so a command that disturbed the other one would fail. A
  // missing direction means horizontal, and ctr is accepted for center.
  const Case cases[] = {
      {"shape.textDirection", R"({"dir": "stacked"})", TextVert::stacked, TextAnchor::top},
      {"shape.textDirection", R"({"dir": "rotate270"})", TextVert::vert270, TextAnchor::top},
      {"shape.textDirection", R"({})", TextVert::horz, TextAnchor::top},
      {"shape.alignText", R"({"anchor": "ctr"})", TextVert::horz, TextAnchor::center},
      {"shape.alignText", R"({"anchor": "bottom"})", TextVert::horz, TextAnchor::bottom},
  };
  for (const bool caret_inside : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.args) + (caret_inside ? " caret inside" : " box selected"));
      Boxed b;
      if (caret_inside) {
        // This position lies in the text box's own story, not in the body, so the command has to
        // find the box from the part.
        b.caret(Pos{StoryRef::of_part(b.part), IndexPath{0}, 2});
      } else {
        b.select(b.shape);
      }
      // The setting is stored in the part, while the box sits in a body paragraph. That paragraph
      // needs a new revision too, or it would look unchanged.
      const std::uint64_t rev = b.s.document().paragraph_at(b.shape)->rev;
      const JsonValue v = b.ok(c.id, c.args);
      EXPECT_EQ(v["textBox"], b.part);
      EXPECT_TRUE(v["body"].is_object());
      EXPECT_EQ(b.body().vert, c.vert);
      EXPECT_EQ(b.body().anchor, c.anchor);
      EXPECT_NE(b.s.document().paragraph_at(b.shape)->rev, rev);  // laid out again
    }
  }
  Boxed b;
  b.select(b.shape);
  EXPECT_EQ(b.fails("shape.textDirection", R"({"dir": "up"})"), "bad parameters: unknown text direction `up`");
  EXPECT_EQ(b.fails("shape.alignText", R"({"anchor": "side"})"), "bad parameters: unknown text alignment `side`");
}

// Four text boxes A, B, C, D in the body, with the texts given.
struct Chained : test::ObjectDoc {
  // Parallel to parts: index i names the same box in both.
  std::vector<Pos> shapes;
  std::vector<std::uint32_t> parts;
  explicit Chained(std::vector<std::string> texts) : ObjectDoc("abcd") {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      parts.push_back(s.state().document.add_part_id(PartKind::textBox, BlockList(Document::from_plain_text(texts[i]).body)));
      auto sh = test::shape_object(ShapeKind::TextBox, 60, 40);
      sh.as<InlineObject::Shape>()->story = parts.back();
      shapes.push_back(add(at(0, 4 * i), std::move(sh)));
    }
  }
  // The id of the part the text flows on to, not a box index; empty at the end of a chain.
  std::optional<std::uint32_t> next(std::size_t i) const { return std::as_const(s.document().parts).at(parts[i]).body.next; }
  // The selected box is the source. The target is an object index, which equals the box index
  // because the boxes are the only objects. Errors come back as text, so refusals can be compared
  // like successes.
  std::string link(std::size_t from, std::size_t to) {
    select(shapes[from]);
    auto r = run("shape.link", R"({"target": )" + std::to_string(to) + "}");
    return r ? std::string("ok") : r.error().display();
  }
};

TEST(ShapeLink, ChainsAndTheirRules) {
  Chained c({"Testo di A", "", " \n ", ""});
  EXPECT_EQ(c.link(0, 1), "ok");
  EXPECT_EQ(c.link(1, 2), "ok");  // blanks and line breaks count as empty
  EXPECT_EQ(c.next(0), c.parts[1]);
  EXPECT_EQ(c.next(1), c.parts[2]);
  // The chain runs 0, 1, 2, so going back to 0 would close a loop. Box 0 also holds text, but the
  // loop is reported first.
  EXPECT_EQ(c.link(2, 0), "a text box can't link to itself or to a box its text already runs through");
  EXPECT_EQ(c.link(3, 3), "a text box can't link to itself or to a box its text already runs through");
  // Box 1 is empty but already follows box 0, and a box can have one predecessor at most.
  EXPECT_EQ(c.link(3, 1), "another text box already links to that one");
  EXPECT_EQ(c.link(3, 0), "the text box to link to must be empty");
  EXPECT_EQ(c.link(0, 3), "not available: shape.link: this text box is already linked: break the link first");
  EXPECT_FALSE(c.next(3));

  c.select(c.shapes[0]);
  // Object 9 doesn't exist, yet the existing link is reported: availability is checked before the
  // parameters.
  EXPECT_EQ(c.fails("shape.link", R"({"target": 9})"), "not available: shape.link: this text box is already linked: break the link first");
  c.select(c.shapes[3]);
  EXPECT_EQ(c.fails("shape.link"), "bad parameters: `target`: the text box to link to");
  EXPECT_EQ(c.fails("shape.link", R"({"target": 9})"), "bad parameters: no object there");
  EXPECT_EQ(c.fails("shape.link", R"({"target": {"block": 0, "off": 1}})"), "bad parameters: the target isn't a text box");
}

TEST(ShapeLink, BreakingSplitsTheChainAfterTheBox) {
  Chained c({"A", "", ""});
  ASSERT_EQ(c.link(0, 1), "ok");
  ASSERT_EQ(c.link(1, 2), "ok");
  // The caret inside B makes B the text box in question.
  c.caret(Pos{StoryRef::of_part(c.parts[1]), IndexPath{0}, 0});
  const JsonValue v = c.ok("shape.breakLink");
  EXPECT_EQ(v["textBox"], c.parts[1]);
  EXPECT_EQ(c.next(0), c.parts[1]);
  EXPECT_FALSE(c.next(1));
  // The caret is still in B, which now links to nothing. The link from A into B doesn't count.
  EXPECT_EQ(c.fails("shape.breakLink"), "not available: shape.breakLink: select a text box linked to another first");
}

}  // namespace
}  // namespace tavix::word
