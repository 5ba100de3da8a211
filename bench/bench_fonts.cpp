// The font database on this machine's fonts: the catalog scan of the
// system font folders (warm: the files' pages are cached after the first
// run) and the memory the database holds after it.
//
// TAVIX_BENCH_SMOKE=1 only proves that it runs.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include "word/fonts/fontdb.h"

using namespace tavix::word::fonts;

namespace {

void BM_CatalogScan(benchmark::State& state) {
  const auto folders = system_font_folders();
  std::size_t faces = 0;
  for (auto _ : state) {
    auto entries = catalog_folders(folders);
    faces = entries.size();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_CatalogScan)->Unit(benchmark::kMillisecond);

void BM_DatabaseMemory(benchmark::State& state) {
  (void)compiled_in_files();  // the start-up files are part of the process
  for (auto _ : state) {
    const auto before = mallinfo2().uordblks;
    auto db = std::make_unique<FontDb>(system_font_folders());
    db->ensure_catalog();
    const auto after = mallinfo2().uordblks;
    state.counters["db_MB"] = double(after - before) / (1024.0 * 1024.0);
    state.counters["catalog"] = double(db->catalog().size());
    state.counters["faces"] = double(db->faces().size());
  }
  double files = 0;
  for (auto f : compiled_in_files()) files += double(f.size());
  state.counters["startup_files_MB"] = files / (1024.0 * 1024.0);
}
BENCHMARK(BM_DatabaseMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ResolveCached(benchmark::State& state) {
  (void)resolve_font("Liberation Serif", false, false);
  for (auto _ : state) benchmark::DoNotOptimize(resolve_font("Liberation Serif", false, false));
}
BENCHMARK(BM_ResolveCached);

}  // namespace

BENCHMARK_MAIN();
