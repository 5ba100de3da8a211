/*
 * Checks the outline view from its pure helpers up to whole pages. Blocks are first turned into a
 * list of levels, one for each block; that list, with the collapsed headings and the level to
 * show, decides which blocks are hidden and where a heading's section ends. Each shown paragraph
 * is laid out from a stripped copy, and its marker is drawn to the left of its first line. The
 * last test runs these steps together through layout_document and compares the result with the
 * print layout.
 */
#include <gtest/gtest.h>

#include <map>

#include "word/layout/outline.h"
#include "word/layout/tests/layout_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::layout {
namespace {

using test::serif;

using Levels = std::vector<std::uint8_t>;

// Stored levels count from 0 and outline levels from 1, so 0 becomes 1 and 8 becomes 9. A stored
// 9, no level at all and a table all become 10, the level of body text.
TEST(OutlineLevels, FromParagraphsAndTables) {
  Document doc;
  doc.body = StoryBlocks{};
  EXPECT_TRUE(outline_block_levels(doc).empty());
  EXPECT_TRUE(outline_hidden_blocks({}, {}).empty());
  for (std::optional<std::uint8_t> level : {std::optional<std::uint8_t>(0), std::optional<std::uint8_t>(8),
                                            std::optional<std::uint8_t>(9), std::optional<std::uint8_t>()}) {
    Paragraph p = Paragraph::from_text("titolo", serif());
    p.props.mut().outline_level = level;
    doc.body.push_back(Block::shared(std::move(p)));
  }
  Table t = Table::new_grid(1, 1, 100);
  doc.body.push_back(Block::shared(std::move(t)));
  EXPECT_EQ(outline_block_levels(doc), (Levels{1, 9, 10, 10, 10}));
}

TEST(OutlineLevels, HiddenFlagsTable) {
  const auto hidden = [&](const auto& levels, const auto& collapsed, const auto& show) {
    return outline_hidden_blocks(levels, {collapsed, show});
  };
  // Each row gives the levels, the collapsed blocks, the deepest level shown and the expected
  // hidden flags. In {1, 3, 2} with block 1 collapsed and level 2 shown, block 1 is hidden for
  // being too deep, while block 2 stays because a level 2 ends the section of a level 3. In the
  // rows with 0 and 255 no block is hidden.
  expect_calls<Levels, std::set<std::uint64_t>, std::uint8_t, Levels>(hidden, {
      {{1, 2, 10, 2, 1}, {0}, 10, {0, 1, 1, 1, 0}},
      {{2, 2}, {0}, 10, {0, 0}},
      {{1, 3, 2}, {1}, 2, {0, 1, 0}},
      {{1, 2, 10}, {}, 1, {0, 1, 1}},
      {{1, 2, 10}, {}, 0, {0, 0, 0}},
      {{1, 2, 10}, {}, 255, {0, 0, 0}},
      {{1, 2, 3, 1}, {0, 1}, 10, {0, 1, 1, 0}},  // a collapsed heading inside a hidden section plays no part
  });
}

TEST(OutlineLevels, SectionEndsAndChildren) {
  const Levels l{1, 2, 10, 1};
  // The first value of each pair is one past the last block held: block 0 runs to 3, where the
  // next level 1 stands, and body text at 2 holds only itself. Asking at 4, past the last block,
  // gives 4 back.
  const std::pair<std::uint64_t, std::uint64_t> ends[] = {{3, 0}, {3, 1}, {3, 2}, {4, 3}, {4, 4}};
  for (std::uint64_t s = 0; s < 5; ++s) EXPECT_EQ(outline_section_end(l, s), ends[s]) << s;
  EXPECT_TRUE(outline_has_children(l, 0));
  EXPECT_TRUE(outline_has_children(l, 1));
  EXPECT_FALSE(outline_has_children(l, 2));
  EXPECT_FALSE(outline_has_children(l, 3));
  // An index past the end is accepted and has no children.
  EXPECT_FALSE(outline_has_children(l, 99));
  EXPECT_FALSE(outline_has_children({2, 2}, 0));
}

TEST(OutlineLevels, HiddenInlineObjects) {
  Paragraph p = Paragraph::from_text("abc", serif());
  InlineObject::Image hidden_image;
  hidden_image.w = hidden_image.h = 10;
  hidden_image.float_.hidden = true;
  InlineObject note;
  note.v = InlineObject::NoteRef{NoteKind::Footnote, 1, {}};
  // Each insertion goes to offset 0 and pushes the earlier objects along, so the picture, inserted
  // first, ends up last.
  ASSERT_TRUE(p.insert_object(0, InlineObject(hidden_image), serif()));
  ASSERT_TRUE(p.insert_object(0, note, serif()));
  ASSERT_TRUE(p.insert_object(0, note, serif()));
  // Objects in text order: note, note, hidden picture.
  EXPECT_EQ(hidden_inline_objects({0, 1}, p, 0, 3), (Levels{0, 1, 1}));
  // Without flags for the notes only the picture is hidden, through its own float setting. Flags
  // missing from the first argument count as shown.
  EXPECT_EQ(hidden_inline_objects({}, p, 0, 3), (Levels{0, 0, 1}));
  // The result has one entry for each place asked for: place 2 is the hidden picture, and 3 and 4
  // hold no object and stay 0.
  EXPECT_EQ(hidden_inline_objects({}, p, 2, 5), (Levels{1, 0, 0}));
  EXPECT_TRUE(hidden_inline_objects({1}, p, 3, 3).empty());
}

TEST(OutlineParagraph, DisplayCopy) {
  Document doc;
  Paragraph p = Paragraph::from_text("voce", serif());
  p.props.mut().indent_left = 36;
  p.props.mut().align = Align::Right;
  p.props.mut().page_break_before = true;
  p.props.mut().drop_cap = 3;
  p.props.mut().shading = Rgb{1, 2, 3};
  ASSERT_TRUE(p.format_range(0, 4, [](CharProps& c) {
    c.bold = true;
    c.lang = "it-IT";
  }));
  // With the last argument false the copy loses what would disturb the outline (indent, alignment,
  // page break, drop cap) but keeps the look of the text, such as shading and bold.
  const Paragraph kept = prepare_outline_paragraph(doc, p, false);
  EXPECT_EQ(kept.props->indent_left, 0.0f);
  EXPECT_EQ(kept.props->align, Align::Left);
  EXPECT_EQ(kept.props->page_break_before, false);
  EXPECT_FALSE(kept.props->drop_cap);
  EXPECT_EQ(kept.props->shading, (Rgb{1, 2, 3}));
  EXPECT_EQ(kept.runs[0].props->bold, true);
  // With true the look goes as well. The language stays, since it is a property of the words and
  // not of their appearance.
  const Paragraph plain = prepare_outline_paragraph(doc, p, true);
  EXPECT_FALSE(plain.props->shading);
  EXPECT_FALSE(plain.runs[0].props->bold);
  EXPECT_EQ(plain.runs[0].props->lang, "it-IT");
  EXPECT_FALSE(plain.mark->font);
  EXPECT_EQ(p.props->indent_left, 36.0f);  // the original is unchanged
  // A list paragraph numbered through its style keeps the numbering.
  Style list;
  list.id = "Lista";
  list.name = "Lista";
  list.para.numbering = NumRef{4, 1};
  doc.styles.mut().styles.push_back(list);
  Paragraph item = Paragraph::with_style(Paragraph::from_text("voce", serif()), "Lista");
  const Paragraph copy = prepare_outline_paragraph(doc, item, true);
  EXPECT_FALSE(copy.props->style);
  // The plain copy has no style, so numbering that came only from the style has to be written onto
  // the paragraph itself, or the item would lose its number.
  EXPECT_EQ(copy.props->numbering, (NumRef{4, 1}));
}

TEST(OutlineParagraph, MarkerItems) {
  ParaLayout empty;
  // A paragraph with no lines has no first line to stand a marker beside, so it gives no items.
  EXPECT_TRUE(outline_marker_items(empty, 1, true, true, 50, 50).empty());
  ParaLayout L;
  Line line;
  line.top = 0;
  line.baseline = 10;
  line.xs = {0, 5};
  L.lines.push_back(line);
  auto body = outline_marker_items(L, 10, false, false, 50, 100);
  ASSERT_EQ(body.size(), 1u);
  ASSERT_TRUE(body[0].as<ShapeItem>());
  // The dot is 4 wide and centred at x 40, which is 10 left of the text at 50. The vertical stroke
  // of a heading's marker below stands at the same 40.
  EXPECT_EQ(body[0].as<ShapeItem>()->rect, (Rect{38, 104.2f, 4, 4}));
  auto heading = outline_marker_items(L, 1, true, true, 50, 100);
  ASSERT_EQ(heading.size(), 4u);
  EXPECT_EQ(heading[0].as<ShapeItem>()->fill, (Rgb{110, 110, 110}));
  const auto* plus = heading[2].as<RuleItem>();
  ASSERT_TRUE(plus);
  EXPECT_FLOAT_EQ(plus->x0, 40);
  EXPECT_EQ(plus->border.color, (Rgb{255, 255, 255}));
  const auto* under = heading[3].as<RuleItem>();
  ASSERT_TRUE(under);
  EXPECT_FLOAT_EQ(under->x1 - under->x0, 12);  // a short line still gets 12 pt
  // The underline lies 3 below the baseline: 100 + 10 + 3.
  EXPECT_FLOAT_EQ(under->y0, 113);
  EXPECT_EQ(outline_marker_items(L, 2, false, false, 50, 100).size(), 2u);
}

// The outline view lays the body out as an outline: headings step in by
// their level, body text by the heading above it, each behind the marker
// column with its marker; a collapsed heading hides what it holds and shows
// its underline; the gutter before a first line gives the block.
TEST(OutlineView, PagesShowTheShownParagraphsIndentedWithTheirMarkers) {
  Document doc;
  doc.body = StoryBlocks{};
  const auto add = [&](std::string_view text, std::optional<std::uint8_t> level) {
    Paragraph p = Paragraph::from_text(text, serif());
    p.props.mut().outline_level = level;
    p.props.mut().indent_left = 50;  // the outline view shows no indents of its own
    doc.body.push_back(Block::shared(std::move(p)));
  };
  add("Uno", 0);
  add("testo", std::nullopt);
  add("Due", 1);
  add("altro", std::nullopt);
  LayoutCache cache;
  LayoutOptions options;
  options.view_mode = 4;
  // Maps the index of each body block to the x of its lines, so the size of the map is the number
  // of paragraphs shown on the first page.
  const auto lines_x = [](const DocumentLayout& L) {
    std::map<std::uint32_t, float> out;
    for (const auto& b : L.pages.at(0).items)
      if (const auto* l = b.as<LinesItem>()) out[l->path.front()] = l->x;
    return out;
  };
  const auto count = [](const DocumentLayout& L, auto pred) {
    int n = 0;
    for (const auto& b : L.pages.at(0).items) n += pred(b) ? 1 : 0;
    return n;
  };
  const auto is_marker = [](const LayoutBlock& b) { return b.as<ShapeItem>() != nullptr; };
  const auto is_wave = [](const LayoutBlock& b) {
    const auto* r = b.as<RuleItem>();
    return r && r->border.style == BorderStyle::Wave;
  };
  const DocumentLayout all = layout_document(doc, cache, options);
  ASSERT_EQ(all.pages.size(), 1u);
  const float left = all.pages[0].body.x;
  const auto x = lines_x(all);
  ASSERT_EQ(x.size(), 4u);
  EXPECT_NEAR(x.at(0), left + 16, 0.01);
  // The first heading starts 16 right of the body's edge, past the marker column, and each level
  // adds 21.6. Text below a heading goes one step further in than the heading, so block 3, under
  // the level 2 heading, is two steps in.
  EXPECT_NEAR(x.at(1) - x.at(0), 21.6f, 0.01);
  EXPECT_NEAR(x.at(2) - x.at(0), 21.6f, 0.01);
  EXPECT_NEAR(x.at(3) - x.at(0), 2 * 21.6f, 0.01);
  EXPECT_EQ(count(all, is_marker), 4);
  EXPECT_EQ(count(all, is_wave), 0);
  // The gutter before the second heading's first line.
  const LinesItem* second = nullptr;
  for (const auto& b : all.pages[0].items)
    if (const auto* l = b.as<LinesItem>(); l && l->path.front() == 2) second = l;
  ASSERT_TRUE(second);
  // The gutter is the 16 points left of the text: 10 to the left hits it, while 17 to the left and
  // 1 inside the text miss. Page 1 does not exist and gives no block.
  EXPECT_EQ(all.paragraph_gutter_at(0, second->x - 10, second->y + 2), 2u);
  EXPECT_FALSE(all.paragraph_gutter_at(0, second->x - 17, second->y + 2));
  EXPECT_FALSE(all.paragraph_gutter_at(0, second->x + 1, second->y + 2));
  EXPECT_FALSE(all.paragraph_gutter_at(1, second->x - 10, second->y + 2));

  // The first heading collapsed: only it and nothing under it; its underline.
  options.outline = OutlineView{{0}, 9, false, true};
  const DocumentLayout folded = layout_document(doc, cache, options);
  EXPECT_EQ(lines_x(folded).size(), 1u);
  EXPECT_EQ(count(folded, is_marker), 1);
  EXPECT_EQ(count(folded, is_wave), 1);
  // Level 1 shown: the headings of level 1 alone.
  options.outline = OutlineView{{}, 1, false, true};
  EXPECT_EQ(lines_x(layout_document(doc, cache, options)).size(), 1u);
  // The print layout has no markers.
  const DocumentLayout print = layout_document(doc, cache, {});
  EXPECT_EQ(lines_x(print).size(), 4u);
  EXPECT_EQ(count(print, is_marker), 0);
}

}  // namespace
}  // namespace tavix::word::layout
