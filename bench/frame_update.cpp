// One frame of the application's update with the empty document: the
// decisions, the five panels, the central area with its sheet of paper,
// and the draw lists ImGui builds from them. CPU only (no window, no GPU):
// what the update itself costs against a 16 ms frame.
#include <benchmark/benchmark.h>

#include "bench/frame_loop.h"
#include "src/frame/frame_ui.h"
#include "src/shell/tests/headless_ui.h"

namespace {

using namespace tavix;

void BM_EmptyDocumentFrame(benchmark::State& state) {
  test::HeadlessUi ui_host;
  AppServices services = AppServices::standard();
  services.load_settings = [] { return AppSettings{}; };
  services.save_settings = [](const AppSettings&) {};
  Application app = Application::create(services, std::nullopt);
  FrameUi ui;
  tavix_bench::time_frames(state, ui_host, app, ui);
}
BENCHMARK(BM_EmptyDocumentFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
