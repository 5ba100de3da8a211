// Document comparison: two versions of the 300-page fixture (goal: at most
// 1 s), the revised one with every 40th paragraph reworded, every 97th
// removed and a new paragraph after every 151st; and the worst middle the
// bound allows, 4,000 paragraphs against 4,000 others with nothing in
// common (the 4,001 x 4,001 table filled whole).
//
// TAVIX_BENCH_SMOKE=1 runs each once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "bench/long_docx_fixture.h"
#include "bench/smoke.h"
#include "word/engine/detail/compare.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"

namespace {

using namespace tavix::word;
using tavix_bench::smoke;

Document compare_bench_revised(const Document& original) {
  Document revised = original;
  BlockList blocks;
  std::size_t n = 0;
  for (const SharedBlock& b : original.body) {
    ++n;
    if (n % 97 == 0) continue;
    if (n % 40 == 0 && b->is_para()) {
      Paragraph p = *b->para();
      (void)p.insert_text(p.text.size() / 2, " reworded here ", CharProps{});
      blocks.push_back(Block::shared(std::move(p)));
    } else {
      blocks.push_back(b);
    }
    if (n % 151 == 0) blocks.push_back(Block::shared(Paragraph::from_text("A new paragraph.", CharProps{})));
  }
  static_cast<BlockList&>(revised.body) = std::move(blocks);
  return revised;
}

void compare_bench_run(benchmark::State& state, const Document& original, const Document& revised) {
  CompareRequest request;
  request.revised = revised;
  request.author = "Bench";
  request.date = "2026-01-05T09:03:07Z";
  double total_ms = 0;
  std::uint64_t changes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Session s(original);
    state.ResumeTiming();
    tavix_bench::add_ms(total_ms, [&] { changes = compare_into_session(s, request); });
  }
  state.counters["compare_ms"] = tavix_bench::mean_ms(total_ms);
  state.counters["changes"] = static_cast<double>(changes);
  state.counters["blocks"] = static_cast<double>(original.body.size());
}

void BM_CompareLongDocument(benchmark::State& state) {
  const Document& original = tavix_bench::long_document();
  compare_bench_run(state, original, compare_bench_revised(original));
}
BENCHMARK(BM_CompareLongDocument)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 5);

void BM_CompareWorstMiddle(benchmark::State& state) {
  const std::size_t n = smoke() ? 200 : 4000;
  std::string a, b;
  for (std::size_t i = 0; i < n; ++i) {
    a += "original paragraph " + std::to_string(i) + "\n";
    b += "revised paragraph " + std::to_string(i) + "\n";
  }
  compare_bench_run(state, Document::from_plain_text(a), Document::from_plain_text(b));
}
BENCHMARK(BM_CompareWorstMiddle)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);

}  // namespace

BENCHMARK_MAIN();
