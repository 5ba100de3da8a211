/*
 * Answers formula-auditing requests about the active workbook and returns the findings as JSON.
 * Handlers that work on one cell first let `target_cell` settle the window, sheet and cell, then
 * query the window's calculation state or evaluate an expression as if it stood in that cell.
 * Evaluated results pass through `value_json` on their way out. Two handlers change the workbook:
 * showing formulas goes through `run_edit`, and calculating now recalculates a copy and then puts
 * it in the window; the others leave it as it is.
 */
#include "sheet/engine/detail/auditing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sheet/calc/dependents.h"
#include "sheet/calc/recalc.h"
#include "sheet/calc/side_eval.h"
#include "sheet/engine/detail/calc_options.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/services.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/walk.h"

namespace tavix {

namespace {

// Borrows the window from the engine state, so a Target must not outlive the command that made it.
// `target_cell` returns one only when a window is open, which is why its callers use `window`
// without a null check.
struct Target {
  const WorkbookWindow* window = nullptr;
  uint64_t sheet = 0;
  CellRef cell;
};

// The window, the active sheet and the cell named by `cell` (else the
// active cell).
std::expected<Target, std::string> target_cell(const EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  const uint64_t sheet = window->workbook->active_sheet;
  // An error is passed on to the caller, while an empty result falls back to the active cell.
  // Either way the sheet of the Target is the active one.
  auto named = param_cell_named(state, params, "cell", sheet);
  if (!named) return std::unexpected(std::move(named.error()));
  return Target{window, sheet, named->value_or(window->active_cell)};
}

// Null for an index that has no sheet, so the entry around it can still be listed.
JsonValue sheet_name_json(const Workbook& workbook, uint64_t index) {
  if (const Sheet* sheet = workbook.sheet(index)) return sheet->name;
  return JsonValue();
}

}  // namespace

// Empty becomes null, and so do NaN and the infinities, which JSON has no way to write. An array
// becomes a list of rows, each element converted by recursion: with 2 rows and 3 columns, element
// (1, 2) is data[1 * 3 + 2], the sixth value. The array must hold rows * cols values.
JsonValue value_json(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Empty:
      return JsonValue();
    case ValueKind::Number:
      return std::isfinite(value.as_number()) ? JsonValue(value.as_number()) : JsonValue();
    case ValueKind::Text:
      return std::string(value.as_text());
    case ValueKind::Bool:
      return value.as_bool();
    case ValueKind::Error:
      return std::string(error_literal(value.as_error()));
    case ValueKind::Array: {
      const Array& a = value.as_array();
      JsonValue rows = JsonValue::array();
      for (std::size_t r = 0; r < a.rows; ++r) {
        JsonValue row = JsonValue::array();
        for (std::size_t c = 0; c < a.cols; ++c) row.push_back(value_json(a.data[r * a.cols + c]));
        rows.push_back(std::move(row));
      }
      return rows;
    }
  }
  return JsonValue();
}

CommandResult trace_precedents_command(EngineState& state, const JsonValue& params) {
  auto target = target_cell(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const CellKey key{target->sheet, target->cell.row, target->cell.col};
  return precedent_range_descriptions(formula_precedents(target->window->calc, key), *target->window->workbook);
}

CommandResult trace_dependents_command(EngineState& state, const JsonValue& params) {
  auto target = target_cell(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  JsonValue out = JsonValue::array();
  for (const CellKey& k : trace_dependents(target->window->calc, target->sheet, target->cell.row, target->cell.col)) {
    JsonValue entry = JsonValue::object();
    entry["sheet"] = sheet_name_json(*target->window->workbook, k.sheet);
    entry["cell"] = CellRef{k.row, k.col}.to_a1();
    out.push_back(std::move(entry));
  }
  return out;
}

// Needs an open workbook but changes nothing in the state; success is a plain null.
CommandResult remove_arrows_command(EngineState& state, const JsonValue&) {
  if (!state.active_window()) return no_workbook();
  return JsonValue();
}

CommandResult show_formulas_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  const std::size_t si = window->workbook->active_sheet;
  const Sheet* sheet = window->workbook->sheet(si);
  // Without `on` the command toggles: a sheet that shows formulas gets false, one that does not
  // gets true. With no sheet to read the flag from, true is used.
  const bool on = param_bool(params, "on").value_or(sheet ? !sheet->show_formulas : true);
  return run_edit(state, [&](EditSession& s) { return apply_show_formulas(s, si, on); });
}

CommandResult error_checking_command(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  const Workbook& workbook = *window->workbook;
  JsonValue errors = JsonValue::array();
  std::size_t count = 0;
  // The limit counts errors over the whole workbook, not per sheet. The break below leaves only
  // the current sheet's cells, so the count is tested here as well to keep later sheets from being
  // scanned.
  for (std::size_t i = 0; i < workbook.sheets.size() && count < kMaxErrorEntries; ++i) {
    const Sheet& sheet = *workbook.sheets[i];
    for (CellEntry e : sheet.cells.iter_range(RangeRef::whole_sheet())) {
      if (!e.cell.value.is_error()) continue;
      JsonValue entry = JsonValue::object();
      entry["sheet"] = sheet.name;
      entry["cell"] = CellRef{e.row, e.col}.to_a1();
      entry["error"] = std::string(error_literal(e.cell.value.as_error()));
      // An error held as a constant has no formula and reports null, which tells it apart from a
      // computed one.
      entry["formula"] = e.cell.formula ? JsonValue("=" + e.cell.formula->text) : JsonValue();
      errors.push_back(std::move(entry));
      if (++count == kMaxErrorEntries) break;
    }
  }
  JsonValue circular = JsonValue::array();
  // These cells come from the calculation state, not from the scan above, so the error limit does
  // not apply to them. A cell whose sheet does not exist is still listed, with an empty sheet
  // name, as in "!B2".
  for (const CellKey& k : window->calc.circular_cells) {
    const Sheet* sheet = workbook.sheet(k.sheet);
    std::string text = sheet ? sheet->name : std::string();
    text += "!";
    text += CellRef{k.row, k.col}.to_a1();
    circular.push_back(std::move(text));
  }
  JsonValue out = JsonValue::object();
  out["errors"] = std::move(errors);
  out["circular"] = std::move(circular);
  return out;
}

CommandResult evaluate_formula_command(EngineState& state, const JsonValue& params) {
  auto target = target_cell(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const Workbook& workbook = *target->window->workbook;
  std::string text;
  // A given formula needs no formula in the target cell; that cell only supplies the place to
  // evaluate in. Every leading equals sign is dropped, so "=A1+1" and "==A1+1" both parse as
  // "A1+1".
  if (auto given = param_str(params, "formula")) {
    while (!given->empty() && given->front() == '=') given->remove_prefix(1);
    text = *given;
  } else {
    const Sheet* sheet = workbook.sheet(target->sheet);
    const CellPtr cell = sheet ? sheet->cells.get(target->cell.row, target->cell.col) : nullptr;
    if (!cell || !cell->formula) return command_message("The cell has no formula.");
    text = cell->formula->text;
  }
  auto tree = parse_formula(text);
  if (!tree) return command_message(tree.error().message);

  // These pointers lead into `tree`, which must stay alive and unchanged until the steps are
  // built.
  std::vector<const FormulaExpr*> parts;
  for_each_node(*tree, [&](const FormulaExpr& node) {
    if (node.is(ExprKind::Ref) || node.is(ExprKind::Binary) || node.is(ExprKind::Function)) parts.push_back(&node);
  });
  // Inner and later parts come before the expressions that contain them.
  JsonValue steps = JsonValue::array();
  // Reading from the back means that the limit cuts off the front of the walk, where the outer
  // expressions are. With 5 parts and a limit of 3, parts 4, 3 and 2 are shown and 1 and 0 are
  // dropped. The overall result is therefore evaluated on its own below instead of being taken
  // from the last step.
  const std::size_t shown = std::min(parts.size(), kMaxEvaluationSteps);
  for (std::size_t i = 0; i < shown; ++i) {
    const FormulaExpr& node = *parts[parts.size() - 1 - i];
    JsonValue step = JsonValue::object();
    step["expression"] = formula_to_text(node);
    step["value"] = value_json(evaluate_in_cell(workbook, target->sheet, target->cell.row, target->cell.col, node));
    steps.push_back(std::move(step));
  }
  JsonValue out = JsonValue::object();
  out["formula"] = "=" + formula_to_text(*tree);
  out["steps"] = std::move(steps);
  out["result"] = value_json(evaluate_in_cell(workbook, target->sheet, target->cell.row, target->cell.col, *tree));
  return out;
}

CommandResult evaluate_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  // Tested before the cell is resolved, so a request with neither a formula nor a usable cell is
  // told about the formula.
  const std::optional<std::string_view> formula = param_str(params, "formula");
  if (!formula) return invalid_params("formulas.evaluate", missing_param_detail("formula"));
  auto target = target_cell(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  return value_json(
      evaluate_formula_text(*window->workbook, target->sheet, target->cell.row, target->cell.col, *formula));
}

CommandResult calculate_now_command(EngineState& state, const JsonValue&) {
  WorkbookWindow* window = state.active_window();
  if (!window) return no_workbook();
  // The copy shares every sheet; recalculation copies only the bands it
  // writes, and the old workbook stays whole for whoever else holds it.
  auto copy = std::make_shared<Workbook>(*window->workbook);
  // The window takes the copy only after the recalculation has finished writing to it. The count
  // reported below is read from the window's calculation state, so it too must wait for this call.
  recalculate_keeping_circular_results(*window, *copy, [&] { recalculate_workbook(window->calc, *copy); });
  window->workbook = std::move(copy);
  JsonValue out = JsonValue::object();
  out["cells"] = window->calc.last_eval_count;
  return out;
}

}  // namespace tavix
