/*
 * Runs the arrange commands on one selected shape and reads the resulting Float back from the
 * document: wrapping, position, layer order, rotation and nudging. Most tests build a new Arranged
 * for each case, since the commands change the object's state and a later case would start from
 * it. Some tests first write the Float directly through the session state, to begin from values
 * that no command has touched. Offsets are in points, and the paragraph's rev shows whether a
 * command wrote to it.
 */
#include <gtest/gtest.h>

#include "common/text/tests/expect_results.h"
#include "word/engine/tests/objects_fixture.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using test::ObjectDoc;

// One selected 100 x 50 pt shape in line with text, on the default Letter
// page with 72 pt margins.
struct Arranged : ObjectDoc {
  Pos obj;
  // The shape goes in behind "a", at offset 1, which is why the tests that change it directly ask
  // for object_at_mut(1).
  Arranged() : ObjectDoc("abc") { obj = add_selected_rectangle(100, 50); }
  // Looks the object up anew on each call, so a read after a command sees the document as it is
  // then.
  const Float& f() const { return float_of(obj); }
};

// The gap of 9 is given when the object leaves the line with no gap of its own. Later changes of
// wrap don't reset it.
TEST(ObjectArrange, WrapFloatsWithTheSideGapOnlyFromInline) {
  Arranged a;
  const std::uint64_t rev = a.s.document().paragraph_at(a.obj)->rev;
  const JsonValue v = a.ok("arrange.wrap");  // {} floats as square
  EXPECT_EQ(a.f().wrap, WrapKind::Square);
  EXPECT_EQ(a.f().dist, 9);
  EXPECT_NE(a.s.document().paragraph_at(a.obj)->rev, rev);
  EXPECT_EQ(v["object"]["type"], "shape");
  EXPECT_EQ(v["object"]["float"]["wrap"], "square");
  a.ok("arrange.wrap", R"({"wrap": "inline"})");
  EXPECT_EQ(a.f().dist, 9);  // going back keeps it
  // The wrap may also be given as an object whose key names the kind.
  a.ok("arrange.wrap", R"({"wrap": {"behindText": null}})");
  EXPECT_EQ(a.f().wrap, WrapKind::BehindText);

  Arranged b;
  b.ok("arrange.wrap", R"({"wrap": "inline"})");
  // A gap of its own is kept.
  Arranged c;
  {
    // The gap is set while the shape is still in line, so the change to tight is its first
    // floating and would give 9 if the existing 4 were not respected.
    auto para = c.s.state().document.paragraph_at_or_err(c.obj);
    (*para)->object_at_mut(1)->float_anchor()->dist = 4;
  }
  c.ok("arrange.wrap", R"({"wrap": "tight"})");
  EXPECT_EQ(c.f().dist, 4);
}

// Wrap and side treat bad input differently. A wrap that is null, a number or an unknown name is
// refused and the shape stays in line.
TEST(ObjectArrange, WrapAndSideArgumentErrors) {
  Arranged a;
  for (const char* args : {R"({"wrap": null})", R"({"wrap": 3})", R"({"wrap": "around"})"}) {
    SCOPED_TRACE(args);
    const std::string why = a.fails("arrange.wrap", args);
    EXPECT_TRUE(why.starts_with("bad parameters: ")) << why;
    EXPECT_EQ(a.f().wrap, WrapKind::Inline);
  }
  EXPECT_NE(a.fails("arrange.wrap", R"({"wrap": "around"})").find("around"), std::string::npos);
  EXPECT_EQ(a.fails("arrange.wrapText", R"({"side": "top"})"), R"(bad parameters: unknown side "top")");
  a.ok("arrange.wrapText", R"({"side": "largest"})");
  EXPECT_EQ(a.f().wrap_text, WrapText::Largest);
  // An unknown side name is an error, but a value that is no string falls back to both sides,
  // replacing the Largest set just before.
  a.ok("arrange.wrapText", R"({"side": 3})");
  EXPECT_EQ(a.f().wrap_text, WrapText::BothSides);
}

TEST(ObjectArrange, PositionPresetsOnALetterPage) {
  struct Case {
    const char* args;
    float x, y;
  };
  // The area between the margins is 612 - 144 = 468 by 792 - 144 = 648 pt. The right edge thus
  // gives x = 468 - 100 = 368, the bottom y = 648 - 50 = 598, and the middle 184 and 299. A
  // missing or unknown preset means the middle, and a given x or y replaces the preset's value on
  // that axis only.
  const Case cases[] = {
      {R"({"preset": "bottomRight"})", 368, 598},
      {R"({"preset": "middleCenter"})", 184, 299},
      {R"({})", 184, 299},
      {R"({"preset": "topLeft"})", 0, 0},
      {R"({"preset": "topRight", "y": 20})", 368, 20},
      {R"({"preset": "somewhere"})", 184, 299},
      {R"({"preset": "bottomLeft", "x": -5})", -5, 598},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Arranged a;
    a.ok("arrange.position", c.args);
    EXPECT_FLOAT_EQ(a.f().x, c.x);
    EXPECT_FLOAT_EQ(a.f().y, c.y);
    EXPECT_EQ(a.f().wrap, WrapKind::Square);
    EXPECT_EQ(a.f().h_rel, RelativeFrom::Margin);
    EXPECT_EQ(a.f().v_rel, RelativeFrom::Margin);
    EXPECT_EQ(a.f().dist, 9);
  }
}

TEST(ObjectArrange, AlignIsHorizontalBetweenTheMargins) {
  struct Case {
    const char* args;
    float x;
  };
  // Names are matched with their case, so "Right" is unknown and is centred like a missing value:
  // (468 - 100) / 2 = 184.
  for (const Case& c : {Case{R"({"value": "right"})", 368}, Case{R"({"value": "left"})", 0},
                        Case{R"({"value": "Right"})", 184}, Case{R"({})", 184}}) {
    SCOPED_TRACE(c.args);
    Arranged a;
    {
      // Starts from a page-relative object with a named alignment, so the test can tell that the
      // command replaces the horizontal reference, clears h_align and leaves the vertical values
      // alone.
      auto para = a.s.state().document.paragraph_at_or_err(a.obj);
      Float& f = *(*para)->object_at_mut(1)->float_anchor();
      f.h_rel = RelativeFrom::Page;
      f.h_align = FloatAlign::Center;
      f.v_rel = RelativeFrom::Page;
      f.y = 33;
    }
    a.ok("arrange.align", c.args);
    EXPECT_FLOAT_EQ(a.f().x, c.x);
    EXPECT_EQ(a.f().h_rel, RelativeFrom::Margin);
    EXPECT_FALSE(a.f().h_align);
    EXPECT_EQ(a.f().v_rel, RelativeFrom::Page);  // vertical stays
    EXPECT_FLOAT_EQ(a.f().y, 33);
  }
}

TEST(ObjectArrange, ForwardAndBackwardSwitchLayers) {
  Arranged a;
  // The first call takes the shape out of the line, straight to the front and with the side gap.
  // At the front already, a second call succeeds and changes nothing in the wrap.
  a.ok("arrange.bringForward");
  EXPECT_EQ(a.f().wrap, WrapKind::InFrontOfText);
  EXPECT_EQ(a.f().dist, 9);
  a.ok("arrange.bringForward");
  EXPECT_EQ(a.f().wrap, WrapKind::InFrontOfText);
  // One step goes from in front of the text to behind it, with no square wrap between.
  a.ok("arrange.sendBackward");
  EXPECT_EQ(a.f().wrap, WrapKind::BehindText);
  // Each is one undo step.
  ASSERT_TRUE(a.s.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(a.f().wrap, WrapKind::InFrontOfText);
}

TEST(ObjectArrange, RotateComposesTurnsAndMirrors) {
  struct Case {
    std::vector<const char*> steps;
    float angle;
    bool flip_h, flip_v;
  };
  // Angles stay from 0 up to 360, so a left turn is 270 and four right turns are 0. A mirror after
  // a turn reverses the angle: right gives 90, then flipH gives 360 - 90 = 270. In the other order
  // the turn is simply added, which gives 90.
  const Case cases[] = {
      {{"left"}, 270, false, false},
      {{"right", "right"}, 180, false, false},
      {{"right", "right", "right", "right"}, 0, false, false},
      {{"flipH", "flipH"}, 0, false, false},
      {{"right", "flipHorizontal"}, 270, true, false},
      {{"flipH", "right"}, 90, true, false},
      {{"flipVertical"}, 0, false, true},
  };
  for (const Case& c : cases) {
    Arranged a;
    std::string trace;
    for (const char* step : c.steps) {
      trace += std::string(step) + " ";
      a.ok("arrange.rotate", std::string(R"({"direction": ")") + step + "\"}");
    }
    SCOPED_TRACE(trace);
    EXPECT_FLOAT_EQ(a.f().rot, c.angle);
    EXPECT_EQ(a.f().flip_h, c.flip_h);
    EXPECT_EQ(a.f().flip_v, c.flip_v);
    EXPECT_EQ(a.f().wrap, WrapKind::Inline);
  }
  Arranged a;
  EXPECT_EQ(a.fails("arrange.rotate", R"({"direction": "up"})"), "bad parameters: unknown direction `up`");
}

TEST(ObjectArrange, RotationSetsTheExactAngle) {
  // The angle and the two flips of an object flipped across before.
  const auto rotated = [](const std::string& args) {
    Arranged a;
    // The flip beforehand shows that a flip left out of the arguments is kept, while one that is
    // given is set to that value and not toggled.
    a.ok("arrange.rotate", R"({"direction": "flipH"})");
    a.ok("arrange.rotation", args);
    return std::tuple{a.f().rot, a.f().flip_h, a.f().flip_v};
  };
  // The angle replaces the old one and is brought into one turn: 450 - 360 = 90, and -90 + 360 =
  // 270.
  expect_results<std::string, std::tuple<float, bool, bool>>(rotated, {
      {R"({"degrees": 450})", {90, true, false}},
      {R"({"degrees": -90})", {270, true, false}},
      {R"({"degrees": 720})", {0, true, false}},
      {R"({"degrees": 10, "flipV": true})", {10, true, true}},
      {R"({"degrees": 10, "flipH": false})", {10, false, false}},
  });
  Arranged a;
  EXPECT_EQ(a.fails("arrange.rotation", R"({"degrees": "90"})"), "bad parameters: `degrees` (number) is required");
  // 1e300 is a JSON number but too large for the float that holds the angle, so it gets the same
  // error as a string.
  EXPECT_EQ(a.fails("arrange.rotation", R"({"degrees": 1e300})"), "bad parameters: `degrees` (number) is required");
}

// The shape floated square, measured from its paragraph at (x, y).
void arrange_float(Arranged& a, float x, float y) {
  auto para = a.s.state().document.paragraph_at_or_err(a.obj);
  Float& f = *(*para)->object_at_mut(1)->float_anchor();
  f.wrap = WrapKind::Square;
  f.h_rel = RelativeFrom::Column;
  f.v_rel = RelativeFrom::Paragraph;
  f.x = x;
  f.y = y;
}

TEST(ObjectArrange, NudgeAddsWithinTheOffsetLimits) {
  struct Case {
    float x;
    const char* args;
    float want_x, want_y;
  };
  // Each offset is held within -4000 to 4000: 100 + 5000 stops at 4000, and -3999 - 3 at -4000. A
  // dx that is missing or not a number counts as 0, yet the paragraph still gets a new rev.
  for (const Case& c : {Case{100, R"({"dx": 5000})", 4000, 7}, Case{-3999, R"({"dx": -3})", -4000, 7},
                        Case{100, R"({"dx": 2.5, "dy": -10})", 102.5f, -3}, Case{100, R"({"dx": "far"})", 100, 7}}) {
    SCOPED_TRACE(c.args);
    Arranged a;
    arrange_float(a, c.x, 7);
    const std::uint64_t rev = a.s.document().paragraph_at(a.obj)->rev;
    a.ok("arrange.nudge", c.args);
    EXPECT_FLOAT_EQ(a.f().x, c.want_x);
    EXPECT_FLOAT_EQ(a.f().y, c.want_y);
    EXPECT_NE(a.s.document().paragraph_at(a.obj)->rev, rev);
  }
  Arranged inline_one;
  EXPECT_EQ(inline_one.fails("arrange.nudge", R"({"dx": 1})"),
            "not available: arrange.nudge: select a floating picture or shape first");
}

TEST(ObjectArrange, NudgePinsAnAlignmentWhereItIsLaidOut) {
  Arranged a;
  arrange_float(a, 0, 0);
  {
    auto para = a.s.state().document.paragraph_at_or_err(a.obj);
    (*para)->object_at_mut(1)->float_anchor()->h_align = FloatAlign::Center;
  }
  // The stored x is 0 while the alignment decides the place. Adding 5 to it would make the shape
  // jump to the left, so the laid-out position has to be worked out first and the alignment
  // dropped.
  a.ok("arrange.nudge", R"({"dx": 5})");
  EXPECT_FALSE(a.f().h_align);
  EXPECT_EQ(a.f().h_rel, RelativeFrom::Column);
  // Centred in the 468 pt column: (468 - 100) / 2 from the column, then 5 more.
  EXPECT_NEAR(a.f().x, 189, 0.5);
}

TEST(ObjectArrange, MoveWithTextKeepsThePlaceOnThePage) {
  Arranged a;
  arrange_float(a, 20, 30);
  a.ok("arrange.moveWithText", R"({"value": false})");
  EXPECT_EQ(a.f().v_rel, RelativeFrom::Page);
  const float on_page = a.f().y;
  EXPECT_GT(on_page, 30);  // below the top margin
  const std::uint64_t rev = a.s.document().paragraph_at(a.obj)->rev;
  a.ok("arrange.moveWithText", R"({"value": false})");  // already fixed
  // Asking for the state the object already has must not touch the paragraph, so its rev stays the
  // same.
  EXPECT_EQ(a.s.document().paragraph_at(a.obj)->rev, rev);
  a.ok("arrange.moveWithText");  // {} means true
  EXPECT_EQ(a.f().v_rel, RelativeFrom::Paragraph);
  // The way back converts the page offset to one from the paragraph again and must arrive at the
  // first value. The tolerance allows for rounding in the two conversions.
  EXPECT_NEAR(a.f().y, 30, 0.5);
  EXPECT_FLOAT_EQ(a.f().x, 20);
}

TEST(ObjectArrange, NothingSelectedIsRefusedAndNothingChanges) {
  Arranged a;
  // Offset 6 is the end of the paragraph: one byte for "a", three for the object and two for "bc".
  // The caret there selects nothing.
  a.caret(ObjectDoc::at(0, 6));
  const std::string why = a.fails("arrange.wrap");
  EXPECT_EQ(why, "not available: arrange.wrap: select a picture or shape first");
  EXPECT_EQ(a.f().wrap, WrapKind::Inline);
}

}  // namespace
}  // namespace tavix::word
