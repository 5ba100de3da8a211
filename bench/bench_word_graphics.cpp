// Charts and SmartArt diagrams changed through the session's commands: each
// change draws the whole graphic anew from its record (written as the part
// a Word file holds and read back), so the cost grows with the data. Timed:
// a change of type on the largest chart the model keeps (25 series of 4000
// points), and adding a shape to a 99-item hierarchy diagram; each change
// is undone outside the timing.
//
// TAVIX_BENCH_SMOKE=1 uses 2 series of 40 points and 9 items so CTest can
// run the program once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;

using tavix_bench::smoke;

JsonValue graphics_bench_chart_data(int series, int points) {
  JsonValue list = JsonValue::array();
  for (int s = 0; s < series; ++s) {
    JsonValue values = JsonValue::array();
    for (int k = 0; k < points; ++k) values.push_back((k * 37 + s * 11) % 100 + 0.5);
    list.push_back(JsonValue{{"name", "S" + std::to_string(s)}, {"values", std::move(values)}});
  }
  return JsonValue{{"series", std::move(list)}};
}

void graphics_bench_undo(Session& s) {
  s.undo_step();
  s.clear_history();
}

void BM_ChartTypeOnTheLargestChart(benchmark::State& state) {
  const int series = smoke() ? 2 : 25, points = smoke() ? 40 : 4000;
  Session s;
  if (!s.execute("insert.chart", JsonValue{{"data", graphics_bench_chart_data(series, points)}})) std::abort();
  const char* kinds[] = {"line", "bar", "area", "scatter"};
  std::size_t turn = 0;
  double ms = 0;
  for (auto _ : state) {
    tavix_bench::add_ms(ms, [&] {
      if (!s.execute("chart.type", JsonValue{{"type", kinds[turn++ % 4]}})) std::abort();
    });
    state.PauseTiming();
    graphics_bench_undo(s);
    state.ResumeTiming();
  }
  state.counters["command_ms"] = tavix_bench::mean_ms(ms);
  state.counters["values"] = series * points;
}
BENCHMARK(BM_ChartTypeOnTheLargestChart)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 10);

void BM_SmartArtAddShapeToNinetyNineItems(benchmark::State& state) {
  const int n = smoke() ? 9 : 99;
  JsonValue items = JsonValue::array();
  for (int i = 0; i < n; ++i) items.push_back(std::string(static_cast<std::size_t>(i % 4), '\t') + "Item " + std::to_string(i));
  Session s;
  if (!s.execute("insert.smartArt", JsonValue{{"layout", "hierarchy"}, {"items", std::move(items)}})) std::abort();
  double ms = 0;
  for (auto _ : state) {
    tavix_bench::add_ms(ms, [&] {
      if (!s.execute("smartArt.addShape", JsonValue{{"after", 0}, {"text", "New"}})) std::abort();
    });
    state.PauseTiming();
    graphics_bench_undo(s);
    state.ResumeTiming();
  }
  state.counters["command_ms"] = tavix_bench::mean_ms(ms);
  state.counters["items"] = n + 1;
}
BENCHMARK(BM_SmartArtAddShapeToNinetyNineItems)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 20);

}  // namespace

BENCHMARK_MAIN();
