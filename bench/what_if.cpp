// What-if analysis and the Solver, each run as a user runs it: one command
// through `execute_command` (parameters, private what-if copy, trials,
// edit session and commit).
//
//  - BM_GoalSeekChain: goal seek of the last cell of a 100,000-formula
//    chain, 100 trials (Maximum Iterations 100, an unreachable tolerance);
//    goal 0.5 s;
//  - BM_DataTableTwoVariable: a 100 x 100 two-variable table over a model
//    of 1,000 formulas; goal 2 s;
//  - BM_SimplexDense: an LP of 200 variables and 200 constraints (each
//    constraint a SUMPRODUCT row); goal 0.5 s;
//  - BM_GrgSmooth: a 50-variable separable quadratic with one linear
//    constraint; goal 2 s;
//  - BM_KnapsackBranchAndBound: 30 binary variables, one weight row; goal 1 s;
//  - BM_DescriptiveStatistics: the toolpak's descriptive statistics of
//    1,000,000 numbers; goal 200 ms;
//  - BM_RegressionSixteen: regression on 16 X columns at the input limit
//    (62,500 rows), with the residual table.
// Every iteration starts from the same untouched workbook (the window is
// rebuilt outside the timing). Times are wall-clock milliseconds.
//
// TAVIX_BENCH_SMOKE=1 shrinks every size so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/engine_bench.h"
#include "bench/smoke.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

namespace {

using tavix::Cell;
using tavix::EngineState;
using tavix::JsonValue;
using tavix::Value;

using tavix_bench::measure;
using tavix_bench::measure_command;
using tavix_bench::smoke;

uint32_t size_or_smoke(uint32_t n, uint32_t small) { return smoke() ? small : n; }

void put_formula(tavix::Sheet& sheet, uint32_t row, uint32_t col, const std::string& text) {
  // The language first, so every record holds its parsed tree as a typed
  // formula does (without it the text alone is kept and each evaluation
  // parses it again).
  tavix::install_default_formula_language();
  sheet.cells.put(row, col, Cell::from_formula(tavix::Formula::parse_input(text)));
}
void put_number(tavix::Sheet& sheet, uint32_t row, uint32_t col, double x) {
  sheet.cells.put(row, col, Cell::from_value(Value::number(x)));
}

void BM_GoalSeekChain(benchmark::State& state) {
  const uint32_t n = size_or_smoke(100'000, 1'000);
  tavix::Workbook wb;
  tavix::Sheet& sheet = wb.sheets[0].make_mut();
  put_number(sheet, 0, 0, 1);
  put_formula(sheet, 0, 1, "=A1*1.0000001");
  for (uint32_t r = 1; r < n; ++r) put_formula(sheet, r, 1, "=B" + std::to_string(r) + "+1");
  wb.calc.max_iterations = 100;
  wb.calc.max_change = 1e-300;
  const JsonValue params{{"set", "B" + std::to_string(n)}, {"to", -12345.678}, {"changing", "A1"}};
  measure_command(state, wb, "data.goalSeek", params);
}

void BM_DataTableTwoVariable(benchmark::State& state) {
  const uint32_t side = size_or_smoke(100, 5);
  tavix::Workbook wb;
  tavix::Sheet& sheet = wb.sheets[0].make_mut();
  // Inputs A1 and A2; a model of 1,000 formulas in column C; the result C1000.
  put_number(sheet, 0, 0, 1);
  put_number(sheet, 1, 0, 2);
  put_formula(sheet, 0, 2, "=A1+A2");
  for (uint32_t r = 1; r < 1000; ++r) put_formula(sheet, r, 2, "=C" + std::to_string(r) + "*0.5+A1-A2");
  // The table at E1: corner =C1000, inputs across row 1 and down column E.
  put_formula(sheet, 0, 4, "=C1000");
  for (uint32_t k = 1; k <= side; ++k) {
    put_number(sheet, 0, 4 + k, k);
    put_number(sheet, k, 4, k * 2.0);
  }
  const std::string range = "E1:" + tavix::column_letters(4 + side) + std::to_string(side + 1);
  const JsonValue params{{"range", range}, {"rowInput", "A1"}, {"columnInput", "A2"}};
  measure_command(state, wb, "data.dataTable", params);
}

// A Solver model's workbook: `n` variables in the first row, all 0.
struct SolverSheet {
  explicit SolverSheet(uint32_t count) : n(count), last(tavix::column_letters(count - 1)) {
    for (uint32_t j = 0; j < n; ++j) put_number(sheet, 0, j, 0);
  }
  // The variables' cells, A1 to the last column.
  std::string variables() const { return "A1:" + last + "1"; }
  // =SUMPRODUCT of the variables and row `row` (counted from 1).
  std::string sumproduct_with(uint32_t row) const {
    const std::string r = std::to_string(row);
    return "=SUMPRODUCT(" + variables() + ",A" + r + ":" + last + r + ")";
  }

  uint32_t n;
  tavix::Workbook wb;
  tavix::Sheet& sheet = wb.sheets[0].make_mut();
  std::string last;  // the last variable's column letters
};

// Variables in row 1 (columns A..), coefficients below; constraint i in
// column A of row 300 + i as SUMPRODUCT of its coefficient row.
void BM_SimplexDense(benchmark::State& state) {
  SolverSheet m(size_or_smoke(200, 10));
  std::mt19937_64 random(7);
  for (uint32_t j = 0; j < m.n; ++j) put_number(m.sheet, 1, j, double(1 + random() % 20));  // objective coefficients
  JsonValue constraints = JsonValue::array();
  for (uint32_t i = 0; i < m.n; ++i) {
    const uint32_t row = 2 + i;
    for (uint32_t j = 0; j < m.n; ++j) put_number(m.sheet, row, j, double(1 + random() % 9));
    put_formula(m.sheet, 300 + i, 0, m.sumproduct_with(row + 1));
    constraints.push_back("A" + std::to_string(301 + i) + " <= " + std::to_string(100 + random() % 900));
  }
  put_formula(m.sheet, 299, 1, m.sumproduct_with(2));
  const JsonValue params{{"objective", "B300"}, {"variables", m.variables()}, {"constraints", constraints},
                         {"method", "simplex"}, {"saveModel", false}};
  measure_command(state, m.wb, "data.solver", params);
}

void BM_GrgSmooth(benchmark::State& state) {
  SolverSheet m(size_or_smoke(50, 5));
  std::string objective = "=0";
  for (uint32_t j = 0; j < m.n; ++j) {
    const std::string c = tavix::column_letters(j) + "1";
    objective += "+(" + c + "-" + std::to_string(j % 7 + 1) + ")^2";
  }
  put_formula(m.sheet, 2, 0, objective);
  put_formula(m.sheet, 3, 0, "=SUM(" + m.variables() + ")");
  const JsonValue params{{"objective", "A3"}, {"goal", "min"}, {"variables", m.variables()},
                         {"constraints", {"A4 <= " + std::to_string(2 * m.n)}}, {"saveModel", false},
                         {"maxEvaluations", 200000}};
  measure_command(state, m.wb, "data.solver", params);
}

void BM_KnapsackBranchAndBound(benchmark::State& state) {
  SolverSheet m(size_or_smoke(30, 8));
  std::mt19937_64 random(11);
  double total = 0;
  for (uint32_t j = 0; j < m.n; ++j) {
    put_number(m.sheet, 1, j, double(10 + random() % 90));  // values
    const double w = double(5 + random() % 45);
    put_number(m.sheet, 2, j, w);  // weights
    total += w;
  }
  put_formula(m.sheet, 4, 0, m.sumproduct_with(2));
  put_formula(m.sheet, 5, 0, m.sumproduct_with(3));
  const JsonValue params{{"objective", "A5"}, {"variables", m.variables()},
                         {"constraints", {"A6 <= " + std::to_string(int(total / 2)), m.variables() + " bin"}},
                         {"method", "simplex"}, {"saveModel", false}};
  measure_command(state, m.wb, "data.solver", params);
}

// Descriptive statistics (the thirteen summary rows and a confidence row)
// of 1,000,000 numbers in one column, written into a new sheet; goal 200 ms.
void BM_DescriptiveStatistics(benchmark::State& state) {
  const uint32_t n = size_or_smoke(1'000'000, 1'000);
  tavix::Workbook wb;
  tavix::Sheet& sheet = wb.sheets[0].make_mut();
  std::mt19937_64 random(11);
  std::normal_distribution<double> normal(50, 12);
  for (uint32_t r = 0; r < n; ++r) put_number(sheet, r, 0, std::round(normal(random) * 100) / 100);
  const JsonValue params{{"tool", "descriptive"}, {"range", "A1:A" + std::to_string(n)}, {"confidence", 95}};
  measure_command(state, wb, "data.analysisToolPak", params);
}

// Regression on 16 X columns of 62,500 rows: the 1,000,000 cells an input
// range may hold; the 1,000,000 x 16 would be 16 times that limit.
void BM_RegressionSixteen(benchmark::State& state) {
  const uint32_t n = size_or_smoke(62'500, 100), k = 16;
  tavix::Workbook wb;
  tavix::Sheet& sheet = wb.sheets[0].make_mut();
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> unit(0, 1);
  for (uint32_t r = 0; r < n; ++r) {
    double y = 3;
    for (uint32_t j = 0; j < k; ++j) {
      const double x = unit(random);
      put_number(sheet, r, 1 + j, x);
      y += (j + 1) * x;
    }
    put_number(sheet, r, 0, y + unit(random));
  }
  const JsonValue params{{"tool", "regression"}, {"inputY", "A1:A" + std::to_string(n)},
                         {"inputX", "B1:Q" + std::to_string(n)}, {"residuals", true}};
  measure_command(state, wb, "data.analysisToolPak", params);
}

BENCHMARK(BM_GoalSeekChain)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);
BENCHMARK(BM_DataTableTwoVariable)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);
BENCHMARK(BM_SimplexDense)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);
BENCHMARK(BM_GrgSmooth)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);
BENCHMARK(BM_KnapsackBranchAndBound)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);
BENCHMARK(BM_DescriptiveStatistics)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);
BENCHMARK(BM_RegressionSixteen)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);

}  // namespace

BENCHMARK_MAIN();
