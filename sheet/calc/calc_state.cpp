/*
 * Implements the compact records behind the dependency graph, the lookup of formula runs, and a
 * checker that audits a whole graph. DependentSet and RefRanges keep one element inline and share
 * that storage with a heap pointer, so their methods look at the tag (a mark in row_, or cap_
 * above 1) before touching it. Run lookup relies on each column's runs being sorted and disjoint.
 * The checker derives from formula_refs and formula_runs what the indexes must hold, then compares
 * both ways: nothing unwanted, nothing missing, equal counts. It only reads the state and returns
 * the first fault as text.
 */
#include "sheet/calc/calc_state.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <tuple>

#include "sheet/calc/graph_build.h"
#include "common/memory/huge_pages.h"

namespace tavix {

// Lexicographic, with start row ahead of start column: on one sheet B2:B9 sorts before A3:A4,
// because row 2 comes before row 3.
bool sheet_range_less(const SheetRange& a, const SheetRange& b) noexcept {
  return std::tie(a.sheet, a.range.start.row, a.range.start.col, a.range.end.row, a.range.end.col) <
         std::tie(b.sheet, b.range.start.row, b.range.start.col, b.range.end.row, b.range.end.col);
}

// --- huge pages

void advise_huge_pages(void* p, size_t bytes) noexcept {
  // Tables under two huge pages would gain little and could pin a whole
  // huge page for a few slots.
  if (bytes >= (size_t(4) << 20)) advise_huge_block(p, bytes);
}

void prefault_pages([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  // Rounding the start up and the end down leaves only whole pages. A block at 0x1010 of 0x3000
  // bytes gives first = 0x2000 and last = 0x4000, so two pages are requested.
  constexpr uintptr_t kPage = 4096;
  // Only the whole pages inside the block: the request must not reach
  // memory the block does not own.
  const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPage - 1);
  // A block that holds no whole page leaves last at or below first, and the subtraction would wrap
  // without this test. The result is dropped because a refusal only means that pages are faulted
  // in on first touch.
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

// --- DependentSet

DependentSet& DependentSet::operator=(DependentSet&& o) noexcept {
  if (this != &o) {
    // The old heap table must go before bits_ is overwritten, since bits_ holds its only address.
    // On self-assignment this would destroy the very set being moved, hence the test above.
    release();
    bits_ = o.bits_;
    row_ = o.row_;
    col_ = o.col_;
    // Marking the source empty hands over ownership; otherwise both destructors would delete the
    // same table.
    o.row_ = kEmptyMark;
  }
  return *this;
}

void DependentSet::release() noexcept {
  if (row_ == kManyMark) delete many();
  row_ = kEmptyMark;
}

size_t DependentSet::size() const noexcept {
  if (row_ == kEmptyMark) return 0;
  if (row_ == kManyMark) return many()->size();
  return 1;
}

bool DependentSet::contains(const CellKey& k) const noexcept {
  if (row_ == kEmptyMark) return false;
  // Only the table can hold a key whose row equals a mark. For an inline member the comparison
  // below fails on such a key, because row_ is then neither mark.
  if (row_ == kManyMark) return many()->contains(k);
  return bits_ == k.sheet && row_ == k.row && col_ == k.col;
}

bool DependentSet::insert(const CellKey& k) {
  // A key with one of these rows would read back as "empty" or "many" if stored inline, so it gets
  // a heap table even as the only member.
  const bool markable = k.row == kEmptyMark || k.row == kManyMark;
  if (row_ == kEmptyMark && !markable) {
    bits_ = k.sheet;
    row_ = k.row;
    col_ = k.col;
    return true;
  }
  if (row_ == kManyMark) return many()->insert(k);
  if (row_ != kEmptyMark && bits_ == k.sheet && row_ == k.row && col_ == k.col) return false;
  // Reached by a second distinct member or by a markable first one. The inline member is copied
  // into the table before bits_ is reused for the table's address.
  auto* set = new FlatSet<CellKey>();
  if (row_ != kEmptyMark) set->insert(CellKey{bits_, row_, col_});
  set->insert(k);
  bits_ = std::bit_cast<uint64_t>(set);
  row_ = kManyMark;
  col_ = 0;
  return true;
}

bool DependentSet::erase(const CellKey& k) noexcept {
  if (row_ == kEmptyMark) return false;
  if (row_ != kManyMark) {
    if (bits_ != k.sheet || row_ != k.row || col_ != k.col) return false;
    row_ = kEmptyMark;
    return true;
  }
  // The set stays a heap table while two or more members remain; the shared table pointer is only
  // given up in the branches below.
  FlatSet<CellKey>* set = many();
  if (!set->erase(k)) return false;
  // Back inline when one member is left that can live there, so a cell that
  // was briefly read by many formulas does not keep a heap table.
  if (set->size() <= 1) {
    CellKey last{};
    bool have = false;
    // The table has no direct access to its one remaining entry, so iteration fetches it. The key
    // is copied out because deleting the set frees the slot it lives in.
    for (const auto& slot : *set) {
      last = slot.key;
      have = true;
    }
    // An empty table is possible here when its sole member was a key with a mark row. If the last
    // member left has such a row, neither branch applies and the table is kept.
    if (!have) {
      delete set;
      row_ = kEmptyMark;
    } else if (last.row != kEmptyMark && last.row != kManyMark) {
      delete set;
      bits_ = last.sheet;
      row_ = last.row;
      col_ = last.col;
    }
  }
  return true;
}

size_t DependentSet::heap_bytes() const noexcept {
  return row_ == kManyMark ? sizeof(FlatSet<CellKey>) + many()->table_bytes() : 0;
}

// --- RefRanges

RefRanges::RefRanges(std::initializer_list<SheetRange> ranges) : one_() {
  for (const SheetRange& r : ranges) push_back(r);
}

RefRanges::RefRanges(const RefRanges& o) : one_() {
  // Decided by size, not capacity: a source with one range in a heap array yields an inline copy.
  // Larger copies get an array of exactly size_ elements, so the next push_back grows it.
  if (o.size_ <= 1) {
    if (o.size_ == 1) one_ = o[0];
    size_ = o.size_;
    return;
  }
  heap_ = new SheetRange[o.size_];
  std::copy(o.begin(), o.end(), heap_);
  size_ = o.size_;
  cap_ = o.size_;
}

RefRanges& RefRanges::operator=(const RefRanges& o) {
  if (this != &o) {
    // The copy is built first and then moved in, so an allocation that throws leaves this object
    // as it was.
    RefRanges copy(o);
    *this = std::move(copy);
  }
  return *this;
}

void RefRanges::push_back(const SheetRange& r) {
  // The inline slot is usable only while cap_ is 1. After clear() on a heap array cap_ stays above
  // 1, and new ranges go back into that array.
  if (size_ == 0 && cap_ == 1) {
    one_ = r;
    size_ = 1;
    return;
  }
  if (size_ == cap_) {
    // Capacity goes 1, 2, 4, 8: the second range moves the inline one to an array of 2, and the
    // third moves both to an array of 4.
    const uint32_t new_cap = cap_ < 2 ? 2 : cap_ * 2;
    auto* grown = new SheetRange[new_cap];
    // Copying must precede the assignments to heap_ and cap_: begin() picks its storage by cap_,
    // and writing heap_ overwrites the inline range that shares its bytes.
    std::copy(begin(), end(), grown);
    if (cap_ > 1) delete[] heap_;
    heap_ = grown;
    cap_ = new_cap;
  }
  heap_[size_++] = r;
}

bool operator==(const RefRanges& a, const RefRanges& b) noexcept {
  // Compares contents in order and ignores where they are stored, so an inline range equals the
  // same range held in a heap array.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// --- runs

FormulaRefs run_refs_at(const FormulaRun& run, uint32_t row) {
  FormulaRefs refs;
  // Needs row at or below the run's first row on the sheet, or the unsigned difference wraps. With
  // first_row 10 and a read of rows 9..12, row 13 gives down = 3 and a read of rows 12..15.
  const uint32_t down = row - run.first_row;
  for (SheetRange r : run.refs.ranges) {
    r.range.start.row += down;
    r.range.end.row += down;
    refs.ranges.push_back(r);
  }
  return refs;
}

bool run_can_read_area(const RangeRef& range) noexcept {
  // The order tests come first so that the column difference cannot wrap. A difference of 63 is 64
  // columns, the widest a run may read.
  return range.start.row <= range.end.row && range.start.col <= range.end.col &&
         range.end.col - range.start.col <= 63 && !reads_clipped_area(range);
}

const FormulaRun* find_run(const CalcState& calc, const CellKey& cell) noexcept {
  const std::vector<FormulaRun>* runs = calc.formula_runs.find(ColumnKey{cell.sheet, cell.col});
  if (!runs) return nullptr;
  // Finds the first run starting after the cell; only the run before it can hold the cell. With
  // runs 2..5 and 9..12, row 7 lands on 9..12, steps back to 2..5 and yields null since 7 > 5. Row
  // 1 lands on the first run, with nothing before it.
  auto it = std::upper_bound(runs->begin(), runs->end(), cell.row,
                             [](uint32_t row, const FormulaRun& run) { return row < run.first_row; });
  if (it == runs->begin()) return nullptr;
  --it;
  return cell.row <= it->last_row ? &*it : nullptr;
}

bool is_formula_cell(const CalcState& calc, const CellKey& cell) noexcept {
  // Testing run_cells first spares a graph without runs the second hash probe.
  return calc.formula_refs.contains(cell) || (calc.run_cells > 0 && find_run(calc, cell));
}

// --- CalcState

size_t CalcState::memory_bytes() const noexcept {
  // Capacities count rather than sizes, as spare room occupies memory too. table_bytes covers the
  // slots with their inline values, and the loops add only what those values own on the heap.
  size_t n = circular_cells.capacity() * sizeof(CellKey);
  n += formula_refs.table_bytes();
  for (const auto& slot : formula_refs) n += slot.value.ranges.heap_bytes();
  n += cell_dependents.table_bytes();
  for (const auto& slot : cell_dependents) n += slot.value.heap_bytes();
  n += column_spans.table_bytes();
  for (const auto& slot : column_spans) n += slot.value.heap_bytes();
  n += area_spans.table_bytes();
  for (const auto& slot : area_spans) n += slot.value.heap_bytes();
  n += formula_runs.table_bytes();
  for (const auto& slot : formula_runs) {
    n += slot.value.capacity() * sizeof(FormulaRun);
    for (const FormulaRun& run : slot.value) n += run.refs.ranges.heap_bytes();
  }
  n += shift_spans.table_bytes();
  for (const auto& slot : shift_spans) n += slot.value.heap_bytes();
  n += volatile_cells.table_bytes() + dirty_columns.table_bytes() + dirty_sheets.table_bytes();
  n += clipped_readers.table_bytes() + cell_extents.table_bytes();
  return n;
}

// --- the checker

namespace {

std::string key_text(const CellKey& k) {
  return std::to_string(k.sheet) + "!" + CellRef{k.row, k.col}.to_a1();
}

template <class Span>
bool live_in(const SpanIndex<Span>& index, const Span& span) {
  // A span is live if it waits in pending or stands in the sorted spans with its removed flag
  // clear. The flags run parallel to spans, so the position found serves both.
  if (index.pending.contains(span)) return true;
  auto it = std::lower_bound(index.spans.begin(), index.spans.end(), span);
  return it != index.spans.end() && *it == span && !index.removed[size_t(it - index.spans.begin())];
}

template <class Span, class Key>
std::expected<void, std::string> check_index(const SpanIndex<Span>& index, GraphCheck mode, bool dirty,
                                             const std::string& where) {
  if (auto ok = index.check_invariants(); !ok) return std::unexpected(where + ": " + ok.error());
  if (mode == GraphCheck::Compacted) {
    if (index.pending.size() > SpanIndex<Span>::kRebuildThreshold)
      return std::unexpected(where + ": more than 32 pending spans after compaction");
    // With 200 spans up to 100 may be flagged removed; with 40 spans the limit is the threshold,
    // not 20.
    if (index.removed_count > std::max<uint64_t>(SpanIndex<Span>::kRebuildThreshold, index.spans.size() / 2))
      return std::unexpected(where + ": too many removed spans after compaction");
    if (index.live_count() == 0) return std::unexpected(where + ": an empty index after compaction");
  } else if (!dirty && index.live_count() == 0) {
    return std::unexpected(where + ": an empty index that no dirty set names");
  }
  return {};
}

// One kind of span index against the spans the recorded formulas say it
// must hold: each index sound, each live span in it wanted, each wanted span
// live. `where_of` names an index by its key, `reader_of` a span by the cell
// that reads it, `unread` says what a span no formula wants lacks.
template <class Key, class Span, class Dirty, class WhereOf, class ReaderOf>
std::expected<void, std::string> check_spans(const FlatMap<Key, SpanIndex<Span>>& indexes,
                                             const std::map<std::pair<Key, Span>, int>& want, GraphCheck mode,
                                             const Dirty& dirty, const std::string& kind, WhereOf where_of,
                                             ReaderOf reader_of, const char* unread) {
  size_t have = 0;
  for (const auto& slot : indexes) {
    const std::string where = kind + " index " + where_of(slot.key);
    if (auto ok = check_index<Span, Key>(slot.value, mode, dirty.contains(slot.key), where); !ok) return ok;
    std::string fault;
    // Counting goes on after a fault, but only the first fault's text is kept. Pending spans and
    // unremoved sorted ones both pass through here, so have is the number of live entries.
    auto visit = [&](const Span& s) {
      ++have;
      if (fault.empty() && !want.contains({slot.key, s}))
        fault = where + " holds a span of " + key_text(reader_of(s)) + " " + unread;
    };
    for (const Span& s : slot.value.pending) visit(s);
    for (size_t i = 0; i < slot.value.spans.size(); ++i)
      if (!slot.value.removed[i]) visit(slot.value.spans[i]);
    if (!fault.empty()) return std::unexpected(fault);
  }
  for (const auto& [entry, count] : want) {
    const auto* index = indexes.find(entry.first);
    if (!index || !live_in(*index, entry.second))
      return std::unexpected(kind + " span of " + key_text(reader_of(entry.second)) + " not live");
  }
  // Both directions have passed by now, so a difference means that some span is live twice in one
  // index.
  if (have != want.size()) return std::unexpected(kind + " span count mismatch");
  return {};
}

std::string column_key_text(const ColumnKey& k) { return std::to_string(k.sheet) + ":" + std::to_string(k.col); }
std::string sheet_key_text(uint64_t sheet) { return std::to_string(sheet); }

}  // namespace

bool reads_clipped_area(const RangeRef& range) noexcept {
  const RangeRef r = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
  const bool whole_rows = r.start.col == 0 && r.end.col == kMaxCol;
  // A single whole column such as A:A counts as clipped whatever its cell count, so
  // run_can_read_area refuses it although it is one column wide.
  const bool whole_cols = r.start.row == 0 && r.end.row == kMaxRow;
  return whole_rows || whole_cols || r.rows() * r.cols() >= kClipAreaCells;
}

std::expected<void, std::string> check_graph_invariants(const CalcState& calc, GraphCheck mode) {
  if (mode == GraphCheck::Compacted && (!calc.dirty_columns.empty() || !calc.dirty_sheets.empty()))
    return std::unexpected("dirty sets not empty after compaction");

  // What the recorded formulas say the graph must hold, counted per entry.
  std::map<std::pair<CellKey, CellKey>, int> want_cells;  // (precedent, formula)
  // Keys merge repeats: a formula reading the same range twice makes one entry with count 2,
  // matching an index that holds the span once. The comparisons use the keys, not the counts.
  std::map<std::pair<ColumnKey, ColumnSpan>, int> want_columns;
  std::map<std::pair<uint64_t, AreaSpan>, int> want_areas;
  size_t want_volatile = 0;
  for (const auto& slot : calc.formula_refs) {
    const CellKey& f = slot.key;
    ClassifiedRefs split = classify_references(std::span(slot.value.ranges.begin(), slot.value.ranges.size()));
    for (const CellKey& p : split.cells) ++want_cells[{p, f}];
    for (const SheetColumnSpan& s : split.column_spans)
      ++want_columns[{ColumnKey{s.sheet, s.col}, ColumnSpan{s.first_row, s.last_row, f}}];
    for (const SheetRange& a : split.areas)
      ++want_areas[{a.sheet, AreaSpan{a.range.start.row, a.range.end.row, a.range.start.col, a.range.end.col, f}}];
    if (slot.value.is_volatile) {
      ++want_volatile;
      if (!calc.volatile_cells.contains(f)) return std::unexpected("volatile formula " + key_text(f) + " not listed");
    }
  }
  // Each volatile formula was found listed above, so equal sizes prove that the set holds nothing
  // else. The clipped_readers check below works the same way.
  if (calc.volatile_cells.size() != want_volatile) return std::unexpected("volatile_cells lists a non-volatile cell");
  size_t want_clipped = 0;
  for (const auto& slot : calc.formula_refs) {
    const auto& ranges = slot.value.ranges;
    if (!std::any_of(ranges.begin(), ranges.end(), [](const SheetRange& r) { return reads_clipped_area(r.range); }))
      continue;
    ++want_clipped;
    if (!calc.clipped_readers.contains(slot.key))
      return std::unexpected("clipped reader " + key_text(slot.key) + " not listed");
  }
  if (calc.clipped_readers.size() != want_clipped) return std::unexpected("clipped_readers lists another cell");

  size_t have_cells = 0;
  for (const auto& slot : calc.cell_dependents) {
    if (slot.value.empty()) return std::unexpected("empty dependent set under " + key_text(slot.key));
    std::string fault;
    slot.value.for_each([&](const CellKey& f) {
      ++have_cells;
      if (fault.empty() && !want_cells.contains({slot.key, f}))
        fault = key_text(f) + " listed under " + key_text(slot.key) + " without reading it";
    });
    if (!fault.empty()) return std::unexpected(fault);
  }
  // Each listed pair was found to be wanted and a set holds no repeats, so a differing count can
  // only mean that a wanted pair is absent.
  if (have_cells != want_cells.size()) return std::unexpected("a single-cell precedent is missing its dependent");

  if (auto ok = check_spans(calc.column_spans, want_columns, mode, calc.dirty_columns, "column", column_key_text,
                            [](const ColumnSpan& s) { return s.dependent; }, "that it does not read");
      !ok)
    return ok;
  if (auto ok = check_spans(calc.area_spans, want_areas, mode, calc.dirty_sheets, "area", sheet_key_text,
                            [](const AreaSpan& s) { return s.dependent; }, "that it does not read");
      !ok)
    return ok;

  std::map<std::pair<ColumnKey, ShiftSpan>, int> want_shifts;
  uint64_t in_runs = 0;
  for (const auto& slot : calc.formula_runs) {
    const ColumnKey& col = slot.key;
    if (slot.value.empty()) return std::unexpected("an empty run list");
    for (size_t i = 0; i < slot.value.size(); ++i) {
      const FormulaRun& run = slot.value[i];
      const CellKey first{col.sheet, run.first_row, col.col};
      // Must come before the row loop below, which stops only on reaching last_row and would wrap
      // through the whole 32-bit range if the run were reversed.
      if (run.last_row < run.first_row) return std::unexpected("run at " + key_text(first) + " ends above its start");
      if (i > 0 && slot.value[i - 1].last_row >= run.first_row)
        return std::unexpected("runs overlap or are out of order at " + key_text(first));
      if (run.refs.is_volatile) return std::unexpected("volatile run at " + key_text(first));
      const uint32_t extra = run.last_row - run.first_row;
      in_runs += uint64_t(extra) + 1;
      // Leaving after the body instead of testing row <= last_row keeps the loop finite even when
      // last_row is the largest 32-bit value.
      for (uint32_t row = run.first_row;; ++row) {
        if (calc.formula_refs.contains(CellKey{col.sheet, row, col.col}))
          return std::unexpected("run cell " + key_text(CellKey{col.sheet, row, col.col}) + " also recorded");
        if (row == run.last_row) break;
      }
      for (const SheetRange& r : run.refs.ranges) {
        // Also guards for_each_run_span below, which steps through columns until it meets the end
        // column and so needs the corners in order.
        if (!run_can_read(r.range))
          return std::unexpected("run at " + key_text(first) + " reads a range no run may read");
        // Widened to 64 bits so the sum cannot wrap. A run of 4 cells has extra = 3, so a range
        // ending at kMaxRow - 2 for its first cell would reach kMaxRow + 1 for its last and is
        // rejected.
        if (uint64_t(r.range.end.row) + extra > kMaxRow)
          return std::unexpected("run at " + key_text(first) + " reads past the last row");
      }
      for_each_run_span(col, run, [&](const ColumnKey& at, const ShiftSpan& s) { ++want_shifts[{at, s}]; });
    }
  }
  if (in_runs != calc.run_cells) return std::unexpected("run_cells does not count the runs' cells");
  // Shift spans share dirty_columns with the column spans, so one dirty column excuses an empty
  // index of either kind.
  return check_spans(calc.shift_spans, want_shifts, mode, calc.dirty_columns, "shift", column_key_text,
                     [](const ShiftSpan& s) { return s.first_reader; }, "that no run reads");
}

}  // namespace tavix
