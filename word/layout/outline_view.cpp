/*
 * Works out what an outline view shows: a level for each body block, which blocks are hidden, how
 * far a heading's section runs, paragraphs stripped for outline display and the markers beside
 * them. Levels 1 to 9 are headings and anything above 9 is treated as body text. The hiding and
 * section functions take the level vector by block index, and the collapsed set uses the same
 * indices, so all of them go stale once blocks are added or removed.
 */
#include "word/layout/outline.h"

#include <cmath>

#include "word/doc/copy_members.h"
#include "word/geom/finite.h"

namespace tavix::word::layout {

std::uint8_t paragraph_outline_level(const Document& doc, const Paragraph& paragraph) {
  const ResolvedPara rp = doc.styles->resolved_para_props_wrapper(*paragraph.props);
  // The resolved level counts from zero: 0 becomes 1 and 8 becomes 9, while an unset or larger
  // value means body text.
  return rp.outline_level && *rp.outline_level <= 8 ? std::uint8_t(*rp.outline_level + 1) : BODY_TEXT_LEVEL;
}

std::vector<std::uint8_t> outline_block_levels(const Document& doc) {
  std::vector<std::uint8_t> out;
  out.reserve(doc.body.size());
  for (const auto& block : doc.body) {
    const Paragraph* p = block->para();
    // Blocks that are not paragraphs still get an entry, which keeps vector indices equal to body
    // indices.
    out.push_back(p ? paragraph_outline_level(doc, *p) : BODY_TEXT_LEVEL);
  }
  return out;
}

std::vector<std::uint8_t> outline_hidden_blocks(const std::vector<std::uint8_t>& levels, const OutlineViewState& state) {
  const std::uint8_t show = state.show_level >= 1 && state.show_level <= 9 ? state.show_level : BODY_TEXT_LEVEL;
  std::vector<std::uint8_t> out(levels.size(), 0);
  // Holds the level of the collapsed heading whose section is being skipped. With levels 1, 2, 3,
  // 1 and block 0 collapsed, blocks 1 and 2 are hidden and block 3 ends the section. A collapsed
  // heading inside a skipped section is never looked up.
  std::optional<std::uint8_t> open;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::uint8_t c = levels[i];
    if (open) {
      if (c > *open) {
        out[i] = 1;
        continue;
      }
      // The block that ends a section is itself tested below, since it may be too deep to show or
      // collapsed too.
      open.reset();
    }
    if (c > show)
      out[i] = 1;
    else if (c <= 9 && state.collapsed.contains(i))
      open = c;
  }
  return out;
}

// Returns the exclusive end first, then the start: levels 1, 2, 2, 1 from 0 give {3, 0}. Body text
// is a section of one block, and a start past the end gives an empty one.
std::pair<std::uint64_t, std::uint64_t> outline_section_end(const std::vector<std::uint8_t>& levels,
                                                            std::uint64_t start) {
  if (start >= levels.size()) return {start, start};
  const std::uint8_t c = levels[start];
  if (c > 9) return {start + 1, start};
  std::uint64_t i = start + 1;
  while (i < levels.size() && levels[i] > c) ++i;
  return {i, start};
}

bool outline_has_children(const std::vector<std::uint8_t>& levels, std::uint64_t i) {
  if (i + 1 >= levels.size() || levels[i] > 9) return false;
  // Checking one block is enough, because a section's first member directly follows its heading.
  return levels[i + 1] > levels[i];
}

std::vector<std::uint8_t> hidden_inline_objects(std::vector<std::uint8_t> caller_flags, const Paragraph& paragraph,
                                                std::uint64_t start, std::uint64_t end) {
  std::vector<std::uint8_t> out;
  if (end <= start) return out;
  out.reserve(std::size_t(end - start));
  for (std::uint64_t k = start; k < end; ++k) {
    // Flags are indexed by object, not relative to start; a zero flag still leaves the object's
    // own hidden setting to decide.
    if (k < caller_flags.size() && caller_flags[k] != 0) {
      out.push_back(1);
    } else if (k >= paragraph.objects.size()) {
      out.push_back(0);
    } else {
      const Float* f = paragraph.objects[k].float_anchor();
      out.push_back(f && f->hidden ? 1 : 0);
    }
  }
  return out;
}

CharProps essential_char_props(const CharProps& props) {
  CharProps out;
  copy_members(out, props, &CharProps::lang, &CharProps::lang_bidi, &CharProps::link, &CharProps::hidden,
               &CharProps::no_proof, &CharProps::rtl, &CharProps::cs, &CharProps::ins, &CharProps::del);
  return out;
}

Paragraph prepare_outline_paragraph(const Document& doc, const Paragraph& paragraph, bool plain) {
  Paragraph copy = paragraph;
  ParaProps& pp = copy.props.mut();
  pp.indent_left = 0;
  pp.indent_right = 0;
  pp.indent_first = 0;
  pp.align = Align::Left;
  pp.page_break_before = false;
  pp.drop_cap.reset();
  if (plain) {
    // Numbering may come from the style dropped next, so its resolved value is written onto the
    // copy.
    if (!paragraph.props->numbering) pp.numbering = doc.styles->resolved_para_props_wrapper(*paragraph.props).numbering;
    pp.style.reset();
    pp.shading.reset();
    pp.outline_level.reset();
    pp.borders.reset();
    for (auto& run : copy.runs) run.props = essential_char_props(*run.props);
    copy.mark = essential_char_props(*paragraph.mark);
  }
  return copy;
}

namespace {

constexpr Rgb MARKER_GREY{110, 110, 110};
constexpr Rgb WHITE{255, 255, 255};

LayoutBlock marker_square(float x, float y, float size) {
  ShapeItem s;
  s.rect = make_rect(finite_or(x), finite_or(y), size, size);
  s.fill = MARKER_GREY;
  return s;
}

LayoutBlock stroke(float x0, float y0, float x1, float y1, Rgb color, float width, BorderStyle style) {
  return RuleItem{x0, y0, x1, y1, Border{style, width, color}};
}

}  // namespace

std::vector<LayoutBlock> outline_marker_items(const ParaLayout& layout, std::uint8_t level, bool has_children,
                                              bool collapsed, float x, float y) {
  std::vector<LayoutBlock> out;
  if (layout.lines.empty()) return out;
  const Line& first = layout.lines.front();
  const float ascent = std::max(first.baseline - first.top, 4.0f);
  // With an ascent of 10 the marker's centre lies 6.2 below y.
  const float cx = x - 10, cy = y + ascent * 0.62f;
  if (level > 9) {
    out.push_back(marker_square(cx - 2, cy - 2, 4));
    return out;
  }
  out.push_back(marker_square(cx - 4.6f, cy - 4.6f, 9.2f));
  // The white strokes are solid; the collapsed underline is wavy.
  out.push_back(stroke(cx - 2.6f, cy, cx + 2.6f, cy, WHITE, 1.1f, BorderStyle::Single));
  // The vertical stroke turns the minus into a plus.
  if (has_children) out.push_back(stroke(cx, cy - 2.6f, cx, cy + 2.6f, WHITE, 1.1f, BorderStyle::Single));
  if (collapsed) {
    const float w = first.xs.empty() ? 12.0f : std::max(first.xs.back(), 12.0f);
    // Uses the unclamped ascent, so the underline sits 3 below the real baseline.
    const float u = y + (first.baseline - first.top) + 3;
    out.push_back(stroke(x, u, x + w, u, MARKER_GREY, 0.75f, BorderStyle::Wave));
  }
  return out;
}

}  // namespace tavix::word::layout
