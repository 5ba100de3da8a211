/*
 * Checks list numbering: definitions in abstracts describe nine levels, and instances in nums
 * point to them by id. Labels come from label_text, which advances the caller's ListCounters on
 * each successful call, so the order of calls is part of every expectation. Counts belong to the
 * definition, so instances that share one also share its progress. The remaining tests cover
 * templates, the choice of free ids and the start values reported per level.
 */
#include "word/doc/numbering.h"

#include <gtest/gtest.h>

namespace tavix::word {
namespace {

struct Walk {
  // Held by reference, so instances added to the numbering after the walk begins are seen by later
  // calls. The numbering must outlive the walk.
  const Numbering& n;
  ListCounters c;
  // Not a pure query: each call counts one more paragraph at that level.
  std::string at(std::uint32_t num, std::uint32_t level) {
    auto r = n.label_text(c, num, level);
    return r ? r->first : "<none>";
  }
};

TEST(Numbering, NumberedTemplateWalk) {
  Numbering n;
  const auto id = n.add_list(*ListTemplate::from_name("numbered"));
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, 1u);
  EXPECT_EQ(n.abstracts[0].id, 0u);
  Walk w{n, {}};
  // Returning to level 0 restarts level 1, hence the second a. Level 12 is beyond the last level
  // and is treated as level 8, so the final step continues the same count with ii.
  const std::pair<std::uint32_t, const char*> steps[] = {
      {0, "1."}, {1, "a."}, {0, "2."}, {1, "a."}, {1, "b."}, {2, "i."}, {12, "i."}, {8, "ii."}};
  for (const auto& [level, want] : steps) {
    SCOPED_TRACE(level);
    EXPECT_EQ(w.at(*id, level), want);
  }
}

TEST(Numbering, RestartAfterAndSharedCounters) {
  Numbering n;
  auto levels = nine_levels(*ListTemplate::from_name("legal"));
  // The value is one-based, so 1 means level index 0. After 1.2. the count at level 2 goes on from
  // 1 to 2.
  levels[2].restart_after = 1;  // only level 0 restarts it
  const auto id = *n.add(levels, std::nullopt);
  Walk w{n, {}};
  EXPECT_EQ(w.at(id, 0), "1.");
  EXPECT_EQ(w.at(id, 1), "1.1.");
  EXPECT_EQ(w.at(id, 2), "1.1.1.");
  EXPECT_EQ(w.at(id, 1), "1.2.");
  EXPECT_EQ(w.at(id, 2), "1.2.2.");  // level 1 advancing keeps level 2
  EXPECT_EQ(w.at(id, 0), "2.");
  EXPECT_EQ(w.at(id, 2), "2.1.1.");  // level 0 advancing resets it (level 1 shows its start)

  // A second instance on the same definition continues; a restarted one starts again.
  n.nums.push_back(Num{7, n.nums[0].abstract_id, {}, {}});
  const auto again = *n.restart(id);
  EXPECT_EQ(w.at(7, 0), "3.");
  EXPECT_EQ(w.at(again, 0), "1.");
  // The restarted instance reset the count they share, so instance 7 goes on from 1 to 2 rather
  // than from 3 to 4.
  EXPECT_EQ(w.at(7, 0), "2.");
}

TEST(Numbering, StartOverridesAndLabelText) {
  Numbering n;
  const auto id = *n.add_list(*ListTemplate::from_name("numbered"));
  n.nums[0].start_overrides = {{0, 5}};
  Walk w{n, {}};
  EXPECT_EQ(w.at(id, 0), "5.");

  // An override of 0 or 1 does not displace the start of 3 set on the level, unlike the 5 above.
  for (std::uint32_t s : {0u, 1u}) {
    Numbering m;
    auto levels = nine_levels(*ListTemplate::from_name("numbered"));
    levels[0].start = 3;
    const auto mid = *m.add(levels, std::nullopt);
    m.nums[0].start_overrides = {{0, s}};
    Walk v{m, {}};
    EXPECT_EQ(v.at(mid, 0), "3.");
  }

  struct Case {
    const char* text;
    bool legal;
    NumFormat level0;
    const char* want;
  };
  // A placeholder is a percent sign and a one-based level digit; other percent signs stay as text,
  // so %a%%1 gives %a%2. The legal flag turns roman numbers into decimal but leaves the
  // zero-padded format alone, hence 02-1.
  const Case cases[] = {
      {"%1.%2.", true, NumFormat::UpperRoman, "2.1."},
      {"%1.%2.", false, NumFormat::UpperRoman, "II.1."},
      {"%1-%2", true, NumFormat::DecimalZero, "02-1"},
      {"100%", false, NumFormat::Decimal, "100%"},
      {"%a%%1", false, NumFormat::Decimal, "%a%2"},
      {"(%3)", false, NumFormat::Decimal, "(i)"},  // level 2 unstarted: its start, its format
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Numbering m;
    auto levels = nine_levels(*ListTemplate::from_name("numbered"));
    levels[0].format = c.level0;
    levels[1].text = c.text;
    levels[1].legal = c.legal;
    levels[1].format = NumFormat::Decimal;
    const auto mid = *m.add(levels, std::nullopt);
    Walk v{m, {}};
    // Two calls bring level 0 to 2, so its number can be told apart from the 1 of level 1.
    v.at(mid, 0);
    v.at(mid, 0);
    EXPECT_EQ(v.at(mid, 1), c.want);
  }
}

TEST(Numbering, CounterSaturates) {
  Numbering n;
  const auto id = *n.add_list(*ListTemplate::from_name("numbered"));
  ListCounters c;
  n.label_text(c, id, 0);
  // The level is already running, so the next call must advance from the largest 32-bit value. It
  // has to stay there, since wrapping would print 0.
  c.counters[0][0] = 4294967295u;
  EXPECT_EQ(n.label_text(c, id, 0)->first, "4294967295.");
  EXPECT_EQ(c.counters_for(n, id)->at(0), 4294967295u);
}

TEST(Numbering, MissingDefinitionsAndNoneFormat) {
  Numbering n;
  // Definition 42 does not exist. Such an instance gives no label, just like the unknown instance
  // 99 below.
  n.nums.push_back(Num{3, 42, {}, {}});
  ListCounters c;
  EXPECT_FALSE(n.label_text(c, 3, 0));
  EXPECT_FALSE(n.has_label(3, 0));
  EXPECT_FALSE(n.label_text(c, 99, 0));
  const auto id = *n.add_list(*ListTemplate::from_name("bullet"));
  EXPECT_TRUE(n.has_label(id, 20));
  EXPECT_EQ(n.label_text(c, id, 1)->first, "\u25CB");
  // A level without a number format has no label, nor counts.
  n.abstracts.back().levels[2].format = NumFormat::None;
  EXPECT_FALSE(n.has_label(id, 2));
  EXPECT_FALSE(n.label_text(c, id, 2));
  EXPECT_EQ(c.counters_for(n, id)->at(2), 0u);
}

TEST(Numbering, Templates) {
  const auto levels = nine_levels(*ListTemplate::from_name("outline"));
  EXPECT_EQ(levels[0].format, NumFormat::UpperRoman);
  EXPECT_EQ(levels[5].format, NumFormat::Decimal);
  EXPECT_EQ(levels[8].indent, 324.0f);
  const auto legal = nine_levels(*ListTemplate::from_name("multilevel"));
  EXPECT_EQ(legal[8].text, "%1.%2.%3.%4.%5.%6.%7.%8.%9.");
  EXPECT_EQ(legal[2].indent, 68.0f);
  EXPECT_EQ(legal[2].hanging, 32.0f);
  // A name of a single character makes a bullet template, counted in code points rather than
  // bytes, so this three-byte star qualifies and ab does not. The character is used at level 0
  // only; level 1 has the usual circle.
  const auto star = nine_levels(*ListTemplate::from_name("\u2605"));
  EXPECT_EQ(star[0].text, "\u2605");
  EXPECT_EQ(star[0].chr.font, "Segoe UI Symbol");
  EXPECT_EQ(star[1].text, "\u25CB");
  EXPECT_EQ(star[1].chr.font, "Arial");
  EXPECT_FALSE(Level::bullet(0, U'-').chr.font);
  EXPECT_FALSE(Level::bullet(0, 0x2013).chr.font);
  EXPECT_FALSE(ListTemplate::from_name("ab"));
  EXPECT_FALSE(ListTemplate::from_name(""));

  Numbering n;
  EXPECT_FALSE(n.find_list(*ListTemplate::from_name("numbered")));
  // The bullet list comes first, so the search has to look past it. The names number and numbered
  // lead to the same list.
  n.add_list(*ListTemplate::from_name("bullet"));
  const auto id = n.add_list_id(*ListTemplate::from_name("number"));
  EXPECT_EQ(n.find_list(*ListTemplate::from_name("numbered")), id);
}

TEST(Numbering, IdsAndLevelStarts) {
  EXPECT_EQ(next_free_id({}, 1), 1u);
  EXPECT_EQ(next_free_id({0}, 1), 1u);
  // The result is one above the highest id, leaving gaps alone. Only when that would overflow is
  // the lowest free id from the given minimum used, which is 3 in the next check.
  EXPECT_EQ(next_free_id({5, 2}, 1), 6u);
  EXPECT_EQ(next_free_id({4294967295u, 1, 2, 2}, 1), 3u);
  EXPECT_EQ(next_free_id({4294967295u, 0}, 0), 1u);

  Numbering n;
  for (std::uint32_t id : {3u, 1u, 7u, 4u}) n.abstracts.push_back(AbstractNum{id, {}, {}, {}, {}, {}});
  // Ids of at least 4 are returned in stored order, not sorted.
  EXPECT_EQ(n.abstract_ids_from(4), (std::vector<std::uint32_t>{7, 4}));
  n.abstracts.clear();
  n.abstracts.push_back(AbstractNum{4294967295u, {}, {}, {}, {}, {}});
  n.nums.push_back(Num{4294967295u, 4294967295u, {}, {}});
  // Both highest ids are at the 32-bit limit, so each search falls back to its own minimum: 1 for
  // instances, 0 for definitions.
  const auto id = n.add({}, std::string("x"));
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, 1u);
  EXPECT_EQ(n.abstracts.back().id, 0u);

  Numbering m;
  const auto lid = *m.add_list(*ListTemplate::from_name("numbered"));
  Level over;
  over.start = 9;
  // A level override on the instance wins over the definition, so level 2 must report a start of
  // 9.
  m.nums[0].level_overrides.push_back({2, over});
  const auto starts = m.level_starts(lid, 0, 9);
  ASSERT_EQ(starts.size(), 9u);
  EXPECT_EQ(starts[2], (std::pair<std::uint8_t, std::uint32_t>{2, 9}));
  EXPECT_TRUE(m.level_starts(99, 0, 9).empty());
}

}  // namespace
}  // namespace tavix::word
