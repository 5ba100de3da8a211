// Importing an Excel 97-2003 workbook of 100,000 rows x 10 columns (an id,
// four more number columns written as RK and NUMBER records, five texts
// over a shared string table of 5,000 strings), from the file's bytes to
// the finished workbook. The file is written here by the BIFF8 and
// compound-file writer of the tests (4096-byte sectors, as large files
// have), with the string table cut into CONTINUE records as programs write
// it. Goal: 1,000,000 cells in at most 1.5 s.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs;
// TAVIX_BENCH_XLS_OUT=<path> also writes the file there, for timing other
// programs on the same workbook.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "bench/workbook_reads.h"
#include "sheet/formula/language.h"
#include "sheet/xlsx/tests/xls_fixture.h"
#include "sheet/xlsx/xls_reader.h"

namespace {

using namespace tavix::test;

std::size_t row_count() {
  return tavix_bench::smoke() ? 500 : 100000;
}

constexpr std::string_view kWords[] = {"north", "south", "east", "west", "centre", "harbour", "hill", "lake"};
constexpr uint32_t kStrings = 5000;

// The shared string table, cut at string boundaries into pieces of at most
// 8,224 bytes (the record payload programs stay within).
std::string shared_strings() {
  std::string out;
  std::string piece = le32(uint32_t(row_count() * 5)) + le32(kStrings);
  uint16_t type = 0x00FC;
  for (uint32_t i = 0; i < kStrings; ++i) {
    const std::string s = xl_string(std::string(kWords[i % 8]) + std::to_string(i));
    if (piece.size() + s.size() > 8224) {
      out += biff(type, piece);
      piece.clear();
      type = 0x003C;
    }
    piece += s;
  }
  return out + biff(type, piece);
}

std::string make_workbook() {
  const std::size_t rows = row_count();
  std::string records;
  records.reserve(rows * 10 * 16);
  for (std::size_t r = 0; r < rows; ++r) {
    const auto row = uint16_t(r % 65'536);
    records += rk_record(row, 0, uint32_t(r % 500'000) << 2 | 2);
    records += number_record(row, 1, double(r) * 1.25);
    records += rk_record(row, 2, uint32_t(r % 1000) << 2 | 3);  // r / 100, an integer over 100
    records += number_record(row, 3, 1.0 / double(r + 1));
    records += number_record(row, 4, 45'000.5 + double(r % 365));
    for (uint16_t c = 5; c < 10; ++c) records += label_sst_record(row, c, uint32_t((r * 7 + c) % kStrings));
  }
  // 65,536 rows per sheet: the rest goes on a second sheet.
  const std::string globals = xf_record(0) + shared_strings();
  if (rows <= 65'536) return make_xls(globals, {{"Data", records}});
  const std::size_t split = records.size() / rows * 65'536;
  return make_xls(globals, {{"Data", records.substr(0, split)}, {"More", records.substr(split)}});
}

void BM_ReadXls(benchmark::State& state) {
  tavix::install_default_formula_language();
  tavix_bench::time_workbook_reads(state, make_workbook(), "TAVIX_BENCH_XLS_OUT", [](const std::string& f) {
    return tavix::read_xls_workbook({reinterpret_cast<const uint8_t*>(f.data()), f.size()});
  });
}
BENCHMARK(BM_ReadXls)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
