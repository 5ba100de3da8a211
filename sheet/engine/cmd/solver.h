// The Solver: up to 200 variable cells chosen to make one objective cell as
// large or as small as possible, or equal to a target, under constraints.
//
// A run: the parameters become a SolverModel (`read_solver_model`, with the
// sheet's saved model merged under them on request) -> per-variable bounds,
// integer flags and the constraints that need the sheet (`build_solver_bounds`)
// -> `solve_model`, which runs Simplex LP (a linear model measured from n + 2
// trial calculations, then a bounded two-phase tableau, inside branch and
// bound for integers), GRG Nonlinear (augmented Lagrangian with projected
// gradient steps) or Evolutionary (a seeded population search). Every
// function value is one trial calculation on a private what-if copy of the
// workbook, counted against one evaluation limit; the open workbook is
// written once, at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/cmd/review_helpers.h"
#include "sheet/engine/cmd/whatif.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"
#include "sheet/formula/function_ref.h"
#include "sheet/model/workbook.h"

namespace tavix {

inline constexpr std::size_t kMaxSolverVariables = 200;
inline constexpr std::size_t kMaxSolverConstraints = 1000;

enum class SolverGoalKind : uint8_t { Max = 0, Min = 1, ValueOf = 2 };
struct SolverGoal {
  SolverGoalKind kind = SolverGoalKind::Max;
  double target = 0;
};
enum class SolverMethod : uint8_t { Simplex = 0, Grg = 1, Evolutionary = 2 };
enum class ConstraintRelation : uint8_t { Le = 0, Eq = 1, Ge = 2, Int = 3, Bin = 4 };

struct ConstraintRhs {
  enum class Kind : uint8_t { None, Constant, Cells } kind = Kind::None;
  double constant = 0;
  std::vector<CellRef> cells;
};

struct ModelConstraint {
  std::vector<CellRef> lhs_cells;
  std::string lhs_text;
  std::string rhs_text;
  ConstraintRhs rhs;
  ConstraintRelation relation = ConstraintRelation::Le;
};

struct EvolutionaryOptions {
  uint64_t population_size = 100;
  double mutation_rate = 0.075;
  uint64_t random_seed = 0;
  double convergence = 0.0001;
  uint64_t generations_without_improvement = 50;
  bool require_bounds = true;
};

struct SolverModel {
  std::size_t sheet = 0;
  CellRef objective;
  SolverGoal goal;
  std::vector<CellRef> variable_cells;
  std::string variables_text;
  std::vector<ModelConstraint> constraints;
  bool non_negative = true;
  SolverMethod method = SolverMethod::Grg;
  EvolutionaryOptions evolutionary;
};

// --- reading a model

// One piece of a reference list as absolute A1 text under the solver's
// sheet ("Plan!$B$1", "Plan!$B$1:$B$3"), a typed sheet prefix dropped; none
// when the piece is no range.
std::optional<std::string> solver_reference_text(std::string_view sheet_name, std::string_view piece);
// The references of a comma-separated list, each as solver_reference_text
// writes it; empty pieces and pieces that are no range are skipped.
std::vector<std::string> solver_range_list(std::string_view text, std::string_view sheet_name);

struct SolverCellList {
  std::size_t sheet = 0;
  std::vector<CellRef> cells;
};
// Comma-separated cells and ranges on one sheet; the error is the detail
// ("no sheet named `X`", "not a reference: `..`", "too many cells (at most
// <limit>)", "all cells of a reference must be on one sheet").
std::expected<SolverCellList, std::string> parse_cell_list(const Workbook& workbook, std::string_view text,
                                                          std::size_t default_sheet, std::size_t limit);
std::optional<ConstraintRelation> parse_constraint_relation(std::string_view text);
std::expected<ModelConstraint, std::string> parse_solver_constraint(const Workbook& workbook, std::size_t sheet,
                                                                   const JsonValue& value);
EvolutionaryOptions read_evolutionary_options(const JsonValue& params);
std::expected<SolverModel, std::string> read_solver_model(const EngineState& state, const JsonValue& params);
// The shortest text that reads back as the same number, never in exponent
// form ("0.0000001").
std::string plain_number_text(double x);
// The text left of the cell and the text above it, joined by a blank.
std::string cell_label(const Sheet& sheet, uint32_t row, uint32_t col);

// --- the saved model (hidden sheet-level names solver_opt ... solver_ver)

void write_saved_solver_model(Workbook& workbook, const SolverModel& model);
std::optional<JsonValue> read_saved_solver_params(const std::vector<DefinedName>& names, std::size_t sheet);
JsonValue solver_model_to_params(const Workbook& workbook, const SolverModel& model);

// --- bounds and the constraints that need the sheet

enum class ConstraintOp : uint8_t { Le = 0, Ge = 1, Eq = 2 };
struct SolverConstraint {
  CellRef lhs;
  double rhs_constant = 0;
  uint32_t rhs_kind = 0;  // 0: rhs_constant; 1: rhs_cell
  CellRef rhs_cell;
  ConstraintOp op = ConstraintOp::Le;
};
struct SolverBounds {
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<uint8_t> integer;
  std::vector<SolverConstraint> constraints;
};
SolverBounds build_solver_bounds(const SolverModel& model);

// --- evaluation

struct SolverEvalContext {
  WhatIfContext what_if;
  std::optional<std::size_t> objective_variable;
  std::vector<CellRef> variable_cells;
  std::vector<SolverConstraint> constraints;
  std::size_t sheet = 0;
  CellRef objective_cell;
  uint64_t evaluations = 0;
  uint64_t max_evaluations = 20000;
};

struct CandidateEvaluation {
  std::vector<double> differences;  // left side minus right side, per constraint
  double objective = 0;
};

// One counted trial; none once the limit is reached.
std::optional<CandidateEvaluation> evaluate_candidate(SolverEvalContext& context, const std::vector<double>& point);
// The objective at the point, without using up the remaining evaluations.
std::optional<double> evaluate_uncounted(SolverEvalContext& context, const std::vector<double>& point);

// A trial cell's value as the Solver reads it: numbers as they are, TRUE 1,
// FALSE and empty 0, anything else NaN.
double solver_value_number(const Value& v);
double transformed_objective(const SolverGoal& goal, double f);
double oriented_difference(ConstraintOp op, double d);
double constraint_violation(const std::vector<SolverConstraint>& constraints, const std::vector<double>& differences);
double feasibility_tolerance(const std::vector<SolverConstraint>& constraints);

// --- solving

enum class EvolutionaryStop : uint8_t { Converged = 0, Stagnated = 1, Budget = 2 };
struct SolveOutcome {
  enum class Kind : uint8_t { Solution, Infeasible, Unbounded, BudgetExhausted } kind = Kind::Infeasible;
  std::vector<double> values;
  double objective = 0;
  bool finished = false;
  std::optional<EvolutionaryStop> stop_reason;
  bool not_linear = false;

  static SolveOutcome solution(std::vector<double> x, double objective, bool finished) {
    SolveOutcome o;
    o.kind = Kind::Solution;
    o.values = std::move(x);
    o.objective = objective;
    o.finished = finished;
    return o;
  }
  static SolveOutcome of(Kind kind) {
    SolveOutcome o;
    o.kind = kind;
    return o;
  }
};

struct SolveRequest {
  SolverMethod method = SolverMethod::Grg;
  SolverGoal goal;
  std::vector<double> start;
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<uint8_t> integer_flags;
  double integer_optimality = 0;
  EvolutionaryOptions evolutionary;
};

SolveOutcome solve_model(SolverEvalContext& context, const SolveRequest& request);

// The bounded LP of the Simplex LP method: minimise `objective` · x over the
// rows and the variables' bounds; `budget` counts tableau cell updates and
// is shared by every solve of one run.
struct LpRow {
  std::vector<double> coefficients;
  ConstraintOp op = ConstraintOp::Le;
  double rhs = 0;
};
struct BoundedLp {
  std::vector<double> objective;
  std::vector<LpRow> rows;
  uint64_t* budget = nullptr;
};
SolveOutcome solve_bounded_lp(const BoundedLp& lp, const std::vector<double>& lower, const std::vector<double>& upper);

// Depth-first branch and bound over integer flags with a relaxation solver
// of (node lower bounds, node upper bounds).
using RelaxationSolver = FunctionRef<SolveOutcome(const std::vector<double>&, const std::vector<double>&)>;
SolveOutcome branch_and_bound(const std::vector<double>& lower, const std::vector<double>& upper,
                              const std::vector<uint8_t>& integer_flags, double integer_optimality,
                              uint64_t node_limit, RelaxationSolver relaxation);

SolveOutcome grg_solve(SolverEvalContext& context, const std::vector<double>& start, const std::vector<double>& lower,
                       const std::vector<double>& upper, const SolverGoal& goal);
SolveOutcome evolutionary_solve(SolverEvalContext& context, const SolveRequest& request);

// --- reports (Answer and Limits, on new sheets before the model's sheet)

struct ReportInputs {
  std::vector<double> original;
  std::vector<double> final_values;
  std::string message;
  SolverModel model;
  SolverBounds bounds;
  uint64_t max_evaluations = 20000;
};

// No list when `reports` is absent; each kind at most once, in order.
std::expected<std::optional<std::vector<ReportKind>>, std::string> parse_report_kinds(std::string_view command,
                                                                                     const JsonValue& params);
// Why a Limits report cannot be made for the model (integer or binary
// variables, the Evolutionary method), or none.
std::optional<std::string> limits_report_refusal(const SolverModel& model, const SolverBounds& bounds);
// The new sheets' names, in report order; nothing is written on failure.
std::expected<std::vector<std::string>, std::string> build_solver_reports(EngineState& state,
                                                                         const std::vector<ReportKind>& kinds,
                                                                         const ReportInputs& inputs);

// --- the commands

CommandResult solver_command(EngineState& state, const JsonValue& params);
CommandResult solver_report_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
