// Saving a workbook of 100,000 rows × 20 columns (an id, 7 number columns,
// 6 short texts, 6 dates with a date format, no formulas) as XLSX: the
// worksheet part alone (cells and shared strings), and the whole package
// with styles and deflate.
//
// TAVIX_BENCH_SMOKE=1 shrinks the input so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/xlsx_writer.h"
#include "sheet/xlsx/xml/worksheet_writer.h"

namespace {

std::size_t row_count() {
  const char* smoke = std::getenv("TAVIX_BENCH_SMOKE");
  return (smoke && std::string_view(smoke) == "1") ? 500 : 100000;
}

constexpr std::string_view kWords[] = {"north", "south", "east", "west", "centre", "harbour", "hill", "lake"};

const tavix::Workbook& workbook() {
  static const tavix::Workbook wb = [] {
    tavix::install_default_formula_language();
    tavix::Workbook w;
    tavix::Style date;
    date.num_fmt = tavix::SharedStr("yyyy-mm-dd");
    const tavix::StyleId date_style = w.styles.mut().intern(date);
    tavix::Sheet* sheet = w.sheet_mut(0);
    const auto rows = uint32_t(row_count());
    for (uint32_t r = 0; r < rows; ++r) {
      sheet->cells.put(r, 0, tavix::Cell::from_value(tavix::Value::number(r + 1)));
      for (uint32_t c = 1; c <= 7; ++c)
        sheet->cells.put(r, c, tavix::Cell::from_value(tavix::Value::number(r * 1.25 + c / 8.0)));
      for (uint32_t c = 8; c <= 13; ++c) {
        std::string text(kWords[(r + c) % 8]);
        text += ' ';
        text += std::to_string((r * 7 + c) % 1000);
        sheet->cells.put(r, c, tavix::Cell::from_value(tavix::Value::text(std::move(text))));
      }
      for (uint32_t c = 14; c <= 19; ++c)
        sheet->cells.put(r, c, tavix::Cell::from_value(tavix::Value::number(40000 + (r + c) % 5000), date_style));
    }
    return w;
  }();
  return wb;
}

void BM_WorksheetPart(benchmark::State& state) {
  const tavix::Workbook& wb = workbook();
  std::size_t bytes = 0;
  for (auto _ : state) {
    tavix::XlsxPackage package;
    tavix::WorksheetXml part = tavix::write_worksheet_xml(wb, 0, true, package);
    bytes = part.xml.size();
    benchmark::DoNotOptimize(part);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WorksheetPart)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteXlsx(benchmark::State& state) {
  const tavix::Workbook& wb = workbook();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto file = tavix::write_xlsx(wb, tavix::XlsxFlavour::PlainWorkbook);
    if (!file) {
      state.SkipWithError("write_xlsx failed");
      return;
    }
    bytes = file->size();
    benchmark::DoNotOptimize(file);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WriteXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
