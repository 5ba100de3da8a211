// One whole frame of the update over a long page: 1,000 paragraphs with ten
// workbook blocks among them (each showing a 20 x 6 sheet with values),
// laid out on sheets of paper, and the draw lists ImGui builds. CPU only (no
// window, no GPU); the goal is at most 8 ms.
//
// UndoSnapshots reports the memory that 200 undo snapshots of that page
// hold (the undo stack's limit), each taken after a one-character edit of
// a paragraph, as an editing session leaves them.
//
// TAVIX_BENCH_SMOKE=1 shrinks the page to 50 paragraphs and 2 blocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/alloc_counter.h"
#include "bench/smoke.h"
#include "bench/frame_loop.h"
#include "src/frame/frame_ui.h"
#include "src/shell/tests/headless_ui.h"

namespace {

using namespace tavix;

using tavix_bench::smoke;

// The long page: `paragraphs` paragraphs with `workbooks` workbook blocks
// spread among them.
Application long_page(int paragraphs, int workbooks) {
  AppServices services = AppServices::standard();
  services.load_settings = [] { return AppSettings{}; };
  services.save_settings = [](const AppSettings&) {};
  Application app = Application::create(services, std::nullopt);
  app.document.blocks.clear();
  const int every = paragraphs / workbooks;
  for (int i = 0; i < paragraphs; ++i) {
    app.document.blocks.push_back(doc::DocBlock::paragraph(
        "Paragrafo " + std::to_string(i) + ": il testo di una pagina lunga, con abbastanza parole da andare a capo "
        "almeno una volta nella larghezza della carta A4."));
    if (i % every == every - 1) {
      const std::string name = "Foglio" + std::to_string(i / every + 1);
      (void)app.document.add_sheets(app.document.blocks.size(), "Cartella", {name}, 20, 6);
      for (uint32_t r = 0; r < 20; ++r)
        (void)app.document.set_cell(name, r, 0, std::to_string(r * 3));
    }
  }
  return app;
}

void BM_LongPageFrame(benchmark::State& state) {
  const int paragraphs = smoke() ? 50 : 1000;
  const int workbooks = smoke() ? 2 : 10;
  test::HeadlessUi ui_host;
  Application app = long_page(paragraphs, workbooks);
  FrameUi ui;
  tavix_bench::time_frames(state, ui_host, app, ui);
  state.counters["blocks"] = static_cast<double>(app.document.blocks.size());
}
BENCHMARK(BM_LongPageFrame)->Unit(benchmark::kMillisecond);

void BM_UndoSnapshots(benchmark::State& state) {
  const int paragraphs = smoke() ? 50 : 1000;
  const int workbooks = smoke() ? 2 : 10;
  const std::size_t snapshots = smoke() ? 10 : kMaxUndoSnapshots;
  double bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Application app = long_page(paragraphs, workbooks);
    const long long before = tavix_bench::live_bytes.load();
    state.ResumeTiming();
    for (std::size_t i = 0; i < snapshots; ++i) {
      app.snapshot_for_edit();
      // One character more in a paragraph, as typing leaves the page.
      doc::DocBlock& block = app.document.blocks[i % app.document.blocks.size()];
      if (doc::TextBlock* text = block.text()) text->replace_range(0, 0, "x");
    }
    state.PauseTiming();
    bytes = static_cast<double>(tavix_bench::live_bytes.load() - before);
    benchmark::DoNotOptimize(app.undo_stack.size());
    state.ResumeTiming();
  }
  state.counters["snapshots"] = static_cast<double>(snapshots);
  state.counters["MiB"] = bytes / (1024.0 * 1024.0);
  state.counters["KiB_each"] = bytes / 1024.0 / static_cast<double>(snapshots);
}
BENCHMARK(BM_UndoSnapshots)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 3);

}  // namespace

BENCHMARK_MAIN();
