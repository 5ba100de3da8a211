// The Word editor on the 300-page fixture: opening it for editing (the
// session and its first layout), a keystroke on page 150 at 100 % up to
// the finished frame (the canvas frame in the headless harness, the caret
// page's picture rendered and taken in), and a frame of scrolling one page
// a frame (the main thread's part: the pictures render between frames),
// and the picture keys of the pages in view of a layout made afresh.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/long_docx_fixture.h"
#include "bench/null_canvas_host.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/canvas/page_cache.h"

namespace {

namespace ui = tavix::word::ui;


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
  tavix_bench::caret_to_page(*session, session->layout()->pages.size() / 2);
  ui::Editor editor(std::move(session));
  tavix_bench::HeadlessCanvas canvas;
  canvas.run(editor);
  canvas.run(editor);
  int i = 0;
  for (auto _ : state) canvas.run(editor, {ui::TextInput{std::string(1, char('a' + i++ % 26))}});
}
BENCHMARK(BM_KeystrokeToFrame)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  auto session = std::make_unique<tavix::word::Session>(tavix_bench::long_document());
  ui::Editor editor(std::move(session));
  tavix_bench::HeadlessCanvas canvas;
  canvas.run(editor);
  const std::size_t pages = editor.session->layout()->pages.size();
  std::size_t next = 1;
  for (auto _ : state) {
    const ui::Canvas& view = editor.canvas;
    if (next >= pages || next >= view.page_rects.size()) next = 0;
    const float top = view.page_rects[next].y0 - canvas.frame.rect.y0 + view.scroll_offset.second;
    editor.canvas.pending_scroll = std::pair{view.scroll_offset.first, top};
    canvas.run(editor);
    state.SetIterationTime((canvas.last.canvas + canvas.last.upload) / 1000);
    ++next;
  }
}
BENCHMARK(BM_ScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The picture keys of ten pages in view right after the whole document
// was laid out afresh (a file opened, the styles changed): every paragraph
// layout on them is dumped once; the next frames find the hashes kept.
void BM_PageFingerprintsOfAFreshLayout(benchmark::State& state) {
  tavix::word::Session session(tavix_bench::long_document());
  const auto layout = session.layout();
  const std::size_t pages = std::min<std::size_t>(layout->pages.size(), 10);
  for (auto _ : state) {
    ui::ParaDumpHashes hashes;
    std::uint64_t all = 0;
    for (std::size_t i = 0; i < pages; ++i)
      all ^= ui::page_fingerprint(layout->pages[i], session.document(), session.change_counter(), hashes);
    benchmark::DoNotOptimize(all);
  }
}
BENCHMARK(BM_PageFingerprintsOfAFreshLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
