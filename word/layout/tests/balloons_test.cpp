#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "word/layout/detail/balloons.h"
#include "word/layout/tests/layout_fixture.h"

namespace tavix::word::layout {
namespace {

using test::serif;

struct Fixture {
  Document doc;
  LayoutCache cache;
  LayoutOptions options;

  Fixture(std::vector<std::string> paragraphs) {
    doc.body = StoryBlocks{};
    for (const auto& t : paragraphs) doc.body.push_back(Block::shared(Paragraph::from_text(t, serif())));
  }
  std::uint32_t comment(std::uint32_t id, std::string author, std::optional<std::uint32_t> parent,
                        std::string text = "nota") {
    const auto part = doc.add_part_id(PartKind::comment, BlockList{Block::shared(Paragraph::from_text(text, serif()))});
    Comment c;
    c.author = std::move(author);
    c.parent = parent;
    c.part = part;
    doc.comments[id] = c;
    return id;
  }
  void mark(std::uint32_t block, std::size_t off, std::uint32_t id) {
    ASSERT_TRUE(Block::make_private(doc.body[block]).para()->insert_object(
        off, InlineObject(InlineObject::CommentStart{id}), serif()));
  }
  // The end of a comment's range, or its reference where it has no range.
  void mark_end(std::uint32_t block, std::size_t off, std::uint32_t id) {
    ASSERT_TRUE(Block::make_private(doc.body[block]).para()->insert_object(
        off, InlineObject(InlineObject::CommentEnd{id}), serif()));
  }
  DocumentLayout balloons() {
    DocumentLayout L = layout_document(doc, cache, options);
    detail::Context ctx{doc, cache, options};
    detail::layout_comment_balloons(ctx, L);
    return L;
  }
};

std::vector<const FillItem*> fills(const LayoutPage& page, Rgb color) {
  std::vector<const FillItem*> out;
  for (const auto& b : page.items)
    if (const auto* f = b.as<FillItem>(); f && f->color == color && f->rect.width == 3) out.push_back(f);
  return out;
}

TEST(CommentBalloons, AnchorsAndReplies) {
  Fixture f({"uno due", "tre"});
  f.comment(1, "A", std::nullopt);
  f.comment(2, "B", 1);
  f.comment(3, "A", 2);
  f.comment(4, "C", 99);  // names a missing comment: a root of its own
  f.comment(5, "D", 6);   // a cycle of replies ends
  f.comment(6, "D", 5);
  f.mark(0, 0, 1);
  f.mark(0, 3, 2);   // a reply's mark is ignored
  f.mark(1, 0, 1);   // a second mark of the same root
  f.mark(1, 3, 4);
  f.mark(1, 3, 77);  // not a comment
  const auto anchors = collect_comment_anchors(f.doc);
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchors[0].comment, 1u);
  EXPECT_EQ(anchors[0].position.path, (IndexPath{0}));
  EXPECT_EQ(anchors[0].position.off, 0u);
  EXPECT_EQ(anchors[1].comment, 4u);
  const auto replies = collect_comment_replies(f.doc);
  EXPECT_EQ(replies.at(1), (std::vector<std::uint32_t>{2, 3}));
  EXPECT_FALSE(replies.contains(4));
}

// A comment marked only by its reference (no range start, as some writers
// save it) anchors at the reference; a ranged one keeps its start.
TEST(CommentBalloons, AReferenceWithoutARangeIsTheAnchor) {
  Fixture f({"uno due", "tre quattro"});
  f.comment(1, "A", std::nullopt);
  f.comment(2, "B", std::nullopt);
  // Marked from the back, so that each offset is still the text's.
  f.mark_end(0, 3, 1);  // the reference only
  f.mark_end(1, 7, 1);  // a second reference of comment 1
  f.mark_end(1, 3, 2);  // a range's end is not its anchor
  f.mark(1, 0, 2);
  // (comment, paragraph, offset) of each anchor, in order.
  std::vector<std::tuple<std::uint32_t, IndexPath, std::uint64_t>> got;
  for (const CommentAnchor& a : collect_comment_anchors(f.doc)) got.emplace_back(a.comment, a.position.path, a.position.off);
  EXPECT_TRUE(got == (decltype(got){{1, IndexPath{0}, 3}, {2, IndexPath{1}, 0}}));
  // And it gets its balloon beside the page.
  const auto L = f.balloons();
  ASSERT_FALSE(L.pages.empty());
  EXPECT_EQ(fills(L.pages[0], Rgb{176, 30, 143}).size(), 1u);
}

TEST(CommentBalloons, NothingAnchoredInTheBody) {
  Fixture f({"testo"});
  f.comment(1, "A", std::nullopt);
  const auto L = f.balloons();
  ASSERT_FALSE(L.pages.empty());
  const auto width = layout_document(f.doc, f.cache, f.options).pages[0].width;
  EXPECT_EQ(L.pages[0].width, width);
}

TEST(CommentBalloons, ColoursStackingAndMargin) {
  Fixture f({"uno due tre quattro"});
  f.comment(1, "A", std::nullopt);
  f.comment(2, "B", std::nullopt);
  f.comment(3, "A", std::nullopt);
  f.comment(4, "   ", std::nullopt);
  f.comment(5, "B", 2, "risposta");
  for (std::uint32_t id : {4u, 3u, 2u, 1u}) f.mark(0, 0, id);
  const auto plain = layout_document(f.doc, f.cache, f.options);
  const auto L = f.balloons();
  const auto& page = L.pages[0];
  EXPECT_EQ(page.width, plain.pages[0].width + 216);
  EXPECT_EQ(page.markup_width, 216);
  const Rgb a{176, 30, 143}, b{30, 110, 176}, c{46, 139, 62};
  ASSERT_EQ(fills(page, a).size(), 2u);  // comments 1 and 3
  ASSERT_EQ(fills(page, b).size(), 1u);  // comment 2 with its reply
  ASSERT_EQ(fills(page, c).size(), 1u);  // the blank author is the third
  // Four balloons at one anchor: stacked 6 pt apart from 10 pt above it.
  std::vector<const FillItem*> bars;
  for (const auto& item : page.items)
    if (const auto* fi = item.as<FillItem>(); fi && fi->rect.width == 3) bars.push_back(fi);
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_FLOAT_EQ(bars[0]->rect.x, plain.pages[0].width + 9);
  EXPECT_GE(bars[0]->rect.y, 12);
  for (std::size_t i = 1; i < bars.size(); ++i)
    EXPECT_NEAR(bars[i]->rect.y, bars[i - 1]->rect.y + bars[i - 1]->rect.height + 6, 0.01f);
  // The thread with a reply is the tallest: a separator and a second text.
  const auto* thread = fills(page, b)[0];
  for (const auto* other : bars)
    if (other != thread) EXPECT_GT(thread->rect.height, other->rect.height);
  // The blank author's name line shows "Author" (6 bytes).
  bool author_line = false;
  for (const auto& item : page.items)
    if (const auto* l = item.as<LinesItem>(); l && l->path == IndexPath{0xFFFFFFFFu} && l->para->text_len == 6)
      author_line = true;
  EXPECT_TRUE(author_line);
}

TEST(CommentBalloons, BalloonsPastTheBottomAreDropped) {
  Fixture f({"testo"});
  SectionProps& s = f.doc.last_section;
  s.page_h = 200;
  s.margin_top = s.margin_bottom = 20;
  std::string longer;
  for (int i = 0; i < 40; ++i) longer += "parola ";
  for (std::uint32_t id = 1; id <= 4; ++id) {
    f.comment(id, "A", std::nullopt, longer);
    f.mark(0, 0, id);
  }
  const auto L = f.balloons();
  std::vector<const FillItem*> bars;
  for (const auto& item : L.pages[0].items)
    if (const auto* fi = item.as<FillItem>(); fi && fi->rect.width == 3) bars.push_back(fi);
  ASSERT_FALSE(bars.empty());
  EXPECT_LT(bars.size(), 4u);
  for (const auto* bar : bars) EXPECT_LE(bar->rect.y + bar->rect.height, 200 - 12 + 0.01f);
}

}  // namespace
}  // namespace tavix::word::layout
