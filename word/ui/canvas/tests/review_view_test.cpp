// The balloons in the headless frame harness: stacking and leader lines,
// the open balloon's boxes driven by synthetic pointer and keys, the
// pending comment texts, right-to-left balloon text and the descriptions
// of formatting changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "word/engine/params.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/review_view.h"
#include "word/ui/tests/fakes.h"
#include "word/ui/tests/harness.h"
#include "word/engine/tests/session_door.h"
#include "common/text/tests/expect_results.h"
#include "word/ui/canvas/review_balloons.h"

namespace tavix::word::ui {
namespace {

using Kind = CommentBalloons::Target::Kind;

// Puts comments on two words of a single line and drives whole canvas frames over it. Clicks and
// lookups work on the targets the canvas leaves behind, so a test runs frames() before its first
// lookup and another frame after a click that brings up new buttons. Pointer and keys go in
// through the same frame(), and what was drawn is read from the painter passed to it.
struct BalloonFrameFixture : test::EditorFixture, test::CanvasFrames {
  std::uint32_t first = 0, second = 0;

  // Selects the first occurrence of the word in the first paragraph. A word that is not there ends
  // this helper, not the calling test.
  void select_word(std::string_view word) {
    const Paragraph* p = session().document().paragraph_at(Pos::body_start_of_block(0, 0));
    const std::uint64_t at = p->text.find(word);
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(session().execute("select.range", JsonValue{{"anchor", pos_to_json(Pos::body_start_of_block(0, at))},
                                                            {"focus", pos_to_json(Pos::body_start_of_block(0, at + word.size()))}}));
  }
  // The new comment becomes the last in the document. If the command fails, the failure is
  // recorded and 0 returned, so the missing result is not read.
  std::uint32_t comment_on(std::string_view word, std::string_view text) {
    select_word(word);
    auto id = session().execute("review.newComment", JsonValue{{"text", std::string(text)}});
    EXPECT_TRUE(id);
    return id ? (*id)["id"].get<std::uint32_t>() : 0;
  }
  void SetUp() override {
    make("alpha beta gamma delta");
    session().set_user_name("Ann");
    first = comment_on("alpha", "first note");
    second = comment_on("gamma", "second note");
    session().set_view_switch(&ViewState::comments_pane, false);  // a new comment opens the pane
    // The caret leaves "gamma", so that a later click on the second comment has a caret move to
    // show.
    session().set_selection(Selection::collapsed_at(Pos::body_start_of_block(0, 0)));
    cache = std::make_unique<PageTextureCache>(&textures);
  }
  CanvasFrameResult frame(test::RecordingPainter& painter, CanvasFrame f = {}) {
    // The area is 1400 by 800 in each frame; the check of the balloons' right edge counts on that
    // width.
    return show_canvas(*editor, painter, *cache, next_frame(f, {0, 0, 1400, 800}));
  }
  // Frames without input. What they draw is thrown away with their painters, so a test that looks
  // at drawn calls runs one more frame with a painter of its own.
  void frames(int n = 2) {
    for (int i = 0; i < n; ++i) {
      test::RecordingPainter p;
      frame(p);
    }
  }
  // All events go into a single frame. Call it twice where the first input must have been handled
  // before the second arrives, as with typed text and the key that posts it.
  void keys(std::vector<KeyEvent> events) {
    test::RecordingPainter p;
    CanvasFrame f;
    f.keys = std::move(events);
    frame(p, f);
  }
  // Gives the first match, or null when the balloons currently offer no such target.
  const CommentBalloons::Target* target(Kind kind, std::uint32_t comment) const {
    for (const auto& t : editor->balloons.targets)
      if (t.kind == kind && t.comment == comment) return &t;
    return nullptr;
  }
  void click(float x, float y) {
    test::RecordingPainter p;
    // click_at builds the frames that make up a click and passes each one to the callback, which
    // draws it.
    click_at({x, y}, [&](CanvasFrame f) { frame(p, f); });
  }
  // The middle is worked out from the target's rectangle before the click's own frames run.
  void click(Kind kind, std::uint32_t comment) {
    const auto* t = target(kind, comment);
    ASSERT_NE(t, nullptr);
    click((t->rect.x0 + t->rect.x1) / 2, (t->rect.y0 + t->rect.y1) / 2);
  }
  // Opens the first comment's balloon and its reply box.
  void open_reply_box() {
    frames();
    click(Kind::closed, first);
    // The reply button belongs to the open balloon, so a frame has to be drawn between the two
    // clicks before there is a target to hit.
    frames(1);
    ASSERT_EQ(editor->balloons.editing_comment, first);
    click(Kind::reply, first);
    frames(1);
    ASSERT_TRUE(editor->balloons.reply_box_open);
    ASSERT_TRUE(editor->balloons.focus);
    ASSERT_EQ(editor->balloons.focus->kind, CommentBalloons::BoxKind::reply);
  }
};

TEST_F(BalloonFrameFixture, TwoCommentsOnOneLineStackBesideThePageWithTheirLeaders) {
  frames();
  const Box page = editor->canvas.page_rects.at(0);
  const auto* a = target(Kind::closed, first);
  const auto* b = target(Kind::closed, second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Beside the page, in the column the placement left for them, one under the other.
  EXPECT_FLOAT_EQ(a->rect.x0, page.x1 + 10);
  EXPECT_LE(a->rect.x1, 1400.f);
  // At least 6 pixels stay free between two balloons, although both comments are anchored on the
  // same line.
  EXPECT_GE(b->rect.y0, a->rect.y1 + 6);
  test::RecordingPainter p;
  frame(p);
  // Each balloon's solid leader runs from the page edge at its anchor's
  // height to 10 pixels below the balloon's top.
  const float scale = editor->canvas.scale;
  for (const auto* t : {a, b}) {
    auto caret = session().layout()->caret_box(t->at, 0);
    ASSERT_TRUE(caret);
    // The caret box is in layout units relative to the page: the scale turns it into pixels, and
    // the page's corner moves it onto the canvas. Adding the height takes the foot of the caret,
    // so the line starts under the text.
    const float anchor_y = page.y0 + (caret->y + caret->height) * scale;
    const float anchor_x = page.x0 + caret->x * scale;
    bool leader = false, dash = false;
    for (const auto& c : p.calls) {
      if (c.kind != "line") continue;
      leader = leader || (std::fabs(c.rect.min.x - page.x1) < 0.01f && std::fabs(c.rect.min.y - anchor_y) < 0.01f &&
                          std::fabs(c.rect.max.x - t->rect.x0) < 0.01f && std::fabs(c.rect.max.y - (t->rect.y0 + 10)) < 0.01f);
      // The second line starts at the anchor in the text itself; only its starting point is
      // compared.
      dash = dash || (std::fabs(c.rect.min.x - anchor_x) < 0.01f && std::fabs(c.rect.min.y - anchor_y) < 0.01f);
    }
    EXPECT_TRUE(leader);
    EXPECT_TRUE(dash);
  }
  const std::vector<std::string> texts = p.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "first note"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "second note"), texts.end());
  // Each of the two balloons names its author, hence at least two.
  EXPECT_GE(std::count(texts.begin(), texts.end(), "Ann"), 2);
}

TEST_F(BalloonFrameFixture, WithoutMarkupNothingIsDrawnAndTheOpenBalloonCloses) {
  frames();
  click(Kind::closed, first);
  ASSERT_EQ(editor->balloons.editing_comment, first);
  ASSERT_TRUE(session().execute("review.markup", JsonValue{{"value", "noMarkup"}}));
  // The command changes the session, while the open balloon is state of the editor; that state is
  // looked at only after a frame has seen the new markup setting.
  frames(1);
  EXPECT_FALSE(editor->balloons.editing_comment);
  EXPECT_TRUE(editor->balloons.targets.empty());
  EXPECT_EQ(markup_column_width(session()), 0.f);
}

TEST_F(BalloonFrameFixture, AClickOpensTheBalloonAndMovesTheCaretToTheComment) {
  frames();
  // A copy of the position, taken before the click's frames can change the targets.
  const Pos at = target(Kind::closed, second)->at;
  click(Kind::closed, second);
  EXPECT_EQ(editor->balloons.editing_comment, second);
  // The fixture left the caret at offset 0, so reaching the anchor on "gamma" takes a real move.
  EXPECT_EQ(session().selection().focus, at);
  frames(1);
  // The comment's own box takes the keys; the balloon is measured.
  ASSERT_TRUE(editor->balloons.focus);
  EXPECT_EQ(editor->balloons.focus->comment, second);
  EXPECT_GT(editor->balloons.comment_editor_height, 24.f);
  ASSERT_EQ(editor->balloons.balloon_rects.size(), 1u);
  EXPECT_NE(target(Kind::resolve, second), nullptr);
  EXPECT_NE(target(Kind::remove, second), nullptr);
  // Typing goes into the box, not the document.
  const std::string before = body();
  keys({TextInput{"!"}});
  EXPECT_EQ(body(), before);
  // The "!" lands behind the old text, so the box opens with its caret at the end. The result
  // waits in edits under the comment's id until it is submitted.
  EXPECT_EQ(editor->comment_boxes.edits.at(second), "second note!");
}

// The pointer over a balloon: the pointing hand over what a click acts on,
// the text pointer over the open balloon's boxes, the page's own beside it.
TEST_F(BalloonFrameFixture, ThePointerPointsAtBalloonsAndTheirButtons) {
  auto shape_at = [&](float x, float y) {
    test::RecordingPainter p;
    CanvasFrame f;
    f.pointer = {.pos = std::pair{x, y}, .hovered = true, .time = time};
    return frame(p, f).pointer_shape;
  };
  auto centre = [&](Kind kind, std::uint32_t comment) {
    const auto* t = target(kind, comment);
    EXPECT_NE(t, nullptr);
    // A missing target gives the point 0, 0, so the failure is recorded and the test goes on
    // without reading through null.
    return t ? std::pair{(t->rect.x0 + t->rect.x1) / 2, (t->rect.y0 + t->rect.y1) / 2} : std::pair{0.f, 0.f};
  };
  frames();
  const auto [bx, by] = centre(Kind::closed, first);
  EXPECT_EQ(shape_at(bx, by), PointerShape::hand);
  const Box& page = editor->canvas.page_rects[0];
  // The balloon starts 10 pixels right of the page, so 4 pixels is inside the gap.
  EXPECT_NE(shape_at(page.x1 + 4, by), PointerShape::hand) << "the column between page and balloon";

  open_reply_box();
  struct Case {
    Kind kind;
    PointerShape shape;
  };
  for (const Case& c : {Case{Kind::reply_box, PointerShape::text}, Case{Kind::edit_box, PointerShape::text},
                        Case{Kind::resolve, PointerShape::hand}, Case{Kind::remove, PointerShape::hand}}) {
    // The centre is read from the targets first, and shape_at then runs a frame with the pointer
    // there and no button pressed.
    const auto [x, y] = centre(c.kind, first);
    EXPECT_EQ(shape_at(x, y), c.shape) << int(c.kind);
  }
}

TEST_F(BalloonFrameFixture, AReplyTypedAndPostedWithCtrlReturnIsOneUndoStep) {
  open_reply_box();
  const auto depth = session().undo_depth();
  const std::size_t comments = session().document().comments.size();
  keys({TextInput{"o"}, TextInput{"k"}});
  // A frame of its own, after the one that put "ok" into the box.
  keys({KeyPress{Key::Enter, true, false, Modifiers::ctrl_key()}});
  ASSERT_EQ(session().document().comments.size(), comments + 1);
  // The comments are ordered by id and a new one is found at the end, so the last entry is the
  // reply just posted.
  const auto& reply = std::prev(session().document().comments.end())->second;
  EXPECT_EQ(reply.parent, first);
  // A comment's text is a story of its own, reached through its part, and not a string in the
  // comment.
  EXPECT_EQ(session().document().story_text(StoryRef::of_part(reply.part)), "ok");
  // Typing in the box adds no undo step; only posting does, and the reply with its text counts as
  // one.
  EXPECT_EQ(session().undo_depth(), depth + 1);
  EXPECT_FALSE(editor->balloons.reply_box_open);
  EXPECT_FALSE(editor->balloons.focus);
  EXPECT_TRUE(editor->comment_boxes.replies.empty());
  // The thread's balloon now shows the reply.
  frames(1);
  test::RecordingPainter p;
  frame(p);
  bool shown = false;
  // The whole text must be "ok", so a longer text that contains it does not count.
  for (const auto& c : p.calls) shown = shown || (c.kind == "text" && c.text == "ok");
  EXPECT_TRUE(shown);
}

TEST_F(BalloonFrameFixture, EscapeInTheReplyBoxLeavesNothing) {
  open_reply_box();
  const auto depth = session().undo_depth();
  const std::size_t comments = session().document().comments.size();
  const std::string before = body();
  keys({TextInput{"ok"}});
  // Escape throws the typed reply away, unlike a click on the page, which sends what a box holds.
  // The unchanged undo depth shows that nothing was added and then taken back.
  keys({KeyPress{Key::Escape}});
  EXPECT_EQ(session().document().comments.size(), comments);
  EXPECT_EQ(session().undo_depth(), depth);
  EXPECT_EQ(body(), before);
  EXPECT_TRUE(editor->comment_boxes.replies.empty());
  EXPECT_FALSE(editor->balloons.reply_box_open);
  EXPECT_FALSE(editor->balloons.focus);
  EXPECT_EQ(editor->balloons.editing_comment, first);  // the balloon stays open
}

TEST_F(BalloonFrameFixture, AClickOnThePageLeavesTheThreadAndSendsItsEdit) {
  frames();
  click(Kind::closed, first);
  frames(1);
  // End puts the caret behind "first note" in the box, so the place of the new text does not
  // depend on where the caret stood.
  keys({KeyPress{Key::End}, TextInput{" more"}});
  const Box page = editor->canvas.page_rects.at(0);
  // A point well inside the page, away from the column with the balloons.
  click(page.x0 + 100, page.y0 + 300);
  EXPECT_FALSE(editor->balloons.editing_comment);
  const auto& c = session().document().comments.at(first);
  // Leaving the thread sends the pending edit by itself, with no key or button for it, and then
  // clears it from the boxes.
  EXPECT_EQ(session().document().story_text(StoryRef::of_part(c.part)), "first note more");
  EXPECT_TRUE(editor->comment_boxes.edits.empty());
}

TEST_F(BalloonFrameFixture, ResolveAndDeleteFromTheOpenBalloon) {
  frames();
  click(Kind::closed, first);
  frames(1);
  click(Kind::resolve, first);
  EXPECT_TRUE(session().document().comments.at(first).resolved);
  // The resolved state is in the document at once; the changed texts of the balloon are looked for
  // after another frame.
  frames(1);
  test::RecordingPainter p;
  frame(p);
  const std::vector<std::string> texts = p.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Resolved"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Reopen"), texts.end());
  click(Kind::remove, first);
  EXPECT_FALSE(session().document().comments.contains(first));
  // The id of the open balloon must not outlive its comment, so deleting the comment closes the
  // balloon as well.
  EXPECT_FALSE(editor->balloons.editing_comment);
}

TEST_F(BalloonFrameFixture, AFormattingChangeIsDescribedInItsBalloon) {
  // Tracking must be on before the bold is applied, or there is no formatting change to describe.
  ASSERT_TRUE(session().execute("review.trackChanges", JsonValue{{"value", true}}));
  select_word("delta");
  ASSERT_TRUE(session().execute("format.bold", JsonValue::object()));
  frames();
  test::RecordingPainter p;
  frame(p);
  bool found = false;
  // Only the beginning is compared, because more may follow the first property.
  for (const auto& c : p.calls) found = found || (c.kind == "text" && c.text.starts_with("Formatted: Bold"));
  EXPECT_TRUE(found);
}

TEST_F(BalloonFrameFixture, ARightToLeftCommentIsRightAligned) {
  const std::uint32_t hebrew = comment_on("beta", "\u05E9\u05DC\u05D5\u05DD");
  // Adding the comment opened the pane again, after the fixture had closed it.
  session().set_view_switch(&ViewState::comments_pane, false);
  frames();
  const auto* t = target(Kind::closed, hebrew);
  ASSERT_NE(t, nullptr);
  test::RecordingPainter p;
  frame(p);
  // The text area starts 10 pixels inside the balloon and is 16 narrower than it, which leaves 6
  // pixels at the right.
  const float text_x = t->rect.x0 + 10, wrap = t->rect.width() - 16;
  bool right = false;
  // The painter counts 7 pixels a byte. The word has four letters of two bytes each, so it is 56
  // pixels wide, and its left edge plus 56 must meet the right edge of the text area.
  for (const auto& c : p.calls)
    if (c.kind == "text" && c.text == "\u05E9\u05DC\u05D5\u05DD")
      right = std::fabs(c.rect.min.x + 7.f * float(c.text.size()) - (text_x + wrap)) < 0.01f;
  EXPECT_TRUE(right);
}

TEST(BalloonText, LeftToRightWrapsAndRightToLeftIsReordered) {
  test::RecordingPainter p;  // 7 pixels a byte
  auto plain = layout_balloon_text(p, "abc def ghi", 50);
  // 50 pixels hold seven bytes: "abc def" takes 49. The space after it stays on the first line
  // although it brings the line to 56, so a trailing space does not count towards the wrapping.
  ASSERT_EQ(plain.lines.size(), 2u);
  EXPECT_EQ(plain.lines[0].text, "abc def ");
  EXPECT_EQ(plain.lines[1].text, "ghi");
  EXPECT_EQ(plain.lines[1].x, 0.f);
  // A word wider than the width stays whole; empty lines stay.
  auto lone = layout_balloon_text(p, "abcdefghijklmnop\n\nx\n", 50);
  // The lines are the long word (112 pixels, left whole), the empty one between the two line
  // breaks, "x", and an empty one after the final break.
  ASSERT_EQ(lone.lines.size(), 4u);
  EXPECT_EQ(lone.lines[0].text, "abcdefghijklmnop");
  EXPECT_EQ(lone.lines[1].text, "");
  EXPECT_EQ(lone.lines[3].text, "");
  // Hebrew words in reverse order, each word's letters as typed; brackets mirrored.
  const std::string a = "\u05D0\u05D1", b = "\u05D2\u05D3";
  EXPECT_EQ(visual_order(a + " " + b), b + " " + a);
  EXPECT_EQ(visual_order("(" + a + ")"), ")" + a + "(");
  EXPECT_EQ(visual_order("\u00AB" + a + "\u00BB"), "\u00BB" + a + "\u00AB");
  auto rtl = layout_balloon_text(p, a + " " + b + "\nabc", 200);
  ASSERT_EQ(rtl.lines.size(), 2u);
  EXPECT_EQ(rtl.lines[0].text, b + " " + a);
  // Two words of four bytes and a space make 9 bytes or 63 pixels, so the line starts at 200 - 63
  // = 137 and ends at the right edge.
  EXPECT_FLOAT_EQ(rtl.lines[0].x, 200 - 7.f * float(rtl.lines[0].text.size()));
  EXPECT_EQ(rtl.lines[1].x, 0.f);  // a left-to-right paragraph stays left
}

TEST(BalloonText, RightToLeftRunsMirrorTheirBrackets) {
  const std::string a = "\u05D0\u05D1", b = "\u05D2\u05D3";
  // Inside a right-to-left run "(" is shown as ")" so that it reads as an opening bracket.
  const std::string v = visual_order(a + " (" + b + ")");
  EXPECT_NE(v.find(b), std::string::npos);
  // The string is laid out from left to right, so a smaller offset means further left: the second
  // word stands before the first.
  EXPECT_LT(v.find(b), v.find(a));
}

TEST(FormattingDescriptions, OneLinePerProperty) {
  // The language is a global setting that the descriptions read. It is set here so that the rows
  // do not depend on an earlier test, and set back to English at the end for the later ones.
  set_current_language(english());
  // Each row: a property's key and its value as JSON text, and the line that
  // describes the change.
  const auto line = [](const std::pair<const char*, const char*>& change) {
    // Parsing from text keeps the difference between 3 and 3.0, which some rows depend on.
    return describe_property_change(change.first, JsonValue::parse(change.second));
  };
  // Sizes are rounded to two decimals and lose their trailing zeros: 12.0 gives 12, and 10.256
  // gives 10.26. Outline levels count from 0, so 8 is Level 9; 9 and the non-integer 2.0 both give
  // Body Text. In the highlight, 300 is held at 255 (FF) and the missing third part counts as 0. A
  // drop cap prints its number as the JSON has it, 3.0 or 3. A bold of null counts as on, empty
  // line spacing as 1 line, and a key without a name of its own, such as kern, is shown as it is.
  expect_results<std::pair<const char*, const char*>, const char*>(line, {
      {{"bold", "false"}, "Not Bold"},
      {{"bold", "true"}, "Bold"},
      {{"bold", "null"}, "Bold"},
      {{"size", "12.0"}, "Size: 12 pt"},
      {{"size", "10.25"}, "Size: 10.25 pt"},
      {{"size", "10.256"}, "Size: 10.26 pt"},
      {{"outlineLevel", "0"}, "Outline level: Level 1"},
      {{"outlineLevel", "8"}, "Outline level: Level 9"},
      {{"outlineLevel", "9"}, "Outline level: Body Text"},
      {{"outlineLevel", "2.0"}, "Outline level: Body Text"},
      {{"lineSpacing", R"({"rule": "exactly", "value": 12})"}, "Line spacing: Exactly 12 pt"},
      {{"lineSpacing", R"({"rule": "auto", "value": 1.15})"}, "Line spacing: 1.15 lines"},
      {{"lineSpacing", "{}"}, "Line spacing: 1 lines"},
      {{"color", R"("auto")"}, "Font color: Automatic"},
      {{"color", R"({"Rgb": [255, 0, 128]})"}, "Font color: #FF0080"},
      {{"color", R"({"Rgb": true})"}, "Font color: "},
      {{"highlight", "[300, 5]"}, "Highlight: #FF0500"},
      {{"align", R"("both")"}, "Alignment: Left"},
      {{"align", R"("center")"}, "Alignment: Centered"},
      {{"underline", R"("dotDotDash")"}, "Underline: Dot dot dash"},
      {{"dropCap", "3.0"}, "Drop cap: 3.0 lines"},
      {{"dropCap", "3"}, "Drop cap: 3 lines"},
      {{"scale", "99.999"}, "Scale: 100%"},
      {{"kern", "1"}, "kern: 1 pt"},
      {{"tabs", "[1, 2]"}, "Tabs"},
      {{"borders", R"({"top": 1})"}, "Borders"},
  });
  EXPECT_EQ(format_compact_number(100), "100");
  // Rounded to two decimals this is 0.00, and the zeros after the point are dropped. Something
  // that is not a number also gives "0".
  EXPECT_EQ(format_compact_number(0.001), "0");
  EXPECT_EQ(format_compact_number(std::nan("")), "0");
  // A long value is cut: of the 100 letters, 64 are left after the "Style: " in front.
  EXPECT_EQ(describe_property_change("style", JsonValue(std::string(100, 'a'))).size(), std::string("Style: ").size() + 64);
  set_current_language(italian());
  EXPECT_EQ(describe_property_change("bold", JsonValue(false)), "Non Grassetto");
  EXPECT_EQ(describe_property_change("size", JsonValue(12)), "Dimensioni: 12 pt");
  // Numbers with the decimal comma, as the dialogs show them.
  EXPECT_EQ(describe_property_change("indentLeft", JsonValue(42.52)), "Rientro sinistro: 42,52 pt");
  // A small negative number rounds to plain "0", without a minus sign.
  EXPECT_EQ(format_compact_number(-0.001), "0");
  set_current_language(english());
}

// Runs no frames of its own: the tests write into comment_boxes as if text had been typed and call
// the submit functions directly. The session holds one thread with one reply.
struct PendingCommentFixture : test::EditorFixture {
  std::uint32_t thread = 0, reply = 0;
  void SetUp() override {
    make("alpha beta");
    auto id = session().execute("review.newComment", JsonValue{{"text", "note"}});
    ASSERT_TRUE(id);
    thread = (*id)["id"].get<std::uint32_t>();
    auto r = session().execute("review.reply", JsonValue{{"id", thread}, {"text", "first reply"}});
    ASSERT_TRUE(r);
    reply = (*r)["id"].get<std::uint32_t>();
    // Pending texts count only for the document generation they were typed in. Without this line
    // submit_pending_comments could take them for leftovers of an older document and drop them.
    editor->comment_boxes.generation = session().generation();
  }
  std::string text_of(std::uint32_t id) {
    return session().document().story_text(StoryRef::of_part(session().document().comments.at(id).part));
  }
  // The comments are ordered by id, so the last entry is the one added most recently.
  std::string last_text() { return text_of(std::prev(session().document().comments.end())->first); }
};

TEST_F(PendingCommentFixture, RepliesKeepLeadingSpaceAndGoToTheThread) {
  const std::size_t n = session().document().comments.size();
  editor->comment_boxes.replies[thread] = "  ok  ";
  // False means that no error came back; a refused command gives a true result.
  EXPECT_FALSE(submit_pending_reply(*editor, thread));
  // The spaces at the end are cut off, those at the start are kept.
  EXPECT_EQ(last_text(), "  ok");
  // A reply to a reply answers the thread's first comment.
  editor->comment_boxes.replies[reply] = "again";
  EXPECT_FALSE(submit_pending_reply(*editor, reply));
  EXPECT_EQ(std::prev(session().document().comments.end())->second.parent, thread);
  // Blank replies send nothing and disappear.
  editor->comment_boxes.replies[thread] = " \n ";
  EXPECT_FALSE(submit_pending_reply(*editor, thread));
  // Three submissions but only two new comments: the blank one, just spaces and a line break, was
  // not sent.
  EXPECT_EQ(session().document().comments.size(), n + 2);
  EXPECT_TRUE(editor->comment_boxes.replies.empty());
}

TEST_F(PendingCommentFixture, EditsAreSentOnlyWhenChangedAndNeverOutliveTheirDocument) {
  const auto depth = session().undo_depth();
  editor->comment_boxes.edits[thread] = "note";
  EXPECT_FALSE(submit_pending_edit(*editor, thread));
  EXPECT_EQ(session().undo_depth(), depth);  // the same text: nothing sent
  editor->comment_boxes.edits[thread] = "new note";
  editor->comment_boxes.replies[thread] = "typed";
  // A save sends what the boxes hold first.
  EXPECT_FALSE(submit_pending_comments(*editor));
  EXPECT_EQ(text_of(thread), "new note");
  EXPECT_EQ(last_text(), "typed");
  // Texts typed for an older document are dropped.
  editor->comment_boxes.edits[thread] = "stale";
  // One generation back stands for a text typed before the document was replaced.
  editor->comment_boxes.generation = session().generation() - 1;
  EXPECT_FALSE(submit_pending_comments(*editor));
  EXPECT_TRUE(editor->comment_boxes.edits.empty());
}

TEST_F(PendingCommentFixture, AFailedEditStaysPending) {
  // The protection is written straight into the session's state, so that the edit command is
  // refused.
  session().state().document.settings.protection = "readOnly";
  editor->comment_boxes.edits[thread] = "changed";
  EXPECT_TRUE(submit_pending_edit(*editor, thread));
  // A refused edit is not cleared from the boxes, so what the user typed is not lost.
  EXPECT_EQ(editor->comment_boxes.edits.at(thread), "changed");
}

}  // namespace
}  // namespace tavix::word::ui
