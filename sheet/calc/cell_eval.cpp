#include "sheet/calc/cell_eval.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "sheet/calc/detail/plain_steps.h"
#include "sheet/calc/evaluator.h"
#include "sheet/calc/operators.h"
#include "sheet/calc/placed.h"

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

// How often the pass cell was met open so far.
uint32_t times_met(const RecalcRun& run, const PassCell& pc) noexcept {
  return run.times_met.empty() ? 0 : run.times_met[size_t(&pc - run.cells.all().data())];
}

// A re-entered cell: #CIRC!, or in iterative mode the previous iteration's
// value. The reader is the innermost running evaluation, or the cell itself
// when none runs.
[[gnu::noinline]] Value circular_read(RecalcRun& run, const CellKey& key, const PassCell& pc) {
  ++run.cycle_events;
  if (!run.iterative) {
    if (run.times_met.empty()) {
      run.times_met.assign(run.cells.size(), 0);
      // Every evaluation running now started with a count of 0.
      run.open_marks.assign(run.cells.size(), 0);
    }
    uint32_t& met = run.times_met[size_t(&pc - run.cells.all().data())];
    // Listed once, where it was first met (a count that would wrap stays).
    if (met == 0) run.circular.push_back(key);
    if (met != UINT32_MAX) ++met;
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

// --- Plain formulas
//
// A formula of constants, value operators (`+ - * / ^ & = <> < > <= >=`,
// prefix `-` and `+`, `%`) and references to single cells reads exactly
// those cells, in the order they are written, and does nothing else: no
// random draw, no spill, no reference made at run time. Two things follow.
//
// Its tree is taken apart once into the order the evaluator finishes its
// nodes, and every cell sharing the tree runs that list on a small stack of
// values, with the same operator functions the evaluator calls: the same
// value without an evaluator, a result record or a walk of the tree per
// cell.
//
// When the formula a pass asks for waits only on such formulas, the walk
// below finds the waiting ones first (depth first, in the order of reading,
// on its own stack) and evaluates them innermost first, each after what it
// reads, so none nests into another and none is started twice. The values
// are the ones the nested evaluation gives, and since plain formulas have
// no other effect, nothing else can tell the two apart. A walk that meets
// anything else (a waiting formula that is not plain, a cell already open,
// a cycle) leaves every cell as it found it and the nested evaluation runs
// as always, so circular references, random numbers and spills are met in
// the very same order.

bool plain_paths = true;

using detail::kMaxPlainStack;

bool is_value_operator(const FormulaExpr& e) noexcept {
  if (e.is(ExprKind::Binary)) return uint8_t(e.as_binary().op) < uint8_t(BinaryOp::Range);
  if (e.is(ExprKind::Unary)) {
    const UnaryOp op = e.as_unary().op;
    return op == UnaryOp::Negate || op == UnaryOp::Plus || op == UnaryOp::Percent;
  }
  return false;
}

// Appends the nodes under `e` in finishing order; false when the tree is
// not plain or too large. `depth` bounds the recursion.
bool add_plain_steps(const FormulaExpr& e, RecalcRun::PlainPlan& plan, size_t depth, size_t& stack) {
  if (depth > RecalcRun::PlainPlan::kMaxSteps) return false;
  switch (e.kind()) {
    case ExprKind::Number:
    case ExprKind::Text:
    case ExprKind::Bool:
    case ExprKind::Error:
    case ExprKind::Missing: ++stack; break;
    case ExprKind::Ref: {
      const Reference& r = e.as_ref();
      if (r.kind != RefKind::Cell || r.sheet.kind() == SheetSpec::Kind::Range) return false;
      ++stack;
      break;
    }
    case ExprKind::Paren: return add_plain_steps(*e.as_paren().child, plan, depth + 1, stack);
    case ExprKind::Unary:
      if (!is_value_operator(e) || !add_plain_steps(*e.as_unary().child, plan, depth + 1, stack)) return false;
      break;
    case ExprKind::Binary:
      if (!is_value_operator(e) || !add_plain_steps(*e.as_binary().left, plan, depth + 1, stack) ||
          !add_plain_steps(*e.as_binary().right, plan, depth + 1, stack))
        return false;
      --stack;
      break;
    default: return false;
  }
  if (stack > kMaxPlainStack || plan.size == RecalcRun::PlainPlan::kMaxSteps) return false;
  plan.steps[plan.size++] = &e;
  return true;
}

// The plan of a tree (kept while no other tree takes its place).
inline const RecalcRun::PlainPlan& plain_plan(RecalcRun& run, const FormulaExpr& root) {
  const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(&root)) * 0x9E3779B97F4A7C15ull;
  RecalcRun::PlainPlan& plan = run.plain_plans[size_t(h >> 61) % run.plain_plans.size()];
  if (plan.root == &root) return plan;
  plan.root = &root;
  plan.size = 0;
  size_t stack = 0;
  plan.plain = add_plain_steps(root, plan, 0, stack);
  return plan;
}

bool is_plain(RecalcRun& run, const PassCell& pc) {
  if (!plain_paths || run.cells.array_formula(pc)) return false;
  const FormulaExpr* root = run.cells.root(pc);
  return root && plain_plan(run, *root).plain;
}

// The plan of a cell an ordering walk meets, kept by entry for the rest of
// the pass (RecalcRun::order_plans, sized by the walk). `plain` is
// is_plain's answer; its steps lie in order_steps from `first` on.
RecalcRun::KeptPlan kept_plan(RecalcRun& run, const PassCell& pc) {
  RecalcRun::KeptPlan& kept = run.order_plans[size_t(&pc - run.cells.all().data())];
  if (kept.known) return kept;
  kept.known = 1;
  kept.plain = is_plain(run, pc);
  if (!kept.plain) return kept;
  // Cells sharing a shape share its steps: the walk meets them one after
  // the other.
  const FormulaExpr* root = run.cells.root(pc);
  if (root == run.order_last_root) {
    kept.first = run.order_last.first;
    kept.size = run.order_last.size;
    return kept;
  }
  const RecalcRun::PlainPlan& plan = plain_plan(run, *root);
  kept.first = uint32_t(run.order_steps.size());
  kept.size = plan.size;
  run.order_steps.insert(run.order_steps.end(), plan.steps.begin(), plan.steps.begin() + plan.size);
  run.order_last_root = root;
  run.order_last = kept;
  return kept;
}

// The sheet a plain formula's reference reads; none for a sheet that is
// gone (#REF!).
inline std::optional<uint64_t> read_sheet(const RecalcRun& run, const PassCell& reader, const Reference& ref) {
  if (ref.sheet.kind() != SheetSpec::Kind::Single) return run.cells.sheet(reader);
  if (auto s = run.book.sheet_index(ref.sheet.first())) return uint64_t(*s);
  return std::nullopt;
}

Value evaluate_cell_entry(RecalcRun& run, PassCell& cell);

// What a plain formula reads at a cell: RecalcRun::cell_value, without
// looking the cell up twice.
Value read_plain(RecalcRun& run, uint64_t sheet, CellRef at) {
  const CellKey key{sheet, at.row, at.col};
  if (PassCell* d = run.cells.find(key)) {
    // Iterative calculation notes reads of cycle cells on the way.
    if (d->state == PassState::Done && !run.iterative) return run.cells.value(*d);
    return evaluate_cell_entry(run, *d);
  }
  if (!run.spills.empty()) return run.RecalcRun::cell_value(sheet, at.row, at.col);
  return run.outside_value(key);
}

// The value of a plain formula, as evaluate_formula gives it.
Value evaluate_plain(RecalcRun& run, const PassCell& pc) {
  // Copied out: a read may evaluate other formulas, whose plans may take
  // this one's place.
  std::array<const FormulaExpr*, RecalcRun::PlainPlan::kMaxSteps> steps;
  size_t n = 0;
  const size_t entry = size_t(&pc - run.cells.all().data());
  if (entry < run.order_plans.size() && run.order_plans[entry].plain) {
    // Met by an ordering walk: its plan is kept.
    const RecalcRun::KeptPlan kept = run.order_plans[entry];
    n = kept.size;
    std::copy_n(run.order_steps.begin() + kept.first, n, steps.begin());
  } else {
    const RecalcRun::PlainPlan& plan = plain_plan(run, *run.cells.root(pc));
    n = plan.size;
    std::copy_n(plan.steps.begin(), n, steps.begin());
  }
  const bool d1904 = run.book.date_system == DateSystem::D1904;
  const CellRef anchor = run.cells.anchor(pc);
  return detail::run_plain_steps(steps.data(), n, d1904, [&](const Reference& r) {
    if (auto sheet = read_sheet(run, pc, r)) return read_plain(run, *sheet, placed_cell(r, anchor));
    return Value::error(CellError::Ref);
  });
}

// The pass cell a plain formula's reference reads, if it is one.
PassCell* read_cell(RecalcRun& run, const PassCell& reader, const Reference& ref) {
  const auto sheet = read_sheet(run, reader, ref);
  if (!sheet) return nullptr;
  const CellRef at = placed_cell(ref, run.cells.anchor(reader));
  return run.cells.find(CellKey{*sheet, at.row, at.col});
}

enum : uint8_t { kUnmet = 0, kOnStack = 1, kOrdered = 2 };
constexpr uint32_t kNoLink = UINT32_MAX;

// The walk keeps its stack and its order in links by entry (a walk down a
// chain of a million allocates nothing but the links, once per pass): a
// cell on the stack links to the one below it, an ordered cell to the one
// after it.
struct PlainOrder {
  uint32_t first = kNoLink;  // the order, innermost first; `pc` itself last
  bool alone = false;        // `pc` waits on nothing: the order is `pc` alone
};

// Puts the waiting plain formulas `pc` waits on in order, innermost first,
// `pc` last; nothing (and every mark cleared) when the walk meets something
// it does not take.
std::optional<PlainOrder> order_plain(RecalcRun& run, PassCell& pc) {
  {
    // Nearly every formula waits on nothing (a pass asks for its cells in
    // order): no walk, no links.
    const RecalcRun::PlainPlan& plan = plain_plan(run, *run.cells.root(pc));
    bool waits = false;
    for (size_t k = 0; k < plan.size && !waits; ++k) {
      const FormulaExpr& e = *plan.steps[k];
      if (!e.is(ExprKind::Ref)) continue;
      const PassCell* d = read_cell(run, pc, e.as_ref());
      waits = d && d->state != PassState::Done;
    }
    if (!waits) return PlainOrder{kNoLink, true};
  }
  PassCellList& all = run.cells.all();
  std::vector<uint32_t>& link = run.order_links;
  if (link.size() != all.size()) link.assign(all.size(), kNoLink);
  if (run.order_plans.size() != all.size()) {
    run.order_plans.assign(all.size(), RecalcRun::KeptPlan{});
    run.order_steps.clear();
    run.order_last_root = nullptr;
  }
  const auto index = [&](const PassCell& c) { return uint32_t(&c - all.data()); };
  uint32_t top = kNoLink;
  PlainOrder order;
  uint32_t last = kNoLink;
  const auto push = [&](PassCell& c) {
    c.order_mark = kOnStack;
    c.order_next = 0;
    link[index(c)] = top;
    top = index(c);
  };
  const auto give_up = [&]() -> std::optional<PlainOrder> {
    for (uint32_t i = top; i != kNoLink; i = link[i]) all[i].order_mark = kUnmet;
    for (uint32_t i = order.first; i != kNoLink; i = link[i]) all[i].order_mark = kUnmet;
    return std::nullopt;
  };
  push(pc);
  while (top != kNoLink) {
    PassCell& reader = all[top];
    const RecalcRun::KeptPlan plan = kept_plan(run, reader);
    PassCell* wait = nullptr;
    while (reader.order_next < plan.size && !wait) {
      const FormulaExpr& e = *run.order_steps[plan.first + reader.order_next++];
      if (!e.is(ExprKind::Ref)) continue;
      PassCell* d = read_cell(run, reader, e.as_ref());
      if (!d || d->state == PassState::Done || d->order_mark == kOrdered) continue;
      if (d->state != PassState::Waiting || d->order_mark == kOnStack) return give_up();
      wait = d;
    }
    if (wait) {
      if (!kept_plan(run, *wait).plain) return give_up();
      push(*wait);
      continue;
    }
    const uint32_t done = top;
    top = link[done];
    reader.order_mark = kOrdered;
    link[done] = kNoLink;
    if (last == kNoLink) {
      order.first = done;
    } else {
      link[last] = done;
    }
    last = done;
  }
  return order;
}

// One cell, on the machine stack of whoever asks.
Value evaluate_waiting(RecalcRun& run, const CellKey& key, PassCell* pc);

std::atomic<uint64_t> g_self_holding_results{0};

// The value of a formula that is not plain, as evaluate_formula gives it;
// `reads_itself` is set instead when the result is a reference whose array
// holds the cell itself. evaluate_waiting turns such an array into #CIRC!
// whole: its elements are never looked at, but reading them is what meets
// the cell open (and evaluates the other formulas of the area, in the
// order a read takes them). So the area's formula cells are read in that
// order and the array is not built: =TRIMRANGE(A:A) filled down column A,
// with a value at the foot of the column, no longer builds an array of a
// million values per cell. Only where the rule is known to hold before
// the read: for a cell an abandoned evaluation of it met open before, and
// for a cell no abandoned evaluation met at all (its read of itself then
// lists it as re-entered, which is what evaluate_waiting tests).
Value evaluate_tree(RecalcRun& run, const CellKey& key, const PassCell& pc, const RecalcRun::MetBefore* met,
                    bool& reads_itself) {
  Evaluator ev(run, key.sheet, key.row, key.col);
  ev.anchor = run.cells.anchor(pc);
  EvalResult r = ev.evaluate_expr(*run.cells.root(pc));
  if (run.iterative || (met && !met->itself) || run.unwinding || !r.is_ranges() || r.ranges().size() != 1 ||
      run.cells.array_formula(pc))
    return ev.result_to_value(std::move(r));
  const SheetRange& given = r.ranges().front();
  const std::optional<SheetRange> area = given.sheet == key.sheet ? ev.array_area(given) : std::nullopt;
  const Sheet* sheet = run.book.sheet(size_t(key.sheet));
  if (!area || !sheet) return ev.result_to_value(std::move(r));
  const RangeRef norm = RangeRef::from_corners(area->range.start.row, area->range.start.col, area->range.end.row,
                                               area->range.end.col);
  if (key.row < norm.start.row || key.row > norm.end.row || key.col < norm.start.col || key.col > norm.end.col)
    return ev.result_to_value(std::move(r));
  // A done cell read changes nothing: the walk of a range read skips it.
  if (!run.walk_placed_formulas(key.sheet, *sheet, norm)) return dropped();
  reads_itself = true;
  g_self_holding_results.fetch_add(1, std::memory_order_relaxed);
  return Value::error(CellError::Circ);
}

// The quick answers (a done cell, a cell outside the pass, an abandoned
// evaluation, a re-entry) in a small frame of their own: a range read over
// a circular column asks for them millions of times, and the evaluation's
// large frame (in sanitized builds, a poisoned one) is set up only for a
// cell that is evaluated.
Value evaluate_one(RecalcRun& run, const CellKey& key, PassCell* pc) {
  if (pc && pc->state == PassState::Done) {
    if (run.iterative && run.cycle_tainted.contains(key)) run.touched_cycle = true;
    return run.cells.value(*pc);
  }
  if (!pc) return run.outside_value(key);
  if (run.unwinding) return dropped();
  if (pc->state == PassState::Open) return circular_read(run, key, *pc);
  return evaluate_waiting(run, key, pc);
}

// A waiting cell: evaluated here, or refused when the stack is too deep.
[[gnu::noinline]] Value evaluate_waiting(RecalcRun& run, const CellKey& key, PassCell* pc) {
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
  const uint64_t events_mark = run.cycle_events;
  const uint32_t met_count = times_met(run, *pc);
  if (!run.open_marks.empty()) run.open_marks[size_t(pc - run.cells.all().data())] = met_count;
  RecalcRun::MetBefore* met = nullptr;
  if (!run.met_before.empty()) {
    auto it = run.met_before.find(key);
    if (it != run.met_before.end()) met = &it->second;
  }
  // Whether the evaluation met the cell itself open since it started,
  // directly or through the cells it read.
  const auto met_itself_now = [&] { return run.cycle_events != events_mark && times_met(run, *pc) != met_count; };

  bool reads_itself = false;
  Value v = is_plain(run, *pc) ? evaluate_plain(run, *pc) : evaluate_tree(run, key, *pc, met, reads_itself);
  const Sheet* sheet = run.book.sheet(size_t(key.sheet));
  // The range of an array formula: every cell of it shows a value.
  std::optional<RangeRef> array_range;
  if (run.cells.array_formula(*pc) && sheet) {
    const CellPtr cell = sheet->cell_at(key.row, key.col);
    if (cell && cell->formula && cell->formula->array) {
      array_range = *cell->formula->array;
      v = fit_to_array_range(v, *array_range);
    }
  }

  --run.depth;
  run.chain.pop_back();
  if (run.unwinding) {
    // Abandoned: it will run again and meet its re-entries again; the ones
    // it met so far stay listed where they were first met.
    pc->state = PassState::Waiting;
    run.mark_for_walks(*pc);
    if (met_itself_now()) {
      RecalcRun::MetBefore& m = met ? *met : run.met_before[key];
      m.itself = true;
    }
    run.touched_cycle = saved_touch;
    return dropped();
  }
  bool met_itself = false;
  if (met) {
    met_itself = met->itself;
    run.met_before.erase(key);
  }
  if (run.iterative) {
    if (run.touched_cycle) {
      run.cycle_tainted.insert(key);
    } else {
      run.cycle_tainted.erase(key);
    }
  }
  run.touched_cycle = run.touched_cycle || saved_touch;

  if (reads_itself || (v.is_array() && !run.iterative && (met_itself || met_itself_now()))) {
    // An array that holds the formula's own value (=A1:A3 in A2) is a
    // circular reference as a whole, as a single value reading itself is:
    // spilling the rest would feed the next calculation its own output.
    // An array formula shows it in every cell of its range.
    v = Value::error(CellError::Circ);
    if (array_range) v = fit_to_array_range(v, *array_range);
  }
  // Checked before it is recorded: a refused array never becomes a spill
  // of the pass, not even for a moment. The check reads the array's shape
  // only, so a refused array's elements are never looked at: a column of
  // =ROW(A:A) over a far value would scan a million numbers per cell.
  bool refused = false;
  if (v.is_array() && sheet) {
    const Array& a = v.as_array();
    refused = (a.rows >= 2 || a.cols >= 2) && !spill_fits(run, *sheet, key, a);
  }
  // Shape the value.
  if (v.is_empty()) {
    v = Value::number(0);
  } else if (v.is_array() && !refused && !keeps_empty_elements(*run.cells.root(*pc))) {
    v = zero_empty_elements(v);
  }
  if (v.is_array()) {
    const Array& a = v.as_array();
    if (a.rows >= 2 || a.cols >= 2) {
      if (refused) {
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
  run.cells.set_value(*pc, v);
  run.note_done(*pc);
  return v;
}

// A cell asked for from outside any evaluation: evaluated with an explicit
// chain of parked cells whenever the machine stack would grow too deep.
Value settle_on_stack(RecalcRun& run, const CellKey& key, PassCell* pc) {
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
      PassCell& taken = *run.cells.find(work.back());
      taken.state = PassState::Waiting;
      run.mark_for_walks(taken);
      run.chain.pop_back();
      --run.parked;
    } else {
      run.unwinding = false;
      // Park the abandoned evaluations, outermost first (the first is the
      // cell just tried, already on `work`), then go for the refused cell.
      for (size_t i = 0; i < run.abandoned.size(); ++i) {
        const CellKey& c = run.abandoned[i];
        PassCell& parked = *run.cells.find(c);
        parked.state = PassState::Open;
        // No evaluation of it runs: once met, meeting it again tells nothing.
        if (!run.open_marks.empty()) run.open_marks[size_t(&parked - run.cells.all().data())] = 0;
        run.chain.push_back(c);
        ++run.parked;
        if (i > 0) work.push_back(c);
      }
      work.push_back(run.deferred);
    }
    v = work.size() == 1 ? evaluate_one(run, key, pc) : evaluate_one(run, work.back(), run.cells.find(work.back()));
  }
}

// A waiting plain formula whose pass cells are all done (a running total's
// cell above, a cell of a level the workers finished, the cell before it in
// an order of order_plain): nothing it reads can open a nested evaluation or
// meet a cycle, so its value is evaluate_one's without the nesting's
// bookkeeping. None (nothing changed) where that does not hold for certain:
// cells met before in an abandoned evaluation, or an array read.
std::optional<Value> finish_plain(RecalcRun& run, PassCell& pc) {
  if (!run.met_before.empty()) return std::nullopt;
  Value v = evaluate_plain(run, pc);
  if (v.is_array()) return std::nullopt;
  if (v.is_empty()) v = Value::number(0);
  pc.state = PassState::Done;
  run.cells.set_value(pc, v);
  run.note_done(pc);
  return v;
}

// A cell asked for from outside any evaluation.
Value settle(RecalcRun& run, const CellKey& key, PassCell* pc) {
  if (!pc || pc->state != PassState::Waiting) return evaluate_one(run, key, pc);
  // Iterative calculation follows which evaluations read a cycle through
  // the nesting itself: it keeps the nested evaluation.
  if (run.iterative || !run.chain.empty() || !is_plain(run, *pc)) return settle_on_stack(run, key, pc);
  const std::optional<PlainOrder> order = order_plain(run, *pc);
  if (order && order->alone) {
    if (std::optional<Value> v = finish_plain(run, *pc)) return std::move(*v);
  }
  if (!order || order->alone) return settle_on_stack(run, key, pc);
  // Only the last one is `pc` itself; the others wait on nothing left.
  PassCellList& all = run.cells.all();
  Value v;
  for (uint32_t i = order->first; i != kNoLink;) {
    PassCell& c = all[i];
    i = run.order_links[i];
    c.order_mark = kUnmet;
    if (std::optional<Value> done = finish_plain(run, c)) {
      v = std::move(*done);
    } else {
      v = settle_on_stack(run, run.cells.key(c), &c);
    }
  }
  return v;
}

// --- A pass of plain formulas read along their columns
//
// When every formula of a fresh pass is plain and every one that reads a
// formula cell of the pass reads only cells of its own column strictly
// below it (a chain read downwards), or only cells strictly above it, the
// pass's cells taken in rows from the far end evaluate each one after all
// it reads: no cycle can form, nothing nests, and no ordering walk is
// needed. Plain formulas have no other effect, so the values are the ones
// the pass's own order gives.

std::atomic<uint64_t> g_row_order_cells{0};

enum class ReadWay : uint8_t { None, Down, Up, Other };

// The pass column one reference read last, and its sheet: the cells of a
// column sharing a shape read the same columns row after row, which are
// then looked up once instead of at every read.
struct ColumnRead {
  uint64_t sheet = UINT64_MAX;
  uint32_t col = 0;
  uint32_t column = PassCells::kNoColumn;
  const Sheet* stored = nullptr;  // the sheet itself (none beyond the sheet list)

  const PassCell* find(const RecalcRun& run, uint64_t s, CellRef at) noexcept {
    if (s != sheet || at.col != col) {
      sheet = s;
      col = at.col;
      column = run.cells.column_index(s, at.col);
      stored = run.book.sheet(size_t(s));
    }
    return run.cells.find_in(column, at.row);
  }
};
using ColumnReads = std::array<ColumnRead, RecalcRun::PlainPlan::kMaxSteps>;

// The cells of a pass looked at before it is known whether enough of them
// read the pass.
constexpr size_t kRowOrderProbe = 256;

// The references of a plain formula's steps that name a sheet of the book,
// with that sheet, for the cells of one sheet: what read_way looks at.
struct PlainReads {
  const FormulaExpr* root = nullptr;
  uint64_t sheet = UINT64_MAX;
  uint8_t size = 0;
  std::array<const Reference*, RecalcRun::PlainPlan::kMaxSteps> refs{};
  std::array<uint64_t, RecalcRun::PlainPlan::kMaxSteps> sheets{};
  ColumnReads columns{};
};

void take_reads(RecalcRun& run, const PassCell& pc, const RecalcRun::PlainPlan& plan, PlainReads& reads) {
  reads.root = plan.root;
  reads.sheet = run.cells.sheet(pc);
  reads.size = 0;
  for (size_t k = 0; k < plan.size; ++k) {
    const FormulaExpr& e = *plan.steps[k];
    if (!e.is(ExprKind::Ref)) continue;
    const auto sheet = read_sheet(run, pc, e.as_ref());
    if (!sheet) continue;
    reads.refs[reads.size] = &e.as_ref();
    reads.sheets[reads.size] = *sheet;
    ++reads.size;
  }
}

// How the plain formula of `pc` reads the pass's formula cells: None when
// it reads none of them.
ReadWay read_way(RecalcRun& run, const PassCell& pc, PlainReads& reads) {
  const CellKey own = run.cells.key(pc);
  const CellRef anchor = run.cells.anchor(pc);
  ReadWay way = ReadWay::None;
  for (size_t k = 0; k < reads.size; ++k) {
    const uint64_t sheet = reads.sheets[k];
    const CellRef at = placed_cell(*reads.refs[k], anchor);
    if (!reads.columns[k].find(run, sheet, at)) continue;
    if (sheet != own.sheet || at.col != own.col || at.row == own.row) return ReadWay::Other;
    const ReadWay here = at.row > own.row ? ReadWay::Down : ReadWay::Up;
    if (way != ReadWay::None && way != here) return ReadWay::Other;
    way = here;
  }
  return way;
}

// --- Stretches of one form
//
// A column of one shape gives a pass entries of one form on consecutive
// rows, one after the other (the same tree, anchored at each cell). Their
// plan and where each of their reads lands are worked out once for the
// stretch: every read is then a row of one column, the same row for every
// cell (an absolute row, or a tree anchored elsewhere) or the cell's own
// row moved by a fixed distance.

// The end of the stretch that starts at entry `i`, and the start of the one
// that ends just before entry `end`.
inline size_t stretch_end(const PassCells& cells, size_t i) noexcept { return cells.stretch_end(i, cells.size()); }
inline size_t stretch_begin(const PassCellList& all, size_t end) noexcept {
  size_t j = end - 1;
  const PassCell* const cells = all.data();
  while (j > 0 && detail::row_and_form(cells[j]) == detail::row_and_form(cells[j - 1]) + 1) --j;
  while (j > 0 && all[j - 1].form == all[end - 1].form && all[j].row == all[j - 1].row + 1) --j;
  return j;
}

struct ColumnStretch {
  struct Read {
    uint64_t sheet = 0;
    uint32_t col = 0;
    uint32_t column = PassCells::kNoColumn;  // the pass's column there
    const Sheet* stored = nullptr;           // the sheet itself (none beyond the sheet list)
    bool fixed = false;
    int64_t offset = 0;  // the row read, or its distance from the cell's row
    uint32_t row_for(uint32_t row) const noexcept { return uint32_t(fixed ? offset : int64_t(row) + offset); }
  };
  // The plan's steps, kept here: another cell's plain way may take the
  // plan's slot meanwhile.
  std::array<const FormulaExpr*, RecalcRun::PlainPlan::kMaxSteps> steps{};
  uint8_t size = 0;
  uint8_t reads_size = 0;
  std::array<Read, RecalcRun::PlainPlan::kMaxSteps> reads{};
  // By read: a cursor of its own down the stored column it reads, whose
  // next row lies a few slots from the last (finish_in_stretch).
  std::array<BandCursor, RecalcRun::PlainPlan::kMaxSteps> stored{};
};

// The stretch of entries `first` to `last` (one form, consecutive rows), its
// reads in the order of the plan's references; false when its formula is no
// plain one, is an array formula, names a sheet that is gone, or a read
// wraps past the sheet's last row between the two: its cells are then
// taken one by one.
bool take_stretch(RecalcRun& run, const PassCell& first, const PassCell& last, ColumnStretch& out) {
  if (run.cells.array_formula(first)) return false;
  const FormulaExpr* root = run.cells.root(first);
  if (!root) return false;
  const RecalcRun::PlainPlan& plan = plain_plan(run, *root);
  if (!plan.plain) return false;
  std::copy_n(plan.steps.begin(), plan.size, out.steps.begin());
  out.size = plan.size;
  out.reads_size = 0;
  const CellRef from = run.cells.anchor(first);
  const CellRef to = run.cells.anchor(last);
  const int64_t rows = int64_t(last.row) - int64_t(first.row);
  for (size_t k = 0; k < out.size; ++k) {
    const FormulaExpr& e = *out.steps[k];
    if (!e.is(ExprKind::Ref)) continue;
    const auto sheet = read_sheet(run, first, e.as_ref());
    if (!sheet) return false;
    const CellRef a = placed_cell(e.as_ref(), from);
    const CellRef b = placed_cell(e.as_ref(), to);
    if (a.col != b.col) return false;
    ColumnStretch::Read& r = out.reads[out.reads_size++];
    r.sheet = *sheet;
    r.col = a.col;
    r.column = run.cells.column_index(*sheet, a.col);
    r.stored = run.book.sheet(size_t(*sheet));
    if (a.row == b.row) {
      r.fixed = true;
      r.offset = a.row;
    } else if (int64_t(b.row) - int64_t(a.row) == rows) {
      r.fixed = false;
      r.offset = int64_t(a.row) - int64_t(first.row);
    } else {
      return false;
    }
  }
  return true;
}

// Gives a waiting cell the number its steps gave: it is done.
bool finished_as(RecalcRun& run, PassCell& pc, double v) {
  pc.state = PassState::Done;
  run.cells.set_number(pc, v);
  run.note_done(pc);
  return true;
}

// finish_numbers for a cell of a stretch taken with take_stretch.
bool finish_in_stretch(RecalcRun& run, PassCell& pc, ColumnStretch& stretch, bool d1904) {
  if (pc.state != PassState::Waiting || !run.met_before.empty() || !run.spills.empty()) return false;
  const uint32_t row = pc.row;
  size_t nth = 0;
  double v = 0;
  const bool numbers = detail::run_number_steps(stretch.steps.data(), stretch.size, d1904, [&](const Reference&, double& d) {
    const ColumnStretch::Read& r = stretch.reads[nth++];
    const uint32_t at = r.row_for(row);
    if (const PassCell* c = run.cells.find_in(r.column, at)) return c->state == PassState::Done && run.cells.number(*c, d);
    return r.stored && stretch.stored[nth - 1].number(*r.stored, at, r.col, d);
  }, v);
  return numbers && finished_as(run, pc, v);
}

// A stretch's steps made ready for doubles once, for all its cells: the
// constants checked, the operators known to take numbers, and each read
// sorted by where it lands. A stretch whose steps meet a value that is no
// number whatever the cells hold (a text or truth constant, a comparison,
// a join) has none.
struct StretchCode {
  enum class Op : uint8_t { Number, Read, Binary, Unary };
  struct Step {
    Op op = Op::Number;
    uint8_t read = 0;  // Read: the stretch's read
    BinaryOp binary = BinaryOp::Add;
    UnaryOp unary = UnaryOp::Negate;
    double number = 0;
  };
  // Where a read lands: the cell stores only (no formula of the pass in
  // that column), the cell just finished before (a running total's cell
  // above, a chain's cell below), or anywhere (looked up as
  // finish_in_stretch looks it up).
  enum class Lands : uint8_t { Stored, Previous, Anywhere };
  std::array<Step, RecalcRun::PlainPlan::kMaxSteps> steps{};
  uint8_t size = 0;
  std::array<Lands, RecalcRun::PlainPlan::kMaxSteps> lands{};
  // By read: where the pass's column it reads keeps its entries.
  std::array<PassCells::Steps, RecalcRun::PlainPlan::kMaxSteps> columns{};
  // Steps of two reads and an operator, one read of the previous cell and
  // one of the stores: which of the two reads the previous cell.
  static constexpr uint8_t kNoChain = UINT8_MAX;
  uint8_t chained = kNoChain;
};

bool make_stretch_code(const RecalcRun& run, const PassCell& first, const ColumnStretch& stretch, bool down,
                       StretchCode& code) {
  code.size = 0;
  size_t nth = 0;
  size_t top = 0;
  const uint64_t own_sheet = run.cells.sheet(first);
  const uint32_t own_col = run.cells.col(first);
  for (size_t i = 0; i < stretch.size; ++i) {
    const FormulaExpr& e = *stretch.steps[i];
    StretchCode::Step& step = code.steps[code.size++];
    switch (e.kind()) {
      case ExprKind::Number:
        step.op = StretchCode::Op::Number;
        if (!detail::constant_number(e.as_number(), step.number)) return false;
        ++top;
        break;
      case ExprKind::Ref: {
        if (nth >= stretch.reads_size) return false;
        step.op = StretchCode::Op::Read;
        step.read = uint8_t(nth);
        const ColumnStretch::Read& r = stretch.reads[nth];
        code.columns[nth] = run.cells.steps_of(r.column);
        if (r.column == PassCells::kNoColumn && !r.fixed) {
          code.lands[nth] = StretchCode::Lands::Stored;
        } else if (!r.fixed && r.sheet == own_sheet && r.col == own_col && r.offset == (down ? 1 : -1)) {
          code.lands[nth] = StretchCode::Lands::Previous;
        } else {
          code.lands[nth] = StretchCode::Lands::Anywhere;
        }
        ++nth;
        ++top;
        break;
      }
      case ExprKind::Binary:
        step.op = StretchCode::Op::Binary;
        step.binary = e.as_binary().op;
        if (uint8_t(step.binary) > uint8_t(BinaryOp::Pow) || top < 2) return false;
        --top;
        break;
      case ExprKind::Unary:
        step.op = StretchCode::Op::Unary;
        step.unary = e.as_unary().op;
        if (top < 1) return false;
        break;
      default: return false;
    }
    if (top > detail::kMaxPlainStack) return false;
  }
  if (top != 1 || nth != stretch.reads_size) return false;
  code.chained = StretchCode::kNoChain;
  if (code.size == 3 && code.steps[0].op == StretchCode::Op::Read && code.steps[1].op == StretchCode::Op::Read &&
      code.steps[2].op == StretchCode::Op::Binary) {
    using Lands = StretchCode::Lands;
    if (code.lands[0] == Lands::Previous && code.lands[1] == Lands::Stored) code.chained = 0;
    if (code.lands[0] == Lands::Stored && code.lands[1] == Lands::Previous) code.chained = 1;
  }
  return true;
}

// Cells of a stretch taken together: the numbers their stored reads give
// are gathered a block at a time, walking each column read once.
constexpr size_t kStretchBlock = 256;

// finish_in_stretch for the cells of a stretch from entry `at` on, towards
// its far end `end` (exclusive; below `at` when `down`), as long as each
// is waiting and its steps meet numbers only: what finish_in_stretch gives
// them, read and computed the same way, without working each read out
// again for each cell. The number of cells finished; the first one it
// leaves is left as it was.
size_t finish_stretch_numbers(RecalcRun& run, ColumnStretch& stretch, const StretchCode& code, size_t at,
                              size_t end, bool down, bool d1904) {
  PassCellList& all = run.cells.all();
  PassCell* const cells = all.data();
  const size_t total = down ? at - end : end - at;  // end may be "one before 0"
  // A read anywhere, as finish_in_stretch reads it.
  const auto read_anywhere = [&](size_t nth, uint32_t row, double& d) {
    const ColumnStretch::Read& r = stretch.reads[nth];
    const uint32_t want = r.row_for(row);
    const PassCells::Steps& col = code.columns[nth];
    const PassCell* c = nullptr;
    if (col.step) {
      if (want >= col.first_row && want <= col.last_row)
        c = &cells[col.first + size_t(col.step) * (want - col.first_row)];
    } else if (r.column != PassCells::kNoColumn) {
      c = run.cells.find_in(r.column, want);
    }
    if (c) return c->state == PassState::Done && run.cells.number(*c, d);
    return r.stored && stretch.stored[nth].number(*r.stored, want, r.col, d);
  };
  std::array<std::array<double, kStretchBlock>, RecalcRun::PlainPlan::kMaxSteps> numbers;
  std::array<std::array<bool, kStretchBlock>, RecalcRun::PlainPlan::kMaxSteps> has;
  size_t done = 0;
  double previous = 0;
  while (done < total) {
    const size_t first = down ? at - done : at + done;
    const size_t count = std::min(kStretchBlock, total - done);
    const uint32_t row0 = cells[first].row;
    for (size_t nth = 0; nth < stretch.reads_size; ++nth) {
      const ColumnStretch::Read& r = stretch.reads[nth];
      if (code.lands[nth] != StretchCode::Lands::Stored) continue;
      if (r.stored) {
        gather_stored_numbers(*r.stored, r.col, r.row_for(row0), down ? -1 : 1, count, numbers[nth].data(),
                              has[nth].data());
      } else {
        std::fill_n(has[nth].data(), count, false);
      }
    }
    size_t j = 0;
    while (j < count) {
      if (code.chained != StretchCode::kNoChain && done > 0) {
        // The previous cell's number with a stored one (a running total, a
        // chain): the steps come down to one operator a cell.
        const bool left = code.chained == 0;
        const double* stored = numbers[left ? 1 : 0].data();
        const bool* stored_has = has[left ? 1 : 0].data();
        const BinaryOp op = code.steps[2].binary;
        // The loop for one operator, taken out of the cell's way (what
        // arithmetic_number gives for it).
        // Nothing in the loop opens an evaluation, so what note_done looks
        // at stays as it is.
        const bool noted = !run.times_met.empty();
        const auto chain = [&](auto apply) {
          size_t i = j;
          double last = previous;
          for (; i < count; ++i) {
            PassCell& pc = cells[down ? first - i : first + i];
            if (pc.state != PassState::Waiting || !stored_has[i]) break;
            double v = left ? apply(last, stored[i]) : apply(stored[i], last);
            if (!std::isfinite(v)) break;
            if (v == 0) v = 0.0;  // no negative zero
            last = v;
            run.cells.finish_number(pc, v);
            if (noted) run.note_done(pc);
          }
          done += i - j;
          j = i;
          previous = last;
        };
        const auto other = [&](double x, double y) {
          double r = 0;
          CellError error = CellError::Value;
          return arithmetic_number(op, x, y, r, error) ? r : std::numeric_limits<double>::quiet_NaN();
        };
        switch (op) {
          case BinaryOp::Add: chain([](double x, double y) { return x + y; }); break;
          case BinaryOp::Sub: chain([](double x, double y) { return x - y; }); break;
          case BinaryOp::Mul: chain([](double x, double y) { return x * y; }); break;
          default: chain(other); break;
        }
        if (j < count) return done;
        break;
      }
      {
        PassCell& pc = cells[down ? first - j : first + j];
        if (pc.state != PassState::Waiting) return done;
        const uint32_t row = pc.row;
        std::array<double, detail::kMaxPlainStack> stack;
        size_t top = 0;
        bool ok = true;
        for (size_t k = 0; k < code.size && ok; ++k) {
          const StretchCode::Step& step = code.steps[k];
          switch (step.op) {
            case StretchCode::Op::Number: stack[top++] = step.number; break;
            case StretchCode::Op::Read:
              switch (code.lands[step.read]) {
                case StretchCode::Lands::Stored:
                  ok = has[step.read][j];
                  if (ok) stack[top] = numbers[step.read][j];
                  ++top;
                  break;
                case StretchCode::Lands::Previous:
                  if (done > 0) {
                    stack[top++] = previous;
                    break;
                  }
                  [[fallthrough]];
                case StretchCode::Lands::Anywhere: ok = read_anywhere(step.read, row, stack[top++]); break;
              }
              break;
            case StretchCode::Op::Binary: {
              CellError error = CellError::Value;
              ok = arithmetic_number(step.binary, stack[top - 2], stack[top - 1], stack[top - 2], error);
              --top;
              break;
            }
            case StretchCode::Op::Unary: {
              const Value v = apply_unary_operator(step.unary, Value::number(stack[top - 1]), d1904);
              ok = v.is_number();
              if (ok) stack[top - 1] = v.as_number();
              break;
            }
          }
        }
        if (!ok) return done;
        previous = stack[0];
        pc.state = PassState::Done;
        run.cells.set_number(pc, previous);
        run.note_done(pc);
        ++done;
        ++j;
      }
    }
  }
  return done;
}

// pass_read_way for the cells `i` to `end` (exclusive) of a stretch whose
// reads of the pass (`landing`, with the spans of their columns) each
// land at a fixed distance from the cell's row in a column of one entry a
// row: the way with `way` the one found so far, `reading` counting the
// cells that read the pass; none for Other.
std::optional<ReadWay> stretch_read_way(const PassCellList& all, size_t i, size_t end,
                                        const ColumnStretch::Read* const* landing, const PassCells::Steps* spans,
                                        size_t landings, uint64_t own_sheet, uint32_t own_col, ReadWay way,
                                        size_t& reading) {
  for (size_t j = i; j < end; ++j)
    if (all[j].state != PassState::Waiting) return std::nullopt;
  const int64_t first = all[i].row, last = all[end - 1].row;
  // The rows whose reads land, one run per read, all of one way.
  size_t runs = 0;
  std::array<std::pair<int64_t, int64_t>, RecalcRun::PlainPlan::kMaxSteps> landed;
  for (size_t k = 0; k < landings; ++k) {
    const ColumnStretch::Read& r = *landing[k];
    const int64_t from = std::max(first, int64_t(spans[k].first_row) - r.offset);
    const int64_t to = std::min(last, int64_t(spans[k].last_row) - r.offset);
    if (from > to) continue;
    if (r.sheet != own_sheet || r.col != own_col || r.offset == 0) return std::nullopt;
    const ReadWay here = r.offset > 0 ? ReadWay::Down : ReadWay::Up;
    if (way != ReadWay::None && way != here) return std::nullopt;
    way = here;
    landed[runs++] = {from, to};
  }
  if (runs == 0) return way;
  // The cells of the union of the runs.
  std::sort(landed.begin(), landed.begin() + runs);
  int64_t covered = 0, reach = INT64_MIN;
  for (size_t k = 0; k < runs; ++k) {
    const auto [from, to] = landed[k];
    if (to <= reach) continue;
    covered += to - std::max(from, reach + 1) + 1;
    reach = to;
  }
  reading += size_t(covered);
  return way;
}

// The one way every formula of the pass that reads the pass's formula
// cells reads them; Other when the pass does not qualify, None when fewer
// than half of its formulas read the pass (the rest reading only cells
// outside it, a pass the workers take level by level, parallel.h).
// `stretches`: set when the pass holds a stretch of two cells or more that
// take_stretch took.
ReadWay pass_read_way(RecalcRun& run, bool& stretches) {
  if (!plain_paths || run.iterative || !run.met_before.empty() || !run.chain.empty() || !run.spills.empty())
    return ReadWay::Other;
  ReadWay way = ReadWay::None;
  // Cells sharing a shape come one after the other and share its plan (it
  // keeps its slot while no other tree is asked for) and its reads; a shape
  // with no reference reads nothing.
  PlainReads reads;
  size_t reading = 0;
  size_t seen = 0;
  const PassCellList& all = run.cells.all();
  ColumnStretch stretch;
  size_t one_by_one = 0;  // the entries before it are taken one by one
  for (size_t i = 0; i < all.size(); ++i) {
    const PassCell& pc = all[i];
    // A pass that starts with mostly formulas reading nothing of it (a
    // column over constants) is not looked at further.
    if (++seen == kRowOrderProbe && reading * 2 < seen) return ReadWay::None;
    // (A cell whose next entry holds another form is a stretch of one.)
    const bool alone = i + 1 == all.size() || all[i + 1].form != pc.form;
    const size_t end = alone || i < one_by_one ? i + 1 : stretch_end(run.cells, i);
    const bool whole = end - i > 1 && pc.state == PassState::Waiting && take_stretch(run, pc, all[end - 1], stretch);
    if (!whole) one_by_one = std::max(one_by_one, end);
    if (whole) {
      stretches = true;
      // The stretch's cells, each read landing in its column at the rows
      // worked out for the stretch.
      const uint64_t own_sheet = run.cells.sheet(pc);
      const uint32_t own_col = run.cells.col(pc);
      // Only the reads of a column of the pass may land in it; in a column
      // of one entry a row, exactly those of the rows it spans.
      std::array<const ColumnStretch::Read*, RecalcRun::PlainPlan::kMaxSteps> landing;
      std::array<PassCells::Steps, RecalcRun::PlainPlan::kMaxSteps> spans;
      size_t landings = 0;
      for (size_t k = 0; k < stretch.reads_size; ++k) {
        if (stretch.reads[k].column == PassCells::kNoColumn) continue;
        landing[landings] = &stretch.reads[k];
        spans[landings++] = run.cells.steps_of(stretch.reads[k].column);
      }
      // Reads that each land at a fixed distance in a column of one entry a
      // row land on a run of the stretch's rows, worked out at once for the
      // cells past the first kRowOrderProbe of the pass.
      const bool even = std::all_of(landing.begin(), landing.begin() + landings,
                                    [](const ColumnStretch::Read* r) { return !r->fixed; }) &&
                        std::all_of(spans.begin(), spans.begin() + landings,
                                    [](const PassCells::Steps& st) { return st.step != 0; });
      for (;; ++i) {
        if (even && seen >= kRowOrderProbe) {
          const std::optional<ReadWay> rest = stretch_read_way(all, i, end, landing.data(), spans.data(), landings,
                                                               own_sheet, own_col, way, reading);
          if (!rest) return ReadWay::Other;
          way = *rest;
          seen += end - i - 1;
          i = end - 1;
          break;
        }
        const PassCell& c = all[i];
        if (c.state != PassState::Waiting) return ReadWay::Other;
        ReadWay here = ReadWay::None;
        for (size_t k = 0; k < landings; ++k) {
          const ColumnStretch::Read& r = *landing[k];
          const uint32_t at = r.row_for(c.row);
          if (spans[k].step ? at < spans[k].first_row || at > spans[k].last_row : !run.cells.find_in(r.column, at))
            continue;
          if (r.sheet != own_sheet || r.col != own_col || at == c.row) return ReadWay::Other;
          const ReadWay one = at > c.row ? ReadWay::Down : ReadWay::Up;
          if (here != ReadWay::None && here != one) return ReadWay::Other;
          here = one;
        }
        if (here != ReadWay::None) {
          if (way != ReadWay::None && way != here) return ReadWay::Other;
          way = here;
          ++reading;
        }
        if (i + 1 == end) break;
        if (++seen == kRowOrderProbe && reading * 2 < seen) return ReadWay::None;
      }
      continue;
    }
    if (pc.state != PassState::Waiting || run.cells.array_formula(pc)) return ReadWay::Other;
    const FormulaExpr* root = run.cells.root(pc);
    if (!root) return ReadWay::Other;
    if (root != reads.root || run.cells.sheet(pc) != reads.sheet) {
      const RecalcRun::PlainPlan& plan = plain_plan(run, *root);
      if (!plan.plain) return ReadWay::Other;
      take_reads(run, pc, plan, reads);
    }
    if (reads.size == 0) continue;
    const ReadWay here = read_way(run, pc, reads);
    if (here == ReadWay::None) continue;
    if (here == ReadWay::Other || (way != ReadWay::None && way != here)) return ReadWay::Other;
    way = here;
    ++reading;
  }
  return reading * 2 >= run.cells.all().size() ? way : ReadWay::None;
}

// --- Numbers down a column
//
// In such a pass nearly every value a formula meets is a number: the
// constants of the column beside it and the results of the rows already
// done. A shape's steps are then run on doubles, each read straight from
// the pass entry or the stored cell, with the same operator functions the
// plain steps call. The first value that is not a number (a text, an empty
// cell, an error, a read of a cell not done) gives up with nothing changed,
// and the cell takes the plain way, which reads the same cells again.

// The plain plan of the shape met last by a row-order pass (cells sharing
// a shape come one after the other), and whether its references all read
// the cells' own sheet.
struct LastPlan {
  const FormulaExpr* root = nullptr;
  const RecalcRun::PlainPlan* plan = nullptr;
  bool own_sheet = false;
  // By the place of a read among the plan's reads.
  ColumnReads columns{};
};

// Finishes a waiting cell of a row-order pass whose formula meets numbers
// only; false, with nothing changed, for any other.
bool finish_numbers(RecalcRun& run, PassCell& pc, LastPlan& last) {
  if (pc.state != PassState::Waiting || !run.met_before.empty() || !run.spills.empty()) return false;
  const FormulaExpr* root = run.cells.root(pc);
  if (!root) return false;
  if (root != last.root) {
    last.root = root;
    last.plan = &plain_plan(run, *root);
    last.own_sheet = std::none_of(last.plan->steps.begin(), last.plan->steps.begin() + last.plan->size,
                                  [](const FormulaExpr* e) {
                                    return e->is(ExprKind::Ref) && e->as_ref().sheet.kind() == SheetSpec::Kind::Single;
                                  });
  }
  // The plan of an earlier cell may have been taken apart since (a cell
  // that took the plain way asked for other plans).
  const RecalcRun::PlainPlan& plan = *last.plan;
  if (plan.root != root || !plan.plain) {
    last.root = nullptr;
    return false;
  }
  const bool d1904 = run.book.date_system == DateSystem::D1904;
  const CellRef anchor = run.cells.anchor(pc);
  const uint64_t own = run.cells.sheet(pc);
  double v = 0;
  size_t nth = 0;
  const bool numbers = detail::run_number_steps(plan.steps.data(), plan.size, d1904, [&](const Reference& r, double& d) {
    uint64_t sheet = own;
    if (!last.own_sheet) {
      const auto named = read_sheet(run, pc, r);
      if (!named) return false;
      sheet = *named;
    }
    const CellRef at = placed_cell(r, anchor);
    ColumnRead& read = last.columns[nth++];
    if (const PassCell* c = read.find(run, sheet, at)) return c->state == PassState::Done && run.cells.number(*c, d);
    return read.stored && run.stored_number(*read.stored, at.row, at.col, d);
  }, v);
  return numbers && finished_as(run, pc, v);
}

Value evaluate_cell_entry(RecalcRun& run, PassCell& cell) {
  const CellKey key = run.cells.key(cell);
  if (run.depth == 0 && !run.unwinding) return settle(run, key, &cell);
  return evaluate_one(run, key, &cell);
}

// The cells of a row-order pass from the far end (`down`: the last first),
// stretch by stretch (ColumnStretch); a cell the stretch's numbers do not
// finish takes the plain way, which gives what finish_numbers would.
void evaluate_stretches(RecalcRun& run, bool down) {
  PassCellList& all = run.cells.all();
  const size_t n = all.size();
  const bool d1904 = run.book.date_system == DateSystem::D1904;
  ColumnStretch stretch;
  StretchCode code;
  bool whole = false;
  bool coded = false;
  for (size_t k = 0, lo = 0, hi = 0; k < n; ++k) {
    PassCell& pc = all[down ? n - 1 - k : k];
    const size_t at = size_t(&pc - all.data());
    if (at < lo || at >= hi) {
      // The stretch the cell starts.
      lo = at;
      hi = at + 1;
      if ((down ? at > 0 : at + 1 < n) && all[down ? at - 1 : at + 1].form == pc.form) {
        if (down) {
          lo = stretch_begin(all, hi);
        } else {
          hi = stretch_end(run.cells, lo);
        }
      }
      whole = hi - lo > 1 && take_stretch(run, all[lo], all[hi - 1], stretch);
      coded = whole && make_stretch_code(run, all[lo], stretch, down, code);
    }
    if (coded && run.met_before.empty() && run.spills.empty()) {
      // The rest of the stretch at once, up to a cell its numbers leave.
      const size_t done = finish_stretch_numbers(run, stretch, code, at, down ? lo - 1 : hi, down, d1904);
      if (done > 0) {
        k += done - 1;
        continue;
      }
      // Nor would finish_in_stretch finish the cell.
      if (!finish_plain(run, pc)) settle_on_stack(run, run.cells.key(pc), &pc);
      continue;
    }
    if (whole && finish_in_stretch(run, pc, stretch, d1904)) continue;
    if (!finish_plain(run, pc)) settle_on_stack(run, run.cells.key(pc), &pc);
  }
}

}  // namespace

bool keeps_empty_elements(const FormulaExpr& root) {
  if (!root.is(ExprKind::Function)) return false;
  const std::string_view name = root.as_function().name.view();
  return name == "GROUPBY" || name == "PIVOTBY";
}

void use_plain_formula_paths(bool on) noexcept { plain_paths = on; }

bool plain_formula_steps(const FormulaExpr& root, std::vector<const FormulaExpr*>& steps) {
  steps.clear();
  if (!plain_paths) return false;
  RecalcRun::PlainPlan plan;
  size_t stack = 0;
  if (!add_plain_steps(root, plan, 0, stack)) return false;
  steps.assign(plan.steps.begin(), plan.steps.begin() + plan.size);
  return true;
}

bool evaluate_in_row_order(RecalcRun& run) {
  bool stretches = false;
  const ReadWay way = pass_read_way(run, stretches);
  if (way != ReadWay::Down && way != ReadWay::Up) return false;
  PassCellList& all = run.cells.all();
  const size_t n = all.size();
  // The pass's cells lie in ascending order: a row below comes after.
  if (stretches) {
    evaluate_stretches(run, way == ReadWay::Down);
  } else {
    // No stretch to take (a column typed cell by cell holds a tree each).
    LastPlan last;
    for (size_t k = 0; k < n; ++k) {
      PassCell& pc = all[way == ReadWay::Down ? n - 1 - k : k];
      if (finish_numbers(run, pc, last)) continue;
      if (!finish_plain(run, pc)) settle_on_stack(run, run.cells.key(pc), &pc);
    }
  }
  g_row_order_cells.fetch_add(n, std::memory_order_relaxed);
  return true;
}

uint64_t row_order_cells_finished() noexcept { return g_row_order_cells.load(std::memory_order_relaxed); }

uint64_t self_holding_results() noexcept { return g_self_holding_results.load(std::memory_order_relaxed); }

Value evaluate_cell(RecalcRun& run, const CellKey& key) {
  PassCell* pc = run.cells.find(key);
  if (run.depth == 0 && !run.unwinding) return settle(run, key, pc);
  return evaluate_one(run, key, pc);
}

Value evaluate_cell(RecalcRun& run, PassCell& cell) { return evaluate_cell_entry(run, cell); }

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

namespace {

// Whether a spilled value of the store lies in `area` outside `own`.
bool spilled_outside(const SpillStore& spills, const RangeRef& area, std::optional<RangeRef> own) {
  // An area with its corners out of order contains no cell.
  if (own && (own->start.row > own->end.row || own->start.col > own->end.col)) own.reset();
  for (const SpillStore::Record* r : spills.records_meeting(area)) {
    const RangeRef cut = *RangeRef::intersect(r->area, area);
    const std::optional<RangeRef> kept = own ? RangeRef::intersect(cut, *own) : std::nullopt;
    uint64_t outside = cut.rows() * cut.cols() - (kept ? kept->rows() * kept->cols() : 0);
    // The anchor's cell of a record shows nothing.
    if (r->anchored && cut.contains(r->origin) && !(kept && kept->contains(r->origin))) --outside;
    if (outside > 0) return true;
  }
  return false;
}

}  // namespace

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
  if (sheet.spill_ranges.empty()) return true;
  std::optional<RangeRef> own;
  if (auto it = sheet.spill_ranges.find(at); it != sheet.spill_ranges.end()) own = it->second;
  // Most areas hold no old spilled value but the anchor's own: then nothing
  // blocks, with no look at the other anchors' areas.
  if (!spilled_outside(sheet.spills, area, own)) return true;
  // Only the areas meeting the new one can block it.
  for (const auto& [other, range] : run.spill_areas(anchor.sheet, sheet).meeting(area)) {
    if (other == at) continue;
    if (run.cells.contains(CellKey{anchor.sheet, other.row, other.col})) continue;
    const auto cut = RangeRef::intersect(range, area);
    if (!cut) continue;
    if (!sheet.spills.for_each_in(*cut, [&](CellRef c, const Value&) { return own && own->contains(c); }))
      return false;
  }
  return true;
}

}  // namespace tavix
