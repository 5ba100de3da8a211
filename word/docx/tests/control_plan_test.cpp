/*
 * Checks where the controls of a story are to be written: around whole blocks or as markers inside
 * a paragraph. The helpers turn a short notation into paragraphs and a block list, and
 * plan_story_controls answers with the controls opening before each block, the number closing
 * after each block, and the markers that stay inline. A separate test covers
 * only_control_ends_follow, which asks the same kind of question of one byte offset in a
 * paragraph.
 */
#include "word/docx/detail/wml/content_control_placement.h"

#include <gtest/gtest.h>

#include "common/text/tests/texts_of.h"
#include "word/doc/content_control.h"

namespace tavix {
namespace {

using word::ContentControl;
using word::InlineObject;
using word::Paragraph;

ContentControl control(std::string tag, bool block) {
  ContentControl c;
  c.tag = std::move(tag);
  c.block = block;
  return c;
}

// Pieces in order: "<tag" a block control start, "[tag" an inline one,
// ">" a control end, anything else text.
Paragraph paragraph(const std::vector<std::string>& pieces) {
  Paragraph p;
  for (const std::string& piece : pieces) {
    const std::size_t at = p.text.size();
    // The length check lets a lone "<" or "[" pass as text. Each piece goes in at the end of the
    // text, and a marker lengthens the text too, so the offset is taken afresh every time.
    if (piece.size() > 1 && (piece[0] == '<' || piece[0] == '[')) {
      InlineObject::ControlStart s{word::Boxed<ContentControl>::make(control(piece.substr(1), piece[0] == '<'))};
      EXPECT_TRUE(p.insert_object(at, InlineObject(std::move(s)), {}).has_value());
    } else if (piece == ">") {
      EXPECT_TRUE(p.insert_object(at, InlineObject(InlineObject::ControlEnd{}), {}).has_value());
    } else {
      EXPECT_TRUE(p.insert_text(at, piece, {}).has_value());
    }
  }
  return p;
}

word::BlockList story(std::vector<Paragraph> paragraphs) {
  word::BlockList blocks;
  for (Paragraph& p : paragraphs) blocks.push_back(word::Block::shared(std::move(p)));
  return blocks;
}

std::vector<std::string> tags(const std::vector<ContentControl>& controls) {
  return texts_of(controls, &ContentControl::tag);
}

TEST(ControlPlan, AroundBlocksOrInsideParagraphs) {
  struct Case {
    std::string name;
    std::vector<std::vector<std::string>> paragraphs;
    std::vector<std::vector<std::string>> starts;
    std::vector<std::uint32_t> ends;
    std::size_t inline_markers;
  };
  // For each block i, starts holds the tags opened before it and ends the number closed after it.
  // inline_markers counts starts and ends apart, so one inline control gives 2 and two nested ones
  // give 4. A control over two paragraphs goes around them whatever its flag, whereas one inside a
  // single paragraph needs the flag and nothing but other controls' markers outside it.
  const Case cases[] = {
      {"two paragraphs, even without the block flag", {{"[a", "one"}, {"two", ">"}}, {{"a"}, {}}, {0, 1}, 0},
      {"one paragraph, block flag", {{"<a", "text", ">"}}, {{"a"}}, {1}, 0},
      {"one paragraph, no block flag", {{"[a", "text", ">"}}, {{}}, {0}, 2},
      {"text before the start", {{"x", "<a", "text", ">"}}, {{}}, {0}, 2},
      {"text after the end", {{"<a", "text", ">", "y"}}, {{}}, {0}, 2},
      {"only starts before, only ends after", {{"<a", "<b", "t", ">", ">"}}, {{"a", "b"}}, {2}, 0},
      {"nested inside an inline control", {{"x", "<a", "<b", "t", ">", ">"}}, {{}}, {0}, 4},
      {"unpaired markers are not written", {{">", "t", "<a"}}, {{}}, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Paragraph> ps;
    for (const auto& pieces : c.paragraphs) ps.push_back(paragraph(pieces));
    const ControlPlan plan = plan_story_controls(story(std::move(ps)));
    ASSERT_EQ(plan.starts.size(), c.starts.size());
    for (std::size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(tags(plan.starts[i]), c.starts[i]) << i;
    EXPECT_EQ(plan.ends, c.ends);
    EXPECT_EQ(plan.inline_markers.size(), c.inline_markers);
  }
}

TEST(ControlPlan, ASecondControlStartsAfterTheBlockWhereTheFirstEnds) {
  // a spans blocks 0..1; b starts in block 1 after a's end and spans to block 2.
  const ControlPlan plan = plan_story_controls(
      story({paragraph({"[a", "one"}), paragraph({"two", ">", "[b", "x"}), paragraph({"three", ">"})}));
  // Block 1 already belongs to a, so opening b before it would make the two overlap instead of
  // nest. b therefore opens before block 2 and leaves the "x" of block 1 outside.
  EXPECT_EQ(tags(plan.starts[0]), std::vector<std::string>{"a"});
  EXPECT_EQ(tags(plan.starts[2]), std::vector<std::string>{"b"});
  EXPECT_EQ(plan.ends, (std::vector<std::uint32_t>{0, 1, 1}));
}

TEST(ControlPlan, OnlyControlEndsFollow) {
  // Offsets are bytes, and a marker takes three: the start is at 0, "t" at 3, the two ends at 4
  // and 7. From 4 and 7 just ends follow; 0 has the start and the text ahead, and 5 and 9 fall
  // inside a marker.
  const Paragraph p = paragraph({"<a", "t", ">", ">"});
  EXPECT_TRUE(only_control_ends_follow(p, 4));
  EXPECT_TRUE(only_control_ends_follow(p, 7));
  EXPECT_FALSE(only_control_ends_follow(p, 0));
  EXPECT_FALSE(only_control_ends_follow(p, 5));  // not a character boundary after the marker
  EXPECT_FALSE(only_control_ends_follow(p, 9));
}

}  // namespace
}  // namespace tavix
