/*
 * Checks where a keyboard jump lands and how far the view scrolls to follow it. The jumps take a
 * start cell and return a target cell, reading the sheet where its data decides the stop;
 * page_move needs no sheet. The scroll and band checks work on plain positions along one axis.
 */
#include "src/grid/navigation.h"
#include "common/text/tests/expect_named_calls.h"

#include <gtest/gtest.h>

namespace tavix::grid {
namespace {

// Column B holds B2:B4 and B8; row 2 holds B2 and E2; nothing else.
Sheet data_sheet() {
  Sheet s("Dati");
  for (uint32_t r : {1u, 2u, 3u, 7u}) s.put_value(r, 1, Value::number(r));
  s.put_value(1, 4, Value::number(9));
  return s;
}

TEST(Navigation, CtrlArrowsStopAtTheEdgesOfTheData) {
  const Sheet s = data_sheet();
  const auto f = [&](const auto& start, const auto& dr, const auto& dc) { return data_edge(s, start, dr, dc); };
  expect_named_calls<CellRef, int, int, CellRef>(f, {
      {"into a block: its last filled cell", {1, 1}, 1, 0, {3, 1}},
      {"from a block's end: the next filled cell", {3, 1}, 1, 0, {7, 1}},
      {"past the last one: the sheet's last row", {7, 1}, 1, 0, {kMaxRow, 1}},
      {"up from below the data", {20, 1}, -1, 0, {7, 1}},
      {"up from the top of the block: the sheet's first row", {1, 1}, -1, 0, {0, 1}},
      {"along a row to the next filled cell", {1, 1}, 0, 1, {1, 4}},
      {"right past the data: the sheet's last column", {1, 4}, 0, 1, {1, kMaxCol}},
      {"left from the first column stays", {1, 0}, 0, -1, {1, 0}},
      {"an empty column: the sheet's last row", {0, 9}, 1, 0, {kMaxRow, 9}},
  });
  const Sheet empty("Vuoto");
  EXPECT_EQ(data_edge(empty, {4, 4}, 1, 0), (CellRef{kMaxRow, 4}));
  EXPECT_EQ(data_edge(empty, {4, 4}, 0, -1), (CellRef{4, 0}));
}

TEST(Navigation, EndCtrlEndAndPagesReachTheWholeSheet) {
  const Sheet s = data_sheet();
  // Row 7 comes from B8 and column 4 from E2, so the last used cell is a corner that holds nothing
  // itself.
  EXPECT_EQ(last_used_cell(s), (CellRef{7, 4}));
  EXPECT_EQ(last_used_cell(Sheet("Vuoto")), (CellRef{0, 0}));
  // Row 5 is empty, yet its end is column 4: the sheet's used width counts, not the row's.
  EXPECT_EQ(row_end(s, {5, 0}), (CellRef{5, 4}));
  EXPECT_EQ(row_end(s, {5, 6}), (CellRef{5, 6})) << "already past the used columns";
  EXPECT_EQ(row_end(Sheet("Vuoto"), {5, 2}), (CellRef{5, 2}));
  EXPECT_EQ(page_move({10, 2}, 1, 25), (CellRef{35, 2}));
  // 10 - 25 falls before the first row, so the move stops at row 0.
  EXPECT_EQ(page_move({10, 2}, -1, 25), (CellRef{0, 2}));
  EXPECT_EQ(page_move({kMaxRow - 3, 0}, 1, 25), (CellRef{kMaxRow, 0}));
  EXPECT_EQ(page_move({10, 0}, 1, 0), (CellRef{11, 0})) << "a page is at least a row";
}

TEST(Navigation, ScrollingShowsTheItemWithItsMargin) {
  struct Case {
    const char* what;
    float item_start, item_end;
    float scroll;
  };
  // A view from 100 to 300, a margin of 10.
  const Case cases[] = {
      {"inside: no scroll", 150, 170, 0},
      {"below: its bottom and margin come into view", 320, 340, 50},
      {"above: its top and margin", 40, 60, -70},
      {"taller than the view: its top", 120, 400, 10},
  };
  // Below the view the scroll is item end + margin - view end: 340 + 10 - 300 = 50. Above it, item
  // start - margin - view start: 40 - 10 - 100 = -70. The tall item would need 110 to show its
  // end, but its start wins with 120 - 10 - 100 = 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(scroll_to_show(100, 300, c.item_start, c.item_end, 10), c.scroll);
  }
}

TEST(Navigation, AHeaderBandStaysInSightUntilTheGridLeaves) {
  // A grid from 50 to 1050 with a band of 20.
  EXPECT_FLOAT_EQ(sticky_band_start(50, 1050, 20, 0), 50) << "the grid's top in view";
  EXPECT_FLOAT_EQ(sticky_band_start(50, 1050, 20, 400), 400) << "scrolled into the grid";
  // The start is capped at 1050 - 20 = 1030, where the band ends exactly with the grid.
  EXPECT_FLOAT_EQ(sticky_band_start(50, 1050, 20, 1200), 1030) << "leaves with the last row";
}

}  // namespace
}  // namespace tavix::grid
