// The engine's busiest path: typing into a cell. Each `cell.set` runs the
// whole command execution (lookup, snapshot, parser, edit session, commit
// with recalculation, log entry, undo step) while the window keeps its full
// history of 100 undo steps.
//
// Goal: the time per command does not grow with the sheet's size, and the
// memory stays near one copy of the sheet plus the bands the commands
// changed (undo steps share every unchanged band). Reported per run:
//  - median_us, p90_us: time per command;
//  - sheet_mb: live heap after building the sheet (one copy);
//  - end_mb: live heap after the commands, with 100 undo steps kept;
//  - peak_rss_mb: the process's peak resident size.
// BM_CellSetWithDependents types into cells that 10,000 formulas read.
// BM_CellSetSpillingMillion enters =MAKEARRAY(1000,1000,LAMBDA(r,c,r)), whose
// result spills over a million cells (goal: under 0.5 s), then replaces it.
//
// TAVIX_BENCH_SMOKE=1 shrinks every size so CTest can run the program once.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/process_usage.h"
#include "sheet/calc/graph_build.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/formula/language.h"

#include "bench/alloc_counter.h"
#include "bench/smoke.h"


namespace {

using tavix::Cell;
using tavix::EngineState;
using tavix::JsonValue;
using tavix::Value;

using tavix_bench::peak_rss_mb;
using tavix_bench::smoke;

constexpr uint32_t kCols = 10;

double megabytes(long long bytes) { return double(bytes) / (1024.0 * 1024.0); }

// A blank window whose first sheet holds rows x kCols numbers, installed as
// the window's opened workbook.
void build_sheet(EngineState& engine, uint32_t rows) {
  engine.new_blank_window();
  tavix::WorkbookWindow& w = *engine.active_window();
  tavix::Sheet& sheet = *w.workbook_mut().sheet_mut(0);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < kCols; ++c) sheet.cells.put(r, c, Cell::from_value(Value::number(r * 16.0 + c)));
  }
  w.saved_workbook = w.workbook;
  tavix::build_dependencies(w.calc, *w.workbook);
}

bool type_cell(EngineState& engine, uint32_t row, uint32_t col, double value) {
  JsonValue params = JsonValue::object();
  params["cell"] = tavix::CellRef{row, col}.to_a1();
  params["input"] = std::to_string(value);
  return tavix::execute_command(engine, "cell.set", std::move(params)).has_value();
}

void report(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p90_us"] = micros[micros.size() * 9 / 10];
  state.counters["commands"] = double(micros.size());
}

// 10,000 `cell.set` into a sheet of `range(0)` stored cells, 100 undo steps
// kept throughout.
void BM_CellSetIntoLargeSheet(benchmark::State& state) {
  tavix::install_default_formula_language();
  const uint32_t cells = smoke() ? 1000 : uint32_t(state.range(0));
  const uint32_t rows = cells / kCols;
  const int commands = smoke() ? 100 : 10000;
  for (auto _ : state) {
    state.PauseTiming();
    EngineState engine;
    build_sheet(engine, rows);
    const long long sheet_bytes = tavix_bench::live_bytes.load();
    // Fill the history first, so every measured command also drops the
    // oldest step.
    for (int i = 0; i < int(tavix::kMaxUndoSteps); ++i) type_cell(engine, uint32_t(i) % rows, 3, -i);
    std::vector<double> micros;
    micros.reserve(std::size_t(commands));
    uint64_t row = 0;
    state.ResumeTiming();
    for (int i = 0; i < commands; ++i) {
      row = (row + 7919) % rows;
      const auto start = std::chrono::steady_clock::now();
      const bool ok = type_cell(engine, uint32_t(row), uint32_t(i) % kCols, i * 0.5);
      const auto end = std::chrono::steady_clock::now();
      if (!ok) state.SkipWithError("cell.set failed");
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    state.PauseTiming();
    if (engine.active_window()->undo.size() != tavix::kMaxUndoSteps) state.SkipWithError("undo steps not kept");
    report(state, micros);
    state.counters["sheet_mb"] = megabytes(sheet_bytes);
    state.counters["end_mb"] = megabytes(tavix_bench::live_bytes.load());
    state.counters["peak_rss_mb"] = peak_rss_mb();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CellSetIntoLargeSheet)->Arg(10'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// 100,000 `cell.set` into column A while 10,000 formulas in column B read
// it (B(r) = A(r) * 2): each command recalculates the one formula that
// depends on the typed cell.
void BM_CellSetWithDependents(benchmark::State& state) {
  tavix::install_default_formula_language();
  const uint32_t formulas = smoke() ? 100 : 10000;
  const int commands = smoke() ? 200 : 100000;
  for (auto _ : state) {
    state.PauseTiming();
    EngineState engine;
    engine.new_blank_window();
    JsonValue rows = JsonValue::array();
    for (uint32_t r = 0; r < formulas; ++r) {
      rows.push_back(JsonValue::array({double(r), "=A" + std::to_string(r + 1) + "*2"}));
    }
    if (!tavix::execute_command(engine, "range.setValues", {{"range", "A1"}, {"values", rows}})) {
      state.SkipWithError("setup failed");
    }
    std::vector<double> micros;
    micros.reserve(std::size_t(commands));
    state.ResumeTiming();
    uint64_t row = 0;
    for (int i = 0; i < commands; ++i) {
      row = (row + 7919) % formulas;
      const auto start = std::chrono::steady_clock::now();
      const bool ok = type_cell(engine, uint32_t(row), 0, i);
      const auto end = std::chrono::steady_clock::now();
      if (!ok) state.SkipWithError("cell.set failed");
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    state.PauseTiming();
    const tavix::Sheet& sheet = *engine.active_window()->workbook->sheet(0);
    if (sheet.value_at(uint32_t(row), 1).as_number() != 2.0 * (commands - 1)) state.SkipWithError("not recalculated");
    report(state, micros);
    state.counters["peak_rss_mb"] = peak_rss_mb();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CellSetWithDependents)->Iterations(1)->Unit(benchmark::kMillisecond);

// One `cell.set` of a formula spilling 1000 x 1000 values into an empty
// window, then one replacing it with a number (the spill goes away): each
// timed to the end of its recalculation, undo step included.
void BM_CellSetSpillingMillion(benchmark::State& state) {
  tavix::install_default_formula_language();
  const std::string n = smoke() ? "10" : "1000";
  const double cells = smoke() ? 100 : 1e6;
  for (auto _ : state) {
    state.PauseTiming();
    EngineState engine;
    engine.new_blank_window();
    JsonValue params = JsonValue::object();
    params["cell"] = "A1";
    params["input"] = "=MAKEARRAY(" + n + "," + n + ",LAMBDA(r,c,r))";
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (!tavix::execute_command(engine, "cell.set", std::move(params))) state.SkipWithError("cell.set failed");
    auto end = std::chrono::steady_clock::now();
    const double enter_ms = std::chrono::duration<double, std::milli>(end - start).count();
    start = std::chrono::steady_clock::now();
    if (!type_cell(engine, 0, 0, 1)) state.SkipWithError("cell.set failed");
    end = std::chrono::steady_clock::now();
    state.PauseTiming();
    const tavix::Sheet& sheet = *engine.active_window()->workbook->sheet(0);
    if (!sheet.spills.empty()) state.SkipWithError("the spill stayed");
    state.counters["enter_ms"] = enter_ms;
    state.counters["replace_ms"] = std::chrono::duration<double, std::milli>(end - start).count();
    state.counters["spilled"] = cells - 1;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CellSetSpillingMillion)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
