#include "sheet/calc/recalc.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/text/decimal.h"
#include "sheet/calc/dependents.h"
#include "sheet/calc/detail/parallel.h"
#include "sheet/calc/graph_build.h"
#include "sheet/calc/passes.h"
#include "sheet/calc/stored_results.h"

namespace tavix {

using ascii::decimal_text;

namespace {

// How far up and to the left of a change a refused spill is looked for.
constexpr uint32_t kBlockedSpillReach = 64;

bool is_spill_error(const Value& v) noexcept { return v.is_error() && v.as_error() == CellError::Spill; }

// The seeds a change of every cell of the area gives, without one seed per
// cell (a spill of a million cells would make a million): the formula
// cells inside it and the formulas that read any of it.
void push_area(const CalcState& calc, const Workbook& workbook, std::vector<CellKey>& out, uint64_t sheet,
               const RangeRef& area) {
  range_dependents(calc, sheet, area, out);
  const Sheet* s = workbook.sheet(size_t(sheet));
  if (!s) return;
  for (const CellEntry e : s->cells.iter_range(area)) {
    const CellKey k{sheet, e.row, e.col};
    if (e.cell.formula && is_formula_cell(calc, k)) out.push_back(k);
  }
}

struct SheetArea {
  uint64_t sheet;
  RangeRef area;
};

// The refused spills near the changed cells of one sheet: each change C
// (repeats counted) adds every stored #SPILL! cell of the square from 64
// rows above and 64 columns left of C down to C itself, C excluded.
void add_blocked_nearby(const Sheet& sheet, uint64_t s, std::span<const CellRef> changes, std::vector<CellKey>& seeds) {
  const auto window = [](CellRef c) {
    return RangeRef{{c.row >= kBlockedSpillReach ? c.row - kBlockedSpillReach : 0,
                     c.col >= kBlockedSpillReach ? c.col - kBlockedSpillReach : 0},
                    c};
  };
  const uint64_t square = uint64_t(kBlockedSpillReach + 1) * (kBlockedSpillReach + 1);
  if (changes.size() * square <= sheet.cells.len() + square) {
    for (const CellRef& c : changes) {
      for (const CellEntry e : sheet.cells.iter_range(window(c))) {
        if ((e.row != c.row || e.col != c.col) && is_spill_error(e.cell.value)) seeds.push_back({s, e.row, e.col});
      }
    }
    return;
  }
  // Many changes (a paste): walk the cells around them once instead of once
  // per change, then count for each refused spill the changes that see it.
  std::vector<CellRef> sorted(changes.begin(), changes.end());
  std::sort(sorted.begin(), sorted.end());
  RangeRef box = window(sorted.front());
  for (const CellRef& c : sorted) box = span_union(box, window(c));
  for (const CellEntry e : sheet.cells.iter_range(box)) {
    if (!is_spill_error(e.cell.value)) continue;
    const uint32_t last_row = std::min(e.row + kBlockedSpillReach, kMaxRow);
    const uint32_t last_col = std::min(e.col + kBlockedSpillReach, kMaxCol);
    for (uint32_t r = e.row;; ++r) {
      auto lo = std::lower_bound(sorted.begin(), sorted.end(), CellRef{r, e.col});
      for (auto it = lo; it != sorted.end() && it->row == r && it->col <= last_col; ++it) {
        if (it->row != e.row || it->col != e.col) seeds.push_back({s, e.row, e.col});
      }
      if (r == last_row) break;
    }
  }
}

// The clipped readers of one sheet (calc_state.h).
void push_clipped_readers(const CalcState& calc, uint64_t sheet, std::vector<CellKey>& seeds) {
  for (const auto& slot : calc.clipped_readers)
    if (slot.key.sheet == sheet) seeds.push_back(slot.key);
}

// The sheet positions of the clipped readers, ascending, each once.
std::vector<uint64_t> clipped_sheets(const CalcState& calc) {
  std::vector<uint64_t> sheets;
  for (const auto& slot : calc.clipped_readers) sheets.push_back(slot.key.sheet);
  std::sort(sheets.begin(), sheets.end());
  sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
  return sheets;
}

// The clipped readers of every sheet whose used range the changes moved: a
// stored cell outside the remembered extent grows it; a removed cell on its
// edge may shrink it (then the extent is measured again); a spill removed
// with its anchor changes it too. The remembered extents follow.
void add_moved_extent_readers(CalcState& calc, const Workbook& workbook, std::span<const CellKey> changed,
                              std::span<const SheetArea> cleared_spills, std::vector<CellKey>& seeds) {
  if (calc.clipped_readers.empty()) {
    calc.cell_extents.clear();
    return;
  }
  const std::vector<uint64_t> sheets = clipped_sheets(calc);
  // Sheets that lost their last clipped reader are no longer followed.
  std::vector<uint64_t> gone;
  for (const auto& slot : calc.cell_extents)
    if (!std::binary_search(sheets.begin(), sheets.end(), slot.key)) gone.push_back(slot.key);
  for (uint64_t s : gone) calc.cell_extents.erase(s);

  struct Follow {
    std::optional<RangeRef> extent;
    bool known = false;     // remembered before this call
    bool shrunk = false;    // a removed cell lay on the edge
    bool moved = false;
  };
  std::vector<Follow> follow(sheets.size());
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (const auto* kept = calc.cell_extents.find(sheets[i])) {
      follow[i].extent = *kept;
      follow[i].known = true;
    }
  }
  for (const CellKey& key : changed) {
    auto it = std::lower_bound(sheets.begin(), sheets.end(), key.sheet);
    if (it == sheets.end() || *it != key.sheet) continue;
    Follow& f = follow[size_t(it - sheets.begin())];
    const Sheet* sheet = workbook.sheet(size_t(key.sheet));
    if (!f.known || !sheet) continue;
    const CellRef at{key.row, key.col};
    if (sheet->cell_at(key.row, key.col)) {
      if (!f.extent || !f.extent->contains(at)) {
        f.extent = f.extent ? span_union(*f.extent, RangeRef::single(at)) : RangeRef::single(at);
        f.moved = true;
      }
    } else if (f.extent && f.extent->contains(at) &&
               (at.row == f.extent->start.row || at.row == f.extent->end.row || at.col == f.extent->start.col ||
                at.col == f.extent->end.col)) {
      f.shrunk = true;
    }
  }
  for (size_t i = 0; i < sheets.size(); ++i) {
    const uint64_t s = sheets[i];
    const Sheet* sheet = workbook.sheet(size_t(s));
    if (!sheet) continue;
    Follow& f = follow[i];
    if (!f.known) {
      // The sheet's first clipped readers: they are in this recalculation
      // anyway; follow the sheet from here on.
      *calc.cell_extents.try_emplace(s).first = sheet->cells.extent();
      continue;
    }
    if (f.shrunk) {
      const std::optional<RangeRef> now = sheet->cells.extent();
      f.moved = f.moved || now != *calc.cell_extents.find(s);
      f.extent = now;
    }
    const bool spill_gone = std::any_of(cleared_spills.begin(), cleared_spills.end(),
                                        [&](const SheetArea& a) { return a.sheet == s; });
    if (f.moved) *calc.cell_extents.find(s) = f.extent;
    if (f.moved || spill_gone) push_clipped_readers(calc, s, seeds);
  }
}

}  // namespace

namespace {

// A full recalculation that leaves `unchanged` (ascending formula cells)
// out of the evaluation.
void recalculate_all_but(CalcState& calc, Workbook& workbook, std::span<const CellKey> unchanged) {
  // A large workbook's build goes to the workers: they wake meanwhile.
  size_t cells = 0;
  for (const Shared<Sheet>& sheet : workbook.sheets) cells += sheet ? sheet->cells.len() : 0;
  if (cells >= recalc_parallel_threshold()) wake_recalc_workers();
  // The build meets every formula cell of the graph in sheet, row, column
  // order, the order a pass asks for them in: it gathers the first pass on
  // the way, so the formulas are walked once before evaluation, not twice.
  const double t0 = fine_clock_ms();
  // The bands of one plain shape over stored numbers first, straight into
  // the cell store: the pass never holds them.
  InPlaceBands in_place;
  if (unchanged.empty() && cells >= recalc_parallel_threshold()) evaluate_bands_in_place(workbook, in_place);
  const double t_in_place = fine_clock_ms();
  GatheredPass first;
  build_dependencies(calc, workbook, first, unchanged, in_place);
  // The results a file stored for formulas the engine cannot evaluate
  // stand through every full recalculation (a structural edit, Calculate
  // Now): only a change of a cell they read evaluates them. A formula once
  // evaluated holds what its evaluation gave, so keeping it is the same.
  // Such formulas count as volatile: only those cells are looked at, and
  // the graph is built again without them when there are any.
  std::vector<CellKey> candidates;
  candidates.reserve(calc.volatile_cells.size());
  for (const auto& slot : calc.volatile_cells) candidates.push_back(slot.key);
  std::sort(candidates.begin(), candidates.end());
  const std::vector<CellKey> stored = stored_results_among(workbook, candidates);
  calc.kept_results.clear();
  for (const CellKey& k : stored) calc.kept_results.insert(k);
  if (!stored.empty()) {
    std::vector<CellKey> kept;
    kept.reserve(stored.size() + unchanged.size());
    std::set_union(stored.begin(), stored.end(), unchanged.begin(), unchanged.end(), std::back_inserter(kept));
    first = GatheredPass{};
    build_dependencies(calc, workbook, first, kept, in_place);
    calc.kept_results.clear();
    for (const CellKey& k : stored) calc.kept_results.insert(k);
  }
  const double t1 = fine_clock_ms();
  for (size_t s = 0; s < workbook.sheets.size(); ++s) {
    const Sheet& view = *workbook.sheets[s];
    if (view.spills.empty() && view.spill_ranges.empty()) continue;
    // The spill of a formula keeping its stored result is that result too.
    std::vector<std::pair<RangeRef, Value>> standing;
    if (!calc.kept_results.empty())
      for (const auto& [anchor, area] : view.spill_ranges)
        if (calc.kept_results.contains(CellKey{s, anchor.row, anchor.col}))
          if (const SpillStore::Record* record = view.spills.record_at(area.start); record && record->area == area)
            standing.emplace_back(area, record->values);
    Sheet& sheet = *workbook.sheet_mut(s);
    sheet.spills.clear();
    sheet.spill_ranges.clear();
    for (auto& [area, values] : standing) {
      sheet.spills.place(area, std::move(values));
      sheet.spill_ranges.emplace(area.start, area);
    }
  }
  // The graph's build measured the cell-store extent of every sheet with
  // clipped readers, and only of those; clearing the spills left every
  // store as it was.
  const double t2 = fine_clock_ms();
  if (profile_detailed()) {
    profile_line("  in place " + decimal_text(in_place.cells()) + " formulas " + profile_ms(t_in_place - t0) + " ms");
    profile_line("  graph " + decimal_text(formula_cell_count(calc)) + " formulas (" + decimal_text(calc.run_cells) +
                 " in runs, " + decimal_text(stored.size()) + " keeping stored results) " +
                 profile_ms(t1 - t_in_place) + " ms, spills and extents " + profile_ms(t2 - t1) + " ms");
  }
  evaluate_gathered(calc, workbook, std::move(first), in_place.cells());
  if (profile_detailed()) profile_line("  full recalculation " + profile_ms(fine_clock_ms() - t0) + " ms");
}

}  // namespace

void recalculate_workbook(CalcState& calc, Workbook& workbook) { recalculate_all_but(calc, workbook, {}); }

void recalculate_after_moving_rows(CalcState& calc, Workbook& workbook, const MovedRows& moved) {
  // Values stand as a full recalculation left them only in automatic mode;
  // an iterated cycle's values depend on where the iteration started.
  if (workbook.calc.mode != CalcMode::Automatic || workbook.calc.iterative) {
    recalculate_workbook(calc, workbook);
    return;
  }
  const double t0 = clock_ms();
  const std::vector<CellKey> kept = formulas_keeping_values(workbook, moved);
  if (profile_enabled()) {
    profile_line("  moved rows: " + decimal_text(kept.size()) + " formulas keep their values, " +
                 profile_ms(clock_ms() - t0) + " ms");
  }
  recalculate_all_but(calc, workbook, kept);
}

// Below this many changed cells the graph simply grows as records come.
constexpr size_t kBatchSizing = 4096;
// Up to this many changed cells each walks the spills of its sheet.
constexpr size_t kWalkedSpillLookups = 16;

void recalculate_changed_cells(CalcState& calc, Workbook& workbook, std::span<const CellKey> changed) {
  // 1. Record the changes.
  std::vector<SheetArea> cleared_spills;
  if (changed.size() >= kBatchSizing) {
    // A fill or paste of many formulas grows the graph to its size once,
    // instead of doubling it along the way and moving every record each time.
    size_t formulas = 0;
    for (const CellKey& key : changed) {
      const Sheet* view = workbook.sheet(size_t(key.sheet));
      const CellPtr cell = view ? view->cell_at(key.row, key.col) : nullptr;
      formulas += cell && cell->formula ? 1 : 0;
    }
    calc.formula_refs.reserve(calc.formula_refs.size() + formulas);
  }
  for (const CellKey& key : changed) {
    // A changed cell's old spill goes first, whatever the cell holds now: a
    // new formula must not read the values its old one spilled (a full
    // recalculation finds them empty too).
    const bool formula = update_formula_dependencies(calc, workbook, key);
    const Sheet* view = workbook.sheet(size_t(key.sheet));
    if (!view) continue;
    const CellRef at{key.row, key.col};
    auto old = view->spill_ranges.find(at);
    const CellPtr cell = view->cell_at(key.row, key.col);
    const bool unparsed = !formula && cell && cell->formula;
    if (old == view->spill_ranges.end() && !unparsed) continue;
    Sheet& sheet = *workbook.sheet_mut(size_t(key.sheet));
    if (auto it = sheet.spill_ranges.find(at); it != sheet.spill_ranges.end()) {
      const RangeRef area = it->second;
      sheet.spill_ranges.erase(it);
      sheet.spills.erase_in(area);
      cleared_spills.push_back({key.sheet, area});
    }
    if (unparsed) {
      if (CellHandle m = sheet.cells.get_mut(key.row, key.col)) m->value = Value::error(CellError::Name);
    }
  }

  // 2. Once for the whole batch, before any dependents are looked up.
  compact_span_indexes(calc);

  // 3. Manual mode: the changed formulas only, and the kept stored results
  // that read a changed cell: they no longer stand, and a later full
  // recalculation would keep them.
  if (workbook.calc.mode == CalcMode::Manual) {
    std::vector<CellKey> list;
    for (const CellKey& key : changed)
      if (is_formula_cell(calc, key)) list.push_back(key);
    if (!calc.kept_results.empty()) {
      for (const CellKey& k : dependent_closure(calc, changed, VolatileCells::Exclude)) {
        if (calc.kept_results.erase(k) && std::find(list.begin(), list.end(), k) == list.end()) list.push_back(k);
      }
    }
    evaluate_cells(calc, workbook, std::move(list));
    return;
  }

  // 4. Seeds: the changed cells, and the spills a change may concern.
  std::vector<CellKey> seeds(changed.begin(), changed.end());
  std::vector<SheetArea> cleared_extents;  // at most one per sheet: largest row, largest column
  const auto widen_cleared = [&](uint64_t sheet, CellRef corner) {
    auto ext = std::find_if(cleared_extents.begin(), cleared_extents.end(),
                            [&](const SheetArea& e) { return e.sheet == sheet; });
    if (ext == cleared_extents.end()) {
      cleared_extents.push_back({sheet, RangeRef{{0, 0}, corner}});
    } else {
      ext->area.end.row = std::max(ext->area.end.row, corner.row);
      ext->area.end.col = std::max(ext->area.end.col, corner.col);
    }
  };
  std::vector<std::vector<CellRef>> nearby(workbook.sheets.size());
  // Per sheet, the box around all its spills: a change outside it (most
  // changes) needs no look at the spills one by one.
  std::vector<std::optional<RangeRef>> spill_box(workbook.sheets.size());
  for (size_t s = 0; s < spill_box.size(); ++s)
    for (const auto& [anchor, area] : workbook.sheets[s]->spill_ranges)
      spill_box[s] = spill_box[s] ? span_union(*spill_box[s], area) : area;
  // Many changes look the covering spills up by area instead of walking
  // every spill for each (a paste over a column of spills).
  const bool by_area = changed.size() > kWalkedSpillLookups;
  std::vector<std::unique_ptr<SpillAreaIndex>> spill_areas(by_area ? workbook.sheets.size() : 0);
  for (const CellKey& key : changed) {
    const Sheet* sheet = workbook.sheet(size_t(key.sheet));
    if (!sheet) continue;
    const CellRef at{key.row, key.col};
    // Spills that cover the cell, in anchor order.
    if (spill_box[size_t(key.sheet)] && spill_box[size_t(key.sheet)]->contains(at)) {
      if (by_area) {
        std::unique_ptr<SpillAreaIndex>& index = spill_areas[size_t(key.sheet)];
        if (!index) index = std::make_unique<SpillAreaIndex>(sheet->spill_ranges);
        for (const SpillAreaIndex::Hit& h : index->meeting(RangeRef::single(at)))
          if (!(h.anchor == at)) seeds.push_back({key.sheet, h.anchor.row, h.anchor.col});
      } else {
        for (const auto& [anchor, area] : sheet->spill_ranges)
          if (!(anchor == at) && area.contains(at)) seeds.push_back({key.sheet, anchor.row, anchor.col});
      }
    }
    nearby[size_t(key.sheet)].push_back(at);
    if (!sheet->cells.has_content(key.row, key.col)) widen_cleared(key.sheet, at);
  }
  // A cleared spill frees its area like a cleared cell.
  for (const SheetArea& a : cleared_spills) widen_cleared(a.sheet, a.area.end);
  // Refused spills just up and to the left of a change.
  for (size_t s = 0; s < nearby.size(); ++s)
    if (!nearby[s].empty()) add_blocked_nearby(*workbook.sheets[s], s, nearby[s], seeds);
  // Refused spills anywhere up and to the left of cleared cells.
  for (const SheetArea& ext : cleared_extents) {
    if (formula_cell_count(calc) == 0) break;
    const Sheet& sheet = *workbook.sheets[size_t(ext.sheet)];
    for_each_formula_cell(calc, [&](const CellKey& f) {
      if (f.sheet != ext.sheet || f.row > ext.area.end.row || f.col > ext.area.end.col) return;
      if (is_spill_error(sheet.value_at(f.row, f.col))) seeds.push_back(f);
    });
  }
  // Spill areas of changed anchors, and the areas of removed spills.
  for (const CellKey& key : changed) {
    const Sheet* sheet = workbook.sheet(size_t(key.sheet));
    if (!sheet) continue;
    auto it = sheet->spill_ranges.find({key.row, key.col});
    if (it != sheet->spill_ranges.end()) push_area(calc, workbook, seeds, key.sheet, it->second);
  }
  for (const SheetArea& a : cleared_spills) push_area(calc, workbook, seeds, a.sheet, a.area);
  // Formulas whose areas are clipped to a used range the changes moved.
  add_moved_extent_readers(calc, workbook, changed, cleared_spills, seeds);

  // 5. The closure; 6. its evaluation; 7. the profile line.
  const double t0 = clock_ms();
  std::vector<CellKey> closure = dependent_closure(calc, seeds);
  if (!calc.kept_results.empty()) {
    // Evaluated now: their stored results no longer stand.
    for (const CellKey& k : closure) calc.kept_results.erase(k);
  }
  const double t1 = clock_ms();
  const size_t closure_size = closure.size();
  evaluate_cells(calc, workbook, std::move(closure));
  if (profile_enabled()) {
    const double t2 = clock_ms();
    profile_line("recalc: " + decimal_text(seeds.size()) + " seeds, closure " + decimal_text(closure_size) + " cells " +
                 profile_ms(t1 - t0) + " ms, run " + profile_ms(t2 - t1) + " ms");
  }
}

}  // namespace tavix
