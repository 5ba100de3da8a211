// The icon catalogue, its search, the path language and icon rendering.
#include "word/render/icons.h"

#include <gtest/gtest.h>

#include "common/text/tests/expect_each.h"
#include "common/text/tests/expect_results.h"

namespace tavix::word::render {
namespace {

// Checks built-in icons from lookup to pixels. Search results are reduced to their ids, so the
// expected lists fix the order of the matches as well as the matches themselves. Path texts go
// through the real parser inside a throwaway icon, and the parsed subpaths are compared by points,
// closing and fill. The rendering test then reads single pixels, relying on the geometry of one
// simple icon.
std::vector<std::string_view> ids(const std::vector<const IconDef*>& icons) {
  std::vector<std::string_view> out;
  for (const IconDef* i : icons) out.push_back(i->id);
  return out;
}

// The icon's id is what the parser puts before its messages, hence "test: " in the expected
// errors. Kind 0 leaves paths open unless they close themselves; 1 makes them fills.
std::expected<std::vector<IconSubpath>, std::string> parse(std::string_view text, std::uint8_t kind = 0) {
  const IconDef icon{"test", "Test", {}, {{kind, text}}, IconCategory::Shapes};
  return parse_svg_path(icon);
}

}  // namespace

TEST(IconCatalogue, CategoriesAndIds) {
  // The same total is expected of the empty search and of the parsed paths, so adding an icon
  // changes all three.
  EXPECT_EQ(icon_library().size(), 61u);
  // Names are trimmed and matched in any case, but only whole: "Arrow" is no category.
  expect_results<std::string_view, std::optional<IconCategory>>(icon_category_from_name, {
      {" arrows ", IconCategory::Arrows}, {"ARROWS", IconCategory::Arrows}, {"Transport", IconCategory::Transport},
      {"Arrow", std::nullopt}, {"Arrows!", std::nullopt},
  });
  // Ids are trimmed too, yet their case counts, unlike category names.
  ASSERT_TRUE(icon_by_id(" arrow-right "));
  EXPECT_EQ(icon_by_id(" arrow-right ")->label, "Arrow Right");
  EXPECT_FALSE(icon_by_id("Arrow-Right"));
}

TEST(IconCatalogue, Search) {
  using V = std::vector<std::string_view>;
  // Matching looks beyond the id: "fav" finds star and heart. A blank query with a category lists
  // that whole category, and "o" then drops only the triangle.
  expect_calls<const char*, std::optional<IconCategory>, V>(
      [](const char* query, const std::optional<IconCategory>& category) {
        return ids(search_icons(query, category));
      }, {
      {"ARROW", {}, {"arrow-right", "arrow-left", "arrow-up", "arrow-down", "refresh", "swap"}},
      {"message", {}, {"mail", "chat", "inbox"}},
      {"new user", {}, {"person-add"}},
      {"fav", {}, {"star", "heart"}},
      {"cell", {}, {"hexagon", "mobile"}},
      {"device", {}, {"laptop", "mobile"}},
      {"tr", {}, {"swap", "inbox", "tree", "triangle", "flag", "car", "bicycle", "airplane", "bus", "sailboat", "map-pin"}},
      {" \t ", IconCategory::Shapes, {"circle", "square", "triangle", "star", "hexagon"}},
      {"o", IconCategory::Shapes, {"circle", "square", "star", "hexagon"}},
  });
  EXPECT_EQ(search_icons("", {}).size(), 61u);
}

TEST(IconPaths, BuiltInShapes) {
  const auto& all = parsed_icon_paths();
  ASSERT_EQ(all.size(), 61u);
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_FALSE(all[i].empty()) << icon_library()[i].id;
  const auto arrow = parse_svg_path(*icon_by_id("arrow-right"));
  ASSERT_TRUE(arrow);
  ASSERT_EQ(arrow->size(), 2u);
  EXPECT_EQ((*arrow)[0].points, (std::vector<std::pair<float, float>>{{3.5f, 12}, {20, 12}}));
  EXPECT_EQ((*arrow)[1].points.size(), 3u);
  EXPECT_FALSE((*arrow)[1].closed);
  const auto cal = parse_svg_path(*icon_by_id("calendar"));
  ASSERT_EQ(cal->size(), 9u);
  // Exact counts pin how finely curves are flattened, so a changed step shows here even where the
  // drawing looks the same.
  EXPECT_EQ((*cal)[0].points.size(), 28u);
  EXPECT_TRUE((*cal)[0].closed);
  for (int i = 4; i < 9; ++i) EXPECT_TRUE((*cal)[i].fill && (*cal)[i].closed && (*cal)[i].points.size() == 48u);
  const auto wifi = parse_svg_path(*icon_by_id("wifi"));
  ASSERT_EQ(wifi->size(), 4u);
  EXPECT_EQ((*wifi)[0].points.size(), 13u);
  const auto cloud = parse_svg_path(*icon_by_id("cloud"));
  ASSERT_EQ(cloud->size(), 1u);
  EXPECT_EQ((*cloud)[0].points.size(), 76u);
  EXPECT_TRUE((*cloud)[0].closed);
}

TEST(IconPaths, LanguageCases) {
  EXPECT_EQ(parse("R0 0 10 10 0")->at(0).points.size(), 4u);
  // The limit is half the shorter side, 4 / 2, and the outline starts where the top edge meets the
  // right corner: 10 - 2 = 8.
  EXPECT_EQ(parse("R0 0 10 4 9")->at(0).points.front(), (std::pair<float, float>{8, 0}));  // radius cut to 2
  // A move with nothing drawn after it leaves no subpath, so only the second one counts.
  const auto lone = parse("M1 1 M2 2 L3 3");
  ASSERT_EQ(lone->size(), 1u);
  EXPECT_EQ(lone->at(0).points, (std::vector<std::pair<float, float>>{{2, 2}, {3, 3}}));
  EXPECT_EQ(parse("M1 1 L2 2 3 4")->at(0).points.size(), 3u);
  // Further pairs after M are taken as lines.
  EXPECT_EQ(parse("M1 1 2 2")->at(0).points, (std::vector<std::pair<float, float>>{{1, 1}, {2, 2}}));
  // A minus sign starts a new number without a separator.
  EXPECT_EQ(parse("M3-4 L5 6")->at(0).points.front(), (std::pair<float, float>{3, -4}));
  EXPECT_TRUE(parse("M0 0 L1 1", 1)->at(0).closed);  // fill paths are closed
  // A text that parses gives a marker instead, since error() may not be called on a result holding
  // a value.
  const auto error_of = [](const char* text) {
    const auto r = parse(text);
    return r ? std::string("<parsed>") : r.error();
  };
  // Z also ends the current point, so drawing on needs a new M. Command letters are
  // case-sensitive.
  expect_each(error_of, {
      {"L1 1", "test: L without a current point"},
      {"M1 1 Z L2 2", "test: L without a current point"},
      {"O1 1 0", "test: bad circle"},
      {"A1 1 1 0 721", "test: bad arc"},
      {"A1 1 0 0 90", "test: bad arc"},
      {"R0 0 0 1 1", "test: bad rectangle"},
      {"M1 1 l2 2", "test: unknown command l"},
      {"M0 0 Q1 1 2", "test: Q needs 4 numbers"},
      {"1 1", "test: number without a command"},
      {"M1..5 2", "test: bad number 1..5"},
      {"M1e5 2", "test: M needs 2 numbers"},  // 1e5 is 1, the letter e and 5
      {"M1 2 e5", "test: unknown command e"},
  });
}

TEST(IconRendering, SizesColourAndStrokeWidth) {
  const IconDef& plus = *icon_by_id("plus");
  // Sizes below 8, zero included, are raised to 8.
  EXPECT_EQ(render_icon(plus, 0, 0).width, 8u);
  EXPECT_EQ(render_icon(plus, 5, 0).height, 8u);
  const PagePixmap pm = render_icon(plus, 24, 0x120000FF);  // red; the high byte is ignored
  ASSERT_EQ(pm.width, 24u);
  const auto px = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = pm.data.data() + (std::size_t(y) * pm.width + x) * 4;
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  // The vertical bar runs along x = 12, 2 pixels wide: columns 11 and 12.
  EXPECT_EQ(px(11, 7), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(px(12, 7), (std::array<int, 4>{255, 0, 0, 255}));
  // The bar's edges fall on pixel borders, 11 and 13, so its neighbours get no partial coverage.
  EXPECT_EQ(px(10, 7)[3], 0);
  EXPECT_EQ(px(13, 7)[3], 0);
  EXPECT_EQ(px(2, 2)[3], 0);
  const PagePixmap big = render_icon(plus, 48, 0xFF00);
  // This is pixel (11, 7) of the small picture doubled; the stroke grows with the size.
  const std::uint8_t* q = big.data.data() + (std::size_t(14) * 48 + 22) * 4;
  EXPECT_EQ(q[1], 255);  // 4 pixels wide at 48: columns 22..25
  // A path that fails to parse draws nothing, leaving the pixmap transparent.
  const IconDef broken{"broken", "Broken", {}, {{0, "L1 1"}}, IconCategory::Shapes};
  const PagePixmap none = render_icon(broken, 16, 0);
  for (std::uint8_t b : none.data) ASSERT_EQ(b, 0);
}

}  // namespace tavix::word::render
