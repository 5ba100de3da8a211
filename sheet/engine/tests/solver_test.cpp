// The Solver: reading a model, bounds, the three methods against known
// optima (and against GLPK's glpsol for linear and integer models), the
// saved model, the statuses and the reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/engine/cmd/solver.h"
#include "sheet/engine/tests/edit_fixture.h"
#include "sheet/engine/tests/expect_each.h"
#include "sheet/xlsx/package.h"
#include "sheet/engine/file_access.h"

namespace tavix {
namespace {

using SolverTest = EditFixture;

// Each request goes wrong in one respect, so the expected message shows which check answered. B10
// is a usable objective and B2 and B3 hold constants, while C1 holds a formula and D1 a constant,
// to be refused as a variable and as an objective.
TEST_F(SolverTest, ModelReadingRefusals) {
  type_cells({{"B2", "1"}, {"B3", "2"}, {"B10", "=B2+B3"}, {"C1", "=1"}, {"D1", "5"}});
  // A1:A201 is 201 cells, one past the limit of 200. The last case gives B2 no upper bound, which
  // the Evolutionary method needs unless requireBounds is false.
  const std::vector<Refusal> cases = {
      {{{"objective", "B10:B11"}, {"variables", "B2"}}, "The objective must be a single cell."},
      {{{"objective", "Nope!B10"}, {"variables", "B2"}}, "The objective must be a single cell."},
      {{{"objective", "D1"}, {"variables", "B2"}}, "The objective cell must contain a formula."},
      {{{"objective", "B10"}, {"goal", "maximise"}, {"variables", "B2"}},
       "invalid parameters for `data.solver`: unknown goal `maximise` (max, min or value)"},
      {{{"objective", "B10"}, {"goal", "value"}, {"value", "abc"}, {"variables", "B2"}},
       "invalid parameters for `data.solver`: goal `value` needs a number in `value`"},
      {{{"objective", "B10"}, {"variables", "A1:A201"}}, "Too many variable cells (at most 200)."},
      {{{"objective", "B10"}, {"variables", "A:A"}}, "Too many variable cells (at most 200)."},
      {{{"objective", "B10"}, {"variables", ""}}, "The variable cells must be a reference like B2:B4."},
      {{{"objective", "B10"}, {"variables", "C1"}}, "Variable cells must hold constants, not formulas."},
      {{{"objective", "B10"}, {"variables", "B2"}, {"constraints", "B2<=3"}},
       "invalid parameters for `data.solver`: `constraints` must be an array"},
      {{{"objective", "B10"}, {"variables", "B2"}, {"constraints", {{{"lhs", "B2"}, {"op", "<="}}}}},
       "invalid parameters for `data.solver`: missing the constraint's right side"},
      {{{"objective", "B10"}, {"variables", "B2"}, {"constraints", {"B2 <> 3"}}},
       "invalid parameters for `data.solver`: not a constraint: `B2 <> 3`"},
      {{{"objective", "B10"}, {"variables", "B2"}, {"constraints", {"int"}}},
       "invalid parameters for `data.solver`: not a constraint: `int`"},
      {{{"objective", "B10"}, {"variables", "B2"}, {"constraints", {{{"lhs", "B2"}, {"op", "!="}, {"rhs", 1}}}}},
       "invalid parameters for `data.solver`: unknown constraint relation `!=`"},
      {{{"objective", "B10"}, {"variables", "B2:B3"}, {"constraints", {"B2:B3 >= D1:D3"}}},
       "The constraint's two sides must be the same size (or the right side one cell)."},
      {{{"objective", "B10"}, {"variables", "B2"}, {"constraints", {"B3 int"}}},
       "Integer and binary constraints must be on variable cells."},
      {{{"objective", "B10"}, {"variables", "B2"}, {"method", "newton"}},
       "invalid parameters for `data.solver`: unknown method `newton` (grg, simplex or evolutionary)"},
      {{{"objective", "B10"}, {"variables", "B2"}, {"method", "evolutionary"}},
       "The Evolutionary method needs a lower and an upper bound on every variable cell (constraints such as "
       "\"A1:A3 <= 10\"), or requireBounds: false."},
  };
  expect_refused("data.solver", cases);
}

// The first half checks how one constraint is read from text or from an object. The second half
// feeds parsed constraints to build_solver_bounds and checks which become bounds on a variable and
// which stay as constraints.
TEST_F(SolverTest, ConstraintTextsAndBounds) {
  type("B10", "=B2");
  const Workbook& book = *window().workbook;
  struct Case {
    JsonValue value;
    ConstraintRelation relation;
    const char* lhs;
    // Empty for int and bin, which have no right side.
    const char* rhs_text;
  };
  // Several spellings give one relation: => reads as >=, == as =, and INTEGER in capitals as int.
  // B3bin needs no space before the keyword, a leading = on the right side is dropped, and the
  // number 0.5 in an object comes back as the text 0.5.
  for (const Case& c : {Case{"B5<=10", ConstraintRelation::Le, "B5", "10"},
                        Case{"B5 \u2264 10", ConstraintRelation::Le, "B5", "10"},
                        Case{"B5 => C5", ConstraintRelation::Ge, "B5", "C5"},
                        Case{"B6 == 3", ConstraintRelation::Eq, "B6", "3"},
                        Case{"B5 <= =C5", ConstraintRelation::Le, "B5", "C5"},
                        Case{"B2 INTEGER", ConstraintRelation::Int, "B2", ""},
                        Case{"B3bin", ConstraintRelation::Bin, "B3", ""},
                        Case{JsonValue{{"lhs", "B6"}, {"op", "eq"}, {"rhs", 0.5}}, ConstraintRelation::Eq, "B6", "0.5"}}) {
    SCOPED_TRACE(c.value.dump());
    auto parsed = parse_solver_constraint(book, 0, c.value);
    // An assertion rather than an expectation, because the lines below dereference the result.
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->relation, c.relation);
    EXPECT_EQ(parsed->lhs_text, c.lhs);
    EXPECT_EQ(parsed->rhs_text, c.rhs_text);
  }
  SolverModel m;
  // Rows and columns count from zero, so these are B2 and B3, in the order that lower, upper and
  // integer are indexed below.
  m.variable_cells = {{1, 1}, {2, 1}};
  auto add = [&](const char* text) { m.constraints.push_back(*parse_solver_constraint(book, 0, JsonValue(text))); };
  add("B2 <= 10");
  add("B2 <= 7");
  add("B3 >= -5");
  add("B3 <= C1");
  add("B5 >= 4");
  // B2 takes the tighter of its two upper limits, 7 rather than 10, and its lower bound 0 comes
  // from the default non-negativity. For B3 the explicit -5 replaces that default instead of being
  // raised to 0.
  SolverBounds b = build_solver_bounds(m);
  EXPECT_EQ(b.lower, (std::vector<double>{0, -5}));
  EXPECT_EQ(b.upper[0], 7);
  EXPECT_TRUE(std::isinf(b.upper[1]));
  // Two constraints can't become bounds: B3 <= C1 has a cell on its right side, so B3 keeps an
  // infinite upper bound, and B5 is not a variable cell. They stay in the order they were added.
  ASSERT_EQ(b.constraints.size(), 2u);
  EXPECT_EQ(b.constraints[0].rhs_kind, 1u);
  EXPECT_EQ(b.constraints[1].op, ConstraintOp::Ge);
  EXPECT_EQ(b.constraints[1].rhs_constant, 4);
  // With non-negativity off, bin still limits B2 to 0 through 1 and marks it integer, while int
  // only marks B3 integer and leaves it without a lower bound.
  m.constraints.clear();
  add("B2 bin");
  add("B3 int");
  m.non_negative = false;
  b = build_solver_bounds(m);
  EXPECT_EQ(b.integer, (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(b.lower[0], 0);
  EXPECT_EQ(b.upper[0], 1);
  EXPECT_TRUE(std::isinf(b.lower[1]));
}

// The saved model's reference lists: each piece trimmed, absolute, under the
// model's sheet; empty pieces and pieces that are no range are dropped.
TEST(SolverParts, ReferenceLists) {
  // Each row gives the list, the model's sheet and the references wanted. One unreadable piece,
  // such as nope, drops out without losing its neighbours.
  expect_calls<std::string_view, std::string_view, std::vector<std::string>>(solver_range_list, {
      {" B1:B3 , , C5 ", "Plan", {"Plan!$B$1:$B$3", "Plan!$C$5"}},
      {"B1,nope,$D$2", "Plan", {"Plan!$B$1", "Plan!$D$2"}},
      // A typed sheet gives way to the model's sheet; a name with a space is quoted.
      {"Altro!A1:B2", "Dati 2024", {"'Dati 2024'!$A$1:$B$2"}},
      {"", "Plan", {}},
  });
  EXPECT_EQ(solver_reference_text("Plan", " A1:A1 "), "Plan!$A$1") << "one cell written as a cell";
  // A range with its second corner missing gives nothing; it is not cut down to the cell A1.
  EXPECT_EQ(solver_reference_text("Plan", "A1:"), std::nullopt);
}

TEST(SolverParts, BoundedLpAndBranchAndBound) {
  // The models hold a pointer to this counter, so it must outlive them, and the solves below share
  // it. It is large enough that only the case with its own zero budget runs out.
  uint64_t budget = 1'000'000;
  // min -x - y, x + 2y <= 4, 3x + y <= 6 (optimum x = 1.6, y = 1.2).
  BoundedLp lp{{-1, -1}, {{{1, 2}, ConstraintOp::Le, 4}, {{3, 1}, ConstraintOp::Le, 6}}, &budget};
  // At the optimum both rows are tight: 1.6 + 2 * 1.2 = 4 and 3 * 1.6 + 1.2 = 6, for an objective
  // of -2.8.
  const std::vector<double> zero{0, 0}, inf{INFINITY, INFINITY};
  SolveOutcome o = solve_bounded_lp(lp, zero, inf);
  ASSERT_EQ(o.kind, SolveOutcome::Kind::Solution);
  EXPECT_NEAR(o.values[0], 1.6, 1e-12);
  EXPECT_NEAR(o.values[1], 1.2, 1e-12);
  // A variable with lower 2 and upper 5, and one with only an upper bound.
  BoundedLp box{{1, -1}, {}, &budget};
  // With no rows each variable goes to the bound its cost favours: cost 1 sends the first to its
  // lower bound 2, and cost -1 sends the second to its upper bound 4, although it has no lower
  // bound.
  o = solve_bounded_lp(box, {2, -INFINITY}, {5, 4});
  EXPECT_EQ(o.values, (std::vector<double>{2, 4}));
  // A free variable minimised without rows is unbounded; x = 0 given twice.
  EXPECT_EQ(solve_bounded_lp({{1}, {}, &budget}, {-INFINITY}, {INFINITY}).kind, SolveOutcome::Kind::Unbounded);
  // The second equality is redundant, and a repeated row must not make the model look infeasible.
  o = solve_bounded_lp({{1}, {{{1}, ConstraintOp::Eq, 0}, {{1}, ConstraintOp::Eq, 0}}, &budget}, {0}, {INFINITY});
  ASSERT_EQ(o.kind, SolveOutcome::Kind::Solution);
  EXPECT_EQ(o.values[0], 0);
  uint64_t none = 0;
  // The answer here would simply be the lower bound 0, yet a spent budget is reported as such and
  // not as a solution.
  EXPECT_EQ(solve_bounded_lp({{1}, {}, &none}, {0}, {1}).kind, SolveOutcome::Kind::BudgetExhausted);
  // Integer: the same LP with both integer gives 2 (x=2,y=0 or x=0,y=2 or 1,1).
  auto relax = [&](const std::vector<double>& lo, const std::vector<double>& hi) { return solve_bounded_lp(lp, lo, hi); };
  o = branch_and_bound(zero, inf, {1, 1}, 0, 10000, relax);
  ASSERT_EQ(o.kind, SolveOutcome::Kind::Solution);
  EXPECT_TRUE(o.finished);
  // Only the objective is compared, since three integer points tie at -2 and any of them may be
  // returned. No integer point does better, because the relaxation already stops at -2.8.
  EXPECT_NEAR(o.objective, -2, 1e-9);
  // A node limit of 1 with a fractional root: no incumbent yet.
  EXPECT_EQ(branch_and_bound(zero, inf, {1, 1}, 0, 1, relax).kind, SolveOutcome::Kind::BudgetExhausted);
}

// A linear or integer model as a matrix: maximise or minimise c·x subject
// to rows, x >= 0 unless `free`, some variables integer.
struct LinearCase {
  const char* name;
  bool maximise;
  std::vector<double> c;
  // One inner vector for each constraint, as wide as c; ops and b run parallel to the rows.
  std::vector<std::vector<double>> a;
  std::vector<std::string> ops;
  std::vector<double> b;
  // Indexes into c of the integer variables, empty for a purely linear model.
  std::vector<int> integer;
  const char* status;  // our status word
};

// In production the optimum is (3, 1) with objective 11. In integer the relaxation gives (3, 1.5)
// and 21; rounding down gives (3, 1) and 19, but the integer optimum is (4, 0) with 20, so
// rounding is not enough. The knapsack items have no upper bound and may repeat: three of the
// third and one of the first weigh 9 and give 31. In degenerate all four rows meet at (1, 1).
std::vector<LinearCase> linear_cases() {
  return {
      {"production", true, {3, 2}, {{1, 1}, {1, 3}, {1, 0}}, {"<=", "<=", "<="}, {4, 6, 3}, {}, "optimal"},
      {"diet", false, {2, 3, 1}, {{1, 1, 1}, {2, 1, 0}, {0, 1, 3}}, {">=", ">=", ">="}, {10, 8, 9}, {}, "optimal"},
      {"degenerate", true, {1, 1}, {{1, 0}, {0, 1}, {1, 1}, {2, 2}}, {"<=", "<=", "<=", "<="}, {1, 1, 2, 4}, {},
       "optimal"},
      {"equality", false, {1, 2, 3}, {{1, 1, 1}, {1, -1, 0}}, {"=", "="}, {6, 1}, {}, "optimal"},
      {"knapsack", true, {10, 13, 7, 8, 9}, {{3, 4, 2, 3, 3}}, {"<="}, {9}, {0, 1, 2, 3, 4}, "optimal"},
      {"integer", true, {5, 4}, {{6, 4}, {1, 2}}, {"<=", "<="}, {24, 6}, {0, 1}, "optimal"},
      {"infeasible", true, {1, 1}, {{1, 1}, {1, 1}}, {"<=", ">="}, {1, 3}, {}, "infeasible"},
      {"unbounded", true, {1, 1}, {{1, -1}}, {"<="}, {1}, {}, "unbounded"},
  };
}

// Writes the model in the CPLEX LP text format that glpsol reads with --lp. Variables in that
// format are non-negative unless told otherwise, which matches the Solver's default, so no bounds
// section is written.
std::string lp_text(const LinearCase& m) {
  std::ostringstream out;
  // 17 significant digits carry a double through text unchanged, so both solvers get the same
  // coefficients.
  out.precision(17);
  out << (m.maximise ? "Maximize\n obj:" : "Minimize\n obj:");
  // The sign is written apart from the magnitude, so -1 for the second variable becomes " - 1 x1".
  // Zero coefficients are written too.
  auto term = [&](double k, std::size_t j) { out << (k < 0 ? " - " : " + ") << std::fabs(k) << " x" << j; };
  for (std::size_t j = 0; j < m.c.size(); ++j) term(m.c[j], j);
  out << "\nSubject To\n";
  for (std::size_t i = 0; i < m.a.size(); ++i) {
    out << " r" << i << ":";
    for (std::size_t j = 0; j < m.c.size(); ++j) term(m.a[i][j], j);
    out << " " << m.ops[i] << " " << m.b[i] << "\n";
  }
  if (!m.integer.empty()) {
    // The General section is what makes a variable integer for glpsol; it is left out for a purely
    // linear model.
    out << "General\n";
    for (int j : m.integer) out << " x" << j << "\n";
  }
  out << "End\n";
  return out.str();
}

// glpsol's objective for the model, or none (no glpsol, or no optimum).
std::optional<double> glpsol_objective(const LinearCase& m) {
  if (std::system("command -v glpsol > /dev/null 2>&1") != 0) return std::nullopt;
  // The process id keeps test processes that run at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("tavix_glpsol_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto lp = dir / (std::string(m.name) + ".lp");
  const auto out = dir / (std::string(m.name) + ".txt");
  // The stream is a temporary that closes at the end of this statement, so the model is fully on
  // disk before glpsol starts.
  std::ofstream(lp) << lp_text(m);
  const std::string cmd = "glpsol --lp '" + lp.string() + "' -o '" + out.string() + "' > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  std::ifstream in(out);
  std::string line;
  std::optional<double> objective;
  bool optimal = false;
  while (std::getline(in, line)) {
    // The search for OPTIMAL also matches INTEGER OPTIMAL, the status glpsol prints for a solved
    // integer model.
    if (line.find("Status:") != std::string::npos) optimal = line.find("OPTIMAL") != std::string::npos;
    // The label obj comes from lp_text, and the two must stay in step. "obj = " is 6 characters
    // long, so parsing starts at the number, and strtod stops at the text after it.
    if (auto at = line.find("obj = "); at != std::string::npos) objective = std::strtod(line.c_str() + at + 6, nullptr);
  }
  std::filesystem::remove_all(dir);
  // A printed objective counts only when the status line says it is optimal.
  return optimal ? objective : std::nullopt;
}

// Builds each matrix model as live formulas on a sheet, solves it with the simplex method, and
// compares the status and the objective with what glpsol finds for the same matrix.
TEST_F(SolverTest, LinearModelsAgreeWithGlpk) {
  const bool have_glpsol = std::system("command -v glpsol > /dev/null 2>&1") == 0;
  if (!have_glpsol) std::printf("glpsol is not installed: the optima are checked against known values only\n");
  int sheet_no = 1;
  for (const LinearCase& m : linear_cases()) {
    SCOPED_TRACE(m.name);
    // A sheet for each model keeps the cells typed for a wider model away from the next one.
    run("home.insertSheet", {{"name", m.name}, {"before", sheet_no++}});
    // Variables in row 1, the objective in A3, constraint rows from row 5.
    const std::size_t n = m.c.size();
    for (std::size_t j = 0; j < n; ++j) type(column_letters(uint32_t(j)) + "1", "0");
    const std::string vars = "A1:" + column_letters(uint32_t(n - 1)) + "1";
    // Starting from =0 lets each term be appended with a plus sign, whatever its own sign: costs 3
    // and 2 give =0+3.000000*A1+2.000000*B1, and a negative coefficient gives +-1.000000*B1.
    std::string objective = "=0";
    for (std::size_t j = 0; j < n; ++j) objective += "+" + std::to_string(m.c[j]) + "*" + column_letters(uint32_t(j)) + "1";
    type("A3", objective);
    JsonValue constraints = JsonValue::array();
    for (std::size_t i = 0; i < m.a.size(); ++i) {
      std::string f = "=0";
      for (std::size_t j = 0; j < n; ++j) f += "+" + std::to_string(m.a[i][j]) + "*" + column_letters(uint32_t(j)) + "1";
      const std::string cell = "A" + std::to_string(5 + i);
      type(cell, f);
      // The left side is the formula cell, not a variable, so the limit acts on the whole row. The
      // first production row becomes "A5 <= 4.000000".
      constraints.push_back(cell + " " + m.ops[i] + " " + std::to_string(m.b[i]));
    }
    for (int j : m.integer) constraints.push_back(column_letters(uint32_t(j)) + "1 int");
    JsonValue r = run("data.solver", {{"objective", "A3"},
                                      {"goal", m.maximise ? "max" : "min"},
                                      {"variables", vars},
                                      {"constraints", constraints},
                                      {"method", "simplex"}});
    EXPECT_EQ(r["status"], m.status) << r.dump();
    const std::optional<double> oracle = glpsol_objective(m);
    // Without an optimum the objective must be null and the workbook unchanged, and glpsol must
    // find no optimum either.
    if (std::string(m.status) != "optimal") {
      EXPECT_TRUE(r["objective"].is_null());
      EXPECT_EQ(r["changed"], false);
      if (have_glpsol) {
        EXPECT_FALSE(oracle.has_value());
      }
      continue;
    }
    ASSERT_TRUE(r["objective"].is_number()) << r.dump();
    const double ours = r["objective"].get<double>();
    if (have_glpsol) {
      ASSERT_TRUE(oracle.has_value());
      // The tolerance is relative for large objectives and never falls below 1e-9, so an optimum
      // near zero isn't held to an impossibly small difference.
      EXPECT_LE(std::fabs(ours - *oracle), 1e-9 * std::max(1.0, std::fabs(*oracle))) << ours << " vs " << *oracle;
    }
    // The solution is kept by default, so the objective cell, recalculated from the variables
    // written to the sheet, must agree with the reported value.
    EXPECT_NEAR(number("A3", window().workbook->active_sheet), ours, 1e-9);
  }
}

TEST_F(SolverTest, StatusesOfTheSimplexMethod) {
  type("A1", "0");
  type("A2", "0");
  // The status of a simplex run of the objective in B1 over A1:A2, which
  // changes no value.
  const auto status = [&](const char* objective, JsonValue p) {
    type("B1", objective);
    p["objective"] = "B1";
    p["variables"] = "A1:A2";
    p["method"] = "simplex";
    JsonValue r = run("data.solver", p);
    EXPECT_EQ(r["values"], JsonValue::object()) << objective;
    // If the response has no status, its whole text is returned, so a failed comparison shows what
    // came back.
    return r["status"].is_string() ? r["status"].get<std::string>() : r.dump();
  };
  // The default goal is to maximise, which is why 3*A1+2*A2 without constraints is unbounded. The
  // infeasible case asks for 10 where the limits allow at most 3 + 4 = 7. In the last case three
  // evaluations run out before the model can be judged.
  expect_calls<const char*, JsonValue, std::string>(status, {
      {"=A1*A1", JsonValue::object(), "notLinear"},
      {"=1/0", JsonValue::object(), "notLinear"},
      {"=3*A1+2*A2", {{"nonNegative", false}}, "unbounded"},
      {"=A1+A2", {{"goal", "value"}, {"value", 10}, {"constraints", {"A1 <= 3", "A2 <= 4"}}}, "infeasible"},
      {"=A1+A2", {{"maxEvaluations", 3}}, "iterationLimit"},
  });
}

// Nonlinear models with optima known by hand, run without naming a method, so the command's
// default is used. The check is on the cells after the run, each case with its own tolerance.
TEST_F(SolverTest, GrgFindsKnownOptima) {
  struct Case {
    const char* objective;
    std::vector<const char*> constraints;
    const char* goal;
    std::vector<double> start;
    std::vector<double> want;
    double tolerance;
  };
  // The first objective ignores A2, so A2 is expected to stay at its start of 0. Rosenbrock gets a
  // looser tolerance because its curved valley is nearly flat along the floor. In the third case
  // (2, 1) exceeds x + y = 2 by 1, and taking 0.5 off each gives (1.5, 0.5). In the last, x = 4 -
  // 2y turns x*y into 4y - 2y^2, which is largest at y = 1.
  const std::vector<Case> cases = {
      {"=(A1-3)^2", {}, "min", {0, 0}, {3, 0}, 1e-4},
      // Rosenbrock from the classic start.
      {"=100*(A2-A1^2)^2+(1-A1)^2", {}, "min", {-1.2, 1}, {1, 1}, 2e-2},
      // A constrained QP: min (x-2)^2 + (y-1)^2 with x + y <= 2 (optimum 1.5, 0.5).
      {"=(A1-2)^2+(A2-1)^2", {"C1 <= 2"}, "min", {0, 0}, {1.5, 0.5}, 1e-3},
      // max x*y on x + 2y = 4 (x = 2, y = 1).
      {"=A1*A2", {"C1 = 4"}, "max", {1, 1}, {2, 1}, 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objective);
    type("A1", std::to_string(c.start[0]));
    type("A2", std::to_string(c.start[1]));
    type("B1", c.objective);
    // C1 is typed in every case but matters only where a constraint names it. It holds A1+2*A2 for
    // the product objective and A1+A2 for the others.
    type("C1", std::string(c.objective).find("A1*A2") != std::string::npos ? "=A1+2*A2" : "=A1+A2");
    JsonValue constraints = JsonValue::array();
    for (const char* k : c.constraints) constraints.push_back(k);
    // Non-negativity is off because the Rosenbrock case starts from -1.2.
    JsonValue r = run("data.solver", {{"objective", "B1"},
                                      {"goal", c.goal},
                                      {"variables", "A1:A2"},
                                      {"constraints", constraints},
                                      {"nonNegative", false},
                                      {"maxEvaluations", 200000}});
    EXPECT_NE(r["status"], "infeasible") << r.dump();
    EXPECT_NEAR(number("A1"), c.want[0], c.tolerance) << r.dump();
    EXPECT_NEAR(number("A2"), c.want[1], c.tolerance) << r.dump();
  }
}

TEST_F(SolverTest, EvolutionaryRepeatsForASeed) {
  type("A1", "7");
  // The minimum is 0 at A1 = 2.5, where ABS has a kink, and the objective jumps by 1 above 8. The
  // start at 7 scores 4.5.
  type("B1", "=ABS(A1-2.5)+IF(A1>8,1,0)");
  // A1 is put back to 7 before each run, so the seed is the only difference between runs. The one
  // constraint gives the upper bound, and the default non-negativity gives the lower bound the
  // method requires.
  auto solve = [&](int seed) {
    type("A1", "7");
    return run("data.solver", {{"objective", "B1"},
                               {"goal", "min"},
                               {"variables", "A1"},
                               {"constraints", {"A1 <= 10"}},
                               {"method", "evolutionary"},
                               {"randomSeed", seed},
                               {"keep", false},
                               {"saveModel", false}});
  };
  JsonValue a = solve(0), b = solve(0), c = solve(1);
  EXPECT_EQ(a["values"], b["values"]);
  EXPECT_EQ(a["evaluations"], b["evaluations"]);
  EXPECT_NEAR(a["values"]["A1"].get<double>(), 2.5, 1e-6);
  // Both seeds should reach 2.5, so the number of evaluations, not the solution, is what tells
  // their searches apart.
  EXPECT_NE(a["evaluations"], c["evaluations"]);
  EXPECT_EQ(a["changed"], false);
  EXPECT_EQ(number("A1"), 7);
}

TEST_F(SolverTest, SavedModelRoundTripAndDialog) {
  // A space in the sheet name forces quotes around it in the saved references.
  run("sheet.rename", {{"name", "Data 2025"}});
  type_cells({{"B2", "1"}, {"B3", "1"}, {"C2", "4"}, {"B10", "=B2+B3"}});
  JsonValue r = run("data.solver", {{"objective", "B10"},
                                    {"variables", "B2:B3"},
                                    {"constraints", {"B2 <= 10.50", "B2:B3 <= C2", "B3 int"}},
                                    {"method", "simplex"}});
  EXPECT_EQ(r["status"], "optimal");
  auto formula = [&](const char* name) {
    for (const DefinedName& n : *window().workbook->names) {
      if (n.name == name) return n.formula;
    }
    return std::string("(none)");
  };
  // The limit typed as 10.50 is saved as the number 10.5, relation code 4 stands for int and
  // engine code 2 for simplex. No population size is saved for this simplex run, which gave none.
  expect_each(formula, {
      {"solver_opt", "'Data 2025'!$B$10"}, {"solver_adj", "'Data 2025'!$B$2:$B$3"}, {"solver_rhs1", "10.5"},
      {"solver_rhs2", "'Data 2025'!$C$2"}, {"solver_rel3", "4"}, {"solver_eng", "2"}, {"solver_ssz", "(none)"},
  });
  // No objective: the saved model and a dialog request; nothing changes.
  const WorkbookRef before = window().workbook;
  JsonValue dialog = run("data.solver");
  EXPECT_EQ(dialog["model"]["objective"], "B10");
  // The texts are rebuilt from the saved names, so the limit shows as 10.5, and references lose
  // the sheet name and the dollar signs.
  EXPECT_EQ(dialog["model"]["constraints"], (JsonValue{"B2 <= 10.5", "B2:B3 <= C2", "B3 int"}));
  EXPECT_EQ(dialog["model"]["method"], "simplex");
  EXPECT_EQ(state.ui_requests.back().name, "solver");
  // Comparing pointers is stricter than comparing contents: even an equal copy of the workbook
  // would count as a change.
  EXPECT_EQ(window().workbook.get(), before.get());
  // A second run with one constraint leaves one constraint triple.
  run("data.solver", {{"objective", "B10"}, {"variables", "B2:B3"}, {"constraints", {"B2:B3 <= 3"}}, {"keep", false}});
  // Leftover triples from the first model would be read back as constraints of the new one. The
  // model is saved even though keep is false.
  EXPECT_EQ(formula("solver_lhs2"), "(none)");
  // Runs from the saved names alone. The status is converged where the first run said optimal,
  // since the second run named no method and so replaced the saved simplex choice.
  EXPECT_EQ(run("data.solver", {{"saved", true}, {"keep", false}})["status"], "converged");
}

// The model as the XLSX save writes it: hidden names of the model's sheet,
// in the order other programs read them, numbers in plain decimals whatever
// the size, and read back from the file as the same model.
TEST_F(SolverTest, SavedModelInTheWorkbookFile) {
  run("sheet.rename", {{"name", "Data 2025"}});
  type_cells({{"B2", "1"}, {"B3", "1"}, {"B4", "1"}, {"C2", "4"}, {"C3", "4"}, {"C4", "4"}, {"D1", "1"},
              {"B5", "=B2+B3"}, {"B10", "=B2+B3+B4+D1"}});
  // The target 0.0000000001 is small enough that default number formatting would use an exponent.
  // B4 and D1 have no upper bound, so requireBounds must be false for the Evolutionary method to
  // start. The evaluation limit keeps the run short.
  JsonValue r = run("data.solver", {{"objective", "B10"},
                                    {"goal", "value"},
                                    {"value", 0.0000000001},
                                    {"variables", "B2:B4, D1"},
                                    {"constraints", {"B5 <= 10", "B2:B4 >= C2:C4", "B2 int", "B3 bin"}},
                                    {"method", "evolutionary"},
                                    {"populationSize", 12},
                                    {"mutationRate", 0.075},
                                    {"randomSeed", 7},
                                    {"requireBounds", false},
                                    {"maxEvaluations", 50},
                                    {"keep", false}});
  // How the search ends doesn't matter here, only that the request was accepted and its model
  // saved.
  ASSERT_TRUE(r.contains("status")) << r.dump();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tavix_solver_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "modello.xlsx").string();
  run("file.save", {{"path", path}});
  const auto bytes = read_file_limited(path);
  ASSERT_TRUE(bytes);
  auto package = ZipPackage::open(std::string(bytes->begin(), bytes->end()));
  ASSERT_TRUE(package);
  const auto workbook = package->read_part("xl/workbook.xml");
  // Two checks, one for reading the part and one for the part being present, before the text is
  // used.
  ASSERT_TRUE(workbook && *workbook);
  const std::string q = "'Data 2025'";
  // Relations 1, 3, 4 and 5 are <=, >=, int and bin, and the last two carry a quoted word as their
  // right side. Yes and no are saved as 1 and 2, so requireBounds false appears as 2.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"solver_opt", q + "!$B$10"}, {"solver_typ", "3"}, {"solver_val", "0.0000000001"},
      {"solver_adj", q + "!$B$2:$B$4," + q + "!$D$1"},
      {"solver_lhs1", q + "!$B$5"}, {"solver_rel1", "1"}, {"solver_rhs1", "10"},
      {"solver_lhs2", q + "!$B$2:$B$4"}, {"solver_rel2", "3"}, {"solver_rhs2", q + "!$C$2:$C$4"},
      {"solver_lhs3", q + "!$B$2"}, {"solver_rel3", "4"}, {"solver_rhs3", "\"integer\""},
      {"solver_lhs4", q + "!$B$3"}, {"solver_rel4", "5"}, {"solver_rhs4", "\"binary\""},
      {"solver_num", "4"}, {"solver_neg", "1"}, {"solver_eng", "3"}, {"solver_ssz", "12"}, {"solver_mrt", "0.075"},
      {"solver_rsd", "7"}, {"solver_rbv", "2"}, {"solver_ver", "3"},
  };
  // Each search starts where the previous match ended, so names that are all present but out of
  // order still fail.
  std::size_t at = 0;
  for (const auto& [name, value] : names) {
    const std::string element =
        "<definedName name=\"" + name + "\" localSheetId=\"0\" hidden=\"1\">" + value + "</definedName>";
    const std::size_t found = (*workbook)->find(element, at);
    EXPECT_NE(found, std::string::npos) << element;
    // After a miss the position stays put, so one missing name doesn't fail all those after it.
    if (found != std::string::npos) at = found + element.size();
  }
  // The file read back holds the same model for the dialog.
  run("file.open", {{"path", path}});
  std::filesystem::remove_all(dir);
  const JsonValue model = run("data.solver")["model"];
  EXPECT_EQ(model["objective"], "B10");
  EXPECT_EQ(model["goal"], "value");
  EXPECT_EQ(model["value"], 0.0000000001);
  EXPECT_EQ(model["variables"], "B2:B4,D1");
  EXPECT_EQ(model["constraints"], (JsonValue{"B5 <= 10", "B2:B4 >= C2:C4", "B2 int", "B3 bin"}));
  EXPECT_EQ(model["method"], "evolutionary");
  EXPECT_EQ(model["populationSize"], 12);
  EXPECT_EQ(model["mutationRate"], 0.075);
  EXPECT_EQ(model["randomSeed"], 7);
  EXPECT_EQ(model["requireBounds"], false);
}

TEST_F(SolverTest, AnswerAndLimitsReports) {
  type("B2", "0");
  type("B10", "=3*B2");
  JsonValue r = run("data.solver", {{"objective", "B10"},
                                    {"variables", "B2"},
                                    {"constraints", {"B2 <= 10"}},
                                    {"method", "simplex"},
                                    {"reports", {"Limits", " answer ", "limits"}}});
  // Report names are trimmed and matched without regard to case, and the repeated limits is
  // dropped. The reports keep the order in which they were first asked for.
  EXPECT_EQ(r["reports"], (JsonValue{"Limits Report 1", "Answer Report 1"}));
  const Workbook& book = *window().workbook;
  // Both reports are placed before the model's sheet, which moves to index 2 and stays active.
  ASSERT_EQ(book.sheets.size(), 3u);
  EXPECT_EQ(book.sheet(2)->name, "Sheet1");
  EXPECT_EQ(book.active_sheet, 2u);
  const Sheet& limits = *book.sheet(0);
  EXPECT_EQ(limits.value_at(0, 0).display_text(), "Tabellium Limits Report");
  // Row 8: $B$2, name, 10, lower 0 -> 0, upper 10 -> 30.
  EXPECT_EQ(limits.value_at(7, 1).display_text(), "$B$2");
  EXPECT_EQ(limits.value_at(7, 3).as_number(), 10);
  EXPECT_NEAR(limits.value_at(7, 4).as_number(), 0, 1e-9);
  EXPECT_NEAR(limits.value_at(7, 6).as_number(), 10, 1e-9);
  EXPECT_NEAR(limits.value_at(7, 7).as_number(), 30, 1e-9);
  const Sheet& answer = *book.sheet(1);
  EXPECT_EQ(answer.value_at(4, 0).display_text(), "Engine: Simplex LP");
  EXPECT_EQ(answer.value_at(6, 0).display_text(), "Objective Cell (Max)");
  EXPECT_EQ(answer.value_at(12, 5).display_text(), "Contin");
  EXPECT_EQ(answer.value_at(14, 0).display_text(), "Constraints");
  EXPECT_EQ(answer.value_at(16, 4).display_text(), "$B$2<=10");
  // B2 ends at 10, exactly its limit, so the constraint is binding.
  EXPECT_EQ(answer.value_at(16, 5).display_text(), "Binding");
  EXPECT_EQ(error_of("data.solverReport", {{"reports", {"answers"}}}),
            "invalid parameters for `data.solverReport`: unknown report \"answers\" (answer or limits)");
  // A bare string is refused even though the word in it is a valid report; only an array is
  // accepted.
  EXPECT_EQ(error_of("data.solverReport", {{"reports", "answer"}}),
            "invalid parameters for `data.solverReport`: `reports` must be an array of answer and limits");
}

TEST_F(SolverTest, RefusedLimitsReportLeavesTheWorkbookAsItWas) {
  // Refused before anything is written: the solution, the saved model and
  // the Answer report asked beside it all stay out.
  type("B2", "1");
  type("B10", "=3*B2");
  // The second model has a lower and an upper bound on B2, so the missing-bounds refusal can't
  // answer in place of the report's.
  expect_refused("data.solver", {
      // An integer variable.
      {{{"objective", "B10"}, {"variables", "B2"}, {"constraints", {"B2 <= 10", "B2 int"}}, {"method", "simplex"},
        {"reports", {"answer", "limits"}}},
       "The Limits report doesn't apply to models with integer or binary constraints."},
      // The Evolutionary method.
      {{{"objective", "B10"}, {"variables", "B2"}, {"constraints", {"B2 <= 10", "B2 >= 0"}},
        {"method", "evolutionary"}, {"reports", {"limits"}}},
       "The Limits report is available for Simplex LP and GRG Nonlinear."},
  });
  EXPECT_EQ(number("B2"), 1);
  // Without the Limits report the same integer model solves.
  JsonValue r = run("data.solver", {{"objective", "B10"}, {"variables", "B2"}, {"constraints", {"B2 <= 10", "B2 int"}},
                                    {"method", "simplex"}, {"reports", {"answer"}}});
  EXPECT_EQ(r["reports"], (JsonValue{"Answer Report 1"}));
  EXPECT_EQ(number("B2", 1), 10);  // the report sheet comes first
}

TEST_F(SolverTest, ModelWithErrorsLeavesTheSheet) {
  type("A1", "1");
  type("B1", "=A1/0");
  const WorkbookRef before = window().workbook;
  // Saving the model would add names to the workbook and defeat the pointer comparison below, so
  // it is turned off.
  JsonValue r = run("data.solver", {{"objective", "B1"}, {"variables", "A1"}, {"saveModel", false}});
  EXPECT_EQ(r["status"], "infeasible");
  EXPECT_EQ(r["changed"], false);
  EXPECT_EQ(window().workbook.get(), before.get());
  // A circular objective is an error value like any other.
  type("C1", "=C1+A1");
  r = run("data.solver", {{"objective", "C1"}, {"variables", "A1"}, {"method", "simplex"}, {"saveModel", false}});
  // The same kind of failure has two names: an objective that is an error value gives infeasible
  // with the default method and notLinear with simplex.
  EXPECT_EQ(r["status"], "notLinear");
  EXPECT_EQ(number("A1"), 1);
}

}  // namespace
}  // namespace tavix
