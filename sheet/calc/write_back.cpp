#include "sheet/calc/write_back.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <utility>

#include "sheet/calc/dependents.h"
#include "sheet/calc/detail/parallel.h"

namespace tavix {

namespace {

bool is_spill_error(const Value& v) noexcept { return v.is_error() && v.as_error() == CellError::Spill; }

// Sheets taken for writing, each once.
class SheetWriter {
public:
  explicit SheetWriter(Workbook& wb) : wb_(wb), taken_(wb.sheets.size(), nullptr) {}
  Sheet* operator()(uint64_t s) {
    if (s >= taken_.size()) return nullptr;
    if (!taken_[s]) taken_[s] = wb_.sheet_mut(size_t(s));
    return taken_[s];
  }

private:
  Workbook& wb_;
  std::vector<Sheet*> taken_;
};

// The readers of a rectangle, without the anchor itself.
void add_readers(const CalcState& calc, const CellKey& anchor, const RangeRef& area, std::vector<CellKey>& seeds,
                 std::vector<CellKey>& scratch) {
  scratch.clear();
  range_dependents(calc, anchor.sheet, area, scratch);
  for (const CellKey& k : scratch)
    if (!(k == anchor)) seeds.push_back(k);
}

template <class F>
void for_each_cell(const RangeRef& area, F&& f) {
  for (uint32_t r = area.start.row;; ++r) {
    for (uint32_t c = area.start.col;; ++c) {
      f(r, c);
      if (c == area.end.col) break;
    }
    if (r == area.end.row) break;
  }
}

// Whether a spill record shows the same values over `area` as `array`
// anchored at the area's corner would.
bool same_spill(const SpillStore::Record& old, const Value& array, const RangeRef& area) {
  if (old.values.is_array() && &old.values.as_array() == &array.as_array()) return true;
  static const Value kEmpty;
  const Array& fresh = array.as_array();
  for (uint32_t r = area.start.row;; ++r) {
    for (uint32_t c = area.start.col;; ++c) {
      if (r != area.start.row || c != area.start.col) {
        const uint64_t idx = uint64_t(r - area.start.row) * fresh.cols + (c - area.start.col);
        const Value& element = idx < fresh.data.size() ? fresh.data[size_t(idx)] : kEmpty;
        if (!value_equal(old.at(r, c), element)) return false;
      }
      if (c == area.end.col) break;
    }
    if (r == area.end.row) break;
  }
  return true;
}

bool contains(const RangeRef& outer, const RangeRef& inner) noexcept {
  return outer.contains(inner.start) && outer.contains(inner.end);
}

// A spill area that appears, moves, changes size or goes changes its
// sheet's used range: the formulas that clip areas to it run again (each
// sheet once per write-back).
void add_clipped_readers(const CalcState& calc, uint64_t sheet, std::vector<uint64_t>& done,
                         std::vector<CellKey>& seeds) {
  if (calc.clipped_readers.empty() || std::find(done.begin(), done.end(), sheet) != done.end()) return;
  done.push_back(sheet);
  for (const auto& slot : calc.clipped_readers)
    if (slot.key.sheet == sheet) seeds.push_back(slot.key);
}

// Cells of a column of one form finished with numbers, one a row, are
// written together (CellStore::write_numbers_down), a stretch of up to
// this many at a time.
constexpr size_t kNumberRun = 1024;

// The Done cells from entry `i` (before `end`) that hold numbers and follow
// one another down a column of one form, at most kNumberRun, their numbers
// into `out`: how many (0 when entry `i` holds no number).
size_t number_run(const PassCells& cells, const PassCellList& all, size_t i, size_t end, double* out) {
  if (all[i].state != PassState::Done || !cells.number(all[i], out[0])) return 0;
  // The entries after it in the same state and of the same kind, its form
  // on the next rows, differ from the one before by 1 in their second 8
  // bytes (detail::row_and_form); the others are taken one by one.
  size_t n = 1;
  const size_t last = std::min(end, i + kNumberRun);
  for (size_t j = i + 1; j < last; ++j, ++n) {
    const PassCell& pc = all[j];
    if (detail::row_and_form(pc) == detail::row_and_form(all[j - 1]) + 1) {
      out[n] = std::bit_cast<double>(pc.payload);
      continue;
    }
    if (pc.form != all[j - 1].form || pc.row != all[j - 1].row + 1) break;
    if (pc.state != PassState::Done || !cells.number(pc, out[n])) break;
  }
  return n;
}

// The value of the Done cell `pc` at `key`, compared with the one stored
// on `sheet` (read through `cursor`) and written unless equal, into the
// cell store `store()` gives (asked for only then): whether it was written.
// The cursor may read the band the writer writes: a write moves no slot,
// and a band made private leaves the old one to the cursor with the values
// it had, the ones compared with.
template <class Store>
bool write_if_changed(const PassCells& cells, const PassCell& pc, const CellKey& key, const Sheet& sheet,
                      BandCursor& cursor, CellWriter& writer, Store&& store) {
  const CellPtr cell = cursor.get(sheet, key.row, key.col);
  if (!cell) return false;
  Value fresh = cells.value(pc);
  if (result_unchanged(cell->value, fresh)) return false;
  CellHandle m = writer.get_mut(store(), key.row, key.col);
  if (!m) return false;
  m->value = std::move(fresh);
  return true;
}

// Results are written on the workers for a pass of as many cells as the
// parallel evaluation asks for (parallel.h); a task takes at least
// kWriteTask cells (fewer when that threshold is lower) and ends where a
// chunk of the cell store (4,096 rows of one sheet) ends, so no two tasks
// write one chunk.
constexpr size_t kWriteTask = 4096;

// Step 1 of the write-back on the workers, with the same writes as the
// loop on one thread: the results are first compared with the stored values
// side by side (nothing written), the sheets with a change are taken for
// writing on this thread, and then each task writes its changed cells
// through a writer of its own. A chunk and its bands are made private by
// the one task that writes them; other tasks only read other entries of
// the store's chunk list. False, with nothing done, for a pass too small,
// cells not in strictly ascending order, or one worker.
bool write_values_on_workers(Workbook& workbook, const PassCells& cells, SheetWriter& writable) {
  const PassCellList& all = cells.all();
  const size_t n = all.size();
  const size_t threshold = recalc_parallel_threshold();
  if (n < std::max<size_t>(threshold, 2) || recalc_workers() <= 1) return false;
  const size_t task_cells = std::clamp<size_t>(threshold, 1, kWriteTask);
  const auto chunk_of = [](const CellKey& k) {
    return std::pair<uint64_t, uint32_t>(k.sheet, k.row >> (detail::kBandShift + detail::kChunkShift));
  };
  std::vector<size_t> starts{0};
  CellKey last = cells.key(all[0]);
  // The sheets of the pass's cells, each once (the keys ascend).
  std::vector<uint64_t> pass_sheets{last.sheet};
  constexpr uint32_t kChunkRows = detail::kBandShift + detail::kChunkShift;
  for (size_t i = 1; i < n; ++i) {
    if (all[i].form == all[i - 1].form && all[i].row == all[i - 1].row + 1) {
      // The next rows of a column of one form: after the last key, on its
      // sheet and in its column. Their rows follow one another, so a chunk
      // starts exactly at a row that is a multiple of its size: the tasks'
      // starts in the stretch are worked out, not looked for cell by cell.
      const size_t end = cells.stretch_end(i, n);
      constexpr uint32_t kChunkMask = (uint32_t(1) << kChunkRows) - 1;
      for (;;) {
        const size_t from = std::max(i, starts.back() + task_cells);
        if (from >= end) break;
        const uint32_t row = all[from].row;
        const size_t at = from + (((row + kChunkMask) & ~kChunkMask) - row);
        if (at >= end) break;
        starts.push_back(at);
      }
      last.row = all[end - 1].row;
      i = end - 1;
      continue;
    }
    const CellKey key = cells.key(all[i]);
    if (!(last < key)) return false;
    if (i - starts.back() >= task_cells && chunk_of(key) != chunk_of(last)) starts.push_back(i);
    if (key.sheet != last.sheet) pass_sheets.push_back(key.sheet);
    last = key;
  }
  starts.push_back(n);
  const size_t tasks = starts.size() - 1;
  if (tasks < 2) return false;

  // Sheets this workbook alone holds (a window's own, no snapshot taken
  // since) are taken for writing at no cost: each task then compares and
  // writes its cells in one go, every cell block visited once.
  const bool all_own = std::all_of(pass_sheets.begin(), pass_sheets.end(), [&](uint64_t s) {
    return s >= workbook.sheets.size() || !workbook.sheets[size_t(s)] || workbook.sheets[size_t(s)].unique();
  });
  if (all_own) {
    std::vector<Sheet*> own(workbook.sheets.size(), nullptr);
    for (uint64_t s : pass_sheets)
      if (s < own.size() && workbook.sheets[size_t(s)]) own[size_t(s)] = writable(s);
    const auto compare_and_write = [&](size_t t) {
      BandCursor cursor;
      CellWriter writer;
      uint64_t written = 0;
      double numbers[kNumberRun];
      for (size_t i = starts[t]; i < starts[t + 1]; ++i) {
        const PassCell& pc = all[i];
        if (pc.state != PassState::Done) continue;
        const CellKey key = cells.key(pc);
        Sheet* sheet = own[size_t(key.sheet)];
        if (!sheet) continue;
        if (const size_t run = number_run(cells, all, i, starts[t + 1], numbers); run > 1) {
          // Compared and written in one walk down the column; the cursor
          // and the writer look the bands up again after it.
          written += sheet->cells.write_numbers_down(key.col, key.row, std::span<const double>(numbers, run));
          cursor = BandCursor();
          writer.reset();
          i += run - 1;
          continue;
        }
        written +=
            write_if_changed(cells, pc, key, *sheet, cursor, writer, [&]() -> CellStore& { return sheet->cells; });
      }
      count_parallel_results_written(written);
    };
    return run_on_recalc_workers(tasks, compare_and_write);
  }

  std::vector<uint8_t> changed(n, 0);
  std::vector<std::vector<uint64_t>> sheets_changed(tasks);
  const bool ran = run_on_recalc_workers(tasks, [&](size_t t) {
    BandCursor cursor;
    double numbers[kNumberRun];
    for (size_t i = starts[t]; i < starts[t + 1]; ++i) {
      const PassCell& pc = all[i];
      if (pc.state != PassState::Done) continue;
      const CellKey key = cells.key(pc);
      const Sheet* sheet = workbook.sheet(size_t(key.sheet));
      if (!sheet) continue;
      if (const size_t run = number_run(cells, all, i, starts[t + 1], numbers); run > 1) {
        // Compared in one walk down the column.
        bool any = false;
        for_each_column_slot(*sheet, key.col, key.row, key.row + uint32_t(run - 1),
                             [&](uint32_t row, const detail::SlotView& slot) {
                               const size_t k = row - key.row;
                               if (!detail::holds_number(slot, numbers[k])) {
                                 changed[i + k] = 1;
                                 any = true;
                               }
                               return true;
                             });
        if (any) {
          std::vector<uint64_t>& mine = sheets_changed[t];
          if (mine.empty() || mine.back() != key.sheet) mine.push_back(key.sheet);
        }
        i += run - 1;
        continue;
      }
      const CellPtr cell = cursor.get(*sheet, key.row, key.col);
      if (!cell || result_unchanged(cell->value, cells.value(pc))) continue;
      changed[i] = 1;
      std::vector<uint64_t>& mine = sheets_changed[t];
      if (mine.empty() || mine.back() != key.sheet) mine.push_back(key.sheet);
    }
  });
  if (!ran) return false;

  std::vector<Sheet*> taken(workbook.sheets.size(), nullptr);
  bool any = false;
  for (const std::vector<uint64_t>& list : sheets_changed) {
    for (uint64_t s : list) {
      if (s < taken.size() && !taken[s]) taken[s] = writable(s);
      any = true;
    }
  }
  if (!any) return true;
  const auto write = [&](size_t t) {
    if (sheets_changed[t].empty()) return;
    CellWriter writer;
    uint64_t written = 0;
    double numbers[kNumberRun];
    for (size_t i = starts[t]; i < starts[t + 1]; ++i) {
      if (!changed[i]) continue;
      const CellKey key = cells.key(all[i]);
      Sheet* sheet = taken[size_t(key.sheet)];
      if (!sheet) continue;
      if (const size_t run = number_run(cells, all, i, starts[t + 1], numbers); run > 1) {
        // The run's cells that differ are the ones marked.
        written += sheet->cells.write_numbers_down(key.col, key.row, std::span<const double>(numbers, run));
        writer.reset();
        i += run - 1;
        continue;
      }
      if (CellHandle m = writer.get_mut(sheet->cells, key.row, key.col)) {
        m->value = cells.value(all[i]);
        ++written;
      }
    }
    count_parallel_results_written(written);
  };
  if (!run_on_recalc_workers(tasks, write))
    for (size_t t = 0; t < tasks; ++t) write(t);
  return true;
}

}  // namespace

bool result_unchanged(const Value& stored, const Value& fresh) noexcept { return value_equal(stored, fresh); }

std::vector<CellKey> write_back_results(const CalcState& calc, Workbook& workbook,
                                        std::span<const CellKey> pass_list, const PassCells& cells,
                                        const PassSpills& spills, bool& volatile_reseed) {
  std::vector<CellKey> seeds;
  std::vector<CellKey> scratch;
  SheetWriter writable(workbook);

  // 1. Values. Compared through the read-only sheet first, so an unchanged
  //    result copies neither the sheet nor the band from the snapshots.
  //    The entries are in ascending order, so the cell store is visited in
  //    order too, and the writer finds each next cell of a band by a short
  //    scan instead of three searches. Nothing else changes the cell stores
  //    until this loop ends, which keeps the writer valid.
  if (!write_values_on_workers(workbook, cells, writable)) {
    BandCursor cursor;
    CellWriter writer;
    const PassCellList& all = cells.all();
    double numbers[kNumberRun];
    for (size_t i = 0; i < all.size(); ++i) {
      const PassCell& pc = all[i];
      if (pc.state != PassState::Done) continue;
      const CellKey key = cells.key(pc);
      const Sheet* sheet = workbook.sheet(size_t(key.sheet));
      if (!sheet) continue;
      // A sheet this workbook alone holds is taken for writing at no cost:
      // a column's numbers are compared and written in one walk.
      if (workbook.sheets[size_t(key.sheet)].unique()) {
        if (const size_t run = number_run(cells, all, i, all.size(), numbers); run > 1) {
          writable(key.sheet)->cells.write_numbers_down(key.col, key.row, std::span<const double>(numbers, run));
          cursor = BandCursor();
          writer.reset();
          i += run - 1;
          continue;
        }
      }
      write_if_changed(cells, pc, key, *sheet, cursor, writer,
                       [&]() -> CellStore& { return writable(key.sheet)->cells; });
    }
  }

  // 2. Spills, anchors in ascending order.
  struct Freed {
    uint64_t sheet;
    RangeRef area;
  };
  std::vector<Freed> freed;
  std::vector<uint64_t> clipped_done;
  const PassCellList& entries = cells.all();
  const bool own_keys = pass_list.empty();
  // A pass that spilled nothing over sheets that hold no spill has nothing
  // to place or free: the cells are not looked at one by one.
  const bool any_spill = !spills.empty() || std::any_of(workbook.sheets.begin(), workbook.sheets.end(),
                                                          [](const Shared<Sheet>& s) { return s && !s->spill_ranges.empty(); });
  const size_t listed = !any_spill ? 0 : own_keys ? entries.size() : pass_list.size();
  for (size_t i = 0; i < listed; ++i) {
    const CellKey key = own_keys ? cells.key(entries[i]) : pass_list[i];
    if (!own_keys && i > 0 && pass_list[i - 1] == key) continue;
    const Value* array_value = spills.find(key);
    const Sheet* view = workbook.sheet(size_t(key.sheet));
    if (!view) continue;
    const CellRef at{key.row, key.col};
    const bool had_old = view->spill_ranges.contains(at);
    if (!had_old && !array_value) continue;  // nothing here: the sheet stays shared
    Sheet& sheet = *writable(key.sheet);

    RangeRef old{};
    // The old spill's record, kept to compare its values with the new ones.
    std::optional<SpillStore::Record> old_record;
    if (had_old) {
      auto it = sheet.spill_ranges.find(at);
      old = it->second;
      if (array_value) {
        if (const SpillStore::Record* r = sheet.spills.record_at(at); r && r->area == old && r->origin == at)
          old_record = *r;
      }
      sheet.spills.erase_in(old);
      sheet.spill_ranges.erase(it);
    }
    if (!array_value) {
      add_clipped_readers(calc, key.sheet, clipped_done, seeds);
      add_readers(calc, key, old, seeds, scratch);
      freed.push_back({key.sheet, old});
      continue;
    }

    const Array& array = array_value->as_array();
    const SpillArea a = spill_area_of(key.row, key.col, array);
    bool blocked = a.r2 > kMaxRow || a.c2 > kMaxCol;
    const RangeRef area{{a.r1, a.c1}, {std::min(a.r2, kMaxRow), std::min(a.c2, kMaxCol)}};
    if (!blocked) {
      for (const CellEntry e : sheet.cells.iter_range(area)) {
        if ((e.row != key.row || e.col != key.col) && (!e.cell.value.is_empty() || e.cell.formula)) {
          blocked = true;
          break;
        }
      }
    }
    if (!blocked && !sheet.spills.empty())
      blocked = !sheet.spills.for_each_in(area, [&](CellRef c, const Value&) { return c == at; });
    if (!blocked) {
      for (const RangeRef& m : sheet.merges) {
        if (RangeRef::intersect(m, area)) {
          blocked = true;
          break;
        }
      }
    }
    if (!blocked) {
      for (const Table& t : sheet.tables) {
        if (t.range.contains(at)) {
          blocked = true;
          break;
        }
      }
    }
    if (blocked) {
      if (CellHandle cell = sheet.cells.get_mut(key.row, key.col)) {
        cell->value = Value::error(CellError::Spill);
        // Its readers in this pass read the array's first element; they must
        // see the #SPILL! the anchor shows now.
        add_readers(calc, key, RangeRef::single(at), seeds, scratch);
      }
      if (had_old) {
        add_clipped_readers(calc, key.sheet, clipped_done, seeds);
        add_readers(calc, key, old, seeds, scratch);
        freed.push_back({key.sheet, old});
      }
      continue;
    }

    // The spill: one record sharing the result array. Its values changed
    // unless the old record covered the same area with equal elements.
    bool values_changed = !had_old || !(old == area);
    if (values_changed) add_clipped_readers(calc, key.sheet, clipped_done, seeds);
    if (!values_changed) values_changed = !old_record || !same_spill(*old_record, *array_value, area);
    sheet.spills.place(area, *array_value);
    sheet.spill_ranges.insert_or_assign(at, area);
    if (values_changed) {
      const RangeRef affected = had_old ? span_union(old, area) : area;
      add_readers(calc, key, affected, seeds, scratch);
    }
    if (had_old && !contains(area, old)) freed.push_back({key.sheet, old});
  }

  // 3. The volatile formulas once per recalculation: what they read is not
  //    in the graph, so a new spill may concern them. Those keeping the
  //    results their file stored (stored_results.h) are not volatile: they
  //    are only listed with them.
  if (!spills.empty() && volatile_reseed) {
    for (const auto& slot : calc.volatile_cells)
      if (!calc.kept_results.contains(slot.key)) seeds.push_back(slot.key);
    volatile_reseed = false;
  }

  // 4. #SPILL! anchors up and to the left of freed areas may fit now. One
  //    walk over the formula cells per sheet with freed areas.
  if (!freed.empty() && formula_cell_count(calc) != 0) {
    std::vector<uint64_t> sheets;
    for (const Freed& f : freed) sheets.push_back(f.sheet);
    std::sort(sheets.begin(), sheets.end());
    sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
    // A formula cell is up and to the left of some freed area when one of
    // the areas ending in its row or below ends in its column or right of
    // it: the bottom-right corners by row, with the rightmost column of
    // those at or below each. Each cell is looked at once, whatever the
    // number of areas (the caller drops repeated seeds).
    std::vector<CellRef> ends;
    std::vector<uint32_t> rightmost;
    for (uint64_t s : sheets) {
      const Sheet* sheet = workbook.sheet(size_t(s));
      if (!sheet) continue;
      ends.clear();
      for (const Freed& area : freed)
        if (area.sheet == s) ends.push_back(area.area.end);
      std::sort(ends.begin(), ends.end());
      rightmost.assign(ends.size(), 0);
      for (size_t i = ends.size(); i-- > 0;)
        rightmost[i] = std::max(ends[i].col, i + 1 < ends.size() ? rightmost[i + 1] : 0);
      for_each_formula_cell(calc, [&](const CellKey& f) {
        if (f.sheet != s) return;
        const auto below = std::lower_bound(ends.begin(), ends.end(), CellRef{f.row, 0});
        if (below == ends.end() || rightmost[size_t(below - ends.begin())] < f.col) return;
        if (is_spill_error(sheet->value_at(f.row, f.col))) seeds.push_back(f);
      });
    }
  }
  return seeds;
}

}  // namespace tavix
