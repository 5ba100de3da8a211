/*
 * Feeds small tables of outlined lines to outline_groups() and compares the whole result vector,
 * so the order of the groups counts as much as their content. lines() turns the short triples into
 * the map of line records that the function takes. A group is written as first line, last line,
 * level and hidden flag.
 */
#include "sheet/engine/detail/outline_groups.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>

namespace tavix {
namespace {

// (index, level, hidden) triples.
std::map<uint32_t, LineInfo> lines(std::initializer_list<std::tuple<uint32_t, int, bool>> list) {
  std::map<uint32_t, LineInfo> out;
  for (auto [index, level, hidden] : list) {
    LineInfo info;
    // The level is stored as given, so the case with level 9 hands outline_groups() a 9 and
    // expects it to be treated as 7.
    info.outline = static_cast<uint8_t>(level);
    info.hidden = hidden;
    out[index] = info;
  }
  return out;
}

using G = OutlineGroup;

TEST(OutlineGroups, RunsPerLevel) {
  struct Case {
    const char* name;
    std::map<uint32_t, LineInfo> lines;
    std::vector<OutlineGroup> groups;
  };
  const Case cases[] = {
      {"nested", lines({{2, 1, false}, {3, 2, false}, {4, 1, false}}), {G{3, 3, 2, false}, G{2, 4, 1, false}}},
      {"gap of a missing line", lines({{2, 1, false}, {3, 1, false}, {5, 1, false}, {6, 1, false}}),
       {G{2, 3, 1, false}, G{5, 6, 1, false}}},
      {"gap of a level-0 line", lines({{2, 1, false}, {3, 1, false}, {4, 0, true}, {5, 1, false}}),
       {G{2, 3, 1, false}, G{5, 5, 1, false}}},
      {"all hidden", lines({{7, 1, true}, {8, 1, true}}), {G{7, 8, 1, true}}},
      {"one visible member", lines({{7, 1, true}, {8, 1, false}, {9, 1, true}}), {G{7, 9, 1, false}}},
      {"level 9 counts as 7", lines({{1, 9, false}}),
       {G{1, 1, 7, false}, G{1, 1, 6, false}, G{1, 1, 5, false}, G{1, 1, 4, false}, G{1, 1, 3, false},
        G{1, 1, 2, false}, G{1, 1, 1, false}}},
      {"deeper closes before shallower at a gap",
       lines({{1, 2, true}, {2, 3, true}, {3, 1, false}, {10, 2, true}}),
       {G{2, 2, 3, true}, G{1, 2, 2, true}, G{1, 3, 1, false}, G{10, 10, 2, true}, G{10, 10, 1, true}}},
      {"no levels", lines({{1, 0, true}, {2, 0, false}}), {}},
      {"empty", {}, {}},
      {"last index", lines({{UINT32_MAX - 1, 1, false}, {UINT32_MAX, 1, false}}),
       {G{UINT32_MAX - 1, UINT32_MAX, 1, false}}},
      {"wrap is a gap", lines({{0, 1, false}, {UINT32_MAX, 1, false}}),
       {G{0, 0, 1, false}, G{UINT32_MAX, UINT32_MAX, 1, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outline_groups(c.lines), c.groups);
  }
}

}  // namespace
}  // namespace tavix
