// The record of one evaluation pass, and the evaluator's host over a real
// workbook during that pass.
//
// A pass evaluates a set of formula cells (its `cells`) without touching the
// sheets: results stay here until the write-back (write_back.h). Through the
// host a formula reads the values of the current pass:
//  - a formula cell of the pass that is still waiting is evaluated on demand
//    first (cell_eval.h), so no topological sort is needed;
//  - a cell covered by a spill recorded in this pass reads the spilled
//    element, also before the write-back;
//  - any other cell reads what the sheet stores (its value, else an old
//    spilled value), but for the old spills of the pass's own formulas:
//    outside iterative calculation an old spill whose anchor is a formula
//    of the pass is never read. A read of a cell in it first evaluates the
//    anchor when it is waiting, and then sees the anchor's new spill, or
//    an empty cell where that spill does not reach. While the anchor is
//    open (the read comes from the anchor or from a cell it waits on, on a
//    cycle through its spill) the cell reads as empty. In iterative
//    calculation only the anchor being evaluated reads its own old spill
//    as empty.
//
// Each cell of the pass goes Waiting -> Open -> Done. A cell reached while
// it is Open is a circular reference. Between iterations of iterative
// calculation the driver puts the cells that read a cycle back to Waiting.
//
// Deep chains. A formula reading a waiting formula evaluates it in place, so
// the machine stack grows with every link of a chain read in reverse order
// (each formula reading the cell below it, evaluated top first). The run
// never lets that stack grow past a budget: when a nested evaluation would
// go past it, the open evaluations are abandoned (their results dropped,
// nothing else undone), kept open as "parked" cells on an explicit chain,
// and the deepest cell is evaluated afresh at the bottom of the stack; then
// the parked cells are taken up again, innermost first. Parked cells stay
// Open, so a true cycle through them is still found as a re-entry and only a
// re-entry gives #CIRC!: a chain of any length computes its numbers.
// A chain of plain formulas (values, value operators, single cells) does not
// nest at all: the formulas it waits on are put in order first and
// evaluated innermost first (cell_eval.cpp).
//
// Invariants:
//  1. A cell is Open exactly while it is on `chain` (parked or running).
//  2. `depth` counts the running (machine-open) evaluations; parked cells
//     are not counted.
//  3. A spill entry's anchor is Done with the array's top-left element as
//     its value.
//  4. While `unwinding` is set no new evaluation starts, and every running
//     evaluation that ends drops its result and goes back to Waiting.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/context.h"
#include "sheet/calc/detail/column_totals.h"
#include "sheet/formula/tree.h"
#include "sheet/functions/lookup_index.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Cells of a sheet looked up band by band: lookups in one band of 64 rows
// after another cost one search of the band list, not one each. Valid while
// the sheet's bands are not replaced and no cell is inserted into or
// removed from the current band (a copy-on-write write leaves the old band
// alive in its other holder, with the values it had; writing a value into
// a stored cell moves no slot).
//
// Within a band the cursor also remembers where the last lookup ended. The
// callers walk in ascending order (a pass over its cells, the write-back,
// a formula reading the cell beside or below the previous one), so the cell
// wanted is nearly always at that place or a few slots after it; a short
// forward scan finds it there before any bisection of the band. A walk in
// descending order (the cells a chain read downwards waits on, innermost
// first) finds it a few slots before, with a short backward scan.
class BandCursor {
public:
  CellPtr get(const Sheet& sheet, uint32_t row, uint32_t col) noexcept {
    const size_t i = locate(sheet, row, col);
    return i == kNone ? nullptr : band_->cell(i);
  }
  // The number the cell stores, read straight from its slot; false for a
  // cell not stored or a value that is no number.
  bool number(const Sheet& sheet, uint32_t row, uint32_t col, double& out) noexcept {
    const size_t i = locate(sheet, row, col);
    if (i == kNone) return false;
    const detail::SlotView slot = slots_ ? detail::SlotView(slots_[i]) : band_->slot(i);
    if (slot.is_number()) {
      out = slot.number();
      return true;
    }
    if (!slot.is_block() || !slot.block_cell().value.is_number()) return false;
    out = slot.block_cell().value.as_number();
    return true;
  }

private:
  static constexpr size_t kNone = SIZE_MAX;
  // The slot of the cell in the current band, or kNone.
  size_t locate(const Sheet& sheet, uint32_t row, uint32_t col) noexcept {
    const uint32_t n = row >> detail::kBandShift;
    if (&sheet != sheet_ || n != number_) {
      sheet_ = &sheet;
      number_ = n;
      band_ = sheet.cells.band(n);
      slots_ = band_ ? band_->slot_data() : nullptr;
      next_ = 0;
    }
    if (!band_ || col > kMaxCol) return kNone;
    // A run of numbers finds its cell by its place in the rectangle.
    if (!slots_) {
      const size_t i = band_->find_key(detail::slot_key(row & (detail::kBandRows - 1), col));
      return i < band_->size() ? hit(i) : miss(i);
    }
    // Slots are ordered by key: row within the band, then column.
    const uint32_t want = detail::slot_key(row & (detail::kBandRows - 1), col);
    const size_t size = band_->size();
    // The slots are in row-major order (Band): from the remembered place,
    // a slot ordered after the wanted cell ends the scan.
    if (next_ < size && order_at(next_) <= want) {
      for (size_t i = next_, end = std::min(size, next_ + kScan); i < end; ++i) {
        const uint32_t at = order_at(i);
        if (at == want) return hit(i);
        if (at > want) return miss(i);
      }
    } else {
      // Ordered before the remembered place (or the band's end): a walk
      // upwards, as an order of a chain read downwards gives, finds it a
      // few slots back. Every slot from next_ on is ordered after it.
      for (size_t i = std::min(next_, size), left = kScan; i > 0 && left > 0; --i, --left) {
        const uint32_t at = order_at(i - 1);
        if (at == want) return hit(i - 1);
        if (at < want) return miss(i);
      }
    }
    // Anywhere else in the band: bisect.
    size_t lo = 0, hi = size;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (order_at(mid) < want) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo < size && order_at(lo) == want ? hit(lo) : miss(lo);
  }

  static constexpr size_t kScan = 4;
  uint32_t order_at(size_t i) const noexcept { return slots_[i].key(); }
  size_t hit(size_t i) noexcept {
    next_ = i + 1;
    return i;
  }
  size_t miss(size_t i) noexcept {
    next_ = i;
    return kNone;
  }

  const Sheet* sheet_ = nullptr;
  uint32_t number_ = 0;
  const Band* band_ = nullptr;
  const detail::CellSlot* slots_ = nullptr;  // the band's slots; null for a run
  size_t next_ = 0;  // the slot after the last hit, or where the last miss would go
};

// Calls visit(row, col, cell) for every stored cell of the range (corners
// in order), in the order CellStore::iter_range gives them, until visit
// returns false; false when it stopped. A range of one column, the common
// case of aggregates and lookups, is read straight from the bands as a run
// of slots: one band lookup per 64 rows and a step per slot, instead of the
// general walk's checks on every cell.
template <class Visit>
bool for_each_stored(const Sheet& sheet, const RangeRef& range, Visit&& visit) {
  if (range.start.col != range.end.col) {
    for (const CellEntry e : sheet.cells.iter_range(range))
      if (!visit(e.row, e.col, e.cell)) return false;
    return true;
  }
  const uint32_t col = range.start.col;
  if (range.start.row > kMaxRow || col > kMaxCol) return true;
  const uint32_t end_row = std::min(range.end.row, kMaxRow);
  const auto order = [](uint32_t row_in_band, uint32_t c) { return (uint64_t(row_in_band) << 32) | c; };
  for (uint32_t n = range.start.row >> detail::kBandShift, last = end_row >> detail::kBandShift; n <= last; ++n) {
    const Band* band = sheet.cells.band(n);
    if (!band) continue;
    const uint32_t base = n << detail::kBandShift;
    const uint32_t from = range.start.row > base ? range.start.row - base : 0;
    const uint32_t to = std::min<uint32_t>(end_row - base, detail::kBandRows - 1);
    const size_t size = band->size();
    size_t i = 0;
    if (from > 0) {
      // The first slot at or after (from, col).
      const uint64_t want = order(from, col);
      size_t lo = 0, hi = size;
      while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (order(band->row_in_band(mid), band->col(mid)) < want) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      i = lo;
    }
    for (; i < size; ++i) {
      const uint32_t r = band->row_in_band(i);
      if (r > to) break;
      if (band->col(i) != col) continue;
      if (!visit(base + r, col, *band->cell(i))) return false;
    }
    if (n == last) break;  // n + 1 would wrap past the last band
  }
  return true;
}

namespace detail {
// The cells of one column of a run band between two rows, as slots (plain
// numbers, which own nothing): room for a band's rows, filled on demand.
class RunColumn {
public:
  size_t fill(const Band& band, uint32_t col, uint32_t from, uint32_t to) noexcept {
    size_t n = 0;
    band.walk_run_column(col, from, to, [&](uint32_t, const SlotView& v) {
      new (raw_ + n * sizeof(CellSlot)) CellSlot(v);
      ++n;
      return true;
    });
    return n;
  }
  const CellSlot* slots() const noexcept { return std::launder(reinterpret_cast<const CellSlot*>(raw_)); }

private:
  alignas(CellSlot) unsigned char raw_[kBandRows * sizeof(CellSlot)];
};

// The first of `size` slots from `i` on whose key is at least `key`: a few
// slots are looked at in turn (the next row's first column of a range is
// nearly always just ahead), the rest bisected.
inline size_t seek_slot(const CellSlot* slots, size_t size, size_t i, uint32_t key) noexcept {
  for (const size_t end = std::min(size, i + 4); i < end; ++i)
    if (slots[i].key() >= key) return i;
  size_t hi = size;
  while (i < hi) {
    const size_t mid = i + (hi - i) / 2;
    if (slots[mid].key() < key) {
      i = mid + 1;
    } else {
      hi = mid;
    }
  }
  return i;
}

// The same within a band.
inline size_t seek_slot(const Band& band, size_t i, uint32_t key) noexcept {
  const CellSlot* slots = band.slot_data();
  if (!slots) return band.lower_key(i, key);  // a run: its place in the rectangle
  return seek_slot(slots, band.size(), i, key);
}
}  // namespace detail

// Calls visit(row, col, slot) for every stored slot of the range (corners
// in order), in the order CellStore::iter_range gives them (row by row,
// columns ascending), until visit returns false; false when it stopped.
// Read straight from the bands: one band lookup per 64 rows, and the slots
// of columns beside the range stepped over a row at a time.
template <class Visit>
bool for_each_stored_slot(const Sheet& sheet, const RangeRef& range, Visit&& visit) {
  if (range.start.row > kMaxRow || range.start.col > kMaxCol) return true;
  const uint32_t end_row = std::min(range.end.row, kMaxRow);
  const uint32_t c1 = range.start.col, c2 = std::min(range.end.col, kMaxCol);
  for (uint32_t n = range.start.row >> detail::kBandShift, last = end_row >> detail::kBandShift; n <= last; ++n) {
    if (const Band* band = sheet.cells.band(n)) {
      const uint32_t base = n << detail::kBandShift;
      const uint32_t from = range.start.row > base ? range.start.row - base : 0;
      const uint32_t to = std::min<uint32_t>(end_row - base, detail::kBandRows - 1);
      const size_t size = band->size();
      size_t i = detail::seek_slot(*band, 0, detail::slot_key(from, c1));
      while (i < size) {
        const detail::SlotView slot = band->slot(i);
        const uint32_t key = slot.key();
        const uint32_t r = detail::key_row(key), c = detail::key_col(key);
        if (r > to) break;
        if (c < c1) {
          i = detail::seek_slot(*band, i, detail::slot_key(r, c1));
        } else if (c > c2) {
          if (r == to) break;
          i = detail::seek_slot(*band, i, detail::slot_key(r + 1, c1));
        } else {
          if (!visit(base + r, c, slot)) return false;
          ++i;
        }
      }
    }
    if (n == last) break;  // n + 1 would wrap past the last band
  }
  return true;
}

// Calls on_slot(row, slot) for every stored slot of column `col` from row
// `first_row` to `last_row`, top to bottom, until it returns false; false
// when it stopped. The slot keys are compared with the key of the next
// row's cell in the column: in rows alike that cell is found as far on as
// the last one lay from the one before, the slots between never looked at;
// otherwise the slots of other columns cost one comparison each (a long
// stretch of them is bisected).
template <class OnSlot>
bool for_each_column_slot(const Sheet& sheet, uint32_t col, uint32_t first_row, uint32_t last_row,
                          OnSlot&& on_slot) {
  const uint32_t end_row = std::min(last_row, kMaxRow);
  if (first_row > end_row || col > kMaxCol) return true;
  constexpr uint32_t kRowStep = uint32_t(1) << detail::kColBits;
  constexpr size_t kScan = 8;
  for (uint32_t n = first_row >> detail::kBandShift, last = end_row >> detail::kBandShift; n <= last; ++n) {
    if (const Band* band = sheet.cells.band(n)) {
      const uint32_t base = n << detail::kBandShift;
      const uint32_t from = first_row > base ? first_row - base : 0;
      const uint32_t to = std::min<uint32_t>(end_row - base, detail::kBandRows - 1);
      size_t size = band->size();
      const detail::CellSlot* slots = band->slot_data();
      // A run of numbers: the column's cells, made slots, are walked as a
      // band's would be.
      detail::RunColumn column;
      if (!slots) [[unlikely]] {
        size = column.fill(*band, col, from, to);
        slots = column.slots();
      }
      // The key of the cell wanted next (row `want >> kColBits` of the
      // band) and of the last one.
      uint32_t want = detail::slot_key(from, col);
      const uint32_t end = detail::slot_key(to, col);
      size_t i = from == 0 && col == 0 ? 0 : detail::seek_slot(slots, size, 0, want);
      // Rows alike (a block of columns filled row by row) put the next
      // row's cell as many slots on as the last two hits lay apart: that
      // slot is tried first, and a run of such hits is read in the inner
      // loop. `scan_from` is the hit a linear scan went on from.
      size_t stride = 1;
      size_t scan_from = SIZE_MAX;
      size_t skipped = 0;
      while (i < size) {
        const uint32_t key = slots[i].key();
        if (key == want) {
          if (scan_from != SIZE_MAX) stride = i - scan_from;
          for (;;) {
            const detail::CellSlot& slot = slots[i];
            if (!on_slot(base + detail::key_row(slot.key()), slot)) return false;
            if (want == end) {
              i = size;  // the band's last row read
              break;
            }
            want += kRowStep;
            if (i + stride >= size || slots[i + stride].key() != want) break;
            i += stride;
          }
          scan_from = i;
          skipped = 0;
          ++i;
        } else if (key < want) {
          // Another column: step over it, bisecting past a long stretch.
          if (++skipped < kScan) {
            ++i;
          } else {
            i = detail::seek_slot(slots, size, i, want);
            skipped = 0;
            scan_from = SIZE_MAX;
          }
        } else {
          // No cell in the column at the wanted row: on to the slot's row
          // (or the next one when the slot lies right of the column).
          const uint32_t r = detail::key_row(key) + (detail::key_col(key) > col ? 1 : 0);
          if (r > to) break;
          want = detail::slot_key(r, col);
          scan_from = SIZE_MAX;
        }
      }
    }
    if (n == last) break;  // n + 1 would wrap past the last band
  }
  return true;
}

// The numbers of column `col` of a sheet at rows `from`, `from + step`, ...
// (`count` of them, step +1 or -1) into `out`, with `has` set where the cell
// stores a number (what BandCursor::number gives).
inline void gather_stored_numbers(const Sheet& sheet, uint32_t col, uint32_t from, int step, size_t count, double* out,
                                  bool* has) {
  std::fill_n(has, count, false);
  const uint32_t first = step > 0 ? from : from - uint32_t(count - 1);
  const uint32_t last = first + uint32_t(count - 1);
  // Taken by value: the writes through `out` and `has` would otherwise
  // have every captured pointer read again for each cell.
  for_each_column_slot(sheet, col, first, last, [out, has, first, last, step](uint32_t row, const detail::SlotView& slot) {
    const size_t j = step > 0 ? row - first : last - row;
    if (slot.is_number()) {
      out[j] = slot.number();
      has[j] = true;
    } else if (slot.is_block() && slot.block_cell().value.is_number()) {
      out[j] = slot.block_cell().value.as_number();
      has[j] = true;
    }
    return true;
  });
}

// The walk of visit_number_runs over the stored cells of a range (corners
// in order), in the order of for_each_stored_slot: a plain number straight
// from its slot, a formula cell's value through `formula_value(row, col)`,
// and every value that is no number to `visit`, once the numbers before it
// are handed over, until `visit` returns false.
//
// A range of one column, as nearly every aggregate reads, is walked by
// for_each_column_slot.
template <class FormulaValue>
void stream_number_runs(const Sheet& sheet, const RangeRef& norm, FormulaValue&& formula_value,
                        EvalHost::NumberRunVisitor numbers, EvalHost::CellVisitor visit) {
  // The numbers gathered, handed over a buffer at a time. The count stays
  // apart from the buffer, whose address the visitor gets, so that it can
  // live in a register.
  constexpr size_t kBuffer = 256;
  double buffer[kBuffer];
  size_t count = 0;
  const auto add = [&](double d) {
    buffer[count] = d;
    if (++count == kBuffer) [[unlikely]] {
      numbers(buffer, count);
      count = 0;
    }
  };
  const auto flush = [&] {
    if (count == 0) return;
    numbers(buffer, count);
    count = 0;
  };
  // One cell that is no plain number; false to stop.
  const auto other = [&](uint32_t row, uint32_t col, const detail::SlotView& slot) {
    if (slot.has_formula()) {
      const Value v = formula_value(row, col);
      if (v.is_number()) {
        add(v.as_number());
        return true;
      }
      flush();
      return visit(v);
    }
    flush();
    const CellPtr cell = slot.view();
    return visit(cell->value);
  };
  if (norm.start.col != norm.end.col) {
    for_each_stored_slot(sheet, norm, [&](uint32_t row, uint32_t col, const detail::SlotView& slot) {
      if (slot.is_number()) {
        add(slot.number());
        return true;
      }
      return other(row, col, slot);
    });
    flush();
    return;
  }
  const uint32_t col = norm.start.col;
  if (norm.start.row > kMaxRow || col > kMaxCol) return;
  const bool walked = for_each_column_slot(sheet, col, norm.start.row, std::min(norm.end.row, kMaxRow),
                                           [&](uint32_t row, const detail::SlotView& slot) {
                                             if (slot.is_number()) {
                                               add(slot.number());
                                               return true;
                                             }
                                             return other(row, col, slot);
                                           });
  if (walked) flush();
}

// The walk of visit_placed_runs over the stored cells of a range (corners
// in order), in the order of for_each_stored_slot (a range of one column
// walked by for_each_column_slot): a plain number straight from its slot,
// a formula cell's value through `formula_value(row, col)`. The numbers of
// places that follow each other row by row are gathered into one run,
// handed over before any other value; every value that is no number goes
// to `visit`, until it returns false.
template <class FormulaValue>
void stream_placed_runs(const Sheet& sheet, const RangeRef& norm, FormulaValue&& formula_value,
                        EvalHost::PlacedRunVisitor numbers, EvalHost::PlacedVisitor visit) {
  constexpr size_t kBuffer = 256;
  double buffer[kBuffer];
  size_t count = 0;
  uint32_t first_row = 0, first_col = 0;  // where the run starts
  uint64_t first = 0;                     // and its place in the range
  const uint64_t cols = uint64_t(norm.end.col) - norm.start.col + 1;
  const auto place = [&](uint32_t row, uint32_t col) {
    return uint64_t(row - norm.start.row) * cols + (col - norm.start.col);
  };
  const auto flush = [&] {
    if (count == 0) return;
    numbers(first_row, first_col, buffer, count);
    count = 0;
  };
  const auto add = [&](uint32_t row, uint32_t col, double d) {
    if (count != 0 && (count == kBuffer || place(row, col) != first + count)) flush();
    if (count == 0) {
      first_row = row;
      first_col = col;
      first = place(row, col);
    }
    buffer[count++] = d;
  };
  const auto slot_value = [&](uint32_t row, uint32_t col, const detail::SlotView& slot) {
    if (slot.is_number()) {
      add(row, col, slot.number());
      return true;
    }
    if (slot.has_formula()) {
      const Value v = formula_value(row, col);
      if (v.is_number()) {
        add(row, col, v.as_number());
        return true;
      }
      flush();
      return visit(row, col, v);
    }
    flush();
    const CellPtr cell = slot.view();
    return visit(row, col, cell->value);
  };
  bool walked;
  if (norm.start.col == norm.end.col) {
    const uint32_t col = norm.start.col;
    if (norm.start.row > kMaxRow || col > kMaxCol) return;
    walked = for_each_column_slot(sheet, col, norm.start.row, std::min(norm.end.row, kMaxRow),
                                  [&](uint32_t row, const detail::SlotView& slot) { return slot_value(row, col, slot); });
  } else {
    walked = for_each_stored_slot(sheet, norm, slot_value);
  }
  if (walked) flush();
}

enum class PassState : uint8_t { Waiting = 0, Open = 1, Done = 2 };

// One formula cell of a pass. A full recalculation holds one per formula
// of the workbook, the bulk of the memory it takes fresh: what cells share
// (their sheet and column, their tree, how their anchor is found, the array
// flag) is kept once per form of the set (PassCells), and the rest is packed
// into 16 bytes: a result is kept as its number, truth value or error code,
// and only a text, an array or an empty result is kept apart. The ordering
// walk of cell_eval.cpp keeps its links apart (RecalcRun::order_links), made
// only for a pass that has a chain to order.
struct PassCell {
  // The value once Done (PassCells::value): a number's bits, a truth value,
  // an error code, or the position of a value kept apart.
  uint64_t payload = 0;
  uint32_t row : 20 = 0;  // kMaxRow fits
  // The ordering walk: the next of the cell's reads to follow (at most a
  // plain plan's 32 steps), and where the walk has the cell (0: not met).
  uint32_t order_next : 6 = 0;
  uint32_t order_mark : 2 = 0;
  PassState state : 2 = PassState::Waiting;
  uint32_t kind : 2 = 0;  // how `payload` holds the value (PassCells)
  // The cell's form in its set (PassCells::key, root, anchor).
  uint32_t form = 0;
};
static_assert(sizeof(PassCell) == 16);
static_assert(kMaxRow < (uint32_t(1) << 20) && kMaxCol <= UINT16_MAX);

// The entries of a pass: a vector whose growth by a run of entries left
// unwritten (PassCells::add_down_unwritten) writes nothing, so that the
// threads of a graph's build write those entries side by side
// (PassCells::write_down). An entry is an aggregate, which the allocation
// brings to life without a constructor; every other growth constructs as
// std::allocator does.
struct UnwrittenEntry {
  // What an insertion amid the list would copy (the growth at its end
  // never does): a fresh entry.
  operator PassCell() const noexcept { return PassCell{}; }
};
template <class T>
struct PassCellAllocator : std::allocator<T> {
  using value_type = T;
  PassCellAllocator() noexcept = default;
  template <class U>
  PassCellAllocator(const PassCellAllocator<U>&) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  void construct(U*, UnwrittenEntry) noexcept {}
  friend bool operator==(const PassCellAllocator&, const PassCellAllocator&) noexcept { return true; }
};
using PassCellList = std::vector<PassCell, PassCellAllocator<PassCell>>;
static_assert(std::is_aggregate_v<PassCell> && std::is_trivially_copyable_v<PassCell> &&
              std::is_trivially_destructible_v<PassCell>);

namespace detail {
// An entry's second 8 bytes: its row in the low bits, its state, kind and
// ordering marks above, its form in the high half. Entries alike but for
// their rows (as a fresh pass has them) that follow one another down a
// column of one form differ there by exactly 1.
inline uint64_t row_and_form(const PassCell& c) noexcept {
  uint64_t w;
  std::memcpy(&w, reinterpret_cast<const unsigned char*>(&c) + sizeof(c.payload), sizeof w);
  return w;
}
inline void set_row_and_form(PassCell& c, uint64_t w) noexcept {
  std::memcpy(reinterpret_cast<unsigned char*>(&c) + sizeof(c.payload), &w, sizeof w);
}
constexpr PassCell entry_of_row(uint32_t row) noexcept {
  PassCell c;
  c.row = row;
  return c;
}
static_assert(offsetof(PassCell, form) == 12);
// PassCells::finish_numbers writes the state and kind as the top bits of
// the 32 at byte 8.
constexpr uint32_t third_word(PassState state, uint32_t kind) noexcept {
  PassCell c;
  c.state = state;
  c.kind = kind;
  return std::bit_cast<std::array<uint32_t, 4>>(c)[2];
}
static_assert(third_word(PassState::Done, 0) == uint32_t(2) << 28 && third_word(PassState::Waiting, 3) == uint32_t(3) << 30);
static_assert(std::bit_cast<std::array<uint32_t, 4>>(entry_of_row(1))[2] == 1 &&
              std::bit_cast<std::array<uint32_t, 4>>(entry_of_row(kMaxRow))[2] == kMaxRow);
}  // namespace detail

// The formula cells of a pass, kept densely in ascending key order, so the
// pass loop and the write-back walk them (and the cell store) in memory
// order. Lookups go through a small table of columns: a column whose cells
// are close together maps rows straight to entries (a column whose entries
// lie at even steps, as a block of formulas gives, by arithmetic alone), a
// sparse one is searched by bisection. Formulas mostly read cells near
// their own, so a lookup touches memory a neighbouring one just touched,
// and a read of a column without formulas is answered from the small table
// alone.
//
// Each cell names its form: its sheet and column, its tree (the record's
// tree or shape, or one held by the driver), its anchor, added to the tree's
// relative parts (A1 for an absolute tree), either the cell itself (a shape
// read where it was anchored) or a given cell, and whether it is a legacy
// array formula over a range (Formula::array). A column of a million cells
// sharing a shape shares one form.
//
// Filled with `add`, then `seal`ed (RecalcRun seals what it is given);
// lookups need a sealed set. Entries never move once sealed.
class PassCells {
public:
  // Room for n cells; a large set is backed by huge pages (every entry is
  // written once, in order).
  void reserve(size_t n);
  // Adds the cell (Waiting) with its tree (null: none), anchor and array
  // flag; a repeat of the previous key gives that entry again, with what
  // this call gives. Any order; `seal` sorts and merges repeats. The cell
  // lies within the sheet's bounds (a stored cell does).
  PassCell& add(const CellKey& key, const FormulaExpr* root = nullptr, CellRef anchor = CellRef{},
                bool array_formula = false);
  // add for the `count` cells from `key` down its column, each with `root`
  // anchored at the cell itself.
  void add_down(const CellKey& key, uint32_t count, const FormulaExpr* root, bool array_formula);
  // The same with the entries below the first left unwritten, room
  // permitting (nothing is added otherwise: false): write_down writes them,
  // from any thread, before anything reads them.
  struct Unwritten {
    PassCell* first = nullptr;  // the entry of key.row + 1
    uint64_t word = 0;          // its second 8 bytes (detail::row_and_form)
    size_t count = 0;
  };
  bool add_down_unwritten(const CellKey& key, uint32_t count, const FormulaExpr* root, bool array_formula,
                          Unwritten& out);
  // Writes entries from .. to - 1 of `u`.
  static void write_down(const Unwritten& u, size_t from, size_t to) noexcept;
  void seal();
  // The first entry after `from` (and at most `limit`) that does not hold
  // the form of the one before it on the next row: the end of the stretch
  // from `from`. The entries an add_down put in are stepped over at once,
  // the others looked at one by one, so a column of a million cells of one
  // shape costs no walk over its entries.
  size_t stretch_end(size_t from, size_t limit) const noexcept;
  bool sealed() const noexcept { return sealed_; }

  CellKey key(const PassCell& c) const noexcept {
    const Form& f = forms_[c.form];
    return CellKey{f.sheet, c.row, f.col};
  }
  uint64_t sheet(const PassCell& c) const noexcept { return forms_[c.form].sheet; }
  uint32_t col(const PassCell& c) const noexcept { return forms_[c.form].col; }
  bool array_formula(const PassCell& c) const noexcept { return forms_[c.form].array_formula; }

  // The value of a Done cell.
  Value value(const PassCell& c) const noexcept {
    switch (c.kind) {
      case kNumber: return Value::number(std::bit_cast<double>(c.payload));
      case kBool: return Value::boolean(c.payload != 0);
      case kError: return Value::error(CellError(c.payload));
      default: return kept_[size_t(c.payload)];
    }
  }
  // The number a Done cell holds; false when its value is no number.
  bool number(const PassCell& c, double& out) const noexcept {
    if (c.kind != kNumber) return false;
    out = std::bit_cast<double>(c.payload);
    return true;
  }
  void set_value(PassCell& c, const Value& v);
  // The same for a number.
  void set_number(PassCell& c, double d) noexcept {
    if (c.kind == kKept) clear_value(c);
    c.kind = kNumber;
    c.payload = std::bit_cast<uint64_t>(d);
  }
  // Gives a cell the number and marks it Done, both in one write of the
  // entry's state bits.
  void finish_number(PassCell& c, double d) noexcept {
    if (c.kind == kKept) [[unlikely]] clear_value(c);
    c.state = PassState::Done;
    c.kind = kNumber;
    c.payload = std::bit_cast<uint64_t>(d);
  }
  // finish_number for the `n` entries from `cells`, the numbers from
  // `numbers`: the state and kind bits of each written in one go.
  void finish_numbers(PassCell* __restrict cells, const double* __restrict numbers, size_t n) noexcept {
    for (size_t i = 0; i < n; ++i) {
      PassCell& c = cells[i];
      uint32_t bits;
      std::memcpy(&bits, reinterpret_cast<const unsigned char*>(&c) + kBitsAt, sizeof bits);
      if ((bits >> kKindShift) == kKept) [[unlikely]] {
        finish_number(c, numbers[i]);
        continue;
      }
      bits = (bits & ~kStateAndKind) | kDoneNumber;
      std::memcpy(reinterpret_cast<unsigned char*>(&c) + kBitsAt, &bits, sizeof bits);
      c.payload = std::bit_cast<uint64_t>(numbers[i]);
    }
  }
  // Forgets the cell's value (a value kept apart is released).
  void clear_value(PassCell& c) noexcept;
  const FormulaExpr* root(const PassCell& c) const noexcept { return forms_[c.form].root; }
  CellRef anchor(const PassCell& c) const noexcept {
    const Form& f = forms_[c.form];
    return f.at_cell ? CellRef{c.row, f.col} : f.anchor;
  }

  PassCell* find(const CellKey& key) noexcept {
    return const_cast<PassCell*>(std::as_const(*this).find(key));
  }
  const PassCell* find(const CellKey& key) const noexcept { return find_in(column_index(key.sheet, key.col), key.row); }
  bool contains(const CellKey& key) const noexcept { return find(key) != nullptr; }
  // The set's column at a sheet and column, kNoColumn for none: a reader of
  // many rows of one column looks it up once and then asks find_in for each
  // row, which gives what find gives.
  static constexpr uint32_t kNoColumn = UINT32_MAX;
  uint32_t column_index(uint64_t sheet, uint32_t col) const noexcept;
  const PassCell* find_in(uint32_t column, uint32_t row) const noexcept {
    if (column == kNoColumn) return nullptr;
    const Column& c = columns_[column];
    if (row < c.first_row || row > c.last_row) return nullptr;
    if (c.step) return &cells_[c.first + c.step * (row - c.first_row)];
    return find_off_step(c, row);
  }
  // Where the entries of a column lie when every row of its span holds one
  // at even steps (a block of formulas): find_in(column, row) is then
  // `&all()[first + step * (row - first_row)]` for a row of the span, and
  // null outside it. A step of 0 for any other column.
  struct Steps {
    uint32_t first_row = 0;
    uint32_t last_row = 0;
    uint32_t first = 0;
    uint32_t step = 0;
  };
  Steps steps_of(uint32_t column) const noexcept {
    if (column == kNoColumn) return {};
    const Column& c = columns_[column];
    return c.step ? Steps{c.first_row, c.last_row, c.first, c.step} : Steps{};
  }
  // The rows a column of the set spans (a column column_index gave).
  uint32_t first_row_of(uint32_t column) const noexcept { return columns_[column].first_row; }
  uint32_t last_row_of(uint32_t column) const noexcept { return columns_[column].last_row; }
  size_t column_count() const noexcept { return columns_.size(); }
  // f(cell) for every cell of a column of the set, in row order.
  template <class F>
  void for_each_in_column(uint32_t column, F&& f) const {
    const Column& c = columns_[column];
    if (c.step) {
      for (uint32_t r = c.first_row;; ++r) {
        f(cells_[c.first + c.step * (r - c.first_row)]);
        if (r == c.last_row) return;
      }
    }
    if (!c.dense.empty()) {
      for (const uint32_t i : c.dense)
        if (i) f(cells_[i - 1]);
      return;
    }
    for (const auto& [row, i] : c.sparse) f(cells_[i]);
  }
  // False only when no cell of the set lies inside the range (corners in
  // order) of the sheet; true may be a false alarm (each column is taken as
  // the span from its first to its last row).
  bool may_hold(uint64_t sheet, const RangeRef& range) const noexcept;
  size_t size() const noexcept { return cells_.size(); }
  bool empty() const noexcept { return cells_.empty(); }
  // In ascending key order once sealed.
  PassCellList& all() noexcept { return cells_; }
  const PassCellList& all() const noexcept { return cells_; }

private:
  struct Form {
    const FormulaExpr* root = nullptr;
    CellRef anchor;  // when not at_cell
    uint32_t sheet = 0;
    uint16_t col = 0;
    bool at_cell = false;
    bool array_formula = false;

    bool operator==(const Form&) const = default;
  };
  uint32_t form_of(const Form& form);
  // add_down's entries below the first, made by `rows_of(form)` (their
  // first, RowsOfForm or the unwritten ones); their form.
  template <class Rows>
  uint32_t append_down(const CellKey& key, uint32_t count, const FormulaExpr* root, bool array_formula, Rows&& rows_of);

  struct Column {
    uint32_t first_row = 0;
    uint32_t last_row = 0;
    // Every row from first_row holds an entry, at `first + step * (row -
    // first_row)`: no table (step 0: not so).
    uint32_t first = 0;
    uint32_t step = 0;
    // Dense: entry + 1 for each row from first_row (0: none).
    std::vector<uint32_t> dense;
    // Sparse: (row, entry), ascending.
    std::vector<std::pair<uint32_t, uint32_t>> sparse;
  };
  // find_in for a column without a step (row within its span).
  const PassCell* find_off_step(const Column& c, uint32_t row) const noexcept;
  enum : uint32_t { kNumber = 0, kBool = 1, kError = 2, kKept = 3 };
  // An entry's state and kind: the top four bits of the 32 at byte 8, the
  // kind highest (PassCell's bit-fields in their order).
  static constexpr size_t kBitsAt = 8;
  static constexpr uint32_t kKindShift = 30;
  static constexpr uint32_t kStateAndKind = uint32_t(0xF) << 28;
  static constexpr uint32_t kDoneNumber = uint32_t(PassState::Done) << 28 | kNumber << kKindShift;
  PassCellList cells_;
  // The entries each add_down appended, [first, end) in ascending order:
  // one form, one row after another. Entries keep their rows and forms
  // (only a repeat of the last key changes its form, and the run then
  // ends before it), and a sort forgets them.
  struct Down {
    uint32_t first = 0;
    uint32_t end = 0;
  };
  std::vector<Down> downs_;
  // The last entry of the last add_down_unwritten, while nothing may read
  // it yet: its index, key and form (an index past the end: none).
  struct Unwritten_last {
    size_t index = SIZE_MAX;
    CellKey key;
    uint32_t form = 0;
  };
  Unwritten_last unwritten_;
  // Values kept apart, and the free places among them.
  std::vector<Value> kept_;
  std::vector<uint32_t> free_kept_;
  std::vector<Form> forms_;
  // The forms met last, by a hash of what they hold: cells come row by row,
  // a few shapes side by side, so a form is nearly always found here. Each
  // entry keeps its form beside its index: a miss (every cell of a column
  // whose formulas hold a tree each) then reads no old entry of `forms_`,
  // far back in a table of a million.
  static constexpr size_t kFormCache = 64;
  struct CachedForm {
    Form form;
    uint32_t index = UINT32_MAX;
  };
  std::array<CachedForm, kFormCache> form_cache_{};
  std::vector<Column> columns_;
  FlatMap<ColumnKey, uint32_t> column_of_;
  // A set of a few columns (an edit's closure, a column of formulas) keeps
  // them in a short list as well: `find` compares a few keys instead of
  // hashing, for every read of every formula.
  static constexpr uint32_t kFewColumns = 4;
  struct FewColumn {
    ColumnKey key;
    uint32_t column = 0;
  };
  std::array<FewColumn, kFewColumns> few_{};
  uint32_t few_columns_ = 0;
  bool sealed_ = false;
  // Every key added so far came after the one before (adding merges a
  // repeat of the previous key at once).
  bool ascending_ = true;
};

// The formula cells of a pass gathered ahead, by whoever already walked
// them (a full recalculation's graph build), with the trees parsed for
// cells whose records cache none: they must outlive the pass.
struct GatheredPass {
  PassCells cells;
  std::vector<Shared<FormulaTree>> held;
};

// The array results of a pass that spill, by anchor, in the order recorded.
class PassSpills {
public:
  struct Entry {
    CellKey anchor;
    Value array;  // an array value of two or more rows or columns
  };

  bool empty() const noexcept { return entries_.empty(); }
  size_t size() const noexcept { return entries_.size(); }
  const std::vector<Entry>& entries() const noexcept { return entries_; }
  const Value* find(const CellKey& anchor) const noexcept;
  void put(const CellKey& anchor, Value array);
  void erase(const CellKey& anchor);
  bool on_sheet(uint64_t sheet) const noexcept;
  // Changes with every put and erase.
  uint64_t version() const noexcept { return version_; }
  // Whether no put or erase since `version` concerned a spill whose area
  // (before or after the change) meets the range (corners in order) of
  // that sheet: a range read at `version` still holds then.
  bool unchanged_since(uint64_t version, uint64_t sheet, const RangeRef& norm) const;
  // The first anchor (in recorded order) whose array covers the cell, with
  // the covered element; none when no spill of this pass covers it.
  struct Hit {
    CellKey anchor;
    Value element;
  };
  std::optional<Hit> covering(uint64_t sheet, uint32_t row, uint32_t col) const;

private:
  void recount();
  void extend(const Entry& e);
  std::vector<Entry> entries_;
  FlatMap<CellKey, uint32_t> index_;  // anchor -> position in entries_
  uint64_t version_ = 0;
  // Every put and erase: the version it made and the area it concerned
  // (a put over an anchor's earlier array is two: the old area, the new).
  struct Change {
    uint64_t version;
    uint64_t sheet;
    uint32_t r1, c1, r2, c2;
  };
  void log_change(const Entry& e);
  std::vector<Change> changes_;
  // Per sheet, the bounding box of its spill areas: most reads miss it.
  struct Box {
    uint64_t sheet;
    uint32_t r1, c1, r2, c2;
  };
  std::vector<Box> boxes_;
};

// The spill area of an array anchored at (row, col): a dimension of 0
// counts as 1, an end past 32 bits stops at 4294967295.
struct SpillArea {
  uint32_t r1, c1;
  uint32_t r2, c2;  // may lie beyond the sheet
};
SpillArea spill_area_of(uint32_t row, uint32_t col, const Array& array) noexcept;

// Exact-match indexes over rows and columns of stored values, for the
// lookups of one pass: built on the first request for a long vector (its
// build costs about what reading the vector into an array would), on the
// second for a short one (one search is cheaper read straight), and kept
// for the pass. The workers of a level
// and the pass share them, so a request may come from any thread; the
// caller sees to it that the vector's cells are what the pass reads there
// (no formula cell of the pass, no spilled value).
class StoredMatchIndexes {
public:
  // The index over `vector` (one row or one column of sheet `s`, corners in
  // order); null on the first request for a short vector, or once the kept
  // indexes are at their bound.
  const ExactMatchIndex* get(const Sheet& s, uint64_t sheet, const RangeRef& vector);

private:
  // Positions kept at most, over every index of the pass.
  static constexpr uint64_t kMaxPositions = 32'000'000;
  static constexpr uint64_t kIndexAtOnce = 4096;
  // A vector this long or longer is indexed in pieces (ExactMatchIndex::
  // Piece) by every thread that asks for it while it is built.
  static constexpr uint64_t kPieceSize = 8192;
  static constexpr size_t kMaxPieces = 16;
  struct Build;
  struct Slot {
    uint32_t requests = 0;
    std::unique_ptr<ExactMatchIndex> index;
    std::shared_ptr<Build> build;  // while built in pieces
  };
  const ExactMatchIndex* build_in_pieces(Build& build);
  std::mutex mutex_;
  std::map<std::tuple<uint64_t, uint32_t, uint32_t, uint32_t, uint32_t>, Slot> slots_;
  uint64_t positions_ = 0;
};

class RecalcRun;

// The first column (the first row when `across`) of a rectangle of sheet
// `s` (corners in any order), when this pass reads what the sheet stores
// throughout the rectangle: no formula cell of the pass, no spilled value,
// no spill recorded on the sheet in this pass. None otherwise.
std::optional<RangeRef> stored_lookup_vector(const RecalcRun& run, const Sheet& s, uint64_t sheet,
                                             const RangeRef& area, bool across);

class RecalcRun final : public EvalHost {
public:
  // A pass over `cells` (every cell Waiting); `random_state` is lent by the
  // driver for the life of the run; `now` is the pass's serial date-time.
  RecalcRun(const Workbook& workbook, PassCells cells, uint64_t& random_state, double now);
  RecalcRun(const RecalcRun&) = delete;
  RecalcRun& operator=(const RecalcRun&) = delete;

  // --- state (cell_eval.cpp and the driver read and change these)
  const Workbook& book;
  PassCells cells;
  PassSpills spills;
  // Outside iterative mode: the cells re-entered, each once, in the order
  // they were first met open.
  std::vector<CellKey> circular;
  // Iterative mode: values of the previous iteration, cycle members, and
  // the cells whose latest evaluation read a cycle.
  FlatMap<CellKey, Value> previous;
  FlatSet<CellKey> cycle_cells;
  FlatSet<CellKey> cycle_tainted;
  uint64_t& random_state;
  double now_serial;
  bool iterative = false;
  bool touched_cycle = false;

  // The open cells, outermost first: the parked ones, then the running.
  std::vector<CellKey> chain;
  size_t parked = 0;
  uint64_t depth = 0;
  // Set when a nested evaluation would pass the stack budget; `deferred` is
  // the cell that was refused, `abandoned` the running cells at that moment.
  bool unwinding = false;
  CellKey deferred;
  std::vector<CellKey> abandoned;
  // The ordering walk's links, by entry of `cells` (cell_eval.cpp): the
  // entry below a cell on the walk's stack, then the entry after it in the
  // walk's order. Empty until a walk has a chain to order.
  std::vector<uint32_t> order_links;
  // The stack address of the outermost running evaluation and how far below
  // it nested evaluations may go.
  uintptr_t stack_base = 0;
  size_t stack_budget = 0;
  // An abandoned evaluation that met itself open keeps that here, for when
  // it is taken up again (it then meets the same cells open, but starts
  // after the first meeting): `itself`.
  struct MetBefore {
    bool itself = false;
  };
  std::map<CellKey, MetBefore> met_before;
  // Per entry of `cells`, how often the cell was met open so far (made on
  // the first re-entry of the pass). A cell is listed in `circular` when it
  // is met open the first time: a column of cells each reading all the
  // others meets each one thousands of times, and the list stays one entry
  // a cell.
  std::vector<uint32_t> times_met;
  // Per entry, made with times_met: the count times_met held when the
  // cell's running evaluation started (0 for a parked cell). A cell met
  // again since then, or parked once met, is met again to no effect: the
  // meeting lists nothing new and tells its evaluation nothing it did not
  // know (met_open_again).
  std::vector<uint32_t> open_marks;
  bool met_open_again(const PassCell& pc) const noexcept {
    const size_t i = size_t(&pc - cells.all().data());
    return times_met[i] > open_marks[i];
  }
  // Once a pass met a re-entry, the reads of one column of its formulas
  // walk only the cells that may still need the read: per column of
  // `cells`, a bit per row from the column's first row, clear for a cell
  // known to be done or met open again (set again when the cell goes back
  // to waiting). Made column by column as reads ask; empty until then.
  struct WalkMarks {
    std::vector<uint64_t> bits;
    std::vector<uint64_t> words;  // a bit per word of `bits` holding a mark
    // The first mark at or after `from`, UINT32_MAX for none.
    uint32_t next(uint32_t from) const noexcept;
    void set(uint32_t at) noexcept;
    void clear(uint32_t at) noexcept;
  };
  std::vector<WalkMarks> walk_marks;
  // A cell going back to waiting: walks of its column must visit it.
  void mark_for_walks(const PassCell& pc);
  // The entries of `cells` done since the pass met a re-entry, in the
  // order done: what the counts count_stored_cells keeps take in.
  std::vector<uint32_t> done_since_reentry;
  void note_done(const PassCell& pc) {
    if (!times_met.empty()) done_since_reentry.push_back(uint32_t(&pc - cells.all().data()));
  }
  // What visit_placed_cells does first: every waiting or open formula of
  // the pass inside the range (corners in order) read, in the cell store's
  // order; false when the evaluation was abandoned on the way.
  bool walk_placed_formulas(uint64_t sheet, const Sheet& s, const RangeRef& norm);
  // Counts re-entries and abandoned evaluations: a range read during which
  // one happened saw values that are not the pass's final ones.
  uint64_t cycle_events = 0;
  // The formula cells whose reads the evaluation clips to the used range
  // (CalcState::clipped_readers), or null for none: their spills are left
  // out of the used range that sizes such reads.
  const FlatSet<CellKey>* clipped_readers = nullptr;
  // The cell-store extents (CellStore::extent) of sheets as measured for
  // the graph just before this pass, when the stores are still as measured
  // (CalcState::cell_extents after a full build), or null: the pass takes
  // them instead of measuring the stores again.
  const FlatMap<uint64_t, std::optional<RangeRef>>* measured_extents = nullptr;
  const std::optional<RangeRef>* measured_extent(uint64_t sheet) const {
    return measured_extents ? measured_extents->find(sheet) : nullptr;
  }

  // Formulas of values, value operators and single-cell references only,
  // taken apart once for all the cells sharing a tree (cell_eval.cpp): the
  // nodes in the order the evaluator finishes them (operands before their
  // operator, left before right; the Ref nodes are the formula's reads, in
  // the order it reads them). A few trees are kept, by root.
  struct PlainPlan {
    static constexpr size_t kMaxSteps = 32;
    const FormulaExpr* root = nullptr;
    bool plain = false;
    uint8_t size = 0;
    std::array<const FormulaExpr*, kMaxSteps> steps{};
  };
  std::array<PlainPlan, 8> plain_plans;
  // The plans of the cells an ordering walk met, by entry of `cells`
  // (cell_eval.cpp). A walk down a chain of formulas that each hold a tree
  // of their own (a column typed or pasted cell by cell) visits every cell
  // before and after the cells it waits on and evaluates it once the whole
  // order stands, long after the few plans above have let it go: each tree
  // is taken apart once instead. `steps` holds the kept plans' nodes, a
  // plan's from `first` on. Made with order_links.
  struct KeptPlan {
    uint32_t first = 0;
    uint8_t size = 0;
    uint8_t known = 0;  // 0: not taken apart yet
    bool plain = false;
  };
  std::vector<KeptPlan> order_plans;
  std::vector<const FormulaExpr*> order_steps;
  // The tree whose steps were kept last, and where.
  const FormulaExpr* order_last_root = nullptr;
  KeptPlan order_last;

  // --- EvalHost
  const Workbook& workbook() const override { return book; }
  Value cell_value(uint64_t sheet, uint32_t row, uint32_t col) override;
  double now() override { return now_serial; }
  double next_random() override;
  void volatile_notice() override {}
  std::optional<RangeRef> spill_range(uint64_t sheet, uint32_t row, uint32_t col) override;
  std::vector<Value> range_values(uint64_t sheet, const RangeRef& range) override;
  std::optional<RangeRef> used_range(uint64_t sheet) override;
  bool visit_cells(uint64_t sheet, const RangeRef& range, CellVisitor visit) override;
  bool visit_placed_cells(uint64_t sheet, const RangeRef& range, PlacedVisitor visit) override;
  PlacedExtent placed_extent(uint64_t sheet, const RangeRef& range) override;
  bool visit_stored_cells(uint64_t sheet, const RangeRef& range, PlacedVisitor visit) override;
  StoredCount count_stored_cells(uint64_t sheet, const RangeRef& range, const Value& given,
                                 ValueTest meets) override;
  bool visit_number_runs(uint64_t sheet, const RangeRef& range, NumberRunVisitor numbers,
                         CellVisitor visit) override;
  bool visit_placed_runs(uint64_t sheet, const RangeRef& range, PlacedRunVisitor numbers,
                         PlacedVisitor visit) override;
  bool reads_stored_values(uint64_t sheet, const RangeRef& range) override;
  std::optional<uint64_t> count_filled(uint64_t sheet, const RangeRef& range) override;
  Value range_array(uint64_t sheet, const RangeRef& range) override;
  const ExactMatchIndex* exact_match_index(const Array& array, size_t column) override;
  const ExactMatchIndex* stored_match_index(uint64_t sheet, const RangeRef& area, bool across) override;
  StoredTotals stored_column_totals(uint64_t sheet, const RangeRef& part) override;
  std::optional<RangeRef> content_range(uint64_t sheet) override;

  // The value the sheet stores at a cell; empty beyond the sheet list.
  Value stored_value(const CellKey& key) const;
  // The value of a cell that is no formula of the pass, as the pass reads
  // it: stored_value, but a cell of the old spill of a waiting anchor of
  // the pass has the anchor evaluated first and reads its new spill.
  Value outside_value(const CellKey& key);
  // Whether some sheet holds an old spill of a formula of the pass (which
  // the pass does not read). Any thread.
  bool has_pass_old_spills() const noexcept { return !pass_old_spills_.empty(); }
  // The same when the cell stores a number (stored_value is that number);
  // false for anything else, which stored_value then answers.
  bool stored_number(const CellKey& key, double& out) const;
  // The same on a sheet of the book already looked up.
  bool stored_number(const Sheet& sheet, uint32_t row, uint32_t col, double& out) const {
    return stored_.number(sheet, row, col, out);
  }

  // The lookups' indexes over stored rows and columns (stored_match_index),
  // shared with the workers of the levels.
  mutable StoredMatchIndexes stored_indexes;
  // The running totals of stored columns (stored_column_totals), shared
  // with the workers of the levels.
  mutable StoredColumnTotals stored_totals;

  // The stored spill areas of a sheet of the book (Sheet::spill_ranges) by
  // the ranges they meet, made on first use and kept all pass: the book
  // does not change during a run. Calling thread only.
  const SpillAreaIndex& spill_areas(uint64_t sheet, const Sheet& s) const;

  // Forgets every cached range read (between iterations).
  void forget_range_reads() {
    range_reads_.clear();
    range_read_cells_ = 0;
    placed_walks_.clear();
    lookup_indexes_.clear();
  }

private:
  std::vector<Value> read_range(uint64_t sheet, const RangeRef& range);
  // The layers of a read (stored cells, old spills, formula results, this
  // pass's spills) written through `slot(row, col)` into the caller's store.
  // visit_cells and visit_stored_cells: visit(row, col, value) for every
  // stored cell of the range, formula cells evaluated first.
  template <class Visit>
  bool stream_stored(uint64_t sheet, const RangeRef& range, Visit&& visit);
  // The start both streamed reads share: the sheet found and start_stream
  // passed, then walk(sheet, range with its corners in order). The read's
  // answer: false for a missing sheet or a declined range.
  template <class Walk>
  bool stream_range(uint64_t sheet, const RangeRef& range, Walk&& walk);
  // What a streamed read does first: every formula cell of the pass in the
  // range evaluated, so the walk reads finished values. Then the walk may
  // go on (Stream), must leave the range to range_values (Decline: a spill
  // covers part of it), or is spared (Dropped: the evaluation is abandoned).
  // With `read`, the cells it evaluated are listed there with the values
  // read, in the walk's order.
  enum class StreamStart : uint8_t { Stream, Decline, Dropped };
  struct ReadValue {
    uint32_t row;
    uint32_t col;
    Value value;
  };
  StreamStart start_stream(uint64_t sheet, const Sheet& s, const RangeRef& range,
                           std::vector<ReadValue>* read = nullptr);
  // The formula walk of start_stream and visit_placed_cells over a range of
  // one column, through walk_marks, once the pass met a re-entry: it reads
  // the cells the walk of the cell store would read, in the same order,
  // and skips the others without a look. False, having read nothing, when
  // it does not apply.
  bool walk_open_column(uint64_t sheet, const Sheet& s, const RangeRef& norm, std::vector<ReadValue>* read);
  // What visit_placed_cells does after walk_placed_formulas: the values
  // visited.
  void visit_placed_values(uint64_t sheet, const Sheet& s, const RangeRef& norm, PlacedVisitor visit);
  // Whether a spill of this pass, or an old spilled value inside the range,
  // may show on the range.
  bool spilled_over(uint64_t sheet, const Sheet& s, const RangeRef& norm) const;
  // The extents of non-empty values placed_extent found, by sheet and
  // range, where they hold for the whole pass.
  std::map<std::tuple<uint64_t, uint32_t, uint32_t, uint32_t, uint32_t>, PlacedExtent> placed_extents_;
  // A count of count_stored_cells in a pass that met a re-entry, by sheet,
  // range and test: the values of the cells done or outside the pass met
  // (`met`), the cells of the pass that were open then (`open`; each
  // reads #CIRC! until done), the stored cells, and how much of
  // done_since_reentry it took in.
  struct KeptCount {
    uint64_t met = 0;
    uint64_t open = 0;
    uint64_t stored = 0;
    size_t taken = 0;
  };
  std::map<std::tuple<uint64_t, uint32_t, uint32_t, uint32_t, uint32_t, std::string>, KeptCount> kept_counts_;
  template <class Slot> void layer_range(uint64_t sheet, const Sheet* s, const RangeRef& norm, Slot&& slot);
  // The first two layers (stored values, old spills); the formula cells of
  // the range are added to `formulas`, in the cell store's order, their
  // slots left to the caller.
  template <class Slot>
  void layer_stored(uint64_t sheet, const Sheet& s, const RangeRef& norm, std::vector<CellRef>& formulas,
                    Slot&& slot);
  // The last layer: this pass's spills over the range.
  template <class Slot> void layer_pass_spills(uint64_t sheet, const RangeRef& norm, Slot&& slot);
  // A large read on a sheet where no formula of the pass spilled, through
  // the patched copy of the range (patched_reads_); `norm` has its corners
  // in order.
  // With `filled`, also the number of its non-empty values.
  Value patched_read(uint64_t sheet, const Sheet& s, const RangeRef& norm, uint64_t* filled = nullptr);

  // The old spill of the cell the innermost running evaluation computes,
  // when that cell anchors one on sheet `sheet` that a read ending at
  // `last` (its bottom-right cell) may meet; null otherwise. The
  // evaluation computes that spill again, so its cells read as empty to it
  // on every way of reading, as a full recalculation (which forgets every
  // spill first) has them: an anchor's result never depends on what it
  // spilled last time. The cells of the evaluations nested in it read the
  // old spill as before (they read the anchor's spill, and run again when
  // it changes). Kept for the last cell asked about: the areas stay put
  // all pass. Calling thread only.
  const RangeRef* own_old_spill(uint64_t sheet, CellRef last) const;
  // Whether that old spill meets the range (corners in order).
  bool meets_own_old_spill(uint64_t sheet, const Sheet& s, const RangeRef& norm) const;

  // The stored spill areas of the pass's formulas, by sheet (outside
  // iterative calculation none of them is read: see the top of this
  // file). Made with the run; the sheets do not change during a pass.
  std::map<uint64_t, std::unique_ptr<SpillAreaIndex>> pass_old_spills_;
  void gather_pass_old_spills();
  // The anchor (a formula of the pass) of an old spill holding the cell;
  // none when there is none or in iterative calculation. Keeps the last
  // area found: calling thread only.
  std::optional<CellKey> pass_old_spill_anchor(uint64_t sheet, CellRef at) const;
  mutable CellKey last_old_anchor_{UINT64_MAX, 0, 0};
  mutable RangeRef last_old_area_{};
  // Whether the old spilled value at the cell is not read (above, or the
  // reader's own old spill).
  bool hides_old_spill(uint64_t sheet, CellRef at) const;
  // Evaluates the waiting anchors of the pass whose old spills meet the
  // range, so that a read of the range sees their new spills.
  void settle_old_spills(uint64_t sheet, const RangeRef& norm);
  mutable CellKey own_spill_of_{UINT64_MAX, 0, 0};
  mutable const RangeRef* own_spill_ = nullptr;
  mutable std::map<uint64_t, std::unique_ptr<SpillAreaIndex>> spill_areas_;

  // The extents reads are cut to (used_range, content_range), per sheet.
  std::optional<RangeRef> extent_for_reads(uint64_t sheet, bool sizing);
  bool sized_by_clipping(uint64_t sheet, const CellRef& anchor) const;
  const std::optional<RangeRef>& cell_extent(uint64_t sheet, const Sheet& s);

  FlatMap<uint64_t, std::optional<RangeRef>> used_ranges_;
  // As used_ranges_, without the spills of clipped readers.
  FlatMap<uint64_t, std::optional<RangeRef>> sizing_ranges_;
  // Per sheet, the extent of the cell store alone (spills left out).
  FlatMap<uint64_t, std::optional<RangeRef>> cell_extents_;
  // Large ranges are kept from their first read in a pass, while they fit
  // the bound (many lookups into one table then read it once): the values
  // of a pass do not change once computed, except through a new spill (the
  // version) or between iterations (forget_range_reads). A read that meets
  // the reader's own old spill (own_old_spill) is the reader's alone: it
  // is neither kept nor taken from what was kept, nor patched.
  // A kept read is one shared array: every caller gets the same payload,
  // nothing is copied.
  struct RangeRead {
    uint64_t spill_version = 0;
    Value array;  // an array once kept, empty before
  };
  std::map<std::tuple<uint64_t, uint32_t, uint32_t, uint32_t, uint32_t>, RangeRead> range_reads_;
  uint64_t range_read_cells_ = 0;
  // The large ranges visit_placed_runs walked in the pass: one asked for
  // again is left to range_array, which keeps its read for every later
  // reader.
  std::set<std::tuple<uint64_t, uint32_t, uint32_t, uint32_t, uint32_t>> placed_walks_;
  // Large ranges read while values of the pass still change (inside a
  // circular reference, where every read differs from the last, or in
  // iterative calculation), one array per range: a new read only writes the
  // formula cells' values of the moment over the last read's, since the
  // other cells of the range, the stored values and the old spills, stay as
  // they are all pass. The array is patched in place while nobody else holds
  // it, else copied first. Used only while no formula of the pass spilled
  // on the sheet (a spill would change the other cells too).
  struct PatchedRead {
    Value array;
    uint64_t fixed_filled = 0;  // non-empty values outside the formula cells
  };
  std::map<std::tuple<uint64_t, uint32_t, uint32_t, uint32_t, uint32_t>, PatchedRead> patched_reads_;
  uint64_t patched_read_cells_ = 0;
  // Exact-match indexes over columns of the kept reads, built on the second
  // request for one column (a single search is cheaper linear) and dropped
  // with their read. A kept read's array is registered under its address
  // with no column index (kNoColumn) so that arrays from elsewhere are never
  // indexed.
  static constexpr size_t kNoColumn = SIZE_MAX;
  struct LookupIndexSlot {
    uint32_t requests = 0;
    std::unique_ptr<ExactMatchIndex> index;
  };
  std::map<std::pair<const Array*, size_t>, LookupIndexSlot> lookup_indexes_;
  ColumnTotalsReader totals_reader_;
  void forget_lookup_indexes(const Array* array);
  // Formulas read cells near each other: most stored reads stay in a band.
  mutable BandCursor stored_;
};

}  // namespace tavix
