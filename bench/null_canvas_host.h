// The window's side for timing the Word editor headless: a painter that
// draws nothing and textures that keep nothing but hand out ids, so a
// frame's own work is what is timed.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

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

}  // namespace tavix_bench
