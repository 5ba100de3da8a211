// The own document file: saving and opening a document whose workbook holds
// 1,000,000 cells, with 1,000 paragraphs around it, beside the workbook's
// own write and read of the same workbook. The document's file may cost at
// most a tenth more than the workbook alone.
//
// Opening a document also builds its engine and recalculates the workbook;
// BM_OpenDocument measures all of it.
//
// TAVIX_BENCH_SMOKE=1 shrinks the sheet to 500 rows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sheet/formula/language.h"
#include "sheet/model/json_workbook.h"
#include "src/doc/document.h"

#include "bench/big_value_workbook.h"

namespace {

const tavix::doc::CompositeDocument& big_document() {
  static const tavix::doc::CompositeDocument doc = [] {
    tavix::install_default_formula_language();
    std::vector<tavix::doc::DocBlock> blocks;
    for (int i = 0; i < 1000; ++i) {
      tavix::doc::DocBlock p = tavix::doc::DocBlock::paragraph(
          "Paragrafo " + std::to_string(i) + ": il testo del preventivo, con qualche parola in più.");
      p.text()->formats[0].bold = true;
      blocks.push_back(std::move(p));
    }
    tavix::doc::WorkbookBlock book;
    book.title = "Dati";
    book.sheets.push_back(tavix::doc::SheetView{"Sheet1", 1000, 20, {}, std::nullopt});
    blocks.insert(blocks.begin() + 500, tavix::doc::DocBlock{std::move(book)});
    return tavix::doc::CompositeDocument::from_workbook(std::move(blocks), tavix_bench::big_value_workbook());
  }();
  return doc;
}

const std::string& document_text() {
  static const std::string text = *big_document().to_json();
  return text;
}

const std::string& workbook_text() {
  static const std::string text = *tavix::write_workbook_json(big_document().workbook());
  return text;
}

void BM_WriteWorkbookAlone(benchmark::State& state) {
  const tavix::Workbook& wb = big_document().workbook();
  for (auto _ : state) {
    auto text = tavix::write_workbook_json(wb);
    if (!text) state.SkipWithError("the write failed");
    benchmark::DoNotOptimize(text->data());
  }
}
BENCHMARK(BM_WriteWorkbookAlone)->Unit(benchmark::kMillisecond);

void BM_SaveDocument(benchmark::State& state) {
  const tavix::doc::CompositeDocument& doc = big_document();
  std::size_t size = 0;
  for (auto _ : state) {
    auto text = doc.to_json();
    if (!text) state.SkipWithError("the save failed");
    size = text->size();
    benchmark::DoNotOptimize(text->data());
  }
  state.counters["text_MB"] = double(size) / 1e6;
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_ReadWorkbookAlone(benchmark::State& state) {
  const std::string& text = workbook_text();
  for (auto _ : state) {
    auto wb = tavix::read_workbook_json(text);
    if (!wb) state.SkipWithError(wb.error().text().c_str());
    benchmark::DoNotOptimize(wb->sheets.data());
    state.PauseTiming();
    wb = tavix::Workbook();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadWorkbookAlone)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    auto doc = tavix::doc::CompositeDocument::from_json(text);
    if (!doc) state.SkipWithError(doc.error().c_str());
    benchmark::DoNotOptimize(doc->blocks.data());
    state.PauseTiming();
    doc = tavix::doc::CompositeDocument::new_empty();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
