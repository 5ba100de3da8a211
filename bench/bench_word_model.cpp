// The word-processing model's hot paths on a document of 100,000 paragraphs
// of 80 characters (mixed runs, a list, a 100-row table every 1,000
// paragraphs): building it through the editing primitives, 500 undo
// snapshots with one edit between each, a document-wide style rewrite and a
// word count. The counters report the heap the document takes per paragraph
// and what one snapshot costs per top-level block.
//
// TAVIX_BENCH_SMOKE=1 shrinks the document so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "bench/word_documents.h"

namespace {

using namespace tavix::word;

using tavix_bench::smoke;

std::uint64_t paragraphs() { return smoke() ? 2000 : 100000; }

const Document& built() {
  static const Document doc = [] {
    Document d;
    if (!tavix_bench::build_word_document(d, paragraphs())) std::abort();
    return d;
  }();
  return doc;
}

void BM_BuildDocument(benchmark::State& state) {
  long long bytes = 0;
  for (auto _ : state) {
    const long long before = tavix_bench::live_bytes.load();
    Document d;
    if (!tavix_bench::build_word_document(d, paragraphs())) state.SkipWithError("an edit failed");
    bytes = tavix_bench::live_bytes.load() - before;
    benchmark::DoNotOptimize(d.body.data());
  }
  state.counters["paragraphs"] = static_cast<double>(paragraphs());
  state.counters["bytes_per_paragraph"] = static_cast<double>(bytes) / static_cast<double>(paragraphs());
}
BENCHMARK(BM_BuildDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

// 500 snapshots, one typed character between each: the undo list of a
// long editing session.
void BM_UndoSnapshots(benchmark::State& state) {
  const int count = smoke() ? 20 : 500;
  long long bytes = 0;
  std::size_t top = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Document d = built();
    std::vector<Document> undo;
    undo.reserve(static_cast<std::size_t>(count));
    top = d.body.size();
    const long long before = tavix_bench::live_bytes.load();
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      undo.push_back(d);
      if (!tavix_bench::snapshot_edit(d, static_cast<std::uint64_t>(i))) state.SkipWithError("an edit failed");
    }
    state.PauseTiming();
    bytes = tavix_bench::live_bytes.load() - before;
    undo.clear();
    state.ResumeTiming();
  }
  state.counters["snapshots"] = count;
  state.counters["bytes_per_top_block"] =
      static_cast<double>(bytes) / static_cast<double>(count) / static_cast<double>(top);
}
BENCHMARK(BM_UndoSnapshots)->Unit(benchmark::kMillisecond)->Iterations(3);

// One snapshot alone.
void BM_OneSnapshot(benchmark::State& state) {
  const Document& d = built();
  for (auto _ : state) {
    Document copy = d;
    benchmark::DoNotOptimize(copy.body.data());
  }
  state.counters["top_blocks"] = static_cast<double>(d.body.size());
}
BENCHMARK(BM_OneSnapshot)->Unit(benchmark::kMicrosecond);

// The snapshot alone, without dropping it again (an undo list drops its
// snapshots long after taking them).
void BM_OneSnapshotTaken(benchmark::State& state) {
  const Document& d = built();
  std::vector<Document> kept;
  kept.reserve(64);
  for (auto _ : state) {
    kept.push_back(d);
    benchmark::DoNotOptimize(kept.back().body.data());
    if (kept.size() == 64) {
      state.PauseTiming();
      kept.clear();
      state.ResumeTiming();
    }
  }
  state.counters["top_blocks"] = static_cast<double>(d.body.size());
}
BENCHMARK(BM_OneSnapshotTaken)->Unit(benchmark::kMicrosecond);

// Deleting a style used by one paragraph in fifty: only those blocks are
// copied out of the shared document.
void BM_StyleRewrite(benchmark::State& state) {
  Document styled = built();
  const ParaChange quote = [](ParaProps& p) { p.style = "Quote"; };
  for (std::uint32_t i = 0; i < styled.body.size(); i += 50) {
    if (styled.body[i]->is_para()) (void)styled.format_paragraphs({StoryRef::body(), {i}, 0}, {StoryRef::body(), {i}, 0}, quote);
  }
  std::uint32_t changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Document d = styled;
    state.ResumeTiming();
    changed = d.replace_style_uses("Quote", std::string("Normal"));
    benchmark::DoNotOptimize(changed);
  }
  state.counters["changed"] = changed;
}
BENCHMARK(BM_StyleRewrite)->Unit(benchmark::kMillisecond);

void BM_WordCount(benchmark::State& state) {
  const Document& d = built();
  tavix_bench::time_counted(state, "words", [&] { return d.body_word_count(); });
}
BENCHMARK(BM_WordCount)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
