// The Solver's methods: trial evaluation of a candidate point, the solve
// entry, Simplex LP over a bounded two-phase tableau, depth-first branch and
// bound, GRG Nonlinear and the Evolutionary search.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/solver.h"

namespace tavix {

namespace {

// Stands for an absent bound and for the worst possible fitness or violation, so comparisons need
// no special case.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bound vectors may be shorter than the variable list. A variable past the end gets the caller's
// default, which is minus or plus infinity at the call sites here.
double bound_at(const std::vector<double>& b, std::size_t i, double missing) { return i < b.size() ? b[i] : missing; }

// Coordinates beyond the shorter bound vector pass through unchanged, and so does a NaN, because
// both comparisons are false for it. The upper bound is applied last and wins if the two cross.
std::vector<double> clamp_into(std::vector<double> x, const std::vector<double>& lower,
                               const std::vector<double>& upper) {
  const std::size_t n = std::min({x.size(), lower.size(), upper.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] < lower[i]) x[i] = lower[i];
    if (x[i] > upper[i]) x[i] = upper[i];
  }
  return x;
}

}  // namespace

// Text, errors and other kinds become NaN rather than 0, so a broken formula shows up as a
// non-finite objective or difference that the methods can test for.
double solver_value_number(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Number: return v.as_number();
    case ValueKind::Bool: return v.as_bool() ? 1 : 0;
    case ValueKind::Empty: return 0;
    default: return kNaN;
  }
}

// --- evaluation

std::optional<CandidateEvaluation> evaluate_candidate(SolverEvalContext& context, const std::vector<double>& point) {
  // The limit is tested before counting, so a refused evaluation costs nothing. Callers take
  // nullopt to mean only that the allowance is used up.
  if (context.evaluations >= context.max_evaluations) return std::nullopt;
  ++context.evaluations;
  std::vector<TrialInput> inputs;
  const std::size_t n = std::min(point.size(), context.variable_cells.size());
  inputs.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const CellRef c = context.variable_cells[k];
    const double x = point[k];
    // A negative zero is stored as plain zero, and a non-finite coordinate enters the sheet as a
    // number error that dependent formulas can see.
    inputs.push_back({{context.sheet, c.row, c.col},
                      std::isfinite(x) ? Value::number(x == 0 ? 0.0 : x) : Value::error(CellError::Num)});
  }
  std::vector<CellKey> results;
  // Room for the objective plus at most two cells per constraint. The push order here is the order
  // in which the values are read back below.
  results.reserve(1 + 2 * context.constraints.size());
  results.push_back({context.sheet, context.objective_cell.row, context.objective_cell.col});
  for (const SolverConstraint& c : context.constraints) {
    results.push_back({context.sheet, c.lhs.row, c.lhs.col});
    if (c.rhs_kind == 1) results.push_back({context.sheet, c.rhs_cell.row, c.rhs_cell.col});
  }
  const std::vector<Value> values = evaluate_with_inputs(context.what_if, inputs, results);
  CandidateEvaluation out;
  out.objective = solver_value_number(values[0]);
  // When the objective is itself a variable cell, its value comes straight from the point. An
  // index past the end of the point gives NaN.
  if (context.objective_variable) {
    out.objective = *context.objective_variable < point.size() ? point[*context.objective_variable] : kNaN;
  }
  // The cursor must advance exactly as the cells were pushed. With a first constraint that has a
  // cell on the right and a second that has a constant, the values are objective, left 1, right 1,
  // left 2, and the cursor goes 1, 2, 3.
  std::size_t at = 1;
  out.differences.reserve(context.constraints.size());
  for (const SolverConstraint& c : context.constraints) {
    const double left = solver_value_number(values[at++]);
    const double right = c.rhs_kind == 1 ? solver_value_number(values[at++]) : c.rhs_constant;
    // Left minus right means "<=" holds at or below 0, ">=" at or above 0 and "=" at 0. A NaN on
    // either side carries into the difference.
    out.differences.push_back(left - right);
  }
  return out;
}

// Raises the limit by one to pay for its own evaluation, so the remaining allowance stays the
// same: 4 used of 10 becomes 5 of 11, still 6 left. A limit already at the maximum is left alone,
// since adding one would wrap it to 0.
std::optional<double> evaluate_uncounted(SolverEvalContext& context, const std::vector<double>& point) {
  if (context.max_evaluations != std::numeric_limits<uint64_t>::max()) ++context.max_evaluations;
  auto e = evaluate_candidate(context, point);
  if (!e) return std::nullopt;
  return e->objective;
}

// Turns each goal into a minimisation, so the search methods only need "smaller is better". For a
// target of 100, a value of 97 scores 9 and an exact hit scores 0.
double transformed_objective(const SolverGoal& goal, double f) {
  switch (goal.kind) {
    case SolverGoalKind::Max: return -f;
    case SolverGoalKind::Min: return f;
    case SolverGoalKind::ValueOf: return (f - goal.target) * (f - goal.target);
  }
  return f;
}

// After this flip, a positive number means "violated" for both inequality kinds. An equality keeps
// its sign, so callers take its magnitude themselves.
double oriented_difference(ConstraintOp op, double d) { return op == ConstraintOp::Ge ? -d : d; }

// The result is the largest single violation, not a sum, and 0 when everything holds. Differences
// of -3 on a "<=" and -2 on a ">=" give terms 0 and 2, so the result is 2.
double constraint_violation(const std::vector<SolverConstraint>& constraints, const std::vector<double>& differences) {
  double worst = 0;
  const std::size_t n = std::min(constraints.size(), differences.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double d = differences[i];
    const double term = constraints[i].op == ConstraintOp::Eq ? std::fabs(d)
                                                              : std::max(oriented_difference(constraints[i].op, d), 0.0);
    if (term > worst) worst = term;  // a NaN never compares greater
  }
  return worst;
}

// The tolerance grows with the largest constant, because rounding error grows with the numbers
// involved. It is at least 1e-6, and a constant of 5000 makes it 0.005.
double feasibility_tolerance(const std::vector<SolverConstraint>& constraints) {
  double scale = 1;
  for (const SolverConstraint& c : constraints) scale = std::max(scale, std::fabs(c.rhs_constant));
  return 1e-6 * scale;
}

// --- the bounded LP tableau

namespace {

// Cells are stored row by row in one block, with the right-hand side as the last column. The cost
// row lives outside but must have the same width, because pivots update it with the same loop.
struct Tableau {
  std::size_t rows = 0;
  std::size_t width = 0;  // columns + 1 (the right-hand side)
  std::vector<double> cells;
  double* row(std::size_t r) { return cells.data() + r * width; }
};

// Makes column c a unit column: row r is scaled so its entry is 1, then multiples of it are
// subtracted from the other rows and the cost row. The caller must record the new basic column
// itself.
void pivot_tableau(Tableau& t, std::size_t r, std::size_t c, std::vector<double>& cost) {
  double* pr = t.row(r);
  const double e = pr[c];
  if (e == 0) return;
  const double inv = 1.0 / e;
  for (std::size_t j = 0; j < t.width; ++j) pr[j] *= inv;
  // Writing exact ones and zeros keeps rounding residue out of the basic columns, which later
  // steps take to be true unit columns.
  pr[c] = 1.0;
  auto eliminate = [&](double* row) {
    const double f = row[c];
    if (f == 0) return;
    for (std::size_t j = 0; j < t.width; ++j) row[j] -= f * pr[j];
    row[c] = 0.0;
  };
  for (std::size_t i = 0; i < t.rows; ++i) {
    if (i != r) eliminate(t.row(i));
  }
  // Updating the cost row the same way keeps it zero under basic columns and leaves the negated
  // objective value in its last cell.
  eliminate(cost.data());
}

// 0 optimal, 1 unbounded, 2 budget exhausted.
int run_simplex(Tableau& t, std::vector<std::size_t>& basis, std::vector<double>& cost,
                const std::vector<uint8_t>& mask, uint64_t& budget) {
  // One iteration is charged roughly the number of cells a pivot touches: 3 rows of width 8 cost 4
  // * 8 = 32 units. The charge is taken before the work, also for the last pass that only confirms
  // optimality.
  const uint64_t per_iteration = (t.rows + 1) * std::max<std::size_t>(cost.size(), 1);
  int degenerate = 0;
  for (;;) {
    if (budget < per_iteration) return 2;
    budget -= per_iteration;
    if (cost.size() < 2) return 0;
    const std::size_t columns = cost.size() - 1;
    std::size_t enter = columns;
    for (std::size_t j = 0; j < columns; ++j) {
      // A masked column may not enter the basis. The small negative threshold stops rounding noise
      // from being treated as a possible improvement.
      if (!mask[j] || !(cost[j] < -1e-9)) continue;
      // Normally the most negative cost enters. After more than 50 degenerate pivots in a row, the
      // lowest eligible index enters instead (Bland's rule), because the usual choice can then
      // cycle forever.
      if (degenerate > 50) {
        enter = j;
        break;
      }
      if (enter == columns || cost[j] < cost[enter]) enter = j;
    }
    if (enter == columns) return 0;
    std::size_t leave = t.rows;
    double best = 0;
    for (std::size_t i = 0; i < t.rows; ++i) {
      const double* ri = t.row(i);
      const double a = ri[enter];
      if (!(a > 1e-9)) continue;
      // The smallest ratio is how far the entering column can grow before some basic value reaches
      // zero. Right-hand sides 8 and 6 with entries 2 and 3 give 4 and 2, so the second row
      // leaves. Near ties go to the lower basic column, which Bland's rule also requires.
      const double ratio = ri[columns] / a;
      if (leave == t.rows || ratio < best - 1e-12) {
        leave = i, best = ratio;
      } else if (std::fabs(ratio - best) <= 1e-12 && basis[i] < basis[leave]) {
        leave = i, best = ratio;
      }
    }
    // No row limits the entering column, so the cost can fall without end.
    if (leave == t.rows) return 1;
    // A pivot with a ratio near zero leaves the objective where it was. One real step resets the
    // count and brings back the faster entering rule.
    degenerate = best <= 1e-9 ? degenerate + 1 : 0;
    pivot_tableau(t, leave, enter, cost);
    basis[leave] = enter;
  }
}

}  // namespace

// Minimises the objective in two phases. Variables are first rewritten as columns that are zero or
// more, phase one finds a feasible basis using artificial columns, and phase two optimises from
// there. The answer is mapped back to the original variables.
SolveOutcome solve_bounded_lp(const BoundedLp& lp, const std::vector<double>& lower, const std::vector<double>& upper) {
  const std::size_t n = lp.objective.size();
  for (std::size_t i = 0; i < std::min(lower.size(), upper.size()); ++i) {
    if (lower[i] > upper[i]) return SolveOutcome::of(SolveOutcome::Kind::Infeasible);
  }
  // One nonnegative tableau column. Each original variable equals its offset plus the sum of sign
  // times value over its columns.
  struct Column {
    std::size_t variable;
    double sign;
  };
  std::vector<Column> map;
  std::vector<double> offset(n, 0);
  std::vector<std::pair<std::size_t, double>> bound_rows;  // (y column, upper - lower)
  for (std::size_t i = 0; i < n; ++i) {
    const double lo = bound_at(lower, i, -kInf), hi = bound_at(upper, i, kInf);
    // A finite lower bound gives x = lo + y, and an upper bound alone gives x = hi - y. A free
    // variable is the difference of two columns. With bounds 2 and 5, y starts at 0 and gets an
    // extra row y <= 3.
    if (std::isfinite(lo)) {
      map.push_back({i, 1.0});
      offset[i] = lo;
      if (std::isfinite(hi)) bound_rows.emplace_back(map.size() - 1, hi - lo);
    } else if (std::isfinite(hi)) {
      map.push_back({i, -1.0});
      offset[i] = hi;
    } else {
      map.push_back({i, 1.0});
      map.push_back({i, -1.0});
    }
  }
  const std::size_t m = map.size();
  struct Row {
    std::vector<double> a;
    ConstraintOp op;
    double rhs;
  };
  std::vector<Row> rows;
  rows.reserve(lp.rows.size() + bound_rows.size());
  for (const LpRow& in : lp.rows) {
    Row r{std::vector<double>(m, 0), in.op, in.rhs};
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t v = map[k].variable;
      if (v < in.coefficients.size()) r.a[k] = in.coefficients[v] * map[k].sign;
    }
    // Moves the constant part of each variable to the right-hand side. For 3x <= 20 with a lower
    // bound of 2, the row becomes 3y <= 14.
    for (std::size_t v = 0; v < n && v < in.coefficients.size(); ++v) r.rhs -= in.coefficients[v] * offset[v];
    rows.push_back(std::move(r));
  }
  // The simplex loop only knows that columns are zero or more, so the width of a two-sided range
  // has to be an ordinary row.
  for (const auto& [col, width] : bound_rows) {
    Row r{std::vector<double>(m, 0), ConstraintOp::Le, width};
    r.a[col] = 1.0;
    rows.push_back(std::move(r));
  }
  double scale = 1;
  for (Row& r : rows) {
    // The starting basic values are the right-hand sides, so these must not be negative. Negating
    // a row also turns its inequality around: -y <= -4 becomes y >= 4.
    if (r.rhs < 0) {
      for (double& a : r.a) a = -a;
      r.rhs = -r.rhs;
      if (r.op == ConstraintOp::Le) {
        r.op = ConstraintOp::Ge;
      } else if (r.op == ConstraintOp::Ge) {
        r.op = ConstraintOp::Le;
      }
    }
    scale = std::max(scale, std::fabs(r.rhs));
  }
  // q counts slack and surplus columns, s counts artificial ones. One row of each kind gives q = 2
  // and s = 2, since ">=" needs both.
  std::size_t q = 0, s = 0;
  for (const Row& r : rows) {
    q += r.op != ConstraintOp::Eq;
    s += r.op != ConstraintOp::Le;
  }
  const std::size_t columns = m + q + s;
  Tableau t;
  t.rows = rows.size();
  t.width = columns + 1;
  t.cells.assign(t.rows * t.width, 0.0);
  std::vector<std::size_t> basis(t.rows, 0);
  std::vector<uint8_t> artificial_basic(t.rows, 0);
  // The column order is variables, then slacks and surpluses, then artificials, then the
  // right-hand side. The tests against m + q below rely on it to recognise an artificial.
  std::size_t next_slack = m, next_art = m + q;
  for (std::size_t i = 0; i < t.rows; ++i) {
    double* row = t.row(i);
    std::copy(rows[i].a.begin(), rows[i].a.end(), row);
    switch (rows[i].op) {
      case ConstraintOp::Le:
        row[next_slack] = 1;
        basis[i] = next_slack++;
        break;
      case ConstraintOp::Ge:
        // A surplus column has -1 and would start at a negative value, so an artificial column
        // supplies the starting basis for this row.
        row[next_slack++] = -1;
        row[next_art] = 1;
        basis[i] = next_art++;
        artificial_basic[i] = 1;
        break;
      case ConstraintOp::Eq:
        row[next_art] = 1;
        basis[i] = next_art++;
        artificial_basic[i] = 1;
        break;
    }
    row[columns] = rows[i].rhs;
  }
  uint64_t scratch = 0;
  // Held by reference, so repeated solves of the same LP draw on one shared allowance. A null
  // pointer leaves 0 units and the first simplex pass reports exhaustion, so callers need to
  // supply a budget.
  uint64_t& budget = lp.budget ? *lp.budget : scratch;
  std::vector<double> cost(t.width, 0.0);
  if (s > 0) {
    // Phase one minimises the sum of the artificials. Subtracting their rows gives the basic
    // columns zero cost, as the simplex loop needs, and puts the negated current sum in the last
    // cell.
    for (std::size_t j = m + q; j < columns; ++j) cost[j] = 1;
    for (std::size_t i = 0; i < t.rows; ++i) {
      if (!artificial_basic[i]) continue;
      const double* row = t.row(i);
      for (std::size_t j = 0; j < t.width; ++j) cost[j] -= row[j];
    }
    const std::vector<uint8_t> all(columns, 1);
    if (run_simplex(t, basis, cost, all, budget) == 2) return SolveOutcome::of(SolveOutcome::Kind::BudgetExhausted);
    // What is left of the artificial sum shows how far the rows are from being satisfiable
    // together. It is judged relative to the largest right-hand side.
    if (-cost[columns] > 1e-7 * scale) return SolveOutcome::of(SolveOutcome::Kind::Infeasible);
    // An artificial can remain basic at about zero. It is swapped for any real column with a
    // usable entry, so phase two cannot make it grow. If the row has no such entry it is redundant
    // and the artificial may stay.
    for (std::size_t i = 0; i < t.rows; ++i) {
      if (basis[i] < m + q) continue;
      const double* row = t.row(i);
      for (std::size_t j = 0; j < m + q; ++j) {
        if (std::fabs(row[j]) > 1e-9) {
          pivot_tableau(t, i, j, cost);
          basis[i] = j;
          break;
        }
      }
    }
  }
  std::fill(cost.begin(), cost.end(), 0.0);
  for (std::size_t k = 0; k < m; ++k) cost[k] = lp.objective[map[k].variable] * map[k].sign;
  // The real costs must again be zero under basic columns before the loop can read the others as
  // reduced costs.
  for (std::size_t i = 0; i < t.rows; ++i) {
    const double c = cost[basis[i]];
    if (c == 0) continue;
    const double* row = t.row(i);
    for (std::size_t j = 0; j < t.width; ++j) cost[j] -= row[j] * c;
  }
  std::vector<uint8_t> mask(columns, 1);
  // Artificial columns may not come back, because a positive one would mean a violated row.
  for (std::size_t j = m + q; j < columns; ++j) mask[j] = 0;
  const int result = run_simplex(t, basis, cost, mask, budget);
  if (result == 2) return SolveOutcome::of(SolveOutcome::Kind::BudgetExhausted);
  if (result == 1) return SolveOutcome::of(SolveOutcome::Kind::Unbounded);
  std::vector<double> value(columns, 0.0);
  // Columns outside the basis are zero, so only basic ones take a right-hand side value.
  for (std::size_t i = 0; i < t.rows; ++i) value[basis[i]] = t.row(i)[columns];
  std::vector<double> x = offset;
  for (std::size_t k = 0; k < m; ++k) x[map[k].variable] += map[k].sign * value[k];
  double objective = 0;
  // Computed from the final x rather than the tableau, so the contribution of the offsets is
  // included.
  for (std::size_t i = 0; i < n; ++i) objective += lp.objective[i] * x[i];
  return SolveOutcome::solution(std::move(x), objective, true);
}

// --- branch and bound

SolveOutcome branch_and_bound(const std::vector<double>& lower, const std::vector<double>& upper,
                              const std::vector<uint8_t>& integer_flags, double integer_optimality,
                              uint64_t node_limit, RelaxationSolver relaxation) {
  // A node is just a box of bounds. The two children of a branch differ from their parent in one
  // bound each.
  struct Node {
    std::vector<double> lower, upper;
  };
  std::vector<Node> stack{{lower, upper}};
  std::optional<SolveOutcome> incumbent;
  // Set when a relaxation returns a point without finishing. From then on neither optimality nor
  // infeasibility can be claimed for the whole tree.
  bool incomplete = false;
  uint64_t nodes = 0;
  bool root = true;
  // An early stop still returns the best integer point found so far, marked unfinished. Without
  // one, only exhaustion can be reported.
  auto stopped = [&] {
    if (incumbent) {
      incumbent->finished = false;
      return *incumbent;
    }
    return SolveOutcome::of(SolveOutcome::Kind::BudgetExhausted);
  };
  while (!stack.empty()) {
    Node node = std::move(stack.back());
    stack.pop_back();
    if (nodes >= node_limit) return stopped();
    SolveOutcome r = relaxation(node.lower, node.upper);
    ++nodes;
    const bool at_root = root;
    root = false;
    switch (r.kind) {
      case SolveOutcome::Kind::Infeasible: continue;
      case SolveOutcome::Kind::Unbounded:
        // An unbounded root settles the whole problem, while an unbounded child only drops its own
        // box.
        if (at_root) return SolveOutcome::of(SolveOutcome::Kind::Unbounded);
        continue;
      case SolveOutcome::Kind::BudgetExhausted: return stopped();
      case SolveOutcome::Kind::Solution: break;
    }
    if (!r.finished) incomplete = true;
    if (incumbent) {
      const double I = incumbent->objective;
      // A node must beat the incumbent by the allowed gap plus a rounding margin, or its whole
      // subtree is dropped. With an incumbent of 100 and an optimality of 0.01, it must come in
      // just below 99. The negated test also drops a NaN objective.
      if (!(r.objective < I - std::max(std::fabs(I), 1e-12) * integer_optimality - (std::fabs(I) + 1) * 1e-9)) continue;
    }
    std::optional<std::size_t> branch;
    double widest = 0;
    const std::size_t k = std::min(integer_flags.size(), r.values.size());
    for (std::size_t i = 0; i < k; ++i) {
      if (integer_flags[i] != 1) continue;
      const double distance = std::fabs(r.values[i] - std::round(r.values[i]));
      // Picks the value farthest from a whole number, with ties going to the later index. Anything
      // within 1e-6 counts as whole and is returned as it is, not rounded.
      if (distance > 1e-6 && (!branch || distance >= widest)) branch = i, widest = distance;
    }
    // This point already passed the gap test above, so it can replace the incumbent without
    // another comparison.
    if (!branch) {
      incumbent = std::move(r);
      continue;
    }
    const std::size_t i = *branch;
    const double v = r.values[i];
    // The copy must come before the move, since both children start from the same box. For a value
    // of 3.7 one child gets upper bound 3 and the other lower bound 4, which excludes 3.7 from
    // both. Both bound vectors must reach the branching index.
    Node down = node, up = std::move(node);
    if (!std::isnan(std::floor(v))) down.upper[i] = std::min(down.upper[i], std::floor(v));
    up.lower[i] = std::max(up.lower[i], std::ceil(v));
    // The child nearer to the relaxed value is pushed last and so explored first: 3.7 tries 4 and
    // up first. A good incumbent found early prunes more.
    if (v - std::floor(v) < 0.5) {
      stack.push_back(std::move(up));
      stack.push_back(std::move(down));
    } else {
      stack.push_back(std::move(down));
      stack.push_back(std::move(up));
    }
  }
  if (incumbent) {
    incumbent->finished = !incomplete;
    return *incumbent;
  }
  // Infeasibility is only claimed when every relaxation ran to its end.
  return SolveOutcome::of(incomplete ? SolveOutcome::Kind::BudgetExhausted : SolveOutcome::Kind::Infeasible);
}

// --- Simplex LP

namespace {

// The objective is modelled as c·x + c0, and the left minus right of constraint i as a[i]·x +
// b[i].
struct LinearModel {
  std::vector<double> c;
  double c0 = 0;
  std::vector<std::vector<double>> a;
  std::vector<double> b;
};

enum class ExtractFailure { Error, Budget, Nonlinear };

// Uses one evaluation at the start, one per variable and one at a check point, so n + 2 in all.
// The sheet is treated as a black box, and linearity is tested by prediction rather than by
// reading formulas.
std::expected<LinearModel, ExtractFailure> extract_linear_model(SolverEvalContext& context,
                                                                const std::vector<double>& x0) {
  const std::size_t n = x0.size();
  const std::size_t rows = context.constraints.size();
  auto e0 = evaluate_candidate(context, x0);
  if (!e0) return std::unexpected(ExtractFailure::Budget);
  if (!std::isfinite(e0->objective)) return std::unexpected(ExtractFailure::Error);
  for (double d : e0->differences) {
    if (!std::isfinite(d)) return std::unexpected(ExtractFailure::Error);
  }
  LinearModel lm;
  lm.c.assign(n, 0);
  lm.a.assign(rows, std::vector<double>(n, 0));
  lm.b.assign(rows, 0);
  std::vector<double> x = x0;
  for (std::size_t j = 0; j < n; ++j) {
    // With a step of exactly 1 the change is the slope itself. For 3x + 2 at x = 4, the values 14
    // and 17 give slope 3, and the constant is 14 - 12 = 2.
    x[j] = x0[j] + 1.0;
    auto e = evaluate_candidate(context, x);
    // Restored at once, so the next probe moves one variable only.
    x[j] = x0[j];
    if (!e) return std::unexpected(ExtractFailure::Budget);
    lm.c[j] = e->objective - e0->objective;
    for (std::size_t i = 0; i < std::min(rows, e->differences.size()); ++i) {
      lm.a[i][j] = e->differences[i] - e0->differences[i];
    }
  }
  double cx = 0;
  for (std::size_t j = 0; j < n; ++j) cx += lm.c[j] * x0[j];
  lm.c0 = e0->objective - cx;
  for (std::size_t i = 0; i < rows; ++i) {
    double ax = 0;
    for (std::size_t j = 0; j < n; ++j) ax += lm.a[i][j] * x0[j];
    lm.b[i] = (i < e0->differences.size() ? e0->differences[i] : 0) - ax;
  }
  // All variables move together by uneven amounts: 1.7, -0.8, 2.3, -0.6 and so on. This exposes
  // products that single steps miss. For x*y at (0, 0) both slopes are 0 and the prediction is 0,
  // but the check point gives -1.36.
  std::vector<double> t = x0;
  for (std::size_t j = 0; j < n; ++j) {
    t[j] += j % 2 == 1 ? -0.2 * double(j % 3) - 0.6 : 1.7 + 0.3 * double(j % 5);
  }
  auto et = evaluate_candidate(context, t);
  if (!et) return std::unexpected(ExtractFailure::Budget);
  double predicted = lm.c0, spread = 0;
  for (std::size_t j = 0; j < n; ++j) {
    predicted += lm.c[j] * t[j];
    spread += std::fabs(lm.c[j] * t[j]);
  }
  const double ft = et->objective;
  // The allowed error grows with the size of the individual terms, so large terms that cancel do
  // not look like curvature. The negated comparison also rejects a NaN slope.
  if (!std::isfinite(ft) || !(std::fabs(ft - predicted) <= (std::fabs(ft) + 1 + spread) * 1e-6)) {
    return std::unexpected(ExtractFailure::Nonlinear);
  }
  for (std::size_t i = 0; i < std::min(rows, et->differences.size()); ++i) {
    double row_predicted = lm.b[i], row_spread = 0;
    for (std::size_t j = 0; j < n; ++j) {
      row_predicted += lm.a[i][j] * t[j];
      row_spread += std::fabs(lm.a[i][j] * t[j]);
    }
    const double d = et->differences[i];
    if (!std::isfinite(d) || !(std::fabs(d - row_predicted) <= 1e-6 * (1 + std::fabs(d) + row_spread))) {
      return std::unexpected(ExtractFailure::Nonlinear);
    }
  }
  return lm;
}

SolveOutcome simplex_solve(SolverEvalContext& context, const SolveRequest& request, bool has_integers) {
  auto lm = extract_linear_model(context, request.start);
  if (!lm) {
    if (lm.error() == ExtractFailure::Budget) return SolveOutcome::of(SolveOutcome::Kind::BudgetExhausted);
    // A start with errors and a failed linearity check end the same way, told apart from a truly
    // infeasible LP by the flag.
    SolveOutcome o = SolveOutcome::of(SolveOutcome::Kind::Infeasible);
    o.not_linear = true;
    return o;
  }
  const std::size_t n = request.start.size();
  BoundedLp lp;
  for (std::size_t i = 0; i < context.constraints.size(); ++i) {
    // The model says a·x + b compared with 0, so b changes sign when it moves to the right-hand
    // side.
    lp.rows.push_back({lm->a[i], context.constraints[i].op, -lm->b[i]});
  }
  switch (request.goal.kind) {
    case SolverGoalKind::ValueOf:
      // Hitting a target becomes one more equality row with a zero objective, so any feasible
      // point will do.
      lp.rows.push_back({lm->c, ConstraintOp::Eq, request.goal.target - lm->c0});
      lp.objective.assign(n, 0);
      break;
    case SolverGoalKind::Min: lp.objective = lm->c; break;
    case SolverGoalKind::Max:
      lp.objective = lm->c;
      // The LP solver minimises. The outcome carries this LP value, so it is negated for a
      // maximum, 0 for a target goal, and lacks the constant c0.
      for (double& v : lp.objective) v = -v;
      break;
  }
  const uint64_t r = lp.rows.size();
  uint64_t budget = (r + 2 * n + 1) * (4 * n + 2 * r + 1);
  budget = std::max<uint64_t>(budget, 2'000'000'000ull);
  // The pointer is to a local, which is fine because all solves finish within this call. Every
  // branch-and-bound node spends from this one budget.
  lp.budget = &budget;
  if (!has_integers) return solve_bounded_lp(lp, request.lower, request.upper);
  auto relax = [&](const std::vector<double>& lo, const std::vector<double>& hi) { return solve_bounded_lp(lp, lo, hi); };
  return branch_and_bound(request.lower, request.upper, request.integer_flags, request.integer_optimality, 10000,
                          relax);
}

}  // namespace

// --- GRG Nonlinear

namespace {

// Holds values already turned for minimising: F is the transformed objective, and a positive g
// means a violated inequality.
struct GrgPoint {
  std::vector<double> x;
  double F = 0;
  std::vector<double> g;  // oriented differences
};

// Adds penalty and multiplier terms to F. With mu 10 and lambda 0, a g of 0.5 adds 1.25 for either
// kind. An inequality at -0.5 adds nothing, while an equality there still adds 1.25. mu must be
// positive because it divides.
double augmented_lagrangian(const std::vector<SolverConstraint>& cs, const GrgPoint& p, const std::vector<double>& lambda,
                            double mu) {
  double L = p.F;
  for (std::size_t i = 0; i < cs.size() && i < p.g.size(); ++i) {
    const double g = p.g[i];
    if (cs[i].op == ConstraintOp::Eq) {
      L += mu / 2 * g * g + lambda[i] * g;
    } else {
      const double t = std::max(0.0, mu * g + lambda[i]);
      L += (t * t - lambda[i] * lambda[i]) / (2 * mu);
    }
  }
  return L;
}

std::optional<GrgPoint> grg_evaluate(SolverEvalContext& context, std::vector<double> x, const SolverGoal& goal) {
  auto e = evaluate_candidate(context, x);
  if (!e) return std::nullopt;
  GrgPoint p{std::move(x), transformed_objective(goal, e->objective), std::move(e->differences)};
  for (std::size_t i = 0; i < p.g.size() && i < context.constraints.size(); ++i) {
    p.g[i] = oriented_difference(context.constraints[i].op, p.g[i]);
  }
  return p;
}

double grg_violation(const std::vector<SolverConstraint>& cs, const GrgPoint& p) {
  // The oriented differences: "=" by magnitude, the others by excess.
  double worst = 0;
  for (std::size_t i = 0; i < cs.size() && i < p.g.size(); ++i) {
    const double term = cs[i].op == ConstraintOp::Eq ? std::fabs(p.g[i]) : std::max(p.g[i], 0.0);
    if (term > worst) worst = term;
  }
  return worst;
}

// Central differences on the full penalised function, at two evaluations per variable. nullopt
// means the allowance ran out partway, and the partial gradient is discarded.
std::optional<std::vector<double>> lagrangian_gradient(SolverEvalContext& context, const std::vector<double>& x,
                                                       const std::vector<double>& lower,
                                                       const std::vector<double>& upper,
                                                       const std::vector<double>& lambda, double mu,
                                                       const SolverGoal& goal) {
  std::vector<double> grad(x.size(), 0);
  std::vector<double> probe = x;
  for (std::size_t j = 0; j < x.size(); ++j) {
    // The step follows the size of the coordinate, 0.002 at 2000, so it is not lost in rounding.
    const double h = 1e-6 * std::max(1.0, std::fabs(x[j]));
    const double lo = bound_at(lower, j, -kInf), hi = bound_at(upper, j, kInf);
    // A probe that would leave the bounds stays at x, which makes the difference one-sided. If
    // neither side can move, the component remains 0.
    const double back = x[j] - h >= lo ? x[j] - h : x[j];
    const double forward = x[j] + h <= hi ? x[j] + h : x[j];
    if (!(back < forward)) continue;
    probe[j] = back;
    auto pb = grg_evaluate(context, probe, goal);
    if (!pb) return std::nullopt;
    probe[j] = forward;
    auto pf = grg_evaluate(context, probe, goal);
    if (!pf) return std::nullopt;
    probe[j] = x[j];
    const double component = (augmented_lagrangian(context.constraints, *pf, lambda, mu) -
                              augmented_lagrangian(context.constraints, *pb, lambda, mu)) /
                             (forward - back);
    // A slope that cannot be computed becomes 0, so it does not turn the whole trial point into
    // NaN.
    grad[j] = std::isfinite(component) ? component : 0;
  }
  return grad;
}

}  // namespace

// The outer loop updates multipliers and penalty, and the inner loop descends along the gradient
// with each trial clamped into the bounds. Constraints can be violated on the way, so the result
// is judged by its final violation. The returned objective is the transformed one.
SolveOutcome grg_solve(SolverEvalContext& context, const std::vector<double>& start, const std::vector<double>& lower,
                       const std::vector<double>& upper, const SolverGoal& goal) {
  const std::vector<SolverConstraint>& cs = context.constraints;
  auto first = grg_evaluate(context, clamp_into(start, lower, upper), goal);
  if (!first) return SolveOutcome::of(SolveOutcome::Kind::BudgetExhausted);
  if (!std::isfinite(first->F)) return SolveOutcome::of(SolveOutcome::Kind::Infeasible);
  GrgPoint p = std::move(*first);
  const std::size_t n = p.x.size();
  std::vector<double> lambda(cs.size(), 0);
  double mu = 10;
  double prev_violation = grg_violation(cs, p);
  // An objective or coordinate growing past 1e15 times its starting scale is taken as a sign that
  // the problem is unbounded.
  const double U = (std::fabs(p.F) + 1) * 1e15;
  const double tol = feasibility_tolerance(cs);
  bool budget = false, converged = false;
  double alpha = 1;
  auto out_of_budget = [&] { return context.evaluations >= context.max_evaluations; };
  for (int outer = 0; outer < 40 && !budget; ++outer) {
    double L = augmented_lagrangian(cs, p, lambda, mu);
    auto grad = lagrangian_gradient(context, p.x, lower, upper, lambda, mu, goal);
    if (!grad) {
      budget = true;
      break;
    }
    if (outer == 0) {
      double largest = 0;
      for (double gj : *grad) largest = std::max(largest, std::fabs(gj));
      // The first trial moves the steepest coordinate by exactly 1: a gradient of (4, -2) gives a
      // step factor of 0.25 and moves of -1 and 0.5.
      alpha = largest > 0 ? 1 / largest : 1;
    }
    bool inner_converged = false;
    int stalls = 0;
    for (int inner = 0; inner < 500; ++inner) {
      std::optional<GrgPoint> accepted;
      double step = alpha;
      for (int trial = 0; trial < 40; ++trial) {
        std::vector<double> tx(n);
        for (std::size_t j = 0; j < n; ++j) tx[j] = p.x[j] - step * (*grad)[j];
        tx = clamp_into(std::move(tx), lower, upper);
        auto tp = grg_evaluate(context, std::move(tx), goal);
        if (!tp) {
          budget = true;
          break;
        }
        const double Lt = augmented_lagrangian(cs, *tp, lambda, mu);
        double descent = 0;
        // Measured on the move after clamping, so a step cut short by a bound is asked for less
        // improvement. A fully blocked step is accepted with no change and then counts as a stall.
        for (std::size_t j = 0; j < n; ++j) descent += (*grad)[j] * (p.x[j] - tp->x[j]);
        if (std::isfinite(Lt) && Lt <= L - 1e-4 * descent) {
          accepted = std::move(tp);
          break;
        }
        step *= 0.25;
      }
      if (budget) break;
      // Even after 40 cuts to a quarter nothing improves, so this point is as good as the current
      // penalty function allows.
      if (!accepted) {
        if (out_of_budget()) budget = true;
        inner_converged = true;
        break;
      }
      if (std::fabs(accepted->F) > U) return SolveOutcome::of(SolveOutcome::Kind::Unbounded);
      for (std::size_t j = 0; j < n; ++j) {
        if (std::fabs(accepted->x[j]) > (std::fabs(start[j]) + 1) * 1e15) {
          return SolveOutcome::of(SolveOutcome::Kind::Unbounded);
        }
      }
      const double La = augmented_lagrangian(cs, *accepted, lambda, mu);
      double move = 0, size = 0;
      for (std::size_t j = 0; j < n; ++j) {
        move = std::max(move, std::fabs(accepted->x[j] - p.x[j]));
        size = std::max(size, std::fabs(accepted->x[j]));
      }
      // Either a tiny move or a tiny change in value counts as a stall. Three in a row end the
      // inner loop, so one short step does not.
      const bool no_progress = move <= 1e-10 * std::max(1.0, size) || std::fabs(L - La) <= 1e-13 * (std::fabs(L) + 1);
      stalls = no_progress ? stalls + 1 : 0;
      std::vector<double> s(n);
      for (std::size_t j = 0; j < n; ++j) s[j] = accepted->x[j] - p.x[j];
      p = std::move(*accepted);
      L = La;
      if (stalls > 2) {
        inner_converged = true;
        break;
      }
      auto next = lagrangian_gradient(context, p.x, lower, upper, lambda, mu, goal);
      if (!next) {
        budget = true;
        break;
      }
      double sy = 0, ss = 0;
      for (std::size_t j = 0; j < n; ++j) {
        const double y = (*next)[j] - (*grad)[j];
        sy += s[j] * y;
        ss += s[j] * s[j];
      }
      // Barzilai-Borwein step: the last move and gradient change estimate the curvature, so a
      // curvature of 2 gives 0.5. Without positive curvature the accepted step is made four times
      // longer instead.
      alpha = sy > 0 ? std::clamp(ss / sy, 1e-12, 1e12) : std::min(4 * step, 1e12);
      grad = std::move(next);
      if (std::all_of(grad->begin(), grad->end(), [](double v) { return v == 0; })) {
        inner_converged = true;
        break;
      }
    }
    if (budget) break;
    if (out_of_budget()) {
      // An exit of the inner loop that used up the limit stops the method.
      budget = true;
      break;
    }
    const double v = grg_violation(cs, p);
    // With no constraints there are no multipliers to improve, so inner convergence alone is
    // enough.
    if (cs.empty()) {
      if (inner_converged && v <= 1e-6) {
        converged = true;
        break;
      }
    }
    const bool ok = inner_converged && v <= tol;
    for (std::size_t i = 0; i < cs.size() && i < p.g.size(); ++i) {
      // With mu 10, lambda 1 and a violation of 0.02, lambda becomes 1.2. Inequality multipliers
      // stop at 0. This must use the mu of the round just finished, so it comes before mu is
      // raised.
      lambda[i] = cs[i].op == ConstraintOp::Eq ? lambda[i] + mu * p.g[i] : std::max(0.0, lambda[i] + mu * p.g[i]);
    }
    // Stopping early asks for a hundredth of the tolerance. The looser limits apply only to the
    // final verdict.
    if (!cs.empty() && ok && v <= 0.01 * tol) {
      converged = true;
      break;
    }
    // The penalty is raised tenfold only if the violation did not fall to a quarter. The cap
    // limits how badly scaled the inner problem can get.
    if (v > 0.25 * prev_violation) mu = std::min(10 * mu, 1e10);
    prev_violation = v;
  }
  const double v = grg_violation(cs, p);
  // A point up to ten times over the tolerance is still returned. If it did not converge and is
  // above the tolerance itself, it is marked unfinished.
  if (v > 10 * tol) return SolveOutcome::of(budget ? SolveOutcome::Kind::BudgetExhausted : SolveOutcome::Kind::Infeasible);
  const double F = p.F;
  return SolveOutcome::solution(std::move(p.x), F, !budget && (converged || v <= tol));
}

// --- Evolutionary

namespace {

struct Individual {
  std::vector<double> values;
  double fitness = kInf;
  double violation = kInf;
};

// A SplitMix64 generator. The same seed repeats the same sequence, which makes a run reproducible.
struct EvoState {
  uint64_t rng = 0;
  double next() {
    rng += 0x9E3779B97F4A7C15ull;
    uint64_t z = rng;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    last = z;
    // The top 53 bits fill a double exactly, giving a value from 0 up to but not including 1.
    return double(z >> 11) * 0x1.0p-53;
  }
  // Advances the generator and uses its raw 64 bits. p must not be 0.
  std::size_t index(std::size_t p) {
    next();
    return std::size_t(last % p);
  }
  uint64_t last = 0;
};

}  // namespace

SolveOutcome evolutionary_solve(SolverEvalContext& context, const SolveRequest& request) {
  const std::size_t n = request.start.size();
  const std::vector<double> x0 = clamp_into(request.start, request.lower, request.upper);
  std::vector<double> lo(n), hi(n), width(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double l = bound_at(request.lower, i, -kInf), u = bound_at(request.upper, i, kInf);
    // Sampling needs a finite box, so a missing bound is placed 100 away from the start: 5 gives
    // -95 to 105.
    lo[i] = std::isfinite(l) ? l : x0[i] - 100;
    hi[i] = std::isfinite(u) ? u : x0[i] + 100;
  }
  auto is_integer = [&](std::size_t i) { return i < request.integer_flags.size() && request.integer_flags[i] != 0; };
  for (std::size_t i = 0; i < n; ++i) {
    // An integer variable may have no whole number in range: 2.2 to 2.8 rounds inward to 3 and 2.
    // The check also ensures the ordered limits that the clamps in repair need.
    if (lo[i] > hi[i] || (is_integer(i) && std::ceil(lo[i]) > std::floor(hi[i]))) {
      return SolveOutcome::of(SolveOutcome::Kind::Infeasible);
    }
    width[i] = std::max(hi[i] - lo[i], 1e-9);
  }
  const double tol = feasibility_tolerance(context.constraints);
  const EvolutionaryOptions& opt = request.evolutionary;
  const std::size_t P = std::size_t(std::clamp<uint64_t>(opt.population_size, 10, 1000));
  auto feasible = [&](const Individual& a) { return a.violation <= tol; };
  // Any feasible point beats any infeasible one. Feasible points compare by fitness, infeasible
  // ones by violation. Ties are false both ways, so an equal point does not replace the best.
  auto better = [&](const Individual& a, const Individual& b) {
    if (feasible(a)) return !feasible(b) || a.fitness < b.fitness;
    return !feasible(b) && a.violation < b.violation;
  };
  auto repair = [&](std::vector<double>& x) {
    for (std::size_t i = 0; i < n && i < x.size(); ++i) {
      x[i] = std::isfinite(x[i]) ? std::clamp(x[i], lo[i], hi[i]) : lo[i];
      // Rounding can leave the range, so the result is clamped to whole limits: between 2.2 and
      // 5.7, a value of 5.6 rounds to 6 and comes back to 5.
      if (is_integer(i)) x[i] = std::clamp(std::round(x[i]), std::ceil(lo[i]), std::floor(hi[i]));
    }
  };
  auto evaluate = [&](std::vector<double> x) -> std::optional<Individual> {
    auto e = evaluate_candidate(context, x);
    if (!e) return std::nullopt;
    Individual ind{std::move(x), transformed_objective(request.goal, e->objective), 0};
    if (!std::isfinite(ind.fitness)) ind.fitness = kInf;
    bool all_finite = true;
    // constraint_violation passes over a NaN, so finiteness is checked separately. Otherwise a
    // point with a broken constraint cell could look feasible.
    for (double d : e->differences) all_finite = all_finite && std::isfinite(d);
    ind.violation = constraint_violation(context.constraints, e->differences);
    if (!all_finite || !std::isfinite(ind.violation)) ind.violation = kInf;
    return ind;
  };
  auto evaluate_repaired = [&](std::vector<double> x) {
    repair(x);
    return evaluate(std::move(x));
  };
  EvoState rng{opt.random_seed ^ 0x2545F4914F6CDD1Dull};
  std::vector<Individual> population;
  population.reserve(P);
  // The start itself joins the population first. Since the best is only replaced by a better one,
  // the result is no worse than the repaired start.
  auto i0 = evaluate_repaired(x0);
  if (!i0) return SolveOutcome::of(SolveOutcome::Kind::BudgetExhausted);
  population.push_back(std::move(*i0));
  bool early = false;
  for (std::size_t k = 1; k < P; ++k) {
    auto ind = evaluate_repaired(random_point_in_bounds(lo, hi, 0, n, rng.rng));
    if (!ind) {
      early = true;
      break;
    }
    population.push_back(std::move(*ind));
  }
  Individual best = population.front();
  for (const Individual& ind : population) {
    if (better(ind, best)) best = ind;
  }
  uint64_t last_improvement = 0;
  EvolutionaryStop reason = EvolutionaryStop::Budget;
  if (!early) {
    for (uint64_t g = 0;; ++g) {
      std::size_t close = 0;
      for (const Individual& ind : population) {
        if (feasible(ind) && std::fabs(ind.fitness - best.fitness) <= std::max(std::fabs(best.fitness), 1.0) * opt.convergence) {
          ++close;
        }
      }
      // At least 99 percent of the population must be feasible and close to the best: 198 of 200,
      // but all 50 of 50. The first five generations are exempt.
      if (feasible(best) && g >= 5 && 100 * close >= 99 * P) {
        reason = EvolutionaryStop::Converged;
        break;
      }
      if (g - last_improvement >= opt.generations_without_improvement) {
        reason = EvolutionaryStop::Stagnated;
        break;
      }
      // The best individual is carried over unchanged, so breeding cannot lose it.
      std::vector<Individual> next{best};
      next.reserve(P);
      bool out = false;
      while (next.size() < P) {
        // Draws two at random and keeps the better one. The returned references stay valid because
        // the population is not replaced until the generation is complete.
        auto pick = [&]() -> const Individual& {
          const std::size_t a = rng.index(population.size()), b = rng.index(population.size());
          return better(population[b], population[a]) ? population[b] : population[a];
        };
        const Individual& A = pick();
        const Individual& B = pick();
        std::vector<double> child(std::min(A.values.size(), B.values.size()));
        for (std::size_t i = 0; i < child.size(); ++i) {
          const double u1 = rng.next();
          // Each coordinate is blended separately, reaching a quarter beyond either parent.
          // Parents 10 and 20 give values from 7.5 up to 22.5, with 15 at the midpoint.
          child[i] = A.values[i] + (B.values[i] - A.values[i]) * (1.5 * u1 - 0.25);
          if (rng.next() < opt.mutation_rate) {
            const double u3 = rng.next(), u4 = rng.next();
            // A Box-Muller normal draw with a spread of a tenth of the range. The lower limit on
            // u3 avoids the logarithm of 0.
            child[i] += std::sqrt(-2 * std::log(std::max(u3, 0x1.0p-1022))) * std::cos(2 * std::numbers::pi * u4) *
                        0.1 * width[i];
          }
        }
        auto ind = evaluate_repaired(std::move(child));
        if (!ind) {
          out = true;
          break;
        }
        next.push_back(std::move(*ind));
      }
      if (out) {
        reason = EvolutionaryStop::Budget;
        break;
      }
      const uint64_t gen = g + 1;
      for (const Individual& ind : next) {
        if (!better(ind, best)) continue;
        // A tiny gain updates the best but does not reset the stagnation count. While the best is
        // still infeasible, every better point counts as progress.
        const bool improved = !feasible(best) || best.fitness - ind.fitness > 1e-9 * std::max(1.0, std::fabs(best.fitness));
        best = ind;
        if (improved) last_improvement = gen;
      }
      population = std::move(next);
    }
  }
  // Polish: a coordinate pattern search around the best point.
  std::vector<double> step(n);
  // Starts at 1 percent of the range and halves whenever no coordinate improves. For ranges of at
  // least 1 that takes 24 halvings to reach the stopping size. It runs after any kind of stop,
  // with whatever evaluations are left.
  for (std::size_t i = 0; i < n; ++i) step[i] = 0.01 * width[i];
  bool ended = false;
  for (int cycle = 0; cycle < 10000 && !ended; ++cycle) {
    bool done = true;
    for (std::size_t i = 0; i < n; ++i) {
      if (!is_integer(i) && step[i] > 1e-9 * std::max(1.0, width[i])) done = false;
    }
    if (done) break;
    bool accepted_any = false;
    for (std::size_t i = 0; i < n && !ended; ++i) {
      // Integer variables stay as the evolution left them, since these shrinking steps are meant
      // for continuous ones.
      if (is_integer(i)) continue;
      for (double sign : {1.0, -1.0}) {
        std::vector<double> trial = best.values;
        trial[i] += sign * step[i];
        repair(trial);
        // A step undone by the bounds would spend an evaluation on the same point.
        if (trial == best.values) continue;
        auto ind = evaluate(std::move(trial));
        if (!ind) {
          ended = true;
          break;
        }
        if (better(*ind, best)) {
          best = std::move(*ind);
          accepted_any = true;
          break;
        }
      }
    }
    if (!accepted_any) {
      for (double& s : step) s /= 2;
    }
  }
  // The stop reason comes from the evolution phase. Running out of evaluations while polishing
  // does not mark the result unfinished.
  if (feasible(best)) {
    SolveOutcome o = SolveOutcome::solution(best.values, best.fitness, reason != EvolutionaryStop::Budget);
    o.stop_reason = reason;
    return o;
  }
  return SolveOutcome::of(reason == EvolutionaryStop::Budget ? SolveOutcome::Kind::BudgetExhausted
                                                             : SolveOutcome::Kind::Infeasible);
}

// --- the solve entry

SolveOutcome solve_model(SolverEvalContext& context, const SolveRequest& request) {
  const bool has_integers =
      std::any_of(request.integer_flags.begin(), request.integer_flags.end(), [](uint8_t f) { return f != 0; });
  // Crossed bounds are caught before any evaluation is spent.
  for (std::size_t i = 0; i < std::min(request.lower.size(), request.upper.size()); ++i) {
    if (request.lower[i] > request.upper[i]) return SolveOutcome::of(SolveOutcome::Kind::Infeasible);
  }
  switch (request.method) {
    case SolverMethod::Simplex: return simplex_solve(context, request, has_integers);
    case SolverMethod::Grg: {
      if (!has_integers) return grg_solve(context, request.start, request.lower, request.upper, request.goal);
      auto relax = [&](const std::vector<double>& lo, const std::vector<double>& hi) {
        // Each node restarts from the requested start moved into its own box. All nodes share the
        // evaluation count in the context, so a deep tree can run out before its 200 nodes are
        // used.
        return grg_solve(context, clamp_into(request.start, lo, hi), lo, hi, request.goal);
      };
      return branch_and_bound(request.lower, request.upper, request.integer_flags, request.integer_optimality, 200,
                              relax);
    }
    case SolverMethod::Evolutionary: return evolutionary_solve(context, request);
  }
  return SolveOutcome::of(SolveOutcome::Kind::Infeasible);
}

}  // namespace tavix
