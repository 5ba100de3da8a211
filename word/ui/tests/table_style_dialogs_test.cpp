/*
 * Checks how a table style's stored formatting becomes what its form shows. Region numbers map to
 * the form's order, sizes become text, and character properties merge with a region's settings
 * into one RegionFields. A whole form is a set of these, and an unknown style leaves each at its
 * default.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "word/ui/detail/table_style_dialogs.h"

namespace tavix::word::ui {
namespace {

TEST(TableStyleForm, RegionsInTheFormsOrder) {
  const std::pair<TableRegion, std::uint32_t> cases[] = {
      {TableRegion::WholeTable, 0}, {TableRegion::FirstRow, 1},  {TableRegion::LastRow, 2},
      {TableRegion::FirstCol, 3},   {TableRegion::LastCol, 4},   {TableRegion::Band1Vert, 7},
      {TableRegion::Band2Vert, 8},  {TableRegion::Band1Horz, 5}, {TableRegion::Band2Horz, 6},
      {TableRegion::NeCell, 10},    {TableRegion::NwCell, 9},    {TableRegion::SeCell, 12},
      {TableRegion::SwCell, 11},
  };
  for (const auto& [region, form] : cases) EXPECT_EQ(form_region_of(std::uint32_t(region)), form) << int(region);
  // A number outside the table above gives 0, which is also WholeTable's answer.
  EXPECT_EQ(form_region_of(13), 0u);
  EXPECT_EQ(form_region_of(4000000000u), 0u);
}

TEST(TableStyleForm, SizeText) {
  // Near enough to a whole number, the decimal is dropped: 10.995 gives "11", but 10.98 is rounded
  // to one decimal, "11.0". Huge values stop at the largest signed 64-bit integer.
  const std::pair<double, std::string> cases[] = {
      {11, "11"},     {10.995, "11"}, {10.98, "11.0"}, {10.5, "10.5"}, {12.34, "12.3"},
      {1e30, "9223372036854775807"},  {std::nan(""), "0"},
  };
  for (const auto& [points, text] : cases) EXPECT_EQ(size_field_text(points), text) << points;
}

TEST(TableStyleForm, RegionFieldsFromTheSettings) {
  struct Case {
    std::optional<CellVAlign> v;
    std::optional<Align> h;
    std::string align;
  };
  // An unset half falls back to top or left once the other is set. Justify reads as left, and
  // centre both ways is "center" alone.
  const Case cases[] = {
      {std::nullopt, std::nullopt, ""},
      {CellVAlign::Center, Align::Justify, "centerLeft"},
      {std::nullopt, Align::Right, "topRight"},
      {CellVAlign::Bottom, std::nullopt, "bottomLeft"},
      {CellVAlign::Bottom, Align::Center, "bottomCenter"},
      {CellVAlign::Center, Align::Center, "center"},
  };
  for (const Case& c : cases) {
    PartFormat settings;
    settings.v_align = c.v;
    settings.align = c.h;
    EXPECT_EQ(table_style_region_fields(CharProps{}, settings).align, c.align);
  }
  CharProps own;
  own.font = "Calibri";
  own.bold = true;
  own.italic = true;
  PartFormat settings;
  // Only properties set here override: font and bold are left unset, so they come through from the
  // style's own.
  settings.chr.italic = false;
  settings.chr.size = 10.5f;
  settings.chr.underline = Underline::None;
  settings.chr.color = Color{false, Rgb{0x12, 0xab, 0xff}};
  settings.fill = Rgb{0xff, 0, 0};
  const RegionFields f = table_style_region_fields(own, settings);
  EXPECT_EQ(f.font, "Calibri");
  EXPECT_EQ(f.size, "10.5");
  EXPECT_EQ(f.color, "12ABFF");
  EXPECT_EQ(f.fill, "FF0000");
  EXPECT_TRUE(f.bold);
  EXPECT_FALSE(f.italic);  // the region's setting wins
  EXPECT_FALSE(f.underline);
  for (const auto& b : f.borders) EXPECT_FALSE(b);
}

TEST(TableStyleForm, UnknownStyleGivesAnEmptyForm) {
  const StyleSheet sheet = builtin_style_sheet();
  const TableStyleForm form = table_style_form(sheet, "NoSuchStyle");
  for (const RegionFields& f : form) EXPECT_EQ(f, RegionFields{});
}

}  // namespace
}  // namespace tavix::word::ui
