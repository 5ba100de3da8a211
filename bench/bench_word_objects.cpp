// Object commands on a page full of glued connectors: moving one shape
// re-routes every glued connector of the body after the command, and
// grouping then ungrouping a set of floating shapes.
//
// TAVIX_BENCH_SMOKE=1 uses a tenth of the objects so CTest can run the
// program once.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/bench_clock.h"
#include "bench/smoke.h"
#include "word/doc/drawing.h"
#include "word/engine/session.h"

namespace {

using namespace tavix::word;
using tavix::JsonValue;
using tavix_bench::BenchClock;
using tavix_bench::ms_since;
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
  s.load_document(Document::from_plain_text(text));
  for (std::size_t i = 0; i < pairs; ++i) {
    const auto block = static_cast<std::uint32_t>(i);
    const auto id = static_cast<std::uint32_t>(2 * i + 1);
    InlineObject wire = objects_bench_shape(ShapeKind::ElbowConnector, 40, 0, 0);
    auto& extra = wire.as<InlineObject::Shape>()->extra;
    extra = Boxed<ShapeExtra>::make();
    extra->start = ConnEnd{id, 3};
    extra->end = ConnEnd{id + 1, 1};
    const CharProps plain;
    (void)s.document.insert_object(Pos::body_start_of_block(block, 0), std::move(wire), plain);
    (void)s.document.insert_object(Pos::body_start_of_block(block, 0),
                                   objects_bench_shape(ShapeKind::Ellipse, 200, 0, id + 1), plain);
    (void)s.document.insert_object(Pos::body_start_of_block(block, 0),
                                   objects_bench_shape(ShapeKind::Rectangle, 0, 0, id), plain);
  }
  s.selection = Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 3)};
}

void BM_NudgeWithGluedConnectors(benchmark::State& state) {
  const std::size_t pairs = smoke() ? 20 : 200;
  Session s;
  objects_bench_fill(s, pairs);
  double step_ms = 0;
  float dy = 1;
  for (auto _ : state) {
    auto t = BenchClock::now();
    JsonValue args = JsonValue::object();
    args["dy"] = dy;
    if (!s.execute("arrange.nudge", args)) std::abort();
    step_ms += ms_since(t);
    dy = -dy;
  }
  state.counters["step_ms"] = benchmark::Counter(step_ms, benchmark::Counter::kAvgIterations);
  state.counters["connectors"] = static_cast<double>(pairs);
}
BENCHMARK(BM_NudgeWithGluedConnectors)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 20);

void BM_GroupAndUngroup(benchmark::State& state) {
  const std::size_t shapes = smoke() ? 5 : 50;
  std::string text = "Shapes to group\nand some text below them\n";
  Session s(Document::from_plain_text(text));
  for (std::size_t i = 0; i < shapes; ++i) {
    (void)s.document.insert_object(Pos::body_start_of_block(0, 0),
                                   objects_bench_shape(ShapeKind::Rectangle, float(i % 10) * 30, float(i / 10) * 20, 0),
                                   CharProps{});
  }
  double group_ms = 0, ungroup_ms = 0;
  s.selection = Selection{Pos::body_start_of_block(0, 0), Pos::body_start_of_block(0, 3)};
  for (std::size_t i = 1; i < shapes; ++i) s.added_objects.push_back(Pos::body_start_of_block(0, 3 * i));
  for (auto _ : state) {
    // Ungrouping leaves the former members selected together.
    if (s.selected_objects().size() != shapes) std::abort();
    auto t = BenchClock::now();
    if (!s.execute("arrange.group", JsonValue::object())) std::abort();
    group_ms += ms_since(t);
    t = BenchClock::now();
    if (!s.execute("arrange.ungroup", JsonValue::object())) std::abort();
    ungroup_ms += ms_since(t);
  }
  state.counters["group_ms"] = benchmark::Counter(group_ms, benchmark::Counter::kAvgIterations);
  state.counters["ungroup_ms"] = benchmark::Counter(ungroup_ms, benchmark::Counter::kAvgIterations);
  state.counters["shapes"] = static_cast<double>(shapes);
}
BENCHMARK(BM_GroupAndUngroup)->Unit(benchmark::kMillisecond)->Iterations(smoke() ? 1 : 10);

}  // namespace

BENCHMARK_MAIN();
