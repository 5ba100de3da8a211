/*
 * Exercises the storage behind the recalculation graph and then the checker that judges the graph.
 * The containers (FlatMap, DependentSet and RefRanges) are driven through inserts, erasures, moves
 * and resizing, with the first two also compared against standard library models fed the same
 * random steps. The last test builds a sound CalcState through set_formula_dependencies and
 * compact_span_indexes, damages one copy per case and expects check_graph_invariants to object.
 * Tests share no state, and the random ones use fixed seeds, so a failing sequence repeats
 * exactly.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/graph_build.h"

namespace tavix {
namespace {

TEST(CalcStateTest, StartsEmptyWithTheGeneratorSeeded) {
  const CalcState calc;
  EXPECT_TRUE(calc.circular_cells.empty());
  EXPECT_TRUE(calc.formula_refs.empty());
  EXPECT_TRUE(calc.cell_dependents.empty());
  EXPECT_TRUE(calc.column_spans.empty());
  EXPECT_TRUE(calc.area_spans.empty());
  EXPECT_TRUE(calc.volatile_cells.empty());
  EXPECT_TRUE(calc.dirty_columns.empty());
  EXPECT_TRUE(calc.dirty_sheets.empty());
  EXPECT_EQ(calc.random_state, 0x9E3779B97F4A7C15u);
  EXPECT_EQ(calc.last_eval_count, 0u);
  // A graph with no formulas must already satisfy the invariants, so a new state needs no setup
  // before it can be checked.
  EXPECT_TRUE(check_graph_invariants(calc).has_value());
}

TEST(CalcStateTest, KeysOrderBySheetRowColumn) {
  EXPECT_LT((CellKey{0, 5, 9}), (CellKey{1, 0, 0}));
  EXPECT_LT((CellKey{1, 0, 9}), (CellKey{1, 1, 0}));
  EXPECT_LT((CellKey{1, 1, 0}), (CellKey{1, 1, 1}));
  // The sheet outranks the position: J10 on sheet 0 sorts before A1 on sheet 1.
  EXPECT_TRUE(sheet_range_less({RangeRef::from_corners(9, 9, 9, 9), 0}, {RangeRef::from_corners(0, 0, 0, 0), 1}));
  // Same sheet and start row, so start column 1 against 2 decides, although the first range ends
  // further down and right.
  EXPECT_TRUE(sheet_range_less({RangeRef::from_corners(0, 1, 5, 5), 0}, {RangeRef::from_corners(0, 2, 1, 2), 0}));
  // Equal ranges must not be less than each other, as a strict ordering for sorting requires.
  EXPECT_FALSE(sheet_range_less({RangeRef::from_corners(0, 1, 5, 5), 0}, {RangeRef::from_corners(0, 1, 5, 5), 0}));
}

// Random inserts and erasures against std::map, with keys crowded into a
// small space so that probe runs grow long and every erasure has to pull
// entries back across the hole (and across the end of the table). Reserving
// and fitting give capacities that are not powers of two.
TEST(CalcStateTest, HashTableMatchesAnOrderedMap) {
  std::mt19937 rng(7);
  for (int round = 0; round < 6; ++round) {
    FlatMap<CellKey, int> table;
    std::map<CellKey, int> model;
    // Rounds 0 to 2 draw from 3 x 40 x 4 = 480 keys, so keys repeat constantly; later rounds draw
    // from 48000, more than there are steps, so many erasures miss.
    const uint32_t space = round < 3 ? 40 : 4000;
    table.reserve(37 + size_t(round) * 101);
    for (int step = 0; step < 20000; ++step) {
      const CellKey k{rng() % 3, uint32_t(rng() % space), uint32_t(rng() % 4)};
      // About two steps in three insert, so the table tends to fill up while erasures keep opening
      // holes.
      if (rng() % 3 != 0) {
        // An existing key comes back with fresh false and a pointer to its value, so the write
        // below overwrites it just as the model's assignment does.
        auto [value, fresh] = table.try_emplace(k);
        EXPECT_EQ(fresh, !model.contains(k));
        *value = step;
        model[k] = step;
      } else {
        EXPECT_EQ(table.erase(k), model.erase(k) == 1);
      }
      // Fitting in mid-run makes later inserts grow a tightly sized table. At step 0 there is at
      // most one entry, so the floor of 8 slots is the limit that applies.
      if (step % 3001 == 0) {
        table.fit();
        ASSERT_LE(table.capacity(), std::max<size_t>(8, table.size() * 2));
      }
      if (step % 997 == 0) {
        ASSERT_EQ(table.size(), model.size());
        for (const auto& [mk, mv] : model) {
          const int* v = table.find(mk);
          ASSERT_NE(v, nullptr);
          ASSERT_EQ(*v, mv);
        }
        // The lookups above prove that no entry is missing; counting the slots also catches a key
        // stored twice or left behind by an erasure.
        size_t seen = 0;
        for (const auto& slot : table) {
          ++seen;
          ASSERT_TRUE(model.contains(slot.key));
        }
        ASSERT_EQ(seen, model.size());
      }
    }
    // Emptied one by one, the table finds nothing.
    for (const auto& [mk, mv] : model) EXPECT_TRUE(table.erase(mk));
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find(CellKey{0, 0, 0}), nullptr);
    EXPECT_FALSE(table.erase(CellKey{0, 0, 0}));
  }
}

TEST(CalcStateTest, HashTableMovesAndClears) {
  FlatMap<uint64_t, std::vector<int>> a;
  for (uint64_t i = 0; i < 100; ++i) a.try_emplace(i).first->push_back(int(i));
  FlatMap<uint64_t, std::vector<int>> b = std::move(a);
  // The source of a move must be empty and still answer lookups, which is more than C++ asks of
  // moved-from objects in general.
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.find(3), nullptr);
  ASSERT_NE(b.find(42), nullptr);
  EXPECT_EQ(b.find(42)->front(), 42);
  b.clear();
  EXPECT_TRUE(b.empty());
  // Clearing gives the storage back instead of keeping it for reuse.
  EXPECT_EQ(b.capacity(), 0u);
  b.reserve(1000);
  // Room for 1000 entries means at least 1250 slots, so a full reservation leaves a fifth of the
  // table free.
  EXPECT_GE(b.capacity() * 4, 1000u * 5);
  const size_t reserved = b.capacity();
  for (uint64_t i = 0; i < 1000; ++i) b.insert(i * 7919);
  EXPECT_EQ(b.capacity(), reserved);  // no growth within the reservation
  for (uint64_t i = 0; i < 990; ++i) EXPECT_TRUE(b.erase(i * 7919));
  // Ten entries remain of 1000; fitting must shrink the table, and the lookups below show that
  // they survived the move to smaller storage.
  b.fit();
  EXPECT_LT(b.capacity(), 40u);
  for (uint64_t i = 990; i < 1000; ++i) EXPECT_NE(b.find(i * 7919), nullptr);
}

// A table of tens of megabytes (a large graph's) is offered huge pages: it
// grows, shrinks and frees its storage like any other; a prefetch changes
// nothing, in an empty table too.
TEST(CalcStateTest, HashTableOfManyMegabytes) {
  FlatMap<CellKey, FormulaRefs> table;
  // Nothing has been inserted or reserved yet, so this prefetch runs on a table without entries.
  table.prefetch(CellKey{0, 1, 2});
  table.reserve(400000);
  ASSERT_GE(table.table_bytes(), size_t(16) << 20);
  for (uint32_t r = 0; r < 1000; ++r) {
    table.prefetch(CellKey{0, r, 1});
    table.try_emplace(CellKey{0, r, 1}).first->is_volatile = r % 2 == 1;
  }
  for (uint32_t r = 0; r < 1000; ++r) {
    const FormulaRefs* v = table.find(CellKey{0, r, 1});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->is_volatile, r % 2 == 1);
  }
  table.fit();
  EXPECT_LT(table.table_bytes(), size_t(1) << 20);
  EXPECT_EQ(table.size(), 1000u);
  // Row 999 is odd, so its flag was set before the shrink and must have moved with the entry.
  EXPECT_TRUE(table.find(CellKey{0, 999, 1})->is_volatile);
  FlatMap<CellKey, FormulaRefs> moved = std::move(table);
  moved.reserve(400000);  // large again, then freed with the table
  EXPECT_EQ(moved.size(), 1000u);
}

// The dependent set keeps one member inline and moves to a heap table for
// more; keys whose row is one of its internal marks must still be members
// like any other.
TEST(CalcStateTest, DependentSetMatchesASet) {
  const std::vector<CellKey> keys = {
      {0, 0, 0}, {0, 1, 0}, {2, 5, 7}, {0, 0xFFFFFFFFu, 3}, {1, 0xFFFFFFFEu, 0}, {9, kMaxRow, kMaxCol}};
  std::mt19937 rng(3);
  DependentSet set;
  std::set<CellKey> model;
  for (int step = 0; step < 5000; ++step) {
    // Six keys over 5000 steps take the set back and forth between empty, one member and several,
    // crossing the inline and heap forms many times.
    const CellKey k = keys[rng() % keys.size()];
    if (rng() % 2) {
      EXPECT_EQ(set.insert(k), model.insert(k).second);
    } else {
      EXPECT_EQ(set.erase(k), model.erase(k) == 1);
    }
    ASSERT_EQ(set.size(), model.size());
    ASSERT_EQ(set.empty(), model.empty());
    std::set<CellKey> members;
    // Inserting into a std::set exposes a member that is visited twice, which comparing the
    // finished sets would hide.
    set.for_each([&](const CellKey& m) { EXPECT_TRUE(members.insert(m).second); });
    ASSERT_EQ(members, model);
    for (const CellKey& q : keys) ASSERT_EQ(set.contains(q), model.contains(q));
    // One ordinary member is kept inline.
    if (model.size() == 1 && model.begin()->row <= kMaxRow) {
      ASSERT_EQ(set.heap_bytes(), 0u);
    }
  }
  DependentSet moved = std::move(set);
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(moved.size(), model.size());
}

TEST(CalcStateTest, RefRangesKeepOrderAndRepeats) {
  const SheetRange a{RangeRef::from_corners(0, 0, 0, 0), 0};
  const SheetRange b{RangeRef::from_corners(1, 1, 9, 9), 2};
  RefRanges r;
  EXPECT_TRUE(r.empty());
  r.push_back(a);
  EXPECT_EQ(r.heap_bytes(), 0u);  // one range inline
  r.push_back(b);
  r.push_back(a);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], a);
  EXPECT_EQ(r[1], b);
  EXPECT_EQ(r[2], a);
  RefRanges copy = r;
  EXPECT_EQ(copy, r);
  RefRanges moved = std::move(copy);
  EXPECT_EQ(moved, r);
  EXPECT_TRUE(copy.empty());
  // Assignment is tried in both directions: three ranges over a single one, then a single one over
  // three, where no old range may remain.
  RefRanges one{a};
  one = r;
  EXPECT_EQ(one, r);
  one = RefRanges{b};
  EXPECT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], b);
  EXPECT_FALSE(one == r);
}

// The checker the other tests lean on must see each kind of damage.
TEST(CalcStateTest, CheckerNamesEachKindOfDamage) {
  const CellKey b2{0, 1, 1};
  const CellKey d4{0, 3, 3};
  auto sound_state = [&] {
    CalcState calc;
    FormulaRefs refs;
    refs.ranges.push_back({RangeRef::from_corners(0, 0, 0, 0), 0});    // A1
    refs.ranges.push_back({RangeRef::from_corners(0, 2, 4, 2), 0});    // C1:C5
    refs.ranges.push_back({RangeRef::from_corners(0, 0, 2, 77), 0});   // A1:BZ3
    set_formula_dependencies(calc, b2, std::move(refs));
    FormulaRefs now;
    now.is_volatile = true;
    set_formula_dependencies(calc, d4, std::move(now));
    // Any tolerates leftover dirty columns but Compacted refuses them, so they must be gone before
    // a case adds its own damage.
    compact_span_indexes(calc);
    return calc;
  };
  struct Case {
    const char* damage;
    // A plain function pointer, so the lambdas in the table cannot capture anything and spell out
    // their keys.
    void (*apply)(CalcState&);
    bool sound_before_compaction;
  };
  const Case cases[] = {
      {"a stray dependent", [](CalcState& c) { c.cell_dependents.try_emplace({0, 9, 9}).first->insert({0, 1, 1}); },
       false},
      {"a lost dependent", [](CalcState& c) { c.cell_dependents.erase({0, 0, 0}); }, false},
      {"a lost column span",
       [](CalcState& c) { c.column_spans.find(ColumnKey{0, 2})->remove(ColumnSpan{0, 4, {0, 1, 1}}); }, false},
      {"a stray area span", [](CalcState& c) { c.area_spans.find(0)->add(AreaSpan{0, 0, 0, 99, {0, 3, 3}}); }, false},
      {"a cell wrongly volatile", [](CalcState& c) { c.volatile_cells.insert({0, 1, 1}); }, false},
      {"a volatile cell unlisted", [](CalcState& c) { c.volatile_cells.erase({0, 3, 3}); }, false},
      {"a dirty set left full", [](CalcState& c) { c.dirty_columns.insert(ColumnKey{0, 2}); }, true},
      {"a span both pending and sorted",
       [](CalcState& c) {
         auto& index = *c.column_spans.find(ColumnKey{0, 2});
         index.spans.push_back(*index.pending.begin());
         index.removed.push_back(0);
       },
       false},
  };
  {
    // The undamaged state has to pass first; otherwise the failures expected below could come from
    // the setup.
    const CalcState calc = sound_state();
    auto ok = check_graph_invariants(calc);
    ASSERT_TRUE(ok.has_value()) << ok.error();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    // Each case starts from a new state, so one kind of damage cannot mask another.
    CalcState calc = sound_state();
    c.apply(calc);
    EXPECT_FALSE(check_graph_invariants(calc, GraphCheck::Compacted).has_value());
    EXPECT_EQ(check_graph_invariants(calc, GraphCheck::Any).has_value(), c.sound_before_compaction);
  }
}

}  // namespace
}  // namespace tavix
