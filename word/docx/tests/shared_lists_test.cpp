// The bounded child-list readers, the drawing geometry conversions and the
// small selections the reader and writer share: the limits counted the way
// each one counts them, and the values at their bounds.
#include <gtest/gtest.h>

#include <string>

#include "word/doc/document.h"
#include "word/docx/detail/xml/child_lists.h"
#include "word/docx/detail/drawingml/drawing_geometry.h"
#include "word/docx/detail/xml/selections.h"
#include "drawing_xml_fixture.h"
#include "common/text/tests/expect_results.h"

namespace tavix {
namespace {

using draw_test::parse_element;

// A count of zero or less gives an empty string.
std::string repeat(std::string_view piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// The bounds are counted in two ways. Dash stops and tabs spend a place on each child looked at,
// so an unreadable one shortens the result; path and polygon points count only the values kept, so
// an incomplete one costs nothing.
TEST(ChildLists, LimitsCountChildrenOrValuesAsEachReaderDoes) {
  // 100 grid columns give 63; the width is clamped and an unreadable one is 0.
  const auto grid = read_grid_columns(parse_element(
      "<w:tblGrid><w:gridCol w:w=\"400000\"/><w:gridCol w:w=\"-20\"/><w:gridCol w:w=\"x\"/>" +
      repeat("<w:gridCol w:w=\"200\"/>", 97) + "</w:tblGrid>"));
  // The size is asserted first because the lines below index into the list. Widths are twentieths
  // of a point: 400000 gives 20000 pt, held to 14400, and 200 gives 10 pt.
  ASSERT_EQ(grid.size(), 63u);
  EXPECT_EQ(grid[0], 14400.0f);
  EXPECT_EQ(grid[1], 0.0f);
  EXPECT_EQ(grid[2], 0.0f);
  EXPECT_EQ(grid[3], 10.0f);

  const auto cols = read_column_widths(parse_element(
      "<w:cols><w:col w:w=\"-40\" w:space=\"240\"/>" + repeat("<w:col w:w=\"20\"/>", 50) + "</w:cols>"));
  // Of 51 columns 45 are kept. Each pair is width and space in points: -40 is raised to 0, 240 /
  // 20 is 12, and a missing space reads as 0.
  ASSERT_EQ(cols.size(), 45u);
  EXPECT_EQ(cols[0], (std::pair{0.0f, 12.0f}));
  EXPECT_EQ(cols[1], (std::pair{1.0f, 0.0f}));

  // 70 dash stops, the first unreadable: it still took one of the 64 places.
  const auto dashes = read_dash_stops(
      parse_element("<a:custDash><a:ds d=\"x\" sp=\"1\"/>" + repeat("<a:ds d=\"300%\" sp=\"100000\"/>", 69) +
                    "</a:custDash>"));
  ASSERT_EQ(dashes.size(), 63u);
  EXPECT_EQ(dashes[0], (std::pair<std::uint32_t, std::uint32_t>{300000, 100000}));

  // Ten points, the second without y: the first and the third to the ninth.
  std::string pts = "<a:lnTo>";
  // Each x is the point's own index, so the checks can tell which points survived. The y of 2e12
  // is beyond the coordinate bound and must come back as 1e12.
  for (int i = 0; i < 10; ++i)
    pts += i == 1 ? "<a:pt x=\"1\"/>" : "<a:pt x=\"" + std::to_string(i) + "\" y=\"2000000000000\"/>";
  const auto path = read_path_points(parse_element(pts + "</a:lnTo>"));
  ASSERT_EQ(path.size(), 8u);
  EXPECT_EQ(path[0], (std::pair{0.0, 1e12}));
  EXPECT_EQ(path[1].first, 2.0);
  EXPECT_EQ(path[7].first, 8.0);  // the tenth is past the eight

  const auto polygon = read_wrap_polygon_points(parse_element(
      "<wp:wrapPolygon><wp:start x=\"1\" y=\"2\"/><wp:lineTo x=\"3\"/><wp:lineTo x=\"5\" y=\"6\"/>" +
      repeat("<wp:lineTo x=\"0\" y=\"0\"/>", 1100) + "</wp:wrapPolygon>"));
  EXPECT_EQ(polygon.size(), 1024u);  // 1025 looked at, one without y
  // The point without y leaves no gap: the third child follows the start point directly.
  EXPECT_EQ(polygon[1], (std::pair<std::int64_t, std::int64_t>{5, 6}));

  const auto tabs = read_tab_stops(parse_element(
      "<w:tabs><w:tab w:val=\"left\"/>" + repeat("<w:tab w:val=\"left\" w:pos=\"720\"/>", 70) + "</w:tabs>"));
  // Of 71 tabs the first 64 are looked at, and the one without a position gives nothing, which
  // leaves 63.
  EXPECT_EQ(tabs.size(), 63u);
}

TEST(ChildLists, RomanFontsDiagramPointsAndPlainLists) {
  // A font with an empty name or one of 300 letters is left out even though its family is roman.
  EXPECT_TRUE(read_roman_fonts(parse_element(
                  "<w:fonts><w:font w:name=\"\"><w:family w:val=\"roman\"/></w:font>"
                  "<w:font w:name=\"" + std::string(300, 'a') + "\"><w:family w:val=\"roman\"/></w:font></w:fonts>"))
                  .empty());
  const auto fonts = read_roman_fonts(parse_element(
      "<w:fonts><w:font w:name=\"Times\"><w:family w:val=\"roman\"/></w:font>"
      "<w:font w:name=\"Late\"><w:family w:val=\"swiss\"/><w:family w:val=\"roman\"/></w:font>"
      "<w:font w:name=\"Case\"><w:family w:val=\"Roman\"/></w:font></w:fonts>"));
  // Only the first family of a font is considered, which rules out "Late", and its value is
  // compared with case, which rules out "Case".
  EXPECT_EQ(fonts, std::vector<std::string>{"Times"});

  const XmlElement points = parse_element("<dgm:ptLst><dgm:pt type=\"doc\"/>" + repeat("<dgm:pt/>", 150) +
                                          "<dgm:pt type=\"parTrans\"/></dgm:ptLst>");
  // 152 points go in and 101 come back, so the cut falls inside the run of 150 untyped points.
  EXPECT_EQ(diagram_node_points(points).size(), 101u);

  // The text in front is a child too, but the lists below must hold elements only.
  const XmlElement mixed = parse_element("<mc:Fallback>text<w:r/><w:p/><w:r/></mc:Fallback>");
  EXPECT_EQ(children_named_list(mixed, "w:r").size(), 2u);
  EXPECT_EQ(element_children_list(mixed).size(), 3u);
  EXPECT_EQ(element_child_names(mixed.children), (std::vector<std::string>{"w:r", "w:p", "w:r"}));
}

TEST(DrawingGeometry, InterpolationScalingAndRelativePoints) {
  const std::vector<GeomPoint> control{{0, 0}, {10, 0}, {10, 10}};
  // One step blends each neighbouring pair, so n points give n - 1. At 0.5 these are midpoints:
  // (0,0) and (10,0) give (5,0). A single point has no pair and gives an empty list.
  const auto once = bezier_interpolation_step(control, 0.5);
  EXPECT_EQ(once, (std::vector<GeomPoint>{{5, 0}, {10, 5}}));
  EXPECT_EQ(bezier_interpolation_step(once, 0.5), (std::vector<GeomPoint>{{7.5, 2.5}}));
  EXPECT_TRUE(bezier_interpolation_step(std::vector<GeomPoint>{{1, 1}}, 0.5).empty());

  const std::vector<GeomPoint> emu{{12700, 25400}};
  // With a zero coordinate size an axis is read as EMU, so 12700 becomes 1 pt. With a size it is
  // scaled to the target: 12700 x 10 / 25400 is 5. Each axis chooses for itself, which is why y
  // stays 2 in the next check.
  EXPECT_EQ(scale_path_points(emu, 0, 0, 50, 50), (std::vector<std::pair<float, float>>{{1, 2}}));
  EXPECT_EQ(scale_path_points(emu, 25400, 0, 10, 50)[0], (std::pair<float, float>{5, 2}));
  const std::vector<GeomPoint> many(6000, {1, 1});
  EXPECT_EQ(scale_path_points(many, 1, 1, 1, 1).size(), 5000u);

  const std::vector<GeomPoint> rel{{-5, 7}};
  EXPECT_EQ(absolute_vml_points(std::nullopt, rel, "c", {100, 100}), rel);
  // For "v" the current point is added to each offset, -5 + 100 = 95 and 7 + 100 = 107, while the
  // start point goes in front unchanged. In the check after this one the sum of 2e12 is held to
  // 1e12.
  EXPECT_EQ(absolute_vml_points(GeomPoint{1, 1}, rel, "v", {100, 100}),
            (std::vector<GeomPoint>{{1, 1}, {95, 107}}));
  EXPECT_EQ(absolute_vml_points(std::nullopt, std::vector<GeomPoint>{{1e12, 0}}, "v", {1e12, 0})[0].first, 1e12);

  const std::vector<std::pair<std::int64_t, std::int64_t>> wrap{{100000, -90000}, {5, 6}, {7, 8}};
  // The second argument bounds the number of points, so the third is dropped; the coordinates are
  // held to 86400 either way.
  EXPECT_EQ(clamp_wrap_polygon_points(wrap, 2),
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{86400, -86400}, {5, 6}}));
}

TEST(DrawingGeometry, ColourComponents) {
  // At most three components are looked at, and an unreadable one uses up its place: in "1, x, 3,
  // 4" the 4 is never reached.
  expect_results<const char*, std::vector<std::uint8_t>>(parse_colour_components, {
      {"255, 0, 0", {255, 0, 0}},
      {"50%, 100%, 0%", {128, 255, 0}},  // 50 x 2.55 is 127.5 in floats
      {"300, -4, 12.5", {255, 0, 13}},
      {"1, 2, 3, 4", {1, 2, 3}},
      {"1, x, 3", {1, 3}},
      {"1, x, 3, 4", {1, 3}},
      {" 10 , 20% , 30", {10, 51, 30}},
      {"", {}},
  });
}

TEST(Selections, OffsetsDefaultsRowsAndTargets) {
  const std::vector<std::size_t> offsets{0, 2, 3, 10};
  // Offsets are UTF-8 bytes counted from behind the character. U+FFFC takes three bytes, so 0 and
  // 2 fall away, 3 becomes 0 and 10 becomes 7. The letter a takes one byte and U+1F600 four.
  EXPECT_EQ(offsets_after_char(offsets, U'\uFFFC'), (std::vector<std::size_t>{0, 7}));
  EXPECT_EQ(offsets_after_char(std::vector<std::size_t>{0, 1}, U'a'), (std::vector<std::size_t>{0}));
  EXPECT_EQ(offsets_after_char(std::vector<std::size_t>{4, 5}, U'\U0001F600'), (std::vector<std::size_t>{0, 1}));

  std::vector<word::Style> styles(3);
  styles[0].default_ = true;
  styles[2].default_ = true;
  styles[1].kind = word::StyleKind::Character;
  // Two default paragraph styles give the kind twice; duplicates are not merged.
  EXPECT_EQ(explicit_default_style_kinds(styles),
            (std::vector<word::StyleKind>{word::StyleKind::Paragraph, word::StyleKind::Paragraph}));

  word::RowList rows;
  rows.resize(3);
  rows[1].cells.resize(1);
  const word::RowList& read = rows;
  const auto kept = rows_with_cells(read);
  ASSERT_EQ(kept.size(), 1u);
  // The result points at the rows in the list itself, not at copies, so it is good only while the
  // list is left alone.
  EXPECT_EQ(kept[0], &read[1]);

  const std::vector<Relationship> rels{{"rId1", "t", "word/media/a.png", false},
                                       {"rId2", "t", "word/media/b.png", true}};
  // The last field marks a target outside the package, and such a relationship is left out.
  EXPECT_EQ(internal_targets(rels), std::vector<std::string>{"word/media/a.png"});

  const std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs{{1, 5}, {2, 6}, {1, 7}};
  EXPECT_EQ(pair_values_for_key(pairs, 1), (std::vector<std::uint64_t>{5, 7}));

  // Both ends of the range are included, so 0 to 8 gives nine levels.
  const auto levels = default_list_levels(0, 8);
  ASSERT_EQ(levels.size(), 9u);
  EXPECT_TRUE(levels[4].text.empty());
  EXPECT_EQ(levels[4].format, word::Level::default_decimal().format);
  EXPECT_EQ(levels[4].indent, 0);
  EXPECT_EQ(levels[4].hanging, 0);
}

TEST(Selections, ExtentChildLookups) {
  const XmlElement e = parse_element(
      "<wp:inline>text<wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"1\"/><wp:extent cx=\"2\" cy=\"2\"/></wp:inline>");
  // Positions count all children, text included, so the first extent stands at 1; the second one
  // is ignored.
  EXPECT_EQ(extent_child_position(e.children), 1u);
  EXPECT_FALSE(has_effect_extent_child(e.children));
  const XmlElement other = parse_element("<wp:anchor><wp:extentX/><a:extent/><wp:effectExtent/></wp:anchor>");
  // The name has to match whole, prefix included: neither wp:extentX nor a:extent is taken for
  // wp:extent, and wp:effectExtent is looked up separately.
  EXPECT_EQ(extent_child_position(other.children), std::nullopt);
  EXPECT_TRUE(has_effect_extent_child(other.children));
}

}  // namespace
}  // namespace tavix
