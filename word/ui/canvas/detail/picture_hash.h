// The hash of the page pictures' keys: SipHash-1-3 with both keys zero,
// fed with 64-bit words, float bit patterns and the records page items
// and view settings hold, field by field (never their padding).
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

#include "word/layout/pages.h"
#include "word/layout/siphash.h"

namespace tavix::word::ui {

struct PictureHasher {
  layout::SipHash13 h;
  void add(std::uint64_t v) { h.bytes(&v, sizeof v); }
  void add(bool b) { add(std::uint64_t(b)); }
  void add(float f) { add(std::uint64_t(std::bit_cast<std::uint32_t>(f))); }
  void add(const layout::Rect& r) {
    add(r.x);
    add(r.y);
    add(r.width);
    add(r.height);
  }
  void add(const Rotation& spin) {
    add(spin.angle);
    add(std::uint64_t(spin.flip_h) << 1 | std::uint64_t(spin.flip_v));
  }
  void add(const std::optional<Rgb>& c) {
    add(c ? (std::uint64_t(1) << 24 | std::uint64_t(c->r) << 16 | std::uint64_t(c->g) << 8 | c->b) : 0);
  }
  void add(const Border& b) {
    add(std::uint64_t(b.style));
    add(b.width);
    add(b.color);
    add(b.space);
  }
  void add(StoryRef story) { add(std::uint64_t(story.kind) << 32 | (story.is_body() ? 0 : story.part)); }
  template <class Path>
  void add_path(const Path& path) {
    add(std::uint64_t(path.size()));
    for (std::uint32_t i : path) add(std::uint64_t(i));
  }
  void add(std::string_view text) {
    add(std::uint64_t(text.size()));
    h.bytes(text.data(), text.size());
  }
  // Each value in turn, as `add` takes it.
  template <class... T>
  void add_all(const T&... values) {
    (add(values), ...);
  }
  std::uint64_t finish() { return h.finish(); }
};

}  // namespace tavix::word::ui
