#include "sheet/calc/passes.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text/decimal.h"
#include "sheet/calc/cell_eval.h"
#include "sheet/calc/dependents.h"
#include "sheet/calc/detail/formula_tree_of.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/calc/tree_prefetch.h"
#include "sheet/calc/write_back.h"
#include "common/time/clock.h"
#include "sheet/formula/language.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

using ascii::decimal_text;

namespace {

// The iterative calculation's bound on evaluations, whatever the number of
// cells on cycles.
constexpr uint64_t kIterationBudget = 10'000'000;

// Whether a cycle cell has settled: its new value against the previous
// iteration's (or the stored value before the first), an empty value or
// #CIRC! counting as 0.
bool settled(const RecalcRun& run, const CellKey& x, double max_change) {
  const PassCell* pc = run.cells.find(x);
  if (!pc || pc->state != PassState::Done) return true;
  const Value fresh = run.cells.value(*pc);
  Value old;
  if (const Value* prev = run.previous.find(x)) {
    old = *prev;
  } else {
    old = run.stored_value(x);
  }
  if (old.is_empty() || (old.is_error() && old.as_error() == CellError::Circ)) old = Value::number(0);
  if (fresh.is_number() && old.is_number()) {
    const double d = fresh.as_number() - old.as_number();
    return std::fabs(d) < max_change || d == 0;
  }
  if (fresh.kind() != old.kind() || fresh.is_number()) return false;
  return value_equal(fresh, old);
}

// Re-evaluates the cells that read a cycle until the cycle settles or the
// limit is reached; the number of evaluations of those cells, the first
// one included.
uint32_t iterate(RecalcRun& run, const std::vector<CellKey>& list, const CalcSettings& settings) {
  std::vector<CellKey> tainted;
  for (const CellKey& k : list)
    if (run.cycle_tainted.contains(k)) tainted.push_back(k);
  const uint64_t n = std::max<uint64_t>(tainted.size(), 1);
  uint64_t limit = n <= kIterationBudget ? kIterationBudget / n : 0;
  limit = std::max<uint64_t>(limit, 1);
  limit = std::min<uint64_t>(limit, settings.max_iterations);
  if (limit < 2) return 1;
  for (uint64_t k = 1;;) {
    bool all = true;
    for (const auto& slot : run.cycle_cells) {
      if (!settled(run, slot.key, settings.max_change)) {
        all = false;
        break;
      }
    }
    if (all) return uint32_t(k);
    FlatMap<CellKey, Value> previous;
    previous.reserve(tainted.size());
    for (const CellKey& x : tainted) {
      PassCell* pc = run.cells.find(x);
      if (!pc) continue;
      if (pc->state == PassState::Done) *previous.try_emplace(x).first = run.cells.value(*pc);
      run.cells.clear_value(*pc);
      pc->state = PassState::Waiting;
    }
    run.previous = std::move(previous);
    run.forget_range_reads();
    for (const CellKey& x : tainted)
      if (run.spills.find(x)) run.spills.erase(x);
    for (const CellKey& x : tainted) evaluate_cell(run, x);
    ++k;
    if (k == limit) return uint32_t(limit);
  }
}

// Cells between two stages of the pass loop's prefetching.
constexpr size_t kPrefetchStage = 8;

// The formula cells of a pass over `list` (ascending), with their trees.
void gather_pass(const Workbook& workbook, const std::vector<CellKey>& list, PassCells& cells,
                 std::vector<Shared<FormulaTree>>& held) {
  cells.reserve(list.size());
  BandCursor cursor;
  for (const CellKey& key : list) {
    const Sheet* sheet = workbook.sheet(size_t(key.sheet));
    if (!sheet) continue;
    const CellPtr cell = cursor.get(*sheet, key.row, key.col);
    if (!cell || !cell->formula) continue;
    // The record's tree or shape, walked in place with its anchor.
    CellRef anchor;
    const FormulaExpr* root = detail::formula_tree_of(*cell->formula, held, anchor);
    if (!root) continue;
    cells.add(key, root, anchor, cell->formula->array.has_value());
  }
}

}  // namespace

bool profile_enabled() { return std::getenv("TABELLIUM_PROFILE") != nullptr; }

bool profile_detailed() {
  const char* level = std::getenv("TABELLIUM_PROFILE");
  return level && std::string_view(level) == "2";
}

void profile_line(const std::string& line) {
  std::string whole = line;
  whole.push_back('\n');
  const char* p = whole.data();
  size_t left = whole.size();
  while (left > 0) {
    const ssize_t w = ::write(STDERR_FILENO, p, left);
    if (w <= 0) return;
    p += w;
    left -= size_t(w);
  }
}

std::string profile_ms(double ms) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, ms, std::chars_format::fixed, 1);
  if (r.ec != std::errc()) return "0.0";
  return std::string(buf, r.ptr);
}

double clock_ms() { return now_millis().value_or(0.0); }

double fine_clock_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// The passes; the first one's cells come gathered in `first` when given.
void run_passes(CalcState& calc, Workbook& workbook, std::vector<CellKey> list, GatheredPass* first,
                uint64_t done_before = 0) {
  bool volatile_reseed = !calc.volatile_cells.empty();
  uint32_t passes = 0;
  std::vector<Shared<FormulaTree>> held;
  // A gathered first pass comes without its list: the keys of its cells
  // are the list (an empty list stands for them below), and a million of
  // them are not copied out.
  if (first && first->cells.empty()) first = nullptr;
  if (done_before > 0 && list.empty() && !first) {
    // Every cell was evaluated before the passes: the one pass, empty.
    calc.last_eval_count = done_before;
    calc.circular_cells.clear();
  }
  while (passes < kMaxPasses && (!list.empty() || first)) {
    if (!std::is_sorted(list.begin(), list.end())) {
      // A chain read downwards comes from its closure bottom first.
      if (std::is_sorted(list.rbegin(), list.rend())) {
        std::reverse(list.begin(), list.end());
      } else {
        std::sort(list.begin(), list.end());
      }
    }
    ++passes;

    // The formula cells of the pass, with the trees their records cache
    // (walked in place: never copied, never parsed again).
    held.clear();
    PassCells cells;
    // The first pass of a full recalculation comes straight after the
    // graph's build, which measured the extents of the stores it needs.
    const bool after_build = first != nullptr;
    if (first) {
      cells = std::move(first->cells);
      held = std::move(first->held);
      first = nullptr;
    } else {
      gather_pass(workbook, list, cells, held);
    }


    const double now = current_serial_now();
    const double t_eval = clock_ms();
    const double t_seal = fine_clock_ms();
    uint64_t random = calc.random_state;
    RecalcRun run(workbook, std::move(cells), random, now);
    run.iterative = workbook.calc.iterative;
    run.clipped_readers = &calc.clipped_readers;
    if (after_build) run.measured_extents = &calc.cell_extents;
    const double t_levels = fine_clock_ms();
    // The independent formulas first, on every core (parallel.h); the loop
    // below finds them done and evaluates the rest as always.
    // A chain of plain formulas read along its column needs no ordering:
    // its rows from the far end are the order.
    const size_t finished = evaluate_in_row_order(run) ? run.cells.all().size() : evaluate_independent_levels(run);
    const double t_loop = fine_clock_ms();
    // In ascending order, the order of the list. A formula's nodes are
    // separate heap blocks, scattered once a million of them were parsed:
    // the cells a little ahead get their roots and the nodes under them
    // loaded in stages (root, then a level deeper on each later stage, when
    // the level above is in cache), so evaluation seldom waits for memory.
    // Cells sharing a shape share its nodes: a root met at a stage just
    // before is in cache already and is not walked again. Cells the
    // workers finished are neither loaded nor asked for.
    PassCellList& all = run.cells.all();
    const size_t n = all.size();
    const FormulaExpr* staged[3] = {};
    const auto ahead = [&](size_t i, size_t stage) -> const FormulaExpr* {
      if (i >= n || all[i].state == PassState::Done) return nullptr;
      const FormulaExpr* root = run.cells.root(all[i]);
      if (root == staged[stage]) return nullptr;
      staged[stage] = root;
      return root;
    };
    // The workers may have finished every cell: nothing is left to ask for.
    for (size_t i = finished == n ? n : 0; i < n; ++i) {
      if (all[i].state == PassState::Done) continue;
      if (const FormulaExpr* r = ahead(i + 3 * kPrefetchStage, 0)) prefetch_node(r);
      if (const FormulaExpr* r = ahead(i + 2 * kPrefetchStage, 1)) prefetch_level(*r, 1);
      if (const FormulaExpr* r = ahead(i + kPrefetchStage, 2)) prefetch_level(*r, 2);
      evaluate_cell(run, all[i]);
    }
    if (run.iterative && !run.cycle_cells.empty()) {
      if (list.empty())
        for (const PassCell& pc : run.cells.all()) list.push_back(run.cells.key(pc));
      const uint32_t done = iterate(run, list, workbook.calc);
      if (profile_enabled())
        profile_line("  iterative calculation: " + decimal_text(done) + " passes over " +
                     decimal_text(run.cycle_tainted.size()) + " formulas");
    }
    calc.random_state = random;

    uint64_t computed = finished == n ? n : 0;
    if (finished != n)
      for (const PassCell& pc : run.cells.all()) computed += pc.state == PassState::Done;
    if (profile_enabled()) {
      profile_line("  eval " + decimal_text(computed) + " formulas " + profile_ms(clock_ms() - t_eval) + " ms");
      if (profile_detailed()) {
        const double t_end = fine_clock_ms();
        profile_line("  eval: pass sealed " + profile_ms(t_levels - t_seal) + " ms, workers " + decimal_text(finished) +
                     " formulas " + profile_ms(t_loop - t_levels) + " ms, in order " + profile_ms(t_end - t_loop) +
                     " ms");
      }
    }

    const double t_wb = clock_ms();
    calc.last_eval_count = computed + (passes == 1 ? done_before : 0);
    calc.circular_cells = std::move(run.circular);
    std::vector<CellKey> seeds = write_back_results(calc, workbook, list, run.cells, run.spills, volatile_reseed);
    if (profile_enabled()) profile_line("  write-back " + profile_ms(clock_ms() - t_wb) + " ms");

    if (seeds.empty()) break;
    std::sort(seeds.begin(), seeds.end());
    seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
    list = dependent_closure(calc, seeds, VolatileCells::Exclude);
  }
}

}  // namespace

void evaluate_cells(CalcState& calc, Workbook& workbook, std::vector<CellKey> list) {
  run_passes(calc, workbook, std::move(list), nullptr);
}

void evaluate_gathered(CalcState& calc, Workbook& workbook, GatheredPass first, uint64_t done) {
  run_passes(calc, workbook, {}, &first, done);
}

}  // namespace tavix
