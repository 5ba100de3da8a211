/*
 * Checks the equality rules of trendline kinds and picture bytes, and the name tables of the enums
 * used by charts, shapes, sparklines and anchors.
 */
#include "sheet/model/objects.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(TrendlineKind, PayloadOnlyWhereTheVariantHasOne) {
  EXPECT_EQ(TrendlineKind::polynomial(2), TrendlineKind::polynomial(2));
  EXPECT_NE(TrendlineKind::polynomial(2), TrendlineKind::polynomial(3));
  EXPECT_NE(TrendlineKind::polynomial(2), TrendlineKind::moving_average(2));
  TrendlineKind lin = TrendlineKind::of(TrendlineType::Linear);
  lin.param = 9;  // unused payload
  // Linear takes no parameter, so equality must look past the 9. Comparing the raw fields would
  // make these two differ.
  EXPECT_EQ(lin, TrendlineKind::of(TrendlineType::Linear));
  EXPECT_EQ(enum_name(TrendlineType::MovingAverage), "MovingAverage");
}

TEST(ObjectNames, TablesMatchVariantCounts) {
  // A fixed count makes this fail when a variant is added or removed, a reminder to check the
  // names too.
  EXPECT_EQ(enum_count<ChartType>(), 25u);
  EXPECT_EQ(enum_name(ChartType::Combo), "Combo");
  EXPECT_EQ(enum_name(ChartType::ColumnStacked100), "ColumnStacked100");
  EXPECT_EQ(enum_count<DashStyle>(), 11u);
  EXPECT_EQ(enum_name(DashStyle::SysDashDotDot), "SysDashDotDot");
  EXPECT_EQ(enum_name(ShapeType::Ink), "Ink");
  EXPECT_EQ(enum_name(ShapeTextAnchor::Middle), "Middle");
  EXPECT_EQ(enum_from_name<SparklineKind>("WinLoss"), SparklineKind::WinLoss);
  EXPECT_EQ(enum_from_name<AnchorMode>("Absolute"), AnchorMode::Absolute);
}

TEST(PictureBytes, CopiesShareOneBlockAndCompareByContent) {
  Image a;
  a.data = PictureBytes(std::vector<uint8_t>{1, 2, 3});
  Image b = a;
  EXPECT_EQ(a.data.view().data(), b.data.view().data());  // shared, not copied
  Image c;
  c.data = PictureBytes(std::vector<uint8_t>{1, 2, 3});
  // c built its own block from the same bytes, so this equality can't come from a shared address.
  EXPECT_EQ(a, c);
  c.data = PictureBytes(std::vector<uint8_t>{1, 2});
  EXPECT_NE(a, c);
  EXPECT_TRUE(PictureBytes().empty());
  EXPECT_EQ(PictureBytes(), PictureBytes(std::vector<uint8_t>{}));
}

}  // namespace
}  // namespace tavix
