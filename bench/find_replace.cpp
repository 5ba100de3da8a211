// Find and replace over a large page: "all" over 10,000 paragraphs and
// workbook blocks that show 1,000,000 cells (the cells through the
// engine's edit.replace over the whole workbook), and "next" walking the
// shown cells to an occurrence in the last one.
// Goal: "all" in at most 1 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/smoke.h"
#include "src/app/app.h"
#include "src/app/find.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;

AppServices quiet() {
  AppServices s = AppServices::standard();
  s.load_settings = [] { return AppSettings{}; };
  s.save_settings = [](const AppSettings&) {};
  return s;
}

// `paragraphs` paragraphs, then blocks of 1000 x 25 shown cells, every
// tenth cell and every paragraph holding the searched word.
Application big_page(int paragraphs, int blocks) {
  Application app = Application::create(quiet(), std::nullopt);
  app.document.blocks.clear();
  for (int i = 0; i < paragraphs; ++i)
    app.document.blocks.push_back(doc::DocBlock::paragraph("Riga " + std::to_string(i) + ": il totale del mese"));
  const uint32_t rows = smoke() ? 20 : 1000;
  for (int b = 0; b < blocks; ++b) {
    const std::string sheet = "Dati" + std::to_string(b + 1);
    (void)app.document.add_sheets(app.document.blocks.size(), "Cartella", {sheet}, rows, 25);
    Sheet* s = app.document.sheet_mut(sheet);
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t c = 0; c < 25; ++c)
        s->put_value(r, c, (r * 25 + c) % 10 == 0 ? Value::text_from_str("totale") : Value::number(r + c));
  }
  app.document.recalc_all();
  return app;
}

void BM_ReplaceAll(benchmark::State& state) {
  const int paragraphs = smoke() ? 50 : 10'000;
  const int blocks = smoke() ? 2 : 40;  // 40 x 1000 x 25 = 1,000,000 shown cells
  for (auto _ : state) {
    state.PauseTiming();
    Application app = big_page(paragraphs, blocks);
    app.find.find_text = "TOTALE";
    app.find.replace_text = "somma";
    state.ResumeTiming();
    replace_all(app);
    benchmark::DoNotOptimize(app.status_text.data());
  }
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);

void BM_FindNextAcrossCells(benchmark::State& state) {
  Application app = big_page(10, smoke() ? 1 : 4);
  app.find.find_text = "nowhere";
  for (auto _ : state) {
    find_next(app);
    benchmark::DoNotOptimize(app.status_text.data());
  }
}
BENCHMARK(BM_FindNextAcrossCells)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
