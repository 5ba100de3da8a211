// The marks painted over the page pictures.
#include "word/ui/canvas/detail/page_marks.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "word/layout/math_layout.h"
#include "word/render/render.h"
#include "word/ui/canvas/page_look.h"
#include "word/ui/canvas/detail/review_read_aloud.h"
#include "word/ui/editor.h"

namespace tavix::word::ui {

namespace {

ImU32 with_alpha(ImU32 colour, float fraction) {
  const ImU32 a = ImU32(std::clamp(fraction, 0.f, 1.f) * 255.f + 0.5f);
  return (colour & 0x00FFFFFFu) | (a << IM_COL32_A_SHIFT);
}

// The size test guards the index into rects. page_rect does not check its page, so callers ask
// here first.
bool painted(const PlacedPages& pages, std::uint64_t page) {
  return page < pages.rects.size() && page >= pages.first && page <= pages.last;
}

// Takes page units to the screen, k being screen units per page unit: with the page's left edge at
// 100 and k 1.5, x 20 and width 40 span 130 to 190.
Rect page_rect(const PlacedPages& pages, std::uint64_t page, float x, float y, float w, float h, float k) {
  const Box& p = pages.rects[page];
  return Rect{{p.x0 + x * k, p.y0 + y * k}, {p.x0 + (x + w) * k, p.y0 + (y + h) * k}};
}

}  // namespace

// Start 72, step 9 and limit 90.01 give 72, 81 and 90. Each position is computed from the start,
// not from the one before, so rounding errors do not add up. The cap of 2000 ends the loop for an
// infinite limit or a step too small to advance.
std::vector<float> gridline_positions(float start, float step, float limit) {
  std::vector<float> out;
  if (!std::isfinite(start) || !std::isfinite(step) || !(step > 0) || std::isnan(limit)) return out;
  for (std::uint32_t n = 0; n < 2000; ++n) {
    const float v = start + float(n) * step;
    if (!(v <= limit)) break;
    out.push_back(v);
  }
  return out;
}

// The document's grid settings apply unless the page's section has a grid of its own. A section
// index past the list also falls back to the document's settings.
GridSpacing gridline_spacing(const Document& document, const layout::LayoutPage& page, float k) {
  GridSpacing out;
  std::optional<float> h = document.settings.grid_h;
  float v = document.settings.grid_v;
  const auto sections = document.section_breaks();
  if (page.section_index < sections.size()) {
    const SectionProps& props = sections[page.section_index].props;
    if (props.has_grid()) {
      v = props.doc_grid->line_pitch;
      // The section's character pitch depends on the font size of the Normal style, so that style
      // is resolved first.
      const float normal = document.styles->resolved_char_props_wrapper(std::string("Normal"), CharProps{}).size;
      h = props.grid_char_pitch(normal);
    }
  }
  // An unusable spacing becomes 9. Lines closer than 4 screen units are thinned by doubling: 9 at
  // k 0.1 goes 18, 36, 72, as 3.6 units is still too close and 7.2 is enough. Doubling keeps the
  // remaining lines on places of the original grid.
  auto usable = [&](float s) {
    if (!(s > 0) || !std::isfinite(s)) s = 9;
    if (k > 0 && std::isfinite(k))
      for (int i = 0; i < 16 && s * k < 4; ++i) s *= 2;
    return s;
  };
  // Without a horizontal spacing this stays unset, and paint_layout_gridlines then draws no
  // vertical lines.
  if (h) out.horizontal = usable(*h);
  out.vertical = usable(v);
  return out;
}

void paint_layout_gridlines(Painter& painter, const Session& session, const DocumentLayout& layout,
                            const PlacedPages& pages, const MarkColours& colours) {
  const auto& view = session.view();
  if (!view.gridlines || view.read_mode || view.mode != ViewMode::Print) return;
  const ImU32 colour = with_alpha(colours.grid_line, 0.22f);
  for (std::uint64_t i = pages.first; i <= pages.last && i < layout.pages.size(); ++i) {
    if (!painted(pages, i)) continue;
    const layout::LayoutPage& page = layout.pages[i];
    const float k = pages.scale(i);
    const GridSpacing s = gridline_spacing(session.document(), page, k);
    const layout::Rect& t = page.body;
    const Box& p = pages.rects[i];
    if (!std::isfinite(t.x) || !std::isfinite(t.y) || !(t.width >= 0) || !(t.height >= 0)) continue;
    // The extra 0.01 in the limits keeps the line on the far edge of the body when rounding puts
    // it slightly beyond.
    if (s.horizontal)
      for (float x : gridline_positions(t.x, *s.horizontal, t.x + t.width + 0.01f))
        painter.line({p.x0 + x * k, p.y0 + t.y * k}, {p.x0 + x * k, p.y0 + (t.y + t.height) * k}, colour);
    for (float y : gridline_positions(t.y, s.vertical, t.y + t.height + 0.01f))
      painter.line({p.x0 + t.x * k, p.y0 + y * k}, {p.x0 + (t.x + t.width) * k, p.y0 + y * k}, colour);
  }
}

// Outlines table cells in the body, header and footer. Nested cells count too: a path of 3 steps
// is a cell of an outer table and one of 6 a cell of a table inside it, while 1 or 4 steps name a
// table itself.
void paint_table_gridlines(Painter& painter, const DocumentLayout& layout, const PlacedPages& pages,
                           const MarkColours& colours) {
  const ImU32 colour = with_alpha(colours.grid_line, 0.6f);
  for (std::uint64_t i = pages.first; i <= pages.last && i < layout.pages.size(); ++i) {
    if (!painted(pages, i)) continue;
    const layout::LayoutPage& page = layout.pages[i];
    const float k = pages.scale(i);
    for (const auto* list : {&page.items, &page.header_items, &page.footer_items})
      for (const layout::LayoutBlock& item : *list) {
        const auto* cell = item.as<layout::CellItem>();
        // A table's own box carries the table's path alone; a cell's adds its row and cell.
        if (!cell || cell->path.empty() || cell->path.size() % 3 != 0) continue;
        const layout::Rect& r = cell->rect;
        painter.stroke_rect(page_rect(pages, i, r.x, r.y, r.width, r.height, k), colour, 0.5f);
      }
  }
}

void paint_read_aloud(Painter& painter, const Editor& editor, const DocumentLayout& layout, const PlacedPages& pages,
                      const MarkColours& colours) {
  const auto range = read_aloud_range(*editor.session, editor.read_aloud_highlight);
  if (!range) return;
  const ImU32 fill = with_alpha(colours.accent, 0.16f);
  for (const auto& sr : layout.selection_rects(editor.session->document(), range->first, range->second)) {
    // The range may run over pages that are not painted, and those have no usable rectangle.
    if (!painted(pages, sr.page)) continue;
    const float k = pages.scale(sr.page);
    const Rect r = page_rect(pages, sr.page, sr.rect.x, sr.rect.y, sr.rect.width, sr.rect.height, k);
    painter.fill_rect(r, fill);
    painter.line({r.min.x, r.max.y - 0.5f}, {r.max.x, r.max.y - 0.5f}, colours.accent, 1.5f);
  }
}

// Reads red from the low byte, as ImU32 does. Setting the two contrasts equal gives (L + 0.05)² =
// 0.05 × 1.05 = 0.0525, so black wins from a luminance of about 0.18: grey 128 (L 0.216) gets
// black, grey 100 (L 0.127) gets white.
ImU32 contrast_colour_for(std::uint32_t rgb) {
  auto linear = [](std::uint32_t c) {
    const double v = double(c & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double l = 0.2126 * linear(rgb) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb >> 16);
  // Black's contrast (L + 0.05) / 0.05 against white's 1.05 / (L + 0.05).
  return (l + 0.05) * (l + 0.05) >= 0.0525 ? IM_COL32(0, 0, 0, 255) : IM_COL32(255, 255, 255, 255);
}

// Keeps one answer, so a caret blinking in place does not look up the page's colour again. The
// header/footer look is not mixed into the key here; view_key has to cover it, as view_fingerprint
// does.
ImU32 caret_contrast_colour(Editor& editor, const DocumentLayout& layout, std::uint64_t page, std::uint64_t view_key,
                            bool header_footer_look, float x, float y) {
  Canvas& c = editor.canvas;
  std::uint64_t key = std::hash<const void*>{}(&layout);
  // The exact bits of x and y go in, so the smallest move of the caret gives a new lookup.
  for (std::uint64_t part : {page, std::uint64_t(std::bit_cast<std::uint32_t>(x)),
                             std::uint64_t(std::bit_cast<std::uint32_t>(y)), view_key})
    key = (key ^ part) * 0x100000001B3ULL + (key >> 29);
  if (c.caret_colour && c.caret_colour->first == key) return c.caret_colour->second;
  // This answer is not stored, so the entry for the last real page stays.
  if (page >= layout.pages.size()) return IM_COL32(0, 0, 0, 255);
  const Session& session = *editor.session;
  const layout::RenderOptions options = page_render_options(session, header_footer_look, std::nullopt, page);
  // A page of text lines only shows its paper under the caret: its display
  // list is not built for that (typing moves the caret at every key).
  const layout::LayoutPage& laid = layout.pages[page];
  bool text_only = true;
  for (const auto* list : {&laid.items, &laid.header_items, &laid.footer_items})
    for (const layout::LayoutBlock& item : *list)
      if (!item.as<layout::LinesItem>()) text_only = false;
  const std::uint32_t under =
      text_only ? render::color_under_point_in({}, session.document().settings.page_color.value_or(options.page_color),
                                               options, x, y)
                : render::color_under_point(session.document(), laid, options, x, y);
  const ImU32 colour = contrast_colour_for(under);
  c.caret_colour = std::pair{key, colour};
  return colour;
}

// True means the equation was found on a painted page, not that a caret was drawn: it also comes
// back when the caret has no stop or the opacity is zero.
bool paint_equation_caret(Painter& painter, Editor& editor, const DocumentLayout& layout, const PlacedPages& pages,
                          std::uint64_t view_key, bool header_footer_look, float opacity, std::optional<Rect>* caret_rect) {
  const Session& session = *editor.session;
  if (!session.equation_edit()) return false;
  const auto placed = layout.equation_layout_at(*session.equation_edit(), editor.canvas.page_hint);
  if (!placed || !placed->equation || !painted(pages, placed->page)) return false;
  const layout::EquationLayout& eq = *placed->equation;
  const float k = pages.scale(placed->page);
  const Box& p = pages.rects[placed->page];
  // placed->y is the baseline, so the box starts one ascent above it.
  const Rect box = page_rect(pages, placed->page, placed->x, placed->y - eq.ascent, eq.width, eq.ascent + eq.descent, k);
  painter.fill_rect({{box.min.x - 2, box.min.y - 2}, {box.max.x + 2, box.max.y + 2}}, IM_COL32(0, 0, 0, 0x10), 2);
  layout::MathPath path;
  for (const auto& step : session.equation_caret().path) path.emplace_back(step.node, step.child);
  const layout::MathCaretStop* stop = layout::find_caret_stop(eq, path, session.equation_caret().off);
  if (!stop) return true;
  // Heights in the equation grow upwards from the baseline while page y grows downwards, hence the
  // subtraction. Baseline 200 with a stop at 5, 8 above and 2 below runs from 187 to 197.
  const float top_pt = placed->y - (stop->y + stop->above), bottom_pt = placed->y - (stop->y - stop->below);
  const float x = std::round((placed->x + stop->x) * k + p.x0) + 0.5f;
  // Set before the opacity test, so the caller learns the caret's place during the dark phase of a
  // blink too.
  if (caret_rect != nullptr) *caret_rect = {{x, p.y0 + top_pt * k}, {x + 1, p.y0 + bottom_pt * k}};
  if (!(opacity > 0)) return true;
  const ImU32 colour = caret_contrast_colour(editor, layout, placed->page, view_key, header_footer_look,
                                             placed->x + stop->x, (top_pt + bottom_pt) / 2);
  painter.line({x, p.y0 + top_pt * k}, {x, p.y0 + bottom_pt * k}, with_alpha(colour, opacity), 1.5f);
  return true;
}

}  // namespace tavix::word::ui
