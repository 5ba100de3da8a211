// The font database on this machine's fonts: the catalog scan of the
// system font folders (warm: the files' pages are cached after the first
// run) and the memory the database holds after it.
//
// Also the first search for a character no font has, with and without
// the on-disk coverage cache.
//
// TAVIX_BENCH_SMOKE=1 only proves that it runs.
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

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

// The first search of a process for a character no installed font has
// (U+F0E2, a private-use symbol): without the coverage cache (argument 0)
// every catalogued font file is read; with it (1) only the files the cache
// does not describe. The database is made outside the timing.
void BM_MissingCharFirstSearch(benchmark::State& state) {
  const bool kept = state.range(0) != 0;
  const auto cache = std::filesystem::temp_directory_path() /
                     ("tavix_bench_font_coverage_" + std::to_string(::getpid())) / "font-coverage";
  std::filesystem::remove_all(cache.parent_path());
  const auto folders = system_font_folders();
  const auto fresh_db = [&] {
    auto db = std::make_unique<FontDb>(folders);
    db->set_coverage_cache_file(cache);
    db->ensure_catalog();
    return db;
  };
  if (kept) (void)fresh_db()->fallback_face_for_char(0xF0E2, NO_EXCLUDED_FACE);
  for (auto _ : state) {
    state.PauseTiming();
    if (!kept) std::filesystem::remove(cache);
    auto db = fresh_db();
    state.ResumeTiming();
    benchmark::DoNotOptimize(db->fallback_face_for_char(0xF0E2, NO_EXCLUDED_FACE));
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(cache.parent_path());
}
BENCHMARK(BM_MissingCharFirstSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
