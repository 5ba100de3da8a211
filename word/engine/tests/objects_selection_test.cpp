/*
 * Checks how the engine turns a caret, a range or a command argument into selected pictures,
 * shapes, charts and groups, and which commands it then allows. A test builds a small ObjectDoc,
 * inserts objects, sets the selection and reads the result from the session or from a command's
 * JSON. An object takes three offsets in its paragraph, so one added at 1 ends at 4, and later
 * offsets have to count the objects inserted before them. The primary object is the loose answer,
 * found near a caret or inside a wide range; the selected object is the strict one and needs
 * exactly that object selected.
 */
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;
using test::objects_json;

// A marker that sits in the text as an inline object but draws nothing, for the test that the
// selection queries skip such objects.
InlineObject bookmark_object() {
  InlineObject::BookmarkStart b;
  b.name = "here";
  return InlineObject(std::move(b));
}

TEST(ObjectSelection, CaretPicksTheObjectBeforeItThenTheOneAfter) {
  ObjectDoc d("abc");
  const Pos pic = d.add_picture(ObjectDoc::at(0, 1), 8, 8, 10, 10);
  // The picture covers offsets 1 to 4, so adding at 4 puts the shape directly behind it, with no
  // letter between. The paragraph then reads a, picture, shape, b, c and ends at offset 9.
  const Pos shape = d.add(ObjectDoc::at(0, 4), test::shape_object(ShapeKind::Ellipse, 20, 20));
  // Caret between the two adjacent objects: the one before it wins.
  d.caret(ObjectDoc::at(0, 4));
  auto primary = d.s.primary_selected_object();
  ASSERT_TRUE(primary);
  EXPECT_EQ(primary->pos, pic);
  EXPECT_FALSE(d.s.selected_object());  // a caret is no selected object
  // Caret right before the picture: the one after it.
  d.caret(ObjectDoc::at(0, 1));
  ASSERT_TRUE(d.s.primary_selected_object());
  EXPECT_EQ(d.s.primary_selected_object()->pos, pic);
  // Caret right after the shape.
  d.caret(ObjectDoc::at(0, 7));
  EXPECT_EQ(d.s.primary_selected_object()->pos, shape);
  // Far from any object.
  d.caret(ObjectDoc::at(0, 9));
  EXPECT_FALSE(d.s.primary_selected_object());
}

// Selecting the marker's own range gives neither a selected nor a primary object, so commands that
// need an object refuse with the same message as for plain text.
TEST(ObjectSelection, OtherObjectMarkersAreNoDrawingObjects) {
  ObjectDoc d("abc");
  const Pos mark = d.add(ObjectDoc::at(0, 1), bookmark_object());
  d.select(mark);
  EXPECT_FALSE(d.s.selected_object());
  EXPECT_FALSE(d.s.primary_selected_object());
  EXPECT_EQ(d.fails("object.altText", R"({"text": "x"})"), "not available: object.altText: select a picture or shape first");
}

TEST(ObjectSelection, RangeOverSeveralObjectsHasAPrimaryButNoSelectedObject) {
  ObjectDoc d("abcdef");
  const Pos first = d.add(ObjectDoc::at(0, 1), test::shape_object(ShapeKind::Rectangle, 5, 5));
  d.add(ObjectDoc::at(0, 5), test::shape_object(ShapeKind::Star, 5, 5));
  // The range runs backwards, from the paragraph's end at 12 (six letters plus two objects of
  // three) to 0. The primary object is still the first in the text, so the queries must order the
  // two ends themselves.
  d.s.state().selection = Selection{ObjectDoc::at(0, 12), ObjectDoc::at(0, 0)};
  EXPECT_EQ(d.s.objects_in_selection(10).size(), 2u);
  EXPECT_EQ(d.s.primary_selected_object()->pos, first);
  EXPECT_FALSE(d.s.selected_object());
  EXPECT_TRUE(d.s.selected_objects().empty());
  // The range's end offset is exclusive, its start inclusive.
  d.s.state().selection = Selection{ObjectDoc::at(0, 1), ObjectDoc::at(0, 5)};
  EXPECT_EQ(d.s.objects_in_selection(10).size(), 1u);
}

TEST(ObjectSelection, SelectionPaneListsBodyObjectsWithTheirNames) {
  ObjectDoc d("ab\ncd");
  d.add_picture(ObjectDoc::at(0, 0), 8, 8, 10, 20);
  d.add(ObjectDoc::at(0, 4), test::shape_object(ShapeKind::Rectangle, 30, 40));
  auto named = test::picture_object("x.png", 1, 1);
  // Alternative text serves as the object's name in the pane and replaces the generated one.
  named.as<InlineObject::Image>()->alt = "Logo";
  d.add(ObjectDoc::at(1, 0), std::move(named));
  InlineObject::Group g;
  g.w = 5;
  g.h = 6;
  d.add(ObjectDoc::at(1, 3), InlineObject(std::move(g)));

  const JsonValue pane = d.ok("arrange.selectionPane");
  ASSERT_EQ(pane.size(), 4u);
  // A generated name ends in the object's place in the whole list, counted from 1. The named
  // picture still uses up number 3, which is why the group is called Group 4 and not Group 3.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"picture", "Picture 1"}, {"shape", "Rectangle 2"}, {"picture", "Logo"}, {"group", "Group 4"}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pane[i]["index"], i);
    EXPECT_EQ(pane[i]["kind"], want[i].first);
    EXPECT_EQ(pane[i]["name"], want[i].second);
    EXPECT_EQ(pane[i]["hidden"], false);
  }
  EXPECT_EQ(pane[1]["size"], objects_json("[30.0, 40.0]"));
  EXPECT_EQ(pane[2]["pos"], pos_to_json(ObjectDoc::at(1, 0)));
}

TEST(ObjectSelection, SelectObjectsByIndex) {
  ObjectDoc d("abc");
  const Pos a = d.add(ObjectDoc::at(0, 0), test::shape_object(ShapeKind::Rectangle, 5, 5));
  const Pos b = d.add(ObjectDoc::at(0, 4), test::shape_object(ShapeKind::Heart, 5, 5));
  struct Case {
    const char* args;
    Pos want;
  };
  // An index that is negative, not a number or absent falls back to the first object, and a
  // fraction is cut down, so 1.9 selects index 1. Only an index past the end is an error, tested
  // after the loop.
  for (const Case& c : {Case{R"({"index": 1})", b}, Case{R"({"index": -3})", a}, Case{R"({"index": "x"})", a},
                        Case{R"({"index": 1.9})", b}, Case{R"({})", a}}) {
    SCOPED_TRACE(c.args);
    d.ok("select.objects", c.args);
    ASSERT_TRUE(d.s.selected_object());
    EXPECT_EQ(d.s.selected_object()->pos, c.want);
  }
  // Two objects give the indexes 0 and 1, so 2 fails, and the failure must leave the last good
  // selection alone.
  const Selection before = d.s.selection();
  EXPECT_EQ(d.fails("select.objects", R"({"index": 2})"), "no such object");
  EXPECT_EQ(d.s.selection(), before);
}

// Walks one selection through adding, repeating and removing, so each call depends on the state
// the one before it left.
TEST(ObjectSelection, AddObjectTogglesAndKeepsTheSelectedOne) {
  ObjectDoc d("abcdef");
  const Pos a = d.add(ObjectDoc::at(0, 0), test::shape_object(ShapeKind::Rectangle, 5, 5));
  const Pos b = d.add(ObjectDoc::at(0, 4), test::shape_object(ShapeKind::Ellipse, 5, 5));
  const Pos c = d.add(ObjectDoc::at(0, 8), test::shape_object(ShapeKind::Star, 5, 5));
  // Reads the positions from the command's reply, in the order given there. The dereference relies
  // on each entry being a valid position.
  const auto selected = [&](const JsonValue& v) {
    std::vector<Pos> out;
    for (const JsonValue& p : v["selected"]) out.push_back(*pos_from_json(p));
    return out;
  };
  // Offset 14 lies among the trailing letters, away from the three objects that end at 11, so the
  // first call starts with nothing selected.
  d.caret(ObjectDoc::at(0, 14));
  EXPECT_EQ(selected(d.ok("select.addObject", R"({"index": 0})")), std::vector<Pos>{a});
  // Adding the object that is the sole selection keeps it; toggling it off would leave nothing
  // selected. The same repeat on the second object, two lines on, does remove it.
  EXPECT_EQ(selected(d.ok("select.addObject", R"({"index": 0})")), std::vector<Pos>{a});  // already it
  EXPECT_EQ(selected(d.ok("select.addObject", R"({"index": 1})")), (std::vector<Pos>{a, b}));
  EXPECT_EQ(selected(d.ok("select.addObject", R"({"index": 1})")), std::vector<Pos>{a});  // toggled off
  // A list with nothing selected: the first becomes the selection.
  d.caret(ObjectDoc::at(0, 14));
  EXPECT_EQ(selected(d.ok("select.addObject", R"({"objects": [0, 1, 2]})")), (std::vector<Pos>{a, b, c}));
  // Added objects survive select.addObject, and go with a modifying command.
  EXPECT_EQ(d.s.selected_objects().size(), 3u);
  // The fill changes the document, which drops the extra objects and leaves the one held by the
  // selection itself.
  d.ok("shape.fill", R"({"color": "FF0000"})");
  EXPECT_EQ(d.s.selected_objects().size(), 1u);
  EXPECT_TRUE(d.s.state().added_objects.empty());
}

TEST(ObjectSelection, AddObjectRefusesWhatIsNoObjectThere) {
  ObjectDoc d("abc");
  d.add(ObjectDoc::at(0, 0), test::shape_object(ShapeKind::Rectangle, 5, 5));
  const std::uint32_t note = d.s.state().document.add_part_id(PartKind::footnote, {});
  // The position names the footnote part, so it is well formed but lies outside the body, where no
  // object was added.
  const std::string in_note = R"({"pos": {"story": {"part": )" + std::to_string(note) + R"(}, "path": [0], "off": 0}})";
  // Three ways to miss: an index past the end, an offset just after the letter behind the shape,
  // and a place in another story. They share one message, unlike the call without a target below.
  for (const std::string& args : {std::string(R"({"index": 5})"), std::string(R"({"pos": {"block": 0, "off": 4}})"), in_note}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(d.fails("select.addObject", args), "bad parameters: no picture or shape there");
  }
  EXPECT_EQ(d.fails("select.addObject"), "bad parameters: `pos`, `index` or `objects` required");
  // A bad target anywhere in the list leaves the selection as it was.
  d.caret(ObjectDoc::at(0, 5));
  const Selection before = d.s.selection();
  // Index 0 is valid and 9 isn't, so the whole list has to be checked before the first object is
  // taken into the selection.
  EXPECT_EQ(d.fails("select.addObject", R"({"objects": [0, 9]})"), "bad parameters: no picture or shape there");
  EXPECT_EQ(d.s.selection(), before);
}

TEST(ObjectSelection, AvailabilityRules) {
  ObjectDoc d("abc");
  const Pos pic = d.add_picture(ObjectDoc::at(0, 0), 4, 4, 10, 10);
  InlineObject::Graphic chart;
  chart.w = chart.h = 50;
  const Pos graphic = d.add(ObjectDoc::at(0, 4), InlineObject(std::move(chart)));
  const Pos shape = d.add(ObjectDoc::at(0, 8), test::shape_object(ShapeKind::Rectangle, 5, 5));
  struct Case {
    Pos target;
    const char* id;
    const char* refusal;  // empty: available
  };
  // For the chart, picture.size gives the reason about charts and not "select a picture first", so
  // that reason takes precedence over the check for a picture. Alternative text stays available
  // because it neither moves nor resizes the chart.
  const Case cases[] = {
      {pic, "picture.crop", ""},
      {shape, "picture.crop", "select a picture first"},
      {graphic, "arrange.wrap", "charts and diagrams can't be moved or resized yet"},
      {graphic, "picture.size", "charts and diagrams can't be moved or resized yet"},
      {graphic, "object.altText", ""},
      {pic, "shape.fill", "select a shape first"},
      {shape, "shape.fill", ""},
      {shape, "shape.textDirection", "select a text box first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.refusal);
    d.select(c.target);
    const CommandSpec* spec = d.s.commands()->find(c.id);
    ASSERT_NE(spec, nullptr);
    ASSERT_NE(spec->available, nullptr);
    const auto why = spec->available(d.s);
    // The availability function returns a reason or nothing, and nothing becomes the empty string
    // that marks an available command in the table.
    EXPECT_EQ(why.value_or(""), c.refusal);
  }
}

TEST(ObjectSelection, OriginalSizeOfACroppedPictureNeverReachesZero) {
  ObjectDoc d("abc");
  const Pos pic = d.add_picture(ObjectDoc::at(0, 0), 640, 480, 10, 10);
  // A copy, so the crop below changes this object and not the one in the document.
  InlineObject obj = *d.object(pic);
  // Half cut from the left and half from the right would leave a width of zero. The 640 by 480
  // pixels measure 480 by 360 points, and the width stops at a tenth of that, 48, while the
  // uncropped height stays 360.
  obj.as<InlineObject::Image>()->crop = {0.5f, 0, 0.5f, 0};
  auto size = d.s.picture_original_size(obj);
  ASSERT_TRUE(size);
  EXPECT_FLOAT_EQ(size->first, 48.0f);  // 10% of 480 pt
  EXPECT_FLOAT_EQ(size->second, 360.0f);
  // The natural size follows a picture back to its original.
  d.s.state().picture_originals["edited.png"] = d.as<InlineObject::Image>(pic).media;
  EXPECT_EQ(d.s.media_natural_size("edited.png"), (std::pair{480.0f, 360.0f}));
  EXPECT_FALSE(d.s.media_natural_size("missing.png"));
}

}  // namespace
}  // namespace tavix::word
