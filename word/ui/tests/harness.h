// A headless frame harness for the canvas: a painter that records what was
// drawn and textures that only count their bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "word/ui/canvas/canvas_view.h"
#include "word/ui/host.h"
#include "word/ui/canvas/page_cache.h"

namespace tavix::word::ui::test {

struct RecordingPainter : Painter {
  struct Call {
    std::string kind;
    Rect rect;
    ImU32 colour = 0;
    ImTextureID texture = nullptr;
    std::string text;
    int clips = 0;  // clips pushed when it was drawn
    float size = 0;  // a sized text's size; 0 for the interface size
  };
  std::vector<Call> calls;
  int clips = 0;
  void push_clip(const Rect&) override { ++clips; }
  void pop_clip() override { --clips; }
  void fill_rect(const Rect& r, ImU32 c, float) override { calls.push_back({"fill", r, c, nullptr, {}}); }
  void stroke_rect(const Rect& r, ImU32 c, float, float) override { calls.push_back({"stroke", r, c, nullptr, {}}); }
  void line(ImVec2 a, ImVec2 b, ImU32 c, float) override { calls.push_back({"line", {a, b}, c, nullptr, {}}); }
  // A polygon is recorded by its bounding box.
  void fill_polygon(std::span<const ImVec2> pts, ImU32 c) override {
    Rect box{};
    if (!pts.empty()) box = {pts[0], pts[0]};
    for (const ImVec2& p : pts) {
      box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
      box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
    }
    calls.push_back({"polygon", box, c, nullptr, {}});
  }
  void image(const Rect& r, ImTextureID t) override { calls.push_back({"image", r, 0, t, {}}); }
  // A tinted picture is an image whose colour is its tint.
  void tinted_image(const Rect& r, ImTextureID t, ImU32 tint) override { calls.push_back({"image", r, tint, t, {}}); }
  void text(ImVec2 at, std::string_view t, ImU32 c) override {
    calls.push_back({"text", {at, at}, c, nullptr, std::string(t), clips});
  }
  ImVec2 text_size(std::string_view t) override { return ImVec2(7.f * float(t.size()), 14.f); }
  void sized_text(ImVec2 at, std::string_view t, ImU32 c, float size) override {
    calls.push_back({"text", {at, at}, c, nullptr, std::string(t), clips, size});
  }
  // The texts drawn, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.kind == "text") out.push_back(c.text);
    return out;
  }
  std::size_t count(std::string_view kind) const {
    std::size_t n = 0;
    for (const auto& c : calls) n += c.kind == kind;
    return n;
  }
  std::size_t count_colour(ImU32 colour) const {
    std::size_t n = 0;
    for (const auto& c : calls) n += c.kind == "fill" && c.colour == colour;
    return n;
  }
};

struct CountingTextures : Textures {
  std::uintptr_t next = 1;
  std::map<std::uintptr_t, std::uint64_t> live;
  std::size_t uploads = 0;
  // The pixels of the live textures, when asked to keep them.
  struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // The straight-alpha colour at a pixel, 0xRRGGBBAA; 0 outside.
    std::uint32_t at(int x, int y) const {
      if (x < 0 || y < 0 || x >= width || y >= height) return 0;
      const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
      return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    }
  };
  bool keep_pixels = false;
  std::map<std::uintptr_t, Pixels> pixels;
  std::expected<ImTextureID, std::string> upload_rgba(int w, int h, std::span<const std::uint8_t> rgba) override {
    if (rgba.size() != std::size_t(w) * std::size_t(h) * 4) return std::unexpected(std::string("bad size"));
    ++uploads;
    live[next] = rgba.size();
    if (keep_pixels) pixels[next] = Pixels{w, h, {rgba.begin(), rgba.end()}};
    return reinterpret_cast<ImTextureID>(next++);
  }
  void free_texture(ImTextureID id) override {
    live.erase(reinterpret_cast<std::uintptr_t>(id));
    pixels.erase(reinterpret_cast<std::uintptr_t>(id));
  }
  // With `in_place`, pictures are changed in place, rows at a time.
  bool in_place = false;
  std::size_t updates = 0;
  bool updates_in_place() const override { return in_place; }
  bool update_rgba(ImTextureID id, int first_row, int rows, std::span<const std::uint8_t> rgba) override {
    const auto it = live.find(reinterpret_cast<std::uintptr_t>(id));
    if (!in_place || it == live.end()) return false;
    ++updates;
    if (const auto px = pixels.find(it->first); px != pixels.end()) {
      const std::size_t row = std::size_t(px->second.width) * 4;
      if (first_row < 0 || rows < 0 || first_row + rows > px->second.height || rgba.size() != row * std::size_t(rows))
        return false;
      std::copy(rgba.begin(), rgba.end(), px->second.rgba.begin() + std::ptrdiff_t(row * std::size_t(first_row)));
    }
    return true;
  }
  bool is_live(ImTextureID id) const { return live.contains(reinterpret_cast<std::uintptr_t>(id)); }
  std::uint64_t bytes() const {
    std::uint64_t b = 0;
    for (auto& [id, n] : live) b += n;
    return b;
  }
};

// The canvas side of a frame test: the pages' picture cache on counting
// textures, and a clock of 60 frames a second that stamps each frame.
struct CanvasFrames {
  CountingTextures textures;
  std::unique_ptr<PageTextureCache> cache;
  double time = 100;
  std::uint64_t number = 0;

  // `f` over `rect` as the next frame: its time, number and wheel step.
  CanvasFrame next_frame(CanvasFrame f, Box rect) {
    f.rect = rect;
    f.time = time;
    f.frame = ++number;
    f.wheel.since_previous = 1.0f / 60;
    time += 1.0 / 60;
    return f;
  }
  // A click at `at`: the press and the release, a frame each through
  // `show`, each at the time its frame takes.
  template <class Show>
  void click_at(std::pair<float, float> at, Show show) {
    CanvasFrame press;
    press.pointer = {.pos = at, .pressed = true, .down = true, .time = time};
    show(press);
    CanvasFrame up;
    up.pointer = {.pos = at, .released = true, .click_count = 1, .time = time};
    show(up);
  }
};

}  // namespace tavix::word::ui::test
