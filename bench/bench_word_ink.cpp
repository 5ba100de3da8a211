// Ink drawn with the pen, one point a frame, through the canvas frame as
// the window runs it: the synthetic pointer goes into `show_canvas` (which
// hands it to the ink layer and paints the stroke so far), then the
// finished pictures are taken in. Like the window, no frame waits for the
// worker's pictures: after the release the old page picture shows, with
// the finished stroke painted over it, until the new one is in. Measured:
// every drawing frame up to a stroke of 5,000 points, the release frame
// (where `draw.stroke` stores it), and each frame after it until the new
// picture has arrived. The counters are milliseconds (the goal: every
// frame within 16.7 ms); `picture_ms` is how long the picture took to
// arrive after the release, covered by the overlay meanwhile. The `_cpu`
// counters are the same frames in the main thread's processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>

#include "bench/null_canvas_host.h"
#include "bench/smoke.h"
#include "word/engine/ink.h"
#include "word/ui/ink/ink_layer.h"
#include "word/ui/ink/ink_canvas.h"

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

// The main thread's own processor time, ms: on a loaded machine a frame's
// wall time also counts the time other programs had the processor.
double ink_bench_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct InkFrameTime {
  double wall = 0, cpu = 0;
};

// One window frame: the canvas, then taking in the pictures that are ready.
InkFrameTime ink_bench_frame(tavix_bench::HeadlessCanvas& canvas, ui::Editor& editor, const ui::PointerFrame& pointer) {
  canvas.frame.pointer = pointer;
  canvas.frame.time = canvas.time;
  ++canvas.frame.frame;
  canvas.time += 1.0 / 60;
  const auto t0 = Clock::now();
  const double c0 = ink_bench_cpu_ms();
  canvas.last.result = ui::show_canvas(editor, canvas.painter, canvas.cache, canvas.frame);
  canvas.cache.collect();
  return {ink_bench_ms(t0, Clock::now()), ink_bench_cpu_ms() - c0};
}

void BM_InkStrokeFrames(benchmark::State& state) {
  const int points = tavix_bench::smoke() ? 50 : static_cast<int>(state.range(0));
  double worst = 0, total = 0, release = 0, after = 0, picture = 0;
  double worst_cpu = 0, release_cpu = 0, after_cpu = 0;
  std::int64_t frames = 0, after_frames = 0, kept = 0;
  for (auto _ : state) {
    ui::Editor editor(ink_bench_session());
    tavix_bench::HeadlessCanvas canvas;
    canvas.run(editor);
    canvas.run(editor);  // the pictures are in
    (void)editor.run_command("draw.pen", tavix::JsonValue::object());
    const ui::Box page = editor.canvas.page_rects.at(0);
    const auto screen = [&](int i) {
      const ui::InkPoint p = ink_bench_point(std::min(i, points - 1));
      return std::pair{page.x0 + p.x - 100, page.y0 + p.y - 20};
    };
    for (int i = 0; i <= points; ++i) {
      const bool last = i == points;
      ui::PointerFrame pointer;
      pointer.pos = screen(i);
      pointer.pressed = i == 0;
      pointer.down = !last;
      pointer.released = last;
      const InkFrameTime t = ink_bench_frame(canvas, editor, pointer);
      const double ms = t.wall;
      if (last) {
        release = std::max(release, ms);
        release_cpu = std::max(release_cpu, t.cpu);
        kept = static_cast<std::int64_t>(tavix::word::ink_strokes_in_order(*editor.session).size());
      } else {
        worst = std::max(worst, ms);
        worst_cpu = std::max(worst_cpu, t.cpu);
        total += ms;
        ++frames;
      }
    }
    // The frames after the release, until the page's new picture is in.
    const auto released = Clock::now();
    ui::PointerFrame idle;
    idle.pos = screen(points - 1);
    do {
      const InkFrameTime t = ink_bench_frame(canvas, editor, idle);
      after = std::max(after, t.wall);
      after_cpu = std::max(after_cpu, t.cpu);
      ++after_frames;
    } while (!editor.ink_view.finished.empty() && after_frames < 100000);
    picture = std::max(picture, ink_bench_ms(released, Clock::now()));
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["mean_frame_ms"] = frames ? total / static_cast<double>(frames) : 0;
  state.counters["release_frame_ms"] = release;
  state.counters["after_release_worst_ms"] = after;
  state.counters["worst_frame_cpu_ms"] = worst_cpu;
  state.counters["release_frame_cpu_ms"] = release_cpu;
  state.counters["after_release_worst_cpu_ms"] = after_cpu;
  // Frames run back to back here, not 60 a second: many pass before the picture.
  state.counters["frames_until_picture"] = static_cast<double>(after_frames);
  state.counters["picture_ms"] = picture;
  state.counters["strokes"] = static_cast<double>(kept);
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
