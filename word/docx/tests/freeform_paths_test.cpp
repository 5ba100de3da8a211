/*
 * Checks how VML path strings and DrawingML custom geometry become lists of points scaled to a
 * target width and height. The VML function also returns fill and stroke flags and holds its paths
 * in a shape, while the custom geometry function returns the paths directly. The geometry tests
 * build their XML through props and pt. Both converters flatten a curve into points, and both give
 * no result for the unusable input tried here.
 */
#include "word/docx/detail/drawingml/freeform_paths.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

using word::Point;

TEST(VmlPath, LinesCloseAndMap) {
  // With no coordinate size given, the path space is 1000 by 1000, so 1000,1000 lands on 100,50.
  const auto f = freeform_from_vml_path("m 0,0 l 1000,0 1000,1000 x e", std::nullopt, std::nullopt, 100, 50);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->shape.paths.size(), 1u);
  EXPECT_TRUE(f->shape.paths[0].closed);
  EXPECT_EQ(f->shape.paths[0].pts, (std::vector<Point>{{0, 0}, {100, 0}, {100, 50}}));
  // A reference such as @1 in place of a number rejects the whole path, not just that point.
  EXPECT_FALSE(freeform_from_vml_path("m 0,0 l @1,0", std::nullopt, std::nullopt, 100, 50));
  // The origin is subtracted before scaling: (0 + 10800) / 21600 * 100 = 50.
  const auto centred = freeform_from_vml_path("m 0,0 l 10800,10800", "21600,21600", "-10800,-10800", 100, 100);
  ASSERT_TRUE(centred);
  EXPECT_EQ(centred->shape.paths[0].pts[0], (Point{50, 50}));
  // The zero width falls back to 1000 while the height of 500 is kept, so x = 1000 / 1000 * 10 and
  // y = 500 / 500 * 10. Dropping the whole size would give y = 5.
  const auto sized = freeform_from_vml_path("m 1000,500 l 0,0", "0,500", std::nullopt, 10, 10);
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->shape.paths[0].pts[0], (Point{10, 10}));
}

TEST(VmlPath, NumbersCurvesAndFlags) {
  const auto frac = freeform_from_vml_path("m 10.75,0 l 20,0", std::nullopt, std::nullopt, 1000, 1000);
  ASSERT_TRUE(frac);
  // The fraction is cut off; rounding would give 11.
  EXPECT_EQ(frac->shape.paths[0].pts[0], (Point{10, 0}));
  // Empty values count as 0, and the surplus 20 adds no point.
  const auto empty_values = freeform_from_vml_path("m,,20 l 5,5", std::nullopt, std::nullopt, 1000, 1000);
  ASSERT_TRUE(empty_values);
  EXPECT_EQ(empty_values->shape.paths[0].pts, (std::vector<Point>{{0, 0}, {5, 5}}));
  const auto no_move = freeform_from_vml_path("l 10,10", std::nullopt, std::nullopt, 1000, 1000);
  ASSERT_TRUE(no_move);
  EXPECT_EQ(no_move->shape.paths[0].pts, (std::vector<Point>{{0, 0}, {10, 10}}));
  const auto curve = freeform_from_vml_path("c 0,100 100,100 100,0 nf ns", std::nullopt, std::nullopt, 1000, 1000);
  ASSERT_TRUE(curve);
  // The implied start at 0,0 plus eight points along the curve.
  ASSERT_EQ(curve->shape.paths[0].pts.size(), 9u);
  EXPECT_EQ(curve->shape.paths[0].pts.back(), (Point{100, 0}));
  EXPECT_TRUE(curve->no_fill);
  EXPECT_TRUE(curve->no_stroke);
  std::string many;
  // 300 separate subpaths, to go past the limit of 256.
  for (int i = 0; i < 300; ++i) many += "m 1,1 l 2,2 ";
  const auto capped = freeform_from_vml_path(many, std::nullopt, std::nullopt, 1000, 1000);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->shape.paths.size(), 256u);
}

XmlElement props(const std::string& paths) {
  auto r = parse_xml_tree("<wps:spPr xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
                          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:custGeom>" +
                          paths + "</a:custGeom></wps:spPr>");
  EXPECT_TRUE(r);
  return r ? std::move(*r) : XmlElement{};
}

std::string pt(int x, int y) { return "<a:pt x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>"; }

TEST(CustomGeometry, PathsScaleCloseAndSkip) {
  // The arc is skipped without ending the path: the line after it still adds its point.
  const auto halved = freeform_from_custom_geometry(
      props("<a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo>" + pt(0, 0) + "</a:moveTo><a:lnTo>" + pt(100, 0) +
            "</a:lnTo><a:arcTo wR=\"1\" hR=\"1\"/><a:lnTo>" + pt(100, 100) + "</a:lnTo><a:close/></a:path></a:pathLst>"),
      50, 50);
  ASSERT_TRUE(halved);
  ASSERT_EQ(halved->paths.size(), 1u);
  EXPECT_TRUE(halved->paths[0].closed);
  EXPECT_EQ(halved->paths[0].pts, (std::vector<Point>{{0, 0}, {50, 0}, {50, 50}}));
  // A path without w and h is in EMU, 12700 to the point, so the 5 by 5 target does not scale it.
  const auto emu = freeform_from_custom_geometry(
      props("<a:pathLst><a:path><a:moveTo>" + pt(12700, 0) + "</a:moveTo><a:lnTo>" + pt(0, 12700) + "</a:lnTo></a:path></a:pathLst>"),
      5, 5);
  ASSERT_TRUE(emu);
  EXPECT_EQ(emu->paths[0].pts, (std::vector<Point>{{1, 0}, {0, 1}}));
  // Ends on its first point without a:close. That closes a filled path, but not one with
  // fill="none".
  const std::string loop = "<a:moveTo>" + pt(0, 0) + "</a:moveTo><a:lnTo>" + pt(10, 0) + "</a:lnTo><a:lnTo>" + pt(10, 10) +
                           "</a:lnTo><a:lnTo>" + pt(0, 0) + "</a:lnTo>";
  EXPECT_TRUE(freeform_from_custom_geometry(props("<a:pathLst><a:path w=\"10\" h=\"10\">" + loop + "</a:path></a:pathLst>"), 10, 10)
                  ->paths[0]
                  .closed);
  EXPECT_FALSE(
      freeform_from_custom_geometry(props("<a:pathLst><a:path w=\"10\" h=\"10\" fill=\"none\">" + loop + "</a:path></a:pathLst>"), 10, 10)
          ->paths[0]
          .closed);
  const auto curve = freeform_from_custom_geometry(
      props("<a:pathLst><a:path w=\"10\" h=\"10\"><a:moveTo>" + pt(0, 0) + "</a:moveTo><a:cubicBezTo>" + pt(0, 10) +
            pt(10, 10) + pt(10, 0) + "</a:cubicBezTo></a:path></a:pathLst>"),
      10, 10);
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->paths[0].pts.size(), 9u);
  EXPECT_FALSE(freeform_from_custom_geometry(props(""), 10, 10));
  EXPECT_FALSE(freeform_from_custom_geometry(props("<a:pathLst><a:path/></a:pathLst>"), 10, 10));
}

}  // namespace
}  // namespace tavix
