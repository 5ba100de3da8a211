// The exports of a page holding one workbook block that shows a sheet of
// 2,000 rows x 26 columns (texts, numbers, a few styled cells and merged
// ranges): the Word package of the page and the web page of the document.
//
//   DocxPage   the page as a DOCX package, ZIP included
//   WebPage    the document as the web page that printing also uses
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheet to 50 rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "src/doc/document.h"
#include "src/export/docx.h"
#include "src/export/html.h"

namespace {

using namespace tavix;

uint32_t sheet_rows() {
  return tavix_bench::smoke() ? 50 : 2000;
}

constexpr uint32_t kCols = 26;

doc::CompositeDocument make_document() {
  const uint32_t rows = sheet_rows();
  doc::CompositeDocument d = doc::CompositeDocument::new_empty();
  (void)d.add_sheets(1, "Dati", {"Vendite"}, rows, kCols);
  Workbook& wb = d.workbook_mut();
  Style bold;
  bold.font.bold = true;
  bold.fill.pattern = FillPattern::Solid;
  bold.fill.fg = Color::from_rgb(0xDDEBF7);
  bold.borders.bottom = {BorderLineStyle::Thin, Color::from_rgb(0x000000)};
  const StyleId heading = wb.styles.mut().intern(bold);
  Sheet* sheet = d.sheet_mut("Vendite");
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < kCols; ++c) {
      if (r == 0) {
        sheet->put_value(r, c, Value::text("Colonna " + std::to_string(c + 1)));
        sheet->set_style_at(r, c, heading);
      } else if (c % 3 == 0) {
        sheet->put_value(r, c, Value::text("Cliente " + std::to_string(r % 97)));
      } else {
        sheet->put_value(r, c, Value::number(r * 1.25 + c));
      }
    }
    if (r % 100 == 50) sheet->merges.push_back(RangeRef::from_corners(r, 0, r + 1, 1));
  }
  return d;
}

const doc::CompositeDocument& document() {
  static const doc::CompositeDocument d = make_document();
  return d;
}

void DocxPage(benchmark::State& state) {
  const doc::CompositeDocument& d = document();
  std::size_t bytes = 0;
  for (auto _ : state) {
    exports::DocxResult r = exports::write_docx_page(d, {});
    if (!r) {
      state.SkipWithError(r.error().english.c_str());
      break;
    }
    bytes = r ? r->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(DocxPage)->Unit(benchmark::kMillisecond);

void WebPage(benchmark::State& state) {
  const doc::CompositeDocument& d = document();
  tavix_bench::time_counted(state, "bytes", [&] { return exports::export_html(d, {}).size(); });
}
BENCHMARK(WebPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
