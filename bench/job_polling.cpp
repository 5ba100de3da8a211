// The frame's poll of the data-source jobs while they are all still
// pending: one short lock per job, nothing taken, the list kept in order.
// Goal: 100 pending jobs in at most 0.05 ms per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "src/app/background_jobs.h"

namespace {

using namespace tavix;

void BM_PollPendingJobs(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::vector<BackgroundJob> jobs;
  for (std::size_t i = 0; i < count; ++i)
    start_job(jobs, RedrawHandle(), JobKind::refresh("Foglio" + std::to_string(i)),
              [gate](JobSender<JobResult>& out) {
                gate.wait();
                out.send(JobReply{TableNames{}});
              });
  for (auto _ : state) {
    std::vector<FinishedJob> done = take_finished_jobs(jobs);
    benchmark::DoNotOptimize(done.data());
  }
  state.counters["jobs"] = static_cast<double>(jobs.size());
  // Let every thread end before the next run starts more.
  release.set_value();
  while (!jobs.empty()) {
    (void)take_finished_jobs(jobs);
    std::this_thread::yield();
  }
}
BENCHMARK(BM_PollPendingJobs)->Arg(std::getenv("TAVIX_BENCH_SMOKE") != nullptr ? 4 : 100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
