// `data.solver`: reads the model, solves it on a private what-if copy, and
// writes the solution and the saved model in one edit.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "sheet/core/text.h"
#include "sheet/engine/cmd/solver.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// Runs one Solver request from parameters to result. The model, options and report kinds are read
// and checked first, then `solve_model` works on a what-if context built from the active window,
// and the outcome kind decides both the status text and what may be written. A solution goes to
// the variable cells only when `keep` is set, while the model is saved, by default, even when no
// solution was found. Arrays such as the start values, bounds and solution share the index order
// of `model->variable_cells`. Reports come last, after the edit.
constexpr std::string_view kId = "data.solver";

// Any of three spellings of the key will do, and a blank one doesn't hide a filled one: an empty
// `objective` beside `set: "B10"` still counts as an objective.
bool has_objective_text(const JsonValue& params) {
  for (std::string_view key : {"objective", "setObjective", "set"}) {
    if (auto s = param_str(params, key); s && !trim_unicode(*s).empty()) return true;
  }
  return false;
}

// A missing or non-finite limit, or one below 1, gives the default 20000 instead of an error.
// Fractions are dropped and the cap is 200000: 2.9 becomes 2, and 500000 becomes 200000.
uint64_t read_max_evaluations(const JsonValue& params) {
  const std::optional<double> n = param_number(params, "maxEvaluations");
  if (!n || !std::isfinite(*n) || *n < 1) return 20000;
  return std::min<uint64_t>(static_cast<uint64_t>(*n), 200000);
}

// Turns a percentage into the fraction the solver takes: 5 becomes 0.05, 250 is clamped to 1 and
// -3 to 0. Without a usable number it is 0.
double read_integer_optimality(const JsonValue& params) {
  const std::optional<double> n = param_number(params, "integerOptimality");
  if (!n || !std::isfinite(*n)) return 0;
  return std::clamp(*n, 0.0, 100.0) / 100;
}

// The search needs a finite start in every variable, so text, errors and empty cells start at 0.
// This differs from `solver_value_number`, which reads text as NaN in trial cells.
double start_value(const Sheet& sheet, const CellRef& c) {
  const Value v = sheet.value_at(c.row, c.col);
  if (v.is_number()) return std::isfinite(v.as_number()) ? v.as_number() : 0;
  if (v.is_bool()) return v.as_bool() ? 1 : 0;
  return 0;
}

// JSON has no NaN or infinity, so these become null.
JsonValue number_json(double x) { return std::isfinite(x) ? JsonValue(x) : JsonValue(); }

struct StatusText {
  const char* status;
  const char* message;
};

// `not_linear` is tested before the kind, so it wins whatever kind the outcome carries.
StatusText status_of(const SolveOutcome& o, SolverMethod method) {
  using K = SolveOutcome::Kind;
  if (o.not_linear) {
    return {"notLinear", "The model isn't linear in the variable cells, so Simplex LP can't solve it. Try GRG Nonlinear."};
  }
  switch (o.kind) {
    case K::Solution:
      // Comes before the method checks, so a run cut short is never reported as optimal or
      // converged. The status `iterationLimit` is shared with the case where nothing feasible was
      // found; only the message and the presence of `values` tell them apart.
      if (!o.finished) {
        return {"iterationLimit", "Solver stopped at its evaluation limit; the best solution found satisfies the constraints."};
      }
      if (method == SolverMethod::Simplex) return {"optimal", "Solver found an optimal solution. All constraints are satisfied."};
      if (method == SolverMethod::Grg) {
        return {"converged", "Solver converged to a locally optimal solution. All constraints are satisfied."};
      }
      if (o.stop_reason == EvolutionaryStop::Stagnated) {
        return {"cannotImprove", "Solver stopped when the best solution stopped improving. All constraints are satisfied."};
      }
      return {"converged", "The population converged. The best solution found satisfies all constraints."};
    case K::Infeasible: return {"infeasible", "Solver could not find a solution that satisfies all constraints."};
    case K::Unbounded: return {"unbounded", "The objective can grow without limit: the problem is unbounded."};
    case K::BudgetExhausted:
      return {"iterationLimit", "Solver stopped at its evaluation limit without finding a feasible solution."};
  }
  return {"infeasible", "Solver could not find a solution that satisfies all constraints."};
}

}  // namespace

CommandResult solver_command(EngineState& state, const JsonValue& args) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  // Used only to look up the saved model. The cells read and written later are on `model->sheet`.
  const std::size_t active = window->workbook->active_sheet;
  // Arguments that aren't an object count as none given, which leads to the dialog branch below
  // unless a saved model is asked for.
  JsonValue params = args.is_object() ? args : JsonValue::object();
  if (param_bool(params, "saved").value_or(false)) {
    std::optional<JsonValue> saved = read_saved_solver_params(*window->workbook->names, active);
    if (!saved) return command_message("This sheet has no saved Solver model.");
    // Merged by top-level key: a `constraints` list given here replaces the saved list as a whole
    // and doesn't add to it.
    for (const auto& [k, v] : params.items()) (*saved)[k] = v;
    params = std::move(*saved);
  }
  // Tested after the merge, so `saved: true` can take its objective from the saved model. With no
  // objective, nothing is solved: the dialog is requested and the saved model, or null, is
  // returned to fill it.
  if (!has_objective_text(params)) {
    std::optional<JsonValue> saved = read_saved_solver_params(*window->workbook->names, active);
    state.ui_requests.push_back(UiRequest::dialog("solver"));
    return JsonValue{{"model", saved ? std::move(*saved) : JsonValue()}};
  }
  auto model = read_solver_model(state, params);
  if (!model) return std::unexpected(model.error());
  const uint64_t max_evaluations = read_max_evaluations(params);
  const double integer_optimality = read_integer_optimality(params);
  const bool keep = param_bool(params, "keep").value_or(true);
  const bool save_model = param_bool(params, "saveModel").value_or(true);
  auto kinds = parse_report_kinds(kId, params);
  if (!kinds) return std::unexpected(kinds.error());
  const SolverBounds bounds = build_solver_bounds(*model);
  // A Limits report the model cannot have is refused before the solution is
  // written, so a refused run changes nothing.
  if (*kinds && std::find((*kinds)->begin(), (*kinds)->end(), ReportKind::Limits) != (*kinds)->end()) {
    if (std::optional<std::string> why = limits_report_refusal(*model, bounds)) return command_message(*why);
  }

  window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Sheet* sheet = window->workbook->sheet(model->sheet);
  if (sheet == nullptr) return no_workbook();
  // Taken before anything is written. These numbers are the starting point, the `original` values
  // of the result and the reports' before column, so a text cell appears there as 0.
  std::vector<double> original;
  for (const CellRef& c : model->variable_cells) original.push_back(start_value(*sheet, c));

  // Initialised by position, so the order must follow the fields of `SolverEvalContext`; the 0 is
  // the evaluation counter. Only constraints that need the sheet go in here, while plain variable
  // bounds travel in the request.
  SolverEvalContext context{WhatIfContext::from_window(*window), std::nullopt, model->variable_cells,
                            bounds.constraints, model->sheet, model->objective, 0, max_evaluations};
  // A non-finite bound means the variable has none on that side. A variable with only a lower
  // bound of 0 is still refused, before any trial is spent.
  if (model->method == SolverMethod::Evolutionary && model->evolutionary.require_bounds) {
    for (std::size_t i = 0; i < original.size(); ++i) {
      if (!std::isfinite(bounds.lower[i]) || !std::isfinite(bounds.upper[i])) {
        return command_message(
            "The Evolutionary method needs a lower and an upper bound on every variable cell (constraints such as "
            "\"A1:A3 <= 10\"), or requireBounds: false.");
      }
    }
  }
  const SolveRequest request{model->method, model->goal, original, bounds.lower, bounds.upper, bounds.integer,
                             integer_optimality, model->evolutionary};
  const SolveOutcome outcome = solve_model(context, request);
  const StatusText status = status_of(outcome, model->method);
  const bool solved = outcome.kind == SolveOutcome::Kind::Solution && !outcome.not_linear;
  // Read before the extra evaluation below, so the count reported covers the solve alone.
  const uint64_t evaluations = context.evaluations;

  JsonValue objective;
  JsonValue values = JsonValue::object(), before = JsonValue::object();
  const std::size_t n = model->variable_cells.size();
  if (solved) {
    // The objective is calculated afresh at the final point instead of being taken from
    // `outcome.objective`. If that gives no value, NAN turns into null in the result.
    objective = number_json(evaluate_uncounted(context, outcome.values).value_or(NAN));
    for (std::size_t k = 0; k < std::min(n, outcome.values.size()); ++k) {
      values[model->variable_cells[k].to_a1()] = number_json(outcome.values[k]);
    }
  }
  for (std::size_t k = 0; k < n; ++k) before[model->variable_cells[k].to_a1()] = original[k];
  // Means that the solution was written, not that the numbers differ: a solution equal to the
  // start still reports true.
  const bool changed = solved && keep;
  // Solution and saved model share one edit. With `keep` false the cells need no restoring,
  // because the trials ran on a private copy.
  if (changed || save_model) {
    auto edited = run_edit(state, [&](EditSession& session) -> CommandResult {
      if (changed) {
        Sheet* target = session.sheet_mut(model->sheet);
        if (target == nullptr) return command_message("no such sheet");
        for (std::size_t k = 0; k < std::min(n, outcome.values.size()); ++k) {
          const CellRef c = model->variable_cells[k];
          const double x = outcome.values[k];
          // The comparison turns negative zero into plain 0, as -0.0 == 0 holds. A non-finite
          // value is stored as a number error.
          const Value v = std::isfinite(x) ? Value::number(x == 0 ? 0.0 : x) : Value::error(CellError::Num);
          // The new cell takes over the target's present style, so solving doesn't reset its
          // formatting.
          session.put_cell(model->sheet, c.row, c.col, Cell::from_value(v, target->style_id_at(c.row, c.col)));
        }
      }
      if (save_model) write_saved_solver_model(session.workbook, *model);
      return JsonValue();
    });
    if (!edited) return edited;
  }
  // Fetched again after the edit, so the model in the result is described from the workbook as it
  // now stands.
  window = state.active_window();
  if (window == nullptr) return no_workbook();
  JsonValue result{{"changed", changed},
                   {"evaluations", evaluations},
                   {"message", status.message},
                   {"model", solver_model_to_params(*window->workbook, *model)},
                   {"objective", objective},
                   {"original", before},
                   {"status", status.status},
                   {"values", values}};
  // Reports depend on a solution, not on `keep`: with `keep` false they still show the solved
  // values, which are passed in `final_values` and not read from the cells.
  if (*kinds && solved) {
    std::vector<double> final_values(outcome.values.begin(), outcome.values.begin() + std::min(n, outcome.values.size()));
    ReportInputs inputs{original, final_values, status.message, *model, bounds, max_evaluations};
    auto names = build_solver_reports(state, **kinds, inputs);
    if (!names) return std::unexpected(names.error());
    JsonValue list = JsonValue::array();
    for (const std::string& name : *names) list.push_back(name);
    result["reports"] = std::move(list);
  }
  return result;
}

// The usage texts repeat defaults that are set in code, such as 20000 in `read_max_evaluations`
// and true for `keep` and `saveModel` in `solver_command`; change both places together.
std::vector<CommandRecord> solver_records() {
  return {
      command_record(
          std::nullopt, kId, "Solver\u2026", {"Data", "Analysis"},
          "{objective: \"B10\" (formula cell), goal?: max|min|value (default max), value?: number (for goal value), "
          "variables: \"B2:B4,D1\" (\u2264200 constant cells, same sheet), constraints?: [\"B5 <= 10\", \"B2:B4 >= "
          "C2:C4\", \"B2 int\", \"B3 bin\", {lhs: \"B6\", op: \"=\", rhs: 3 | \"C6\"}], nonNegative?: bool (default "
          "true: variables without a lower bound get 0), method?: grg|simplex|evolutionary (default grg), "
          "populationSize?: 100, mutationRate?: 0.075, randomSeed?: 0 (a fixed seed, so runs repeat), convergence?: "
          "0.0001, generationsWithoutImprovement?: 50, requireBounds?: bool (default true: every variable needs both "
          "bounds; false searches within \u00b1100 of the start) (Evolutionary options), keep?: bool (default true; "
          "false restores the original values), saveModel?: bool (default true: hidden solver_* names), "
          "maxEvaluations?: 20000, integerOptimality?: percent (default 0), saved?: bool (solve the sheet's saved "
          "model; other params override), reports?: [answer|limits] (written on new sheets when a solution is "
          "found)} \u2192 {status: optimal|converged|cannotImprove|iterationLimit|infeasible|unbounded|notLinear, "
          "message, objective, values: {cell: value}, original: {cell: value}, model: the model as params, "
          "evaluations, changed, reports?: [sheet names]}. No `objective` \u2192 {model: the saved model} (the menu "
          "opens the dialog).",
          requires_workbook, solver_command, true, true),
      command_record(
          std::nullopt, "data.solverReport", "Solver Reports", {},
          "{reports: [answer|limits], values?: {cell: number} (the solution; default the variable cells' current "
          "values), original?: {cell: number} (the values before solving; default `values`), message?: text (the "
          "result line), model?: data.solver params (default the sheet's saved model, with any data.solver params "
          "given here over it)} \u2192 {sheets: [names]}. Writes Answer and Limits reports on new sheets before the "
          "model's sheet; Limits needs Simplex LP or GRG Nonlinear and no integer constraints. data.solver's result "
          "can be passed as is.",
          requires_workbook, solver_report_command, true, true),
  };
}

}  // namespace tavix
