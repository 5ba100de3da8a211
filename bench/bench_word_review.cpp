// Review: accepting all of 3,000 tracked changes and the one undo step
// that takes it back (goal: each at most 0.4 s); the change list of such a
// document; and how soon reading aloud stops a speaking program (goal:
// within 30 ms of the stop command), with a stand-in program that waits.
//
// TAVIX_BENCH_SMOKE=1 uses 300 changes so CTest can run the program once.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "word/engine/detail/revisions.h"
#include "word/engine/session.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;
using tavix_bench::BenchClock;
using tavix_bench::ms_since;
using tavix_bench::smoke;

// Paragraphs "kept inserted deleted", each holding one tracked insertion
// and one tracked deletion by two authors: `changes` changes in all.
Document review_bench_document(std::size_t changes) {
  Document d;
  BlockList blocks;
  for (std::size_t i = 0; i < changes / 2; ++i) {
    CharProps inserted;
    inserted.ins = static_cast<std::uint32_t>(2 * i);
    CharProps deleted;
    deleted.del = static_cast<std::uint32_t>(2 * i + 1);
    Paragraph p = Paragraph::from_text("kept text of the paragraph ", CharProps{});
    (void)p.insert_text(p.text.size(), "inserted words ", inserted);
    (void)p.insert_text(p.text.size(), "deleted words", deleted);
    blocks.push_back(Block::shared(std::move(p)));
    d.revisions.push_back(Revision{RevisionKind::insert, "Anna", "2026-01-05T09:03:07Z", std::nullopt});
    d.revisions.push_back(Revision{RevisionKind::remove, "Bruno", "2026-01-05T09:03:07Z", std::nullopt});
  }
  (void)d.set_story_blocks(StoryRef::body(), std::move(blocks));
  return d;
}

void BM_AcceptAllAndUndo(benchmark::State& state) {
  const std::size_t changes = smoke() ? 300 : 3000;
  Session s(review_bench_document(changes));
  if (change_list(s.document).size() != changes) std::abort();
  double accept_ms = 0, undo_ms = 0;
  for (auto _ : state) {
    auto t = BenchClock::now();
    if (!s.execute("review.acceptAll", JsonValue::object())) std::abort();
    accept_ms += ms_since(t);
    t = BenchClock::now();
    if (!s.undo_step()) std::abort();
    undo_ms += ms_since(t);
    state.PauseTiming();
    if (s.document.revisions.size() != changes) std::abort();
    s.redo.clear();
    state.ResumeTiming();
  }
  state.counters["accept_ms"] = benchmark::Counter(accept_ms, benchmark::Counter::kAvgIterations);
  state.counters["undo_ms"] = benchmark::Counter(undo_ms, benchmark::Counter::kAvgIterations);
  state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_AcceptAllAndUndo)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 5);

void BM_ChangeList(benchmark::State& state) {
  const Document d = review_bench_document(smoke() ? 300 : 3000);
  for (auto _ : state) benchmark::DoNotOptimize(change_list(d));
}
BENCHMARK(BM_ChangeList)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 20);

// From the stop command until the worker has killed the program.
void BM_ReadAloudStop(benchmark::State& state) {
  const std::filesystem::path program =
      std::filesystem::temp_directory_path() / ("tavix-bench-speech-" + std::to_string(getpid()));
  std::ofstream(program) << "#!/bin/sh\ncat > /dev/null\nsleep 30\n";
  chmod(program.c_str(), 0755);
  double stop_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Session s(Document::from_plain_text("A sentence that takes a while to say."));
    s.speech.disabled = false;
    s.speech.player->programs = {program.string()};
    if (!s.execute("review.readAloud", JsonValue::object())) std::abort();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the program runs
    state.ResumeTiming();
    const auto t = BenchClock::now();
    if (!s.execute("readAloud.stop", JsonValue::object())) std::abort();
    for (;;) {
      {
        std::lock_guard lock(s.speech.player->mutex);
        if (!s.speech.player->worker_running) break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop_ms += ms_since(t);
  }
  std::filesystem::remove(program);
  state.counters["stop_ms"] = benchmark::Counter(stop_ms, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadAloudStop)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 10);

}  // namespace

BENCHMARK_MAIN();
