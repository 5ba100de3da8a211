// The calculation state of one workbook window: what recalculation keeps
// from one change to the next.
//
// Every window of the engine holds one CalcState. Most of it is the
// dependency graph: which cells hold formulas and what each formula reads
// (`formula_refs`), and, for any cell, which formulas read it, found without
// scanning formulas and without expanding ranges into cells:
//  - a range of one cell is kept under that cell in `cell_dependents`;
//  - a range of 1 to 64 columns is kept as one ColumnSpan per column in the
//    span index of that column (`column_spans`);
//  - a range of 65 or more columns is kept as one AreaSpan in the span index
//    of its sheet (`area_spans`).
// So A:A costs one span, 1:1 one span, B2:BM2 64 spans; a lookup of the
// formulas reading one cell costs three hash probes and two interval
// queries (dependents.h). graph_build.h fills and updates the graph.
//
// Beside the graph: the volatile formula cells (recomputed at every
// recalculation), the random generator's state lent to every evaluation
// pass, and two results of the last pass.
//
// Invariants (check_graph_invariants tests every one), true between the
// operations of graph_build.h:
//  1. For every formula cell F of `formula_refs`, with its ranges split as
//     above: F is in the set `cell_dependents` holds under each single cell;
//     each column span (r1, r2, F) is live in the index of its column; each
//     wide range is a live AreaSpan of its sheet's index. Nothing else
//     names F. No set of `cell_dependents` is empty.
//  2. `volatile_cells` is exactly the formula cells whose refs are volatile.
//  3. Every span index changed since the last compaction is named in
//     `dirty_columns` or `dirty_sheets`. Right after a compaction both are
//     empty, no index holds more than 32 pending spans or more than
//     max(32, n / 2) removed ones, and no index is empty.
//  4. Sheet positions are positions in the workbook's current sheet list;
//     after sheets are inserted, deleted or moved, or the workbook is
//     replaced, the graph is stale until build_dependencies runs again.
//  5. Every run of `formula_runs` (a column of cells sharing one shape)
//     reads single cells and ranges of at most 64 columns that no
//     evaluation clips (run_can_read), and for each range it reads at its
//     first row, rows r1..r2, and each column of that range, a live
//     ShiftSpan (rows r1 to r2 plus the run's length, height r2 - r1, the
//     run's first cell) is in the shift index of that column
//     (for_each_run_span); nothing else is in the shift indexes. A run's
//     cells are in no other record; `run_cells` counts them. The shift
//     indexes are compacted and named in `dirty_columns` like the column
//     indexes.
//
// Memory: a million simple formulas must fit in a few hundred bytes each,
// so the maps are open-addressing tables (one control byte per slot) and
// the two per-formula records keep their usual single element inline.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sheet/calc/context.h"
#include "sheet/calc/span_index.h"
#include "sheet/core/ref.h"

namespace tavix {

// --- keys

// A cell for recalculation: sheet position, 0-based row and column.
// Ordered by sheet, row, column.
struct CellKey {
  uint64_t sheet = 0;
  uint32_t row = 0;
  uint32_t col = 0;

  friend bool operator==(const CellKey&, const CellKey&) = default;
  friend auto operator<=>(const CellKey&, const CellKey&) = default;
};

// One column of one sheet.
struct ColumnKey {
  uint64_t sheet = 0;
  uint32_t col = 0;

  friend bool operator==(const ColumnKey&, const ColumnKey&) = default;
  friend auto operator<=>(const ColumnKey&, const ColumnKey&) = default;
};

// The graph's one hash: for each key field in order, widened to 64 bits,
// h = (rotl(h, 5) ^ field) * 0x517CC1B727220A95, from h = 0. Cheap and
// unkeyed; the tables take their slot from the well-mixed top bits.
inline constexpr uint64_t kCalcHashFactor = 0x517CC1B727220A95ull;
constexpr uint64_t calc_hash_step(uint64_t h, uint64_t field) noexcept {
  return (std::rotl(h, 5) ^ field) * kCalcHashFactor;
}
constexpr uint64_t calc_hash(const CellKey& k) noexcept {
  return calc_hash_step(calc_hash_step(calc_hash_step(0, k.sheet), k.row), k.col);
}
constexpr uint64_t calc_hash(const ColumnKey& k) noexcept {
  return calc_hash_step(calc_hash_step(0, k.sheet), k.col);
}
constexpr uint64_t calc_hash(uint64_t sheet) noexcept { return calc_hash_step(0, sheet); }

// The order of ranges a formula reads: sheet, then start row, start column,
// end row, end column.
bool sheet_range_less(const SheetRange& a, const SheetRange& b) noexcept;

// --- spans (span_index.h)

// Rows first_row..last_row of one column, read by `dependent`. Ordered by
// first_row, last_row, dependent.
struct ColumnSpan {
  uint32_t first_row = 0;
  uint32_t last_row = 0;
  CellKey dependent;

  friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
  friend auto operator<=>(const ColumnSpan&, const ColumnSpan&) = default;
};

// A rectangle of 65 or more columns, read by `dependent`. Ordered by
// first_row, last_row, first_col, last_col, dependent.
struct AreaSpan {
  uint32_t first_row = 0;
  uint32_t last_row = 0;
  uint32_t first_col = 0;
  uint32_t last_col = 0;
  CellKey dependent;

  friend bool operator==(const AreaSpan&, const AreaSpan&) = default;
  friend auto operator<=>(const AreaSpan&, const AreaSpan&) = default;
};

// Rows first_row..last_row of one column, read by a run of formula cells
// (FormulaRun) one row apart: `first_reader` moved k rows down reads rows
// first_row + k .. first_row + k + height (height 0: the one cell
// first_row + k), so last_row is first_row + height plus the run's length
// less one, and row r is read by the readers k from r - first_row - height
// to r - first_row that the run holds (shift_readers). Ordered by
// first_row, last_row, height, first_reader.
struct ShiftSpan {
  uint32_t first_row = 0;
  uint32_t last_row = 0;
  uint32_t height = 0;
  CellKey first_reader;

  friend bool operator==(const ShiftSpan&, const ShiftSpan&) = default;
  friend auto operator<=>(const ShiftSpan&, const ShiftSpan&) = default;
};

// The readers of a shift span's rows lo..hi (inside the span), as the
// rows first..last that its run's cells go down from `first_reader`: the
// cells k whose rows first_row + k .. first_row + k + height meet lo..hi.
struct ShiftReaders {
  uint32_t first = 0;
  uint32_t last = 0;
};
constexpr ShiftReaders shift_readers(const ShiftSpan& s, uint32_t lo, uint32_t hi) noexcept {
  const uint32_t extra = s.last_row - s.first_row - s.height;  // the run's length less one
  const uint32_t k_first = lo - s.first_row > s.height ? lo - s.first_row - s.height : 0;
  const uint32_t k_last = std::min(hi - s.first_row, extra);
  return ShiftReaders{s.first_reader.row + k_first, s.first_reader.row + k_last};
}

extern template class SpanIndex<ColumnSpan>;
extern template class SpanIndex<AreaSpan>;
extern template class SpanIndex<ShiftSpan>;

// --- hash tables

// Offers the whole 2 MiB pages inside a block of 4 MiB or more to the
// system as huge pages (nothing for a smaller block, or where the system has
// no huge pages: a hint only). A FlatMap's slot array of a million-formula
// graph is tens of megabytes probed at random: with 4 KiB pages nearly
// every probe also misses the TLB, and every first touch of a page faults.
void advise_huge_pages(void* p, size_t bytes) noexcept;

// Has the system back the whole pages inside a block with memory now, in
// one request, as its first writes would one fault at a time (nothing
// where the system cannot: a hint only; the contents do not change).
void prefault_pages(void* p, size_t bytes) noexcept;

// Asks the processor to start loading the cache line of an address.
// GCC 12 deletes some __builtin_prefetch calls as dead code (one behind a
// branch on the table's own fields, for one), so on x86 the instruction is
// written out.
inline void prefetch_line(const void* p) noexcept {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

// Asks for every cache line of `bytes` bytes from `p` (a record that spans
// lines). Addresses are worked out as integers: the span may run past the
// object, and a prefetch never faults.
inline void prefetch_span(const void* p, size_t bytes) noexcept {
  constexpr uintptr_t kLine = 64;
  const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~(kLine - 1);
  const uintptr_t last = reinterpret_cast<uintptr_t>(p) + bytes - 1;
  for (uintptr_t a = first; a <= last; a += kLine) prefetch_line(reinterpret_cast<const void*>(a));
}

// The value of a set's slots: takes no room.
struct FlatSetUnit {};

// An open-addressing hash table keyed by CellKey, ColumnKey or a sheet
// position (anything calc_hash accepts), with linear probing, one control
// byte per slot (0 empty, else 0x80 | 7 bits of the hash, so a probe
// compares keys only on a likely match), filled to at most 7/8 (growth
// doubles the capacity; reserve and fit size it 4/5 full), and
// backward-shift deletion (no tombstones, so a table that churns never
// degrades). Iteration order is the slot order: unspecified.
// Pointers to values stay valid until the next insertion or erasure.
// Capacities stay below 2^32 slots (the slot is taken from 32 hash bits).
template <class K, class V = FlatSetUnit>
class FlatMap {
public:
  struct Slot {
    K key;
    [[no_unique_address]] V value;
  };

  FlatMap() noexcept = default;
  FlatMap(const FlatMap&) = delete;
  FlatMap& operator=(const FlatMap&) = delete;
  FlatMap(FlatMap&& o) noexcept
      : slots_(std::exchange(o.slots_, nullptr)), ctrl_(std::exchange(o.ctrl_, nullptr)),
        cap_(std::exchange(o.cap_, 0)), size_(std::exchange(o.size_, 0)) {}
  FlatMap& operator=(FlatMap&& o) noexcept {
    if (this != &o) {
      release();
      slots_ = std::exchange(o.slots_, nullptr);
      ctrl_ = std::exchange(o.ctrl_, nullptr);
      cap_ = std::exchange(o.cap_, 0);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  ~FlatMap() { release(); }

  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  size_t capacity() const noexcept { return cap_; }

  V* find(const K& key) noexcept { return const_cast<V*>(std::as_const(*this).find(key)); }
  const V* find(const K& key) const noexcept {
    if (size_ == 0) return nullptr;
    const uint64_t h = calc_hash(key);
    const uint8_t tag = tag_of(h);
    for (size_t i = home_of(h);; i = next(i)) {
      if (ctrl_[i] == 0) return nullptr;
      if (ctrl_[i] == tag && slots_[i].key == key) return &slots_[i].value;
    }
  }
  bool contains(const K& key) const noexcept { return find(key) != nullptr; }

  // Starts loading the slot and control byte where the key's probe begins.
  // A hint only, changing nothing: a bulk build issues it for the next keys
  // before inserting the current ones, so the cache misses of scattered
  // keys overlap instead of stalling one after another.
  void prefetch(const K& key) const noexcept {
    if (cap_ == 0) return;
    const size_t i = home_of(calc_hash(key));
    prefetch_line(&ctrl_[i]);
    prefetch_span(&slots_[i], sizeof(Slot));  // a slot may straddle two lines
  }

  // The value under the key, default-constructed when new; true when new.
  std::pair<V*, bool> try_emplace(const K& key) {
    if ((size_ + 1) * 8 > cap_ * 7) rehash(cap_ < 8 ? 8 : cap_ * 2);  // grows
    const uint64_t h = calc_hash(key);
    const uint8_t tag = tag_of(h);
    size_t i = home_of(h);
    for (;; i = next(i)) {
      if (ctrl_[i] == 0) break;
      if (ctrl_[i] == tag && slots_[i].key == key) return {&slots_[i].value, false};
    }
    new (&slots_[i]) Slot{key, V{}};
    ctrl_[i] = tag;
    ++size_;
    return {&slots_[i].value, true};
  }
  // For sets: true when the key was not there.
  bool insert(const K& key) { return try_emplace(key).second; }

  // True when the key was there.
  bool erase(const K& key) noexcept {
    if (size_ == 0) return false;
    const uint64_t h = calc_hash(key);
    const uint8_t tag = tag_of(h);
    size_t hole = home_of(h);
    for (;; hole = next(hole)) {
      if (ctrl_[hole] == 0) return false;
      if (ctrl_[hole] == tag && slots_[hole].key == key) break;
    }
    slots_[hole].~Slot();
    // Pull back every later entry of the run that may sit in the hole: one
    // whose home is not strictly between the hole and its own slot.
    for (size_t k = next(hole); ctrl_[k] != 0; k = next(k)) {
      const size_t home = home_of(calc_hash(slots_[k].key));
      if (distance(home, k) >= distance(hole, k)) {
        new (&slots_[hole]) Slot(std::move(slots_[k]));
        slots_[k].~Slot();
        ctrl_[hole] = ctrl_[k];
        hole = k;
      }
    }
    ctrl_[hole] = 0;
    --size_;
    return true;
  }

  // Removes every entry and frees the storage.
  void clear() noexcept { release(); }

  // Room for n entries: the table is sized to be 4/5 full with them, so a
  // few more still fit before it doubles.
  void reserve(size_t n) {
    const size_t want = room_for(n);
    if (want > cap_) rehash(want);
  }

  // Shrinks the table to be 4/5 full when it is much emptier (after a bulk
  // build whose growth doubled it, or after many erasures); an empty table
  // frees its storage.
  void fit() {
    if (size_ == 0) {
      release();
      return;
    }
    const size_t want = room_for(size_);
    if (want < cap_) rehash(want);
  }

  // Heap bytes of the table itself (not of what its values own).
  size_t table_bytes() const noexcept { return cap_ * (sizeof(Slot) + 1); }

  // Backs every slot with memory now (prefault_pages): a table about to be
  // filled at random places then takes no page fault per first touch.
  void prefault() noexcept { prefault_pages(slots_, cap_ * sizeof(Slot)); }

  class const_iterator {
  public:
    const Slot& operator*() const noexcept { return m_->slots_[i_]; }
    const Slot* operator->() const noexcept { return &m_->slots_[i_]; }
    const_iterator& operator++() noexcept {
      ++i_;
      settle();
      return *this;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept { return a.i_ == b.i_; }

  private:
    friend class FlatMap;
    const_iterator(const FlatMap* m, size_t i) noexcept : m_(m), i_(i) { settle(); }
    void settle() noexcept {
      while (i_ < m_->cap_ && m_->ctrl_[i_] == 0) ++i_;
    }
    const FlatMap* m_;
    size_t i_;
  };
  const_iterator begin() const noexcept { return const_iterator(this, 0); }
  const_iterator end() const noexcept { return const_iterator(this, cap_); }

private:
  static uint8_t tag_of(uint64_t h) noexcept { return uint8_t(0x80 | (h & 0x7F)); }
  // The top 32 bits scaled to the capacity: well mixed, and any capacity
  // works, so a table sized for a million entries need not round up to the
  // next power of two.
  size_t home_of(uint64_t h) const noexcept { return size_t(((h >> 32) * uint64_t(cap_)) >> 32); }
  size_t next(size_t i) const noexcept { return i + 1 == cap_ ? 0 : i + 1; }
  // Steps from slot a forward to slot b, wrapping at the end.
  size_t distance(size_t a, size_t b) const noexcept { return b >= a ? b - a : b + cap_ - a; }
  static size_t room_for(size_t n) noexcept {
    const size_t want = n + n / 4 + 1;
    return std::max<size_t>(8, (want + 7) / 8 * 8);
  }

  void rehash(size_t new_cap) {
    Slot* old_slots = slots_;
    uint8_t* old_ctrl = ctrl_;
    const size_t old_cap = cap_;
    slots_ = static_cast<Slot*>(::operator new(new_cap * sizeof(Slot), std::align_val_t(alignof(Slot))));
    advise_huge_pages(slots_, new_cap * sizeof(Slot));
    ctrl_ = new uint8_t[new_cap]();
    cap_ = new_cap;
    for (size_t j = 0; j < old_cap; ++j) {
      if (old_ctrl[j] == 0) continue;
      size_t i = home_of(calc_hash(old_slots[j].key));
      while (ctrl_[i] != 0) i = next(i);
      new (&slots_[i]) Slot(std::move(old_slots[j]));
      old_slots[j].~Slot();
      ctrl_[i] = old_ctrl[j];
    }
    if (old_slots) ::operator delete(old_slots, std::align_val_t(alignof(Slot)));
    delete[] old_ctrl;
  }

  void release() noexcept {
    for (size_t i = 0; i < cap_; ++i)
      if (ctrl_[i] != 0) slots_[i].~Slot();
    if (slots_) ::operator delete(slots_, std::align_val_t(alignof(Slot)));
    delete[] ctrl_;
    slots_ = nullptr;
    ctrl_ = nullptr;
    cap_ = 0;
    size_ = 0;
  }

  Slot* slots_ = nullptr;
  uint8_t* ctrl_ = nullptr;
  size_t cap_ = 0;
  size_t size_ = 0;
};

template <class K>
using FlatSet = FlatMap<K, FlatSetUnit>;

// --- per-formula records

// The formula cells that read one cell. Nearly every cell is read by one
// formula, so one member lives inline (16 bytes in all); a second moves the
// set to a heap table, and the set comes back inline when it shrinks to one.
class DependentSet {
public:
  DependentSet() noexcept = default;
  DependentSet(const DependentSet&) = delete;
  DependentSet& operator=(const DependentSet&) = delete;
  DependentSet(DependentSet&& o) noexcept : bits_(o.bits_), row_(o.row_), col_(o.col_) { o.row_ = kEmptyMark; }
  DependentSet& operator=(DependentSet&& o) noexcept;
  ~DependentSet() { release(); }

  size_t size() const noexcept;
  bool empty() const noexcept { return row_ == kEmptyMark; }
  bool contains(const CellKey& k) const noexcept;
  // True when the key was not there.
  bool insert(const CellKey& k);
  // True when the key was there.
  bool erase(const CellKey& k) noexcept;
  // Heap bytes beyond the inline record.
  size_t heap_bytes() const noexcept;

  template <class F>
  void for_each(F&& f) const {
    if (row_ == kEmptyMark) return;
    if (row_ != kManyMark) {
      f(CellKey{bits_, row_, col_});
      return;
    }
    for (const auto& slot : *many()) f(slot.key);
  }

private:
  // A row no member can have inline: a key whose row equals a mark always
  // goes to the heap table, so the marks never clash with a member.
  static constexpr uint32_t kEmptyMark = 0xFFFFFFFFu;
  static constexpr uint32_t kManyMark = 0xFFFFFFFEu;

  FlatSet<CellKey>* many() const noexcept { return std::bit_cast<FlatSet<CellKey>*>(bits_); }
  void release() noexcept;

  uint64_t bits_ = 0;  // the member's sheet, or the heap table's address
  uint32_t row_ = kEmptyMark;
  uint32_t col_ = 0;
};
static_assert(sizeof(DependentSet) == 16);

// The ranges one formula reads, in the order the reference collector found
// them, repeats kept. One range lives inline: most formulas of a large
// sheet read one or two.
class RefRanges {
public:
  RefRanges() noexcept : one_() {}
  RefRanges(std::initializer_list<SheetRange> ranges);
  RefRanges(const RefRanges& o);
  RefRanges& operator=(const RefRanges& o);
  // Moves and releases stay inline: a build moves a million records twice.
  RefRanges(RefRanges&& o) noexcept : one_() { take(o); }
  RefRanges& operator=(RefRanges&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  ~RefRanges() { release(); }

  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const SheetRange* data() const noexcept { return cap_ > 1 ? heap_ : &one_; }
  const SheetRange* begin() const noexcept { return data(); }
  const SheetRange* end() const noexcept { return data() + size_; }
  const SheetRange& operator[](size_t i) const noexcept { return data()[i]; }

  void push_back(const SheetRange& r);
  void clear() noexcept { size_ = 0; }
  size_t heap_bytes() const noexcept { return cap_ > 1 ? cap_ * sizeof(SheetRange) : 0; }

  friend bool operator==(const RefRanges& a, const RefRanges& b) noexcept;

private:
  void release() noexcept {
    if (cap_ > 1) {
      delete[] heap_;
      one_ = SheetRange{};
    }
    cap_ = 1;
    size_ = 0;
  }
  // Takes o's ranges (this holds none), leaving o empty.
  void take(RefRanges& o) noexcept {
    if (o.cap_ > 1) {
      heap_ = o.heap_;
      cap_ = o.cap_;
    } else {
      one_ = o.one_;
    }
    size_ = o.size_;
    o.cap_ = 1;
    o.size_ = 0;
    o.one_ = SheetRange{};
  }

  union {
    SheetRange one_;
    SheetRange* heap_;
  };
  uint32_t size_ = 0;
  uint32_t cap_ = 1;  // above 1: the ranges are on the heap
};

// What one formula reads.
struct FormulaRefs {
  RefRanges ranges;
  // Recomputed at every recalculation whatever changed (NOW, RAND, OFFSET,
  // INDIRECT, a defined name, a table reference, an unknown function...).
  bool is_volatile = false;

  friend bool operator==(const FormulaRefs&, const FormulaRefs&) = default;
};

// Rows first_row..last_row of one column hold formula cells sharing one
// shape whose reads are single cells and short ranges that move with the
// row: the cell k rows below first_row reads `refs` moved k rows down
// (run_refs_at). A column of a million =A{i}*2+1 is one run and one
// ShiftSpan instead of a million records and a million dependent sets; a
// column of =SUM(A{i}:C{i+99}) is one run and three ShiftSpans.
struct FormulaRun {
  uint32_t first_row = 0;
  uint32_t last_row = 0;
  FormulaRefs refs;  // what the cell of first_row reads; never volatile
};

// What the cell `row` of the run reads.
FormulaRefs run_refs_at(const FormulaRun& run, uint32_t row);

// Whether a run may read the range (corners in order, as the reference
// collector gives them): a single cell, or at most 64 columns that the
// evaluation never clips (reads_clipped_area). A wider range, or one whose
// readers must follow the used range, keeps its cells as records. A
// single cell, by far the most common read, is answered inline.
bool run_can_read_area(const RangeRef& range) noexcept;
inline bool run_can_read(const RangeRef& range) noexcept {
  return range.start == range.end || run_can_read_area(range);
}

// Calls f(column, span) for every ShiftSpan the run of column `col` keeps
// (invariant 5), in the order of its ranges and their columns; a range
// read twice gives its spans twice.
template <class F>
void for_each_run_span(const ColumnKey& col, const FormulaRun& run, F&& f) {
  const CellKey first{col.sheet, run.first_row, col.col};
  const uint32_t extra = run.last_row - run.first_row;
  for (const SheetRange& r : run.refs.ranges) {
    const ShiftSpan span{r.range.start.row, r.range.end.row + extra, r.range.end.row - r.range.start.row, first};
    for (uint32_t c = r.range.start.col;; ++c) {
      f(ColumnKey{r.sheet, c}, span);
      if (c == r.range.end.col) break;
    }
  }
}

// --- the state

struct CalcState {
  static constexpr uint64_t kInitialRandomState = 0x9E3779B97F4A7C15ull;

  // The cells the last evaluation pass reported as circular.
  std::vector<CellKey> circular_cells;
  // One entry per formula cell whose formula parsed: the window's formula
  // cells, exactly those a full recalculation evaluates.
  FlatMap<CellKey, FormulaRefs> formula_refs;
  // The formula cells kept as runs instead (build_dependencies makes them
  // only): per column, its runs in ascending rows, none overlapping, none
  // holding a cell of `formula_refs`; `run_cells` counts their cells.
  FlatMap<ColumnKey, std::vector<FormulaRun>> formula_runs;
  uint64_t run_cells = 0;
  // For every cell some formula reads as a single cell: those formulas.
  FlatMap<CellKey, DependentSet> cell_dependents;
  // For every column some run reads: the rows each run reads there.
  FlatMap<ColumnKey, SpanIndex<ShiftSpan>> shift_spans;
  // For every column some narrow range covers: its spans.
  FlatMap<ColumnKey, SpanIndex<ColumnSpan>> column_spans;
  // For every sheet some wide range covers: its spans.
  FlatMap<uint64_t, SpanIndex<AreaSpan>> area_spans;
  // The formula cells whose refs are volatile.
  FlatSet<CellKey> volatile_cells;
  // The formula cells that keep the results a file stored for them
  // (stored_results.h): volatile only for the functions the engine lacks,
  // they run again when a cell they read changes, not at every
  // recalculation. Found again by every full recalculation.
  FlatSet<CellKey> kept_results;
  // The span indexes changed since the last compaction.
  FlatSet<ColumnKey> dirty_columns;
  FlatSet<uint64_t> dirty_sheets;
  // The formula cells that read an area the evaluation clips to its sheet's
  // used range (reads_clipped_area): their results follow where the used
  // range ends, which no cell dependency records, so they run again
  // whenever a sheet's used range changes (an edit that extends or shrinks
  // the cell store, a spill area that appears, moves or goes).
  FlatSet<CellKey> clipped_readers;
  // Per sheet position, the extent of the cell store as the last
  // recalculation left it (CellStore::extent), kept only for sheets that
  // have clipped readers and recorded the first time one needs it.
  FlatMap<uint64_t, std::optional<RangeRef>> cell_extents;
  // The generator state RAND and its kin draw from; lent to each pass.
  uint64_t random_state = kInitialRandomState;
  // Formula cells evaluated by the last pass.
  uint64_t last_eval_count = 0;

  // Heap bytes held by the state (tables and what their values own).
  size_t memory_bytes() const noexcept;
};

// The run holding the formula cell, or null.
const FormulaRun* find_run(const CalcState& calc, const CellKey& cell) noexcept;
// Whether the cell is a formula cell of the graph (recorded or in a run).
bool is_formula_cell(const CalcState& calc, const CellKey& cell) noexcept;
// The number of formula cells of the graph.
inline size_t formula_cell_count(const CalcState& calc) noexcept {
  return calc.formula_refs.size() + size_t(calc.run_cells);
}
// Calls f(key) once for every formula cell of the graph, in no particular
// order.
template <class F>
void for_each_formula_cell(const CalcState& calc, F&& f) {
  for (const auto& slot : calc.formula_refs) f(slot.key);
  for (const auto& slot : calc.formula_runs) {
    for (const FormulaRun& run : slot.value) {
      for (uint32_t row = run.first_row;; ++row) {
        f(CellKey{slot.key.sheet, row, slot.key.col});
        if (row == run.last_row) break;
      }
    }
  }
}

// Whether evaluating a read of the range may clip it to its sheet's used
// range: kClipAreaCells or more cells, or whole rows, or whole columns.
bool reads_clipped_area(const RangeRef& range) noexcept;

// Whether a check may expect the bounds that only a compaction restores.
enum class GraphCheck : uint8_t { Any = 0, Compacted = 1 };

// Checks invariants 1 to 3 of the header comment (3 in full only with
// GraphCheck::Compacted) and every span index's own invariants; the first
// fault found. For tests: its cost is that of rebuilding the graph.
std::expected<void, std::string> check_graph_invariants(const CalcState& calc,
                                                        GraphCheck mode = GraphCheck::Compacted);

}  // namespace tavix
