// The text watermark: shaped in its font, scaled to the page, centred and
// turned along the diagonal when asked.
#include "common/text/utf8.h"
#include "word/fonts/text_runs.h"
#include "word/pdf/detail/writer.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace tavix::word::pdf::detail {

namespace {

struct Shaped {
  std::uint32_t cluster = 0, glyph = 0;
  double x_advance = 0, x_offset = 0, y_offset = 0;
};

// One direction run shaped, its clusters as byte offsets into the whole
// text.
void shape_run(hb_font_t* font, std::string_view text, std::size_t start, std::size_t end, bool rtl,
               std::vector<Shaped>& out) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), int(text.size()), unsigned(start), int(end - start));
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  for (unsigned i = 0; i < n; ++i)
    out.push_back({info[i].cluster, info[i].codepoint, double(pos[i].x_advance), double(pos[i].x_offset),
                   double(pos[i].y_offset)});
  hb_buffer_destroy(buffer);
}

std::u32string decode(std::string_view s, std::vector<std::size_t>& offsets) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    // A byte that starts no character stands for itself.
    const utf8::Decoded d = utf8::decode(s, i);
    offsets.push_back(i);
    out.push_back(d.code);
    i += d.length;
  }
  offsets.push_back(s.size());
  return out;
}

}  // namespace

void paint_watermark(ExportContext& ctx, PagePainter& painter, const Watermark& wm, float width, float height) {
  const fonts::FontFace* face = fonts::resolve_font(wm.font, false, false).face;
  if (!face) return;
  hb_font_t* font = face->shaping_font_ref();
  if (!font) return;
  // The first 200 characters.
  std::vector<std::size_t> offsets;
  const std::u32string chars = decode(wm.text, offsets);
  const std::size_t count = std::min<std::size_t>(chars.size(), 200);
  const std::string text = wm.text.substr(0, offsets[count]);
  std::vector<Shaped> glyphs;
  const bool has_rtl = std::any_of(chars.begin(), chars.begin() + long(count),
                                   [](char32_t c) { return fonts::is_strong_rtl(c); });
  if (!has_rtl) {
    shape_run(font, text, 0, text.size(), false, glyphs);
  } else {
    std::size_t start = 0;
    bool rtl = fonts::is_strong_rtl(chars[0]);
    for (std::size_t i = 1; i <= count; ++i) {
      if (i < count) {
        const bool r = fonts::is_strong_rtl(chars[i]);
        const bool strong = r || std::iswalpha(wint_t(chars[i]));
        if (!strong || r == rtl) continue;
      }
      shape_run(font, text, offsets[start], offsets[i], rtl, glyphs);
      start = i;
      if (i < count) rtl = fonts::is_strong_rtl(chars[i]);
    }
  }
  const double em = std::max(face->units_per_em, 1.0);
  double total = 0;
  for (const auto& g : glyphs) total += g.x_advance;
  const double w_em = total / em;
  if (!(w_em > 0) || !std::isfinite(w_em)) return;
  const double W = width;
  const double H = std::isnan(height) ? 2000.0 : std::min<double>(height, 2000.0);
  double size, theta = 0;
  if (wm.diagonal) {
    size = std::min(std::sqrt(W * W + H * H) * 0.7 / w_em, 300.0);
    theta = -std::atan(H / std::max(W, 1.0));
  } else {
    size = std::min(0.7 * W / w_em, 300.0);
  }
  if (!painter.font_for(*face) && !ctx.excluded_fonts.count(face->id)) return;
  const double E = -(size * w_em) / 2, c = std::cos(theta), s = std::sin(theta);
  const double tx = c * E - 0.35 * size * s + W / 2;
  const double ty = 0.35 * size * c + E * s + H / 2;
  // In the page frame (y downward) a negative angle makes the text rise
  // from the lower left to the upper right.
  painter.push(Affine{c, s, -s, c, tx, ty});
  layout::GlyphRun run;
  run.font = face;
  run.size = float(size);
  run.color = wm.color;
  run.opacity = wm.semitransparent ? 0.5f : 1.0f;
  run.text = text;
  const double k = size / em;
  double pen = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    run.glyphs.push_back({glyphs[i].glyph, float(pen + glyphs[i].x_offset * k), float(-glyphs[i].y_offset * k)});
    pen += glyphs[i].x_advance * k;
    // The glyph's text runs to the next cluster of the text, wherever its
    // glyph stands: right-to-left runs come in visual order, their clusters
    // falling.
    std::uint64_t end = text.size();
    for (const Shaped& other : glyphs)
      if (other.cluster > glyphs[i].cluster) end = std::min<std::uint64_t>(end, other.cluster);
    run.text_ranges.push_back({std::min<std::uint64_t>(glyphs[i].cluster, end), end});
  }
  painter.paint_item(layout::DisplayItem(std::move(run)));
  painter.pop();
}

}  // namespace tavix::word::pdf::detail
