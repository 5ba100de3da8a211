// The content-control overlay's decisions: boxes, marks, tabs, the drop-down
// button, check-box targets and clicks.
#include <gtest/gtest.h>

#include <memory>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/ui/content_controls/controls_overlay.h"

namespace tavix::word::ui {
namespace {

// The tests check what the overlay plans and decides without drawing anything. Commands build a
// document in a Session, the fixture's view() lays it out and wraps it with a caret, mode and
// scale, and plan_content_controls turns that view into marks, check-box targets and a drop-down
// button. click_content_controls then reads a point against the plan and reports an action. The
// open drop-down is a variable of each test that is handed to both calls, so it carries state from
// a click into the next plan. Offsets count the control markers as well as the letters.
Pos body(std::uint64_t off) { return Pos{StoryRef::body(), {0}, off}; }

// Owns the session together with the layout and page origins a view is built from. view() replaces
// the layout and the origins, so a view is to be used before the next one is made.
struct OverlayFixture {
  std::unique_ptr<Session> s = std::make_unique<Session>();
  std::shared_ptr<const layout::DocumentLayout> layout;
  std::vector<ImVec2> origins;

  // ASSERT_TRUE can't be used in a constructor, so a failed insert is recorded here and the test
  // still runs on.
  explicit OverlayFixture(std::string_view text) {
    EXPECT_TRUE(s->execute("text.insert", JsonValue{{"text", std::string(text)}}));
  }
  // Puts the caret at an offset of the first paragraph and runs the command there. The offset is
  // in the text as it stands now, with the markers of controls added before.
  void add(std::string_view id, std::uint64_t at, const JsonValue& args = JsonValue::object()) {
    s->set_selection(Selection::collapsed_at(body(at)));
    const auto r = s->execute(id, args);
    EXPECT_TRUE(r) << r.error().display();
  }
  OverlayView view(Pos caret, bool design = false, float scale = 1) {
    layout = s->layout();
    // Each page gets the same origin, which is where the 100 and 50 in the expected coordinates
    // come from.
    origins.assign(layout->pages.size(), ImVec2{100, 50});
    OverlayView v;
    v.document = &s->document();
    v.layout = layout.get();
    v.caret = caret;
    v.design_mode = design;
    v.page_origins = origins;
    v.scale = scale;
    // A fixed six units per byte makes tab widths predictable without a font: "First" measures 30.
    v.label_width = [](std::string_view t) { return 6.0f * static_cast<float>(t.size()); };
    return v;
  }
};

TEST(ControlsOverlay, AnEmptyControlGetsACaretWideBox) {
  OverlayFixture f("ab");
  // The control goes in after "a", and its start marker takes three bytes, so offset 4 is the
  // place inside it.
  f.add("developer.picture", 1);  // no content of its own
  const OverlayView v = f.view(body(4));
  const auto controls = f.s->document().story_controls(StoryRef::body());
  ASSERT_EQ(controls.size(), 1u);
  const std::vector<Rect> boxes = control_boxes(v, controls[0]);
  ASSERT_EQ(boxes.size(), 1u);
  const auto caret = f.layout->caret_box(body(4), 0);
  ASSERT_TRUE(caret);
  // With no text to cover, the box is built around the caret: from 2 left of it to 6 right of it,
  // and 1 beyond it above and below.
  EXPECT_FLOAT_EQ(boxes[0].max.x - boxes[0].min.x, 8.0f);
  EXPECT_FLOAT_EQ(boxes[0].max.y - boxes[0].min.y, caret->height + 2);
  EXPECT_FLOAT_EQ(boxes[0].min.x, 100 + caret->x - 2);
  EXPECT_FLOAT_EQ(boxes[0].min.y, 50 + caret->y - 1);
}

TEST(ControlsOverlay, ATextControlsBoxCoversItsText) {
  OverlayFixture f("ab");
  f.add("developer.richText", 1, JsonValue{{"title", "Name"}});
  // Scale 2 shows which parts are scaled: layout coordinates are doubled, while the page origin
  // and the margins of 2 and 1 around the box stay as they are.
  const OverlayView v = f.view(body(4), false, 2);
  const auto c = f.s->document().story_controls(StoryRef::body()).at(0);
  const auto rects = f.layout->selection_rects(f.s->document(), c.inner_start(), c.end);
  ASSERT_FALSE(rects.empty());
  const std::vector<Rect> boxes = control_boxes(v, c);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FLOAT_EQ(boxes[0].min.x, 100 + rects[0].rect.x * 2 - 2);
  EXPECT_FLOAT_EQ(boxes[0].max.y, 50 + (rects[0].rect.y + rects[0].rect.height) * 2 + 1);
}

TEST(ControlsOverlay, OnlyTheCurrentControlIsMarkedOutsideDesignMode) {
  OverlayFixture f("abc");
  // The check box is added first, at the later offset, so that its markers don't shift the place
  // where the rich text control goes.
  f.add("developer.checkBox", 2, JsonValue{{"tag", "second"}});
  f.add("developer.richText", 1, JsonValue{{"title", "First"}});
  std::optional<OpenDropdown> open;
  // The caret in no control: nothing marked, but the check box is a target.
  ControlOverlay o = plan_content_controls(f.view(body(0)), open);
  EXPECT_TRUE(o.marks.empty());
  ASSERT_EQ(o.hits.size(), 1u);
  // Controls are listed in document order, so the check box is at index 1 although it was added
  // first.
  EXPECT_EQ(o.hits[0].at, f.s->document().story_controls(StoryRef::body()).at(1).inner_start());
  // In the rich text control: it alone, current, with its title tab.
  o = plan_content_controls(f.view(body(4)), open);
  ASSERT_EQ(o.marks.size(), 1u);
  EXPECT_TRUE(o.marks[0].current);
  EXPECT_EQ(o.marks[0].label, "First");
  ASSERT_TRUE(o.marks[0].tab);
  const Rect& first = o.marks[0].boxes.front();
  // The tab sits on the box's top edge and is 14 high.
  EXPECT_FLOAT_EQ(o.marks[0].tab->min.y, first.min.y - 14);
  EXPECT_FLOAT_EQ(o.marks[0].tab->max.y, first.min.y);
  // Five letters at 6 each plus 10 of padding make 40.
  EXPECT_FLOAT_EQ(o.marks[0].tab->max.x - o.marks[0].tab->min.x, 6 * 5 + 10);
  EXPECT_FALSE(o.marks[0].button);
  EXPECT_FALSE(o.dropdown_button);
}

TEST(ControlsOverlay, DesignModeMarksEveryControlOuterFirstAndShowsTags) {
  OverlayFixture f("abc");
  f.s->set_selection({body(0), body(3)});
  // The selection spans the whole paragraph, which gives a control around all of it; the plain
  // text control added next lies inside.
  ASSERT_TRUE(f.s->execute("developer.richText", JsonValue{{"tag", "outer"}}));  // block control
  f.add("developer.plainText", 4, JsonValue{{"tag", "inner"}});
  std::optional<OpenDropdown> open;
  ControlOverlay o = plan_content_controls(f.view(body(0), true), open);
  ASSERT_EQ(o.marks.size(), 2u);
  EXPECT_EQ(o.marks[0].label, "outer");
  EXPECT_EQ(o.marks[1].label, "inner");
  // Offset 0 is before the outer control's start marker, so the caret is in neither control and
  // both marks come from design mode alone.
  EXPECT_FALSE(o.marks[0].current || o.marks[1].current);
  // Without design mode a control without a title shows no tab.
  o = plan_content_controls(f.view(body(7)), open);
  // Two controls exist but one mark is planned, and its tag is not used as a label here.
  ASSERT_EQ(o.marks.size(), 1u);
  EXPECT_TRUE(o.marks[0].label.empty());
  EXPECT_FALSE(o.marks[0].tab);
}

TEST(ControlsOverlay, LongTitlesGetACappedTab) {
  OverlayFixture f("ab");
  f.add("developer.richText", 1, JsonValue{{"title", std::string(60, 'W')}});
  std::optional<OpenDropdown> open;
  const ControlOverlay o = plan_content_controls(f.view(body(4)), open);
  ASSERT_EQ(o.marks.size(), 1u);
  ASSERT_TRUE(o.marks[0].tab);
  // The label would need 60 * 6 + 10 = 370, so the limit of 320 applies.
  EXPECT_FLOAT_EQ(o.marks[0].tab->max.x - o.marks[0].tab->min.x, 320);
}

TEST(ControlsOverlay, TheDropDownButtonAndItsClicks) {
  OverlayFixture f("ab");
  f.add("developer.datePicker", 1, JsonValue{{"date", "2024-03-05"}});
  std::optional<OpenDropdown> open;
  // At half scale the text line gets low, which brings the button's minimum height of 12 into
  // play.
  ControlOverlay o = plan_content_controls(f.view(body(4), false, 0.5f), open);
  ASSERT_EQ(o.marks.size(), 1u);
  ASSERT_TRUE(o.marks[0].button);
  const Rect& last = o.marks[0].boxes.back();
  const Rect& b = *o.marks[0].button;
  // The button starts 1 right of the last box and is 14 wide, whatever the scale.
  EXPECT_FLOAT_EQ(b.min.x, last.max.x + 1);
  EXPECT_FLOAT_EQ(b.max.x, last.max.x + 15);
  EXPECT_FLOAT_EQ(b.min.y, last.min.y);
  EXPECT_FLOAT_EQ(b.max.y - b.min.y, std::max(last.max.y - last.min.y, 12.0f));
  ASSERT_TRUE(o.dropdown_button);
  const ImVec2 centre{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2};
  // The third point of the arrow is its tip; y grows downwards, so it points down.
  EXPECT_FLOAT_EQ(o.marks[0].arrow[2].y, centre.y + 2.5f);

  // The first click opens on the control's month, the second closes.
  OverlayClick c = click_content_controls(f.s->document(), o, open, centre, 0);
  EXPECT_EQ(c.kind, OverlayClick::Kind::open_dropdown);
  ASSERT_TRUE(open);
  // The click passes day 0, which would give January 1970; the date stored in the control wins
  // over it.
  EXPECT_EQ(open->year, 2024);
  EXPECT_EQ(open->month, 3u);
  // The plan and the point are the same as before, so only the state in `open` makes this click
  // close.
  c = click_content_controls(f.s->document(), o, open, centre, 0);
  EXPECT_EQ(c.kind, OverlayClick::Kind::close_dropdown);
  EXPECT_FALSE(open);

  // The caret leaving the control closes an open drop-down in the same frame.
  click_content_controls(f.s->document(), o, open, centre, 0);
  ASSERT_TRUE(open);
  o = plan_content_controls(f.view(body(4)), open);
  EXPECT_TRUE(open);
  // The paragraph's end is past the control's end marker and the "b" after it, so a caret there is
  // outside the control.
  const std::uint64_t after = f.s->document().paragraph_at(body(0))->text.size();
  o = plan_content_controls(f.view(body(after)), open);
  EXPECT_FALSE(open);
  EXPECT_FALSE(o.dropdown_button);
}

TEST(ControlsOverlay, ADateWithoutAValueOpensOnTodaysMonth) {
  OverlayFixture f("ab");
  f.add("developer.datePicker", 1);
  std::optional<OpenDropdown> open;
  const ControlOverlay o = plan_content_controls(f.view(body(4)), open);
  ASSERT_TRUE(o.dropdown_button);
  const Rect& b = o.dropdown_button->rect;
  struct Case {
    std::int64_t days;
    std::int64_t year;
    std::uint32_t month;
  };
  // Days count from 1 January 1970 and may be negative: -1 is 31 December 1969. January and
  // February 1970 have 31 + 28 = 59 days, so day 59 is already 1 March.
  for (const Case& c : {Case{0, 1970, 1}, Case{19787, 2024, 3}, Case{-1, 1969, 12}, Case{59, 1970, 3}}) {
    SCOPED_TRACE(c.days);
    // Without the reset the second case would click the button of an open drop-down and close it.
    open.reset();
    click_content_controls(f.s->document(), o, open, ImVec2{b.min.x + 1, b.min.y + 1}, c.days);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->year, c.year);
    EXPECT_EQ(open->month, c.month);
  }
}

TEST(ControlsOverlay, ClickingACheckBoxTogglesIt) {
  OverlayFixture f("ab");
  f.add("developer.checkBox", 1);
  std::optional<OpenDropdown> open;
  const ControlOverlay o = plan_content_controls(f.view(body(0)), open);
  ASSERT_EQ(o.hits.size(), 1u);
  const Rect& r = o.hits[0].rect;
  // Thirty units beyond the corner is clear of the target, and such a click yields no action.
  const OverlayClick miss = click_content_controls(f.s->document(), o, open, ImVec2{r.max.x + 30, r.max.y + 30}, 0);
  EXPECT_EQ(miss.kind, OverlayClick::Kind::none);
  const OverlayClick hit =
      click_content_controls(f.s->document(), o, open, ImVec2{(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, 0);
  ASSERT_EQ(hit.kind, OverlayClick::Kind::toggle_check_box);
  // The click supplies the command's arguments; the document changes when the command is run with
  // them.
  const auto toggled = f.s->execute("developer.toggleCheckBox", hit.args);
  ASSERT_TRUE(toggled);
  EXPECT_EQ(*toggled, (JsonValue{{"checked", true}}));
  EXPECT_EQ(f.s->document().control_text(f.s->document().story_controls(StoryRef::body()).at(0)), "\u2612");
}

TEST(ControlsOverlay, AtMostFourHundredCheckBoxTargets) {
  OverlayFixture f("");
  // One control more than the limit, so that the plan has something to leave out.
  for (int i = 0; i < 401; ++i) {
    // The end is read again each time because every check box lengthens the text. Adding at the
    // end keeps the controls side by side, not nested.
    const std::uint64_t end = f.s->document().paragraph_at(body(0))->text.size();
    f.add("developer.checkBox", end);
  }
  std::optional<OpenDropdown> open;
  const ControlOverlay o = plan_content_controls(f.view(body(0)), open);
  EXPECT_EQ(o.hits.size(), kOverlayMaxControls);
  const ControlOverlay d = plan_content_controls(f.view(body(0), true), open);
  // The limit holds for the marks of design mode as well as for the check-box targets.
  EXPECT_EQ(d.marks.size(), kOverlayMaxControls);
}

TEST(ControlsOverlay, FadedOutline) {
  // All four channels shrink by the same factor, alpha included: 255 becomes 140 (0x8C).
  EXPECT_EQ(faded_outline(0xFFFFFFFFu), 0x8C8C8C8Cu);
  EXPECT_EQ(faded_outline(0), 0u);
  // The same factor on a mixed colour: 59 becomes 32, 91 becomes 50, 219 becomes 120 and the alpha
  // 255 becomes 140.
  EXPECT_EQ(faded_outline(IM_COL32(0x3B, 0x5B, 0xDB, 0xFF)), IM_COL32(32, 50, 120, 140));
}

}  // namespace
}  // namespace tavix::word::ui
