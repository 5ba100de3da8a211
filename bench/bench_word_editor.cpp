// The Word editor on the 300-page fixture: opening it for editing (the
// session and its first layout), and a keystroke on page 150 at 100 % up
// to the finished frame (the canvas frame in the headless harness, the
// caret page's picture rendered and taken in).
#include <benchmark/benchmark.h>

#include "bench/long_docx_fixture.h"
#include "bench/null_canvas_host.h"
#include "word/ui/canvas_view.h"

namespace {

namespace ui = tavix::word::ui;
using tavix::JsonValue;


void BM_OpenForEditing(benchmark::State& state) {
  const auto& doc = tavix_bench::long_document();
  for (auto _ : state) {
    auto session = std::make_unique<tavix::word::Session>(doc);
    ui::Editor editor(std::move(session));
    benchmark::DoNotOptimize(editor.session->layout()->pages.size());
  }
}
BENCHMARK(BM_OpenForEditing)->Unit(benchmark::kMillisecond);

void BM_KeystrokeToFrame(benchmark::State& state) {
  auto session = std::make_unique<tavix::word::Session>(tavix_bench::long_document());
  auto layout = session->layout();
  const std::uint64_t middle = layout->pages.size() / 2;
  for (std::uint32_t b = 0; b < session->document.body.size(); ++b) {
    const auto pos = tavix::word::Pos::body_start_of_block(b, 0);
    if (!session->document.paragraph_at(pos)) continue;
    auto box = layout->caret_box(pos, middle);
    if (box && box->page >= middle) {
      session->selection = tavix::word::Selection::collapsed_at(pos);
      break;
    }
  }
  tavix_bench::NullTextures textures;
  tavix_bench::NullPainter painter;
  ui::Editor editor(std::move(session));
  ui::PageTextureCache cache(&textures);
  ui::CanvasFrame frame;
  frame.rect = {0, 0, 1280, 900};
  double time = 1;
  auto run = [&](std::vector<ui::KeyEvent> keys) {
    frame.keys = std::move(keys);
    frame.time = time;
    ++frame.frame;
    time += 1.0 / 60;
    ui::show_canvas(editor, painter, cache, frame);
    cache.wait_idle();
    cache.collect();
  };
  run({});
  run({});
  int i = 0;
  for (auto _ : state) run({ui::TextInput{std::string(1, char('a' + i++ % 26))}});
}
BENCHMARK(BM_KeystrokeToFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
