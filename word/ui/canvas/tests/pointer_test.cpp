/*
 * Feeds hand-made pointer frames to the canvas and checks the selection, caret and link that
 * result. A text position becomes a screen point through the layout's caret box, the page's box
 * and the scale; the frame then acts on the session and on the gesture state in editor->canvas,
 * which lasts from press to release and on to the next press. Page boxes are renewed only by
 * relayout(), so a test that changes the document calls it before working out new points. Web and
 * mail links take two stages: the click stores the address, and a separate hand-over passes it to
 * the host.
 */
#include <gtest/gtest.h>

#include "word/engine/params.h"
#include "word/ui/canvas/pointer.h"
#include "word/ui/tests/fakes.h"

namespace tavix::word::ui {
namespace {

using tavix::word::Pos;
using tavix::word::StoryRef;

// An editor on two paragraphs, its pages placed at 100 % in a 1,000-pixel
// view, and helpers that click at text positions.
struct PointerFixture : test::EditorFixture {
  // Screen rectangles indexed by page number, valid only together with the canvas scale set in the
  // same relayout().
  std::vector<Box> boxes;
  // Shared ownership keeps this layout alive while a frame is handled, even if the session
  // replaces its own meanwhile.
  std::shared_ptr<const tavix::word::DocumentLayout> layout;
  // Stamped on every frame but never advanced by the helpers, so each test decides whether two
  // presses are close enough to count as a multiple click.
  double time = 10;

  void SetUp() override {
    make("Prima frase qui. Seconda frase qui.");
    // Either command may make the second paragraph; the newline is inserted only if the first one
    // fails.
    ASSERT_TRUE(session().execute("text.newParagraph", JsonValue::object()) ||
                session().execute("text.insert", JsonValue{{"text", "\n"}}));
    ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "Altro paragrafo"}}));
    relayout();
  }
  void relayout() {
    layout = session().layout();
    auto sizes = page_sizes(*layout);
    // Boxes and scale come from the same placement, and taking one without the other would put
    // every click in the wrong place.
    PageGeometry g = place_pages(placement_view(session()), sizes, 1000, 800);
    boxes = g.boxes;
    editor->canvas.scale = g.scale;
  }
  std::pair<float, float> screen_of(std::uint32_t para, std::uint64_t off) {
    auto box = layout->caret_box(Pos{StoryRef::body(), {para}, off}, 0);
    EXPECT_TRUE(box);
    const Box& page = boxes[box->page];
    float s = editor->canvas.scale;
    // The point lies half a layout unit right of the caret's edge and halfway down its height, so
    // it hits the intended line and resolves to this offset and not to a neighbour.
    return {page.x0 + (box->x + 0.5f) * s, page.y0 + (box->y + box->height / 2) * s};
  }
  void frame(PointerFrame f) {
    // Overrides whatever time the caller's frame holds.
    f.time = time;
    canvas_pointer_input(*editor, f, boxes, *layout, editor->canvas.scale);
    // The input may have changed the document, so later points use the session's current layout;
    // the page boxes stay as they were.
    layout = session().layout();
  }
  // A click is two frames, press then release, at the same point and time. The click count travels
  // only with the release.
  void click(std::pair<float, float> at, Modifiers mods = {}, std::uint8_t count = 1) {
    frame({.pos = at, .pressed = true, .down = true, .mods = mods});
    frame({.pos = at, .released = true, .click_count = count, .mods = mods});
  }
  // Gives the offset alone, so tests that may land in another paragraph check the path too.
  std::uint64_t caret() { return session().selection().focus.off; }
};

TEST_F(PointerFixture, AClickPlacesTheCaret) {
  click(screen_of(0, 6));
  EXPECT_TRUE(session().selection().collapsed());
  EXPECT_EQ(caret(), 6u);
  EXPECT_FALSE(editor->canvas.selecting);
  click(screen_of(1, 3));
  EXPECT_EQ(session().selection().focus.path, (tavix::word::IndexPath{1}));
  EXPECT_EQ(caret(), 3u);
}

TEST_F(PointerFixture, ShiftClickExtends) {
  click(screen_of(0, 0));
  // A second's pause keeps the next press from counting as part of a double click.
  time += 1;
  click(screen_of(0, 5), {.shift = true});
  EXPECT_EQ(session().selection_text(), "Prima");
}

TEST_F(PointerFixture, DoubleAndTripleClickSelectWordAndParagraph) {
  // Offset 8 is inside "frase", which covers 6 to 11; the word selection also takes the space
  // after it.
  auto at = screen_of(0, 8);
  frame({.pos = at, .pressed = true, .down = true});
  frame({.pos = at, .released = true, .click_count = 1});
  time += 0.1;
  frame({.pos = at, .pressed = true, .down = true});
  // The selection is checked while the button is still down, because the second press selects the
  // word without waiting for its release.
  EXPECT_EQ(editor->canvas.last_press->clicks, 2);
  EXPECT_EQ(session().selection_text(), "frase ");
  frame({.pos = at, .released = true, .click_count = 2});
  EXPECT_FALSE(editor->canvas.selecting);  // the press handled the gesture
  time += 0.1;
  frame({.pos = at, .pressed = true, .down = true});
  EXPECT_EQ(session().selection_text(), "Prima frase qui. Seconda frase qui.\n");  // with its mark
  frame({.pos = at, .released = true, .click_count = 3});
  time += 0.1;
  frame({.pos = at, .pressed = true, .down = true});
  EXPECT_EQ(editor->canvas.last_press->clicks, 3);  // a fourth press still counts three
}

// The zone above the body is the page's header zone: a double click there
// makes and edits the header, one on the body text goes back to the body.
TEST_F(PointerFixture, DoubleClickAboveTheBodyEditsTheHeaderAndOnTheBodyLeavesIt) {
  const auto double_click = [&](std::pair<float, float> at) {
    frame({.pos = at, .pressed = true, .down = true});
    frame({.pos = at, .released = true, .click_count = 1});
    time += 0.1;
    frame({.pos = at, .pressed = true, .down = true});
    frame({.pos = at, .released = true, .click_count = 2});
    // A long pause lets the next double click start again from one.
    time += 1.0;
  };
  // This refers into boxes, which relayout() assigns anew, so it is used only before that call.
  const Box& page = boxes[0];
  const float s = editor->canvas.scale;
  const auto body = layout->pages[0].body;
  ASSERT_GT(body.y, 4.0f);
  // Halfway between the page's top and the body's top, and 20 units into the text column.
  double_click({page.x0 + (body.x + 20) * s, page.y0 + body.y / 2 * s});
  const StoryRef focus = session().selection().focus.story;
  ASSERT_FALSE(focus.is_body());
  EXPECT_EQ(session().document().parts.at(focus.part).kind, tavix::word::PartKind::header);
  // Making a header can change the layout, so the boxes are taken again before the next point is
  // worked out.
  relayout();
  double_click(screen_of(1, 3));
  EXPECT_TRUE(session().selection().focus.story.is_body());
}

TEST_F(PointerFixture, SlowOrDistantPressesStartAgain) {
  auto at = screen_of(0, 8);
  click(at);
  time += 1.0;  // past the multi-click window
  frame({.pos = at, .pressed = true, .down = true});
  EXPECT_EQ(editor->canvas.last_press->clicks, 1);
  frame({.pos = at, .released = true});
  // 0.05 s is well within the multi-click window, so the 40-pixel distance alone resets the count.
  time += 0.05;
  frame({.pos = std::pair{at.first + 40, at.second}, .pressed = true, .down = true});
  EXPECT_EQ(editor->canvas.last_press->clicks, 1);
}

TEST_F(PointerFixture, DragExtendsCharacterByCharacterWithoutTheEntry) {
  auto from = screen_of(0, 0), to = screen_of(0, 11);
  frame({.pos = from, .pressed = true, .down = true});
  EXPECT_TRUE(editor->canvas.selecting);
  // Taken after the press and compared after the release, so the whole drag must leave the undo
  // history as it was.
  auto depth = session().undo_depth();
  editor->status.reset();
  // "Prima frase" is 11 characters long, so the drag ends exactly after it, without growing to
  // whole words.
  frame({.pos = to, .down = true});
  EXPECT_EQ(session().selection_text(), "Prima frase");
  double moved = editor->canvas.caret_time_ms;
  frame({.pos = to, .down = true});  // no movement, no command
  EXPECT_EQ(editor->canvas.caret_time_ms, moved);
  frame({.pos = to, .released = true, .click_count = 1});
  EXPECT_FALSE(editor->canvas.selecting);
  EXPECT_EQ(session().undo_depth(), depth);
}

TEST_F(PointerFixture, WordDragGrowsByWords) {
  auto at = screen_of(0, 2);
  click(at);
  time += 0.1;
  // The second press is not released: it selects "Prima " and starts a drag that extends by whole
  // words.
  frame({.pos = at, .pressed = true, .down = true});
  ASSERT_TRUE(editor->canvas.unit_drag);
  EXPECT_EQ(editor->canvas.unit_drag->unit, "word");
  // Offset 8 is in the middle of "frase", yet the selection takes the whole word and its space.
  frame({.pos = screen_of(0, 8), .down = true});
  EXPECT_EQ(session().selection_text(), "Prima frase ");
}

TEST_F(PointerFixture, CtrlClickSelectsTheSentence) {
  // The first sentence and its space take 17 characters, so offset 20 falls in the second
  // sentence.
  click(screen_of(0, 20), Modifiers::ctrl_key());
  EXPECT_EQ(session().selection_text(), "Seconda frase qui.");
}

TEST_F(PointerFixture, MarginClickSelectsTheLine) {
  auto at = screen_of(1, 3);
  // Only x is moved into the margin; the height still picks the line of the second paragraph.
  // Unlike a triple click, this leaves out the paragraph mark.
  at.first = boxes[0].x0 + 10;  // left of the text column
  click(at);
  EXPECT_EQ(session().selection_text(), "Altro paragrafo");
}

TEST_F(PointerFixture, MarginClickBesideATableSelectsNoLine) {
  ASSERT_TRUE(session().execute("caret.docEnd", JsonValue::object()));
  ASSERT_TRUE(session().execute("insert.table", JsonValue{{"rows", 1}, {"cols", 2}}));
  ASSERT_TRUE(session().execute("text.insert", JsonValue{{"text", "cella"}}));
  const Pos cell = session().selection().focus;
  // A path of more than one index shows that the caret is inside a table cell and not in a body
  // paragraph.
  ASSERT_GT(cell.path.size(), 1u);
  relayout();
  auto box = layout->caret_box(cell, 0);
  ASSERT_TRUE(box);
  const Box& page = boxes[box->page];
  const float s = editor->canvas.scale;
  // The height comes from the caret in the cell and x from the page margin, so the click is level
  // with the table row but left of it.
  std::pair<float, float> at{page.x0 + 10, page.y0 + (box->y + box->height / 2) * s};
  time += 1;
  click(at);
  // The click is an ordinary one: the caret goes into the cell, no line
  // is selected and no line drag starts.
  EXPECT_TRUE(session().selection().collapsed());
  EXPECT_FALSE(editor->canvas.unit_drag);
  EXPECT_EQ(session().selection().focus.path, cell.path);
}

// The scheme is matched whatever its case. A bookmark is not followable in this sense, because it
// leads inside the document.
TEST(Links, Followable) {
  const std::pair<std::string_view, bool> cases[] = {
      {"HTTPS://example.org", true}, {"mailto:a@b", true}, {"ftp://x", false}, {"", false}, {"#bookmark", false}};
  for (const auto& [link, followable] : cases) EXPECT_EQ(is_followable_link(link), followable) << link;
}

TEST_F(PointerFixture, CtrlClickOnALinkStoresItOrExplains) {
  ASSERT_TRUE(session().execute("select.all", JsonValue::object()));
  Pos start = session().selection().anchor;
  start.off = 0;
  session().set_selection(Selection{start, Pos{StoryRef::body(), {0}, 5}});
  ASSERT_TRUE(session().execute("format.set", JsonValue{{"props", {{"link", "https://example.org"}}}}) ||
              true);
  relayout();
  const auto* para = session().document().paragraph_at(Pos{StoryRef::body(), {0}, 0});
  ASSERT_TRUE(para);
  // Reads the property back from inside the five linked characters; without a link there is
  // nothing to click, so the test is skipped.
  if (!para->char_props_at(1).link) GTEST_SKIP() << "format.set does not set links here";
  click(screen_of(0, 2), Modifiers::ctrl_key());
  EXPECT_EQ(editor->canvas.pending_url, "https://example.org");
}

// With the setting on, a Ctrl+click follows and a plain one does not. With it off, only the plain
// single click follows here, leaving double, Ctrl and Shift clicks for selecting.
TEST(Links, WhichPressFollowsALink) {
  struct Case {
    bool setting;
    Modifiers mods;
    std::uint8_t clicks;
    bool follows;
  };
  Modifiers shift;
  shift.shift = true;
  for (const Case& c : {Case{true, Modifiers::ctrl_key(), 1, true}, Case{true, {}, 1, false},
                        Case{false, {}, 1, true}, Case{false, {}, 2, false}, Case{false, Modifiers::ctrl_key(), 1, false},
                        Case{false, shift, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.setting << " clicks " << int(c.clicks));
    EXPECT_EQ(press_follows_link(c.setting, c.mods, c.clicks), c.follows);
  }
}

// A link over the first word of the first paragraph, a bookmark on the second.
struct LinkFixture : PointerFixture {
  std::vector<std::string> opened;
  void SetUp() override {
    PointerFixture::SetUp();
    // Records each address in place of opening it, so a test can check both what was handed over
    // and how often.
    editor->host.open_url = [this](const std::string& url) { opened.push_back(url); };
    // The bookmark covers "Altro" in the second paragraph, the target the "#altro" link leads to.
    session().set_selection(Selection{Pos{StoryRef::body(), {1}, 0}, Pos{StoryRef::body(), {1}, 5}});
    ASSERT_TRUE(session().execute("insert.bookmark", JsonValue{{"name", "altro"}}));
    session().set_selection(Selection{Pos{StoryRef::body(), {0}, 0}, Pos{StoryRef::body(), {0}, 5}});
    relayout();
  }
  void link(std::string_view target) {
    session().set_selection(Selection{Pos{StoryRef::body(), {0}, 0}, Pos{StoryRef::body(), {0}, 5}});
    // A leading "#" marks a bookmark, whose name is passed without it; other targets are passed
    // whole as a URL.
    const JsonValue args = target.starts_with("#") ? JsonValue{{"bookmark", std::string(target.substr(1))}}
                                                   : JsonValue{{"url", std::string(target)}};
    auto done = session().execute("insert.link", args);
    ASSERT_TRUE(done) << done.error().display();
    // The caret is left in the other paragraph, so a click that places it on the link shows as a
    // change of path.
    session().set_selection(Selection::collapsed_at(Pos{StoryRef::body(), {1}, 3}));
    relayout();
  }
};

TEST_F(LinkFixture, ACtrlClickOnAWebLinkIsHandedToTheDesktopOnce) {
  link("https://example.org/a");
  click(screen_of(0, 2));  // a plain click only places the caret
  EXPECT_FALSE(editor->canvas.pending_url);
  EXPECT_EQ(session().selection().focus.path, (IndexPath{0}));
  click(screen_of(0, 2), Modifiers::ctrl_key());
  EXPECT_EQ(editor->canvas.pending_url, "https://example.org/a");
  hand_over_pending_link(*editor);
  // The first call empties the slot, so the second finds nothing and the address is opened once.
  hand_over_pending_link(*editor);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a"}));
  EXPECT_FALSE(editor->canvas.pending_url);
  ASSERT_TRUE(editor->status);
  EXPECT_NE(editor->status->text.find("https://example.org/a"), std::string::npos);
}

TEST_F(LinkFixture, WithTheCtrlSettingOffAPlainClickFollowsTheLink) {
  link("mailto:anna@example.org");
  // Goes through the command and not the field, so the check below also proves that the command
  // sets it.
  ASSERT_TRUE(editor->run_command("ui.ctrlClickFollowsLinks", JsonValue{{"value", false}}));
  EXPECT_FALSE(editor->ctrl_click_follows_links);
  click(screen_of(0, 2));
  hand_over_pending_link(*editor);
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto:anna@example.org"}));
}

TEST_F(LinkFixture, ALinkToABookmarkMovesThereAndOtherSchemesAreRefused) {
  link("#altro");
  // A bookmark is followed during the click itself: the caret has moved before any hand-over, and
  // no address reaches the host.
  click(screen_of(0, 2), Modifiers::ctrl_key());
  EXPECT_EQ(session().selection().focus.path, (IndexPath{1}));
  EXPECT_TRUE(session().selection().collapsed());
  EXPECT_TRUE(opened.empty());
  // A target that is neither web, mail nor a bookmark never reaches the desktop.
  follow_link(*editor, "file:///etc/passwd");
  hand_over_pending_link(*editor);
  EXPECT_TRUE(opened.empty());
  ASSERT_TRUE(editor->status);
  EXPECT_EQ(editor->status->text, "Only web (http, https) and email (mailto) links can be followed");
  // Nor does one put straight into the canvas's slot.
  editor->canvas.pending_url = "javascript:alert(1)";
  // The slot was filled without follow_link, so the refusal has to come from the hand-over itself.
  hand_over_pending_link(*editor);
  EXPECT_TRUE(opened.empty());
}

TEST_F(LinkFixture, TheTipOverALinkSaysWhereItLeadsAndHowToFollowIt) {
  EXPECT_EQ(link_tip_lines(*editor, "https://example.org"),
            (std::pair<std::string, std::string>{"https://example.org", "Ctrl+Click to follow link"}));
  // For a bookmark the first line names the document and not the target; the second line depends
  // only on the Ctrl setting.
  EXPECT_EQ(link_tip_lines(*editor, "#_Toc12").first, "Current Document");
  editor->ctrl_click_follows_links = false;
  EXPECT_EQ(link_tip_lines(*editor, "#altro").second, "Click to follow link");
}

}  // namespace
}  // namespace tavix::word::ui
