#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/span_index.h"

namespace tavix {
namespace {

ColumnSpan span(uint32_t first, uint32_t last, uint32_t id = 0) { return {first, last, CellKey{0, id, 1}}; }

std::vector<ColumnSpan> query(const SpanIndex<ColumnSpan>& index, uint32_t first, uint32_t last) {
  std::vector<ColumnSpan> out;
  index.query(first, last, [&](const ColumnSpan& s) { out.push_back(s); });
  return out;
}

void expect_sound(const SpanIndex<ColumnSpan>& index) {
  auto ok = index.check_invariants();
  EXPECT_TRUE(ok.has_value()) << ok.error();
}

// An index holding n spans (i, i + 3), all in the sorted array: fillers
// push the first compaction over the pending limit, and their removal
// pushes the second over the removed limit.
SpanIndex<ColumnSpan> sorted_index(uint32_t n) {
  SpanIndex<ColumnSpan> index;
  const uint32_t fillers = n + 40;
  for (uint32_t i = 0; i < n; ++i) index.add(span(i, i + 3, i));
  for (uint32_t i = 0; i < fillers; ++i) index.add(span(500000 + i, 500000 + i, i));
  index.compact();
  for (uint32_t i = 0; i < fillers; ++i) index.remove(span(500000 + i, 500000 + i, i));
  index.compact();
  EXPECT_EQ(index.spans.size(), n);
  EXPECT_TRUE(index.pending.empty());
  return index;
}

TEST(SpanIndexTest, PendingSpansAreRebuiltPastThirtyTwo) {
  SpanIndex<ColumnSpan> index;
  for (uint32_t i = 0; i < 32; ++i) index.add(span(i, i, i));
  EXPECT_EQ(index.compact(), CompactResult::Stay);
  EXPECT_EQ(index.pending.size(), 32u);
  EXPECT_TRUE(index.spans.empty());
  index.add(span(32, 32, 32));
  EXPECT_EQ(index.compact(), CompactResult::Stay);
  EXPECT_TRUE(index.pending.empty());
  EXPECT_EQ(index.spans.size(), 33u);
  expect_sound(index);
}

TEST(SpanIndexTest, RemovedSpansAreRebuiltPastTheLimit) {
  struct Case {
    uint32_t sorted;
    uint32_t removed;
    bool rebuilds;
  };
  // The limit is max(32, n / 2).
  const Case cases[] = {{100, 50, false}, {100, 51, true}, {40, 32, false}, {40, 33, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sorted << " sorted, " << c.removed << " removed");
    SpanIndex<ColumnSpan> index = sorted_index(c.sorted);
    ASSERT_EQ(index.spans.size(), c.sorted);
    for (uint32_t i = 0; i < c.removed; ++i) index.remove(span(i, i + 3, i));
    EXPECT_EQ(index.removed_count, c.removed);
    EXPECT_EQ(index.compact(), CompactResult::Stay);
    EXPECT_EQ(index.spans.size(), c.rebuilds ? c.sorted - c.removed : c.sorted);
    EXPECT_EQ(index.removed_count, c.rebuilds ? 0u : c.removed);
    expect_sound(index);
  }
}

TEST(SpanIndexTest, AddAndRemoveBeforeACompaction) {
  SpanIndex<ColumnSpan> index = sorted_index(40);
  // Added then removed: no trace.
  index.add(span(7, 7, 99));
  index.remove(span(7, 7, 99));
  EXPECT_TRUE(index.pending.empty());
  // Removed then added: the flag comes back down, no pending copy.
  index.remove(span(3, 6, 3));
  index.add(span(3, 6, 3));
  EXPECT_EQ(index.removed_count, 0u);
  EXPECT_TRUE(index.pending.empty());
  // A live span added again: nothing changes.
  index.add(span(3, 6, 3));
  EXPECT_TRUE(index.pending.empty());
  EXPECT_EQ(index.live_count(), 40u);
  // Removing what is not there: nothing changes.
  index.remove(span(3, 6, 77));
  EXPECT_EQ(index.removed_count, 0u);
  expect_sound(index);
}

TEST(SpanIndexTest, AnIndexThatLostEverythingIsDropped) {
  SpanIndex<ColumnSpan> index = sorted_index(10);
  for (uint32_t i = 0; i < 10; ++i) index.remove(span(i, i + 3, i));
  index.add(span(50, 50));
  EXPECT_EQ(index.compact(), CompactResult::Stay);  // one pending span left
  index.remove(span(50, 50));
  EXPECT_EQ(index.compact(), CompactResult::Drop);
  SpanIndex<ColumnSpan> empty;
  EXPECT_EQ(empty.compact(), CompactResult::Drop);
}

TEST(SpanIndexTest, QueriesReportOverlappingLiveSpans) {
  SpanIndex<ColumnSpan> index;
  index.add(span(0, kMaxRow, 1));
  index.add(span(5, 5, 2));
  index.add(span(6, 9, 3));
  index.add(span(0, 4, 4));
  // Pending only.
  EXPECT_EQ(query(index, 5, 5), (std::vector<ColumnSpan>{span(0, kMaxRow, 1), span(5, 5, 2)}));
  // Sorted, with a removed span whose last row the tree still counts.
  for (uint32_t i = 0; i < 40; ++i) index.add(span(100 + i, 200, 10 + i));
  index.compact();
  ASSERT_TRUE(index.pending.empty());
  index.remove(span(0, kMaxRow, 1));
  EXPECT_EQ(query(index, 5, 5), std::vector<ColumnSpan>{span(5, 5, 2)});
  EXPECT_TRUE(query(index, kMaxRow, kMaxRow).empty());
  EXPECT_EQ(query(index, 0, 1000).size(), 43u);
  expect_sound(index);
}

TEST(SpanIndexTest, ARebuildOfOneSpan) {
  SpanIndex<ColumnSpan> index = sorted_index(1);
  ASSERT_EQ(index.spans.size(), 1u);
  EXPECT_EQ(index.max_last_row, (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(query(index, 3, 20), std::vector<ColumnSpan>{span(0, 3, 0)});
  EXPECT_TRUE(query(index, 4, 20).empty());
  expect_sound(index);
}

// Random edits and queries against a plain set of live spans: every query
// must report exactly the overlapping live spans, pending ones first in
// order, then the sorted ones in order.
TEST(SpanIndexTest, MatchesABruteForceModel) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    SpanIndex<ColumnSpan> index;
    std::set<ColumnSpan> live;
    const uint32_t rows = round % 2 ? 64 : 5000;
    for (int step = 0; step < 3000; ++step) {
      const uint32_t a = rng() % rows;
      const uint32_t b = a + rng() % (rng() % 4 == 0 ? rows : 8);
      const ColumnSpan s = span(a, b, rng() % 50);
      switch (rng() % 8) {
        case 0:
        case 1:
        case 2:
          index.add(s);
          live.insert(s);
          break;
        case 3:
        case 4: {
          // Remove a live span most of the time.
          if (!live.empty() && rng() % 4 != 0) {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            const ColumnSpan victim = *it;
            index.remove(victim);
            live.erase(victim);
          } else {
            index.remove(s);
            live.erase(s);
          }
          break;
        }
        case 5: {
          const CompactResult r = index.compact();
          EXPECT_EQ(r == CompactResult::Drop, live.empty());
          if (r == CompactResult::Drop) index = SpanIndex<ColumnSpan>();
          expect_sound(index);
          break;
        }
        default: {
          const uint32_t q1 = rng() % (rows + 10);
          const uint32_t q2 = q1 + rng() % 20;
          std::vector<ColumnSpan> want_pending, want_sorted;
          for (const ColumnSpan& x : live) {
            if (x.first_row > q2 || x.last_row < q1) continue;
            (index.pending.contains(x) ? want_pending : want_sorted).push_back(x);
          }
          want_pending.insert(want_pending.end(), want_sorted.begin(), want_sorted.end());
          ASSERT_EQ(query(index, q1, q2), want_pending) << "round " << round << " step " << step;
        }
      }
    }
    ASSERT_EQ(index.live_count(), live.size());
  }
}

// Adding a batch at once leaves the index exactly as adding its spans one
// by one and compacting would: around the 32-span limit, with repeats, and
// on an index that already holds spans.
TEST(SpanIndexTest, BatchesMatchSingleAdds) {
  std::mt19937 rng(5);
  const size_t sizes[] = {0, 1, 20, 32, 33, 40, 1000};  // 20 twice: 40 that dedupe to 20
  for (size_t size : sizes) {
    for (int variant = 0; variant < 3; ++variant) {
      SCOPED_TRACE(testing::Message() << size << " spans, variant " << variant);
      std::vector<ColumnSpan> batch;
      for (size_t i = 0; i < size; ++i) batch.push_back(span(rng() % 100, 100 + rng() % 100, rng() % 3));
      if (variant == 1 && size > 0) batch.insert(batch.end(), batch.begin(), batch.end());  // every span twice
      SpanIndex<ColumnSpan> one_by_one, at_once;
      if (variant == 2) {
        for (SpanIndex<ColumnSpan>* index : {&one_by_one, &at_once}) index->add(span(5, 6, 7));
      }
      for (const ColumnSpan& s : batch) one_by_one.add(s);
      const CompactResult want = one_by_one.compact();
      EXPECT_EQ(at_once.add_all(batch), want);
      EXPECT_EQ(at_once.spans, one_by_one.spans);
      EXPECT_EQ(at_once.pending, one_by_one.pending);
      EXPECT_EQ(at_once.removed, one_by_one.removed);
      EXPECT_EQ(at_once.max_last_row, one_by_one.max_last_row);
      expect_sound(at_once);
    }
  }
}

TEST(SpanIndexTest, AreaSpansLeaveColumnsToTheCaller) {
  SpanIndex<AreaSpan> index;
  index.add(AreaSpan{0, 0, 0, kMaxCol, CellKey{0, 4, 4}});
  index.add(AreaSpan{2, 9, 70, 200, CellKey{0, 5, 5}});
  std::vector<AreaSpan> hits;
  index.query(3, 3, [&](const AreaSpan& s) { hits.push_back(s); });
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].dependent, (CellKey{0, 5, 5}));
}

}  // namespace
}  // namespace tavix
