// The what-if family: trial calculations on a private copy of the active
// window, the shared argument readers, and the family's catalogue.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "sheet/calc/dependents.h"
#include "sheet/calc/graph_build.h"
#include "sheet/calc/passes.h"
#include "sheet/calc/recalc.h"
#include "sheet/core/text.h"
#include "sheet/engine/cmd/whatif.h"
#include "sheet/engine/params.h"

namespace tavix {

// The calculation layer keeps its tables uncopyable, so the context's state
// is rebuilt from the copied workbook: the same graph, no formula evaluated.
WhatIfContext WhatIfContext::from_window(const WorkbookWindow& window) {
  WhatIfContext context;
  // The copy must come before the graph is built, because the graph is made from the context's
  // workbook and trials must leave the window's own one alone.
  context.workbook = *window.workbook;
  build_dependencies(context.calc, context.workbook);
  // Circular cells and random state are taken over from the window, so trials start from the same
  // calculation state as the real workbook.
  context.calc.circular_cells = window.calc.circular_cells;
  context.calc.random_state = window.calc.random_state;
  return context;
}

namespace {

// A trial whose inputs only replace constants by other non-empty values
// (see evaluate_with_inputs).
bool constants_over_constants(const Workbook& book, std::span<const TrialInput> inputs) {
  // Returning false here is not an error; it sends the trial down the general recalculation path.
  // Manual calculation mode and an empty input list both do so.
  if (book.calc.mode == CalcMode::Manual || inputs.empty()) return false;
  for (const TrialInput& in : inputs) {
    const Sheet* sheet = book.sheet(in.cell.sheet);
    // Spilled ranges on an input's sheet, and blank or array inputs, rule out the shortcut, since
    // they can change which cells are occupied and not just what a cell holds.
    if (sheet == nullptr || !sheet->spill_ranges.empty() || in.value.is_empty() || in.value.is_array()) return false;
    const CellPtr cell = sheet->cell_at(in.cell.row, in.cell.col);
    // The cell being replaced must already hold a plain value. A missing cell, a formula or a
    // blank one would change more than a constant.
    if (cell == nullptr || cell->formula || cell->value.is_empty()) return false;
  }
  return true;
}

// Order counts as well as membership, because the plan receives its values by position. The same
// two cells listed the other way round are treated as a new set.
bool same_cells(std::span<const CellKey> keys, std::span<const TrialInput> inputs) {
  if (keys.size() != inputs.size()) return false;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!(keys[i] == inputs[i].cell)) return false;
  }
  return true;
}

}  // namespace

// Takes one of three paths: a cached plan, evaluation of the cached closure on a copy, or a
// general recalculation on a copy. The answer has one value per entry of `results`, in that order,
// whichever copy path runs.
std::vector<Value> evaluate_with_inputs(WhatIfContext& context, std::span<const TrialInput> inputs,
                                        std::span<const CellKey> results) {
  const bool plain = constants_over_constants(context.workbook, inputs);
  if (plain) {
    // What depends on the inputs is settled by which cells they are, not by their values. A goal
    // seek that tries fifty numbers in one constant cell therefore works out the closure once and
    // reuses it.
    if (!context.closure_known || !same_cells(context.closure_inputs, inputs)) {
      context.closure_inputs.clear();
      // The cell list has to be filled first, since both the closure and the plan are made from
      // it. Changing the context's workbook or graph between trials would leave this cache out of
      // date.
      for (const TrialInput& in : inputs) context.closure_inputs.push_back(in.cell);
      context.closure = dependent_closure(context.calc, context.closure_inputs);
      context.plan = TrialPlan::make(context.workbook, context.closure_inputs, context.closure);
      context.closure_known = true;
    }
    // There may be no plan even for plain inputs. The closure is still valid then, and the slower
    // path below uses it.
    if (context.plan) {
      std::vector<Value> values;
      values.reserve(inputs.size());
      for (const TrialInput& in : inputs) values.push_back(in.value);
      return context.plan->run(context.workbook, values, results);
    }
  }
  // A new copy for each trial keeps one trial's inputs out of the next. Only the workbook is
  // copied; the calculation state in the context is shared by all its trials.
  Workbook trial = context.workbook;
  std::vector<CellKey> changed;
  changed.reserve(inputs.size());
  for (const TrialInput& in : inputs) {
    Sheet* sheet = trial.sheet_mut(in.cell.sheet);
    // An input on a missing sheet is passed over, and the remaining inputs still apply.
    if (sheet == nullptr) continue;
    const StyleId style = sheet->style_id_at(in.cell.row, in.cell.col);
    sheet->set_cell(in.cell.row, in.cell.col, Cell::from_value(in.value, style));
    changed.push_back(in.cell);
  }
  if (plain) {
    // The closure belongs to these very inputs, because the branch above either matched it or
    // rebuilt it. Only those cells need evaluating.
    evaluate_cells(context.calc, trial, context.closure);
  } else {
    // Here an input may replace a formula or a blank, so the cached closure can't be relied on and
    // the work starts from the list of changed cells.
    recalculate_changed_cells(context.calc, trial, changed);
  }
  std::vector<Value> out;
  out.reserve(results.size());
  for (const CellKey& key : results) {
    const Sheet* sheet = trial.sheet(key.sheet);
    // A missing sheet yields an empty value instead of being skipped, since callers take the first
    // element or match results to cells by index.
    out.push_back(sheet == nullptr ? Value() : sheet->value_at(key.row, key.col));
  }
  return out;
}

JsonValue result_value_to_json(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Empty: return nullptr;
    // JSON has no infinity or NaN, so such numbers are reported as null, the same as an empty
    // cell.
    case ValueKind::Number: return std::isfinite(value.as_number()) ? JsonValue(value.as_number()) : JsonValue();
    case ValueKind::Text: return std::string(value.as_text());
    case ValueKind::Bool: return value.as_bool();
    case ValueKind::Error: return std::string(error_literal(value.as_error()));
    case ValueKind::Array: {
      const Array& a = value.as_array();
      if (a.data.empty()) return nullptr;
      // An array is represented by its first element, converted by the same rules; an array
      // without elements gives null.
      return result_value_to_json(a.data.front());
    }
  }
  return nullptr;
}

std::expected<std::size_t, std::string> resolve_sheet_part(const Workbook& workbook,
                                                          const std::optional<std::string>& sheet,
                                                          std::size_t default_sheet, std::string_view command) {
  // The default is used only when the text names no sheet. A name that isn't found is an error and
  // never falls back to the default.
  if (!sheet) return default_sheet;
  if (auto index = workbook.sheet_index(*sheet)) return *index;
  return std::unexpected(invalid_params_error(command, "no sheet named `" + *sheet + "`"));
}

// A reference without a sheet name means the active sheet. The sheet is resolved before the range
// is parsed, so a text wrong in both parts reports the sheet.
std::expected<TargetRange, std::string> resolve_range_text(const Workbook& workbook, std::string_view text,
                                                          std::string_view command) {
  const SheetReference parts = split_sheet_reference(text);
  auto sheet = resolve_sheet_part(workbook, parts.sheet, workbook.active_sheet, command);
  if (!sheet) return std::unexpected(sheet.error());
  const std::optional<RangeRef> range = parse_range_ref(trim_unicode(parts.rest));
  if (!range) return std::unexpected(invalid_params_error(command, "not a range: `" + std::string(text) + "`"));
  RangeRef out = *range;
  // Whole columns or rows are cut to the area from A1 to the end of the used range, so that
  // callers don't walk the full grid. If the used range ends at D20, "A:F" becomes A1:D20.
  if (out.is_whole_columns() || out.is_whole_rows()) {
    if (const Sheet* s = workbook.sheet(*sheet)) {
      if (std::optional<RangeRef> used = s->used_range()) {
        // Starting at A1 instead of the used range's own first cell keeps leading blank rows and
        // columns, so positions inside the reference don't shift.
        const RangeRef area = RangeRef::from_corners(0, 0, used->end.row, used->end.col);
        // A reference wholly beyond the used area, such as "H:J" when data ends in D, has no
        // overlap and stays uncut. Callers' size limits then count it at full size.
        if (std::optional<RangeRef> cut = RangeRef::intersect(out, area)) out = *cut;
      }
    }
  }
  return TargetRange{*sheet, out};
}

// Shares the sheet rules of resolve_range_text but parses one cell. The message for a bad cell
// names the parameter as well as its text, since a command may take several cells.
std::expected<TargetCell, std::string> param_cell_ref(const EngineState& state, const JsonValue& params,
                                                     std::string_view key, std::string_view command) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::optional<std::string_view> text = param_str(params, key);
  if (!text) return invalid_params(command, missing_param_detail(key));
  const SheetReference parts = split_sheet_reference(*text);
  const Workbook& book = *window->workbook;
  auto sheet = resolve_sheet_part(book, parts.sheet, book.active_sheet, command);
  if (!sheet) return std::unexpected(sheet.error());
  const std::optional<CellRef> cell = parse_cell_ref(trim_unicode(parts.rest));
  if (!cell) {
    return invalid_params(command, "`" + std::string(key) + "` is not a cell: `" + std::string(*text) + "`");
  }
  return TargetCell{*sheet, *cell};
}

// Whole columns are trimmed here too, so the returned range can be smaller than the one the caller
// wrote.
std::expected<TargetRange, std::string> param_range_ref(const EngineState& state, const JsonValue& params,
                                                       std::string_view key, std::string_view command) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const std::optional<std::string_view> text = param_str(params, key);
  if (!text) return invalid_params(command, missing_param_detail(key));
  return resolve_range_text(*window->workbook, *text, command);
}

void activate_added_sheet(EngineState& state, std::size_t index) {
  WorkbookWindow* w = state.active_window();
  if (w == nullptr) return;
  std::vector<SheetSelection>& stored = w->sheet_selections;
  // Selections are stored by sheet position, so a short list is padded first. Adding sheet 2 to a
  // list with one entry grows it to two, then inserts the new entry at position 2.
  if (stored.size() < index) stored.resize(index);
  // Inserting, not overwriting, moves the selections of later sheets along by one, so each stays
  // with its own sheet.
  stored.insert(stored.begin() + static_cast<std::ptrdiff_t>(std::min(index, stored.size())), SheetSelection{});
  w->activate_sheet(index);
}

// The parameter texts are written by hand. Limits and defaults quoted in them, such as 100,000
// cells for the data table or 255-style caps elsewhere, don't follow the constants the commands
// check, so change both together.
std::vector<CommandRecord> whatif_catalog() {
  const std::vector<std::string_view> what_if{"Data", "Forecast", "What-If Analysis"};
  const AvailabilityCheck W = requires_workbook;
  constexpr std::optional<std::string_view> none;
  return {
      command_record(none, "data.goalSeek", "Goal Seek\u2026", what_if,
                     "{set: \"B5\" (formula cell), to: number, changing: \"B2\" (constant cell)} \u2192 {value, "
                     "result, iterations, converged}. Secant search with bisection once the answer is bracketed; "
                     "stops within Maximum Change (0.001) or after Maximum Iterations (100) from File \u203a Options "
                     "\u203a Formulas. Writes the found value into `changing`.",
                     W, goal_seek_command, true, true),
      command_record(none, "data.scenarioManager", "Scenario Manager\u2026", what_if,
                     "{sheet?} \u2192 {scenarios: [{name, sheet, changing, values, comment}]} (scenarios of the "
                     "active sheet; `sheet: \"*\"` lists all)",
                     W, scenario_manager_command, false, false),
      command_record(none, "data.scenarioAdd", "Add Scenario", {},
                     "{name, changing: \"B2:B4\" or \"B2,B4\" (\u226432 cells, active sheet), values?: [..] "
                     "(default: the cells' current values), comment?, replace?: bool}",
                     W, scenario_add_command, true, true),
      command_record(none, "data.scenarioShow", "Show Scenario", {},
                     "{name} writes the scenario's values into its changing cells", W, scenario_show_command, true,
                     true),
      command_record(none, "data.scenarioDelete", "Delete Scenario", {}, "{name}", W, scenario_delete_command, true,
                     true),
      command_record(none, "data.scenarioSummary", "Scenario Summary", {},
                     "{resultCells?: \"B10\" or \"B10:B12,D4\"} inserts a \"Scenario Summary\" sheet: changing "
                     "cells and result cells for the current values and each scenario",
                     W, scenario_summary_command, true, true),
      command_record(none, "data.dataTable", "Data Table\u2026", what_if,
                     "{range: \"D2:E10\", rowInput?: \"B1\", columnInput?: \"B2\"} one-variable (values down the "
                     "first column with columnInput, or across the top row with rowInput; formulas in the other "
                     "edge) or two-variable (formula in the top-left corner). Computes every result by substitution "
                     "and writes static values (a snapshot, not a live {=TABLE()}); \u2264100,000 cells.",
                     W, data_table_command, true, true),
      command_record(none, "data.advancedFilter", "Advanced\u2026", {"Data", "Sort & Filter"},
                     "{range? (list with headers; default current region), criteria: \"H1:I3\" (header row of field "
                     "names; rows OR'ed, columns AND'ed; \">100\", \"=abc\", \"a*\", \"<>\"; blank-headed formula cells "
                     "are computed criteria for the first data row), copyTo?: \"K1\" (else filter in place by hiding "
                     "rows), unique?: bool}",
                     W, advanced_filter_command, true, true),
      command_record(none, "data.consolidate", "Consolidate\u2026", {"Data", "Data Tools"},
                     "{sources: [\"Sheet2!A1:C10\", ..], destination?: \"A1\" (default active cell), function?: "
                     "sum|count|countNums|average|max|min|product, topRow?: bool, leftColumn?: bool (consolidate by "
                     "labels; else by position)}",
                     W, consolidate_command, true, true),
  };
}

}  // namespace tavix
