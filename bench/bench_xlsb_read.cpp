// Importing an XLSB workbook of 100,000 rows x 10 columns (an id and four
// more number columns as RK and real cells, five texts over a shared-string
// part of 5,000 strings), from the file's bytes to the finished workbook.
// The package is written here with the tests' record writer, its parts
// deflated as Excel stores them. Goal: 1,000,000 cells in at most 1 s.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs;
// TAVIX_BENCH_XLSB_OUT=<path> also writes the file there.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "bench/workbook_reads.h"
#include "sheet/xlsx/xlsb/tests/xlsb_writer.h"
#include "sheet/xlsx/xlsb_package.h"

namespace {

using namespace tavix::test::xlsb;

std::size_t row_count() {
  return tavix_bench::smoke() ? 500 : 100000;
}

constexpr std::string_view kWords[] = {"north", "south", "east", "west", "centre", "harbour", "hill", "lake"};
constexpr uint32_t kStrings = 5000;

std::string make_workbook() {
  const std::size_t rows = row_count();
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < kStrings; ++i) texts.push_back(std::string(kWords[i % 8]) + std::to_string(i));
  std::string data;
  data.reserve(rows * 10 * 20);
  for (std::size_t r = 0; r < rows; ++r) {
    data += row_hdr(uint32_t(r), 1);
    data += cell(kRk, 0, u32(uint32_t(r) << 2 | 2));
    data += cell(kReal, 1, f64(double(r) * 1.25));
    data += cell(kRk, 2, u32(uint32_t(r % 1000) << 2 | 3));  // r / 100, an integer over 100
    data += cell(kReal, 3, f64(1.0 / double(r + 1)));
    data += cell(kReal, 4, f64(45'000.5 + double(r % 365)));
    for (uint32_t c = 5; c < 10; ++c) data += cell(kIsst, c, u32(uint32_t((r * 7 + c) % kStrings)));
  }
  Book b = book_of({worksheet(data)});
  b.sheets[0].name = "Data";
  b.shared_strings = sst(texts);
  return package(b);
}

void BM_ReadXlsb(benchmark::State& state) {
  tavix_bench::time_workbook_reads(state, make_workbook(), "TAVIX_BENCH_XLSB_OUT",
                                   [](const std::string& f) { return tavix::read_xlsb_workbook(f); });
}
BENCHMARK(BM_ReadXlsb)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
