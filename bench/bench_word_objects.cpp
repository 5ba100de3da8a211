// Object commands on a page full of glued connectors: moving one shape
// re-routes every glued connector of the body after the command, and
// grouping then ungrouping a set of floating shapes. With the editor built,
// the frames of dragging a shape across a page with other floating shapes
// (the goal: every frame within 16.7 ms; counters in milliseconds).
//
// TAVIX_BENCH_SMOKE=1 uses a tenth of the objects so CTest can run the
// program once.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "word/doc/drawing.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#ifdef TAVIX_BENCH_OBJECT_FRAMES
#include <algorithm>
#include <chrono>

#include "bench/null_canvas_host.h"
#include "word/ui/editor.h"
#include "word/ui/editor_views.h"
#endif

namespace {

using namespace tavix::word;
using tavix::JsonValue;
using tavix_bench::smoke;

InlineObject objects_bench_shape(ShapeKind kind, float x, float y, std::uint32_t id) {
  InlineObject::Shape sh;
  sh.kind = kind;
  sh.w = 20;
  sh.h = 12;
  sh.float_.wrap = WrapKind::InFrontOfText;
  sh.float_.x = x;
  sh.float_.y = y;
  if (id != 0) {
    sh.extra = Boxed<ShapeExtra>::make();
    sh.extra->id = id;
  }
  return InlineObject(std::move(sh));
}

// `pairs` paragraphs, each holding two shapes and a connector glued to
// both; the first shape of the first paragraph is selected.
void objects_bench_fill(Session& s, std::size_t pairs) {
  std::string text;
  for (std::size_t i = 0; i < pairs; ++i) text += "Paragraph with two glued shapes\n";
  Document doc = Document::from_plain_text(text);
  for (std::size_t i = 0; i < pairs; ++i) {
    const auto block = static_cast<std::uint32_t>(i);
    const auto id = static_cast<std::uint32_t>(2 * i + 1);
    InlineObject wire = objects_bench_shape(ShapeKind::ElbowConnector, 40, 0, 0);
    auto& extra = wire.as<InlineObject::Shape>()->extra;
    extra = Boxed<ShapeExtra>::make();
    extra->start = ConnEnd{id, 3};
    extra->end = ConnEnd{id + 1, 1};
    const CharProps plain;
    (void)doc.insert_object(Pos::body_start_of_block(block, 0), std::move(wire), plain);
    (void)doc.insert_object(Pos::body_start_of_block(block, 0), objects_bench_shape(ShapeKind::Ellipse, 200, 0, id + 1),
                            plain);
    (void)doc.insert_object(Pos::body_start_of_block(block, 0), objects_bench_shape(ShapeKind::Rectangle, 0, 0, id), plain);
  }
  s.load_document(std::move(doc));
  s.set_selection(Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 3)});
}

void BM_NudgeWithGluedConnectors(benchmark::State& state) {
  const std::size_t pairs = smoke() ? 20 : 200;
  Session s;
  objects_bench_fill(s, pairs);
  tavix_bench::StepTimes times;
  float dy = 1;
  for (auto _ : state) {
    times.add("step_ms", [&] {
      JsonValue args = JsonValue::object();
      args["dy"] = dy;
      if (!s.execute("arrange.nudge", args)) std::abort();
    });
    dy = -dy;
  }
  times.report(state);
  state.counters["connectors"] = static_cast<double>(pairs);
}
BENCHMARK(BM_NudgeWithGluedConnectors)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 20);

void BM_GroupAndUngroup(benchmark::State& state) {
  const std::size_t shapes = smoke() ? 5 : 50;
  std::string text = "Shapes to group\nand some text below them\n";
  Document doc = Document::from_plain_text(text);
  for (std::size_t i = 0; i < shapes; ++i) {
    (void)doc.insert_object(Pos::body_start_of_block(0, 0),
                            objects_bench_shape(ShapeKind::Rectangle, float(i % 10) * 30, float(i / 10) * 20, 0),
                            CharProps{});
  }
  Session s(std::move(doc));
  tavix_bench::StepTimes times;
  s.set_selection(Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 3)});
  for (std::size_t i = 1; i < shapes; ++i) s.state().added_objects.push_back(Pos::body_start_of_block(0, 3 * i));
  for (auto _ : state) {
    // Ungrouping leaves the former members selected together.
    if (s.selected_objects().size() != shapes) std::abort();
    times.add("group_ms", [&] { if (!s.execute("arrange.group", JsonValue::object())) std::abort(); });
    times.add("ungroup_ms", [&] { if (!s.execute("arrange.ungroup", JsonValue::object())) std::abort(); });
  }
  times.report(state);
  state.counters["shapes"] = static_cast<double>(shapes);
}
BENCHMARK(BM_GroupAndUngroup)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 10);

#ifdef TAVIX_BENCH_OBJECT_FRAMES
namespace ui = tavix::word::ui;

// A move drag of one shape among `others` floating shapes on the first page
// of three pages of text, glued to its neighbour by a connector: the press,
// 120 frames of movement with the guides on, the release and the frame that
// shows the result.
void BM_DragObjectFrames(benchmark::State& state) {
  const std::size_t others = smoke() ? 4 : static_cast<std::size_t>(state.range(0));
  const int steps = smoke() ? 10 : 120;
  double worst = 0, total = 0, release = 0, shown = 0;
  std::int64_t frames = 0;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  for (auto _ : state) {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "A line of body text under the shapes, number " + std::to_string(i) + "\n";
    Document doc = Document::from_plain_text(text);
    for (std::size_t i = 0; i < others; ++i) {
      (void)doc.insert_object(
          Pos::body_start_of_block(static_cast<std::uint32_t>(i % 20), 0),
          objects_bench_shape(ShapeKind::Rectangle, 40 + float(i % 6) * 70, float(i / 6) * 50, std::uint32_t(i + 10)),
          CharProps{});
    }
    InlineObject wire = objects_bench_shape(ShapeKind::ElbowConnector, 40, 0, 0);
    auto& extra = wire.as<InlineObject::Shape>()->extra;
    extra = Boxed<ShapeExtra>::make();
    extra->start = ConnEnd{10, 3};
    extra->end = ConnEnd{11, 1};
    (void)doc.insert_object(Pos::body_start_of_block(0, 0), std::move(wire), CharProps{});
    auto session = std::make_unique<Session>(std::move(doc));
    ui::Editor editor(std::move(session));
    tavix_bench::HeadlessCanvas canvas;
    canvas.run(editor);
    canvas.run(editor);
    // Select the shape glued at the connector's start, then drag its middle.
    const auto layout = editor.session->layout();
    std::optional<tavix::word::layout::ObjectPlacement> target;
    for (const auto& block : layout->pages[0].items)
      if (const auto* item = block.as<tavix::word::layout::ObjectItem>(); item && item->rect.width == 20) {
        const tavix::word::layout::ObjectPlacement placed{*item, 0};
        const InlineObject* obj = editor.session->document().paragraph_at(placed.position())->object_at(item->off);
        const auto* shape = obj ? obj->as<InlineObject::Shape>() : nullptr;
        if (shape && shape->kind == ShapeKind::Rectangle) {
          target = placed;
          break;
        }
      }
    if (!target) std::abort();
    const auto& page = editor.canvas.page_rects[0];
    const float scale = editor.canvas.scale;
    const float x = page.x0 + (target->item.rect.x + 10) * scale, y = page.y0 + (target->item.rect.y + 6) * scale;
    const auto depth = editor.session->undo_depth();
    auto& pointer = canvas.frame.pointer;
    pointer = {};
    pointer.pos = std::pair{x, y};
    pointer.pressed = pointer.down = true;
    for (int i = 0; i <= steps + 1; ++i) {
      const bool last = i == steps + 1;
      if (i > 0) {
        pointer.pressed = false;
        pointer.down = !last;
        pointer.released = last;
        const int k = std::min(i, steps);
        pointer.pos = std::pair{x + 2.5f * float(k), y + 1.5f * float(k)};
      }
      const auto t0 = Clock::now();
      canvas.run(editor);
      const double frame_ms = ms(t0, Clock::now());
      if (last) {
        release = frame_ms;
        pointer = {};
        const auto t1 = Clock::now();
        canvas.run(editor);
        shown = ms(t1, Clock::now());
      } else {
        worst = std::max(worst, frame_ms);
        total += frame_ms;
        ++frames;
      }
    }
    if (editor.object_drag || editor.session->undo_depth() != depth + 1) std::abort();  // one move, one step
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["mean_frame_ms"] = frames ? total / static_cast<double>(frames) : 0;
  state.counters["release_frame_ms"] = release;  // the move command, relayout and the page's new picture
  state.counters["shown_frame_ms"] = shown;
}
BENCHMARK(BM_DragObjectFrames)->Arg(30)->Iterations(smoke() ? 1 : 3)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
