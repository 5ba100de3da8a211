#include "bench/app_type.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include <unistd.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "bench/null_canvas_host.h"
#include "src/app/word_editors.h"
#include "src/frame/frame_ui.h"
#include "src/shell/input_queue.h"
#include "src/shell/tests/headless_ui.h"
#include "src/shell/zoom.h"
#include "word/ui/access_tree.h"
#include "word/ui/canvas/page_cache.h"
#include "word/ui/host.h"

namespace tavix::bench {

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

std::optional<std::uint64_t> count_of(const std::string& text) {
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The application without settings or dialogs of its own; its recovery
// copies go to a folder of the run's, as the window keeps them.
// Textures that keep a copy of the pixels handed over, as a window's
// upload copies them to the display's memory: the copy is what is timed.
struct CopyingTextures : tavix::word::ui::Textures {
  std::uintptr_t next = 1;
  std::vector<std::uint8_t> store;
  std::uint64_t bytes = 0;
  double ms = 0;
  std::expected<ImTextureID, std::string> upload_rgba(int, int, std::span<const std::uint8_t> rgba) override {
    const Clock::time_point t0 = Clock::now();
    store.assign(rgba.begin(), rgba.end());
    ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    bytes += rgba.size();
    return reinterpret_cast<ImTextureID>(next++);
  }
  void free_texture(ImTextureID) override {}
  bool updates_in_place() const override { return true; }
  bool update_rgba(ImTextureID, int first_row, int rows, std::span<const std::uint8_t> rgba) override {
    const Clock::time_point t0 = Clock::now();
    const std::size_t at = std::size_t(first_row) * (rows > 0 ? rgba.size() / std::size_t(rows) : 0);
    if (at + rgba.size() > store.size()) store.resize(at + rgba.size());
    std::copy(rgba.begin(), rgba.end(), store.begin() + std::ptrdiff_t(at));
    ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    bytes += rgba.size();
    return true;
  }
};

// An assistive technology listening: the canvas builds the document's
// accessibility tree each frame it changed and hands it over.
struct ListeningAccess : tavix::word::ui::Accessibility {
  std::uint64_t trees = 0;
  std::uint64_t nodes = 0;
  std::uint64_t last_generation = ~std::uint64_t(0);
  bool active() const override { return true; }
  void publish(const tavix::word::ui::AccessTree& tree, std::uint64_t generation, std::string_view, bool) override {
    if (generation == last_generation) return;
    last_generation = generation;
    ++trees;
    nodes += tree.nodes.size();
  }
};

AppServices bench_services(const std::filesystem::path& recovery) {
  AppServices s = AppServices::standard();
  s.load_settings = [] { return AppSettings{}; };
  s.save_settings = [](const AppSettings&) {};
  s.choose_open_path = [](const std::string&) { return std::optional<std::string>(); };
  s.choose_save_path = [](std::string_view) { return std::optional<std::string>(); };
  s.word_recovery_folder = recovery;
  return s;
}

}  // namespace

int app_type_command(const std::vector<std::string>& args) {
  if (args.size() < 2) return -1;
  const std::optional<std::uint64_t> n = count_of(args[1]);
  std::optional<std::uint64_t> page;
  bool access = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--page" && i + 1 < args.size()) {
      page = count_of(args[++i]);
      if (!page) return -1;
    } else if (args[i] == "--access") {
      access = true;
    } else {
      return -1;
    }
  }
  if (!n) return -1;

  set_document_zoom(1.0f);
  test::HeadlessUi headless;
  CopyingTextures textures;
  ListeningAccess listening;
  std::error_code ec;
  const std::filesystem::path recovery =
      std::filesystem::temp_directory_path(ec) / ("tavix-bench-app-type-" + std::to_string(::getpid()));
  std::filesystem::create_directories(recovery, ec);
  struct RemoveFolder {
    std::filesystem::path path;
    ~RemoveFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } remove_recovery{recovery};
  Application app = Application::create(bench_services(recovery), std::nullopt);
  FrameUi ui;
  ui.editor_host.textures = &textures;
  if (access) ui.editor_host.accessibility = &listening;
  ui.word_pictures = std::make_unique<word::ui::PageTextureCache>(&textures);
  ui.page_view.word_pages.shared_pictures = ui.word_pictures.get();
  ui.page_view.word_blocks.pictures = ui.word_pictures.get();
  ui.page_view.word_canvas.shared = ui.word_pictures.get();
  auto frame = [&] {
    FrameInput input;
    WindowCommands commands;
    headless.frame([&] { draw_frame(app, input, commands, ui); });
  };

  app.open_path(args[0]);
  frame();
  uint64_t block = 0;
  for (const doc::DocBlock& b : app.document.blocks)
    if (const auto* word = std::get_if<doc::WordBlock>(&b.data)) {
      block = word->id;
      break;
    }
  word::ui::Editor* editor = word_editor(app, block);
  if (editor == nullptr) {
    std::fprintf(stderr, "%s: %s\n", args[0].c_str(), app.status_text.c_str());
    return 1;
  }
  // The block takes the keyboard as a click into it gives it, and the
  // caret goes to the page.
  enter_word_block(app, block);
  const std::uint64_t pages = editor->session->layout()->pages.size();
  tavix_bench::caret_to_page(*editor->session, page ? *page : pages / 2);
  editor->canvas.scroll_to_caret = true;
  for (int i = 0; i < 4; ++i) {
    frame();
    ui.word_pictures->wait_idle();
  }
  if (!app.word_canvas_focus) {
    std::fprintf(stderr, "the Word block did not take the keyboard\n");
    return 1;
  }
  const std::size_t before = editor->session->document().story_text(word::StoryRef::body()).size();

  // Keys go through the window's queue as the window system sends them: the
  // press, its character and the release.
  InputQueue queue;
  auto queue_key = [&](std::uint64_t i) {
    const int offset = static_cast<int>(i % 26);
    queue.push({QueuedInput::Kind::Key, GLFW_KEY_A + offset, GLFW_PRESS, 0, 0});
    queue.push({QueuedInput::Kind::Text, -1, 0, static_cast<char32_t>('a' + offset)});
    queue.push({QueuedInput::Kind::Key, GLFW_KEY_A + offset, GLFW_RELEASE, 0, 0});
  };
  std::uint64_t key_frames = 0;
  auto frames_until_empty = [&] {
    while (!queue.empty()) {
      ImGuiIO& io = ImGui::GetIO();
      for (const QueuedInput& e : queue.take_frame(io.WantTextInput)) feed_toolkit(io, e);
      frame();
      ++key_frames;
    }
  };
  std::vector<double> frames;
  frames.reserve(*n);
  std::uint64_t shown_in_frame = 0;
  const std::uint64_t bytes_before = textures.bytes, trees_before = listening.trees, nodes_before = listening.nodes;
  const double upload_before = textures.ms;
  for (std::uint64_t i = 0; i < *n; ++i) {
    queue_key(i);
    const Clock::time_point t0 = Clock::now();
    frames_until_empty();
    // Nothing left to take in: the frame that took the key showed it.
    if (ui.word_pictures->pending() == 0) ++shown_in_frame;
    // The key is shown once the pictures that frame asked for are in: the
    // worker renders them while the window waits for the display, and the
    // next frame takes them in.
    ui.word_pictures->wait_idle();
    frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  const std::uint64_t frames_one_by_one = key_frames;
  const double keys = double(std::max<std::uint64_t>(*n, 1));
  const double upload_bytes = double(textures.bytes - bytes_before) / keys;
  const double upload_ms = (textures.ms - upload_before) / keys;
  const double access_trees = double(listening.trees - trees_before) / keys;
  const double access_nodes = double(listening.nodes - nodes_before) / keys;
  // Keys that came while a frame was being drawn: all of them wait for the
  // next frame, which types them at once.
  key_frames = 0;
  const std::uint64_t burst = std::min<std::uint64_t>(*n, 10);
  for (std::uint64_t i = 0; i < burst; ++i) queue_key(*n + i);
  const Clock::time_point burst_start = Clock::now();
  frames_until_empty();
  ui.word_pictures->wait_idle();
  const double burst_ms = std::chrono::duration<double, std::milli>(Clock::now() - burst_start).count();
  ui.word_pictures->wait_idle();
  const std::size_t after = editor->session->document().story_text(word::StoryRef::body()).size();

  JsonValue v = JsonValue::object();
  v["frame_median_ms"] = percentile(frames, 0.5);
  v["frame_p99_ms"] = percentile(frames, 0.99);
  v["frames_a_key"] = double(frames_one_by_one) / double(std::max<std::uint64_t>(*n, 1));
  v["keys_shown_in_their_frame"] = shown_in_frame;
  v["burst_keys"] = burst;
  v["burst_frames"] = key_frames;
  v["burst_ms"] = burst_ms;
  v["chars_shown"] = std::uint64_t(after - before);
  v["pages"] = std::uint64_t(editor->session->layout()->pages.size());
  // Per key typed one by one: the bytes handed to the window's textures and
  // the time their copy took; with --access, the accessibility trees built
  // and their nodes.
  v["upload_bytes_a_key"] = upload_bytes;
  v["upload_ms_a_key"] = upload_ms;
  if (access) {
    v["access_trees_a_key"] = access_trees;
    v["access_nodes_a_key"] = access_nodes;
  }
  const std::string text = v.dump();
  std::printf("%s\n", text.c_str());
  return 0;
}

}  // namespace tavix::bench
