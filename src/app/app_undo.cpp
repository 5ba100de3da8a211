// The window's history, the active cell and the one cell edit shared by
// the formula bar and the grid's in-cell editor.
//
// The history holds one list of steps in the order the user made them,
// each with the engine that made it. A page step is a snapshot of the
// document pushed before the edit; it shares the workbook's sheets, and
// every block that did not change since the record taken beside it, so it
// costs a copy of the changed blocks, not of the cells or the whole page.
// The spreadsheet engine under the document keeps no undo steps, so the
// workbook's past is held by these steps alone.
// A Word block's step stays in its session's history; the window's step
// names the block, and undo and redo hand it there (word_editors.cpp).
#include <algorithm>
#include <utility>

#include "sheet/core/text.h"
#include "src/formula_it/formula_it.h"
#include "src/app/app.h"
#include "src/app/engine_messages.h"
#include "src/app/translate.h"
#include "src/app/word_editors.h"

namespace tavix {

void Application::push_undo(doc::DocSnapshot snapshot) {
  undo_stack.push_back(HistoryStep{std::move(snapshot), std::nullopt});
  while (undo_stack.size() > kMaxUndoSnapshots) undo_stack.pop_front();
  redo_stack.clear();
  modified = true;
}

doc::DocSnapshot Application::document_snapshot() const {
  for (auto step = undo_stack.rbegin(); step != undo_stack.rend(); ++step)
    if (!step->is_word()) return document.snapshot(&step->page);
  return document.snapshot(nullptr);
}

void Application::snapshot_for_edit() {
  push_undo(document_snapshot());
  typing_undo.reset();
}

void Application::drop_last_snapshot() {
  if (!undo_stack.empty() && !undo_stack.back().is_word()) undo_stack.pop_back();
  // The edit it was taken for was refused: a document still as saved is not
  // marked modified by the attempt.
  if (modified && matches_saved_state()) modified = false;
}

void Application::restore_last_snapshot() {
  if (undo_stack.empty() || undo_stack.back().is_word()) return;
  doc::DocSnapshot snap = std::move(undo_stack.back().page);
  undo_stack.pop_back();
  document.restore(std::move(snap));
  check_sheet_selection();
}

namespace {

// The newest page step of `from`, taken off it; the document as it is now,
// recorded beside it, goes onto `to`.
template <class From, class To>
doc::DocSnapshot take_newest(From& from, To& to, const doc::CompositeDocument& document) {
  doc::DocSnapshot snap = std::move(from.back().page);
  from.pop_back();
  to.push_back(HistoryStep{document.snapshot(&snap), std::nullopt});
  return snap;
}

// Undo and redo alike: the newest page step of `from` becomes the document,
// the document as it was goes onto `to`, and the status line says `done`.
template <class From, class To>
void step_page_history(Application& app, From& from, To& to, std::string_view done) {
  app.document.restore(take_newest(from, to, app.document));
  app.check_sheet_selection();
  app.modified = !app.matches_saved_state();
  app.status_text = std::string(translate_ui_text(done));
}

}  // namespace

void Application::undo() {
  cell_edit.cancel();  // an unconfirmed cell text is abandoned, not committed
  if (undo_stack.empty()) return;
  if (undo_stack.back().is_word()) {
    undo_word_step(*this);
    return;
  }
  step_page_history(*this, undo_stack, redo_stack, "Annullato.");
}

void Application::redo() {
  if (redo_stack.empty()) return;
  if (redo_stack.back().is_word()) {
    redo_word_step(*this);
    return;
  }
  // Straight onto the undo stack: only push_undo adds new history, and it
  // empties the redo stack, so the undo stack still never exceeds its limit.
  step_page_history(*this, redo_stack, undo_stack, "Ripristinato.");
}

namespace {

bool same_blocks(const std::vector<doc::DocBlock>& now, const doc::SharedBlocks& saved) {
  if (now.size() != saved.size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (!(now[i] == saved[i])) return false;
  return true;
}

}  // namespace

bool Application::matches_saved_state() const {
  if (!saved_state) return false;
  // A Word block's editor holding edits its block has not taken yet: the
  // blocks alone do not show them.
  if (word_edits_pending(*this)) return false;
  const doc::DocSnapshot& s = *saved_state;
  if (document.active_page != s.active_page || document.window().workbook != s.workbook) return false;
  if (!same_blocks(document.blocks, s.blocks) || document.pages.size() != s.pages.size()) return false;
  for (std::size_t i = 0; i < s.pages.size(); ++i)
    if (document.pages[i].name != s.pages[i].name || !same_blocks(document.pages[i].blocks, s.pages[i].blocks))
      return false;
  return true;
}

void Application::mark_saved() {
  modified = false;
  saved_state = document_snapshot();
}

std::optional<Application::ShownSheet> Application::block_showing(std::string_view sheet) const {
  for (std::size_t i = 0; i < document.blocks.size(); ++i) {
    const doc::WorkbookBlock* wb = document.blocks[i].sheet();
    if (wb == nullptr) continue;
    for (std::size_t v = 0; v < wb->sheets.size(); ++v)
      if (wb->sheets[v].name == sheet) return ShownSheet{i, v};
  }
  return std::nullopt;
}

void Application::check_sheet_selection() {
  typing_undo.reset();
  modified = true;
  if (sheet_selection) {
    if (block_showing(sheet_selection->sheet))
      reload_cell_text();
    else
      sheet_selection.reset();
  }
  text_focus.reset();
  text_selection.reset();
  cell_edit.cancel();
}

std::string Application::load_cell_text(std::string_view sheet, uint32_t row, uint32_t col) const {
  std::string text = to_interface_formula(document.input_text_at(sheet, row, col), !english());
  // A text that typed again would be a logical ("VERO", "true") keeps the
  // apostrophe that makes it a text, so that Enter leaves the cell as it was.
  if (const Sheet* s = document.find_sheet(sheet)) {
    const CellPtr cell = s->cell_at(row, col);
    if (cell != nullptr && !cell->formula && cell->value.is_text()) {
      const std::string typed = from_interface_formula(text, !english());
      if (equals_ascii_caseless(typed, "TRUE") || equals_ascii_caseless(typed, "FALSE")) text.insert(0, 1, '\'');
    }
  }
  return text;
}

void Application::reload_cell_text() {
  if (sheet_selection)
    cell_edit.show(load_cell_text(sheet_selection->sheet, sheet_selection->row, sheet_selection->col));
  else
    cell_edit.cancel();
}

void Application::commit_cell_edit() {
  if (!sheet_selection) return;
  const std::optional<std::string> typed = cell_edit.commit();
  if (!typed) return;
  const ActiveSelection sel = *sheet_selection;
  if (std::optional<ShownSheet> shown = block_showing(sel.sheet)) document.blocks[shown->block].sheet()->active = shown->view;
  const std::string engine_text = from_interface_formula(*typed, !english());
  const std::string current = document.input_text_at(sel.sheet, sel.row, sel.col);
  // The cell's validation rule: its Stop alert refuses the entry, which
  // stays in the editor to be mended; a Warning or an Information alert lets
  // it in and shows its message in the status line. One engine call checks
  // and sets; the document as it was becomes an undo step only when the
  // entry changed it.
  std::optional<std::string> alert;
  if (engine_text != current) {
    doc::DocSnapshot before = document_snapshot();
    const uint64_t version = document.window().version;
    auto entered = document.enter_cell(sel.sheet, sel.row, sel.col, engine_text);
    if (document.window().version != version) {
      push_undo(std::move(before));
      typing_undo.reset();
    }
    if (!entered) {
      // What was typed stays in the editor to be mended (a refused formula
      // would otherwise be lost).
      status_text = cell_entry_error_text(entered.error(), english());
      cell_edit.refuse();
      return;
    }
    if (const std::optional<CellEntryAlert>& a = *entered) {
      // A rule without a message of its own gives the engine's, in the
      // interface language.
      const std::string message = engine_message_text(a->message, english());
      alert = a->title.empty() ? message : a->title + ": " + message;
      if (a->stop) {
        status_text = *alert;
        cell_edit.refuse();
        return;
      }
    }
  }
  if (sheet_selection) cell_edit.show(load_cell_text(sheet_selection->sheet, sheet_selection->row, sheet_selection->col));
  // A formula that ends up reading its own result shows #CIRC!, or the
  // result its file saved: the status line says what that means.
  if (const Sheet* s = document.find_sheet(sel.sheet); s != nullptr && !alert) {
    const Value v = s->value_at(sel.row, sel.col);
    const std::optional<std::size_t> index = document.workbook().sheet_index(sel.sheet);
    if ((v.is_error() && v.as_error() == CellError::Circ) ||
        (index && keeps_circular_result(document.window(), *index, sel.row, sel.col)))
      status_text = format_ui_text(
          "Riferimento circolare: la formula in {cell} usa il proprio risultato, direttamente o attraverso altre "
          "celle (#CIRC!).",
          {column_letters(sel.col) + std::to_string(sel.row + 1)});
  }
  if (alert) status_text = *alert;
}

void Application::begin_cell_edit(std::optional<std::string> text) {
  if (!sheet_selection) return;
  const bool typed = text.has_value();
  cell_edit.begin(typed ? std::move(*text) : load_cell_text(sheet_selection->sheet, sheet_selection->row, sheet_selection->col),
                  typed);
  sheet_active = true;
}

void Application::move_active_cell(int64_t row_delta, int64_t col_delta, bool extend) {
  if (!sheet_selection) return;
  const std::optional<ShownSheet> shown = block_showing(sheet_selection->sheet);
  if (!shown) return;
  doc::SheetView* view = &document.blocks[shown->block].sheet()->sheets[shown->view];
  // A shown area is at least one row and one column, whatever a damaged
  // record says, so the clamp below always has a cell to land on.
  view->rows = std::max<uint32_t>(view->rows, 1);
  view->cols = std::max<uint32_t>(view->cols, 1);

  const int64_t target_row = static_cast<int64_t>(sheet_selection->row) + row_delta;
  const int64_t target_col = static_cast<int64_t>(sheet_selection->col) + col_delta;
  if (!extend) {
    if (row_delta > 0 && target_row >= static_cast<int64_t>(view->rows) && view->rows < UINT32_MAX) ++view->rows;
    if (col_delta > 0 && view->cols < kMaxShownColumns && target_col >= static_cast<int64_t>(view->cols)) ++view->cols;
  }
  const auto row = static_cast<uint32_t>(std::clamp<int64_t>(target_row, 0, view->rows - 1));
  const auto col = static_cast<uint32_t>(std::clamp<int64_t>(target_col, 0, view->cols - 1));
  sheet_selection->row = row;
  sheet_selection->col = col;
  if (!extend) {
    sheet_selection->anchor_row = row;
    sheet_selection->anchor_col = col;
  }
  reload_cell_text();
  follow_active_cell = kFollowFrames;
}

void Application::move_after_entry(bool tab, bool backwards) {
  if (!sheet_selection) return;
  const ActiveSelection& sel = *sheet_selection;
  // A run goes on only from where its last Tab left the active cell.
  const bool in_run = tab_run && tab_run->sheet == sel.sheet && tab_run->row == sel.row && tab_run->col == sel.col;
  if (!in_run) tab_run.reset();
  if (tab) {
    if (!tab_run && !backwards) tab_run = TabRun{sel.sheet, sel.row, sel.col, sel.col};
    move_active_cell(0, backwards ? -1 : 1, false);
    if (tab_run && sheet_selection) tab_run->col = sheet_selection->col;
    return;
  }
  const int64_t back_to = tab_run && !backwards ? static_cast<int64_t>(tab_run->start_col) - sel.col : 0;
  tab_run.reset();
  move_active_cell(backwards ? -1 : 1, back_to, false);
}

void Application::go_to_cell(CellRef target, bool extend) {
  if (!sheet_selection) return;
  const std::optional<ShownSheet> shown = block_showing(sheet_selection->sheet);
  if (!shown) return;
  doc::SheetView& view = document.blocks[shown->block].sheet()->sheets[shown->view];
  target.row = std::min(target.row, kMaxRow);
  target.col = std::min(target.col, kMaxCol);
  view.rows = std::max(view.rows, target.row + 1);
  view.cols = std::max(view.cols, target.col + 1);
  sheet_selection->row = target.row;
  sheet_selection->col = target.col;
  if (!extend) {
    sheet_selection->anchor_row = target.row;
    sheet_selection->anchor_col = target.col;
  }
  reload_cell_text();
  follow_active_cell = kFollowFrames;
}

bool Application::formula_pointing() const {
  if (!cell_edit.active() || !cell_edit.text().starts_with('=')) return false;
  std::string_view text = cell_edit.text();
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  if (!text.empty() && std::string_view("=+-*/^(,;:&<>").find(text.back()) != std::string_view::npos) return true;
  return reference_drag;
}

}  // namespace tavix
