/*
 * Checks the layer maths for soft shadows, the readers and limits of chart data, the ordering
 * helpers, style replacement in shared blocks, and symbol-font text. The chart cases build an
 * oversized or ragged spec, normalize it and read back the trimmed sizes. The style cases take a
 * private block with Block::make_private and edit through it, so that other holders of the same
 * block keep the old content. Each test builds its own data and relies on no other test.
 */
#include "word/doc/block.h"
#include "word/doc/chart.h"
#include "word/doc/orderings.h"
#include "word/doc/soft_edge.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tavix::word {
namespace {

TEST(SoftEdge, Layers) {
  const auto l = shadow_paint_spec(0, 6, 0.6f);
  ASSERT_EQ(l.size(), 4u);
  // The range 0 to 6 is cut into four steps of 1.5, and each offset is the middle of a step,
  // outermost first: 6 - 0.75 = 5.25.
  const float offsets[] = {5.25f, 3.75f, 2.25f, 0.75f};
  // Each layer adds the same 0.15 to the total, so its alpha is 0.15 divided by what is still
  // uncovered: 0.15/1, 0.15/0.85, 0.15/0.7, 0.15/0.55.
  const float alphas[] = {0.15f, 0.1765f, 0.2143f, 0.2727f};
  float covered = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(l[i].offset, offsets[i], 1e-4);
    EXPECT_NEAR(l[i].alpha, alphas[i], 1e-4);
    covered = covered + (1 - covered) * l[i].alpha;
  }
  EXPECT_NEAR(covered, 0.6f, 1e-4);

  EXPECT_EQ(shadow_paint_spec(0, 0.2f, 0.5f), (std::vector<ShadowLayer>{{0.1f, 0.5f}}));
  const auto full = shadow_paint_spec(-3, 3, 1);
  ASSERT_EQ(full.size(), 4u);
  EXPECT_EQ(full.back().alpha, 1.0f);
  // Steps of 1.5 would need 67 layers here; 12 shows that the count is capped.
  EXPECT_EQ(shadow_paint_spec(0, 100, 0.5f).size(), 12u);
  // A reversed range collapses to one layer at its midpoint, (5 + 2) / 2.
  EXPECT_EQ(shadow_paint_spec(5, 2, 0.5f), (std::vector<ShadowLayer>{{3.5f, 0.5f}}));
  EXPECT_TRUE(shadow_paint_spec(0, 6, 0).empty());
  EXPECT_TRUE(shadow_paint_spec(0, 6, -1).empty());
  EXPECT_TRUE(shadow_paint_spec(0, 6, std::nanf("")).empty());
  // A NaN start counts as 0, which gives the midpoint 0.1, and an alpha of 2 is held to 1.
  EXPECT_EQ(shadow_paint_spec(std::nanf(""), 0.2f, 2).front(), (ShadowLayer{0.1f, 1.0f}));
}

TEST(Chart, Parse) {
  EXPECT_EQ(chart_kind_parse("  columnStacked "), ChartKind::ColumnStacked);
  EXPECT_EQ(chart_kind_parse("COLUMNSTACKED"), ChartKind::ColumnStacked);
  EXPECT_FALSE(chart_kind_parse("column stacked"));
  EXPECT_FALSE(chart_kind_parse(""));
  EXPECT_EQ(parse_legend_position(" Bottom "), LegendPos::Bottom);
  EXPECT_FALSE(parse_legend_position("centre"));
  EXPECT_FALSE(parse_legend_position(""));
}

TEST(Chart, CleanText) {
  EXPECT_EQ(clean_chart_text(std::string(300, 'x')).size(), 255u);
  // Only a bounded stretch of input is read, so text behind 2000 spaces is never reached.
  EXPECT_EQ(clean_chart_text(std::string(2000, ' ') + "abc"), "");
  EXPECT_EQ(clean_chart_text("\ta\nb\r"), "a b");
  // The cut at 255 leaves 254 letters and a space, and trimming then drops the space.
  EXPECT_EQ(clean_chart_text(std::string(254, 'x') + "  y"), std::string(254, 'x'));
}

TEST(Chart, SamplesAndBounds) {
  const auto pie = ChartSpec::sample(ChartKind::Pie);
  ASSERT_EQ(pie.categories.size(), 4u);
  ASSERT_EQ(pie.series.size(), 1u);
  EXPECT_EQ(pie.series[0].name, "Share");
  double sum = 0;
  for (auto v : pie.series[0].values) sum += *v;
  EXPECT_EQ(sum, 100);
  EXPECT_EQ(pie.legend, LegendPos::Bottom);
  EXPECT_EQ(ChartSpec::sample(ChartKind::Line).series.size(), 3u);

  ChartSpec many;
  many.categories = {"a"};
  for (int i = 0; i < 300; ++i) many.series.push_back({"s", {1.0}});
  EXPECT_EQ(ChartSpec::normalized(many).series.size(), 255u);

  ChartSpec longs;
  longs.categories = {"a", "b", "c"};
  ChartSeries s{"x", {}};
  // 5000 points are cut to 4000, and 4000 * 25 = 100000 values is what leaves 25 of the 30 series.
  // The three categories are padded with empty names to match.
  for (int i = 0; i < 5000; ++i) s.values.emplace_back(i);
  longs.series.assign(30, s);
  longs.normalize();
  EXPECT_EQ(longs.categories.size(), 4000u);
  EXPECT_EQ(longs.series.size(), 25u);
  EXPECT_EQ(longs.series[0].values.size(), 4000u);
  EXPECT_EQ(longs.categories[3999], "");

  // The same limit of 100000 values decides both cases: 500 * 200 meets it exactly, while 401 *
  // 250 = 100250 is over, so 249 series stay.
  for (auto [points, want] : {std::pair{500u, 200u}, std::pair{401u, 249u}}) {
    ChartSpec c;
    c.categories.assign(points, "c");
    c.series.assign(255, ChartSeries{"s", {}});
    c.normalize();
    EXPECT_EQ(c.series.size(), want);
    EXPECT_EQ(c.series[0].values.size(), points);
  }

  // With no points the value limit cannot bind, and only the cap of 255 series applies.
  ChartSpec empty;
  empty.series.assign(300, ChartSeries{"s", {}});
  empty.normalize();
  EXPECT_EQ(empty.series.size(), 255u);
  EXPECT_TRUE(empty.series[0].values.empty());

  ChartSpec gaps;
  gaps.categories = {" ", "x"};
  // NaN turns into a missing value. A blank title is dropped, but a blank category stays as an
  // empty name because its position ties it to a value.
  gaps.series = {{"s", {std::nan(""), std::nullopt}}};
  gaps.title = " \t ";
  gaps.normalize();
  EXPECT_FALSE(gaps.series[0].values[0]);
  EXPECT_FALSE(gaps.title);
  EXPECT_EQ(gaps.categories[0], "");
}

TEST(Orderings, Sorts) {
  std::vector<TabStop> tabs{{72, TabAlign::Left}, {36, TabAlign::Right}, {36, TabAlign::Center}};
  sort_tab_stops(tabs);
  EXPECT_EQ(tabs[0].align, TabAlign::Right);
  EXPECT_EQ(tabs[1].align, TabAlign::Center);
  EXPECT_EQ(tabs[2].pos, 72.0f);

  std::vector<GradStop> stops(2);
  stops[0].pos = 0.0f;
  stops[0].transparency = 1;
  // Under plain < the two zeros are equal and a stable sort would leave +0 first; the expected
  // order puts -0 ahead.
  stops[1].pos = -0.0f;
  sort_gradient_stops(stops);
  EXPECT_TRUE(std::signbit(stops[0].pos));

  std::vector<PositionRecord> pos{{{2}, 0}, {{1, 5, 0, 3}, 0}, {{4}, 9}, {{4}, 3}};
  sort_position_records(pos);
  EXPECT_EQ(pos[0].path, (IndexPath{1, 5, 0, 3}));
  EXPECT_EQ(pos[2].off, 3u);

  // Within one path the higher index comes first, and records with equal index keep their input
  // order, c before d.
  std::vector<IndexRecord<char>> idx{{{4}, 1, 'a'}, {{4}, 5, 'b'}, {{4}, 3, 'c'}, {{4}, 3, 'd'}};
  sort_index_records(idx);
  EXPECT_EQ(idx[0].index, 5u);
  EXPECT_EQ(idx[1].data, 'c');
  EXPECT_EQ(idx[2].data, 'd');
  EXPECT_EQ(idx[3].index, 1u);
}

// Makes "ab" with two runs that share a style but differ in bold; without that difference they
// would merge into one run.
SharedBlock para_with_styles(const char* para_style, const char* run_style) {
  Paragraph p = Paragraph::from_text("ab", {});
  p.props.mut().style = para_style;
  EXPECT_TRUE(p.format_range(0, 1, [&](CharProps& c) { c.style = run_style; }));
  EXPECT_TRUE(p.format_range(1, 2, [&](CharProps& c) { c.style = run_style; c.bold = true; }));
  return Block::shared(std::move(p));
}

TEST(StyleRefs, FindAndReplace) {
  SharedBlock b = para_with_styles("Old", "Old");
  EXPECT_TRUE(Block::uses_style(*b, "Old", 0));
  EXPECT_FALSE(Block::uses_style(*b, "old", 0));
  // The paragraph and both its runs name the style, yet the result is 1: paragraphs are counted,
  // not uses.
  EXPECT_EQ(Block::replace_style(Block::make_private(b), "Old", std::string("New"), 0), 1u);
  const Paragraph& p = *b->para();
  EXPECT_EQ(p.props->style, "New");
  EXPECT_EQ(p.runs[0].props->style, "New");

  // Removing the style from runs that then differ only by it merges them.
  Paragraph q = Paragraph::from_text("ab", {});
  ASSERT_TRUE(q.format_range(0, 1, [](CharProps& c) { c.style = "X"; }));
  ASSERT_EQ(q.runs.size(), 2u);
  SharedBlock qb = Block::shared(std::move(q));
  EXPECT_EQ(Block::replace_style(Block::make_private(qb), "X", std::nullopt, 0), 1u);
  EXPECT_EQ(qb->para()->runs.size(), 1u);

  // Tables: only the cells that use the style become private copies.
  Table t = Table::new_grid(1, 2, 100);
  t.rows[0].cells[0].blocks[0] = para_with_styles("S", "S");
  SharedBlock tb = Block::shared(std::move(t));
  // A second holder of the table, which forces make_private to copy and later shows that the old
  // style survived.
  SharedBlock snapshot = tb;
  Block& mine = Block::make_private(tb);
  const SharedBlock untouched = mine.table()->rows[0].cells[1].blocks[0];
  EXPECT_EQ(Block::replace_style(mine, "S", std::string("T"), 0), 1u);
  EXPECT_EQ(mine.table()->rows[0].cells[1].blocks[0], untouched);
  EXPECT_EQ(snapshot->table()->rows[0].cells[0].blocks[0]->para()->props->style, "S");

  // Nesting limit: a paragraph 16 tables deep is neither found nor changed.
  SharedBlock inner = para_with_styles("Deep", "Deep");
  // Each pass wraps the previous block in a one-cell table, leaving the paragraph inside 17
  // tables.
  for (int i = 0; i < 17; ++i) {
    Table n = Table::new_grid(1, 1, 10);
    n.rows[0].cells[0].blocks[0] = inner;
    inner = Block::shared(std::move(n));
  }
  EXPECT_FALSE(Block::uses_style(*inner, "Deep", 0));
  EXPECT_EQ(Block::replace_style(Block::make_private(inner), "Deep", std::nullopt, 0), 0u);
}

TEST(Paragraph, DisplayTextMapsSymbolFonts) {
  CharProps sym;
  sym.font = "Symbol";
  Paragraph p = Paragraph::from_text("a", sym);
  ASSERT_TRUE(p.insert_text(1, "a", CharProps{}));
  ASSERT_TRUE(p.insert_object(1, InlineObject{InlineObject::Field{"", "7"}}, sym));
  EXPECT_EQ(p.display_text(), "\u03B17a");
  EXPECT_EQ(p.visible_text(), "a7a");
}

}  // namespace
}  // namespace tavix::word
