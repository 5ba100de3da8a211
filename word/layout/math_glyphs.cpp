// Equation leaves: single glyphs, shaped texts, glyphs grown through the
// font's MATH constructions, and equation runs cut into atoms.
#include "common/text/ascii.h"
#include "word/layout/detail/shaping.h"
#include "word/layout/detail/text.h"
#include "word/layout/math_layout.h"

#include "word/doc/math_symbols.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/math.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace tavix::word::layout {
namespace {

// Callers read the four bounds as left, bottom, right and top in font units, and each must handle
// a glyph that has no bounds.
std::optional<std::array<float, 4>> ink(const fonts::FontFace& face, std::uint32_t glyph) {
  return fonts::glyph_ink_bounds(*fonts::font_database(), face, glyph);
}

using detail::append_utf8;

// Moves i past the character it returns, so loops over the text need no increment of their own.
char32_t decode_at(std::string_view s, std::size_t& i) {
  const auto d = detail::decode(s, i);
  i += d.len;
  return d.c;
}

bool in(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }

// Factor from font units to layout units. Clamping the em to at least 1 keeps a face reporting
// zero from causing a division by zero.
float face_scale(const fonts::FontFace& face, float size) {
  return size / float(std::max(face.units_per_em, 1.0));
}

}  // namespace

// Height and depth come from the ink, not from the font's line metrics. Depth counts positive
// below the baseline, so a bottom bound of -200 at scale 0.01 gives a descent of 2. No caret
// positions are set here.
MathBox glyph_box(const fonts::FontFace& face, const fonts::MathData* math, std::uint32_t glyph, Rgb colour,
                  float size) {
  const float k = face_scale(face, size);
  MathBox box;
  box.width = float(face.glyph_advance(glyph)) * k;
  if (auto b = ink(face, glyph)) {
    box.ascent = (*b)[3] * k;
    box.descent = -(*b)[1] * k;
  }
  if (math) {
    auto it = math->italics_corrections.find(glyph);
    if (it != math->italics_corrections.end()) box.italic = it->second * k;
  }
  MathItem item;
  item.kind = MathItem::Kind::Glyphs;
  item.glyphs.push_back({glyph, 0, 0});
  // Only the address is stored, so the face must outlive the box.
  item.face = &face;
  item.size = size;
  item.colour = colour;
  box.items.push_back(std::move(item));
  return box;
}

// Shapes the whole text in one call so that ligatures and kerning can apply, then derives carets,
// italic correction and accent position from the shaped glyphs. The face may differ from
// math_face; the MATH data is consulted only when the two are the same.
MathBox shape_math_text(const fonts::FontFace& math_face, const fonts::MathData* math, const fonts::FontFace& face,
                        std::string_view text, float size, std::uint32_t level, Rgb colour, bool embolden,
                        bool slant) {
  std::vector<detail::Feature> features;
  // Packs the tag of the OpenType 'ssty' feature, which selects glyph forms drawn for script
  // sizes; the level is the feature's value.
  if (level > 0)
    features.push_back(fonts::shaping_feature(std::uint32_t('s') << 24 | 's' << 16 | 't' << 8 | 'y', level));
  const auto shaped = detail::shape_text_directed(face, text, features, false);
  const float k = face_scale(face, size);
  MathBox box;
  MathItem item;
  item.kind = MathItem::Kind::Glyphs;
  float pen = 0;
  std::optional<std::array<float, 4>> single_ink;
  for (const auto& g : shaped) {
    // The pen is already in layout units while the offsets are still in font units. Offsets move
    // the glyph alone and never the pen.
    const float gx = float(g.x_offset) * k + pen, gy = float(g.y_offset) * k;
    item.glyphs.push_back({g.gid, gx, gy});
    const auto b = ink(face, g.gid);
    if (b) {
      box.ascent = std::max(box.ascent, ((*b)[3] + float(g.y_offset)) * k);
      box.descent = std::max(box.descent, -((*b)[1] + float(g.y_offset)) * k);
    }
    if (shaped.size() == 1) single_ink = b;
    pen += float(g.x_advance) * k;
  }
  box.width = pen;
  // Character boundaries.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t b = i;
    decode_at(text, i);
    float x = 0;
    bool all_below = true;
    // A character's caret sits after the advances of the glyphs whose cluster starts before its
    // byte offset. With advances 5 and 6 for "ab" the stops are 0 and 5. A character inside a
    // ligature has no cluster of its own and lands on the ligature's right edge; if no later glyph
    // follows, that is the box width. The early break relies on clusters ascending.
    for (const auto& g : shaped) {
      if (g.cluster >= b) {
        all_below = false;
        break;
      }
      x += float(g.x_advance) * k;
    }
    box.caret_xs.push_back(shaped.empty() || all_below ? box.width : x);
  }
  // The closing stop makes one more caret than characters, so even empty text gets one.
  box.caret_xs.push_back(box.width);
  // MATH tables are keyed by glyph id, so looking up another face's id would pick up an unrelated
  // glyph's value.
  const bool own_face = face.id == math_face.id;
  if (math && !shaped.empty() && own_face) {
    // The correction belongs to the right edge of the box, hence the last glyph's value only.
    auto it = math->italics_corrections.find(shaped.back().gid);
    if (it != math->italics_corrections.end()) box.italic = it->second * k;
  }
  // Only text that shaped to one glyph records its identity and an accent position. The font's
  // attachment point is preferred, then the middle of the ink, then half the advance width.
  if (shaped.size() == 1) {
    box.glyph_face = &face;
    box.glyph_id = shaped[0].gid;
    std::optional<float> top;
    if (math && own_face) {
      auto it = math->top_accent_attachments.find(shaped[0].gid);
      if (it != math->top_accent_attachments.end()) top = it->second * k;
    }
    if (top)
      box.accent_x = *top;
    else if (single_ink)
      box.accent_x = k * ((*single_ink)[0] + (*single_ink)[2]) / 2;
    else
      box.accent_x = box.width / 2;
  }
  // Text without glyphs still returns its caret stops, but no item to draw.
  if (!shaped.empty()) {
    item.text = std::string(text);
    item.face = &face;
    item.size = size;
    item.embolden = embolden;
    item.slant = slant;
    item.colour = colour;
    box.items.push_back(std::move(item));
  }
  return box;
}

// Keeps the context's face when no fallback is found. The context's face is still passed as the
// math face, so a fallback glyph takes no MATH values.
MathBox char_box_with_fallback(const MathLayoutContext& ctx, char32_t c, float size) {
  const fonts::FontFace* face = ctx.face;
  if (!face->has_glyph(c)) {
    if (auto f = fonts::font_database()->fallback_face_for_char(c, ctx.face->id))
      face = &fonts::FontDb::pin_face(*f);
  }
  std::string text;
  append_utf8(text, c);
  return shape_math_text(*ctx.face, ctx.math.get(), *face, text, size, 0, ctx.colour, false, false);
}

// Repeats each extender n times in its own place and keeps the order. Top, extender, bottom with n
// = 3 yields five parts; n = 0 drops the extenders.
std::vector<fonts::GlyphPart> expand_glyph_assembly(const std::vector<fonts::GlyphPart>& parts, std::uint64_t n) {
  std::vector<fonts::GlyphPart> out;
  for (const auto& p : parts) {
    if (!p.extender)
      out.push_back(p);
    else
      for (std::uint64_t i = 0; i < n; ++i) out.push_back(p);
  }
  return out;
}

// Tries ready-made variants first and assembles parts only when none is long enough. The target is
// in layout units, while overlap and the part lengths are in font units.
std::optional<MathBox> construct_glyph(const MathLayoutContext& ctx, const fonts::GlyphConstruction& con,
                                       bool vertical, float overlap, float target, float size) {
  const float k = size / std::max(ctx.units_per_em, 1.0f);
  const float t = target / k;
  // The first match wins, so variants must run from smallest to largest. One font unit of slack
  // absorbs rounding in the conversion of the target.
  for (const auto& v : con.variants)
    if (v.advance >= t - 1) return glyph_box(*ctx.face, ctx.math.get(), v.glyph, ctx.colour, size);
  // Without parts the last variant is the best available, even though it falls short of the
  // target.
  if (con.parts.empty()) {
    if (con.variants.empty()) return std::nullopt;
    return glyph_box(*ctx.face, ctx.math.get(), con.variants.back().glyph, ctx.colour, size);
  }
  float g = 0, h = 0;
  std::size_t u = 0, w = 0;
  for (const auto& p : con.parts) {
    if (p.extender) {
      h += p.full_advance;
      ++w;
    } else {
      g += p.full_advance;
      ++u;
    }
  }
  std::size_t r = 0;
  if (w > 0) {
    r = 100;
    // Finds the fewest repeats that reach the target with every joint at minimum overlap. With
    // fixed parts totalling 1000 in two pieces, one extender of 500, overlap 50 and target 2000,
    // the reach is 950, 1400, 1850, then 2300, so r = 3. If no count suffices, r stays at 100.
    for (std::size_t rr = 0; rr < 100; ++rr) {
      const std::size_t m = u + rr * w;
      const float joints = m == 0 ? 0.0f : float(m - 1);
      if (t <= float(rr) * h + g - joints * overlap) {
        r = rr;
        break;
      }
    }
  }
  const auto expanded = expand_glyph_assembly(con.parts, r);
  // These pointers refer into expanded, which must not change while they are in use.
  std::vector<const fonts::GlyphPart*> parts;
  for (const auto& p : expanded) parts.push_back(&p);
  const std::size_t N = parts.size();
  float L = 0;
  for (const auto* p : parts) L += p->full_advance;
  // Spreads the surplus length evenly over the joints. In the example above, five parts total
  // 2500, leaving 300 over the target for four joints, so J = 50 + 75 = 125 and the length becomes
  // exactly 2000.
  const float J =
      overlap + (N > 1 ? std::max(L - overlap * float(N - 1) - t, 0.0f) / float(N - 1) : 0.0f);
  MathBox box;
  MathItem item;
  item.kind = MathItem::Kind::Glyphs;
  float pos = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const auto* p = parts[i];
    const auto b = ink(*ctx.face, p->glyph);
    if (vertical) {
      // Subtracting the ink bottom puts each part's lowest ink at pos, wherever the glyph was
      // drawn relative to its baseline.
      const float ymin = b ? (*b)[1] : 0.0f;
      item.glyphs.push_back({p->glyph, 0, (pos - ymin) * k});
      box.width = std::max(box.width, float(ctx.face->glyph_advance(p->glyph)) * k);
    } else {
      item.glyphs.push_back({p->glyph, pos * k, 0});
      if (b) {
        box.ascent = std::max(box.ascent, (*b)[3] * k);
        box.descent = std::max(box.descent, -(*b)[1] * k);
      }
    }
    if (i + 1 < N) {
      // A joint may not overlap by more than its shorter connector, but never drops below the
      // minimum. Short connectors can therefore leave the result longer than the target.
      const float conn = std::min(p->end_connector, parts[i + 1]->start_connector);
      pos += p->full_advance - std::min(J, std::max(overlap, conn));
    } else {
      pos += p->full_advance;
    }
  }
  // A vertical assembly stands on the baseline with all its height as ascent; centring is left to
  // the caller.
  if (vertical) {
    box.ascent = pos * k;
    box.descent = 0;
  } else {
    box.width = pos * k;
  }
  item.face = ctx.face;
  item.size = size;
  item.colour = ctx.colour;
  box.items.push_back(std::move(item));
  return box;
}

// ---- runs ----

AtomClass math_char_class(char32_t c) {
  // The three groups of ranges do not overlap, so the order of the tests does not affect the
  // result. Characters in no table, such as the slash and the vertical bar, end up as Ord.
  if (in(c, 0x220F, 0x2211) || in(c, 0x222B, 0x2233) || in(c, 0x22C0, 0x22C3) || in(c, 0x2A00, 0x2A02) ||
      c == 0x2A04 || c == 0x2A06 || c == 0x2A0C)
    return AtomClass::Op;
  static constexpr char32_t bin[][2] = {
      {0x2A, 0x2A},     {0x2B, 0x2B},     {0x2D, 0x2D},     {0xB1, 0xB1},     {0xB7, 0xB7},
      {0xD7, 0xD7},     {0xF7, 0xF7},     {0x2212, 0x2214}, {0x2216, 0x2219}, {0x2227, 0x222A},
      {0x2238, 0x2238}, {0x2240, 0x2240}, {0x228E, 0x228E}, {0x2293, 0x229B}, {0x229E, 0x22A1},
      {0x22BB, 0x22BD}, {0x22C4, 0x22C6}, {0x22C9, 0x22CC}, {0x22CE, 0x22CF}, {0x22D2, 0x22D3},
      {0x2A3F, 0x2A3F}};
  for (const auto& r : bin)
    if (in(c, r[0], r[1])) return AtomClass::Bin;
  static constexpr char32_t rel[][2] = {
      {0x3A, 0x3A},     {0x3C, 0x3E},     {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0},
      {0x21A2, 0x21A3}, {0x21A6, 0x21A6}, {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7},
      {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB}, {0x21DD, 0x21DD},
      {0x2208, 0x2209}, {0x220B, 0x220C}, {0x221D, 0x221D}, {0x2223, 0x2226}, {0x2234, 0x2237},
      {0x223A, 0x223C}, {0x2241, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257},
      {0x2259, 0x225A}, {0x225C, 0x2262}, {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277},
      {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228F, 0x2292}, {0x22A2, 0x22A3}, {0x22A5, 0x22A5},
      {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8}, {0x22C8, 0x22C8},
      {0x22D0, 0x22D1}, {0x22D8, 0x22D9}, {0x22E0, 0x22E3}, {0x22E6, 0x22ED}, {0x27F5, 0x27FA},
      {0x27FC, 0x27FC}, {0x2A7D, 0x2A7E}};
  for (const auto& r : rel)
    if (in(c, r[0], r[1])) return AtomClass::Rel;
  // The exclamation mark counts as Close, so a factorial sits against what precedes it like a
  // closing bracket.
  switch (c) {
    case 0x28: case 0x5B: case 0x7B: case 0x2308: case 0x230A: case 0x27E6: case 0x27E8: case 0x3008:
      return AtomClass::Open;
    case 0x21: case 0x29: case 0x5D: case 0x7D: case 0x2309: case 0x230B: case 0x27E7: case 0x27E9: case 0x3009:
      return AtomClass::Close;
    case 0x2C: case 0x3B:
      return AtomClass::Punct;
    default:
      return AtomClass::Ord;
  }
}

// Turns the plain caret positions into stops addressed by path and offset. Offsets count
// characters, not bytes: "ab" with base 4 gives stops 4, 5 and 6.
MathBox text_box_with_carets(const fonts::FontFace& math_face, const fonts::MathData* math,
                             const fonts::FontFace& face, std::string_view text, float size, std::uint32_t level,
                             Rgb colour, bool embolden, bool slant, const MathPath& path, std::uint64_t base) {
  MathBox box = shape_math_text(math_face, math, face, text, size, level, colour, embolden, slant);
  for (std::size_t i = 0; i < box.caret_xs.size(); ++i) push_caret_stop(box, path, base + i, box.caret_xs[i]);
  box.caret_xs.clear();
  return box;
}

namespace {

bool is_math_white(char32_t c) {
  return in(c, 0x9, 0xD) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || in(c, 0x2000, 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_letter(char32_t c) {
  // Setting bit 0x20 folds capitals onto small letters, and no neighbouring ASCII punctuation
  // falls into the range by it: '[' becomes '{' and '@' becomes a backtick.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool ascii_iequals(std::string_view a, std::string_view b) { return ascii::iequal(a, b); }

}  // namespace

// Appends the run's boxes to out in text order. Ordinary characters are gathered and shaped
// together, while operators, spaces and alignment marks get boxes of their own because spacing and
// alignment act between boxes.
void layout_math_run(const MathLayoutContext& ctx, const MRun& run, MathStyle style, std::uint64_t base,
                     const MathPath& path, std::vector<LaidNode>& out) {
  // Non-finite sizes are dropped first because clamp would let a NaN through. Clamping precedes
  // the style scale, so a scale below 1 can still bring the result under 1.
  float size = run.size && std::isfinite(*run.size) ? *run.size : ctx.size;
  size = std::clamp(size, 1.0f, 1638.0f) * level_scale(ctx, style);
  const Rgb colour = run.color.value_or(ctx.colour);
  const std::uint32_t level = std::min<std::uint32_t>(style_level(style), 2);
  const fonts::MathData* math = ctx.math.get();
  // Normal text skips everything below: it is shaped as one piece, without character substitution,
  // script forms or any special meaning for '&'.
  if (run.nor) {
    std::string family = run.font && !ascii_iequals(*run.font, "Cambria Math") ? *run.font : ctx.family;
    const bool bold = run.sty == MathSty::bold || run.sty == MathSty::boldItalic;
    const bool italic = run.sty == MathSty::italic || run.sty == MathSty::boldItalic;
    const auto rf = fonts::resolve_font(family, bold, italic);
    const fonts::FontFace& face = rf.face ? *rf.face : *ctx.face;
    MathBox box = text_box_with_carets(*ctx.face, math, face, run.text, size, 0, colour, rf.synthetic_bold,
                                       rf.synthetic_italic, path, base);
    box.glyph_face = nullptr;
    out.push_back({0, std::move(box)});
    return;
  }
  // Holds consecutive Ord characters that share a face and slant. first is the character index
  // where they begin, which anchors their caret offsets.
  struct Segment {
    std::string text;
    const fonts::FontFace* face = nullptr;
    bool slant = false;
    std::uint64_t first = 0;
  } pending;
  // Must run before any other node is appended, or the gathered text would end up after it. Does
  // nothing when no text is pending.
  const auto flush = [&] {
    if (pending.text.empty()) return;
    MathBox box = text_box_with_carets(*ctx.face, math, *pending.face, pending.text, size, level, colour, false,
                                       pending.slant, path, base + pending.first);
    box.left_class = box.right_class = AtomClass::Ord;
    out.push_back({0, std::move(box)});
    pending = Segment{};
  };
  std::uint64_t n = 0;
  // i counts bytes and n counts characters. n advances in the loop header so that the continue
  // branches count their character too.
  for (std::size_t i = 0; i < run.text.size(); ++n) {
    char32_t c = decode_at(run.text, i);
    // An unescaped '&' becomes a node marked 1, with no width but a caret stop on either side, so
    // its offset in the run stays reachable.
    if (c == '&' && !run.lit) {
      flush();
      MathBox mark;
      mark.transparent = true;
      push_caret_stop(mark, path, base + n, 0);
      push_caret_stop(mark, path, base + n + 1, 0);
      out.push_back({1, std::move(mark)});
      continue;
    }
    // Typed ASCII becomes prime, minus and asterisk operator. Each swap is one character for one,
    // so caret offsets still match the source text.
    if (!run.lit) {
      if (c == '\'') c = 0x2032;
      else if (c == '-') c = 0x2212;
      else if (c == '*') c = 0x2217;
    }
    bool bold = false, italic = false;
    if (run.sty) {
      bold = *run.sty == MathSty::bold || *run.sty == MathSty::boldItalic;
      italic = *run.sty == MathSty::italic || *run.sty == MathSty::boldItalic;
    } else {
      // Without an explicit style, only letters in roman script slant by default; capital Greek
      // and upright styles stay upright.
      italic = run.scr == MathScr::roman && !run.lit && is_letter(c) && !in(c, 0x391, 0x3A9) &&
               !style_upright(style);
    }
    bool slant = false;
    const char32_t v = math_variant_char(c, bold, italic, run.scr);
    // A styled character missing from the face keeps its plain form, slanted artificially if
    // italic was wanted. Bold is not imitated here.
    if (v != c) {
      if (ctx.face->has_glyph(v))
        c = v;
      else
        slant = italic;
    }
    const fonts::FontFace* face = ctx.face;
    // White space without a glyph does not justify a change of face, which would split the pending
    // text.
    if (!ctx.face->has_glyph(c) && !is_math_white(c)) {
      if (auto f = fonts::font_database()->fallback_face_for_char(c, ctx.face->id))
        face = &fonts::FontDb::pin_face(*f);
    }
    // Classified after the substitutions, so a typed hyphen is judged as a minus sign. Literal
    // runs make everything Ord.
    const AtomClass cls = run.lit ? AtomClass::Ord : math_char_class(c);
    // Spaces and invisible operators become transparent gaps with a stop on each side. A space at
    // size 10 is 4 wide; the others have no width.
    if (c == 0x20 || c == 0x200B || in(c, 0x2061, 0x2063)) {
      flush();
      MathBox gap;
      gap.transparent = true;
      gap.width = c == 0x20 ? 0.4f * size : 0.0f;
      push_caret_stop(gap, path, base + n, 0);
      push_caret_stop(gap, path, base + n + 1, gap.width);
      out.push_back({0, std::move(gap)});
      continue;
    }
    std::string ch;
    append_utf8(ch, c);
    if (cls == AtomClass::Ord) {
      // A change of face or slant ends the segment, since one shaping call takes a single face and
      // one slant flag.
      const bool joins = pending.text.empty() ||
                         ((pending.face == face || pending.face->id == face->id) && pending.slant == slant);
      if (!joins) flush();
      if (pending.text.empty()) {
        pending.face = face;
        pending.slant = slant;
        pending.first = n;
      }
      pending.text += ch;
      continue;
    }
    flush();
    MathBox box =
        text_box_with_carets(*ctx.face, math, *face, ch, size, level, colour, false, slant, path, base + n);
    box.left_class = box.right_class = cls;
    out.push_back({0, std::move(box)});
  }
  // The last segment has no following character to trigger its flush.
  flush();
}

// Redraws an operator as another character, taking size, colour and synthetic styling from the
// source's first glyph item. That size is already scaled, so style only selects the script form.
// Returns nothing when the source has no glyph item with a face.
std::optional<MathBox> operator_char_box(const MathLayoutContext& ctx, const MathBox& source, char32_t c,
                                         MathStyle style) {
  const MathItem* run = nullptr;
  for (const auto& item : source.items)
    if (item.kind == MathItem::Kind::Glyphs) {
      run = &item;
      break;
    }
  if (!run || !run->face) return std::nullopt;
  const fonts::FontFace* face = run->face->has_glyph(c) ? run->face : ctx.face;
  std::string text;
  append_utf8(text, c);
  MathBox box = shape_math_text(*ctx.face, ctx.math.get(), *face, text, run->size, style_level(style), run->colour,
                                run->embolden, run->slant);
  box.caret_xs.clear();
  box.left_class = box.right_class = source.left_class;
  return box;
}

// a and d are the content's ascent and descent. The plain glyph is returned whenever growing is
// unwanted, unnecessary or impossible.
MathBox stretchy_delimiter_box(const MathLayoutContext& ctx, char32_t c, MathStyle style, bool stretch,
                               bool centre_on_content, float a, float d) {
  const float s = scaled_size(ctx, style);
  float axis = 0.25f * s;
  if (ctx.math) axis = s * ctx.math->constants[1] / std::max(ctx.units_per_em, 1.0f);
  MathBox glyph = char_box_with_fallback(ctx, c, s);
  glyph.caret_xs.clear();
  if (!stretch) return glyph;
  // Centring on the axis must cover the side reaching further from it: a = 12, d = 4 and axis 3
  // give 2 * max(9, 7) = 18. Centring on the content needs only 16.
  const float target = centre_on_content ? a + d : 2 * std::max(a - axis, d + axis);
  // A shortfall of up to 2% of the size is accepted. The face check matters because the plain
  // glyph may come from a fallback, while constructions are keyed by this face's glyph ids.
  if (glyph.ascent + glyph.descent >= target - 0.02f * s || !ctx.face->has_glyph(c) || !ctx.math) return glyph;
  const auto it = ctx.math->vertical_constructions.find(ctx.face->glyph_id(c));
  if (it == ctx.math->vertical_constructions.end()) return glyph;
  auto built = construct_glyph(ctx, it->second, true, ctx.math->min_connector_overlap, target, s);
  if (!built) return glyph;
  const float centre = centre_on_content ? (a - d) / 2 : axis;
  MathBox out;
  out.width = built->width;
  // Shifts the glyph's middle onto the wanted centre. A height of 18 above the baseline with
  // centre 3 moves by -6 and spans -6 to 12. Both width and shift are read before the box is moved
  // from.
  const float dy = centre - (built->ascent - built->descent) / 2;
  place_box(out, std::move(*built), 0, dy);
  return out;
}

// The glyph id must belong to the context's face. An empty result means the font offers no way to
// widen it, so the caller needs its own alternative.
std::optional<MathBox> horizontal_variant_box(const MathLayoutContext& ctx, std::uint32_t glyph, float target,
                                              float size) {
  if (!ctx.math) return std::nullopt;
  const auto it = ctx.math->horizontal_constructions.find(glyph);
  if (it == ctx.math->horizontal_constructions.end()) return std::nullopt;
  return construct_glyph(ctx, it->second, false, ctx.math->min_connector_overlap, target, size);
}

}  // namespace tavix::word::layout
