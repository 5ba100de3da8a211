/*
 * Checks the commands that insert, fit, expand and scale a drawing canvas and edit its members,
 * and the placing of new objects into a selected canvas. CanvasDoc inserts a canvas into a short
 * paragraph and relies on the insertion leaving it selected, since the canvas commands work on the
 * selection. Tests then add members straight to the model, run a command and read the frame and
 * the members back through the position noted at insertion. The expected numbers pin the limits: a
 * frame side stays within 9 to 4000, a member's coordinates within -4000 to 4000, and a member's
 * side doesn't go below 1.
 */
#include <gtest/gtest.h>

#include "word/engine/tests/objects_fixture.h"
#include "word/engine/detail/session_state.h"
#include "word/formats/data_uri.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

// A body paragraph "abc" with a selected canvas inserted at offset 1.
struct CanvasDoc : ObjectDoc {
  // Where the canvas sits in the body. It stays valid as long as a test doesn't change the text
  // before it.
  Pos canvas;
  explicit CanvasDoc(std::string_view args = "{}") : ObjectDoc("abc") {
    caret(at(0, 1));
    ok("insert.canvas", args);
    canvas = at(0, 1);
  }
  // Looks the canvas up again on each call, so a check made after a command reads the current
  // model.
  const InlineObject::Group& g() const { return as<InlineObject::Group>(canvas); }
  // Puts a member straight into the model, at (x, y) with size w x h.
  void member(float x, float y, float w, float h) {
    auto para = s.state().document.paragraph_at_or_err(canvas);
    // No command runs here, so none of the limits on position and size apply. That lets a test
    // start from values such as a height of 0.5 or an x of -30.
    auto* group = (*para)->object_at_mut(static_cast<std::size_t>(canvas.off))->as<InlineObject::Group>();
    group->children.push_back(GroupChild{x, y, test::shape_object(ShapeKind::Rectangle, w, h)});
  }
  std::pair<float, float> size_of(std::size_t i) const { return drawing_object_size(g().children[i].obj); }
};

// A width of 2 is raised to 9 and a height of 10000 lowered to 4000. Values of the wrong type
// count as not given, so the default 432 x 216 is used. Colours are hex digits with or without
// "#"; a colour name or a number gives no colour rather than an error.
TEST(InsertCanvas, FrameDefaultsClampsAndColours) {
  struct Case {
    const char* args;
    float w, h;
    std::optional<Rgb> fill, stroke;
  };
  const Case cases[] = {
      {"{}", 432, 216, std::nullopt, std::nullopt},
      {R"({"width": 2, "height": 10000})", 9, 4000, std::nullopt, std::nullopt},
      {R"({"width": "wide", "height": null})", 432, 216, std::nullopt, std::nullopt},
      {R"({"fill": "ff0000", "outline": "#00FF00"})", 432, 216, Rgb{255, 0, 0}, Rgb{0, 255, 0}},
      {R"({"fill": "red", "outline": 3})", 432, 216, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    CanvasDoc d(c.args);
    EXPECT_FLOAT_EQ(d.g().w, c.w);
    EXPECT_FLOAT_EQ(d.g().h, c.h);
    // The members' coordinate space starts out the same size as the frame.
    EXPECT_FLOAT_EQ(d.g().ch_w, c.w);
    EXPECT_FLOAT_EQ(d.g().ch_h, c.h);
    ASSERT_TRUE(d.g().canvas);
    EXPECT_EQ(d.g().canvas->fill, c.fill);
    EXPECT_EQ(d.g().canvas->stroke, c.stroke);
    EXPECT_FLOAT_EQ(d.g().canvas->stroke_width, 0.75f);
    EXPECT_EQ(d.float_of(d.canvas).wrap, WrapKind::Inline);
  }
}

// "bc" is replaced by the canvas. Its marker character takes three bytes in UTF-8 and offsets
// count bytes, so the selection around it runs from 1 to 4.
TEST(InsertCanvas, SelectsTheNewCanvasAndReplacesTheSelection) {
  ObjectDoc d("abcd");
  d.s.state().selection = Selection{ObjectDoc::at(0, 1), ObjectDoc::at(0, 3)};
  const JsonValue r = d.ok("insert.canvas");
  EXPECT_EQ(r["anchor"]["off"].get<std::uint64_t>(), 1u);
  EXPECT_EQ(r["focus"]["off"].get<std::uint64_t>(), 4u);
  ASSERT_TRUE(d.s.selected_canvas());
  // The literal is split before "d" because a hex escape takes in as many hex digits as follow,
  // and "d" is one.
  EXPECT_EQ(d.s.document().paragraph_at(ObjectDoc::at(0, 0))->text, "a\xEF\xBF\xBC" "d");
}

TEST(InsertCanvas, RefusedInsideATextBox) {
  ObjectDoc d("abc");
  InlineObject box = test::shape_object(ShapeKind::TextBox, 100, 50);
  // The text of a box is a separate part of the document, tied to the shape by the part's id. The
  // id has to be set before the box is moved into the paragraph.
  const std::uint32_t part =
      d.s.state().document.add_part_id(PartKind::textBox, BlockList(Document::from_plain_text("inside").body));
  box.as<InlineObject::Shape>()->story = part;
  d.add(ObjectDoc::at(0, 1), std::move(box));
  // The caret goes into the box's own text, not the body, which is what makes the command refuse.
  d.caret(Pos{StoryRef::of_part(part), {0}, 2});
  EXPECT_EQ(d.fails("insert.canvas"), "not available: insert.canvas: a drawing canvas can't go inside a text box");
}

TEST(CanvasCommands, NeedASelectedCanvas) {
  ObjectDoc d("abc");
  const Pos rect = d.add(ObjectDoc::at(0, 1), test::shape_object(ShapeKind::Rectangle, 20, 20));
  // The factor is a valid one, so `canvas.scale` can fail only for want of a canvas. Both a bare
  // caret and a selected rectangle must give the same message.
  for (const char* id : {"canvas.fit", "canvas.expand", "canvas.scale", "canvas.member"}) {
    SCOPED_TRACE(id);
    const std::string want = std::string("not available: ") + id + ": select a drawing canvas first";
    d.caret(ObjectDoc::at(0, 0));
    EXPECT_EQ(d.fails(id, R"({"factor": 2})"), want);
    d.select(rect);
    EXPECT_EQ(d.fails(id, R"({"factor": 2})"), want);
  }
}

// The members cover x from 50 to 150 and y from 20 to 60, so the frame becomes 100 x 40.
// Everything moves by (-50, -20), which takes the second member from (100, 30) to (50, 10).
TEST(CanvasFit, ShrinksToTheDrawingAndMovesMembersToTheCorner) {
  CanvasDoc d;
  d.member(50, 20, 60, 40);
  d.member(100, 30, 50, 30);
  d.ok("canvas.fit");
  EXPECT_FLOAT_EQ(d.g().w, 100);
  EXPECT_FLOAT_EQ(d.g().h, 40);
  EXPECT_FLOAT_EQ(d.g().ch_w, 100);
  EXPECT_FLOAT_EQ(d.g().children[0].x, 0);
  EXPECT_FLOAT_EQ(d.g().children[0].y, 0);
  EXPECT_FLOAT_EQ(d.g().children[1].x, 50);
  EXPECT_FLOAT_EQ(d.g().children[1].y, 10);

  // With no members there is nothing to fit to, and the frame keeps its size.
  CanvasDoc empty;
  empty.ok("canvas.fit");
  EXPECT_FLOAT_EQ(empty.g().w, 432);
  EXPECT_FLOAT_EQ(empty.g().h, 216);

  // The lone member is 4 wide, but the frame stops at its smallest width, 9. A member left of the
  // frame is brought back to 0.
  CanvasDoc narrow;
  narrow.member(-30, 5, 4, 4);
  narrow.ok("canvas.fit");
  EXPECT_FLOAT_EQ(narrow.g().w, 9);
  EXPECT_FLOAT_EQ(narrow.g().children[0].x, 0);
}

TEST(CanvasExpand, GrowsRightAndDownAndAlwaysShowsEveryMember) {
  struct Case {
    const char* args;
    float member_x;
    float w, h;
  };
  // Without `by` each side grows by 36: 432 to 468 and 216 to 252. A negative amount doesn't
  // shrink the frame. A member at 580 that is 20 wide ends at 600, so the width goes up to 600
  // even without growth. Both sides stop at 4000.
  const Case cases[] = {
      {"{}", 10, 468, 252},
      {R"({"by": -5})", 10, 432, 216},
      {R"({"by": -5})", 580, 600, 216},
      {R"({"by": 5000})", 10, 4000, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.args << " member at " << c.member_x);
    CanvasDoc d;
    d.member(c.member_x, 10, 20, 20);
    d.ok("canvas.expand", c.args);
    EXPECT_FLOAT_EQ(d.g().w, c.w);
    EXPECT_FLOAT_EQ(d.g().h, c.h);
    // Growth is added at the right and the bottom, so members keep their coordinates.
    EXPECT_FLOAT_EQ(d.g().children[0].x, c.member_x);
  }
}

TEST(CanvasScale, FactorChecksComeFirst) {
  struct Case {
    const char* args;
    const char* error;  // null: accepted
  };
  // Both ends of the range are accepted, and a number written as a string is not converted.
  const Case cases[] = {
      {R"({"factor": 0.1})", nullptr},
      {R"({"factor": 10})", nullptr},
      {R"({"factor": 0.09})", "bad parameters: `factor` must be between 0.1 and 10"},
      {R"({"factor": 10.5})", "bad parameters: `factor` must be between 0.1 and 10"},
      {R"({"factor": "2"})", "bad parameters: `factor` (number) is required"},
      {R"({})", "bad parameters: `factor` (number) is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    CanvasDoc d;
    const std::string got = d.fails("canvas.scale", c.args);
    // `fails` answers "(succeeded)" when the command works, so accepted factors can share the
    // table with refused ones.
    EXPECT_EQ(got, c.error ? c.error : "(succeeded)");
  }
}

TEST(CanvasScale, ScalesFrameAndMembersWithinBounds) {
  CanvasDoc d(R"({"width": 500, "height": 100})");
  d.member(30, 10, 200, 0.5f);
  d.member(500, -450, 20, 20);
  // The width would be 5000 and stops at 4000, while the height reaches 1000. The second member
  // would land at (5000, -4500) and is held at (4000, -4000).
  d.ok("canvas.scale", R"({"factor": 10})");
  EXPECT_FLOAT_EQ(d.g().w, 4000);
  EXPECT_FLOAT_EQ(d.g().h, 1000);
  EXPECT_FLOAT_EQ(d.g().children[0].x, 300);
  EXPECT_EQ(d.size_of(0), (std::pair{2000.0f, 5.0f}));
  EXPECT_FLOAT_EQ(d.g().children[1].x, 4000);
  EXPECT_FLOAT_EQ(d.g().children[1].y, -4000);
  // Scaling back doesn't restore the start: the height 5 would become 0.5 but is raised to 1, the
  // smallest side of a member.
  d.ok("canvas.scale", R"({"factor": 0.1})");
  EXPECT_EQ(d.size_of(0), (std::pair{200.0f, 1.0f}));
}

TEST(CanvasMember, ListsMovesResizesAndDeletes) {
  CanvasDoc d;
  d.member(1, 2, 30, 40);
  d.member(5, 6, 10, 10);
  d.member(7, 8, 10, 10);
  // No index, a negative one and one given as a string all ask for the list, and nothing is
  // edited.
  for (const char* args : {"{}", R"({"index": -1})", R"({"index": "0"})"}) {
    SCOPED_TRACE(args);
    const JsonValue r = d.ok("canvas.member", args);
    ASSERT_EQ(r["members"].size(), 3u);
    EXPECT_EQ(r["members"][0]["index"].get<std::uint64_t>(), 0u);
    EXPECT_FLOAT_EQ(r["members"][0]["x"].get<float>(), 1);
    EXPECT_FLOAT_EQ(r["members"][0]["height"].get<float>(), 40);
  }
  EXPECT_EQ(d.fails("canvas.member", R"({"index": 3})"), "bad parameters: no member 3 (the canvas has 3)");
  // The index 0.7 is cut to 0, the width is raised to 1 and x is held at -4000. Height and y are
  // not given, so they stay at 40 and 2.
  d.ok("canvas.member", R"({"index": 0.7, "width": 0, "x": -9000})");
  EXPECT_EQ(d.size_of(0), (std::pair{1.0f, 40.0f}));
  EXPECT_FLOAT_EQ(d.g().children[0].x, -4000);
  EXPECT_FLOAT_EQ(d.g().children[0].y, 2);
  const JsonValue r = d.ok("canvas.member", R"({"index": 0, "delete": true})");
  ASSERT_EQ(d.g().children.size(), 2u);
  // Deleting closes the gap: the member at x = 5, which had index 1, now has index 0. An index
  // read before a delete can therefore point at another member.
  EXPECT_FLOAT_EQ(d.g().children[0].x, 5);
  EXPECT_TRUE(r.contains("object"));
}

TEST(CanvasInsertion, MembersAreCentredWithAStaggerAndShrunkToFit) {
  CanvasDoc d(R"({"width": 200, "height": 100})");
  // A 40 x 20 shape is centred at (80, 40) and shifted by 12 for each member already there,
  // starting again at 0 with the seventh. From the fifth on, y would pass 80 and is held there so
  // the shape stays inside: 48 + 40 is 88.
  const float want[] = {0, 12, 24, 36, 48, 60, 0};
  for (float offset : want) {
    SCOPED_TRACE(offset);
    auto index = d.s.insert_into_selected_canvas(test::shape_object(ShapeKind::Ellipse, 40, 20));
    // There are two levels to check: whether the call succeeded, and whether a canvas took the
    // object. The inner value is the new member's index.
    ASSERT_TRUE(index && *index);
    const GroupChild& c = d.g().children[**index];
    EXPECT_FLOAT_EQ(c.x, std::min(160.0f, offset + 80));
    EXPECT_FLOAT_EQ(c.y, std::min(80.0f, offset + 40));
  }
  // Both sides shrink by one factor to keep the proportions: 200 / 800 is 0.25, so 800 x 100
  // becomes 200 x 25.
  auto big = d.s.insert_into_selected_canvas(test::shape_object(ShapeKind::Ellipse, 800, 100));
  ASSERT_TRUE(big && *big);
  EXPECT_EQ(d.size_of(**big), (std::pair{200.0f, 25.0f}));
  EXPECT_EQ(d.s.insert_into_selected_canvas(InlineObject(InlineObject::Field{})).error().display(),
            "bad parameters: not a picture or shape");
}

TEST(CanvasInsertion, NotHandledWithoutACanvasAndFullAtAThousand) {
  ObjectDoc plain("abc");
  auto none = plain.s.insert_into_selected_canvas(test::shape_object(ShapeKind::Ellipse, 4, 4));
  ASSERT_TRUE(none);
  // Success with no index means that no canvas is selected, which leaves the object for the caller
  // to place.
  EXPECT_FALSE(*none);

  CanvasDoc d;
  // Filled through the model to one below the limit. The next insertion gets index 999 as the
  // thousandth member, and the one after it is refused.
  for (int i = 0; i < 999; ++i) d.member(0, 0, 1, 1);
  auto last = d.s.insert_into_selected_canvas(test::shape_object(ShapeKind::Ellipse, 4, 4));
  ASSERT_TRUE(last && *last);
  EXPECT_EQ(**last, 999u);
  auto full = d.s.insert_into_selected_canvas(test::shape_object(ShapeKind::Ellipse, 4, 4));
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().display(), "the drawing canvas is full");
}

TEST(CanvasCommands, AFailedEditLeavesTheDocument) {
  CanvasDoc d;
  d.member(1, 2, 30, 40);
  // A copy of the whole document, so the comparison covers the canvas and its members.
  const Document before = d.s.document();
  EXPECT_NE(d.fails("canvas.member", R"({"index": 5, "delete": true})"), "(succeeded)");
  EXPECT_EQ(d.s.document().body, before.body);
}

// With a canvas selected, a picture, a shape and a text box inserted from
// the Insert tab become its members instead of going into the text.
TEST(CanvasInsertion, InsertedPicturesShapesAndTextBoxesJoinTheSelectedCanvas) {
  CanvasDoc d;
  const std::string text_before = d.s.document().story_text(StoryRef::body());
  // Kept so that it can be put back before each later insertion; the object goes into the canvas
  // only while the canvas is selected.
  const Selection canvas_selected = d.s.selection();
  d.ok("insert.shape", R"({"kind": "rectangle"})");
  ASSERT_EQ(d.g().children.size(), 1u);
  d.s.state().selection = canvas_selected;
  d.ok("insert.textBox", R"({"text": "box"})");
  ASSERT_EQ(d.g().children.size(), 2u);
  d.s.state().selection = canvas_selected;
  const JsonValue r =
      d.ok("insert.picture", R"({"data": ")" + formats::encode_base64(test::png_header_bytes(40, 20)) + R"("})");
  EXPECT_EQ(r["canvasMember"], 2);
  EXPECT_EQ(d.g().children.size(), 3u);
  // Nothing went into the paragraph's text.
  EXPECT_EQ(d.s.document().story_text(StoryRef::body()), text_before);
}

}  // namespace
}  // namespace tavix::word
