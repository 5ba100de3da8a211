// The values dynamic-array formulas spill into cells other than their own,
// kept as one record per spill area instead of one entry per cell.
//
// A spill of a million cells is one record holding the formula's result
// array (shared, not copied), so writing it, dropping it and copying the
// sheet for an undo snapshot cost the same as for a single cell. A record
// covers a rectangle; the cell at (r, c) shows element
// (r - origin.row) * cols + (c - origin.col) of the array, Empty past its
// end, and the origin itself (the formula's own cell) shows nothing when the
// record is anchored there.
//
// Records never overlap: the recalculation refuses a spill onto a spilled
// cell, and cutting a range out of a record (erase_in) leaves up to four
// records around the hole. Lookups find the record holding a cell by its
// top-left corner: records are grouped by height (1, 2, 3-4, 5-8, ...), and
// within a group only the records starting in the last `height` rows above
// the cell can hold it, the nearest one to the left in each of those rows.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/core/value.h"

namespace tavix {

class SpillStore {
public:
  struct Record {
    RangeRef area;
    CellRef origin;
    // An array, or a single value shown in every cell of the area.
    Value values;
    // The origin lies in the area and shows nothing (the formula's cell).
    bool anchored = false;

    // The value shown at a cell of the area (not the anchor).
    const Value& at(uint32_t row, uint32_t col) const noexcept;
    uint64_t cell_count() const noexcept;
  };

  bool empty() const noexcept { return count_ == 0; }
  // The number of spilled cells.
  uint64_t size() const noexcept { return count_; }

  // The spilled value at a cell, or null.
  const Value* find(CellRef at) const noexcept;
  bool contains(CellRef at) const noexcept { return find(at) != nullptr; }

  // The spill of an array anchored at `anchor` over `area` (whose top-left
  // corner is the anchor): every cell but the anchor. The caller has made
  // room: nothing is spilled inside the area.
  void place(const RangeRef& area, Value array);
  // One spilled value at one cell, replacing what is spilled there.
  void put(CellRef at, Value value);
  // Removes every spilled value inside the range.
  void erase_in(const RangeRef& range);
  void clear() noexcept;

  // The record whose area starts at `start`, or null.
  const Record* record_at(CellRef start) const noexcept;

  // Calls f(CellRef, const Value&) for each spilled cell inside the range,
  // row by row, left to right. When f returns bool, false stops the walk;
  // the result is false when stopped.
  template <class F> bool for_each_in(const RangeRef& range, F&& f) const;
  template <class F> bool for_each(F&& f) const { return for_each_in(RangeRef::whole_sheet(), f); }

  // The records meeting the range, in row-major order of their corners
  // within each group of heights. Looks only at the records starting in the
  // rows the range could reach.
  std::vector<const Record*> records_meeting(const RangeRef& range) const;

private:
  static constexpr size_t kGroups = 33;
  using Group = std::map<CellRef, Record>;

  static size_t group_of(const RangeRef& area) noexcept;
  void insert(Record r);

  std::array<Group, kGroups> groups_;
  uint64_t count_ = 0;
};

// The areas of a sheet's spills by anchor (Sheet::spill_ranges), found by
// the ranges they meet: the anchors whose areas meet a range cost what the
// areas starting in the rows and columns that range could reach cost, not a
// walk of every anchor. Areas may overlap. Built once from the map and not
// updated: it answers for the map as it was.
class SpillAreaIndex {
public:
  struct Hit {
    CellRef anchor;
    RangeRef area;
  };

  explicit SpillAreaIndex(const std::map<CellRef, RangeRef>& areas);

  // The entries whose areas meet the range, in anchor order.
  std::vector<Hit> meeting(const RangeRef& range) const;

private:
  static constexpr size_t kGroups = 33;
  struct Entry {
    RangeRef area;
    CellRef anchor;
  };
  // By height as the spill store's records (1, 2, 3-4, ...), each sorted by
  // the areas' top-left corners; with the widest area of the group.
  struct Group {
    std::vector<Entry> entries;
    uint64_t widest = 0;
  };
  std::array<Group, kGroups> groups_;
  // Areas whose corners are out of order, checked on every query.
  std::vector<Entry> loose_;
};

template <class F> bool SpillStore::for_each_in(const RangeRef& range, F&& f) const {
  if (count_ == 0) return true;
  const std::vector<const Record*> hits = records_meeting(range);
  if (hits.empty()) return true;
  struct Cut {
    const Record* rec;
    RangeRef part;
  };
  std::vector<Cut> cuts;
  cuts.reserve(hits.size());
  for (const Record* r : hits) cuts.push_back({r, *RangeRef::intersect(r->area, range)});
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.part.start < b.part.start; });
  // A sweep down the rows: the cuts covering the current row, left to right.
  std::vector<const Cut*> active;
  size_t next = 0;
  uint32_t row = cuts.front().part.start.row;
  for (;;) {
    if (active.empty()) row = std::max(row, cuts[next].part.start.row);
    for (; next < cuts.size() && cuts[next].part.start.row <= row; ++next) {
      auto pos = std::upper_bound(active.begin(), active.end(), &cuts[next], [](const Cut* a, const Cut* b) {
        return a->part.start.col < b->part.start.col;
      });
      active.insert(pos, &cuts[next]);
    }
    for (const Cut* c : active) {
      const Record& rec = *c->rec;
      for (uint32_t col = c->part.start.col;; ++col) {
        if (!(rec.anchored && rec.origin.row == row && rec.origin.col == col)) {
          if constexpr (std::is_same_v<std::invoke_result_t<F&, CellRef, const Value&>, bool>) {
            if (!f(CellRef{row, col}, rec.at(row, col))) return false;
          } else {
            f(CellRef{row, col}, rec.at(row, col));
          }
        }
        if (col == c->part.end.col) break;
      }
    }
    std::erase_if(active, [&](const Cut* c) { return c->part.end.row == row; });
    if (active.empty() && next == cuts.size()) return true;
    ++row;
  }
}

}  // namespace tavix
