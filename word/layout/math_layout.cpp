// Equation layout: boxes and styles, rows with atom spacing, the entry
// `layout_equation`, display line breaking and the caret queries.
#include "word/layout/math_layout.h"

#include "word/doc/math_linear.h"
#include "word/layout/detail/text.h"
#include "word/fonts/fontdb.h"
#include "word/fonts/math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <limits>

namespace tavix::word::layout {

// ---- styles ----

MathStyle style_with_level(MathStyle s, std::uint32_t level) {
  return (s & 0x00ffffffu) | (std::min<std::uint32_t>(level, 2) << 24);
}
// Replaces the whole cramped byte and leaves the display, upright and level parts as they were.
MathStyle cramped_style(MathStyle s) { return (s & ~0xff00u) | 0x0100u; }
// Clearing bit 0 takes a script out of display style, whatever its base was. The level stops at 2,
// so a script of a script-script keeps that size.
MathStyle superscript_style(MathStyle s) { return style_with_level(s, style_level(s) + 1) & ~1u; }
MathStyle subscript_style(MathStyle s) {
  return cramped_style(style_with_level(s, style_level(s) + 1)) & ~1u;
}
MathStyle numerator_style(MathStyle s) {
  // In display style the numerator keeps its level and just loses the display bit; otherwise it
  // goes one level smaller. So 0x00000001 gives 0, 0 gives 0x01000000, and 0x02000000 stays at
  // level 2.
  if (style_display(s)) return s & ~1u;
  return style_with_level(s, style_level(s) + 1) & ~1u;
}
MathStyle denominator_style(MathStyle s) { return cramped_style(numerator_style(s)); }
// A root's degree goes straight to level 2, however large the radical is.
MathStyle degree_style(MathStyle s) { return cramped_style(style_with_level(s, 2)) & ~1u; }

float level_scale(const MathLayoutContext& ctx, MathStyle style) {
  const std::uint32_t level = style_level(style);
  if (level == 0) return 1;
  float script = 70, script_script = 50;
  if (ctx.math) {
    const float a = ctx.math->script_percent_scale_down, b = ctx.math->script_script_percent_scale_down;
    // A percentage outside its range is ignored and the default of 70 or 50 stays, so a font with
    // zero or absurd values cannot make scripts vanish or grow.
    if (a >= 30 && a <= 100) script = a;
    if (b >= 20 && b <= 100) script_script = b;
  }
  return (level == 1 ? script : script_script) / 100;
}

float scaled_size(const MathLayoutContext& ctx, MathStyle style) { return ctx.size * level_scale(ctx, style); }

// Turns font design units into points: a value of 250 at 1000 units per em and size 11 gives 2.75.
// The fallback serves only when there is no MATH data at all; an index past the end of the
// constants gives 0.
float math_constant(const MathLayoutContext& ctx, MathStyle style, MathConst c, float fallback) {
  const float s = scaled_size(ctx, style);
  if (!ctx.math) return fallback * s;
  const auto i = std::size_t(c);
  const float v = i < ctx.math->constants.size() ? ctx.math->constants[i] : 0;
  return s * v / std::max(ctx.units_per_em, 1.0f);
}

float axis_height(const MathLayoutContext& ctx, MathStyle style) {
  return math_constant(ctx, style, MathConst::axisHeight, 0.25f);
}

// ---- boxes ----

namespace {
// Glyph items carry their position in each glyph, so their own x and y are left alone. A line has
// to move both of its ends.
void translate_item(MathItem& item, float dx, float dy) {
  switch (item.kind) {
    case MathItem::Kind::Glyphs:
      for (auto& g : item.glyphs) {
        g.x += dx;
        g.y += dy;
      }
      break;
    case MathItem::Kind::Rect:
      item.x += dx;
      item.y += dy;
      break;
    case MathItem::Kind::Line:
      item.x += dx;
      item.y += dy;
      item.x2 += dx;
      item.y2 += dy;
      break;
  }
}
}  // namespace

// Moves the child's items and caret stops into the parent, shifted by (dx, dy), and grows the
// parent's ascent and descent. The parent's width is not touched, so callers set it themselves.
// The child loses its items and stops but keeps its width and extents, which break_display_lines
// still reads afterwards.
void place_box(MathBox& parent, MathBox&& child, float dx, float dy) {
  parent.items.reserve(parent.items.size() + child.items.size());
  for (auto& item : child.items) {
    translate_item(item, dx, dy);
    parent.items.push_back(std::move(item));
  }
  for (auto& c : child.carets) {
    c.x += dx;
    c.y += dy;
    parent.carets.push_back(std::move(c));
  }
  // Raising a child adds to its ascent and takes from its descent: 8 above and 2 below, raised by
  // 3, become 11 above and -1 below. A NaN extent is skipped so that it cannot reach the parent.
  const float a = child.ascent + dy, d = child.descent - dy;
  if (!std::isnan(a)) parent.ascent = std::max(parent.ascent, a);
  if (!std::isnan(d)) parent.descent = std::max(parent.descent, d);
  child.items.clear();
  child.carets.clear();
  child.caret_xs.clear();
}

// The stop's y, above and below stay 0. Zero extents mean "not sized yet" and are filled in later
// by default_extents or at the end of layout_equation.
void push_caret_stop(MathBox& box, const MathPath& path, std::uint64_t off, float x) {
  MathCaretStop c;
  c.path = path;
  c.off = off;
  c.x = x;
  box.carets.push_back(std::move(c));
}

// ---- rows ----

namespace {
// Stands for the missing neighbour at either end of a row; it is outside the table's range and is
// used only in the two tests below.
constexpr std::uint8_t NONE = 255;
constexpr std::uint8_t ORD = 0, OP = 1, BIN = 2, REL = 3, OPEN = 4, CLOSE = 5, PUNCT = 6;

// A binary operator needs an operand on its left. After any of these it is a sign, as the minus in
// "= -x", and is spaced like an ordinary atom.
bool bin_left_becomes_ord(std::uint8_t e) {
  return e == NONE || e == OP || e == BIN || e == REL || e == OPEN || e == PUNCT;
}
bool bin_right_becomes_ord(std::uint8_t f) { return f == NONE || f == REL || f == CLOSE || f == PUNCT; }

// TeX's inter-atom spaces in mu: 3 thin, 4 medium, 5 thick; a space that
// TeX sets only outside scripts is negative.
constexpr std::int8_t SPACING[8][8] = {
    // Ord Op Bin Rel Open Close Punct Inner
    {0, 3, -4, -5, 0, 0, 0, -3},    // Ord
    {3, 3, 0, -5, 0, 0, 0, -3},     // Op
    {-4, -4, 0, 0, -4, 0, 0, -4},   // Bin
    {-5, -5, 0, 0, -5, 0, 0, -5},   // Rel
    {0, 0, 0, 0, 0, 0, 0, 0},       // Open
    {0, 3, -4, -5, 0, 0, 0, -3},    // Close
    {-3, -3, 0, -3, -3, -3, -3, -3},// Punct
    {-3, 3, -4, -5, -3, 0, -3, -3}, // Inner
};
}  // namespace

// Transparent boxes are left out so that the atoms on both sides of one see each other as
// neighbours.
std::vector<std::size_t> spaced_box_indexes(const std::vector<MathBox>& boxes) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (!boxes[i].transparent) out.push_back(i);
  return out;
}

// Resolves the left and right class of each box, demoting binary operators that lack an operand to
// Ord. The walk goes left to right, so the left neighbour is already resolved while the right one
// still has its raw class. In "a + - b" the plus has Ord before it and Bin after it and stays Bin;
// the minus then sees Bin on its left and becomes Ord.
std::vector<std::pair<std::uint8_t, std::uint8_t>> atom_classes(const std::vector<MathBox>& boxes) {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> cls(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i)
    cls[i] = {std::uint8_t(boxes[i].left_class), std::uint8_t(boxes[i].right_class)};
  const auto atoms = spaced_box_indexes(boxes);
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    auto& c = cls[atoms[k]];
    const std::uint8_t f = k + 1 < atoms.size() ? cls[atoms[k + 1]].first : NONE;
    // The first atom has no left neighbour, so a Bin on its left edge is demoted at once, together
    // with a Bin on its right edge.
    if (k == 0) {
      if (c.first == BIN) {
        c.first = ORD;
        if (c.second == BIN) c.second = ORD;
      } else if (c.second == BIN && bin_right_becomes_ord(f)) {
        c.second = ORD;
      }
      continue;
    }
    const std::uint8_t e = cls[atoms[k - 1]].second;
    // Set when the left edge passed as Bin. If the right edge then fails, the left must be taken
    // back too: in "(a+)" the plus has a good left side, but the closing bracket makes both of its
    // edges Ord.
    bool remembered = false;
    if (c.first == BIN) {
      if (bin_left_becomes_ord(e)) {
        c.first = ORD;
        if (c.second == BIN) c.second = ORD;
      } else {
        remembered = true;
      }
    }
    if (c.second == BIN && bin_right_becomes_ord(f)) {
      c.second = ORD;
      if (remembered) c.first = ORD;
    }
  }
  return cls;
}

// The value at index i is the gap in front of box i. The first spaced box and the transparent ones
// get 0.
std::vector<float> atom_spacing(const std::vector<MathBox>& boxes, MathStyle style, float size) {
  const auto cls = atom_classes(boxes);
  std::vector<float> spaces(boxes.size(), 0.0f);
  const auto atoms = spaced_box_indexes(boxes);
  for (std::size_t k = 1; k < atoms.size(); ++k) {
    // The clamp keeps both indexes inside the 8 by 8 table.
    const std::uint8_t r = std::min<std::uint8_t>(cls[atoms[k - 1]].second, 7);
    const std::uint8_t l = std::min<std::uint8_t>(cls[atoms[k]].first, 7);
    const int t = SPACING[r][l];
    // Negative entries count at text level only and drop to 0 in scripts. At size 11, Ord before
    // Bin (-4) gives 4 * 11 / 18 = 2.44 points at level 0 and nothing at level 1, while Ord before
    // Op (3) gives 1.83 in both.
    const float mu = style_level(style) == 0 ? float(std::abs(t)) : float(std::max(t, 0));
    spaces[atoms[k]] = mu * size / 18;
  }
  return spaces;
}

MathBox pack_row(std::vector<MathBox> boxes, MathStyle style, float size) {
  // A lone box is passed through whole, which keeps its glyph, break and accent fields. Merging
  // several boxes carries over just the items, stops, extents, edge classes and italic value.
  if (boxes.size() == 1) return std::move(boxes[0]);
  const auto spaces = atom_spacing(boxes, style, size);
  MathBox row;
  const auto atoms = spaced_box_indexes(boxes);
  // The row shows its neighbours the raw classes of its outermost spaced boxes, not the ones
  // atom_classes demoted, so an outer row decides again from its own context.
  row.left_class = atoms.empty() ? AtomClass::Ord : boxes[atoms.front()].left_class;
  row.right_class = atoms.empty() ? AtomClass::Ord : boxes[atoms.back()].right_class;
  row.italic = boxes.empty() ? 0 : boxes.back().italic;
  float x = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    x += spaces[i];
    const float w = boxes[i].width;
    place_box(row, std::move(boxes[i]), x, 0);
    x += w;
  }
  row.width = x;
  row.ascent = std::max(row.ascent, 0.0f);
  row.descent = std::max(row.descent, 0.0f);
  return row;
}

// Sets the boxes side by side without atom spacing. Unlike pack_row it takes the edge classes from
// the first and last box even if these are transparent.
MathBox concat_boxes(std::vector<MathBox> boxes) {
  MathBox out;
  if (!boxes.empty()) {
    out.left_class = boxes.front().left_class;
    out.right_class = boxes.back().right_class;
  }
  float x = 0;
  for (auto& b : boxes) {
    const float w = b.width;
    place_box(out, std::move(b), x, 0);
    x += w;
  }
  out.width = x;
  return out;
}

// ---- number marks ----

namespace {
// Counts UTF-8 characters by skipping continuation bytes, since caret offsets count characters and
// not bytes. An "a" followed by U+2212 is four bytes but counts 2.
std::uint64_t char_count(std::string_view s) {
  std::uint64_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xc0) != 0x80) ++n;
  return n;
}
}  // namespace

// Cuts a node list at its first '#' outside literal runs; the '#' itself goes into neither half.
// For the single run "x+1#(2)" the equation is "x+1", the number "(2)" and the mark 3. Returns
// nothing when there is no such character.
std::optional<EquationNumberSplit> split_equation_number(const MList& nodes) {
  std::uint64_t pos = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const MRun* run = nodes[i].run();
    if (!run) {
      // A structure node takes one caret position, whatever it holds.
      ++pos;
      continue;
    }
    // A '#' in a literal run is plain text and does not start a number.
    const auto hash = run->lit ? std::string::npos : run->text.find('#');
    if (hash == std::string::npos) {
      pos += char_count(run->text);
      continue;
    }
    EquationNumberSplit out;
    out.equation.assign(nodes.begin(), nodes.begin() + std::ptrdiff_t(i));
    if (hash > 0) {
      MRun before = *run;
      before.text = run->text.substr(0, hash);
      out.equation.emplace_back(std::move(before));
    }
    if (hash + 1 < run->text.size()) {
      MRun after = *run;
      after.text = run->text.substr(hash + 1);
      // A break belongs to the start of the original run, so the part behind the mark must not
      // carry it along.
      after.brk.reset();
      out.number.emplace_back(std::move(after));
    }
    out.number.insert(out.number.end(), nodes.begin() + std::ptrdiff_t(i) + 1, nodes.end());
    out.mark = pos + char_count(std::string_view(run->text).substr(0, hash));
    return out;
  }
  return std::nullopt;
}

// Rows past the limit are dropped. A row ending in a bare '#' has an empty number but a split_at
// of 0 or more; callers must test split_at, as such a row still gets an automatic number.
std::vector<EquationRowParts> split_equation_array_rows(const std::vector<MList>& rows, std::size_t limit) {
  std::vector<EquationRowParts> out;
  const std::size_t n = std::min(rows.size(), limit);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    EquationRowParts r;
    if (auto s = split_equation_number(rows[i])) {
      r.content = std::move(s->equation);
      r.number = std::move(s->number);
      r.split_at = std::int64_t(s->mark);
    } else {
      r.content = rows[i];
    }
    out.push_back(std::move(r));
  }
  return out;
}

// ---- caret queries ----

const MathCaretStop* nearest_caret_stop(const EquationLayout& layout, float x, float y) {
  if (layout.carets.empty()) return nullptr;
  if (layout.carets.size() == 1) return &layout.carets[0];
  const MathCaretStop* best = nullptr;
  float best_score = 0;
  for (const auto& s : layout.carets) {
    float d = 0;
    if (y > s.y + s.above)
      d = y - (s.y + s.above);
    else if (y < s.y - s.below)
      d = (s.y - s.below) - y;
    // A stop whose span contains y pays 5% of its height, so of two stops at the same x the
    // shorter one, such as a script's, wins: heights 11 and 7.7 cost 0.55 and 0.385. Vertical
    // distance outside the span weighs three times as much as horizontal distance.
    const float p = d == 0 ? 0.05f * std::max(s.above + s.below, 0.1f) : 0.0f;
    const float score = 3 * d + std::abs(s.x - x) + p;
    // strong_order gives floats a total order in which a positive NaN sorts after every number, so
    // a bad first score can still be replaced. With equal scores the earlier stop is kept.
    if (!best || std::strong_order(score, best_score) == std::strong_ordering::less) {
      best = &s;
      best_score = score;
    }
  }
  return best;
}

// Gives the stop at exactly this offset, or else the closest one on the same path, the earlier on
// a tie. The result is null when no stop has this path.
const MathCaretStop* find_caret_stop(const EquationLayout& layout, const MathPath& path, std::uint64_t off) {
  const MathCaretStop* nearest = nullptr;
  std::uint64_t nearest_dist = 0;
  for (const auto& s : layout.carets) {
    if (s.path != path) continue;
    if (s.off == off) return &s;
    // The offsets are unsigned, so the smaller is subtracted from the larger to keep the
    // difference from wrapping.
    const std::uint64_t dist = s.off > off ? s.off - off : off - s.off;
    if (!nearest || dist < nearest_dist) {
      nearest = &s;
      nearest_dist = dist;
    }
  }
  return nearest;
}

// ---- display line breaking ----

namespace {
// Takes the resolved classes, so a sign that atom_classes demoted to Ord is no place to break.
bool is_operator_box(const MathBox& b, const std::pair<std::uint8_t, std::uint8_t>& cls) {
  return b.glyph_face && !b.transparent && cls.first == cls.second && (cls.first == BIN || cls.first == REL);
}

// Sizes the stops that lie directly on this path and have no extents yet; stops of nested lists
// are left alone. Extents are measured from the stop's own y, hence the correction by c.y. At size
// 10 with ascent 9, descent 1 and y 0, a stop gets 9 above and 2.2 below.
void default_extents(MathBox& box, const MathPath& path, float size) {
  for (auto& c : box.carets) {
    if (c.path != path || c.above > 0 || c.below > 0) continue;
    c.above = std::max(0.72f * size, box.ascent) - c.y;
    c.below = c.y + std::max(0.22f * size, box.descent);
  }
}
}  // namespace

// The result is keyed by the index of the operator's box, not by the break position. An operator
// without an entry is simply not repeated and stays at the end of its line.
RepeatedOperatorGlyphs collect_repeated_operator_glyphs(const MathBreakMap& breaks, const std::vector<MathBox>& boxes,
                                                        const MathProps& props, const MathLayoutContext& ctx,
                                                        MathStyle style) {
  RepeatedOperatorGlyphs out;
  for (const auto& [pos, brk] : breaks) {
    if (!brk.repeat || *brk.repeat >= boxes.size()) continue;
    const MathBox& src = boxes[*brk.repeat];
    // The first text piece of exactly one character.
    char32_t c = 0;
    for (const auto& item : src.items) {
      if (item.kind != MathItem::Kind::Glyphs || item.text.empty()) continue;
      const auto d = detail::decode(item.text, 0);
      if (d.len == item.text.size()) {
        c = d.c;
        break;
      }
    }
    if (c == 0) continue;
    char32_t end_c = c, start_c = c;
    // Both minus characters follow the brkBinSub setting: with minusPlus the line ends in a minus
    // and the next one starts with a plus. Other operators are repeated unchanged.
    if (c == 0x2212 || c == 0x2d) {
      switch (props.brkBinSub) {
        case BrkBinSub::minusMinus: end_c = 0x2212, start_c = 0x2212; break;
        case BrkBinSub::minusPlus: end_c = 0x2212, start_c = 0x2b; break;
        case BrkBinSub::plusMinus: end_c = 0x2b, start_c = 0x2212; break;
      }
    }
    auto start = operator_char_box(ctx, src, start_c, style);
    if (!start) continue;
    RepeatedOperatorGlyph r{std::nullopt, std::move(*start)};
    // Built only when the sign at the line's end differs from the source character; otherwise the
    // original box stays there.
    if (end_c != c) r.line_end = operator_char_box(ctx, src, end_c, style);
    out.insert_or_assign(*brk.repeat, std::move(r));
  }
  return out;
}

// Finds the allowed break positions, cuts the row into segments there, fills lines greedily with
// whole segments, then builds the lines and stacks them downwards. The first line's baseline
// becomes that of the result.
MathBox break_display_lines(const MathLayoutContext& ctx, std::vector<MathBox> boxes, float width,
                            const MathProps& props, MathStyle style) {
  const std::size_t n = boxes.size();
  const float size = ctx.size;
  // Spacing and classes are computed once over the unbroken row. Computed per line, an operator
  // that starts a line would lose its left operand and be demoted to Ord.
  const auto spaces = atom_spacing(boxes, style, scaled_size(ctx, style));
  const auto cls = atom_classes(boxes);
  const auto S = [&](std::size_t i) { return i < spaces.size() ? spaces[i] : 0.0f; };

  MathBreakMap breaks;
  for (std::size_t i = 1; i < n; ++i) {
    const bool op = is_operator_box(boxes[i], cls[i]);
    // A break position is the index of the box that starts the next line. For "a + b" it is 1 when
    // breaking before the operator and 2 when breaking after or repeating it.
    const std::size_t pos = op && props.brkBin != BrkBin::before ? i + 1 : i;
    // An operator at the very end has nothing to move to the next line. Positions thus stay
    // between 1 and n - 1, and no segment is empty.
    if (pos >= n) continue;
    if (!op && !boxes[i].brk) continue;
    // A manual break and an operator break may meet at one position and then share an entry. The
    // ordered map also hands the positions on in ascending order.
    MathBreak& b = breaks[pos];
    if (boxes[i].brk) {
      b.forced = true;
      b.aln_at = boxes[i].aln_at;
    }
    if (op && props.brkBin == BrkBin::repeat) b.repeat = i;
  }
  auto repeats = collect_repeated_operator_glyphs(breaks, boxes, props, ctx, style);

  float indent = std::isfinite(props.wrapIndent) ? std::clamp(props.wrapIndent, 0.0f, 1584.0f) : 0.0f;
  // At most half the width goes to the indent, so continuation lines keep room for content.
  indent = std::min(indent, width / 2);

  // Segment k covers the boxes from starts[k] up to but not including starts[k + 1]: five boxes
  // with a break at 2 give 0, 2, 5.
  std::vector<std::size_t> starts{0};
  for (const auto& [pos, b] : breaks) starts.push_back(pos);
  starts.push_back(n);
  const std::size_t segments = starts.size() - 1;
  const auto starting_break = [&](std::size_t seg) -> const MathBreak* {
    if (seg == 0) return nullptr;
    auto it = breaks.find(starts[seg]);
    return it == breaks.end() ? nullptr : &it->second;
  };
  const auto start_box = [&](const MathBreak* b) -> const MathBox* {
    if (!b || !b->repeat) return nullptr;
    auto it = repeats.find(*b->repeat);
    return it == repeats.end() ? nullptr : &it->second.line_start;
  };

  struct LineRange {
    std::size_t first, end;
  };
  std::vector<LineRange> lines;
  float line_width = 0;
  bool wrapped = false;
  for (std::size_t k = 0; k < segments; ++k) {
    float seg = 0;
    // The gap before the segment's first box is left out here. It counts as `lead` below, when the
    // segment joins a line or follows a repeated operator.
    for (std::size_t i = starts[k]; i < starts[k + 1]; ++i) seg += boxes[i].width + (i > starts[k] ? S(i) : 0.0f);
    const float lead = S(starts[k]);
    const MathBreak* b = starting_break(k);
    const MathBox* rb = start_box(b);
    const float rep = rb ? rb->width + lead : 0.0f;
    // The first segment and those after a manual break open a line without a width test.
    if (lines.empty() || (b && b->forced)) {
      lines.push_back({k, k + 1});
      line_width = seg + rep;
      continue;
    }
    // The line being filled is a continuation line once two exist, and then loses the indent from
    // its room. With width 100 and indent 20 the first line takes 100 points and later ones 80;
    // right-aligned lines have no indent.
    const float ind = lines.size() >= 2 && !props.wrapRight ? indent : 0.0f;
    if (line_width + lead + seg <= width - ind + 0.01f) {
      lines.back().end = k + 1;
      line_width += lead + seg;
    } else {
      // A segment is not cut further, so one wider than the room gets a line of its own and sticks
      // out.
      lines.push_back({k, k + 1});
      line_width = seg + rep;
      wrapped = true;
    }
  }

  struct Built {
    MathBox box;
    const MathBreak* brk;
  };
  std::vector<Built> built;
  // The x of the operators on the first line, which manual breaks refer to by a number counted
  // from 1.
  std::vector<float> op_positions;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const std::size_t f = starts[lines[li].first];
    const std::size_t e = starts[lines[li].end];
    const MathBreak* b = starting_break(lines[li].first);
    // The break that ends this line is stored with the line after it, and it tells whether the
    // last operator here changes its sign.
    const MathBreak* next = li + 1 < lines.size() ? starting_break(lines[li + 1].first) : nullptr;
    MathBox line;
    float x = 0;
    const MathBox* rb = start_box(b);
    if (rb) {
      MathBox copy = *rb;
      const float w = copy.width;
      place_box(line, std::move(copy), 0, 0);
      x += w;
    }
    for (std::size_t i = f; i < e; ++i) {
      // The gap before the line's first box is dropped unless a repeated operator stands in front
      // of it.
      if (i > f || rb) x += S(i);
      MathBox box = std::move(boxes[i]);
      if (next && next->repeat && *next->repeat == i) {
        auto it = repeats.find(i);
        if (it != repeats.end() && it->second.line_end) {
          MathBox repl = *it->second.line_end;
          // The replaced operator's stops move to the new glyph, scaled to its width: from 6 to 9
          // points wide, a stop at 6 goes to 9.
          const float scale = box.width != 0 ? repl.width / box.width : 1.0f;
          for (auto& c : box.carets) {
            c.x *= scale;
            repl.carets.push_back(std::move(c));
          }
          box = std::move(repl);
        }
      }
      if (li == 0 && is_operator_box(box, cls[i])) op_positions.push_back(x);
      const float w = box.width;
      place_box(line, std::move(box), x, 0);
      x += w;
    }
    line.width = x;
    // Must run before stacking, while the box holds one line; later the stops would take on the
    // height of the whole equation.
    default_extents(line, ctx.path, size);
    built.push_back({std::move(line), b});
  }

  float L = 0;
  for (const auto& l : built) L = std::max(L, l.box.width);
  // After an automatic wrap the block fills the available width, so right-aligned lines reach its
  // edge. With manual breaks alone it is as wide as its widest line.
  if (wrapped) L = std::max(L, width);
  MathBox out;
  float y = 0, right = 0;
  for (std::size_t li = 0; li < built.size(); ++li) {
    auto& l = built[li];
    float x = 0;
    if (li > 0) {
      // An aln_at of 2 puts the line under the first line's second operator. Zero means no
      // alignment, and a number beyond the operators found falls through to the usual placement.
      if (l.brk && l.brk->forced && l.brk->aln_at != 0 && l.brk->aln_at <= op_positions.size())
        x = op_positions[l.brk->aln_at - 1];
      else if (props.wrapRight)
        x = std::max(L - l.box.width, 0.0f);
      else
        x = indent;
      // The baseline distance is the previous descent, a fifth of the size and this ascent, but at
      // least 1.25 times the size. At size 10 with descent 2, an ascent of 7 gives 11, raised to
      // 12.5, and an ascent of 12 gives 16.
      y -= std::max(built[li - 1].box.descent + 0.2f * size + l.box.ascent, 1.25f * size);
    }
    right = std::max(right, x + l.box.width);
    place_box(out, std::move(l.box), x, y);
  }
  out.width = std::max({right, 0.0f, L});
  return out;
}

// ---- the entry ----

namespace {
MathBox empty_hint(const MathLayoutContext& ctx) {
  const auto text_font = fonts::resolve_font(ctx.family, false, false);
  const fonts::FontFace& face = text_font.face ? *text_font.face : *ctx.face;
  MathBox box = shape_math_text(*ctx.face, ctx.math.get(), face, "Type an equation", ctx.size, 0,
                                Rgb{128, 128, 128}, text_font.synthetic_bold, text_font.synthetic_italic);
  for (auto& item : box.items) item.placeholder = true;
  // The hint is not editable text, so its letters' stops go. The single stop left has an empty
  // path and offset 0, the start of the empty equation.
  box.carets.clear();
  box.caret_xs.clear();
  MathCaretStop stop;
  stop.above = std::max(0.72f * ctx.size, box.ascent);
  stop.below = std::max(0.22f * ctx.size, box.descent);
  box.carets.push_back(std::move(stop));
  return box;
}

// Lays out the array without its number parts, then sets each number flush right on its row's
// baseline. The counter is advanced for the caller; ctx gets its node stack and path back as they
// were.
MathBox numbered_array(MathLayoutContext& ctx, const MNode::EqArr& arr, float width, std::uint32_t& counter) {
  auto rows = split_equation_array_rows(arr.rows, MAX_ARRAY_ROWS);
  std::vector<MList> equations;
  equations.reserve(rows.size());
  for (auto& r : rows) equations.push_back(std::move(r.content));
  ctx.node_stack.push_back(0);
  StackedRows stacked = layout_eq_array(ctx, equations, MATH_DISPLAY, 0);
  std::vector<std::optional<MathBox>> numbers(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Stops of row i lie under node 0, child list i.
    ctx.path.emplace_back(0, i);
    if (rows[i].split_at >= 0) {
      const auto mark = std::uint64_t(rows[i].split_at);
      // Rows with a number text of their own advance the counter too, which agrees with
      // numbered_equation_rows. Starting from 4, three marked rows of which the second reads "(A)"
      // show (5), (A), (7). The counter stops at its maximum instead of wrapping.
      if (counter != std::numeric_limits<std::uint32_t>::max()) ++counter;
      std::vector<MathBox> parts;
      if (!rows[i].number.empty()) {
        // Offsets go on behind the mark, which itself takes one position, so the stops match the
        // row's unsplit text.
        for (auto& nb : layout_nodes(ctx, rows[i].number, MATH_DISPLAY, 2, mark + 1))
          parts.push_back(std::move(nb.box));
      } else {
        std::vector<LaidNode> laid;
        const MRun run = MRun::make("(" + std::to_string(counter) + ")");
        // Bit 16 sets the upright byte, so the automatic number is not set in math italics.
        layout_math_run(ctx, run, MATH_DISPLAY | (1u << 16), 0, ctx.path, laid);
        for (auto& l : laid) parts.push_back(std::move(l.box));
      }
      MathBox number = pack_row(std::move(parts), MATH_DISPLAY, ctx.size);
      // Gives the caret a place right after the mark even when no number text is there.
      push_caret_stop(number, ctx.path, mark + 1, 0);
      default_extents(number, ctx.path, ctx.size);
      numbers[i] = std::move(number);
    }
    ctx.path.pop_back();
  }
  ctx.node_stack.pop_back();
  const float A = stacked.box.width;
  float N = 0;
  for (const auto& nb : numbers)
    if (nb) N = std::max(N, nb->width);
  const float W = width, size = ctx.size;
  float x = std::max((W - A) / 2, 0.0f);
  // The centred array moves left when it would come closer than one `size` to the numbers. With
  // width 300, array 200, size 10 and number 50, x is 50 and the sum 310, so x becomes 40. At
  // width 200 x stops at 0 and the box grows to 260.
  if (x + A + size + N > W) x = std::max(W - N - size - A, 0.0f);
  MathBox out;
  out.width = std::max(W, x + A + size + N);
  place_box(out, std::move(stacked.box), x, 0);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (!numbers[i]) continue;
    const float dy = i < stacked.baselines.size() ? stacked.baselines[i] : 0.0f;
    const float nw = numbers[i]->width;
    place_box(out, std::move(*numbers[i]), out.width - nw, dy);
  }
  return out;
}
}  // namespace

// The counter is read and advanced only for a display equation that is one array with number
// marks. Without a math face the result is empty and the counter stays as it was.
EquationLayout layout_equation(const Math& math, std::string_view linear, const CharProps& props, bool display,
                               float available_width, const MathProps& math_props, std::uint32_t& counter) {
  MList parsed;
  const MList* nodes = &math.nodes;
  // The linear text is parsed only when there is no tree and `math.linear` is not set. `parsed`
  // lives as long as the function because `nodes` may point to it.
  if (math.nodes.empty() && !math.linear) {
    parsed = math_parse_linear(linear);
    nodes = &parsed;
  }
  const fonts::MathFont mf = fonts::math_font("Cambria Math");
  MathLayoutContext ctx;
  ctx.family = props.font.value_or("");
  ctx.face = mf.face;
  ctx.math = mf.math;
  if (props.color && !props.color->is_auto) ctx.colour = props.color->rgb;
  float size = props.size.value_or(11.0f);
  if (!std::isfinite(size)) size = 11.0f;
  // Raised or lowered text is set at 65%, so 11 becomes 7.15. The clamp comes afterwards and so
  // also holds for the reduced size.
  if (props.vert_align && *props.vert_align != VertAlign::Baseline) size *= 0.65f;
  ctx.size = std::clamp(size, 1.0f, 1638.0f);
  EquationLayout result;
  if (!ctx.face) return result;
  ctx.units_per_em = std::max(float(ctx.face->units_per_em), 1.0f);
  float width = std::isfinite(available_width) ? std::clamp(available_width, 0.0f, 100000.0f) : 0.0f;

  MathBox box;
  if (nodes->empty()) {
    box = empty_hint(ctx);
  } else if (!display) {
    // An inline equation is set in text style as one row and is not broken, whatever the width.
    box = layout_node_list(ctx, *nodes, 0, 0);
  } else {
    const MNode::EqArr* arr = nodes->size() == 1 ? (*nodes)[0].as<MNode::EqArr>() : nullptr;
    bool numbered = false;
    if (arr)
      for (const auto& row : arr->rows)
        if (split_equation_number(row)) {
          numbered = true;
          break;
        }
    if (numbered) {
      box = numbered_array(ctx, *arr, width, counter);
    } else {
      std::vector<MathBox> boxes;
      for (auto& nb : layout_nodes(ctx, *nodes, MATH_DISPLAY, 0, 0)) boxes.push_back(std::move(nb.box));
      bool one_row = boxes.size() <= 1;
      if (!one_row) {
        const auto spaces = atom_spacing(boxes, MATH_DISPLAY, ctx.size);
        float total = 0;
        bool manual = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
          total += boxes[i].width + spaces[i];
          // A break on the first box has nothing in front of it and does not count.
          if (i > 0 && boxes[i].brk) manual = true;
        }
        // The small tolerance keeps rounding from breaking a row that just fits. A manual break
        // forces line breaking even when the row would fit.
        one_row = total <= width + 0.01f && !manual;
      }
      box = one_row ? pack_row(std::move(boxes), MATH_DISPLAY, ctx.size)
                    : break_display_lines(ctx, std::move(boxes), width, math_props, MATH_DISPLAY);
      // Matters for a single row; lines from break_display_lines have their stops sized already,
      // and those are skipped.
      default_extents(box, ctx.path, ctx.size);
    }
  }
  // Last resort for stops that nothing above has sized, so that a caret drawn there has a height.
  for (auto& c : box.carets)
    if (c.above <= 0 && c.below <= 0) {
      c.above = 0.75f * ctx.size;
      c.below = 0.25f * ctx.size;
    }
  result.items = std::move(box.items);
  result.carets = std::move(box.carets);
  result.width = std::max(box.width, 0.0f);
  result.ascent = std::max(box.ascent, 0.0f);
  result.descent = std::max(box.descent, 0.0f);
  // std::max with a NaN first argument returns the NaN, so the maxima above do not remove it and
  // it is replaced here.
  if (!std::isfinite(result.width)) result.width = 0;
  if (!std::isfinite(result.ascent)) result.ascent = 0;
  if (!std::isfinite(result.descent)) result.descent = 0;
  return result;
}

// Applies the same conditions as layout_equation: a display equation of a single array node, with
// rows up to MAX_ARRAY_ROWS. The two must change together, or the numbers of later paragraphs no
// longer follow on.
std::uint32_t numbered_equation_rows(const Paragraph& paragraph) {
  std::uint64_t n = 0;
  for (const auto& obj : paragraph.objects) {
    const auto* eq = obj.as<InlineObject::Equation>();
    if (!eq || !eq->display || eq->math.size() != 1) continue;
    const auto* arr = eq->math[0].as<MNode::EqArr>();
    if (!arr) continue;
    for (std::size_t i = 0; i < arr->rows.size() && i < MAX_ARRAY_ROWS; ++i)
      if (split_equation_number(arr->rows[i])) ++n;
  }
  return std::uint32_t(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// Paragraphs with 2, 0 and 3 numbered rows give the bases 0 and 2, and the middle one has no
// entry. Keys are paragraph addresses, so the map is good only while the document's paragraphs
// stay where they are.
std::unordered_map<const Paragraph*, std::uint32_t> equation_number_bases(const Document& doc) {
  std::unordered_map<const Paragraph*, std::uint32_t> out;
  // Counted in 64 bits and capped when stored, so a huge total cannot wrap round to small numbers.
  std::uint64_t count = 0;
  for (const auto& block : doc.body)
    Block::for_each_paragraph(*block, [&](const Paragraph& p) {
      const std::uint32_t rows = numbered_equation_rows(p);
      if (rows == 0) return;
      out.emplace(&p, std::uint32_t(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max())));
      count += rows;
    });
  return out;
}

EquationLayout layout_equation_object(const InlineObject::Equation& equation, const ResolvedChar& rc, float width,
                                      const MathProps& math_props, std::uint32_t& counter) {
  Math math;
  math.nodes = equation.math;
  CharProps props;
  props.font = rc.font;
  props.size = rc.size;
  props.color = rc.color;
  props.vert_align = rc.vert_align;
  return layout_equation(math, equation.linear, props, equation.display, std::max(width, 12.0f), math_props,
                         counter);
}

}  // namespace tavix::word::layout
