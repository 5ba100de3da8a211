// Ink drawn with the pen, one point a frame: each frame is the canvas frame
// of the headless harness plus the ink layer's part (the pointer step and
// the overlay of the stroke so far), up to a stroke of 5,000 points; then
// the release frame, where `draw.stroke` stores the stroke, and the frame
// after it, which lays the page out again and shows the stored stroke. The
// counters are milliseconds (the goal: every frame within 16.7 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "bench/null_canvas_host.h"
#include "bench/smoke.h"
#include "word/ui/detail/ink_layer.h"

namespace {

namespace ui = tavix::word::ui;
using Clock = std::chrono::steady_clock;

double ink_bench_ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::unique_ptr<tavix::word::Session> ink_bench_session() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += (i ? "\n" : "") + std::string("A line of body text to draw over, number ") + std::to_string(i);
  return std::make_unique<tavix::word::Session>(tavix::word::Document::from_plain_text(text));
}

// The pointer's path: a spiral over the page, 2 screen points a step.
ui::InkPoint ink_bench_point(int i) {
  const float t = 0.02f * static_cast<float>(i);
  return {400 + (20 + 0.05f * i) * std::cos(t), 400 + (20 + 0.05f * i) * std::sin(t)};
}

void BM_InkStrokeFrames(benchmark::State& state) {
  const int points = tavix_bench::smoke() ? 50 : static_cast<int>(state.range(0));
  double worst = 0, total = 0, release = 0, shown = 0, shown_wait = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    ui::Editor editor(ink_bench_session());
    tavix_bench::HeadlessCanvas canvas;
    canvas.run(editor);
    (void)editor.session->execute("draw.pen", tavix::JsonValue::object());
    ui::InkLayer layer;
    const auto& page = editor.session->layout()->pages[0];
    const ui::InkPageBox box{100, 20, 100 + page.width, 20 + page.height};
    const float width = page.width;
    const ui::InkFrame frame{{&box, 1}, {&width, 1}, 1};
    const ui::InkRun run = [&editor](std::string_view id, const tavix::JsonValue& args) {
      return editor.session->execute(id, args);
    };
    for (int i = 0; i <= points; ++i) {
      const bool last = i == points;
      const auto t0 = Clock::now();
      canvas.run(editor);
      ui::InkPointerState pointer{i == 0, !last, last, true, ink_bench_point(std::min(i, points - 1))};
      ui::ink_pointer(layer, *editor.session, pointer, frame, run);
      const ui::InkOverlay overlay = ui::ink_overlay(layer, *editor.session, frame, 0);
      benchmark::DoNotOptimize(overlay.lines.size());
      const double ms = ink_bench_ms(t0, Clock::now());
      if (last) {
        release = std::max(release, ms);
        const auto t1 = Clock::now();
        canvas.run(editor);  // the next frame shows the stored stroke
        shown = std::max(shown, ink_bench_ms(t1, Clock::now()));
        shown_wait = std::max(shown_wait, canvas.last.wait);
      } else {
        worst = std::max(worst, ms);
        total += ms;
        ++frames;
      }
    }
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["mean_frame_ms"] = frames ? total / static_cast<double>(frames) : 0;
  state.counters["release_frame_ms"] = release;
  state.counters["shown_frame_ms"] = shown;
  state.counters["shown_wait_ms"] = shown_wait;  // of it, waiting for the page picture
}
BENCHMARK(BM_InkStrokeFrames)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The stroke command alone: 5,000 points stored, anchored and laid out.
void BM_DrawStroke5000(benchmark::State& state) {
  const int n = tavix_bench::smoke() ? 50 : 5000;
  tavix::JsonValue pts = tavix::JsonValue::array();
  for (int i = 0; i < n; ++i) {
    const ui::InkPoint p = ink_bench_point(i);
    pts.push_back(tavix::JsonValue::array({p.x - 100, p.y - 20}));
  }
  tavix::JsonValue args = tavix::JsonValue::object();
  args["page"] = 0;
  args["points"] = pts;
  auto session = ink_bench_session();
  (void)session->layout();
  for (auto _ : state) {
    auto r = session->execute("draw.stroke", args);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    session->undo_step();
    (void)session->layout();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DrawStroke5000)->Unit(benchmark::kMillisecond);

}  // namespace
