// The window's side for timing the Word editor headless: a painter that
// draws nothing and textures that keep nothing but hand out ids, so a
// frame's own work is what is timed; and the canvas run frame by frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/ui/canvas/canvas_view.h"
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
  for (std::uint32_t b = 0; b < session.document().body.size(); ++b) {
    const auto pos = tavix::word::Pos::body_start_of_block(b, 0);
    if (!session.document().paragraph_at(pos)) continue;
    auto box = layout->caret_box(pos, page);
    if (box && box->page >= page) {
      session.set_selection(tavix::word::Selection::collapsed_at(pos));
      return;
    }
  }
}

// An editor's canvas in a 1280 x 900 headless window at 60 frames a second:
// one frame ends when the page pictures it asked for are in. `last` holds
// where the last frame's time went, in milliseconds.
struct HeadlessCanvas {
  struct Phases {
    double canvas = 0;  // the canvas frame: input, relayout, placement, queuing renders
    double wait = 0;    // waiting for the worker's pictures
    double upload = 0;  // taking them in
    tavix::word::ui::CanvasFrameResult result;
  };
  NullTextures textures;
  NullPainter painter;
  tavix::word::ui::PageTextureCache cache;
  tavix::word::ui::CanvasFrame frame;
  double time = 1;
  Phases last;

  // The pictures go to `kept` when given, else nowhere.
  explicit HeadlessCanvas(tavix::word::ui::Textures* kept = nullptr,
                          std::uint64_t budget = tavix::word::render::VIEW_PICTURE_BYTES)
      : cache(kept ? kept : &textures, {}, budget) {
    frame.rect = {0, 0, 1280, 900};
  }
  void run(tavix::word::ui::Editor& editor, std::vector<tavix::word::ui::KeyEvent> keys = {}) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
      return std::chrono::duration<double, std::milli>(b - a).count();
    };
    frame.keys = std::move(keys);
    frame.time = time;
    ++frame.frame;
    frame.wheel.since_previous = 1.0f / 60;
    time += 1.0 / 60;
    const auto t0 = Clock::now();
    last.result = tavix::word::ui::show_canvas(editor, painter, cache, frame);
    const auto t1 = Clock::now();
    cache.wait_idle();
    const auto t2 = Clock::now();
    cache.collect();
    const auto t3 = Clock::now();
    last.canvas = ms(t0, t1);
    last.wait = ms(t1, t2);
    last.upload = ms(t2, t3);
  }
};

}  // namespace tavix_bench
