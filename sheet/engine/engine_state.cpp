#include "sheet/engine/engine_state.h"

#include <algorithm>
#include <atomic>
#include <utility>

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

WorkbookWindow new_workbook_window(Workbook workbook, std::optional<std::string> path, std::string title) {
  WorkbookWindow w;
  // A workbook read from a file keeps what it stored for formulas the
  // engine cannot evaluate (stored_results.h).
  recalculate_workbook(w.calc, workbook);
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
