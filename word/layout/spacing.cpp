// East Asian spacing: ideographs and kana snapped to the section's
// character grid, or a quarter-em of space between East Asian text and
// Latin words or numbers. The two exclude each other.

#include "word/layout/detail/shaping.h"
#include "word/layout/detail/text.h"
#include "word/layout/fields.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout::detail {

namespace {

// Adjusts the advances of already shaped clusters in place, in one of two passes chosen by the
// paragraph and grid settings. The grid pass uses this character test to decide how a cluster is
// measured, then resizes it to whole cells and recentres its glyphs. The other pass walks the
// clusters in order, remembers the last character of the previous text cluster, and adds space
// where the script changes. That space is also appended to auto_space, so it can be told apart
// from the cluster's own width.
bool grid_char(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x303F) ||
         (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0x3190 && c <= 0x31FF) || (c >= 0x3200 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

}  // namespace

void east_asian_spacing(ShapingState& state, std::string_view text, const ResolvedPara& rp, const DocGridMetrics& grid,
                        std::vector<std::pair<std::uint64_t, float>>& auto_space) {
  auto& clusters = state.clusters;
  if (rp.snap_to_grid && grid.char_grid != 0) {
    const float p = grid.char_pitch, g = std::max(grid.default_size, 1.0f);
    for (auto& c : clusters) {
      if ((c.kind != ClusterKind::Text && c.kind != ClusterKind::Space) || !(c.adv > 0)) continue;
      if (c.start >= text.size() || !is_char_boundary(text, c.start)) continue;
      const char32_t ch = decode(text, c.start).c;
      const bool grid_ch = grid_char(ch);
      if (!grid_ch && !(c.kind == ClusterKind::Text && grid.snap_to_chars)) continue;
      double n = 0;
      // Grid characters take cells by font size, not by measured width: size 21 on a default of
      // 10.5 gives 2 cells, and size 12 gives round(1.14) = 1.
      if (grid_ch) {
        const float size = c.style < state.styles.size() ? state.styles[c.style].size : g;
        n = std::round(double(size) / g);
      } else {
        // The 0.01 slack keeps a tiny excess from costing a cell: with pitch 10, an advance of
        // 10.05 stays at 1 cell while 10.2 takes 2.
        n = std::ceil(double(c.adv) / p - 0.01);
      }
      if (!std::isfinite(n)) n = 1;
      n = std::clamp(n, 1.0, 64.0);
      const float adv = float(n) * p;
      // Half the change goes to each side, which centres the glyphs in their cells; the move is
      // negative when the cluster shrinks.
      const float move = (adv - c.adv) / 2;
      for (auto k = c.g0; k < c.g1 && k < state.glyphs.size(); ++k) state.glyphs[k].dx += move;
      c.adv = adv;
    }
    return;
  }
  if (!rp.auto_space_de && !rp.auto_space_dn) return;
  // Space goes only beside East Asian letters, all from U+2E80 on.
  if (std::none_of(text.begin(), text.end(), [](char b) { return std::uint8_t(b) >= 0xE2; })) return;
  std::optional<char32_t> prev;
  std::size_t prev_index = 0;
  auto shown_text = [&](std::size_t index) -> std::string_view {
    for (const auto& s : state.shown)
      if (s.cluster == index) return s.text;
    const auto& c = clusters[index];
    if (c.end > text.size() || c.start > c.end) return {};
    return text.substr(c.start, c.end - c.start);
  };
  auto size_of = [&](const Cluster& c) { return c.style < state.styles.size() ? state.styles[c.style].size : 0.0f; };
  auto qualifies = [&](char32_t c) {
    return (rp.auto_space_de && is_latin_letter(c)) || (rp.auto_space_dn && c >= '0' && c <= '9');
  };
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const auto& c = clusters[i];
    // A zero-width marker leaves prev alone, so the text on both sides of it still counts as
    // adjacent; other non-text clusters break the pair.
    if (c.kind == ClusterKind::Marker && c.adv == 0) continue;
    if (c.kind != ClusterKind::Text) {
      prev.reset();
      continue;
    }
    const std::string_view t = shown_text(i);
    if (t.empty()) {
      prev.reset();
      continue;
    }
    const char32_t first = decode(t, 0).c;
    const char32_t last = decode_before(t, t.size()).c;
    if (prev) {
      // NaN stands for no script change. Otherwise the size on the East Asian side sets the space,
      // 3 for size 12, and the left cluster carries it in either direction.
      float size = NAN;
      if (is_east_asian_letter(*prev) && qualifies(first))
        size = size_of(clusters[prev_index]);
      else if (is_east_asian_letter(first) && qualifies(*prev))
        size = size_of(c);
      if (!std::isnan(size)) {
        const float space = std::isfinite(size) ? std::clamp(0.25f * size, 0.0f, 400.0f) : 0.0f;
        clusters[prev_index].adv += space;
        auto_space.push_back({prev_index, space});
      }
    }
    prev = last;
    prev_index = i;
  }
}

}  // namespace tavix::word::layout::detail
