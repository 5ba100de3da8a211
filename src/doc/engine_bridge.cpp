// The two roads by which the document changes its workbook: engine commands
// (with the engine's own checks, undo step and recalculation) and direct
// model changes followed by a full recalculation.
#include "src/doc/engine_bridge.h"

#include <cmath>
#include <utility>

#include "common/text/ascii.h"
#include "sheet/engine/command.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/queries.h"
#include "sheet/engine/typed_door.h"

namespace tavix::doc {
namespace {

using ascii::trim_end;

// Activation and selection go through the engine's typed door, checked and
// logged like the commands the user gave: changes of view with no undo step.
CommandResult activate_and_select(EngineState& engine, std::size_t sheet, CellRef active, const RangeRef& range) {
  if (auto r = activate_sheet(engine, sheet); !r) return r;
  return set_selection(engine, range, active);
}

}  // namespace

CommandResult CompositeDocument::run_sheet_command(std::string_view sheet, uint32_t active_row,
                                                   uint32_t active_col, const RangeRef& range,
                                                   std::string_view command, JsonValue args) {
  const std::optional<std::size_t> index = workbook().sheet_index(sheet);
  if (!index) return std::unexpected("Il foglio " + std::string(sheet) + " non esiste.");
  if (auto r = activate_and_select(engine, *index, CellRef{active_row, active_col}, range); !r) return r;
  return execute_command_text(engine, command, std::move(args));
}

void CompositeDocument::run_on_range(std::string_view sheet, std::string_view range_text,
                                     std::string_view command, JsonValue args) {
  const std::optional<RangeRef> range = parse_range_ref(range_text);
  if (!range) return;
  // Builders run known-good content; a failure has nobody to tell.
  (void)run_sheet_command(sheet, range->start.row, range->start.col, *range, command, std::move(args));
}

std::expected<void, std::string> CompositeDocument::set_cell(std::string_view sheet, uint32_t row,
                                                             uint32_t col, std::string_view text) {
  const std::optional<std::size_t> index = workbook().sheet_index(sheet);
  if (!index) return std::unexpected("Il foglio " + std::string(sheet) + " non esiste.");
  const CellRef cell{row, col};
  // The sheet and the cell are made the engine's active ones first, as for
  // every command the window gives; the entry itself goes through the typed
  // door with the position and the text as they are.
  if (auto r = activate_and_select(engine, *index, cell, RangeRef::single(cell)); !r)
    return std::unexpected(std::move(r.error()));
  // Leading white space may be meaningful to the engine's parsing; trailing
  // white space is an artefact of typing.
  auto r = set_cell_input(engine, *index, cell, trim_end(text));
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

std::expected<std::optional<CellEntryAlert>, std::string> CompositeDocument::enter_cell(std::string_view sheet,
                                                                                        uint32_t row, uint32_t col,
                                                                                        std::string_view text) {
  const std::optional<std::size_t> index = workbook().sheet_index(sheet);
  if (!index) return std::unexpected("Il foglio " + std::string(sheet) + " non esiste.");
  return enter_cell_input(engine, *index, CellRef{row, col}, trim_end(text));
}

void CompositeDocument::clear_engine_history() {
  WorkbookWindow& w = window();
  // Each step holds a workbook reference; dropping them frees old states.
  w.undo.clear();
  w.redo.clear();
  w.saved_workbook = w.workbook;
}

const Sheet* CompositeDocument::find_sheet(std::string_view name) const {
  const Workbook& wb = workbook();
  const std::optional<std::size_t> index = wb.sheet_index(name);
  return index ? wb.sheet(*index) : nullptr;
}

Sheet* CompositeDocument::sheet_mut(std::string_view name) {
  const std::optional<std::size_t> index = workbook().sheet_index(name);
  if (!index) return nullptr;
  return workbook_mut().sheet_mut(*index);
}

void CompositeDocument::set_column_width(std::string_view sheet, uint32_t col, float width) {
  Sheet* s = sheet_mut(sheet);
  if (s == nullptr) return;
  LineInfo& info = s->cols[col];
  info.size = std::round(width);
  info.hidden = false;
  info.custom = true;
}

std::string CompositeDocument::input_text_at(std::string_view sheet, uint32_t row, uint32_t col) const {
  const Sheet* s = find_sheet(sheet);
  if (s == nullptr) return {};
  return cell_input_text(workbook(), *s, row, col);
}

bool CompositeDocument::has_formula(std::string_view sheet, uint32_t row, uint32_t col) const {
  const Sheet* s = find_sheet(sheet);
  if (s == nullptr) return false;
  const CellPtr c = s->cell_at(row, col);
  return c != nullptr && static_cast<bool>(c->formula);
}

std::size_t count_number_cells(const CompositeDocument& doc, std::string_view sheet, uint32_t col,
                               std::size_t count, uint32_t row) {
  const Sheet* s = doc.find_sheet(sheet);
  if (s == nullptr) return count;
  return s->value_at(row, col).is_number() ? count + 1 : count;
}

bool cell_shows_text(const CompositeDocument& doc, std::string_view sheet, uint32_t row, uint32_t col) {
  const Sheet* s = doc.find_sheet(sheet);
  if (s == nullptr || s->value_at(row, col).is_empty()) return false;
  const std::string shown = grid_cell_text(doc.workbook(), *s, row, col);
  return !ascii::trim(shown).empty();
}

}  // namespace tavix::doc
