// The timed loop of the frame benchmarks: one application update a
// iteration, drawn headless, with fresh commands and input each time.
#pragma once

#include <benchmark/benchmark.h>

#include "src/frame/frame_ui.h"
#include "src/shell/tests/headless_ui.h"

namespace tavix_bench {

inline void time_frames(benchmark::State& state, tavix::test::HeadlessUi& ui_host, tavix::Application& app,
                        tavix::FrameUi& ui) {
  for (auto _ : state) {
    tavix::WindowCommands commands;
    tavix::FrameInput input;
    ImDrawData* data = ui_host.frame([&] { draw_frame(app, input, commands, ui); });
    benchmark::DoNotOptimize(data->TotalVtxCount);
  }
}

}  // namespace tavix_bench
