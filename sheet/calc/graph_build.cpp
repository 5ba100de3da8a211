#include "sheet/calc/graph_build.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <tuple>
#include <utility>

#include "common/memory/huge_pages.h"
#include "sheet/calc/detail/formula_tree_of.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/passes.h"
#include "sheet/calc/placed.h"
#include "sheet/calc/stored_results.h"
#include "sheet/calc/tree_prefetch.h"
#include "sheet/formula/language.h"
#include "sheet/formula/walk.h"
#include "sheet/functions/registry.h"
#include "sheet/model/formula_shapes.h"

namespace tavix {

namespace {

// Functions whose result may change without any cell they name changing.
constexpr std::array<std::string_view, 9> kVolatileFunctions = {
    "NOW", "TODAY", "RAND", "RANDBETWEEN", "RANDARRAY", "OFFSET", "INDIRECT", "CELL", "INFO"};

// The forms the evaluator handles itself; they are not in the function
// registry, yet a formula calling them is not "unknown".
constexpr std::array<std::string_view, 33> kEvaluatorForms = {
    "IF",       "IFS",      "ROW",       "LET",       "MAP",       "IFNA",      "ROWS",      "CELL",
    "TEXT",     "SCAN",     "AREAS",     "ISREF",     "SHEET",     "INDEX",     "BYROW",     "BYCOL",
    "CHOOSE",   "SWITCH",   "COLUMN",    "SHEETS",    "OFFSET",    "LAMBDA",    "REDUCE",    "IFERROR",
    "COLUMNS",  "INDIRECT", "SUBTOTAL",  "ISFORMULA", "TRIMRANGE", "AGGREGATE", "ISOMITTED", "MAKEARRAY",
    "FORMULATEXT"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) noexcept {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool is_literal(ExprKind k) noexcept {
  switch (k) {
    case ExprKind::Number:
    case ExprKind::Text:
    case ExprKind::Bool:
    case ExprKind::Error:
    case ExprKind::Array:
    case ExprKind::Missing: return true;
    default: return false;
  }
}

// A `:` whose operands are not both plain references: its reach is only
// known at evaluation, so the graph records the rectangle covering
// everything either side may name.
bool is_bounding_range(const FormulaExpr& e) noexcept {
  if (!e.is(ExprKind::Binary)) return false;
  const BinaryNode& b = e.as_binary();
  return b.op == BinaryOp::Range && b.left && b.right && (!b.left->is(ExprKind::Ref) || !b.right->is(ExprKind::Ref));
}

// Whether a name is a worksheet function of the registry. The answer for
// the name asked last is kept: the registry never changes once built, and
// a column of one formula asks for one name a million times.
bool registered_function(std::string_view name) {
  thread_local std::string last;
  thread_local bool known = false;
  if (last.empty() || name != last) {
    known = lookup_function(name) != nullptr;
    last.assign(name);
  }
  return known;
}

// Emits `rect` on every sheet a prefix names: none is the formula's own
// sheet; a 3-D prefix every position between its two sheets, whichever is
// written first; a sheet that does not exist, nothing.
template <class Sink>
void on_sheets(const SheetSpec& spec, const RangeRef& rect, const Workbook& wb, uint64_t current, Sink& sink) {
  switch (spec.kind()) {
    case SheetSpec::Kind::None: sink(SheetRange{rect, current}); return;
    case SheetSpec::Kind::Single:
      if (auto s = wb.sheet_index(spec.first())) sink(SheetRange{rect, uint64_t(*s)});
      return;
    case SheetSpec::Kind::Range: {
      auto a = wb.sheet_index(spec.first());
      auto b = wb.sheet_index(spec.last());
      if (!a || !b) return;
      for (size_t s = std::min(*a, *b); s <= std::max(*a, *b); ++s) sink(SheetRange{rect, uint64_t(s)});
      return;
    }
  }
}

// What a node contributes by itself (not through its children).
// `anchor`: the shape's anchor (placed.h); A1 for an absolute tree.
template <class Sink>
void own_contribution(const FormulaExpr& e, const Workbook& wb, uint64_t sheet, CellRef anchor, Sink& sink,
                      bool& is_volatile) {
  switch (e.kind()) {
    case ExprKind::Ref: {
      const Reference& ref = e.as_ref();
      on_sheets(ref.sheet, placed_range(ref, anchor), wb, sheet, sink);
      // A cell of another workbook: the formula keeps the result its file
      // stored (stored_results.h), which full recalculations ask of the
      // volatile cells only.
      if (ref.sheet.kind() == SheetSpec::Kind::Single && names_other_workbook(wb, ref.sheet.first())) is_volatile = true;
      return;
    }
    case ExprKind::Name:
    case ExprKind::Structured: is_volatile = true; return;
    case ExprKind::Function: {
      const FunctionNode& fn = e.as_function();
      const std::string_view name = fn.name.view();
      if (name == "SUMIF" || name == "AVERAGEIF") {
        if (fn.args.size() != 3) return;
        const FormulaExpr& criteria = fn.args[0];
        const FormulaExpr& sum = fn.args[2];
        if (criteria.is(ExprKind::Ref) && sum.is(ExprKind::Ref)) {
          // The function reads the sum range at the criteria range's shape.
          const RangeRef c = placed_range(criteria.as_ref(), anchor);
          const RangeRef s = placed_range(sum.as_ref(), anchor);
          const uint64_t end_row = std::min<uint64_t>(s.start.row + c.rows() - 1, kMaxRow);
          const uint64_t end_col = std::min<uint64_t>(s.start.col + c.cols() - 1, kMaxCol);
          const RangeRef resized{s.start, CellRef{uint32_t(end_row), uint32_t(end_col)}};
          on_sheets(sum.as_ref().sheet, resized, wb, sheet, sink);
        } else if (!is_literal(sum.kind())) {
          is_volatile = true;
        }
        return;
      }
      if (listed(kVolatileFunctions, name)) {
        is_volatile = true;
        return;
      }
      if (!registered_function(name) && !listed(kEvaluatorForms, name)) is_volatile = true;
      return;
    }
    default: return;
  }
}

// The direct children of a node in walk order (as for_each_node visits).
template <class F>
void for_each_child(const FormulaExpr& e, F&& f) {
  switch (e.kind()) {
    case ExprKind::Array:
      for (const auto& row : e.as_array().rows)
        for (const FormulaExpr& x : row) f(x);
      return;
    case ExprKind::Unary:
      if (e.as_unary().child) f(*e.as_unary().child);
      return;
    case ExprKind::Binary:
      if (e.as_binary().left) f(*e.as_binary().left);
      if (e.as_binary().right) f(*e.as_binary().right);
      return;
    case ExprKind::Function:
      for (const FormulaExpr& x : e.as_function().args) f(x);
      return;
    case ExprKind::Call:
      if (e.as_call().callee) f(*e.as_call().callee);
      for (const FormulaExpr& x : e.as_call().args) f(x);
      return;
    case ExprKind::Paren:
      if (e.as_paren().child) f(*e.as_paren().child);
      return;
    default: return;
  }
}

// The bounding rectangle of everything a subtree reads, per sheet, sheets
// in the order the walk first meets them.
struct SheetBox {
  uint64_t sheet;
  RangeRef box;
};
using Boxes = std::vector<SheetBox>;

void add_box(Boxes& boxes, const SheetRange& r) {
  for (SheetBox& b : boxes) {
    if (b.sheet == r.sheet) {
      b.box = span_union(b.box, r.range);
      return;
    }
  }
  boxes.push_back({r.sheet, r.range});
}

void merge_boxes(Boxes& into, Boxes&& from) {
  if (into.empty()) {
    into = std::move(from);
    return;
  }
  for (const SheetBox& b : from) add_box(into, SheetRange{b.box, b.sheet});
}

using Additions = std::unordered_map<const FormulaExpr*, std::vector<SheetRange>>;

// The ranges each bounding `:` adds. Every node's boxes are computed from
// its own contribution and its children's boxes, children first: the nodes
// are taken in reverse walk order, so no recursion follows the tree's depth
// however long a chain of ranges is. A bounding node contributes nothing by
// itself, so its boxes are exactly its two operands' boxes merged.
Additions bounding_additions(const FormulaExpr& root, const Workbook& wb, uint64_t sheet, CellRef anchor) {
  std::vector<const FormulaExpr*> order;
  for_each_node(root, [&](const FormulaExpr& e) { order.push_back(&e); });
  std::unordered_map<const FormulaExpr*, size_t> position;
  position.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) position.emplace(order[i], i);

  std::vector<Boxes> boxes(order.size());
  Additions additions;
  for (size_t i = order.size(); i-- > 0;) {
    const FormulaExpr& e = *order[i];
    Boxes mine;
    bool ignored = false;  // flags met while bounding are not the formula's
    auto sink = [&](const SheetRange& r) { add_box(mine, r); };
    own_contribution(e, wb, sheet, anchor, sink, ignored);
    for_each_child(e, [&](const FormulaExpr& child) {
      auto at = position.find(&child);  // the walk met every child
      if (at == position.end()) return;
      Boxes& theirs = boxes[at->second];
      merge_boxes(mine, std::move(theirs));
      Boxes().swap(theirs);
    });
    if (is_bounding_range(e)) {
      std::vector<SheetRange>& add = additions[&e];
      for (const SheetBox& b : mine) add.push_back(SheetRange{b.box, b.sheet});
    }
    boxes[i] = std::move(mine);
  }
  return additions;
}

// Formulas at most this deep are walked by plain recursion (a build meets a
// million small ones); a deeper one is walked again from the start by
// for_each_node, whose stack is its own.
constexpr size_t kShallowDepth = 24;

// Visits the nodes in for_each_node's order; false, having visited only
// part of the tree, when it is deeper than kShallowDepth.
template <class F>
bool walk_shallow(const FormulaExpr& e, F& visit, size_t depth = 0) {
  if (depth > kShallowDepth) return false;
  visit(e);
  bool whole = true;
  for_each_child(e, [&](const FormulaExpr& child) { whole = whole && walk_shallow(child, visit, depth + 1); });
  return whole;
}

// Collects into `out` (appended); returns the volatile flag.
bool collect_into(const FormulaExpr& root, const Workbook& wb, uint64_t sheet, CellRef anchor,
                  std::vector<SheetRange>& out) {
  const size_t start = out.size();
  bool is_volatile = false;
  bool bounding = false;
  auto sink = [&](const SheetRange& r) { out.push_back(r); };
  auto visit = [&](const FormulaExpr& e) {
    own_contribution(e, wb, sheet, anchor, sink, is_volatile);
    if (is_bounding_range(e)) bounding = true;
  };
  if (!walk_shallow(root, visit)) {
    out.resize(start);
    is_volatile = false;
    bounding = false;
    for_each_node(root, visit);
  }
  if (!bounding) return is_volatile;

  // Rare: a `:` over a computed reference. Walk again, now with the
  // rectangles each such node adds where the walk meets it.
  out.resize(start);
  const Additions additions = bounding_additions(root, wb, sheet, anchor);
  bool ignored = false;
  for_each_node(root, [&](const FormulaExpr& e) {
    if (is_bounding_range(e)) {
      auto it = additions.find(&e);
      if (it != additions.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }
    own_contribution(e, wb, sheet, anchor, sink, ignored);
  });
  return is_volatile;
}

void classify_into(std::span<const SheetRange> ranges, ClassifiedRefs& out) {
  out.cells.clear();
  out.column_spans.clear();
  out.areas.clear();
  for (const SheetRange& given : ranges) {
    const RangeRef r =
        RangeRef::from_corners(given.range.start.row, given.range.start.col, given.range.end.row, given.range.end.col);
    if (r.start == r.end) {
      out.cells.push_back(CellKey{given.sheet, r.start.row, r.start.col});
    } else if (r.end.col - r.start.col <= 63) {
      for (uint32_t c = r.start.col;; ++c) {
        out.column_spans.push_back(SheetColumnSpan{given.sheet, c, r.start.row, r.end.row});
        if (c == r.end.col) break;
      }
    } else {
      out.areas.push_back(SheetRange{r, given.sheet});
    }
  }
  auto sort_unique = [](auto& list, auto less) {
    if (list.size() < 2) return;
    std::sort(list.begin(), list.end(), less);
    list.erase(std::unique(list.begin(), list.end()), list.end());
  };
  sort_unique(out.cells, std::less<>());
  sort_unique(out.column_spans, std::less<>());
  sort_unique(out.areas, sheet_range_less);
}

// set and remove run once per formula of a million-formula build; one
// buffer per thread spares three allocations per call.
ClassifiedRefs& scratch() {
  thread_local ClassifiedRefs buffer;
  return buffer;
}

}  // namespace

ClassifiedRefs classify_references(std::span<const SheetRange> ranges) {
  ClassifiedRefs out;
  classify_into(ranges, out);
  return out;
}

FormulaRefs collect_references(const FormulaExpr& tree, const Workbook& workbook, uint64_t sheet) {
  return collect_references(tree, workbook, sheet, CellRef{});
}

FormulaRefs collect_references(const FormulaExpr& tree, const Workbook& workbook, uint64_t sheet, CellRef anchor) {
  std::vector<SheetRange> ranges;
  FormulaRefs refs;
  refs.is_volatile = collect_into(tree, workbook, sheet, anchor, ranges);
  for (const SheetRange& r : ranges) refs.ranges.push_back(r);
  return refs;
}

namespace {

// Adds (or with `add` false removes) the shift spans of the run held by
// column `col` and marks their indexes dirty.
void change_shift_spans(CalcState& calc, const ColumnKey& col, const FormulaRun& run, bool add) {
  for_each_run_span(col, run, [&](const ColumnKey& key, const ShiftSpan& span) {
    if (add) {
      calc.shift_spans.try_emplace(key).first->add(span);
    } else if (auto* index = calc.shift_spans.find(key)) {
      index->remove(span);
    }
    calc.dirty_columns.insert(key);
  });
}

// Takes the cell out of its run, leaving the rows above and below it as
// runs of their own; false when no run holds it.
bool split_run(CalcState& calc, const CellKey& cell) {
  if (calc.run_cells == 0) return false;
  const ColumnKey col{cell.sheet, cell.col};
  std::vector<FormulaRun>* runs = calc.formula_runs.find(col);
  if (!runs) return false;
  auto it = std::upper_bound(runs->begin(), runs->end(), cell.row,
                             [](uint32_t row, const FormulaRun& run) { return row < run.first_row; });
  if (it == runs->begin() || std::prev(it)->last_row < cell.row) return false;
  --it;
  FormulaRun run = std::move(*it);
  it = runs->erase(it);
  change_shift_spans(calc, col, run, false);
  calc.run_cells -= uint64_t(run.last_row - run.first_row) + 1;
  std::vector<FormulaRun> parts;
  if (run.first_row < cell.row) parts.push_back(FormulaRun{run.first_row, cell.row - 1, run.refs});
  if (cell.row < run.last_row) parts.push_back(FormulaRun{cell.row + 1, run.last_row, run_refs_at(run, cell.row + 1)});
  for (const FormulaRun& part : parts) {
    change_shift_spans(calc, col, part, true);
    calc.run_cells += uint64_t(part.last_row - part.first_row) + 1;
  }
  runs->insert(it, std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
  if (runs->empty()) calc.formula_runs.erase(col);
  return true;
}

}  // namespace

void remove_formula_dependencies(CalcState& calc, const CellKey& cell) {
  FormulaRefs* found = calc.formula_refs.find(cell);
  if (!found) {
    split_run(calc, cell);
    return;
  }
  const FormulaRefs old = std::move(*found);
  calc.formula_refs.erase(cell);

  ClassifiedRefs& split = scratch();
  classify_into(std::span(old.ranges.begin(), old.ranges.size()), split);
  for (const CellKey& p : split.cells) {
    if (DependentSet* set = calc.cell_dependents.find(p)) {
      set->erase(cell);
      if (set->empty()) calc.cell_dependents.erase(p);
    }
  }
  for (const SheetColumnSpan& s : split.column_spans) {
    const ColumnKey key{s.sheet, s.col};
    if (auto* index = calc.column_spans.find(key)) {
      index->remove(ColumnSpan{s.first_row, s.last_row, cell});
      calc.dirty_columns.insert(key);
    }
  }
  for (const SheetRange& a : split.areas) {
    if (auto* index = calc.area_spans.find(a.sheet)) {
      index->remove(AreaSpan{a.range.start.row, a.range.end.row, a.range.start.col, a.range.end.col, cell});
      calc.dirty_sheets.insert(a.sheet);
    }
  }
  calc.volatile_cells.erase(cell);
  calc.clipped_readers.erase(cell);
}

namespace {

// The spans of a whole build, gathered per index and added in one batch
// each at the end (SpanIndex::add_all).
struct BulkSpans {
  FlatMap<ColumnKey, std::vector<ColumnSpan>> columns;
  FlatMap<uint64_t, std::vector<AreaSpan>> areas;
  FlatMap<ColumnKey, std::vector<ShiftSpan>> shifts;
};

// Records a formula cell that has no record yet. With `bulk`, its spans are
// gathered there instead of going to their indexes.
void record_dependencies(CalcState& calc, const CellKey& cell, FormulaRefs refs, BulkSpans* bulk = nullptr) {
  ClassifiedRefs& split = scratch();
  classify_into(std::span(refs.ranges.begin(), refs.ranges.size()), split);
  for (const CellKey& p : split.cells) calc.cell_dependents.try_emplace(p).first->insert(cell);
  for (const SheetColumnSpan& s : split.column_spans) {
    const ColumnKey key{s.sheet, s.col};
    const ColumnSpan span{s.first_row, s.last_row, cell};
    if (bulk) {
      bulk->columns.try_emplace(key).first->push_back(span);
      continue;
    }
    calc.column_spans.try_emplace(key).first->add(span);
    calc.dirty_columns.insert(key);
  }
  for (const SheetRange& a : split.areas) {
    const AreaSpan span{a.range.start.row, a.range.end.row, a.range.start.col, a.range.end.col, cell};
    if (bulk) {
      bulk->areas.try_emplace(a.sheet).first->push_back(span);
      continue;
    }
    calc.area_spans.try_emplace(a.sheet).first->add(span);
    calc.dirty_sheets.insert(a.sheet);
  }
  if (refs.is_volatile) calc.volatile_cells.insert(cell);
  if (std::any_of(refs.ranges.begin(), refs.ranges.end(), [](const SheetRange& r) { return reads_clipped_area(r.range); }))
    calc.clipped_readers.insert(cell);
  *calc.formula_refs.try_emplace(cell).first = std::move(refs);
}

}  // namespace

namespace {

// Whether everything the shape reads is a single cell or area whose rows
// are all relative, and nothing else decides what it reads: no name, no
// table reference, no bounding `:`, no SUMIF/AVERAGEIF (volatile shapes
// open no run). Such a shape read one row further down reads its areas one
// row further down, each of the same size.
bool rows_move_with_anchor(const FormulaExpr& shape) {
  bool moves = true;
  for_each_node(shape, [&](const FormulaExpr& e) {
    switch (e.kind()) {
      case ExprKind::Ref: {
        const Reference& r = e.as_ref();
        if (r.kind == RefKind::Cell) {
          moves = moves && !r.start.row_abs;
        } else {
          moves = moves && r.kind == RefKind::Area && !r.start.row_abs && !r.end.row_abs;
        }
        break;
      }
      case ExprKind::Name:
      case ExprKind::Structured: moves = false; break;
      case ExprKind::Function: {
        const std::string_view name = e.as_function().name.view();
        if (name == "SUMIF" || name == "AVERAGEIF") moves = false;
        break;
      }
      default: break;
    }
    if (is_bounding_range(e)) moves = false;
  });
  return moves;
}

// The runs of a build (FormulaRun): per column, the run still open grows
// while the next row down holds the same shape and reads the same single
// cells and short ranges (run_can_read) moved one row down. Checking what
// each cell actually reads (not only its shape) keeps every answer of the
// graph what one record per cell would give: a cell whose reads fall off
// the sheet, or an absolute reference, simply ends the run.
class RunGatherer {
public:
  RunGatherer(CalcState& calc, BulkSpans& bulk) noexcept : calc_(calc), bulk_(bulk) {}

  // True when the cell, a shape read where it was anchored, joined the open
  // run of its column without its reads being collected: the run's shape
  // reads single cells and areas whose rows all move with the anchor, so
  // the cell reads the run's first reads moved down, as `take` would find
  // them, as long as none of them passes the last row (where rows wrap).
  bool extend(const CellKey& key, const FormulaExpr* shape) { return extend_down(key, shape, 1) == 1; }

  // extend for the `count` cells from `key` down, each holding the shape
  // at its own anchor: how many of them, from the first, joined the run.
  // A cell joins when the one above it did and its reads stay on the
  // sheet, so the cells that join are the first ones up to the row where
  // the run's lowest read would pass the last row.
  uint32_t extend_down(const CellKey& key, const FormulaExpr* shape, uint32_t count) {
    Open* open = open_.find(ColumnKey{key.sheet, key.col});
    if (!open || !open->shiftable || open->shape != shape || open->run.last_row + 1 != key.row) return 0;
    uint64_t lowest = 0;
    for (const SheetRange& r : open->run.refs.ranges) lowest = std::max<uint64_t>(lowest, r.range.end.row);
    const uint64_t down = key.row - open->run.first_row;
    if (lowest + down > kMaxRow) return 0;
    const uint32_t joined = uint32_t(std::min<uint64_t>(count, kMaxRow - lowest - down + 1));
    open->run.last_row += joined;
    return joined;
  }

  // True when the cell joined or opened a run: nothing else is recorded for
  // it. `shape` is null for a tree no other cell can share; `at_cell`: the
  // shape is read where it was anchored, at the cell itself.
  bool take(const CellKey& key, const FormulaExpr* shape, bool at_cell, bool is_volatile,
            std::span<const SheetRange> ranges) {
    if (!shape || is_volatile) return false;
    for (const SheetRange& r : ranges)
      if (!run_can_read(r.range)) return false;
    const ColumnKey col{key.sheet, key.col};
    auto [open, fresh] = open_.try_emplace(col);
    // What the graph keeps of a run is only what its cells read, so a cell
    // of another tree whose reads are the run's moved down joins it too (a
    // column of formulas typed or pasted one by one holds a tree each).
    if (!fresh && open->run.last_row + 1 == key.row && reads_moved(open->run, key.row, ranges)) {
      ++open->run.last_row;
      if (open->shape != shape) {
        open->shape = shape;
        open->shiftable = at_cell && rows_move_with_anchor(*shape);
      }
      return true;
    }
    if (!fresh) close(col, std::move(open->run));
    open->shape = shape;
    open->shiftable = at_cell && rows_move_with_anchor(*shape);
    open->run = FormulaRun{key.row, key.row, FormulaRefs{}};
    for (const SheetRange& r : ranges) open->run.refs.ranges.push_back(r);
    return true;
  }

  // Closes every open run; the owner then adds `bulk`'s spans.
  void finish() {
    for (const auto& slot : open_) close(slot.key, std::move(open_.find(slot.key)->run));
    open_.clear();
  }

private:
  struct Open {
    const FormulaExpr* shape = nullptr;
    bool shiftable = false;  // extend may take the next cells down
    FormulaRun run;
  };

  static bool reads_moved(const FormulaRun& run, uint32_t row, std::span<const SheetRange> ranges) noexcept {
    if (ranges.size() != run.refs.ranges.size()) return false;
    const uint32_t down = row - run.first_row;
    for (size_t i = 0; i < ranges.size(); ++i) {
      SheetRange want = run.refs.ranges[i];
      want.range.start.row += down;
      want.range.end.row += down;
      if (!(ranges[i] == want)) return false;
    }
    return true;
  }

  // A run of one cell is recorded as the cell itself.
  void close(const ColumnKey& col, FormulaRun run) {
    if (run.first_row == run.last_row) {
      record_dependencies(calc_, CellKey{col.sheet, run.first_row, col.col}, std::move(run.refs), &bulk_);
      return;
    }
    for_each_run_span(col, run, [&](const ColumnKey& key, const ShiftSpan& span) {
      bulk_.shifts.try_emplace(key).first->push_back(span);
    });
    calc_.run_cells += uint64_t(run.last_row - run.first_row) + 1;
    calc_.formula_runs.try_emplace(col).first->push_back(std::move(run));
  }

  CalcState& calc_;
  BulkSpans& bulk_;
  FlatMap<ColumnKey, Open> open_;
};

}  // namespace

void set_formula_dependencies(CalcState& calc, const CellKey& cell, FormulaRefs refs) {
  remove_formula_dependencies(calc, cell);
  record_dependencies(calc, cell, std::move(refs));
}

void compact_span_indexes(CalcState& calc) {
  const FlatSet<ColumnKey> columns = std::move(calc.dirty_columns);
  for (const auto& slot : columns) {
    if (auto* index = calc.column_spans.find(slot.key)) {
      if (index->compact() == CompactResult::Drop) calc.column_spans.erase(slot.key);
    }
    if (auto* index = calc.shift_spans.find(slot.key)) {
      if (index->compact() == CompactResult::Drop) calc.shift_spans.erase(slot.key);
    }
  }
  const FlatSet<uint64_t> sheets = std::move(calc.dirty_sheets);
  for (const auto& slot : sheets) {
    if (auto* index = calc.area_spans.find(slot.key)) {
      if (index->compact() == CompactResult::Drop) calc.area_spans.erase(slot.key);
    }
  }
}

namespace {

// The formula cells of a workbook in build order: sheets, then bands, then
// each band's cells in row-major order (ascending keys).
class FormulaCells {
public:
  // `scout`: the cursor that runs first also asks for the cell blocks of
  // the slots a little ahead of it (telling a formula cell from another
  // block reads the block, and the blocks of a million formulas lie
  // scattered among their trees).
  explicit FormulaCells(const Workbook& workbook, bool scout = false) noexcept : wb_(workbook), scout_(scout) {}

  // The next formula cell, with its key; null at the end (and after).
  const Cell* next(CellKey& key) noexcept {
    for (;;) {
      if (band_ != end_) {
        const Band& b = *band_->band;
        const detail::CellSlot* slots = b.slot_data();  // null for a run of numbers: no formula there
        if (!slots) slot_ = b.size();
        if (scout_ && slot_ == 0) {
          for (size_t k = 0; k < kScoutSlots && k < b.size(); ++k) scout(b, k);
        }
        while (slot_ < b.size()) {
          const size_t i = slot_++;
          if (scout_ && i + kScoutSlots < b.size()) scout(b, i + kScoutSlots);
          // A formula cell lives in a block of its own, which stays put.
          const detail::CellSlot& s = slots[i];
          if (!s.has_formula()) continue;
          key = CellKey{sheet_, (band_->number << detail::kBandShift) | detail::key_row(s.key()), detail::key_col(s.key())};
          return &s.block_cell();
        }
        ++band_;
        slot_ = 0;
        continue;
      }
      if (started_) ++sheet_;
      started_ = true;
      while (sheet_ < wb_.sheets.size() && !wb_.sheets[size_t(sheet_)]) ++sheet_;
      if (sheet_ >= wb_.sheets.size()) return nullptr;
      const auto& bands = wb_.sheets[size_t(sheet_)]->cells.bands();
      band_ = bands.begin();
      end_ = bands.end();
    }
  }

private:
  // Slots between the scout and the blocks it asks for.
  static constexpr size_t kScoutSlots = 16;
  static void scout(const Band& b, size_t i) noexcept {
    const detail::CellSlot& s = b.slot_data()[i];
    if (s.is_block()) prefetch_span(s.block(), sizeof(detail::CellBlock));
  }

  const Workbook& wb_;
  bool scout_ = false;
  uint64_t sheet_ = 0;
  bool started_ = false;
  // Whatever the store's band list gives: only stepping and comparing.
  using BandIterator = decltype(std::declval<const CellStore&>().bands().begin());
  BandIterator band_{};
  BandIterator end_{};
  size_t slot_ = 0;
};

// Cells between two stages of the build's prefetching (tree_prefetch.h):
// the Formula record, its tree record (holding the root), the root's
// children, their children; then the walk.
constexpr size_t kBuildStage = 6;

// Enough prefetches in flight to overlap their misses, few enough that
// their lines are still in cache when the batch is recorded.
constexpr size_t kBatch = 32;

// Workers a build needs to go through the cells on them: with fewer, the
// walk, which stays on one thread, gets too little help to make up for
// taking every cell over from the thread that went through it.
constexpr unsigned kLeastBuildWorkers = 4;

// Cells that join runs take no record, so the tables are sized once this
// many records show what share of the cells they will hold.
constexpr size_t kSizingSample = 4096;

// --- the slices a build's workers go through first

// A band of the build, in build order.
struct BandAt {
  uint32_t sheet = 0;
  uint32_t number = 0;
  const Band* band = nullptr;
  uint32_t slots = 0;   // its cells
  uint32_t blocks = 0;  // those held in blocks (or its formula cells, when its appender found them)
};

constexpr uint32_t kNotSplit = UINT32_MAX;

// What a worker found of one formula cell.
struct MetCell {
  const Cell* cell = nullptr;
  // The record's shape or cached tree; null when it holds neither (the
  // walk parses its text, on the building thread).
  const FormulaExpr* tree = nullptr;
  CellRef anchor;
  uint32_t sheet = 0;
  uint32_t row = 0;
  uint16_t col = 0;
  bool array = false;
  // Its reads collected and split (SplitCell), or kNotSplit: left to the
  // walk (the next cell of a run, which the walk takes without collecting).
  uint32_t split = kNotSplit;
  // For a cell left to the walk: the cells like it straight below it that
  // the slice met right after it (the same tree at their own anchors, the
  // same array flag, rows row + 1 .. row + below), each left to the walk
  // too. A column of one shape is so one entry per slice, not one per cell.
  uint32_t below = 0;
};

// The reads of one cell, collected and split on a worker as
// record_dependencies would split them.
struct SplitCell {
  FormulaRefs refs;
  // Its single cells, in the slice's `cells`.
  uint32_t first_cell = 0;
  uint32_t cells = 0;
  // The span keys this cell is the first of its slice to meet, in the
  // slice's `new_columns` and `new_sheets`.
  uint32_t first_column = 0;
  uint32_t columns = 0;
  uint32_t first_sheet = 0;
  uint32_t sheets = 0;
  // Volatile, or reading a range no run may read (run_can_read): such a
  // cell never joins a run, so the worker gathered its spans already. The
  // others join or open a run in the walk and gather nothing here.
  bool definite = false;
  bool clipped = false;  // reads_clipped_area of one of its ranges
};

// A stretch of bands, gone through by one worker.
struct BuildSlice {
  size_t first_band = 0;
  size_t end_band = 0;
  size_t blocks = 0;  // cells held in blocks: at least its formula cells
  // Free, taken by a thread, gone through (Done).
  enum : uint8_t { kFree = 0, kTaken = 1, kDone = 2 };
  std::atomic<uint8_t> state{kFree};
  std::vector<MetCell> met;
  std::vector<SplitCell> split;
  std::vector<CellKey> cells;
  std::vector<ColumnKey> new_columns;
  std::vector<uint64_t> new_sheets;
  FlatMap<ColumnKey, std::vector<ColumnSpan>> columns;
  FlatMap<uint64_t, std::vector<AreaSpan>> areas;
};

// The pieces the pass's room is faulted in by (a few dozen pages each).
constexpr size_t kRoomPiece = size_t(128) << 10;

// A stretch of a column of one shape this long or longer has its pass
// entries (all but the first) written by the tasks that went through the
// slices, in pieces of at most kFillPiece, while the gathering goes on: one
// thread writing a million entries was the longest part of the build.
constexpr size_t kLeastFilled = 1024;
constexpr size_t kFillPiece = size_t(16) << 10;

// How long a thread needing a slice another thread goes through watches
// for it before it sleeps.
constexpr std::chrono::microseconds kWatchSlice{1000};

// Slots between the scan of a slice and the blocks it asks for (telling a
// formula cell from another block reads the block).
constexpr size_t kScoutSlots = 16;

// From slot `from` of a band (of `size`, its first row `base`), the formula
// cells that go on down column `col` from row `at`, each on the next row,
// holding shape `t` at its own cell with the array flag `array`: the slot
// of the first that does not (or `size`), `at` moved to the last that did.
// A loop of its own, so that what it compares stays in registers.
[[gnu::noinline]] size_t cells_going_on(const detail::CellSlot* slots, size_t from, size_t size, uint32_t base,
                                        uint32_t col, const FormulaTree* t, bool array, uint32_t& at) {
  uint32_t row = at;
  // Whether the formula cell in `next` goes on.
  const auto goes_on = [&](const detail::CellSlot& next) {
    const Formula& f = *next.block_cell().formula;
    CellRef a;
    return (base | detail::key_row(next.key())) == row + 1 && detail::key_col(next.key()) == col &&
           formula_shape(f, a) == t && a.row == row + 1 && a.col == col && f.array.has_value() == array;
  };
  size_t j = from;
  // The slots with a slot to scout ahead of them, then the rest. A block is
  // one 32-byte record of a pool: one line to ask for.
  for (const size_t scouted = size > kScoutSlots ? size - kScoutSlots : 0; j < scouted; ++j) {
    if (slots[j + kScoutSlots].is_block()) __builtin_prefetch(slots[j + kScoutSlots].block());
    if (!slots[j].has_formula()) continue;
    if (!goes_on(slots[j])) break;
    ++row;
  }
  for (; j < size && (!slots[j].has_formula() || goes_on(slots[j])); ++j) row += slots[j].has_formula();
  at = row;
  return j;
}

// Goes through the slice's bands: every formula cell's tree and, unless it
// looks like the next cell of a run (the same shape at its own anchor, one
// row below a cell whose reads a run may keep and that is not volatile),
// its reads collected and split. Reads the workbook only.
void scan_slice(const Workbook& workbook, std::span<const BandAt> bands, BuildSlice& out) {
  out.met.reserve(out.blocks);
  struct Last {
    uint32_t row = 0;
    const FormulaExpr* root = nullptr;
    bool opener = false;  // its reads could open a run
  };
  FlatMap<ColumnKey, Last> last;
  Last* last_column = nullptr;  // the entry of `last_key`; a new entry may move the others
  ColumnKey last_key;
  const FormulaExpr* moved_root = nullptr;
  bool moved = false;
  const FormulaTree* last_tree = nullptr;
  const FormulaExpr* last_root = nullptr;
  std::vector<SheetRange> ranges;
  ClassifiedRefs split;
  // Whether a formula cell holding shape `t` at its own cell (`row`, `col`)
  // goes on the column of one shape the entry `up` stretches over, with
  // that column's state at hand.
  const auto goes_on = [&](const MetCell& up, const FormulaTree* t, uint32_t sheet, uint32_t row, uint32_t col,
                           bool array) {
    return t == last_tree && up.tree == last_root && up.split == kNotSplit && up.row + up.below + 1 == row &&
           up.col == col && up.sheet == sheet && moved && moved_root == last_root && last_column &&
           last_key == ColumnKey{sheet, col} && last_column->opener && last_column->root == last_root &&
           last_column->row + 1 == row && array == up.array && last_root;
  };
  for (const BandAt& b : bands) {
    const Band& band = *b.band;
    const detail::CellSlot* slots = band.slot_data();
    if (!slots) continue;  // a run of numbers: no formula there
    // A band its appender found to hold no formula, or one column of one
    // shape that goes on the column of the entry before: taken whole,
    // without a look at its slots and the records they point at.
    const detail::FormulaColumn known = band.formula_column(b.number);
    if (known.state == detail::FormulaColumn::kNone) continue;
    if (known.state == detail::FormulaColumn::kColumn && !out.met.empty()) {
      MetCell& up = out.met.back();
      const uint32_t first = (b.number << detail::kBandShift) | known.first;
      const uint32_t last = (b.number << detail::kBandShift) | known.last;
      if (goes_on(up, known.shape, b.sheet, first, known.col, false)) {
        up.below += last - first + 1;
        last_column->row = last;
        continue;
      }
    }
    const size_t size = band.size();
    for (size_t k = 0; k < kScoutSlots && k < size; ++k)
      if (slots[k].is_block()) prefetch_span(slots[k].block(), sizeof(detail::CellBlock));
    for (size_t i = 0; i < size; ++i) {
      if (i + kScoutSlots < size && slots[i + kScoutSlots].is_block())
        prefetch_span(slots[i + kScoutSlots].block(), sizeof(detail::CellBlock));
      const detail::CellSlot& s = slots[i];
      if (!s.has_formula()) continue;
      const Cell& cell = s.block_cell();
      const uint32_t row = (b.number << detail::kBandShift) | detail::key_row(s.key());
      const uint32_t col = detail::key_col(s.key());
      CellRef anchor;
      const FormulaTree* t = formula_shape(*cell.formula, anchor);
      // The next cell down the column of one shape the last entry stretches
      // over, with that column's state at hand: what the steps below would
      // do with it, without them.
      if (!out.met.empty()) {
        MetCell& up = out.met.back();
        if (anchor.row == row && anchor.col == col && goes_on(up, t, b.sheet, row, col, cell.formula->array.has_value())) {
          // And so on down the band while the cells go on alike.
          uint32_t at = row;
          const size_t j = cells_going_on(slots, i + 1, size, b.number << detail::kBandShift, col, t, up.array, at);
          up.below += at - row + 1;
          last_column->row = at;
          i = j - 1;  // a cell that does not go on is met again below
          continue;
        }
      }
      MetCell m;
      m.cell = &cell;
      m.sheet = b.sheet;
      m.row = row;
      m.col = uint16_t(col);
      if (!t) {
        out.met.push_back(m);
        continue;
      }
      // A column of one shape gives the same tree again and again.
      if (t != last_tree) {
        last_tree = t;
        last_root = formula_expr(t);
      }
      const FormulaExpr* root = last_root;
      if (!root) continue;  // no formula cell
      m.tree = root;
      m.anchor = anchor;
      m.array = m.cell->formula->array.has_value();
      const bool at_cell = anchor.row == m.row && anchor.col == m.col;
      const CellKey key{m.sheet, m.row, m.col};
      // The column of the formula met before, nearly always this one's in
      // a column of one shape, is kept at hand: the table is only asked
      // for another (which is then kept).
      const ColumnKey column{m.sheet, m.col};
      Last* before = last_column;
      bool fresh = false;
      if (!before || !(last_key == column)) {
        std::tie(before, fresh) = last.try_emplace(column);
        last_column = before;
        last_key = column;
      }
      if (!fresh && at_cell && before->opener && before->root == root && before->row + 1 == m.row) {
        if (root != moved_root) {
          moved_root = root;
          moved = rows_move_with_anchor(*root);
        }
        if (moved) {
          before->row = m.row;
          if (!out.met.empty()) {
            MetCell& up = out.met.back();
            if (up.split == kNotSplit && up.tree == root && up.sheet == m.sheet && up.col == m.col &&
                up.array == m.array && up.row + up.below + 1 == m.row) {
              ++up.below;
              continue;
            }
          }
          out.met.push_back(m);
          continue;
        }
      }
      ranges.clear();
      const bool is_volatile = collect_into(*root, workbook, m.sheet, anchor, ranges);
      const bool runnable =
          std::all_of(ranges.begin(), ranges.end(), [](const SheetRange& r) { return run_can_read(r.range); });
      *before = Last{m.row, root, at_cell && runnable && !is_volatile};
      m.split = uint32_t(out.split.size());
      SplitCell& c = out.split.emplace_back();
      c.refs.is_volatile = is_volatile;
      for (const SheetRange& r : ranges) c.refs.ranges.push_back(r);
      c.definite = is_volatile || !runnable;
      c.clipped = std::any_of(ranges.begin(), ranges.end(), [](const SheetRange& r) { return reads_clipped_area(r.range); });
      if (!c.definite) {
        // It joins or opens a run, whose spans its walk gathers.
        out.met.push_back(m);
        continue;
      }
      classify_into(ranges, split);
      c.first_cell = uint32_t(out.cells.size());
      c.cells = uint32_t(split.cells.size());
      out.cells.insert(out.cells.end(), split.cells.begin(), split.cells.end());
      c.first_column = uint32_t(out.new_columns.size());
      for (const SheetColumnSpan& sp : split.column_spans) {
        const ColumnKey col{sp.sheet, sp.col};
        auto [spans, first] = out.columns.try_emplace(col);
        if (first) out.new_columns.push_back(col);
        spans->push_back(ColumnSpan{sp.first_row, sp.last_row, key});
      }
      c.columns = uint32_t(out.new_columns.size()) - c.first_column;
      c.first_sheet = uint32_t(out.new_sheets.size());
      for (const SheetRange& a : split.areas) {
        auto [spans, first] = out.areas.try_emplace(a.sheet);
        if (first) out.new_sheets.push_back(a.sheet);
        spans->push_back(AreaSpan{a.range.start.row, a.range.end.row, a.range.start.col, a.range.end.col, key});
      }
      c.sheets = uint32_t(out.new_sheets.size()) - c.first_sheet;
      out.met.push_back(m);
    }
  }
}

// The bands of the workbook in build order, cut into stretches of about
// equal numbers of slots, at most `most`.
std::vector<BuildSlice> cut_slices(const std::vector<BandAt>& bands, size_t slots, size_t most) {
  // Slices of at least 4096 slots, fewer where the parallel threshold is
  // lowered (tests reach many slices with small workbooks so).
  const size_t least = std::clamp<size_t>(recalc_parallel_threshold() / 2, 1, 4096);
  const size_t count = std::clamp<size_t>(slots / least, 1, most);
  std::vector<size_t> ends;
  size_t band = 0;
  size_t taken = 0;
  for (size_t k = 0; k < count && band < bands.size(); ++k) {
    // This slice ends where the slots taken reach its share of the whole.
    const size_t until = slots / count * (k + 1);
    while (band < bands.size() && (taken < until || k + 1 == count)) taken += bands[band++].slots;
    ends.push_back(band);
  }
  // Slices hold an atomic: made in place, never moved.
  std::vector<BuildSlice> slices(ends.size());
  for (size_t k = 0; k < ends.size(); ++k) {
    BuildSlice& slice = slices[k];
    slice.first_band = k == 0 ? 0 : ends[k - 1];
    slice.end_band = ends[k];
    for (size_t b = slice.first_band; b < slice.end_band; ++b) slice.blocks += bands[b].blocks;
  }
  return slices;
}

// --- the walk

// A record waiting in a batch.
struct Collected {
  CellKey key;
  FormulaRefs refs;
  // Split on a worker (null: split here): its single cells and the span
  // keys it met first are in `slice`.
  const BuildSlice* slice = nullptr;
  const SplitCell* split = nullptr;
};

// The walk of a build over the formula cells in build order (ascending
// keys), recording each with the state it keeps from one cell to the next.
// The cells come either from one cursor over the bands, in one thread, or
// from the slices the workers went through first, which give every cell's
// tree and most cells' reads split already. Both feed the same records,
// runs and pass entries in the same order, so the graph and the layout of
// every table it fills come out the same.
class GraphWalk {
public:
  // `gathers`: whether the walk adds the cells it meets to `pass`, or
  // leaves that to another thread until gather_from_here.
  GraphWalk(CalcState& calc, const Workbook& workbook, GatheredPass* pass, std::span<const CellKey> unchanged,
            const InPlaceBands* in_place, size_t formulas, bool gathers = true)
      : calc_(calc), workbook_(workbook), pass_(gathers ? pass : nullptr), whole_pass_(pass), unchanged_(unchanged),
        in_place_(in_place && in_place->cells() > 0 ? in_place : nullptr), formulas_(formulas),
        sized_(formulas <= kSizingSample), runs_(calc, bulk) {
    batch_.reserve(kBatch);
    // The bands evaluated in place take no room in the pass.
    const size_t left = formulas - std::min(formulas, in_place_ ? in_place_->cells() : size_t(0));
    if (pass) pass->cells.reserve(pass->cells.size() + left);
  }

  // From the next cell on, the walk adds the cells it meets to the pass.
  void gather_from_here() { pass_ = whole_pass_; }
  // The formula cells it was told to expect (at least as many as there are).
  size_t formulas() const noexcept { return formulas_; }

  // The spans gathered here (the workers' spans are added to its keys).
  BulkSpans bulk;

  // A cell straight from its record.
  void cell(const CellKey& key, const Cell& cell) {
    Shared<FormulaTree> hold;
    CellRef anchor;
    const FormulaExpr* tree = detail::formula_tree_of(*cell.formula, hold, anchor);
    if (!tree) return;  // text that does not parse: no formula cell
    with_tree(key, cell.formula->array.has_value(), tree, anchor, std::move(hold));
  }

  // A cell with its tree (`hold`: a parse held for it, anchor A1).
  void with_tree(const CellKey& key, bool array, const FormulaExpr* tree, CellRef anchor, Shared<FormulaTree> hold) {
    const bool at_cell = !hold && anchor.row == key.row && anchor.col == key.col;
    if (at_cell && runs_.extend(key, tree)) {
      // The next cell of a column of one shape: its reads are the run's.
      ++seen_;
      if (pass_ && evaluated(key)) pass_->cells.add(key, tree, anchor, array);
      return;
    }
    ranges_.clear();
    const bool is_volatile = collect_into(*tree, workbook_, key.sheet, anchor, ranges_);
    ++seen_;
    const bool in_pass = pass_ && evaluated(key);
    if (in_pass) pass_->cells.add(key, tree, anchor, array);
    if (runs_.take(key, hold ? nullptr : tree, at_cell, is_volatile, ranges_)) {
      size_tables();
      return;
    }
    if (in_pass && hold) pass_->held.push_back(std::move(hold));
    Collected& c = batch_.emplace_back();
    c.key = key;
    c.refs.is_volatile = is_volatile;
    for (const SheetRange& r : ranges_) {
      c.refs.ranges.push_back(r);
      // A single cell goes to cell_dependents (classify_into); a range
      // with swapped corners is one cell too only when both are equal.
      if (r.range.start == r.range.end)
        calc_.cell_dependents.prefetch(CellKey{r.sheet, r.range.start.row, r.range.start.col});
    }
    calc_.formula_refs.prefetch(c.key);
    if (batch_.size() == kBatch) record_batch();
  }

  // A cell a worker went through (its tree known), with the cells like it
  // below it (MetCell::below).
  void met(BuildSlice& slice, MetCell& m) {
    const CellKey key{m.sheet, m.row, m.col};
    if (m.split == kNotSplit) {
      if (m.below == 0) {
        with_tree(key, m.array, m.tree, m.anchor, {});
      } else {
        down(key, m.array, m.tree, m.below + 1);
      }
      return;
    }
    SplitCell& s = slice.split[m.split];
    const bool at_cell = m.anchor.row == key.row && m.anchor.col == key.col;
    if (at_cell && runs_.extend(key, m.tree)) {
      // A run goes on only over cells whose reads a run may keep (what its
      // first cell read, moved down): never a cell the worker took as
      // definite, whose spans it gathered already.
      assert(!s.definite);
      ++seen_;
      if (pass_ && evaluated(key)) pass_->cells.add(key, m.tree, m.anchor, m.array);
      return;
    }
    ++seen_;
    if (pass_ && evaluated(key)) pass_->cells.add(key, m.tree, m.anchor, m.array);
    // take refuses a definite cell, changing nothing: it is not asked. It
    // takes every other one (which has no spans in the slice).
    if (!s.definite) {
      [[maybe_unused]] const bool taken =
          runs_.take(key, m.tree, at_cell, false, std::span(s.refs.ranges.begin(), s.refs.ranges.size()));
      assert(taken);
      size_tables();
      return;
    }
    Collected& c = batch_.emplace_back();
    c.key = key;
    c.refs = std::move(s.refs);
    c.slice = &slice;
    c.split = &s;
    for (uint32_t i = 0; i < s.cells; ++i) calc_.cell_dependents.prefetch(slice.cells[s.first_cell + i]);
    calc_.formula_refs.prefetch(c.key);
    if (batch_.size() == kBatch) record_batch();
  }

  // The `count` cells from `key` down, each holding `tree` at its own
  // anchor: as with_tree one by one, the cells that go on the open run of
  // their column taken together.
  void down(const CellKey& key, bool array, const FormulaExpr* tree, uint32_t count) {
    for (uint32_t done = 0; done < count;) {
      const CellKey first{key.sheet, key.row + done, key.col};
      const uint32_t joined = runs_.extend_down(first, tree, count - done);
      if (joined == 0) {
        with_tree(first, array, tree, CellRef{first.row, first.col}, {});
        ++done;
        continue;
      }
      seen_ += joined;
      if (pass_) {
        if (in_place_ && in_place_->meets(first.sheet, first.row, first.row + joined - 1)) {
          for (uint32_t i = 0; i < joined; ++i) {
            const CellKey k{first.sheet, first.row + i, first.col};
            if (evaluated(k)) pass_->cells.add(k, tree, CellRef{k.row, k.col}, array);
          }
        } else if (unchanged_.empty()) {
          pass_->cells.add_down(first, joined, tree, array);
        } else {
          for (uint32_t i = 0; i < joined; ++i) {
            const CellKey k{first.sheet, first.row + i, first.col};
            if (evaluated(k)) pass_->cells.add(k, tree, CellRef{k.row, k.col}, array);
          }
        }
      }
      done += joined;
    }
  }

  // Records the last batch and closes the runs (their spans go to `bulk`).
  void finish() {
    record_batch();
    runs_.finish();
  }

private:
  bool evaluated(const CellKey& k) {
    if (in_place_ && in_place_->holds(k.sheet, k.row)) return false;
    // The cells met come in ascending order, as `unchanged` does.
    while (skip_ < unchanged_.size() && unchanged_[skip_] < k) ++skip_;
    return skip_ == unchanged_.size() || !(unchanged_[skip_] == k);
  }

  // Sizing the tables once spares a million-formula build its rehashes;
  // most formulas read at least one single cell, and a table sized too
  // large is fitted at the end. Records come from the batch and from runs
  // of one cell, which the gatherer records as they close: both count
  // towards the sample.
  void size_tables() {
    if (sized_ || calc_.formula_refs.size() + batch_.size() < kSizingSample) return;
    sized_ = true;
    const size_t records = calc_.formula_refs.size() + batch_.size();
    const size_t expect = size_t(double(formulas_) * double(records) / double(std::max<size_t>(seen_, 1)));
    calc_.formula_refs.reserve(expect);
    calc_.formula_refs.prefault();
    calc_.cell_dependents.reserve(expect);
  }

  void record_batch() {
    size_tables();
    // Each cell is met once and the graph started empty: no record to
    // replace.
    for (Collected& c : batch_) {
      if (!c.split) {
        record_dependencies(calc_, c.key, std::move(c.refs), &bulk);
        continue;
      }
      // As record_dependencies, with the spans left in the slice: only the
      // keys go to `bulk`, where a cell recorded here would have put them
      // first.
      const BuildSlice& slice = *c.slice;
      const SplitCell& s = *c.split;
      for (uint32_t i = 0; i < s.cells; ++i)
        calc_.cell_dependents.try_emplace(slice.cells[s.first_cell + i]).first->insert(c.key);
      for (uint32_t i = 0; i < s.columns; ++i) bulk.columns.try_emplace(slice.new_columns[s.first_column + i]);
      for (uint32_t i = 0; i < s.sheets; ++i) bulk.areas.try_emplace(slice.new_sheets[s.first_sheet + i]);
      if (c.refs.is_volatile) calc_.volatile_cells.insert(c.key);
      if (s.clipped) calc_.clipped_readers.insert(c.key);
      *calc_.formula_refs.try_emplace(c.key).first = std::move(c.refs);
    }
    batch_.clear();
  }

  CalcState& calc_;
  const Workbook& workbook_;
  GatheredPass* pass_;
  GatheredPass* whole_pass_;
  std::span<const CellKey> unchanged_;
  const InPlaceBands* in_place_;  // null when none
  size_t skip_ = 0;
  size_t formulas_;
  bool sized_;
  size_t seen_ = 0;
  // The formulas are recorded in batches: collecting a batch first issues
  // the prefetches of the table slots its records will land in (scattered
  // across tables of a million entries, each a likely cache miss), so that
  // recording the batch finds them loaded. Records go in the same order as
  // one at a time, so the graph is the same.
  std::vector<Collected> batch_;
  RunGatherer runs_;
  std::vector<SheetRange> ranges_;
};

// The walk in one thread: one cursor runs 4 stages ahead of the walk and
// keeps the cells it met in a ring; the prefetching stages look at the
// cells 4, 3 and 2 stages ahead there, so the bands are scanned once. The
// roots found 2 stages ahead wait in `roots` (a ring over one stage of
// cells) for the stage after it.
void walk_in_one_thread(const Workbook& workbook, GraphWalk& walk) {
  struct Met {
    CellKey key;
    const Cell* cell = nullptr;
  };
  constexpr size_t kLead = 4 * kBuildStage;
  constexpr size_t kRing = 32;
  static_assert(kRing > kLead);
  FormulaCells scan(workbook, true);
  std::array<Met, kRing> ring{};
  size_t filled = 0;  // cells the scan put into the ring
  bool scanned = false;
  const auto fill_to = [&](size_t n) {
    while (!scanned && filled < n) {
      Met& m = ring[filled % kRing];
      m.cell = scan.next(m.key);
      if (!m.cell) {
        scanned = true;
        break;
      }
      ++filled;
    }
  };
  const auto ahead = [&](size_t i) -> const Cell* { return i < filled ? ring[i % kRing].cell : nullptr; };
  const FormulaExpr* roots[kBuildStage] = {};
  const FormulaExpr* last_root = nullptr;
  size_t met = 0;
  for (;;) {
    fill_to(met + kLead + 1);
    if (met >= filled) break;
    const size_t at = met++;
    if (const Cell* a = ahead(at + kLead)) prefetch_span(a->formula.get(), sizeof(Formula));
    if (const Cell* a = ahead(at + 3 * kBuildStage)) {
      // The record's tree object (for an anchored record, the small object
      // holding its anchor): reading which shape it holds waits for it.
      if (const FormulaTree* t = a->formula->cached_tree()) prefetch_span(t, sizeof(ParsedFormula));
    }
    const FormulaExpr*& root = roots[at % kBuildStage];
    if (root) prefetch_level(*root, 2);  // the root found one stage ago
    root = nullptr;
    if (const Cell* a = ahead(at + 2 * kBuildStage)) {
      CellRef ignored;
      // A column of one shape shares its nodes: a root met just before is
      // in cache and is not walked again.
      const FormulaExpr* found = formula_expr(formula_shape(*a->formula, ignored));
      if (found && found != last_root) {
        root = last_root = found;
        prefetch_level(*root, 1);
      }
    }
    walk.cell(ring[at % kRing].key, *ring[at % kRing].cell);
  }
}

// `work(from, to)` over the bands 0 .. bands - 1 (holding `slots` cells),
// cut into stretches for the workers when there are enough cells that
// waking the workers costs less than walking them on one thread; false,
// with nothing done, otherwise.
constexpr size_t kSlotsPerWake = 32;  // times the parallel threshold

template <class Work>
bool on_workers(size_t slots, size_t bands, Work&& work) {
  if (slots < recalc_parallel_threshold() * kSlotsPerWake) return false;
  const size_t tasks = std::min<size_t>(recalc_workers(), bands / 64);
  if (tasks < kLeastBuildWorkers) return false;
  return run_on_recalc_workers(tasks, [&](size_t t) { work(t * bands / tasks, (t + 1) * bands / tasks); });
}

// The cells of one band and those held in blocks.
inline void count_band(BandAt& at) noexcept {
  const Band& band = *at.band;
  at.slots = uint32_t(band.size());
  // A band whose formulas are known: as many as it holds (its other blocks,
  // array values or large styles, are no formula cells).
  if (const detail::FormulaColumn known = band.formula_column(at.number);
      known.state != detail::FormulaColumn::kUnknown) {
    at.blocks = known.state == detail::FormulaColumn::kColumn ? uint32_t(known.last - known.first) + 1 : 0;
    return;
  }
  if (const detail::CellSlot* held = band.slot_data())  // a run of numbers holds no block
    for (size_t i = 0; i < band.size(); ++i) at.blocks += held[i].is_block();
}

// The bands of the workbook in build order, with the number of their cells
// held in blocks: a bound on the formula cells read from the slots alone,
// without loading a million scattered blocks for it (a few array values or
// large style ids more only make the first guess at the tables' size
// larger).
std::vector<BandAt> bands_of(const Workbook& workbook, size_t& slots, size_t& blocks) {
  slots = 0;
  size_t count = 0;
  for (const Shared<Sheet>& sheet : workbook.sheets) {
    if (!sheet) continue;
    slots += sheet->cells.len();
    count += size_t(std::distance(sheet->cells.bands().begin(), sheet->cells.bands().end()));
  }
  std::vector<BandAt> bands;
  bands.reserve(count);
  // The bands of a large workbook are counted on the workers once listed;
  // this thread counts each as it lists it otherwise.
  const bool many = slots >= recalc_parallel_threshold() * kSlotsPerWake;
  for (size_t s = 0; s < workbook.sheets.size(); ++s) {
    const Shared<Sheet>& sheet = workbook.sheets[s];
    if (!sheet) continue;
    for (const BandRef& band : sheet->cells.bands()) {
      BandAt at{uint32_t(s), band.number, band.band.get()};
      if (!many) count_band(at);
      bands.push_back(at);
    }
  }
  if (many && !on_workers(slots, bands.size(), [&](size_t from, size_t to) {
        for (size_t b = from; b < to; ++b) count_band(bands[b]);
      }))
    for (BandAt& at : bands) count_band(at);
  blocks = 0;
  for (const BandAt& at : bands) blocks += at.blocks;
  return bands;
}

// The extent of sheet `s`'s cell store (CellStore::extent) from its bands
// in `bands` (in build order), their columns looked at on the workers for
// a large sheet.
std::optional<RangeRef> extent_of(const std::vector<BandAt>& bands, uint32_t s) {
  const auto first = std::lower_bound(bands.begin(), bands.end(), s,
                                      [](const BandAt& b, uint32_t sheet) { return b.sheet < sheet; });
  if (first == bands.end() || first->sheet != s) return std::nullopt;
  const auto end = std::find_if(first, bands.end(), [&](const BandAt& b) { return b.sheet != s; });
  const size_t n = size_t(end - first);
  size_t slots = 0;
  for (auto b = first; b != end; ++b) slots += b->slots;
  std::vector<std::pair<uint32_t, uint32_t>> spans(n);
  const auto span = [&](size_t from, size_t to) {
    for (size_t b = from; b < to; ++b) spans[b] = first[ptrdiff_t(b)].band->column_span();
  };
  if (!on_workers(slots, n, span)) span(0, n);
  uint32_t min_col = kMaxCol, max_col = 0;
  for (const auto& [lo, hi] : spans) {
    min_col = std::min(min_col, lo);
    max_col = std::max(max_col, hi);
  }
  const BandAt& last = end[-1];
  const uint32_t first_row = (first->number << detail::kBandShift) | first->band->row_in_band(0);
  const uint32_t last_row = (last.number << detail::kBandShift) | last.band->row_in_band(last.band->size() - 1);
  return RangeRef::from_corners(first_row, min_col, last_row, max_col);
}

// Adds the spans the workers gathered to the build's (every key is there
// already, in the order the cells met it).
template <class Key, class Span>
void add_slice_spans(FlatMap<Key, std::vector<Span>>& into, FlatMap<Key, std::vector<Span>>& from,
                     const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    std::vector<Span>& mine = *from.find(key);
    std::vector<Span>& all = *into.find(key);
    if (all.empty()) {
      all.swap(mine);
    } else {
      all.insert(all.end(), mine.begin(), mine.end());
    }
    std::vector<Span>().swap(mine);
  }
}

// The build with the workers: they go through the slices, each slice taken
// by whoever comes first; one task walks the slices in order as they are
// gone through, another adds their cells to the pass in order (until a
// cell whose text the walk must parse: from there on the walk adds them).
// A task that finds the next slice free goes through it itself, so none
// ever waits for a slice nobody took. False, with nothing done, when the
// recalculation has fewer than kLeastBuildWorkers workers.
// When the parts of a build on the workers ended, for the detailed profile
// (fine_clock_ms): the last slice gone through, the walk and the pass's
// gathering.
struct WalkTimes {
  std::atomic<double> scanned{0};
  double walked = 0;
  double gathered = 0;
};

bool walk_on_workers(const Workbook& workbook, const std::vector<BandAt>& bands, size_t slots, GraphWalk& walk,
                     GatheredPass* pass, std::span<const CellKey> unchanged, const InPlaceBands* in_place,
                     WalkTimes* times) {
  const unsigned workers = recalc_workers();
  if (workers < kLeastBuildWorkers) return false;
  // A few slices per worker even out slices of unequal cost.
  std::vector<BuildSlice> slices = cut_slices(bands, slots, size_t(workers) * 4);
  std::atomic<size_t> next_free{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  const auto fail = [&] {
    std::lock_guard<std::mutex> hold(failure_mutex);
    if (!failure) failure = std::current_exception();
  };
  // A failure anywhere ends the build (the exception is thrown once all
  // tasks stop); a slice whose scan failed still counts as gone through,
  // so nobody waits for it.
  std::atomic<bool> stop{false};
  const auto go_through = [&](BuildSlice& slice) {
    try {
      scan_slice(workbook, std::span(bands).subspan(slice.first_band, slice.end_band - slice.first_band), slice);
    } catch (...) {
      fail();
      stop.store(true, std::memory_order_relaxed);
    }
    slice.state.store(BuildSlice::kDone, std::memory_order_release);
    slice.state.notify_all();
    if (times) {
      const double now = fine_clock_ms();
      for (double was = times->scanned.load(std::memory_order_relaxed);
           was < now && !times->scanned.compare_exchange_weak(was, now, std::memory_order_relaxed);) {
      }
    }
  };
  const auto take = [](BuildSlice& slice) {
    uint8_t free = BuildSlice::kFree;
    return slice.state.compare_exchange_strong(free, BuildSlice::kTaken, std::memory_order_acq_rel);
  };
  // Slice k gone through, by this thread when nobody took it yet.
  const auto ready = [&](BuildSlice& slice) {
    if (take(slice)) {
      go_through(slice);
      return;
    }
    // Another thread is going through it, a few dozen microseconds at
    // most: watched for rather than slept on, as waking from a sleep costs
    // more than that.
    const auto until = std::chrono::steady_clock::now() + kWatchSlice;
    for (unsigned spins = 0; slice.state.load(std::memory_order_acquire) != BuildSlice::kDone; ++spins) {
      if ((spins & 15) != 15) continue;
      if (std::chrono::steady_clock::now() >= until) {
        for (uint8_t st; (st = slice.state.load(std::memory_order_acquire)) != BuildSlice::kDone;) slice.state.wait(st);
        return;
      }
      std::this_thread::yield();
    }
  };
  // The pieces of entries the gathering left unwritten, published in order
  // (`published`, then taken one by one (`taken`) and written (`filled`).
  // Room for as many as the cells can make; a stretch finding the list full
  // is written by the gathering itself.
  // Shorter stretches and pieces where the parallel threshold is lowered:
  // tests reach them with small workbooks so.
  const size_t least_filled = std::clamp<size_t>(recalc_parallel_threshold() / 8, 2, kLeastFilled);
  const size_t fill_piece = std::clamp<size_t>(recalc_parallel_threshold() * 2, 1, kFillPiece);
  const size_t most_pieces = pass ? walk.formulas() / least_filled + walk.formulas() / fill_piece + 2 : 0;
  std::vector<PassCells::Unwritten> pieces(most_pieces);
  std::atomic<size_t> published{0}, taken{0}, filled{0};
  // The gathering runs on some thread (which never waits for another task),
  // and is over.
  std::atomic<bool> gathering{false}, gathered{false};
  // Writes the pieces published and not taken yet, and goes on waiting for
  // more while the gathering runs; none waits for a gathering not started,
  // which may be the next task of this very thread.
  const auto fill = [&] {
    for (unsigned spins = 0;;) {
      size_t k = taken.load(std::memory_order_relaxed);
      if (k < published.load(std::memory_order_acquire)) {
        if (!taken.compare_exchange_weak(k, k + 1, std::memory_order_relaxed)) continue;
        PassCells::write_down(pieces[k], 0, pieces[k].count);
        filled.fetch_add(1, std::memory_order_release);
        continue;
      }
      if (!gathering.load(std::memory_order_acquire) || gathered.load(std::memory_order_acquire) ||
          stop.load(std::memory_order_relaxed)) {
        if (taken.load(std::memory_order_relaxed) >= published.load(std::memory_order_acquire)) return;
        continue;
      }
      if ((++spins & 15) == 0) std::this_thread::yield();
    }
  };
  // Every piece written: before the list may grow to new room, and before
  // anything else adds to it.
  const auto all_filled = [&] {
    fill();
    while (filled.load(std::memory_order_acquire) < published.load(std::memory_order_acquire)) std::this_thread::yield();
  };
  // Where the pass's gathering stopped (slices.size(): it did not), once
  // it is over; the walk waits for it before gathering itself.
  constexpr size_t kGathering = SIZE_MAX;
  std::atomic<size_t> gathered_to{pass ? kGathering : 0};
  const auto walker = [&] {
    bool gathering = !pass;
    for (BuildSlice& slice : slices) {
      ready(slice);
      for (MetCell& m : slice.met) {
        if (stop.load(std::memory_order_relaxed)) return;
        if (!m.tree) {
          if (!gathering) {
            // The gathering stopped at this very cell, the first without a
            // tree: the walk adds from here on.
            for (size_t at; (at = gathered_to.load(std::memory_order_acquire)) == kGathering;)
              gathered_to.wait(at);
            all_filled();
            walk.gather_from_here();
            gathering = true;
          }
          walk.cell(CellKey{m.sheet, m.row, m.col}, *m.cell);
        } else {
          walk.met(slice, m);
        }
      }
    }
  };
  const auto gatherer = [&] {
    gathering.store(true, std::memory_order_release);
    size_t skip = 0;
    size_t k = 0;
    size_t room = most_pieces;  // pieces not handed out yet
    for (; k < slices.size(); ++k) {
      BuildSlice& slice = slices[k];
      ready(slice);
      if (stop.load(std::memory_order_relaxed)) break;
      bool stopped = false;
      for (const MetCell& m : slice.met) {
        if (!m.tree) {
          stopped = true;
          break;
        }
        const CellKey key{m.sheet, m.row, m.col};
        if (unchanged.empty()) {
          PassCells& cells = pass->cells;
          if (in_place && in_place->meets(m.sheet, m.row, m.row + m.below)) {
            // Only the rows of the bands not evaluated in place, which the
            // room made for the build's cells leaves room for.
            in_place->each_left(m.sheet, m.row, m.row + m.below, [&](uint32_t row, uint32_t count) {
              cells.add(CellKey{m.sheet, row, m.col}, m.tree, row == m.row ? m.anchor : CellRef{row, m.col}, m.array);
              if (count > 1) cells.add_down(CellKey{m.sheet, row + 1, m.col}, count - 1, m.tree, m.array);
            });
            continue;
          }
          // A list that would grow to new room must first have every piece
          // written (its entries move along); it never does when the room
          // made for the build's cells holds them all.
          if (cells.all().capacity() - cells.all().size() < size_t(m.below) + 1) all_filled();
          cells.add(key, m.tree, m.anchor, m.array);
          if (m.below == 0) continue;
          const CellKey below{m.sheet, m.row + 1, m.col};
          PassCells::Unwritten u;
          const size_t n = (size_t(m.below) - 1 + fill_piece - 1) / fill_piece;
          if (m.below < least_filled || n > room || !cells.add_down_unwritten(below, m.below, m.tree, m.array, u)) {
            cells.add_down(below, m.below, m.tree, m.array);
            continue;
          }
          room -= n;
          const size_t first = published.load(std::memory_order_relaxed);
          for (size_t p = 0; p < n; ++p) {
            const size_t from = p * fill_piece;
            pieces[first + p] = PassCells::Unwritten{u.first + from, u.word + from, std::min(fill_piece, u.count - from)};
          }
          published.store(first + n, std::memory_order_release);
          continue;
        }
        for (uint32_t i = 0; i <= m.below; ++i) {
          const CellKey k{m.sheet, m.row + i, m.col};
          if (in_place && in_place->holds(k.sheet, k.row)) continue;
          while (skip < unchanged.size() && unchanged[skip] < k) ++skip;
          if (skip == unchanged.size() || !(unchanged[skip] == k))
            pass->cells.add(k, m.tree, i == 0 ? m.anchor : CellRef{k.row, k.col}, m.array);
        }
      }
      if (stopped) break;
    }
    gathered.store(true, std::memory_order_release);
    gathered_to.store(k, std::memory_order_release);
    gathered_to.notify_all();
  };
  // The pass's room for the cells it gathers, faulted in by the tasks that
  // go through the slices once the slices are taken: the gathering and the
  // pieces then write their entries without a page fault every few hundred
  // of them.
  std::byte* room = nullptr;
  size_t room_bytes = 0;
  if (pass) {
    PassCellList& cells = pass->cells.all();
    room = reinterpret_cast<std::byte*>(cells.data() + cells.size());
    room_bytes = (cells.capacity() - cells.size()) * sizeof(PassCell);
  }
  std::atomic<size_t> next_room{0};
  const auto fault_in_room = [&] {
    for (size_t k; (k = next_room.fetch_add(1, std::memory_order_relaxed)) * kRoomPiece < room_bytes;)
      populate_block(room + k * kRoomPiece, std::min(kRoomPiece, room_bytes - k * kRoomPiece));
  };
  const size_t tasks = std::min<size_t>(workers, slices.size() + 1 + (pass ? 1 : 0));
  const bool ran = run_on_recalc_workers(tasks, [&](size_t task) {
    try {
      if (task == 0) {
        walker();
        if (times) times->walked = fine_clock_ms();
        fill();
      } else if (task == 1 && pass) {
        gatherer();
        fill();
        if (times) times->gathered = fine_clock_ms();
      } else {
        // The slices first: the walk and the gathering wait for them in order.
        for (size_t k; (k = next_free.fetch_add(1, std::memory_order_relaxed)) < slices.size();)
          if (take(slices[k])) go_through(slices[k]);
        fault_in_room();
        fill();
      }
    } catch (...) {
      fail();
      stop.store(true, std::memory_order_relaxed);
      if (task == 1 && pass) {
        gathered_to.store(0, std::memory_order_release);
        gathered_to.notify_all();
        gathered.store(true, std::memory_order_release);
      }
    }
  });
  if (!ran) return false;  // nothing was run: the workers went down to one meanwhile
  if (failure) std::rethrow_exception(failure);
  walk.finish();
  BulkSpans& bulk = walk.bulk;
  for (BuildSlice& slice : slices) {
    add_slice_spans(bulk.columns, slice.columns, slice.new_columns);
    add_slice_spans(bulk.areas, slice.areas, slice.new_sheets);
  }
  return true;
}

void build_graph(CalcState& calc, const Workbook& workbook, GatheredPass* pass, std::span<const CellKey> unchanged,
                 const InPlaceBands* in_place = nullptr) {
  calc.formula_refs.clear();
  calc.formula_runs.clear();
  calc.run_cells = 0;
  calc.cell_dependents.clear();
  calc.shift_spans.clear();
  calc.column_spans.clear();
  calc.area_spans.clear();
  calc.volatile_cells.clear();
  calc.clipped_readers.clear();
  calc.cell_extents.clear();
  calc.dirty_columns.clear();
  calc.dirty_sheets.clear();
  const double t_start = fine_clock_ms();

  size_t slots = 0;
  size_t formulas = 0;
  const std::vector<BandAt> bands = bands_of(workbook, slots, formulas);
  // A large workbook's cells are gone through on the workers first, slice
  // by slice (trees found, reads collected and split), while the walk
  // takes their findings in order.
  const bool large = slots > 0 && slots >= recalc_parallel_threshold() && recalc_workers() >= kLeastBuildWorkers;
  if (in_place && in_place->cells() == 0) in_place = nullptr;
  GraphWalk walk(calc, workbook, pass, unchanged, pass ? in_place : nullptr, formulas, !large || !pass);
  const double t_counted = fine_clock_ms();
  WalkTimes times;
  const bool on_workers =
      large && walk_on_workers(workbook, bands, slots, walk, pass, unchanged, in_place,
                               profile_detailed() ? &times : nullptr);
  if (!on_workers) {
    if (large) walk.gather_from_here();
    walk_in_one_thread(workbook, walk);
    walk.finish();
  }
  BulkSpans& bulk = walk.bulk;
  const double t_walked = fine_clock_ms();

  for (const auto& slot : bulk.shifts)
    calc.shift_spans.try_emplace(slot.key).first->add_all(std::move(*bulk.shifts.find(slot.key)));
  // Each index is filled and compacted once; nothing is left dirty.
  for (const auto& slot : bulk.columns)
    calc.column_spans.try_emplace(slot.key).first->add_all(std::move(*bulk.columns.find(slot.key)));
  for (const auto& slot : bulk.areas)
    calc.area_spans.try_emplace(slot.key).first->add_all(std::move(*bulk.areas.find(slot.key)));
  const double t_spans = fine_clock_ms();
  calc.formula_refs.fit();
  calc.cell_dependents.fit();
  calc.volatile_cells.fit();
  if (profile_detailed()) {
    const double t_fit = fine_clock_ms();
    profile_line("  graph: cells counted " + profile_ms(t_counted - t_start) + " ms, formulas walked " +
                 std::string(on_workers ? "on the workers " : "") + profile_ms(t_walked - t_counted) +
                 " ms, span indexes " + profile_ms(t_spans - t_walked) + " ms, tables fitted " +
                 profile_ms(t_fit - t_spans) + " ms");
    if (on_workers) {
      const auto since = [&](double t) { return profile_ms(t > 0 ? t - t_counted : 0); };
      profile_line("  graph on the workers: slices gone through by " + since(times.scanned.load()) + " ms, walked by " +
                   since(times.walked) + " ms, pass gathered by " + since(times.gathered) + " ms");
    }
  }
  // The graph stands over the values the workbook holds (an undo step, a
  // loaded file, a full recalculation that evaluates next): the used range
  // of every sheet its clipped readers clip to is followed from here on, as
  // a recalculation would have left it. Without it the next edit that grows
  // the used range would take those readers for new ones and run none.
  for (const auto& slot : calc.clipped_readers) {
    const uint64_t s = slot.key.sheet;
    if (calc.cell_extents.find(s)) continue;
    if (const Sheet* sheet = workbook.sheet(size_t(s))) {
      const std::optional<RangeRef> extent = extent_of(bands, uint32_t(s));
      assert(extent == sheet->cells.extent());
      *calc.cell_extents.try_emplace(s).first = extent;
    }
  }
}

}  // namespace

void build_dependencies(CalcState& calc, const Workbook& workbook) { build_graph(calc, workbook, nullptr, {}); }

void build_dependencies(CalcState& calc, const Workbook& workbook, GatheredPass& pass) {
  build_graph(calc, workbook, &pass, {});
}

void build_dependencies(CalcState& calc, const Workbook& workbook, GatheredPass& pass,
                        std::span<const CellKey> unchanged) {
  build_graph(calc, workbook, &pass, unchanged);
}

void build_dependencies(CalcState& calc, const Workbook& workbook, GatheredPass& pass,
                        std::span<const CellKey> unchanged, const InPlaceBands& in_place) {
  build_graph(calc, workbook, &pass, unchanged, &in_place);
}

bool update_formula_dependencies(CalcState& calc, const Workbook& workbook, const CellKey& cell) {
  if (const Sheet* sheet = workbook.sheet(size_t(cell.sheet))) {
    if (const CellPtr c = sheet->cell_at(cell.row, cell.col); c && c->formula) {
      Shared<FormulaTree> hold;
      CellRef anchor;
      if (const FormulaExpr* tree = detail::formula_tree_of(*c->formula, hold, anchor)) {
        set_formula_dependencies(calc, cell, collect_references(*tree, workbook, cell.sheet, anchor));
        return true;
      }
    }
  }
  remove_formula_dependencies(calc, cell);
  return false;
}

}  // namespace tavix
