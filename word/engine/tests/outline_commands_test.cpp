// The outline family and the outline upkeep after every command.
#include "word/engine/tests/sections_fixture.h"

#include <algorithm>

#include "word/engine/detail/outline_view.h"
#include "word/engine/detail/session_state.h"

namespace tavix::word {
namespace {

using namespace sections_test;

// Runs a command with its arguments written as JSON text; without arguments an empty object is
// passed.
CommandResult run_outline(Session& s, std::string_view id, std::string_view args = "{}") { return s.execute(id, J(args)); }

// One paragraph per level (1-9 headings by their own outline level, 10 body
// text), named "p<index>".
Document doc_with_levels(const std::vector<int>& levels, const std::vector<std::string>& texts = {}) {
  Document doc;
  // Starts from an empty body so that block i has the level at index i.
  doc.body.clear();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    Paragraph p = Paragraph::from_text(i < texts.size() ? texts[i] : "p" + std::to_string(i), CharProps{});
    // The stored level counts from 0, so level 1 is kept as 0. Level 10 sets nothing, which leaves
    // plain body text.
    if (levels[i] <= 9) p.props.mut().outline_level = static_cast<std::uint8_t>(levels[i] - 1);
    doc.body.push_back(Block::shared(std::move(p)));
  }
  return doc;
}

// The block indexes of the collapsed headings. Each mark also holds a hash of the heading's text,
// which is dropped here and tested separately below.
std::vector<std::uint64_t> collapsed_marks(const Session& s) {
  std::vector<std::uint64_t> out;
  for (const auto& [i, hash] : s.view().outline.collapsed) out.push_back(i);
  return out;
}

// Asks the engine which blocks stay visible. The reply is used unchecked, which is fine because
// outline.state also runs outside Outline view.
std::vector<std::uint64_t> shown_blocks(Session& s) {
  auto r = run_outline(s, "outline.state");
  std::vector<std::uint64_t> out;
  for (const auto& v : (*r)["show"]) out.push_back(v.get<std::uint64_t>());
  return out;
}

void enter_outline_view(Session& s) { EXPECT_TRUE(run_outline(s, "view.outline")); }

TEST(OutlineView, LevelsFromStylesAndDirectProperties) {
  Document doc = doc_with_levels({10, 10});
  Block::make_private(doc.body[0]).para()->props.mut().style = "Heading2";
  Block::make_private(doc.body[1]).para()->props.mut().style = "Heading2";
  // A stored 9 means level 10, body text. Set on the paragraph itself it overrides the level 2 of
  // the heading style, so the two paragraphs differ although they share a style.
  Block::make_private(doc.body[1]).para()->props.mut().outline_level = 9;
  Session s(std::move(doc));
  auto r = run_outline(s, "outline.state");
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["levels"], J("[2, 10]"));
  EXPECT_EQ((*r)["showFormatting"], true);
  EXPECT_EQ((*r)["showLevel"], 0);
}

TEST(OutlineView, ViewOnlyCommandsAreRefusedOutsideOutline) {
  Session s(doc_with_levels({1, 10}));
  // These act on the folding or display of the outline and are refused in the other views. Reading
  // the state and setting a heading level, tested after the loop, work anywhere.
  for (const char* id : {"outline.expand", "outline.collapse", "outline.toggle", "outline.selectSubtree",
                         "outline.showLevel", "outline.showLevel3", "outline.showAll", "outline.firstLineOnly",
                         "outline.showFormatting", "outline.close"}) {
    auto r = run_outline(s, id);
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error().display(), std::string("not available: ") + id + ": only in Outline view");
  }
  EXPECT_TRUE(run_outline(s, "outline.state"));
  EXPECT_TRUE(run_outline(s, "outline.level", R"({"level": 3})"));
}

// Block 0 holds body text and the level 2 heading at block 2, which has its own body text. The
// steps build on one another.
TEST(OutlineView, CollapseDeepestFirstAndExpandFromTheTop) {
  Session s(doc_with_levels({1, 10, 2, 10, 1}));
  enter_outline_view(s);
  // The first collapse folds the deepest open heading under block 0, hiding just block 3. The
  // second folds block 0 itself and keeps the mark on block 2, so expanding once shows the level 2
  // heading still closed.
  ASSERT_TRUE(run_outline(s, "outline.collapse", R"({"block": 0})"));
  EXPECT_EQ(collapsed_marks(s), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(shown_blocks(s), (std::vector<std::uint64_t>{0, 1, 2, 4}));
  ASSERT_TRUE(run_outline(s, "outline.collapse", R"({"block": 0})"));
  EXPECT_EQ(collapsed_marks(s), (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(shown_blocks(s), (std::vector<std::uint64_t>{0, 4}));
  ASSERT_TRUE(run_outline(s, "outline.expand", R"({"block": 0})"));
  EXPECT_EQ(collapsed_marks(s), (std::vector<std::uint64_t>{2}));
  ASSERT_TRUE(run_outline(s, "outline.expand", R"({"block": 0})"));
  EXPECT_TRUE(collapsed_marks(s).empty());
  // Body text is no target; toggle opens a heading and everything in it.
  ASSERT_TRUE(run_outline(s, "outline.expand", R"({"block": 3})"));
  ASSERT_TRUE(run_outline(s, "outline.collapse", R"({"block": 2})"));
  // Block 0 is open, so the toggle closes it and the mark on block 2 stays. The next toggle opens
  // it together with the headings inside, removing both marks.
  ASSERT_TRUE(run_outline(s, "outline.toggle", R"({"block": 0})"));
  EXPECT_EQ(collapsed_marks(s), (std::vector<std::uint64_t>{0, 2}));
  ASSERT_TRUE(run_outline(s, "outline.toggle", R"({"block": 0})"));
  EXPECT_TRUE(collapsed_marks(s).empty());
  // The selection names the targets when there is no block.
  s.state().selection = Selection::collapsed_at(at(1, 0));
  ASSERT_TRUE(run_outline(s, "outline.toggle"));
  EXPECT_EQ(collapsed_marks(s), (std::vector<std::uint64_t>{0}));
}

// The laid-out outline shows the blocks the outline commands see: body
// text too until a level is chosen.
TEST(OutlineView, ThePagesShowWhatTheOutlineShows) {
  Session s(doc_with_levels({1, 10, 2, 10}));
  enter_outline_view(s);
  // Collects the body blocks from the first page's line items; the short document is expected to
  // fit on it. A paragraph broken into several items would appear more than once.
  const auto laid_out = [&s] {
    std::vector<std::uint64_t> out;
    for (const auto& b : s.layout()->pages.at(0).items)
      if (const auto* l = b.as<layout::LinesItem>(); l && l->story.is_body()) out.push_back(l->path.front());
    return out;
  };
  EXPECT_EQ(laid_out(), (std::vector<std::uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(laid_out(), shown_blocks(s));
  ASSERT_TRUE(run_outline(s, "outline.showLevel", R"({"level": 2})"));
  EXPECT_EQ(laid_out(), (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(laid_out(), shown_blocks(s));
}

TEST(OutlineView, ShowLevelsFoldIntoCollapsedHeadings) {
  Session s(doc_with_levels({1, 2, 10, 1}));
  enter_outline_view(s);
  // Level 1 leaves the two top headings, blocks 0 and 3.
  auto r = run_outline(s, "outline.showLevel1");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, J(R"({"showLevel": 1})"));
  EXPECT_EQ(shown_blocks(s), (std::vector<std::uint64_t>{0, 3}));
  // Expanding one heading ends the level choice, as show_level returns to 0. Heading 1 isn't left
  // collapsed either, so the body text at block 2 appears as well.
  ASSERT_TRUE(run_outline(s, "outline.expand", R"({"block": 0})"));
  EXPECT_EQ(s.view().outline.show_level, 0);
  EXPECT_TRUE(collapsed_marks(s).empty());
  EXPECT_EQ(shown_blocks(s), (std::vector<std::uint64_t>{0, 1, 2, 3}));

  // The word is matched in any case, and 0 in the reply means that no level limits the view.
  EXPECT_EQ(*run_outline(s, "outline.showLevel", R"({"level": "ALL"})"), J(R"({"showLevel": 0})"));
  EXPECT_EQ(*run_outline(s, "outline.showAll"), J(R"({"showLevel": 0})"));
  ASSERT_TRUE(run_outline(s, "outline.collapse", R"({"block": 0})"));
  ASSERT_FALSE(collapsed_marks(s).empty());
  // Choosing a level discards the separate marks, so the collapse made just before leaves no
  // trace.
  ASSERT_TRUE(run_outline(s, "outline.showLevel", R"({"level": 2})"));
  EXPECT_TRUE(collapsed_marks(s).empty());
  // The value 2.0 is refused although it is a whole number, because a level has to be written as
  // an integer.
  const std::pair<const char*, const char*> refused[] = {
      {"{}", "`level` is required: 1–9 or \"all\""},
      {R"({"level": 0})", "`level` must be 1–9 or \"all\""},
      {R"({"level": 2.0})", "`level` must be 1–9 or \"all\""},
  };
  for (const auto& [args, error] : refused) {
    r = run_outline(s, "outline.showLevel", args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), std::string("bad parameters: ") + error);
  }
}

TEST(OutlineView, HeadingLevelCommands) {
  Session s(doc_with_levels({10, 10, 10}));
  // The selection ends inside block 1, so the commands change two paragraphs and leave the third
  // alone. Both changes together make one undo step.
  s.state().selection = {at(0, 0), at(1, 1)};
  ASSERT_TRUE(run_outline(s, "outline.promoteToHeading1"));
  EXPECT_EQ(s.document().body[0]->para()->props->style, "Heading1");
  EXPECT_TRUE(s.document().styles->get("Heading1"));
  EXPECT_EQ(s.undo().size(), 1u);
  ASSERT_TRUE(run_outline(s, "outline.level", R"({"level": 4})"));
  EXPECT_EQ(s.document().body[1]->para()->props->style, "Heading4");
  // The document must also hold the definition of the style that the paragraph now names.
  EXPECT_TRUE(s.document().styles->get("Heading4"));
  // Body text means no paragraph style at all, and the word is matched in any case.
  ASSERT_TRUE(run_outline(s, "outline.level", R"({"level": "BODY"})"));
  EXPECT_FALSE(s.document().body[0]->para()->props->style);
  EXPECT_FALSE(s.document().body[1]->para()->props->style);
  ASSERT_TRUE(run_outline(s, "outline.promoteToHeading1"));
  ASSERT_TRUE(run_outline(s, "outline.demoteToBody"));
  EXPECT_FALSE(s.document().body[0]->para()->props->style);

  constexpr std::string_view sig = R"({"level": 1-9 | "body"})";
  const std::pair<const char*, std::string> refused[] = {
      {"{}", "`level` is required: " + std::string(sig)},
      {R"({"level": 10})", "`level` must be 1–9 or \"body\": " + std::string(sig)},
      {R"({"level": 2.0})", "`level` must be 1–9 or \"body\": " + std::string(sig)},
      {R"({"level": -1})", "`level` must be 1–9 or \"body\": " + std::string(sig)},
  };
  for (const auto& [args, error] : refused) {
    // Taken anew for each case, so a refused call that changed the text is blamed on its own
    // arguments.
    const std::string before = doc_text(s.document());
    auto r = run_outline(s, "outline.level", args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "bad parameters: " + error);
    EXPECT_EQ(doc_text(s.document()), before);
  }
}

TEST(OutlineView, SelectSubtreeAndDisplayFlags) {
  Session s(doc_with_levels({1, 10, 2, 10, 1, 10}));
  enter_outline_view(s);
  ASSERT_TRUE(run_outline(s, "outline.selectSubtree", R"({"block": 0})"));
  // The subtree of block 0 runs to the next heading of its level, block 4, so it ends after the
  // two characters of p3. The last heading's subtree runs to the end of the document, and body
  // text selects only itself.
  EXPECT_EQ(s.selection(), (Selection{at(0, 0), at(3, 2)}));
  ASSERT_TRUE(run_outline(s, "outline.selectSubtree", R"({"block": 4})"));
  EXPECT_EQ(s.selection(), (Selection{at(4, 0), at(5, 2)}));
  ASSERT_TRUE(run_outline(s, "outline.selectSubtree", R"({"block": 1})"));
  EXPECT_EQ(s.selection(), (Selection{at(1, 0), at(1, 2)}));
  auto r = run_outline(s, "outline.selectSubtree", R"({"block": 6})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "bad parameters: `block` is past the end of the document");

  // Without a value the command flips the setting, which is on at first. The view stores the
  // opposite, hide_formatting.
  EXPECT_EQ(*run_outline(s, "outline.showFormatting"), J(R"({"value": false})"));
  EXPECT_TRUE(s.view().outline.hide_formatting);
  EXPECT_EQ(*run_outline(s, "outline.showFormatting", R"({"value": true})"), J(R"({"value": true})"));
  EXPECT_EQ(*run_outline(s, "outline.firstLineOnly"), J(R"({"value": true})"));
  // With a value it sets instead of flipping: true stays true on the second call.
  EXPECT_EQ(*run_outline(s, "outline.firstLineOnly", R"({"value": true})"), J(R"({"value": true})"));
  r = run_outline(s, "outline.close");
  ASSERT_TRUE(r);
  EXPECT_EQ(s.view().mode, ViewMode::Print);
  EXPECT_TRUE(s.view().outline.first_line_only);  // kept for the next visit
}

TEST(OutlineView, MoveGroupsWithHiddenContent) {
  Session s(doc_with_levels({1, 10, 2, 10, 1, 10}));
  enter_outline_view(s);
  // Two collapses are needed, the first for block 2 and the second for block 0. After that blocks
  // 1 to 3 are hidden and have to move along with their heading.
  ASSERT_TRUE(run_outline(s, "outline.collapse", R"({"block": 0})"));
  ASSERT_TRUE(run_outline(s, "outline.collapse", R"({"block": 0})"));
  s.state().selection = Selection::collapsed_at(at(0, 1));
  struct Step {
    bool up;
    std::vector<std::string> texts;
    std::uint32_t caret_block;
    const char* error;
  };
  // Blocks 1-3 hide under block 0; block 5 is shown_blocks body text until the
  // group moves below block 4, where it joins the group under block 0.
  const Step steps[] = {
      {false, {"p4", "p0", "p1", "p2", "p3", "p5"}, 1, nullptr},
      {false, {"p4", "p0", "p1", "p2", "p3", "p5"}, 1, "already at the bottom"},
      {true, {"p0", "p1", "p2", "p3", "p5", "p4"}, 0, nullptr},
      {true, {"p0", "p1", "p2", "p3", "p5", "p4"}, 0, "already at the top"},
  };
  for (const Step& st : steps) {
    auto r = s.move_outline_group(st.up);
    // The result has two layers: the outer one says whether the outline move applies at all, the
    // inner one whether it worked. A move stopped at either end is handled here but reports an
    // error.
    ASSERT_TRUE(r);
    if (st.error) {
      ASSERT_FALSE(*r);
      EXPECT_EQ(r->error().display(), st.error);
    } else {
      ASSERT_TRUE(*r) << r->error().display();
    }
    EXPECT_EQ(body_texts(s), st.texts);
    EXPECT_EQ(s.selection(), Selection::collapsed_at(at(st.caret_block, 1)));
    // The move was called directly and not as a command, so the upkeep is run by hand. The next
    // step needs the collapse marks to match the new block positions.
    s.refresh_outline(s.selection());
  }
  // Outside outline view the ordinary paragraph move applies.
  s.state().view.mode = ViewMode::Print;
  // An empty result tells the caller to fall back to the ordinary move.
  EXPECT_FALSE(s.move_outline_group(true));

  Session t(doc_with_levels({1, 10, 1}));
  enter_outline_view(t);
  // The section properties make block 1 the end of a section, so moving the heading below it would
  // put it in another section.
  Block::make_private(t.state().document.body[1]).para()->section = SectionProps{};
  t.state().selection = Selection::collapsed_at(at(0, 0));
  auto refused = t.move_outline_group(false);
  ASSERT_TRUE(refused && !*refused);
  EXPECT_EQ(refused->error().display(), "paragraphs don't move across a section break");
}

TEST(OutlineView, HiddenHeadingsUnderCollapsedSelection) {
  Session s(doc_with_levels({1, 2, 3, 10, 1}));
  enter_outline_view(s);
  ASSERT_TRUE(run_outline(s, "outline.toggle", R"({"block": 0})"));
  s.state().selection = Selection::collapsed_at(at(0, 0));
  using V = std::vector<std::pair<std::uint32_t, std::uint8_t>>;
  // Pairs of block and level for the headings hidden below the selected one. The heading itself
  // and the body text at block 3 aren't included.
  EXPECT_EQ(s.hidden_headings_in_selection(), (V{{1, 2}, {2, 3}}));
  s.state().selection = Selection::collapsed_at(at(4, 0));
  EXPECT_TRUE(s.hidden_headings_in_selection().empty());
}

TEST(OutlineUpkeep, MarksFollowTheirHeadingsAndTheCaretLeavesHiddenText) {
  Session s(doc_with_levels({1, 10, 1, 10}));
  enter_outline_view(s);
  ASSERT_TRUE(run_outline(s, "outline.collapse", R"({"block": 2})"));
  EXPECT_EQ(collapsed_marks(s), (std::vector<std::uint64_t>{2}));
  // A new paragraph above moves the mark down with its heading.
  s.state().selection = Selection::collapsed_at(at(0, 0));
  ASSERT_TRUE(run_outline(s, "text.newParagraph"));
  EXPECT_EQ(collapsed_marks(s), (std::vector<std::uint64_t>{3}));
  // The hash has to agree with the text at the new index, since the upkeep finds a heading again
  // by it.
  EXPECT_EQ(s.view().outline.collapsed[0].second, *outline_view::block_text_hash(s.document(), 3));

  // The caret put into hidden text moves to the next shown_blocks paragraph, or,
  // after a move backwards, to the end of the previous one.
  Session t(doc_with_levels({1, 10, 10, 1, 10}));
  enter_outline_view(t);
  ASSERT_TRUE(run_outline(t, "outline.collapse", R"({"block": 0})"));
  t.state().selection = Selection::collapsed_at(at(0, 0));
  t.state().selection = Selection::collapsed_at(at(1, 1));
  // Receives the selection from before the move, and comparing the two gives the direction. Going
  // from block 0 into hidden block 1 is forwards, so the caret lands at the start of block 3, the
  // next one shown.
  t.refresh_outline(Selection::collapsed_at(at(0, 0)));
  EXPECT_EQ(t.selection(), Selection::collapsed_at(at(3, 0)));
  t.state().selection = Selection::collapsed_at(at(2, 0));
  // From block 4 back into block 2 is backwards, so the caret goes to the end of the collapsed
  // heading, after both characters of p0.
  t.refresh_outline(Selection::collapsed_at(at(4, 0)));
  EXPECT_EQ(t.selection(), Selection::collapsed_at(at(0, 2)));
  // Same text twice: each mark keeps the nearest matching heading.
  Session u(doc_with_levels({1, 10, 1, 10}, {"p0", "p1", "p0", "p3"}));
  ASSERT_TRUE(run_outline(u, "view.outline"));
  ASSERT_TRUE(run_outline(u, "outline.collapse", R"({"block": 2})"));
  // Turns p0 p1 p0 p3 into p1 p0 p3 p0, moving the collapsed heading from 2 to 1. The two matching
  // headings, at 1 and 3, are equally far from the old place, and the mark goes to the earlier
  // one.
  std::rotate(u.state().document.body.begin(), u.state().document.body.begin() + 1, u.state().document.body.end());
  u.refresh_outline(u.selection());
  EXPECT_EQ(collapsed_marks(u), (std::vector<std::uint64_t>{1}));
}

}  // namespace
}  // namespace tavix::word
