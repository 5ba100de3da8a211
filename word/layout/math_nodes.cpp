// Equation node layout: the recursion over node kinds, with fractions,
// radicals, bars, accents, enclosures, delimiters, scripts, limits, large
// operators, functions, equation arrays and matrices.
#include "word/layout/detail/text.h"
#include "word/layout/math_layout.h"

#include "word/fonts/fontdb.h"
#include "word/fonts/math.h"

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {
namespace {

using C = MathConst;

// The font's constant for display style, or the one for the smaller styles.
float by_display(const MathLayoutContext& ctx, MathStyle style, C in_display, float display_fallback, C in_text,
                 float text_fallback) {
  return style_display(style) ? math_constant(ctx, style, in_display, display_fallback)
                              : math_constant(ctx, style, in_text, text_fallback);
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10, so caret
// offsets advance by character and not by byte. For example "aé" is three bytes but counts as 2.
std::uint64_t char_count(std::string_view s) {
  std::uint64_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xc0) != 0x80) ++n;
  return n;
}

// Gives a height to the carets that belong directly to this path and have none yet; carets of
// nested lists keep what their own list gave them. Heights are relative to the caret's own y,
// hence the subtraction and addition of c.y. With s = 10, an ascent of 5 and y = 0, above becomes
// max(7.2, 5) = 7.2.
void default_extents(MathBox& box, const MathPath& path, float s) {
  for (auto& c : box.carets) {
    if (c.path != path || c.above > 0 || c.below > 0) continue;
    c.above = std::max(0.72f * s, box.ascent) - c.y;
    c.below = c.y + std::max(0.22f * s, box.descent);
  }
}

// An item of the kind at (x, y) in the context's colour.
MathItem item_at(const MathLayoutContext& ctx, MathItem::Kind kind, float x, float y) {
  MathItem item;
  item.kind = kind;
  item.x = x;
  item.y = y;
  item.colour = ctx.colour;
  return item;
}

// Coordinates grow upward from the baseline and (x, y) is the lower left corner, so a rule centred
// on the axis must be passed axis - h / 2.
MathItem rule(const MathLayoutContext& ctx, float x, float y, float w, float h) {
  MathItem r = item_at(ctx, MathItem::Kind::Rect, x, y);
  r.w = w;
  r.h = h;
  return r;
}

// Both ends are absolute positions in the box, not an offset from the start.
MathItem stroke(const MathLayoutContext& ctx, float x1, float y1, float x2, float y2, float width) {
  MathItem l = item_at(ctx, MathItem::Kind::Line, x1, y1);
  l.x2 = x2;
  l.y2 = y2;
  l.stroke = width;
  return l;
}

// The child-list rule: push the slot, lay out or show a placeholder, pop.
MathBox child(MathLayoutContext& ctx, std::uint64_t index, std::uint64_t slot, const MList& list, MathStyle style,
              std::uint32_t depth) {
  // Carets created while the child is laid out record ctx.path, so the pair has to be on the path
  // before the call and off it again before the next sibling is laid out.
  ctx.path.emplace_back(index, slot);
  MathBox box = list.empty() ? placeholder_box(ctx, style) : layout_node_list(ctx, list, style, depth);
  ctx.path.pop_back();
  return box;
}

// Position of the structure being laid out within its own list. layout_nodes pushes it before
// descending and pops it afterwards, so the value stays the same across the child calls of one
// structure.
std::uint64_t top_index(const MathLayoutContext& ctx) { return ctx.node_stack.empty() ? 0 : ctx.node_stack.back(); }

// Shapes decoration such as a slash or a radical sign. The caret positions from shaping are
// dropped because these characters are not part of the text being edited.
MathBox glyph_text(const MathLayoutContext& ctx, std::string_view text, float s, std::uint32_t level) {
  MathBox b = shape_math_text(*ctx.face, ctx.math.get(), *ctx.face, text, s, level, ctx.colour, false, false);
  b.caret_xs.clear();
  return b;
}

// ---- fractions, radicals, bars, accents, enclosures ----

MathBox layout_frac(MathLayoutContext& ctx, const MNode::Frac& f, MathStyle style, std::uint32_t depth) {
  const std::uint64_t idx = top_index(ctx);
  const float s = scaled_size(ctx, style);
  const float axis = axis_height(ctx, style);
  MathBox out;
  // The skewed form puts the numerator up by half the vertical gap from the axis and the
  // denominator down by half of it, with half the horizontal gap on each side of the slash. With
  // nw = 5, hg = 2, sw = 3 and dw = 5, the slash starts at 6, the denominator at 10 and the width
  // is 15.
  if (f.kind == FracKind::skewed) {
    MathBox num = child(ctx, idx, 0, f.num, superscript_style(style), depth);
    MathBox den = child(ctx, idx, 1, f.den, subscript_style(style), depth);
    MathBox slash = glyph_text(ctx, "\u2044", s, 0);
    const float hg = math_constant(ctx, style, C::skewedFractionHorizontalGap, 0.35f);
    const float vg = math_constant(ctx, style, C::skewedFractionVerticalGap, 0.1f);
    // Widths are read now because the boxes are moved from below.
    const float nw = num.width, sw = slash.width, dw = den.width;
    place_box(out, std::move(num), 0, std::max(axis + vg / 2, 0.0f));
    place_box(out, std::move(slash), nw + hg / 2, 0);
    place_box(out, std::move(den), nw + hg + sw, -vg / 2);
    out.width = nw + hg + sw + dw;
    return out;
  }
  if (f.kind == FracKind::linear) {
    std::vector<MathBox> parts;
    parts.push_back(child(ctx, idx, 0, f.num, style, depth));
    MathBox slash = glyph_text(ctx, "/", s, style_level(style));
    // A non-null glyph_face marks a box as a single glyph for layout_script and layout_acc;
    // clearing it makes the slash an ordinary box.
    slash.glyph_face = nullptr;
    parts.push_back(std::move(slash));
    parts.push_back(child(ctx, idx, 1, f.den, style, depth));
    return concat_boxes(std::move(parts));
  }
  MathBox num = child(ctx, idx, 0, f.num, numerator_style(style), depth);
  MathBox den = child(ctx, idx, 1, f.den, denominator_style(style), depth);
  const auto by_style = [&](C in_display, float display_fallback, C in_text, float text_fallback) {
    return by_display(ctx, style, in_display, display_fallback, in_text, text_fallback);
  };
  // U is the distance from the baseline up to the numerator's baseline, D the distance down to the
  // denominator's; both are positive going outwards.
  float U = 0, D = 0, t = 0;
  if (f.kind == FracKind::bar) {
    t = math_constant(ctx, style, C::fractionRuleThickness, 0.05f);
    const float up = by_style(C::fractionNumeratorDisplayStyleShiftUp, 0.68f, C::fractionNumeratorShiftUp, 0.39f);
    const float down =
        by_style(C::fractionDenominatorDisplayStyleShiftDown, 0.69f, C::fractionDenominatorShiftDown, 0.34f);
    const float gap_n = by_style(C::fractionNumDisplayStyleGapMin, 0.12f, C::fractionNumeratorGapMin, 0.04f);
    const float gap_d = by_style(C::fractionDenomDisplayStyleGapMin, 0.12f, C::fractionDenominatorGapMin, 0.04f);
    // The font's shift is a minimum. The numerator moves higher when its descent would otherwise
    // come nearer to the rule's top edge than gap_n: with axis 2.5, t 0.5, gap 1.2 and descent 4
    // it needs 7.95, which beats a shift of 6.8.
    U = std::max(up, axis + t / 2 + gap_n + num.descent);
    // The rule sits above the baseline, so the axis height counts as room already available and is
    // subtracted.
    D = std::max(down, gap_d + t / 2 - axis + den.ascent);
  } else {
    float up = by_style(C::stackTopDisplayStyleShiftUp, 0.68f, C::stackTopShiftUp, 0.44f);
    float down = by_style(C::stackBottomDisplayStyleShiftDown, 0.69f, C::stackBottomShiftDown, 0.34f);
    const float gap_min = by_style(C::stackDisplayStyleGapMin, 0.28f, C::stackGapMin, 0.12f);
    // Without a rule, the clear space between the two parts is measured directly and any shortfall
    // is split evenly. With up 6.8, down 6.9, numerator descent 4 and denominator ascent 9 the gap
    // is 2.8 - 2.1 = 0.7; a minimum of 2.8 moves each part out by 1.05.
    const float gap = (up - num.descent) - (den.ascent - down);
    if (gap_min > gap) {
      up += (gap_min - gap) / 2;
      down += (gap_min - gap) / 2;
    }
    U = up;
    D = down;
  }
  // Both operands are padded by p and the rule spans all but p / 2 at each end, so it overhangs
  // the wider operand. With s = 10 and a wider operand of 6, W is 7.6, the operand covers 0.8 to
  // 6.8 and the rule 0.4 to 7.2.
  const float p = 0.08f * s;
  const float W = 2 * p + std::max(num.width, den.width);
  const float nw = num.width, dw = den.width;
  place_box(out, std::move(num), (W - nw) / 2, U);
  place_box(out, std::move(den), (W - dw) / 2, -D);
  out.width = W;
  if (f.kind == FracKind::bar && W - p > 0) {
    const float r = std::max(t, 0.4f);
    out.items.push_back(rule(ctx, p / 2, axis - r / 2, W - p, r));
    // Pushing a rule straight into items does not change the box's extents, so they are raised by
    // hand.
    out.ascent = std::max(out.ascent, axis + r / 2);
    out.descent = std::max(out.descent, r / 2 - axis);
  }
  return out;
}

// The radicand is laid out first because its height decides how tall the sign must be. The slots
// do not follow that order: 0 is the degree and 1 the radicand, and caret paths depend on these
// numbers.
MathBox layout_rad(MathLayoutContext& ctx, const MNode::Rad& rad, MathStyle style, std::uint32_t depth) {
  const std::uint64_t idx = top_index(ctx);
  const float s = scaled_size(ctx, style);
  MathBox e = child(ctx, idx, 1, rad.e, cramped_style(style), depth);
  std::optional<MathBox> deg;
  if (!rad.deg_hide) deg = child(ctx, idx, 0, rad.deg, degree_style(style), depth);
  const float r = std::max(math_constant(ctx, style, C::radicalRuleThickness, 0.05f), 0.4f);
  float gap = by_display(ctx, style, C::radicalDisplayStyleVerticalGap, 0.15f, C::radicalVerticalGap, 0.05f);
  const float target = e.ascent + e.descent + gap + r;
  // A sign built from the math font's vertical variants is preferred, as it can reach the target
  // height; the plain glyph at size s is used when no such construction is available.
  std::optional<MathBox> sign;
  if (ctx.math) {
    auto it = ctx.math->vertical_constructions.find(ctx.face->glyph_id(0x221A));
    if (it != ctx.math->vertical_constructions.end())
      sign = construct_glyph(ctx, it->second, true, ctx.math->min_connector_overlap, target, s);
  }
  if (!sign) sign = glyph_text(ctx, "\u221A", s, 0);
  const float sh = sign->ascent + sign->descent;
  // A sign taller than needed gives half its surplus to the gap above the radicand and lets the
  // rest hang below. With a radicand of 7 + 2, gap 1 and rule 0.5 the target is 10.5; a sign of
  // 12.5 makes the gap 2, puts T at 9.5 and the sign's bottom at -3, one unit under the radicand.
  if (sh > target) gap += (sh - target) / 2;
  const float T = e.ascent + gap + r;
  // Aligns the top of the sign with the upper edge of the rule, so that the two join.
  const float sign_y = T - sign->ascent;
  float sign_x = 0;
  MathBox out;
  if (deg) {
    const float kb = math_constant(ctx, style, C::radicalKernBeforeDegree, 0.28f);
    const float ka = math_constant(ctx, style, C::radicalKernAfterDegree, -0.55f);
    const float raise = ctx.math ? ctx.math->radical_degree_bottom_raise_percent : 60.0f;
    // The degree's baseline is raised from the sign's bottom by a percentage of the sign's full
    // height: a bottom at -3, a height of 12.5 and 60 percent give 4.5.
    const float dy = sign_y - sign->descent + (sign->ascent + sign->descent) * raise / 100;
    // The kern after the degree can be negative, which tucks the degree into the sign's hook. The
    // clamp stops a narrow degree from pulling the sign left of the origin: 2.8 + 4 - 5.5 gives
    // 1.3, while 2.8 + 1 - 5.5 gives 0.
    sign_x = std::max(kb + deg->width + ka, 0.0f);
    place_box(out, std::move(*deg), kb, dy);
  }
  const float ex = sign_x + sign->width;
  place_box(out, std::move(*sign), sign_x, sign_y);
  if (e.width > 0) out.items.push_back(rule(ctx, ex, T - r, e.width, r));
  const float ew = e.width;
  place_box(out, std::move(e), ex, 0);
  out.width = ex + ew;
  out.ascent = std::max(out.ascent, T + math_constant(ctx, style, C::radicalExtraAscender, 0.05f));
  return out;
}

// The content keeps its baseline and width; only the ascent or the descent grows to take in the
// rule, its gap and the font's extra clearance. Empty-width content draws no rule but still
// reserves that height.
MathBox layout_bar(MathLayoutContext& ctx, const MNode::Bar& bar, MathStyle style, std::uint32_t depth) {
  MathBox e = child(ctx, top_index(ctx), 0, bar.e, style, depth);
  const float ew = e.width, ea = e.ascent, ed = e.descent;
  MathBox out;
  place_box(out, std::move(e), 0, 0);
  out.width = ew;
  if (bar.top) {
    const float r = std::max(math_constant(ctx, style, C::overbarRuleThickness, 0.05f), 0.4f);
    const float y = ea + math_constant(ctx, style, C::overbarVerticalGap, 0.15f);
    if (ew > 0) out.items.push_back(rule(ctx, 0, y, ew, r));
    out.ascent = std::max(out.ascent, y + r + math_constant(ctx, style, C::overbarExtraAscender, 0.05f));
  } else {
    const float r = std::max(math_constant(ctx, style, C::underbarRuleThickness, 0.05f), 0.4f);
    // y is the rule's lower edge, so the thickness is subtracted as well. With gap 1.5, descent 2
    // and r 0.5 it is -4, and the descent below becomes 4 plus the extra clearance.
    const float y = -math_constant(ctx, style, C::underbarVerticalGap, 0.15f) - ed - r;
    if (ew > 0) out.items.push_back(rule(ctx, 0, y, ew, r));
    out.descent = std::max(out.descent, math_constant(ctx, style, C::underbarExtraDescender, 0.05f) - y);
  }
  return out;
}

// Brackets, braces, arrows and similar marks that may be widened to cover their base. Anything
// else, such as a hat (U+0302), keeps its natural width however wide the base is.
bool stretchable_accent(char32_t c) {
  switch (c) {
    case 0x23B4: case 0x23B5: case 0x23DC: case 0x23DD: case 0x23DE: case 0x23DF: case 0x20D0: case 0x20D1:
    case 0x20D6: case 0x20D7: case 0x20E1: case 0x2190: case 0x2192: case 0x2194:
      return true;
    default:
      return false;
  }
}

// Aligns an attachment point in the accent with one in the base, after choosing a drawn rule, a
// stretched variant or the natural glyph. Width, italic correction and classes come from the base,
// so the accented symbol is spaced like the bare one.
MathBox layout_acc(MathLayoutContext& ctx, const MNode::Acc& acc, MathStyle style, std::uint32_t depth) {
  const float s = scaled_size(ctx, style);
  MathBox e = child(ctx, top_index(ctx), 0, acc.e, cramped_style(style), depth);
  MathBox out;
  out.width = e.width;
  out.italic = e.italic;
  out.left_class = e.left_class;
  out.right_class = e.right_class;
  const float ew = e.width, ea = e.ascent;
  // A single glyph has its own attachment point, which suits slanted letters; a composite base is
  // accented at its centre.
  const float bx = e.glyph_face ? e.accent_x : ew / 2;
  place_box(out, std::move(e), 0, 0);
  // Overline-like characters are drawn as a rule across the whole base, so no glyph is looked up
  // for them.
  if (acc.chr == 0xAF || acc.chr == 0x304 || acc.chr == 0x305 || acc.chr == 0x203E) {
    const float r = std::max(math_constant(ctx, style, C::overbarRuleThickness, 0.05f), 0.4f);
    if (ew > 0) out.items.push_back(rule(ctx, 0, ea + math_constant(ctx, style, C::overbarVerticalGap, 0.15f), ew, r));
    out.italic = 0;
    return out;
  }
  auto& db = *fonts::font_database();
  const std::uint32_t g = ctx.face->glyph_id(acc.chr);
  // Converts font units to layout units; the max guards against division by zero.
  const float k = s / std::max(ctx.units_per_em, 1.0f);
  // Ink width is enlarged by a fifth, so the natural glyph still serves a slightly wider base. An
  // ink width of 5 counts as 6: a base of 5.8 keeps the plain glyph and one of 6.5 asks for a
  // stretched variant.
  float ink_w = 0;
  if (g != 0)
    if (auto b = fonts::glyph_ink_bounds(db, *ctx.face, g)) ink_w = ((*b)[2] - (*b)[0]) * k * 1.2f;
  MathBox accent;
  // Glyph 0 means the font lacks the character, so it is taken from a fallback font.
  if (g == 0) {
    accent = char_box_with_fallback(ctx, acc.chr, s);
    accent.caret_xs.clear();
  } else if (stretchable_accent(acc.chr) && ink_w < ew) {
    auto h = horizontal_variant_box(ctx, g, ew, s);
    accent = h ? std::move(*h) : glyph_box(*ctx.face, ctx.math.get(), g, ctx.colour, s);
  } else {
    accent = glyph_box(*ctx.face, ctx.math.get(), g, ctx.colour, s);
  }
  // The accent's attachment point is, in order of preference, the font's table entry, the centre
  // of the ink, or half the advance. The advance alone is a poor guide for combining marks, which
  // often have none.
  float ax = accent.width / 2;
  if (!accent.items.empty() && accent.items[0].kind == MathItem::Kind::Glyphs && accent.items[0].glyphs.size() == 1 &&
      accent.items[0].face) {
    // The glyph actually placed is looked up, not g, since a stretched variant can have a
    // different id and so its own table entry.
    const std::uint32_t ag = accent.items[0].glyphs[0].id;
    std::optional<float> top;
    if (ctx.math) {
      auto it = ctx.math->top_accent_attachments.find(ag);
      if (it != ctx.math->top_accent_attachments.end()) top = it->second * k;
    }
    if (top)
      ax = *top;
    else if (auto b = fonts::glyph_ink_bounds(db, *accent.items[0].face, ag))
      ax = k * ((*b)[0] + (*b)[2]) / 2;
  }
  const float aw = accent.width;
  // An accent wider than its base that would stick out to the left is centred on the base instead.
  // With ew = 4, aw = 10, bx = 2 and ax = 7, alignment would give -5 and centring gives -3.
  const float x = ew < aw && bx - ax < 0 ? (ew - aw) / 2 : bx - ax;
  // Accents are drawn to fit over a base of accentBaseHeight, so they rise only by the excess:
  // with a constant of 4.5, a base of 7 lifts the accent by 2.5 and a base of 4 leaves it at 0.
  const float y = std::max(ea - math_constant(ctx, style, C::accentBaseHeight, 0.45f), 0.0f);
  place_box(out, std::move(accent), x, y);
  return out;
}

// Draws up to four sides and four strikes around padded content. Padding and rule thickness are
// reserved on every side even when that side is hidden, so hiding sides never changes the size.
MathBox layout_border_box(MathLayoutContext& ctx, const MNode::BorderBox& bb, MathStyle style, std::uint32_t depth) {
  const float s = scaled_size(ctx, style);
  MathBox e = child(ctx, top_index(ctx), 0, bb.e, style, depth);
  const float r = std::max(math_constant(ctx, style, C::fractionRuleThickness, 0.05f), 0.4f);
  const float pad = 0.12f * s;
  const float W = 2 * r + 2 * pad + e.width;
  // T and B are the outer edges of the frame, with B negative below the baseline; they are
  // computed before e is moved.
  const float T = e.ascent + pad + r, B = -(e.descent + pad + r), H = T - B;
  const float ea = e.ascent, ed = e.descent;
  MathBox out;
  place_box(out, std::move(e), pad + r, 0);
  out.width = W;
  // The order in hide is top, bottom, left, right.
  if (!bb.hide[0]) out.items.push_back(rule(ctx, 0, ea + pad, W, r));
  if (!bb.hide[1]) out.items.push_back(rule(ctx, 0, B, W, r));
  if (!bb.hide[2] && H > 0) out.items.push_back(rule(ctx, 0, B, r, H));
  if (!bb.hide[3] && H > 0) out.items.push_back(rule(ctx, W - r, B, r, H));
  // Padding and rule are equal above and below, so the middle of the content is also the middle of
  // the frame.
  const float m = (ea - ed) / 2;
  // The order in strike is horizontal, vertical, rising diagonal, falling diagonal.
  if (bb.strike[0]) out.items.push_back(stroke(ctx, 0, m, W, m, r));
  if (bb.strike[1]) out.items.push_back(stroke(ctx, W / 2, B, W / 2, T, r));
  if (bb.strike[2]) out.items.push_back(stroke(ctx, 0, B, W, T, r));
  if (bb.strike[3]) out.items.push_back(stroke(ctx, 0, T, W, B, r));
  out.ascent = std::max(out.ascent, T);
  out.descent = std::max(out.descent, -B);
  return out;
}

// Sets a character stretched to the content's width above or below it. The baseline stays that of
// the content, and whichever of the two is narrower is centred over the wider.
MathBox layout_group_chr(MathLayoutContext& ctx, const MNode::GroupChr& gc, MathStyle style, std::uint32_t depth) {
  const float s = scaled_size(ctx, style);
  MathBox e = child(ctx, top_index(ctx), 0, gc.e, style, depth);
  std::optional<MathBox> ch;
  if (ctx.math) {
    auto it = ctx.math->horizontal_constructions.find(ctx.face->glyph_id(gc.chr));
    if (it != ctx.math->horizontal_constructions.end())
      ch = construct_glyph(ctx, it->second, false, ctx.math->min_connector_overlap, e.width, s);
  }
  if (!ch) {
    ch = char_box_with_fallback(ctx, gc.chr, s);
    ch->caret_xs.clear();
  }
  const float W = std::max(e.width, ch->width);
  const float ew = e.width, ea = e.ascent, ed = e.descent;
  MathBox out;
  place_box(out, std::move(e), (W - ew) / 2, 0);
  // The character's own descent or ascent is added so that the minimum gap lies between the edges
  // of the boxes and not between their baselines.
  const float y = gc.top ? ea + math_constant(ctx, style, C::stretchStackGapAboveMin, 0.1f) + ch->descent
                         : -(math_constant(ctx, style, C::stretchStackGapBelowMin, 0.1f) + ed + ch->ascent);
  const float cw = ch->width;
  place_box(out, std::move(*ch), (W - cw) / 2, y);
  out.width = W;
  return out;
}

// Works in two passes: every element is laid out first to find the greatest ascent A and descent
// D, because the fences and separators are all sized from those shared values.
MathBox layout_delim(MathLayoutContext& ctx, const MNode::Delim& dl, MathStyle style, std::uint32_t depth) {
  const std::uint64_t idx = top_index(ctx);
  std::vector<MathBox> elems;
  float A = 0, D = 0;
  for (std::size_t i = 0; i < dl.elems.size(); ++i) {
    elems.push_back(child(ctx, idx, i, dl.elems[i], style, depth));
    A = std::max(A, elems.back().ascent);
    D = std::max(D, elems.back().descent);
  }
  const auto delim = [&](char32_t c, AtomClass cls) {
    MathBox b = stretchy_delimiter_box(ctx, c, style, dl.grow, dl.shp_match, A, D);
    b.left_class = b.right_class = cls;
    return b;
  };
  std::vector<MathBox> seq;
  if (dl.beg) seq.push_back(delim(*dl.beg, AtomClass::Open));
  for (std::size_t i = 0; i < elems.size(); ++i) {
    if (i > 0 && dl.sep) seq.push_back(delim(*dl.sep, AtomClass::Ord));
    // Both ends of an element are overridden, so its spacing inside the fences does not depend on
    // what it contains.
    elems[i].left_class = elems[i].right_class = AtomClass::Inner;
    seq.push_back(std::move(elems[i]));
  }
  if (dl.end) seq.push_back(delim(*dl.end, AtomClass::Close));
  MathBox out = concat_boxes(std::move(seq));
  // Towards its neighbours the group acts as an opening and a closing symbol only on the sides
  // that have a fence; an open side acts as Inner.
  out.left_class = dl.beg ? AtomClass::Open : AtomClass::Inner;
  out.right_class = dl.end ? AtomClass::Close : AtomClass::Inner;
  out.italic = 0;
  return out;
}

// ---- scripts, limits, operators ----

MathBox layout_script(MathLayoutContext& ctx, const MNode::Script& sc, MathStyle style, std::uint32_t depth) {
  // Slots are fixed at base 0, subscript 1 and superscript 2 whichever scripts are present, so a
  // caret path has the same meaning for every kind.
  const std::uint64_t idx = top_index(ctx);
  MathBox base = child(ctx, idx, 0, sc.base, style, depth);
  std::optional<MathBox> sub, sup;
  if (sc.kind != ScriptKind::sup) sub = child(ctx, idx, 1, sc.sub, subscript_style(style), depth);
  if (sc.kind != ScriptKind::sub) sup = child(ctx, idx, 2, sc.sup, superscript_style(style), depth);
  if (sc.kind != ScriptKind::pre) {
    // Read before the call because base is moved in the same argument list, where the order of
    // evaluation is not fixed.
    const bool glyph = base.glyph_face != nullptr;
    return attach_scripts(ctx, std::move(base), std::move(sub), std::move(sup), style, glyph);
  }
  // Leading scripts are attached to an empty box and the base is put after them, so their heights
  // do not follow the base. The classes are taken from the base, as the empty box has none of its
  // own to offer.
  MathBox p = attach_scripts(ctx, MathBox{}, std::move(sub), std::move(sup), style, false);
  const float pw = p.width, bw = base.width;
  p.left_class = base.left_class;
  p.right_class = base.right_class;
  place_box(p, std::move(base), pw, 0);
  p.width = pw + bw;
  return p;
}

// The limit is set one level smaller and stacked without the minimum distances used for large
// operators.
MathBox layout_lim(MathLayoutContext& ctx, const MNode::Lim& lim, MathStyle style, std::uint32_t depth) {
  const std::uint64_t idx = top_index(ctx);
  MathBox e = child(ctx, idx, 0, lim.e, style, depth);
  MathStyle ls = style_with_level(style, style_level(style) + 1) & ~1u & ~0x00ff0000u;
  // Bits 8 to 15 are cleared before being filled again: an upper limit takes them from the
  // surrounding style and a lower limit gets 0x0100. Merely OR-ing would leave old bits behind.
  ls = (ls & ~0xff00u) | (lim.upper ? (style & 0xff00u) : 0x0100u);
  MathBox l = child(ctx, idx, 1, lim.lim, ls, depth);
  // stack_limits returns a box without the base's classes, so they are saved before the move and
  // restored afterwards.
  const AtomClass lc = e.left_class, rc = e.right_class;
  MathBox out = lim.upper ? stack_limits(ctx, std::move(e), std::nullopt, std::move(l), style, 0, false)
                          : stack_limits(ctx, std::move(e), std::move(l), std::nullopt, style, 0, false);
  out.left_class = lc;
  out.right_class = rc;
  return out;
}

// Returns the operator or function name and its operand as two separate boxes, so that they are
// spaced as two atoms of the surrounding row. The result is empty for any other node, and
// layout_nodes relies on a size of exactly two.
std::vector<MathBox> layout_nary_func(MathLayoutContext& ctx, const MNode& node, MathStyle style,
                                      std::uint32_t depth) {
  std::vector<MathBox> out;
  const std::uint64_t idx = top_index(ctx);
  if (const auto* f = node.as<MNode::Func>()) {
    // Bit 16 is set for the name only; the argument below has bits 16 to 23 cleared, so the
    // setting does not carry over into it.
    MathBox name = child(ctx, idx, 0, f->name, style | (1u << 16), depth);
    name.left_class = name.right_class = AtomClass::Op;
    out.push_back(std::move(name));
    out.push_back(child(ctx, idx, 1, f->e, style & ~0x00ff0000u, depth));
    return out;
  }
  const auto* nary = node.as<MNode::Nary>();
  if (!nary) return out;
  const float s = scaled_size(ctx, style);
  // The operand comes before the operator because a growing operator takes its height from it. It
  // uses slot 2; the lower and upper limits use 0 and 1.
  MathBox E = child(ctx, idx, 2, nary->e, style, depth);
  const bool integral = (nary->chr >= 0x222B && nary->chr <= 0x2233) || nary->chr == 0x2A0C;
  // Without an explicit location, integrals take their limits at the side and other operators
  // above and below. The stacked form is applied further down only in display style.
  const LimLoc loc = nary->lim_loc.value_or(integral ? LimLoc::subSup : LimLoc::undOvr);
  const bool display = style_display(style);
  // The height the operator should reach, where 0 means its natural size. Display style starts
  // from the font's minimum, or 1.5 times s without a math font, and a growing operator must also
  // match its operand.
  float target = 0;
  if (display) {
    target = ctx.math ? ctx.math->display_operator_min_height * s / std::max(ctx.units_per_em, 1.0f) : 1.5f * s;
    if (nary->grow) target = std::max(target, E.ascent + E.descent);
  } else if (nary->grow) {
    target = std::max(E.ascent + E.descent, 0.0f);
  }
  const std::uint32_t g = ctx.face->glyph_id(nary->chr);
  MathBox glyph;
  if (g == 0) {
    glyph = char_box_with_fallback(ctx, nary->chr, display ? 1.4f * s : s);
    // A growing operator is built to the target from variants or pieces; the plain glyph is used
    // if that fails.
    glyph.caret_xs.clear();
  } else if (nary->grow && target > 0 && ctx.math) {
    auto it = ctx.math->vertical_constructions.find(g);
    std::optional<MathBox> built;
    if (it != ctx.math->vertical_constructions.end())
      built = construct_glyph(ctx, it->second, true, ctx.math->min_connector_overlap, target, s);
    glyph = built ? std::move(*built) : glyph_box(*ctx.face, ctx.math.get(), g, ctx.colour, s);
  } else if (target > 0 && ctx.math) {
    // The target in font units, limited to 1.2 times the text size: a target of 15 at s = 10 with
    // 1000 units per em gives 1200.
    const float tf = std::min(target, 1.2f * s) * std::max(ctx.units_per_em, 1.0f) / s;
    std::uint32_t chosen = g;
    // Starting from tf makes the scale below come out as 1 when the font offers no variants.
    float adv = tf;
    auto it = ctx.math->vertical_constructions.find(g);
    if (it != ctx.math->vertical_constructions.end() && !it->second.variants.empty()) {
      float best = 0;
      bool first = true;
      for (const auto& v : it->second.variants) {
        const float d = std::abs(v.advance - tf);
        // The nearest variant wins, and on a tie the earlier one stays because the comparison is
        // strict.
        if (first || d < best) {
          best = d;
          chosen = v.glyph;
          adv = v.advance;
          first = false;
        }
      }
    }
    // Any remaining mismatch is made up by scaling within limits, except that a difference of up
    // to a tenth is ignored to keep the glyph at its designed size. For a target of 1200 and
    // variants of 1000 and 1350, the second is nearer and is scaled by about 0.89.
    float q = adv > 0 ? std::clamp(tf / adv, 0.6f, 1.5f) : 1.0f;
    if (q >= 0.9f && q <= 1.1f) q = 1;
    glyph = glyph_box(*ctx.face, ctx.math.get(), chosen, ctx.colour, q * s);
  } else {
    glyph = glyph_box(*ctx.face, ctx.math.get(), g, ctx.colour, s);
  }
  // Whichever size variant or assembly draws the operator, it shows its character.
  for (auto& item : glyph.items)
    if (item.kind == MathItem::Kind::Glyphs && !item.glyphs.empty()) {
      // Only the first glyph item gets the character, so an operator assembled from several pieces
      // does not yield it several times.
      if (item.text.empty()) detail::append_utf8(item.text, nary->chr);
      break;
    }
  const float axis = axis_height(ctx, style);
  const float i = glyph.italic;
  MathBox op;
  op.width = glyph.width;
  // Moves the middle of the glyph onto the math axis. With ascent 10, descent 2 and axis 2.5 the
  // shift is -1.5, giving extents of 8.5 and 3.5, whose middle is 2.5.
  const float dy = axis - (glyph.ascent - glyph.descent) / 2;
  place_box(op, std::move(glyph), 0, dy);
  std::optional<MathBox> sub, sup;
  if (!nary->sub_hide) sub = child(ctx, idx, 0, nary->sub, subscript_style(style), depth);
  if (!nary->sup_hide) sup = child(ctx, idx, 1, nary->sup, superscript_style(style), depth);
  MathBox first;
  if (display && loc == LimLoc::undOvr) {
    first = stack_limits(ctx, std::move(op), std::move(sub), std::move(sup), style, i, true);
  } else {
    // The superscript goes at the operator's right edge and the subscript is pulled left by the
    // italic correction, following the slant of an integral. With a width of 9 and a correction of
    // 3 they start at 9 and 6. The subscript is therefore placed here and not by attach_scripts.
    const float opw = op.width, opd = op.descent;
    MathBox R = attach_scripts(ctx, std::move(op), std::nullopt, std::move(sup), style, false);
    if (sub) {
      const float shift = std::max({math_constant(ctx, style, C::subscriptShiftDown, 0.2f),
                                    sub->ascent - math_constant(ctx, style, C::subscriptTopMax, 0.36f),
                                    opd + math_constant(ctx, style, C::subscriptBaselineDropMin, 0.05f)});
      const float x = std::max(opw - i, 0.0f);
      const float sw = sub->width;
      place_box(R, std::move(*sub), x, -shift);
      R.width = std::max(R.width, x + sw + math_constant(ctx, style, C::spaceAfterScript, 0.05f));
    }
    first = std::move(R);
  }
  first.left_class = first.right_class = AtomClass::Op;
  out.push_back(std::move(first));
  out.push_back(std::move(E));
  return out;
}

// ---- arrays and matrices ----

MathBox layout_matrix(MathLayoutContext& ctx, const MNode::Matrix& m, MathStyle style, std::uint32_t depth) {
  // Cells are laid out first and positioned later, since a column's width is known only once all
  // its rows have been measured.
  const std::uint64_t idx = top_index(ctx);
  const float s = scaled_size(ctx, style);
  std::vector<std::vector<MathBox>> cells;
  std::uint64_t slot = 0;
  const std::size_t nrows = std::min(m.rows.size(), MAX_ARRAY_ROWS);
  std::size_t N = 0;
  for (std::size_t r = 0; r < nrows; ++r) {
    std::vector<MathBox> row;
    // The slot counts cells row by row and advances even for those past the column limit, so each
    // cell's number depends only on its place in the matrix. After a first row of two cells, the
    // second row starts at slot 2.
    for (std::size_t c = 0; c < m.rows[r].size(); ++c, ++slot)
      if (c < MAX_MATRIX_CELLS) row.push_back(child(ctx, idx, slot, m.rows[r][c], style, depth));
    N = std::max(N, row.size());
    cells.push_back(std::move(row));
  }
  std::vector<float> cw(N, 0.0f);
  for (const auto& row : cells)
    for (std::size_t j = 0; j < row.size(); ++j) cw[j] = std::max(cw[j], row[j].width);
  const float g = 0.8f * s;
  std::vector<MathRow> rows;
  for (auto& row : cells) {
    MathRow mr;
    float x = 0;
    for (std::size_t j = 0; j < row.size(); ++j) {
      // Columns without a stated alignment are centred.
      const ColJc jc = j < m.col_jc.size() ? m.col_jc[j] : ColJc::center;
      const float w = row[j].width;
      const float shift = jc == ColJc::right ? cw[j] - w : jc == ColJc::left ? 0.0f : (cw[j] - w) / 2;
      place_box(mr.box, std::move(row[j]), x + shift, 0);
      // Advancing by the column's width and not the cell's keeps later cells lined up across rows.
      x += cw[j] + g;
    }
    // Removes the gap after the last cell; the clamp covers an empty row, where x is still 0.
    mr.box.width = std::max(x - g, 0.0f);
    rows.push_back(std::move(mr));
  }
  StackedRows st = stack_rows(ctx, std::move(rows), style, 0.25f * s, 1.2f * s);
  float total = 0;
  for (float w : cw) total += w;
  // The width comes from the columns, so it does not depend on any one row being complete. N is
  // unsigned, so zero has to be handled before subtracting 1.
  st.box.width = N == 0 ? 0.0f : g * float(N - 1) + total;
  // A member of a local object is not moved implicitly on return, so without std::move the box
  // would be copied.
  return std::move(st.box);
}

// Dispatches one structure to its layout function. The caller must already have pushed the node's
// index, since the functions read it through top_index. Children get a depth two higher, which
// brings nested structures to the depth limit faster than the list level alone.
MathBox layout_structure(MathLayoutContext& ctx, const MNode& node, MathStyle style, std::uint32_t depth) {
  const std::uint32_t cd = depth + 2;
  switch (node.kind()) {
    case MNodeKind::frac: return layout_frac(ctx, *node.as<MNode::Frac>(), style, cd);
    case MNodeKind::script: return layout_script(ctx, *node.as<MNode::Script>(), style, cd);
    case MNodeKind::rad: return layout_rad(ctx, *node.as<MNode::Rad>(), style, cd);
    case MNodeKind::delim: return layout_delim(ctx, *node.as<MNode::Delim>(), style, cd);
    case MNodeKind::lim: return layout_lim(ctx, *node.as<MNode::Lim>(), style, cd);
    case MNodeKind::acc: return layout_acc(ctx, *node.as<MNode::Acc>(), style, cd);
    case MNodeKind::bar: return layout_bar(ctx, *node.as<MNode::Bar>(), style, cd);
    case MNodeKind::borderBox: return layout_border_box(ctx, *node.as<MNode::BorderBox>(), style, cd);
    case MNodeKind::boxed: return child(ctx, top_index(ctx), 0, node.as<MNode::Boxed>()->e, style, cd);
    case MNodeKind::groupChr: return layout_group_chr(ctx, *node.as<MNode::GroupChr>(), style, cd);
    case MNodeKind::eqArr: return std::move(layout_eq_array(ctx, node.as<MNode::EqArr>()->rows, style, cd).box);
    case MNodeKind::matrix: return layout_matrix(ctx, *node.as<MNode::Matrix>(), style, cd);
    case MNodeKind::phant: {
      const auto& ph = *node.as<MNode::Phant>();
      MathBox b = child(ctx, top_index(ctx), 0, ph.e, style, cd);
      // A hidden phantom loses its drawing but keeps its size; the zero flags do the reverse,
      // dropping a dimension while anything visible is still drawn.
      if (!ph.show) b.items.clear();
      if (ph.zero_wid) b.width = 0;
      if (ph.zero_asc) b.ascent = 0;
      if (ph.zero_desc) b.descent = 0;
      b.glyph_face = nullptr;
      return b;
    }
    // Kinds without a case here give an empty box; operators and functions are handled by
    // layout_nodes before this call.
    default: return MathBox{};
  }
}

}  // namespace

// Stands in for an empty list with a dashed frame and one caret stop, so that the gap can be seen
// and entered. ctx.path must already name the empty list, because the caret is recorded under it.
MathBox placeholder_box(const MathLayoutContext& ctx, MathStyle style) {
  const float s = scaled_size(ctx, style);
  const float g = 0.05f * s, h = 0.06f * s, top = 0.7f * s, right = g + 0.56f * s;
  const float sw = 0.035f * s > 0.4f ? 0.035f * s : 0.4f;
  MathBox box;
  // The first corner is repeated at the end so that four consecutive pairs close the frame.
  const float pts[5][2] = {{g, -h}, {right, -h}, {right, top}, {g, top}, {g, -h}};
  for (int i = 0; i < 4; ++i) {
    MathItem l;
    l.kind = MathItem::Kind::Line;
    l.x = pts[i][0];
    l.y = pts[i][1];
    l.x2 = pts[i + 1][0];
    l.y2 = pts[i + 1][1];
    l.stroke = sw;
    l.colour = Rgb{0x60, 0x60, 0x60};
    l.dashed = true;
    l.placeholder = true;
    box.items.push_back(std::move(l));
  }
  box.width = 2 * g + 0.56f * s;
  box.ascent = 0.7f * s;
  box.descent = 0.06f * s;
  push_caret_stop(box, ctx.path, 0, g);
  // Must follow push_caret_stop, as it only fills in carets that are already in the box.
  default_extents(box, ctx.path, s);
  return box;
}

// Lays out a list into separate boxes, each tagged with its alignment column, and leaves spacing
// to the caller. Caret offsets start at base; a run advances them by its characters and any other
// node by one.
std::vector<MathNodeBox> layout_nodes(MathLayoutContext& ctx, const MList& nodes, MathStyle style,
                                      std::uint32_t depth, std::uint64_t base) {
  std::vector<MathNodeBox> out;
  // Ends the recursion: a list nested beyond the limit produces nothing.
  if (depth > MAX_MATH_DEPTH || nodes.empty()) return out;
  std::uint64_t column = 0, offset = base;
  for (std::uint64_t index = 0; index < nodes.size(); ++index) {
    // The budget lives in the context and is shared by all nested lists, so it bounds the total
    // work. Once it is used up, the remaining nodes of each list are dropped.
    if (++ctx.budget > MAX_MATH_NODES) break;
    const MNode& node = nodes[index];
    const MathPath path = ctx.path;
    if (const MRun* run = node.run()) {
      std::vector<LaidNode> pieces;
      layout_math_run(ctx, *run, style, offset, path, pieces);
      bool first = true;
      for (auto& p : pieces) {
        // The column is raised before the piece is stored, so a marked piece is the first of the
        // new column and not the last of the old one.
        if (p.mark == 1) ++column;
        // A run can split into several pieces, but its break belongs before the first one only.
        if (first && run->brk) {
          p.box.brk = true;
          p.box.aln_at = *run->brk;
        }
        first = false;
        out.push_back({std::move(p.box), column});
      }
      offset += char_count(run->text);
      continue;
    }
    ctx.node_stack.push_back(index);
    if (node.kind() == MNodeKind::nary || node.kind() == MNodeKind::func) {
      auto two = layout_nary_func(ctx, node, style, depth + 1);
      ctx.node_stack.pop_back();
      if (two.size() == 2) {
        // The stop before the node sits on the operator and the one after it on the operand,
        // because the two boxes may end up apart.
        push_caret_stop(two[0], path, offset, 0);
        push_caret_stop(two[1], path, offset + 1, two[1].width);
        out.push_back({std::move(two[0]), column});
        out.push_back({std::move(two[1]), column});
      }
      ++offset;
      continue;
    }
    // At the limit a structure becomes an empty box but still gets its caret stops and offset, so
    // the offsets of the nodes after it do not shift.
    MathBox box = depth == MAX_MATH_DEPTH ? MathBox{} : layout_structure(ctx, node, style, depth);
    ctx.node_stack.pop_back();
    push_caret_stop(box, path, offset, 0);
    push_caret_stop(box, path, offset + 1, box.width);
    out.push_back({std::move(box), column});
    ++offset;
  }
  return out;
}

// Packs the boxes into one row with atom spacing. Caret heights are filled in after packing
// because they depend on the extents of the finished row.
MathBox layout_node_list(MathLayoutContext& ctx, const MList& nodes, MathStyle style, std::uint32_t depth) {
  std::vector<MathBox> boxes;
  for (auto& nb : layout_nodes(ctx, nodes, style, depth, 0)) boxes.push_back(std::move(nb.box));
  const float s = scaled_size(ctx, style);
  MathBox row = pack_row(std::move(boxes), style, s);
  default_extents(row, ctx.path, s);
  return row;
}

// Places scripts after a base, with u as the upward and v as the downward shift of their
// baselines. A single glyph uses the font's standard shifts; any other base also pushes the
// scripts out to follow its own height and depth.
MathBox attach_scripts(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> sub,
                       std::optional<MathBox> sup, MathStyle style, bool base_is_glyph) {
  MathBox out;
  out.left_class = base.left_class;
  out.right_class = base.right_class;
  const float bw = base.width, bi = base.italic, ba = base.ascent, bd = base.descent;
  place_box(out, std::move(base), 0, 0);
  float u = 0, v = 0;
  if (sup) {
    const float u0 = style_cramped(style) ? math_constant(ctx, style, C::superscriptShiftUpCramped, 0.29f)
                                          : math_constant(ctx, style, C::superscriptShiftUp, 0.36f);
    u = std::max(u0, sup->descent + math_constant(ctx, style, C::superscriptBottomMin, 0.11f));
    // With an ascent of 15 and a drop of 2.5, a tall base lifts the superscript to at least 12.5,
    // so it stays near the top corner.
    if (!base_is_glyph) u = std::max(u, ba - math_constant(ctx, style, C::superscriptBaselineDropMax, 0.25f));
  }
  if (sub) {
    v = std::max(math_constant(ctx, style, C::subscriptShiftDown, 0.2f),
                 sub->ascent - math_constant(ctx, style, C::subscriptTopMax, 0.36f));
    if (!base_is_glyph) v = std::max(v, bd + math_constant(ctx, style, C::subscriptBaselineDropMin, 0.05f));
  }
  // When the scripts come too close, the superscript rises first, but only until its bottom
  // reaches the font's limit, and the subscript takes the rest. With u 3.6, superscript descent 1,
  // subscript ascent 5 and v 2 the gap is -0.4; for a minimum of 2 and a limit of 3.6, u becomes
  // 4.6 and v 3.4.
  if (sub && sup) {
    const float gap = (u - sup->descent) - (sub->ascent - v);
    const float gmin = math_constant(ctx, style, C::subSuperscriptGapMin, 0.2f);
    if (gap < gmin) {
      float delta = gmin - gap;
      const float room = math_constant(ctx, style, C::superscriptBottomMaxWithSubscript, 0.36f) - (u - sup->descent);
      if (room > 0) {
        const float up = std::min(room, delta);
        u += up;
        delta -= up;
      }
      v += delta;
    }
  }
  float W = bw;
  // Only the superscript is moved by the italic correction, since a slanted base leans away from
  // the subscript.
  if (sup) W = std::max(W, bw + bi + sup->width);
  if (sub) W = std::max(W, bw + sub->width);
  if (sup) place_box(out, std::move(*sup), bw + bi, u);
  if (sub) place_box(out, std::move(*sub), bw, -v);
  // The trailing space is added only if a script actually extends past the base.
  out.width = W + (W > bw ? math_constant(ctx, style, C::spaceAfterScript, 0.05f) : 0.0f);
  // The correction has been used for the superscript and must not be applied again by an enclosing
  // structure.
  out.italic = 0;
  return out;
}

// Centres limits over and under a base whose baseline is kept. Half the italic correction moves
// the upper limit right and the lower one left. The classes are not carried over, so callers set
// them on the result.
MathBox stack_limits(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> lower,
                     std::optional<MathBox> upper, MathStyle style, float italic, bool large_op) {
  float W = base.width;
  if (lower) W = std::max(W, lower->width);
  if (upper) W = std::max(W, upper->width);
  MathBox out;
  const float bw = base.width, ba = base.ascent, bd = base.descent;
  place_box(out, std::move(base), (W - bw) / 2, 0);
  if (upper) {
    // The distance is measured from the top of the base to the limit's baseline, so the limit's
    // descent is included. For large operators a minimum applies as well: gap 1 plus descent 0.5
    // gives 1.5, which a minimum of 2 raises to 2.
    float rise = math_constant(ctx, style, C::upperLimitGapMin, 0.1f) + upper->descent;
    if (large_op) rise = std::max(math_constant(ctx, style, C::upperLimitBaselineRiseMin, 0.2f), rise);
    const float uw = upper->width;
    place_box(out, std::move(*upper), (W - uw) / 2 + italic / 2, ba + rise);
  }
  if (lower) {
    float drop = math_constant(ctx, style, C::lowerLimitGapMin, 0.1f) + lower->ascent;
    if (large_op) drop = std::max(math_constant(ctx, style, C::lowerLimitBaselineDropMin, 0.6f), drop);
    const float lw = lower->width;
    place_box(out, std::move(*lower), (W - lw) / 2 - italic / 2, -(bd + drop));
  }
  out.width = W;
  return out;
}

// Stacks rows downwards and centres the whole on the math axis. The baselines are returned in row
// order, in the coordinates of the finished box.
StackedRows stack_rows(const MathLayoutContext& ctx, std::vector<MathRow> rows, MathStyle style, float gap,
                       float min_distance) {
  StackedRows out;
  // Must come first, as front() and back() below are undefined on an empty vector.
  if (rows.empty()) return out;
  std::vector<float> ys(rows.size(), 0.0f);
  for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
    const float sum = rows[k].box.descent + gap + rows[k + 1].box.ascent;
    // Rows are at least min_distance apart from baseline to baseline, and further if their
    // contents need it; NaN switches the minimum off. Descent 2, gap 1 and ascent 7 need 10, so a
    // minimum of 12 wins.
    ys[k + 1] = ys[k] - (std::isnan(min_distance) ? sum : std::max(sum, min_distance));
  }
  const float top = rows.front().box.ascent;
  const float bottom = ys.back() - rows.back().box.descent;
  // For two such rows 12 apart, top is 7 and bottom -14, so an axis of 2.5 gives a shift of 6 and
  // baselines at 6 and -6.
  const float shift = axis_height(ctx, style) - (top + bottom) / 2;
  float width = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    width = std::max(width, rows[k].x + rows[k].box.width);
    place_box(out.box, std::move(rows[k].box), rows[k].x, ys[k] + shift);
    out.baselines.push_back(ys[k] + shift);
  }
  out.box.width = width;
  return out;
}

// Splits each row into columns at its alignment marks, then lines the columns up across rows.
// Column widths need every row, so all rows are measured before any is placed.
StackedRows layout_eq_array(MathLayoutContext& ctx, const std::vector<MList>& rows, MathStyle style,
                            std::uint32_t depth) {
  const float s = scaled_size(ctx, style);
  const std::size_t nrows = std::min(rows.size(), MAX_ARRAY_ROWS);
  std::vector<std::vector<MathBox>> row_cols;
  std::vector<MathPath> paths;
  std::size_t N = 0;
  for (std::size_t i = 0; i < nrows; ++i) {
    ctx.path.emplace_back(top_index(ctx), i);
    // The row's path is kept so that its carets can be recognised later, after ctx.path has been
    // restored.
    paths.push_back(ctx.path);
    std::vector<MathNodeBox> nbs;
    if (rows[i].empty())
      nbs.push_back({placeholder_box(ctx, style), 0});
    else
      nbs = layout_nodes(ctx, rows[i], style, depth, 0);
    ctx.path.pop_back();
    std::uint64_t maxcol = 0;
    for (const auto& nb : nbs) maxcol = std::max(maxcol, nb.column);
    // Columns are capped at 64, and boxes from later columns join the last one. A row that
    // produced no boxes still gets one empty column.
    const std::size_t n = nbs.empty() ? 1 : std::size_t(std::min<std::uint64_t>(maxcol + 1, 64));
    std::vector<MathBox> plain;
    std::vector<std::uint64_t> cols;
    for (auto& nb : nbs) {
      cols.push_back(nb.column);
      plain.push_back(std::move(nb.box));
    }
    // Spacing is worked out over the whole row before it is split, so that the space between two
    // atoms on either side of a column boundary is not lost.
    const auto spaces = atom_spacing(plain, style, s);
    std::vector<std::vector<MathBox>> lists(n);
    for (std::size_t k = 0; k < plain.size(); ++k) {
      MathBox b = std::move(plain[k]);
      // The space before an atom is built into its box, so it travels with the atom into its
      // column and counts towards the column's width.
      if (spaces[k] > 0) {
        MathBox wrap;
        wrap.width = b.width + spaces[k];
        wrap.left_class = b.left_class;
        wrap.right_class = b.right_class;
        place_box(wrap, std::move(b), spaces[k], 0);
        b = std::move(wrap);
      }
      lists[std::min<std::size_t>(cols[k], n - 1)].push_back(std::move(b));
    }
    std::vector<MathBox> colboxes;
    for (auto& l : lists) colboxes.push_back(concat_boxes(std::move(l)));
    N = std::max(N, colboxes.size());
    row_cols.push_back(std::move(colboxes));
  }
  std::vector<float> cw(N, 0.0f);
  for (const auto& r : row_cols)
    for (std::size_t j = 0; j < r.size(); ++j) cw[j] = std::max(cw[j], r[j].width);
  float total = 0;
  for (float w : cw) total += w;
  std::vector<MathRow> out_rows;
  for (std::size_t i = 0; i < row_cols.size(); ++i) {
    auto& r = row_cols[i];
    const bool single = r.size() == 1 && N > 1;
    MathRow mr;
    float x = 0, rw = 0;
    for (std::size_t j = 0; j < r.size(); ++j) {
      // Columns alternate between right and left alignment, so each pair meets at its mark, as
      // both sides of an equals sign do. In a first column 8 wide, a row of 5 is shifted by 3.
      // With one column there is nothing to line up and no shift.
      const float shift = (N == 1 || (j % 2 == 1 && !single)) ? 0.0f : cw[j] - r[j].width;
      place_box(mr.box, std::move(r[j]), x + shift, 0);
      x += cw[j];
      rw = std::max(rw, x);
    }
    mr.box.width = rw;
    // Rows without alignment columns are centred under the widest: with a total of 20, a row of 12
    // starts at 4.
    mr.x = N == 1 ? std::max((total - rw) / 2, 0.0f) : 0.0f;
    for (auto& c : mr.box.carets) {
      // layout_nodes leaves the row's own carets without a height, so they get one here from the
      // finished row; nested carets and those of a placeholder already have theirs.
      if (c.path != paths[i] || c.above > 0 || c.below > 0) continue;
      c.above = std::max(mr.box.ascent, 0.72f * s) - c.y;
      c.below = c.y + std::max(mr.box.descent, 0.22f * s);
    }
    out_rows.push_back(std::move(mr));
  }
  StackedRows st = stack_rows(ctx, std::move(out_rows), style, 0.1f * s, 1.1f * s);
  st.box.width = std::max(st.box.width, total);
  return st;
}

}  // namespace tavix::word::layout
