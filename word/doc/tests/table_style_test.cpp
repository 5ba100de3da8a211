/*
 * Checks how the formatting of table style regions is stored in and read back from
 * TableStyleParts. Some regions go to dedicated fields such as header_chr or total_borders and
 * others to the regions map, so the tests write with set_part_format, read with part_format and
 * inspect the storage in between. The last test covers apply, which lays one set of formatting
 * over another.
 */
#include "word/doc/table_style.h"

#include <gtest/gtest.h>

namespace tavix::word {
namespace {

Border line(float w) { return Border{BorderStyle::Single, w, std::nullopt, 0}; }

TEST(TableStyleParts, ParseRegionNames) {
  EXPECT_EQ(table_region_parse("firstRow"), TableRegion::FirstRow);
  for (const char* bad : {"FirstRow", "firstrow", " firstRow", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(table_region_parse(bad));
  }
}

TEST(TableStyleParts, MappedRegions) {
  TableStyleParts p;
  PartFormat f;
  f.chr.bold = true;
  p.header_fill = Rgb{1, 2, 3};
  // The write replaces the region as a whole: f has no fill, so the header_fill set above is
  // cleared, not kept.
  p.set_part_format(TableRegion::FirstRow, f);
  EXPECT_FALSE(p.header_fill);
  EXPECT_FALSE(p.header_borders);
  EXPECT_EQ(p.header_chr.bold, true);
  EXPECT_TRUE(p.regions.empty());

  PartFormat a;
  a.align = Align::Center;
  // A format with an alignment goes to the regions map, and the same write resets header_chr so
  // the earlier bold does not linger.
  p.set_part_format(TableRegion::FirstRow, a);
  EXPECT_TRUE(p.header_chr.is_default());
  ASSERT_EQ(p.regions.size(), 1u);
  EXPECT_EQ(p.regions[TableRegion::FirstRow], a);
  EXPECT_EQ(p.part_format(TableRegion::FirstRow), a);

  // The whole table keeps no character properties and no alignment.
  PartFormat w;
  w.chr.italic = true;
  w.align = Align::Right;
  w.v_align = CellVAlign::Bottom;
  w.fill = Rgb{9, 9, 9};
  w.borders = Borders{};
  w.borders->left = line(1);
  p.set_part_format(TableRegion::WholeTable, w);
  const PartFormat back = p.part_format(TableRegion::WholeTable);
  EXPECT_TRUE(back.chr.is_default());
  EXPECT_FALSE(back.align);
  EXPECT_EQ(back.v_align, CellVAlign::Bottom);
  EXPECT_EQ(back.fill, w.fill);
  EXPECT_EQ(back.borders, w.borders);
}

TEST(TableStyleParts, LastRowBordersSplit) {
  TableStyleParts p;
  PartFormat f;
  f.borders = Borders{};
  f.borders->top = line(2);
  // A top edge alone is kept in total_border_top with total_borders unset; part_format builds a
  // Borders value from it again.
  p.set_part_format(TableRegion::LastRow, f);
  EXPECT_FALSE(p.total_borders);
  EXPECT_EQ(p.total_border_top, line(2));
  EXPECT_EQ(p.part_format(TableRegion::LastRow).borders, f.borders);

  // With a bottom edge too, total_borders holds a value, which the direct write to its top below
  // depends on.
  f.borders->bottom = line(3);
  p.set_part_format(TableRegion::LastRow, f);
  EXPECT_EQ(p.part_format(TableRegion::LastRow).borders, f.borders);

  // Its own top border wins over the separate one.
  p.total_borders->top = line(7);
  EXPECT_EQ(p.part_format(TableRegion::LastRow).borders->top, line(7));

  p.set_part_format(TableRegion::LastRow, PartFormat{});
  EXPECT_FALSE(p.total_borders);
  EXPECT_FALSE(p.total_border_top);
  EXPECT_FALSE(p.part_format(TableRegion::LastRow).borders);
}

TEST(TableStyleParts, UnmappedRegionsRoundTrip) {
  for (auto r : {TableRegion::Band2Vert, TableRegion::Band2Horz, TableRegion::NeCell,
                 TableRegion::NwCell, TableRegion::SeCell, TableRegion::SwCell}) {
    SCOPED_TRACE(std::string(enum_name(r)));
    TableStyleParts p;
    EXPECT_EQ(p.part_format(r), PartFormat{});
    PartFormat f;
    f.chr.bold = true;
    f.fill = Rgb{4, 5, 6};
    f.align = Align::Left;
    p.set_part_format(r, f);
    EXPECT_EQ(p.part_format(r), f);
    // Storing an empty format erases the map entry instead of keeping a default one.
    p.set_part_format(r, PartFormat{});
    EXPECT_TRUE(p.regions.empty());
  }
}

TEST(TableStyleParts, Overlays) {
  PartFormat base, over;
  over.borders = Borders{};
  // A Borders value without edges still counts as set, so base.borders can be dereferenced next.
  base.apply(over);
  EXPECT_EQ(base.borders, Borders{});
  base.borders->left = line(1);
  // Borders merge edge by edge: over has no left edge, so the left line survives.
  base.apply(over);
  EXPECT_EQ(base.borders->left, line(1));
  over.borders->right = line(2);
  base.apply(over);
  EXPECT_EQ(base.borders->left, line(1));
  EXPECT_EQ(base.borders->right, line(2));

  TableStyleParts b, o;
  PartFormat se;
  se.fill = Rgb{1, 1, 1};
  o.regions[TableRegion::SeCell] = se;
  o.cell_margins = std::array<float, 4>{1, 2, 3, 4};
  o.header_chr.bold = true;
  b.header_chr.italic = true;
  b.apply(o);
  EXPECT_EQ(b.regions[TableRegion::SeCell], se);
  EXPECT_EQ(b.cell_margins, o.cell_margins);
  EXPECT_EQ(b.header_chr.bold, true);
  EXPECT_EQ(b.header_chr.italic, true);
}

}  // namespace
}  // namespace tavix::word
