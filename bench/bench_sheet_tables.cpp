// Spreadsheet files read as tables of cell texts, as mail merge reads its
// recipients, from the file's bytes to the table. Goal: at most 1 s for a
// sheet of 100,000 rows.
// - XLSX: 100,000 rows x 10 columns (an id, three numbers, a date, five
//   shared strings), also opened as a document of tables, for the figure;
// - ODS, as LibreOffice writes its content (a value and the shown text a
//   cell): 100,000 rows x 5 columns (an id, a number, a date, two texts),
//   since ten columns pass the 64 MiB a content part may hold;
// - XLS (NUMBER and LABEL records): 65,536 rows, the most the format holds,
//   of 10 columns, and the cells past them in ten more columns.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "word/formats/sheet_table/sheet_document.h"
#include "word/formats/sheet_table/sheet_table.h"
#include "word/formats/tests/sheet_table_fixture.h"

namespace {

using namespace tavix::formats::sheet_test;

std::size_t row_count() {
  return tavix_bench::smoke() ? 500 : 100'000;
}

constexpr std::string_view kWords[] = {"north", "south", "east", "west", "centre", "harbour", "hill", "lake"};

std::string word_of(std::size_t r, std::size_t c) {
  return std::string(kWords[(r + c) % 8]) + " " + std::to_string((r * 7 + c) % 5000);
}

std::string make_xlsx() {
  const std::size_t rows = row_count();
  std::string shared = "<sst>";
  for (std::size_t i = 0; i < 8 * 5000; ++i)
    shared += "<si><t>" + std::string(kWords[i / 5000]) + " " + std::to_string(i % 5000) + "</t></si>";
  shared += "</sst>";
  std::string sheet;
  sheet.reserve(rows * 10 * 40);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::string n = std::to_string(r + 1);
    sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\"><v>" +
             std::to_string(double(r) * 1.25) + "</v></c><c r=\"C" + n + "\"><v>" + std::to_string(double(r % 1000) / 100) +
             "</v></c><c r=\"D" + n + "\"><v>" + std::to_string(1.0 / double(r + 1)) + "</v></c><c r=\"E" + n +
             "\" s=\"1\"><v>" + std::to_string(45'000 + r % 365) + "</v></c>";
    for (std::size_t c = 5; c < 10; ++c) {
      const std::size_t index = ((r + c) % 8) * 5000 + (r * 7 + c) % 5000;
      sheet += "<c r=\"" + std::string(1, char('A' + c)) + n + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
    }
    sheet += "</row>";
  }
  const std::string styles = "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
  return xlsx_of(Xlsx{{{"Data", sheet_xml(sheet)}}, shared, styles});
}

std::string make_ods() {
  const std::size_t rows = row_count();
  std::string body = "<table:table table:name=\"Data\"><table:table-column table:number-columns-repeated=\"5\"/>";
  body.reserve(rows * 5 * 110);
  const auto number = [&body](double v) {
    const std::string text = std::to_string(v);
    body += "<table:table-cell office:value-type=\"float\" office:value=\"" + text + "\"><text:p>" + text +
            "</text:p></table:table-cell>";
  };
  for (std::size_t r = 0; r < rows; ++r) {
    body += "<table:table-row table:style-name=\"ro1\">";
    number(double(r + 1));
    number(double(r) * 1.25);
    body += "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-15\"><text:p>15/03/24</text:p>"
            "</table:table-cell>";
    for (std::size_t c = 5; c < 7; ++c)
      body += "<table:table-cell office:value-type=\"string\"><text:p>" + word_of(r, c) + "</text:p></table:table-cell>";
    body += "</table:table-row>";
  }
  body += "</table:table>";
  return ods_of(body);
}

std::string make_xls() {
  const std::size_t rows = row_count();
  std::string cells;
  cells.reserve(rows * 10 * 24);
  for (std::size_t r = 0; r < rows; ++r) {
    // Rows past 65,535 do not exist in the format: the sheet wraps into
    // more columns of the same rows instead.
    const auto row = static_cast<std::uint16_t>(r % 65'536);
    const auto base = static_cast<std::uint16_t>(r / 65'536 * 10);
    cells += number(row, base, double(r + 1));
    cells += number(row, base + 1, double(r) * 1.25);
    cells += number(row, base + 2, double(r % 1000) / 100);
    cells += number(row, base + 3, 1.0 / double(r + 1));
    cells += number(row, base + 4, 45'000 + double(r % 365), 1);
    for (std::uint16_t c = 5; c < 10; ++c) cells += label(row, base + c, word_of(r, c));
  }
  return xls_of(workbook_stream(xf_record(0) + xf_record(14), {{"Data", cells}}));
}

void read_table(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    auto table = tavix::formats::read_spreadsheet_as_table(file, {});
    if (!table || table->rows.empty()) state.SkipWithError("the sheet did not read");
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

void BM_XlsxAsTable(benchmark::State& state) { read_table(state, make_xlsx()); }
void BM_OdsAsTable(benchmark::State& state) { read_table(state, make_ods()); }
void BM_XlsAsTable(benchmark::State& state) { read_table(state, make_xls()); }

void BM_XlsxAsDocument(benchmark::State& state) {
  const std::string file = make_xlsx();
  for (auto _ : state) {
    auto doc = tavix::formats::read_spreadsheet_document(file);
    if (!doc) state.SkipWithError("the workbook did not open as a document");
    benchmark::DoNotOptimize(doc);
  }
}

BENCHMARK(BM_XlsxAsTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OdsAsTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsAsTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsxAsDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
