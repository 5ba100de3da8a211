/*
 * Keeps the values that array formulas spill over other cells as rectangular records, and finds
 * the record that covers a cell or those that meet a range. Records are grouped by height in
 * powers of two, so a search knows how far above a cell a covering record may start. Stored
 * records must not overlap: writers erase the target area first, and erasing cuts a partly covered
 * record into pieces. A second index over whole areas uses the same grouping but does not rely on
 * them being disjoint.
 */
#include "sheet/model/spill_store.h"

#include <bit>

namespace tavix {

namespace {

uint64_t height_of(const RangeRef& a) noexcept { return uint64_t(a.end.row) - a.start.row + 1; }
uint64_t width_of(const RangeRef& a) noexcept { return uint64_t(a.end.col) - a.start.col + 1; }

const Value kNothing;

}  // namespace

// Indexes from the origin, not from the area, so a piece left by a cut still reads its own cells.
// With the origin at row 10, column 2 and three array columns, cell (12, 3) is 2 * 3 + 1 = 7. A
// value that is no array stands for every cell.
const Value& SpillStore::Record::at(uint32_t row, uint32_t col) const noexcept {
  if (!values.is_array()) return values;
  const Array& a = values.as_array();
  const uint64_t idx = uint64_t(row - origin.row) * a.cols + (col - origin.col);
  return idx < a.data.size() ? a.data[size_t(idx)] : kNothing;
}

// The origin of an anchored record is the formula cell itself and is not counted: an uncut 3 by 2
// area has 5.
uint64_t SpillStore::Record::cell_count() const noexcept {
  return height_of(area) * width_of(area) - (anchored && area.contains(origin) ? 1 : 0);
}

// Group k holds heights up to 2^k: height 1 goes to group 0, 2 to 1, 3 and 4 to 2, 5 to 8 to 3.
size_t SpillStore::group_of(const RangeRef& area) noexcept {
  return size_t(std::bit_width(height_of(area) - 1));
}

void SpillStore::insert(Record r) {
  const uint64_t n = r.cell_count();
  if (n == 0) return;
  Group& g = groups_[group_of(r.area)];
  const CellRef start = r.area.start;
  // The full count is added even when a record with the same start is replaced, so callers must
  // erase the area beforehand or count_ drifts.
  auto [it, fresh] = g.insert_or_assign(start, std::move(r));
  (void)it;
  (void)fresh;
  count_ += n;
}

void SpillStore::place(const RangeRef& area, Value array) {
  erase_in(area);
  insert(Record{area, area.start, std::move(array), true});
}

void SpillStore::put(CellRef at, Value value) {
  const RangeRef one = RangeRef::single(at);
  erase_in(one);
  insert(Record{one, at, std::move(value), false});
}

void SpillStore::clear() noexcept {
  for (Group& g : groups_) g.clear();
  count_ = 0;
}

const SpillStore::Record* SpillStore::record_at(CellRef start) const noexcept {
  for (const Group& g : groups_) {
    auto it = g.find(start);
    if (it != g.end()) return &it->second;
  }
  return nullptr;
}

const Value* SpillStore::find(CellRef at) const noexcept {
  if (count_ == 0) return nullptr;
  for (size_t k = 0; k < kGroups; ++k) {
    const Group& g = groups_[k];
    if (g.empty()) continue;
    // Records of this group are at most 2^k rows high.
    const uint64_t reach = (uint64_t(1) << k) - 1;
    // For row 10 and k = 3 the search goes up to row 3, where a record of 8 rows would end at row
    // 10.
    const uint32_t lowest = at.row >= reach ? uint32_t(at.row - reach) : 0;
    uint32_t row = at.row;
    for (;;) {
      auto it = g.upper_bound(CellRef{row, at.col});
      if (it == g.begin()) break;
      --it;
      const CellRef s = it->first;
      if (s.row < lowest) break;
      if (s.row != row) {
        row = s.row;  // look again in that row, left of the column
        continue;
      }
      // In one row, only the nearest record to the left can hold the cell:
      // records starting in the same row do not overlap.
      const Record& rec = it->second;
      if (rec.area.contains(at)) {
        // The formula cell's own result is not a spilled value.
        if (rec.anchored && rec.origin == at) return nullptr;
        return &rec.at(at.row, at.col);
      }
      if (row == lowest) break;
      --row;
    }
  }
  return nullptr;
}

std::vector<const SpillStore::Record*> SpillStore::records_meeting(const RangeRef& range) const {
  std::vector<const Record*> out;
  for (size_t k = 0; k < kGroups; ++k) {
    const Group& g = groups_[k];
    if (g.empty()) continue;
    const uint64_t reach = (uint64_t(1) << k) - 1;
    const uint32_t lowest = range.start.row >= reach ? uint32_t(range.start.row - reach) : 0;
    for (auto it = g.lower_bound(CellRef{lowest, 0}); it != g.end() && it->first.row <= range.end.row; ++it) {
      if (RangeRef::intersect(it->second.area, range)) out.push_back(&it->second);
    }
  }
  return out;
}

void SpillStore::erase_in(const RangeRef& range) {
  if (count_ == 0) return;
  std::vector<CellRef> starts;
  // The starts are noted first because the loop below changes the groups while it runs.
  for (const Record* r : records_meeting(range)) starts.push_back(r->area.start);
  for (const CellRef& s : starts) {
    Group* owner = nullptr;
    Group::iterator it;
    for (Group& g : groups_) {
      it = g.find(s);
      if (it != g.end()) {
        owner = &g;
        break;
      }
    }
    if (!owner) continue;
    Record rec = std::move(it->second);
    owner->erase(it);
    count_ -= rec.cell_count();
    const RangeRef cut = *RangeRef::intersect(rec.area, range);
    const RangeRef& a = rec.area;
    // What lies outside the cut: the rows above and below it, then the
    // parts left and right of it in its rows.
    auto keep = [&](uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
      insert(Record{RangeRef{{r1, c1}, {r2, c2}}, rec.origin, rec.values, rec.anchored});
    };
    // The pieces are disjoint, so their starts differ. Cutting rows 2-3, columns 2-3 out of rows
    // 1-5, columns 1-4 leaves 4 cells above, 8 below, 2 left and 2 right, which with the 4 cut
    // make 20.
    if (cut.start.row > a.start.row) keep(a.start.row, a.start.col, cut.start.row - 1, a.end.col);
    if (cut.end.row < a.end.row) keep(cut.end.row + 1, a.start.col, a.end.row, a.end.col);
    if (cut.start.col > a.start.col) keep(cut.start.row, a.start.col, cut.end.row, cut.start.col - 1);
    if (cut.end.col < a.end.col) keep(cut.start.row, cut.end.col + 1, cut.end.row, a.end.col);
  }
}

SpillAreaIndex::SpillAreaIndex(const std::map<CellRef, RangeRef>& areas) {
  for (const auto& [anchor, area] : areas) {
    // A reversed area would make height_of wrap, so it is kept apart and tested one by one.
    if (area.start.row > area.end.row || area.start.col > area.end.col) {
      loose_.push_back({area, anchor});
      continue;
    }
    Group& g = groups_[size_t(std::bit_width(height_of(area) - 1))];
    g.entries.push_back({area, anchor});
    g.widest = std::max(g.widest, width_of(area));
  }
  for (Group& g : groups_) {
    std::sort(g.entries.begin(), g.entries.end(),
              [](const Entry& a, const Entry& b) { return a.area.start < b.area.start; });
  }
}

std::vector<SpillAreaIndex::Hit> SpillAreaIndex::meeting(const RangeRef& range) const {
  std::vector<Hit> out;
  const auto consider = [&](const Entry& e) {
    if (RangeRef::intersect(e.area, range)) out.push_back({e.anchor, e.area});
  };
  for (const Entry& e : loose_) consider(e);
  const auto by_start = [](const Entry& e, CellRef at) { return e.area.start < at; };
  for (size_t k = 0; k < kGroups; ++k) {
    const Group& g = groups_[k];
    if (g.entries.empty()) continue;
    // An area of this group starting more than `reach` rows above the range
    // ends above it, one starting more than `widest - 1` columns left of it
    // ends left of it.
    const uint64_t reach = (uint64_t(1) << k) - 1;
    const uint32_t lowest = range.start.row >= reach ? uint32_t(range.start.row - reach) : 0;
    // With widest 5 and a range from column 20, areas starting before column 16 end by column 19
    // and are skipped. A non-empty group has widest of at least 1, so the subtraction cannot wrap.
    const uint32_t leftmost = range.start.col >= g.widest - 1 ? uint32_t(range.start.col - (g.widest - 1)) : 0;
    const auto end = g.entries.end();
    auto it = std::lower_bound(g.entries.begin(), end, CellRef{lowest, leftmost}, by_start);
    while (it != end && it->area.start.row <= range.end.row) {
      const uint32_t row = it->area.start.row;
      if (it->area.start.col < leftmost) {
        it = std::lower_bound(it, end, CellRef{row, leftmost}, by_start);
      } else if (it->area.start.col > range.end.col) {
        if (row == kMaxRow) break;
        // Entries are sorted by start, so the rest of this row also lies right of the range and
        // one search jumps to the next row.
        it = std::lower_bound(it, end, CellRef{row + 1, leftmost}, by_start);
      } else {
        consider(*it);
        ++it;
      }
    }
  }
  // Hits arrive group by group; anchors are unique map keys, so sorting by them gives a fixed
  // order.
  std::sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) { return a.anchor < b.anchor; });
  return out;
}

}  // namespace tavix
