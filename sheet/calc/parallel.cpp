#include "sheet/calc/detail/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/memory/cores.h"
#include "sheet/calc/calls.h"
#include "sheet/calc/cell_eval.h"
#include "sheet/calc/detail/column_totals.h"
#include "sheet/calc/detail/plain_steps.h"
#include "sheet/calc/evaluator.h"
#include "sheet/calc/passes.h"
#include "sheet/calc/placed.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/recalc_host.h"
#include "sheet/formula/function_ref.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

namespace {

std::atomic<unsigned> g_workers{0};
constexpr size_t kDefaultThreshold = 8192;
std::atomic<size_t> g_threshold{kDefaultThreshold};
std::atomic<uint64_t> g_finished{0};
std::atomic<uint64_t> g_written{0};

// Cells a worker takes at a time, and the level size below which the
// calling thread evaluates a level alone (waking the pool costs more).
constexpr size_t kChunk = 1024;
constexpr size_t kMinParallelLevel = 2 * kChunk;
// Levels beyond this many are left to the pass: a chain gains nothing.
constexpr uint16_t kMaxLevels = 256;
constexpr uint16_t kNoLevel = kLeftToPass;
// The sweep that finds the levels above 0 gives up after this many cells
// in a row that found none (the rest of a chain).
constexpr size_t kMaxMisses = 4096;
// An area with formula cells of the pass in it is looked through up to this
// many cells; a larger one keeps its reader sequential.
constexpr uint64_t kMaxScannedArea = 4096;
constexpr size_t kMaxTreeDepth = 64;

// Threads that take the tasks of a job together with the calling thread,
// which returns once every task is done. One job at a time. A helper joins
// a job only while it is open and is waited for only once it has joined, so
// on a busy machine the caller never waits for a helper that the scheduler
// has not woken yet: it does the tasks itself.
//
// A recalculation runs several jobs a fraction of a millisecond apart (the
// graph's build, the levels, the write-back): a helper done with one job
// watches for the next for a short while before it sleeps, so the next job
// finds it awake instead of waiting for the scheduler to wake it. The
// helpers start one another while the caller of the first job already
// takes its tasks.
class WorkerPool {
public:
  explicit WorkerPool(unsigned helpers) : threads_(helpers) {
    if (helpers > 0) threads_[0] = std::thread([this] { start(0); });
  }
  ~WorkerPool() {
    // Every helper is started before any is joined.
    for (unsigned n; (n = started_.load(std::memory_order_acquire)) < threads_.size();) started_.wait(n);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned helpers() const noexcept { return unsigned(threads_.size()); }

  // Sleeping helpers wake and watch for a job (which comes soon).
  void rouse() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (sleeping_ == 0 || job_) return;
      generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    wake_.notify_all();
  }

  // Runs task(0) .. task(tasks - 1), each once, on the pool and here.
  void run(size_t tasks, FunctionRef<void(size_t)> task) {
    if (threads_.empty() || tasks <= 1) {
      for (size_t i = 0; i < tasks; ++i) task(i);
      return;
    }
    bool sleepers = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &task;
      tasks_ = tasks;
      next_.store(0, std::memory_order_relaxed);
      completed_.store(0, std::memory_order_relaxed);
      generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
      sleepers = sleeping_ > 0;
    }
    if (sleepers) wake_.notify_all();
    take(task, tasks);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return joined_ == 0 && completed_.load(std::memory_order_acquire) == tasks; });
    job_ = nullptr;  // a helper waking from now on finds the job closed
  }

private:
  // How long a helper watches for the next job before it sleeps.
  static constexpr std::chrono::microseconds kWatch{2000};

  void take(FunctionRef<void(size_t)> task, size_t tasks) {
    for (size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < tasks;) {
      task(i);
      completed_.fetch_add(1, std::memory_order_release);
    }
  }
  // Helper k starts helpers 2k + 1 and 2k + 2, then works: all are up
  // after a few starts one after another, not one per helper. A helper that
  // cannot be started is left out with those it would have started: the
  // others and the caller take their share.
  void start(size_t k) {
    const size_t n = threads_.size();
    unsigned counted = 1;
    for (size_t child = 2 * k + 1; child <= 2 * k + 2 && child < n; ++child) {
      try {
        threads_[child] = std::thread([this, child] { start(child); });
      } catch (...) {
        for (size_t lo = child, hi = child; lo < n; lo = 2 * lo + 1, hi = 2 * hi + 2)
          counted += unsigned(std::min(hi, n - 1) - lo + 1);
      }
    }
    if (started_.fetch_add(counted, std::memory_order_acq_rel) + counted == n) started_.notify_all();
    // The thread's own heap is made now, not in its first task.
    delete[] new (std::nothrow) char[64];
    loop();
  }
  // Whether a job after `seen` (or the end) came within kWatch; the
  // helper yields the core meanwhile to anything else that wants it.
  bool watch(uint64_t seen) const {
    const auto until = std::chrono::steady_clock::now() + kWatch;
    for (unsigned spins = 0;; ++spins) {
      if (generation_.load(std::memory_order_acquire) != seen || stop_.load(std::memory_order_relaxed)) return true;
      if ((spins & 15) == 15) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
      }
    }
  }
  void loop() {
    uint64_t seen = 0;
    // Watching is for a job that follows another (or a wake-up) closely: a
    // helper just started sleeps until the first job comes.
    bool soon = false;
    for (;;) {
      if (soon) watch(seen);
      std::unique_lock<std::mutex> lock(mutex_);
      if (generation_.load(std::memory_order_relaxed) == seen && !stop_.load(std::memory_order_relaxed)) {
        ++sleeping_;
        wake_.wait(lock, [&] {
          return stop_.load(std::memory_order_relaxed) || generation_.load(std::memory_order_relaxed) != seen;
        });
        --sleeping_;
      }
      if (stop_.load(std::memory_order_relaxed)) return;
      seen = generation_.load(std::memory_order_relaxed);
      soon = true;
      if (!job_) continue;
      ++joined_;
      const FunctionRef<void(size_t)> task = *job_;
      const size_t tasks = tasks_;
      lock.unlock();
      take(task, tasks);
      lock.lock();
      if (--joined_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::atomic<unsigned> started_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const FunctionRef<void(size_t)>* job_ = nullptr;
  size_t tasks_ = 0;
  std::atomic<size_t> next_{0};
  std::atomic<size_t> completed_{0};
  size_t joined_ = 0;
  size_t sleeping_ = 0;
  // Changed under mutex_; read without it by watching helpers.
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> stop_{false};
};

// The pool, made for the number of workers asked for and kept; a
// recalculation holds it for its whole parallel part.
std::mutex g_pool_mutex;
std::unique_ptr<WorkerPool> g_pool;

WorkerPool& pool_for(unsigned workers) {
  const unsigned helpers = workers - 1;
  if (!g_pool || g_pool->helpers() != helpers) {
    g_pool.reset();
    g_pool = std::make_unique<WorkerPool>(helpers);
  }
  return *g_pool;
}

// Whether a function's name is `want` (upper case), whatever its case.
bool is_named(std::string_view name, std::string_view want) noexcept {
  if (name.size() != want.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != want[i]) return false;
  }
  return true;
}

bool is_aggregate(std::string_view name) noexcept {
  const auto same = [&](std::string_view want) { return is_named(name, want); };
  return same("SUM") || same("COUNT") || same("AVERAGE") || same("MIN") || same("MAX") || same("SUMPRODUCT") ||
         same("COUNTIF") || same("SUMIF") || same("AVERAGEIF") || same("SUMIFS") || same("COUNTIFS") ||
         same("AVERAGEIFS") || same("MAXIFS") || same("MINIFS");
}

// The lookups a worker may run: their result is one value when the value
// looked for is, and an exact search of a stored table goes through the
// pass's shared index (LevelHost::stored_match_index).
bool is_lookup(std::string_view name) noexcept {
  const auto same = [&](std::string_view want) { return is_named(name, want); };
  return same("VLOOKUP") || same("HLOOKUP") || same("MATCH");
}

bool value_operator(const FormulaExpr& e) noexcept {
  if (e.is(ExprKind::Binary)) return uint8_t(e.as_binary().op) < uint8_t(BinaryOp::Range);
  const UnaryOp op = e.as_unary().op;
  return op == UnaryOp::Negate || op == UnaryOp::Plus || op == UnaryOp::Percent;
}

bool one_sheet_ref(const Reference& r, bool area_allowed) noexcept {
  if (r.sheet.kind() == SheetSpec::Kind::Range) return false;
  return r.kind == RefKind::Cell || (area_allowed && r.kind == RefKind::Area);
}

// Whether a formula of this tree may run on a worker: its value is one
// value (never an array) and depends on nothing but the cells it names.
bool scalar_tree(const FormulaExpr& e, size_t depth) {
  if (depth > kMaxTreeDepth) return false;
  switch (e.kind()) {
    case ExprKind::Number:
    case ExprKind::Text:
    case ExprKind::Bool:
    case ExprKind::Error:
    case ExprKind::Missing: return true;
    case ExprKind::Paren: return scalar_tree(*e.as_paren().child, depth + 1);
    case ExprKind::Ref: return one_sheet_ref(e.as_ref(), false);
    case ExprKind::Unary: return value_operator(e) && scalar_tree(*e.as_unary().child, depth + 1);
    case ExprKind::Binary:
      return value_operator(e) && scalar_tree(*e.as_binary().left, depth + 1) &&
             scalar_tree(*e.as_binary().right, depth + 1);
    case ExprKind::Function: {
      const FunctionNode& f = e.as_function();
      if (is_lookup(f.name.view())) {
        // The value looked for is one value (an area would give an array),
        // the table a reference to one sheet (whole columns too); the rest
        // one value each.
        for (size_t i = 0; i < f.args.size(); ++i) {
          const FormulaExpr& arg = f.args[i];
          const bool ok = i == 1 ? arg.is(ExprKind::Ref) && arg.as_ref().sheet.kind() != SheetSpec::Kind::Range
                                 : scalar_tree(arg, depth + 1);
          if (!ok) return false;
        }
        return true;
      }
      if (!is_aggregate(f.name.view())) return false;
      for (const FormulaExpr& arg : f.args) {
        if (arg.is(ExprKind::Ref) ? !one_sheet_ref(arg.as_ref(), true) : !scalar_tree(arg, depth + 1)) return false;
      }
      return true;
    }
    default: return false;
  }
}

// What a worker keeps per tree: whether it may run there, and the plain
// steps when the pass would take the plain way (worked out on first use).
struct TreeInfo {
  const FormulaExpr* root = nullptr;
  bool scalar = false;
  bool planned = false;
  bool plain = false;
  std::vector<const FormulaExpr*> steps;
  // A SUM, COUNT or AVERAGE of one area (window_aggregate).
  WindowAggregate window = WindowAggregate::None;
  const Reference* window_ref = nullptr;
};

// The trees met last. A column of one shape asks for one tree again and
// again; a column of formulas typed one by one holds a tree per cell, so a
// miss reuses the oldest slot (and its steps' room) without moving others.
class TreeCache {
public:
  // Whether a formula of this tree may run on a worker.
  bool scalar(const FormulaExpr* root) { return slot(root).scalar; }
  // What is known of the tree without its plain steps.
  const TreeInfo& info(const FormulaExpr* root) { return slot(root); }
  const TreeInfo& get(const FormulaExpr* root) {
    TreeInfo& t = slot(root);
    if (t.scalar && !t.planned) {
      t.plain = plain_formula_steps(*root, t.steps);
      t.planned = true;
    }
    return t;
  }

private:
  static constexpr size_t kKept = 16;

  TreeInfo& slot(const FormulaExpr* root) {
    if (last_ && last_->root == root) return *last_;
    for (TreeInfo& t : trees_) {
      if (t.root == root) return *(last_ = &t);  // an empty slot: a null root, not scalar
    }
    TreeInfo& t = trees_[next_++ % kKept];
    t.root = root;
    t.scalar = root && scalar_tree(*root, 0);
    t.planned = false;
    t.plain = false;
    t.steps.clear();
    t.window_ref = nullptr;
    t.window = t.scalar ? window_aggregate(*root, t.window_ref) : WindowAggregate::None;
    return *(last_ = &t);
  }

  std::array<TreeInfo, kKept> trees_;
  size_t next_ = 0;
  TreeInfo* last_ = nullptr;
};

// The sheet a reference of a cell's formula reads; none for a sheet that is
// gone (#REF!).
[[gnu::always_inline]] inline std::optional<uint64_t> ref_sheet(const Workbook& book, uint64_t own, const Reference& r) {
  if (r.sheet.kind() != SheetSpec::Kind::Single) return own;
  if (auto s = book.sheet_index(r.sheet.first())) return uint64_t(*s);
  return std::nullopt;
}

// The level of a cell from the levels of the pass cells it reads: kNoLevel
// when it reads one without a level yet (or too many cells of an area).
// Calls `on_ref` for every reference of the tree, in any order.
template <class OnRef>
bool each_ref(const FormulaExpr& e, OnRef&& on_ref, size_t depth = 0) {
  if (depth > kMaxTreeDepth) return false;
  switch (e.kind()) {
    case ExprKind::Ref: return on_ref(e.as_ref());
    case ExprKind::Paren: return each_ref(*e.as_paren().child, on_ref, depth + 1);
    case ExprKind::Unary: return each_ref(*e.as_unary().child, on_ref, depth + 1);
    case ExprKind::Binary:
      return each_ref(*e.as_binary().left, on_ref, depth + 1) && each_ref(*e.as_binary().right, on_ref, depth + 1);
    case ExprKind::Function:
      for (const FormulaExpr& arg : e.as_function().args)
        if (!each_ref(arg, on_ref, depth + 1)) return false;
      return true;
    default: return true;
  }
}

// Whether the formula of `pc` reads a formula cell of the pass: a false
// alarm is possible for an area (PassCells::may_hold), never a miss.
inline bool reads_pass_cells(const RecalcRun& run, const PassCell& pc) {
  bool reads_pass = false;
  const CellKey own = run.cells.key(pc);
  const CellRef anchor = run.cells.anchor(pc);
  each_ref(*run.cells.root(pc), [&](const Reference& r) {
    const auto sheet = ref_sheet(run.book, own.sheet, r);
    if (!sheet) return true;
    const RangeRef placed = placed_range(r, anchor);
    const RangeRef norm = RangeRef::from_corners(placed.start.row, placed.start.col, placed.end.row, placed.end.col);
    reads_pass = norm.start == norm.end ? run.cells.contains(CellKey{*sheet, norm.start.row, norm.start.col})
                                        : run.cells.may_hold(*sheet, norm);
    return !reads_pass;
  });
  return reads_pass;
}

// Whether every row of `ref` placed at the anchors of rows `first` to
// `last` (one column) moves down one row per anchor row all the way,
// without wrapping past the last row of the sheet in between: the
// rectangles placed between them then lie in the box of the two placed at
// the ends.
bool rows_move_evenly(const Reference& ref, uint32_t first, uint32_t last) noexcept {
  if (ref.kind == RefKind::Cols) return true;
  const uint64_t rows = uint64_t(kMaxRow) + 1;
  const auto even = [&](const CellAddr& a) {
    return a.row_abs || (uint64_t(a.row) + first) / rows == (uint64_t(a.row) + last) / rows;
  };
  return even(ref.start) && (ref.kind == RefKind::Cell || even(ref.end));
}

// For cells `first` .. `last` of one form on consecutive rows of a column:
// true when none of them reads a formula cell of the pass (false may be a
// false alarm: the caller then looks at them one by one).
bool reads_outside_pass(const RecalcRun& run, const PassCell& first, const PassCell& last) {
  const uint64_t own = run.cells.sheet(first);
  const CellRef from = run.cells.anchor(first);
  const CellRef to = run.cells.anchor(last);
  const bool moving = !(from == to);
  bool outside = true;
  const bool walked = each_ref(*run.cells.root(first), [&](const Reference& r) {
    const auto sheet = ref_sheet(run.book, own, r);
    if (!sheet) return true;
    if (moving && !rows_move_evenly(r, from.row, to.row)) return outside = false;
    const RangeRef a = placed_range(r, from);
    const RangeRef b = placed_range(r, to);
    const RangeRef box = span_union(RangeRef::from_corners(a.start.row, a.start.col, a.end.row, a.end.col),
                                    RangeRef::from_corners(b.start.row, b.start.col, b.end.row, b.end.col));
    outside = !run.cells.may_hold(*sheet, box);
    return outside;
  });
  return walked && outside;
}

class Levels {
public:
  // The levels are left unset: whoever finds a cell's level, or that it
  // has none yet (kNoLevel), writes it.
  Levels(RecalcRun& run) : run_(run), all_(run.cells.all()), level_(new uint16_t[all_.size()]) {}

  // The level a cell would get from the levels known so far: `level_` of
  // every pass cell it reads, plus one; kNoLevel when one is unknown.
  uint16_t level_of(const PassCell& pc) const {
    const CellKey own = run_.cells.key(pc);
    const CellRef anchor = run_.cells.anchor(pc);
    const Workbook& book = run_.book;
    uint16_t level = 0;
    const auto note = [&](const PassCell* read) {
      if (!read) return true;
      const uint16_t l = level_[size_t(read - all_.data())];
      if (l == kNoLevel || l + 1 >= kMaxLevels) return false;
      level = std::max<uint16_t>(level, uint16_t(l + 1));
      return true;
    };
    const bool ok = each_ref(*run_.cells.root(pc), [&](const Reference& r) {
      const auto sheet = ref_sheet(book, own.sheet, r);
      if (!sheet) return true;
      const RangeRef placed = placed_range(r, anchor);
      if (placed.start == placed.end) return note(run_.cells.find(CellKey{*sheet, placed.start.row, placed.start.col}));
      const RangeRef norm =
          RangeRef::from_corners(placed.start.row, placed.start.col, placed.end.row, placed.end.col);
      if (!run_.cells.may_hold(*sheet, norm)) return true;
      if (norm.rows() * norm.cols() > kMaxScannedArea) return false;
      const Sheet* s = book.sheet(size_t(*sheet));
      if (!s) return true;
      for (const CellEntry e : s->cells.iter_range(norm)) {
        if (e.cell.formula && !note(run_.cells.find(CellKey{*sheet, e.row, e.col}))) return false;
      }
      return true;
    });
    return ok ? level : kNoLevel;
  }

  RecalcRun& run_;
  PassCellList& all_;
  std::unique_ptr<uint16_t[]> level_;
};

// The extents of the sheets' stored cells, which size the reads of large
// areas (RecalcRun::used_range of a sheet without spills), worked out once
// for all workers of the levels: the store does not change while they run.
class StoredExtents {
public:
  std::optional<RangeRef> get(uint64_t sheet, const Sheet& s) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (sheet >= extents_.size()) extents_.resize(size_t(sheet) + 1);
    std::optional<std::optional<RangeRef>>& e = extents_[size_t(sheet)];
    if (!e) e = s.cells.extent();
    return *e;
  }

private:
  std::mutex mutex_;
  std::vector<std::optional<std::optional<RangeRef>>> extents_;  // none: not worked out yet
};

// The evaluator's host on a worker: the workbook as stored and the results
// of the levels before. Anything else it does not serve; it notes that the
// formula must be left to the pass.
class LevelHost final : public EvalHost {
public:
  LevelHost(const RecalcRun& run, StoredExtents& extents) : run_(run), extents_(extents) {}

  bool refused = false;

  // The number `read` gives, when it gives a number and refuses nothing;
  // false for anything else, which `read` then answers.
  bool read_number(const CellKey& key, double& out) {
    if (const PassCell* p = run_.cells.find(key)) return p->state == PassState::Done && run_.cells.number(*p, out);
    const Sheet* sheet = run_.book.sheet(size_t(key.sheet));
    return sheet && cursor_.number(*sheet, key.row, key.col, out);
  }

  Value read(const CellKey& key) {
    if (const PassCell* p = run_.cells.find(key)) {
      if (p->state == PassState::Done) return run_.cells.value(*p);
      refused = true;
      return Value::error(CellError::Calc);
    }
    // RecalcRun::stored_value, through this worker's own cursor.
    const Sheet* sheet = run_.book.sheet(size_t(key.sheet));
    if (!sheet) return Value();
    if (const CellPtr c = cursor_.get(*sheet, key.row, key.col)) {
      if (!c->value.is_empty()) return c->value;
      if (c->formula) return Value();
    }
    if (sheet->spills.empty()) return Value();
    const Value* spilled = sheet->spills.find({key.row, key.col});
    if (!spilled) return Value();
    // The old spill of a formula of the pass is not read: the pass's own
    // order answers it.
    if (run_.has_pass_old_spills()) {
      refused = true;
      return Value::error(CellError::Calc);
    }
    return *spilled;
  }

  const Workbook& workbook() const override { return run_.book; }
  Value cell_value(uint64_t sheet, uint32_t row, uint32_t col) override { return read(CellKey{sheet, row, col}); }
  double now() override { return run_.now_serial; }
  double next_random() override { return refuse(), 0.0; }
  void volatile_notice() override { refuse(); }
  std::optional<RangeRef> spill_range(uint64_t, uint32_t, uint32_t) override { return refuse(), std::nullopt; }
  std::vector<Value> range_values(uint64_t, const RangeRef& range) override {
    refuse();
    const uint64_t n = range.rows() * range.cols();
    return std::vector<Value>(n <= kMaxEvalArrayCells ? size_t(n) : 0);
  }
  // RecalcRun::used_range for a sheet without spills: the extent of its
  // stored cells.
  std::optional<RangeRef> used_range(uint64_t sheet) override {
    const Sheet* s = run_.book.sheet(size_t(sheet));
    if (!s) return std::nullopt;
    if (!s->spill_ranges.empty()) return refuse(), std::nullopt;
    if (const std::optional<RangeRef>* measured = run_.measured_extent(sheet)) return *measured;
    return extents_.get(sheet, *s);
  }
  // RecalcRun::stored_match_index, the index shared with the pass; the
  // last one found is kept, so a column of lookups into one table takes
  // the shared lock once.
  const ExactMatchIndex* stored_match_index(uint64_t sheet, const RangeRef& area, bool across) override {
    if (last_index_ && sheet == last_sheet_ && area == last_area_ && across == last_across_) return last_index_;
    const Sheet* s = run_.book.sheet(size_t(sheet));
    if (!s) return nullptr;
    const std::optional<RangeRef> vector = stored_lookup_vector(run_, *s, sheet, area, across);
    const ExactMatchIndex* index = vector ? run_.stored_indexes.get(*s, sheet, *vector) : nullptr;
    if (index) {
      last_index_ = index;
      last_sheet_ = sheet;
      last_area_ = area;
      last_across_ = across;
    }
    return index;
  }
  // RecalcRun::stored_column_totals, the totals shared with the pass.
  StoredTotals stored_column_totals(uint64_t sheet, const RangeRef& part) override {
    return totals_.read(run_.book, run_.stored_totals, sheet, part,
                        [&](uint64_t s, const RangeRef& column) { return reads_stored_values(s, column); });
  }
  std::optional<RangeRef> content_range(uint64_t) override { return refuse(), std::nullopt; }
  Value range_array(uint64_t, const RangeRef&) override { return refuse(), Value::error(CellError::Value); }

  // RecalcRun::visit_cells for a pass with no spill recorded, whose formula
  // cells in the range are all done (the levels see to it).
  bool visit_cells(uint64_t sheet, const RangeRef& range, CellVisitor visit) override {
    return stream_stored(sheet, range, [&](uint32_t, uint32_t, const Value& v) { return visit(v); });
  }
  bool visit_stored_cells(uint64_t sheet, const RangeRef& range, PlacedVisitor visit) override {
    return stream_stored(sheet, range, visit);
  }
  bool visit_number_runs(uint64_t sheet, const RangeRef& range, NumberRunVisitor numbers,
                         CellVisitor visit) override {
    return walk_unspilled(sheet, range, [&](const Sheet& s, const RangeRef& norm, auto&& formula_value) {
      stream_number_runs(s, norm, formula_value, numbers, visit);
    });
  }
  bool visit_placed_runs(uint64_t sheet, const RangeRef& range, PlacedRunVisitor numbers,
                         PlacedVisitor visit) override {
    return walk_unspilled(sheet, range, [&](const Sheet& s, const RangeRef& norm, auto&& formula_value) {
      stream_placed_runs(s, norm, formula_value, numbers, visit);
    });
  }
  // RecalcRun::reads_stored_values: a range holding no formula cell of the
  // pass and covered by no spill reads the stored values.
  bool reads_stored_values(uint64_t sheet, const RangeRef& range) override {
    const Sheet* s = run_.book.sheet(size_t(sheet));
    if (!s) return false;
    const RangeRef norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
    if (run_.cells.may_hold(sheet, norm)) return false;
    return s->spills.empty() || s->spills.for_each_in(norm, [](CellRef, const Value&) { return false; });
  }

private:
  // The sheet at `sheet` when no spill covers any cell of `range` (in
  // corner order in `norm`): its stored cells are then what the range
  // reads. Null for no such sheet or a spill in the way.
  const Sheet* unspilled(uint64_t sheet, const RangeRef& range, RangeRef& norm) const {
    const Sheet* s = run_.book.sheet(size_t(sheet));
    if (!s) return nullptr;
    norm = RangeRef::from_corners(range.start.row, range.start.col, range.end.row, range.end.col);
    if (!s->spills.empty()) {
      if (!s->spills.for_each_in(norm, [](CellRef, const Value&) { return false; })) return nullptr;
    }
    return s;
  }

  // `walk(sheet, norm, formula_value)` over the range when no spill covers
  // it, `formula_value(row, col)` giving a formula cell's value in the pass;
  // false, having walked nothing, otherwise.
  template <class Walk>
  bool walk_unspilled(uint64_t sheet, const RangeRef& range, Walk&& walk) {
    RangeRef norm;
    const Sheet* s = unspilled(sheet, range, norm);
    if (!s) return false;
    walk(*s, norm, [&](uint32_t row, uint32_t col) { return read(CellKey{sheet, row, col}); });
    return true;
  }

  template <class Visit>
  bool stream_stored(uint64_t sheet, const RangeRef& range, Visit&& visit) {
    return walk_unspilled(sheet, range, [&](const Sheet& s, const RangeRef& norm, auto&& formula_value) {
      for_each_stored(s, norm, [&](uint32_t row, uint32_t col, const Cell& cell) {
        return cell.formula ? visit(row, col, formula_value(row, col)) : visit(row, col, cell.value);
      });
    });
  }

  void refuse() noexcept { refused = true; }
  const RecalcRun& run_;
  StoredExtents& extents_;
  BandCursor cursor_;
  const ExactMatchIndex* last_index_ = nullptr;
  uint64_t last_sheet_ = 0;
  RangeRef last_area_;
  bool last_across_ = false;
  ColumnTotalsReader totals_;
};

// The parts of one stored column that windows of a pass ask for
// (window_aggregate): how many, and their cells in all.
struct WindowAsks {
  uint64_t sheet = 0;
  uint32_t col = 0;
  uint64_t parts = 0;
  uint64_t cells = 0;
};

// Notes the windows of `count` cells of one form on consecutive rows from
// `first`, each taken as long as the first one's (a form moves its window
// with its row).
void note_windows(std::vector<WindowAsks>& asks, const RecalcRun& run, TreeCache& trees, const PassCell& first,
                  size_t count) {
  const TreeInfo& t = trees.info(run.cells.root(first));
  if (t.window == WindowAggregate::None) return;
  const std::optional<uint64_t> sheet = ref_sheet(run.book, run.cells.sheet(first), *t.window_ref);
  if (!sheet) return;
  const std::optional<RangeRef> part = totals_part(placed_range(*t.window_ref, run.cells.anchor(first)));
  if (!part) return;
  auto at = std::find_if(asks.begin(), asks.end(),
                         [&](const WindowAsks& a) { return a.sheet == *sheet && a.col == part->start.col; });
  if (at == asks.end()) at = asks.insert(asks.end(), WindowAsks{*sheet, part->start.col});
  at->parts += count;
  at->cells += part->rows() * count;
}

// The totals of the stored columns the windows of the pass will ask enough
// of, built on the pool before the windows are evaluated: otherwise every
// worker reads its first windows cell by cell while one of them builds.
void build_totals_ahead(RecalcRun& run, WorkerPool& pool, const std::vector<std::vector<WindowAsks>>& noted) {
  if (!range_fast_paths_used()) return;
  std::vector<WindowAsks> asks;
  for (const std::vector<WindowAsks>& chunk : noted) {
    for (const WindowAsks& a : chunk) {
      auto at = std::find_if(asks.begin(), asks.end(),
                             [&](const WindowAsks& b) { return b.sheet == a.sheet && b.col == a.col; });
      if (at == asks.end()) {
        asks.push_back(a);
      } else {
        at->parts += a.parts;
        at->cells += a.cells;
      }
    }
  }
  for (const WindowAsks& a : asks) {
    const Sheet* s = run.book.sheet(size_t(a.sheet));
    const std::optional<uint32_t> last = s ? last_stored_row(*s) : std::nullopt;
    if (!last) continue;
    // Only a column the workers read as stored (LevelHost::reads_stored_values).
    const RangeRef column{{0, a.col}, {*last, a.col}};
    if (run.cells.may_hold(a.sheet, column)) continue;
    if (!s->spills.empty() && !s->spills.for_each_in(column, [](CellRef, const Value&) { return false; })) continue;
    run.stored_totals.build_ahead(*s, a.sheet, a.col, *last, a.parts, a.cells,
                                  [&](size_t n, FunctionRef<void(size_t)> piece) { pool.run(n, piece); });
  }
}

// Evaluates the cells entry(0) .. entry(n - 1) (indexes of the pass's
// cells) on this thread, as the pass would; a cell it cannot finish stays
// waiting. The number of cells it finished.
template <class Entry>
size_t evaluate_entries(RecalcRun& run, StoredExtents& extents, Entry&& entry, size_t n) {
  PassCellList& all = run.cells.all();
  const bool d1904 = run.book.date_system == DateSystem::D1904;
  TreeCache trees;
  LevelHost host(run, extents);
  size_t finished = 0;
  for (size_t k = 0; k < n; ++k) {
    PassCell& pc = all[entry(k)];
    const FormulaExpr* root = run.cells.root(pc);
    const TreeInfo& tree = trees.get(root);
    if (!tree.scalar) continue;
    const CellKey key = run.cells.key(pc);
    host.refused = false;
    Value v;
    try {
      double number = 0;
      // A window of a column with running totals: no call dispatched.
      const auto window = [&] {
        const auto sheet = ref_sheet(run.book, key.sheet, *tree.window_ref);
        std::optional<Value> w;
        if (sheet) w = window_from_totals(host, tree.window, *sheet, placed_range(*tree.window_ref, run.cells.anchor(pc)));
        if (w) v = std::move(*w);
        return w.has_value();
      };
      if (tree.plain && detail::run_number_steps(tree.steps.data(), tree.steps.size(), d1904,
                                                 [&](const Reference& r, double& d) {
                                                   const auto sheet = ref_sheet(run.book, key.sheet, r);
                                                   if (!sheet) return false;
                                                   const CellRef at = placed_cell(r, run.cells.anchor(pc));
                                                   return host.read_number(CellKey{*sheet, at.row, at.col}, d);
                                                 },
                                                 number)) {
        // Numbers all the way: the value the plain steps give.
        run.cells.set_number(pc, number);
        pc.state = PassState::Done;
        ++finished;
        continue;
      }
      if (tree.plain) {
        const CellRef anchor = run.cells.anchor(pc);
        v = detail::run_plain_steps(tree.steps.data(), tree.steps.size(), d1904, [&](const Reference& r) {
          if (auto sheet = ref_sheet(run.book, key.sheet, r)) {
            const CellRef at = placed_cell(r, anchor);
            return host.read(CellKey{*sheet, at.row, at.col});
          }
          return Value::error(CellError::Ref);
        });
      } else if (tree.window == WindowAggregate::None || !window()) {
        v = evaluate_formula(host, *root, key.sheet, key.row, key.col, run.cells.anchor(pc));
      }
    } catch (...) {
      continue;  // the pass evaluates it again and meets the same failure
    }
    if (host.refused) continue;
    if (v.is_empty()) v = Value::number(0);
    if (!v.is_number() && !v.is_bool() && !v.is_error()) continue;
    run.cells.set_value(pc, v);
    pc.state = PassState::Done;
    ++finished;
  }
  return finished;
}

size_t evaluate_entries(RecalcRun& run, StoredExtents& extents, const uint32_t* entries, size_t n) {
  return evaluate_entries(run, extents, [entries](size_t k) { return entries[k]; }, n);
}

// A column of one shape whose every read is a row of a column holding no
// formula of the pass: its stored numbers are gathered a block at a time,
// each column walked once, and the steps run on them; no cell is looked up
// by its key. A cell whose steps meet anything but numbers (an empty cell,
// a text, an error, a truth value, a result that is no number) is left
// waiting for the general way, as is every cell of a stretch these reads do
// not fit. The cells finished; `left` gets those left.
constexpr size_t kColumnBlock = 256;
constexpr size_t kMinColumnStretch = 16;

// Clears the flag of every number that is an infinity or NaN; the two
// never overlap, which lets the loop take a vector at a time.
void keep_finite(uint8_t* __restrict ok, const double* __restrict numbers, size_t count) noexcept {
  constexpr double kLargest = std::numeric_limits<double>::max();
  for (size_t j = 0; j < count; ++j) ok[j] &= uint8_t(std::fabs(numbers[j]) <= kLargest);
}

// Clears the flag of every cell that has no number. A loop of its own over
// unaliased arrays: written in place, where the byte flags may alias
// anything the loop reads, it takes them one at a time.
void and_flags(uint8_t* __restrict ok, const bool* __restrict has, size_t count) noexcept {
  for (size_t j = 0; j < count; ++j) ok[j] &= uint8_t(has[j]);
}

// Whether any of the numbers is an infinity or NaN, whose exponent bits are
// all set: adding one to the lowest of them carries into the sign bit then
// and only then, which the loop does a vector at a time in plain 64-bit
// sums (the compare of keep_finite, made bytes, it does one at a time).
bool any_unfinite(const double* numbers, size_t count) noexcept {
  constexpr uint64_t kExponent = 0x7ff0000000000000, kLowest = 0x0010000000000000;
  uint64_t carried = 0;
  for (size_t j = 0; j < count; ++j) carried |= (std::bit_cast<uint64_t>(numbers[j]) & kExponent) + kLowest;
  return carried >> 63 != 0;
}

// One read of the plain steps of a column of one shape: a row of a column
// moving with the cell's row, or one fixed cell.
struct StretchRead {
  const Sheet* sheet = nullptr;
  uint32_t col = 0;
  bool fixed = false;
  int64_t offset = 0;  // the row read, or its distance from the cell's row
  bool fixed_has = false;
  double fixed_number = 0;
};
using StretchReads = std::array<StretchRead, RecalcRun::PlainPlan::kMaxSteps>;

// The reads of `tree`'s steps for the cells of one column of one shape on
// sheet `own`, the first on row `first_row` anchored at `from`, the last
// `rows` below anchored at `to`: false when they do not fit the block way
// (a sheet that is gone, a read wrapping past the sheet's edge, a column
// `formulas(sheet, col)` says may hold formula cells to evaluate).
template <class HoldsFormulas>
bool stretch_reads(const Workbook& book, uint64_t own, const TreeInfo& tree, uint32_t first_row, CellRef from,
                   CellRef to, int64_t rows, HoldsFormulas&& formulas, StretchReads& reads) {
  if (!tree.scalar || !tree.plain || tree.steps.size() > RecalcRun::PlainPlan::kMaxSteps) return false;
  size_t nreads = 0;
  for (const FormulaExpr* e : tree.steps) {
    // Only what the block way runs: numbers, single cells, arithmetic and
    // the unary operators (an aggregate's area is read another way).
    const bool runs = e->is(ExprKind::Number) || e->is(ExprKind::Unary) ||
                      (e->is(ExprKind::Binary) && uint8_t(e->as_binary().op) <= uint8_t(BinaryOp::Pow)) ||
                      (e->is(ExprKind::Ref) && e->as_ref().kind == RefKind::Cell);
    if (!runs) return false;
    if (!e->is(ExprKind::Ref)) continue;
    const std::optional<uint64_t> sheet = ref_sheet(book, own, e->as_ref());
    if (!sheet) return false;
    const CellRef a = placed_cell(e->as_ref(), from);
    const CellRef b = placed_cell(e->as_ref(), to);
    StretchRead& r = reads[nreads++];
    r = StretchRead{};
    r.sheet = book.sheet(size_t(*sheet));
    r.col = a.col;
    if (!r.sheet || a.col != b.col || formulas(*sheet, a.col)) return false;
    if (a.row == b.row) {
      r.fixed = true;
      r.offset = a.row;
      BandCursor cursor;
      r.fixed_has = cursor.number(*r.sheet, a.row, a.col, r.fixed_number);
    } else if (int64_t(b.row) - int64_t(a.row) == rows) {
      r.offset = int64_t(a.row) - int64_t(first_row);
    } else {
      return false;  // a read wrapping past the sheet's edge
    }
  }
  return true;
}

// The steps of a plain tree run over a block of cells of one column of one
// shape, a step at a time over the whole block, each value on the stack a
// number for every cell or one for all (a constant, a fixed read): every
// cell meets the operations run_number_steps would give it, on the same
// doubles in the same order. `ok` drops a cell at the first value that is
// no number or operation that has no number for it. Large: one lives on a
// worker's stack at a time.
class NumberBlock {
public:
  struct Entry {
    bool one = true;  // the same number for every cell
    double number = 0;
    double* cells = nullptr;
  };
  // The block of `count` (at most kColumnBlock) cells from row `row0`, its
  // results tested for infinities and NaNs a flag per cell when `exact`,
  // else as a whole: false when some result failed the test as a whole,
  // and the block must be run again exact.
  bool run(const TreeInfo& tree, const StretchReads& reads, uint32_t row0, size_t count, bool exact, bool d1904);
  // Whether no cell of the block has its number.
  bool none() const noexcept { return none_; }
  // Whether every cell has its number, each its own (nearly every block).
  bool all(size_t count) const noexcept {
    return !none_ && !result().one && std::accumulate(ok_.begin(), ok_.begin() + count, size_t(0)) == count;
  }
  bool ok(size_t j) const noexcept { return !none_ && ok_[j]; }
  const Entry& result() const noexcept { return stack_[0]; }
  double number(size_t j) const noexcept { return result().one ? result().number : result().cells[j]; }

private:
  std::array<std::array<double, kColumnBlock>, RecalcRun::PlainPlan::kMaxSteps> numbers_;
  std::array<std::array<bool, kColumnBlock>, RecalcRun::PlainPlan::kMaxSteps> has_;
  std::array<std::array<double, kColumnBlock>, detail::kMaxPlainStack> room_;
  std::array<uint8_t, kColumnBlock> ok_;  // bytes, not bools: the loops below take them a vector at a time
  std::array<Entry, detail::kMaxPlainStack> stack_;
  bool none_ = false;
};

bool NumberBlock::run(const TreeInfo& tree, const StretchReads& reads, uint32_t row0, size_t count, bool exact,
                      bool d1904) {
  bool unfinite = false;
  std::fill_n(ok_.begin(), count, uint8_t(1));
  size_t top = 0;
  size_t nth = 0;
  none_ = false;
  // The entry at `i` as numbers for every cell, in its own room.
  const auto spread = [&](size_t i) {
    Entry& e = stack_[i];
    if (e.one) {
      std::fill_n(room_[i].begin(), count, e.number);
      e.cells = room_[i].data();
      e.one = false;
    } else if (e.cells != room_[i].data()) {
      std::copy_n(e.cells, count, room_[i].begin());
      e.cells = room_[i].data();
    }
  };
  for (const FormulaExpr* step : tree.steps) {
    if (none_) break;
    const bool pushes = step->is(ExprKind::Number) || step->is(ExprKind::Ref);
    if ((pushes && top == detail::kMaxPlainStack) || (step->is(ExprKind::Binary) && top < 2) ||
        (step->is(ExprKind::Unary) && top < 1)) {
      none_ = true;
      break;
    }
    switch (step->kind()) {
      case ExprKind::Number:
        stack_[top] = Entry{};
        if (!detail::constant_number(step->as_number(), stack_[top].number)) none_ = true;
        ++top;
        break;
      case ExprKind::Ref: {
        const StretchRead& r = reads[nth];
        const size_t k = nth++;
        if (r.fixed) {
          stack_[top++] = Entry{true, r.fixed_number, nullptr};
          none_ = !r.fixed_has;
          break;
        }
        gather_stored_numbers(*r.sheet, r.col, uint32_t(int64_t(row0) + r.offset), 1, count, numbers_[k].data(),
                              has_[k].data());
        and_flags(ok_.data(), has_[k].data(), count);
        stack_[top++] = Entry{false, 0, numbers_[k].data()};
        break;
      }
      case ExprKind::Binary: {
        const BinaryOp op = step->as_binary().op;
        Entry& x = stack_[top - 2];
        Entry& y = stack_[top - 1];
        --top;
        if (uint8_t(op) > uint8_t(BinaryOp::Pow)) {
          none_ = true;
          break;
        }
        if (x.one && y.one) {
          CellError error = CellError::Value;
          if (!arithmetic_number(op, x.number, y.number, x.number, error)) none_ = true;
          break;
        }
        spread(top - 1);
        const double* b = y.one ? nullptr : y.cells;
        double* a = x.cells;
        const double c = y.number;
        // x op y for every cell, then what arithmetic_number does with
        // the result: no infinity or NaN (a NaN fails the comparison), no
        // negative zero (adding +0 turns -0 into +0 and leaves any other
        // number as it is).
        // The results first, then their test, each a loop of its own:
        // the flags are bytes, which the compiler must take to alias the
        // numbers in one loop, and would then not take a vector at a time.
        // (|r + 0| is |r|: the test is the same after the write.)
        const auto each = [&](auto&& f) {
          if (b) {
            for (size_t j = 0; j < count; ++j) a[j] = f(a[j], b[j]) + 0.0;
          } else {
            for (size_t j = 0; j < count; ++j) a[j] = f(a[j], c) + 0.0;
          }
          if (exact) {
            keep_finite(ok_.data(), a, count);
          } else {
            unfinite |= any_unfinite(a, count);
          }
        };
        switch (op) {
          case BinaryOp::Add: each([](double u, double v) { return u + v; }); break;
          case BinaryOp::Sub: each([](double u, double v) { return u - v; }); break;
          case BinaryOp::Mul: each([](double u, double v) { return u * v; }); break;
          case BinaryOp::Div:
            for (size_t j = 0; j < count; ++j) ok_[j] &= uint8_t((b ? b[j] : c) != 0);
            each([](double u, double v) { return v == 0 ? 0.0 : u / v; });
            break;
          default:  // Pow
            for (size_t j = 0; j < count; ++j) {
              const double v = b ? b[j] : c;
              ok_[j] &= uint8_t(!(a[j] == 0 && v <= 0));
            }
            each([](double u, double v) { return u == 0 && v <= 0 ? 0.0 : std::pow(u, v); });
            break;
        }
        break;
      }
      case ExprKind::Unary: {
        const UnaryOp op = step->as_unary().op;
        spread(top - 1);
        double* a = stack_[top - 1].cells;
        for (size_t j = 0; j < count; ++j) {
          if (!ok_[j]) continue;
          const Value r = apply_unary_operator(op, Value::number(a[j]), d1904);
          if (r.is_number()) {
            a[j] = r.as_number();
          } else {
            ok_[j] = false;
          }
        }
        break;
      }
      default: none_ = true; break;  // texts, truth values, errors, missing arguments
    }
  }
  if (top != 1) none_ = true;
  return none_ || !unfinite;
}

size_t evaluate_column_stretch(RecalcRun& run, TreeCache& trees, size_t first, size_t end,
                               std::vector<uint32_t>& left) {
  PassCellList& all = run.cells.all();
  const auto leave_all = [&] {
    for (size_t i = first; i < end; ++i) left.push_back(uint32_t(i));
    return size_t(0);
  };
  const PassCell& head = all[first];
  const TreeInfo& tree = trees.get(run.cells.root(head));
  StretchReads reads{};
  // A column with formulas of the pass in it is read through the pass.
  const auto pass_column = [&](uint64_t sheet, uint32_t col) {
    return run.cells.column_index(sheet, col) != PassCells::kNoColumn;
  };
  if (!stretch_reads(run.book, run.cells.sheet(head), tree, head.row, run.cells.anchor(head),
                     run.cells.anchor(all[end - 1]), int64_t(all[end - 1].row) - int64_t(head.row), pass_column, reads))
    return leave_all();
  const bool d1904 = run.book.date_system == DateSystem::D1904;
  NumberBlock block;
  size_t finished = 0;
  for (size_t at = first; at < end; at += kColumnBlock) {
    const size_t count = std::min(kColumnBlock, end - at);
    const uint32_t row0 = all[at].row;
    if (!block.run(tree, reads, row0, count, false, d1904)) block.run(tree, reads, row0, count, true, d1904);
    if (block.all(count)) {
      run.cells.finish_numbers(&all[at], block.result().cells, count);
      finished += count;
      continue;
    }
    for (size_t j = 0; j < count; ++j) {
      if (block.ok(j)) {
        run.cells.finish_number(all[at + j], block.number(j));
        ++finished;
      } else {
        left.push_back(uint32_t(at + j));
      }
    }
  }
  return finished;
}

// evaluate_entries for the entries `begin` .. `begin + n - 1`, its columns
// of one shape taken a stretch at a time (evaluate_column_stretch).
size_t evaluate_run_of_entries(RecalcRun& run, StoredExtents& extents, size_t begin, size_t n) {
  const size_t end = begin + n;
  TreeCache trees;
  std::vector<uint32_t> left;
  size_t finished = 0;
  for (size_t i = begin; i < end;) {
    size_t j = run.cells.stretch_end(i, end);
    if (j - i >= kMinColumnStretch) {
      finished += evaluate_column_stretch(run, trees, i, j, left);
    } else {
      for (size_t k = i; k < j; ++k) left.push_back(uint32_t(k));
    }
    i = j;
  }
  if (!left.empty()) finished += evaluate_entries(run, extents, std::as_const(left).data(), left.size());
  return finished;
}

}  // namespace

void set_recalc_workers(unsigned n) noexcept { g_workers.store(n, std::memory_order_relaxed); }

unsigned recalc_workers() noexcept {
  const unsigned n = g_workers.load(std::memory_order_relaxed);
  return n ? n : usable_cores();
}

void start_recalc_workers() {
  const unsigned workers = recalc_workers();
  if (workers <= 1) return;
  std::lock_guard<std::mutex> hold(g_pool_mutex);
  pool_for(workers);
}

void wake_recalc_workers() {
  const unsigned workers = recalc_workers();
  if (workers <= 1) return;
  std::lock_guard<std::mutex> hold(g_pool_mutex);
  pool_for(workers).rouse();
}

uint64_t parallel_cells_finished() noexcept { return g_finished.load(std::memory_order_relaxed); }

bool run_on_recalc_workers(size_t tasks, FunctionRef<void(size_t)> task) {
  const unsigned workers = recalc_workers();
  if (workers <= 1) return false;
  std::lock_guard<std::mutex> hold(g_pool_mutex);
  pool_for(workers).run(tasks, task);
  return true;
}

void set_recalc_parallel_threshold(size_t cells) noexcept {
  g_threshold.store(cells, std::memory_order_relaxed);
}

size_t recalc_parallel_threshold() noexcept { return g_threshold.load(std::memory_order_relaxed); }

uint64_t parallel_results_written() noexcept { return g_written.load(std::memory_order_relaxed); }

void count_parallel_results_written(uint64_t n) noexcept { g_written.fetch_add(n, std::memory_order_relaxed); }

void evaluate_bands_in_place(Workbook& workbook, InPlaceBands& out) {
  out = InPlaceBands();
  if (recalc_workers() <= 1 || workbook.calc.iterative) return;
  // The bands of every sheet, a task per chunk of a cell store (so no two
  // tasks write one chunk). What each band is known to hold is read on the
  // workers: each band is a block of its own, a miss away.
  struct At {
    uint32_t sheet;
    uint32_t number;
    const Band* band;
  };
  size_t slots = 0;
  for (const Shared<Sheet>& sheet : workbook.sheets) slots += sheet ? sheet->cells.len() : 0;
  if (slots < g_threshold.load(std::memory_order_relaxed)) return;
  // A workbook whose first bands of formulas could not go in place (a
  // column reading itself, a function, cells typed one by one) is left to
  // the pass without a walk over its bands: the first few are asked here,
  // as they would be below, their own column taken to hold formulas.
  {
    TreeCache first_trees;
    StretchReads first_reads{};
    constexpr size_t kAskedBands = 8;
    size_t asked = 0;
    bool fits = false;
    for (size_t s = 0; s < workbook.sheets.size() && asked < kAskedBands && !fits; ++s) {
      const Sheet* sheet = workbook.sheet(s);
      if (!sheet) continue;
      for (const BandRef& b : sheet->cells.bands()) {
        const detail::FormulaColumn c = b.band->formula_column(b.number);
        if (c.state == detail::FormulaColumn::kNone) continue;
        if (++asked > kAskedBands) break;
        // A call is no plain tree: told without a look at the function list.
        if (c.state != detail::FormulaColumn::kColumn || formula_expr(c.shape)->is(ExprKind::Function)) continue;
        const uint32_t first = (b.number << detail::kBandShift) + c.first;
        const uint32_t last = (b.number << detail::kBandShift) + c.last;
        fits = stretch_reads(
            workbook, s, first_trees.get(formula_expr(c.shape)), first, CellRef{first, c.col}, CellRef{last, c.col},
            int64_t(last - first), [&](uint64_t t, uint32_t col) { return t == s && col == c.col; }, first_reads);
        if (fits) break;
      }
    }
    if (!fits) return;
  }
  std::vector<At> bands;
  std::vector<size_t> starts;
  for (size_t s = 0; s < workbook.sheets.size(); ++s) {
    const Sheet* sheet = workbook.sheet(s);
    if (!sheet) continue;
    for (const BandRef& b : sheet->cells.bands()) {
      if (bands.empty() || bands.back().sheet != s ||
          bands.back().number >> detail::kChunkShift != b.number >> detail::kChunkShift)
        starts.push_back(bands.size());
      bands.push_back({uint32_t(s), b.number, b.band.get()});
    }
  }
  starts.push_back(bands.size());
  const size_t tasks = starts.size() - 1;
  // Per task, the bands of one column of one shape, whether a band is not
  // known, and the columns holding formula cells.
  struct Marked {
    uint32_t sheet;
    uint32_t number;
    detail::FormulaColumn column;
  };
  struct Found {
    std::vector<Marked> marked;
    std::vector<uint16_t> columns;
    bool unknown = false;
    bool shared = false;  // a band or chunk held by another store too
  };
  std::vector<Found> found(tasks);
  const auto look = [&](size_t t) {
    Found& f = found[t];
    for (size_t i = starts[t]; i < starts[t + 1]; ++i) {
      const At& b = bands[i];
      const detail::FormulaColumn c = b.band->formula_column(b.number);
      if (c.state == detail::FormulaColumn::kNone) continue;
      if (c.state != detail::FormulaColumn::kColumn) {
        f.unknown = true;
        return;
      }
      if (f.columns.empty() || f.columns.back() != c.col) f.columns.push_back(c.col);
      if (f.marked.empty()) f.shared = !workbook.sheet(b.sheet)->cells.owns_band(b.number);
      f.shared = f.shared || b.band->use_count() != 1;
      f.marked.push_back({b.sheet, b.number, c});
    }
  };
  if (!run_on_recalc_workers(tasks, look)) return;
  // Per sheet, whether every band's formulas are known, and the columns
  // that hold formula cells. Only a sheet whose every band with formulas
  // and its chunk are its own is written: a write then only changes the
  // values of formula cells in their blocks, which no other task reads (no
  // read of a column with formulas goes in place), and copies nothing that
  // another task may be looking up.
  struct Look {
    bool known = true;
    bool own = true;
    std::vector<bool> formula_columns;
  };
  std::vector<Look> looks(workbook.sheets.size());
  for (size_t t = 0; t < tasks; ++t) {
    Look& l = looks[bands[starts[t]].sheet];
    if (found[t].unknown) l.known = false;
    if (found[t].shared) l.own = false;
    if (l.formula_columns.empty()) l.formula_columns.assign(size_t(kMaxCol) + 1, false);
    for (uint16_t c : found[t].columns) l.formula_columns[c] = true;
  }
  const auto holds_formulas = [&](uint64_t sheet, uint32_t col) {
    return sheet >= looks.size() || !looks[size_t(sheet)].known || looks[size_t(sheet)].formula_columns.empty() ||
           looks[size_t(sheet)].formula_columns[col];
  };
  // Whether a shape's reads may go in place at all (a plain tree reading
  // columns without formulas) is the same on every row of its column: it
  // is asked here once for each run of bands of one shape, so a workbook
  // with nothing to put in place wakes the workers no second time.
  TreeCache asked_trees;
  StretchReads asked_reads{};
  const FormulaTree* asked = nullptr;
  uint32_t asked_sheet = 0, asked_col = 0;
  bool fits = false;
  const auto may_fit = [&](const Marked& m) {
    if (m.column.shape != asked || m.sheet != asked_sheet || m.column.col != asked_col) {
      asked = m.column.shape;
      asked_sheet = m.sheet;
      asked_col = m.column.col;
      const uint32_t first = (m.number << detail::kBandShift) + m.column.first;
      const uint32_t last = (m.number << detail::kBandShift) + m.column.last;
      fits = stretch_reads(workbook, m.sheet, asked_trees.get(formula_expr(m.column.shape)), first,
                           CellRef{first, m.column.col}, CellRef{last, m.column.col}, int64_t(last - first),
                           holds_formulas, asked_reads);
    }
    return fits;
  };
  size_t cells = 0;
  std::vector<Sheet*> writable(workbook.sheets.size(), nullptr);
  out.done_.resize(workbook.sheets.size());
  for (size_t t = 0; t < tasks; ++t) {
    const uint32_t s = bands[starts[t]].sheet;
    std::vector<Marked>& marked = found[t].marked;
    if (!looks[s].known || !looks[s].own || !workbook.sheets[s].unique()) marked.clear();
    std::erase_if(marked, [&](const Marked& m) { return !may_fit(m); });
    if (marked.empty()) continue;
    for (const Marked& m : marked) cells += size_t(m.column.last) - m.column.first + 1;
    if (!writable[s]) writable[s] = workbook.sheet_mut(s);
    std::vector<uint8_t>& done = out.done_[s];
    if (done.size() <= marked.back().number) done.resize(size_t(marked.back().number) + 1, 0);
  }
  if (cells < g_threshold.load(std::memory_order_relaxed)) {
    out = InPlaceBands();
    return;
  }
  const bool d1904 = workbook.date_system == DateSystem::D1904;
  std::vector<size_t> finished(tasks, 0);
  const bool ran = run_on_recalc_workers(tasks, [&](size_t t) {
    const std::vector<Marked>& marked = found[t].marked;
    if (marked.empty()) return;
    TreeCache trees;
    NumberBlock block;
    StretchReads reads{};
    // The results of bands that follow one another down one column, written
    // together: one walk of the store's chunk instead of one per band.
    constexpr size_t kChunkCells = size_t(detail::kBandRows) << detail::kChunkShift;
    std::array<double, kChunkCells> results;
    size_t held = 0;
    uint32_t held_from = 0, held_col = 0;
    uint64_t written = 0;
    Sheet& sheet = *writable[marked.front().sheet];
    const auto write = [&] {
      if (held > 0)
        written += sheet.cells.write_numbers_down(held_col, held_from, std::span<const double>(results.data(), held));
      held = 0;
    };
    const auto row_of = [](const Marked& m, uint8_t r) { return (m.number << detail::kBandShift) + r; };
    for (size_t i = 0, next; i < marked.size(); i = next) {
      // The bands of one shape that follow one another down its column,
      // a block's worth, run as one block.
      const Marked& m = marked[i];
      const uint32_t first = row_of(m, m.column.first);
      uint32_t last = row_of(m, m.column.last);
      for (next = i + 1; next < marked.size(); ++next) {
        const Marked& n = marked[next];
        if (n.column.shape != m.column.shape || n.column.col != m.column.col || row_of(n, n.column.first) != last + 1 ||
            row_of(n, n.column.last) - first >= kColumnBlock)
          break;
        last = row_of(n, n.column.last);
      }
      const TreeInfo& tree = trees.get(formula_expr(m.column.shape));
      // The bands i .. end - 1 (rows from .. to) as one block: whether each
      // cell had its number, then held to be written.
      const auto run = [&](size_t from_band, size_t end_band, uint32_t from, uint32_t to) {
        const size_t count = size_t(to - from) + 1;
        if (!stretch_reads(workbook, m.sheet, tree, from, CellRef{from, m.column.col}, CellRef{to, m.column.col},
                           int64_t(to - from), holds_formulas, reads))
          return false;
        if (!block.run(tree, reads, from, count, false, d1904)) block.run(tree, reads, from, count, true, d1904);
        if (!block.all(count)) return false;
        if (held > 0 && (held_col != m.column.col || held_from + held != from || held + count > kChunkCells)) write();
        if (held == 0) {
          held_from = from;
          held_col = m.column.col;
        }
        std::copy_n(block.result().cells, count, results.data() + held);
        held += count;
        for (size_t k = from_band; k < end_band; ++k) out.done_[m.sheet][marked[k].number] = 1;
        finished[t] += count;
        return true;
      };
      // A block with a cell the block way leaves has its bands tried one by
      // one: the others still go in place.
      if (!run(i, next, first, last) && next - i > 1)
        for (size_t k = i; k < next; ++k)
          run(k, k + 1, row_of(marked[k], marked[k].column.first), row_of(marked[k], marked[k].column.last));
    }
    write();
    count_parallel_results_written(written);
  });
  if (!ran) {
    out = InPlaceBands();
    return;
  }
  for (size_t f : finished) out.cells_ += f;
  g_finished.fetch_add(out.cells_, std::memory_order_relaxed);
}

size_t evaluate_independent_levels(RecalcRun& run, std::vector<uint16_t>* levels_out) {
  const unsigned workers = recalc_workers();
  PassCellList& all = run.cells.all();
  const size_t n = all.size();
  if (workers <= 1 || n == 0 || n < g_threshold.load(std::memory_order_relaxed)) return 0;
  if (run.iterative || !run.spills.empty() || !run.chain.empty()) return 0;

  const double t_start = fine_clock_ms();
  std::lock_guard<std::mutex> hold(g_pool_mutex);
  WorkerPool& pool = pool_for(workers);
  const size_t chunks = (n + kChunk - 1) / kChunk;

  // Every formula of the pass must be of the kind a worker may run, and
  // every cell reading no formula cell of the pass is on level 0.
  Levels levels(run);
  std::atomic<bool> other{false};
  // Per chunk, its cells on level 0 (each task writes its own).
  std::vector<uint32_t> level_zero(chunks, 0);
  std::vector<std::vector<WindowAsks>> windows(chunks);
  pool.run(chunks, [&](size_t c) {
    TreeCache trees;
    uint32_t zero = 0;
    const size_t end = std::min(n, (c + 1) * kChunk);
    // The stretches found on level 0 as a whole: their levels are written
    // only if a cell of the pass may read them (below).
    std::vector<std::pair<size_t, size_t>> whole;
    for (size_t i = c * kChunk; i < end && !other.load(std::memory_order_relaxed);) {
      const PassCell& pc = all[i];
      if (run.cells.array_formula(pc) || !trees.scalar(run.cells.root(pc))) {
        other.store(true, std::memory_order_relaxed);
        return;
      }
      // The cells of the same form on the rows straight below (a column of
      // one shape): one look at what they read together, when none of it
      // holds a cell of the pass, puts them all on level 0.
      if (i + 1 == end || all[i + 1].form != pc.form || all[i + 1].row != pc.row + 1) {
        // A cell of a form of its own (a column typed cell by cell).
        note_windows(windows[c], run, trees, pc, 1);
        const bool reads = reads_pass_cells(run, pc);
        levels.level_[i] = reads ? kNoLevel : 0;
        zero += !reads;
        ++i;
        continue;
      }
      const size_t group = run.cells.stretch_end(i, end);
      note_windows(windows[c], run, trees, pc, group - i);
      if (reads_outside_pass(run, pc, all[group - 1])) {
        whole.emplace_back(i, group);
        zero += uint32_t(group - i);
        i = group;
        continue;
      }
      // Cell by cell: reading only cells outside the pass, level 0. The
      // others wait for the sweep below (their levels depend on cells
      // before them).
      for (; i < group; ++i) {
        const bool reads = reads_pass_cells(run, all[i]);
        levels.level_[i] = reads ? kNoLevel : 0;
        zero += !reads;
      }
    }
    level_zero[c] = zero;
    if (zero != end - c * kChunk)
      for (const auto& [from, to] : whole) std::fill(levels.level_.get() + from, levels.level_.get() + to, uint16_t(0));
  });
  if (other.load()) return 0;
  // A chunk whose every cell is on level 0 wrote none of its levels: they
  // are wanted only when another chunk's cells may read them (or by the
  // caller).
  const bool all_zero = std::accumulate(level_zero.begin(), level_zero.end(), uint64_t(0)) == n;
  if (!all_zero || levels_out) {
    for (size_t c = 0; c < chunks; ++c) {
      const size_t begin = c * kChunk, end = std::min(n, begin + kChunk);
      if (level_zero[c] == end - begin) std::fill(levels.level_.get() + begin, levels.level_.get() + end, uint16_t(0));
    }
  }
  build_totals_ahead(run, pool, windows);
  const double t_sorted = fine_clock_ms();

  size_t finished = 0;
  StoredExtents extents;
  if (all_zero) {
    // Every cell on level 0 (a column of formulas over constants): the one
    // level is the pass's cells in order, taken chunk by chunk as they lie.
    std::vector<size_t> done(chunks, 0);
    pool.run(chunks, [&](size_t c) {
      const size_t begin = c * kChunk;
      done[c] = evaluate_run_of_entries(run, extents, begin, std::min(kChunk, n - begin));
    });
    for (size_t d : done) finished += d;
    g_finished.fetch_add(finished, std::memory_order_relaxed);
    if (levels_out) levels_out->assign(levels.level_.get(), levels.level_.get() + n);
    if (profile_detailed())
      profile_line("  levels: 1 level, sorted " + profile_ms(t_sorted - t_start) + " ms, evaluated " +
                   profile_ms(fine_clock_ms() - t_sorted) + " ms");
    return finished;
  }

  // The levels above 0, in the pass's order: a cell reading a cell after it
  // that is not on level 0 stays with the pass.
  std::vector<std::vector<uint32_t>> by_level(1);
  by_level[0].reserve(n);
  size_t misses = 0;
  for (size_t i = 0; i < n; ++i) {
    uint16_t& l = levels.level_[i];
    if (l == 0) {
      by_level[0].push_back(uint32_t(i));
      continue;
    }
    if (misses >= kMaxMisses) continue;
    l = levels.level_of(all[i]);
    if (l == kNoLevel) {
      ++misses;
      continue;
    }
    misses = 0;
    if (l >= by_level.size()) by_level.resize(size_t(l) + 1);
    by_level[l].push_back(uint32_t(i));
  }

  // Level by level; a small level on this thread alone.
  for (const std::vector<uint32_t>& level : by_level) {
    if (level.size() < kMinParallelLevel) {
      evaluate_entries(run, extents, level.data(), level.size());
    } else {
      pool.run((level.size() + kChunk - 1) / kChunk, [&](size_t c) {
        const size_t begin = c * kChunk;
        evaluate_entries(run, extents, level.data() + begin, std::min(kChunk, level.size() - begin));
      });
    }
    for (uint32_t i : level) finished += all[i].state == PassState::Done;
  }
  g_finished.fetch_add(finished, std::memory_order_relaxed);
  if (levels_out) levels_out->assign(levels.level_.get(), levels.level_.get() + n);
  if (profile_detailed())
    profile_line("  levels: " + std::to_string(by_level.size()) + " levels, sorted " + profile_ms(t_sorted - t_start) +
                 " ms, evaluated " + profile_ms(fine_clock_ms() - t_sorted) + " ms");
  return finished;
}

}  // namespace tavix
