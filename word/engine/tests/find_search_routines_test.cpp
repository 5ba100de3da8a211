/*
 * Checks helper routines used around searching: prefixes of block paths, text ranges that belong
 * to tracked moves, the nearest position with a given mark, and tables that use a style, also when
 * nested. The tests call the routines directly on small hand-made values, without a session or a
 * find state, so each expected result can be worked out from the few lines above it.
 */
#include <gtest/gtest.h>

#include "word/doc/table.h"
#include "word/engine/detail/search.h"

namespace tavix::word {
namespace {

// Adds the prefixes whose lengths run from `first` up to but not including `end`, and no longer
// than the path itself. {3, 0} with 1 and 6 gives lengths 1 and 2, an empty range gives none, and
// the empty path has just its prefix of length 0.
TEST(SearchRoutines, PathPrefixes) {
  struct Case {
    IndexPath path;
    std::size_t first, end;
    std::set<IndexPath> want;
  };
  const Case cases[] = {
      {{3, 0, 1, 2}, 1, 4, {{3}, {3, 0}, {3, 0, 1}}},
      {{3, 0}, 1, 6, {{3}, {3, 0}}},
      {{3, 0, 1}, 2, 2, {}},
      {{}, 0, 3, {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(index_path_text(c.path));
    std::set<IndexPath> got;
    path_prefixes(c.path, c.first, c.end, got);
    EXPECT_EQ(got, c.want);
  }
}

TEST(SearchRoutines, MovedRunRanges) {
  Document doc;
  // The ins and del values set below are indexes into this list, so the order of these four
  // entries matters.
  doc.revisions.mut().push_back(Revision{RevisionKind::insert, "A", "", std::string("m1")});
  doc.revisions.mut().push_back(Revision{RevisionKind::remove, "A", "", std::string("m1")});
  doc.revisions.mut().push_back(Revision{RevisionKind::insert, "A", "", std::nullopt});
  doc.revisions.mut().push_back(Revision{RevisionKind::insert, "A", "", std::string("other")});
  Paragraph p = Paragraph::from_text("aabbccddeef", CharProps{});
  auto mark = [&](std::size_t a, std::size_t b, std::optional<std::uint32_t> ins, std::optional<std::uint32_t> del) {
    ASSERT_TRUE(p.format_range(a, b, [&](CharProps& c) {
      c.ins = ins;
      c.del = del;
    }));
  };
  mark(0, 2, 0, 1);              // both sides of move m1
  mark(2, 4, 2, std::nullopt);   // no move name
  mark(4, 6, 9, std::nullopt);   // index out of range
  mark(6, 8, 3, std::nullopt);   // another move
  mark(8, 10, std::nullopt, 1);  // deletion of m1
  const std::set<std::string> moves{"m1"};
  // 100 is added to each offset, so the run at 8 to 10 becomes 108 to 110. The two flags tell
  // whether the insertion or the deletion belongs to a wanted move.
  EXPECT_EQ(moved_run_ranges(p.runs, 100, doc, moves),
            (std::vector<MovedRunRange>{{100, 102, true, true}, {108, 110, false, true}}));
  EXPECT_TRUE(moved_run_ranges(p.runs, 0, doc, {}).empty());

  // A run of length zero still gives a range, with equal ends.
  RunList zero;
  CharProps moved;
  moved.ins = 0;
  zero.push_back(word::Run{0, Cow<CharProps>(moved)});
  EXPECT_EQ(moved_run_ranges(zero, 5, doc, moves), (std::vector<MovedRunRange>{{5, 5, true, false}}));
}

TEST(SearchRoutines, NearestMarkedPosition) {
  // Of the positions 0 to 5, 2 is ruled out by its level, 3 by its mark and 5 because the mark
  // list is shorter. That leaves 0, 1 and 4.
  const std::vector<std::uint8_t> levels{1, 1, 10, 1, 1, 1};
  const std::vector<std::optional<std::uint64_t>> marks{7, 7, 7, 5, 7};
  // The value to beat, as distance and position. It comes back unchanged when nothing qualifies.
  const std::pair<std::uint64_t, std::uint64_t> far{UINT64_MAX, 0};
  // 1 and 3... 3 has another mark; 0 and 4 around target 2: 1 is nearer.
  EXPECT_EQ(nearest_marked_position(0, 6, levels, {}, marks, 7, 2, far), (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
  // Equal distances on both sides give the lower one.
  EXPECT_EQ(nearest_marked_position(0, 6, levels, {1}, marks, 7, 2, far),
            (std::pair<std::uint64_t, std::uint64_t>{2, 0}));
  // A taken position is never returned, even at the target; a table (level 10) neither.
  EXPECT_EQ(nearest_marked_position(0, 6, levels, {0, 1, 4}, marks, 7, 2, far), far);
  EXPECT_EQ(nearest_marked_position(0, 6, levels, {}, marks, 7, 4, far), (std::pair<std::uint64_t, std::uint64_t>{0, 4}));
  // Past the end of the level table or of the mark list nothing qualifies.
  EXPECT_EQ(nearest_marked_position(5, 9, levels, {}, marks, 7, 5, far), far);
}

// Puts the styled table inside `depth` outer ones, which don't get the style. The empty paragraph
// follows because a Word table cell has to end with one.
Table nested(std::uint32_t depth, std::string_view innermost_style) {
  Table t = Table::new_grid(1, 1, 100);
  if (depth == 0) {
    t.props.style = std::string(innermost_style);
    return t;
  }
  t.rows[0].cells[0].blocks = BlockList{Block::shared(nested(depth - 1, innermost_style)),
                                        Block::shared(Paragraph::from_text("", CharProps{}))};
  return t;
}

TEST(SearchRoutines, TablesUsingAStyle) {
  EXPECT_TRUE(table_uses_style(nested(0, "Grid"), "Grid", 0));
  EXPECT_FALSE(table_uses_style(nested(0, "Grid"), "grid", 0));
  EXPECT_TRUE(table_uses_style(nested(3, "Grid"), "Grid", 0));
  EXPECT_TRUE(any_child_match(nested(3, "Grid").rows, "Grid", 0));
  // any_child_match looks at tables inside the rows, so a style on the outer table itself doesn't
  // count.
  EXPECT_FALSE(any_child_match(nested(0, "Grid").rows, "Grid", 0));
  EXPECT_TRUE(table_uses_style(nested(32, "Grid"), "Grid", 0));
  // The descent is bounded: 32 levels down is still reached, 40 is not.
  EXPECT_FALSE(table_uses_style(nested(40, "Grid"), "Grid", 0));
}

}  // namespace
}  // namespace tavix::word
