// Importing an OpenDocument spreadsheet of 100,000 rows x 10 columns (an
// id, four more number columns, five texts), written as LibreOffice writes
// its content part (a value attribute and the shown paragraph per cell,
// deflated), from the file's bytes to the finished workbook. Goal:
// 1,000,000 cells in at most 2 s.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs;
// TAVIX_BENCH_ODS_OUT=<path> also writes the file there, for timing other
// programs on the same workbook.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "bench/workbook_reads.h"
#include "sheet/xlsx/ods/ods_content.h"
#include "sheet/xlsx/ods_reader.h"
#include "sheet/xlsx/ods/tests/ods_fixture.h"

namespace {

std::size_t row_count() {
  return tavix_bench::smoke() ? 500 : 100000;
}

constexpr std::string_view kWords[] = {"north", "south", "east", "west", "centre", "harbour", "hill", "lake"};

void number_cell(std::string& out, double v) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  const std::string_view text(digits, std::size_t(end - digits));
  out += R"(<table:table-cell office:value-type="float" office:value=")";
  out += text;
  out += R"(" calcext:value-type="float"><text:p>)";
  out += text;
  out += "</text:p></table:table-cell>";
}

void text_cell(std::string& out, std::string_view word, std::size_t n) {
  out += R"(<table:table-cell office:value-type="string" calcext:value-type="string"><text:p>)";
  out += word;
  out += ' ';
  out += std::to_string(n);
  out += "</text:p></table:table-cell>";
}

std::string make_content() {
  const std::size_t rows = row_count();
  std::string body;
  body.reserve(rows * 10 * 110);
  body += R"(<table:table table:name="Data"><table:table-column table:number-columns-repeated="10"/>)";
  for (std::size_t r = 0; r < rows; ++r) {
    body += R"(<table:table-row table:style-name="ro1">)";
    number_cell(body, double(r + 1));
    number_cell(body, double(r) * 1.25);
    number_cell(body, double(r % 1000) / 100);
    number_cell(body, 1.0 / double(r + 1));
    number_cell(body, 45'000.5 + double(r % 365));
    for (std::size_t c = 5; c < 10; ++c) text_cell(body, kWords[(r + c) % 8], (r * 7 + c) % 5000);
    body += "</table:table-row>";
  }
  body += "</table:table>";
  return tavix::test::ods_content(body);
}

void BM_ReadOds(benchmark::State& state) {
  const std::string file = tavix::test::ods_package(make_content());
  tavix_bench::time_workbook_reads(state, file, "TAVIX_BENCH_ODS_OUT",
                                   [](const std::string& f) { return tavix::read_ods(f); });
}
BENCHMARK(BM_ReadOds)->Unit(benchmark::kMillisecond)->Iterations(1);

// The content part alone, already inflated: the XML pass and the cells.
void BM_ReadOdsContent(benchmark::State& state) {
  const std::string content = make_content();
  for (auto _ : state) {
    tavix::OdsReaderState reader;
    reader.workbook.sheets.clear();
    auto r = tavix::read_ods_content(reader, content);
    if (!r) state.SkipWithError("the content did not read");
    benchmark::DoNotOptimize(reader);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_ReadOdsContent)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
