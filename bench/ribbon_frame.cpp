// The ribbon's share of a frame: the tab strip and the Home tab's groups
// (clipboard, font rows, paragraph) alone, and the whole frame with the
// Home tab shown (title band, ribbon, formula bar and the rest: an upper
// bound for the three top bands). CPU only, headless, against a 2 ms goal.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/frame_loop.h"
#include "src/frame/frame_ui.h"
#include "src/shell/tests/headless_ui.h"
#include "src/frame_tabs/ribbon_content.h"

namespace {

using namespace tavix;

Application make_app(bool cells) {
  AppServices services = AppServices::standard();
  services.load_settings = [] { return AppSettings{}; };
  services.save_settings = [](const AppSettings&) {};
  Application app = Application::create(services, std::nullopt);
  app.ribbon_tab = kHomeTab;
  if (cells && app.document.add_sheets(1, "Cartella1", {"Foglio1"}, 20, 8)) {
    app.sheet_selection = ActiveSelection{"Foglio1", 0, 0, 0, 0};
    app.sheet_active = true;
  }
  return app;
}

void BM_RibbonHomeTab(benchmark::State& state) {
  test::HeadlessUi ui_host;
  Application app = make_app(state.range(0) != 0);
  for (auto _ : state) {
    ImDrawData* data = ui_host.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::Begin("ribbon", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
      draw_ribbon(app);
      ImGui::End();
    });
    benchmark::DoNotOptimize(data->TotalVtxCount);
  }
}
BENCHMARK(BM_RibbonHomeTab)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FrameWithHomeTab(benchmark::State& state) {
  test::HeadlessUi ui_host;
  Application app = make_app(state.range(0) != 0);
  FrameUi ui;
  tavix_bench::time_frames(state, ui_host, app, ui);
}
BENCHMARK(BM_FrameWithHomeTab)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
