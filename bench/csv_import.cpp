// CSV import of a table of 10 columns (an id, numbers with decimals, short
// words, dates and percentages), 1,000,000 rows (about 60 MB), from the bytes
// to the finished workbook; and the whole open of a file of 1,000,000 rows of
// 10 longer fields (about 100 MB) through `file.open`: reading the file,
// sniffing, the import, settling row heights and installing the window.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/scratch_file.h"
#include "bench/smoke.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/xlsx/csv_import.h"

namespace {

std::size_t row_count() {
  return tavix_bench::smoke() ? 1000 : 1000000;
}

std::string make_csv(std::size_t rows) {
  static constexpr std::string_view kWords[] = {"north", "south", "east", "west", "\"a, b\"", "centre"};
  std::string s;
  s.reserve(rows * 64);
  s += "id,qty,price,region,date,rate,a,b,c,note\n";
  for (std::size_t r = 0; r < rows; ++r) {
    s += std::to_string(r + 1);
    s += ',' + std::to_string(r % 1000);
    s += ',' + std::to_string(r % 997) + "." + std::to_string(r % 100);
    s += ',';
    s += kWords[r % 6];
    s += ',' + std::to_string(1 + r % 12) + "/" + std::to_string(1 + r % 28) + "/2024";
    s += ',' + std::to_string(r % 100) + "%";
    s += ',' + std::to_string(r * 7 % 10007);
    s += ',' + std::to_string(r % 31);
    s += ",-" + std::to_string(r % 17) + ".5";
    s += ",item\n";
  }
  return s;
}

void BM_ImportCsv(benchmark::State& state) {
  const std::string csv = make_csv(row_count());
  for (auto _ : state) {
    auto r = tavix::import_csv(csv, tavix::CsvOptions{});
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

// About 100 bytes a row: ids, numbers with many digits, dates, words.
std::string make_wide_csv(std::size_t rows) {
  static constexpr std::string_view kWords[] = {"northern region", "southern region", "eastern", "western"};
  std::string s;
  s.reserve(rows * 104);
  for (std::size_t r = 0; r < rows; ++r) {
    s += std::to_string(r + 1);
    s += ',' + std::to_string(r * 7919 % 1000003) + "." + std::to_string(r % 9973);
    s += ',' + std::to_string(r % 997) + ".25";
    s += ',';
    s += kWords[r % 4];
    s += ",2024-" + std::to_string(1 + r % 12) + "-" + std::to_string(1 + r % 28);
    s += ',' + std::to_string(r % 100) + "%";
    s += ',' + std::to_string(r * 31 % 1000000007);
    s += ",-" + std::to_string(r % 17) + ".125";
    s += ",item " + std::to_string(r % 5000);
    s += ",TRUE\n";
  }
  return s;
}

void BM_OpenCsvFile(benchmark::State& state) {
  const std::string csv = make_wide_csv(row_count());
  const tavix_bench::ScratchFile file("tavix_bench_open", "csv", csv);
  for (auto _ : state) {
    tavix::EngineState engine;
    auto r = tavix::execute_command(engine, "file.open", {{"path", file.path()}});
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(BM_OpenCsvFile)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
