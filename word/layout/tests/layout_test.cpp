#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "word/doc/math_eq_field.h"
#include "word/fonts/fontdb.h"
#include "word/layout/layout.h"
#include "word/layout/tests/layout_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::layout {
namespace {

using test::kept_clear;
using test::serif;

Paragraph plain_para(std::string_view text, float size = 11) { return Paragraph::from_text(text, serif(size)); }

ParaLayoutContext width(float w) {
  ParaLayoutContext c;
  c.width = w;
  return c;
}

std::string line_text(const Paragraph& p, const Line& l) { return p.text.substr(l.start, l.stop - l.start); }

TEST(ReorderLineLevels, Table) {
  expect_results<std::vector<std::uint8_t>, std::vector<std::uint64_t>>(reorder_line_levels, {
      {{}, {}},
      {{0, 0, 0}, {0, 1, 2}},
      {{2, 2}, {0, 1}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      {{1, 1, 1}, {2, 1, 0}},
      {{1, 2, 2, 1}, {3, 1, 2, 0}},
      {{0, 1, 2}, {0, 2, 1}},
  });
}

TEST(BidiLevels, Table) {
  expect_calls<std::string, bool, std::vector<std::uint8_t>>(bidi_levels, {
      {"", false, {}},
      {"", true, {}},
      {"abc", false, {}},
      {"a\xD7\x90", false, {0, 1, 1}},  // a, alef (two bytes)
      {"ab", true, {2, 2}},
      {"\xF0\x9F\x98\x80\xD7\x90", true, {1, 1, 1, 1, 1, 1}},  // emoji outside the BMP, then alef
  });
}

TEST(Kinsoku, Table) {
  expect_calls<std::string, std::size_t, bool>(kinsoku_allows_break, {
      {"\xE3\x81\x82\xE3\x80\x82", 3, false},  // hiragana a, ideographic full stop
      {"\xE3\x80\x8C\xE3\x81\x82", 3, false},  // left corner bracket, hiragana
      {"\xE3\x80\x81", 0, false},              // before U+3001 at the start
      {"\xEF\xBC\x88", 3, false},              // after U+FF08 at the end
      {"\xE3\x81\x82\xE3\x81\x84", 3, true},   // two hiragana
      {"a\xEF\xBD\xA1", 1, false},             // half-width U+FF61 may not start a line
      {"\xEF\xBD\xA2" "a", 3, false},          // half-width U+FF62 may not end one
  });
}

TEST(BreakOpportunities, Table) {
  expect_calls<std::string, bool, bool, std::vector<std::uint64_t>>(break_opportunities, {
      {"and/or", true, true, {}},
      {"a / b", true, true, {4}},
      {"a /b", true, true, {2}},
      {"see /usr here", true, true, {4, 9}},
      {"uno due", true, true, {4}},
      {"line\n", true, true, {}},
      {"abc", true, false, {1, 2}},
      // Without word wrap, breaks also fall between the letters of
      // Latin-type words, Hangul among them.
      {"\xEA\xB0\x80\xEA\xB0\x81", true, false, {3}},
      {"\xE4\xB8\x80\xE4\xBA\x8C", false, true, {3}},            // two ideographs, kinsoku off
      {"\xE3\x81\x82\xE3\x80\x82", true, true, {}},               // no break before U+3002
  });
}

TEST(CharRoutines, SlashSoftHyphenDisplayChars) {
  EXPECT_TRUE(is_slash_word_start("a /b", 2));
  EXPECT_FALSE(is_slash_word_start("a/b", 1));
  EXPECT_FALSE(is_slash_word_start("a\xC2\xA0/b", 3));
  EXPECT_FALSE(is_slash_word_start("a /", 2));
  EXPECT_EQ(soft_hyphen_break_offsets("\xC2\xAD" "ab", 10), std::vector<std::uint64_t>{12});
  ResolvedChar rc;
  rc.small_caps = true;
  std::string s;
  push_display_char(rc, U'\u00DF', s);
  push_display_char(rc, U'A', s);
  push_display_char(rc, U'7', s);
  EXPECT_EQ(s, "SSA7");
  ResolvedChar plain;
  s.clear();
  push_display_char(plain, U'a', s);
  EXPECT_EQ(s, "a");
}

TEST(ContourIntervals, Table) {
  ExclusionContour rect;
  rect.points = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  // A U open at the top: arms 0..10 and 50..60, joined at the bottom.
  ExclusionContour u;
  u.points = {{0, 0}, {10, 0}, {10, 40}, {50, 40}, {50, 0}, {60, 0}, {60, 50}, {0, 50}};
  u.through = true;
  ExclusionContour u_solid = u;
  u_solid.through = false;
  // The first of each row is its name.
  const auto intervals = [&](const auto&, const auto& c, const auto& top, const auto& bottom) {
    return contour_band_intervals(*c, top, bottom);
  };
  expect_calls<const char*, const ExclusionContour*, float, float, std::vector<std::pair<float, float>>>(intervals, {
      {"rectangle", &rect, 10, 20, {{0, 100}}},
      {"above", &rect, -30, -20, {}},
      {"below", &rect, 60, 70, {}},
      {"nan", &rect, NAN, 20, {}},
      {"u through", &u, 10, 20, {{0, 10}, {50, 60}}},
      {"u solid", &u_solid, 10, 20, {{0, 60}}},
  });
}

TEST(ExclusionContour, FromWrapOutline) {
  Float f;
  f.wrap = WrapKind::Tight;
  f.dist = 9;
  f.dist_top = 3;
  f.dist_bottom = 4;
  const std::vector<std::pair<float, float>> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  auto box = exclusion_contour_from_wrap(100, 200, 50, 40, f, square);
  ASSERT_TRUE(box);
  EXPECT_FLOAT_EQ(box->x, 91);
  EXPECT_FLOAT_EQ(box->y, 197);
  EXPECT_FLOAT_EQ(box->width, 68);
  EXPECT_FLOAT_EQ(box->height, 47);
  EXPECT_EQ(box->contour->points, (std::vector<std::pair<float, float>>{{9, 3}, {59, 3}, {59, 43}, {9, 43}}));
  EXPECT_FALSE(box->contour->through);
  f.wrap = WrapKind::Through;
  auto through = exclusion_contour_from_wrap(100, 200, 50, 40, f, square);
  EXPECT_TRUE(through->contour->through);
  EXPECT_NE(through->contour->fingerprint, box->contour->fingerprint);
  EXPECT_EQ(exclusion_contour_from_wrap(100, 200, 50, 40, Float{f}, square)->contour->fingerprint,
            through->contour->fingerprint);
  f.dist_top = 2000;
  f.dist_bottom = NAN;
  f.dist = -5;
  auto clamped = exclusion_contour_from_wrap(100, 200, 50, 40, f, square);
  EXPECT_FLOAT_EQ(clamped->contour->top_distance, 1584);
  EXPECT_FLOAT_EQ(clamped->contour->bottom_distance, 0);
  EXPECT_FLOAT_EQ(clamped->contour->side_distance, 0);
  EXPECT_FALSE(exclusion_contour_from_wrap(0, 0, 10, 10, f, {{0, 0}, {1, NAN}, {1, 1}}));
}

TEST(AlphaContour, OpaqueCellsGiveAConvexOutline) {
  // 4 x 4 pixels, one cell per pixel: a plus-shaped opaque area.
  const char* rows[] = {".##.", "####", "####", ".##."};
  std::vector<std::uint8_t> rgba;
  for (auto r : rows)
    for (int c = 0; c < 4; ++c) rgba.insert(rgba.end(), {0, 0, 0, std::uint8_t(r[c] == '#' ? 255 : 0)});
  auto hull = alpha_contour(4, 4, 0, 0, 4, 4, 1, 1, 4, 4, rgba);
  ASSERT_TRUE(hull);
  EXPECT_GE(hull->size(), 3u);
  for (auto [x, y] : *hull) {
    EXPECT_GE(x, 0.0f);
    EXPECT_LE(x, 1.0f);
    EXPECT_GE(y, 0.0f);
    EXPECT_LE(y, 1.0f);
  }
  // Clockwise on the page (y downwards): a positive signed area in y-down terms.
  double area = 0;
  for (std::size_t i = 0; i < hull->size(); ++i) {
    auto [x1, y1] = (*hull)[i];
    auto [x2, y2] = (*hull)[(i + 1) % hull->size()];
    area += double(x1) * y2 - double(x2) * y1;
  }
  EXPECT_GT(area, 0);
  // Nothing opaque, or every row full from the first to the last column: none.
  std::vector<std::uint8_t> clear(64, 0), full(64, 255);
  EXPECT_FALSE(alpha_contour(4, 4, 0, 0, 4, 4, 1, 1, 4, 4, clear));
  EXPECT_FALSE(alpha_contour(4, 4, 0, 0, 4, 4, 1, 1, 4, 4, full));
  // Too few pixels for the size given: none, never a read past the end.
  EXPECT_FALSE(alpha_contour(4, 4, 0, 0, 4, 4, 1, 1, 8, 8, rgba));
}

TEST(GridMetrics, Table) {
  auto sheet = builtin_style_sheet();
  SectionProps none;
  EXPECT_EQ(document_grid_metrics(sheet, none), DocGridMetrics{});
  SectionProps lines;
  lines.doc_grid = DocGrid{DocGridType::Lines, 15.6f, 0};
  auto m = document_grid_metrics(sheet, lines);
  EXPECT_EQ(m.line_grid, 1u);
  EXPECT_FLOAT_EQ(m.line_pitch, 15.6f);
  EXPECT_EQ(m.char_grid, 0u);
  SectionProps chars;
  chars.doc_grid = DocGrid{DocGridType::LinesAndChars, 18, 4096};
  m = document_grid_metrics(sheet, chars);
  EXPECT_FLOAT_EQ(m.char_pitch, m.default_size + 1);
  chars.doc_grid->char_space = -10'000'000;
  EXPECT_FLOAT_EQ(document_grid_metrics(sheet, chars).char_pitch, 1);
}

const char* ITALIAN =
    "Nel mezzo del cammin di nostra vita mi ritrovai per una selva oscura, che la diritta via era smarrita. "
    "Ahi quanto a dir qual era è cosa dura esta selva selvaggia e aspra e forte che nel pensier rinova la paura!";

TEST(Lines, WrapsWithinTheWidthAtSpaces) {
  auto p = plain_para(ITALIAN);
  auto L = layout_paragraph(p, width(200));
  ASSERT_GT(L.lines.size(), 3u);
  std::string joined;
  for (std::size_t i = 0; i < L.lines.size(); ++i) {
    const auto& l = L.lines[i];
    SCOPED_TRACE(line_text(p, l));
    joined += line_text(p, l);
    ASSERT_EQ(l.xs.size(), l.c1 - l.c0 + 1);
    std::size_t k = l.c1 - l.c0;
    while (k > 0 && L.clusters[l.c0 + k - 1].kind == ClusterKind::Space) --k;
    EXPECT_LE(l.xs[k], 200.01f);  // trailing spaces may hang over the edge
    if (i + 1 < L.lines.size()) {
      EXPECT_EQ(l.end, LineEnd::Wrapped);
      EXPECT_EQ(p.text[l.stop - 1], ' ');  // broke after a space
      EXPECT_FLOAT_EQ(L.lines[i + 1].top, l.top + l.height);
    }
  }
  EXPECT_EQ(joined, p.text);
  EXPECT_EQ(L.lines.back().end, LineEnd::ParagraphEnd);
  EXPECT_FLOAT_EQ(L.height, L.lines.back().top + L.lines.back().height);
  // A line of 11-point DejaVu Serif is about 12.8 points high, times the
  // style's line spacing.
  EXPECT_NEAR(L.lines[0].height, 12.8f * L.rp.line_spacing.value, 0.3f);
}

// Pages hold their laid-out paragraphs for as long as the document is
// open: the per-character lists keep no room to grow, whether the text is
// shorter, longer or wider per character than the room first set aside.
TEST(Lines, LaidOutParagraphsKeepNoSpareRoom) {
  std::string long_text;
  while (long_text.size() < 40'000) (long_text += ITALIAN) += " ";
  const std::string texts[] = {ITALIAN, long_text, "città perché università \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", ""};
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    auto p = plain_para(text);
    auto L = layout_paragraph(p, width(200));
    ASSERT_FALSE(L.lines.empty());
    EXPECT_EQ(L.clusters.capacity(), L.clusters.size());
    EXPECT_EQ(L.glyphs.capacity(), L.glyphs.size());
    EXPECT_EQ(L.styles.capacity(), L.styles.size());
    EXPECT_EQ(L.lines.capacity(), L.lines.size());
    for (const auto& l : L.lines) EXPECT_EQ(l.xs.capacity(), l.xs.size());
  }
}

TEST(Lines, EmptyParagraphAndTrailingBreak) {
  auto empty = layout_paragraph(plain_para(""), width(300));
  ASSERT_EQ(empty.lines.size(), 1u);
  EXPECT_EQ(empty.lines[0].end, LineEnd::ParagraphEnd);
  EXPECT_EQ(empty.lines[0].xs.size(), 1u);
  EXPECT_GT(empty.lines[0].height, 10.0f);
  EXPECT_EQ(empty.text_len, 0u);

  auto br = layout_paragraph(plain_para("uno\n"), width(300));
  ASSERT_EQ(br.lines.size(), 2u);
  EXPECT_EQ(br.lines[0].end, LineEnd::LineBreak);
  EXPECT_EQ(br.lines[1].end, LineEnd::ParagraphEnd);
  EXPECT_EQ(br.lines[1].start, 4u);
}

TEST(Lines, LongWordIsCutWhereItOverflowsAndStartsAfterOtherWords) {
  const std::string word(60, 'm');
  auto alone = layout_paragraph(plain_para(word), width(100));
  ASSERT_GT(alone.lines.size(), 1u);
  for (const auto& l : alone.lines) {
    EXPECT_GT(l.c1, l.c0);
    EXPECT_LE(line_end_x(l), 100.01f);
  }
  // A cluster wider than the whole line still takes a line of its own.
  auto narrow = layout_paragraph(plain_para("mm"), width(3));
  ASSERT_EQ(narrow.lines.size(), 2u);
  EXPECT_GT(line_end_x(narrow.lines[0]), 3.0f);
  auto after = layout_paragraph(plain_para("uno " + word), width(100));
  ASSERT_GT(after.lines.size(), 1u);
  EXPECT_EQ(after.lines[1].start, 4u);
}

ParaLayout with_props(std::string_view text, float w, const std::function<void(ParaProps&)>& change) {
  auto p = plain_para(text);
  change(p.props.mut());
  return layout_paragraph(p, width(w));
}

TEST(Lines, TabsTable) {
  // Right tab at 300: the text after it ends at 300.
  for (std::string text : {"a\tparola", "a\tdue parole"}) {
    SCOPED_TRACE(text);
    auto L = with_props(text, 400, [](ParaProps& pp) { pp.tabs = std::vector<TabStop>{{300, TabAlign::Right}}; });
    EXPECT_NEAR(line_end_x(L.lines[0]), 300.0f, 0.01f);
  }
  // Without stops, tabs land on multiples of the default interval.
  auto d = with_props("a\tb\tc", 400, [](ParaProps&) {});
  const auto& l = d.lines[0];
  EXPECT_FLOAT_EQ(l.xs[2], 36.0f);
  EXPECT_FLOAT_EQ(l.xs[4], 72.0f);
  // A hanging indent: the first tab goes to the left indent.
  auto h = with_props("1.\ttesto", 400, [](ParaProps& pp) {
    pp.indent_left = 36;
    pp.indent_first = -18;
  });
  EXPECT_FLOAT_EQ(h.lines[0].xs[0], 18.0f);
  EXPECT_FLOAT_EQ(h.lines[0].xs[3], 36.0f);
  // Center and decimal tabs.
  auto c = with_props("\tabcd", 400, [](ParaProps& pp) { pp.tabs = std::vector<TabStop>{{200, TabAlign::Center}}; });
  const float mid = (c.lines[0].xs[1] + line_end_x(c.lines[0])) / 2;
  EXPECT_NEAR(mid, 200.0f, 0.01f);
  auto dec = with_props("\t12.50", 400, [](ParaProps& pp) {
    pp.tabs = std::vector<TabStop>{{200, TabAlign::Decimal, TabLeader::Dot}};
  });
  EXPECT_NEAR(dec.lines[0].xs[3], 200.0f, 0.01f);  // the dot
  ASSERT_EQ(dec.lines[0].leaders.size(), 1u);
  EXPECT_EQ(dec.lines[0].leaders[0].second, TabLeader::Dot);
  // A left tab beyond the right edge moves x to the edge.
  auto far = with_props("ab\tcd", 100, [](ParaProps& pp) { pp.tabs = std::vector<TabStop>{{300, TabAlign::Left}}; });
  ASSERT_EQ(far.lines.size(), 2u);
  EXPECT_EQ(far.lines[1].start, 3u);
}

TEST(Lines, AlignmentAndJustification) {
  struct Case {
    Align align;
    bool full_lines_reach_edge;
  } cases[] = {{Align::Left, false}, {Align::Justify, true}, {Align::Distribute, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.align));
    auto L = with_props(ITALIAN, 200, [&](ParaProps& pp) { pp.align = c.align; });
    ASSERT_GT(L.lines.size(), 2u);
    const auto& first = L.lines[0];
    // The justified content ends at the edge (trailing space aside).
    const float end = first.xs[first.c1 - first.c0 - 1];
    if (c.full_lines_reach_edge) {
      EXPECT_NEAR(end, 200.0f, 0.05f);
    } else {
      EXPECT_LT(end, 199.0f);
    }
    const auto& last = L.lines.back();
    if (c.align == Align::Justify) {
      EXPECT_LT(line_end_x(last), 199.0f);  // the last line stays left aligned
    }
  }
  auto center = with_props("uno", 200, [](ParaProps& pp) { pp.align = Align::Center; });
  EXPECT_NEAR(center.lines[0].xs[0] + line_end_x(center.lines[0]), 200.0f, 0.01f);
  auto right = with_props("uno", 200, [](ParaProps& pp) { pp.align = Align::Right; });
  EXPECT_NEAR(line_end_x(right.lines[0]), 200.0f, 0.01f);
}

TEST(Lines, RightToLeftParagraphMirrors) {
  auto L = with_props("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", 300, [](ParaProps& pp) {
    pp.bidi = true;
    pp.indent_left = 20;
  });
  ASSERT_EQ(L.lines.size(), 1u);
  const auto& l = L.lines[0];
  EXPECT_TRUE(l.rtl);
  EXPECT_FLOAT_EQ(l.right, 280.0f);
  ASSERT_FALSE(l.vis.empty());
  // Left aligned in a right-to-left paragraph: the text ends at W - indent.
  float right_edge = 0;
  for (const auto& v : l.vis) right_edge = std::max(right_edge, v.x + v.w);
  EXPECT_NEAR(right_edge, 280.0f, 0.01f);
  // The first logical cluster stands rightmost.
  EXPECT_GT(l.vis[0].x, l.vis[1].x);
}

TEST(Lines, ExclusionsMoveAndSplitRows) {
  auto p = plain_para(ITALIAN);
  auto ctx = width(300);
  Exclusion tb = kept_clear(0, 40, 0, 100);
  tb.top_bottom = true;
  ctx.exclusions = {tb};
  auto below = layout_paragraph(p, ctx);
  EXPECT_FLOAT_EQ(below.lines[0].top, 40.0f);

  Exclusion sq = kept_clear(0, 30, 100, 200);
  ctx.exclusions = {sq};
  auto split = layout_paragraph(p, ctx);
  ASSERT_GE(split.lines.size(), 2u);
  EXPECT_FLOAT_EQ(split.lines[0].right, 100.0f);
  EXPECT_TRUE(split.lines[1].beside);
  EXPECT_FLOAT_EQ(split.lines[1].left, 200.0f);
  EXPECT_FLOAT_EQ(split.lines[1].top, split.lines[0].top);

  sq.side = WrapSide::Largest;
  sq.left = 40;
  sq.right = 140;  // 40 free on the left, 160 on the right
  ctx.exclusions = {sq};
  auto largest = layout_paragraph(p, ctx);
  EXPECT_FLOAT_EQ(largest.lines[0].left, 140.0f);
}

TEST(Lines, HeightRules) {
  // Mark metrics of 11-point DejaVu Serif: ascent + descent about 12.8.
  auto base = layout_paragraph(plain_para("uno"), width(300));
  const float asc = base.styles[base.clusters[0].style].ascent;
  const float desc = base.styles[base.clusters[0].style].descent;
  struct Case {
    LineRule rule;
    float value;
    float height;
  } cases[] = {
      {LineRule::Exactly, 20, 20},
      {LineRule::Exactly, 5, 5},
      {LineRule::AtLeast, 30, 30},
      {LineRule::AtLeast, 2, asc + desc},
      {LineRule::Multiple, 1, asc + desc},
      {LineRule::Multiple, 2, 2 * (asc + desc)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.rule)) + " " + std::to_string(c.value));
    auto L = with_props("uno", 300, [&](ParaProps& pp) { pp.line_spacing = LineSpacing{c.rule, c.value}; });
    EXPECT_NEAR(L.lines[0].height, c.height, 0.001f);
    if (c.rule != LineRule::Multiple) {
      EXPECT_NEAR(L.lines[0].baseline, c.height - desc, 0.001f);
    }
  }
  // A line grid snaps the height up to whole pitches.
  auto ctx = width(300);
  ctx.grid.line_grid = 1;
  ctx.grid.line_pitch = 18;
  auto p = plain_para("uno");
  p.props.mut().line_spacing = LineSpacing{LineRule::Multiple, 1};
  EXPECT_FLOAT_EQ(layout_paragraph(p, ctx).lines[0].height, 18.0f);
  ctx.grid.line_pitch = 10;
  EXPECT_FLOAT_EQ(layout_paragraph(p, ctx).lines[0].height, 20.0f);
  // The context's override applies only between 1 and 2.
  for (float o : {2.5f, NAN}) {
    ctx = width(300);
    ctx.line_spacing_override = o;
    EXPECT_FLOAT_EQ(layout_paragraph(p, ctx).rp.line_spacing.value, 1.0f);
  }
  ctx.line_spacing_override = 2.0f;
  EXPECT_FLOAT_EQ(layout_paragraph(p, ctx).rp.line_spacing.value, 2.0f);
}

TEST(Lines, ConsecutiveHyphenLimit) {
  Document doc;
  doc.settings.auto_hyphenation = true;
  doc.settings.consecutive_hyphen_limit = 2;
  doc.settings.hyphenation_zone = 0;
  auto ctx = width(60);
  ctx.document = &doc;
  ctx.hyphenate = [](std::string_view word, proof::ProofLanguage) {
    std::vector<std::uint32_t> at;
    for (std::uint32_t k = 2; k + 2 <= word.size(); k += 2) at.push_back(k);
    return at;
  };
  auto L = layout_paragraph(plain_para("abcdefghijkl abcdefghijkl abcdefghijkl abcdefghijkl"), ctx);
  int run = 0, longest = 0;
  for (const auto& l : L.lines) {
    run = l.hyphen ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_EQ(longest, 2);
}

TEST(Lines, CompressionAndDropCap) {
  // Compatibility mode 15 with justify: a line may take a cluster that
  // overflows by less than a fifth of its spaces.
  auto loose = with_props("aa aa aa aa aa aa", 300, [](ParaProps&) {});
  const auto& l = loose.lines[0];
  const float space = loose.clusters[2].adv;
  const float full = l.xs.back();
  const float w = full - space * 0.1f * 5;  // overflows by half of the allowance
  auto tight = with_props("aa aa aa aa aa aa", w, [](ParaProps& pp) { pp.align = Align::Justify; });
  EXPECT_EQ(tight.lines.size(), 1u);
  auto plain = with_props("aa aa aa aa aa aa", w, [](ParaProps& pp) { pp.align = Align::Left; });
  EXPECT_EQ(plain.lines.size(), 2u);

  struct Case {
    float size;
    std::uint8_t lines;
    float cap;
  } cases[] = {{12, 3, (8.4f + 2 * 14.4f) / 0.7f}, {12, 1, 12}, {300, 3, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto p = plain_para("Drop cap text", c.size);
    p.props.mut().drop_cap = c.lines;
    auto L = layout_paragraph(p, width(4000));
    ASSERT_TRUE(L.drop_cap);
    EXPECT_NEAR(L.styles[L.clusters[0].style].size, c.cap, 0.01f);
    EXPECT_FLOAT_EQ(L.clusters[0].adv, 0);
  }
  auto one = plain_para("D");
  one.props.mut().drop_cap = 3;
  EXPECT_FALSE(layout_paragraph(one, width(300)).drop_cap);
}

TEST(Lines, RowMovesAreBounded) {
  // A stack of 1-point-high objects that leave no usable segment: the row
  // moves down past one object at a time, 50 times, then is set at full
  // width where it stands.
  auto ctx = width(300);
  for (int k = 0; k < 200; ++k) ctx.exclusions.push_back(kept_clear(float(k), float(k + 1), 10, 300));
  auto L = layout_paragraph(plain_para("uno due"), ctx);
  ASSERT_FALSE(L.lines.empty());
  EXPECT_FLOAT_EQ(L.lines[0].top, 50.0f);
  EXPECT_FLOAT_EQ(L.lines[0].left, 0.0f);
  EXPECT_FLOAT_EQ(L.lines[0].right, 300.0f);
}

TEST(Clusters, HiddenRunsAndSpecialCharacters) {
  auto p = plain_para("a\tb");
  auto L = layout_paragraph(p, width(300));
  ASSERT_EQ(L.clusters.size(), 3u);
  EXPECT_EQ(L.clusters[1].kind, ClusterKind::Tab);
  EXPECT_TRUE(L.clusters[1].break_after);

  auto h = plain_para("uno due tre");
  ASSERT_TRUE(h.format_range(4, 6, [](CharProps& c) { c.hidden = true; }));
  ASSERT_TRUE(h.format_range(6, 7, [](CharProps& c) {
    c.hidden = true;
    c.bold = true;
  }));
  auto H = layout_paragraph(h, width(300));
  ASSERT_EQ(H.left_out.size(), 1u);
  EXPECT_EQ(H.left_out[0], (std::pair<std::uint64_t, std::uint64_t>{4, 7}));
  int markers = 0;
  for (const auto& c : H.clusters) markers += c.kind == ClusterKind::Marker;
  EXPECT_EQ(markers, 3);

  auto f = plain_para("x\x0Cy");
  EXPECT_EQ(layout_paragraph(f, width(300)).clusters[1].kind, ClusterKind::PageBreak);
  auto ctx = width(300);
  ctx.in_table = true;
  EXPECT_EQ(layout_paragraph(f, ctx).clusters[1].kind, ClusterKind::Marker);
}

TEST(Clusters, InlinePictureSizes) {
  struct Case {
    float w, h;
    bool fit;
    float adv, obj_h;
  } cases[] = {
      {500, 100, true, 400, 80},
      {500, 100, false, 500, 100},
      {0, 5000, false, 1, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    auto p = plain_para("a");
    InlineObject::Image img;
    img.w = c.w;
    img.h = c.h;
    ASSERT_TRUE(p.insert_object(1, InlineObject(img), serif()));
    auto ctx = width(400);
    ctx.fit_objects = c.fit;
    auto L = layout_paragraph(p, ctx);
    ASSERT_EQ(L.clusters.size(), 2u);
    EXPECT_EQ(L.clusters[1].kind, ClusterKind::Object);
    EXPECT_FLOAT_EQ(L.clusters[1].adv, c.adv);
    EXPECT_FLOAT_EQ(L.clusters[1].obj_h, c.obj_h);
  }
  auto p = plain_para("a");
  ASSERT_TRUE(p.insert_object(1, InlineObject(InlineObject::BookmarkStart{"x"}), serif()));
  p.text += "\xEF\xBF\xBC";  // a marker past the object list
  p.runs.back().len += 3;
  auto L = layout_paragraph(p, width(400));
  EXPECT_EQ(L.clusters.back().kind, ClusterKind::Marker);
}

TEST(Shaping, StyleRunsAndSpecialClusters) {
  auto p = plain_para("a.b");
  ASSERT_TRUE(p.format_range(2, 3, [](CharProps& c) { c.vert_align = VertAlign::Superscript; }));
  auto L = layout_paragraph(p, width(300));
  ASSERT_EQ(L.clusters.size(), 3u);
  EXPECT_TRUE(L.clusters[1].dot);
  const auto& sup = L.styles[L.clusters[2].style];
  EXPECT_FLOAT_EQ(sup.size, 11 * 0.65f);
  EXPECT_FLOAT_EQ(sup.shift, 0.33f * 11);
  EXPECT_EQ(L.clusters[0].style, L.clusters[1].style);

  // Small capitals: the lower-case letters shrink and are upper-cased.
  auto sc = plain_para("Small");
  ASSERT_TRUE(sc.format_range(0, 5, [](CharProps& c) { c.small_caps = true; }));
  auto S = layout_paragraph(sc, width(300));
  EXPECT_NE(S.clusters[0].style, S.clusters[1].style);
  EXPECT_FLOAT_EQ(S.styles[S.clusters[1].style].size, 11 * 0.8f);

  // A soft hyphen is a marker even with letter spacing, and a hyphenation point.
  auto sh = plain_para("abc\xC2\xAD" "def");
  ASSERT_TRUE(sh.format_range(0, sh.text.size(), [](CharProps& c) { c.spacing = 2; }));
  auto H = layout_paragraph(sh, width(300));
  ASSERT_EQ(H.clusters.size(), 7u);
  EXPECT_EQ(H.clusters[3].kind, ClusterKind::Marker);
  EXPECT_FLOAT_EQ(H.clusters[3].adv, 0);
  EXPECT_EQ(H.hyph_after, std::vector<std::uint32_t>{3});

  // Sharp s in capitals: one cluster covering the source's two bytes.
  auto ss = plain_para("\xC3\x9F");
  ASSERT_TRUE(ss.format_range(0, 2, [](CharProps& c) { c.caps = true; }));
  auto C = layout_paragraph(ss, width(300));
  ASSERT_EQ(C.clusters.size(), 1u);
  EXPECT_EQ(C.clusters[0].end, 2u);
  EXPECT_EQ(C.clusters[0].g1 - C.clusters[0].g0, 2u);
}

TEST(Shaping, MissingThaiFamilyFindsOneFaceForItsThai) {
  CharProps props = serif();
  props.font = "Angsana New";  // a Thai family this machine does not have
  const auto p = Paragraph::from_text("Thai \xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5 text", props);
  const auto L = layout_paragraph(p, width(400));
  const FontFace* thai = nullptr;
  for (const auto& c : L.clusters) {
    if (c.kind != ClusterKind::Text) continue;
    const FontFace* face = L.styles[c.style].face;
    ASSERT_TRUE(face);
    const char32_t first = c.start >= 5 && c.start < 23 ? 0x0E2A : U'T';
    EXPECT_TRUE(face->has_glyph(first)) << face->family;
    if (first == 0x0E2A) {
      if (!thai) thai = face;
      EXPECT_EQ(face, thai) << face->family;  // one face for the whole Thai word
    }
  }
  EXPECT_TRUE(thai);
}

TEST(InlineObjects, FieldCodesAndRubies) {
  // A field that shows its code unless the view shows codes.
  InlineObject::Field f;
  f.instr = " PAGE ";
  f.result = "7";
  f.code = true;
  Paragraph p = plain_para("ab");
  ASSERT_TRUE(p.insert_object(1, InlineObject(f), serif()));
  auto shown = [&](bool codes) {
    auto ctx = width(300);
    ctx.show_field_codes = codes;
    const auto L = layout_paragraph(p, ctx);
    return L.shown.empty() ? std::string() : L.shown[0].text;
  };
  EXPECT_EQ(shown(false), "{ PAGE }");
  EXPECT_EQ(shown(true), "7");
  {
    auto ctx = width(300);
    const auto L = layout_paragraph(p, ctx);
    const Cluster& c = L.clusters[1];
    ASSERT_TRUE(L.styles[c.style].rc->shading);
    EXPECT_EQ(*L.styles[c.style].rc->shading, (Rgb{217, 217, 217}));
  }

  // Form fields: a check box is an object of the run's height, scaled by
  // its own size; a drop-down shows its chosen entry while it has one.
  auto form_layout = [&](std::string form) {
    InlineObject::Field ff;
    ff.result = "risultato";
    ff.form = std::move(form);
    Paragraph fp = plain_para("a", 10);
    EXPECT_TRUE(fp.insert_object(1, InlineObject(ff), serif(10)));
    return layout_paragraph(fp, width(300));
  };
  const auto plain_box = form_layout("<w:ffData><w:name w:val=\"C\"/><w:checkBox><w:sizeAuto/></w:checkBox></w:ffData>");
  const Cluster& b1 = plain_box.clusters[1];
  ASSERT_EQ(b1.kind, ClusterKind::Object);
  const StyleRun& st = plain_box.styles[b1.style];
  EXPECT_FLOAT_EQ(b1.adv, st.ascent + st.descent);
  EXPECT_FLOAT_EQ(b1.obj_h, st.ascent);
  EXPECT_FLOAT_EQ(b1.obj_d, st.descent);
  const auto big_box = form_layout("<w:ffData><w:checkBox><w:size w:val=\"40\"/></w:checkBox></w:ffData>");
  EXPECT_FLOAT_EQ(big_box.clusters[1].adv, 2 * b1.adv);
  const auto list = [&](int selected) {
    const auto L = form_layout("<w:ffData><w:ddList><w:result w:val=\"" + std::to_string(selected) +
                               "\"/><w:listEntry w:val=\"e0\"/><w:listEntry w:val=\"e1\"/></w:ddList></w:ffData>");
    return L.shown.empty() ? std::string() : L.shown[0].text;
  };
  EXPECT_EQ(list(1), "e1");
  // No entries (the model's reader keeps the chosen index among them).
  const auto empty_list = form_layout("<w:ffData><w:ddList><w:result w:val=\"3\"/></w:ddList></w:ffData>");
  ASSERT_FALSE(empty_list.shown.empty());
  EXPECT_EQ(empty_list.shown[0].text, "risultato");

  // Overlay fields: a character in a circle, shrunk or enlarged; texts
  // without a shape stacked in one cell.
  auto overlay = [&](std::string instr) {
    InlineObject::Field ff;
    ff.instr = std::move(instr);
    Paragraph op = plain_para("a", 12);
    EXPECT_TRUE(op.insert_object(1, InlineObject(ff), serif(12)));
    return layout_paragraph(op, width(300));
  };
  for (auto style : {EncloseStyle::shrink, EncloseStyle::enlarge}) {
    const auto L = overlay(eq_enclose_field_code(EnclosedChars{"A", style, EncloseShape::circle}));
    ASSERT_EQ(L.enclosures.size(), 1u);
    const auto& [k, e] = L.enclosures[0];
    EXPECT_EQ(k, 1u);
    EXPECT_EQ(e.kind, 2);
    EXPECT_FLOAT_EQ(e.stroke, 0.72f);
    const float text_size = L.styles[L.clusters[k].style].size;
    if (style == EncloseStyle::shrink) {
      EXPECT_FLOAT_EQ(e.h, 12.6f);
      EXPECT_FLOAT_EQ(e.w, 12.6f);
      EXPECT_FLOAT_EQ(text_size, 7.44f);
    } else {
      EXPECT_FLOAT_EQ(e.h, 16.8f);
      EXPECT_FLOAT_EQ(text_size, 12);
    }
    EXPECT_FLOAT_EQ(L.clusters[k].adv, e.w + 1.2f);
    EXPECT_NEAR(e.x, 0.6f, 1e-4f);
    EXPECT_FLOAT_EQ(e.top, 0.34f * 12 + e.h / 2);
  }
  const auto stacked = overlay("eq \\o\\ac(12,345)");
  EXPECT_TRUE(stacked.enclosures.empty());
  ASSERT_EQ(stacked.shown.size(), 1u);
  EXPECT_EQ(stacked.shown[0].text, "12345");
  ASSERT_GE(stacked.clusters.size(), 2u);
  const Cluster& cell = stacked.clusters[1];
  EXPECT_EQ(cell.g1 - cell.g0, 5u);
  // The two-digit piece is centred over the three-digit one.
  const float digit = stacked.glyphs[cell.g0 + 3].dx - stacked.glyphs[cell.g0 + 2].dx;
  EXPECT_NEAR(cell.adv, 3 * digit, 0.01f);
  EXPECT_NEAR(stacked.glyphs[cell.g0].dx, digit / 2, 0.01f);

  // Rubies: a wide ruby widens its base and centres it; a wide base spreads
  // distributed ruby letters; a ruby without a finite size is half the size.
  struct Case {
    std::string base, text;
    RubyAlign align;
  } cases[] = {{"a", "wwww", RubyAlign::Center}, {"wwwwwwwwww", "abcd", RubyAlign::DistributeLetter}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    InlineObject::Ruby r;
    r.base = c.base;
    r.ruby = c.text;
    r.size = 6;
    r.raise = 2;
    r.align = c.align;
    Paragraph rp = plain_para("x");
    ASSERT_TRUE(rp.insert_object(1, InlineObject(r), serif()));
    const auto L = layout_paragraph(rp, width(300));
    ASSERT_EQ(L.rubies.size(), 1u);
    const RubyLayout& R = L.rubies[0];
    const Cluster& base = L.clusters[R.cluster];
    EXPECT_EQ(R.text, c.text);
    EXPECT_FLOAT_EQ(R.raise, 2);
    ASSERT_EQ(R.glyphs.size(), 4u);
    ASSERT_EQ(R.ranges.size(), 4u);
    const float ruby_w = R.glyphs.back().x - R.glyphs.front().x;
    EXPECT_GE(base.adv + 0.01f, ruby_w);
    EXPECT_GT(base.obj_h, 2);
    if (c.align == RubyAlign::Center) {
      EXPECT_NEAR(R.glyphs.front().x, 0, 0.01f);  // the ruby sets the width
      EXPECT_GT(L.glyphs[base.g0].dx, 0);           // the base moves to the middle
    } else {
      EXPECT_NEAR(R.glyphs.front().x, 0, 0.01f);
      EXPECT_GT(R.glyphs[1].x - R.glyphs[0].x, 6);  // letters spread over the base
      EXPECT_NEAR(L.glyphs[base.g0].dx, 0, 0.01f);  // the base sets the width
    }
  }
  InlineObject::Ruby r;
  r.base = "a";
  r.ruby = "b";
  r.size = std::numeric_limits<float>::quiet_NaN();
  r.raise = std::numeric_limits<float>::infinity();
  Paragraph rp = plain_para("x", 10);
  ASSERT_TRUE(rp.insert_object(1, InlineObject(r), serif(10)));
  const auto L = layout_paragraph(rp, width(300));
  ASSERT_EQ(L.rubies.size(), 1u);
  EXPECT_FLOAT_EQ(L.rubies[0].raise, 10);
  EXPECT_FLOAT_EQ(L.styles[L.rubies[0].glyphs[0].style].size, 5);
}

TEST(Hyphenation, HookAndSoftHyphensBreakLines) {
  Document doc;
  doc.settings.auto_hyphenation = true;
  auto p = plain_para("precipitevolissimevolmente parola");
  auto ctx = width(100);
  ctx.document = &doc;
  std::vector<std::string> offered;
  ctx.hyphenate = [&](std::string_view word, proof::ProofLanguage) {
    offered.emplace_back(word);
    return std::vector<std::uint32_t>{4, 8};
  };
  auto L = layout_paragraph(p, ctx);
  EXPECT_EQ(offered, (std::vector<std::string>{"precipitevolissimevolmente", "parola"}));
  ASSERT_GE(L.lines.size(), 2u);
  ASSERT_TRUE(L.lines[0].hyphen);
  EXPECT_EQ(line_text(p, L.lines[0]), "precipit");
  EXPECT_GT(L.lines[0].hyphen->adv, 0);
}

CharProps english() {
  CharProps c = serif();
  c.lang = "en-US";
  return c;
}

TEST(Proofing, TextSpansAndSkippedRuns) {
  // Three spaces: nothing is asked.
  EXPECT_TRUE(proof_paragraph(Paragraph::from_text("   ", english()), {{0, 3, proof::ProofLanguage::English, false}},
                              {}, true, false)
                  .empty());
  // A deleted word keeps its length as bytes 0x01; the misspelling after it
  // keeps its offsets.
  Paragraph p = Paragraph::from_text("the qwzzkx word xqvvbt", english());
  ASSERT_TRUE(p.format_range(4, 10, [](CharProps& c) { c.del = 0; }));
  EXPECT_EQ(proof_text(p), "the \x01\x01\x01\x01\x01\x01 word xqvvbt");
  Document doc;
  auto issues = proof_paragraph(p, paragraph_language_spans(doc, p), {}, false, false);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].start, 16u);
  EXPECT_EQ(issues[0].end, 22u);
  // A picture between two words stands as three bytes 0x01.
  Paragraph pic = Paragraph::from_text("one two", english());
  InlineObject::Image img;
  img.w = 10;
  img.h = 10;
  ASSERT_TRUE(pic.insert_object(4, InlineObject(img), english()));
  EXPECT_EQ(proof_text(pic), "one \x01\x01\x01two");
  // Bytes that are no UTF-8 stay out of the proofing library's sight, and
  // no issue lies outside the paragraph.
  Paragraph junk = Paragraph::from_text("ok", english());
  junk.text = std::string(28, ' ') + std::string(72, '\xC8') + " parolla \xFF\xFF";
  junk.runs.clear();
  CharProps italian = english();
  italian.lang = "it-IT";
  junk.runs.push_back(tavix::word::Run{junk.text.size(), Cow<CharProps>(italian)});
  EXPECT_EQ(proof_text(junk), std::string(28, ' ') + std::string(72, '\x01') + " parolla \x01\x01");
  for (const auto& issue : proof_paragraph(junk, paragraph_language_spans(doc, junk), {}, true, false))
    EXPECT_LE(issue.end, junk.text.size());
  // A misspelling inside a link run gives no issue.
  Paragraph link = Paragraph::from_text("see xqvvbt", english());
  ASSERT_TRUE(link.format_range(4, 10, [](CharProps& c) { c.link = "https://example.org"; }));
  EXPECT_TRUE(proof_paragraph(link, paragraph_language_spans(doc, link), {}, false, false).empty());
}

TEST(Proofing, LengthLimit) {
  std::string text = "xqvvbt";
  text.resize(99'999, ' ');
  for (auto [extra, expect] : {std::pair{std::string("."), true}, std::pair{std::string(".."), false}}) {
    const auto p = Paragraph::from_text(text + extra, english());
    SCOPED_TRACE(p.text.size());
    Document doc;
    EXPECT_EQ(!proof_paragraph(p, paragraph_language_spans(doc, p), {}, false, false).empty(), expect);
  }
}

TEST(Proofing, IssuesOfALaidOutParagraph) {
  Document doc;
  const auto p = Paragraph::from_text("the xqvvbt word", english());
  auto ctx = width(300);
  ctx.document = &doc;
  EXPECT_TRUE(layout_paragraph(p, ctx).issues.empty());  // no proofing asked
  ctx.proofing = ProofingOptions{2, 0, 0, 0};
  EXPECT_TRUE(layout_paragraph(p, ctx).issues.empty());
  ctx.proofing = ProofingOptions{0, 0, 0, 0};
  auto L = layout_paragraph(p, ctx);
  ASSERT_EQ(L.issues.size(), 1u);
  EXPECT_EQ(L.issues[0], (std::tuple<std::uint64_t, std::uint64_t, std::uint8_t>{4, 10, 0}));
  // An exempt range drops the spelling issue (kind 0) on the word.
  ctx.exempt_range = std::pair<std::uint64_t, std::uint64_t>{3, 6};
  EXPECT_TRUE(layout_paragraph(p, ctx).issues.empty());
  ctx.exempt_range = std::pair<std::uint64_t, std::uint64_t>{10, 15};
  EXPECT_EQ(layout_paragraph(p, ctx).issues.size(), 1u);
}

TEST(Hyphenation, ProofingPatternsWithoutAHook) {
  Document doc;
  doc.settings.auto_hyphenation = true;
  doc.settings.hyphenation_zone = 0;
  auto ctx = width(70);
  ctx.document = &doc;
  const auto p = Paragraph::from_text("international representatives", english());
  auto L = layout_paragraph(p, ctx);
  EXPECT_FALSE(L.hyph_after.empty());
  ASSERT_GE(L.lines.size(), 2u);
  EXPECT_TRUE(L.lines[0].hyphen);
  // Off in the settings: no hyphenation points.
  doc.settings.auto_hyphenation = false;
  EXPECT_TRUE(layout_paragraph(p, ctx).hyph_after.empty());
  // Vietnamese text is not hyphenated.
  doc.settings.auto_hyphenation = true;
  const auto vi = Paragraph::from_text("Tiếng Việt được viết bằng chữ Quốc ngữ representatives", english());
  EXPECT_TRUE(layout_paragraph(vi, ctx).hyph_after.empty());
  // Words of capitals are offered only when capitals may be hyphenated;
  // words under five characters never.
  std::vector<std::string> offered;
  ctx.hyphenate = [&](std::string_view word, proof::ProofLanguage language) {
    offered.emplace_back(word);
    EXPECT_EQ(language, proof::ProofLanguage::English);
    return std::vector<std::uint32_t>{};
  };
  const auto caps = Paragraph::from_text("CAPITA word parola", english());
  (void)layout_paragraph(caps, ctx);
  EXPECT_EQ(offered, (std::vector<std::string>{"CAPITA", "parola"}));
  offered.clear();
  doc.settings.hyphenate_caps = false;
  (void)layout_paragraph(caps, ctx);
  EXPECT_EQ(offered, (std::vector<std::string>{"parola"}));
}

TEST(ProofingInputs, SpansAndNumbering) {
  Document doc;
  Paragraph p = plain_para("cinquetre");
  ASSERT_TRUE(p.format_range(0, 5, [](CharProps& c) { c.lang = "it-IT"; }));
  ASSERT_TRUE(p.format_range(5, 9, [](CharProps& c) { c.link = "https://example.org"; }));
  auto spans = paragraph_language_spans(doc, p);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0], (LanguageSpan{0, 5, proof::ProofLanguage::Italian, false}));
  EXPECT_EQ(spans[1].start, 5u);
  EXPECT_EQ(spans[1].end, 9u);
  EXPECT_TRUE(spans[1].skip);
  EXPECT_TRUE(paragraph_language_spans(doc, Paragraph()).empty());
  EXPECT_FALSE(paragraph_is_numbered(doc, p));
  p.props.mut().numbering = NumRef{0, 0};
  EXPECT_FALSE(paragraph_is_numbered(doc, p));
  p.props.mut().numbering = NumRef{3, 0};
  EXPECT_TRUE(paragraph_is_numbered(doc, p));
}

TEST(Caret, OffsetsAndPositions) {
  auto p = plain_para(ITALIAN);
  auto L = layout_paragraph(p, width(200));
  ASSERT_GT(L.lines.size(), 1u);
  const auto offsets = line_caret_offsets(L, 0);
  // A wrapped line's end belongs to the next line.
  EXPECT_EQ(offsets.back(), L.clusters[L.lines[0].c1 - 1].start);
  for (auto off : offsets) {
    auto x = caret_x_in_line(L, 0, off);
    ASSERT_TRUE(x);
    EXPECT_EQ(offset_at_x_in_line(L, 0, *x), off);
  }
  const auto last = L.lines.size() - 1;
  EXPECT_EQ(offset_at_x_in_line(L, last, 1000), p.text.size());
  EXPECT_EQ(offset_at_x_in_line(L, 99, 0), p.text.size());
  auto spans = selection_spans_in_line(L, 0, 0, 3);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_FLOAT_EQ(spans[0].first, 0);
  auto empty = layout_paragraph(plain_para(""), width(200));
  EXPECT_EQ(line_caret_offsets(empty, 0), std::vector<std::uint64_t>{0});
  EXPECT_EQ(offset_at_x_in_line(empty, 0, 50), 0u);
  auto br = layout_paragraph(plain_para("ab\ncd"), width(200));
  EXPECT_EQ(line_caret_offsets(br, 0), (std::vector<std::uint64_t>{0, 1, 2}));
}

TEST(Bounds, HostileTextLaysOutWithinLimits) {
  std::string marks = "a";
  for (int i = 0; i < 10000; ++i) marks += "\xCC\x81";  // combining acute
  struct Case {
    const char* name;
    std::string text;
    float width;
  } cases[] = {
      {"combining marks", marks, 100},
      {"rtl override", "\xE2\x80\xAE" "abc def\xE2\x80\xAC ghi", 50},
      {"zwj emoji", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 x", 10},
      {"invalid utf-8", std::string("a\xFF\xC3 b\xE2\x82", 8), 5},
      {"tiny width", std::string(2000, 'x'), 0},
      {"nan width", "uno due", NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Paragraph p = plain_para("");
    p.text = c.text;
    p.runs.clear();
    p.runs.push_back(word::Run{c.text.size(), Cow<CharProps>(serif())});
    auto L = layout_paragraph(p, width(c.width));
    ASSERT_FALSE(L.lines.empty());
    std::uint64_t covered = 0;
    for (const auto& l : L.lines) {
      EXPECT_EQ(l.xs.size(), l.c1 - l.c0 + 1);
      covered += l.c1 - l.c0;
    }
    EXPECT_EQ(covered, L.clusters.size());
  }
}

TEST(EastAsianSpacing, AutomaticSpaceAndGrid) {
  struct Case {
    const char* name;
    std::string text;
    bool de, dn;
    std::size_t spaced_cluster;  // SIZE_MAX: none
  } cases[] = {
      {"ideograph then latin", "\xE4\xB8\x80" "a", true, true, 0},
      {"latin then ideograph", "a\xE4\xB8\x80", true, true, 0},
      {"digits only: latin", "\xE4\xB8\x80" "a", false, true, SIZE_MAX},
      {"digits only: digit", "\xE4\xB8\x80" "7", false, true, 0},
      {"a space between", "\xE4\xB8\x80 a", true, true, SIZE_MAX},
      // Hangul is no East Asian letter here, and a Greek letter is Latin.
      {"hangul then latin", "\xEA\xB0\x80" "a", true, true, SIZE_MAX},
      {"ideograph then greek", "\xE4\xB8\x80\xCE\xB1", true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = plain_para(c.text, 12);
    p.props.mut().auto_space_de = c.de;
    p.props.mut().auto_space_dn = c.dn;
    auto L = layout_paragraph(p, width(300));
    if (c.spaced_cluster == SIZE_MAX) {
      EXPECT_TRUE(L.auto_space.empty());
    } else {
      ASSERT_EQ(L.auto_space.size(), 1u);
      EXPECT_EQ(L.auto_space[0].first, c.spaced_cluster);
      EXPECT_FLOAT_EQ(L.auto_space[0].second, 3.0f);
    }
  }
  // Snapped to a character grid of 10.5: a 12-point ideograph takes one
  // cell, a 16-point one two; no automatic space is added.
  auto ctx = width(300);
  ctx.grid.char_grid = 1;
  ctx.grid.char_pitch = 10.5f;
  ctx.grid.default_size = 10.5f;
  auto p = plain_para("\xE4\xB8\x80" "a", 12);
  ASSERT_TRUE(p.format_range(0, 3, [](CharProps& c) { c.size = 16; }));
  auto L = layout_paragraph(p, ctx);
  EXPECT_FLOAT_EQ(L.clusters[0].adv, 21.0f);
  EXPECT_TRUE(L.auto_space.empty());
  auto q = layout_paragraph(plain_para("\xE4\xB8\x80", 12), ctx);
  EXPECT_FLOAT_EQ(q.clusters[0].adv, 10.5f);
}

TEST(ListLabel, ShapedPlacedAndFallbackBullet) {
  auto ctx = width(300);
  LabelInput in;
  in.text = "1.";
  in.indent_left = 36;
  in.hanging = 18;
  ctx.label = in;
  auto p = plain_para("testo");
  p.props.mut().numbering = NumRef{1, 0};
  auto L = layout_paragraph(p, ctx);
  ASSERT_TRUE(L.label);
  EXPECT_EQ(L.label->runs.size(), 1u);
  EXPECT_EQ(L.label->runs[0].text, "1.");
  EXPECT_FLOAT_EQ(L.label->x, 18.0f);  // the hanging first line
  EXPECT_FLOAT_EQ(L.lines[0].xs[0], 36.0f);  // the tab after the label reaches the indent
  EXPECT_GT(L.label->width, 0);

  in.text = "\xEF\x82\xB7";  // U+F0B7 in a font that neither maps nor has it
  in.format = 9;
  ctx.label = in;
  p.props.mut().numbering = NumRef{1, 1};
  auto B = layout_paragraph(p, ctx);
  ASSERT_TRUE(B.label);
  EXPECT_EQ(B.label->text, "\xE2\x97\x8B");  // U+25CB for level 1

  // In a symbol font that maps it, the bullet stays and shows as U+2022.
  in.props.font = "Symbol";
  ctx.label = in;
  auto S = layout_paragraph(p, ctx);
  ASSERT_TRUE(S.label);
  EXPECT_EQ(S.label->text, "\xE2\x80\xA2");
  ASSERT_EQ(S.label->runs.size(), 1u);
  EXPECT_EQ(S.label->runs[0].text, "\xE2\x80\xA2");

  // A paragraph holding only a page break gets no label.
  auto pb = plain_para("\x0C");
  EXPECT_FALSE(layout_paragraph(pb, ctx).label);
}

// A list style's numbering gives the label; an indent set by a style based
// on it keeps its value, one set below the numbered style does not.
TEST(ListLabel, StyleIndentsAtOrBelowTheNumberedStyleStay) {
  Document doc;
  Style base;
  base.id = "Base";
  base.para.indent_left = 5.0f;
  Style list;
  list.id = "List";
  list.based_on = "Base";
  list.para.numbering = NumRef{1, 0};
  Style derived;
  derived.id = "Derived";
  derived.based_on = "List";
  derived.para.indent_left = 20.0f;
  doc.styles.mut().styles.push_back(base);
  doc.styles.mut().styles.push_back(list);
  doc.styles.mut().styles.push_back(derived);
  auto ctx = width(300);
  ctx.document = &doc;
  LabelInput in;
  in.text = "1.";
  in.indent_left = 36;
  in.hanging = 18;
  ctx.label = in;
  struct Case {
    const char* style;
    float left, first;
  };
  for (const Case& c : {Case{"List", 36, -18}, Case{"Derived", 20, -18}}) {
    SCOPED_TRACE(c.style);
    auto p = plain_para("testo");
    p.props.mut().style = c.style;
    const auto L = layout_paragraph(p, ctx);
    EXPECT_FLOAT_EQ(L.rp.indent_left, c.left);
    EXPECT_FLOAT_EQ(L.rp.indent_first, c.first);
  }
}

}  // namespace
}  // namespace tavix::word::layout
