// The content-control overlay in the canvas frame: a document of 399 check
// boxes and a drop-down list (400 controls, all that design mode marks),
// the caret in the list with its entries open, design mode on (every
// control outlined and scanned) and off (only the current control
// outlined, the check boxes still scanned). Each frame is the headless
// canvas frame; the goal is every frame within 16.7 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/null_canvas_host.h"
#include "bench/smoke.h"
#include "word/engine/params.h"
#include "word/ui/editor_views.h"

namespace {

namespace ui = tavix::word::ui;
using tavix::JsonValue;

std::unique_ptr<ui::Editor> controls_bench_editor(int boxes, bool design) {
  auto editor = std::make_unique<ui::Editor>(std::make_unique<tavix::word::Session>());
  tavix::word::Session& s = *editor->session;
  (void)s.execute("text.insert", JsonValue{{"text", "Checklist: "}});
  for (int i = 0; i < boxes; ++i) {
    (void)s.execute("caret.docEnd", JsonValue::object());
    (void)s.execute("developer.checkBox", JsonValue{{"title", "Box " + std::to_string(i)}});
    (void)s.execute("caret.docEnd", JsonValue::object());
    (void)s.execute("text.insert", JsonValue{{"text", " item "}});
  }
  (void)s.execute("caret.docEnd", JsonValue::object());
  (void)s.execute("developer.dropDown", JsonValue{{"title", "Choice"}, {"items", {"One", "Two", "Three"}}});
  (void)s.execute("developer.designMode", JsonValue{{"value", design}});
  return editor;
}

void BM_ControlOverlayFrame(benchmark::State& state) {
  const int boxes = tavix_bench::smoke() ? 10 : static_cast<int>(state.range(0));
  auto editor = controls_bench_editor(boxes, state.range(1) != 0);
  tavix_bench::HeadlessCanvas canvas;
  canvas.run(*editor);
  // Open the list from its button, as a click would.
  if (editor->controls.dropdown_button) {
    const ui::Rect& b = editor->controls.dropdown_button->rect;
    canvas.frame.pointer = {.pos = std::pair{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2}, .pressed = true};
    canvas.run(*editor);
    canvas.frame.pointer = {};
  }
  double worst = 0;
  for (auto _ : state) {
    canvas.run(*editor);
    worst = std::max(worst, canvas.last.canvas);
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["list_open"] = editor->controls.open_dropdown ? 1 : 0;
  state.counters["targets"] = static_cast<double>(editor->controls.control_hits.size());
}
BENCHMARK(BM_ControlOverlayFrame)->Args({399, 1})->Args({399, 0})->Unit(benchmark::kMillisecond);

}  // namespace
