// CSV of one sheet of 100,000 rows × 20 columns (an id, 7 number columns,
// 6 short texts, 6 dates under a date format): the text as `file.save`
// builds it for a .csv target, and the same sheet as a web page up to its
// row limit. Goal for the CSV: at most 0.5 s on a Release build.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheet so that CTest only proves it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/cmd/file_html.h"
#include "sheet/engine/detail/delimited_text.h"

namespace {

uint32_t row_count() {
  return tavix_bench::smoke() ? 500 : 100000;
}

const tavix::Workbook& table_workbook() {
  static const tavix::Workbook wb = [] {
    static constexpr std::string_view kWords[] = {"north", "south", "east", "west", "a, b", "centre \"c\""};
    tavix::Workbook w;
    const tavix::StyleId date = tavix::style_with_number_format(w.styles.mut(), tavix::kDefaultStyleId, "yyyy-mm-dd");
    tavix::Sheet* sheet = w.sheet_mut(0);
    const uint32_t rows = row_count();
    for (uint32_t r = 0; r < rows; ++r) {
      sheet->cells.put(r, 0, tavix::Cell::from_value(tavix::Value::number(r + 1)));
      for (uint32_t c = 1; c < 8; ++c) {
        const double v = static_cast<double>((r * 37 + c * 101) % 100000) + (r % 100) / 100.0;
        sheet->cells.put(r, c, tavix::Cell::from_value(tavix::Value::number(v)));
      }
      for (uint32_t c = 8; c < 14; ++c) {
        sheet->cells.put(r, c, tavix::Cell::from_value(tavix::Value::text_from_str(kWords[(r + c) % 6])));
      }
      for (uint32_t c = 14; c < 20; ++c) {
        sheet->cells.put(r, c, tavix::Cell::from_value(tavix::Value::number(45000 + (r + c) % 3000), date));
      }
    }
    return w;
  }();
  return wb;
}

void BM_SheetCsv(benchmark::State& state) {
  const tavix::Workbook& wb = table_workbook();
  tavix_bench::time_counted(state, "bytes", [&] {
    auto text = tavix::sheet_delimited_text(wb, *wb.sheets[0], ',', tavix::kDelimitedTextLimit);
    if (!text) state.SkipWithError(text.error().c_str());
    return text ? text->size() : 0;
  });
}
BENCHMARK(BM_SheetCsv)->Unit(benchmark::kMillisecond);

void BM_SheetHtmlPage(benchmark::State& state) {
  const tavix::Workbook& wb = table_workbook();
  tavix_bench::time_counted(state, "bytes", [&] {
    auto page = tavix::sheet_html_page(wb, 0);
    if (!page) state.SkipWithError(page.error().c_str());
    return page ? page->size() : 0;
  });
}
BENCHMARK(BM_SheetHtmlPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
