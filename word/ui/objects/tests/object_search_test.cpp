/*
 * Checks the page order in which `find_object_hit` asks its callback, and the JSON form of a tab
 * stop. The callbacks stand in for a real page search, so no layout is needed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "word/ui/objects/object_search.h"

namespace tavix::word::ui {
namespace {

TEST(FindObjectHit, ThePointerPageFirstThenPageOrder) {
  struct Case {
    std::size_t pages, preferred;
    std::vector<std::size_t> order;
  };
  // The preferred page is not asked twice, and one out of range, such as 7 of 3, leaves plain page
  // order.
  const Case cases[] = {{3, 1, {1, 0, 2}}, {3, 0, {0, 1, 2}}, {3, 7, {0, 1, 2}}, {0, 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << " pages, preferred " << c.preferred);
    std::vector<std::size_t> visited;
    const auto none = find_object_hit<int>(c.pages, c.preferred, [&](std::size_t p) -> std::optional<int> {
      visited.push_back(p);
      return std::nullopt;
    });
    EXPECT_FALSE(none);
    EXPECT_EQ(visited, c.order);
  }
  // A hit on the preferred page wins over an earlier page's.
  const auto hit = find_object_hit<int>(3, 2, [](std::size_t p) -> std::optional<int> {
    return p == 1 ? std::nullopt : std::optional<int>(int(p));
  });
  EXPECT_EQ(hit, 2);
  // Pages 1 and 0 both miss before page 2 answers.
  const auto later = find_object_hit<int>(3, 1, [](std::size_t p) -> std::optional<int> {
    return p == 2 ? std::optional<int>(20) : std::nullopt;
  });
  EXPECT_EQ(later, 20);
}

TEST(TabStopJson, NamesAlignmentAndLeader) {
  const JsonValue right = tab_stop_json(TabStop{144, TabAlign::Right, TabLeader::None});
  EXPECT_FLOAT_EQ(right["pos"].get<float>(), 144);
  EXPECT_EQ(right["align"], "right");
  EXPECT_EQ(right["leader"], "none");
  const JsonValue dots = tab_stop_json(TabStop{36.5f, TabAlign::Decimal, TabLeader::MiddleDot});
  EXPECT_EQ(dots["align"], "decimal");
  EXPECT_EQ(dots["leader"], "middleDot");
  // The count guards against extra fields slipping into the object.
  EXPECT_EQ(dots.size(), 3u);
}

}  // namespace
}  // namespace tavix::word::ui
