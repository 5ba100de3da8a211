/*
 * Checks the painter by counting and measuring the drawing commands it produces. Some tests take
 * the long way: they build a Document, lay it out, and turn a page of that layout into a display
 * list. Others hand-build one page item, shape or border and pass it straight to the function that
 * paints it. The same document must go to both the layout and the painting, since the layout is
 * read together with it. The expected positions rest on a page 300 wide with its text between 30
 * and 270. List sizes are mostly asserted before the entries are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "word/fonts/fontdb.h"
#include "word/layout/display.h"
#include "word/layout/tests/layout_fixture.h"

namespace tavix::word::layout {
namespace {

using test::all_of;
using test::pages_of;
using test::run_text;
using test::serif;
using test::walk;

// The mark takes the size of the text, or 11 when the properties give none. Both paragraph spaces
// are set to 0, so lines follow each other without gaps; a test that needs a gap sets space_before
// itself, as ParagraphBoxBorders does.
Paragraph styled_para(std::string_view text, CharProps props = serif()) {
  Paragraph p = Paragraph::from_text(text, props);
  p.mark = serif(props.size.value_or(11));
  p.props.mut().space_before = 0;
  p.props.mut().space_after = 0;
  return p;
}

// The cache lives for one call, so no layout is carried over from one document to the next. Pass
// the same document again when painting the result.
DocumentLayout lay_out(const Document& doc) {
  LayoutCache cache;
  return layout_document(doc, cache, {});
}

// Checks order in two ways: the joined text of the runs, which has no separator between
// paragraphs, and the height of the first glyph of each run, which may not go back up the page.
TEST(PageDisplayList, RunsInReadingOrderInsideThePage) {
  Document doc = pages_of({styled_para("Prima riga del testo."), styled_para("Seconda riga."), styled_para("Terza.")});
  const auto L = lay_out(doc);
  ASSERT_EQ(L.pages.size(), 1u);
  const auto list = build_page_display_list(doc, L.pages[0], {});
  const auto runs = all_of<GlyphRun>(list);
  // At least three, not exactly three, because a paragraph may be painted as more than one run.
  // The joined text below is what pins the content.
  ASSERT_GE(runs.size(), 3u);
  EXPECT_EQ(run_text(list), "Prima riga del testo.Seconda riga.Terza.");
  // Starts below 0 so that the first run passes at y = 0. The comparison lets equal heights
  // through, since runs on one line share their y.
  float last_y = -1;
  for (const auto& r : runs) {
    ASSERT_FALSE(r.glyphs.empty());
    EXPECT_EQ(r.text_ranges.size(), r.glyphs.size());
    EXPECT_GE(r.glyphs.front().y, last_y);
    last_y = r.glyphs.front().y;
    for (const auto& g : r.glyphs) {
      // The limits here are the page edges, 0 and 300, not the margins at 30 and 270.
      EXPECT_GE(g.x, 0);
      EXPECT_LE(g.x, 300);
      EXPECT_GE(g.y, 0);
      EXPECT_LE(g.y, 300);
    }
    // Default options dim nothing, so the text is at full opacity.
    EXPECT_EQ(r.opacity, 1.0f);
    EXPECT_NE(r.font, nullptr);
  }
}

// A glyph that draws several characters (a ligature) carries all of them:
// the characters of the clusters it swallowed join its text range, so the
// ranges still cover the run's whole text, each character once.
TEST(PageDisplayList, LigatureGlyphsCarryEveryCharacterTheyDraw) {
  // Counted over the four families together. The one sentence holds three places for a ligature in
  // Carlito: "tt" in "scritto" and "ffi" in both "affine" and "office". That is where the 3 at the
  // end comes from, and it is asked for only when the real Carlito was found, as a substitute may
  // have no ligatures.
  std::size_t ligatures = 0;
  for (const char* family : {"Carlito", "Caladea", "DejaVu Sans", "DejaVu Serif"}) {
    SCOPED_TRACE(family);
    CharProps props = serif();
    props.font = family;
    Document doc = pages_of({styled_para("scritto affine office", props)});
    const auto L = lay_out(doc);
    ASSERT_EQ(L.pages.size(), 1u);
    for (const auto& r : all_of<GlyphRun>(build_page_display_list(doc, L.pages[0], {}))) {
      ASSERT_EQ(r.text_ranges.size(), r.glyphs.size());
      std::string joined;
      // A range is a half-open pair of byte offsets into the run's text. An empty range (a == b)
      // is allowed, for a glyph that adds no characters of its own. Joining the ranges in glyph
      // order must give back the text, so a gap, an overlap or a swap shows: [0,1) and [1,3) over
      // "abc" give "a" + "bc".
      for (const auto& [a, b] : r.text_ranges) {
        ASSERT_LE(a, b);
        ASSERT_LE(b, r.text.size());
        joined += r.text.substr(a, b - a);
        // Adds 1 when the glyph covers more than one byte. Bytes and characters agree here because
        // the sample text is plain ASCII; an accented letter would be counted as a ligature.
        ligatures += b - a > 1;
      }
      EXPECT_EQ(joined, r.text);
    }
  }
  // Carlito draws "tt", "ff" and "ffi" as single glyphs (tools/setup installs it).
  if (!fonts::resolve_font("Carlito", false, false).substituted) EXPECT_GE(ligatures, 3u);
}

// One layout is painted under several options, so dimming is decided when painting and needs no
// new layout. Body text drops to 0.45 when the front list is dimmed and ignores the switch for the
// back lists.
TEST(PageDisplayList, DimmingTakesEachListsOpacity) {
  Document doc = pages_of({styled_para("Testo del corpo.")});
  const auto L = lay_out(doc);
  struct Case {
    bool back, front;
    float body;
  } cases[] = {{true, false, 1.0f}, {false, true, 0.45f}, {true, true, 0.45f}};
  for (const auto& c : cases) {
    RenderOptions o;
    o.dim_back_lists = c.back;
    o.dim_front_list = c.front;
    for (const auto& r : all_of<GlyphRun>(build_page_display_list(doc, L.pages[0], o)))
      EXPECT_FLOAT_EQ(r.opacity, c.body);
  }
}

TEST(PageItemPainting, RuleWidthsAndStyles) {
  // Widths have a floor that depends on the style: 0.1 is raised to 0.25, while Thick is raised to
  // 1.5 (1 becomes 1.5, but 2 stays 2). A width that is not a number also ends at 0.25. DotDash
  // has no line style of its own in this table and is painted as Dashed.
  struct Case {
    BorderStyle style;
    float width;
    float painted;
    LineStyle line;
  } cases[] = {{BorderStyle::Single, 0.1f, 0.25f, LineStyle::Solid}, {BorderStyle::Thick, 1, 1.5f, LineStyle::Solid},
               {BorderStyle::Thick, 2, 2, LineStyle::Solid},          {BorderStyle::Double, 1, 1, LineStyle::Double},
               {BorderStyle::DotDash, 1, 1, LineStyle::Dashed},       {BorderStyle::Wave, NAN, 0.25f, LineStyle::Wave}};
  Document doc;
  for (const auto& c : cases) {
    Border b;
    b.style = c.style;
    b.width = c.width;
    DisplayList out;
    // The rule runs from (0, 0) to (10, 0). Its border has no colour set, and that must come out
    // as the default Rgb, not as a missing line.
    paint_page_item(doc, RuleItem{0, 0, 10, 0, b}, {}, {}, out, 1);
    ASSERT_EQ(out.size(), 1u);
    const auto* line = out[0].as<display::Line>();
    ASSERT_TRUE(line);
    EXPECT_FLOAT_EQ(line->width, c.painted);
    EXPECT_EQ(line->style, c.line);
    EXPECT_EQ(line->color, Rgb{});
  }
}

// Paragraph box borders in automatic colour reach the display list at their
// space from the text; two paragraphs with the same borders share one box
// (the line between them in place of the inner bottom and top), a paragraph
// with other borders has its own.
TEST(PageDisplayList, ParagraphBoxBorders) {
  // Leaves the colour unset on purpose: the test is about borders in automatic colour, which must
  // still be painted.
  const auto side = [](BorderStyle style, float width, float space) {
    Border b;
    b.style = style;
    b.width = width;
    b.space = space;
    return b;  // automatic colour
  };
  // The first two paragraphs get this set unchanged, which is what lets them share a box. The
  // different styles tell the lines apart later: Single for top and bottom, Double for between,
  // Dotted for the sides.
  Borders box;
  box.top = box.bottom = side(BorderStyle::Single, 0.5f, 1);
  box.left = box.right = side(BorderStyle::Dotted, 0.5f, 4);
  box.between = side(BorderStyle::Double, 0.5f, 1);
  // Differs from the first set in its top, bottom and between, so the third paragraph cannot join
  // the shared box. The sides stay the same, so both boxes have their sides at the same x.
  Borders other = box;
  other.between.reset();
  other.top = other.bottom = side(BorderStyle::Single, 1, 2);
  std::vector<Paragraph> ps = {styled_para("Uno."), styled_para("Due."), styled_para("Tre.")};
  ps[0].props.mut().borders = box;
  ps[1].props.mut().borders = box;
  // The 6 opens a gap inside the shared box, which the side lines have to cross. The 12 before the
  // third paragraph leaves room for the shared box's bottom line, 1 below its text, and the next
  // box's top line, 2 above its own.
  ps[1].props.mut().space_before = 6;
  ps[2].props.mut().borders = other;
  ps[2].props.mut().space_before = 12;
  Document doc = pages_of(std::move(ps));
  const auto L = lay_out(doc);
  ASSERT_EQ(L.pages.size(), 1u);
  // Top and bottom of each paragraph's text.
  std::vector<std::pair<float, float>> text;
  // Keeps line items with a one-step path, which here are the three paragraphs, in page order. The
  // expected border positions are worked out from these measured tops and bottoms, so the test
  // does not depend on the height of the font's lines.
  for (const auto& b : L.pages[0].items)
    if (const auto* l = b.as<LinesItem>(); l && l->para && l->path.size() == 1) {
      // l1 is one past the item's last line.
      const auto& last = l->para->lines[l->l1 - 1];
      // Line tops are measured within the paragraph, while the item's y is where its first line l0
      // sits on the page, so l0's top has to be taken off. With y = 100, l0 at 14 and a last line
      // at 28 that is 14 high, the bottom is 100 + 28 + 14 - 14 = 128.
      text.emplace_back(l->y, l->y + last.top + last.height - l->para->lines[l->l0].top);
    }
  ASSERT_EQ(text.size(), 3u);
  // Horizontal lines (equal y at both ends) go to across, the rest to down.
  std::vector<display::Line> across, down;
  for (const auto& line : all_of<display::Line>(build_page_display_list(doc, L.pages[0], {}))) {
    EXPECT_EQ(line.color, Rgb{});
    (line.y0 == line.y1 ? across : down).push_back(line);
  }
  struct Want {
    float y;
    LineStyle style;
    float width;
  };
  // Listed from the top of the page down. The offsets are the borders' own spaces: 1 for the
  // shared set and 2 for the third paragraph's. The line between the first two sits 1 above the
  // second paragraph's text, so it stands below the gap.
  const Want want_across[] = {
      {text[0].first - 1, LineStyle::Solid, 0.5f},    // the shared box's top
      {text[1].first - 1, LineStyle::Double, 0.5f},   // between the two paragraphs
      {text[1].second + 1, LineStyle::Solid, 0.5f},   // the shared box's bottom
      {text[2].first - 2, LineStyle::Solid, 1},       // the third paragraph's own box
      {text[2].second + 2, LineStyle::Solid, 1},
  };
  ASSERT_EQ(across.size(), std::size(want_across));
  // Sorted by height to match the table, so the order of painting does not matter to this check.
  std::sort(across.begin(), across.end(), [](const auto& a, const auto& b) { return a.y0 < b.y0; });
  for (std::size_t i = 0; i < across.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(across[i].y0, want_across[i].y, 0.01);
    EXPECT_EQ(across[i].style, want_across[i].style);
    EXPECT_FLOAT_EQ(across[i].width, want_across[i].width);
    // The text area runs from 30 to 270, and the side borders stand 4 away from it. The horizontal
    // lines reach out to them, from 26 to 274, so that the corners meet.
    EXPECT_NEAR(across[i].x0, 30 - 4, 0.01);
    EXPECT_NEAR(across[i].x1, 270 + 4, 0.01);
  }
  // The sides run unbroken down the shared box, through the space between.
  ASSERT_EQ(down.size(), 6u);
  // The lowest y the side lines have reached so far, starting at the shared box's top line.
  float covered = text[0].first - 1;
  std::sort(down.begin(), down.end(), [](const auto& a, const auto& b) { return a.y0 < b.y0; });
  for (const auto& d : down) {
    EXPECT_EQ(d.style, LineStyle::Dotted);
    EXPECT_TRUE(std::abs(d.x0 - 26) < 0.01 || std::abs(d.x0 - 274) < 0.01) << d.x0;
    if (d.y0 < text[2].first - 2 - 0.01f) {
      // Taken from the top down, a piece may not start below what is already covered, or there
      // would be a hole in the side. Pieces may touch or overlap. At the end the reach must be
      // exactly the shared box's bottom line.
      EXPECT_LE(d.y0, covered + 0.01);
      covered = std::max(covered, d.y1);
    }
  }
  EXPECT_NEAR(covered, text[1].second + 1, 0.01);
  EXPECT_GT(text[1].first - 1, text[0].second + 1);  // there is a gap to run through
}

// A page border in automatic colour is drawn, on each of its four sides.
TEST(PageDisplayList, PageBordersInAutomaticColourAreDrawn) {
  // The paragraph has no borders of its own, so the lines found on the page come from the page
  // border. It is set on last_section, which governs the page of a document with a single section.
  Border side;
  side.style = BorderStyle::Single;
  side.width = 1;
  side.space = 24;  // automatic colour
  Borders box;
  box.top = box.bottom = box.left = box.right = side;
  Document doc = pages_of({styled_para("Uno.")});
  doc.last_section.page_borders = box;
  const auto L = lay_out(doc);
  ASSERT_EQ(L.pages.size(), 1u);
  EXPECT_EQ(all_of<display::Line>(build_page_display_list(doc, L.pages[0], {})).size(), 4u);
}

// Pins the nesting: the group's rotation, then its clip, then the picture's rotation, then the
// picture. The rotation has to be outside the clip so that the clip rectangle turns with what it
// holds; the other way round, a turned picture would be cut by an upright box.
TEST(PageItemPainting, GroupRotationWrapsClipAndChildRotation) {
  Document doc;
  ImageItem picture;
  picture.media = "a.png";
  picture.rect = Rect{10, 10, 20, 20};
  picture.spin = Rotation::make(false, false, 30);
  ClipItem group{Rect{0, 0, 100, 100}, Rotation::make(false, false, 90), {picture}};
  DisplayList out;
  paint_page_item(doc, group, {}, {}, out, 1);
  ASSERT_EQ(out.size(), 1u);
  const auto* outer = out[0].as<RotatedGroup>();
  ASSERT_TRUE(outer);
  EXPECT_FLOAT_EQ(outer->rotation.angle, 90);
  // The turn is about the middle of the group's rectangle: 0 + 100 / 2 = 50 on both axes.
  EXPECT_EQ(outer->center, (std::pair<float, float>{50, 50}));
  ASSERT_EQ(outer->items.size(), 1u);
  const auto* clip = outer->items[0].as<ClipGroup>();
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->items.size(), 1u);
  const auto* inner = clip->items[0].as<RotatedGroup>();
  ASSERT_TRUE(inner);
  EXPECT_FLOAT_EQ(inner->rotation.angle, 30);
  ASSERT_EQ(inner->items.size(), 1u);
  EXPECT_TRUE(inner->items[0].as<display::Image>());

  // No rotation: no group.
  DisplayList plain;
  picture.spin = {};
  paint_page_item(doc, picture, {}, {}, plain, 1);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_TRUE(plain[0].as<display::Image>());
}

// The box is pushed as four lines, the top first and the left side third. The space of 2 widens it
// sideways, so 10 to 30 becomes 8 to 32, but the sides keep the given heights, 100 to 114. The
// Thick floor applies here too and raises 0.75 to 1.5.
TEST(Decorations, CharacterBorderBox) {
  Border b;
  b.style = BorderStyle::Thick;
  b.width = 0.75f;
  b.space = 2;
  b.color = Rgb{1, 2, 3};
  DisplayList out;
  push_char_border_box(b, 10, 30, 100, 114, out, 1);
  ASSERT_EQ(out.size(), 4u);
  const auto* top = out[0].as<display::Line>();
  EXPECT_FLOAT_EQ(top->x0, 8);
  EXPECT_FLOAT_EQ(top->x1, 32);
  EXPECT_FLOAT_EQ(top->width, 1.5f);
  EXPECT_EQ(top->color, (Rgb{1, 2, 3}));
  const auto* left = out[2].as<display::Line>();
  EXPECT_FLOAT_EQ(left->y0, 100);
  EXPECT_FLOAT_EQ(left->y1, 114);
}

TEST(Decorations, CheckBoxInsets) {
  // The square is the side less an inset at both ends: 12 - 2 × 1.16 = 9.68. In the two small
  // boxes the inset is a quarter of the side. For 0.8 that would leave 0.8 - 2 × 0.2 = 0.4, but
  // the square does not go below 0.5.
  struct Case {
    float side, inset, square;
  } cases[] = {{12, 1.16f, 9.68f}, {2, 0.5f, 1}, {0.8f, 0.2f, 0.5f}};
  for (const auto& c : cases) {
    DisplayList out;
    push_checkbox(0, 0, c.side, c.side, true, {}, out, 1);
    // The square and the two strokes of the cross; an unchecked box is the square alone.
    ASSERT_EQ(out.size(), 3u);
    const auto* s = out[0].as<display::Shape>();
    EXPECT_NEAR(s->rect.x, c.inset, 1e-5);
    EXPECT_NEAR(s->rect.width, c.square, 1e-5);
    EXPECT_FLOAT_EQ(s->stroke_width, 0.72f);
  }
  DisplayList unchecked;
  // A position that is not a number ends as 0 on the painted square itself, not as 0 plus the
  // inset.
  push_checkbox(NAN, 0, 10, 10, false, {}, unchecked, 1);
  ASSERT_EQ(unchecked.size(), 1u);
  EXPECT_EQ(unchecked[0].as<display::Shape>()->rect.x, 0);
}

// The display list of a one-paragraph document whose single run has the
// given properties, painted with the given options.
DisplayList paint_run(CharProps props, const RenderOptions& options = {}, std::vector<Revision> revisions = {},
                      std::string_view text = "Parola parola") {
  // The properties' ins and del are indexes into doc.revisions, so a test that sets one must also
  // pass the list it points into.
  Document doc = pages_of({styled_para(text, props)});
  doc.revisions = std::move(revisions);
  const auto L = lay_out(doc);
  // A layout without pages makes at() throw, which fails the test. An ASSERT cannot be used here,
  // because it returns without a value and this function has to return a list.
  return build_page_display_list(doc, L.pages.at(0), options);
}

TEST(RunPainting, UnderlineWidthAndColourOnShading) {
  // A thick underline grows with the type: 9 gives 1 and 36 gives 4, a ninth of the size in both
  // cases.
  for (const auto& [size, width] : {std::pair{9.0f, 1.0f}, {36.0f, 4.0f}}) {
    CharProps p = serif(size);
    p.underline = Underline::Thick;
    const auto lines = all_of<display::Line>(paint_run(p, {}, {}, "Parola"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].width, width);
  }
  // Text without a colour of its own is painted black or white depending on the shading behind it.
  // The greys 99 and 100 pin the switch: 99 still counts as dark and gets white text, 100 gets
  // black. The strike line has to follow the text's colour, or it would vanish on dark shading.
  struct Case {
    Rgb shading;
    Rgb text;
  } cases[] = {{{0, 0, 0}, {255, 255, 255}}, {{100, 100, 100}, {0, 0, 0}}, {{99, 99, 99}, {255, 255, 255}}};
  for (const auto& c : cases) {
    CharProps p = serif();
    p.shading = c.shading;
    p.strike = true;
    const auto list = paint_run(p);
    for (const auto& r : all_of<GlyphRun>(list)) {
      EXPECT_EQ(r.color, c.text);
      EXPECT_EQ(r.background, c.shading);
    }
    const auto backs = all_of<FillRect>(list);
    ASSERT_FALSE(backs.empty());
    EXPECT_EQ(backs[0].on_background, 1);
    const auto strikes = all_of<display::Line>(list);
    ASSERT_EQ(strikes.size(), 1u);
    EXPECT_EQ(strikes[0].color, c.text);
  }
}

TEST(RunPainting, UnderlineStopsBeforeTrailingSpaceAndWordsSkipSpaces) {
  CharProps p = serif();
  // Words breaks the underline at spaces, and its lines come per letter cluster: "ab cd" gives a,
  // b, c and d. Single draws one line for the same text, across the space between the words.
  p.underline = Underline::Words;
  const auto words = all_of<display::Line>(paint_run(p, {}, {}, "ab cd"));
  EXPECT_EQ(words.size(), 4u);  // one per letter cluster, none under the space
  p.underline = Underline::Single;
  const auto single = all_of<display::Line>(paint_run(p, {}, {}, "ab cd"));
  ASSERT_EQ(single.size(), 1u);
  const auto trailing = all_of<display::Line>(paint_run(p, {}, {}, "ab "));
  ASSERT_EQ(trailing.size(), 1u);
  EXPECT_LT(trailing[0].x1 - trailing[0].x0, single[0].x1 - single[0].x0);
}

TEST(RunPainting, DeletionMarks) {
  CharProps p = serif();
  // Index of the only entry in revs, so the run counts as deleted by that author.
  p.del = 0;
  std::vector<Revision> revs = {Revision{RevisionKind::remove, "Anna", "", std::nullopt}};
  // What is left of a deleted run under each mark. Strikethrough keeps the text and adds one line;
  // Caret drops the text and draws two strokes; Hidden leaves nothing; Hash keeps a run but swaps
  // its glyphs. The change bar is one more line in each case, so Caret gives 2 + 1 = 3 lines.
  struct Case {
    DeleteMark mark;
    std::size_t runs, lines;
  } cases[] = {{DeleteMark::Strikethrough, 1, 1}, {DeleteMark::Caret, 0, 2}, {DeleteMark::Hidden, 0, 0},
               {DeleteMark::Hash, 1, 0}};
  for (const auto& c : cases) {
    RenderOptions o;
    o.delete_mark = c.mark;
    const auto list = paint_run(p, o, revs, "abc");
    SCOPED_TRACE(int(c.mark));
    EXPECT_EQ(all_of<GlyphRun>(list).size(), c.runs);
    EXPECT_EQ(all_of<display::Line>(list).size(), c.lines + 1);  // and the change bar
    if (c.mark == DeleteMark::Hash) {
      const auto r = all_of<GlyphRun>(list)[0];
      // The letters a, b and c differ, so equal glyph ids show that one replacement sign stands in
      // for them. The colour is that of the first author in the list.
      for (const auto& g : r.glyphs) EXPECT_EQ(g.id, r.glyphs[0].id);
      EXPECT_EQ(r.color, AUTHOR_COLORS[0]);
    }
  }
  // With markup hidden the deleted run is not painted at all.
  RenderOptions hidden;
  // delete_mark stays at its default here, so it is show_markup that takes the run away.
  hidden.show_markup = false;
  EXPECT_TRUE(all_of<GlyphRun>(paint_run(p, hidden, revs, "abc")).empty());
}

TEST(ChangeBars, PlacementAndSwitches) {
  CharProps p = serif();
  p.ins = 0;
  std::vector<Revision> revs = {Revision{RevisionKind::insert, "Anna", "", std::nullopt}};
  // Picks out change bars by their look: vertical and 0.75 wide. The marking of inserted text may
  // add lines of its own, and the test on x0 == x1 keeps horizontal ones out.
  const auto bars = [&](RenderOptions o) {
    std::vector<display::Line> out;
    for (const auto& l : all_of<display::Line>(paint_run(p, o, revs)))
      if (l.width == 0.75f && l.x0 == l.x1) out.push_back(l);
    return out;
  };
  RenderOptions left;
  left.changed_lines = ChangedLines::Left;
  auto b = bars(left);
  ASSERT_EQ(b.size(), 1u);
  // The bar stands 9 outside the text area: 30 - 9 = 21 on the left and 270 + 9 = 279 on the
  // right. The grey is the default colour; the right-hand case replaces it.
  EXPECT_FLOAT_EQ(b[0].x0, 30 - 9);
  EXPECT_EQ(b[0].color, (Rgb{0x50, 0x50, 0x50}));
  RenderOptions right;
  right.changed_lines = ChangedLines::Right;
  right.changed_lines_color = Rgb{255, 0, 0};
  b = bars(right);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_FLOAT_EQ(b[0].x0, 270 + 9);
  EXPECT_EQ(b[0].color, (Rgb{255, 0, 0}));
  RenderOptions outside;  // no mirrored margins: left
  b = bars(outside);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_FLOAT_EQ(b[0].x0, 21);
  RenderOptions none;
  none.changed_lines = ChangedLines::None;
  EXPECT_TRUE(bars(none).empty());
  RenderOptions no_markup;
  no_markup.show_markup = false;
  EXPECT_TRUE(bars(no_markup).empty());
  // The inserted run takes its author's colour.
  for (const auto& r : all_of<GlyphRun>(paint_run(p, left, revs))) EXPECT_EQ(r.color, AUTHOR_COLORS[0]);
}

// With marks on, the space shows as a middle dot and the paragraph's end as a pilcrow, in text
// order. The pilcrow carries no colour of its own. With default options neither is painted.
TEST(FormattingMarks, ParagraphMarkAndSpaces) {
  RenderOptions o;
  o.all_marks = true;
  const auto list = paint_run(serif(), o, {}, "a b");
  const auto marks = all_of<MarkGlyph>(list);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].ch, U'\u00B7');
  EXPECT_EQ(marks[1].ch, U'\u00B6');
  EXPECT_FALSE(marks[1].color);
  EXPECT_TRUE(all_of<MarkGlyph>(paint_run(serif(), {}, {}, "a b")).empty());
}

TEST(FormattingMarks, SectionBreakLabel) {
  Paragraph first = styled_para("Fine della sezione");
  // A section set on a paragraph ends with that paragraph, so this one carries the break. Both
  // sections start as Continuous, which keeps "Dopo" on the same page; on a second page its mark
  // would not be in the list checked below.
  SectionProps s;
  s.page_w = s.page_h = 300;
  s.margin_top = s.margin_bottom = s.margin_left = s.margin_right = 30;
  s.start = SectionStart::Continuous;
  first.section = s;
  Document doc = pages_of({std::move(first), styled_para("Dopo")});
  doc.last_section.start = SectionStart::Continuous;
  const auto L = lay_out(doc);
  RenderOptions o;
  o.marks.paragraphs = true;
  const auto list = build_page_display_list(doc, L.pages.at(0), o);
  const auto labels = all_of<MarkLabel>(list);
  // The label takes the place of the pilcrow on the paragraph that ends the section, so two
  // paragraphs give one label and one mark.
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "Section Break (Continuous)");
  EXPECT_EQ(all_of<MarkGlyph>(list).size(), 1u);  // the last paragraph keeps its mark
}

TEST(TextEffects, RunEffectsFromFlags) {
  // With no effect flags and no effects of its own, a run gives no value at all, not an empty set
  // of effects.
  ResolvedChar plain;
  EXPECT_FALSE(run_text_effects(plain, {}));
  // When both flags are set, engrave wins: its shadow points to 225, while emboss alone gives 45.
  // Size 10 gives a distance of 0.5; at the same ratio size 200 would give 10, but the distance is
  // held to 6.
  ResolvedChar both;
  both.engrave = both.emboss = true;
  both.size = 10;
  auto fx = run_text_effects(both, {});
  ASSERT_TRUE(fx && fx->shadow);
  EXPECT_FLOAT_EQ(fx->shadow->angle, 225);
  EXPECT_FLOAT_EQ(fx->shadow->distance, 0.5f);
  ResolvedChar big;
  big.emboss = true;
  big.size = 200;
  fx = run_text_effects(big, {});
  EXPECT_FLOAT_EQ(fx->shadow->angle, 45);
  EXPECT_FLOAT_EQ(fx->shadow->distance, 6);
  // The run's own effects and the outline flag are merged. The explicit fill survives, and the
  // flag adds the outline that is missing, 0.5 wide and in the text colour passed in.
  ResolvedChar hollow;
  hollow.outline = true;
  TextEffects over;
  over.fill = TextFill::solid({9, 9, 9}, 0);
  hollow.text_effects = Boxed<TextEffects>::make(over);
  fx = run_text_effects(hollow, {1, 1, 1});
  ASSERT_TRUE(fx && fx->fill && fx->outline);
  EXPECT_TRUE(std::holds_alternative<TextFill::Solid>(fx->fill->v));
  EXPECT_FLOAT_EQ(fx->outline->width, 0.5f);
  EXPECT_EQ(fx->outline->color, (Rgb{1, 1, 1}));

  // Bold thickens an existing outline by 0.03 of the type size: 1 + 12 × 0.03 = 1.36. The added
  // part stops at 20, so size 1000 gives 1 + 20 = 21 and not 31.
  TextEffects coloured;
  coloured.outline = TextOutline{Rgb{}, 1, 0};
  embolden_text_effects(coloured, {}, 12);
  EXPECT_FLOAT_EQ(coloured.outline->width, 1.36f);
  TextEffects huge;
  huge.outline = TextOutline{Rgb{}, 1, 0};
  embolden_text_effects(huge, {}, 1000);
  EXPECT_FLOAT_EQ(huge.outline->width, 21);
}

// A closed square with sides of 10. Three lines are enough, as ClosePath draws the fourth side
// back to the start.
GeoPath square() {
  GeoPath p;
  fonts::PathElement e;
  e.kind = fonts::PathElement::MoveTo;
  e.v = {0, 0};
  p.push_back(e);
  e.kind = fonts::PathElement::LineTo;
  for (auto [x, y] : {std::pair{10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}}) {
    e.v = {x, y};
    p.push_back(e);
  }
  e.kind = fonts::PathElement::ClosePath;
  p.push_back(e);
  return p;
}

// Layers are painted in list order, so the first lies at the bottom: reflection, shadow, glow,
// then the text's fill and its outline on top. In a layer, own is 1 for the text's own fill and
// outline and 0 for the effects around it; kind is 0 for a fill and 1 for a stroke. An empty path
// gives no layers, and an opacity that is not a number counts as 1.
TEST(TextEffects, PaintLayerOrder) {
  EXPECT_TRUE(effect_paint_layers({}, TextEffects{}, {}, 1).empty());
  const auto plain = effect_paint_layers(square(), TextEffects{}, {5, 6, 7}, NAN);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].own, 1);
  EXPECT_EQ(std::get<SolidPaint>(plain[0].paint), (SolidPaint{1, {5, 6, 7}}));

  TextEffects all;
  all.reflection = Reflection{};
  all.shadow = Shadow{};
  // Without blur the shadow is a single fill. That fixes its place at index 1 and lets the glow be
  // looked up at index 2.
  all.shadow->blur = 0;
  all.glow = Glow{};
  all.outline = TextOutline{Rgb{1, 1, 1}, 0.1f, 0};
  const auto layers = effect_paint_layers(square(), all, {}, 1);
  ASSERT_GE(layers.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<LinearGradientPaint>(layers.front().paint));  // reflection
  EXPECT_EQ(layers[1].kind, 0);                                                    // the one shadow fill
  EXPECT_EQ(layers[2].kind, 1);                                                    // glow strokes
  // The number of glow strokes is left open, so the fill and the outline are found by counting
  // back from the end.
  const auto& fill = layers[layers.size() - 2];
  const auto& outline = layers.back();
  EXPECT_EQ(fill.own, 1);
  EXPECT_EQ(outline.own, 1);
  EXPECT_EQ(outline.kind, 1);
  // The outline asked for 0.1 and is raised to 0.25, the same floor that page rules have.
  EXPECT_FLOAT_EQ(outline.stroke_width, 0.25f);
  for (std::size_t i = 0; i + 2 < layers.size(); ++i) EXPECT_EQ(layers[i].own, 0);

  // Opacity 0: no shadow or glow, but reflection, fill and outline remain.
  EXPECT_EQ(effect_paint_layers(square(), all, {}, 0).size(), 3u);
}

// Authors are numbered by first appearance, repeats not counted: B, A, B, C gives B 0, A 1 and C
// 2, although C is the fourth revision. An unknown name gets 0, the same as the first author, so
// the result cannot tell the two apart. Names are compared by case: "a" is not found and gives 0,
// not A's 1.
TEST(Revisions, AuthorIndex) {
  std::vector<Revision> revs;
  for (const char* a : {"B", "A", "B", "C"}) revs.push_back(Revision{RevisionKind::insert, a, "", std::nullopt});
  EXPECT_EQ(author_index(revs, "B"), 0u);
  EXPECT_EQ(author_index(revs, "A"), 1u);
  EXPECT_EQ(author_index(revs, "C"), 2u);
  EXPECT_EQ(author_index(revs, "D"), 0u);
  EXPECT_EQ(author_index(revs, "a"), 0u);
  EXPECT_GT(mark_text_width("Section Break (Continuous)", 10), 50);
  EXPECT_EQ(mark_text_width("", 10), 0);
}

// Gives a cell's path when its overflow flag is set, and nothing for a cell without the flag or
// for another kind of item.
TEST(Filters, OverflowingCellPath) {
  CellItem cell;
  cell.path = {3, 2, 1};
  cell.rect = Rect{1, 2, 3, 4};
  EXPECT_FALSE(overflowing_cell_of(cell));
  cell.overflow = true;
  const auto c = overflowing_cell_of(cell);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->path, (IndexPath{3, 2, 1}));
  EXPECT_FALSE(overflowing_cell_of(FillItem{}));
}

// Text in a turned line is painted in one group that carries the turn, and the two Han characters
// are turned again inside it to stand upright. The brackets and the Latin letter stay plain runs
// and lie on their side with the line.
TEST(TurnedText, UprightCharactersTurnBack) {
  Paragraph p = styled_para("\u6F22\u5B57(a)");
  Document doc = pages_of({p});
  ParaLayoutContext ctx;
  ctx.document = &doc;
  ctx.width = 200;
  auto L = std::make_shared<const ParaLayout>(layout_paragraph(p, ctx));
  // Covers the paragraph's lines from 0 up to the end; the last value is the turn. The item shares
  // the layout, so the same item can be painted again below after changing its turn alone.
  LinesItem item{StoryRef::body(), {0}, L, 0, L->lines.size(), 100, 50, 1};
  DisplayList out;
  paint_page_item(doc, item, {}, {}, out, 1);
  ASSERT_EQ(out.size(), 1u);
  const auto* turned = out[0].as<TurnedGroup>();
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->turn, 1);
  std::size_t rotated = 0;
  std::string sideways;
  for (const auto& i : turned->items) {
    if (const auto* r = i.as<RotatedGroup>()) {
      ++rotated;
      // 270 on top of the line's own quarter turn makes a full circle, so the character ends
      // upright.
      EXPECT_FLOAT_EQ(r->rotation.angle, 270);
    } else if (const auto* g = i.as<GlyphRun>()) {
      sideways += g->text;
    }
  }
  EXPECT_EQ(rotated, 2u);
  EXPECT_EQ(sideways, "(a)");

  // Under the other turn the Han characters are not turned back; they go with the line like the
  // rest.
  item.turn = 2;
  DisplayList up;
  paint_page_item(doc, item, {}, {}, up, 1);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_TRUE(all_of<RotatedGroup>(up).empty());
}

// The verbs 0, 1 and 2 become a move, a line and a curve. Points are stored flat, x before y, so
// the curve (5,6) (7,8) (9,10) has its end point's x at v[4]. An open path must not gain a closing
// element.
TEST(StoredPaths, ConvertedInOrder) {
  const std::vector<StoredPathElement> open = {{0, {{{1, 2}}}}, {1, {{{3, 4}}}}, {2, {{{5, 6}, {7, 8}, {9, 10}}}}};
  const auto p = stored_path_to_bezier(open);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[2].kind, fonts::PathElement::CurveTo);
  EXPECT_EQ(p[2].v[4], 9);
  EXPECT_NE(p.back().kind, fonts::PathElement::ClosePath);
  EXPECT_TRUE(stored_path_to_bezier({}).empty());
}

// The drawing is 100 by 50 and its frame 200 by 50, so x is scaled by 2 and y by 1: the shape's x
// goes from 10 to 20 and its width from 20 to 40. The stroke has one width for both directions and
// takes the mean scale: 2 × (2 + 1) / 2 = 3.
TEST(GraphicObjects, ScaleAndDroppedSegments) {
  Graphic g;
  g.w = 100;
  g.h = 50;
  word::GraphicItem::Shape s;
  s.rect = {10, 10, 20, 20};
  s.stroke_width = 2;
  g.items.push_back(word::GraphicItem{s});
  word::GraphicItem::Path path;
  // The first line comes before any move and so has no starting point. It is dropped, and the move
  // and the line after it remain.
  path.segs = {PathSeg{PathSeg::Line{1, 1}}, PathSeg{PathSeg::Move{0, 0}}, PathSeg{PathSeg::Line{10, 10}}};
  g.items.push_back(word::GraphicItem{path});
  const auto out = paint_graphic_object("DejaVu Sans", g, Rect{0, 0, 200, 50}, 1);
  ASSERT_EQ(out.size(), 2u);
  const auto* shape = out[0].as<display::Shape>();
  EXPECT_FLOAT_EQ(shape->rect.x, 20);
  EXPECT_FLOAT_EQ(shape->rect.width, 40);
  EXPECT_FLOAT_EQ(shape->stroke_width, 3);
  const auto* p = out[1].as<PathItem>();
  ASSERT_EQ(p->elements.size(), 2u);
  EXPECT_EQ(p->elements[0].verb, 0u);
  // A natural size of 0 cannot be divided by, so the drawing is placed unscaled: 5 + 10 = 15.
  g.w = g.h = 0;  // natural size 0: scale 1
  const auto unscaled = paint_graphic_object("DejaVu Sans", g, Rect{5, 5, 200, 50}, 1);
  EXPECT_FLOAT_EQ(unscaled[0].as<display::Shape>()->rect.x, 15);
}

// A drawing's text turns about its rectangle's centre when it has a turn,
// placed as the measure it is laid out by says; a chart whose items reach
// past its own box is clipped to its frame, a diagram is not.
TEST(GraphicObjects, TurnedTextsAndChartsClippedToTheirFrame) {
  word::GraphicItem::Text t;
  t.rect = {10, 40, 60, 12};
  t.text = "Asse";
  t.size = 10;
  t.align = GraphicTextAlign::Center;
  t.font = "DejaVu Sans";
  // Measured with the same empty default family that the painting below is given, so both settle
  // on the same font. The measuring is done once, before a rotation is set, and the same width
  // must fit the turned cases too.
  const std::optional<GraphicTextExtent> extent = graphic_text_extent("", t);
  ASSERT_TRUE(extent);
  EXPECT_GT(extent->width, 10);
  EXPECT_GT(extent->ascent, 0);
  // A full turn of 360 counts as no turn and gets no group, just like 0.
  struct Case {
    float rotation;
    bool turned;
  } cases[] = {{0, false}, {270, true}, {90, true}, {360, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    Graphic g;
    g.w = 100;
    g.h = 100;
    t.rotation = c.rotation;
    g.items = {word::GraphicItem{t}};
    const DisplayList out = paint_graphic_object("", g, Rect{0, 0, 100, 100}, 1);
    ASSERT_EQ(out.size(), 1u);
    const GlyphRun* run = out[0].as<GlyphRun>();
    if (c.turned) {
      const auto* turned = out[0].as<RotatedGroup>();
      ASSERT_NE(turned, nullptr);
      EXPECT_FLOAT_EQ(turned->rotation.angle, c.rotation);
      // The middle of the text's rectangle: 10 + 60 / 2 = 40 and 40 + 12 / 2 = 46.
      EXPECT_FLOAT_EQ(turned->center.first, 40);
      EXPECT_FLOAT_EQ(turned->center.second, 46);
      ASSERT_EQ(turned->items.size(), 1u);
      run = turned->items[0].as<GlyphRun>();
    }
    ASSERT_NE(run, nullptr);
    ASSERT_FALSE(run->glyphs.empty());
    // The glyphs keep their unturned positions inside the group, which alone carries the turn.
    // Centred text therefore starts half its width left of 40 in all four cases.
    EXPECT_NEAR(run->glyphs.front().x, 40 - extent->width / 2, 0.01);
  }
  // The drawing is 100 wide. A shape from 80 to 130 sticks out and gets a chart clipped, while one
  // that fills 0 to 100 exactly does not. The same overhang in a diagram is left as it is.
  struct Clip {
    GraphicKind kind;
    std::array<float, 4> rect;
    bool clipped;
  } clips[] = {
      {GraphicKind::Chart, {80, 0, 50, 10}, true},
      {GraphicKind::Chart, {0, 0, 100, 50}, false},
      {GraphicKind::Diagram, {80, 0, 50, 10}, false},
  };
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.rect[2]);
    Graphic g;
    g.kind = c.kind;
    g.w = 100;
    g.h = 50;
    word::GraphicItem::Shape s;
    s.rect = c.rect;
    g.items = {word::GraphicItem{s}};
    const DisplayList out = paint_graphic_object("", g, Rect{5, 5, 200, 100}, 1);
    ASSERT_EQ(out.size(), 1u);
    const auto* clip = out[0].as<ClipGroup>();
    EXPECT_EQ(clip != nullptr, c.clipped);
    if (clip) {
      // The clip is the frame on the page, not the drawing's natural box of 100 by 50.
      EXPECT_EQ(clip->rect, (Rect{5, 5, 200, 100}));
    }
  }
}

// Layout and painting change case differently. Layout takes the capital even when it has another
// length in bytes, as when the dotless i (2 bytes) becomes "I" (1 byte). Painting takes a capital
// only where the length stays the same, and otherwise keeps the character, as with ß. A character
// without a capital, such as U+00AA, is left alone by both.
TEST(RunText, CapsForLayoutAndPaint) {
  struct Case {
    const char* text;
    bool caps, small;
    const char* layout;
    const char* paint;
  } cases[] = {{"straße", true, false, "STRASE", "STRAßE"},
               {"Abc1é", false, true, "ABC1É", "ABC1É"},
               {"Abc1é", false, false, "Abc1é", "Abc1é"},
               {"\u00AA", false, true, "\u00AA", "\u00AA"},
               {"\u0131", true, false, "I", "\u0131"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string a, b;
    caps_text_for_layout(c.text, c.caps, c.small, a);
    caps_text_for_paint(c.text, c.caps, c.small, b);
    EXPECT_EQ(a, c.layout);
    EXPECT_EQ(b, c.paint);
    // The painted text must keep the byte length of the original, so that an offset into one is
    // also valid in the other.
    EXPECT_EQ(b.size(), std::string_view(c.text).size());
  }
}

// The run's text holds the capitals that are drawn, not the lower-case text stored in the
// document.
TEST(RunPainting, CapsRunShowsUpperCaseText) {
  CharProps p = serif();
  p.caps = true;
  EXPECT_EQ(run_text(paint_run(p, {}, {}, "parola")), "PAROLA");
}

// Adjustments are clamped instead of rejected. The wave reads its value in 100000ths: 50000 would
// be 0.5 but is held to 0.3, and -5000 is held to 0. Without a value it takes 0.125. Preset names
// must match exactly, case included; an unsupported one, or a box only 0.5 high, gives NoWarp.
TEST(TextWarps, PresetShapes) {
  const Rect box{0, 0, 100, 50};
  TextWarp wave{"textWave1", {}};
  EXPECT_FLOAT_EQ(text_warp_shape(wave, box, 0.2f).amount, 0.125f);
  wave.set_adj("adj", 50000);
  EXPECT_FLOAT_EQ(text_warp_shape(wave, box, 0.2f).amount, 0.3f);
  wave.adj = {{"adj", -5000}};
  EXPECT_FLOAT_EQ(text_warp_shape(wave, box, 0.2f).amount, 0);
  for (const char* name : {"textwave1", "textWave2", "textPlain"})
    EXPECT_EQ(text_warp_shape(TextWarp{name, {}}, box, 0.2f).kind, TextWarpShape::Kind::NoWarp) << name;
  EXPECT_EQ(text_warp_shape(TextWarp{"textWave1", {}}, Rect{0, 0, 100, 0.5f}, 0.2f).kind, TextWarpShape::Kind::NoWarp);

  // The arch reads its value as an angle in 60000ths of a degree. 30000 is half a degree and is
  // raised to 10; 30000000 is 500 degrees and is held to 350. The sweep is negative for an upward
  // arch, and in radians, hence the factor 0.017453292.
  TextWarp arch{"textArchUp", {{"adj", 30000}}};
  auto s = text_warp_shape(arch, box, 0.2f);
  EXPECT_EQ(s.kind, TextWarpShape::Kind::Arc);
  EXPECT_NEAR(s.sweep, -10 * 0.017453292, 1e-5);
  arch.adj = {{"adj", 30000000}};
  EXPECT_NEAR(text_warp_shape(arch, box, 0.2f).sweep, -350 * 0.017453292, 1e-4);
  s = text_warp_shape(TextWarp{"textArchDown", {}}, box, 0.2f);
  EXPECT_NEAR(s.start_angle, M_PI, 1e-5);
  EXPECT_NEAR(s.sweep, M_PI, 1e-5);
  EXPECT_FALSE(s.upward);
  EXPECT_FLOAT_EQ(text_warp_shape(TextWarp{"textCircle", {}}, box, 1).thickness, 0.6f);
  EXPECT_FLOAT_EQ(text_warp_shape(TextWarp{"textArchUp", {}}, box, NAN).thickness, 0.6f);  // π × 0.2 caps at 0.6
}

TEST(TextWarps, WarpedBoxPaintsBentOutlinesThenInvisibleText) {
  Document doc;
  const std::uint32_t part = doc.add_part_id(PartKind::textBox, BlockList{Block::shared(styled_para("WordArt"))});
  Paragraph p = styled_para("WordArt");
  ParaLayoutContext ctx;
  ctx.document = &doc;
  ctx.width = 200;
  auto L = std::make_shared<const ParaLayout>(layout_paragraph(p, ctx));
  const LayoutBlock item = LinesItem{StoryRef::of_part(part), {0}, L, 0, L->lines.size(), 10, 10, 0};
  // Painted without a warp as the yardstick: both the warped and the unsupported case must give
  // the same number of glyph runs as this.
  DisplayList plain;
  paint_page_item(doc, item, {}, {}, plain, 1);

  DisplayList out;
  paint_warped_text(doc, {&item}, Rect{0, 0, 200, 60}, TextWarp{"textArchUp", {}}, {}, out, 1);
  const auto effects = all_of<EffectsText>(out);
  const auto runs = all_of<GlyphRun>(out);
  ASSERT_EQ(effects.size(), 1u);
  // The ordinary runs are all still there, after the bent outline and at opacity 0, so the text
  // stays in the list while the outline is what shows.
  ASSERT_EQ(runs.size(), all_of<GlyphRun>(plain).size());
  EXPECT_TRUE(out.front().as<EffectsText>());
  for (const auto& r : runs) EXPECT_EQ(r.opacity, 0);
  const auto b = path_bounds(effects[0].path);
  ASSERT_TRUE(b);
  // The bent text has to stay 7.2 inside the box at both sides: from 7.2 to 200 - 7.2 = 192.8.
  EXPECT_GE((*b)[0], 7.2 - 1e-3);
  EXPECT_LE((*b)[2], 192.8 + 1e-3);

  // Unsupported presets paint what page item painting gives.
  DisplayList unwarped;
  paint_warped_text(doc, {&item}, Rect{0, 0, 200, 60}, TextWarp{"textWave2", {}}, {}, unwarped, 1);
  EXPECT_EQ(all_of<GlyphRun>(unwarped).size(), all_of<GlyphRun>(plain).size());
  EXPECT_TRUE(all_of<EffectsText>(unwarped).empty());
}

// A rounded rectangle is painted with its own corner (the file's "adj"),
// the painter's default rounding only when it has none.
TEST(LinePainting, ARoundedRectangleKeepsItsCorner) {
  // In adjust, the first number is how many adjustments are given and the second is the value. {0,
  // 0} therefore leaves the rounding to the painter, while {1, 1538} sets it. A corner of 90000 is
  // held to 50000, and a plain rectangle ignores its corner.
  struct Case {
    const char* what;
    ShapeKind kind;
    std::optional<float> corner;
    std::pair<std::int32_t, std::uint32_t> adjust;
  } cases[] = {
      {"its own corner", ShapeKind::RoundedRectangle, 1538, {1, 1538}},
      {"no corner of its own", ShapeKind::RoundedRectangle, std::nullopt, {0, 0}},
      {"past the largest corner", ShapeKind::RoundedRectangle, 90000, {1, 50000}},
      {"a rectangle", ShapeKind::Rectangle, 1538, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Paragraph p = styled_para("a");
    InlineObject::Shape sh;
    sh.kind = c.kind;
    sh.w = 40;
    sh.h = 20;
    sh.fill = Rgb{0, 0, 255};
    // Without a corner the shape gets no extra block at all, so that case also covers a missing
    // one.
    if (c.corner) {
      ShapeExtra extra;
      extra.corner = *c.corner;
      sh.extra = Boxed<ShapeExtra>::make(std::move(extra));
    }
    ASSERT_TRUE(p.insert_object(1, InlineObject(sh), serif()));
    const Document doc = pages_of({p});
    const auto l = lay_out(doc);
    const auto shapes = all_of<display::Shape>(build_page_display_list(doc, l.pages[0], {}));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].adjust, c.adjust);
  }
}

TEST(LinePainting, InlineObjectsArePaintedOnceAndCheckBoxesGetTheirBox) {
  // A picture and a shape inline: each is its own page item, and the line
  // painting adds nothing of theirs.
  Paragraph p = styled_para("a b");
  InlineObject::Image im;
  im.w = 20;
  im.h = 10;
  im.media = "word/media/image1.png";
  InlineObject::Shape sh;
  sh.w = 15;
  sh.h = 5;
  ASSERT_TRUE(p.insert_object(1, InlineObject(im), serif()));
  // The size is read after the picture has gone in, so the shape lands at the very end of the
  // text.
  ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject(sh), serif()));
  const Document doc = pages_of({p});
  const auto l = lay_out(doc);
  const DisplayList list = build_page_display_list(doc, l.pages[0], {});
  EXPECT_EQ(all_of<display::Image>(list).size(), 1u);
  EXPECT_EQ(all_of<display::Shape>(list).size(), 1u);

  // A check-box form field that the layout gives an object box: its box,
  // crossed when it is checked.
  for (const bool checked : {false, true}) {
    SCOPED_TRACE(checked);
    Paragraph q = styled_para("x");
    InlineObject::Field f;
    f.instr = " FORMCHECKBOX ";
    f.form = checked ? "<w:ffData><w:checkBox><w:default w:val=\"1\"/></w:checkBox></w:ffData>"
                     : "<w:ffData><w:checkBox><w:default w:val=\"0\"/></w:checkBox></w:ffData>";
    ASSERT_TRUE(q.insert_object(1, InlineObject(f), serif()));
    const Document d = pages_of({q});
    ParaLayoutContext ctx;
    ctx.document = &d;
    ctx.width = 200;
    ParaLayout L = layout_paragraph(q, ctx);
    // The line layout gives the field its object cluster.
    bool made = false;
    // The field was inserted at offset 1, right after the "x". If layout gave it no object cluster
    // there would be no box to paint, so this is asserted before the painting is looked at.
    for (const auto& c : L.clusters)
      if (c.start == 1 && c.kind == ClusterKind::Object) made = true;
    ASSERT_TRUE(made);
    DisplayList out;
    paint_paragraph_lines(d, StoryRef::body(), {0}, L, 0, L.lines.size(), 10, 20, 1, {}, false, out);
    const auto boxes = all_of<display::Shape>(out);
    ASSERT_EQ(boxes.size(), 1u);
    // The square is there in both states; the two lines are the cross of the checked box.
    EXPECT_EQ(all_of<display::Line>(out).size(), checked ? 2u : 0u);
  }
}

// A label run names its glyphs by a range g0 to g1 into the label's glyph list. A bad range must
// place no glyphs, but the run itself and its text are still painted.
TEST(ListLabelPainting, ARunWhoseGlyphRangeIsNotInsideTheLabelPlacesNoGlyphs) {
  Paragraph q = styled_para("testo");
  q.props.mut().numbering = NumRef{1, 0};
  const Document d = pages_of({q});
  ParaLayoutContext ctx;
  ctx.document = &d;
  ctx.width = 300;
  LabelInput label;
  label.text = "12.";
  label.indent_left = 36;
  label.hanging = 18;
  ctx.label = label;
  const ParaLayout laid = layout_paragraph(q, ctx);
  ASSERT_TRUE(laid.label);
  ASSERT_EQ(laid.label->runs.size(), 1u);
  const std::uint64_t n = laid.label->glyphs.size();
  ASSERT_GE(n, 2u);
  // Changes a copy of the layout, so one range does not affect the next call. The label is found
  // by its text "12.", which keeps the body's "testo" apart from it.
  const auto label_glyphs = [&](std::uint64_t g0, std::uint64_t g1) {
    ParaLayout L = laid;
    L.label->runs[0].g0 = g0;
    L.label->runs[0].g1 = g1;
    DisplayList out;
    paint_paragraph_lines(d, StoryRef::body(), {0}, L, 0, L.lines.size(), 10, 20, 1, {}, false, out);
    for (const GlyphRun& run : all_of<GlyphRun>(out))
      if (run.text == "12.") return run.glyphs.size();
    ADD_FAILURE() << "no label run painted";
    return std::size_t(0);
  };
  EXPECT_EQ(label_glyphs(0, n), n);
  EXPECT_EQ(label_glyphs(1, n), n - 1);
  // Not a part of the glyphs: a range past their end, or a reversed one.
  EXPECT_EQ(label_glyphs(0, n + 1), 0u);
  // Both ends are unsigned, so taking n from 1 would wrap to a huge count; the order of the ends
  // has to be checked before they are subtracted.
  EXPECT_EQ(label_glyphs(n, 1), 0u);
}

// The painted items of one shape in a frame.
DisplayList paint_one_shape(const InlineObject::Shape& shape, Rect frame, bool hide_ink = false) {
  // The document and the empty page are there because the call needs them. The place and size on
  // the page come from the frame, which is why callers need not set the shape's own w and h.
  const Document doc = pages_of({styled_para("x")});
  LayoutPage page;
  RenderOptions o;
  o.hide_ink = hide_ink;
  return build_object_display_list(doc, page, InlineObject(shape), frame, std::nullopt, o);
}

// The length and base width of a filled arrow-head triangle.
std::pair<float, float> head_size(const PathItem& p) {
  // Relies on the order of the path: the tip first, then the two corners of the base. The length
  // runs from the tip to the middle of the base. A tip at (10, 0) with corners at (3, 3) and (3,
  // -3) gives a length of 7 and a base of 6.
  const auto [tx, ty] = p.elements[0].pts[0];
  const auto [ax, ay] = p.elements[1].pts[0];
  const auto [bx, by] = p.elements[2].pts[0];
  const float mx = (ax + bx) / 2, my = (ay + by) / 2;
  return {std::hypot(tx - mx, ty - my), std::hypot(ax - bx, ay - by)};
}

TEST(Shapes, ArrowHeadsOnConnectors) {
  // A head grows with the line, 4 × 3.5 = 14, but is not shorter than 7, so a hairline still gets
  // a visible arrow. The base is 0.9 of the length: 6.3 and 12.6.
  struct Case {
    float width, length, base;
  } cases[] = {{0.1f, 7, 6.3f}, {4, 14, 12.6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    InlineObject::Shape line;
    line.kind = ShapeKind::StraightConnector;
    line.stroke = Rgb{10, 20, 30};
    line.stroke_width = c.width;
    ShapeExtra extra;
    extra.arrow_start = extra.arrow_end = true;
    line.extra = Boxed<ShapeExtra>::make(extra);
    // The frame has no height, so the connector is a level line from x = 10 to x = 110. Those are
    // the tips looked for below, the start's head first.
    const auto list = paint_one_shape(line, Rect{10, 10, 100, 0});
    std::vector<PathItem> heads;
    // Keeps the filled paths, which are the heads; they have a fill in the line's colour and no
    // stroke.
    for (const auto& p : all_of<PathItem>(list))
      if (p.fill) heads.push_back(p);
    ASSERT_EQ(heads.size(), 2u);
    for (const auto& h : heads) {
      const auto [len, base] = head_size(h);
      EXPECT_NEAR(len, c.length, 1e-3f);
      EXPECT_NEAR(base, c.base, 1e-3f);
      EXPECT_EQ(h.fill, line.stroke);
      EXPECT_FALSE(h.stroke);
    }
    // The heads point out of the line: tips at its two ends.
    EXPECT_NEAR(heads[0].elements[0].pts[0].first, 10, 1e-3f);
    EXPECT_NEAR(heads[1].elements[0].pts[0].first, 110, 1e-3f);
    // Without a stroke colour, no heads.
    line.stroke.reset();
    for (const auto& p : all_of<PathItem>(paint_one_shape(line, Rect{10, 10, 100, 0}))) EXPECT_FALSE(p.fill);
  }
}

TEST(Shapes, ArrowHeadReferenceAndFreeforms) {
  // The last three points coincide: the fourth-last is the reference.
  DisplayList heads;
  push_arrow_head({{0, 0}, {10, 0}, {10, 0}, {10, 0}}, Rgb{}, 1, heads);
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_NEAR(heads[0].as<PathItem>()->elements[1].pts[0].first, 3, 1e-3f);  // 7 back along the x axis
  // With all points in one place, or with a single point, there is no direction to aim the head
  // in, so nothing is added and the count stays at 1.
  push_arrow_head({{5, 5}, {5, 5}, {5, 5}}, Rgb{}, 1, heads);
  push_arrow_head({{5, 5}}, Rgb{}, 1, heads);
  EXPECT_EQ(heads.size(), 1u);

  // An ink freeform vanishes with hide_ink; the same points as a plain
  // freeform still paint, an open path with a tail arrow.
  Freeform ff;
  ff.w = ff.h = 10;
  ff.paths.push_back(FreePath{{{0, 0}, {10, 5}, {10, 10}}, false});
  InlineObject::Shape shape;
  shape.kind = ShapeKind::Freeform;
  shape.stroke = Rgb{1, 2, 3};
  shape.stroke_width = 1;
  ShapeExtra extra;
  extra.arrow_end = true;
  shape.extra = Boxed<ShapeExtra>::make(extra);
  Freeform ink = ff;
  ink.ink = InkTool::Pen;
  shape.freeform = SharedBox<Freeform>::make(ink);
  EXPECT_FALSE(all_of<Polyline>(paint_one_shape(shape, Rect{0, 0, 100, 100}, false)).empty());
  EXPECT_TRUE(paint_one_shape(shape, Rect{0, 0, 100, 100}, true).empty());
  shape.freeform = SharedBox<Freeform>::make(ff);
  // hide_ink is on here as well, so it is the ink tool on the freeform that decides whether it is
  // hidden.
  const auto plain = paint_one_shape(shape, Rect{0, 0, 100, 100}, true);
  ASSERT_EQ(all_of<Polyline>(plain).size(), 1u);
  ASSERT_EQ(all_of<PathItem>(plain).size(), 1u);  // the arrow head
  // Closed and filled: one path, filled and stroked.
  ff.paths[0].closed = true;
  shape.freeform = SharedBox<Freeform>::make(ff);
  shape.fill = Rgb{9, 9, 9};
  // The shape still asks for an arrow at its end, but a closed path has no end: the single path is
  // the outline itself, with no head next to it.
  const auto closed = all_of<PathItem>(paint_one_shape(shape, Rect{0, 0, 100, 100}));
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].fill, shape.fill);
  EXPECT_EQ(closed[0].stroke, shape.stroke);
  // Verb 3 closes the path.
  EXPECT_EQ(closed[0].elements.back().verb, 3u);
  EXPECT_EQ(closed[0].fill_alpha, 1.0f);
}

// A shape's fill alpha reaches the painted shape, or a freeform's closed
// path; one out of range is held to 0..1.
TEST(DisplayList, AShapesFillAlphaReachesThePainter) {
  InlineObject::Shape box;
  box.fill = Rgb{255, 0, 0};
  ShapeExtra extra;
  // An alpha inside the range passes unchanged; -1 becomes 0 and 7 becomes 1.
  for (const auto [alpha, want] : {std::pair{0.4f, 0.4f}, {-1.0f, 0.0f}, {7.0f, 1.0f}}) {
    extra.fill_alpha = alpha;
    box.extra = Boxed<ShapeExtra>::make(extra);
    const auto shapes = all_of<display::Shape>(paint_one_shape(box, Rect{0, 0, 50, 50}));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].fill_alpha, want) << alpha;
  }
  // A shape whose extra block holds no alpha is painted opaque, at 1.
  extra.fill_alpha.reset();
  box.extra = Boxed<ShapeExtra>::make(extra);
  EXPECT_EQ(all_of<display::Shape>(paint_one_shape(box, Rect{0, 0, 50, 50})).at(0).fill_alpha, 1.0f);
  Freeform ff;
  ff.w = ff.h = 10;
  ff.paths.push_back(FreePath{{{0, 0}, {10, 0}, {10, 10}}, true});
  // The same shape turned into a closed freeform is painted as a PathItem instead of a Shape, so
  // the alpha has a second way to the painter that needs its own check.
  box.kind = ShapeKind::Freeform;
  box.freeform = SharedBox<Freeform>::make(ff);
  extra.fill_alpha = 0.25f;
  box.extra = Boxed<ShapeExtra>::make(extra);
  const auto paths = all_of<PathItem>(paint_one_shape(box, Rect{0, 0, 50, 50}));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].fill_alpha, 0.25f);
}

}  // namespace
}  // namespace tavix::word::layout
