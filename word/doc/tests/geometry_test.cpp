// Freeform and ink paths, wrap polygons and outlines, connector geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "word/doc/connector.h"
#include "word/doc/freeform.h"
#include "word/doc/inline_object.h"
#include "word/doc/wrap.h"

namespace tavix::word {
namespace {

// Stand for unusable input in the tests below. NaN is unequal even to itself, so the tests look
// for the value that replaces it or for an empty result.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// For coordinates that come out of trigonometry, curves or division and so carry rounding error;
// points with exact results are compared with EXPECT_EQ instead.
void expect_point(Point p, float x, float y, float tol = 1e-4f) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

TEST(InkTool, Names) {
  EXPECT_EQ(ink_tool_from_name("PEN"), InkTool::Pen);
  EXPECT_EQ(ink_tool_from_name("PeNcIl"), InkTool::Pencil);
  EXPECT_EQ(ink_tool_from_name("highlighter"), InkTool::Highlighter);
  // Case is ignored, but the whole name must match: a trailing space, a prefix and an accented
  // letter all fail.
  for (const char* bad : {"", "pen ", "pén", "marker", "pe"}) EXPECT_FALSE(ink_tool_from_name(bad)) << bad;
}

TEST(Freeform, Normalize) {
  struct Case {
    float w, alpha;
    float w_out, alpha_out;
  };
  // Non-finite sizes become 0, so infinity is not cut to the upper bound of 1e6 as 2e6 is. Alpha
  // is held to 0 to 1, and a NaN alpha becomes 1, which is fully opaque.
  for (const Case& c : {Case{-5, 1.7f, 0, 1}, Case{kInf, -0.2f, 0, 0}, Case{kNaN, kNaN, 0, 1},
                        Case{2e6f, 0.5f, 1e6f, 0.5f}}) {
    Freeform f;
    f.w = c.w;
    f.h = c.w;
    f.alpha = c.alpha;
    f.normalize();
    EXPECT_EQ(f.w, c.w_out);
    EXPECT_EQ(f.h, c.w_out);
    EXPECT_EQ(f.alpha, c.alpha_out);
  }

  Freeform f;
  f.paths.push_back({{{kNaN, 0}, {0, kNaN}}, true});     // all points go: the path goes
  // An infinite coordinate removes its point, while a finite one that is too large is clamped:
  // 2000000 becomes 1000000. Negative coordinates are allowed, unlike negative sizes.
  f.paths.push_back({{{1, 2}, {kInf, 3}, {2000000, -3}}, true});
  f.normalize();
  ASSERT_EQ(f.paths.size(), 1u);
  EXPECT_EQ(f.paths[0].pts, (std::vector<Point>{{1, 2}, {1000000, -3}}));
  EXPECT_TRUE(f.paths[0].closed);
}

TEST(Freeform, NormalizeCapsPathsBeforeDroppingEmptyOnes) {
  Freeform f;
  // Each path carries its index as x, which shows below which paths survived.
  for (int i = 0; i < 300; ++i) f.paths.push_back({{{static_cast<float>(i), 0}}, false});
  f.paths[10].pts.clear();
  f.normalize();
  // Dropping empty paths before the cut would leave 256 paths, the last with x 256.
  EXPECT_EQ(f.paths.size(), 255u);  // 256 kept, then the empty one removed
  EXPECT_EQ(f.paths.back().pts[0].x, 255);

  Freeform big;
  big.paths.push_back({std::vector<Point>(6000, Point{1, 1}), false});
  big.normalize();
  EXPECT_EQ(big.paths[0].pts.size(), 5000u);
}

TEST(Freeform, FromStroke) {
  // The stroke comes back already normalised: the NaN point is gone and the NaN height is 0. Alpha
  // follows from the tool, 0.85 for a pencil and 0.5 for a highlighter.
  const Freeform f = Freeform::from_stroke(InkTool::Pencil, {{1, 1}, {kNaN, 2}, {3, 3}}, 100, kNaN);
  EXPECT_EQ(f.alpha, 0.85f);
  EXPECT_EQ(f.ink, InkTool::Pencil);
  EXPECT_FALSE(f.order);
  EXPECT_EQ(f.h, 0);
  ASSERT_EQ(f.paths.size(), 1u);
  EXPECT_FALSE(f.paths[0].closed);
  EXPECT_EQ(f.paths[0].pts.size(), 2u);
  EXPECT_EQ(Freeform::from_stroke(InkTool::Highlighter, {{0, 0}}, 1, 1).alpha, 0.5f);
  // A stroke without points leaves no path at all, not an empty one.
  EXPECT_TRUE(Freeform::from_stroke(InkTool::Pen, {}, 1, 1).paths.empty());
}

TEST(Freeform, MapPoints) {
  std::vector<Point> pts(6000, Point{1, 1});
  // Scales first and then shifts: 1 * 2 + 10 = 12 and 1 * 3 + 20 = 23. The second argument caps
  // the number of points.
  const std::vector<Point> mapped = map_points(pts, 5000, 2, 3, 10, 20);
  ASSERT_EQ(mapped.size(), 5000u);
  EXPECT_EQ(mapped[0], (Point{12, 23}));

  std::vector<FreePath> paths(300, FreePath{{{1, 1}}, true});
  paths[1].pts.clear();
  // Unlike normalize, mapping keeps an empty path in its place, so output indexes still match
  // those of the source.
  const auto out = map_ink_paths(paths, 256, 1, 1, 0, 0);
  ASSERT_EQ(out.size(), 256u);
  EXPECT_TRUE(out[1].pts.empty());
  EXPECT_TRUE(out[1].closed);
}

TEST(Freeform, PointsToBox) {
  Freeform f;
  f.w = 0;  // scale 1 horizontally
  f.h = 10;
  f.paths.push_back({{{2, 5}}, false});
  // The height scales by 40 / 10 = 4, so y is 5 * 4 + 200 = 220. A width of 0 has no usable scale
  // and counts as 1, so x is 2 + 100 = 102.
  const auto mapped = ink_points_to_box(f, 100, 200, 50, 40);
  ASSERT_EQ(mapped.size(), 1u);
  EXPECT_EQ(mapped[0].pts[0], (Point{102, 220}));

  // 1e30 / 1e-30 is far beyond the range of float and would turn the points infinite.
  f.h = 1e-30f;  // a scale that overflows counts as 1
  EXPECT_EQ(ink_points_to_box(f, 0, 0, 1e30f, 1e30f)[0].pts[0], (Point{2, 5}));
}

TEST(Freeform, EraserDistance) {
  Freeform f;
  f.w = 10;
  f.h = 10;
  f.paths.push_back({{{0, 0}}, false});
  // The box has the freeform's own size, so the scale is 1. A path of one point has no side and is
  // measured to that point, here a 3-4-5 triangle.
  EXPECT_FLOAT_EQ(*ink_distance_in_box(f, 0, 0, 10, 10, 3, 4), 5);

  Freeform tri;
  tri.w = tri.h = 10;
  tri.paths.push_back({{{0, 0}, {10, 0}, {10, 10}}, true});
  // (0, 10) is nearest to the closing side from (10, 10) back to (0, 0).
  EXPECT_NEAR(*ink_distance_in_box(tri, 0, 0, 10, 10, 0, 10), std::sqrt(50.0f), 1e-4);
  // Both remaining sides are 10 away, at (0, 0) and at (10, 10); the closing side was nearer, at
  // (5, 5).
  tri.paths[0].closed = false;  // an open path has only two sides
  EXPECT_FLOAT_EQ(*ink_distance_in_box(tri, 0, 0, 10, 10, 0, 10), 10);
  // A segment of zero length measures to its point.
  Freeform dot;
  dot.paths.push_back({{{1, 1}, {1, 1}}, false});
  // From (1, 1) to (4, 5) is 3 across and 4 down. Projecting onto a segment without length would
  // divide by zero.
  EXPECT_FLOAT_EQ(*ink_distance_in_box(dot, 0, 0, 0, 0, 4, 5), 5);

  Freeform gone;
  gone.paths.push_back({{{kNaN, kNaN}}, false});
  gone.normalize();
  EXPECT_TRUE(ink_points_to_box(gone, 0, 0, 1, 1).empty());
  // No path left means no distance, which differs from a distance of 0. A NaN position gives none
  // either.
  EXPECT_FALSE(ink_distance_in_box(gone, 0, 0, 1, 1, 0, 0));
  EXPECT_FALSE(ink_distance_in_box(f, 0, 0, 10, 10, kNaN, 0));
}

TEST(WrapPolygon, FromUnitPoints) {
  // Points that are not finite are dropped before the count is checked, and the two left are fewer
  // than the three a polygon needs.
  const std::vector<Point> two_left = {{0, 0}, {kNaN, 0.5f}, {1, 1}};
  EXPECT_FALSE(WrapPolygon::from_unit_points(two_left, false));

  // One unit is 21600 steps, so this lands on 10.5 and shows that halves round away from zero, to
  // 11 and -11. The coordinate 10 would be 216000 and is held at 86400, four units.
  const float half_up = 10.5f / 21600.0f;
  const auto poly = WrapPolygon::from_unit_points(
      std::vector<Point>{{half_up, -half_up}, {10, -10}, {0.5f, 1}, {kInf, 0}}, true);
  ASSERT_TRUE(poly);
  EXPECT_TRUE(poly->edited);
  EXPECT_EQ(poly->points, (std::vector<WrapPoint>{{11, -11}, {86400, -86400}, {10800, 21600}}));

  std::vector<Point> many;
  // Point i converts to x = i, so a last x of 1023 shows that the first 1024 points were kept.
  for (int i = 0; i < 1500; ++i) many.push_back({static_cast<float>(i) / 21600.0f, 0});
  const auto capped = WrapPolygon::from_unit_points(many, false);
  ASSERT_EQ(capped->points.size(), 1024u);
  EXPECT_EQ(capped->points.back().x, 1023);
}

TEST(WrapPolygon, UnitPoints) {
  WrapPolygon big;
  // Stored directly, past the limit that from_unit_points keeps, so unit_points has to apply its
  // own cap. The values convert back as 21600 / 21600 = 1 and -10800 / 21600 = -0.5.
  big.points.assign(2000, WrapPoint{21600, -10800});
  const auto pts = big.unit_points();
  ASSERT_EQ(pts.size(), 1024u);
  EXPECT_EQ(pts[0], (Point{1, -0.5f}));
  WrapPolygon two;
  two.points = {{0, 0}, {1, 1}};
  // The minimum of three points holds when a polygon is made from unit points, not when it is read
  // back.
  EXPECT_EQ(two.unit_points().size(), 2u);
}

TEST(WrapOutline, Presets) {
  // These kinds have no preset outline, which is reported as an empty optional and not as an empty
  // list.
  for (ShapeKind k : {ShapeKind::Rectangle, ShapeKind::Line, ShapeKind::TextBox, ShapeKind::Freeform,
                      ShapeKind::StraightConnector, ShapeKind::ElbowConnector, ShapeKind::CurvedConnector}) {
    EXPECT_FALSE(preset_wrap_outline(k, std::nullopt, 10, 10)) << enum_name(k);
  }
  const auto ellipse = preset_wrap_outline(ShapeKind::Ellipse, std::nullopt, 10, 10);
  ASSERT_EQ(ellipse->size(), 48u);
  // The 48 points start at the right-hand side; 12 points on is a quarter turn, at the bottom,
  // since y grows downwards.
  expect_point((*ellipse)[0], 1, 0.5f);
  expect_point((*ellipse)[12], 0.5f, 1);  // clockwise on the page: down first
  // Outlines are in fractions of the frame, so the ellipse is the same for a 10 x 10 and a 1 x 1
  // shape.
  EXPECT_EQ(preset_wrap_outline(ShapeKind::FlowchartOr, std::nullopt, 1, 1), ellipse);

  const auto rounded = preset_wrap_outline(ShapeKind::RoundedRectangle, std::nullopt, 100, 50);
  ASSERT_EQ(rounded->size(), 28u);
  // Each of the four corners has 7 points. The default radius is 0.16 of the shorter side, 8 here,
  // which is 8 / 50 = 0.16 of the height and 8 / 100 = 0.08 of the width.
  expect_point((*rounded)[0], 1, 0.84f);
  expect_point((*rounded)[6], 0.92f, 1);
  const auto capped = preset_wrap_outline(ShapeKind::RoundedRectangle, 80000.0f, 100, 50);
  expect_point((*capped)[0], 1, 0.5f);  // r is half the shorter side
  const auto flat = preset_wrap_outline(ShapeKind::RoundedRectangle, std::nullopt, 0, 50);
  // Without a width the radius is 0, and the 7 points of the first corner fall together on it.
  for (const Point& p : std::span(*flat).subspan(0, 7)) expect_point(p, 1, 1);

  // Point 1 lies half the height back from the right edge, as a fraction of the width: 50 / 200
  // leaves 0.75. For 100 x 300 the result would be negative and is held at 0. A width that is zero
  // or NaN gives 0.5.
  const auto arrow_a = [](float w, float h) { return (*preset_wrap_outline(ShapeKind::Arrow, std::nullopt, w, h))[1].x; };
  EXPECT_FLOAT_EQ(arrow_a(200, 100), 0.75f);
  EXPECT_FLOAT_EQ(arrow_a(0, 100), 0.5f);
  EXPECT_FLOAT_EQ(arrow_a(100, 300), 0);
  EXPECT_FLOAT_EQ(arrow_a(kNaN, 300), 0.5f);

  EXPECT_EQ(preset_wrap_outline(ShapeKind::Star, std::nullopt, 1, 1)->size(), 10u);
  const auto heart = preset_wrap_outline(ShapeKind::Heart, std::nullopt, 1, 1);
  ASSERT_EQ(heart->size(), 40u);
  expect_point((*heart)[0], 0.5f, 0.3f);
  // A cubic Bézier curve at t = 0.1, where the weights are 0.729, 0.243, 0.027 and 0.001. Terms
  // with a zero coordinate are left out of the sums.
  expect_point((*heart)[1], 0.5f * 0.729f + 0.5f * 0.243f, 0.3f * 0.729f + 0.3f * 0.001f);
  expect_point((*heart)[20], 0.5f, 1);
}

TEST(ConvexHull, Table) {
  // The hull starts at the smallest x, then the smallest y, and the order of the result matters to
  // the comparison. Duplicates and points along an edge are dropped, so points on one line leave
  // just their two ends.
  expect_results<std::vector<WrapPoint>, std::vector<WrapPoint>>(convex_hull, {
      {{{0, 0}, {2, 0}, {1, 0}, {0, 0}}, {{0, 0}, {2, 0}}},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {{{3, 3}}, {{3, 3}}},
      {{}, {}},
      {{{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {2, 2}}},
      {{{5, 0}, {0, 5}, {-5, 0}, {0, -5}, {0, 0}, {4, 0}}, {{-5, 0}, {0, -5}, {5, 0}, {0, 5}}},
      // Extreme coordinates must not overflow the turn test.
      {{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}, {0, 0}},
       {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}}},
  });
}

TEST(SimplifyPolygon, Table) {
  const std::vector<WrapPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A limit below 3 acts as 3, so the result is still a polygon. All four corners of the square
  // are equally flat, and the first of them goes.
  for (std::size_t limit : {0u, 1u, 2u, 3u}) {
    EXPECT_EQ(simplify_polygon(square, limit), (std::vector<WrapPoint>{{10, 0}, {10, 10}, {0, 10}})) << limit;
  }
  EXPECT_EQ(simplify_polygon(square, 4), square);
  // The flattest vertex goes first.
  const std::vector<WrapPoint> bump = {{0, 0}, {5, 1}, {10, 0}, {10, 10}, {0, 10}};
  // Twice the area of the triangle at (5, 1) is 10, against at least 50 at the other vertices.
  EXPECT_EQ(simplify_polygon(bump, 4), square);
}

TEST(SimplifyPolygon, AgreesWithTheScanningRule) {
  // The rule itself, one full scan per removal, on a pseudo-random ring.
  std::vector<WrapPoint> ring;
  // A fixed seed and wrapping unsigned arithmetic give the same ring on every run.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 200; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double a = i * 6.283185307 / 200;
    // Radii from 1000 to 1255 make the ring uneven, so the vertices differ in flatness.
    const double r = 1000 + static_cast<double>(seed >> 16 & 0xFF);
    ring.push_back({static_cast<std::int32_t>(r * std::cos(a)), static_cast<std::int32_t>(r * std::sin(a))});
  }
  std::vector<WrapPoint> expect = ring;
  while (expect.size() > 20) {
    std::size_t best = 0;
    // Below zero means that no vertex has been measured yet.
    long long best_m = -1;
    const std::size_t n = expect.size();
    for (std::size_t i = 0; i < n; ++i) {
      const WrapPoint p = expect[(i + n - 1) % n], c = expect[i], q = expect[(i + 1) % n];
      // Twice the area of the triangle formed with both neighbours; 0 means the vertex lies on
      // their line. The cast widens the first factor so that the product is taken in 64 bits.
      const long long m = std::llabs((long long)(c.x - p.x) * (q.y - p.y) - (long long)(c.y - p.y) * (q.x - p.x));
      // The strict comparison keeps the earliest vertex on a tie; simplify_polygon has to break
      // ties the same way for the rings to agree.
      if (best_m < 0 || m < best_m) {
        best_m = m;
        best = i;
      }
    }
    // A removal gives both neighbours a new triangle, so old measures cannot be carried over and
    // the next pass scans afresh.
    expect.erase(expect.begin() + static_cast<std::ptrdiff_t>(best));
  }
  EXPECT_EQ(simplify_polygon(ring, 20), expect);
}

TEST(Connector, Sites) {
  // The order is top, left, bottom, right. Glued ends refer to sites by this index, so changing
  // the order would move existing connections.
  EXPECT_EQ(connection_sites(ShapeKind::Rectangle, 100, 50), (std::vector<Point>{{50, 0}, {0, 25}, {50, 50}, {100, 25}}));
  const auto ellipse = connection_sites(ShapeKind::Ellipse, 100, 100);
  ASSERT_EQ(ellipse.size(), 8u);
  // The upper left point of the circle: 50 - 50 * cos 45° = 14.64466.
  expect_point(ellipse[1], 14.64466f, 14.64466f);
  EXPECT_EQ(connection_sites(ShapeKind::Triangle, 4, 2).size(), 6u);
  EXPECT_EQ(connection_sites(ShapeKind::RightTriangle, 4, 2)[5], (Point{2, 1}));
  // A connector offers just its two ends, the start first.
  EXPECT_EQ(connection_sites(ShapeKind::ElbowConnector, 4, 2), (std::vector<Point>{{0, 0}, {4, 2}}));
  EXPECT_EQ(connection_sites(ShapeKind::Heart, kNaN, 2)[0], (Point{0, 0}));

  const Rect frame{10, 10, 100, 50};
  EXPECT_FALSE(connection_site_point(ShapeKind::Rectangle, frame, {}, 4));
  // The frame's centre is (60, 35) and site 0 lies 25 above it; a clockwise quarter turn puts it
  // 25 to the right, at x 85. In the next check the horizontal flip moves site 1 from the left
  // edge to the right, at x 110.
  expect_point(*connection_site_point(ShapeKind::Rectangle, frame, Rotation::make(false, false, 90), 0), 85, 35);
  expect_point(*connection_site_point(ShapeKind::Rectangle, frame, Rotation::make(true, false, 0), 1), 110, 35);
  EXPECT_FALSE(connection_site_point(ShapeKind::Rectangle, Rect{kInf, 0, 1, 1}, {}, 0));
}

TEST(Connector, NearestSite) {
  const Rect frame{0, 0, 100, 50};
  // (25, 12.5) is as far from site 0 (50, 0) as from site 1 (0, 25).
  const auto tie = nearest_connection_site(ShapeKind::Rectangle, frame, {}, {25, 12.5f});
  ASSERT_TRUE(tie);
  // On equal distances the lower index wins.
  EXPECT_EQ(tie->index, 0u);
  const auto right = nearest_connection_site(ShapeKind::Rectangle, frame, {}, {99, 26});
  EXPECT_EQ(right->index, 3u);
  // The nearest site is (100, 25), one away on each axis.
  EXPECT_FLOAT_EQ(right->distance, std::sqrt(2.0f));
  EXPECT_FALSE(nearest_connection_site(ShapeKind::Rectangle, Rect{kNaN, 0, 1, 1}, {}, {0, 0}));
}

// The position is held by the group child and the size by the shape inside it, so a connector
// update has to write both.
GroupChild shape_child(ShapeKind kind, float x, float y, float w, float h, ShapeExtra extra) {
  InlineObject::Shape s;
  s.kind = kind;
  s.w = w;
  s.h = h;
  s.extra = Boxed<ShapeExtra>::make(std::move(extra));
  return {x, y, InlineObject(std::move(s))};
}

// The id is what a ConnEnd names as its target.
ShapeExtra with_id(std::uint32_t id) {
  ShapeExtra e;
  e.id = id;
  return e;
}

// A ConnEnd holds the target's id and then the site index; an empty optional leaves that end free.
ShapeExtra glued(std::optional<ConnEnd> start, std::optional<ConnEnd> end) {
  ShapeExtra e;
  e.start = start;
  e.end = end;
  return e;
}

// Refers into the child, so it is valid just as long as the child is, and std::get throws if the
// object is no shape.
const InlineObject::Shape& shape(const GroupChild& c) { return std::get<InlineObject::Shape>(c.obj.v); }

TEST(Connector, UpdateFrames) {
  // Shape 1 at (0, 0) 100 x 50, shape 2 at (300, 0) 100 x 50; a connector
  // from shape 1's right side (site 3) to shape 2's left side (site 1).
  std::vector<GroupChild> kids = {
      shape_child(ShapeKind::Rectangle, 0, 0, 100, 50, with_id(1)),
      shape_child(ShapeKind::Rectangle, 300, 0, 100, 50, with_id(2)),
      shape_child(ShapeKind::StraightConnector, 0, 0, 1, 1, glued(ConnEnd{1, 3}, ConnEnd{2, 1})),
  };
  // The result tells whether anything changed. The ends are (100, 25) and (300, 25), which gives a
  // width of 200 and a height of 0.
  EXPECT_TRUE(update_connector_frames(kids));
  EXPECT_EQ(kids[2].x, 100);
  EXPECT_EQ(kids[2].y, 25);
  EXPECT_EQ(shape(kids[2]).w, 200);
  EXPECT_EQ(shape(kids[2]).h, 0);
  EXPECT_FALSE(shape(kids[2]).float_.flip_h);
  EXPECT_FALSE(update_connector_frames(kids));  // already in place

  // Shape 2 moves left past shape 1: the connector flips horizontally.
  kids[1].x = -300;
  EXPECT_TRUE(update_connector_frames(kids));
  // The start stays at (100, 25) and the end is now at (-300, 25). The frame begins at the smaller
  // x and is 400 wide, and the flip records that the end lies left of the start.
  EXPECT_EQ(kids[2].x, -300);
  EXPECT_EQ(shape(kids[2]).w, 400);
  EXPECT_TRUE(shape(kids[2]).float_.flip_h);
  EXPECT_FALSE(update_connector_frames(kids));

  // A rotated connector in place is still rewritten with rotation 0.
  std::get<InlineObject::Shape>(kids[2].obj.v).float_.rot = 30;
  EXPECT_TRUE(update_connector_frames(kids));
  // The frame is computed from the two end points alone, so a rotation left in place would swing
  // the ends off their sites.
  EXPECT_EQ(shape(kids[2]).float_.rot, 0);
}

TEST(Connector, MissingTargetKeepsTheEnd) {
  std::vector<GroupChild> kids = {
      shape_child(ShapeKind::Rectangle, 0, 0, 100, 50, with_id(1)),
      shape_child(ShapeKind::ElbowConnector, 500, 500, 10, 20, glued(ConnEnd{1, 2}, ConnEnd{7, 0})),
  };
  GroupChild& conn = kids[1];
  // Without the flip the end would be at (510, 520), so the free end has to be worked out from the
  // old frame and its flips.
  std::get<InlineObject::Shape>(conn.obj.v).float_.flip_v = true;  // end at (510, 500)
  EXPECT_TRUE(update_connector_frames(kids));
  // Start glued to (50, 50); the end stays at (510, 500).
  EXPECT_EQ(conn.x, 50);
  EXPECT_EQ(conn.y, 50);
  // From (50, 50) to (510, 500) is 460 by 450. The end now lies below the start, so the old
  // vertical flip has to go.
  EXPECT_EQ(shape(conn).w, 460);
  EXPECT_EQ(shape(conn).h, 450);
  EXPECT_FALSE(shape(conn).float_.flip_v);

  // A site the target does not have leaves the end too; non-connectors and
  // connectors without glued ends are never touched.
  std::vector<GroupChild> other = {
      shape_child(ShapeKind::Rectangle, 0, 0, 100, 50, glued(ConnEnd{1, 0}, std::nullopt)),
      shape_child(ShapeKind::CurvedConnector, 5, 5, 10, 10, ShapeExtra{}),
      shape_child(ShapeKind::StraightConnector, 5, 5, 10, 10, glued(ConnEnd{3, 99}, std::nullopt)),
  };
  other[0].obj = InlineObject(std::get<InlineObject::Shape>(other[0].obj.v));
  std::get<InlineObject::Shape>(other[0].obj.v).extra.reset();  // no extra: no id
  // A full copy, so the comparison below catches a change to any child and not just to a frame.
  const auto before = other;
  EXPECT_FALSE(update_connector_frames(other));
  EXPECT_EQ(other, before);
}

TEST(Connector, PathsAndCorner) {
  EXPECT_FALSE(connector_path(ShapeKind::Ellipse, 1, 1));
  EXPECT_EQ(connector_path(ShapeKind::ElbowConnector, 10, 4)->size(), 4u);
  const auto curve = connector_path(ShapeKind::CurvedConnector, 10, 4);
  ASSERT_EQ(curve->size(), 2u);
  // Both control points sit at half the width, so the curve leaves and arrives horizontally.
  EXPECT_EQ((*curve)[1], (PathSeg{PathSeg::Cubic{5, 0, 5, 4, 10, 4}}));

  // The radius is a share of the shorter side, here 100, with the adjustment counted in 100000ths:
  // 25000 gives 25. It is held to half that side, so 80000 gives 50, and the default is 0.16.
  // Negative or non-finite input gives 0.
  EXPECT_FLOAT_EQ(rounded_corner_radius(std::nullopt, 200, 100), 16);
  EXPECT_FLOAT_EQ(rounded_corner_radius(25000.0f, 200, 100), 25);
  EXPECT_FLOAT_EQ(rounded_corner_radius(80000.0f, 200, 100), 50);
  EXPECT_FLOAT_EQ(rounded_corner_radius(std::nullopt, -5, 100), 0);
  EXPECT_FLOAT_EQ(rounded_corner_radius(-100.0f, 200, 100), 0);
  EXPECT_FLOAT_EQ(rounded_corner_radius(kNaN, 200, 100), 0);
  EXPECT_FLOAT_EQ(rounded_corner_radius(std::nullopt, kInf, 100), 0);
}

// Each stored-list limit, just at it and just past it.
TEST(Limits, BothSides) {
  Freeform at;
  at.paths.assign(256, FreePath{std::vector<Point>(5000, Point{1, 1}), false});
  at.normalize();
  EXPECT_EQ(at.paths.size(), 256u);
  EXPECT_EQ(at.paths[255].pts.size(), 5000u);
  Freeform past;
  past.paths.assign(257, FreePath{std::vector<Point>(5001, Point{1, 1}), false});
  past.normalize();
  EXPECT_EQ(past.paths.size(), 256u);
  EXPECT_EQ(past.paths[0].pts.size(), 5000u);
  // Mapping uses the same limits as normalize, so a normalised freeform loses nothing more.
  EXPECT_EQ(ink_points_to_box(past, 0, 0, 1, 1).size(), 256u);

  // Mapping caps a freeform that never passed normalisation as well.
  Freeform raw;
  raw.paths.assign(257, FreePath{std::vector<Point>(5001, Point{1, 1}), false});
  const auto mapped = ink_points_to_box(raw, 0, 0, 1, 1);
  EXPECT_EQ(mapped.size(), 256u);
  EXPECT_EQ(mapped[0].pts.size(), 5000u);

  std::vector<Point> pts(1024, Point{0.5f, 0.5f});
  EXPECT_EQ(WrapPolygon::from_unit_points(pts, false)->points.size(), 1024u);
  pts.push_back({0.25f, 0.25f});
  const auto poly = WrapPolygon::from_unit_points(pts, false);
  EXPECT_EQ(poly->points.size(), 1024u);
  // The added point would have become 5400, so 10800 at the end shows that the surplus is cut from
  // the tail.
  EXPECT_EQ(poly->points.back(), (WrapPoint{10800, 10800}));
  EXPECT_EQ(poly->unit_points().size(), 1024u);
  WrapPolygon at_limit;
  at_limit.points.assign(1024, WrapPoint{});
  EXPECT_EQ(at_limit.unit_points().size(), 1024u);
  // The minimum of three counts points, not distinct ones: three equal points pass.
  EXPECT_EQ(WrapPolygon::from_unit_points(std::vector<Point>(3, Point{}), false)->points.size(), 3u);
}

}  // namespace
}  // namespace tavix::word
