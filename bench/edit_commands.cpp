// The editing family on a large sheet: 1,000 x 1,000 cells, one column in
// ten formulas (100,000 of them), the rest numbers. Each benchmark runs one
// command through `execute_command`, so the figures include the edit
// session, the commit with its recalculation and the undo step:
//  - BM_CopyBlockText: `edit.copy` of the whole block (its text form);
//  - BM_PasteOutsideText: `edit.paste` of that text as if from another
//    program, every cell typed through the cell-input parser;
//  - BM_PasteSpecialBlock: `edit.pasteSpecial` of the copied block (all,
//    then values) beside it, formulas shifted, styles and validations kept;
//  - BM_ClearContents: `edit.clearContents` of the whole block;
//  - BM_FillDownFormulas: `edit.fillDown` of a row of ten formulas over
//    100,000 rows (a sheet of its own); BM_FillDownApart: the same fill's
//    two halves timed apart, the fill alone (the cells written into the
//    edit's working copy: the measured time) and the recalculation its
//    commit runs on them (recalc_ms);
//  - BM_FindAll / BM_ReplaceAll: `edit.find` with `all` and `edit.replace`
//    over the block (every cell holding "7" somewhere matches; about 420,000
//    results); BM_FindNext: the same search moving to the next match;
//  - BM_AutoFillSeries: `edit.autoFill` of a two-number trend over 100,000
//    rows.
// Reported: peak_rss_mb (the process's peak resident size) and, for the
// changing commands, undo_us (the undo that follows: one workbook swap and
// a rebuild of the calculation state).
//
// TAVIX_BENCH_SMOKE=1 shrinks the block to 100 x 100 so CTest runs it once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/process_usage.h"
#include "bench/smoke.h"
#include "sheet/calc/graph_build.h"
#include "sheet/calc/recalc.h"
#include "sheet/engine/cmd/fill.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/memory_reuse.h"
#include "sheet/formula/language.h"

namespace {

using tavix::Cell;
using tavix::EngineState;
using tavix::JsonValue;

using tavix_bench::cpu_ms;
using tavix_bench::peak_rss_mb;
using tavix_bench::smoke;

uint32_t side() { return smoke() ? 100 : 1000; }

std::string block_a1() { return "A1:" + tavix::CellRef{side() - 1, side() - 1}.to_a1(); }

void build_sheet(EngineState& engine) {
  tavix::install_default_formula_language();
  engine.new_blank_window();
  tavix::WorkbookWindow& w = *engine.active_window();
  tavix::Sheet& sheet = *w.workbook_mut().sheet_mut(0);
  const uint32_t n = side();
  for (uint32_t r = 0; r < n; ++r) {
    for (uint32_t c = 0; c < n; ++c) {
      if (c % 10 == 9) {
        // Reads the number to its left.
        sheet.cells.put(r, c, Cell::from_formula(
                                  tavix::Formula::from_text(tavix::CellRef{r, c - 1}.to_a1() + "*2")));
      } else {
        sheet.cells.put(r, c, Cell::from_value(tavix::Value::number(r * 1000.0 + c)));
      }
    }
  }
  w.saved_workbook = w.workbook;
  tavix::build_dependencies(w.calc, *w.workbook);
}

bool run(EngineState& engine, std::string_view id, JsonValue params) {
  return tavix::execute_command(engine, id, std::move(params)).has_value();
}

double undo_micros(EngineState& engine) {
  const auto start = std::chrono::steady_clock::now();
  run(engine, "edit.undo", JsonValue::object());
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Runs the command at every iteration and undoes it outside the timing;
// how long the last undo took, in microseconds.
double time_undone(benchmark::State& state, EngineState& engine, std::string_view id, const JsonValue& params,
                   const char* failure) {
  double undo_us = 0;
  for (auto _ : state) {
    if (!run(engine, id, params)) state.SkipWithError(failure);
    state.PauseTiming();
    undo_us = undo_micros(engine);
    state.ResumeTiming();
  }
  return undo_us;
}

void BM_CopyBlockText(benchmark::State& state) {
  EngineState engine;
  build_sheet(engine);
  JsonValue params = {{"range", block_a1()}};
  for (auto _ : state) {
    if (!run(engine, "edit.copy", params)) state.SkipWithError("edit.copy failed");
  }
  state.counters["text_mb"] = double(engine.clipboard->text.size()) / (1024.0 * 1024.0);
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

void BM_PasteOutsideText(benchmark::State& state) {
  EngineState engine;
  build_sheet(engine);
  auto copied = tavix::execute_command(engine, "edit.copy", {{"range", block_a1()}});
  // Outside text: the engine clipboard is emptied, so the text is typed.
  const std::string text = (*copied)["text"].get<std::string>();
  run(engine, "edit.clearClipboard", JsonValue::object());
  const double undo_us = time_undone(state, engine, "edit.paste", {{"text", text}, {"at", "A1"}}, "edit.paste failed");
  state.counters["undo_us"] = undo_us;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

void BM_PasteSpecialBlock(benchmark::State& state) {
  EngineState engine;
  build_sheet(engine);
  run(engine, "edit.copy", {{"range", block_a1()}});
  const std::string beside = tavix::CellRef{0, side()}.to_a1();
  const JsonValue params = {{"what", state.range(0) == 0 ? "all" : "values"}, {"at", beside}};
  const double undo_us = time_undone(state, engine, "edit.pasteSpecial", params, "edit.pasteSpecial failed");
  state.counters["undo_us"] = undo_us;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

void BM_ClearContents(benchmark::State& state) {
  EngineState engine;
  build_sheet(engine);
  const double undo_us = time_undone(state, engine, "edit.clearContents", {{"range", block_a1()}}, "clear failed");
  state.counters["undo_us"] = undo_us;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

// The result list is a few hundred megabytes of small JSON objects, so the
// first run pays for fresh memory and later ones may reuse what the one
// before freed: first_ms is the first run alone (CPU time of the process).
void BM_FindAll(benchmark::State& state) {
  EngineState engine;
  build_sheet(engine);
  double first_ms = -1;
  for (auto _ : state) {
    const double before = cpu_ms();
    if (!run(engine, "edit.find", {{"what", "7"}, {"all", true}})) state.SkipWithError("edit.find failed");
    if (first_ms < 0) first_ms = cpu_ms() - before;
  }
  state.counters["first_ms"] = first_ms;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

// The same search in next mode: the whole sheet is still scanned and every
// match counted, but no result list is built.
void BM_FindNext(benchmark::State& state) {
  EngineState engine;
  build_sheet(engine);
  for (auto _ : state) {
    if (!run(engine, "edit.find", {{"what", "7"}})) state.SkipWithError("edit.find failed");
  }
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

void BM_ReplaceAll(benchmark::State& state) {
  EngineState engine;
  build_sheet(engine);
  const double undo_us = time_undone(state, engine,
                                     "edit.replace", {{"what", "77"}, {"with", "78"}}, "edit.replace failed");
  state.counters["undo_us"] = undo_us;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

uint32_t fill_rows() { return smoke() ? 1000 : 100000; }

// A blank window whose row 1 holds the formulas the fill benchmarks copy
// down: =A2+1 … =J2+1.
void put_fill_source_row(EngineState& engine) {
  engine.new_blank_window();
  for (uint32_t c = 0; c < 10; ++c) {
    const std::string col = tavix::column_letters(c);
    run(engine, "cell.set", {{"cell", col + "1"}, {"input", "=" + col + "2+1"}});
  }
}

void BM_FillDownFormulas(benchmark::State& state) {
  tavix::install_default_formula_language();
  EngineState engine;
  put_fill_source_row(engine);
  const std::string area = "A1:J" + std::to_string(fill_rows());
  const double undo_us = time_undone(state, engine, "edit.fillDown", {{"range", area}}, "edit.fillDown failed");
  state.counters["undo_us"] = undo_us;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

// The fill of BM_FillDownFormulas without its commit: the source row copied
// down through AutoFill into a fresh working copy, as the command's edit
// does; then, paused, the recalculation of the commit on exactly the cells
// the fill wrote.
void BM_FillDownApart(benchmark::State& state) {
  tavix::install_default_formula_language();
  EngineState engine;
  put_fill_source_row(engine);
  const tavix::Workbook& before = *engine.active_window()->workbook;
  const tavix::RangeRef area{{0, 0}, {fill_rows() - 1, 9}};
  const tavix::RangeRef source{{0, 0}, {0, 9}};
  double recalc_ms = 0;
  std::size_t changed = 0;
  for (auto _ : state) {
    tavix::EditSession session{.workbook = tavix::begin_edit_session(before)};
    if (!tavix::autofill_range(session, 0, source, area, tavix::FillMode::Copy)) state.SkipWithError("fill failed");
    state.PauseTiming();
    tavix::CalcState calc;
    tavix::build_dependencies(calc, before);
    const auto start = std::chrono::steady_clock::now();
    tavix::recalculate_changed_cells(calc, session.workbook, session.changed_cells);
    recalc_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    changed = session.changed_cells.size();
    state.ResumeTiming();
  }
  state.counters["recalc_ms"] = recalc_ms;
  state.counters["changed"] = double(changed);
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

void BM_AutoFillSeries(benchmark::State& state) {
  tavix::install_default_formula_language();
  EngineState engine;
  engine.new_blank_window();
  run(engine, "cell.set", {{"cell", "A1"}, {"input", "1"}});
  run(engine, "cell.set", {{"cell", "A2"}, {"input", "3"}});
  const std::string target = "A1:A" + std::to_string(fill_rows());
  const double undo_us = time_undone(state, engine,
                                     "edit.autoFill", {{"source", "A1:A2"}, {"target", target}}, "failed");
  state.counters["undo_us"] = undo_us;
  state.counters["peak_rss_mb"] = peak_rss_mb();
}

}  // namespace

BENCHMARK(BM_FindAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FindNext)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FillDownFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillDownApart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AutoFillSeries)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopyBlockText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteOutsideText)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PasteSpecialBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ClearContents)->Unit(benchmark::kMillisecond)->Iterations(3);
// The heap set up as the program sets it at start.
int main(int argc, char** argv) {
  tavix::keep_freed_memory_for_reuse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
