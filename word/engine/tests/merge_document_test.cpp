// One document merged into another keeping its own look: styles under ids
// of their own with the document defaults folded in, lists renumbered, and
// parts, notes and comments under new ids.
#include <gtest/gtest.h>

#include "word/engine/merge_document.h"

namespace tavix::word {
namespace {

// The id doubles as the name, and without `based_on` the style is a root. A size is set on each
// call, so a caller that wants none has to reset it afterwards.
Style sized(std::string_view id, float size, std::optional<std::string> based_on = std::nullopt) {
  Style s;
  s.id = std::string(id);
  s.name = std::string(id);
  s.based_on = std::move(based_on);
  s.chr.size = size;
  return s;
}

// A source whose styles share the receiver's ids with other looks, with a
// list, a header, a footnote and a comment.
Document styled_source() {
  Document src;
  src.styles.mut() = StyleSheet::empty();
  // Size 8 and Georgia are set in the defaults and in none of the styles, so finding them on
  // "B1-Normal" later proves that the defaults were folded in.
  src.styles.mut().default_chr.size = 8;
  src.styles.mut().default_chr.font = "Georgia";
  Style normal = sized("Normal", 0);
  // `sized` stored a 0 here. Left in place it would count as Normal's own size and hide whether
  // the default 8 arrives.
  normal.chr.size.reset();
  normal.default_ = true;
  src.styles.mut().insert_or_replace(normal);
  src.styles.mut().insert_or_replace(sized("Heading1", 12, "Normal"));
  const std::uint32_t list = src.numbering.mut().add_list_id(ListTemplate{});
  Paragraph heading = Paragraph::from_text("Titolo", {});
  heading.props.mut().style = "Heading1";
  // Left without a style on purpose: it must end up under the source's default style when the
  // source keeps its own styles.
  Paragraph item = Paragraph::from_text("punto", {});
  item.props.mut().numbering = NumRef{list, 0};
  const std::uint32_t note = src.add_part_id(PartKind::footnote, {Block::shared(Paragraph::from_text("nota", {}))});
  // Offset 5 is the end of "punto", so the reference follows the text. It is the paragraph's only
  // object, which lets the test find it with `front()`.
  EXPECT_TRUE(item.insert_object(5, InlineObject{InlineObject::NoteRef{NoteKind::Footnote, note, {}}}, {}));
  const std::uint32_t said = src.add_part_id(PartKind::comment, {Block::shared(Paragraph::from_text("detto", {}))});
  // Two ids to renumber: 7, which the CommentStart in the heading names, and `said`, the part that
  // holds the comment's text.
  src.comments[7] = Comment{.author = "A", .part = said};
  EXPECT_TRUE(heading.insert_object(0, InlineObject{InlineObject::CommentStart{7}}, {}));
  src.body = {Block::shared(std::move(heading)), Block::shared(std::move(item))};
  // The header hangs on the document's final section, not on a paragraph, so a merge with sections
  // has to move it onto the last paragraph.
  src.last_section.headers.default_ =
      src.add_part_id(PartKind::header, {Block::shared(Paragraph::from_text("testata", {}))});
  return src;
}

TEST(MergeDocument, OwnStylesKeepTheSourcesLookUnderIdsOfTheirOwn) {
  Document dest;
  dest.styles.mut().insert_or_replace(sized("Heading1", 30, "Normal"));
  // The receiver takes a list id first, so that a source list kept under its old number could be
  // mistaken for this one.
  const std::uint32_t dest_list = dest.numbering.mut().add_list_id(ListTemplate{});
  MergeOptions options;
  // The prefix goes in front of the source's style ids: "Heading1" becomes "B1-Heading1".
  options.own_styles = "B1-";
  options.adopt_parts = true;
  options.sections = true;
  const Fragment merged = merge_document(dest, styled_source(), options);
  ASSERT_EQ(merged.blocks.size(), 2u);
  EXPECT_TRUE(merged.parts.empty());
  // The receiver's styles stay; the source's come in renamed, its defaults
  // folded into its root style.
  EXPECT_EQ(dest.styles->get("Heading1")->chr.size, 30.0f);
  ASSERT_TRUE(dest.styles->get("B1-Heading1"));
  // The parent link has to be renamed along with the style, or the heading would inherit from the
  // receiver's styles instead of the source's Normal.
  EXPECT_EQ(dest.styles->get("B1-Heading1")->based_on, "B1-Normal");
  const Style* normal = dest.styles->get("B1-Normal");
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->chr.size, 8.0f);
  EXPECT_EQ(normal->chr.font, "Georgia");
  // The default flag is dropped, so the incoming root style does not compete to be the receiver's
  // default.
  EXPECT_FALSE(normal->default_);
  const Paragraph& heading = *merged.blocks[0].para();
  const Paragraph& item = *merged.blocks[1].para();
  EXPECT_EQ(heading.props->style, "B1-Heading1");
  EXPECT_EQ(item.props->style, "B1-Normal") << "a paragraph without a style takes the source's default";
  // Lists after the receiver's.
  ASSERT_TRUE(item.props->numbering);
  EXPECT_NE(item.props->numbering->num, dest_list);
  // A new number alone is not enough; it must also lead to a list definition in the receiver.
  EXPECT_TRUE(dest.numbering->abstract_for(item.props->numbering->num));
  // Parts, notes and comments under the receiver's new ids.
  const auto* note = item.objects.front().as<InlineObject::NoteRef>();
  ASSERT_TRUE(note);
  ASSERT_TRUE(dest.parts.find(note->id) != dest.parts.end());
  EXPECT_EQ(dest.story_text(StoryRef::of_part(note->id)), "nota");
  const auto* start = heading.objects.front().as<InlineObject::CommentStart>();
  ASSERT_TRUE(start);
  ASSERT_TRUE(dest.comments.find(start->id) != dest.comments.end());
  // Follows the whole chain: the start mark's id finds the comment, whose part id finds the text.
  EXPECT_EQ(dest.story_text(StoryRef::of_part(dest.comments.find(start->id)->second.part)), "detto");
  // The final section closes the last paragraph, its header in the receiver.
  ASSERT_TRUE(item.section);
  ASSERT_TRUE(item.section->headers.default_);
  EXPECT_EQ(dest.story_text(StoryRef::of_part(*item.section->headers.default_)), "testata");
}

TEST(MergeDocument, OwnStyleIdsMeetNeitherTheReceiversNorEachOther) {
  Document dest;
  // Takes the id that prefix and "X" would give. A way out such as "B1-X_" would in turn be the
  // plain prefixed id of the source's second style, "X_".
  dest.styles.mut().insert_or_replace(sized("B1-X", 30));
  Document src;
  src.styles.mut().insert_or_replace(sized("X", 10));
  src.styles.mut().insert_or_replace(sized("X_", 12));
  Paragraph x = Paragraph::from_text("x", {});
  x.props.mut().style = "X";
  Paragraph y = Paragraph::from_text("y", {});
  y.props.mut().style = "X_";
  src.body = {Block::shared(std::move(x)), Block::shared(std::move(y))};
  MergeOptions options;
  options.own_styles = "B1-";
  const Fragment merged = merge_document(dest, std::move(src), options);
  EXPECT_EQ(dest.styles->get("B1-X")->chr.size, 30.0f) << "the receiver's style stays";
  const std::optional<std::string> first = merged.blocks[0].para()->props->style;
  const std::optional<std::string> second = merged.blocks[1].para()->props->style;
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, "B1-X");
  EXPECT_NE(*first, *second);
  ASSERT_TRUE(dest.styles->get(*first) && dest.styles->get(*second));
  // Sizes 10 and 12 show which definition each new id leads to, so two distinct but swapped ids
  // would fail as well.
  EXPECT_EQ(dest.styles->get(*first)->chr.size, 10.0f);
  EXPECT_EQ(dest.styles->get(*second)->chr.size, 12.0f);
}

TEST(MergeDocument, WithoutOwnStylesTheReceiversDefinitionsWin) {
  Document dest;
  dest.styles.mut().insert_or_replace(sized("Heading1", 30, "Normal"));
  const Fragment merged = merge_document(dest, styled_source());
  EXPECT_EQ(dest.styles->get("Heading1")->chr.size, 30.0f);
  EXPECT_FALSE(dest.styles->get("B1-Heading1"));
  EXPECT_EQ(merged.blocks[0].para()->props->style, "Heading1");
  // With no prefix, the paragraph stays unstyled and so falls under the receiver's default.
  EXPECT_FALSE(merged.blocks[1].para()->props->style);
  EXPECT_FALSE(merged.parts.empty()) << "the parts come with the fragment under their own ids";
}

}  // namespace
}  // namespace tavix::word
