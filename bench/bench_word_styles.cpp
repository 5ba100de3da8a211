// Applying a paragraph style to every paragraph of the 300-page fixture,
// and undoing it, each with the relayout that follows (the goal: each at
// most 0.4 s including relayout).
//
// TAVIX_BENCH_SMOKE=1 uses a small generated document so CTest can run the
// program once.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/long_docx_fixture.h"
#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "bench/word_documents.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/styles.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;
using tavix_bench::smoke;

Document style_bench_document() {
  if (!smoke()) return tavix_bench::long_document();
  Document d;
  if (!tavix_bench::build_word_document(d, 40)) std::abort();
  return d;
}

// Through the dispatcher when `para.style` is in the table (one undo step),
// else the routine itself under an undo step of its own.
bool style_bench_apply(Session& s, std::string_view style) {
  if (s.commands()->find("para.style")) return s.execute("para.style", JsonValue{{"style", style}}).has_value();
  s.push_undo("Apply Style");
  const bool ok = apply_paragraph_style(s, style).has_value();
  ++s.state().change_counter;
  return ok;
}

// Each iteration: every paragraph becomes Heading 2, the layout follows;
// then the undo and its layout. All four times are reported (ms).
void BM_ApplyStyleToEveryParagraphAndUndo(benchmark::State& state) {
  Session s(style_bench_document());
  s.layout();
  if (!s.execute("select.all", JsonValue::object())) std::abort();
  tavix_bench::StepTimes times;
  for (auto _ : state) {
    times.add("apply_ms", [&] { if (!style_bench_apply(s, "Heading2")) std::abort(); });
    times.add("apply_layout_ms", [&] { benchmark::DoNotOptimize(s.layout()); });
    times.add("undo_ms", [&] { if (!s.undo_step()) std::abort(); });
    times.add("undo_layout_ms", [&] { benchmark::DoNotOptimize(s.layout()); });
    state.PauseTiming();
    s.clear_history();
    state.ResumeTiming();
  }
  times.report(state);
  state.counters["paragraphs"] = static_cast<double>(s.document().body_paragraph_count());
  state.counters["pages"] = static_cast<double>(s.layout()->pages.size());
}
BENCHMARK(BM_ApplyStyleToEveryParagraphAndUndo)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 5);

}  // namespace

BENCHMARK_MAIN();
