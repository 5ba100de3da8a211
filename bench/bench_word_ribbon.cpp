// The editor's ribbon: one frame of the ribbon strip with the editor's
// tabs (toolbar, tab strip, the selected tab's groups of command buttons
// with their availability, hints and checked looks) in the headless frame
// harness, on the 300-page fixture, with the pointer resting on a button.
#include <benchmark/benchmark.h>

#include "bench/long_docx_fixture.h"
#include "bench/null_canvas_host.h"
#include "word/ui/editor.h"
#include "word/ui/ribbon_view.h"

namespace {

namespace ui = tavix::word::ui;

// A painter that measures text as the window's face roughly does.
struct MeasuringPainter : tavix_bench::NullPainter {
  ImVec2 text_size(std::string_view t) override { return ImVec2(7.f * float(t.size()), 14.f); }
};

void ribbon_frames(benchmark::State& state, std::string_view tab) {
  auto session = std::make_unique<tavix::word::Session>(tavix_bench::long_document());
  tavix_bench::caret_to_page(*session, session->layout()->pages.size() / 2);
  ui::Editor editor(std::move(session));
  editor.ribbon_tab = std::string(tab);
  MeasuringPainter painter;
  ui::UiMemory memory;
  ui::UiInput input;
  input.pointer = {200, 60};
  input.pointer_known = true;
  for (auto _ : state) {
    input.time += 1.0 / 60;
    ++input.frame;
    ui::Ui frame(painter, input, memory);
    benchmark::DoNotOptimize(ui::draw_editor_ribbon(frame, editor, {{0, 0}, {1600, 140}}));
    frame.end_frame();
  }
}

void BM_RibbonFrameHome(benchmark::State& state) { ribbon_frames(state, "Home"); }
void BM_RibbonFrameReview(benchmark::State& state) { ribbon_frames(state, "Review"); }
BENCHMARK(BM_RibbonFrameHome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RibbonFrameReview)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
