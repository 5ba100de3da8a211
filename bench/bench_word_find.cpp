// The find engine on the 300-page fixture: highlighting every match of a
// common word (the search the page painter asks for once after a change),
// the repeat highlight with nothing changed (the cache alone), the same
// search in the wildcard and regular-expression modes, Replace All of every
// lower-case "the" (10,800 matches) and one undo of it, 20 times each (the
// setup of every run, a fresh session, is not timed).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/long_docx_fixture.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;

const Document& fixture() { return tavix_bench::long_document(); }

// TAVIX_BENCH_SMOKE=1 (CTest's single run) replaces once instead of 20 times.
int replace_runs() {
  const char* s = std::getenv("TAVIX_BENCH_SMOKE");
  return s && *s && *s != '0' ? 1 : 20;
}

void must(const std::expected<JsonValue, SessionError>& r, benchmark::State& state) {
  if (!r) state.SkipWithError(r.error().display().c_str());
}

void highlight(benchmark::State& state, const char* args) {
  Session s(fixture());
  JsonValue find = JsonValue::parse(args);
  find["highlight"] = true;
  must(s.execute("edit.advancedFind", find), state);
  std::size_t n = 0;
  for (auto _ : state) {
    s.state().find.highlight_cache.reset();
    n = s.find_highlights().size();
    benchmark::DoNotOptimize(n);
  }
  state.counters["matches"] = static_cast<double>(n);
}

void BM_FindHighlightCommonWord(benchmark::State& state) { highlight(state, R"({"text": "the"})"); }
BENCHMARK(BM_FindHighlightCommonWord)->Unit(benchmark::kMillisecond);

void BM_FindHighlightWholeWordMatchCase(benchmark::State& state) {
  highlight(state, R"({"text": "the", "wholeWord": true, "matchCase": true})");
}
BENCHMARK(BM_FindHighlightWholeWordMatchCase)->Unit(benchmark::kMillisecond);

void BM_FindHighlightWildcard(benchmark::State& state) { highlight(state, R"({"text": "<[Tt]he>", "wildcards": true})"); }
BENCHMARK(BM_FindHighlightWildcard)->Unit(benchmark::kMillisecond);

void BM_FindHighlightRegex(benchmark::State& state) { highlight(state, R"({"text": "\\bth\\p{L}+", "regex": true})"); }
BENCHMARK(BM_FindHighlightRegex)->Unit(benchmark::kMillisecond);

// A repaint with nothing changed: the cached list, no search.
void BM_FindHighlightRepeat(benchmark::State& state) {
  Session s(fixture());
  must(s.execute("edit.advancedFind", JsonValue{{"text", "the"}, {"highlight", true}}), state);
  (void)s.find_highlights();
  for (auto _ : state) benchmark::DoNotOptimize(s.find_highlights().size());
  state.counters["matches"] = static_cast<double>(s.find_highlights().size());
}
BENCHMARK(BM_FindHighlightRepeat);

const JsonValue kReplaceThe{{"text", "the"}, {"with", "a"}, {"matchCase", true}};

void BM_FindReplaceAll(benchmark::State& state) {
  double replaced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Session>(fixture());
    state.ResumeTiming();
    auto r = s->execute("edit.replaceAll", kReplaceThe);
    must(r, state);
    if (r) replaced = (*r)["replaced"].get<double>();
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.counters["replaced"] = replaced;
}
BENCHMARK(BM_FindReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(replace_runs());

void BM_FindUndoReplaceAll(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Session>(fixture());
    must(s->execute("edit.replaceAll", kReplaceThe), state);
    state.ResumeTiming();
    must(s->execute("edit.undo", JsonValue::object()), state);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FindUndoReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(replace_runs());

}  // namespace

BENCHMARK_MAIN();
