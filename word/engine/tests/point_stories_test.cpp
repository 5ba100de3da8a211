// Commands that take a page point find the text of one story there: the
// story they are given, else the caret's. A text box floating in front of
// the body text does not take a point meant for the body, and the body
// does not take a point meant for the box.
#include <gtest/gtest.h>

#include <string>

#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

Pos body_at(std::uint32_t paragraph, std::uint64_t off) { return Pos::body_start_of_block(paragraph, off); }

// A few pages of body text, and a text box in front of it placed by page
// points.
struct BoxOverText : ::testing::Test {
  static std::string lines() {
    std::string text;
    for (int i = 0; i < 90; ++i)
      text += "Riga " + std::to_string(i) + " di un testo abbastanza lungo da riempire tutta la riga\n";
    return text;
  }
  Session s{Document::from_plain_text(lines())};
  std::uint32_t box = 0;

  void SetUp() override {
    // From the second page on, the lines end after a few words: a box on
    // their right covers no body text.
    for (std::uint32_t i = 0; i < 90; ++i) {
      const auto at = s.layout()->caret_box(body_at(i, 0), 0);
      ASSERT_TRUE(at);
      if (at->page == 0) continue;
      const std::uint64_t length = s.document().paragraph_at(body_at(i, 0))->text.size();
      s.state().selection = Selection{body_at(i, 8), body_at(i, length)};
      ASSERT_TRUE(s.execute("text.delete", JsonValue::object()));
    }
    s.state().selection = Selection::collapsed_at(body_at(0, 0));
    auto made = s.execute("insert.textBox", JsonValue{{"text", "dentro la casella"}, {"width", 200}, {"height", 80}});
    ASSERT_TRUE(made) << made.error().display();
    box = (*made)["story"].get<std::uint32_t>();
    select_box();
    auto wrap = s.execute("arrange.wrap", JsonValue{{"wrap", "inFrontOfText"}});
    ASSERT_TRUE(wrap) << wrap.error().display();
  }
  void select_box() {
    Pos end = body_at(0, 3);
    s.state().selection = Selection{body_at(0, 0), end};
  }
  // Moves the box to (x, y) of a page and puts the caret back in the body.
  void place(std::uint64_t page, float x, float y) {
    select_box();
    auto moved = s.execute("arrange.bounds", JsonValue{{"page", page}, {"x", x}, {"y", y}});
    ASSERT_TRUE(moved) << moved.error().display();
    s.state().selection = Selection::collapsed_at(body_at(2, 4));
  }
  layout::ObjectPlacement frame() {
    const auto placed = s.layout()->find_text_box(box, 0);
    EXPECT_TRUE(placed);
    return placed.value_or(layout::ObjectPlacement{});
  }
  JsonValue point(const layout::ObjectPlacement& p, float dx, float dy) {
    return JsonValue{{"page", p.page}, {"x", p.item.rect.x + dx}, {"y", p.item.rect.y + dy}};
  }
  JsonValue box_story() const { return story_to_json(StoryRef::of_part(box)); }
};

TEST_F(BoxOverText, SetCaretByAPointFindsTheTextOfTheStoryAsked) {
  place(1, 300, 200);
  const layout::ObjectPlacement p = frame();
  ASSERT_EQ(p.page, 1u);
  // Over the box with the caret in the body: the body text under it.
  ASSERT_TRUE(s.execute("caret.set", point(p, 100, 10)));
  EXPECT_TRUE(s.selection().focus.story.is_body());
  EXPECT_TRUE(s.selection().collapsed());
  // The same point in the box's story: into the box.
  JsonValue in_box = point(p, 100, 10);
  in_box["story"] = box_story();
  ASSERT_TRUE(s.execute("caret.set", in_box));
  EXPECT_EQ(s.selection().focus.story, StoryRef::of_part(box));
  // Far from the box, in its story: its nearest line, not the body's.
  s.state().selection = Selection::collapsed_at(body_at(2, 4));
  JsonValue far{{"page", 1}, {"x", 80}, {"y", 90}, {"story", box_story()}};
  ASSERT_TRUE(s.execute("caret.set", far));
  EXPECT_EQ(s.selection().focus.story, StoryRef::of_part(box));
  // A story the page does not show fails and keeps the caret.
  const Selection before = s.selection();
  auto none = s.execute("caret.set", JsonValue{{"page", 0}, {"x", 80}, {"y", 90}, {"story", JsonValue{{"part", 9999}}}});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "no text on that page");
  EXPECT_EQ(s.selection(), before);
}

TEST_F(BoxOverText, PageDownUnderABoxKeepsTheCaretsHeightInTheBody) {
  // The caret far along a long line of the first page; on the second page
  // the box covers that place, right of the short body lines.
  const Pos start = body_at(2, 50);
  const auto caret = s.layout()->caret_box(start, 0);
  ASSERT_TRUE(caret);
  ASSERT_EQ(caret->page, 0u);
  place(1, caret->x - 60, caret->y - 5);
  const layout::ObjectPlacement p = frame();
  ASSERT_EQ(p.page, 1u);
  const auto again = s.layout()->caret_box(start, 0);
  ASSERT_TRUE(again);
  ASSERT_GT(again->x, p.item.rect.x);
  ASSERT_LT(again->x, p.item.rect.x + p.item.rect.width);
  s.state().selection = Selection::collapsed_at(start);
  ASSERT_TRUE(s.execute("caret.pageDown", JsonValue::object()));
  const Pos down = s.selection().focus;
  EXPECT_TRUE(down.story.is_body());
  const auto landed = s.layout()->caret_box(down, 1);
  ASSERT_TRUE(landed);
  EXPECT_EQ(landed->page, 1u);
  // The line at the caret's height, as near its x as that line goes: its
  // end, not its start.
  EXPECT_NEAR(landed->y, again->y, again->height);
  EXPECT_EQ(down.off, s.document().paragraph_at(down)->text.size());
  EXPECT_GT(down.off, 0u);
}

TEST_F(BoxOverText, PageDownInAHeaderOrATextBoxStaysInItsStory) {
  // The box shows on the first page only: Page Down finds none of its text
  // on the next page and keeps the caret.
  const Pos in_box = s.document().story_end(StoryRef::of_part(box));
  s.state().selection = Selection::collapsed_at(in_box);
  ASSERT_TRUE(s.execute("caret.pageDown", JsonValue::object()));
  EXPECT_EQ(s.selection().focus, in_box);
  // A header repeats on every page: Page Down goes to it on the next one.
  s.state().selection = Selection::collapsed_at(body_at(2, 4));
  ASSERT_TRUE(s.execute("insert.header", JsonValue{{"text", "Intestazione"}}));
  const StoryRef header = s.selection().focus.story;
  ASSERT_FALSE(header.is_body());
  const auto before = s.layout()->caret_box(s.selection().focus, s.state().pointer_page);
  ASSERT_TRUE(before);
  ASSERT_TRUE(s.execute("caret.pageDown", JsonValue::object()));
  EXPECT_EQ(s.selection().focus.story, header);
  EXPECT_EQ(s.state().pointer_page, before->page + 1);
  const auto after = s.layout()->caret_box(s.selection().focus, s.state().pointer_page);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->page, before->page + 1);
}

TEST_F(BoxOverText, ColumnBlockCornersOverTheBoxAreTheBodys) {
  place(1, 300, 200);
  const layout::ObjectPlacement p = frame();
  JsonValue from = point(p, 20, 10), to = point(p, 120, 60);
  auto r = s.execute("select.column", JsonValue{{"from", from}, {"to", to}});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_TRUE(s.selection().anchor.story.is_body());
  EXPECT_TRUE(s.selection().focus.story.is_body());
  EXPECT_GT((*r)["rows"].size(), 1u);
}

TEST_F(BoxOverText, APenRectangleStartingOverTheBoxDrawsTheTableInTheBody) {
  place(1, 300, 200);
  const layout::ObjectPlacement p = frame();
  const float x0 = p.item.rect.x + 20, y0 = p.item.rect.y + 10;
  auto r = s.execute("table.draw", JsonValue{{"page", p.page}, {"x0", x0}, {"y0", y0}, {"x1", x0 + 150}, {"y1", y0 + 40}});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_TRUE(s.selection().focus.story.is_body());
  EXPECT_GE(s.selection().focus.path.size(), 3u) << "the caret in the new table's cell";
  EXPECT_EQ(s.document().story_text(StoryRef::of_part(box)), "dentro la casella");
}

}  // namespace
}  // namespace tavix::word
