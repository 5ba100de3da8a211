#include "sheet/calc/dependents.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

namespace tavix {

namespace {

// The cells of a run that read any of rows lo..hi of the span's column
// through it, appended to `out` (lo..hi inside the span's rows).
void append_shifted_readers(const ShiftSpan& s, uint32_t lo, uint32_t hi, std::vector<CellKey>& out) {
  const ShiftReaders k = shift_readers(s, lo, hi);
  for (uint32_t row = k.first;; ++row) {
    out.push_back(CellKey{s.first_reader.sheet, row, s.first_reader.col});
    if (row == k.last) break;
  }
}

// direct_dependents for a walk that meets cell after cell of one column:
// the span indexes of the column and its sheet are looked up when the
// column changes, not once per cell.
class DependentLookup {
public:
  explicit DependentLookup(const CalcState& calc) noexcept : calc_(calc) {}

  void append(uint64_t sheet, uint32_t row, uint32_t col, std::vector<CellKey>& out) {
    if (!known_ || sheet != sheet_ || col != col_) {
      known_ = true;
      sheet_ = sheet;
      col_ = col;
      columns_ = calc_.column_spans.find(ColumnKey{sheet, col});
      areas_ = calc_.area_spans.find(sheet);
      shifts_ = calc_.shift_spans.find(ColumnKey{sheet, col});
    }
    if (const DependentSet* set = calc_.cell_dependents.find(CellKey{sheet, row, col})) {
      set->for_each([&](const CellKey& f) { out.push_back(f); });
    }
    if (columns_) columns_->query(row, row, [&](const ColumnSpan& s) { out.push_back(s.dependent); });
    if (areas_) {
      areas_->query(row, row, [&](const AreaSpan& s) {
        if (s.first_col <= col && col <= s.last_col) out.push_back(s.dependent);
      });
    }
    if (shifts_) shifts_->query(row, row, [&](const ShiftSpan& s) { append_shifted_readers(s, row, row, out); });
  }

private:
  const CalcState& calc_;
  bool known_ = false;
  uint64_t sheet_ = 0;
  uint32_t col_ = 0;
  const SpanIndex<ColumnSpan>* columns_ = nullptr;
  const SpanIndex<AreaSpan>* areas_ = nullptr;
  const SpanIndex<ShiftSpan>* shifts_ = nullptr;
};

}  // namespace

void direct_dependents(const CalcState& calc, uint64_t sheet, uint32_t row, uint32_t col, std::vector<CellKey>& out) {
  DependentLookup(calc).append(sheet, row, col, out);
}

namespace {

// Queries the span index of each column of `r` on `sheet` for the rows of
// `r`: the indexes walked when there are fewer than columns, else each
// column looked up; the answer is the same either way.
template <class Spans, class Take>
void query_columns(const Spans& spans, uint64_t sheet, const RangeRef& r, Take&& take) {
  if (spans.size() < r.cols()) {
    for (const auto& slot : spans) {
      if (slot.key.sheet == sheet && r.start.col <= slot.key.col && slot.key.col <= r.end.col)
        slot.value.query(r.start.row, r.end.row, take);
    }
  } else {
    for (uint32_t col = r.start.col;; ++col) {
      if (const auto* index = spans.find(ColumnKey{sheet, col})) index->query(r.start.row, r.end.row, take);
      if (col == r.end.col) break;
    }
  }
}

}  // namespace

void range_dependents(const CalcState& calc, uint64_t sheet, const RangeRef& given, std::vector<CellKey>& out) {
  const RangeRef r = RangeRef::from_corners(given.start.row, given.start.col, given.end.row, given.end.col);
  const uint64_t rows = r.rows();
  const uint64_t cols = r.cols();

  // Past 4,096 cells the entries are walked instead, unless there are more
  // entries than cells (a 5,000-cell spill area in a million-formula sheet
  // is cheaper looked up cell by cell); the answer is the same either way.
  if (rows * cols > 4096 && calc.cell_dependents.size() < rows * cols) {
    for (const auto& slot : calc.cell_dependents) {
      const CellKey& p = slot.key;
      if (p.sheet == sheet && r.contains(CellRef{p.row, p.col}))
        slot.value.for_each([&](const CellKey& f) { out.push_back(f); });
    }
  } else {
    for (uint32_t row = r.start.row;; ++row) {
      for (uint32_t col = r.start.col;; ++col) {
        if (const DependentSet* set = calc.cell_dependents.find(CellKey{sheet, row, col}))
          set->for_each([&](const CellKey& f) { out.push_back(f); });
        if (col == r.end.col) break;
      }
      if (row == r.end.row) break;
    }
  }

  query_columns(calc.column_spans, sheet, r, [&](const ColumnSpan& s) { out.push_back(s.dependent); });

  if (const auto* index = calc.area_spans.find(sheet)) {
    index->query(r.start.row, r.end.row, [&](const AreaSpan& s) {
      if (s.first_col <= r.end.col && r.start.col <= s.last_col) out.push_back(s.dependent);
    });
  }

  // The cells of a run whose rows of the span's column meet the band.
  auto take_shifted = [&](const ShiftSpan& s) {
    append_shifted_readers(s, std::max(s.first_row, r.start.row), std::min(s.last_row, r.end.row), out);
  };
  query_columns(calc.shift_spans, sheet, r, take_shifted);
}

std::vector<SheetRange> formula_precedents(const CalcState& calc, const CellKey& cell) {
  if (const FormulaRefs* refs = calc.formula_refs.find(cell))
    return std::vector<SheetRange>(refs->ranges.begin(), refs->ranges.end());
  const FormulaRun* run = find_run(calc, cell);
  if (!run) return {};
  const FormulaRefs refs = run_refs_at(*run, cell.row);
  return std::vector<SheetRange>(refs.ranges.begin(), refs.ranges.end());
}

namespace {

// The cells a closure walk has met. Closures are mostly long runs down a
// few columns: the cells of the first columns met are marked in a bitmap
// of their rows (at most 128 KiB each, walked nearly in order), which a
// walk of a million cells sets without a hash table's scattered reads; the
// cells of further columns go to a set.
class VisitedCells {
public:
  explicit VisitedCells(size_t formulas) noexcept : formulas_(formulas) {}

  // True when the cell was not met before.
  bool insert(const CellKey& k) {
    Column* c = k.row <= kMaxRow ? column(k.sheet, k.col) : nullptr;
    if (!c) {
      if (!others_.insert(k)) return false;
      // Every cell met is a formula cell: once the set is clearly large,
      // size it for the worst case at once instead of doubling it a dozen
      // times.
      if (!sized_ && others_.size() >= 4096) {
        sized_ = true;
        others_.reserve(formulas_);
      }
      return true;
    }
    const size_t word = k.row / 64;
    if (word >= c->bits.size()) c->bits.resize(std::min<size_t>(std::max(word + 1, 2 * c->bits.size()), kWords));
    const uint64_t bit = uint64_t(1) << (k.row % 64);
    if (c->bits[word] & bit) return false;
    c->bits[word] |= bit;
    return true;
  }

private:
  static constexpr size_t kMaxColumns = 16;
  static constexpr size_t kWords = size_t(kMaxRow) / 64 + 1;
  struct Column {
    uint64_t sheet = 0;
    uint32_t col = 0;
    std::vector<uint64_t> bits;
  };

  Column* column(uint64_t sheet, uint32_t col) {
    if (last_ < columns_.size() && columns_[last_].sheet == sheet && columns_[last_].col == col) return &columns_[last_];
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].sheet == sheet && columns_[i].col == col) {
        last_ = i;
        return &columns_[i];
      }
    }
    if (columns_.size() == kMaxColumns) return nullptr;
    last_ = columns_.size();
    columns_.push_back(Column{sheet, col, {}});
    return &columns_.back();
  }

  size_t formulas_;
  std::vector<Column> columns_;
  size_t last_ = 0;
  FlatSet<CellKey> others_;
  bool sized_ = false;
};

}  // namespace

namespace {

// A batch of cells at least this large is looked up by the runs of rows it
// holds in each column.
constexpr size_t kLookupByRuns = 64;

}  // namespace

std::vector<CellKey> dependent_closure(const CalcState& calc, std::span<const CellKey> seeds,
                                       VolatileCells volatile_cells) {
  VisitedCells visited(formula_cell_count(calc));
  // The queue keeps every visited cell (the head only moves forward), so it
  // is the answer once the walk ends.
  std::vector<CellKey> queue;
  std::vector<CellKey> found;
  // The closure never outgrows the formula table: once it is clearly
  // large, the queue is sized for the worst case at once.
  bool sized = false;
  auto enqueue = [&](const CellKey& k) {
    if (!visited.insert(k)) return;
    queue.push_back(k);
    if (!sized && queue.size() >= 4096) {
      sized = true;
      queue.reserve(formula_cell_count(calc));
    }
  };
  DependentLookup lookup(calc);
  const auto dependents_of = [&](const CellKey& x) {
    found.clear();
    lookup.append(x.sheet, x.row, x.col, found);
    for (const CellKey& d : found) enqueue(d);
  };
  // A large batch of cells, looked up by runs of rows: a column of formulas
  // that each read the whole column (one span over every row) gives each
  // reader once a run instead of once a row, which made the closure of such
  // a column the square of its length.
  std::vector<CellKey> batch;
  const auto dependents_of_batch = [&] {
    std::sort(batch.begin(), batch.end(), [](const CellKey& a, const CellKey& b) {
      return std::tie(a.sheet, a.col, a.row) < std::tie(b.sheet, b.col, b.row);
    });
    batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
    for (size_t i = 0; i < batch.size();) {
      size_t j = i + 1;
      while (j < batch.size() && batch[j].sheet == batch[i].sheet && batch[j].col == batch[i].col &&
             batch[j].row == batch[j - 1].row + 1)
        ++j;
      if (j - i == 1) {
        dependents_of(batch[i]);
      } else {
        found.clear();
        range_dependents(calc, batch[i].sheet, RangeRef{{batch[i].row, batch[i].col}, {batch[j - 1].row, batch[i].col}},
                         found);
        for (const CellKey& d : found) enqueue(d);
      }
      i = j;
    }
  };
  if (seeds.size() >= kLookupByRuns) {
    for (const CellKey& seed : seeds)
      if (is_formula_cell(calc, seed)) enqueue(seed);
    batch.assign(seeds.begin(), seeds.end());
    dependents_of_batch();
  } else {
    for (const CellKey& seed : seeds) {
      if (is_formula_cell(calc, seed)) enqueue(seed);
      dependents_of(seed);
    }
  }
  if (volatile_cells == VolatileCells::Include) {
    for (const auto& slot : calc.volatile_cells)
      if (!calc.kept_results.contains(slot.key)) enqueue(slot.key);
  }
  // Wave by wave: the cells queued since the last wave are looked up one by
  // one when they are few (a chain's single next cell), by runs otherwise.
  for (size_t head = 0; head < queue.size();) {
    const size_t end = queue.size();
    if (end - head < kLookupByRuns) {
      for (; head < end; ++head) {
        const CellKey x = queue[head];  // the queue grows meanwhile
        dependents_of(x);
      }
      continue;
    }
    batch.assign(queue.begin() + std::ptrdiff_t(head), queue.begin() + std::ptrdiff_t(end));
    head = end;
    dependents_of_batch();
  }
  return queue;
}

std::vector<CellKey> trace_dependents(const CalcState& calc, uint64_t sheet, uint32_t row, uint32_t col) {
  std::vector<CellKey> out;
  direct_dependents(calc, sheet, row, col, out);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tavix
