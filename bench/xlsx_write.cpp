// Saving a workbook of 100,000 rows × 20 columns as XLSX (the workbook of
// the XLSX read benchmark: an id, 7 number columns, 6 short texts over
// 5,000 distinct strings, 6 dates with the built-in date format, no
// formulas), from the model to the package bytes. Besides the whole save,
// its phases: the worksheet part (cells, with its allocations per cell),
// the shared-string part, the styles part and the archive (deflate). Counters: the package size and
// the process's peak resident size.
//
// TAVIX_BENCH_SMOKE=1 shrinks the workbook so that CTest only proves it
// runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/alloc_counter.h"
#include "bench/process_usage.h"
#include "bench/smoke.h"
#include "sheet/formula/language.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/xlsx_writer.h"
#include "sheet/xlsx/writers/doc_props.h"
#include "sheet/xlsx/writers/package_record.h"
#include "sheet/xlsx/writers/package_writer.h"
#include "sheet/xlsx/writers/part_order.h"
#include "sheet/xlsx/writers/styles_writer.h"
#include "sheet/xlsx/writers/worksheet_writer.h"

namespace {

using namespace tavix;
using tavix_bench::peak_rss_mb;

uint32_t row_count() {
  return tavix_bench::smoke() ? 500 : 100000;
}

const Workbook& big_workbook() {
  static const Workbook wb = [] {
    constexpr std::string_view kWords[] = {"north", "south", "east", "west", "centre", "harbour", "hill", "lake"};
    constexpr uint32_t kStrings = 5000;
    Workbook w;
    Style date;
    date.num_fmt = shared_str_from("m/d/yyyy");
    const StyleId date_style = w.styles.mut().intern(date);
    std::vector<Value> texts;
    for (uint32_t i = 0; i < kStrings; ++i) texts.push_back(Value::text(std::string(kWords[i % 8]) + std::to_string(i)));
    Sheet* sheet = w.sheet_mut(0);
    sheet->name = "Data";
    const uint32_t rows = row_count();
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < 20; ++c) {
        if (c == 0) {
          sheet->cells.put(r, c, Cell::from_value(Value::number(r + 1)));
        } else if (c <= 7) {
          const double v = double((r * 37 + c * 101) % 100000) + double((r + c) % 100) / 100.0;
          sheet->cells.put(r, c, Cell::from_value(Value::number(v)));
        } else if (c <= 13) {
          sheet->cells.put(r, c, Cell::from_value(texts[(r * 6 + c) % kStrings]));
        } else {
          sheet->cells.put(r, c, Cell::from_value(Value::number(40000 + (r * 7 + c) % 9000), date_style));
        }
      }
    }
    return w;
  }();
  return wb;
}

void BM_SaveXlsx(benchmark::State& state) {
  install_default_formula_language();
  const Workbook& wb = big_workbook();
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = write_xlsx(wb, XlsxFlavour::PlainWorkbook);
    if (!bytes) {
      state.SkipWithError("the workbook did not save");
      break;
    }
    size = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["package_mb"] = double(size) / (1024.0 * 1024.0);
  state.counters["peak_rss_mb"] = peak_rss_mb();
}
BENCHMARK(BM_SaveXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

// Cells: the worksheet part, strings interned on the way.
void BM_WorksheetPart(benchmark::State& state) {
  install_default_formula_language();
  const Workbook& wb = big_workbook();
  std::size_t size = 0;
  long long allocations = 0;
  for (auto _ : state) {
    XlsxPackage package;
    const long long before = tavix_bench::allocations.load();
    WorksheetXml sheet = write_worksheet_xml(wb, 0, true, package);
    allocations = tavix_bench::allocations.load() - before;
    size = sheet.xml.size();
    benchmark::DoNotOptimize(sheet);
  }
  state.counters["part_mb"] = double(size) / (1024.0 * 1024.0);
  // The cells append into reserved strings (one per slice of rows written
  // side by side): allocations come from the shared string table (one per
  // distinct text) and the slices, not from the cells.
  state.counters["allocs_per_cell"] = double(allocations) / double(wb.sheets[0]->cells.len());
}
BENCHMARK(BM_WorksheetPart)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SharedStringsPart(benchmark::State& state) {
  install_default_formula_language();
  XlsxPackage package;
  write_worksheet_xml(big_workbook(), 0, true, package);
  for (auto _ : state) {
    std::string part = write_shared_strings_xml(package.shared_strings);
    benchmark::DoNotOptimize(part);
  }
}
BENCHMARK(BM_SharedStringsPart)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StylesPart(benchmark::State& state) {
  const Workbook& wb = big_workbook();
  for (auto _ : state) {
    StylesPart part = write_styles_part(wb, {}, {});
    benchmark::DoNotOptimize(part);
  }
}
BENCHMARK(BM_StylesPart)->Unit(benchmark::kMillisecond)->Iterations(1);

// Deflate: the archive of every part of the package.
void BM_ArchiveParts(benchmark::State& state) {
  install_default_formula_language();
  const Workbook& wb = big_workbook();
  XlsxPackage package;
  WorksheetXml sheet = write_worksheet_xml(wb, 0, true, package);
  std::vector<std::pair<std::string, std::string>> parts{
      {"xl/worksheets/sheet1.xml", std::move(sheet.xml)},
      {"xl/sharedStrings.xml", write_shared_strings_xml(package.shared_strings)},
      {"xl/styles.xml", write_styles_part(wb, {}, {}).xml}};
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = zip_package_parts("<Types/>", parts);
    size = bytes ? bytes->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["package_mb"] = double(size) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ArchiveParts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
