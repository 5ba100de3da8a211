// The PDF of a 100,000 × 20 sheet of numbers and texts, capped at 2,000
// pages as every print request is: planning, layout and writing together.
// Goal: at most 3 s on a Release build. TAVIX_BENCH_SMOKE=1 shrinks it to
// 1,000 rows.
//
// Outside the timing, TAVIX_BENCH_PDF_OUT=FILE writes the PDF of the last
// run (to compare the bytes of two builds, or to render a page) and
// TAVIX_BENCH_XLSX_OUT=FILE writes the sheet as XLSX, so another program
// can print the same file (tools/compare-pdf-libreoffice).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "bench/smoke.h"
#include "sheet/engine/cmd/print/print_commands.h"
#include "sheet/engine/cmd/print/sheet_pdf.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/xlsx_writer.h"

namespace {

using tavix_bench::smoke;

void write_file(const char* path, std::string_view bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", path);
    std::exit(1);
  }
  std::fclose(f);
}

const tavix::Workbook& wide_sheet() {
  static std::unique_ptr<tavix::Workbook> book;
  if (!book) {
    book = std::make_unique<tavix::Workbook>();
    tavix::Sheet& sheet = *book->sheet_mut(0);
    const uint32_t rows = smoke() ? 1000 : 100000;
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < 20; ++c) {
        if (c % 4 == 0) {
          sheet.put_value(r, c, tavix::Value::text("Voce " + std::to_string(r)));
        } else {
          sheet.put_value(r, c, tavix::Value::number(r * 1.25 + c));
        }
      }
    }
  }
  return *book;
}

void BM_SheetPdf(benchmark::State& state) {
  const tavix::Workbook& wb = wide_sheet();
  uint64_t bytes = 0, pages = 0;
  std::string last;
  for (auto _ : state) {
    const auto jobs = tavix::collect_print_jobs(wb, tavix::PrintOptions{});
    tavix::SheetPdf pdf = tavix::layout_sheets_pdf(wb, jobs, "bench.xlsx", "");
    bytes = pdf.bytes.size();
    pages = pdf.pages;
    benchmark::DoNotOptimize(pdf.bytes.data());
    state.PauseTiming();
    last = std::move(pdf.bytes);
    state.ResumeTiming();
  }
  if (const char* out = std::getenv("TAVIX_BENCH_PDF_OUT")) write_file(out, last);
  if (const char* out = std::getenv("TAVIX_BENCH_XLSX_OUT")) {
    const auto xlsx = tavix::write_xlsx(wb, tavix::XlsxFlavour::PlainWorkbook);
    if (!xlsx) {
      std::fprintf(stderr, "cannot write the workbook as XLSX\n");
      std::exit(1);
    }
    write_file(out, *xlsx);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_SheetPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
