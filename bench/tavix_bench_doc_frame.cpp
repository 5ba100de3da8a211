#include "bench/process_usage.h"
#include "bench/tavix_bench_doc_frame.h"
#include "bench/tavix_bench_failure.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <expected>
#include <memory>
#include <span>
#include <unordered_map>


#include "bench/null_canvas_host.h"
#include "word/ui/canvas/canvas_view.h"
#include "word/ui/widgets.h"
#include "word/ui/editor_views.h"

namespace tavix::bench {

namespace {

using Clock = std::chrono::steady_clock;
using tavix_bench::peak_rss_kb;
using tavix::JsonValue;
namespace ui = tavix::word::ui;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// CPU time of the whole process (every thread), for figures that hold
// still on a loaded machine.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

// FILE opened for editing at 100 % in an editor whose canvas draws into
// `canvas`: the read, the session and its first layout (the time in
// `open_ms`). Null when the file does not open (the reason printed).
std::unique_ptr<ui::Editor> open_editor(const std::string& path, tavix_bench::HeadlessCanvas& canvas, ui::Host& host,
                                        double& open_ms) {
  const Clock::time_point open_start = Clock::now();
  auto session = std::make_unique<word::Session>();
  if (path != "new") {
    auto opened = session->execute("file.open", JsonValue{{"path", path}});
    if (!opened) {
      std::fprintf(stderr, "tavix-bench: %s\n", opened.error().display().c_str());
      return nullptr;
    }
  }
  session->set_zoom(1, std::string());
  host.textures = &canvas.textures;
  auto editor = std::make_unique<ui::Editor>(std::move(session), host);
  (void)editor->session->layout();  // the editor's first layout
  open_ms = ms(open_start, Clock::now());
  return editor;
}

// Textures that keep their pixels, as the software renderer's do, so the
// resident memory counts the pictures the cache holds.
struct KeptTextures : ui::Textures {
  std::unordered_map<std::uintptr_t, std::vector<std::uint8_t>> pixels;
  std::uintptr_t next = 1;
  std::expected<ImTextureID, std::string> upload_rgba(int, int, std::span<const std::uint8_t> rgba) override {
    pixels.emplace(next, std::vector<std::uint8_t>(rgba.begin(), rgba.end()));
    return reinterpret_cast<ImTextureID>(next++);
  }
  void free_texture(ImTextureID id) override { pixels.erase(reinterpret_cast<std::uintptr_t>(id)); }
};

}  // namespace

int doc_scroll_command(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--keep-all")) return -1;
  const bool keep_all = args.size() == 2;
  const Clock::time_point start = Clock::now();
  KeptTextures kept;
  tavix_bench::HeadlessCanvas canvas(&kept, keep_all ? ~std::uint64_t(0) : word::render::VIEW_PICTURE_BYTES);
  ui::Host host;
  double open_ms = 0;
  auto editor = open_editor(args[0], canvas, host, open_ms);
  if (!editor) return 1;
  canvas.run(*editor);  // the first page and its pictures
  const std::size_t pages = editor->session->layout()->pages.size();

  // One page a frame, from the first to the last: each frame brings the
  // top of the next page to the top of the view. A frame's time is the
  // main thread's (placement, queuing renders, taking pictures in); the
  // pictures are rendered between frames, as the worker does while the
  // window waits for the display.
  std::vector<double> frames;
  std::uint64_t kept_peak = canvas.cache.bytes();
  const ui::Canvas& view = editor->canvas;
  for (std::size_t i = 1; i < pages; ++i) {
    if (i >= view.page_rects.size()) break;
    const float top = view.page_rects[i].y0 - canvas.frame.rect.y0 + view.scroll_offset.second;
    editor->canvas.pending_scroll = std::pair{view.scroll_offset.first, top};
    canvas.run(*editor);
    frames.push_back(canvas.last.canvas + canvas.last.upload);
    kept_peak = std::max(kept_peak, canvas.cache.bytes());
  }
  // At rest: frames without input render nothing.
  const std::size_t before_rest = canvas.cache.renders();
  for (int i = 0; i < 3; ++i) canvas.run(*editor);
  const std::size_t rest_renders = canvas.cache.renders() - before_rest;

  JsonValue v = JsonValue::object();
  v["ms"] = ms(start, Clock::now());
  v["open_ms"] = open_ms;
  v["peak_rss_kb"] = std::uint64_t(peak_rss_kb());
  v["pages"] = std::uint64_t(pages);
  v["renders"] = std::uint64_t(canvas.cache.renders());
  v["kept_kb_peak"] = kept_peak / 1024;
  v["frame_median_ms"] = percentile(frames, 0.5);
  v["frame_p99_ms"] = percentile(frames, 0.99);
  v["frame_max_ms"] = frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end());
  v["rest_renders"] = std::uint64_t(rest_renders);
  const std::string text = v.dump();
  std::printf("%s\n", text.c_str());
  return 0;
}

int doc_frame_command(const std::vector<std::string>& args) {
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--pane") &&
      !(args.size() == 6 && args[2] == "--pane" && args[3] == "navigation" && args[4] == "--search"))
    return -1;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), n);
  if (ec != std::errc() || end != args[1].data() + args[1].size()) return -1;

  tavix_bench::HeadlessCanvas canvas;
  ui::Host host;
  double open_ms = 0;
  auto owned = open_editor(args[0], canvas, host, open_ms);
  if (!owned) return 1;
  ui::Editor& editor = *owned;
  const std::uint64_t pages = editor.session->layout()->pages.size();

  tavix_bench::caret_to_page(*editor.session, pages / 2);
  // --pane: that pane is open beside the pages and drawn each frame.
  const ui::Box whole = canvas.frame.rect;
  std::optional<ui::UiInput> pane_input;
  tavix_bench::NullPainter pane_painter;
  if (args.size() >= 4) {
    static constexpr std::pair<std::string_view, std::string_view> kPaneCommands[] = {
        {"navigation", "view.navigationPane"}, {"styles", "view.stylesPane"}, {"styleInspector", "styles.inspector"},
        {"clipboard", "edit.clipboardPane"},  {"accessibility", "view.accessibilityPane"},
        {"altText", "view.altTextPane"},      {"reviewing", "view.commentsPane"}};
    std::string_view command;
    for (const auto& [name, id] : kPaneCommands)
      if (name == args[3]) command = id;
    if (command.empty()) {
      std::fprintf(stderr, "tavix-bench: doc-frame --pane takes navigation, styles, styleInspector, clipboard, accessibility, altText or reviewing\n");
      return 1;
    }
    if (auto opened = editor.run_command(command); !opened) return fail_command(opened.error());
    pane_input = ui::UiInput{};
  }
  const auto draw_panes = [&] {
    if (!pane_input) return;
    canvas.frame.rect = ui::make_room_for_panes(editor, whole);
    ++pane_input->frame;
    ui::Ui chrome(pane_painter, *pane_input, editor.chrome);
    ui::draw_editor_panes(chrome, editor);
    chrome.end_frame();
  };
  draw_panes();
  canvas.run(editor);  // the view comes to the caret and its pages render once
  canvas.run(editor);
  // --search WORD: the word typed into the navigation pane's search box;
  // the time from the keys to its results listed and lit on the pages.
  std::optional<double> search_ms;
  if (args.size() == 6) {
    editor.panes.search_focus = true;
    const Clock::time_point t0 = Clock::now();
    pane_input->typed = args[5];
    draw_panes();
    pane_input->typed.clear();
    canvas.run(editor);
    search_ms = ms(t0, Clock::now());
    editor.panes.search_focus = false;
  }

  std::vector<double> frames, canvas_ms, wait_ms, upload_ms;
  const Clock::time_point start = Clock::now();
  const double cpu_start = process_cpu_ms();
  for (std::uint64_t i = 0; i < n; ++i) {
    const Clock::time_point t0 = Clock::now();
    draw_panes();
    canvas.run(editor, {ui::TextInput{std::string(1, char('a' + i % 26))}});
    frames.push_back(ms(t0, Clock::now()));
    canvas_ms.push_back(canvas.last.canvas);
    wait_ms.push_back(canvas.last.wait);
    upload_ms.push_back(canvas.last.upload);
  }
  const double cpu = process_cpu_ms() - cpu_start;
  JsonValue v = JsonValue::object();
  v["ms"] = ms(start, Clock::now());
  v["frame_cpu_ms"] = n ? cpu / double(n) : 0.0;
  v["frame_median_ms"] = percentile(frames, 0.5);
  v["frame_p99_ms"] = percentile(frames, 0.99);
  v["pages"] = editor.session->layout()->pages.size();
  v["open_ms"] = open_ms;
  // Where the median frame goes: the canvas frame, waiting for the caret
  // page's picture, taking it in.
  v["canvas_median_ms"] = percentile(canvas_ms, 0.5);
  v["wait_median_ms"] = percentile(wait_ms, 0.5);
  v["upload_median_ms"] = percentile(upload_ms, 0.5);
  if (search_ms) {
    v["search_ms"] = *search_ms;
    v["search_hits"] = std::uint64_t(editor.session->state().find.matches.size());
  }
  const std::string text = v.dump();
  std::printf("%s\n", text.c_str());
  return 0;
}

}  // namespace tavix::bench
