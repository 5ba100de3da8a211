/*
 * Tests two structures for array results that spill over cells: a store of the cells they show,
 * and an index that finds which anchors' areas meet a range. The store tests place arrays, erase
 * or overwrite cells, then read back through find, size and the walks. Small cases compare a text
 * listing, so content and walk order are checked together. Two random tests compare against a
 * plain std::map that does the same job cell by cell, with fixed seeds so that a failure repeats.
 * Coordinates are zero-based: {1, 2} is C2 in a listing.
 */
#include "sheet/model/spill_store.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tavix {
namespace {

// rows x cols numbers 1, 2, 3, ... row by row.
Value counting(size_t rows, size_t cols, size_t count) {
  // Elements past count are left as default Values, which read as Empty: counting(2, 3, 5) gives 1
  // to 5 and then an Empty sixth. The resize also gives from_rows exactly rows * cols elements,
  // and would cut off a larger count.
  std::vector<Value> v;
  for (size_t i = 0; i < count; ++i) v.push_back(Value::number(double(i + 1)));
  v.resize(rows * cols);
  return Value::from_array(*Array::from_rows(rows, cols, std::move(v)));
}

// Each cell adds its address, "=", its text and a space, so a non-empty expected string ends in a
// space. "_" marks a cell that is shown but Empty, which an absent cell is not.
std::string listing(const SpillStore& s, const RangeRef& r) {
  std::string out;
  s.for_each_in(r, [&](CellRef at, const Value& v) {
    out += at.to_a1() + "=" + (v.is_empty() ? std::string("_") : v.display_text()) + " ";
  });
  return out;
}

TEST(SpillStore, OneRecordShowsItsArrayButNotTheAnchor) {
  SpillStore s;
  // A 2 x 3 array whose last element is missing: Empty there.
  s.place(RangeRef::from_corners(1, 1, 2, 3), counting(2, 3, 5));
  // Six cells less the anchor. The Empty element still counts as a shown cell.
  EXPECT_EQ(s.size(), 5u);
  EXPECT_EQ(s.find({1, 1}), nullptr) << "the anchor is the formula's own cell";
  ASSERT_NE(s.find({1, 2}), nullptr);
  EXPECT_EQ(s.find({1, 2})->as_number(), 2);
  EXPECT_EQ(s.find({2, 2})->as_number(), 5);
  ASSERT_NE(s.find({2, 3}), nullptr);
  EXPECT_TRUE(s.find({2, 3})->is_empty());
  EXPECT_EQ(s.find({0, 2}), nullptr);
  EXPECT_EQ(s.find({1, 4}), nullptr);
  EXPECT_EQ(s.find({3, 1}), nullptr);
  EXPECT_EQ(listing(s, RangeRef::whole_sheet()), "C2=2 D2=3 B3=4 C3=5 D3=_ ");
  const SpillStore::Record* r = s.record_at({1, 1});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->area, RangeRef::from_corners(1, 1, 2, 3));
}

TEST(SpillStore, ErasingPartOfARecordKeepsTheRest) {
  SpillStore s;
  s.place(RangeRef::from_corners(0, 0, 3, 3), counting(4, 4, 16));
  // The 4 x 4 area shows 15 cells without its anchor and the hole takes 4, which leaves 11. Values
  // follow row * 4 + col + 1, so D4 is still 16 afterwards.
  s.erase_in(RangeRef::from_corners(1, 1, 2, 2));  // a hole in the middle
  EXPECT_EQ(s.size(), 11u);
  EXPECT_EQ(listing(s, RangeRef::from_corners(0, 0, 3, 3)),
            "B1=2 C1=3 D1=4 A2=5 D2=8 A3=9 D3=12 A4=13 B4=14 C4=15 D4=16 ");
  EXPECT_EQ(s.find({1, 1}), nullptr);
  EXPECT_EQ(s.find({3, 3})->as_number(), 16);
  EXPECT_EQ(s.find({0, 0}), nullptr) << "the anchor still shows nothing";
  s.erase_in(RangeRef::whole_sheet());
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(listing(s, RangeRef::whole_sheet()), "");
}

TEST(SpillStore, WalksSeveralRecordsRowByRow) {
  SpillStore s;
  s.place(RangeRef::from_corners(0, 2, 2, 2), counting(3, 1, 3));  // C1:C3, tall
  s.place(RangeRef::from_corners(1, 0, 1, 1), counting(1, 2, 2));  // A2:B2
  s.put({2, 4}, Value::text_from_str("x"));
  // The walk has to merge the records: row 2 takes B2 from the wide one and C2 from the tall one
  // before going down to C3. Going record by record would list C2 and C3 together.
  EXPECT_EQ(listing(s, RangeRef::whole_sheet()), "B2=2 C2=2 C3=3 E3=x ");
  EXPECT_EQ(listing(s, RangeRef::from_corners(1, 1, 2, 2)), "B2=2 C2=2 C3=3 ");
  // A stop ends the walk.
  int seen = 0;
  // The callback returns true for the first cell and false for the second, and for_each passes the
  // early stop on as its own false.
  EXPECT_FALSE(s.for_each([&](CellRef, const Value&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
  // Putting over a spilled cell replaces it.
  s.put({1, 2}, Value::number(9));
  EXPECT_EQ(listing(s, RangeRef::whole_sheet()), "B2=2 C2=9 C3=3 E3=x ");
  EXPECT_EQ(s.size(), 4u);
}

// Random places, puts and erasures on a small grid, checked cell by cell
// and range by range against a map of cells.
TEST(SpillStore, AgreesWithAMapOfCells) {
  std::mt19937 rng(44);
  auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
  SpillStore s;
  std::map<CellRef, double> model;
  // Grows with each value written, so no number is used twice and a stale cell cannot pass for a
  // fresh one.
  double next = 1;
  for (int step = 0; step < 3000; ++step) {
    const uint32_t r1 = pick(40), c1 = pick(12);
    // Heights of every group: 1 row up to 40.
    const uint32_t r2 = std::min<uint32_t>(39, r1 + (pick(4) == 0 ? pick(40) : pick(3)));
    const uint32_t c2 = std::min<uint32_t>(11, c1 + pick(4));
    const RangeRef area = RangeRef::from_corners(r1, c1, r2, c2);
    switch (pick(5)) {
      case 0:
      case 1: {
        const size_t rows = r2 - r1 + 1, cols = c2 - c1 + 1;
        std::vector<Value> v;
        for (size_t i = 0; i < rows * cols; ++i) v.push_back(Value::number(next + double(i)));
        s.place(area, Value::from_array(*Array::from_rows(rows, cols, std::move(v))));
        // Placing replaces whatever the area showed before, including a cell put where the anchor
        // now lies. The model therefore clears the whole area first and then writes back all but
        // the anchor.
        std::erase_if(model, [&](const auto& e) { return area.contains(e.first); });
        // Same row-by-row numbering as the vector above: with next at 10 and a 2 x 3 area, the
        // cell one row down and one column right gets 10 + (1 * 3 + 1) = 14.
        for (uint32_t r = r1; r <= r2; ++r)
          for (uint32_t c = c1; c <= c2; ++c)
            if (r != r1 || c != c1) model[{r, c}] = next + double((r - r1) * cols + (c - c1));
        next += double(rows * cols);
        break;
      }
      case 2:
        s.put({r1, c1}, Value::number(next));
        model[{r1, c1}] = next++;
        break;
      default:
        s.erase_in(area);
        std::erase_if(model, [&](const auto& e) { return area.contains(e.first); });
        break;
    }
    ASSERT_EQ(s.size(), model.size()) << "step " << step;
    if (step % 50 != 0) continue;
    // Goes two rows and two columns past the 40 x 12 grid, where neither side may hold a cell.
    for (uint32_t r = 0; r < 42; ++r) {
      for (uint32_t c = 0; c < 14; ++c) {
        const Value* got = s.find({r, c});
        auto want = model.find({r, c});
        ASSERT_EQ(got != nullptr, want != model.end()) << "step " << step << " " << CellRef{r, c}.to_a1();
        if (got) {
          ASSERT_EQ(got->as_number(), want->second) << CellRef{r, c}.to_a1();
        }
      }
    }
    const RangeRef probe = RangeRef::from_corners(pick(40), pick(12), pick(40), pick(12));
    std::vector<std::pair<CellRef, double>> got, want;
    s.for_each_in(probe, [&](CellRef at, const Value& v) { got.emplace_back(at, v.as_number()); });
    // The map iterates in CellRef order, so comparing the two lists also checks the order of
    // for_each_in.
    for (const auto& [at, v] : model)
      if (probe.contains(at)) want.emplace_back(at, v);
    ASSERT_EQ(got, want) << "step " << step << " " << probe.to_a1();
  }
}

// The index of anchors' areas finds, for any range, exactly the entries a
// walk of every anchor finds, in anchor order: over overlapping areas of
// every height group, wide ones far left of the range, tall ones far above
// it, a whole column, and areas with their corners out of order.
TEST(SpillAreaIndex, FindsWhatAWalkOfEveryAnchorFinds) {
  std::mt19937 rng(45);
  auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
  for (int round = 0; round < 20; ++round) {
    std::map<CellRef, RangeRef> areas;
    for (int k = 0; k < 60; ++k) {
      const CellRef anchor{pick(200), pick(40)};
      const uint32_t rows = pick(6) == 0 ? pick(150) : pick(3);
      const uint32_t cols = pick(6) == 0 ? pick(30) : pick(3);
      areas[anchor] = RangeRef{anchor, {anchor.row + rows, anchor.col + cols}};
    }
    areas[{pick(200), pick(40)}] = RangeRef{{5, 9}, {2, 3}};  // corners out of order
    // Column 41 lies past the random anchors, whose columns end at 39, so this entry cannot
    // replace one of them.
    const CellRef column{pick(5), 41};
    areas[column] = RangeRef{column, {kMaxRow, 41}};
    const SpillAreaIndex index(areas);
    for (int q = 0; q < 200; ++q) {
      // The random areas end by row 199 + 149 = 348, so a probe that starts lower can meet only
      // the whole column.
      const uint32_t r1 = pick(400), c1 = pick(80);
      const RangeRef probe = RangeRef::from_corners(r1, c1, r1 + (pick(4) == 0 ? pick(100) : pick(3)),
                                                    c1 + (pick(4) == 0 ? pick(20) : pick(3)));
      std::vector<std::pair<CellRef, RangeRef>> got, want;
      for (const SpillAreaIndex::Hit& h : index.meeting(probe)) got.emplace_back(h.anchor, h.area);
      for (const auto& [anchor, area] : areas)
        if (RangeRef::intersect(area, probe)) want.emplace_back(anchor, area);
      ASSERT_EQ(got, want) << "round " << round << " " << probe.to_a1();
    }
  }
  EXPECT_TRUE(SpillAreaIndex({}).meeting(RangeRef::whole_sheet()).empty());
  const std::map<CellRef, RangeRef> last{{{kMaxRow, kMaxCol}, RangeRef::single({kMaxRow, kMaxCol})}};
  // An area on the sheet's last cell tests the upper bounds: the whole sheet finds it, and a range
  // ending one column short must not.
  EXPECT_EQ(SpillAreaIndex(last).meeting(RangeRef::whole_sheet()).size(), 1u);
  EXPECT_EQ(SpillAreaIndex(last).meeting(RangeRef::from_corners(kMaxRow, 0, kMaxRow, kMaxCol - 1)).size(), 0u);
}

}  // namespace
}  // namespace tavix
