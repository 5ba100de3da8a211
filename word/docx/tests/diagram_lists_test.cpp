// SmartArt lists and the diagram conversion's own outlines and texts.
#include <gtest/gtest.h>

#include <cmath>

#include "word/docx/detail/drawingml/preset_outlines.h"
#include "word/docx/detail/drawingml/smartart_lists.h"
#include "drawing_xml_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using draw_test::parse_element;

// The expected coordinates are rounded to two decimals, hence the tolerance.
void expect_near(const OutlinePoint& p, double x, double y) {
  EXPECT_NEAR(p[0], x, 0.01);
  EXPECT_NEAR(p[1], y, 0.01);
}

TEST(DiagramOutlines, PentagonBlockArcAndArrows) {
  // Five points, 72 degrees apart, on a circle of radius 50 around (50, 50), starting at the top.
  // The second lies 18 degrees above the horizontal: x = 50 + 50 cos 18 = 97.55 and y = 50 - 50
  // sin 18 = 34.55.
  const auto pentagon = pentagon_points(50, 50);
  expect_near(pentagon[0], 50, 0);
  expect_near(pentagon[1], 97.55, 34.55);
  expect_near(pentagon[2], 79.39, 90.45);
  expect_near(pentagon[3], 20.61, 90.45);
  expect_near(pentagon[4], 2.45, 34.55);

  const OutlineArc outer{180, 180, 50, 50, 50, 50};
  const OutlineArc inner{180, 180, 50, 25, 50, 25};
  const auto arc = block_arc_points(outer, inner);
  // Each half circle gives 37 points, one every 5 degrees with both ends included. Index 18 is 90
  // degrees along the outer arc, its top. The inner arc is run backwards so that the outline
  // closes, which puts its starting point (25, 50) last.
  ASSERT_EQ(arc.size(), 74u);
  expect_near(arc[0], 0, 50);
  expect_near(arc[18], 50, 0);
  expect_near(arc[73], 25, 50);
  // A missing arc adds no points and the other one is still returned.
  EXPECT_EQ(block_arc_points(std::nullopt, inner).size(), 37u);

  // In a box of 100 by 100 the point (10, 2) of a right arrow becomes (2, 100 - 10) pointing up,
  // (100 - 10, 2) pointing left and (2, 10) pointing down. Preset names are compared with their
  // case, so "UpArrow" leaves the point alone.
  const std::vector<OutlinePoint> base{{10, 2}};
  expect_results<const char*, OutlinePoint>(
      [&](const char* preset) { return orient_arrow_points(preset, base, 100, 100)[0]; }, {
      {"upArrow", {2, 90}}, {"leftArrow", {90, 2}}, {"downArrow", {2, 10}},
      {"UpArrow", {10, 2}}, {"rightArrow", {10, 2}},
  });
  EXPECT_EQ(transpose_up_down_arrow("upDownArrow", base)[0], (OutlinePoint{2, 10}));
  EXPECT_EQ(transpose_up_down_arrow("leftRightArrow", base)[0], (OutlinePoint{10, 2}));
}

TEST(DiagramOutlines, RunsAndPointTexts) {
  const XmlElement p = parse_element(
      "<a:p><a:r><a:t>Hello</a:t></a:r><a:r><a:t> </a:t></a:r><a:r><a:rPr/></a:r><a:br/>"
      "<a:r><a:t>world</a:t></a:r><a:r><a:t/></a:r></a:p>");
  // The run holding a single blank keeps it, while the line break and the runs without text add
  // nothing.
  EXPECT_EQ(runs_text(p.children, "a:r"), "Hello world");

  const XmlElement good = parse_element("<dgm:pt><dgm:t><a:bodyPr/><a:p><a:r><a:t>One</a:t></a:r></a:p></dgm:t></dgm:pt>");
  const XmlElement empty_p = parse_element("<dgm:pt><dgm:t><a:p/></dgm:t></dgm:pt>");
  const XmlElement no_text = parse_element("<dgm:pt><dgm:spPr/></dgm:pt>");
  const XmlElement bare = parse_element("<dgm:pt/>");
  const std::optional<std::uint8_t> n3[] = {1, 2, 3};
  {
    const XmlElement* pts[] = {&good, &empty_p};
    // Texts are paired with the numbers by index, and spare numbers are ignored. An empty
    // paragraph still counts as a text, the empty one.
    const auto texts = diagram_point_texts(pts, n3);
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, (std::vector<std::pair<std::string, std::uint8_t>>{{"One", 1}, {"", 2}}));
  }
  {
    const XmlElement* pts[] = {&good, &no_text, &good};
    EXPECT_FALSE(diagram_point_texts(pts, n3));  // nothing, not a list of two
  }
  {
    const XmlElement* pts[] = {&bare};
    EXPECT_FALSE(diagram_point_texts(pts, n3));
  }
  {
    const XmlElement* pts[] = {&good};
    const std::optional<std::uint8_t> none[] = {std::nullopt};
    // A point whose number is missing makes the whole result empty, as a point without text does.
    EXPECT_FALSE(diagram_point_texts(pts, none));
  }
}

TEST(SmartArtLists, IdsTransformsColoursAndItems) {
  const XmlElement a = parse_element("<dgm:pt modelId=\"{1}\"/>");
  const XmlElement b = parse_element("<dgm:pt/>");
  const XmlElement* points[] = {&a, &b, &a};
  // A point without an id is skipped, and a point met twice is listed twice.
  EXPECT_EQ(diagram_model_ids(points), (std::vector<std::string>{"{1}", "{1}"}));

  const XmlElement second_only = parse_element(
      "<dsp:sp><dsp:spPr/><dsp:spPr><a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></a:xfrm></dsp:spPr>"
      "</dsp:sp>");
  const XmlElement first = parse_element(
      "<dsp:sp><dsp:spPr><a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></a:xfrm></dsp:spPr></dsp:sp>");
  // The first shape has its transform in a second dsp:spPr. The first one is what counts, so this
  // shape is dropped and the kept one carries its own collected transform.
  const std::vector<CollectedShape> shapes{{{}, &second_only, {}}, {{2, 0, 2, 0}, &first, {}}};
  const auto kept = drawing_shape_transforms(shapes);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].shape, &first);
  EXPECT_EQ(kept[0].transform.sx, 2);
  EXPECT_EQ(kept[0].rect.cx, 3);

  // Both ends belong to the range, and a start beyond the end gives an empty list.
  EXPECT_EQ(accent_colour_names(1, 6).size(), 6u);
  EXPECT_EQ(accent_colour_names(1, 6)[5], "accent6");
  EXPECT_TRUE(accent_colour_names(3, 2).empty());

  std::vector<word::SmartArtItem> items(4);
  // The levels are 0, 1, 1, 0, so items 0 and 3 are at the top. Item 3 is then sunk to level 2 and
  // hangs under item 2, which leaves 1 and 2 as the spokes around item 0. With a count of 1 there
  // is no spoke within range.
  items[1].level = 1;
  items[2].level = 1;
  EXPECT_EQ(top_level_item_indices(items), (std::vector<std::size_t>{0, 3}));
  items[3].level = 2;
  const auto parents = word::smart_art_parents(items);
  EXPECT_EQ(radial_spoke_indices(parents, items.size()), (std::vector<std::size_t>{1, 2}));
  EXPECT_TRUE(radial_spoke_indices(parents, 1).empty());
}

}  // namespace
}  // namespace tavix
