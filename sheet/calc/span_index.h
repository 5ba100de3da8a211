// An interval index over the row spans that formulas read: which recorded
// spans cover a given band of rows.
//
// The calculation state keeps one index per column that narrow ranges cover
// and one per sheet that wide ranges cover (calc_state.h). Each span carries
// the formula cell that reads it, so a query answers "which formulas must
// run again when these rows change".
//
// Formulas come and go one at a time, and rebuilding a sorted array for each
// would cost O(n) per edit. So changes are cheap and rebuilds are batched:
//  - `add` revives a flagged span in place, or puts a new one into the small
//    ordered `pending` set;
//  - `remove` flags a sorted span, or takes it out of `pending`;
//  - `compact` rebuilds the sorted array and its segment tree only once more
//    than 32 spans are pending or the flagged spans outnumber
//    max(32, n / 2); the owner calls it once per batch of edits.
//
// Layout: `spans` is sorted by the span order (first_row first, so a
// bisection cuts off every span starting below a queried band) and
// `max_last_row` is a maximum segment tree over their last rows (so a walk
// skips every group of spans ending above the band). With n spans and P the
// smallest power of two not below n (1 when n < 2), the tree has 2P slots:
// slot P + i is the last row of span i (0 past n), slot i < P the maximum of
// slots 2i and 2i + 1, slot 0 is 0 and unused. Flagging a span does not
// touch the tree.
//
// Invariants (check_invariants tests every one):
//  1. `spans` is strictly ascending; `removed` has its length and holds
//     only 0 and 1; `removed_count` is the number of 1 flags.
//  2. No span is both in `spans` and in `pending`.
//  3. `max_last_row` is empty while `spans` is, and otherwise the tree
//     above for the current `spans`.
// The live spans are the sorted spans whose flag is 0, plus every pending
// span.
//
// The span type provides `first_row` and `last_row` (uint32_t), equality
// and a total order whose first key is first_row (calc_state.h defines the
// two span kinds of the graph).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <set>
#include <string>
#include <vector>

namespace tavix {

enum class CompactResult : uint8_t { Stay = 0, Drop = 1 };

template <class Span>
class SpanIndex {
public:
  // More pending spans than this, or more flagged spans than
  // max(this, n / 2), trigger a rebuild at compaction.
  static constexpr size_t kRebuildThreshold = 32;

  std::vector<Span> spans;
  std::vector<uint8_t> removed;
  std::vector<uint32_t> max_last_row;
  uint64_t removed_count = 0;
  std::set<Span> pending;

  // Makes the span live: revives it when it is flagged, else keeps it in
  // `pending`. Adding a live span changes nothing.
  void add(const Span& span) {
    auto it = std::lower_bound(spans.begin(), spans.end(), span);
    if (it != spans.end() && *it == span) {
      uint8_t& flag = removed[size_t(it - spans.begin())];
      if (flag) {
        flag = 0;
        --removed_count;
      }
      return;
    }
    pending.insert(span);
  }

  // Makes the span no longer live. A span that is not live changes nothing.
  void remove(const Span& span) {
    auto it = std::lower_bound(spans.begin(), spans.end(), span);
    if (it != spans.end() && *it == span) {
      uint8_t& flag = removed[size_t(it - spans.begin())];
      if (!flag) {
        flag = 1;
        ++removed_count;
      }
      return;
    }
    pending.erase(span);
  }

  // Rebuilds when the thresholds are crossed; Drop when the index holds no
  // live span any more and its owner should free it.
  CompactResult compact() {
    const size_t n = spans.size();
    if (pending.size() > kRebuildThreshold || removed_count > std::max<uint64_t>(kRebuildThreshold, n / 2)) {
      return rebuild();
    }
    if (removed_count == n && pending.empty()) return CompactResult::Drop;
    return CompactResult::Stay;
  }

  // Adds every span of `batch` and compacts: the index ends as `add` of
  // each followed by `compact` would leave it. Filling a fresh index this
  // way (building a workbook's graph) sorts once instead of growing a tree
  // of pending spans a million nodes deep.
  CompactResult add_all(std::vector<Span> batch) {
    if (!spans.empty() || !pending.empty() || batch.size() <= kRebuildThreshold) {
      for (const Span& s : batch) add(s);
      return compact();
    }
    // A build gathers a column's spans in row order: mostly sorted already.
    if (!std::is_sorted(batch.begin(), batch.end())) std::sort(batch.begin(), batch.end());
    batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
    if (batch.size() <= kRebuildThreshold) {
      // Repeats made it small: a compaction would have kept it pending.
      pending.insert(batch.begin(), batch.end());
      return CompactResult::Stay;
    }
    return assign_sorted(std::move(batch));
  }

  // Calls visit(span) once for every live span whose rows overlap
  // first_row..last_row: the pending spans in ascending order first, then
  // the sorted spans by position. Columns are the caller's business.
  template <class Visit>
  void query(uint32_t first_row, uint32_t last_row, Visit&& visit) const {
    // `pending` is small (at most 32 after a compaction), so a scan is
    // cheaper than any ordered search on it.
    for (const Span& s : pending) {
      if (s.first_row <= last_row && s.last_row >= first_row) visit(s);
    }
    const size_t n = spans.size();
    if (n == 0) return;
    // Every span from position d on starts below the band.
    const size_t d = size_t(std::partition_point(spans.begin(), spans.end(),
                                                 [&](const Span& s) { return s.first_row <= last_row; }) -
                            spans.begin());
    if (d == 0) return;
    const size_t p = tree_leaves(n);
    // The tree is 1 + log2(P) levels deep and a node pushes at most two
    // children, so this stack never holds more than 2 * 64 entries.
    struct Node {
      size_t node, lo, hi;
    };
    Node stack[130];
    size_t top = 0;
    stack[top++] = {1, 0, p};
    while (top > 0) {
      const Node nd = stack[--top];
      if (nd.lo >= d || nd.node >= 2 * p) continue;
      if (max_last_row[nd.node] < first_row) continue;
      if (nd.hi - nd.lo < 2) {
        const size_t i = nd.lo;
        if (i < n && !removed[i] && spans[i].last_row >= first_row) visit(spans[i]);
        continue;
      }
      const size_t mid = nd.lo + (nd.hi - nd.lo) / 2;
      // Right pushed first so the left half is reported first.
      if (mid < d) stack[top++] = {2 * nd.node + 1, mid, nd.hi};
      stack[top++] = {2 * nd.node, nd.lo, mid};
    }
  }

  // The number of live spans.
  size_t live_count() const noexcept { return spans.size() - size_t(removed_count) + pending.size(); }

  // Heap bytes held (for memory accounting; a pending node is counted at
  // the size of the span plus the tree node's links).
  size_t heap_bytes() const noexcept {
    return spans.capacity() * sizeof(Span) + removed.capacity() + max_last_row.capacity() * sizeof(uint32_t) +
           pending.size() * (sizeof(Span) + 4 * sizeof(void*));
  }

  // Checks invariants 1 to 3 of the header comment; the first fault found.
  std::expected<void, std::string> check_invariants() const {
    if (removed.size() != spans.size()) return std::unexpected("removed flags and spans differ in length");
    uint64_t flagged = 0;
    for (uint8_t f : removed) {
      if (f > 1) return std::unexpected("a removal flag is neither 0 nor 1");
      flagged += f;
    }
    if (flagged != removed_count) return std::unexpected("removed_count does not count the flags");
    for (size_t i = 1; i < spans.size(); ++i) {
      if (!(spans[i - 1] < spans[i])) return std::unexpected("sorted spans out of order or repeated");
    }
    for (const Span& s : pending) {
      if (std::binary_search(spans.begin(), spans.end(), s)) return std::unexpected("a span both sorted and pending");
    }
    if (spans.empty()) {
      if (!max_last_row.empty()) return std::unexpected("a segment tree without sorted spans");
      return {};
    }
    const size_t p = tree_leaves(spans.size());
    if (max_last_row.size() != 2 * p) return std::unexpected("segment tree of the wrong size");
    if (max_last_row[0] != 0) return std::unexpected("segment tree slot 0 is not 0");
    for (size_t i = 0; i < p; ++i) {
      const uint32_t want = i < spans.size() ? spans[i].last_row : 0;
      if (max_last_row[p + i] != want) return std::unexpected("segment tree leaf does not hold its span's last row");
    }
    for (size_t i = p - 1; i >= 1; --i) {
      if (max_last_row[i] != std::max(max_last_row[2 * i], max_last_row[2 * i + 1]))
        return std::unexpected("segment tree node is not the maximum of its children");
    }
    return {};
  }

private:
  static size_t tree_leaves(size_t n) noexcept { return n < 2 ? 1 : std::bit_ceil(n); }

  CompactResult rebuild() {
    std::vector<Span> live;
    live.reserve(spans.size() - size_t(removed_count) + pending.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      if (!removed[i]) live.push_back(spans[i]);
    }
    // Both parts are sorted; merging keeps the rebuild linear.
    const size_t mid = live.size();
    live.insert(live.end(), pending.begin(), pending.end());
    pending.clear();
    std::inplace_merge(live.begin(), live.begin() + std::ptrdiff_t(mid), live.end());
    live.erase(std::unique(live.begin(), live.end()), live.end());
    return assign_sorted(std::move(live));
  }

  // Makes `sorted` (ascending, no repeats) the sorted array, all live.
  CompactResult assign_sorted(std::vector<Span> sorted) {
    const size_t n = sorted.size();
    max_last_row.clear();
    if (n > 0) {
      const size_t p = tree_leaves(n);
      max_last_row.assign(2 * p, 0);
      for (size_t i = 0; i < n; ++i) max_last_row[p + i] = sorted[i].last_row;
      for (size_t i = p - 1; i >= 1; --i) max_last_row[i] = std::max(max_last_row[2 * i], max_last_row[2 * i + 1]);
    }
    max_last_row.shrink_to_fit();
    removed.assign(n, 0);
    removed.shrink_to_fit();
    removed_count = 0;
    sorted.shrink_to_fit();
    spans = std::move(sorted);
    return n == 0 ? CompactResult::Drop : CompactResult::Stay;
  }
};

}  // namespace tavix
