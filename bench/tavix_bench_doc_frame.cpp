#include "bench/tavix_bench_doc_frame.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "bench/null_canvas_host.h"
#include "word/ui/canvas_view.h"

namespace tavix::bench {

namespace {

using Clock = std::chrono::steady_clock;
using tavix::JsonValue;
namespace ui = tavix::word::ui;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}


}  // namespace

int doc_frame_command(const std::vector<std::string>& args) {
  if (args.size() != 2) return -1;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), n);
  if (ec != std::errc() || end != args[1].data() + args[1].size()) return -1;

  const Clock::time_point open_start = Clock::now();
  auto session = std::make_unique<word::Session>();
  if (args[0] != "new") {
    auto opened = session->execute("file.open", JsonValue{{"path", args[0]}});
    if (!opened) {
      std::fprintf(stderr, "tavix-bench: %s\n", opened.error().display().c_str());
      return 1;
    }
  }
  session->view.zoom = 1;
  session->view.fit.clear();
  auto layout = session->layout();
  const double open_ms = ms(open_start, Clock::now());

  // The caret at the start of the middle page's first body paragraph.
  const std::uint64_t pages = layout->pages.size();
  const std::uint64_t middle = pages / 2;
  for (std::uint32_t b = 0; b < session->document.body.size(); ++b) {
    const word::Pos pos = word::Pos::body_start_of_block(b, 0);
    if (!session->document.paragraph_at(pos)) continue;
    auto box = layout->caret_box(pos, middle);
    if (box && box->page >= middle) {
      session->selection = word::Selection::collapsed_at(pos);
      break;
    }
  }

  tavix_bench::NullTextures textures;
  tavix_bench::NullPainter painter;
  ui::Host host;
  host.textures = &textures;
  ui::Editor editor(std::move(session), host);
  ui::PageTextureCache cache(&textures);
  ui::CanvasFrame frame;
  frame.rect = {0, 0, 1280, 900};
  double time = 1;
  auto run_frame = [&](std::vector<ui::KeyEvent> keys) {
    frame.keys = std::move(keys);
    frame.time = time;
    ++frame.frame;
    frame.wheel.since_previous = 1.0f / 60;
    time += 1.0 / 60;
    ui::show_canvas(editor, painter, cache, frame);
    // The frame is finished when the pictures it asked for are in.
    cache.wait_idle();
    cache.collect();
  };
  run_frame({});  // the view comes to the caret and its pages render once
  run_frame({});

  std::vector<double> frames;
  const Clock::time_point start = Clock::now();
  for (std::uint64_t i = 0; i < n; ++i) {
    const Clock::time_point t0 = Clock::now();
    run_frame({ui::TextInput{std::string(1, char('a' + i % 26))}});
    frames.push_back(ms(t0, Clock::now()));
  }
  JsonValue v = JsonValue::object();
  v["ms"] = ms(start, Clock::now());
  v["frame_median_ms"] = percentile(frames, 0.5);
  v["frame_p99_ms"] = percentile(frames, 0.99);
  v["pages"] = editor.session->layout()->pages.size();
  v["open_ms"] = open_ms;
  const std::string text = v.dump();
  std::printf("%s\n", text.c_str());
  return 0;
}

}  // namespace tavix::bench
