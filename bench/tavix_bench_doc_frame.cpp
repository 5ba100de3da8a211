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
  ui::Host host;
  tavix_bench::HeadlessCanvas canvas;
  host.textures = &canvas.textures;
  ui::Editor editor(std::move(session), host);
  const std::uint64_t pages = editor.session->layout()->pages.size();  // the editor's first layout
  const double open_ms = ms(open_start, Clock::now());

  tavix_bench::caret_to_page(*editor.session, pages / 2);
  canvas.run(editor);  // the view comes to the caret and its pages render once
  canvas.run(editor);

  std::vector<double> frames;
  const Clock::time_point start = Clock::now();
  for (std::uint64_t i = 0; i < n; ++i) {
    const Clock::time_point t0 = Clock::now();
    canvas.run(editor, {ui::TextInput{std::string(1, char('a' + i % 26))}});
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
