/*
 * Checks that debug_text gives equal texts for equal records and different texts for different
 * ones, so that layouts can be compared as strings. The first test fixes the exact wording, the
 * second changes single values deep inside a record or behind a pointer, and the third compares
 * whole pages. The two helpers turn records and pages into strings; they rely on debug_text
 * appending to its output, which lets page_text join many items.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "word/layout/debug_text.h"
#include "word/layout/tests/layout_fixture.h"

namespace tavix::word::layout {
namespace {

using test::para;
using test::small_pages;
using test::words;

template <class T>
std::string dumped(const T& v) {
  std::string out;
  debug_text(v, out);
  return out;
}

// Covers the body, header and footer items, in that order. The page's own fields, such as its
// width, are not in the text, so a difference there would not show.
std::string page_text(const LayoutPage& page) {
  std::string out;
  for (const auto* list : {&page.items, &page.header_items, &page.footer_items})
    for (const LayoutBlock& item : *list) debug_text(item, out);
  return out;
}

// The text form itself: names, fields in order, variants without data by
// their name, optional values, floats that always show a point.
TEST(DebugText, WritesEachRecordByItsNameAndFieldsInOrder) {
  // The object index is a field of its own in Cluster but is written inside the kind, as
  // Object(2).
  Cluster object;
  object.kind = ClusterKind::Object;
  object.object = 2;
  object.adv = 12.5f;
  const PathSeg close{PathSeg::Close{}};
  const PathSeg cubic{PathSeg::Cubic{1, 2, 3, 4, 5, 6}};
  ShapeEffects none;
  ShapeEffects glowing;
  // Left at its defaults on purpose of the comparison: the expected text spells out the colour,
  // size and transparency, so changing a default of Glow breaks this case.
  glowing.glow = Glow{};
  Line line;
  line.end = LineEnd::ParagraphEnd;
  line.xs = {0.0f, 1.0f};
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {dumped(Glyph{3, 1.0f, 0.25f}), "Glyph { gid: 3, dx: 1.0, dy: 0.25 }"},
      {dumped(Glyph{0, 1e-7f, 0}), "Glyph { gid: 0, dx: 1e-7, dy: 0.0 }"},
      {dumped(object),
       "Cluster { start: 0, end: 0, adv: 12.5, kind: Object(2), style: 0, g0: 0, g1: 0, break_after: false, "
       "obj_h: 0.0, obj_d: 0.0, dot: false }"},
      {dumped(close), "Close"},
      {dumped(cubic), "Cubic(1.0, 2.0, 3.0, 4.0, 5.0, 6.0)"},
      {dumped(none), "ShapeEffects { shadow: None, glow: None, soft_edge: None }"},
      {dumped(glowing),
       "ShapeEffects { shadow: None, glow: Some(Glow { color: Rgb(21, 96, 130), size: 5.0, transparency: 60.0 }), "
       "soft_edge: None }"},
      {dumped(LayoutBlock(FillItem{{1, 2, 3, 4}, Rgb{1, 2, 3}})),
       "Fill { rect: Rect { x: 1.0, y: 2.0, w: 3.0, h: 4.0 }, color: Rgb(1, 2, 3) }"},
      {dumped(ShapeKind::RoundedRectangle), "RoundedRectangle"},
      {dumped(line).substr(0, 120),
       std::string("Line { top: 0.0, height: 0.0, baseline: 0.0, text_asc: 0.0, text_desc: 0.0, c0: 0, c1: 0, "
                   "xs: [0.0, 1.0], leaders: [], end: Para")
           .substr(0, 120)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A change in any field, however deep, changes the text; equal records
// give equal texts.
TEST(DebugText, AnyFieldThatDiffersChangesTheText) {
  Shadow a, b = a;
  b.rot_with_shape = !a.rot_with_shape;
  ShapeEffects ea, eb;
  ea.shadow = a;
  eb.shadow = b;
  EXPECT_NE(dumped(ea), dumped(eb));
  // The two values are neighbouring floats, so the text needs enough digits to tell them apart;
  // rounding both to 0.1 would fail here.
  Glyph g1{1, 0.1f, 0}, g2{1, std::nextafter(0.1f, 1.0f), 0};
  EXPECT_NE(dumped(g1), dumped(g2));
  ResolvedChar plain, red = plain;
  red.color = Color::of(Rgb{255, 0, 0});
  StyleRun ra, rb;
  // The records sit behind shared pointers. Their fields must be written and not the addresses, or
  // the equal records compared further down would give different texts.
  ra.rc = std::make_shared<const ResolvedChar>(plain);
  rb.rc = std::make_shared<const ResolvedChar>(red);
  EXPECT_NE(dumped(ra), dumped(rb));
  rb.rc = std::make_shared<const ResolvedChar>(plain);  // another record, equal fields
  EXPECT_EQ(dumped(ra), dumped(rb));
  ChartSpec chart = ChartSpec::sample(ChartKind::Bar), other = chart;
  other.series.at(0).values.at(0) = 99.0;
  Graphic ga, gb;
  ga.chart = SharedBox<ChartSpec>::make(chart);
  gb.chart = SharedBox<ChartSpec>::make(other);
  EXPECT_NE(dumped(ga), dumped(gb));
  ShapeExtra opaque, see_through;
  see_through.fill_alpha = 0.4f;
  EXPECT_NE(dumped(opaque), dumped(see_through));
  // The searched text stops after 0.4 without a closing bracket, so further digits would still
  // match.
  EXPECT_NE(dumped(see_through).find("fill_alpha: Some(0.4"), std::string::npos) << dumped(see_through);
}

// Two layouts of one document give the same page texts, though each made
// its paragraph layouts afresh; a change on a page changes that page's text
// only.
TEST(DebugText, TwoLayoutsOfAPageGiveOneTextAndAChangeTouchesItsPageOnly) {
  std::vector<Paragraph> paragraphs;
  for (int i = 0; i < 6; ++i) paragraphs.push_back(para(words(30)));
  Document doc = small_pages(std::move(paragraphs));
  // Each layout gets a cache of its own, so the second cannot reuse paragraph layouts made for the
  // first.
  LayoutCache cache_a, cache_b;
  const DocumentLayout a = layout_document(doc, cache_a, {});
  const DocumentLayout b = layout_document(doc, cache_b, {});
  // With more than two pages, the first and last are different pages and a change at the end can
  // leave the first alone.
  ASSERT_GT(a.pages.size(), 2u);
  ASSERT_EQ(a.pages.size(), b.pages.size());
  for (std::size_t i = 0; i < a.pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(page_text(a.pages[i]), page_text(b.pages[i]));
  }
  // The last paragraph in bold: the last page changes, the first does not.
  Paragraph& last = *Block::make_mut(doc.body.back()).para();
  CharProps bold = test::serif();
  bold.bold = true;
  // from_text builds a new paragraph that replaces the old one with its properties, so the spacing
  // has to be set again afterwards.
  last = Paragraph::from_text(last.text, bold);
  last.props.mut().space_before = 0;
  last.props.mut().space_after = 0;
  LayoutCache cache_c;
  const DocumentLayout c = layout_document(doc, cache_c, {});
  // Layout a was made before the edit and still holds the old state, so it serves as the reference
  // for both pages.
  EXPECT_EQ(page_text(a.pages.front()), page_text(c.pages.front()));
  EXPECT_NE(page_text(a.pages.back()), page_text(c.pages.back()));
}

}  // namespace
}  // namespace tavix::word::layout
