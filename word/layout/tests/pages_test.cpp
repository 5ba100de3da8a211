#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "word/layout/debug_text.h"
#include "word/layout/detail/pagination.h"
#include "word/layout/pages.h"
#include "word/layout/tests/layout_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::layout {
namespace {

using test::kept_clear;
using test::para;
using test::png_with_alpha;
using test::serif;
using test::small_pages;
using test::square_pages;
using test::words;

// A table of two rows of one "piede" cell, 160 wide, positioned across
// against the margin and down against `v_rel` at `y`.
Table footer_table(RelativeFrom v_rel, float y, std::optional<FloatAlign> h_align = std::nullopt) {
  TableFloat f;
  f.h_rel = RelativeFrom::Margin;
  if (h_align) f.h_align = *h_align;
  f.v_rel = v_rel;
  f.y = y;
  Table t = Table::new_grid(2, 1, 160);
  // Rows of 15 points whatever the line spacing of the table's style.
  for (auto& row : t.rows) {
    row.cells[0].blocks = BlockList{Block::shared(para("piede"))};
    row.props.height = 15;
    row.props.height_rule = HeightRule::Exact;
  }
  t.props.float_ = f;
  return t;
}

struct Placed {
  std::uint64_t page;
  std::uint64_t l0, l1;
};

// The fragments of a top-level body paragraph.
std::vector<Placed> placed(const DocumentLayout& l, std::uint32_t block) {
  std::vector<Placed> out;
  for (const auto& [pi, ii] : l.body_fragments(IndexPath{block})) {
    const auto* item = l.pages[pi].items[ii].as<LinesItem>();
    out.push_back({pi, item->l0, item->l1});
  }
  return out;
}

DocumentLayout lay_out(const Document& doc) {
  LayoutCache cache;
  return layout_document(doc, cache, {});
}

float line_h(const DocumentLayout& l) {
  for (const auto& p : l.pages)
    for (const auto& b : p.items)
      if (const auto* item = b.as<LinesItem>()) return item->para->lines.front().height;
  return 0;
}

// A one-cell table 160 wide whose cell holds `lines` paragraphs "riga".
Table cell_of_lines(int lines) {
  Table t = Table::new_grid(1, 1, 160);
  BlockList cell;
  for (int i = 0; i < lines; ++i) cell.push_back(Block::shared(para("riga")));
  t.rows[0].cells[0].blocks = std::move(cell);
  return t;
}

// A picture of w x h points, in line with the text or floating with `wrap`.
InlineObject::Image picture_of(float w, float h, WrapKind wrap = WrapKind::Inline) {
  InlineObject::Image im;
  im.w = w;
  im.h = h;
  im.float_.wrap = wrap;
  return im;
}

TEST(BlockGeometry, TurnAndTranslate) {
  LayoutBlock fill = FillItem{Rect{0, 0, 100, 20}, {}};
  LayoutBlock a = fill, b = fill;
  turn_block(a, 1, 300, 50);
  turn_block(b, 2, 300, 50);
  EXPECT_EQ(a.as<FillItem>()->rect, (Rect{280, 50, 20, 100}));
  EXPECT_EQ(b.as<FillItem>()->rect, (Rect{300, -50, 20, 100}));
  ClipItem clip{Rect{0, 0, 10, 10}, {}, {fill}};
  LayoutBlock c = clip;
  translate_block(c, 10, 0);
  translate_block(c, 10, 0);
  EXPECT_EQ(c.as<ClipItem>()->items[0].as<FillItem>()->rect.x, 20);
  LayoutBlock lines = LinesItem{};
  turn_block(lines, 1, 0, 0);
  turn_block(lines, 2, 0, 0);
  EXPECT_EQ(lines.as<LinesItem>()->turn, 1);
}

TEST(BlockGeometry, ClipAtLimit) {
  // A paragraph of three lines whose bottoms are 40, 80 and 120.
  auto L = std::make_shared<ParaLayout>();
  for (int i = 0; i < 3; ++i) {
    Line line;
    line.top = 40.0f * float(i);
    line.height = 40;
    L->lines.push_back(line);
  }
  SharedParaLayout shared = L;
  auto single = std::make_shared<ParaLayout>();
  Line tall;
  tall.height = 140;
  single->lines.push_back(tall);
  SharedParaLayout one = single;
  struct Case {
    const char* name;
    std::vector<LayoutBlock> blocks;
    float limit;
    std::size_t kept;
    std::uint64_t first_end;
  } cases[] = {
      {"three lines keep two", {LinesItem{{}, {0}, shared, 0, 3, 0, 0, 0}}, 100, 1, 2},
      {"a first tall line stays whole", {LinesItem{{}, {0}, one, 0, 1, 0, 0, 0}}, 100, 1, 1},
      {"a second tall fragment goes",
       {LinesItem{{}, {0}, one, 0, 1, 0, 0, 0}, LinesItem{{}, {1}, one, 0, 1, 0, 0, 0}},
       100,
       1,
       1},
      {"a picture just above the cut stays", {ImageItem{"", {}, {}, {}, Rect{0, 100.4f, 5, 5}, {}, 0}}, 100, 1, 0},
      {"a picture below the cut goes", {ImageItem{"", {}, {}, {}, Rect{0, 100.4f, 5, 5}, {}, 0}}, 99, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = clip_blocks_at(c.blocks, c.limit);
    ASSERT_EQ(out.size(), c.kept);
    if (c.first_end)
      if (const auto* l = out[0].as<LinesItem>()) {
        EXPECT_EQ(l->l1, c.first_end);
      }
  }
  auto rules = clip_blocks_at({RuleItem{0, 90, 0, 130, {}}, RuleItem{0, 120, 0, 130, {}}}, 100);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_FLOAT_EQ(rules[0].as<RuleItem>()->y1, 100.5f);
}

TEST(WidowOrphan, Table) {
  expect_calls<std::uint64_t, std::uint64_t, std::uint64_t, bool, bool, std::uint64_t>(widow_orphan_end, {
      {0, 1, 3, true, false, 0},   // the first line alone would stay: all move
      {0, 1, 3, true, true, 1},    // at the top of the column it stays
      {0, 2, 3, true, false, 0},   // two of three lines, the last alone moves: all move
      {0, 2, 3, true, true, 2},
      {0, 3, 4, true, false, 2},   // four lines: two stay, two move
      {2, 4, 5, true, false, 3},   // a middle piece of two leaves one line more
      {0, 1, 3, false, false, 1},  // without control nothing changes
      {0, 2, 4, true, false, 2},   // two stay, two move: nothing alone
      {0, 3, 3, true, false, 3},   // all fit
      {0, 1, 1, true, false, 1},   // one line is never a widow
  });
}

TEST(PlaceFragment, BordersAndShading) {
  auto L = std::make_shared<ParaLayout>();
  Line line;
  line.height = 10;
  L->lines = {line, line};
  L->lines[1].top = 10;
  L->rp.indent_left = 36;
  L->rp.indent_first = -18;
  Border b;
  b.width = 1;
  b.color = Rgb{0, 0, 0};
  b.space = 4;
  Borders set;
  set.left = b;
  set.top = b;
  Border right = b;
  right.space = 10;
  set.right = right;
  L->rp.borders = set;
  L->rp.shading = Rgb{200, 200, 200};
  std::vector<LayoutBlock> out;
  place_fragment(out, StoryRef::body(), {0}, L, 100, 0, 300, 1, 2);
  ASSERT_GE(out.size(), 3u);
  const auto* fill = out[0].as<FillItem>();
  ASSERT_TRUE(fill);
  EXPECT_FLOAT_EQ(fill->rect.x, 100 + 18 - 4);   // the smaller indent, less the left space
  EXPECT_FLOAT_EQ(fill->rect.width, 300 - 18 + 8);
  // A second piece of the paragraph: no top border, side borders on it.
  int tops = 0, sides = 0;
  for (const auto& blk : out)
    if (const auto* r = blk.as<RuleItem>()) (r->y0 == r->y1 ? tops : sides)++;
  EXPECT_EQ(tops, 0);
  EXPECT_EQ(sides, 2);
  EXPECT_FLOAT_EQ(out[2].as<RuleItem>()->x0, 100 + 18 - 4);
  out.clear();
  place_fragment(out, StoryRef::body(), {0}, L, 0, 0, 300, 0, 0);
  EXPECT_TRUE(out.empty());
}

// Paragraphs that share a border box across a page break leave it open at
// the break, as a paragraph split over pages does; a neighbour with other
// indents keeps its own box.
TEST(PlaceFragment, SharedBorderBoxOverPagesAndOtherIndents) {
  Border b;
  b.width = 0.5f;
  b.space = 1;
  Borders box{b, b, b, b, std::nullopt, std::nullopt};
  std::vector<Paragraph> ps = {para("uno"), para("due"), para("tre")};
  for (auto& p : ps) p.props.mut().borders = box;
  ps[1].props.mut().page_break_before = true;
  ps[2].props.mut().indent_left = 10;
  const auto l = lay_out(small_pages(std::move(ps)));
  ASSERT_EQ(l.pages.size(), 2u);
  const auto across = [&](std::size_t page) {
    std::vector<float> ys;
    for (const auto& item : l.pages[page].items)
      if (const auto* r = item.as<RuleItem>(); r && r->y0 == r->y1) ys.push_back(r->y0);
    std::sort(ys.begin(), ys.end());
    return ys;
  };
  const auto sides = [&](std::size_t page) {
    std::size_t n = 0;
    for (const auto& item : l.pages[page].items)
      if (const auto* r = item.as<RuleItem>(); r && r->x0 == r->x1) ++n;
    return n;
  };
  // Page 1: the top of the box only; page 2: the bottom of the second
  // paragraph, and the whole box of the third.
  const auto first = across(0), second = across(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NEAR(first[0], 20 - 1, 0.01);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_GT(second[0], 20);
  EXPECT_EQ(sides(0), 2u);
  EXPECT_EQ(sides(1), 4u);
}

TEST(Pagination, ParagraphsFlowOverPages) {
  std::vector<Paragraph> ps;
  for (int i = 0; i < 40; ++i) ps.push_back(para(words(12)));
  const Document doc = small_pages(std::move(ps));
  const auto l = lay_out(doc);
  ASSERT_GT(l.pages.size(), 3u);
  for (const auto& page : l.pages) {
    EXPECT_EQ(page.width, 200);
    EXPECT_EQ(page.height, 200);
    for (const auto& b : page.items)
      if (b.as<LinesItem>()) {
        const auto [top, bottom] = block_vertical_extent(b);
        EXPECT_GE(top, 20 - 0.01f);
        EXPECT_LE(bottom, 180 + 0.01f);
      }
  }
  std::uint64_t page = 0;
  for (std::uint32_t b = 0; b < 40; ++b) {
    const auto frags = placed(l, b);
    ASSERT_FALSE(frags.empty());
    EXPECT_GE(frags.front().page, page);
    page = frags.back().page;
  }
  EXPECT_EQ(l.pages.back().number, l.pages.size());
}

TEST(Pagination, KeepRules) {
  // Paragraph 0 fills most of the page; paragraph 1 is short; paragraph 2
  // is long. The keep settings of paragraph 1 decide where it goes.
  const auto build = [](bool keep_next, bool keep_lines, int first_words, int second_words = 20) {
    std::vector<Paragraph> ps{para(words(first_words)), para(words(second_words)), para(words(60))};
    ps[1].props.mut().keep_next = keep_next;
    ps[1].props.mut().keep_lines = keep_lines;
    ps[1].props.mut().widow_control = false;
    return small_pages(std::move(ps));
  };
  const auto probe = lay_out(build(false, false, 10));
  const float lh = line_h(probe);
  ASSERT_GT(lh, 5);
  // Enough words to leave about two lines free at the bottom of page 1.
  int fill = 10;
  for (; fill < 400; fill += 3) {
    const auto l = lay_out(small_pages({para(words(fill))}));
    const auto& lines = l.pages[0].items;
    float bottom = 0;
    for (const auto& b : lines) bottom = std::max(bottom, block_vertical_extent(b).second);
    if (l.pages.size() == 1 && 180 - bottom < 2.5f * lh && 180 - bottom > 1.5f * lh) break;
  }
  // Room for about two lines is left; paragraph 1 has five lines, or one;
  // paragraph 2 keeps its first two lines together (widow control).
  struct Case {
    const char* name;
    bool keep_next, keep_lines;
    int second_words;
    std::uint64_t page_of_1;
    bool split_1;
  } cases[] = {
      {"no keep: the paragraph splits", false, false, 20, 0, true},
      {"keep lines: it moves whole", false, true, 20, 1, false},
      {"keep with next: a short one goes with the start of the next", true, false, 2, 1, false},
      {"no keep: a short one stays", false, false, 2, 0, false},
      {"keep with next on a paragraph that does not fit itself: it splits", true, false, 20, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = lay_out(build(c.keep_next, c.keep_lines, fill, c.second_words));
    const auto frags = placed(l, 1);
    ASSERT_FALSE(frags.empty());
    EXPECT_EQ(frags.front().page, c.page_of_1);
    EXPECT_EQ(frags.size() > 1, c.split_1);
  }
}

TEST(Pagination, KeepWithNextCountsItsSpaceAfter) {
  // A one-line paragraph kept with the next one: between them stands its
  // space after. With room for two to three lines left, the pair fits
  // without that space and does not fit with it.
  const auto probe = lay_out(small_pages({para(words(3))}));
  const float lh = line_h(probe);
  ASSERT_GT(lh, 5);
  int fill = 10;
  for (; fill < 400; ++fill) {
    const auto l = lay_out(small_pages({para(words(fill))}));
    float bottom = 0;
    for (const auto& b : l.pages[0].items) bottom = std::max(bottom, block_vertical_extent(b).second);
    if (l.pages.size() == 1 && 180 - bottom > 2.1f * lh && 180 - bottom < 3.1f * lh) break;
  }
  ASSERT_LT(fill, 400);
  struct Case {
    const char* name;
    float space_after;
    std::uint64_t page_of_1, page_of_2;
  } cases[] = {
      {"no space after: the pair fits at the foot of the page", 0, 0, 0},
      {"a space after of two lines and a half: the pair moves to the next page", 2.5f * lh, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Paragraph> ps{para(words(fill)), para(words(2)), para(words(60))};
    ps[1].props.mut().keep_next = true;
    ps[1].props.mut().space_after = c.space_after;
    ps[2].props.mut().widow_control = false;
    const auto l = lay_out(small_pages(std::move(ps)));
    const auto one = placed(l, 1), two = placed(l, 2);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(one.front().page, c.page_of_1);
    EXPECT_EQ(two.front().page, c.page_of_2);
  }
}

TEST(Pagination, WidowControlMovesTwoLines) {
  // Find a first paragraph that leaves room for exactly one line.
  const auto probe = lay_out(small_pages({para(words(3))}));
  const float lh = line_h(probe);
  int fill = 10;
  for (; fill < 400; fill += 2) {
    const auto l = lay_out(small_pages({para(words(fill))}));
    float bottom = 0;
    for (const auto& b : l.pages[0].items) bottom = std::max(bottom, block_vertical_extent(b).second);
    if (l.pages.size() == 1 && 180 - bottom < 1.9f * lh && 180 - bottom > 1.05f * lh) break;
  }
  for (bool widow : {true, false}) {
    SCOPED_TRACE(widow);
    std::vector<Paragraph> ps{para(words(fill)), para(words(20))};
    ps[1].props.mut().widow_control = widow;
    const auto l = lay_out(small_pages(std::move(ps)));
    const auto frags = placed(l, 1);
    ASSERT_FALSE(frags.empty());
    EXPECT_EQ(frags.front().page, widow ? 1u : 0u);
  }
}

TEST(Pagination, PageBreaksAndPageBreakBefore) {
  std::vector<Paragraph> ps{para("uno"), para("due"), para("tre")};
  ps[1].props.mut().page_break_before = true;
  (void)ps[2].insert_text(0, "\f", serif());
  const auto l = lay_out(small_pages(std::move(ps)));
  ASSERT_EQ(l.pages.size(), 3u);
  EXPECT_EQ(placed(l, 0).front().page, 0u);
  EXPECT_EQ(placed(l, 1).front().page, 1u);
  EXPECT_EQ(placed(l, 2).back().page, 2u);
}

TEST(Pagination, PageBreakEndingABottomAlignedSection) {
  // Found by the fuzz target: the empty page that a section's last page
  // break opens gives way to the next section, and the page before it is
  // not aligned a second time.
  std::vector<Paragraph> ps{para("testo"), para("\f")};
  SectionProps s;
  s.page_w = 224;
  s.page_h = 235;
  s.valign = PageVAlign::Bottom;
  ps[1].section = s;
  ps.push_back(para("dopo"));
  const auto l = lay_out(small_pages(std::move(ps)));
  ASSERT_EQ(l.pages.size(), 2u);
  for (const auto& page : l.pages)
    for (const auto& b : page.items)
      if (b.as<LinesItem>()) {
        EXPECT_LE(block_vertical_extent(b).second, page.height);
      }
  EXPECT_EQ(l.pages[1].width, 200);
}

TEST(Pagination, JustifiedPageSpreadsTheFreeRoomBetweenParagraphs) {
  Document doc = small_pages({para("uno"), para("due"), para("tre")});
  doc.last_section.valign = PageVAlign::Justify;
  const auto l = lay_out(doc);
  ASSERT_EQ(l.pages.size(), 1u);
  std::vector<std::pair<float, float>> spans;
  for (const auto& b : l.pages[0].items)
    if (b.as<LinesItem>()) spans.push_back(block_vertical_extent(b));
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_NEAR(spans[0].first, l.pages[0].body.y, 0.5f);  // the first stays at the top
  EXPECT_GT(spans[2].second, l.pages[0].body.y + l.pages[0].body.height - 20.0f);  // the last near the bottom
  EXPECT_NEAR(spans[1].first - spans[0].second, spans[2].first - spans[1].second, 0.01f);
  EXPECT_GT(spans[1].first - spans[0].second, 20.0f);
}

TEST(Pagination, CentredPageOfTwoColumnsStaysOnThePage) {
  // Found by the fuzz target: the first column reaches lower than the
  // cursor in the second, and centring measured from the cursor pushed the
  // first column off the page.
  Paragraph p = para(words(200));
  InlineObject img;
  InlineObject::Image im = picture_of(430, 640, WrapKind::TopAndBottom);
  im.float_.y = 4;
  img.v = im;
  (void)p.insert_object(0, std::move(img), serif());
  Document doc = small_pages({std::move(p)});
  SectionProps& s = doc.last_section;
  s.page_w = 664;
  s.page_h = 785;
  s.margin_bottom = 47;
  s.columns.count = 2;
  s.valign = PageVAlign::Center;
  const auto l = lay_out(doc);
  for (const auto& page : l.pages)
    for (const auto& b : page.items)
      if (b.as<LinesItem>()) {
        EXPECT_LE(block_vertical_extent(b).second, page.height);
      }
}

// A large picture placed at the top of its paragraph with no text beside
// it, the paragraph's text after it (a character-anchored frame of an ODT,
// anchored at its paragraph's start): the picture stands where
// LibreOffice's page has it and the paragraph's first line right below it
// (tools/make-anchored-picture-fixture measured LibreOffice's PDF: the
// picture at 127.40, 98.37 to 467.15, 353.17, the first baseline at
// 364.51, on A4 with margins of 2 cm, Liberation Serif 12).
TEST(Pagination, APictureAtItsParagraphsTopPushesTheTextBelowIt) {
  CharProps font;
  font.font = "Liberation Serif";
  font.size = 12;
  const auto plain = [&](std::string_view text) {
    Paragraph p = Paragraph::from_text(text, font);
    p.mark = font;
    p.props.mut().space_before = 0;
    p.props.mut().space_after = 0;
    p.props.mut().line_spacing = LineSpacing{LineRule::Multiple, 1.0f};
    return p;
  };
  std::vector<Paragraph> ps;
  for (int i = 1; i <= 3; ++i)
    ps.push_back(plain("Line " + std::to_string(i) +
                       " of the text before the picture, long enough to be a whole line of the page."));
  Paragraph anchor = plain("A large picture anchored to a character: and the words after it.");
  InlineObject img;
  InlineObject::Image im = picture_of(340.2f, 255.1f, WrapKind::TopAndBottom);
  im.float_.v_rel = RelativeFrom::Paragraph;
  im.float_.v_align = FloatAlign::Start;
  im.float_.h_rel = RelativeFrom::Column;
  im.float_.h_align = FloatAlign::Center;
  img.v = im;
  ASSERT_TRUE(anchor.insert_object(0, std::move(img), font));
  ps.push_back(std::move(anchor));
  Document doc = square_pages(std::move(ps), 0, 56.7f);
  doc.last_section.page_w = 595.3f;
  doc.last_section.page_h = 841.9f;
  const auto l = lay_out(doc);
  ASSERT_FALSE(l.pages.empty());
  const ObjectItem* picture = nullptr;
  const LinesItem* text = nullptr;
  for (const auto& b : l.pages[0].items) {
    if (const auto* o = b.as<ObjectItem>()) picture = o;
    if (const auto* t = b.as<LinesItem>(); t && t->path == IndexPath{3} && !text) text = t;
  }
  ASSERT_TRUE(picture && text);
  EXPECT_NEAR(picture->rect.x, 127.40f, 0.5f);
  EXPECT_NEAR(picture->rect.y, 98.37f, 0.5f);
  EXPECT_NEAR(picture->rect.y + picture->rect.height, 353.17f, 0.5f);
  const Line& first = text->para->lines[text->l0];
  EXPECT_NEAR(text->y + first.baseline - first.top, 364.51f, 0.5f);
}

TEST(Pagination, ContinuousSectionAfterAFullPage) {
  // Found by the fuzz target: a continuous section that follows a page
  // filled to its bottom starts a new page instead of below the page.
  InlineObject img;
  img.v = picture_of(100, 190);
  Paragraph first = para("");
  (void)first.insert_object(0, std::move(img), serif());
  SectionProps s;
  s.page_w = 192;
  s.page_h = 195;
  s.margin_top = 5;
  s.margin_bottom = 8;
  first.section = s;
  Document doc = small_pages({std::move(first), para("dopo")});
  doc.last_section.start = SectionStart::Continuous;
  const auto l = lay_out(doc);
  ASSERT_EQ(placed(l, 1).size(), 1u);
  const auto& page = l.pages[placed(l, 1)[0].page];
  for (const auto& b : page.items)
    if (const auto* item = b.as<LinesItem>(); item && item->path == IndexPath{1}) {
      EXPECT_LE(block_vertical_extent(b).second, page.height);
    }
}

TEST(Pagination, SectionsTakeTheirPageSizes) {
  std::vector<Paragraph> ps{para("ritratto"), para("paesaggio")};
  SectionProps portrait;
  portrait.page_w = 300;
  portrait.page_h = 400;
  ps[0].section = portrait;
  Document doc = small_pages(std::move(ps));
  doc.last_section.page_w = 400;
  doc.last_section.page_h = 300;
  doc.last_section.landscape = true;
  const auto l = lay_out(doc);
  ASSERT_EQ(l.pages.size(), 2u);
  EXPECT_EQ(l.pages[0].width, 300);
  EXPECT_EQ(l.pages[1].width, 400);
  EXPECT_EQ(l.pages[1].height, 300);
  EXPECT_EQ(l.pages[1].section_index, 1u);
}

TEST(Pagination, OddPageSectionInsertsABlankPage) {
  std::vector<Paragraph> ps{para("uno"), para("due"), para("tre")};
  ps[1].props.mut().page_break_before = true;
  SectionProps first;
  first.page_w = first.page_h = 200;
  ps[1].section = first;
  Document doc = small_pages(std::move(ps));
  doc.last_section.start = SectionStart::OddPage;
  const auto l = lay_out(doc);
  // Pages 1 and 2 hold the first section; page 3 is odd, so no blank page.
  ASSERT_EQ(l.pages.size(), 3u);
  doc.last_section.start = SectionStart::EvenPage;
  const auto e = lay_out(doc);
  ASSERT_EQ(e.pages.size(), 4u);
  EXPECT_EQ(placed(e, 2).front().page, 3u);
}

TEST(Pagination, HeadersAndFooters) {
  std::vector<Paragraph> ps;
  for (int i = 0; i < 30; ++i) ps.push_back(para(words(12)));
  Document doc = small_pages(std::move(ps));
  const auto story = [&](const char* text, int lines, PartKind kind) {
    BlockList b;
    for (int i = 0; i < lines; ++i) b.push_back(Block::shared(para(text)));
    return doc.add_part_id(kind, std::move(b));
  };
  const std::uint32_t def = story("testata", 1, PartKind::header), first = story("prima", 1, PartKind::header);
  const std::uint32_t even = story("pari", 1, PartKind::header), foot = story("piede", 1, PartKind::footer);
  doc.last_section.headers = {def, first, even};
  doc.last_section.footers.default_ = foot;
  doc.last_section.title_page = true;
  doc.last_section.header = 5;
  doc.last_section.footer = 5;
  doc.settings.even_odd_headers = true;
  const auto l = lay_out(doc);
  ASSERT_GE(l.pages.size(), 3u);
  EXPECT_EQ(l.pages[0].header_part, first);
  EXPECT_EQ(l.pages[0].header_footer_kind, 1);
  EXPECT_EQ(l.pages[1].header_part, even);
  EXPECT_EQ(l.pages[1].header_footer_kind, 2);
  EXPECT_EQ(l.pages[2].header_part, def);
  EXPECT_FALSE(l.pages[0].footer_part);  // the first page defines no footer of its own
  EXPECT_EQ(l.pages[1].footer_part, foot);
  for (const auto& b : l.pages[1].footer_items) EXPECT_LE(block_vertical_extent(b).second, 195.01f);

  // A header taller than the page: the body starts below it and the text
  // still comes out, one line a page at most, within bounds.
  Document tall = small_pages({para(words(30))});
  BlockList big;
  for (int i = 0; i < 40; ++i) big.push_back(Block::shared(para("alta")));
  tall.last_section.headers.default_ = tall.add_part_id(PartKind::header, std::move(big));
  const auto t = lay_out(tall);
  EXPECT_GE(t.pages.size(), 1u);
  EXPECT_GT(t.pages[0].body.y, 200);
  EXPECT_FALSE(placed(t, 0).empty());
}

TEST(Pagination, Footnotes) {
  std::vector<Paragraph> ps;
  for (int i = 0; i < 6; ++i) ps.push_back(para(words(10)));
  Document doc = small_pages(std::move(ps));
  const auto add_note = [&](std::uint32_t block, int lines) {
    BlockList b;
    for (int i = 0; i < lines; ++i) b.push_back(Block::shared(para("nota", 9)));
    const std::uint32_t id = doc.add_part_id(PartKind::footnote, std::move(b));
    InlineObject ref;
    ref.v = InlineObject::NoteRef{NoteKind::Footnote, id, {}};
    Paragraph& p = *Block::make_private(doc.body[block]).para();
    (void)p.insert_object(3, std::move(ref), serif());
    return id;
  };
  const std::uint32_t id = add_note(0, 1);
  const auto l = lay_out(doc);
  // The note sits at the bottom of the page of its reference, below a
  // 144-point rule.
  bool rule = false, note = false;
  for (const auto& b : l.pages[0].items) {
    if (const auto* r = b.as<RuleItem>(); r && std::abs(r->x1 - r->x0 - 144) < 0.01f) rule = true;
    if (const auto* item = b.as<LinesItem>(); item && item->story == StoryRef::of_part(id)) {
      note = true;
      EXPECT_LE(block_vertical_extent(b).second, 180.01f);
    }
  }
  EXPECT_TRUE(rule);
  EXPECT_TRUE(note);
  // Without notes there is no rule.
  for (std::size_t p = 1; p < l.pages.size(); ++p)
    for (const auto& b : l.pages[p].items) EXPECT_FALSE(b.as<RuleItem>());

  // A note longer than a page continues on the next one, after a rule as
  // wide as the text.
  Document longer = small_pages({para(words(5)), para(words(5))});
  doc = std::move(longer);
  const std::uint32_t big = add_note(0, 40);
  const auto m = lay_out(doc);
  int pages_with_note = 0;
  bool wide = false;
  for (const auto& page : m.pages) {
    bool here = false;
    for (const auto& b : page.items) {
      if (const auto* item = b.as<LinesItem>(); item && item->story == StoryRef::of_part(big)) here = true;
      if (const auto* r = b.as<RuleItem>(); r && std::abs(r->x1 - r->x0 - 160) < 0.01f) wide = true;
    }
    pages_with_note += here;
  }
  EXPECT_GE(pages_with_note, 2);
  EXPECT_TRUE(wide);
}

TEST(Pagination, ALongNoteIsNeverCutThroughItsTable) {
  Document doc = small_pages({para(words(5)), para(words(5))});
  BlockList b;
  for (int i = 0; i < 8; ++i) b.push_back(Block::shared(para("nota", 9)));
  Table t = Table::new_grid(6, 2, 150);
  for (auto& row : t.rows)
    for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(para("cella", 9))};
  b.push_back(Block::shared(std::move(t)));
  for (int i = 0; i < 3; ++i) b.push_back(Block::shared(para("nota", 9)));
  const std::uint32_t id = doc.add_part_id(PartKind::footnote, std::move(b));
  InlineObject ref;
  ref.v = InlineObject::NoteRef{NoteKind::Footnote, id, {}};
  (void)Block::make_private(doc.body[0]).para()->insert_object(3, std::move(ref), serif());
  const auto l = lay_out(doc);
  std::set<std::size_t> note_pages, table_pages;
  for (std::size_t p = 0; p < l.pages.size(); ++p)
    for (const auto& item : l.pages[p].items)
      if (const auto* lines = item.as<LinesItem>(); lines && lines->story == StoryRef::of_part(id)) {
        note_pages.insert(p);
        if (lines->path.size() > 1) table_pages.insert(p);
      }
  EXPECT_GE(note_pages.size(), 2u);  // the note goes on over the next page
  EXPECT_EQ(table_pages.size(), 1u);  // its table stays whole
}

TEST(Pagination, FooterTableTopRuleKeepsTheBodyAboveIt) {
  const auto body_bottom = [](std::optional<Rgb> color) {
    Document doc = small_pages({para(words(5))});
    Table t = Table::new_grid(1, 2, 160);
    for (auto& cell : t.rows[0].cells) cell.blocks = BlockList{Block::shared(para("piede", 9))};
    Border line;
    line.width = 4;
    line.color = color;
    Borders borders;
    borders.top = line;
    t.props.borders = borders;
    doc.last_section.footers.default_ = doc.add_part_id(PartKind::footer, BlockList{Block::shared(std::move(t))});
    doc.last_section.footer = 60;
    const auto l = lay_out(doc);
    return l.pages[0].body.y + l.pages[0].body.height;
  };
  const float automatic = body_bottom(std::nullopt), coloured = body_bottom(Rgb{0, 0, 0});
  EXPECT_LT(automatic, 180.0f);  // the footer reaches above the bottom margin
  EXPECT_NEAR(coloured, automatic - 2.0f, 0.01f);  // half the rule's width
}

TEST(Pagination, SeparatorStoriesDrawTheirMarksAsRules) {
  // A document's own separator stories (every Word file has them) show a
  // rule across each mark's room: 144 points for the footnote separator,
  // the text width for the continuation separator; the endnotes get the
  // endnote separator, or a 144-point rule without one.
  const auto separator_story = [](bool continuation) {
    Paragraph p = para("");
    (void)p.insert_object(0, InlineObject::note_separator(continuation), serif());
    return BlockList{Block::shared(std::move(p))};
  };
  const auto rules_of = [](const LayoutPage& page) {
    std::vector<float> widths;
    for (const auto& b : page.items)
      if (const auto* r = b.as<RuleItem>(); r && r->y0 == r->y1) widths.push_back(r->x1 - r->x0);
    return widths;
  };
  for (const bool own_endnote_separator : {false, true}) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 3; ++i) ps.push_back(para(words(10)));
    Document doc = small_pages(std::move(ps));
    NoteSeparators seps;
    seps.separator = separator_story(false);
    seps.continuation_separator = separator_story(true);
    doc.footnote_separators = seps;
    if (own_endnote_separator) doc.endnote_separators = seps;
    for (const NoteKind kind : {NoteKind::Footnote, NoteKind::Endnote}) {
      const std::uint32_t id = doc.add_part_id(kind == NoteKind::Footnote ? PartKind::footnote : PartKind::endnote,
                                               BlockList{Block::shared(para("nota", 9))});
      InlineObject ref;
      ref.v = InlineObject::NoteRef{kind, id, {}};
      (void)Block::make_private(doc.body[0]).para()->insert_object(3, std::move(ref), serif());
    }
    const auto l = lay_out(doc);
    std::vector<float> widths;
    for (const auto& page : l.pages)
      for (float w : rules_of(page)) widths.push_back(w);
    // One rule above the footnote, one above the endnotes, each 144 wide
    // (the mark's room is capped at 144; the plain rule is 144 too).
    ASSERT_EQ(widths.size(), 2u) << "own endnote separator " << own_endnote_separator;
    for (float w : widths) EXPECT_NEAR(w, 144, 0.01f);
  }
}

TEST(Pagination, Columns) {
  std::vector<Paragraph> ps;
  for (int i = 0; i < 12; ++i) ps.push_back(para(words(10)));
  Document doc = small_pages(std::move(ps));
  doc.last_section.columns.count = 2;
  doc.last_section.columns.space = 10;
  doc.last_section.columns.separator = true;
  const auto l = lay_out(doc);
  bool right = false, separator = false;
  for (const auto& b : l.pages[0].items) {
    if (const auto* item = b.as<LinesItem>(); item && item->x > 100) right = true;
    if (const auto* r = b.as<RuleItem>(); r && r->x0 == r->x1 && std::abs(r->x0 - 100) < 0.01f) separator = true;
  }
  EXPECT_TRUE(right);
  EXPECT_TRUE(separator);
}

TEST(Pagination, ColumnBalancing) {
  // A two-column section ended by a continuous one: its columns come out
  // of (almost) equal height; the same section at the end is not balanced.
  const auto build = [](bool continuous_after) {
    std::vector<Paragraph> ps;
    for (int i = 0; i < 4; ++i) ps.push_back(para(words(8)));
    SectionProps two;
    two.page_w = two.page_h = 400;
    two.margin_top = two.margin_bottom = two.margin_left = two.margin_right = 20;
    two.columns.count = 2;
    two.columns.space = 10;
    if (continuous_after) {
      ps.back().section = two;
      ps.push_back(para("dopo"));
    }
    Document doc = small_pages(std::move(ps));
    doc.last_section = two;
    if (continuous_after) {
      doc.last_section.columns = Columns{};
      doc.last_section.start = SectionStart::Continuous;
    }
    return doc;
  };
  const auto column_bottoms = [](const DocumentLayout& l) {
    float left = 0, right = 0;
    for (const auto& b : l.pages[0].items)
      if (const auto* item = b.as<LinesItem>(); item && item->path.front() < 4)
        (item->x > 200 ? right : left) = std::max(item->x > 200 ? right : left, block_vertical_extent(b).second);
    return std::pair{left, right};
  };
  LayoutCache cache;
  const auto balanced = layout_document(build(true), cache, {});
  const auto [l1, r1] = column_bottoms(balanced);
  EXPECT_GT(r1, 0);
  EXPECT_LT(std::abs(l1 - r1), 40);
  EXPECT_GE(balanced.balance_trials, 1u);
  EXPECT_LE(balanced.balance_trials, std::uint64_t(MAX_BALANCE_TRIALS) + 2);
  // The paragraph after the section starts below both columns.
  const auto after = placed(balanced, 4);
  ASSERT_FALSE(after.empty());
  const auto& item = *balanced.pages[after[0].page].items[balanced.body_fragments({4}).at(0).second].as<LinesItem>();
  EXPECT_GE(item.y + 0.01f, std::max(l1, r1));
  const auto plain = layout_document(build(false), cache, {});
  EXPECT_EQ(plain.balance_trials, 0u);
  EXPECT_EQ(column_bottoms(plain).second, 0);
}

TEST(Pagination, TablesRepeatHeaderRowsAcrossPages) {
  Document doc = small_pages({para("prima")});
  Table t = Table::new_grid(30, 2, 160);
  t.rows[0].props.header = true;
  for (auto& row : t.rows)
    for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(para("cella"))};
  t.rows[0].cells[0].blocks = BlockList{Block::shared(para("testa"))};
  doc.body.push_back(Block::shared(std::move(t)));
  doc.body.push_back(Block::shared(para("dopo")));
  const auto l = lay_out(doc);
  ASSERT_GE(l.pages.size(), 2u);
  for (std::size_t p = 0; p < l.pages.size(); ++p) {
    bool head = false;
    for (const auto& b : l.pages[p].items)
      if (const auto* item = b.as<LinesItem>(); item && item->path.size() == 4 && item->path[1] == 0) head = true;
    const bool has_table = [&] {
      for (const auto& b : l.pages[p].items)
        if (b.as<CellItem>()) return true;
      return false;
    }();
    if (has_table) {
      EXPECT_TRUE(head) << "page " << p;
    }
    for (const auto& b : l.pages[p].items)
      if (b.as<CellItem>()) {
        EXPECT_LE(block_vertical_extent(b).second, 180.01f);
      }
  }
  // A row taller than a page is split between lines.
  Document tall = small_pages({para("prima")});
  tall.body.push_back(Block::shared(cell_of_lines(30)));
  const auto s = lay_out(tall);
  ASSERT_GE(s.pages.size(), 2u);
  std::set<std::uint32_t> shown;
  for (const auto& page : s.pages)
    for (const auto& b : page.items)
      if (const auto* item = b.as<LinesItem>(); item && item->path.size() == 4) {
        EXPECT_TRUE(shown.insert(item->path[3]).second) << "cell paragraph shown twice";
        EXPECT_LE(block_vertical_extent(b).second, 180.01f);
      }
  EXPECT_EQ(shown.size(), 30u);
}

// Cell borders and fills as LibreOffice and Word write them: each cell's
// own sides and shading, over the table's borders, its fill and its
// style's; a side a cell sets to none hides the table's line there, and a
// border of automatic colour is drawn.
TEST(Pagination, TableCellsKeepTheirBordersAndShading) {
  const Border line{BorderStyle::Single, 0.5f, Rgb{0, 0, 0}, 0};
  const Border automatic{BorderStyle::Single, 0.5f, std::nullopt, 0};
  const Border none{BorderStyle::None, 0, std::nullopt, 0};
  const Borders boxed{line, line, line, line, std::nullopt, std::nullopt};
  struct Case {
    const char* name;
    std::function<void(Document&, Table&)> setup;
    std::vector<Rgb> fills;   // in painting order: row by row
    std::size_t horizontal, vertical;
  };
  const Rgb grey{0xD9, 0xD9, 0xD9}, blue{0xBD, 0xD7, 0xEE}, yellow{0xFF, 0xF2, 0xCC};
  const std::vector<Case> cases = {
      {"cells boxed and shaded",
       [&](Document&, Table& t) {
         for (auto& row : t.rows)
           for (auto& cell : row.cells) cell.props.mut().borders = boxed;
         t.rows[0].cells[0].props.mut().shading = Color::of(grey);
         t.rows[0].cells[1].props.mut().shading = Color::of(grey);
         t.rows[1].cells[0].props.mut().shading = Color::of(blue);
         t.rows[1].cells[1].props.mut().shading = Color::of(yellow);
       },
       {grey, grey, blue, yellow},
       6,
       6},
      {"a side set to none hides the table's line",
       [&](Document&, Table& t) {
         t.props.borders = Borders{line, line, line, line, line, line};
         t.rows[1].cells[0].props.mut().borders = Borders{std::nullopt, std::nullopt, std::nullopt, none, std::nullopt,
                                                          std::nullopt};
         t.rows[1].cells[1].props.mut().borders = Borders{std::nullopt, none, std::nullopt, std::nullopt, std::nullopt,
                                                          std::nullopt};
         t.props.shading = Color::of(blue);
         t.rows[0].cells[1].props.mut().shading = Color::automatic();
       },
       {blue, blue, blue},
       5,
       5},
      {"the table's own borders in automatic colour",
       [&](Document&, Table& t) { t.props.borders = Borders{automatic, automatic, automatic, automatic, automatic, automatic}; },
       {},
       3,
       6},
      {"the table style's borders and fill",
       [&](Document& doc, Table& t) {
         TableStyleParts parts;
         parts.borders = Borders{line, line, line, line, line, line};
         parts.fill = yellow;
         doc.styles.mut().insert_or_replace(Style::builtin_table("Griglia", "Griglia", parts));
         t.props.style = "Griglia";
       },
       {yellow, yellow, yellow, yellow},
       3,
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = small_pages({para("prima")});
    Table t = Table::new_grid(2, 2, 160);
    for (auto& row : t.rows)
      for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(para("cella"))};
    c.setup(doc, t);
    doc.body.push_back(Block::shared(std::move(t)));
    const auto l = lay_out(doc);
    ASSERT_EQ(l.pages.size(), 1u);
    std::vector<Rgb> fills;
    std::size_t horizontal = 0, vertical = 0;
    for (const auto& b : l.pages[0].items) {
      if (const auto* f = b.as<FillItem>()) {
        fills.push_back(f->color);
        EXPECT_NEAR(f->rect.width, 80, 0.01);
        EXPECT_GT(f->rect.height, 5);
      }
      if (const auto* r = b.as<RuleItem>()) (r->y0 == r->y1 ? horizontal : vertical)++;
    }
    EXPECT_EQ(fills, c.fills);
    EXPECT_EQ(horizontal, c.horizontal);
    EXPECT_EQ(vertical, c.vertical);
  }
}

TEST(TableColumnWidths, Table) {
  const auto table = [](std::vector<float> grid, std::uint32_t cells) {
    Table t = Table::new_grid(1, cells, 100);
    t.grid = std::move(grid);
    return t;
  };
  struct Case {
    const char* name;
    Table t;
    float available;
    std::vector<float> want;
  } cases[] = {
      {"a grid that fits stays", table({100, 50}, 2), 300, {100, 50}},
      {"a grid wider than the page is scaled to it", table({300, 300}, 2), 300, {150, 150}},
      {"no grid: equal shares", table({}, 3), 300, {100, 100, 100}},
      {"a missing column takes the rest", table({100}, 2), 300, {100, 200}},
      {"a width that is not a number: the page width", table({NAN, NAN}, 2), NAN, {0.5f, 0.5f}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto w = table_column_widths(c.t, c.available);
    ASSERT_EQ(w.size(), c.want.size());
    for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.want[i], 0.01);
  }
  Table pct = table({}, 2);
  pct.props.width_pct = 50;
  EXPECT_NEAR(table_column_widths(pct, 400)[0], 100, 0.01);

  // Rows whose cells all give the same widths, adding up to the grid's
  // total, stand for the grid; any difference leaves the grid alone.
  const auto rows = [](std::vector<std::vector<std::optional<float>>> widths) {
    Table t = Table::new_grid(std::uint32_t(widths.size()), 2, 200);
    t.grid = {100, 100};
    for (std::size_t r = 0; r < widths.size(); ++r)
      for (std::size_t c = 0; c < 2; ++c) t.rows[r].cells[c].props.mut().width = widths[r][c];
    return t;
  };
  struct Rows {
    const char* name;
    Table t;
    std::vector<float> want;
  } by_cells[] = {
      {"cells 150 and 50 in every row", rows({{150, 50}, {150, 50}}), {150, 50}},
      {"a row of other widths", rows({{150, 50}, {100, 100}}), {100, 100}},
      {"a cell without a width", rows({{150, std::nullopt}, {150, 50}}), {100, 100}},
      {"cells adding up to another total", rows({{150, 60}, {150, 60}}), {100, 100}},
  };
  for (auto& c : by_cells) {
    SCOPED_TRACE(c.name);
    const auto w = table_column_widths(c.t, 300);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w[0], c.want[0], 0.01);
    EXPECT_NEAR(w[1], c.want[1], 0.01);
  }
}

// A table's preferred width and alignment place it on the page: the fills
// of its cells span the table from its left edge.
TEST(TablePlacement, PreferredWidthAndAlignment) {
  struct Case {
    const char* name;
    std::optional<float> width, width_pct, indent;
    std::optional<Align> align;
    float x, width_want;
  } cases[] = {
      {"no preferred width: the grid at the left margin", {}, {}, {}, {}, 20, 120},
      {"2835 twips (5 cm) centred", 2835 / 20.0f, {}, {}, Align::Center, 20 + (160 - 141.75f) / 2, 141.75f},
      {"100 points centred", 100, {}, {}, Align::Center, 50, 100},
      {"100 points at the right", 100, {}, {}, Align::Right, 80, 100},
      {"100 points indented by 12", 100, {}, 12, {}, 32, 100},
      {"the indent does not move a centred table", 100, {}, 12, Align::Center, 50, 100},
      {"half the column, centred", {}, 50, {}, Align::Center, 60, 80},
      {"the whole column", {}, 100, {}, {}, 20, 160},
      {"a percentage wins over an absolute width", 60, 25, {}, Align::Right, 140, 40},
  };
  const Rgb grey{200, 200, 200};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = small_pages({para("prima")});
    Table t = Table::new_grid(1, 2, 120);
    t.grid = {40, 80};
    for (std::size_t k = 0; k < 2; ++k) t.rows[0].cells[k].props.mut().width = t.grid[k];
    for (auto& cell : t.rows[0].cells) cell.blocks = BlockList{Block::shared(para("c"))};
    t.props.shading = Color::of(grey);
    // No cell margins: the narrowest columns below still hold their text.
    t.props.cell_margins = std::array<float, 4>{0, 0, 0, 0};
    t.props.width = c.width;
    t.props.width_pct = c.width_pct;
    t.props.indent = c.indent;
    t.props.align = c.align;
    doc.body.push_back(Block::shared(std::move(t)));
    const auto l = lay_out(doc);
    ASSERT_FALSE(l.pages.empty());
    std::vector<Rect> fills;
    for (const auto& b : l.pages[0].items)
      if (const auto* f = b.as<FillItem>()) fills.push_back(f->rect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_NEAR(fills[0].x, c.x, 0.01);
    EXPECT_NEAR(fills[1].x + fills[1].width - fills[0].x, c.width_want, 0.01);
    // The grid's proportions are kept.
    EXPECT_NEAR(fills[1].width, 2 * fills[0].width, 0.01);
  }
}

TEST(TableColumnWidths, ShrinkOnlyFarWiderTablesThatAreNotFixed) {
  Table t = Table::new_grid(1, 2, 100);
  t.grid = {225, 225};
  EXPECT_NEAR(table_column_widths(t, 300)[0], 225, 0.01);  // 450 is not over 1.5 x 300
  t.grid = {300, 300};
  EXPECT_NEAR(table_column_widths(t, 300)[0], 150, 0.01);
  t.props.fixed = true;
  EXPECT_NEAR(table_column_widths(t, 300)[0], 300, 0.01);
  t.props.fixed = false;
  t.props.width_pct = 2000;  // read as 1000 %
  EXPECT_NEAR(table_column_widths(t, 100)[0], 50, 0.01);
  t.props.fixed = true;
  EXPECT_NEAR(table_column_widths(t, 100)[0], 500, 0.01);
}

TEST(Pagination, TableOfTenThousandColumns) {
  Document doc = small_pages({para("")});
  Table t = Table::new_grid(2, 10000, 160);
  doc.body.push_back(Block::shared(std::move(t)));
  doc.body.push_back(Block::shared(para("dopo")));
  const auto l = lay_out(doc);
  EXPECT_FALSE(placed(l, 2).empty());
  for (const auto& page : l.pages)
    for (const auto& b : page.items)
      if (const auto* c = b.as<CellItem>()) {
        EXPECT_GE(c->rect.width, 0);
        EXPECT_TRUE(std::isfinite(c->rect.x));
      }
}

TEST(Pagination, NestedTablesStopAtTheirDepth) {
  const auto nest = [](int depth) {
    Table t = Table::new_grid(1, 1, 100);
    t.rows[0].cells[0].blocks = BlockList{Block::shared(para("fondo"))};
    for (int d = 1; d < depth; ++d) {
      Table outer = Table::new_grid(1, 1, 100);
      outer.rows[0].cells[0].blocks = BlockList{Block::shared(std::move(t)), Block::shared(para(""))};
      t = std::move(outer);
    }
    Document doc = small_pages({para("")});
    doc.body.push_back(Block::shared(std::move(t)));
    doc.body.push_back(Block::shared(para("")));
    return doc;
  };
  for (int depth : {int(MAX_TABLE_DEPTH), int(MAX_TABLE_DEPTH) + 1}) {
    SCOPED_TRACE(depth);
    const auto l = lay_out(nest(depth));
    bool bottom = false;
    for (const auto& page : l.pages)
      for (const auto& b : page.items)
        if (const auto* item = b.as<LinesItem>(); item && item->path.size() == std::size_t(3 * depth + 1)) bottom = true;
    EXPECT_EQ(bottom, depth <= int(MAX_TABLE_DEPTH));
  }
}

TEST(Pagination, HostileDocumentsStayWithinBounds) {
  struct Case {
    const char* name;
    std::function<void(Document&)> change;
  } cases[] = {
      {"negative margins", [](Document& d) { d.last_section.margin_top = d.last_section.margin_left = -50; }},
      {"a negative bottom margin with the text at the bottom",
       [](Document& d) {
         d.last_section.margin_bottom = -30;
         d.last_section.valign = PageVAlign::Bottom;
       }},
      {"a section of zero width", [](Document& d) { d.last_section.page_w = 0; }},
      {"a page of zero height", [](Document& d) { d.last_section.page_h = 0; }},
      {"margins larger than the page", [](Document& d) { d.last_section.margin_top = d.last_section.margin_bottom = 500; }},
      {"not-a-number page size", [](Document& d) { d.last_section.page_h = NAN; d.last_section.page_w = INFINITY; }},
      {"forty-five columns", [](Document& d) { d.last_section.columns.count = 10000; }},
      {"a float larger than the page",
       [](Document& d) {
         InlineObject img;
         img.v = picture_of(5000, 5000, WrapKind::Square);
         (void)Block::make_private(d.body[0]).para()->insert_object(0, std::move(img), serif());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Paragraph> ps;
    for (int i = 0; i < 20; ++i) ps.push_back(para(words(15)));
    Document doc = small_pages(std::move(ps));
    c.change(doc);
    const auto l = lay_out(doc);
    ASSERT_FALSE(l.pages.empty());
    EXPECT_LT(l.pages.size(), 2000u);
    for (std::uint32_t b = 0; b < 20; ++b) EXPECT_FALSE(placed(l, b).empty()) << b;
    // No line starts below its page.
    for (const auto& page : l.pages)
      for (const auto& b : page.items)
        if (b.as<LinesItem>()) {
          EXPECT_LE(block_vertical_extent(b).first, std::max(page.height, page.body.y + 36) + 1);
          EXPECT_LE(block_vertical_extent(b).second, std::max(page.height, page.body.y + 36) + 1);
        }
  }
}

TEST(Pagination, LongKeepChain) {
  // Every paragraph keeps with the next: the chain is measured nine
  // paragraphs deep, so a page of letter size still holds many of them and
  // the layout ends.
  std::vector<Paragraph> ps;
  for (int i = 0; i < 5000; ++i) {
    ps.push_back(para("catena"));
    ps.back().props.mut().keep_next = true;
  }
  Document doc = small_pages(std::move(ps));
  doc.last_section = SectionProps{};
  const auto l = lay_out(doc);
  EXPECT_GT(l.pages.size(), 50u);
  EXPECT_LT(l.pages.size(), 500u);
  for (std::uint32_t b = 0; b < 5000; b += 499) EXPECT_FALSE(placed(l, b).empty());
}

TEST(LayoutCache, UnchangedParagraphsAreReused) {
  std::vector<Paragraph> ps;
  for (int i = 0; i < 50; ++i) ps.push_back(para(words(10)));
  Document doc = small_pages(std::move(ps));
  LayoutCache cache;
  (void)layout_document(doc, cache, {});
  const std::uint64_t misses = cache.misses;
  EXPECT_GT(misses, 0u);
  const auto hits = cache.hits;
  (void)layout_document(doc, cache, {});
  EXPECT_EQ(cache.misses, misses);
  EXPECT_GT(cache.hits, hits);
  // One typed character lays out one paragraph again.
  (void)doc.insert_text(Pos::body_start_of_block(20, 0), "x", serif());
  (void)layout_document(doc, cache, {});
  EXPECT_EQ(cache.misses, misses + 1);
  // A changed style drops every cached layout.
  doc.styles.mut().styles.front().chr.size = 30;
  (void)layout_document(doc, cache, {});
  EXPECT_GE(cache.misses, misses + 1 + 50);
  // Cleared: all again.
  cache.clear();
  const auto before = cache.misses;
  (void)layout_document(doc, cache, {});
  EXPECT_GE(cache.misses, before + 50);
}

TEST(LayoutCache, ListsTablesAndNotesAreReused) {
  std::vector<Paragraph> ps;
  for (int i = 0; i < 30; ++i) ps.push_back(para(words(10)));
  Document doc = small_pages(std::move(ps));
  const std::uint32_t bullets = doc.numbering.mut().add_list_id(ListTemplate{ListTemplate::Kind::Bullet, 0});
  const std::uint32_t numbers = doc.numbering.mut().add_list_id(ListTemplate{ListTemplate::Kind::Numbered, 0});
  for (std::uint32_t b = 0; b < 10; ++b)
    Block::make_private(doc.body[b]).para()->props.mut().numbering = NumRef{b % 2 ? bullets : numbers, 0};
  Block::make_private(doc.body[12]).para()->props.mut().style = "Heading1";
  const std::uint32_t id = doc.add_part_id(PartKind::footnote, BlockList{Block::shared(para("nota", 9))});
  InlineObject ref;
  ref.v = InlineObject::NoteRef{NoteKind::Footnote, id, {}};
  (void)Block::make_private(doc.body[15]).para()->insert_object(2, std::move(ref), serif());
  Table t = Table::new_grid(20, 2, 160);
  for (auto& row : t.rows)
    for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(para("cella"))};
  doc.body.insert(doc.body.begin() + 20, Block::shared(std::move(t)));
  LayoutCache cache;
  (void)layout_document(doc, cache, {});
  const auto misses = cache.misses;
  (void)layout_document(doc, cache, {});
  EXPECT_EQ(cache.misses, misses);
}

TEST(LayoutCache, PrunesOnlyBeyondFourTimesTheWorkingSet) {
  Document doc = small_pages({para("uno")});
  LayoutCache cache;
  (void)layout_document(doc, cache, {});
  // Fill the maps with keys the next run will not ask for.
  for (std::uint64_t i = 0; i + 1 < 4 * 1024; ++i) {
    ParagraphLayoutKey k;
    k.para_rev = ~i;
    cache.layouts.emplace(k, nullptr);
  }
  (void)layout_document(doc, cache, {});
  EXPECT_EQ(cache.layouts.size(), 4u * 1024);  // at the bound: kept
  ParagraphLayoutKey k;
  k.para_rev = 12345;
  cache.layouts.emplace(k, nullptr);
  (void)layout_document(doc, cache, {});
  EXPECT_LE(cache.layouts.size(), 4u);  // past it: only the working set stays
}

TEST(LayoutCache, PruningAfterARelayoutKeepsTheParagraphsOfThePagesItTookOver) {
  // A relayout lays out again only around the edit; the paragraphs of the
  // pages it takes over are still shown and stay when the maps are pruned.
  std::vector<Paragraph> ps;
  for (int i = 0; i < 60; ++i) ps.push_back(para(words(8 + i % 5)));
  Document doc = small_pages(std::move(ps));
  LayoutCache cache;
  const auto first = layout_document(doc, cache, {});
  ASSERT_GT(first.pages.size(), 4u);
  for (std::uint64_t i = 0; i < 4 * 1024; ++i) {
    ParagraphLayoutKey k;
    k.para_rev = ~i;
    cache.layouts.emplace(k, nullptr);
  }
  (void)doc.insert_text(Pos::body_start_of_block(30, 0), "x", serif());
  const auto again = layout_document(doc, cache, {});
  EXPECT_LT(cache.layouts.size(), 200u);  // the keys no page shows went
  // Laying every page out again through the cache finds every paragraph.
  cache.pagination.reset();
  const auto misses = cache.misses;
  (void)layout_document(doc, cache, {});
  EXPECT_EQ(cache.misses, misses);
}

TEST(Queries, CaretHitAndSelection) {
  std::vector<Paragraph> ps;
  for (int i = 0; i < 20; ++i) ps.push_back(para(words(25)));
  Document doc = small_pages(std::move(ps));
  const auto l = lay_out(doc);
  // A paragraph split over two pages: the caret on its last line is on the
  // later page whatever page is preferred.
  std::optional<std::uint32_t> split;
  for (std::uint32_t b = 0; b < 20 && !split; ++b)
    if (placed(l, b).size() >= 2 && placed(l, b).front().page != placed(l, b).back().page) split = b;
  ASSERT_TRUE(split);
  const Paragraph& p = *doc.body[*split]->para();
  const Pos end{StoryRef::body(), {*split}, p.text.size()};
  const auto frags = placed(l, *split);
  for (std::uint64_t pref : {std::uint64_t(0), frags.back().page, std::uint64_t(999)}) {
    auto box = l.caret_box(end, pref);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->page, frags.back().page);
    EXPECT_GE(box->height, 4);
  }
  EXPECT_EQ(l.page_of_position(Pos{StoryRef::body(), {*split}, 0}), frags[0].page);
  EXPECT_FALSE(l.caret_box(Pos{StoryRef::body(), {999}, 0}, 0));
  EXPECT_FALSE(l.caret_box(Pos{StoryRef::of_part(77), {0}, 0}, 0));
  // The hit test at the caret finds the same position.
  const Pos mid{StoryRef::body(), {*split}, 14};
  auto box = l.caret_box(mid, 0);
  ASSERT_TRUE(box);
  auto hit = l.hit_test(box->page, box->x + 0.5f, box->y + box->height / 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->pos.path, mid.path);
  EXPECT_NEAR(double(hit->pos.off), 14.0, 1.0);
  EXPECT_FALSE(l.hit_test(l.pages.size(), 0, 0));
  // A selection across the split paragraph gives rectangles on both pages.
  const auto rects = l.selection_rects(doc, Pos{StoryRef::body(), {*split}, 0}, end);
  ASSERT_FALSE(rects.empty());
  EXPECT_EQ(rects.front().page, frags[0].page);
  EXPECT_EQ(rects.back().page, frags.back().page);
  for (const auto& r : rects) EXPECT_GT(r.rect.width, 0);
  EXPECT_EQ(l.selection_rects(doc, end, Pos{StoryRef::body(), {*split}, 0}).size(), rects.size());
}

TEST(Queries, CaretInSpacesPastTheRightEdgeStaysAtTheEdge) {
  Document doc = small_pages({para("parola" + std::string(300, ' ') + "fine")});
  const auto l = lay_out(doc);
  const auto in_spaces = l.caret_box(Pos{StoryRef::body(), {0}, 6 + 250}, 0);
  ASSERT_TRUE(in_spaces);
  EXPECT_LE(in_spaces->x, 180.01f);  // the page's right margin
  EXPECT_GE(in_spaces->x, 60.0f);
  const auto in_word = l.caret_box(Pos{StoryRef::body(), {0}, 3}, 0);
  ASSERT_TRUE(in_word);
  EXPECT_GT(in_word->x, 20.0f);
  EXPECT_LT(in_word->x, in_spaces->x);
}

TEST(Queries, HeaderParagraphOnPreferredPage) {
  std::vector<Paragraph> ps;
  for (int i = 0; i < 30; ++i) ps.push_back(para(words(12)));
  Document doc = small_pages(std::move(ps));
  doc.last_section.headers.default_ = doc.add_part_id(PartKind::header, BlockList{Block::shared(para("testata"))});
  const std::uint32_t id = *doc.last_section.headers.default_;
  const auto l = lay_out(doc);
  ASSERT_GE(l.pages.size(), 3u);
  const Pos at{StoryRef::of_part(id), {0}, 0};
  EXPECT_EQ(l.caret_box(at, 2)->page, 2u);
  EXPECT_EQ(l.caret_box(at, 0)->page, 0u);
  EXPECT_EQ(l.caret_box(at, l.pages.size())->page, 0u);
}

TEST(Options, NumeralModes) {
  EXPECT_EQ(parse_numeral_mode("Arabic"), 0);
  EXPECT_EQ(parse_numeral_mode("SYSTEM"), 3);
  EXPECT_FALSE(parse_numeral_mode("roman"));
  EXPECT_EQ(resolve_numeral_mode(3, "fa_IR.UTF-8"), 1);
  EXPECT_EQ(resolve_numeral_mode(3, "en-US"), 0);
  EXPECT_EQ(resolve_numeral_mode(3, "ckb"), 1);
  EXPECT_EQ(resolve_numeral_mode(3, std::nullopt), 0);
  EXPECT_EQ(resolve_numeral_mode(2, "ar"), 2);
}

TEST(Options, DraftViewIsOnePage) {
  std::vector<Paragraph> ps;
  for (int i = 0; i < 40; ++i) ps.push_back(para(words(12)));
  const Document doc = small_pages(std::move(ps));
  LayoutCache cache;
  LayoutOptions o;
  o.view_mode = 2;
  o.view_width = 10;
  const auto l = layout_document(doc, cache, o);
  ASSERT_EQ(l.pages.size(), 1u);
  EXPECT_EQ(l.pages[0].width, 144);
  float bottom = 0;
  for (const auto& b : l.pages[0].items)
    if (b.as<LinesItem>()) bottom = std::max(bottom, block_vertical_extent(b).second);
  EXPECT_FLOAT_EQ(l.pages[0].height, bottom + 36);
}

ObjectItem object(Rect r, std::uint64_t off, std::optional<std::uint32_t> text_box = std::nullopt) {
  ObjectItem o;
  o.story = StoryRef::body();
  o.path = {0};
  o.rect = r;
  o.off = off;
  o.text_box = text_box;
  o.wrap = WrapKind::Square;
  return o;
}

TEST(ObjectQueries, HitsHonourTextBoxesToleranceAndRotation) {
  DocumentLayout l;
  l.pages.resize(2);
  l.pages[1].items.push_back(object(Rect{100, 100, 100, 50}, 1, 7));
  l.pages[1].items.push_back(object(Rect{300, 100, 12, 40}, 2, 8));
  struct Case {
    float x, y;
    std::optional<std::uint64_t> off;
  } cases[] = {{150, 125, std::nullopt}, {103, 125, 1}, {96, 125, 1}, {94, 125, std::nullopt},
               {306, 120, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const auto hit = l.object_at(1, 0, 0, c.x, c.y, 5);
    ASSERT_EQ(hit.has_value(), c.off.has_value());
    if (hit) {
      EXPECT_EQ(hit->item.off, *c.off);
      EXPECT_EQ(hit->page, 1u);
    }
  }
  EXPECT_FALSE(l.object_at(2, 0, 0, 150, 125, 5));

  // Overlapping objects: the later one; a picture turned 90 degrees is hit
  // inside its turned outline.
  DocumentLayout m;
  m.pages.resize(1);
  m.pages[0].items.push_back(object(Rect{0, 0, 100, 100}, 1));
  m.pages[0].items.push_back(object(Rect{50, 50, 100, 100}, 2));
  ObjectItem turned = object(Rect{300, 300, 100, 20}, 3);
  turned.spin = Rotation::make(false, false, 90);
  m.pages[0].items.push_back(turned);
  EXPECT_EQ(m.object_at(0, 0, 0, 75, 75, 0)->item.off, 2u);
  EXPECT_EQ(m.object_at(0, 0, 0, 350, 270, 0)->item.off, 3u);
  EXPECT_FALSE(m.object_at(0, 0, 0, 310, 310, 0));
}

TEST(ObjectQueries, FindByAnchorAndTextBox) {
  DocumentLayout l;
  l.pages.resize(3);
  l.pages[0].items.push_back(object(Rect{0, 0, 10, 10}, 4));
  l.pages[2].items.push_back(object(Rect{0, 0, 10, 10}, 4, 9));
  const Pos anchor{StoryRef::body(), {0}, 4};
  EXPECT_EQ(l.find_object(anchor, 2)->page, 2u);
  EXPECT_EQ(l.find_object(anchor, 99)->page, 0u);
  EXPECT_FALSE(l.find_object(Pos{StoryRef::body(), {0}, 5}, 0));
  EXPECT_EQ(l.find_text_box(9, 0)->page, 2u);
  EXPECT_FALSE(l.find_text_box(10, 0));
}

TEST(ObjectQueries, StoriesUnderAPointAndPlacementGeometry) {
  // A body paragraph, a text box over it and one behind it elsewhere, and
  // a paragraph pagination made for itself (no story).
  Document doc = small_pages({para("corpo del testo"), para("altro")});
  auto l = lay_out(doc);
  ASSERT_EQ(l.pages.size(), 1u);
  ASSERT_TRUE(l.pages[0].items[0].as<LinesItem>());
  const LinesItem body_item = *l.pages[0].items[0].as<LinesItem>();
  const LinesItem* first = &body_item;
  const float right = first->x + first->para->lines[0].right, mid = first->y + 5;
  ObjectItem front = object(Rect{150, 150, 30, 30}, 1, 7);
  ObjectItem behind = object(Rect{20, 20, 60, 12}, 2, 8);
  behind.wrap = WrapKind::BehindText;
  ObjectItem far = object(Rect{20, 170, 10, 10}, 3, 9);
  far.wrap = WrapKind::BehindText;
  l.pages[0].items.push_back(front);
  l.pages[0].items.push_back(behind);
  l.pages[0].items.push_back(far);
  LinesItem own = *first;
  own.story = StoryRef::of_part(0xffffffffu);
  own.y = 120;
  l.pages[0].items.push_back(own);
  // The first of each row is its name.
  const auto story_at = [&](const auto&, const auto& x, const auto& y) { return l.story_at_point(0, x, y); };
  expect_calls<const char*, float, float, std::optional<StoryRef>>(story_at, {
      {"on the text", first->x + 2, mid, StoryRef::body()},
      {"30 points past the last line", right + 30, mid, StoryRef::body()},
      {"50 points past it", right + 50, mid, std::nullopt},
      {"over the text box in front", 160, 160, StoryRef::of_part(7)},
      {"behind-text box under the text", 30, mid, StoryRef::body()},
      {"behind-text box away from text", 25, 175, StoryRef::of_part(9)},
      {"pagination's own paragraph", first->x + 2, 125, std::nullopt},
  });
  EXPECT_FALSE(l.story_at_point(1, 30, mid));
  EXPECT_EQ(l.text_box_at(0, 30, 25), 8u);
  EXPECT_FALSE(l.text_box_at(0, 5, 5));

  // The line nearest a height: the start of the second paragraph below the
  // first; lines of tables are passed over when asked.
  const auto below = l.nearest_body_line_start(0, false, 500);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->path, (IndexPath{1}));
  EXPECT_EQ(below->off, 0u);

  // A placement turned a quarter: its box is the turned one, and a page
  // point maps back into its frame.
  ObjectPlacement p{object(Rect{100, 100, 40, 20}, 5), 0};
  p.item.spin = Rotation::make(false, false, 90);
  const Rect b = p.rotated_bounds();
  EXPECT_NEAR(b.x, 110, 0.01f);
  EXPECT_NEAR(b.y, 90, 0.01f);
  EXPECT_NEAR(b.width, 20, 0.01f);
  EXPECT_NEAR(b.height, 40, 0.01f);
  const auto [fx, fy] = p.to_object_frame(120, 90);  // the turned box's top middle
  EXPECT_NEAR(fx, 100, 0.01f);
  EXPECT_NEAR(fy, 110, 0.01f);
  EXPECT_EQ(p.position(), (Pos{StoryRef::body(), {0}, 5}));

  // Shifted copies keep their order and move by the offset.
  std::vector<LayoutBlock> target{LayoutBlock(object(Rect{0, 0, 1, 1}, 0))};
  append_shifted_items(target, {LayoutBlock(object(Rect{1, 2, 3, 4}, 1)), LayoutBlock(object(Rect{5, 6, 7, 8}, 2))},
                       10, 20);
  ASSERT_EQ(target.size(), 3u);
  EXPECT_EQ(target[1].as<ObjectItem>()->rect, (Rect{11, 22, 3, 4}));
  EXPECT_EQ(target[2].as<ObjectItem>()->off, 2u);
}

TEST(ObjectQueries, APointIsHitInTheStoryAskedFor) {
  // A page with body text and a header: a point over either text goes to
  // the story asked for (its nearest line), and to the nearest line of any
  // story when none is asked for.
  Document doc = small_pages({para("corpo del testo")});
  const std::uint32_t header = doc.add_part_id(PartKind::header, BlockList{Block::shared(para("intestazione"))});
  doc.last_section.headers.default_ = header;
  const auto l = lay_out(doc);
  ASSERT_EQ(l.pages.size(), 1u);

  // The zones: above the body the header's story, below it the page itself
  // (no footer to edit yet), within it neither.
  const Rect body = l.pages[0].body;
  const auto above = l.header_footer_at(0, body.y - 1);
  ASSERT_TRUE(above);
  EXPECT_TRUE(above->header);
  EXPECT_EQ(above->part, header);
  const auto below = l.header_footer_at(0, body.y + body.height + 1);
  ASSERT_TRUE(below);
  EXPECT_FALSE(below->header);
  EXPECT_EQ(below->part, std::nullopt);
  EXPECT_EQ(below->page, 0u);
  for (const float y : {body.y, body.y + body.height / 2, body.y + body.height}) EXPECT_FALSE(l.header_footer_at(0, y));
  EXPECT_FALSE(l.header_footer_at(0, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(l.header_footer_at(1, body.y - 1));

  const auto body_box = l.caret_box(Pos{StoryRef::body(), {0}, 2}, 0);
  const auto header_box = l.caret_box(Pos{StoryRef::of_part(header), {0}, 2}, 0);
  ASSERT_TRUE(body_box && header_box);
  const std::pair<float, float> on_body{body_box->x, body_box->y + body_box->height / 2};
  const std::pair<float, float> on_header{header_box->x, header_box->y + header_box->height / 2};
  struct Case {
    const char* name;
    std::optional<StoryRef> asked;
    std::pair<float, float> at;
    StoryRef found;
    bool inside;
  };
  const Case cases[] = {
      {"body on the body text", StoryRef::body(), on_body, StoryRef::body(), true},
      {"header on the body text", StoryRef::of_part(header), on_body, StoryRef::of_part(header), false},
      {"body on the header text", StoryRef::body(), on_header, StoryRef::body(), false},
      {"header on the header text", StoryRef::of_part(header), on_header, StoryRef::of_part(header), true},
      {"any story on the header text", std::nullopt, on_header, StoryRef::of_part(header), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = c.asked ? l.hit_test(0, *c.asked, c.at.first, c.at.second) : l.hit_test(0, c.at.first, c.at.second);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->pos.story, c.found);
    EXPECT_EQ(hit->inside, c.inside);
    if (c.inside) EXPECT_EQ(hit->pos.off, 2u);
  }
  EXPECT_FALSE(l.hit_test(0, StoryRef::of_part(header + 1), on_header.first, on_header.second));

  // A text box of the header is found under the point, one of the body
  // items is not; and an object of the header behind its text is taken
  // only away from that text (more than 40 points past its line's end).
  DocumentLayout m = l;
  ObjectItem boxed = object(Rect{150, 2, 30, 10}, 0, 9);
  boxed.story = StoryRef::of_part(header);
  m.pages[0].header_items.push_back(boxed);
  m.pages[0].items.push_back(object(Rect{100, 100, 30, 30}, 1, 11));
  EXPECT_EQ(m.header_footer_text_box_at(0, 160, 5), 9u);
  EXPECT_FALSE(m.header_footer_text_box_at(0, 110, 110));
  EXPECT_FALSE(m.header_footer_text_box_at(1, 160, 5));
  const LinesItem* line = nullptr;
  for (const auto& b : m.pages[0].header_items)
    if (const auto* li = b.as<LinesItem>()) line = li;
  ASSERT_TRUE(line);
  const float end = line->x + line->para->lines[0].right, mid = line->y + 2;
  ObjectItem behind = object(Rect{end + 20, mid - 2, 40, 6}, 3);
  behind.story = StoryRef::of_part(header);
  behind.wrap = WrapKind::BehindText;
  m.pages[0].header_items.push_back(behind);
  EXPECT_FALSE(m.object_at(0, 1, header, end + 30, mid, 0)) << "within reach of the header's text";
  ASSERT_TRUE(m.object_at(0, 1, header, end + 50, mid, 0));
  EXPECT_EQ(m.object_at(0, 1, header, end + 50, mid, 0)->item.off, 3u);

  // The same for an object of the body behind the body's text.
  const auto* body_line = m.pages[0].items[0].as<LinesItem>();
  ASSERT_TRUE(body_line);
  const float body_end = body_line->x + body_line->para->lines[0].right, body_mid = body_line->y + 2;
  ObjectItem under = object(Rect{body_end + 20, body_mid - 2, 40, 6}, 4);
  under.wrap = WrapKind::BehindText;
  m.pages[0].items.push_back(under);
  EXPECT_FALSE(m.object_at(0, 0, 0, body_end + 30, body_mid, 0)) << "within reach of the body's text";
  ASSERT_TRUE(m.object_at(0, 0, 0, body_end + 50, body_mid, 0));
  EXPECT_EQ(m.object_at(0, 0, 0, body_end + 50, body_mid, 0)->item.off, 4u);
}

TEST(Queries, APointBesideALineStaysOnThatLine) {
  // A short line between longer ones, a gap under a line, and a line raised
  // by a picture: a point level with a line goes to that line however far
  // past its end or before its start it lies; a point level with no line
  // goes to the nearest one.
  Paragraph gapped = para(words(5));
  gapped.props.mut().space_after = 12;
  Paragraph pictured = para("Foto: .");
  ASSERT_TRUE(pictured.insert_object(6, InlineObject(picture_of(40, 60)), serif()));
  Document doc = test::pages_of({para(words(5)), para("Corto."), gapped, para(words(5)), std::move(pictured)});
  const auto l = lay_out(doc);
  ASSERT_EQ(l.pages.size(), 1u);
  struct Box {
    float top, bottom, left, right;
  };
  const auto line_box = [&](std::uint32_t block) {
    const auto frags = l.body_fragments({block});
    EXPECT_EQ(frags.size(), 1u);
    const auto& item = *l.pages[0].items[frags.at(0).second].as<LinesItem>();
    EXPECT_EQ(item.para->lines.size(), 1u);
    const Line& ln = item.para->lines.at(0);
    return Box{item.y, item.y + ln.height, item.x + ln.left, item.x + line_end_x(ln)};
  };
  const Box longer = line_box(0), shorter = line_box(1), over_gap = line_box(2), under_gap = line_box(3),
            picture = line_box(4);
  ASSERT_GT(longer.right - shorter.right, 80);
  ASSERT_GT(under_gap.top - over_gap.bottom, 10);
  ASSERT_GT(picture.bottom - picture.top, 55);
  const float page_right = l.pages[0].width - 5;
  const std::uint64_t short_end = doc.body[1]->para()->text.size();
  const std::uint64_t picture_end = doc.body[4]->para()->text.size();
  struct Case {
    const char* name;
    float x, y;
    std::uint32_t block;
    std::optional<std::uint64_t> off;
  };
  const Case cases[] = {
      {"right of the short line, near its top", page_right, shorter.top + 1, 1, short_end},
      {"right of the short line, near its bottom", page_right, shorter.bottom - 1, 1, short_end},
      {"just past the short line's end", shorter.right + 10, (shorter.top + shorter.bottom) / 2, 1, short_end},
      {"left of the short line", 2, (shorter.top + shorter.bottom) / 2, 1, 0},
      {"in the gap, near the line above", longer.left + 20, over_gap.bottom + 2, 2, std::nullopt},
      {"in the gap, near the line below", longer.left + 20, under_gap.top - 2, 3, std::nullopt},
      {"right of the picture line, level with the picture", page_right, picture.top + 5, 4, picture_end},
      {"right of the picture line, at its middle", page_right, (picture.top + picture.bottom) / 2, 4, picture_end},
      {"below the last line", page_right, picture.bottom + 20, 4, picture_end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool asked : {false, true}) {
      SCOPED_TRACE(asked ? "body asked for" : "any story");
      const auto hit = asked ? l.hit_test(0, StoryRef::body(), c.x, c.y) : l.hit_test(0, c.x, c.y);
      ASSERT_TRUE(hit);
      EXPECT_EQ(hit->pos.path, (IndexPath{c.block}));
      if (c.off) EXPECT_EQ(hit->pos.off, *c.off);
    }
  }
}

TEST(CaretMovement, LineEndsStepsAndRanges) {
  // Two lines: a wrapped first line, then a forced line break.
  Document doc = small_pages({para(words(8) + "\nfine")});
  const auto l = lay_out(doc);
  const auto frag = l.paragraph_fragments(0, 0, Pos{StoryRef::body(), {0}, 0}, 0);
  ASSERT_EQ(frag.size(), 1u);
  const ParaLayout& L = *frag[0].item->para;
  ASSERT_GE(L.lines.size(), 3u);
  const Pos at0{StoryRef::body(), {0}, 0};

  const auto b = l.line_bounds(at0, 0);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->start.off, 0u);
  const auto stops = line_caret_offsets(L, 0);  // a wrapped line: its largest caret stop
  EXPECT_EQ(b->end.off, *std::max_element(stops.begin(), stops.end()));
  EXPECT_LT(b->end.off, L.lines[0].stop);

  const auto r = l.line_range(at0, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->end.off, L.lines[1].start);
  EXPECT_FALSE(r->last_line);
  const Pos last{StoryRef::body(), {0}, L.lines.back().start};
  EXPECT_TRUE(l.line_range(last, 0)->last_line);

  // The line ended by the forced break: End stops before the break.
  std::uint64_t broken = 0;
  while (broken < L.lines.size() && L.lines[broken].end != LineEnd::LineBreak) ++broken;
  ASSERT_LT(broken, L.lines.size());
  const auto bb = l.line_bounds(Pos{StoryRef::body(), {0}, L.lines[broken].start}, 0);
  EXPECT_EQ(bb->end.off, L.clusters[L.lines[broken].c1 - 1].start);

  // Left from the line start is the edge; right moves one stop.
  const auto left = l.visual_step(at0, true, 0);
  ASSERT_TRUE(left);
  ASSERT_TRUE(std::holds_alternative<LineEdge>(*left));
  EXPECT_EQ(std::get<LineEdge>(*left).right_to_left, 0);
  const auto right = l.visual_step(at0, false, 0);
  ASSERT_TRUE(right && std::holds_alternative<Pos>(*right));
  EXPECT_EQ(std::get<Pos>(*right).off, 1u);
  EXPECT_FALSE(l.visual_step(Pos{StoryRef::body(), {5}, 0}, false, 0));
}

// The numbers shown in the left margin, in page order.
std::vector<std::string> margin_numbers(const DocumentLayout& l) {
  std::vector<std::string> out;
  for (const auto& page : l.pages)
    for (const auto& b : page.items)
      if (const auto* item = b.as<LinesItem>(); item && item->story == StoryRef::of_part(4294967295u))
        out.push_back(std::to_string(item->para->text_len));
  return out;
}

TEST(LineNumbers, CountByStartAndSuppression) {
  struct Case {
    std::uint32_t count_by, start;
    bool suppress_first;
    std::size_t shown;
    std::uint64_t first_len;  // digits of the first number shown
  } cases[] = {{1, 1, false, 6, 1}, {5, 1, false, 1, 1}, {1, 100, false, 6, 3}, {1, 1, true, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count_by << " " << c.start << " " << c.suppress_first);
    Paragraph a = para(words(12)), b = para(words(12));
    if (c.suppress_first) a.props.mut().suppress_line_numbers = true;
    Document doc = small_pages({std::move(a), std::move(b)});
    LineNumbering n;
    n.count_by = c.count_by;
    n.start = c.start;
    doc.last_section.line_numbers = n;
    const auto l = lay_out(doc);
    const auto shown = margin_numbers(l);
    ASSERT_EQ(shown.size(), c.shown);
    EXPECT_EQ(shown.front(), std::to_string(c.first_len));
  }
}

TEST(LineNumbers, LabelsStandLeftOfTheTextOnTheirBaselines) {
  Document doc = small_pages({para(words(6))});
  doc.last_section.line_numbers = LineNumbering{};
  const auto l = lay_out(doc);
  const LinesItem* text = nullptr;
  const LinesItem* number = nullptr;
  for (const auto& b : l.pages[0].items)
    if (const auto* item = b.as<LinesItem>()) {
      auto& slot = item->story.is_body() ? text : number;
      if (!slot) slot = item;
    }
  ASSERT_TRUE(text && number);
  const float right = number->x + number->para->lines[0].xs.back();
  EXPECT_NEAR(right, 20 - 18, 1e-3);
  EXPECT_NEAR(number->y + number->para->lines[0].baseline, text->y + text->para->lines[0].baseline, 1e-3);
}

// Faults the layout fuzz target found.
TEST(Pagination, InlinePictureTallerThanTheBodyIsScaledToFit) {
  // A header of 40 lines leaves a body area of a few points at the bottom
  // of the page; a picture 300 high on a 200 page is scaled, keeping its
  // shape, so that its line and the text on it stay on the page.
  for (const bool tall_header : {false, true}) {
    SCOPED_TRACE(tall_header);
    Paragraph p = para("prima dopo");
    ASSERT_TRUE(p.insert_object(6, InlineObject(picture_of(150, 300)), serif()));
    Document doc = small_pages({std::move(p)});
    if (tall_header) {
      BlockList big;
      for (int i = 0; i < 12; ++i) big.push_back(Block::shared(para("alta")));
      doc.last_section.headers.default_ = doc.add_part_id(PartKind::header, std::move(big));
    }
    const auto l = lay_out(doc);
    bool seen = false;
    for (const auto& page : l.pages)
      for (const auto& b : page.items) {
        if (const auto* image = b.as<ImageItem>()) {
          seen = true;
          EXPECT_LE(image->rect.y + image->rect.height, page.body.y + page.body.height + 0.5f);
          EXPECT_NEAR(image->rect.width / image->rect.height, 0.5f, 0.01f);
        }
        if (const auto* item = b.as<LinesItem>(); item && item->story.is_body())
          for (auto k = item->l0; k < item->l1; ++k)
            EXPECT_LE(item->y + item->para->lines[k].top - item->para->lines[item->l0].top + item->para->lines[k].height,
                      std::max(page.height, page.body.y + 36))
                << "line " << k << " body " << page.body.y << " " << page.body.height;
      }
    EXPECT_TRUE(seen);
  }
}

TEST(Pagination, TableRowSplitsInASliverOfBody) {
  // A header taller than the page leaves a body area shorter than one line:
  // the row still splits, one line per page, rather than running off it.
  Document doc = small_pages({para("prima")});
  BlockList big;
  for (int i = 0; i < 13; ++i) big.push_back(Block::shared(para("alta")));
  doc.last_section.headers.default_ = doc.add_part_id(PartKind::header, std::move(big));
  doc.body.push_back(Block::shared(cell_of_lines(6)));
  const auto l = lay_out(doc);
  ASSERT_GT(l.pages[0].body.y + 12, l.pages[0].height - l.pages[0].body.height);
  std::set<std::uint32_t> shown;
  for (const auto& page : l.pages) {
    int here = 0;
    for (const auto& b : page.items)
      if (const auto* item = b.as<LinesItem>(); item && item->path.size() == 4) {
        ++here;
        EXPECT_TRUE(shown.insert(item->path[3]).second) << "cell paragraph shown twice";
        EXPECT_LE(block_vertical_extent(b).second, std::max(page.height, page.body.y + 36))
            << page.body.y << " " << page.body.height;
      }
    EXPECT_LE(here, 1);
  }
  EXPECT_EQ(shown.size(), 6u);
}

TEST(Lines, SegmentsOfARowShareTheirBaseline) {
  // A float in the middle cuts every row in two; the picture in the left
  // segment and double line spacing must not give the right segment a
  // baseline of its own.
  for (const float spacing : {1.0f, 2.0f, 3.0f}) {
    SCOPED_TRACE(spacing);
    Paragraph p = para(words(40));
    p.props.mut().line_spacing = LineSpacing{LineRule::Multiple, spacing};
    ASSERT_TRUE(p.insert_object(0, InlineObject(picture_of(20, 60)), serif()));
    ParaLayoutContext ctx;
    ctx.width = 400;
    ctx.exclusions.push_back(kept_clear(0, 1000, 180, 220));
    const auto L = layout_paragraph(p, ctx);
    std::size_t split_rows = 0;
    for (std::size_t k = 1; k < L.lines.size(); ++k)
      if (L.lines[k].top == L.lines[k - 1].top) {
        ++split_rows;
        EXPECT_FLOAT_EQ(L.lines[k].baseline, L.lines[k - 1].baseline) << "line " << k;
        EXPECT_FLOAT_EQ(L.lines[k].height, L.lines[k - 1].height) << "line " << k;
        EXPECT_LE(L.lines[k].baseline, L.lines[k].top + L.lines[k].height);
      }
    EXPECT_GE(split_rows, 2u);
  }
}

TEST(TableQueries, CellMarginsFromCellTableAndDefaults) {
  Document doc;
  Table t = Table::new_grid(2, 2, 200);
  EXPECT_EQ(cell_margins_at(doc, t, 0, 0), DEFAULT_CELL_MARGINS);
  t.props.cell_margins = CellMargins{1, 2, 3, 4};
  t.rows[0].cells[1].props.mut().margins = CellMargins{9, 8, 7, 6};
  EXPECT_EQ(cell_margins_at(doc, t, 0, 0), (CellMargins{1, 2, 3, 4}));
  EXPECT_EQ(cell_margins_at(doc, t, 0, 1), (CellMargins{9, 8, 7, 6}));
  EXPECT_EQ(cell_margins_at(doc, t, 5, 0), (CellMargins{1, 2, 3, 4}));  // out of range: the table's
  EXPECT_EQ(cell_margins_at(doc, t, 0, 9), (CellMargins{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(first_cell_left_margin(doc, t), 2);
  t.rows.clear();
  EXPECT_FLOAT_EQ(first_cell_left_margin(doc, t), 2);
  t.props.style = "nessuno stile";  // a style that does not resolve counts as none
  t.props.cell_margins.reset();
  EXPECT_EQ(cell_margins_at(doc, t, 0, 0), DEFAULT_CELL_MARGINS);
}

TEST(TableQueries, MeasureColumns) {
  Document doc;
  // No style, no margins: every minimum at least 5.4 + 5.4 + 12.
  Table empty = Table::new_grid(2, 3, 300);
  for (const auto& c : measure_table_columns(doc, empty)) {
    EXPECT_GE(c.min, 22.8f - 1e-4f);
    EXPECT_GE(c.max, c.min);
  }
  // A long word sets the minimum, the whole line the maximum.
  Table t = Table::new_grid(1, 2, 300);
  t.rows[0].cells[0].blocks = BlockList{Block::shared(para("Precipitevolissimevolmente"))};
  t.rows[0].cells[1].blocks = BlockList{Block::shared(para(words(20)))};
  const auto m = measure_table_columns(doc, t);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NEAR(m[0].min, m[0].max, 0.01f);
  EXPECT_GT(m[0].min, 60);
  EXPECT_GT(m[1].max, 4 * m[1].min);
  EXPECT_LT(m[1].min, m[0].min);
  // A cell spanning three columns spreads what they lack evenly.
  Table s = Table::new_grid(2, 3, 300);
  s.rows[0].cells.clear();
  Cell wide = Cell::new_empty();
  wide.props.mut().span = 3;
  wide.blocks = BlockList{Block::shared(para(words(30)))};
  s.rows[0].cells.push_back(std::move(wide));
  const auto w = measure_table_columns(doc, s);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_NEAR(w[0].max, w[1].max, 0.01f);
  EXPECT_NEAR(w[1].max, w[2].max, 0.01f);
  EXPECT_GT(w[0].max + w[1].max + w[2].max, 300);
  // 70 grid columns are measured as 63.
  Table many = Table::new_grid(1, 70, 1400);
  EXPECT_EQ(measure_table_columns(doc, many).size(), 63u);
}

TEST(TableQueries, DistributeColumnWidths) {
  const std::vector<ColumnExtent> e{{10, 50}, {20, 30}};
  struct Case {
    float available;
    std::vector<float> out;
  } cases[] = {
      {2000, {50, 30}},  // more than 1584 counts as 1584: the maximums
      {100, {50, 30}},   // the maximums fit
      {20, {10, 20}},    // not even the minimums: the minimums
      {55, {30, 25}},    // halfway between
      {NAN, {10, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.available);
    const auto out = distribute_column_widths(e, c.available);
    ASSERT_EQ(out.size(), c.out.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.out[i], 1e-4f);
  }
  EXPECT_TRUE(distribute_column_widths({}, 100).empty());
  // A maximum that is not a number is the minimum.
  EXPECT_EQ(distribute_column_widths({{15, NAN}, {5, 10}}, 1000), (std::vector<float>{15, 10}));
}

TEST(Orderings, TotalOrderAndStableTies) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> v{nan, 3, -0.0f, 0.0f, -nan, -5, 1};
  sort_positions(v);
  EXPECT_TRUE(std::isnan(v.front()) && std::signbit(v.front()));
  EXPECT_TRUE(std::isnan(v.back()) && !std::signbit(v.back()));
  EXPECT_EQ(v[1], -5);
  EXPECT_TRUE(v[2] == 0 && std::signbit(v[2]));  // -0 before +0
  EXPECT_TRUE(v[3] == 0 && !std::signbit(v[3]));
  EXPECT_EQ(v[4], 1);
  EXPECT_EQ(v[5], 3);
  std::vector<std::pair<float, int>> p{{2, 0}, {1, 1}, {2, 2}, {nan, 3}, {1, 4}};
  sort_by_position(p);
  std::vector<int> order;
  for (const auto& [x, i] : p) order.push_back(i);
  EXPECT_EQ(order, (std::vector<int>{1, 4, 0, 2, 3}));
  // Balloons: by y, then x; equal anchors keep their order.
  struct Balloon {
    float y, x;
    int id;
  };
  std::vector<Balloon> b{{10, 5, 0}, {10, 1, 1}, {2, 9, 2}, {10, 1, 3}};
  sort_by_anchor(b, [](const Balloon& x) { return std::pair{x.y, x.x}; });
  std::vector<int> ids;
  for (const auto& x : b) ids.push_back(x.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 1, 3, 0}));
}

TEST(Wrapping, ExclusionsFromObjects) {
  std::vector<WrapObject> objects(3);
  objects[0].rect = Rect{10, 0, 50, 100};   // ends at the origin: dropped
  objects[1].rect = Rect{10, 0, 50, 100.1f};  // ends 0.1 below it
  objects[1].side = WrapSide::Left;
  objects[2].rect = Rect{200, 150, 20, 20};
  objects[2].top_bottom = true;
  const auto e = exclusions_from_objects(objects, 5, 100);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NEAR(e[0].bottom, 0.1f, 1e-4f);
  EXPECT_FLOAT_EQ(e[0].top, -100);
  EXPECT_FLOAT_EQ(e[0].left, 5);
  EXPECT_FLOAT_EQ(e[0].right, 55);
  EXPECT_EQ(e[0].side, WrapSide::Left);
  EXPECT_FLOAT_EQ(e[1].top, 50);
  EXPECT_FLOAT_EQ(e[1].left, 195);
  EXPECT_TRUE(e[1].top_bottom);
}

// A cell of one fragment of `n` lines 10 high, and a fill behind it.
detail::RowLayout row_of_lines(std::uint64_t n, bool widow_control, float content_height = 0) {
  auto para = std::make_shared<ParaLayout>();
  para->rp.widow_control = widow_control;
  for (std::uint64_t i = 0; i < n; ++i) {
    Line line;
    line.top = 10.0f * float(i);
    line.height = 10;
    para->lines.push_back(line);
  }
  detail::RowLayout row;
  detail::RowLayout::CellPart cell;
  cell.content.push_back(FillItem{Rect{0, 0, 10, 10}, {}});
  cell.content.push_back(LinesItem{StoryRef::body(), {0, 0, 0, 0}, para, 0, n, 0, 0, 0});
  cell.content_height = content_height ? content_height : 10.0f * float(n);
  row.cells.push_back(std::move(cell));
  row.height = 10.0f * float(n) + 20;
  return row;
}

TEST(TableRowSplit, SplitPointsAndWidowControl) {
  struct Case {
    const char* name;
    std::uint64_t lines;
    bool widow;
    float room;
    float content_height;
    std::uint64_t cut;
  } cases[] = {
      {"all fit", 3, true, 30, 0, 3},
      {"a line 0.005 over still fits", 3, false, 29.995f, 0, 3},
      {"a line 0.02 over does not", 3, false, 29.98f, 0, 2},
      {"five lines, four fit: two continue", 5, true, 40, 0, 3},
      {"two lines, one fits: all continue", 2, true, 10, 0, 0},
      {"three lines, one fits: no first line alone", 3, true, 10, 0, 0},
      {"two lines without widow control", 2, false, 10, 0, 1},
      {"the cell's bottom below the room", 4, true, 40, 45, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto points = detail::row_split_points(row_of_lines(c.lines, c.widow, c.content_height), c.room);
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(points[0].size(), 2u);
    EXPECT_EQ(points[0][0], 0u);  // not a fragment of lines
    EXPECT_EQ(points[0][1], c.cut);
  }
  // On pages: whatever the cell paragraph's length, the part of a row on
  // the next page never starts with its paragraph's last line alone.
  for (int n = 60; n <= 80; n += 2) {
    SCOPED_TRACE(n);
    Document doc = small_pages({});
    Table t = Table::new_grid(1, 1, 160);
    t.rows[0].cells[0].blocks = BlockList{Block::shared(para(words(n)))};
    doc.body.push_back(Block::shared(std::move(t)));
    const auto l = lay_out(doc);
    for (const auto& page : l.pages)
      for (const auto& b : page.items)
        if (const auto* item = b.as<LinesItem>(); item && item->l0 > 0) {
          EXPECT_GE(item->l1 - item->l0, 2u);
        }
  }
  // Lines shown in an earlier piece are passed over.
  EXPECT_EQ(detail::row_split_points(row_of_lines(6, true, 0), 40, 20)[0][1], 4u);
  EXPECT_EQ(detail::row_split_points(row_of_lines(6, true, 0), 50, 20)[0][1], 4u);  // no widow below
}

// The cell frames of the table at body block `block`, page by page.
std::vector<std::pair<std::uint64_t, Rect>> table_cells(const DocumentLayout& l, std::uint32_t block) {
  std::vector<std::pair<std::uint64_t, Rect>> out;
  for (std::uint64_t p = 0; p < l.pages.size(); ++p)
    for (const auto& b : l.pages[p].items)
      if (const auto* c = b.as<CellItem>(); c && !c->path.empty() && c->path[0] == block) out.push_back({p, c->rect});
  return out;
}

Table positioned_table(TableFloat f, float width = 60) {
  Table t = Table::new_grid(2, 1, width);
  for (auto& row : t.rows) row.cells[0].blocks = BlockList{Block::shared(para("cella"))};
  t.props.float_ = f;
  return t;
}

TEST(FloatingTables, PositionAlignmentAndObstacles) {
  // Page-relative with an absolute offset (beyond the bound: clamped), and
  // inside/outside alignment on odd and even pages.
  struct Case {
    const char* name;
    RelativeFrom h_rel;
    std::optional<FloatAlign> align;
    float x;
    float expect_x;
  } cases[] = {
      {"page offset", RelativeFrom::Page, std::nullopt, 50, 50},
      {"margin start", RelativeFrom::Margin, FloatAlign::Start, 0, 20},
      {"margin centre", RelativeFrom::Margin, FloatAlign::Center, 0, 70},
      {"margin end", RelativeFrom::Margin, FloatAlign::End, 0, 120},
      {"inside on page 1", RelativeFrom::Margin, FloatAlign::Inside, 0, 20},
      {"outside on page 1", RelativeFrom::Margin, FloatAlign::Outside, 0, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableFloat f;
    f.h_rel = c.h_rel;
    f.h_align = c.align;
    f.x = c.x;
    f.v_rel = RelativeFrom::Page;
    f.y = 100;
    Document doc = small_pages({para("prima")});
    doc.body.push_back(Block::shared(positioned_table(f)));
    doc.body.push_back(Block::shared(para("dopo")));
    const auto l = lay_out(doc);
    const auto cells = table_cells(l, 1);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_NEAR(cells[0].second.x, c.expect_x, 0.01f);
    EXPECT_NEAR(cells[0].second.y, 100, 0.01f);
    EXPECT_NEAR(cells[1].second.y, 100 + cells[0].second.height, 0.01f);
    // The cursor stays: the next paragraph starts right below the first.
    const auto after = placed(l, 2);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0].page, 0u);
  }
  // Two tables at one spot without overlap end one below the other,
  // separated by the distances from text; with overlap both keep it.
  for (const bool overlap : {false, true}) {
    SCOPED_TRACE(overlap);
    TableFloat f;
    f.h_rel = f.v_rel = RelativeFrom::Page;
    f.x = 30;
    f.y = 40;
    f.overlap = overlap;
    f.dist = {0, 5, 0, 7};
    Document doc = small_pages({para("prima")});
    doc.body.push_back(Block::shared(positioned_table(f)));
    doc.body.push_back(Block::shared(positioned_table(f)));
    const auto l = lay_out(doc);
    const auto a = table_cells(l, 1), b = table_cells(l, 2);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    const float a_bottom = a.back().second.y + a.back().second.height;
    if (overlap) {
      EXPECT_NEAR(b.front().second.y, 40, 0.01f);
    } else {
      EXPECT_NEAR(b.front().second.y, a_bottom + 7 + 5, 0.01f);
    }
  }
  // A table offset 50000 to the right of the page is placed at 31680.
  TableFloat far;
  far.h_rel = RelativeFrom::Page;
  far.x = 50000;
  Document doc = small_pages({para("prima")});
  doc.body.push_back(Block::shared(positioned_table(far)));
  const auto cells = table_cells(lay_out(doc), 1);
  ASSERT_FALSE(cells.empty());
  EXPECT_NEAR(cells[0].second.x, 31680, 0.01f);
}

TEST(FloatingTables, TextWrapsAroundAndTallTablesFlow) {
  // A table at the left of the margin area: the following text starts to
  // the right of it.
  TableFloat f;
  f.h_rel = RelativeFrom::Margin;
  f.h_align = FloatAlign::Start;
  f.dist = {0, 0, 9, 0};
  Document doc = small_pages({para("prima")});
  doc.body.push_back(Block::shared(positioned_table(f, 60)));
  doc.body.push_back(Block::shared(para(words(12))));
  const auto l = lay_out(doc);
  const auto cells = table_cells(l, 1);
  ASSERT_FALSE(cells.empty());
  bool beside = false;
  for (const auto& b : l.pages[0].items)
    if (const auto* item = b.as<LinesItem>(); item && item->path == IndexPath{2}) {
      const Line& first = item->para->lines[item->l0];
      beside = item->x + first.xs.front() >= 20 + 60 + 9 - 0.01f;
    }
  EXPECT_TRUE(beside);
  // Taller than a page body: in the flow, rows across pages, at its x.
  TableFloat tall;
  tall.h_rel = RelativeFrom::Page;
  tall.x = 40;
  Document big = small_pages({para("prima")});
  Table t = Table::new_grid(30, 1, 60);
  for (auto& row : t.rows) row.cells[0].blocks = BlockList{Block::shared(para("riga"))};
  t.props.float_ = tall;
  big.body.push_back(Block::shared(std::move(t)));
  const auto bl = lay_out(big);
  const auto rows = table_cells(bl, 1);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_GT(rows.back().first, 0u);
  for (const auto& [page, rect] : rows) {
    EXPECT_NEAR(rect.x, 40, 0.01f);
    EXPECT_LE(rect.y + rect.height, 180.01f);
  }
}

TEST(PictureContour, OutlineFromTransparency) {
  const std::array<float, 4> none{};
  EXPECT_FALSE(picture_outline(png_with_alpha(96, 96, [](auto, auto) { return 255; }), none));  // opaque
  EXPECT_FALSE(picture_outline(png_with_alpha(96, 96, [](auto, auto) { return 0; }), none));
  EXPECT_FALSE(picture_outline(png_with_alpha(96, 96, [](auto, auto) { return 127; }), none));
  const std::vector<std::uint8_t> junk{0xff, 0xd8, 0xff, 0xe0, 1, 2, 3};
  EXPECT_FALSE(picture_outline(junk, none));
  // Opaque in its left half: a rectangle over that half.
  const auto half = picture_outline(png_with_alpha(96, 96, [](auto x, auto) { return x < 48 ? 128 : 0; }), none);
  ASSERT_TRUE(half);
  ASSERT_EQ(half->size(), 4u);
  for (const auto& [x, y] : *half) {
    EXPECT_TRUE(std::abs(x) < 1e-4f || std::abs(x - 0.5f) < 1e-4f) << x;
    EXPECT_TRUE(std::abs(y) < 1e-4f || std::abs(y - 1) < 1e-4f) << y;
  }
  // The crop's left half is all transparent: cropping it away leaves an
  // opaque picture, which wraps by its box.
  EXPECT_FALSE(picture_outline(png_with_alpha(96, 96, [](auto x, auto) { return x >= 48 ? 255 : 0; }),
                                     std::array<float, 4>{0.5f, 0, 0, 0}));
}

TEST(PictureContour, TextWrapsTightAroundTheOpaquePart) {
  // A picture 100 wide at the left of the margin area, opaque only in its
  // left half: wrapped tight, the text beside it starts near its middle;
  // wrapped square, past its right edge.
  for (const WrapKind wrap : {WrapKind::Tight, WrapKind::Square}) {
    SCOPED_TRACE(int(wrap));
    Document doc = small_pages({});
    const std::string media = doc.add_media(png_with_alpha(96, 96, [](auto x, auto) { return x < 48 ? 255 : 0; }), "png");
    Paragraph p = para(words(30));
    InlineObject::Image im = picture_of(100, 100, wrap);
    im.media = media;
    im.float_.h_rel = RelativeFrom::Margin;
    im.float_.dist = 4;
    ASSERT_TRUE(p.insert_object(0, InlineObject(im), serif()));
    doc.body.push_back(Block::shared(std::move(p)));
    const auto l = lay_out(doc);
    float first_left = 1e9f;
    for (const auto& b : l.pages[0].items)
      if (const auto* item = b.as<LinesItem>(); item && item->story.is_body() && item->path == IndexPath{0}) {
        const Line& line = item->para->lines[item->l0];
        first_left = item->x + line.left;
      }
    if (wrap == WrapKind::Tight) {
      EXPECT_LT(first_left, 20 + 100);
      EXPECT_GE(first_left, 20 + 50 + 4 - 0.5f);
    } else {
      EXPECT_GE(first_left, 20 + 100 + 4 - 0.01f);
    }
  }
}

TEST(CaretMovement, UpAndDownKeepTheGoalAcrossPages) {
  // Short lines of one word, then a long paragraph over two pages.
  Document doc = small_pages({para("uno"), para(words(200))});
  const auto l = lay_out(doc);
  ASSERT_GE(l.pages.size(), 2u);
  const Pos start{StoryRef::body(), {1}, 0};
  const auto box = l.caret_box(start, 0);
  ASSERT_TRUE(box);
  // Up from the long paragraph's first line: the short line above, at its
  // end; a further Up from the first line of page 0 answers absent.
  const auto up = l.vertical_step(Pos{StoryRef::body(), {1}, 20}, false, -1, 0, 0);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->pos.path, IndexPath{0});
  EXPECT_FALSE(l.vertical_step(Pos{StoryRef::body(), {0}, 0}, false, -1, 0, 0));
  // Down from the long paragraph's start, line by line with the goal kept,
  // crosses to page 1 and ends absent on the last line of the last page.
  std::optional<VerticalStep> step = VerticalStep{start, box->x};
  std::uint64_t last_page = 0, moves = 0;
  std::uint64_t last_off = 0;
  while (moves < 500) {
    auto next = l.vertical_step(step->pos, moves > 0, 1, last_page, step->goal_x);
    if (!next) break;
    ++moves;
    EXPECT_FLOAT_EQ(next->goal_x, box->x);
    EXPECT_GT(next->pos.off, last_off);
    last_off = next->pos.off;
    last_page = l.caret_box(next->pos, last_page)->page;
    step = next;
  }
  EXPECT_LT(moves, 500u);
  EXPECT_EQ(last_page, l.pages.size() - 1);
  const auto frags = l.paragraph_fragments(0, 0, start, 0);
  ASSERT_FALSE(frags.empty());
  EXPECT_EQ(moves + 1, frags.front().item->para->lines.size());
  EXPECT_FALSE(l.vertical_step(Pos{StoryRef::body(), {7}, 0}, false, 1, 0, 0));  // not laid out
}

// Two layouts show the same pages: page by page the same geometry, item by
// item the same lines at the same places.
void expect_same_layout(const DocumentLayout& a, const DocumentLayout& b) {
  ASSERT_EQ(a.pages.size(), b.pages.size());
  for (std::size_t pi = 0; pi < a.pages.size(); ++pi) {
    SCOPED_TRACE(testing::Message() << "page " << pi);
    const LayoutPage& x = a.pages[pi];
    const LayoutPage& y = b.pages[pi];
    EXPECT_EQ(x.number, y.number);
    EXPECT_EQ(x.first_block, y.first_block);
    EXPECT_EQ(x.first_story, y.first_story);
    EXPECT_EQ(x.section_index, y.section_index);
    EXPECT_EQ(x.width, y.width);
    EXPECT_EQ(x.height, y.height);
    EXPECT_EQ(x.body, y.body);
    for (const auto& [list_a, list_b] : {std::pair{&x.items, &y.items}, std::pair{&x.header_items, &y.header_items},
                                         std::pair{&x.footer_items, &y.footer_items}}) {
      ASSERT_EQ(list_a->size(), list_b->size());
      for (std::size_t i = 0; i < list_a->size(); ++i) {
        const LayoutBlock& p = (*list_a)[i];
        const LayoutBlock& q = (*list_b)[i];
        ASSERT_EQ(p.v.index(), q.v.index()) << i;
        EXPECT_EQ(block_vertical_extent(p), block_vertical_extent(q)) << i;
        if (const auto* l = p.as<LinesItem>()) {
          const auto* m = q.as<LinesItem>();
          EXPECT_EQ(l->path, m->path) << i;
          EXPECT_EQ(l->story, m->story) << i;
          EXPECT_EQ(l->l0, m->l0) << i;
          EXPECT_EQ(l->l1, m->l1) << i;
          EXPECT_EQ(l->x, m->x) << i;
          ASSERT_TRUE(l->para && m->para);
          ASSERT_EQ(l->para->lines.size(), m->para->lines.size()) << i;
          for (std::size_t k = 0; k < l->para->lines.size(); ++k) {
            EXPECT_EQ(l->para->lines[k].start, m->para->lines[k].start);
            EXPECT_EQ(l->para->lines[k].stop, m->para->lines[k].stop);
          }
        } else if (const auto* c = p.as<CellItem>()) {
          EXPECT_EQ(c->path, q.as<CellItem>()->path) << i;
          EXPECT_EQ(c->rect, q.as<CellItem>()->rect) << i;
        }
      }
    }
  }
  EXPECT_EQ(a.body_index, b.body_index);
}

struct RelayoutEdit {
  const char* name;
  std::function<void(Document&)> apply;
  int cheaper;  // how many times less work than from scratch, at least (0: not asked)
};

// Lays `doc` out, then applies each edit in turn: after each, the layout
// through the cache of the layouts before equals one from scratch (and
// passes `also`), with less work where the edit asks for it.
void relayout_each(Document& doc, std::size_t min_pages, const std::vector<RelayoutEdit>& edits,
                   const std::function<void(const DocumentLayout&, const DocumentLayout&)>& also = {}) {
  LayoutCache cache;
  const auto first = layout_document(doc, cache, {});
  ASSERT_GT(first.pages.size(), min_pages);
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    e.apply(doc);
    const auto again = layout_document(doc, cache, {});
    LayoutCache fresh;
    const auto scratch = layout_document(doc, fresh, {});
    expect_same_layout(again, scratch);
    if (also) also(again, scratch);
    if (e.cheaper)
      EXPECT_LT(again.work_count * std::uint64_t(e.cheaper), scratch.work_count) << again.work_count << " " << scratch.work_count;
  }
}

TEST(Relayout, EditsGiveThePagesOfALayoutFromScratch) {
  // Headings kept with the next paragraph, a numbered list, a table across
  // pages, footnotes and a second section; after each edit the layout
  // through the cache of the layouts before equals one from scratch, and
  // edits that leave the pages around them alone lay out less. The second
  // round adds endnotes over several pages at the end of the first section
  // and of the document: pages that begin inside them name a block of the
  // note's story, which edits of the body do not move.
  for (const bool endnotes : {false, true}) {
  SCOPED_TRACE(endnotes ? "with endnotes" : "without endnotes");
  Document doc = small_pages({});
  const std::uint32_t list = doc.numbering.mut().add_list_id(ListTemplate{ListTemplate::Kind::Numbered, 0});
  std::uint32_t note = 0, endnote = 0;
  for (int i = 0; i < 160; ++i) {
    Paragraph p = para(words(4 + (i * 7) % 13));
    if (i % 25 == 0) p.props.mut().keep_next = true;
    if (i % 9 < 2) p.props.mut().numbering = NumRef{list, 0};
    if (i % 30 == 11) {
      note = doc.add_part_id(PartKind::footnote, BlockList{Block::shared(para("nota a piè di pagina", 9))});
      InlineObject ref;
      ref.v = InlineObject::NoteRef{NoteKind::Footnote, note, {}};
      EXPECT_TRUE(p.insert_object(2, std::move(ref), serif()));
    }
    if (endnotes && i % 40 == 5) {
      endnote = doc.add_part_id(PartKind::endnote, BlockList{Block::shared(para(words(40), 9)),
                                                              Block::shared(para(words(30), 9))});
      InlineObject ref;
      ref.v = InlineObject::NoteRef{NoteKind::Endnote, endnote, {}};
      EXPECT_TRUE(p.insert_object(1, std::move(ref), serif()));
    }
    if (i == 100) {
      SectionProps wide = doc.last_section;
      wide.page_w = 260;
      wide.endnote_pr.pos = NotePos::SectEnd;
      p.section = wide;
    }
    doc.body.push_back(Block::shared(std::move(p)));
    if (i == 40) {
      Table t = Table::new_grid(30, 2, 160);
      // The cells keep the spacing of the body text (not the single lines
      // of the table's style), which the pages of the edits below rely on.
      Paragraph cella = para("cella");
      cella.props.mut().line_spacing = LineSpacing{LineRule::Multiple, 1.15f};
      for (auto& row : t.rows)
        for (auto& cell : row.cells) cell.blocks = BlockList{Block::shared(cella)};
      doc.body.push_back(Block::shared(std::move(t)));
    }
  }
  const std::uint32_t table = 41;
  ASSERT_TRUE(doc.body[table]->table());
  const std::vector<RelayoutEdit> edits = {
      {"nothing", [](Document&) {}, 4},
      {"type a character", [](Document& d) { (void)d.insert_text(Pos::body_start_of_block(70, 0), "x", serif()); },
       4},
      {"type a word that adds a line",
       [](Document& d) { (void)d.insert_text(Pos::body_start_of_block(72, 0), words(12) + " ", serif()); }, 4},
      {"delete a paragraph", [](Document& d) { d.body.erase(d.body.begin() + 80); }, 4},
      {"insert a paragraph", [](Document& d) { d.body.insert(d.body.begin() + 60, Block::shared(para(words(9)))); },
       4},
      {"insert a page break",
       [](Document& d) { d.body.insert(d.body.begin() + 65, Block::shared(para("\f"))); }, 4},
      {"edit in a table",
       [&](Document& d) {
         Block::make_private(d.body[table]).table()->rows[3].cells[0].blocks[0] = Block::shared(para(words(14)));
       },
       1},  // the whole table is laid out again
      {"edit in a footnote",
       [&](Document& d) { d.parts[note].blocks[0] = Block::shared(para("nota cambiata, ora più lunga di prima", 9)); },
       0},
      {"type in the last section",
       [](Document& d) { (void)d.insert_text(Pos::body_start_of_block(150, 0), "parola ", serif()); }, 4},
      {"insert a paragraph before the first endnotes",
       [](Document& d) { d.body.insert(d.body.begin() + 90, Block::shared(para(words(9)))); }, 0},
      {"edit in an endnote",
       [&](Document& d) {
         if (endnote) d.parts[endnote].blocks[0] = Block::shared(para("nota finale cambiata", 9));
       },
       0},
  };
  relayout_each(doc, 20, edits);
  }
}

// The header and footer of every page as text dumps: their items and the
// paragraph layouts they show (numbers and labels included).
std::vector<std::string> header_footer_dumps(const DocumentLayout& l) {
  std::vector<std::string> out;
  for (const LayoutPage& page : l.pages) {
    std::string text;
    for (const auto* list : {&page.header_items, &page.footer_items}) {
      for (const LayoutBlock& b : *list) {
        debug_text(b, text);
        if (const auto* lines = b.as<LinesItem>(); lines && lines->para) debug_text(*lines->para, text);
      }
      text += '|';
    }
    out.push_back(std::move(text));
  }
  return out;
}

TEST(Relayout, TakenOverPagesKeepTheHeadersAndFootersThatStillHold) {
  // A first-page header, a header showing the page number and a footer
  // whose numbered paragraph goes on with the body's list. After each edit
  // the layout through the cache equals one from scratch, headers and
  // footers included: a character typed leaves them to the taken-over
  // pages, a numbered paragraph added to the body renumbers every footer,
  // a page more or less renumbers the pages after it.
  Document doc = small_pages({});
  const std::uint32_t list = doc.numbering.mut().add_list_id(ListTemplate{ListTemplate::Kind::Numbered, 0});
  Paragraph numbered_head = para("Pagina ", 9);
  InlineObject::Field page;
  page.instr = "PAGE";
  page.result = "1";
  ASSERT_TRUE(numbered_head.insert_object(numbered_head.text.size(), InlineObject(page), serif()));
  Paragraph listed = para("voce del piede", 9);
  listed.props.mut().numbering = NumRef{list, 0};
  SectionProps& s = doc.last_section;
  s.headers.default_ = doc.add_part_id(PartKind::header, BlockList{Block::shared(std::move(numbered_head))});
  s.headers.first = doc.add_part_id(PartKind::header, BlockList{Block::shared(para("prima pagina", 9))});
  s.footers.default_ = doc.add_part_id(PartKind::footer, BlockList{Block::shared(std::move(listed))});
  s.title_page = true;
  s.header = 4;
  s.footer = 4;
  for (int i = 0; i < 120; ++i) {
    Paragraph p = para(words(4 + (i * 7) % 13));
    if (i % 11 == 3) p.props.mut().numbering = NumRef{list, 0};
    doc.body.push_back(Block::shared(std::move(p)));
  }
  const auto numbered = [&] {
    Paragraph p = para(words(5));
    p.props.mut().numbering = NumRef{list, 0};
    return Block::shared(std::move(p));
  };
  const std::vector<RelayoutEdit> edits = {
      {"type a character", [](Document& d) { (void)d.insert_text(Pos::body_start_of_block(60, 0), "x", serif()); }, 4},
      {"add a numbered paragraph", [&](Document& d) { d.body.insert(d.body.begin() + 50, numbered()); }, 0},
      {"add a page", [](Document& d) { d.body.insert(d.body.begin() + 40, Block::shared(para("\f"))); }, 0},
      {"type after the new page",
       [](Document& d) { (void)d.insert_text(Pos::body_start_of_block(90, 0), "parola ", serif()); }, 4},
      {"take a page away", [](Document& d) { d.body.erase(d.body.begin() + 40); }, 0},
      {"edit the footer",
       [&](Document& d) {
         Paragraph p = para("piede cambiato, più lungo di prima", 9);
         p.props.mut().numbering = NumRef{list, 0};
         d.parts[*d.last_section.footers.default_].blocks[0] = Block::shared(std::move(p));
       },
       0},
      {"type a character again",
       [](Document& d) { (void)d.insert_text(Pos::body_start_of_block(70, 0), "y", serif()); }, 4},
  };
  relayout_each(doc, 10, edits, [](const DocumentLayout& again, const DocumentLayout& scratch) {
    const std::vector<std::string> dumps = header_footer_dumps(again), want = header_footer_dumps(scratch);
    ASSERT_EQ(dumps.size(), want.size());
    for (std::size_t i = 0; i < again.pages.size(); ++i) {
      EXPECT_TRUE(dumps[i] == want[i]) << "page " << i << [&] {
        std::size_t k = 0;
        while (k < dumps[i].size() && k < want[i].size() && dumps[i][k] == want[i][k]) ++k;
        return "\n" + dumps[i].substr(k > 80 ? k - 80 : 0, 200) + "\n" + want[i].substr(k > 80 ? k - 80 : 0, 200);
      }();
      EXPECT_EQ(again.pages[i].header_part, scratch.pages[i].header_part) << i;
      EXPECT_EQ(again.pages[i].footer_part, scratch.pages[i].footer_part) << i;
      // The first page shows the first-page header and no footer.
      EXPECT_EQ(again.pages[i].footer_items.empty(), i == 0) << i;
    }
  });
}

TEST(Relayout, TypingWithSpellingCheckedTakesOverThePagesAroundTheWord) {
  // The word being typed is not marked as misspelt. Typing renews the
  // paragraph, so the pages away from it are taken over; when the caret
  // leaves the word, or rests in a paragraph nobody edited, the paragraph
  // that was laid out for the other focus is laid out again. Each step
  // equals a layout from scratch, marks included.
  std::vector<Paragraph> ps;
  for (int i = 0; i < 120; ++i) ps.push_back(para(words(4 + i % 7) + " xqzv"));
  Document doc = small_pages(std::move(ps));
  const auto same_marks = [](const DocumentLayout& a, const DocumentLayout& b) {
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (std::size_t pi = 0; pi < a.pages.size(); ++pi) {
      ASSERT_EQ(a.pages[pi].items.size(), b.pages[pi].items.size());
      for (std::size_t i = 0; i < a.pages[pi].items.size(); ++i)
        if (const auto* l = a.pages[pi].items[i].as<LinesItem>(); l && l->para)
          EXPECT_EQ(l->para->issues, b.pages[pi].items[i].as<LinesItem>()->para->issues) << pi << " " << i;
    }
  };
  const auto typed_word = [&](std::uint32_t block) {
    const Paragraph& p = *doc.body[block]->para();
    return LayoutFocus{p.rev, 0, p.text.find(' ')};
  };
  LayoutOptions options;
  options.check_spelling = true;
  LayoutCache cache;
  (void)layout_document(doc, cache, options);
  struct Step {
    const char* name;
    std::function<void()> apply;
    bool cheaper;
  } steps[] = {
      {"type into a paragraph",
       [&] {
         (void)doc.insert_text(Pos::body_start_of_block(60, 0), "qz", serif());
         options.focus = typed_word(60);
       },
       true},
      {"go on typing",
       [&] {
         (void)doc.insert_text(Pos::body_start_of_block(60, 2), "k", serif());
         options.focus = typed_word(60);
       },
       true},
      {"the caret leaves the word", [&] { options.focus.reset(); }, false},
      {"a focus on a paragraph nobody edited", [&] { options.focus = typed_word(20); }, false},
      {"type somewhere else",
       [&] {
         (void)doc.insert_text(Pos::body_start_of_block(90, 0), "zz", serif());
         options.focus = typed_word(90);
       },
       false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.apply();
    const auto again = layout_document(doc, cache, options);
    LayoutCache fresh;
    const auto scratch = layout_document(doc, fresh, options);
    expect_same_layout(again, scratch);
    same_marks(again, scratch);
    if (step.cheaper) EXPECT_LT(again.work_count * 4, scratch.work_count) << again.work_count << " " << scratch.work_count;
  }
}

// The body lines of a page that reach into the band [top, bottom).
int body_lines_in_band(const LayoutPage& page, float top, float bottom) {
  int n = 0;
  for (const auto& b : page.items)
    if (const auto* item = b.as<LinesItem>(); item && item->story.is_body() && item->para)
      for (std::uint64_t i = item->l0; i < item->l1; ++i) {
        const Line& line = item->para->lines[i];
        const float y = item->y + line.top - item->para->lines[item->l0].top;
        if (y < bottom - 0.01f && y + line.height > top + 0.01f) ++n;
      }
  return n;
}

TEST(HeaderFooterObstacles, FooterTablesPlacedAgainstThePageKeepTheBodyClear) {
  // A footer holding a table as wide as the text area placed against the
  // page at 100..130: body text of the pages that show that footer skips
  // the band; other pages fill it.
  struct Case {
    const char* name;
    bool title_page;
    bool read_mode;
    RelativeFrom v_rel;
    bool on_first, on_second;
  } cases[] = {
      {"every page", false, false, RelativeFrom::Page, true, true},
      {"title page without a first-page footer", true, false, RelativeFrom::Page, false, true},
      {"placed against its paragraph", false, false, RelativeFrom::Paragraph, false, false},
      {"read mode", false, true, RelativeFrom::Page, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Paragraph> ps;
    for (int i = 0; i < 40; ++i) ps.push_back(para(words(6)));
    Document doc = small_pages(std::move(ps));
    Table t = footer_table(c.v_rel, 100, FloatAlign::Start);
    BlockList footer{Block::shared(std::move(t)), Block::shared(para("piede"))};
    doc.last_section.footers.default_ = doc.add_part_id(PartKind::footer, std::move(footer));
    doc.last_section.title_page = c.title_page;
    doc.last_section.footer = 5;
    LayoutOptions o;
    if (c.read_mode) o.view_mode = 3;
    LayoutCache cache;
    const auto l = layout_document(doc, cache, o);
    ASSERT_GE(l.pages.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      const bool expect = k == 0 ? c.on_first : c.on_second;
      const int in_band = body_lines_in_band(l.pages[k], 102, 128);
      if (expect) EXPECT_EQ(in_band, 0);
      else if (!c.read_mode) EXPECT_GT(in_band, 0);
    }
  }
}

TEST(HeaderFooterObstacles, AParagraphGoingOnToTheNextPageKeepsClearOfTheObstacleThere) {
  // One paragraph long enough for three pages and a footer table placed
  // against the page at 100..130: the lines it carries over to each later
  // page skip the band there as the first page's do.
  Document doc = small_pages({para(words(150))});
  Table t = footer_table(RelativeFrom::Page, 100, FloatAlign::Start);
  BlockList footer{Block::shared(std::move(t)), Block::shared(para("piede"))};
  doc.last_section.footers.default_ = doc.add_part_id(PartKind::footer, std::move(footer));
  doc.last_section.footer = 5;
  const auto l = lay_out(doc);
  ASSERT_GE(l.pages.size(), 3u);
  for (std::size_t k = 0; k + 1 < l.pages.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(body_lines_in_band(l.pages[k], 102, 128), 0);
    EXPECT_GT(body_lines_in_band(l.pages[k], 30, 100), 0);
  }
}

TEST(HeaderFooterObstacles, TakenOverFootersSizePercentTablesByTheirOwnSection) {
  // A footer made for a section 260 points wide, shown by a later section
  // 180 wide that does not name it: its whole-width table keeps the width
  // of the section it was made for. Named by the later section too, it
  // takes that section's width.
  struct Case {
    const char* name;
    bool named_by_second;
    float expect;
  };
  for (const Case c : {Case{"taken over", false, 260}, Case{"named by the section", true, 180}}) {
    SCOPED_TRACE(c.name);
    std::vector<Paragraph> ps{para("primo"), para("\f"), para("secondo")};
    Document doc = small_pages(std::move(ps));
    Table t = Table::new_grid(1, 2, 100);
    t.grid.clear();
    t.props.width_pct = 100;
    for (auto& cell : t.rows[0].cells) cell.blocks = BlockList{Block::shared(para("piede"))};
    const auto footer = doc.add_part_id(PartKind::footer, BlockList{Block::shared(std::move(t)), Block::shared(para("x"))});
    SectionProps first;
    first.page_w = first.page_h = 300;
    first.margin_top = first.margin_bottom = first.margin_left = first.margin_right = 20;
    first.footers.default_ = footer;
    doc.body[1] = Block::shared([&] {
      Paragraph p = para("\f");
      p.section = first;
      return p;
    }());
    SectionProps& second = doc.last_section;
    second.page_w = second.page_h = 300;
    second.margin_top = second.margin_bottom = 20;
    second.margin_left = second.margin_right = 60;
    if (c.named_by_second) second.footers.default_ = footer;
    const auto l = lay_out(std::move(doc));
    ASSERT_GE(l.pages.size(), 2u);
    const auto& page = l.pages.back();
    std::optional<float> width;
    for (const auto& b : page.footer_items)
      if (const auto* cell = b.as<CellItem>(); cell && cell->path.size() == 1) width = cell->rect.width;
    ASSERT_TRUE(width);
    EXPECT_NEAR(*width, c.expect, 0.5f);
  }
}

TEST(HeaderFooterObstacles, TablesInTheFlowStartBelowObstacles) {
  // A table whose cursor lies beside an obstacle reaching across it starts
  // below it: a footer's table placed against the page from 15 points down
  // (reaching over the whole body top), or a square-wrapped picture of the
  // paragraph before. A narrow table beside the picture stays.
  struct Case {
    const char* name;
    bool footer;
    float table_w;
    bool pushed;
  } cases[] = {
      {"footer table", true, 160, true},
      {"picture", false, 160, true},
      {"narrow table beside the picture", false, 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Paragraph> ps;
    if (!c.footer) ps.push_back(para(words(6)));
    Document doc = small_pages(std::move(ps));
    float obstacle_bottom = 0;
    if (c.footer) {
      Table t = footer_table(RelativeFrom::Page, 15);
      doc.last_section.footers.default_ = doc.add_part_id(PartKind::footer, BlockList{Block::shared(std::move(t))});
    } else {
      InlineObject::Image pic = picture_of(100, 60, WrapKind::Square);
      pic.float_.h_rel = RelativeFrom::Page;
      pic.float_.v_rel = RelativeFrom::Page;
      pic.float_.x = 20;
      pic.float_.y = 20;
      Paragraph p = para("");
      EXPECT_TRUE(p.insert_object(0, InlineObject(pic), serif()));
      doc.body.push_back(Block::shared(std::move(p)));
      obstacle_bottom = 80;
    }
    Table t = Table::new_grid(2, 1, c.table_w);
    for (auto& row : t.rows) row.cells[0].blocks = BlockList{Block::shared(para("cella"))};
    if (c.table_w < 100) t.props.indent = 120;
    const std::uint32_t at = std::uint32_t(doc.body.size());
    doc.body.push_back(Block::shared(std::move(t)));
    const auto l = lay_out(doc);
    const auto cells = table_cells(l, at);
    ASSERT_FALSE(cells.empty());
    if (c.footer) {
      float band = 0;
      for (const auto& item : l.pages[0].footer_items)
        if (const auto* cell = item.as<CellItem>()) band = std::max(band, cell->rect.y + cell->rect.height);
      EXPECT_GT(band, 30);
      EXPECT_GE(cells[0].second.y, band - 0.01f);
    } else if (c.pushed) {
      EXPECT_GE(cells[0].second.y, obstacle_bottom - 0.01f);
    } else {
      EXPECT_LT(cells[0].second.y, obstacle_bottom);
    }
  }
}

TEST(HeaderFooterObstacles, PositionedBodyTablesStayClearOfTheHeadersOnes) {
  // The header's table lies at 40..70 on every page; a body table placed
  // at 50 moves below it, and one placed at 120 stays. The footer of a
  // later section that has none of its own is the one of the section
  // before it.
  for (const float y : {50.0f, 120.0f}) {
    SCOPED_TRACE(y);
    Document doc = small_pages({para("prima")});
    TableFloat h;
    h.h_rel = h.v_rel = RelativeFrom::Page;
    h.x = 20;
    h.y = 40;
    Table ht = Table::new_grid(2, 1, 100);
    for (auto& row : ht.rows) row.cells[0].blocks = BlockList{Block::shared(para("testa"))};
    ht.props.float_ = h;
    doc.last_section.headers.default_ = doc.add_part_id(PartKind::header, BlockList{Block::shared(std::move(ht))});
    TableFloat b;
    b.h_rel = b.v_rel = RelativeFrom::Page;
    b.x = 30;
    b.y = y;
    b.overlap = false;
    doc.body.push_back(Block::shared(positioned_table(b)));
    const auto l = lay_out(doc);
    float header_bottom = 0;
    for (const auto& item : l.pages[0].header_items)
      if (const auto* c = item.as<CellItem>()) header_bottom = std::max(header_bottom, c->rect.y + c->rect.height);
    EXPECT_GT(header_bottom, 60);
    const auto cells = table_cells(l, 1);
    ASSERT_FALSE(cells.empty());
    EXPECT_NEAR(cells[0].second.y, y < header_bottom ? header_bottom : y, 0.01f);
  }
}

TEST(HeaderFooterObstacles, LinkedFootersAndNumberingOfTheBody) {
  // Section 1 defines the footer; section 2 has none and shows it too, its
  // obstacle with it. A numbered paragraph in that footer does not advance
  // the body's list.
  Document doc = small_pages({});
  Table t = footer_table(RelativeFrom::Page, 100);
  const std::uint32_t list = doc.numbering.mut().add_list_id(ListTemplate{ListTemplate::Kind::Numbered, 0});
  Paragraph numbered = para("elenco");
  numbered.props.mut().numbering = NumRef{list, 0};
  SectionProps first = doc.last_section;
  first.footers.default_ =
      doc.add_part_id(PartKind::footer, BlockList{Block::shared(std::move(t)), Block::shared(numbered)});
  for (int i = 0; i < 30; ++i) {
    Paragraph p = i % 10 == 0 ? numbered : para(words(6));
    if (i == 9) p.section = first;
    doc.body.push_back(Block::shared(std::move(p)));
  }
  const auto l = lay_out(doc);
  ASSERT_GE(l.pages.size(), 3u);
  bool later = false;
  for (const auto& page : l.pages) {
    if (page.section_index == 0) continue;
    later = true;
    EXPECT_EQ(body_lines_in_band(page, 102, 128), 0);
  }
  EXPECT_TRUE(later);
  // The body's list counts 1, 2, 3 whatever the footers did.
  std::vector<std::string> labels;
  for (std::uint32_t b : {0u, 10u, 20u}) {
    const auto fragments = l.body_fragments(IndexPath{b});
    ASSERT_FALSE(fragments.empty());
    const auto& [pi, ii] = fragments.front();
    const auto& label = l.pages[pi].items[ii].as<LinesItem>()->para->label;
    ASSERT_TRUE(label);
    labels.push_back(label->text);
  }
  EXPECT_EQ(labels.size(), 3u);
  if (labels.size() == 3) {
    EXPECT_NE(labels[0], labels[1]);
    EXPECT_EQ(labels[1].substr(0, 1), "2");
    EXPECT_EQ(labels[2].substr(0, 1), "3");
  }
}

// A table of three rows whose first column is one cell merged down all of
// them: `merged` one-line paragraphs there, `beside[r]` in the second
// column of row r.
Table merged_column_table(int merged, std::array<int, 3> beside) {
  Table t = Table::new_grid(3, 2, 160);
  for (std::size_t r = 0; r < 3; ++r) {
    t.rows[r].cells[0].props.mut().vmerge = r == 0 ? VMerge::Restart : VMerge::Continue;
    BlockList side;
    for (int i = 0; i < beside[r]; ++i) side.push_back(Block::shared(para("lato")));
    t.rows[r].cells[1].blocks = std::move(side);
  }
  BlockList cell;
  for (int i = 0; i < merged; ++i) cell.push_back(Block::shared(para("riga")));
  t.rows[0].cells[0].blocks = std::move(cell);
  return t;
}

TEST(MergedCells, RowsOfAMergeTogetherHoldItsContent) {
  // Heights in lines: the merged cell's content does not raise its first
  // row alone; when the rows are too short together the last one grows.
  struct Case {
    int merged;
    std::array<int, 3> beside;
    std::array<int, 3> rows;
  };
  const Case cases[] = {
      {6, {1, 1, 1}, {1, 1, 4}},
      {2, {1, 1, 1}, {1, 1, 1}},
      {3, {2, 1, 1}, {2, 1, 1}},
      {4, {1, 3, 1}, {1, 3, 1}},
      {1, {0, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.merged);
    Document doc = small_pages({});
    doc.body.push_back(Block::shared(merged_column_table(c.merged, c.beside)));
    const auto l = lay_out(doc);
    ASSERT_EQ(l.pages.size(), 1u);
    const float lh = line_h(l);
    ASSERT_GT(lh, 5);
    std::array<float, 3> heights{};
    std::vector<float> tops;
    for (const auto& b : l.pages[0].items) {
      if (const auto* cell = b.as<CellItem>(); cell && cell->path.size() == 3 && cell->path[2] == 1)
        heights[cell->path[1]] = cell->rect.height;
      if (const auto* item = b.as<LinesItem>(); item && item->path.size() == 4 && item->path[2] == 0)
        tops.push_back(block_vertical_extent(b).first);
    }
    for (std::size_t r = 0; r < 3; ++r)
      EXPECT_NEAR(heights[r], float(c.rows[r]) * lh, 0.6f) << "row " << r;
    // The merged lines follow each other down the cell, each shown once.
    ASSERT_EQ(tops.size(), std::size_t(c.merged));
    for (std::size_t i = 1; i < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i - 1], lh, 0.6f) << "line " << i;
  }
}

TEST(MergedCells, AMergeGoesOnPastARowsSkippedColumns) {
  // The second column merged down two rows, the second row skipping the
  // first grid column: its one cell continues the merge, so the merged
  // lines are shared out and the first row keeps the height of its own
  // single line.
  Table t = Table::new_grid(2, 2, 160);
  t.rows[0].cells[0].blocks = BlockList{Block::shared(para("uno"))};
  t.rows[0].cells[1].props.mut().vmerge = VMerge::Restart;
  BlockList merged;
  for (int i = 0; i < 3; ++i) merged.push_back(Block::shared(para("riga")));
  t.rows[0].cells[1].blocks = std::move(merged);
  t.rows[1].cells.erase(t.rows[1].cells.begin());
  t.rows[1].props.grid_before = 1;
  t.rows[1].cells[0].props.mut().vmerge = VMerge::Continue;
  Document doc = small_pages({});
  doc.body.push_back(Block::shared(std::move(t)));
  const auto l = lay_out(doc);
  ASSERT_EQ(l.pages.size(), 1u);
  const float lh = line_h(l);
  ASSERT_GT(lh, 5);
  std::array<float, 2> heights{};
  for (const auto& b : l.pages[0].items)
    if (const auto* cell = b.as<CellItem>(); cell && cell->path.size() == 3)
      heights[cell->path[1]] = std::max(heights[cell->path[1]], cell->rect.height);
  EXPECT_NEAR(heights[0], lh, 0.6f);
  EXPECT_NEAR(heights[1], 2 * lh, 0.6f);
}

TEST(MergedCells, AMergeAcrossAPageBreakShowsEachPartOnItsPage) {
  // Twenty lines merged over three one-line rows: the rows beside start on
  // the first page and the merged text runs on in the last row, cut at the
  // page end.
  Document doc = small_pages({});
  doc.body.push_back(Block::shared(merged_column_table(20, {1, 1, 1})));
  const auto l = lay_out(doc);
  ASSERT_GE(l.pages.size(), 2u);
  std::vector<std::uint64_t> merged_page(20, 99), beside_page(3, 99);
  std::uint64_t last_page = 0;
  std::uint32_t last_para = 0;
  for (std::uint64_t p = 0; p < l.pages.size(); ++p)
    for (const auto& b : l.pages[p].items)
      if (const auto* item = b.as<LinesItem>(); item && item->path.size() == 4) {
        const auto [top, bottom] = block_vertical_extent(b);
        EXPECT_GE(top, l.pages[p].body.y - 0.5f);
        EXPECT_LE(bottom, l.pages[p].body.y + l.pages[p].body.height + 0.5f);
        if (item->path[2] == 1) {
          beside_page[item->path[1]] = p;
          continue;
        }
        ASSERT_LT(item->path[3], 20u);
        EXPECT_EQ(merged_page[item->path[3]], 99u) << "merged line shown twice";
        merged_page[item->path[3]] = p;
        EXPECT_TRUE(p > last_page || (p == last_page && item->path[3] >= last_para)) << "out of order";
        last_page = p;
        last_para = item->path[3];
      }
  for (std::size_t i = 0; i < 20; ++i) EXPECT_NE(merged_page[i], 99u) << "merged line " << i << " lost";
  EXPECT_EQ(beside_page, (std::vector<std::uint64_t>{0, 0, 0}));
  EXPECT_EQ(merged_page.front(), 0u);
  EXPECT_GE(merged_page.back(), 1u);
}

TEST(HostileDocuments, APageFieldParagraphOnTinyTurnedPagesTakesBoundedWork) {
  // Text running down a page 0 points wide and 10 tall, with negative
  // margins: one line per page, hundreds of pages. A page-count field does
  // not lay the paragraph out again per page; a page-number field does, at
  // most 64 times; every line still shows once, in order.
  for (const char* instr : {"NUMPAGES", "PAGE"}) {
    SCOPED_TRACE(instr);
    Paragraph p = para(words(316));
    InlineObject::Field f;
    f.instr = instr;
    ASSERT_TRUE(p.insert_object(p.text.size() / 2, InlineObject(f), serif()));
    Document doc = small_pages({});
    doc.body.push_back(Block::shared(std::move(p)));
    SectionProps& s = doc.last_section;
    s.page_w = 0;
    s.page_h = 10;
    s.margin_top = -20;
    s.margin_bottom = -30;
    s.margin_left = -10;
    s.margin_right = 0;
    s.text_direction = TextDirection::Down;
    LayoutCache cache;
    const auto layout = layout_document(doc, cache, {});
    EXPECT_GT(layout.pages.size(), 100u);
    EXPECT_LE(cache.misses, std::string(instr) == "PAGE" ? 70u : 10u);
    const auto parts = placed(layout, 0);
    ASSERT_FALSE(parts.empty());
    std::uint64_t next = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      EXPECT_EQ(parts[k].l0, next);
      if (k) EXPECT_EQ(parts[k].page, parts[k - 1].page + 1);
      next = parts[k].l1;
    }
    const auto last = layout.body_fragments(IndexPath{0}).back();
    EXPECT_EQ(next, layout.pages[last.first].items[last.second].as<LinesItem>()->para->lines.size());
  }
}

}  // namespace
}  // namespace tavix::word::layout
