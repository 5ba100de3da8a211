// The editor's ribbon: one frame of the ribbon strip with the editor's
// tabs (toolbar, tab strip, the selected tab's groups of command buttons
// with their availability, hints and checked looks) in the headless frame
// harness, on the 300-page fixture, with the pointer resting on a button,
// for Home, for Review, and for every tab of the strip in turn.
// And the font box's drop-down over a thousand fonts: a frame that scrolls
// it with every preview already made, the first frames of a list whose
// previews are all new (at most twelve rendered a frame), and a scroll from
// top to bottom of a list with no preview made yet: its slowest frame and
// the most previews one frame made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "bench/bench_clock.h"
#include "bench/long_docx_fixture.h"
#include "bench/null_canvas_host.h"
#include "bench/smoke.h"
#include "word/ui/editor.h"
#include "word/ui/previews/font_list.h"
#include "word/ui/ribbon/ribbon_view.h"

namespace {

namespace ui = tavix::word::ui;

// A painter that measures text as the window's face roughly does.
struct MeasuringPainter : tavix_bench::NullPainter {
  ImVec2 text_size(std::string_view t) override { return ImVec2(7.f * float(t.size()), 14.f); }
};

// Frames of the ribbon with the tabs `tabs` (none: every tab the strip
// shows) selected in turn, one a frame; "slowest_frame_ms" is the slowest.
void ribbon_frames(benchmark::State& state, std::vector<std::string> tabs) {
  auto session = std::make_unique<tavix::word::Session>(tavix_bench::long_document());
  tavix_bench::caret_to_page(*session, session->layout()->pages.size() / 2);
  ui::Editor editor(std::move(session));
  if (tabs.empty()) tabs = ui::visible_ribbon_tabs(editor);
  MeasuringPainter painter;
  ui::UiMemory memory;
  ui::UiInput input;
  input.pointer = {200, 60};
  input.pointer_known = true;
  double slowest = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    editor.ribbon_tab = tabs[next++ % tabs.size()];
    const auto start = tavix_bench::BenchClock::now();
    input.time += 1.0 / 60;
    ++input.frame;
    ui::Ui frame(painter, input, memory);
    benchmark::DoNotOptimize(ui::draw_editor_ribbon(frame, editor, {{0, 0}, {1600, 140}}));
    frame.end_frame();
    slowest = std::max(slowest, tavix_bench::ms_since(start));
  }
  state.counters["slowest_frame_ms"] = slowest;
  state.counters["tabs"] = double(tabs.size());
}

void BM_RibbonFrameHome(benchmark::State& state) { ribbon_frames(state, {"Home"}); }
void BM_RibbonFrameReview(benchmark::State& state) { ribbon_frames(state, {"Review"}); }
void BM_RibbonFrameEveryTab(benchmark::State& state) { ribbon_frames(state, {}); }
BENCHMARK(BM_RibbonFrameHome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RibbonFrameReview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RibbonFrameEveryTab)->Unit(benchmark::kMillisecond);

// A thousand names: the installed families over and over, each copy a name
// of its own (the copies fall back to the fallback face, as a font that is
// not installed does).
std::vector<std::string> thousand_fonts() {
  ui::FontListCache cache;
  const std::vector<std::string> installed = ui::font_family_list(cache, *tavix::word::fonts::font_database(), "en");
  std::vector<std::string> out;
  for (std::size_t i = 0; out.size() < 1000; ++i)
    out.push_back(installed[i % installed.size()] + (i < installed.size() ? "" : " " + std::to_string(i)));
  return out;
}

struct FontMenuFrames {
  MeasuringPainter painter;
  tavix_bench::NullTextures textures;
  ui::Editor editor{std::make_unique<tavix::word::Session>(), ui::Host{&textures}};
  ui::UiMemory memory;
  ui::UiInput input;
  std::vector<std::string> fonts = thousand_fonts();
  std::vector<std::string> recent = {"Arial", "Calibri"};
  FontMenuFrames() {
    memory.open_menu = "combo:bench_font:menu";
    input.pointer = {100, 300};
    input.pointer_known = true;
  }
  void frame(float wheel) {
    input.time += 1.0 / 60;
    ++input.frame;
    input.wheel = wheel;
    ui::Ui ui(painter, input, memory);
    ui.cursor = {10, 10};
    benchmark::DoNotOptimize(ui::font_combo(ui, editor, "bench_font", 187, "Calibri", fonts, recent, {}, true, true));
    ui.end_frame();
  }
  // The previews asked for so far made, and taken by frames in place.
  void settle() {
    for (int i = 0; i < 4 && worker(); ++i) {
      worker()->wait_idle();
      frame(0);
    }
  }
  ui::FontPreviewWorker* worker() { return editor.font_previews.worker.get(); }
};

// Scrolling three rows a frame through the whole list and back, every
// preview of the list made beforehand.
void BM_FontMenuScrollFrame(benchmark::State& state) {
  FontMenuFrames f;
  for (int i = 0; i < 400; ++i) {  // down to the end: every preview made, twelve a frame
    f.frame(-1);
    f.settle();
  }
  float direction = 1;
  int steps = 0;
  for (auto _ : state) {
    f.frame(direction);
    if (++steps % 330 == 0) direction = -direction;
  }
}
BENCHMARK(BM_FontMenuScrollFrame)->Unit(benchmark::kMillisecond);

// The first frame of the drop-down: its visible previews all new.
void BM_FontMenuFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<FontMenuFrames>();
    state.ResumeTiming();
    f->frame(0);
    state.PauseTiming();
    f.reset();  // waits for the preview being made: no frame's time
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FontMenuFirstFrame)->Unit(benchmark::kMillisecond);

// One iteration: a new list scrolled three rows a frame from the top to the
// end at 60 frames a second, its previews made off the frames as the rows
// come into view. The time is the whole scroll; "slowest_frame_ms" the
// slowest of its frames, "most_new_previews" the most previews a single frame
// took, "frames" how many it took, "previews" how many were shown by the end.
void BM_FontMenuScrollNewPreviews(benchmark::State& state) {
  const int frames = tavix_bench::smoke() ? 5 : 400;
  double slowest = 0;
  std::size_t most_new = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<FontMenuFrames>();
    state.ResumeTiming();
    for (int i = 0; i < frames; ++i) {
      const std::size_t before = f->editor.font_previews.textures.size();
      const auto start = tavix_bench::BenchClock::now();
      f->frame(i == 0 ? 0 : -1);
      const double took = tavix_bench::ms_since(start);
      slowest = std::max(slowest, took);
      most_new = std::max(most_new, f->editor.font_previews.textures.size() - before);
      if (took < 1000.0 / 60) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(1000.0 / 60 - took));
    }
    state.PauseTiming();
    state.counters["previews"] = double(f->editor.font_previews.textures.size());
    f.reset();
    state.ResumeTiming();
  }
  state.counters["slowest_frame_ms"] = slowest;
  state.counters["most_new_previews"] = double(most_new);
  state.counters["frames"] = frames;
}
BENCHMARK(BM_FontMenuScrollNewPreviews)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
