// CSV import of a table of 10 columns (an id, numbers with decimals, short
// words, dates and percentages), 1,000,000 rows (about 60 MB), from the bytes
// to the finished workbook.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "sheet/xlsx/csv_import.h"

namespace {

std::size_t row_count() {
  const char* smoke = std::getenv("TAVIX_BENCH_SMOKE");
  return (smoke && std::string_view(smoke) == "1") ? 1000 : 1000000;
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

}  // namespace

BENCHMARK_MAIN();
