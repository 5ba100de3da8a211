// The window's side for timing the Word editor headless: a painter that
// draws nothing and textures that keep nothing but hand out ids, so a
// frame's own work is what is timed; and the canvas run frame by frame.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/ui/canvas_view.h"
#include "word/ui/host.h"

namespace tavix_bench {

struct NullPainter : tavix::word::ui::Painter {
  void push_clip(const tavix::word::ui::Rect&) override {}
  void pop_clip() override {}
  void fill_rect(const tavix::word::ui::Rect&, ImU32, float) override {}
  void stroke_rect(const tavix::word::ui::Rect&, ImU32, float, float) override {}
  void line(ImVec2, ImVec2, ImU32, float) override {}
  void fill_polygon(std::span<const ImVec2>, ImU32) override {}
  void image(const tavix::word::ui::Rect&, ImTextureID) override {}
  void text(ImVec2, std::string_view, ImU32) override {}
  ImVec2 text_size(std::string_view) override { return ImVec2(0, 0); }
};

struct NullTextures : tavix::word::ui::Textures {
  std::uintptr_t next = 1;
  std::expected<ImTextureID, std::string> upload_rgba(int, int, std::span<const std::uint8_t>) override {
    return reinterpret_cast<ImTextureID>(next++);
  }
  void free_texture(ImTextureID) override {}
};

// The caret at the start of the first body paragraph shown on `page` or later.
inline void caret_to_page(tavix::word::Session& session, std::uint64_t page) {
  auto layout = session.layout();
  for (std::uint32_t b = 0; b < session.document.body.size(); ++b) {
    const auto pos = tavix::word::Pos::body_start_of_block(b, 0);
    if (!session.document.paragraph_at(pos)) continue;
    auto box = layout->caret_box(pos, page);
    if (box && box->page >= page) {
      session.selection = tavix::word::Selection::collapsed_at(pos);
      return;
    }
  }
}

// An editor's canvas in a 1280 x 900 headless window at 60 frames a second:
// one frame ends when the page pictures it asked for are in.
struct HeadlessCanvas {
  NullTextures textures;
  NullPainter painter;
  tavix::word::ui::PageTextureCache cache{&textures};
  tavix::word::ui::CanvasFrame frame;
  double time = 1;

  HeadlessCanvas() { frame.rect = {0, 0, 1280, 900}; }
  void run(tavix::word::ui::Editor& editor, std::vector<tavix::word::ui::KeyEvent> keys = {}) {
    frame.keys = std::move(keys);
    frame.time = time;
    ++frame.frame;
    frame.wheel.since_previous = 1.0f / 60;
    time += 1.0 / 60;
    tavix::word::ui::show_canvas(editor, painter, cache, frame);
    cache.wait_idle();
    cache.collect();
  }
};

}  // namespace tavix_bench
