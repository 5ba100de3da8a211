#include "sheet/model/cell_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "sheet/model/file_formula.h"
#include "sheet/model/formula_shapes.h"
#include "stub_formula_language.h"

namespace tavix {
namespace {

using testing::StubLanguageScope;

Cell num(double d, uint32_t style = 0) { return Cell::from_value(Value::number(d), style); }
Cell styled(uint32_t style) { return Cell::from_value(Value(), style); }

}  // namespace
void PrintTo(const CellRef& c, std::ostream* os) { *os << c.to_a1(); }
namespace {

void expect_sound(const CellStore& s) {
  auto ok = s.check_invariants();
  EXPECT_TRUE(ok.has_value()) << ok.error();
}

const Band* band_of(const CellStore& s, uint32_t number) { return s.band(number); }

// Rows per chunk: edge cases follow the store's own constant.
constexpr uint32_t kChunkRows = detail::kBandRows * detail::kChunkBands;

// ---------------------------------------------------------------------------
// Writing and removing

TEST(CellStore, PutReplaceRemoveKeepCountAndDropEmptyRowsAndBands) {
  CellStore s;
  s.put(5, 3, num(1));
  s.put(5, 3, num(2));  // replaces
  s.put(70, 1, num(3));
  EXPECT_EQ(s.len(), 2u);
  EXPECT_EQ(s.get(5, 3)->value.as_number(), 2);
  EXPECT_EQ(s.bands().size(), 2u);
  expect_sound(s);

  auto gone = s.remove(70, 1);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->value.as_number(), 3);
  EXPECT_EQ(s.bands().size(), 1u) << "the emptied band must go";
  EXPECT_FALSE(s.remove(70, 1)) << "a second remove finds nothing";
  EXPECT_EQ(s.len(), 1u);

  s.remove(5, 3);
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(s.bands().empty());
  EXPECT_FALSE(s.extent());
  expect_sound(s);
}

TEST(CellStore, AStoreOwnsABandUntilACopyHoldsItOrItsChunkToo) {
  // Bands 0 and 1 share a chunk; band 100 lies in a chunk of its own.
  CellStore store;
  for (const uint32_t row : {0u, 64u, 6400u}) store.put(row, 0, Cell::from_value(Value::number(1)));
  EXPECT_TRUE(store.owns_band(0));
  EXPECT_TRUE(store.owns_band(100));
  EXPECT_FALSE(store.owns_band(2));  // not stored
  const CellStore kept = store;
  EXPECT_FALSE(store.owns_band(0));
  EXPECT_FALSE(kept.owns_band(100));
  // A write makes its chunk and band private (the copy's are then its
  // own); the other band of the chunk is still shared with the copy, and
  // so is the other chunk.
  store.put(1, 0, Cell::from_value(Value::number(2)));
  EXPECT_TRUE(store.owns_band(0));
  EXPECT_TRUE(kept.owns_band(0));
  EXPECT_FALSE(store.owns_band(1));
  EXPECT_FALSE(store.owns_band(100));
}

TEST(CellStore, AllEmptyCellClearsPositionButStyleOnlyCellIsStored) {
  CellStore s;
  s.put(3, 3, Cell());
  EXPECT_TRUE(s.bands().empty()) << "writing an empty cell at an empty spot creates nothing";

  s.put(3, 3, num(1));
  s.put(3, 3, Cell());
  EXPECT_EQ(s.len(), 0u);
  EXPECT_EQ(s.get(3, 3), nullptr);

  s.put(4, 4, styled(7));
  ASSERT_NE(s.get(4, 4), nullptr);
  EXPECT_EQ(s.get(4, 4)->style, 7u);
  EXPECT_FALSE(s.has_content(4, 4));
  s.put(4, 5, Cell::from_formula(Formula::from_text("A1")));
  EXPECT_TRUE(s.has_content(4, 5)) << "a formula without a result yet is content";
  s.put(4, 6, num(0));
  EXPECT_TRUE(s.has_content(4, 6));
  EXPECT_FALSE(s.has_content(4, 7));
  expect_sound(s);
}

TEST(CellStore, PositionsOutsideTheSheetAreNeverStoredOrFound) {
  CellStore s;
  s.put(0, 0, num(1));
  s.put(kRowCount, 0, num(2));
  s.put(0, kColCount, num(3));  // must not alias row 1 through the key
  s.put(UINT32_MAX, UINT32_MAX, num(4));
  EXPECT_EQ(s.len(), 1u);
  EXPECT_EQ(s.get(1, 0), nullptr);
  EXPECT_EQ(s.get(0, kColCount), nullptr);
  EXPECT_EQ(s.get(kRowCount, 0), nullptr);
  EXPECT_EQ(s.get_mut(UINT32_MAX, 0), nullptr);
  EXPECT_FALSE(s.remove(0, UINT32_MAX));
  EXPECT_FALSE(s.has_content(UINT32_MAX, 0));
  s.put(kMaxRow, kMaxCol, num(5));
  EXPECT_EQ(s.get(kMaxRow, kMaxCol)->value.as_number(), 5);
  expect_sound(s);
}

TEST(CellStore, ExtentCoversEveryCell) {
  CellStore s;
  s.put(5, 3, num(1));
  s.put(70, 1, num(2));
  EXPECT_EQ(s.extent(), RangeRef::from_corners(5, 1, 70, 3));
  s.put(200, 9, styled(1));
  EXPECT_EQ(s.extent(), RangeRef::from_corners(5, 1, 200, 9));
}

// ---------------------------------------------------------------------------
// Iteration

TEST(CellStore, IterRangeYieldsRowMajorInsideTheRangeOnly) {
  CellStore s;
  s.put(0, 0, num(1));  // A1
  s.put(0, 1, num(2));  // B1
  s.put(1, 0, num(3));  // A2
  s.put(0, 2, num(4));  // C1
  std::vector<CellRef> seen;
  for (auto [row, col, cell] : s.iter_range(*parse_range_ref("A1:B2"))) seen.push_back({row, col});
  EXPECT_EQ(seen, (std::vector<CellRef>{{0, 0}, {0, 1}, {1, 0}}));
}

TEST(CellStore, IterRangeSkipsAcrossBandsRowsAndColumns) {
  CellStore s;
  for (uint32_t r : {0u, 63u, 64u, 65u, 127u, 128u, 500u}) {
    for (uint32_t c : {0u, 5u, 6u, 7u, 100u}) s.put(r, c, num(r * 1000.0 + c));
  }
  struct Case {
    RangeRef range;
    std::size_t count;
  };
  const Case cases[] = {
      {RangeRef::from_corners(63, 5, 128, 6), 5 * 2},
      {RangeRef::from_corners(128, 7, 63, 5), 5 * 3},  // corners in either order
      {RangeRef::from_corners(1, 0, 62, kMaxCol), 0},
      {RangeRef::from_corners(0, 101, kMaxRow, kMaxCol), 0},
      {RangeRef::whole_sheet(), 7 * 5},
      {RangeRef{{500, 100}, {UINT32_MAX, UINT32_MAX}}, 1},  // clamped to the sheet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range.to_a1());
    const RangeRef box = RangeRef::from_corners(c.range.start.row, c.range.start.col, c.range.end.row, c.range.end.col);
    std::size_t n = 0;
    for (auto [row, col, cell] : s.iter_range(c.range)) {
      EXPECT_TRUE(box.contains({row, col}));
      EXPECT_EQ(cell.value.as_number(), row * 1000.0 + col);
      ++n;
    }
    EXPECT_EQ(n, c.count);
  }
  std::vector<uint32_t> cols;
  for (auto [col, cell] : s.iter_row(64, 100, 5)) cols.push_back(col);
  EXPECT_EQ(cols, (std::vector<uint32_t>{5, 6, 7, 100}));
}

TEST(CellStore, TakeRangeRemovesInRowMajorOrderAndLeavesOtherBandsShared) {
  CellStore s;
  for (uint32_t r = 0; r < 256; r += 3) {
    for (uint32_t c = 0; c < 4; ++c) s.put(r, c, num(r * 10.0 + c));
  }
  CellStore copy = s;
  auto taken = copy.take_range(RangeRef::from_corners(70, 1, 130, 2));
  ASSERT_FALSE(taken.empty());
  for (std::size_t i = 0; i < taken.size(); ++i) {
    EXPECT_GE(taken[i].row, 70u);
    EXPECT_LE(taken[i].row, 130u);
    EXPECT_TRUE(taken[i].col == 1 || taken[i].col == 2);
    EXPECT_EQ(taken[i].cell.value.as_number(), taken[i].row * 10.0 + taken[i].col);
    if (i > 0) {
      EXPECT_LT(std::pair(taken[i - 1].row, taken[i - 1].col), std::pair(taken[i].row, taken[i].col));
    }
  }
  EXPECT_EQ(copy.len() + taken.size(), s.len());
  EXPECT_EQ(band_of(copy, 0), band_of(s, 0));
  EXPECT_EQ(band_of(copy, 3), band_of(s, 3));
  EXPECT_NE(band_of(copy, 1), band_of(s, 1));
  EXPECT_EQ(s.get(72, 1)->value.as_number(), 721) << "the source keeps its cells";
  expect_sound(copy);

  CellStore again = s;
  EXPECT_TRUE(again.take_range(RangeRef::from_corners(0, 10, 255, 20)).empty());
  EXPECT_EQ(band_of(again, 1), band_of(s, 1)) << "a range with no cell copies nothing";
}

// ---------------------------------------------------------------------------
// Sharing between copies

TEST(CellStore, WriteToACopyMakesOnlyThatBandPrivate) {
  CellStore a;
  for (uint32_t r = 0; r < 192; ++r) a.put(r, r % 7, num(r));
  CellStore b = a;
  b.put(100, 2, num(-1));
  EXPECT_EQ(band_of(b, 0), band_of(a, 0));
  EXPECT_NE(band_of(b, 1), band_of(a, 1));
  EXPECT_EQ(band_of(b, 2), band_of(a, 2));
  EXPECT_EQ(a.get(100, 2)->value.as_number(), 100) << "the source is untouched";
  EXPECT_EQ(b.get(100, 2)->value.as_number(), -1);

  const Band* private_band = band_of(b, 1);
  b.remove(70, 0);
  b.put(127, 5, num(9));
  EXPECT_EQ(band_of(b, 1), private_band) << "a private band is written in place";
  expect_sound(a);
  expect_sound(b);

  // Changed: (100,2) differs, (127,5) exists only in b, (70,0) only in a.
  EXPECT_EQ(b.changed_cells(a), (std::vector<CellRef>{{100, 2}, {127, 5}, {70, 0}}));
  EXPECT_EQ(a.changed_cells(b), (std::vector<CellRef>{{70, 0}, {100, 2}, {127, 5}}));
}

TEST(CellStore, GetMutMissCopiesNothingAndHitCopiesOneBand) {
  CellStore a;
  for (uint32_t r = 0; r < 200; r += 10) a.put(r, 0, num(r));
  CellStore b = a;
  EXPECT_EQ(b.get_mut(100, 1), nullptr);
  EXPECT_EQ(b.get_mut(1000, 0), nullptr);
  EXPECT_FALSE(b.remove(101, 0));
  for (const auto& ref : a.bands()) EXPECT_EQ(band_of(b, ref.number), ref.band.get()) << ref.number;

  CellHandle c = b.get_mut(100, 0);
  ASSERT_NE(c, nullptr);
  c->value = Value::number(5);
  EXPECT_EQ(a.get(100, 0)->value.as_number(), 100);
  EXPECT_EQ(b.get(100, 0)->value.as_number(), 5);
  EXPECT_NE(band_of(b, 1), band_of(a, 1));
  EXPECT_EQ(band_of(b, 0), band_of(a, 0));
  EXPECT_EQ(b.changed_cells(a), (std::vector<CellRef>{{100, 0}}));
}

TEST(CellStore, DroppingSharingStoresInAnyOrderFreesChunksAndBandsOnce) {
  // Under AddressSanitizer a double free or a leak of a chunk or a band
  // fails here.
  auto a = std::make_unique<CellStore>();
  a->put(1, 1, Cell::from_value(Value::text_from_str("shared text")));
  a->put(70, 1, num(2));  // a second band in the same chunk
  auto b = std::make_unique<CellStore>(*a);
  auto c = std::make_unique<CellStore>(*b);
  EXPECT_EQ(a->chunks()[0].chunk.get()->use_count(), 3u);
  EXPECT_EQ(a->bands()[0].band.get()->use_count(), 1u) << "one chunk block holds the band for all three stores";
  b->put(70, 1, num(3));  // b's chunk goes private: now two chunks hold band 0
  EXPECT_EQ(a->chunks()[0].chunk.get()->use_count(), 2u);
  EXPECT_EQ(a->bands()[0].band.get()->use_count(), 2u);
  EXPECT_EQ(b->bands()[0].band, a->bands()[0].band);
  b.reset();
  a.reset();
  EXPECT_EQ(c->get(1, 1)->value.as_text(), "shared text");
  EXPECT_EQ(c->chunks()[0].chunk.get()->use_count(), 1u);
  EXPECT_EQ(c->bands()[0].band.get()->use_count(), 1u);
  EXPECT_EQ(c->get(70, 1)->value.as_number(), 2);
}

// ---------------------------------------------------------------------------
// changed_cells and cell equality

TEST(CellStore, ChangedCellsComparesCellsExactly) {
  StubLanguageScope lang;
  const auto parsed = Formula::parse_input("=SUM(1,2)");
  ASSERT_NE(parsed.cached_tree(), nullptr);
  struct Case {
    const char* what;
    Cell a, b;
    bool differs;
  };
  Case cases[] = {
      {"equal numbers", num(1.5), num(1.5), false},
      {"zero and minus zero", num(0.0), num(-0.0), false},
      {"NaN equals nothing", num(std::nan("")), num(std::nan("")), true},
      {"number close but not equal", num(0.1 + 0.2), num(0.3), true},
      {"style", num(1, 1), num(1, 2), true},
      {"text bytes", Cell::from_value(Value::text_from_str("a")), Cell::from_value(Value::text_from_str("A")), true},
      {"same text in two blocks", Cell::from_value(Value::text_from_str("x")),
       Cell::from_value(Value::text_from_str("x")), false},
      {"formula text alike, no trees", Cell::from_formula(Formula::from_text("A1")),
       Cell::from_formula(Formula::from_text("A1")), false},
      {"formula vs none", Cell::from_formula(Formula::from_text("1")), Cell(), true},
      {"tree on one side only", Cell::from_formula(parsed), Cell::from_formula(Formula::from_text(parsed.text)), true},
      {"equal trees in two records", Cell::from_formula(parsed), Cell::from_formula(Formula::parse_input("SUM(1, 2)")),
       false},
      {"array range differs", Cell::from_formula(Formula::from_text("A1", RangeRef::from_corners(0, 0, 1, 1))),
       Cell::from_formula(Formula::from_text("A1", RangeRef::from_corners(0, 0, 2, 1))), true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    CellStore a, b;
    a.put(0, 0, num(7));  // a common cell in another band block
    b.put(0, 0, num(7));
    if (!c.a.is_blank()) a.put(64, 3, Cell(c.a));
    if (!c.b.is_blank()) b.put(64, 3, Cell(c.b));
    const auto expected = c.differs ? std::vector<CellRef>{{64, 3}} : std::vector<CellRef>{};
    EXPECT_EQ(a.changed_cells(b), expected);
  }
}

// ---------------------------------------------------------------------------
// Moving cells

TEST(CellStore, InsertRowsMovesCellsAtOrBelowAndDropsThoseOffTheSheet) {
  CellStore s;
  s.put(9, 0, num(9));
  s.put(10, 0, num(10));
  s.put(kMaxRow - 1, 2, num(99));
  s.insert_rows(10, 5);
  EXPECT_EQ(s.get(9, 0)->value.as_number(), 9);
  EXPECT_EQ(s.get(10, 0), nullptr);
  EXPECT_EQ(s.get(15, 0)->value.as_number(), 10);
  EXPECT_EQ(s.len(), 2u) << "the cell pushed past the last row is dropped";
  expect_sound(s);

  s.insert_columns(0, kColCount);
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(s.bands().empty());
  expect_sound(s);
}

TEST(CellStore, ShiftRightTakesRowsInEitherOrder) {
  CellStore s;
  for (uint32_t r = 0; r < 8; ++r) s.put(r, 3, num(r));
  s.shift_right(5, 2, 3, 1);
  for (uint32_t r = 0; r < 8; ++r) {
    SCOPED_TRACE(r);
    const bool moved = r >= 2 && r <= 5;
    EXPECT_EQ(s.get(r, moved ? 4 : 3)->value.as_number(), r);
    EXPECT_EQ(s.get(r, moved ? 3 : 4), nullptr);
  }
  expect_sound(s);
}

TEST(CellStore, MovesKeepUntouchedBandsShared) {
  CellStore a;
  for (uint32_t r = 0; r < 640; r += 5) a.put(r, r % 3, num(r));

  CellStore b = a;
  b.insert_rows(300, 1);  // band 4 splits; bands 0..3 are not touched
  for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(band_of(b, n), band_of(a, n)) << n;
  expect_sound(b);

  CellStore c = a;
  c.insert_rows(128, 128);  // whole bands moved by two bands: same blocks
  EXPECT_EQ(band_of(c, 0), band_of(a, 0));
  EXPECT_EQ(band_of(c, 1), band_of(a, 1));
  EXPECT_EQ(band_of(c, 2), nullptr);
  for (uint32_t n = 2; n < 10; ++n) EXPECT_EQ(band_of(c, n + 2), band_of(a, n)) << n;
  expect_sound(c);

  CellStore d = a;
  d.shift_right(64, 127, 5, 2);  // no cell at column 5 or beyond: nothing moves
  for (const auto& ref : a.bands()) EXPECT_EQ(band_of(d, ref.number), ref.band.get());
  d.shift_down(0, 0, 600, 3);  // column 0 only, from row 600
  EXPECT_EQ(band_of(d, 8), band_of(a, 8));
  EXPECT_NE(band_of(d, 9), band_of(a, 9));
  expect_sound(d);
}

// A plain map that follows the moving procedure literally: take every
// selected cell out, then write each one at its new place.
struct Reference {
  std::map<std::pair<uint32_t, uint32_t>, Cell> cells;

  void put(uint32_t r, uint32_t c, Cell cell) {
    if (cell.is_blank()) cells.erase({r, c});
    else cells[{r, c}] = std::move(cell);
  }
  template <class Sel>
  void move(Sel selected, uint64_t drow, uint64_t dcol) {
    std::vector<std::tuple<uint32_t, uint32_t, Cell>> taken;
    for (auto it = cells.begin(); it != cells.end();) {
      if (selected(it->first.first, it->first.second)) {
        taken.emplace_back(it->first.first, it->first.second, std::move(it->second));
        it = cells.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [r, c, cell] : taken) {
      // A count near 2^64 must drop the cell, not wrap it back up the sheet.
      if (drow > kMaxRow - r || dcol > kMaxCol - c) continue;
      put(static_cast<uint32_t>(r + drow), static_cast<uint32_t>(c + dcol), std::move(cell));
    }
  }
};

// `count` cells put alike into a store and its reference: `place` draws
// each one's row and column, `make(row, col)` then its cell.
template <class Place, class Make>
void put_both(CellStore& s, Reference& ref, int count, Place place, Make make) {
  for (int i = 0; i < count; ++i) {
    const auto [r, c] = place();
    Cell cell = make(r, c);
    s.put(r, c, Cell(cell));
    ref.put(r, c, std::move(cell));
  }
}

void expect_same(const CellStore& s, const Reference& ref) {
  expect_sound(s);
  ASSERT_EQ(s.len(), ref.cells.size());
  auto it = ref.cells.begin();
  for (auto [row, col, cell] : s.iter_range(RangeRef::whole_sheet())) {
    ASSERT_EQ(std::pair(row, col), it->first);
    ASSERT_TRUE(cell == it->second) << row << "," << col;
    ++it;
  }
}

// changed_cells lists exactly the positions that differ.
void expect_changes(const CellStore& now, const CellStore& before, const Reference& now_ref,
                    const Reference& before_ref) {
  std::vector<CellRef> want;
  std::map<std::pair<uint32_t, uint32_t>, int> all;
  for (auto& [k, v] : now_ref.cells) all[k] |= 1;
  for (auto& [k, v] : before_ref.cells) all[k] |= 2;
  for (auto& [k, side] : all) {
    if (side != 3 || !(now_ref.cells.at(k) == before_ref.cells.at(k))) want.push_back({k.first, k.second});
  }
  auto got = now.changed_cells(before);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

TEST(CellStore, RandomEditsAndMovesMatchTheLiteralProcedure) {
  std::mt19937 rng(20240611);
  const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  const auto row_near = [&]() {
    switch (pick(5)) {
      case 0: return pick(300);
      case 1: return kMaxRow - pick(130);
      case 2: return 64 * pick(6) + (pick(2) ? 63 : 0);
      case 3: return kChunkRows * (1 + pick(3)) - 70 + pick(140);  // around a chunk edge
      default: return pick(1000);
    }
  };
  const auto col_near = [&]() { return pick(3) == 0 ? kMaxCol - pick(10) : pick(12); };
  const auto count_near = [&]() -> std::size_t {
    switch (pick(5)) {
      case 0: return 64 * (1 + pick(3));
      case 1: return pick(2) ? 1 + pick(3) : kChunkRows * (1 + pick(2)) - 1 + pick(3);
      case 2: return pick(200);
      case 3: return static_cast<std::size_t>(kMaxRow) + pick(3);
      default: return pick(2) ? 70 : SIZE_MAX;
    }
  };

  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    CellStore s;
    Reference ref;
    put_both(s, ref, 150, [&] { return std::pair{row_near(), col_near()}; },
             [&](uint32_t r, uint32_t c) { return pick(6) == 0 ? styled(1 + pick(3)) : num(r * 100000.0 + c); });
    // A few cells made all empty in place, which a move then drops.
    for (int i = 0; i < 3 && !ref.cells.empty(); ++i) {
      auto it = std::next(ref.cells.begin(), static_cast<std::ptrdiff_t>(pick(static_cast<uint32_t>(ref.cells.size()))));
      CellHandle c = s.get_mut(it->first.first, it->first.second);
      ASSERT_NE(c, nullptr);
      *c = Cell();
      it->second = Cell();
    }
    expect_same(s, ref);

    for (int step = 0; step < 8; ++step) {
      const CellStore before = s;
      const Reference before_ref = ref;
      const uint32_t op = pick(6);
      const std::size_t count = count_near();
      SCOPED_TRACE("op " + std::to_string(op) + " count " + std::to_string(count));
      if (op == 0) {
        const uint32_t at = row_near();
        s.insert_rows(at, count);
        ref.move([&](uint32_t r, uint32_t) { return r >= at; }, count, 0);
      } else if (op == 1) {
        const uint32_t at = col_near();
        s.insert_columns(at, count % 20000);
        ref.move([&](uint32_t, uint32_t c) { return c >= at; }, 0, count % 20000);
      } else if (op == 2) {
        const uint32_t r1 = row_near(), r2 = row_near(), at = col_near();
        s.shift_right(r1, r2, at, count % 20000);
        ref.move([&](uint32_t r, uint32_t c) { return r >= std::min(r1, r2) && r <= std::max(r1, r2) && c >= at; }, 0,
                 count % 20000);
      } else if (op == 3) {
        const uint32_t c1 = col_near(), c2 = col_near(), at = row_near();
        s.shift_down(c1, c2, at, count);
        ref.move([&](uint32_t r, uint32_t c) { return r >= at && c >= std::min(c1, c2) && c <= std::max(c1, c2); },
                 count, 0);
      } else if (op == 4) {
        const auto range = RangeRef::from_corners(row_near(), col_near(), row_near(), col_near());
        auto taken = s.take_range(range);
        std::size_t expected = 0;
        for (auto it = ref.cells.begin(); it != ref.cells.end();) {
          if (range.contains({it->first.first, it->first.second})) {
            ASSERT_LT(expected, taken.size());
            EXPECT_EQ(std::pair(taken[expected].row, taken[expected].col), it->first);
            ++expected;
            it = ref.cells.erase(it);
          } else {
            ++it;
          }
        }
        EXPECT_EQ(taken.size(), expected);
      } else {
        const uint32_t r = row_near(), c = col_near();
        if (pick(2)) {
          s.remove(r, c);
          ref.cells.erase({r, c});
        } else {
          s.put(r, c, num(-1.0 * step));
          ref.put(r, c, num(-1.0 * step));
        }
      }
      expect_same(s, ref);
      expect_same(before, before_ref);  // the copy never sees the change

      expect_changes(s, before, ref, before_ref);
    }
  }
}

// Every kind a cell holds (numbers with and without a style, -0, texts,
// truth values, errors, formulas with and without a result, a style alone)
// written, overwritten in place by another kind, removed, moved and taken
// back to an earlier copy (as undo does), against a plain map: the lookups,
// the walks, the counts and the changed cells agree with the map after every
// step, and no earlier copy ever sees a later change.
TEST(CellStore, EveryKindOverwrittenMovedAndUndoneMatchesAPlainMap) {
  StubLanguageScope language;
  std::mt19937 rng(20261229);
  const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  const auto row_near = [&]() {
    switch (pick(4)) {
      case 0: return pick(200);
      case 1: return 64 * pick(8) + (pick(2) ? 63 : 0);
      case 2: return kChunkRows * (1 + pick(2)) - 3 + pick(6);
      default: return kMaxRow - pick(70);
    }
  };
  const auto col_near = [&]() { return pick(4) == 0 ? kMaxCol - pick(4) : pick(8); };
  const Shared<Formula> shared_record = Shared<Formula>::make(Formula::from_text("A1*2+1"));
  const auto any_cell = [&](uint32_t r, uint32_t c) -> Cell {
    const double d = r * 1000.0 + c + 0.5;
    switch (pick(11)) {
      case 0: return num(d, 1 + pick(3));
      case 1: return num(-0.0);
      case 2: return Cell::from_value(Value::text(pick(2) ? std::string("testo") : std::to_string(d)));
      case 3: return Cell::from_value(Value::boolean(pick(2) == 0));
      case 4: return Cell::from_value(Value::error(static_cast<CellError>(pick(kCellErrorCount))));
      case 5: {
        Cell f = Cell::from_formula(Formula::from_text("B" + std::to_string(r + 1) + "+1"));
        if (pick(2)) f.value = Value::number(d);
        return f;
      }
      case 6: {
        Cell f;
        f.formula = shared_record;
        f.value = pick(2) ? Value::error(CellError::Div0) : Value::text_from_str("risultato");
        f.style = pick(2);
        return f;
      }
      case 7: return styled(1 + pick(2));
      default: return num(d);
    }
  };
  const auto expect_lookups = [&](const CellStore& s, const Reference& ref) {
    expect_same(s, ref);
    for (const auto& [at, cell] : ref.cells) {
      const CellPtr got = s.get(at.first, at.second);
      ASSERT_NE(got, nullptr) << at.first << "," << at.second;
      EXPECT_TRUE(*got == cell) << at.first << "," << at.second;
      EXPECT_EQ(s.has_content(at.first, at.second), !cell.value.is_empty() || bool(cell.formula));
    }
    for (int probe = 0; probe < 20; ++probe) {
      const uint32_t r = row_near(), c = col_near();
      EXPECT_EQ(s.get(r, c) != nullptr, ref.cells.contains({r, c})) << r << "," << c;
    }
    // One row read through the row walk.
    if (!ref.cells.empty()) {
      const uint32_t row = ref.cells.begin()->first.first;
      auto it = ref.cells.lower_bound({row, 0});
      for (auto [col, cell] : s.iter_row(row, 0, kMaxCol)) {
        ASSERT_TRUE(it != ref.cells.end() && it->first.first == row);
        EXPECT_EQ(col, it->first.second);
        EXPECT_TRUE(cell == it->second);
        ++it;
      }
      EXPECT_TRUE(it == ref.cells.end() || it->first.first != row);
    }
  };

  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    CellStore s;
    Reference ref;
    put_both(s, ref, 120, [&] { return std::pair{row_near(), col_near()}; }, any_cell);
    expect_lookups(s, ref);
    std::vector<std::pair<CellStore, Reference>> undo;
    CellWriter writer;
    for (int step = 0; step < 30; ++step) {
      const uint32_t op = pick(9);
      SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
      if (op == 8 && !undo.empty()) {
        // Back to the last copy; it must still hold what it held.
        std::tie(s, ref) = std::move(undo.back());
        undo.pop_back();
        writer.reset();
        expect_lookups(s, ref);
        continue;
      }
      const CellStore before = s;
      const Reference before_ref = ref;
      undo.emplace_back(before, before_ref);
      if (op == 0 || op == 1) {
        // Another kind written over a stored cell in place, through the
        // store or through a writer.
        if (ref.cells.empty()) continue;
        auto it = std::next(ref.cells.begin(), static_cast<std::ptrdiff_t>(pick(static_cast<uint32_t>(ref.cells.size()))));
        const auto [r, c] = it->first;
        CellHandle m = op == 0 ? s.get_mut(r, c) : writer.get_mut(s, r, c);
        ASSERT_NE(m, nullptr);
        Cell next = any_cell(r, c);
        switch (pick(4)) {
          case 0: m->value = next.value; it->second.value = next.value; break;
          case 1: m->formula = next.formula; it->second.formula = next.formula; break;
          case 2: m->style = next.style; it->second.style = next.style; break;
          default: *m = next; it->second = next; break;
        }
        if (op == 0) writer.reset();
      } else if (op == 2) {
        const uint32_t r = row_near(), c = col_near();
        Cell cell = pick(5) == 0 ? Cell() : any_cell(r, c);
        s.put(r, c, Cell(cell));
        ref.put(r, c, std::move(cell));
        writer.reset();
      } else if (op == 3) {
        const uint32_t r = row_near(), c = col_near();
        const std::optional<Cell> gone = s.remove(r, c);
        const auto it = ref.cells.find({r, c});
        ASSERT_EQ(gone.has_value(), it != ref.cells.end());
        if (gone) {
          EXPECT_TRUE(*gone == it->second);
          ref.cells.erase(it);
        }
        writer.reset();
      } else if (op == 4) {
        const auto range = RangeRef::from_corners(row_near(), col_near(), row_near(), col_near());
        const std::vector<PlacedCell> taken = s.take_range(range);
        std::size_t k = 0;
        for (auto it = ref.cells.begin(); it != ref.cells.end();) {
          if (!range.contains({it->first.first, it->first.second})) {
            ++it;
            continue;
          }
          ASSERT_LT(k, taken.size());
          EXPECT_EQ(std::pair(taken[k].row, taken[k].col), it->first);
          EXPECT_TRUE(taken[k].cell == it->second);
          ++k;
          it = ref.cells.erase(it);
        }
        EXPECT_EQ(k, taken.size());
        writer.reset();
      } else if (op == 5) {
        const uint32_t at = row_near();
        const std::size_t count = pick(2) ? 1 + pick(70) : 64 * (1 + pick(2));
        s.insert_rows(at, count);
        ref.move([&](uint32_t r, uint32_t) { return r >= at; }, count, 0);
        writer.reset();
      } else if (op == 6) {
        const uint32_t at = col_near();
        const std::size_t count = 1 + pick(5);
        s.insert_columns(at, count);
        ref.move([&](uint32_t, uint32_t c) { return c >= at; }, 0, count);
        writer.reset();
      } else {
        // Rows deleted: the rows below move up over them, as the sheet's
        // delete does through a permutation of the rows.
        const uint32_t first = pick(2) ? pick(150) : 64 * pick(4);
        const uint32_t n = 1 + pick(80);
        const uint32_t span = n + 1 + pick(100);
        std::vector<uint32_t> source(span);
        for (uint32_t i = 0; i < span; ++i) source[i] = i + n < span ? i + n : i + n - span;
        s.permute_rows(first, source, 0, kMaxCol, [](Cell&, uint32_t, uint32_t, uint32_t) {});
        std::map<std::pair<uint32_t, uint32_t>, Cell> moved;
        for (const auto& [at, cell] : before_ref.cells) {
          const uint32_t r = at.first;
          if (r < first || r >= first + span) {
            moved[at] = cell;
            continue;
          }
          const uint32_t i = r - first;  // this row's cells go where its source is i
          const uint32_t target = i >= n ? i - n : i + span - n;
          if (!cell.is_blank()) moved[{first + target, at.second}] = cell;
        }
        ref.cells = std::move(moved);
        writer.reset();
      }
      expect_lookups(s, ref);
      expect_same(before, before_ref);  // the copy never sees the change
      expect_changes(s, before, ref, before_ref);
    }
    for (const auto& [old, old_ref] : undo) expect_same(old, old_ref);
  }
}

// Rearranged rows match the literal procedure (read every source first,
// then write each target row's cells between the columns), on a copy that
// never sees it; bands no row of which changes keep their blocks; the
// formula hook sees each moved formula cell with its rows.
TEST(CellStore, PermuteRowsMatchesTheLiteralProcedure) {
  StubLanguageScope language;
  std::mt19937 rng(7031);
  const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    CellStore s;
    Reference ref;
    const uint32_t span = 1 + pick(400);
    const uint32_t first = pick(3) == 0 ? kChunkRows - pick(100) : pick(200);
    put_both(
        s, ref, 300, [&] { return std::pair{first + pick(span + 130) - std::min<uint32_t>(first, 65), pick(8)}; },
        [&](uint32_t r, uint32_t c) {
          return pick(7) == 0   ? styled(1 + pick(3))
                 : pick(5) == 0 ? Cell::from_formula(Formula::parse_input("=1+" + std::to_string(r)))
                                : num(r * 100.0 + c);
        });
    if (!ref.cells.empty()) {  // one cell made all empty in place: a move drops it
      auto it = std::next(ref.cells.begin(), static_cast<std::ptrdiff_t>(pick(static_cast<uint32_t>(ref.cells.size()))));
      *s.get_mut(it->first.first, it->first.second) = Cell();
      it->second = Cell();
    }
    std::vector<uint32_t> source(span);
    std::iota(source.begin(), source.end(), 0u);
    if (pick(4) != 0) std::shuffle(source.begin(), source.end(), rng);
    for (uint32_t& x : source) {
      if (pick(10) == 0) x = UINT32_MAX;  // an empty row comes in
    }
    const uint32_t c1 = pick(8), c2 = pick(8);
    const uint32_t lo = std::min(c1, c2), hi = std::max(c1, c2);

    const CellStore before = s;
    const Reference before_ref = ref;
    std::map<std::pair<uint32_t, uint32_t>, Cell> incoming;
    for (uint32_t i = 0; i < span; ++i) {
      if (source[i] == i) continue;
      for (uint32_t c = lo; c <= hi; ++c) {
        ref.cells.erase({first + i, c});
        if (source[i] == UINT32_MAX) continue;
        auto it = before_ref.cells.find({first + source[i], c});
        if (it != before_ref.cells.end() && !it->second.is_blank()) incoming[{first + i, c}] = it->second;
      }
    }
    std::size_t hooks = 0;
    s.permute_rows(first, source, c1, c2, [&](Cell& cell, uint32_t from, uint32_t to, uint32_t col) {
      ++hooks;
      EXPECT_TRUE(cell.formula);
      EXPECT_EQ(source[to - first], from - first);
      EXPECT_TRUE(incoming.contains({to, col}));
    });
    std::size_t formulas = 0;
    for (auto& [at, cell] : incoming) {
      formulas += bool(cell.formula);
      ref.cells[at] = std::move(cell);
    }
    EXPECT_EQ(hooks, formulas);
    expect_same(s, ref);
    expect_same(before, before_ref);
    for (const auto& b : before.bands()) {
      const uint32_t r0 = b.number * detail::kBandRows;
      bool changes = false;
      for (uint32_t r = r0; r < r0 + detail::kBandRows; ++r) {
        changes |= r >= first && r - first < span && source[r - first] != r - first;
      }
      if (!changes) EXPECT_EQ(band_of(s, b.number), b.band.get()) << b.number;
    }
  }
}

// Edits at the edges of chunks, each on a copy of one store: the result
// matches the literal procedure, the copy never sees the change, and every
// chunk (and band) the edit cannot reach is still the block the copy holds.
TEST(CellStore, EditsAtChunkEdgesKeepUnreachedChunksShared) {
  constexpr uint32_t K = kChunkRows;
  constexpr uint32_t kLastBandOfChunk0 = K / detail::kBandRows - 1;
  CellStore base;
  Reference base_ref;
  const auto add = [&](uint32_t r, uint32_t c) {
    base.put(r, c, num(r * 100.0 + c));
    base_ref.put(r, c, num(r * 100.0 + c));
  };
  // Column 3 only in chunks 0 and 1, column 0 everywhere.
  for (uint32_t r : {0u, K - 64, K - 1, K, K + 63}) {
    add(r, 0);
    add(r, 3);
  }
  for (uint32_t r : {2 * K - 1, 2 * K + 5, 5 * K + 10, kMaxRow}) add(r, 0);
  expect_same(base, base_ref);
  ASSERT_EQ(base.chunks().size(), 5u);  // chunks 0, 1, 2, 5 and the last

  struct Shares {  // band `before` of the copy is band `after` of the edited store
    uint32_t before, after;
  };
  struct Case {
    const char* what;
    std::function<void(CellStore&, Reference&)> edit;
    std::vector<uint32_t> shared_chunks;
    std::vector<Shares> shared_bands;
  };
  const uint32_t last_chunk = kMaxRow / K;
  const Case cases[] = {
      {"write into the last band of a chunk",
       [&](CellStore& s, Reference& r) {
         s.put(K - 1, 3, num(-1));
         r.put(K - 1, 3, num(-1));
       },
       {1, 2, 5, last_chunk},
       {{0, 0}}},
      {"write opening a new chunk",
       [&](CellStore& s, Reference& r) {
         s.put(3 * K, 1, num(-1));
         r.put(3 * K, 1, num(-1));
       },
       {0, 1, 2, 5, last_chunk},
       {}},
      {"removing the only cell of a chunk drops the chunk",
       [&](CellStore& s, Reference& r) {
         s.remove(5 * K + 10, 0);
         r.cells.erase({5 * K + 10, 0});
       },
       {0, 1, 2, last_chunk},
       {}},
      {"take_range emptying a chunk",
       [&](CellStore& s, Reference& r) {
         const auto range = RangeRef::from_corners(2 * K, 0, 3 * K - 1, kMaxCol);
         EXPECT_EQ(s.take_range(range).size(), 1u);
         r.cells.erase({2 * K + 5, 0});
       },
       {0, 1, 5, last_chunk},
       {}},
      {"take_range over the edge of two chunks",
       [&](CellStore& s, Reference& r) {
         EXPECT_EQ(s.take_range(RangeRef::from_corners(K - 1, 3, K, 3)).size(), 2u);
         r.cells.erase({K - 1, 3});
         r.cells.erase({K, 3});
       },
       {2, 5, last_chunk},
       {{0, 0}}},
      {"insert one row at the last row of a chunk",
       [&](CellStore& s, Reference& r) {
         s.insert_rows(K - 1, 1);
         r.move([&](uint32_t row, uint32_t) { return row >= K - 1; }, 1, 0);
       },
       {},
       {{0, 0}}},
      {"insert a whole chunk of rows: bands move as blocks",
       [&](CellStore& s, Reference& r) {
         s.insert_rows(K, K);
         r.move([&](uint32_t row, uint32_t) { return row >= K; }, K, 0);
       },
       {0},
       {{K / 64, 2 * K / 64}, {(2 * K - 1) / 64, (3 * K - 1) / 64}, {(5 * K + 10) / 64, (6 * K + 10) / 64}}},
      {"shift one column down across a chunk edge; chunks without that column stay",
       [&](CellStore& s, Reference& r) {
         s.shift_down(3, 3, K - 64, 64);
         r.move([&](uint32_t row, uint32_t col) { return row >= K - 64 && col == 3; }, 64, 0);
       },
       {2, 5, last_chunk},
       {{0, 0}}},
      {"shift right in rows of two chunks",
       [&](CellStore& s, Reference& r) {
         s.shift_right(K, K - 1, 0, 2);
         r.move([&](uint32_t row, uint32_t) { return row >= K - 1 && row <= K; }, 0, 2);
       },
       {2, 5, last_chunk},
       {{0, 0}, {(2 * K - 1) / 64, (2 * K - 1) / 64}}},
      {"insert rows pushing the last chunk off the sheet",
       [&](CellStore& s, Reference& r) {
         s.insert_rows(kMaxRow - 10, 20);
         r.move([&](uint32_t row, uint32_t) { return row >= kMaxRow - 10; }, 20, 0);
       },
       {0, 1, 2, 5},
       {}},
      {"insert columns pushing every cell off the sheet",
       [&](CellStore& s, Reference& r) {
         s.insert_columns(0, kColCount);
         r.cells.clear();
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellStore s = base;
    Reference ref = base_ref;
    c.edit(s, ref);
    expect_same(s, ref);
    expect_same(base, base_ref);
    expect_changes(s, base, ref, base_ref);
    for (uint32_t n : c.shared_chunks) {
      ASSERT_NE(base.chunk(n), nullptr) << n;
      EXPECT_EQ(s.chunk(n), base.chunk(n)) << "chunk " << n;
    }
    for (const Shares& b : c.shared_bands) {
      ASSERT_NE(band_of(base, b.before), nullptr) << b.before;
      EXPECT_EQ(band_of(s, b.after), band_of(base, b.before)) << "band " << b.before << " -> " << b.after;
    }
    // Every band in order, across chunks, as the band list yields them.
    std::size_t i = 0;
    const BandList bands = s.bands();
    for (const BandRef& b : bands) {
      ASSERT_LT(i, bands.size());
      EXPECT_EQ(&bands[i], &b);
      if (i > 0) {
        EXPECT_LT(bands[i - 1].number, b.number);
      }
      ++i;
    }
    EXPECT_EQ(i, bands.size());
  }

  // One write into the last band of a chunk copies that chunk and that band
  // only: the chunk's other band is still the copy's block.
  CellStore s = base;
  s.put(K - 1, 3, num(-1));
  EXPECT_NE(s.chunk(0), base.chunk(0));
  EXPECT_NE(band_of(s, kLastBandOfChunk0), band_of(base, kLastBandOfChunk0));
  EXPECT_EQ(band_of(s, 0), band_of(base, 0));
  EXPECT_EQ(s.changed_cells(base), (std::vector<CellRef>{{K - 1, 3}}));
}

// Ranges that start or end at chunk edges, including a first chunk whose
// every band lies above the range.
TEST(CellStore, IterRangeCrossesChunkEdges) {
  constexpr uint32_t K = kChunkRows;
  CellStore s;
  const std::vector<uint32_t> rows = {0, 5, K - 1, K, K + 1, 3 * K + 2, kMaxRow};
  for (uint32_t r : rows) s.put(r, 2, num(r));
  struct Case {
    uint32_t first, last;
  };
  const Case cases[] = {{0, kMaxRow}, {6, K - 1}, {6, K}, {K - 1, K}, {K + 2, 3 * K + 2}, {64, K - 2},
                        {K + 2, 3 * K + 1}, {3 * K + 3, kMaxRow}, {6, 6},
                        {K + 64, kMaxRow}};  // chunk 1 holds cells, but none from row K + 64 on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    std::vector<uint32_t> want;
    for (uint32_t r : rows) {
      if (r >= c.first && r <= c.last) want.push_back(r);
    }
    std::vector<uint32_t> got;
    for (auto [row, col, cell] : s.iter_range(RangeRef::from_corners(c.first, 0, c.last, kMaxCol))) {
      EXPECT_EQ(cell.value.as_number(), row);
      got.push_back(row);
    }
    EXPECT_EQ(got, want);
  }
}

// ---------------------------------------------------------------------------
// CellWriter

// A store with two columns in bands 0, 1, the last band of chunk 0 and the
// first of chunk 1, with gaps; band 2 and chunk 2 hold nothing.
CellStore writer_base() {
  constexpr uint32_t K = kChunkRows;
  CellStore s;
  for (uint32_t r = 0; r < 128; ++r) {
    if (r % 9 == 4) continue;  // a row without cells
    s.put(r, 0, num(r * 100.0));
    if (r % 3 != 2) s.put(r, 1, num(r * 100.0 + 1));
  }
  for (uint32_t r : {K - 2, K - 1, K, K + 1}) {
    s.put(r, 0, num(r * 100.0));
    s.put(r, 1, num(r * 100.0 + 1));
  }
  return s;
}

// The writer must answer every write exactly as get_mut does (same hits,
// same misses, same resulting cells) and copy each shared chunk and band
// once, at its first hit, leaving every other block shared.
TEST(CellWriter, WritesAsGetMutDoesAndCopiesEachSharedBlockOnce) {
  constexpr uint32_t K = kChunkRows;
  struct Case {
    const char* what;
    std::vector<CellRef> writes;
  };
  std::vector<CellRef> whole_band;
  for (uint32_t r = 0; r < 64; ++r) {
    whole_band.push_back({r, 0});
    whole_band.push_back({r, 1});
  }
  const Case cases[] = {
      {"consecutive cells of one band", {{0, 1}, {1, 1}, {3, 0}, {3, 1}, {5, 1}, {6, 0}}},
      {"every position of a band, misses included", whole_band},
      {"across a band boundary", {{62, 0}, {63, 0}, {63, 1}, {64, 0}, {64, 1}, {65, 1}}},
      {"across a chunk boundary", {{K - 2, 1}, {K - 1, 0}, {K - 1, 1}, {K, 0}, {K + 1, 1}}},
      {"backwards within and across bands", {{70, 1}, {65, 0}, {63, 1}, {10, 0}, {9, 1}, {0, 0}, {K, 0}, {K - 1, 0}}},
      {"a far jump inside a band and back", {{0, 0}, {60, 1}, {1, 0}, {61, 0}, {1, 1}}},
      {"the same cell again", {{7, 1}, {7, 1}, {7, 0}, {7, 0}}},
      {"positions without a stored cell copy nothing",
       {{4, 0}, {2, 1}, {0, 7}, {130, 0}, {2 * K, 0}, {kMaxRow, kMaxCol}, {kMaxRow + 1, 0}, {0, kMaxCol + 1}}},
      {"a miss, then a hit in the same band", {{4, 1}, {5, 0}, {13, 1}, {14, 0}}},
  };
  const CellStore base = writer_base();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellStore by_writer = base;
    CellStore by_get_mut = base;
    CellWriter writer;
    std::map<uint32_t, const Band*> band_after_first_hit;
    std::map<uint32_t, const BandChunk*> chunk_after_first_hit;
    for (const CellRef& at : c.writes) {
      SCOPED_TRACE(::testing::PrintToString(at));
      CellHandle got = writer.get_mut(by_writer, at.row, at.col);
      CellHandle want = by_get_mut.get_mut(at.row, at.col);
      ASSERT_EQ(got != nullptr, want != nullptr);
      if (!got) continue;
      EXPECT_EQ(got->value.as_number(), want->value.as_number()) << "the cell at that position";
      got->value = Value::number(-got->value.as_number());
      want->value = Value::number(-want->value.as_number());
      const uint32_t band = at.row >> detail::kBandShift;
      const uint32_t chunk = band >> detail::kChunkShift;
      const auto b = band_after_first_hit.emplace(band, by_writer.band(band));
      const auto ch = chunk_after_first_hit.emplace(chunk, by_writer.chunk(chunk));
      EXPECT_EQ(by_writer.band(band), b.first->second) << "a private band is written in place";
      EXPECT_EQ(by_writer.chunk(chunk), ch.first->second) << "a private chunk is written in place";
    }
    expect_sound(by_writer);
    expect_sound(base);
    EXPECT_TRUE(by_writer.changed_cells(by_get_mut).empty());
    EXPECT_EQ(by_writer.changed_cells(base), by_get_mut.changed_cells(base));
    EXPECT_TRUE(base.changed_cells(writer_base()).empty()) << "the copy the writes started from is untouched";
    for (const ChunkRef& ch : base.chunks()) {
      EXPECT_EQ(by_writer.chunk(ch.number) == ch.chunk.get(), !chunk_after_first_hit.contains(ch.number))
          << "chunk " << ch.number;
    }
    for (const BandRef& b : base.bands()) {
      EXPECT_EQ(by_writer.band(b.number) == b.band.get(), !band_after_first_hit.contains(b.number))
          << "band " << b.number;
    }
  }
}

// Between two writes of one writer the store may be copied, the copy kept
// or dropped, or the writer handed another store; each must still see the
// values it had, and a band shared again must be copied before the write.
TEST(CellWriter, CopiesTakenBetweenWritesAndOtherStoresStayUntouched) {
  struct Case {
    const char* what;
    bool keep_copy;
  };
  const Case cases[] = {{"a copy kept across the next write", true}, {"a copy dropped before it", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellStore s = writer_base();
    CellWriter writer;
    writer.get_mut(s, 0, 1)->value = Value::number(-1);
    const Band* first = s.band(0);
    auto snapshot = std::make_unique<CellStore>(s);
    if (!c.keep_copy) snapshot.reset();
    writer.get_mut(s, 1, 1)->value = Value::number(-2);
    EXPECT_EQ(s.get(0, 1)->value.as_number(), -1);
    EXPECT_EQ(s.get(1, 1)->value.as_number(), -2);
    if (c.keep_copy) {
      EXPECT_NE(s.band(0), first) << "the band shared with the copy is copied before the write";
      EXPECT_NE(s.chunk(0), snapshot->chunk(0));
      EXPECT_EQ(s.band(1), snapshot->band(1)) << "other bands stay shared";
      EXPECT_EQ(snapshot->get(1, 1)->value.as_number(), 101) << "the copy keeps its value";
      EXPECT_EQ(snapshot->get(0, 1)->value.as_number(), -1);
      expect_sound(*snapshot);
    } else {
      EXPECT_EQ(s.band(0), first) << "with the copy gone the band is written in place";
    }
    expect_sound(s);
  }

  // One writer over two stores, alternating, and a reset after a put that
  // adds a cell to the remembered band.
  CellStore a = writer_base();
  CellStore b = writer_base();
  CellWriter writer;
  writer.get_mut(a, 0, 0)->value = Value::number(-10);
  writer.get_mut(b, 0, 0)->value = Value::number(-20);
  writer.get_mut(a, 1, 0)->value = Value::number(-11);
  EXPECT_EQ(a.get(0, 0)->value.as_number(), -10);
  EXPECT_EQ(b.get(0, 0)->value.as_number(), -20);
  EXPECT_EQ(a.get(1, 0)->value.as_number(), -11);
  EXPECT_EQ(b.get(1, 0)->value.as_number(), 100);
  a.put(1, 5, num(7));
  writer.reset();
  writer.get_mut(a, 1, 5)->value = Value::number(-7);
  EXPECT_EQ(a.get(1, 5)->value.as_number(), -7);
  EXPECT_EQ(writer.get_mut(a, 1, 6), nullptr);
  expect_sound(a);
  expect_sound(b);
}

// ---------------------------------------------------------------------------
// CellAppender

// The appender must leave exactly the store `put` leaves, whatever order the
// cells come in and whatever else writes to the store between two appends.
TEST(CellAppender, GivesTheStorePutGives) {
  constexpr uint32_t K = kChunkRows;
  struct Step {
    CellRef at;
    double value;  // NaN: a blank cell (clears the position)
  };
  const double blank = std::nan("");
  std::vector<Step> table;  // 150 rows of 5 columns, across three bands
  for (uint32_t r = 0; r < 150; ++r) {
    for (uint32_t c = 0; c < 5; ++c) table.push_back({{r, c}, r * 10.0 + c});
  }
  std::vector<Step> wide;  // 200 rows of 40 columns
  for (uint32_t r = 0; r < 200; ++r) {
    for (uint32_t c = 0; c < 40; ++c) wide.push_back({{r, c}, r * 100.0 + c});
  }
  std::vector<Step> wide_back = wide;
  wide_back.insert(wide_back.begin() + 5000, {{{10, 45}, 7}, {{130, 2}, blank}, {{131, 2}, 8}});
  struct Case {
    const char* what;
    std::vector<Step> steps;
    uint32_t width;
  };
  const Case cases[] = {
      {"a table in order, no width", table, 0},
      {"a table in order, declared width", table, 5},
      {"a lying declared width", table, 16384},
      {"across a chunk boundary", {{{K - 1, 0}, 1}, {{K - 1, 3}, 2}, {{K, 0}, 3}, {{K + 70, 1}, 4}}, 2},
      {"a cell before the last one of its band",
       {{{0, 0}, 1}, {{0, 4}, 2}, {{0, 2}, 3}, {{1, 0}, 4}, {{0, 9}, 5}, {{1, 1}, 6}}, 0},
      {"the same position twice", {{{3, 3}, 1}, {{3, 3}, 2}, {{3, 4}, 3}}, 0},
      {"a band above the last one", {{{200, 0}, 1}, {{5, 0}, 2}, {{201, 0}, 3}, {{6, 0}, 4}}, 0},
      {"blank cells clear, also the last one",
       {{{0, 0}, 1}, {{0, 1}, 2}, {{0, 1}, blank}, {{0, 2}, 3}, {{0, 0}, blank}, {{0, 2}, blank}, {{0, 3}, 4}}, 0},
      {"positions outside the sheet",
       {{{0, 0}, 1}, {{kMaxRow + 1, 0}, 2}, {{0, kMaxCol + 1}, 3}, {{kMaxRow, kMaxCol}, 4}}, 0},
      // Bands of 64 x 40 cells (80 KiB) live in slabs; the first band grows
      // there from nothing, the next ones are sized from it.
      {"wide rows in slab blocks", wide, 0},
      {"wide rows with a lying width", wide, 3},
      {"wide rows, a cell above the last one", wide_back, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellStore by_put, by_append;
    CellAppender appender(c.width);
    for (const Step& st : c.steps) {
      auto cell = [&] { return std::isnan(st.value) ? Cell{} : num(st.value); };
      by_put.put(st.at.row, st.at.col, cell());
      appender.append(by_append, st.at.row, st.at.col, cell());
    }
    expect_sound(by_append);
    EXPECT_EQ(by_append.len(), by_put.len());
    EXPECT_TRUE(by_append.changed_cells(by_put).empty());
    EXPECT_TRUE(by_put.changed_cells(by_append).empty());
  }
}

// Writes between two appends (a put into the remembered band, a removal of
// its last cell, a copy of the store kept or dropped, another store) must
// neither be lost nor reach a copy.
TEST(CellAppender, OtherWritesAndCopiesBetweenAppendsStaySound) {
  CellStore s;
  CellAppender appender(3);
  appender.append(s, 0, 0, num(1));
  appender.append(s, 0, 1, num(2));
  s.put(0, 5, num(3));  // after the last appended cell, through put
  appender.append(s, 0, 2, num(4));  // before it now: goes through put
  appender.append(s, 0, 6, num(5));
  const CellStore copy = s;
  appender.append(s, 1, 0, num(6));  // the band is shared with the copy
  EXPECT_FALSE(copy.get(1, 0)) << "the copy keeps its cells";
  EXPECT_EQ(copy.len(), 5u);
  auto taken = s.remove(1, 0);
  ASSERT_TRUE(taken);
  s.remove(0, 6);
  appender.append(s, 1, 1, num(7));
  CellStore other;
  appender.append(other, 0, 0, num(8));
  appender.append(s, 1, 2, num(9));
  {
    CellStore dropped = s;
  }
  appender.append(s, 64, 0, num(10));  // a new band after the copy went
  appender.append(s, 64, 1, num(11));
  expect_sound(s);
  expect_sound(copy);
  expect_sound(other);
  std::vector<double> got;
  for (const CellEntry& e : s.iter_range(RangeRef::from_corners(0, 0, kMaxRow, kMaxCol))) {
    got.push_back(e.cell.value.as_number());
  }
  EXPECT_EQ(got, (std::vector<double>{1, 2, 4, 3, 7, 9, 10, 11}));
  EXPECT_EQ(s.len(), 8u);
  EXPECT_EQ(other.len(), 1u);
}

// A store appended to another must leave what putting its cells one by one
// leaves, when they all come later in row-major order: across a shared
// band, a chunk edge, far below, into an empty store, and with either store
// shared with a copy (the copies keep their cells). A store whose first cell
// is not past the other's last is refused and both stay as they were.
TEST(CellStore, AppendStoreGivesWhatPuttingEachCellGives) {
  constexpr uint32_t K = kChunkRows;
  using Cells = std::vector<std::pair<CellRef, double>>;
  const auto rows = [](uint32_t first, uint32_t last, uint32_t cols) {
    Cells out;
    for (uint32_t r = first; r <= last; ++r) {
      for (uint32_t c = 0; c < cols; ++c) out.push_back({{r, c}, r * 100.0 + c});
    }
    return out;
  };
  struct Case {
    const char* what;
    Cells before, later;
    bool joins;
  };
  const Case cases[] = {
      {"into an empty store", {}, rows(3, 70, 4), true},
      {"an empty store", rows(3, 70, 4), {}, true},
      {"the next cell of the same row", rows(0, 10, 3), {{{10, 3}, 1}, {{10, 9}, 2}, {{11, 0}, 3}}, true},
      {"rows sharing the last band and going on", rows(0, 40, 5), rows(41, 300, 5), true},
      {"from a band edge on", rows(0, 63, 2), rows(64, 200, 2), true},
      {"from a chunk edge on", rows(K - 100, K - 1, 3), rows(K, K + 130, 3), true},
      {"from the last band of a chunk into the next", rows(K - 100, K - 40, 3), rows(K - 39, K + 130, 3), true},
      {"rows of the last chunk then far below", rows(K - 100, K - 10, 3),
       Cells{{{K - 5, 1}, 1}, {{K + 5, 0}, 2}, {{5 * K + 3, 7}, 3}, {{kMaxRow, kMaxCol}, 4}}, true},
      {"a cell at the last position", rows(0, 10, 3), {{{10, 2}, 1}, {{12, 0}, 2}}, false},
      {"a cell before the last one", rows(0, 10, 3), {{{10, 1}, 1}, {{12, 0}, 2}}, false},
      {"a band above", rows(100, 140, 3), rows(0, 5, 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool shared : {false, true}) {
      CellStore store, later, expected;
      for (const auto& [at, v] : c.before) {
        store.put(at.row, at.col, num(v));
        expected.put(at.row, at.col, num(v));
      }
      CellAppender appender;
      for (const auto& [at, v] : c.later) {
        appender.append(later, at.row, at.col, num(v + 0.5));
        if (c.joins) expected.put(at.row, at.col, num(v + 0.5));
      }
      const CellStore store_copy = shared ? store : CellStore();
      const CellStore later_copy = shared ? later : CellStore();
      const CellStore later_before = later;
      EXPECT_EQ(store.append_store(std::move(later)), c.joins);
      expect_sound(store);
      expect_sound(later);
      EXPECT_EQ(store.len(), expected.len());
      EXPECT_TRUE(store.changed_cells(expected).empty());
      if (c.joins) {
        EXPECT_TRUE(later.empty());
      } else {
        EXPECT_TRUE(later.changed_cells(later_before).empty()) << "a refused store keeps its cells";
        EXPECT_EQ(later.len(), later_before.len());
      }
      if (shared) {
        expect_sound(store_copy);
        EXPECT_EQ(store_copy.len(), c.before.size()) << "the copy of the store keeps its cells";
        EXPECT_EQ(later_copy.len(), later_before.len());
        store.put(kMaxRow, 0, num(-1));  // a write after the join reaches no copy
        EXPECT_FALSE(later_copy.get(kMaxRow, 0));
        EXPECT_FALSE(store_copy.get(kMaxRow, 0));
      }
    }
  }
}

// Slab blocks: carved only inside a scope and only at the sizes worth it,
// never overlapping, and given back: a slab whose blocks are all freed is
// used again, so endless reading and dropping never runs out of slabs (the
// loop below carves twice as many slab sizes as there are slabs).
TEST(SlabAllocator, CarvesInScopeAndRecyclesSlabs) {
  EXPECT_EQ(detail::slab_allocate(64 * 1024), nullptr) << "outside a scope: the heap's";
  const detail::SlabScope scope;
  EXPECT_EQ(detail::slab_allocate(100), nullptr) << "small blocks: the heap's";
  EXPECT_EQ(detail::slab_allocate(std::size_t(1) << 20), nullptr) << "large blocks: the heap's";
  void* a = detail::slab_allocate(5000);
  void* b = detail::slab_allocate(5000);
  if (!a) GTEST_SKIP() << "no address space for slabs here";
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
  EXPECT_GE(static_cast<char*>(b) - static_cast<char*>(a), 5000);
  std::memset(a, 1, 5000);
  std::memset(b, 2, 5000);
  EXPECT_EQ(static_cast<unsigned char*>(a)[4999], 1);
  int x = 0;
  EXPECT_FALSE(detail::slab_free(&x)) << "not a slab block";
  EXPECT_TRUE(detail::slab_free(a));
  EXPECT_TRUE(detail::slab_free(b));
  for (int i = 0; i < 2 * 16384 * 8; ++i) {
    void* p = detail::slab_allocate(256 * 1024);
    ASSERT_NE(p, nullptr) << "slabs ran out after " << i << " blocks";
    detail::slab_free(p);
  }
}

// A store read through the appender (its bands in slabs) copied, edited,
// and dropped on another thread than the one that read it, with a second
// store read meanwhile: every store keeps its cells.
TEST(SlabAllocator, StoresInSlabsOutliveCopiesAndThreads) {
  const auto read = [](double base) {
    auto s = std::make_unique<CellStore>();
    CellAppender appender(30);
    for (uint32_t r = 0; r < 1000; ++r) {
      for (uint32_t c = 0; c < 30; ++c) appender.append(*s, r, c, num(base + r * 30 + c));
    }
    return s;
  };
  auto first = read(0);
  CellStore copy = *first;
  copy.put(500, 3, num(-1));  // a private band, from the heap
  auto second = read(1e6);
  std::thread([&] { first.reset(); }).join();
  expect_sound(copy);
  expect_sound(*second);
  ASSERT_EQ(copy.len(), 30000u);
  for (uint32_t r = 0; r < 1000; r += 37) {
    for (uint32_t c = 0; c < 30; c += 7) {
      const double want = (r == 500 && c == 3) ? -1 : r * 30 + c;
      ASSERT_EQ(copy.get(r, c)->value.as_number(), want) << r << "," << c;
      ASSERT_EQ(second->get(r, c)->value.as_number(), 1e6 + r * 30 + c);
    }
  }
}


// ---------------------------------------------------------------------------
// Run bands

// Every stored cell in row-major order with its exact payload and style.
using Placed = std::tuple<uint32_t, uint32_t, ValueKind, uint64_t, uint32_t>;
std::vector<Placed> cells_in(const CellStore& s, const RangeRef& range) {
  std::vector<Placed> out;
  for (const CellEntry e : s.iter_range(range)) {
    uint64_t bits = 0;
    if (e.cell.value.is_number()) {
      const double d = e.cell.value.as_number();
      std::memcpy(&bits, &d, sizeof bits);
    }
    out.emplace_back(e.row, e.col, e.cell.value.kind(), bits, e.cell.style);
  }
  return out;
}
std::vector<Placed> all_cells(const CellStore& s) { return cells_in(s, RangeRef::from_corners(0, 0, kMaxRow, kMaxCol)); }

// The band numbers of a store whose bands are runs.
std::vector<uint32_t> run_bands(const CellStore& s) {
  std::vector<uint32_t> out;
  for (const BandRef& b : s.bands()) {
    if (b.band->is_run()) out.push_back(b.number);
  }
  return out;
}

using Cells = std::vector<std::pair<CellRef, Cell>>;
Cells numbers_block(uint32_t first_row, uint32_t rows, uint32_t first_col, uint32_t cols, uint32_t style = 0) {
  Cells out;
  for (uint32_t r = first_row; r < first_row + rows; ++r) {
    for (uint32_t c = first_col; c < first_col + cols; ++c) out.push_back({{r, c}, num(r * 1000.0 + c + 0.25, style)});
  }
  return out;
}
Cells operator+(Cells a, const Cells& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
void fill_both(const Cells& cells, CellStore& by_append, CellStore& by_put) {
  CellAppender appender;
  for (const auto& [at, cell] : cells) {
    appender.append(by_append, at.row, at.col, Cell(cell));
    by_put.put(at.row, at.col, Cell(cell));
  }
}

// The shapes a reader meets: a band keeps its numbers as a run while they
// fill a rectangle row by row in one style, and any other cell turns it
// into slots. Whatever the form, every read answers as the slots of `put`
// do: single cells around the rectangle, ranges cutting through it, rows,
// the extent, the comparison, a column walk.
TEST(RunBand, ReadsAnswerAsTheSlotsOfPutDo) {
  const double nan_payload = [] {
    const uint64_t bits = 0x7ff8'0000'dead'beefull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }();
  struct Case {
    const char* what;
    Cells cells;
    std::vector<uint32_t> runs;  // the bands expected to be runs
  };
  const Case cases[] = {
      {"one column of 200 rows", numbers_block(0, 200, 0, 1), {0, 1, 2, 3}},
      {"ten columns from column D, rows 5..134", numbers_block(5, 130, 3, 10), {0, 1, 2}},
      {"a short last row", numbers_block(0, 10, 2, 4) + numbers_block(10, 1, 2, 2), {0}},
      {"a first row only", numbers_block(70, 1, 100, 50), {1}},
      {"one cell", numbers_block(kMaxRow, 1, kMaxCol, 1), {kMaxRow >> detail::kBandShift}},
      {"the last columns", numbers_block(0, 3, kMaxCol - 2, 3), {0}},
      {"a style of its own and a large one", numbers_block(0, 64, 0, 2, 7) + numbers_block(64, 64, 0, 2, 300), {0, 1}},
      {"a style too large for a code", numbers_block(0, 20, 0, 2, 70000), {}},
      {"-0 and a NaN payload",
       Cells{{{0, 0}, num(-0.0)}, {{1, 0}, num(nan_payload)}, {{2, 0}, num(std::numeric_limits<double>::infinity())}},
       {0}},
      {"a text breaks the run and the bands after it start as slots",
       numbers_block(0, 10, 0, 1) + Cells{{{10, 0}, Cell::from_value(Value::text_from_str("x"))}} +
           numbers_block(11, 200, 0, 1),
       {}},
      {"a header of texts, then numbers", Cells{{{0, 0}, Cell::from_value(Value::text_from_str("a"))}} +
                                               numbers_block(1, 63, 0, 1) + numbers_block(64, 70, 0, 1),
       {1, 2}},
      {"a gap breaks the run", numbers_block(0, 5, 0, 1) + numbers_block(6, 10, 0, 1), {}},
      {"another style breaks the run", numbers_block(0, 5, 0, 1) + numbers_block(5, 5, 0, 1, 2), {}},
      {"a row starting a column further", numbers_block(0, 2, 0, 3) + numbers_block(2, 1, 1, 2), {}},
      {"a row longer than the first", numbers_block(0, 2, 0, 3) + numbers_block(2, 1, 0, 4), {}},
      {"a cell left of the rectangle", numbers_block(0, 2, 3, 3) + numbers_block(2, 1, 2, 1), {}},
      {"a logical value", numbers_block(0, 3, 0, 1) + Cells{{{3, 0}, Cell::from_value(Value::boolean(true))}}, {}},
      {"a formula", numbers_block(0, 3, 0, 1) + Cells{{{3, 0}, Cell::from_formula(Formula::from_text("A1"))}}, {}},
      {"a style alone", numbers_block(0, 3, 0, 1) + Cells{{{3, 0}, styled(4)}}, {}},
      {"a blank cell goes nowhere and the run goes on",
       numbers_block(0, 3, 0, 1) + Cells{{{3, 0}, Cell()}} + numbers_block(3, 4, 0, 1), {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellStore runs, slots;
    fill_both(c.cells, runs, slots);
    expect_sound(runs);
    EXPECT_EQ(run_bands(runs), c.runs);
    EXPECT_TRUE(run_bands(slots).empty());
    EXPECT_EQ(runs.len(), slots.len());
    EXPECT_EQ(all_cells(runs), all_cells(slots));
    // A NaN equals nothing, itself included: only its cell differs.
    std::vector<CellRef> nans;
    for (const auto& [at, cell] : c.cells) {
      if (cell.value.is_number() && std::isnan(cell.value.as_number())) nans.push_back(at);
    }
    EXPECT_EQ(runs.changed_cells(slots), nans);
    EXPECT_EQ(slots.changed_cells(runs), nans);
    EXPECT_EQ(runs.extent(), slots.extent());
    const std::optional<RangeRef> ext = slots.extent();
    ASSERT_TRUE(ext);
    // Every position in and around the cells: one more row and column on
    // each side.
    const uint32_t r1 = ext->start.row > 0 ? ext->start.row - 1 : 0, r2 = std::min(ext->end.row + 1, kMaxRow);
    const uint32_t c1 = ext->start.col > 0 ? ext->start.col - 1 : 0, c2 = std::min(ext->end.col + 1, kMaxCol);
    for (uint32_t r = r1; r <= r2; ++r) {
      for (uint32_t col = c1; col <= c2; ++col) {
        const CellPtr a = runs.get(r, col), b = slots.get(r, col);
        ASSERT_EQ(bool(a), bool(b)) << r << "," << col;
        if (a) ASSERT_TRUE(*a == *b || (a->value.is_number() && std::isnan(a->value.as_number()))) << r << "," << col;
        ASSERT_EQ(runs.has_content(r, col), slots.has_content(r, col));
      }
    }
    // Ranges that cut the rectangle, a row, a column and a corner.
    const uint32_t mr = (ext->start.row + ext->end.row) / 2, mc = (ext->start.col + ext->end.col) / 2;
    for (const RangeRef& range : {RangeRef::from_corners(r1, c1, r2, c2), RangeRef::from_corners(mr, mc, r2, c2),
                                  RangeRef::from_corners(r1, mc, mr, mc), RangeRef::from_corners(mr, c1, mr, c2),
                                  RangeRef::from_corners(ext->start.row + 1, ext->start.col + 1, mr, mc)}) {
      EXPECT_EQ(cells_in(runs, range), cells_in(slots, range)) << range.start.row << "," << range.start.col << ":"
                                                               << range.end.row << "," << range.end.col;
    }
    std::vector<uint32_t> row_a, row_b;
    for (const RowCellEntry e : runs.iter_row(mr, c1, c2)) row_a.push_back(e.col);
    for (const RowCellEntry e : slots.iter_row(mr, c1, c2)) row_b.push_back(e.col);
    EXPECT_EQ(row_a, row_b);
    // A column walk of each run band sees the cells the slots hold there.
    for (const BandRef& b : runs.bands()) {
      if (!b.band->is_run()) continue;
      for (uint32_t col = c1; col <= c2; ++col) {
        std::vector<std::pair<uint32_t, uint64_t>> walked, want;
        b.band->walk_run_column(col, 1, 62, [&](uint32_t r, const detail::SlotView& v) {
          EXPECT_EQ(v.key(), detail::slot_key(r, col));
          walked.push_back({r, v.payload()});
          return true;
        });
        for (uint32_t r = 1; r <= 62; ++r) {
          const Band* twin = slots.band(b.number);
          const std::size_t i = twin->find_key(detail::slot_key(r, col));
          if (i < twin->size()) want.push_back({r, twin->slot(i).payload()});
        }
        EXPECT_EQ(walked, want) << "band " << b.number << ", column " << col;
      }
    }
  }
}

// Every write into a run band leaves what it leaves in the slots of `put`,
// and a copy that shared the band before keeps what it read.
TEST(RunBand, WritesGiveWhatTheyGiveOnSlotsAndSpareCopies) {
  StubLanguageScope lang;
  // Bands 0..3 one column, bands 4..6 three: seven runs.
  const Cells cells = numbers_block(0, 256, 0, 1) + numbers_block(256, 192, 0, 3);
  struct Case {
    const char* what;
    std::function<void(CellStore&)> write;
  };
  const Case cases[] = {
      {"put inside", [](CellStore& s) { s.put(70, 0, num(-1)); }},
      {"put a text inside", [](CellStore& s) { s.put(5, 0, Cell::from_value(Value::text_from_str("t"))); }},
      {"put beside", [](CellStore& s) { s.put(5, 1, num(-1)); }},
      {"put a blank inside", [](CellStore& s) { s.put(6, 0, Cell()); }},
      {"remove inside", [](CellStore& s) { EXPECT_TRUE(s.remove(64, 0)); }},
      {"remove a band's cells", [](CellStore& s) { EXPECT_EQ(s.take_range(RangeRef::from_corners(128, 0, 191, 0)).size(), 64u); }},
      {"take part of a rectangle", [](CellStore& s) { EXPECT_EQ(s.take_range(RangeRef::from_corners(310, 1, 320, 5)).size(), 22u); }},
      {"get_mut", [](CellStore& s) {
         CellHandle h = s.get_mut(65, 0);
         ASSERT_TRUE(h);
         h->value = Value::number(-2);
       }},
      {"get_mut makes a formula", [](CellStore& s) {
         CellHandle h = s.get_mut(330, 2);
         ASSERT_TRUE(h);
         h->formula = Shared<Formula>::make(Formula::from_text("A1"));
       }},
      {"a writer down a column", [](CellStore& s) {
         CellWriter w;
         for (uint32_t r = 0; r < 400; r += 3) {
           CellHandle h = w.get_mut(s, r, 0);
           ASSERT_TRUE(h);
           h->style = 3;
         }
         EXPECT_FALSE(w.get_mut(s, 10, 1));
       }},
      {"insert rows", [](CellStore& s) { s.insert_rows(10, 5); }},
      {"insert a band of rows", [](CellStore& s) { s.insert_rows(64, 128); }},
      {"insert rows below every cell", [](CellStore& s) { s.insert_rows(1000, 5); }},
      {"insert rows pushing cells off the sheet", [](CellStore& s) { s.insert_rows(100, kMaxRow - 150); }},
      {"insert columns", [](CellStore& s) { s.insert_columns(1, 2); }},
      {"insert columns before all", [](CellStore& s) { s.insert_columns(0, 4); }},
      {"shift right", [](CellStore& s) { s.shift_right(60, 340, 0, 1); }},
      {"shift down", [](CellStore& s) { s.shift_down(1, 1, 310, 7); }},
      {"permute rows", [](CellStore& s) {
         std::vector<uint32_t> source(200);
         std::iota(source.rbegin(), source.rend(), 0u);
         s.permute_rows(250, source, 0, 1, [](Cell&, uint32_t, uint32_t, uint32_t) {});
       }},
      {"permute rows of one column", [](CellStore& s) {
         std::vector<uint32_t> source = {3, 2, 1, 0, 4, 7, 6, 5};
         s.permute_rows(60, source, 0, 0, [](Cell&, uint32_t, uint32_t, uint32_t) {});
       }},
      {"append a store", [](CellStore& s) {
         CellStore later;
         later.put(447, 5, num(1));
         later.put(500, 0, num(2));
         EXPECT_TRUE(s.append_store(std::move(later)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellStore runs, slots, untouched, untouched_slots;
    fill_both(cells, runs, slots);
    fill_both(cells, untouched, untouched_slots);
    ASSERT_EQ(run_bands(runs).size(), 7u);
    const CellStore copy = runs;
    const std::vector<Placed> before = all_cells(copy);
    c.write(runs);
    c.write(slots);
    expect_sound(runs);
    EXPECT_EQ(runs.len(), slots.len());
    EXPECT_EQ(all_cells(runs), all_cells(slots));
    EXPECT_TRUE(runs.changed_cells(slots).empty());
    EXPECT_EQ(runs.changed_cells(copy), slots.changed_cells(untouched_slots));
    expect_sound(copy);
    EXPECT_EQ(all_cells(copy), before) << "the copy keeps its cells";
    EXPECT_TRUE(copy.changed_cells(untouched).empty());
    EXPECT_EQ(all_cells(runs), all_cells(slots));
  }
}

// ---------------------------------------------------------------------------
// Packed slots

uint64_t number_bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// The stored form of the cell at a position (the store must hold it).
detail::SlotView slot_at(const CellStore& s, uint32_t row, uint32_t col) {
  const Band* b = s.band(row >> detail::kBandShift);
  for (std::size_t i = 0; b && i < b->size(); ++i) {
    if (b->row_in_band(i) == (row & (detail::kBandRows - 1)) && b->col(i) == col) return b->slot(i);
  }
  ADD_FAILURE() << "no cell at " << row << "," << col;
  return detail::SlotView();
}

// Same kind, same payload bit for bit (a -0 and a NaN's payload included),
// the same formula block, the same style.
void expect_identical(const Cell& got, const Cell& want) {
  ASSERT_EQ(got.value.kind(), want.value.kind());
  switch (want.value.kind()) {
    case ValueKind::Number: EXPECT_EQ(number_bits(got.value.as_number()), number_bits(want.value.as_number())); break;
    case ValueKind::Text: EXPECT_EQ(got.value.as_text(), want.value.as_text()); break;
    case ValueKind::Bool: EXPECT_EQ(got.value.as_bool(), want.value.as_bool()); break;
    case ValueKind::Error: EXPECT_EQ(got.value.as_error(), want.value.as_error()); break;
    case ValueKind::Array: EXPECT_TRUE(value_equal(got.value, want.value)); break;
    case ValueKind::Empty: break;
  }
  EXPECT_EQ(got.formula.get(), want.formula.get());
  EXPECT_EQ(got.style, want.style);
}

TEST(CellSlot, EveryKindAndStyleRoundTripsThroughEveryRead) {
  StubLanguageScope lang;
  uint64_t nan_bits = 0x7ff8'0000'dead'beefull;
  double payload_nan;
  std::memcpy(&payload_nan, &nan_bits, sizeof payload_nan);
  Cell with_result = Cell::from_formula(Formula::from_text("A1*2"));
  with_result.value = Value::number(42);
  Cell with_text_result = Cell::from_formula(Formula::from_text("B1"));
  with_text_result.value = Value::text("result");
  struct Case {
    const char* name;
    Cell cell;
    bool plain;  // with a style that fits the slot
  };
  const Case cases[] = {
      {"zero", num(0), true},
      {"minus zero", num(-0.0), true},
      {"NaN with a payload", num(payload_nan), true},
      {"largest", num(1.7976931348623157e308), true},
      {"text", Cell::from_value(Value::text("cell text")), true},
      {"empty text", Cell::from_value(Value::text("")), true},
      {"true", Cell::from_value(Value::boolean(true)), true},
      {"false", Cell::from_value(Value::boolean(false)), true},
      {"#N/A", Cell::from_value(Value::error(CellError::NA)), true},
      {"#CIRC!", Cell::from_value(Value::error(CellError::Circ)), true},
      {"style only", Cell(), true},
      {"array", Cell::from_value(Value::from_array(Array::from_row({Value::number(1), Value::text("x")}))), false},
      {"formula without a result", Cell::from_formula(Formula::from_text("A1")), false},
      {"formula with a number", with_result, false},
      {"formula with a text", with_text_result, false},
  };
  const uint32_t styles[] = {0, 1, 65534, 65535, 65536, 70000};
  for (const Case& c : cases) {
    for (const uint32_t style : styles) {
      SCOPED_TRACE(std::string(c.name) + ", style " + std::to_string(style));
      Cell want = c.cell;
      want.style = style;
      if (want.is_blank()) continue;
      const bool plain = c.plain && style <= 65535;
      CellStore s;
      s.put(70, 3, Cell(want));
      expect_sound(s);
      EXPECT_EQ(slot_at(s, 70, 3).is_block(), !plain);
      EXPECT_EQ(slot_at(s, 70, 3).is_number(), plain && want.value.is_number());
      if (slot_at(s, 70, 3).is_number()) {
        EXPECT_EQ(number_bits(slot_at(s, 70, 3).number()), number_bits(want.value.as_number()));
      }
      const CellPtr got = s.get(70, 3);
      ASSERT_TRUE(got);
      expect_identical(*got, want);
      const CellPtr copied = got;  // a copy looks at its own rebuilt cell
      expect_identical(*copied, want);
      for (const CellEntry e : s.iter_range(RangeRef::whole_sheet())) expect_identical(e.cell, want);
      for (auto [col, cell] : s.iter_row(70, 0, 10)) expect_identical(cell, want);
      expect_identical(*s.band(1)->find(6, 3), want);
      expect_identical(*s.band(1)->cell(0), want);
      EXPECT_TRUE(s.changed_cells(s).empty());

      CellStore copy = s;
      copy.get_mut(70, 3);  // a handle taken and dropped writes nothing
      expect_sound(copy);
      EXPECT_EQ(slot_at(copy, 70, 3).is_block(), !plain);
      expect_identical(*copy.get(70, 3), want);
      // A NaN equals nothing, so a band made private by the handle reports it.
      const bool nan = want.value.is_number() && std::isnan(want.value.as_number());
      EXPECT_EQ(copy.changed_cells(s).empty(), !nan);

      std::vector<PlacedCell> taken = copy.take_range(RangeRef::whole_sheet());
      ASSERT_EQ(taken.size(), 1u);
      expect_identical(taken[0].cell, want);
      std::optional<Cell> removed = s.remove(70, 3);
      ASSERT_TRUE(removed);
      expect_identical(*removed, want);
      expect_sound(s);
    }
  }
}

TEST(CellSlot, TextsAndBlocksAreCountedOncePerHolder) {
  StubLanguageScope lang;
  const Value text = Value::text("shared text");
  Cell formula = Cell::from_formula(Formula::from_text("A1"));
  const Formula* record = formula.formula.get();
  auto a = std::make_unique<CellStore>();
  a->put(0, 0, Cell::from_value(text));
  a->put(0, 1, Cell(formula));
  a->put(0, 2, Cell::from_value(text, 70000));
  EXPECT_EQ(text.payload_use_count(), 3u);
  EXPECT_EQ(record->use_count(), 2u);

  // A copy shares the band; a write to it copies the band (each slot takes
  // a reference), then the written cell's block only.
  auto b = std::make_unique<CellStore>(*a);
  EXPECT_EQ(text.payload_use_count(), 3u);
  {
    CellHandle h = b->get_mut(0, 1);
    ASSERT_TRUE(h);
    h->value = Value::number(7);
    EXPECT_EQ(b->get(0, 1)->value.as_number(), 7) << "a handle's writes show at once";
  }
  expect_sound(*a);
  expect_sound(*b);
  // The band's copy holds one more text (its plain slot) and one more count
  // of the block at (0, 2), not of the text in it.
  EXPECT_EQ(text.payload_use_count(), 4u);
  EXPECT_TRUE(a->get(0, 1)->value.is_empty()) << "the copy's write reached the original";
  EXPECT_EQ(a->get(0, 1)->formula.get(), record);
  EXPECT_EQ(b->get(0, 1)->formula.get(), record);
  EXPECT_EQ(record->use_count(), 3u);
  EXPECT_EQ(&*a->get(0, 2), &*b->get(0, 2)) << "an unwritten block stays shared";
  EXPECT_EQ(b->changed_cells(*a), (std::vector<CellRef>{{0, 1}}));

  a.reset();
  EXPECT_EQ(text.payload_use_count(), 3u);
  EXPECT_EQ(record->use_count(), 2u);
  b.reset();
  EXPECT_EQ(text.payload_use_count(), 1u);
  EXPECT_EQ(record->use_count(), 1u);
}

// A block keeps its count in the room after its cell's style: whole cells
// assigned and swapped into a block, by every writer, must leave the count
// alone (a count written over frees a block early or never, which
// AddressSanitizer reports).
TEST(CellBlock, WholeCellsWrittenIntoABlockLeaveItsCount) {
  StubLanguageScope lang;
  for (const bool by_writer : {false, true}) {
    SCOPED_TRACE(by_writer);
    CellStore s;
    CellWriter writer;
    s.put(3, 4, Cell::from_formula(Formula::from_text("A1")));
    {
      CellHandle h = by_writer ? writer.get_mut(s, 3, 4) : s.get_mut(3, 4);
      ASSERT_TRUE(h);
      Cell other = Cell::from_formula(Formula::from_text("B2"));
      other.style = 0xFFFFFFFFu;
      other.value = Value::text("all bits of the style set");
      *h = other;
      std::swap(*h, other);
      *h = std::move(other);
      EXPECT_EQ(slot_at(s, 3, 4).block()->count.load(), 1u);
    }
    EXPECT_EQ(s.get(3, 4)->style, 0xFFFFFFFFu);
    EXPECT_EQ(s.get(3, 4)->formula->text, "B2");
    {
      // A copy shares the band; a write beside the cell copies the band,
      // whose slots then share the block.
      const CellStore copy = s;
      s.put(3, 5, num(1));
      EXPECT_EQ(slot_at(s, 3, 4).block()->count.load(), 2u);
      EXPECT_EQ(slot_at(copy, 3, 4).block(), slot_at(s, 3, 4).block());
    }
    EXPECT_EQ(slot_at(s, 3, 4).block()->count.load(), 1u);
    EXPECT_EQ(s.get(3, 4)->value.as_text(), "all bits of the style set");
    expect_sound(s);
  }
}

// Blocks come from per-thread pools and may be freed on any thread: blocks
// made on one thread, copied for writing on a second and freed with a
// snapshot on a third keep every cell whole, and go back to be used again.
TEST(CellBlock, BlocksMadeWrittenAndFreedOnDifferentThreadsStayWhole) {
  StubLanguageScope lang;
  constexpr uint32_t kRows = 3000;
  const auto text_of = [](uint32_t r) { return "A" + std::to_string(r + 1); };
  CellStore store;
  std::thread([&] {
    for (uint32_t r = 0; r < kRows; ++r) store.put(r, 1, Cell::from_formula(Formula::from_text(text_of(r))));
  }).join();
  auto snapshot = std::make_unique<CellStore>(store);
  std::thread([&] {
    CellWriter writer;
    for (uint32_t r = 0; r < kRows; ++r) {
      CellHandle h = writer.get_mut(store, r, 1);
      ASSERT_TRUE(h);
      h->value = Value::number(double(r));
    }
  }).join();
  std::thread([&] { snapshot.reset(); }).join();
  for (uint32_t r = 0; r < kRows; ++r) {
    const CellPtr c = store.get(r, 1);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->formula);
    EXPECT_EQ(c->formula->text, text_of(r));
    EXPECT_EQ(c->value.as_number(), double(r));
  }
  expect_sound(store);
  CellStore again;
  for (uint32_t r = 0; r < kRows; ++r) again.put(r, 0, Cell::from_value(Value::number(1), 70000 + r));
  for (uint32_t r = 0; r < kRows; ++r) EXPECT_EQ(again.get(r, 0)->style, 70000 + r);
  expect_sound(again);
}

// Under AddressSanitizer a leak or a double free of a text, an array or a
// block fails here as a cell changes its kind in place, by every writer.
TEST(CellSlot, CellsChangingKindInPlaceFreeWhatTheyHeld) {
  StubLanguageScope lang;
  const Value text = Value::text("held");
  const Value array = Value::from_array(Array::from_row({Value::text("in array")}));
  enum class By { Handle, Writer, Put };
  for (const By by : {By::Handle, By::Writer, By::Put}) {
    SCOPED_TRACE(int(by));
    CellStore s;
    CellStore snapshot;
    CellWriter writer;
    s.put(5, 5, num(1));
    const auto change = [&](auto&& edit) {
      if (by == By::Put) {
        Cell c = *s.get(5, 5);
        edit(c);
        s.put(5, 5, std::move(c));
      } else {
        CellHandle h = by == By::Handle ? s.get_mut(5, 5) : writer.get_mut(s, 5, 5);
        ASSERT_TRUE(h);
        edit(*h);
      }
      expect_sound(s);
    };
    change([&](Cell& c) { c.formula = Shared<Formula>::make(Formula::from_text("B1")); });
    EXPECT_TRUE(slot_at(s, 5, 5).is_block());
    snapshot = s;  // shares the block from here on
    change([&](Cell& c) { c.value = text; });
    change([&](Cell& c) { c.formula.reset(); });
    EXPECT_FALSE(slot_at(s, 5, 5).is_block());
    EXPECT_EQ(s.get(5, 5)->value.as_text(), "held");
    change([&](Cell& c) { c.value = array; });
    EXPECT_TRUE(slot_at(s, 5, 5).is_block());
    change([&](Cell& c) {
      c.value = text;
      c.style = 70000;
    });
    EXPECT_TRUE(slot_at(s, 5, 5).is_block());
    change([&](Cell& c) {
      c.value = Value::boolean(true);
      c.style = 65535;
    });
    EXPECT_FALSE(slot_at(s, 5, 5).is_block());
    EXPECT_TRUE(s.get(5, 5)->value.as_bool());
    EXPECT_EQ(s.get(5, 5)->style, 65535u);
    EXPECT_TRUE(snapshot.get(5, 5)->formula) << "the snapshot keeps its block";
    EXPECT_EQ(snapshot.get(5, 5)->value.as_number(), 1);
    writer.reset();
  }
  EXPECT_EQ(text.payload_use_count(), 1u);
  EXPECT_EQ(array.payload_use_count(), 1u);
}

// Style ids from 256 up share a table of codes with the whole process; ids
// past its room keep their cells in blocks. Every cell reads back with its
// own style whichever form it took, through every read, a copy and a move.
TEST(CellSlot, ManyLargeStylesKeepTheirIdsPastTheCodeTable) {
  std::vector<uint32_t> styles = {65534, 65535};
  for (uint32_t id = detail::kInlineStyles; id < detail::kInlineStyles + detail::kLargeStyleCodes + 40; ++id)
    styles.push_back(id * 7);
  CellStore s;
  for (uint32_t i = 0; i < styles.size(); ++i) {
    s.put(i, i % 5, i % 2 ? num(i, styles[i]) : Cell::from_value(Value::text(std::to_string(i)), styles[i]));
  }
  expect_sound(s);
  EXPECT_FALSE(slot_at(s, 0, 0).is_block());
  EXPECT_FALSE(slot_at(s, 1, 1).is_block());
  std::size_t blocks = 0;
  for (uint32_t i = 0; i < styles.size(); ++i) {
    SCOPED_TRACE(i);
    blocks += slot_at(s, i, i % 5).is_block();
    ASSERT_EQ(s.get(i, i % 5)->style, styles[i]);
    if (i % 2) {
      EXPECT_EQ(s.get(i, i % 5)->value.as_number(), i);
    } else {
      EXPECT_EQ(s.get(i, i % 5)->value.as_text(), std::to_string(i));
    }
  }
  EXPECT_GE(blocks, 40u) << "the ids the table had no room for";
  std::size_t seen = 0;
  for (const CellEntry e : s.iter_range(RangeRef::whole_sheet())) {
    EXPECT_EQ(e.cell.style, styles[e.row]) << e.row;
    ++seen;
  }
  EXPECT_EQ(seen, styles.size());

  CellStore moved = s;
  EXPECT_TRUE(moved.changed_cells(s).empty());
  moved.insert_rows(0, 100);  // every band rebuilt below
  expect_sound(moved);
  std::vector<PlacedCell> taken = moved.take_range(RangeRef::whole_sheet());
  ASSERT_EQ(taken.size(), styles.size());
  for (const PlacedCell& p : taken) EXPECT_EQ(p.cell.style, styles[p.row - 100]) << p.row;
  for (uint32_t i = 0; i < styles.size(); ++i) EXPECT_EQ(s.get(i, i % 5)->style, styles[i]) << "the source keeps " << i;
}

TEST(CellSlot, EntriesCopiedOutOfAWalkKeepTheirCells) {
  CellStore s;
  for (uint32_t r = 0; r < 100; ++r) s.put(r, r % 3, r % 2 ? num(r) : Cell::from_value(Value::text(std::to_string(r))));
  std::vector<CellEntry> kept;
  for (const CellEntry e : s.iter_range(RangeRef::whole_sheet())) kept.push_back(e);
  ASSERT_EQ(kept.size(), 100u);
  for (const CellEntry& e : kept) {
    if (e.row % 2) {
      EXPECT_EQ(e.cell.value.as_number(), e.row);
    } else {
      EXPECT_EQ(e.cell.value.as_text(), std::to_string(e.row));
    }
  }
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// ---------------------------------------------------------------------------
// Numbers written down a column

// A store of every form a column of results meets: run bands of numbers
// (rows 0..191, columns 0..1), then slot bands with formula cells in column
// 1 beside numbers in column 0, styled and text cells, rows without cells
// and a band with no cell of column 1; a few rows across a chunk edge.
CellStore numbers_down_base() {
  constexpr uint32_t K = kChunkRows;
  CellStore s;
  CellAppender appender;
  for (const auto& [at, cell] : numbers_block(0, 192, 0, 2)) appender.append(s, at.row, at.col, Cell(cell));
  for (uint32_t r = 192; r < 400; ++r) {
    if (r % 11 == 3) continue;  // a row without cells
    s.put(r, 0, num(r * 10.0));
    if (r >= 320 && r < 384) continue;  // a band with column 0 only
    Cell f = Cell::from_formula(Formula::from_text("A1+1"));
    if (r % 7 == 0) f.value = Value::number(r + 1.0);  // a stored result equal to the one written
    if (r % 5 == 0) f.style = 3;
    if (r % 13 == 0) f.style = 70000;  // a style without a code
    if (r % 17 == 0) f.value = Value::text_from_str("old");
    if (r % 19 == 0) f.value = Value::error(CellError::Div0);
    if (r % 23 == 0) f.value = Value::boolean(false);
    if (r % 29 == 0) f.value = Value::number(-1.0);  // a stale result
    s.put(r, 1, std::move(f));
    if (r % 4 == 0) s.put(r, 2, Cell::from_value(Value::text_from_str("beside")));
  }
  s.put(200, 3, Cell::from_value(Value::text_from_str("text in the column")));
  s.put(201, 3, styled(5));
  s.put(202, 3, Cell::from_value(Value::boolean(true), 2));
  s.put(203, 3, num(203.0 + 1));
  for (uint32_t r = K - 3; r < K + 3; ++r) s.put(r, 1, Cell::from_formula(Formula::from_text("A1")));
  s.put(kMaxRow, 1, Cell::from_formula(Formula::from_text("A1")));
  return s;
}

// The write-back's numbers: row r gets r + 1 (some stored results already
// hold it), a few rows a value of their own.
std::vector<double> numbers_from(uint32_t first_row, size_t count) {
  std::vector<double> out;
  for (size_t i = 0; i < count; ++i) out.push_back(first_row + double(i) + 1);
  if (count > 2) out[1] = -0.0;
  if (count > 5) out[5] = std::numeric_limits<double>::quiet_NaN();
  return out;
}

// write_numbers_down must give what the cell-by-cell writes it replaces
// give (a cell whose value differs taken with get_mut and given the
// number), keep every invariant, and leave shared every band it does not
// change.
TEST(CellStore, NumbersWrittenDownAColumnMatchCellByCellWrites) {
  StubLanguageScope lang;
  constexpr uint32_t K = kChunkRows;
  struct Case {
    const char* what;
    uint32_t col;
    uint32_t first_row;
    size_t count;
  };
  const Case cases[] = {
      {"formula cells of slot bands, across band edges", 1, 192, 208},
      {"a span starting and ending inside bands", 1, 250, 70},
      {"a band with no cell of the column in the span", 1, 320, 64},
      {"one cell", 1, 200, 1},
      {"into run bands, across their edge", 0, 60, 10},
      {"a run band's second column", 1, 5, 130},
      {"from a run band into slot bands", 0, 150, 100},
      {"a column of mixed plain cells", 3, 199, 6},
      {"a column beside every cell", 4, 0, 400},
      {"rows with no band at all", 1, 1000, 500},
      {"across a chunk edge", 1, K - 5, 10},
      {"from empty chunks into a chunk", 1, K - 300, 400},
      {"past the sheet's last row", 1, kMaxRow - 2, 10},
      {"the whole written part", 1, 0, K + 10},
  };
  const CellStore base = numbers_down_base();
  expect_sound(base);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> numbers = numbers_from(c.first_row, c.count);
    CellStore by_call = base;
    CellStore by_cells = base;
    size_t expected = 0;
    std::set<uint32_t> bands_written;
    for (size_t i = 0; i < numbers.size(); ++i) {
      const uint64_t row = uint64_t(c.first_row) + i;
      if (row > kMaxRow) break;
      const Value fresh = Value::number(numbers[i]);
      const CellPtr stored = by_cells.get(uint32_t(row), c.col);
      if (!stored || value_equal(stored->value, fresh)) continue;
      CellHandle h = by_cells.get_mut(uint32_t(row), c.col);
      ASSERT_TRUE(h);
      h->value = fresh;
      ++expected;
      bands_written.insert(uint32_t(row) >> detail::kBandShift);
    }
    EXPECT_EQ(by_call.write_numbers_down(c.col, c.first_row, numbers), expected);
    expect_sound(by_call);
    expect_sound(base);
    // (changed_cells would tell the NaN results apart from themselves.)
    EXPECT_EQ(all_cells(by_call), all_cells(by_cells)) << "the same values, kinds and styles";
    for (const auto& [row, col, cell] : by_call.iter_range(RangeRef::from_corners(0, 0, kMaxRow, kMaxCol))) {
      const CellPtr other = by_cells.get(row, col);
      ASSERT_TRUE(other);
      EXPECT_EQ(bool(cell.formula), bool(other->formula)) << row << "," << col;
    }
    EXPECT_TRUE(base.changed_cells(numbers_down_base()).empty()) << "the copy the writes started from is untouched";
    // A store sharing nothing is written as it is walked: the same cells.
    CellStore alone = numbers_down_base();
    EXPECT_EQ(alone.write_numbers_down(c.col, c.first_row, numbers), expected);
    expect_sound(alone);
    EXPECT_EQ(all_cells(alone), all_cells(by_cells));
    for (const BandRef& b : base.bands()) {
      EXPECT_EQ(by_call.band(b.number) == b.band.get(), !bands_written.contains(b.number)) << "band " << b.number;
    }
    // Bands of the store's own whose formula blocks another store still
    // shares (each band made private by a look at one of its cells): those
    // blocks are copied before they take a number, the other store keeps
    // what it held.
    CellStore sharing = numbers_down_base();
    const CellStore holder = sharing;
    for (uint32_t row = 0; row < K + 16; ++row) (void)sharing.get_mut(row, 1);
    EXPECT_EQ(sharing.write_numbers_down(c.col, c.first_row, numbers), expected);
    expect_sound(sharing);
    expect_sound(holder);
    EXPECT_EQ(all_cells(sharing), all_cells(by_cells));
    EXPECT_TRUE(holder.changed_cells(numbers_down_base()).empty());
  }
}

// Written twice, the second call finds every number in place: it writes
// nothing and copies no block of a store shared since.
TEST(CellStore, NumbersWrittenDownAgainChangeNothing) {
  StubLanguageScope lang;
  CellStore s = numbers_down_base();
  const std::vector<double> numbers = numbers_from(192, 208);
  EXPECT_GT(s.write_numbers_down(1, 192, numbers), 0u);
  const CellStore snapshot = s;
  EXPECT_EQ(s.write_numbers_down(1, 192, numbers), 1u) << "the NaN row only (NaN equals nothing)";
  expect_sound(s);
  EXPECT_EQ(all_cells(s), all_cells(snapshot));
  for (const BandRef& b : snapshot.bands())
    EXPECT_EQ(s.band(b.number) == b.band.get(), b.number != 197 / detail::kBandRows) << "band " << b.number;
  EXPECT_EQ(s.write_numbers_down(1, 192, {}), 0u);
  EXPECT_EQ(s.write_numbers_down(kMaxCol + 1, 192, numbers), 0u);
  EXPECT_EQ(s.write_numbers_down(1, kMaxRow + 1, numbers), 0u);
}

// ---------------------------------------------------------------------------
// The appender's number and formula writes

// `append_number` and `append_formula` must leave what `put` of the same
// cells leaves, one by one: numbers onto runs and slots, formula blocks made
// in place, across band and chunk edges, beside blanks and cells of other
// kinds appended the ordinary way, out of order, twice at one position and
// off the sheet. A copy taken halfway keeps the cells it had then, and the
// records are the very ones handed in. A sole appender (no copy taken: the
// store is its alone) leaves the same.
TEST(CellAppender, NumbersAndFormulasAppendedMatchCellByCellWrites) {
  StubLanguageScope lang;
  constexpr uint32_t K = kChunkRows;
  enum class Kind { Number, Formula, NoFormula, Text, Blank, StyledNumber };
  struct Step {
    uint32_t row;
    uint32_t col;
    Kind kind;
    double number = 0;
  };
  using Steps = std::vector<Step>;
  // Rows first..last of [number, formula], as a file of filled-down formulas
  // holds them.
  const auto filled = [](uint32_t first, uint32_t last) {
    Steps out;
    for (uint32_t r = first; r <= last; ++r) {
      out.push_back({r, 0, Kind::Number, r + 0.5});
      out.push_back({r, 1, Kind::Formula});
    }
    return out;
  };
  const auto numbers = [](uint32_t first, uint32_t last, uint32_t cols) {
    Steps out;
    for (uint32_t r = first; r <= last; ++r) {
      for (uint32_t c = 0; c < cols; ++c) out.push_back({r, c, Kind::Number, r * 10.0 + c});
    }
    return out;
  };
  const auto cat = [](Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const double nan = std::nan("");
  struct Case {
    const char* what;
    Steps steps;
    uint32_t width;
  };
  const Case cases[] = {
      {"numbers and formulas across band edges", filled(0, 200), 2},
      {"the same without a declared width", filled(0, 200), 0},
      {"across a chunk edge", filled(K - 70, K + 70), 2},
      {"a column of numbers: runs, and their room running out", numbers(0, 300, 1), 0},
      {"rows of numbers with a lying width", numbers(0, 150, 7), 1},
      {"a run broken by a formula, then numbers again", cat(cat(numbers(0, 10, 3), filled(11, 12)), numbers(13, 140, 3)),
       3},
      {"formulas alone, down a column", [] {
         Steps out;
         for (uint32_t r = 0; r < 150; ++r) out.push_back({r, 4, Kind::Formula});
         return out;
       }(), 0},
      {"mixed kinds and blanks in each row", [nan] {
         Steps out;
         for (uint32_t r = 0; r < 140; ++r) {
           out.push_back({r, 0, Kind::Number, -0.0});
           out.push_back({r, 1, Kind::Text});
           out.push_back({r, 2, Kind::Formula});
           out.push_back({r, 3, Kind::Blank});
           out.push_back({r, 4, Kind::NoFormula});
           out.push_back({r, 5, Kind::StyledNumber, double(r)});
           out.push_back({r, 6, Kind::Number, r % 5 == 0 ? nan : r * 0.25});
         }
         return out;
       }(), 7},
      {"out of order, twice at one position, off the sheet",
       {{0, 0, Kind::Number, 1}, {0, 3, Kind::Formula}, {0, 2, Kind::Number, 2}, {0, 1, Kind::Formula},
        {0, 3, Kind::Number, 3}, {0, 3, Kind::Formula}, {70, 0, Kind::Formula}, {5, 0, Kind::Number, 4},
        {5, 1, Kind::Formula}, {70, 1, Kind::Number, 5}, {kMaxRow + 1, 0, Kind::Number, 6},
        {kMaxRow + 1, 1, Kind::Formula}, {70, kMaxCol + 1, Kind::Number, 7}, {70, kMaxCol + 1, Kind::Formula},
        {kMaxRow, kMaxCol - 1, Kind::Number, 8}, {kMaxRow, kMaxCol, Kind::Formula}},
       0},
  };
  for (const bool sole : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(sole ? "sole" : "checked");
      CellStore by_put, by_append;
      CellAppender appender = sole ? CellAppender::sole(c.width) : CellAppender(c.width);
      std::vector<std::tuple<uint32_t, uint32_t, const Formula*>> records;
      std::optional<CellStore> half_put, half_append;
      for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& st = c.steps[i];
        if (i == c.steps.size() / 2 && !sole) {
          half_put.emplace(by_put);
          half_append.emplace(by_append);
        }
        switch (st.kind) {
          case Kind::Number:
            by_put.put(st.row, st.col, num(st.number));
            appender.append_number(by_append, st.row, st.col, st.number);
            break;
          case Kind::Formula: {
            const Shared<Formula> f = Shared<Formula>::make(Formula::from_text("A" + std::to_string(st.row + 1)));
            Cell cell;
            cell.formula = f;
            by_put.put(st.row, st.col, std::move(cell));
            appender.append_formula(by_append, st.row, st.col, Shared<Formula>(f));
            if (st.row <= kMaxRow && st.col <= kMaxCol) records.emplace_back(st.row, st.col, f.get());
            break;
          }
          case Kind::NoFormula:  // a blank: it clears the position
            by_put.put(st.row, st.col, Cell());
            appender.append_formula(by_append, st.row, st.col, Shared<Formula>());
            break;
          case Kind::Text:
            by_put.put(st.row, st.col, Cell::from_value(Value::text_from_str("t" + std::to_string(st.row))));
            appender.append(by_append, st.row, st.col, Cell::from_value(Value::text_from_str("t" + std::to_string(st.row))));
            break;
          case Kind::Blank:
            by_put.put(st.row, st.col, Cell());
            appender.append(by_append, st.row, st.col, Cell());
            break;
          case Kind::StyledNumber:
            by_put.put(st.row, st.col, num(st.number, 3));
            appender.append(by_append, st.row, st.col, num(st.number, 3));
            break;
        }
      }
      expect_sound(by_append);
      EXPECT_EQ(by_append.len(), by_put.len());
      EXPECT_EQ(all_cells(by_append), all_cells(by_put)) << "the same payloads, kinds and styles";
      // Both stores hold the same records, so the comparison finds only the
      // NaN numbers (a NaN equals nothing, itself included).
      const auto only_nans = [](const CellStore& a, const CellStore& b) {
        for (const CellRef& at : a.changed_cells(b)) {
          const CellPtr x = a.get(at.row, at.col), y = b.get(at.row, at.col);
          EXPECT_TRUE(x && y && x->value.is_number() && std::isnan(x->value.as_number()) && y->value.is_number() &&
                      std::isnan(y->value.as_number()))
              << at.row << "," << at.col;
        }
      };
      only_nans(by_append, by_put);
      only_nans(by_put, by_append);
      for (const auto& [row, col, record] : records) {
        const CellPtr put_cell = by_put.get(row, col);
        const CellPtr appended = by_append.get(row, col);
        ASSERT_TRUE(put_cell && appended) << row << "," << col;
        EXPECT_EQ(appended->formula.get(), put_cell->formula.get()) << row << "," << col;
        EXPECT_TRUE(appended->value.is_empty());
        EXPECT_EQ(appended->style, 0u);
      }
      if (sole) continue;
      ASSERT_TRUE(half_append);
      expect_sound(*half_append);
      EXPECT_EQ(all_cells(*half_append), all_cells(*half_put)) << "the copy keeps what it had";
      only_nans(*half_append, *half_put);
    }
  }
}

// Dropping a store lets each formula block go while other stores still
// read the records and the blocks they share, whatever value a block holds.
TEST(CellAppender, AppendedFormulaBlocksOutliveTheStoresThatDropThem) {
  StubLanguageScope lang;
  const Shared<Formula> f = Shared<Formula>::make(Formula::from_text("B1"));
  auto first = std::make_unique<CellStore>();
  CellAppender appender;
  for (uint32_t r = 0; r < 100; ++r) {
    appender.append_number(*first, r, 0, r);
    appender.append_formula(*first, r, 1, Shared<Formula>(f));
  }
  // Computed values of each kind a formula cell takes: a number, a text, an
  // error, none.
  CellWriter writer;
  for (uint32_t r = 0; r < 100; ++r) {
    CellHandle h = writer.get_mut(*first, r, 1);
    ASSERT_TRUE(h);
    h->value = r % 4 == 0 ? Value::number(r) : r % 4 == 1 ? Value::text_from_str("x" + std::to_string(r))
               : r % 4 == 2 ? Value::error(CellError::Div0) : Value();
  }
  // A write into each band of the copy gives it bands of its own, whose
  // slots share the blocks with the first store's.
  CellStore copy = *first;
  copy.put(0, 5, num(-1));
  copy.put(64, 5, num(-2));
  first.reset();
  expect_sound(copy);
  EXPECT_EQ(copy.len(), 202u);
  for (uint32_t r = 0; r < 100; ++r) {
    const CellPtr cell = copy.get(r, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->formula.get(), f.get());
    if (r % 4 == 1) EXPECT_EQ(cell->value.as_text(), "x" + std::to_string(r));
  }
  EXPECT_EQ(f->use_count(), 101u) << "the copy's hundred cells and this handle";
}

// ---------------------------------------------------------------------------
// What an appender finds of a band's formulas

// The stub's trees hold no references: a shape moved is the shape.
std::unique_ptr<FormulaTree> unmoved(std::unique_ptr<FormulaTree> tree, int64_t, int64_t) { return tree; }

struct ShapesScope {
  ShapesScope() { install_shape_shift(&unmoved); }
  ~ShapesScope() { install_shape_shift(nullptr); }
  FormulaShapes shapes;
};

// Rows 0..rows - 1 of [number, "f(1)+2" filled down column B], appended as
// the file readers append them: the JSON rows reader's sole appender takes
// the record, the others the whole cell.
CellStore filled_down(uint32_t rows, FormulaShapes& shapes, bool sole) {
  CellStore s;
  CellAppender appender = sole ? CellAppender::sole(2) : CellAppender(2);
  for (uint32_t r = 0; r < rows; ++r) {
    appender.append_number(s, r, 0, r + 0.5);
    if (sole) {
      appender.append_formula(s, r, 1, shared_formula_from_file("f(1)+2", CellRef{r, 1}, &shapes));
    } else {
      appender.append(s, r, 1, Cell::from_formula(formula_from_file("f(1)+2", CellRef{r, 1}, &shapes)));
    }
  }
  return s;
}

detail::FormulaColumn::State known_state(const CellStore& s, uint32_t number) {
  const Band* band = s.band(number);
  return band ? band->formula_column(number).state : detail::FormulaColumn::kUnknown;
}

// A band filled by an appender knows its column of one shape; every write
// path of the store either keeps what is known true (a value written to a
// formula cell, a number to a plain one) or forgets it, band by band, and
// check_invariants finds what is known to be what the slots hold.
TEST(CellAppender, FormulaColumnsKnownAreWhatTheBandsHoldAfterEveryWrite) {
  StubLanguageScope lang;
  ShapesScope scope;
  FormulaShapes& shapes = scope.shapes;
  using detail::FormulaColumn;
  const uint32_t rows = 300;  // bands 0..4, the last one short
  for (const bool sole : {true, false}) {
    SCOPED_TRACE(sole ? "a sole appender" : "an appender");
    const CellStore s = filled_down(rows, shapes, sole);
    expect_sound(s);
    for (uint32_t n = 0; n <= 4; ++n) {
      const FormulaColumn known = s.band(n)->formula_column(n);
      ASSERT_EQ(known.state, FormulaColumn::kColumn) << "band " << n;
      EXPECT_EQ(known.col, 1u);
      EXPECT_EQ(known.first, 0u);
      EXPECT_EQ(known.last, n < 4 ? 63u : rows - 1 - 4 * 64);
      EXPECT_EQ(known.shape, shared_shape_of(*s.get(n * 64, 1)->formula));
      EXPECT_EQ(s.band(n)->formula_column(n + 1).state, FormulaColumn::kUnknown) << "another band's number";
    }
  }
  // Bands of numbers alone, and a column broken by another shape, a cell
  // anchored elsewhere, an array formula, a gap and a formula beside it.
  {
    CellStore t;
    CellAppender a = CellAppender::sole(2);
    for (uint32_t r = 0; r < 64 * 7; ++r) {
      a.append_number(t, r, 0, r);
      const uint32_t band = r / 64, in = r % 64;
      if (band == 0) continue;
      if (band == 2 && in == 30) {
        a.append_formula(t, r, 1, shared_formula_from_file("g(1)", CellRef{r, 1}, &shapes));
      } else if (band == 3 && in == 30) {
        a.append(t, r, 1, Cell::from_formula(formula_from_file("f(1)+2", CellRef{r + 1, 1}, &shapes)));
      } else if (band == 4 && in == 30) {
        a.append(t, r, 1, Cell::from_formula(formula_from_file("f(1)+2", CellRef{r, 1}, &shapes, RangeRef{{r, 1}, {r, 1}})));
      } else if (band == 5 && in == 30) {
        continue;
      } else {
        a.append_formula(t, r, 1, shared_formula_from_file("f(1)+2", CellRef{r, 1}, &shapes));
      }
      if (band == 6 && in == 40) a.append_formula(t, r, 2, shared_formula_from_file("f(1)+2", CellRef{r, 2}, &shapes));
    }
    expect_sound(t);
    EXPECT_EQ(known_state(t, 0), FormulaColumn::kNone);
    EXPECT_EQ(known_state(t, 1), FormulaColumn::kColumn);
    for (uint32_t n = 2; n <= 6; ++n) EXPECT_EQ(known_state(t, n), FormulaColumn::kUnknown) << "band " << n;
  }

  const auto other = [&](const char* text, uint32_t row, uint32_t col) {
    return Cell::from_formula(formula_from_file(text, CellRef{row, col}, &shapes));
  };
  std::vector<double> results(rows);
  for (uint32_t r = 0; r < rows; ++r) results[r] = r * 3.0;
  struct Case {
    const char* what;
    std::function<void(CellStore&)> write;
    std::set<uint32_t> known;  // the bands still known to hold their column
  };
  const std::set<uint32_t> all = {0, 1, 2, 3, 4};
  const std::set<uint32_t> but_1 = {0, 2, 3, 4};
  const Case cases[] = {
      {"a number put over a formula", [](CellStore& s) { s.put(70, 1, num(1)); }, but_1},
      {"a formula of another shape put", [&](CellStore& s) { s.put(70, 1, other("g(1)", 70, 1)); }, but_1},
      {"the shape anchored elsewhere put", [&](CellStore& s) { s.put(70, 1, other("f(1)+2", 71, 1)); }, but_1},
      {"the shape put again at its own cell", [&](CellStore& s) { s.put(70, 1, other("f(1)+2", 70, 1)); }, but_1},
      {"a formula put beside the column", [&](CellStore& s) { s.put(70, 2, other("f(1)+2", 70, 2)); }, but_1},
      {"a number put beside the column", [](CellStore& s) { s.put(70, 5, num(1)); }, but_1},
      {"a formula removed", [](CellStore& s) { s.remove(70, 1); }, but_1},
      {"a formula changed in place",
       [&](CellStore& s) { s.get_mut(70, 1)->formula = other("g(1)", 70, 1).formula; }, but_1},
      {"a value given in place", [](CellStore& s) { s.get_mut(70, 1)->value = Value::number(4); }, but_1},
      {"a writer's writes",
       [](CellStore& s) {
         CellWriter w;
         w.get_mut(s, 70, 1)->value = Value::number(4);
         w.get_mut(s, 200, 0)->value = Value::number(4);
       },
       {0, 2, 4}},
      {"results written down the column", [&](CellStore& s) { s.write_numbers_down(1, 0, results); }, all},
      {"numbers written down the column beside", [&](CellStore& s) { s.write_numbers_down(0, 0, results); }, all},
      {"numbers written down an empty column", [&](CellStore& s) { s.write_numbers_down(3, 0, results); }, all},
      {"rows taken out", [](CellStore& s) { s.take_range(RangeRef{{60, 0}, {70, 1}}); }, {2, 3, 4}},
      {"rows inserted inside a band", [](CellStore& s) { s.insert_rows(100, 3); }, {0}},
      {"whole bands of rows inserted", [](CellStore& s) { s.insert_rows(128, 64); }, {0, 1}},
      {"a column inserted before the formulas", [](CellStore& s) { s.insert_columns(1, 1); }, {}},
      {"a column inserted after them", [](CellStore& s) { s.insert_columns(2, 1); }, all},
      {"rows shifted right", [](CellStore& s) { s.shift_right(65, 66, 0, 1); }, but_1},
      {"cells shifted down", [](CellStore& s) { s.shift_down(0, 1, 70, 2); }, {0}},
      {"rows sorted",
       [](CellStore& s) {
         std::vector<uint32_t> reversed(64);
         for (uint32_t i = 0; i < 64; ++i) reversed[i] = 63 - i;
         s.permute_rows(64, reversed, 0, 1, [](Cell&, uint32_t, uint32_t, uint32_t) {});
       },
       but_1},
      {"the column's own rows sorted alone",
       [](CellStore& s) {
         std::vector<uint32_t> swapped = {1, 0};
         s.permute_rows(130, swapped, 1, 1, [](Cell&, uint32_t, uint32_t, uint32_t) {});
       },
       {0, 1, 3, 4}},
      {"a store appended after it",
       [&](CellStore& s) {
         CellStore later;
         later.put(rows - 1, 3, num(1));  // into the last band: put there
         later.put(400, 1, other("f(1)+2", 400, 1));
         ASSERT_TRUE(s.append_store(std::move(later)));
       },
       {0, 1, 2, 3}},
  };
  const CellStore base = filled_down(rows, shapes, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellStore s = base;
    c.write(s);
    expect_sound(s);
    expect_sound(base);
    for (uint32_t n = 0; n <= 6; ++n) {
      const bool kept = known_state(s, n) == FormulaColumn::kColumn;
      EXPECT_EQ(kept, c.known.count(n) > 0) << "band " << n;
    }
    for (uint32_t n = 0; n <= 4; ++n) EXPECT_EQ(known_state(base, n), FormulaColumn::kColumn) << "the copy, band " << n;
  }
}

}  // namespace
}  // namespace tavix
