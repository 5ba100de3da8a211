// Value lists of embedded charts as read and written: cached texts as
// numbers, point counts and series caches.
#include <gtest/gtest.h>

#include <cmath>

#include "word/docx/detail/drawingml/chart_lists.h"
#include "drawing_xml_fixture.h"

namespace tavix {
namespace {

using draw_test::parse_element;

// The strict reader rejects the whole list on one bad text, while the lenient one turns that text
// into a gap. An empty text is a gap for both. Infinity, NaN and a leading space do not count as
// numbers.
TEST(ChartLists, CachedTextsAsValues) {
  struct Case {
    std::vector<std::string> texts;
    std::optional<OptionalValues> strict;  // none: the whole list fails
    OptionalValues lenient;
  };
  const Case cases[] = {
      {{"1", "", "2.5e3"}, OptionalValues{1.0, std::nullopt, 2500.0}, {1.0, std::nullopt, 2500.0}},
      {{"1", "n/a"}, std::nullopt, {1.0, std::nullopt}},
      {{"inf"}, std::nullopt, {std::nullopt}},
      {{"NaN", ""}, std::nullopt, {std::nullopt, std::nullopt}},
      {{" 1"}, std::nullopt, {std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.front());
    EXPECT_EQ(parse_cached_values(c.texts), c.strict);
    EXPECT_EQ(parse_optional_values(c.texts), c.lenient);
  }
  EXPECT_EQ(category_numbers(3), (OptionalValues{1.0, 2.0, 3.0}));
  EXPECT_TRUE(category_numbers(0).empty());

  // Only absent points are reported: the empty text at index 2 is present, so the result is 1 and
  // 3.
  const std::vector<std::optional<std::string>> points{"1", std::nullopt, "", std::nullopt};
  EXPECT_EQ(missing_point_indices(points), (std::vector<std::size_t>{1, 3}));
}

// An unreadable count is 0, including the twenty-digit one, which does not fit in 64 bits.
TEST(ChartLists, PointCountsAndSeriesCaches) {
  struct Case {
    const char* val;
    std::uint64_t count;
  };
  const Case cases[] = {{"+12", 12}, {"-3", 0}, {"12a", 0}, {"", 0}, {"+", 0}, {"99999999999999999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.val);
    const XmlElement e = parse_element(std::string("<c:ser><c:val><c:numRef><c:numCache><c:ptCount val=\"") + c.val +
                                       "\"/></c:numCache></c:numRef></c:val></c:ser>");
    const XmlElement* list[] = {&e};
    // The second argument is a lower bound: with 5 given, "+12" still yields 12 but "-3" yields 5.
    EXPECT_EQ(max_point_count(list, 0), c.count);
    EXPECT_EQ(max_point_count(list, 5), std::max<std::uint64_t>(5, c.count));
  }

  // The series holds both c:val and c:yVal so that the flag of read_series_caches can be seen to
  // choose between them: false gives three values, of which the empty and the non-numeric are
  // gaps, and true gives the single 7.
  const XmlElement named = parse_element(
      "<c:ser><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>deep</c:v></c:pt></c:strCache></c:strRef></c:tx>"
      "<c:val><c:numLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1.5</c:v></c:pt>"
      "<c:pt idx=\"1\"><c:v></c:v></c:pt><c:pt idx=\"2\"><c:v>abc</c:v></c:pt></c:numLit></c:val>"
      "<c:yVal><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt></c:numLit></c:yVal></c:ser>");
  const XmlElement direct = parse_element("<c:ser><c:tx><c:v>Sales</c:v></c:tx></c:ser>");
  const XmlElement* list[] = {&named, &direct};
  const auto caches = read_series_caches(list, false);
  ASSERT_EQ(caches.size(), 2u);
  EXPECT_EQ(caches[0].first, "");  // the name is only a direct c:tx/c:v
  EXPECT_EQ(caches[0].second, (OptionalValues{1.5, std::nullopt, std::nullopt}));
  EXPECT_EQ(caches[1].first, "Sales");
  EXPECT_TRUE(caches[1].second.empty());
  EXPECT_EQ(read_series_caches(list, true)[0].second, (OptionalValues{7.0}));
}

}  // namespace
}  // namespace tavix
