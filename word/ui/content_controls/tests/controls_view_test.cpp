// The content-control overlay on the canvas, through whole frames: the
// outlines and the drop-down button drawn, the list and the calendar
// opened with the pointer, chosen with the pointer and the keys.
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/content_controls/controls_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"

namespace tavix::word::ui {
namespace {

// The tests run whole canvas frames against a real session and a painter that records its calls,
// so input, commands and drawing are checked together. A command adds one control at the caret, a
// frame places its button, and clicks and keys are then fed in as further frames. Those frames
// leave the rectangles of the button, popup, entries and days in editor->controls, where the tests
// look up the point to click next. A helper that needs such a rectangle therefore has to run after
// a frame that has placed it. The calendar takes today's date from the fixture's clock, which is
// set in milliseconds.
constexpr double kDayMs = 86'400'000.0;

// Holds the editor's frames and the recorded drawing. The canvas is 1000 wide, and a test may
// change `height` between frames to take room away from a popup.
struct ControlsFrame : test::EditorFixture {
  test::CanvasFrames frames;
  test::RecordingPainter painter;
  float height = 700;  // of the canvas

  // The caret starts at the beginning of the document, so a control added by a test goes in front
  // of the text and the end of the document is outside it.
  void SetUp() override {
    make("Prima riga del documento.");
    ASSERT_TRUE(session().execute("caret.docStart", JsonValue::object()));
    frames.cache = std::make_unique<PageTextureCache>(&frames.textures);
  }
  Session& session() { return *editor->session; }
  void run(std::string_view id, const JsonValue& args) {
    const auto r = session().execute(id, args);
    ASSERT_TRUE(r) << r.error().display();
  }
  void frame(CanvasFrame f = {}) {
    // Cleared for each frame, so the checks on drawn text and shapes see the last frame only.
    painter.calls.clear();
    show_canvas(*editor, painter, *frames.cache, frames.next_frame(f, {0, 0, 1000, height}));
  }
  // One click is played as a series of frames, each drawn through frame(); afterwards the painter
  // holds the last of them.
  void click(ImVec2 at) {
    frames.click_at({at.x, at.y}, [&](CanvasFrame f) { frame(f); });
  }
  void key(Key k) {
    CanvasFrame f;
    f.keys = {KeyPress{k, true, false, {}}};
    frame(f);
  }
  // The tests work with a single control. A different count is reported, and at(0) throws if there
  // is none.
  ControlRange control() {
    const auto all = session().document().story_controls(StoryRef::body());
    EXPECT_EQ(all.size(), 1u);
    return all.at(0);
  }
  std::string control_text() { return session().document().control_text(control()); }
  // The caret must be in the control, because the button is planned for the current control. The
  // first frame places the button and the click then uses its rectangle. A failed ASSERT leaves
  // this helper only, not the test that called it.
  void open_dropdown() {
    frame();
    ASSERT_TRUE(editor->controls.dropdown_button);
    click(test_centre(editor->controls.dropdown_button->rect));
    ASSERT_TRUE(editor->controls.open_dropdown);
    ASSERT_TRUE(editor->controls.popup);
  }
  static ImVec2 test_centre(const Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }
  void add_list(std::string_view id = "developer.dropDown") {
    run(id, JsonValue{{"title", "Colore"}, {"items", {"Rosso", "Verde", "Blu"}}});
  }
  // The entry row of an item in the open list.
  std::optional<Rect> entry(std::size_t index) const {
    for (const auto& [r, i] : editor->controls.entries)
      if (i == index) return r;
    return std::nullopt;
  }
  // Days are looked up by their number in the month, from 1.
  std::optional<Rect> day(std::uint32_t d) const {
    for (const auto& [r, n] : editor->controls.days)
      if (n == d) return r;
    return std::nullopt;
  }
  // The text must match one drawn call in full; a part of a longer string doesn't count.
  bool shows(std::string_view text) const {
    for (const auto& c : painter.calls)
      if (c.kind == "text" && c.text == text) return true;
    return false;
  }
};

TEST_F(ControlsFrame, TheCurrentControlIsOutlinedWithItsTabAndButton) {
  add_list();
  frame();
  const OverlayPalette pal = OverlayPalette::light();
  std::size_t outlines = 0;
  for (const auto& c : painter.calls) outlines += c.kind == "stroke" && c.colour == pal.accent;
  EXPECT_EQ(outlines, 2u);  // the box and the button's border
  EXPECT_TRUE(shows("Colore"));
  EXPECT_EQ(painter.count("polygon"), 1u);  // the arrow
  EXPECT_GE(painter.count_colour(pal.accent), 2u);  // the tab, in two halves
  EXPECT_EQ(painter.clips, 0);

  // Design mode marks a control the caret is not in, faded and without a button.
  ASSERT_TRUE(session().execute("caret.docEnd", JsonValue::object()));
  frame();
  // The caret is now past the control, so the arrow and the title tab are both gone.
  EXPECT_EQ(painter.count("polygon"), 0u);
  EXPECT_FALSE(shows("Colore"));
  run("developer.designMode", JsonValue{{"value", true}});
  frame();
  std::size_t faded = 0;
  for (const auto& c : painter.calls) faded += c.kind == "stroke" && c.colour == faded_outline(pal.accent);
  // One stroke and not two: the box is outlined, and there is no button whose border would add
  // another.
  EXPECT_EQ(faded, 1u);
  EXPECT_TRUE(shows("Colore"));
  EXPECT_FALSE(editor->controls.dropdown_button);
}

TEST_F(ControlsFrame, ChoosingTheSecondEntryWithThePointerIsOneUndoStep) {
  for (const char* kind : {"developer.dropDown", "developer.comboBox"}) {
    SCOPED_TRACE(kind);
    // Each kind starts from a fresh document; with the first kind's control still there, control()
    // would find two.
    SetUp();
    add_list(kind);
    const std::string before = control_text();
    const auto depth = session().undo_depth();
    open_dropdown();
    EXPECT_TRUE(shows("Rosso") && shows("Verde") && shows("Blu"));
    // Index 1 is the second item, "Verde".
    const auto second = entry(1);
    ASSERT_TRUE(second);
    click(test_centre(*second));
    EXPECT_EQ(control_text(), "Verde");
    EXPECT_FALSE(editor->controls.open_dropdown);
    EXPECT_EQ(session().undo_depth(), depth + 1);
    // A single undo must bring the earlier text back, which shows that the choice was not split
    // into several steps.
    ASSERT_TRUE(editor->run_command("edit.undo"));
    EXPECT_EQ(control_text(), before);
  }
}

TEST_F(ControlsFrame, TheButtonClosesWhatItOpened) {
  add_list();
  open_dropdown();
  click(test_centre(editor->controls.dropdown_button->rect));
  EXPECT_FALSE(editor->controls.open_dropdown);
  // The popup is checked after another frame, which has run with the list closed.
  frame();
  EXPECT_FALSE(editor->controls.popup);
  EXPECT_FALSE(shows("Verde"));
}

TEST_F(ControlsFrame, KeysMoveThroughTheListAndChoose) {
  add_list();
  const Selection caret = session().selection();
  open_dropdown();
  // From the first entry the highlight goes 0, 1, 2 and back to 1, which is "Verde".
  key(Key::Down);
  key(Key::Down);
  key(Key::Up);
  EXPECT_TRUE(session().selection() == caret);  // the caret stayed in the control
  EXPECT_EQ(editor->controls.highlighted, 1u);
  key(Key::Enter);
  EXPECT_EQ(control_text(), "Verde");
  EXPECT_FALSE(editor->controls.open_dropdown);
  // Reopened, the list starts on the entry shown.
  ASSERT_TRUE(editor->run_command("caret.set", JsonValue{{"pos", pos_to_json(control().inner_start())}}));
  open_dropdown();
  EXPECT_EQ(editor->controls.highlighted, 1u);
}

TEST_F(ControlsFrame, EscapeAndAPressElsewhereCloseTheListWithoutChange) {
  add_list();
  const std::string before = control_text();
  const auto depth = session().undo_depth();
  open_dropdown();
  key(Key::Down);
  key(Key::Escape);
  EXPECT_FALSE(editor->controls.open_dropdown);
  EXPECT_EQ(control_text(), before);
  // Moving the highlight is not a change to the document, so it leaves no undo step behind.
  EXPECT_EQ(session().undo_depth(), depth);

  ASSERT_TRUE(editor->run_command("caret.set", JsonValue{{"pos", pos_to_json(control().inner_start())}}));
  open_dropdown();
  const Rect popup = *editor->controls.popup;
  click({popup.max.x + 200, popup.max.y + 100});
  EXPECT_FALSE(editor->controls.open_dropdown);
  EXPECT_EQ(control_text(), before);
}

TEST_F(ControlsFrame, ALockedControlsListChangesNothing) {
  add_list();
  run("developer.properties", JsonValue{{"lockEdit", true}});
  const std::string before = control_text();
  // The lock doesn't keep the list from opening; the choice is what is refused, with a message in
  // the status.
  open_dropdown();
  click(test_centre(*entry(2)));
  EXPECT_EQ(control_text(), before);
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "The contents of this content control can't be edited.");
}

TEST_F(ControlsFrame, TheCalendarSetsADay) {
  // Day 19737 plus one hour, so the clock is inside the day and not on its boundary.
  now = 19737 * kDayMs + 3600000;  // 15 January 2024
  run("developer.datePicker", JsonValue{{"title", "Data"}});
  open_dropdown();
  EXPECT_TRUE(shows("January 2024"));
  ASSERT_TRUE(editor->controls.next_month);
  // The point is taken once and clicked twice, so the button must stay in place when the month
  // changes: January, February, March.
  const ImVec2 next = test_centre(*editor->controls.next_month);
  click(next);
  click(next);
  EXPECT_TRUE(shows("March 2024"));
  EXPECT_EQ(editor->controls.days.size(), 31u);
  // 1 March 2024 was a Friday: the sixth column.
  ASSERT_TRUE(day(1) && day(5));
  // Weeks start on Sunday and cells are 24 wide. Friday the 1st is in column 5 and Sunday the 3rd
  // in column 0, so they are 5 * 24 = 120 apart.
  EXPECT_FLOAT_EQ(day(1)->min.x - day(3)->min.x, 5 * 24);  // 3 March starts the next row
  const auto depth = session().undo_depth();
  click(test_centre(*day(5)));
  // The date is written month first: 5 March is 3/5.
  EXPECT_EQ(control_text(), "3/5/2024");
  EXPECT_EQ(session().undo_depth(), depth + 1);
  EXPECT_FALSE(editor->controls.open_dropdown);

  // Reopened on the stored month; back a month and then Today.
  ASSERT_TRUE(editor->run_command("caret.set", JsonValue{{"pos", pos_to_json(control().inner_start())}}));
  open_dropdown();
  EXPECT_TRUE(shows("March 2024"));
  click(test_centre(*editor->controls.previous_month));
  EXPECT_TRUE(shows("February 2024"));
  // 2024 is a leap year, so February has 29 days to click.
  EXPECT_EQ(editor->controls.days.size(), 29u);
  click(test_centre(*editor->controls.today));
  // Today comes from the clock, not from the month on view, so it gives 15 January while February
  // is shown.
  EXPECT_EQ(control_text(), "1/15/2024");

  // Escape closes the calendar and leaves the date.
  ASSERT_TRUE(editor->run_command("caret.set", JsonValue{{"pos", pos_to_json(control().inner_start())}}));
  open_dropdown();
  key(Key::Escape);
  EXPECT_FALSE(editor->controls.open_dropdown);
  EXPECT_EQ(control_text(), "1/15/2024");
}

TEST_F(ControlsFrame, AListWithNoRoomBelowOpensAboveTheControl) {
  add_list();
  frame();
  ASSERT_TRUE(editor->controls.dropdown_button);
  const Rect button = editor->controls.dropdown_button->rect;
  // Only 30 units are left under the button, too few for the gap of 2 and the list.
  height = button.max.y + 30;
  open_dropdown();
  const Rect popup = *editor->controls.popup;
  ASSERT_GT(button.max.y + 2 + (popup.max.y - popup.min.y), height);  // it would not fit below
  EXPECT_LE(popup.max.y, button.min.y);
  EXPECT_GE(popup.min.y, 0);
  // With room below it opens below.
  height = 700;
  // The list is still open, and one frame with the new height is enough to move it: its place is
  // worked out again while it is shown.
  frame();
  EXPECT_GE(editor->controls.popup->min.y, button.max.y);
}

TEST(ControlsCalendar, MonthsAndWeekdays) {
  struct Case {
    std::int64_t year;
    std::uint32_t month, length, weekday;
  };
  // Weekdays count from Sunday as 0, so Friday 1 March 2024 is 5. 1900 is not a leap year although
  // 4 divides it, while 2000 is one because 400 does. Month 13 has length 0.
  for (const Case& c : {Case{2024, 3, 31, 5}, Case{2024, 2, 29, 4}, Case{2023, 2, 28, 3}, Case{1900, 2, 28, 4},
                        Case{2000, 2, 29, 2}, Case{1970, 1, 31, 4}, Case{1969, 12, 31, 1}, Case{2024, 13, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    EXPECT_EQ(month_length(c.year, c.month), c.length);
    // A month of length 0 doesn't exist, so its first weekday is not asked for.
    if (c.length) EXPECT_EQ(first_weekday(c.year, c.month), c.weekday);
  }
}

}  // namespace
}  // namespace tavix::word::ui
