#include "sheet/engine/engine_state.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <span>
#include <utility>

#include "sheet/calc/dependents.h"
#include "sheet/calc/recalc.h"
#include "sheet/model/sheet_name.h"

namespace tavix {

namespace {

// Shared by every engine state of the process: clipboard records carry the
// id to tell where a copy came from, so two windows must never share one.
std::atomic<uint64_t> g_next_document_id{1};

}  // namespace

uint64_t next_document_id() noexcept {
  uint64_t id = g_next_document_id.fetch_add(1, std::memory_order_relaxed);
  // 2^64 windows cannot be opened, but the id must never be 0 all the same.
  if (id == 0) id = g_next_document_id.fetch_add(1, std::memory_order_relaxed);
  return id;
}

std::string_view cell_mode_name(CellMode mode) noexcept {
  switch (mode) {
    case CellMode::Ready: return "Ready";
    case CellMode::Enter: return "Enter";
    case CellMode::Edit: return "Edit";
    case CellMode::Point: return "Point";
  }
  return "Ready";
}

UiRequest UiRequest::dialog(std::string name, JsonValue args) {
  UiRequest r;
  r.kind = Kind::Dialog;
  r.name = std::move(name);
  r.args = std::move(args);
  return r;
}

UiRequest UiRequest::start_edit(std::optional<std::string> text) {
  UiRequest r;
  r.kind = Kind::StartEdit;
  r.text = std::move(text);
  return r;
}

UiRequest UiRequest::notice(std::string text) {
  UiRequest r;
  r.kind = Kind::Notice;
  r.text = std::move(text);
  return r;
}

UiRequest UiRequest::open_address(std::string address) {
  UiRequest r;
  r.kind = Kind::OpenAddress;
  r.text = std::move(address);
  return r;
}

namespace {

// Array formulas larger than this have their other cells' readers left out
// of a cycle's: a seed per cell would cost more than the cycle.
constexpr uint64_t kMostSeededArrayCells = 65'536;

// The other cells of an array formula of a cycle show what the file saved in
// them, as its first cell does: the saved result spilled from it when the
// workbook was read.
bool keep_saved_array_result(const Sheet& as_read, Workbook& workbook, const CellKey& key) {
  const CellRef anchor{key.row, key.col};
  const SpillStore::Record* saved = as_read.spills.record_at(anchor);
  if (!saved || !saved->anchored) return false;
  const Sheet& sheet = *workbook.sheets[key.sheet];
  if (const SpillStore::Record* now = sheet.spills.record_at(anchor);
      now && now->area == saved->area && value_equal(now->values, saved->values))
    return false;
  Sheet& out = *workbook.sheet_mut(key.sheet);
  out.spills.erase_in(saved->area);
  out.spills.place(saved->area, saved->values);
  out.spill_ranges.insert_or_assign(anchor, saved->area);
  return true;
}

// The cells of the cycles and every formula reading them, the readers of
// the other cells of an array formula among them included (a cell reading
// B10 of {=E9:E16*2} in B9:B16 reads that formula's result).
std::vector<CellKey> cycle_readers(const CalcState& calc, const Workbook& workbook) {
  std::vector<CellKey> seeds = calc.circular_cells;
  std::set<CellKey> arrays_seeded;
  for (;;) {
    std::vector<CellKey> closure = dependent_closure(calc, seeds, VolatileCells::Exclude);
    bool more = false;
    for (const CellKey& key : closure) {
      const Sheet* sheet = workbook.sheet(std::size_t(key.sheet));
      const CellPtr cell = sheet ? sheet->cells.get(key.row, key.col) : nullptr;
      if (!cell || !cell->formula || !cell->formula->array || !arrays_seeded.insert(key).second) continue;
      const RangeRef& area = *cell->formula->array;
      if (area.rows() * area.cols() > kMostSeededArrayCells) continue;
      for (uint32_t r = area.start.row; r <= area.end.row; ++r)
        for (uint32_t c = area.start.col; c <= area.end.col; ++c)
          if (r != key.row || c != key.col) seeds.push_back(CellKey{key.sheet, r, c});
      more = true;
    }
    if (!more) return closure;
  }
}

// Without iterative calculation a circular reference can only give #CIRC!,
// which says nothing of what the file's writer computed: the cells of each
// cycle, and every formula reading them, keep the results the workbook was
// read with (`as_read`, its sheets before the recalculation) until one of
// their inputs changes. The cells stay listed as circular.
bool keep_results_of_cycles(const CalcState& calc, Workbook& workbook, std::span<const Shared<Sheet>> as_read) {
  if (workbook.calc.iterative || calc.circular_cells.empty()) return false;
  bool kept = false;
  for (const CellKey& key : cycle_readers(calc, workbook)) {
    if (key.sheet >= as_read.size() || !as_read[key.sheet] || key.sheet >= workbook.sheets.size()) continue;
    const CellPtr before = as_read[key.sheet]->cells.get(key.row, key.col);
    if (!before || !before->formula || before->value.is_empty() || before->value.is_array()) continue;
    if (before->value.is_error() && before->value.as_error() == CellError::Circ) continue;
    const CellPtr now = workbook.sheets[key.sheet]->cells.get(key.row, key.col);
    if (!now || now->formula.get() != before->formula.get()) continue;
    if (before->formula->array) kept = keep_saved_array_result(*as_read[key.sheet], workbook, key) || kept;
    if (value_equal(now->value, before->value)) continue;
    if (CellHandle cell = workbook.sheet_mut(key.sheet)->cells.get_mut(key.row, key.col)) {
      cell->value = before->value;
      kept = true;
    }
  }
  return kept;
}

// Whether the formula cells of the sheet hold results, which a circular
// reference may have to keep: a sheet whose formulas were saved without
// results (or typed) is not held through the recalculation. A file saves
// the results of all its formulas or of none, so the first formulas tell:
// reading every formula cell of a large sheet would cost its opening more
// than the recalculation of its running totals.
bool holds_formula_result(const Sheet& sheet) {
  constexpr std::size_t kFormulasLookedAt = 4096;
  std::size_t seen = 0;
  bool held = false;
  sheet.cells.any_formula_cell([&](uint32_t, uint32_t, const Cell& cell) {
    held = !cell.value.is_empty();
    return held || ++seen == kFormulasLookedAt;
  });
  return held;
}

// The sheets a recalculation may have to keep results of (null for the
// others).
std::vector<Shared<Sheet>> held_sheets(const Workbook& workbook) {
  std::vector<Shared<Sheet>> held(workbook.sheets.size());
  if (workbook.calc.iterative) return held;
  for (std::size_t s = 0; s < held.size(); ++s)
    if (holds_formula_result(*workbook.sheets[s])) held[s] = workbook.sheets[s];
  return held;
}

}  // namespace

WorkbookWindow new_workbook_window(Workbook workbook, std::optional<std::string> path, std::string title) {
  WorkbookWindow w;
  // A workbook read from a file keeps what it stored for formulas the
  // engine cannot evaluate (stored_results.h) and for circular references.
  // The recalculation writes only the results that change, so holding the
  // sheets as read costs a copy of what it writes into them.
  const std::vector<Shared<Sheet>> as_read = held_sheets(workbook);
  recalculate_workbook(w.calc, workbook);
  w.keeps_circular_results = keep_results_of_cycles(w.calc, workbook, as_read);
  CellRef start;
  if (const Sheet* sheet = workbook.sheet(workbook.active_sheet)) {
    start = sheet->view_active;
    start.row = std::min(start.row, kMaxRow);
    start.col = std::min(start.col, kMaxCol);
  }
  w.workbook = std::make_shared<Workbook>(std::move(workbook));
  w.saved_workbook = w.workbook;
  w.selection = {RangeRef::single(start)};
  w.active_cell = start;
  w.anchor = start;
  w.title = std::move(title);
  w.path = std::move(path);
  w.version = 1;
  w.document_id = next_document_id();
  return w;
}

void recalculate_keeping_circular_results(const WorkbookWindow& window, Workbook& workbook,
                                          FunctionRef<void()> recalc) {
  std::vector<Shared<Sheet>> as_read;
  if (window.keeps_circular_results) as_read = held_sheets(workbook);
  recalc();
  if (window.keeps_circular_results) keep_results_of_cycles(window.calc, workbook, as_read);
}

bool keeps_circular_result(const WorkbookWindow& window, std::size_t sheet, uint32_t row, uint32_t col) {
  if (!window.keeps_circular_results) return false;
  const std::vector<CellKey> readers = trace_dependents(window.calc, sheet, row, col);
  if (readers.empty()) return false;
  const std::vector<CellKey> reached = dependent_closure(window.calc, readers, VolatileCells::Exclude);
  return std::find(reached.begin(), reached.end(), CellKey{sheet, row, col}) != reached.end();
}

Workbook& WorkbookWindow::workbook_mut() {
  if (workbook.use_count() == 1) {
    // use_count() reads the count without ordering; the fence pairs with the
    // release of the last other holder, which may have run on another thread.
    std::atomic_thread_fence(std::memory_order_acquire);
    // Every workbook a window holds was created non-const by the engine, so
    // writing through the sole reference is sound.
    return const_cast<Workbook&>(*workbook);
  }
  auto copy = std::make_shared<Workbook>(*workbook);
  Workbook& ref = *copy;
  workbook = std::move(copy);
  return ref;
}

void WorkbookWindow::set_selection(std::vector<RangeRef> ranges, CellRef active, CellRef anchor_cell) {
  if (ranges.empty()) ranges.push_back(RangeRef::single(active));
  selection = std::move(ranges);
  active_cell = active;
  anchor = anchor_cell;
}

void WorkbookWindow::activate_sheet(uint64_t index) {
  const std::size_t sheet_count = workbook->sheets.size();
  if (index >= sheet_count || index == workbook->active_sheet) return;
  if (sheet_selections.size() < sheet_count) sheet_selections.resize(sheet_count);
  const uint64_t current = workbook->active_sheet;
  if (current < sheet_selections.size()) {
    sheet_selections[current] = SheetSelection{selection, active_cell, anchor};
  }
  const bool was_clean = !is_dirty();
  workbook_mut().active_sheet = index;
  // Switching sheets is no change of content: a clean window stays clean.
  if (was_clean) saved_workbook = workbook;
  const SheetSelection& restored = sheet_selections[index];
  set_selection(restored.selection, restored.active_cell, restored.anchor);
}

EngineState::EngineState() {
  install_default_formula_language();
  start_recalc_workers();
}

uint64_t EngineState::install_window(WorkbookWindow window) {
  windows.push_back(std::move(window));
  active = windows.size() - 1;
  return active;
}

uint64_t EngineState::new_blank_window() {
  std::string title;
  for (uint64_t n = 1;; ++n) {
    title = "Book" + std::to_string(n);
    // A window opened from a file with the same title does not block the
    // number; only other new workbooks do.
    const bool taken = std::any_of(windows.begin(), windows.end(), [&](const WorkbookWindow& w) {
      return !w.path && w.title == title;
    });
    if (!taken) break;
  }
  Workbook wb;
  const uint64_t wanted = std::min(options.new_workbook_sheets, kMaxNewWorkbookSheets);
  for (uint64_t i = 1; i < wanted; ++i) {
    wb.sheets.push_back(Shared<Sheet>::make(unused_sheet_name(wb.sheet_names())));
  }
  return install_window(new_workbook_window(std::move(wb), std::nullopt, std::move(title)));
}

void EngineState::close_window(uint64_t index) {
  if (index >= windows.size()) return;
  windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(index));
  if (active >= windows.size()) active = windows.empty() ? 0 : windows.size() - 1;
}

WorkbookWindow* EngineState::window_by_document_id(uint64_t id) noexcept {
  for (WorkbookWindow& w : windows) {
    if (w.document_id == id) return &w;
  }
  return nullptr;
}

}  // namespace tavix
