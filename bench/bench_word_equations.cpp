// Equations edited in place: a linear text of 500 fractions typed into an
// equation and built up by the space that ends it, through the session's
// equation commands (the build-up of the whole text) and through the model
// operation alone. Each iteration's build-up is undone outside the timing.
//
// TAVIX_BENCH_SMOKE=1 uses 10 fractions so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "word/doc/math_edit.h"
#include "word/engine/detail/equations.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;

using tavix_bench::smoke;

// "1/a+2/a+…": `n` fractions joined by plus signs.
std::string eq_bench_fractions(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i > 1 ? "+" : "") + std::to_string(i) + "/a";
  return text;
}

// The node count of the edited equation's top-level list.
std::size_t eq_bench_top_nodes(const Session& s) {
  const Paragraph* p = s.equation_edit() ? s.document().paragraph_at(*s.equation_edit()) : nullptr;
  const InlineObject* obj = p ? p->object_at(s.equation_edit()->off) : nullptr;
  const auto* eq = obj ? obj->as<InlineObject::Equation>() : nullptr;
  return eq ? eq->math.size() : 0;
}

void BM_BuildUpFiveHundredFractions(benchmark::State& state) {
  const int n = smoke() ? 10 : 500;
  Session s;
  if (!s.execute("insert.equation", JsonValue::object())) std::abort();
  if (!s.execute("equation.type", JsonValue{{"text", eq_bench_fractions(n)}})) std::abort();
  const MathPos caret = s.equation_caret();
  s.end_typing_run();  // the timed space is an undo step of its own
  double ms = 0;
  for (auto _ : state) {
    tavix_bench::add_ms(ms, [&] { if (!s.execute("equation.type", JsonValue{{"text", " "}})) std::abort(); });
    state.PauseTiming();
    if (eq_bench_top_nodes(s) != static_cast<std::size_t>(2 * n - 1)) {
      std::fprintf(stderr, "not built up: %zu nodes\n", eq_bench_top_nodes(s));
      std::abort();
    }
    s.undo_step();
    s.clear_history();
    if (!s.execute("equation.edit", JsonValue{{"pos", mathpos_to_json(caret)}})) std::abort();
    state.ResumeTiming();
  }
  state.counters["command_ms"] = tavix_bench::mean_ms(ms);
  state.counters["fractions"] = n;
}
BENCHMARK(BM_BuildUpFiveHundredFractions)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 50);

void BM_ModelBuildUpFiveHundredFractions(benchmark::State& state) {
  const std::string text = eq_bench_fractions(smoke() ? 10 : 500);
  MList typed;
  const MathPos end = math_insert_text(typed, MathPos{}, text, false);
  for (auto _ : state) {
    state.PauseTiming();
    MList nodes = typed;
    state.ResumeTiming();
    auto built = math_build_up(nodes, end, false);
    if (!built) std::abort();
    benchmark::DoNotOptimize(nodes);
  }
}
BENCHMARK(BM_ModelBuildUpFiveHundredFractions)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 50);

}  // namespace

BENCHMARK_MAIN();
