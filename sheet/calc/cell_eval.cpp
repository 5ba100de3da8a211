#include "sheet/calc/cell_eval.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>

#include "sheet/calc/evaluator.h"

namespace tavix {

namespace {

// Nested cell evaluations allowed on the machine stack before the deepest
// is taken up afresh at the bottom (see recalc_host.h). A number, not only a
// stack budget, so that a thread with a huge stack does not keep thousands
// of evaluator frames alive for nothing.
constexpr uint64_t kMaxNestedCells = 1000;
// The part of the stack nested evaluations may use when the thread's stack
// bounds cannot be read.
constexpr size_t kFallbackStackBudget = size_t(1) << 20;
constexpr size_t kMaxStackBudget = size_t(64) << 20;

uintptr_t frame_address() noexcept { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

// How far below `base` nested evaluations may go: half of what is left of
// this thread's stack, so that the last evaluation still has room for the
// evaluator's own nesting (up to 400 levels).
size_t stack_budget_below(uintptr_t base) noexcept {
  thread_local uintptr_t low = 0;
  thread_local bool known = false;
  if (!known) {
    known = true;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0) low = reinterpret_cast<uintptr_t>(addr);
      pthread_attr_destroy(&attr);
    }
  }
  if (low == 0 || base <= low) return kFallbackStackBudget;
  return std::min((base - low) / 2, kMaxStackBudget);
}

Value dropped() noexcept { return Value::error(CellError::Calc); }

// Whether the formula's root is a call whose array result keeps its empty
// elements.
bool keeps_empty_elements(const FormulaExpr& root) {
  if (!root.is(ExprKind::Function)) return false;
  const std::string_view name = root.as_function().name.view();
  return name == "GROUPBY" || name == "PIVOTBY";
}

// The evaluation that reads a cell right now: the innermost running one.
CellKey current_reader(const RecalcRun& run, const CellKey& fallback) {
  return run.chain.size() > run.parked ? run.chain.back() : fallback;
}

// A re-entered cell: #CIRC!, or in iterative mode the previous iteration's
// value.
Value circular_read(RecalcRun& run, const CellKey& key) {
  ++run.cycle_events;
  if (!run.iterative) {
    run.circular.push_back(key);
    run.circular_readers.push_back(current_reader(run, key));
    return Value::error(CellError::Circ);
  }
  run.touched_cycle = true;
  auto it = std::find(run.chain.rbegin(), run.chain.rend(), key);
  if (it == run.chain.rend()) {
    run.cycle_cells.insert(key);
  } else {
    for (auto k = it.base() - 1; k != run.chain.end(); ++k) run.cycle_cells.insert(*k);
  }
  if (const Value* prev = run.previous.find(key)) return *prev;
  Value stored = run.stored_value(key);
  if (stored.is_empty() || (stored.is_error() && stored.as_error() == CellError::Circ)) return Value::number(0);
  return stored;
}

// An array with every empty element replaced by 0.
Value zero_empty_elements(const Value& v) {
  const Array& a = v.as_array();
  if (std::none_of(a.data.begin(), a.data.end(), [](const Value& e) { return e.is_empty(); })) return v;
  Array copy;
  copy.rows = a.rows;
  copy.cols = a.cols;
  copy.data.reserve(a.data.size());
  for (const Value& e : a.data) copy.data.push_back(e.is_empty() ? Value::number(0) : e);
  return Value::from_array(std::move(copy));
}

// One cell, on the machine stack of whoever asks.
Value evaluate_one(RecalcRun& run, const CellKey& key, PassCell* pc) {
  if (pc && pc->state == PassState::Done) {
    if (run.iterative && run.cycle_tainted.contains(key)) run.touched_cycle = true;
    return pc->value;
  }
  if (!pc) return run.stored_value(key);
  if (run.unwinding) return dropped();
  if (pc->state == PassState::Open) return circular_read(run, key);
  if (run.depth > 0 &&
      (run.depth >= kMaxNestedCells || run.stack_base - frame_address() > run.stack_budget)) {
    // Too deep to go on here: abandon the running evaluations and take this
    // cell up at the bottom of the stack (settle, below).
    run.unwinding = true;
    ++run.cycle_events;
    run.deferred = key;
    run.abandoned.assign(run.chain.begin() + std::ptrdiff_t(run.parked), run.chain.end());
    return dropped();
  }

  pc->state = PassState::Open;
  ++run.depth;
  const bool saved_touch = run.touched_cycle;
  run.touched_cycle = false;
  run.chain.push_back(key);
  const size_t circular_mark = run.circular.size();

  Value v = evaluate_formula(run, *pc->root, key.sheet, key.row, key.col, pc->anchor);
  const Sheet* sheet = run.book.sheet(size_t(key.sheet));
  if (pc->array_formula && sheet) {
    const Cell* cell = sheet->cell_at(key.row, key.col);
    if (cell && cell->formula && cell->formula->array) v = fit_to_array_range(v, *cell->formula->array);
  }

  --run.depth;
  run.chain.pop_back();
  if (run.unwinding) {
    // Abandoned: it will run again, and meet its re-entries again.
    pc->state = PassState::Waiting;
    size_t out = circular_mark;
    for (size_t i = circular_mark; i < run.circular.size(); ++i) {
      if (run.circular_readers[i] == key) continue;
      run.circular[out] = run.circular[i];
      run.circular_readers[out] = run.circular_readers[i];
      ++out;
    }
    run.circular.resize(out);
    run.circular_readers.resize(out);
    run.touched_cycle = saved_touch;
    return dropped();
  }
  if (run.iterative) {
    if (run.touched_cycle) {
      run.cycle_tainted.insert(key);
    } else {
      run.cycle_tainted.erase(key);
    }
  }
  run.touched_cycle = run.touched_cycle || saved_touch;

  // Shape the value.
  if (v.is_empty()) {
    v = Value::number(0);
  } else if (v.is_array() && !keeps_empty_elements(*pc->root)) {
    v = zero_empty_elements(v);
  }
  if (v.is_array()) {
    const Array& a = v.as_array();
    if (a.rows >= 2 || a.cols >= 2) {
      // Checked before it is recorded: a refused array never becomes a
      // spill of the pass, not even for a moment.
      if (sheet && !spill_fits(run, *sheet, key, a)) {
        run.spills.erase(key);
        v = Value::error(CellError::Spill);
      } else {
        Value first = a.data.empty() ? Value() : a.data.front();
        run.spills.put(key, std::move(v));
        v = std::move(first);
      }
    } else {
      Value only = a.data.empty() ? Value() : a.data.front();
      v = std::move(only);
    }
  }
  pc->state = PassState::Done;
  pc->value = v;
  return v;
}

// A cell asked for from outside any evaluation: evaluated with an explicit
// chain of parked cells whenever the machine stack would grow too deep.
Value settle(RecalcRun& run, const CellKey& key, PassCell* pc) {
  if (!pc || pc->state != PassState::Waiting) return evaluate_one(run, key, pc);
  run.stack_base = frame_address();
  run.stack_budget = stack_budget_below(run.stack_base);
  // Nearly every cell is done without passing the stack budget: the list
  // of parked work (a heap allocation) is made only when it is passed.
  Value v = evaluate_one(run, key, pc);
  if (!run.unwinding) return v;
  std::vector<CellKey> work{key};
  for (;;) {
    if (!run.unwinding) {
      work.pop_back();
      if (work.empty()) return v;
      // Take the innermost parked cell up again: what it waited for is done.
      run.cells.find(work.back())->state = PassState::Waiting;
      run.chain.pop_back();
      --run.parked;
    } else {
      run.unwinding = false;
      // Park the abandoned evaluations, outermost first (the first is the
      // cell just tried, already on `work`), then go for the refused cell.
      for (size_t i = 0; i < run.abandoned.size(); ++i) {
        const CellKey& c = run.abandoned[i];
        run.cells.find(c)->state = PassState::Open;
        run.chain.push_back(c);
        ++run.parked;
        if (i > 0) work.push_back(c);
      }
      work.push_back(run.deferred);
    }
    v = work.size() == 1 ? evaluate_one(run, key, pc) : evaluate_one(run, work.back(), run.cells.find(work.back()));
  }
}

}  // namespace

Value evaluate_cell(RecalcRun& run, const CellKey& key) {
  PassCell* pc = run.cells.find(key);
  if (run.depth == 0 && !run.unwinding) return settle(run, key, pc);
  return evaluate_one(run, key, pc);
}

Value evaluate_cell(RecalcRun& run, PassCell& cell) {
  const CellKey key = cell.key;
  if (run.depth == 0 && !run.unwinding) return settle(run, key, &cell);
  return evaluate_one(run, key, &cell);
}

Value fit_to_array_range(const Value& result, const RangeRef& range) {
  const uint32_t rows = range.end.row - range.start.row + 1;
  const uint32_t cols = range.end.col - range.start.col + 1;
  const uint64_t n = uint64_t(rows) * cols;
  if (n > kMaxEvalArrayCells) return Value::error(CellError::Num);
  if (!result.is_array()) {
    if (n == 1) return result;
    std::vector<Value> values(size_t(n), result);
    auto a = Array::from_rows(rows, cols, std::move(values));
    return a ? Value::from_array(std::move(*a)) : Value::error(CellError::Value);
  }
  const Array& src = result.as_array();
  if (n == 1) return src.data.empty() ? Value() : src.data.front();
  std::vector<Value> values;
  values.reserve(size_t(n));
  for (uint32_t i = 0; i < rows; ++i) {
    for (uint32_t j = 0; j < cols; ++j) {
      const uint64_t si = src.rows == 1 ? 0 : i;
      const uint64_t sj = src.cols == 1 ? 0 : j;
      const uint64_t k = si * src.cols + sj;
      if (si >= src.rows || sj >= src.cols || k >= src.data.size()) {
        values.push_back(Value::error(CellError::NA));
      } else {
        values.push_back(src.data[size_t(k)]);
      }
    }
  }
  auto a = Array::from_rows(rows, cols, std::move(values));
  return a ? Value::from_array(std::move(*a)) : Value::error(CellError::Value);
}

bool spill_area_occupied(const Sheet& sheet, CellRef anchor, const RangeRef& area) {
  for (const CellEntry e : sheet.cells.iter_range(area)) {
    if (e.row == anchor.row && e.col == anchor.col) continue;
    if (!e.cell.value.is_empty() || e.cell.formula) return true;
  }
  return false;
}

bool spill_fits(const RecalcRun& run, const Sheet& sheet, const CellKey& anchor, const Array& array) {
  const SpillArea a = spill_area_of(anchor.row, anchor.col, array);
  if (a.r2 > kMaxRow || a.c2 > kMaxCol) return false;
  const RangeRef area{{a.r1, a.c1}, {a.r2, a.c2}};
  for (const RangeRef& m : sheet.merges)
    if (RangeRef::intersect(m, area)) return false;
  const CellRef at{anchor.row, anchor.col};
  for (const Table& t : sheet.tables)
    if (t.range.contains(at)) return false;
  if (spill_area_occupied(sheet, at, area)) return false;
  if (sheet.spills.empty()) return true;
  // Old spilled values block only where they belong to the stored spill of
  // another anchor that this pass does not recompute (and lie outside the
  // anchor's own old area, which it is about to replace).
  std::optional<RangeRef> own;
  if (auto it = sheet.spill_ranges.find(at); it != sheet.spill_ranges.end()) own = it->second;
  for (const auto& [other, range] : sheet.spill_ranges) {
    if (other == at) continue;
    if (run.cells.contains(CellKey{anchor.sheet, other.row, other.col})) continue;
    const auto cut = RangeRef::intersect(range, area);
    if (!cut) continue;
    for (uint32_t r = cut->start.row;; ++r) {
      for (auto it = sheet.spills.lower_bound({r, cut->start.col});
           it != sheet.spills.end() && it->first.row == r && it->first.col <= cut->end.col; ++it) {
        if (!own || !own->contains(it->first)) return false;
      }
      if (r == cut->end.row) break;
    }
  }
  return true;
}

}  // namespace tavix
