#include <gtest/gtest.h>

#include "word/layout/detail/text_box_content.h"
#include "word/layout/tests/layout_fixture.h"

namespace tavix::word::layout {
namespace {

using test::serif;
using test::words;

using detail::TextBoxState;

struct Fixture {
  Document doc;
  LayoutCache cache;
  LayoutOptions options;
  detail::Context ctx{doc, cache, options};
  TextBoxState state;

  std::uint32_t box(std::string_view text, auto&& body) {
    const auto id = doc.add_part_id(PartKind::textBox, BlockList{Block::shared(Paragraph::from_text(text, serif(12)))});
    body(doc.parts[id].body);
    return id;
  }
  // A shape in the body that shows the part at a size.
  void show(std::uint32_t part, float w, float h) {
    InlineObject::Shape s;
    s.w = w;
    s.h = h;
    s.story = part;
    Paragraph p = Paragraph::from_text("", serif(12));
    ASSERT_TRUE(p.insert_object(0, InlineObject(s), serif(12)));
    doc.body.push_back(Block::shared(std::move(p)));
  }
};

std::vector<const LinesItem*> fragments(const std::vector<LayoutBlock>& items) {
  std::vector<const LinesItem*> out;
  for (const auto& b : items)
    if (const auto* l = b.as<LinesItem>()) out.push_back(l);
  return out;
}

std::uint64_t line_count(const std::vector<LayoutBlock>& items) {
  std::uint64_t n = 0;
  for (const auto* l : fragments(items)) n += l->l1 - l->l0;
  return n;
}

TEST(TextBoxContent, InsetsAnchorsAndClipping) {
  Fixture f;
  const auto plain = f.box("testo", [](TextBody&) {});
  auto items = detail::layout_text_box_content(f.ctx, f.state, plain, {100, 200, 150, 60}, 0);
  auto fr = fragments(items);
  ASSERT_EQ(fr.size(), 1u);
  EXPECT_FLOAT_EQ(fr[0]->x, 107.2f);
  EXPECT_NEAR(fr[0]->y, 203.6f, 0.01f);
  // Bottom anchoring puts the text's bottom at the inner bottom.
  const auto bottom = f.box("testo", [](TextBody& b) { b.anchor = TextAnchor::bottom; });
  items = detail::layout_text_box_content(f.ctx, f.state, bottom, {100, 200, 150, 60}, 0);
  EXPECT_NEAR(items_content_bottom(items), 260 - 3.6f, 0.01f);
  // Too much text for the box: centred text starts at the top and is cut.
  const auto tall = f.box(words(60), [](TextBody& b) { b.anchor = TextAnchor::center; });
  items = detail::layout_text_box_content(f.ctx, f.state, tall, {0, 0, 150, 60}, 0);
  fr = fragments(items);
  ASSERT_FALSE(fr.empty());
  EXPECT_NEAR(fr[0]->y, 3.6f, 0.01f);
  EXPECT_LE(items_content_bottom(items), 60 - 3.6f + 0.5f);
  // Growing with its text: nothing is cut.
  f.doc.parts[tall].body.auto_fit = true;
  items = detail::layout_text_box_content(f.ctx, f.state, tall, {0, 0, 150, 60}, 0);
  EXPECT_GT(items_content_bottom(items), 100);
  // A box narrower than 12 pt lays out at 12 pt: one word a line at most.
  const auto narrow = f.box("a b c", [](TextBody& b) { b.inset = std::array<std::int64_t, 4>{0, 0, 0, 0}; });
  items = detail::layout_text_box_content(f.ctx, f.state, narrow, {0, 0, 0, 200}, 0);
  EXPECT_EQ(line_count(items), 3u);
}

TEST(TextBoxContent, VerticalAndStackedText) {
  Fixture f;
  const auto turned = f.box("testo", [](TextBody& b) { b.vert = TextVert::vert; });
  const auto t1 = detail::layout_text_box_content(f.ctx, f.state, turned, {100, 200, 60, 150}, 0);
  auto fr = fragments(t1);
  ASSERT_EQ(fr.size(), 1u);
  EXPECT_EQ(fr[0]->turn, 1);
  EXPECT_LT(fr[0]->x, 160 - 7.2f + 0.01f);  // from the right edge leftwards
  EXPECT_GT(fr[0]->x, 100);
  const auto up = f.box("testo", [](TextBody& b) { b.vert = TextVert::vert270; });
  const auto t2 = detail::layout_text_box_content(f.ctx, f.state, up, {100, 200, 60, 150}, 0);
  fr = fragments(t2);
  ASSERT_EQ(fr.size(), 1u);
  EXPECT_EQ(fr[0]->turn, 2);
  const auto stacked = f.box("abcd", [](TextBody& b) {
    b.vert = TextVert::stacked;
    b.auto_fit = true;
  });
  EXPECT_EQ(line_count(detail::layout_text_box_content(f.ctx, f.state, stacked, {0, 0, 200, 40}, 0)), 4u);
}

TEST(TextBoxContent, ChainsFlowOneText) {
  Fixture f;
  // Three boxes; the text fits in the first.
  std::uint32_t ids[3];
  for (auto& id : ids) id = f.box("", [](TextBody&) {});
  f.doc.parts[ids[0]].blocks = BlockList{Block::shared(Paragraph::from_text("breve", serif(12)))};
  f.doc.parts[ids[0]].body.next = ids[1];
  f.doc.parts[ids[1]].body.next = ids[2];
  for (auto id : ids) f.show(id, 150, 60);
  EXPECT_EQ(line_count(detail::layout_text_box_content(f.ctx, f.state, ids[0], {0, 0, 150, 60}, 0)), 1u);
  EXPECT_TRUE(detail::layout_text_box_content(f.ctx, f.state, ids[1], {0, 100, 150, 60}, 0).empty());
  EXPECT_TRUE(detail::layout_text_box_content(f.ctx, f.state, ids[2], {0, 200, 150, 60}, 0).empty());
  EXPECT_EQ(detail::text_box_chain_head(f.doc, f.state, ids[2]), ids[0]);
  EXPECT_EQ(detail::text_box_chain_head(f.doc, f.state, 999), 999u);

  // A long paragraph split over two boxes: the second shows the lines the
  // first could not, from its own top.
  Fixture g;
  const auto a = g.box(words(40), [](TextBody&) {});
  const auto b = g.box("", [](TextBody&) {});
  g.doc.parts[a].body.next = b;
  g.show(a, 150, 60);
  g.show(b, 150, 600);
  const auto first = detail::layout_text_box_content(g.ctx, g.state, a, {0, 0, 150, 60}, 0);
  const auto second = detail::layout_text_box_content(g.ctx, g.state, b, {0, 300, 150, 600}, 0);
  const auto f1 = fragments(first), f2 = fragments(second);
  ASSERT_EQ(f1.size(), 1u);
  ASSERT_EQ(f2.size(), 1u);
  EXPECT_EQ(f2[0]->l0, f1[0]->l1);  // continues with the next line
  EXPECT_EQ(f2[0]->l1, f2[0]->para->lines.size());
  EXPECT_NEAR(f2[0]->y, 303.6f, 0.01f);
  EXPECT_FALSE(detail::fit_text_box_height(g.ctx, g.state, a, 150).first);  // linked boxes keep their height
}

TEST(TextBoxContent, FittedHeightsAndTheGuard) {
  Fixture f;
  const auto one = f.box("riga", [](TextBody& b) { b.auto_fit = true; });
  const auto [fits, h] = detail::fit_text_box_height(f.ctx, f.state, one, 150);
  ASSERT_TRUE(fits);
  const auto items = detail::layout_text_box_blocks(f.ctx, one, f.doc.parts[one].blocks, 0, 0, 150 - 14.4f);
  EXPECT_FLOAT_EQ(h, items_content_bottom(items) + 7.2f);
  EXPECT_GT(h, 12);
  const auto empty = f.doc.add_part_id(PartKind::textBox, BlockList{});
  f.doc.parts[empty].body.auto_fit = true;
  f.doc.parts[empty].blocks = BlockList{};  // no block at all: only the insets
  EXPECT_EQ(detail::fit_text_box_height(f.ctx, f.state, empty, 150), (std::pair<bool, float>{true, 7.2f}));
  const auto fixed = f.box("riga", [](TextBody&) {});
  EXPECT_FALSE(detail::fit_text_box_height(f.ctx, f.state, fixed, 150).first);
  EXPECT_FALSE(detail::fit_text_box_height(f.ctx, f.state, 12345, 150).first);

  detail::TextBoxLayoutGuard guard;
  EXPECT_TRUE(guard.push(1));
  EXPECT_FALSE(guard.push(1));  // already being laid out
  EXPECT_TRUE(guard.push(2));
  EXPECT_TRUE(guard.push(3));
  EXPECT_TRUE(guard.push(4));
  EXPECT_FALSE(guard.push(5));  // four nested
  for (int i = 0; i < 3; ++i) guard.pop();
  int accepted = 0;
  for (std::uint32_t k = 10; k < 200; ++k)
    if (guard.push(k)) {
      ++accepted;
      guard.pop();
    }
  EXPECT_EQ(accepted, 60);  // 64 entries under one outermost box
  guard.pop();
  EXPECT_TRUE(guard.push(7));  // a new outermost box has its own budget
  // A box refused by the guard shows nothing.
  f.state.guard.stack = {one};
  EXPECT_TRUE(detail::layout_text_box_content(f.ctx, f.state, one, {0, 0, 100, 100}, 0).empty());
}

}  // namespace
}  // namespace tavix::word::layout
