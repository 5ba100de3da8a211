// A Word canvas drawn headless frame after frame with the accessibility
// bridge on, for the bridge's test: the document of its arguments (one
// paragraph per argument), "ready" on its output once the bridge is up, and
// keys from its input, one name a line ("right", "end"); "quit" or the end
// of the input stops it, and so does a minute without either.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "src/access/access_bridge.h"
#include "word/ui/canvas/canvas_view.h"

namespace {

using namespace tavix::word::ui;

class NoPainter final : public Painter {
 public:
  void push_clip(const Rect&) override {}
  void pop_clip() override {}
  void fill_rect(const Rect&, ImU32, float) override {}
  void stroke_rect(const Rect&, ImU32, float, float) override {}
  void line(ImVec2, ImVec2, ImU32, float) override {}
  void fill_polygon(std::span<const ImVec2>, ImU32) override {}
  void image(const Rect&, ImTextureID) override {}
  void text(ImVec2, std::string_view, ImU32) override {}
  ImVec2 text_size(std::string_view text) override { return ImVec2(7.f * float(text.size()), 14.f); }
};

}  // namespace

int main(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) text += (i > 1 ? "\n" : "") + std::string(argv[i]);
  auto bridge = tavix::access::AccessBridge::start("tavix-access-window", [] {});
  if (!bridge) {
    std::puts("no accessibility bus");
    return 2;
  }
  Host host;
  host.accessibility = bridge.get();
  Editor editor(std::make_unique<tavix::word::Session>(tavix::word::Document::from_plain_text(text)), host);
  PageTextureCache cache(nullptr, {}, 64 << 20, false);
  NoPainter painter;
  CanvasFrame frame;
  frame.rect = {0, 0, 1000, 800};
  bool said_ready = false;
  std::string pending;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < until) {
    frame.time += 1.0 / 60;
    ++frame.frame;
    show_canvas(editor, painter, cache, frame);
    frame.keys.clear();
    bridge->step();
    if (!said_ready) {
      std::puts("ready");
      std::fflush(stdout);
      said_ready = true;
    }
    pollfd in{0, POLLIN, 0};
    if (poll(&in, 1, 10) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, std::size_t(n));
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      const std::string line = pending.substr(0, nl);
      if (line == "quit") return 0;
      if (line == "right") frame.keys.push_back(KeyPress{Key::Right});
      if (line == "end") frame.keys.push_back(KeyPress{Key::End});
    }
  }
  return 0;
}
