// What-if analysis: the private copy of a workbook window on which goal
// seek, data tables, scenario summaries and the Solver run their trial
// calculations, and the readers of the cell and range arguments the what-if
// commands share.
//
// A trial never touches the open workbook. A command takes one
// WhatIfContext after reading its arguments, runs any number of trials on
// it, and writes only its final results through its edit session, so the
// whole command is one undo step.
//
// Cost of a trial: the context's workbook is copied per trial (the copy
// shares every sheet), a sheet is copied only when an input lands in it
// (and then band by band as the recalculation writes), and the
// recalculation starts from the changed cells. The calculation state is
// copied once per command.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/calc/calc_state.h"
#include "sheet/calc/trial_plan.h"
#include "sheet/core/ref.h"
#include "sheet/core/value.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"
#include "sheet/formula/function_ref.h"
#include "sheet/model/workbook.h"

namespace tavix {

// A value to place into one cell for a trial.
struct TrialInput {
  CellKey cell;
  Value value;
};

struct WhatIfContext {
  CalcState calc;
  Workbook workbook;
  // The formulas to run again when constants are written over the constant
  // cells `inputs`: the same for every trial that writes values into the
  // same cells, so it is found once (see evaluate_with_inputs).
  std::vector<CellKey> closure_inputs;
  std::vector<CellKey> closure;
  bool closure_known = false;
  // Those formulas in run order, taken apart once (TrialPlan): a trial over
  // the same cells then runs them without copying the workbook. None when
  // the formulas are not all of the kind a plan takes.
  std::optional<TrialPlan> plan;

  // The window's workbook copied (its sheets shared) and a calculation state
  // built for it; the window is not changed.
  static WhatIfContext from_window(const WorkbookWindow& window);
};

// One trial: a fresh copy of the context's workbook receives the inputs (in
// order; a cell given twice takes the later value; an input on a sheet that
// does not exist is skipped), is recalculated from the changed cells, and
// the result cells are read (the shown value, spills included; a sheet that
// does not exist reads as empty). The context's calculation state keeps the
// recalculation's updates; its workbook never changes.
//
// When every input puts a value over a cell that holds a constant (no
// formula, not empty) on a sheet without spilled results, in automatic
// calculation, the trial changes no dependency, no used area and no spill:
// the formulas to run are the dependents of the inputs, found by the first
// such trial and kept for the next ones over the same cells; when they are
// all plain formulas the trial runs them from the context's plan, with the
// same results.
std::vector<Value> evaluate_with_inputs(WhatIfContext& context, std::span<const TrialInput> inputs,
                                        std::span<const CellKey> results);

// The JSON form of a result value: empty -> null, a finite number, a text, a
// boolean, an error's text ("#N/A"), an array by its first element.
JsonValue result_value_to_json(const Value& value);

// A sheet index and a cell, or a range.
struct TargetCell {
  std::size_t sheet = 0;
  CellRef cell;
};
struct TargetRange {
  std::size_t sheet = 0;
  RangeRef range;
};

// The sheet named by an optional sheet part (ASCII case ignored), else the
// default. Error detail: "no sheet named `<name>`", under the command id.
std::expected<std::size_t, std::string> resolve_sheet_part(const Workbook& workbook,
                                                          const std::optional<std::string>& sheet,
                                                          std::size_t default_sheet, std::string_view command);
// A range text with an optional sheet part; whole rows or columns are cut
// to A1 through the end of the sheet's used area. "not a range: `<text>`".
std::expected<TargetRange, std::string> resolve_range_text(const Workbook& workbook, std::string_view text,
                                                         std::string_view command);
// The cell under `key`: "missing `<key>`", "`<key>` is not a cell: `<text>`",
// or the sheet part's error; "no workbook open" without a window.
std::expected<TargetCell, std::string> param_cell_ref(const EngineState& state, const JsonValue& params,
                                                    std::string_view key, std::string_view command);
// The range under `key`: "missing `<key>`" or the errors of
// `resolve_range_text`.
std::expected<TargetRange, std::string> param_range_ref(const EngineState& state, const JsonValue& params,
                                                      std::string_view key, std::string_view command);

// After an edit that appended a sheet at `index`: the window gets a fresh
// selection for it and shows it.
void activate_added_sheet(EngineState& state, std::size_t index);

// --- goal seek

struct GoalSeekOutcome {
  double value = 0;
  double residual = 0;  // NaN when the set cell gave no number
  uint32_t iterations = 0;
  bool converged = false;
};

// The search over a residual function (the set cell minus the target at an
// input): secant steps, bisection once a sign change brackets the answer.
// `budget` counts the trials after the start value.
GoalSeekOutcome goal_seek_search(double x0, double tolerance, uint32_t budget, FunctionRef<double(double)> residual);

// --- data tables

inline constexpr uint64_t kMaxDataTableCells = 100000;

// --- command handlers (the what-if catalogue lists them)

CommandResult goal_seek_command(EngineState& state, const JsonValue& params);
CommandResult data_table_command(EngineState& state, const JsonValue& params);
CommandResult scenario_manager_command(EngineState& state, const JsonValue& params);
CommandResult scenario_add_command(EngineState& state, const JsonValue& params);
CommandResult scenario_show_command(EngineState& state, const JsonValue& params);
CommandResult scenario_delete_command(EngineState& state, const JsonValue& params);
CommandResult scenario_summary_command(EngineState& state, const JsonValue& params);
CommandResult consolidate_command(EngineState& state, const JsonValue& params);
CommandResult advanced_filter_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
