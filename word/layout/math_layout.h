// Equation layout: an equation tree of the document model, set TeX-style in
// an OpenType math font, becomes one `EquationLayout` that paragraph layout
// places on its line like one large glyph.
//
// The road of an equation through `layout_equation`:
//   source nodes (the tree, or the parsed linear text) -> math font and size
//   -> `layout_nodes` over node kinds (runs, fractions, radicals, scripts,
//   operators, delimiters, arrays, matrices...) -> one row with TeX's atom
//   spacing, or several lines for a wide display equation -> the result.
//
// Conventions: lengths are f32 points; inside a box the origin is the left
// end of the baseline and y grows upwards (an ascent is above, a descent
// below the baseline; a positive dy raises a child). Boxes are moved into
// their parents, never shared. Positions inside an equation are (path,
// offset) pairs: the path names, level by level, a node of a list and one
// of its child lists; the offset counts one per character of a run and one
// per structure node.
//
// Nothing here reports an error: missing fonts, glyphs and constants fall
// back to fixed fractions of the size; nesting deeper than 64 levels and
// equations of more than 200,000 nodes are cut off. Layout keeps no state
// between calls; only the font database's caches are shared (they lock
// themselves).
#pragma once

#include "word/doc/char_props.h"
#include "word/doc/document.h"
#include "word/doc/inline_object.h"
#include "word/doc/resolved_props.h"
#include "word/doc/math.h"
#include "word/fonts/math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>


namespace tavix::word::layout {

// TeX's atom classes; the numbers index the inter-atom spacing table.
enum class AtomClass : std::uint8_t { Ord = 0, Op = 1, Bin = 2, Rel = 3, Open = 4, Close = 5, Punct = 6, Inner = 7 };

using MathPath = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

struct MathGlyph {
  std::uint32_t id = 0;
  float x = 0, y = 0;
};

// One drawing item. An item that belongs to an editing placeholder (the
// empty-equation hint, the squares of empty slots) has `placeholder` set;
// painters may leave such items out of print.
struct MathItem {
  enum class Kind : std::uint8_t { Glyphs, Rect, Line };
  Kind kind = Kind::Glyphs;
  // Glyphs
  std::vector<MathGlyph> glyphs;
  std::string text;
  const fonts::FontFace* face = nullptr;
  float size = 0;
  bool embolden = false, slant = false;
  // Rect: x, bottom y, width, height. Line: x1, y1, x2, y2, stroke width.
  float x = 0, y = 0, w = 0, h = 0;
  float x2 = 0, y2 = 0, stroke = 0;
  bool dashed = false;
  Rgb colour{0, 0, 0};
  bool placeholder = false;
};

struct MathCaretStop {
  MathPath path;
  std::uint64_t off = 0;
  float x = 0, y = 0;
  float above = 0, below = 0;
};

struct MathBox {
  std::vector<MathItem> items;
  std::vector<MathCaretStop> carets;
  std::vector<float> caret_xs;
  const fonts::FontFace* glyph_face = nullptr;
  std::uint32_t glyph_id = 0;
  float accent_x = 0;
  float width = 0, ascent = 0, descent = 0;
  float italic = 0;
  bool brk = false;
  std::uint8_t aln_at = 0;
  bool transparent = false;
  AtomClass left_class = AtomClass::Ord, right_class = AtomClass::Ord;
};

// A 32-bit style word: bit 0 display, byte 1 cramped, byte 2 upright,
// byte 3 script level (0 text, 1 script, 2 script-script).
using MathStyle = std::uint32_t;
inline constexpr MathStyle MATH_DISPLAY = 1;
inline bool style_display(MathStyle s) { return s & 1; }
inline bool style_cramped(MathStyle s) { return (s >> 8) & 0xff; }
inline bool style_upright(MathStyle s) { return (s >> 16) & 0xff; }
inline std::uint32_t style_level(MathStyle s) { return s >> 24; }
MathStyle style_with_level(MathStyle s, std::uint32_t level);
MathStyle cramped_style(MathStyle s);
MathStyle superscript_style(MathStyle s);
MathStyle subscript_style(MathStyle s);
MathStyle numerator_style(MathStyle s);
MathStyle denominator_style(MathStyle s);
MathStyle degree_style(MathStyle s);

struct MathLayoutContext {
  std::string family;
  MathPath path;
  std::vector<std::uint64_t> node_stack;
  const fonts::FontFace* face = nullptr;
  std::shared_ptr<const fonts::MathData> math;
  std::uint64_t budget = 0;
  float units_per_em = 1000;
  float size = 11;
  Rgb colour{0, 0, 0};
};

struct MathNodeBox {
  MathBox box;
  std::uint64_t column = 0;
};

struct EquationLayout {
  std::vector<MathItem> items;
  std::vector<MathCaretStop> carets;
  float width = 0, ascent = 0, descent = 0;
};
using SharedEquationLayout = std::shared_ptr<const EquationLayout>;

// ---- the entry and its queries ----

EquationLayout layout_equation(const Math& math, std::string_view linear, const CharProps& props, bool display,
                               float available_width, const MathProps& math_props, std::uint32_t& counter);
// An equation object of a paragraph, in the resolved properties of its run,
// at the width paragraph layout gives it (at least 12 points).
EquationLayout layout_equation_object(const InlineObject::Equation& equation, const ResolvedChar& rc, float width,
                                      const MathProps& math_props, std::uint32_t& counter);
// The numbered rows of a paragraph's display equations that are one
// equation array, and for every body paragraph holding such rows the count
// of numbered rows before it in document order (the start of its numbers).
std::uint32_t numbered_equation_rows(const Paragraph& paragraph);
std::unordered_map<const Paragraph*, std::uint32_t> equation_number_bases(const Document& doc);
const MathCaretStop* nearest_caret_stop(const EquationLayout& layout, float x, float y);
const MathCaretStop* find_caret_stop(const EquationLayout& layout, const MathPath& path, std::uint64_t off);

struct EquationNumberSplit {
  MList equation, number;
  std::uint64_t mark = 0;
};
std::optional<EquationNumberSplit> split_equation_number(const MList& nodes);

// ---- boxes and styles ----

void place_box(MathBox& parent, MathBox&& child, float dx, float dy);
void push_caret_stop(MathBox& box, const MathPath& path, std::uint64_t off, float x);
// The level scale of a style: 1, the script and the script-script scales.
float level_scale(const MathLayoutContext& ctx, MathStyle style);
float scaled_size(const MathLayoutContext& ctx, MathStyle style);

// The MATH constants by their index in the OpenType table.
enum class MathConst : std::uint8_t {
  mathLeading, axisHeight, accentBaseHeight, flattenedAccentBaseHeight, subscriptShiftDown, subscriptTopMax,
  subscriptBaselineDropMin, superscriptShiftUp, superscriptShiftUpCramped, superscriptBottomMin,
  superscriptBaselineDropMax, subSuperscriptGapMin, superscriptBottomMaxWithSubscript, spaceAfterScript,
  upperLimitGapMin, upperLimitBaselineRiseMin, lowerLimitGapMin, lowerLimitBaselineDropMin, stackTopShiftUp,
  stackTopDisplayStyleShiftUp, stackBottomShiftDown, stackBottomDisplayStyleShiftDown, stackGapMin,
  stackDisplayStyleGapMin, stretchStackTopShiftUp, stretchStackBottomShiftDown, stretchStackGapAboveMin,
  stretchStackGapBelowMin, fractionNumeratorShiftUp, fractionNumeratorDisplayStyleShiftUp,
  fractionDenominatorShiftDown, fractionDenominatorDisplayStyleShiftDown, fractionNumeratorGapMin,
  fractionNumDisplayStyleGapMin, fractionRuleThickness, fractionDenominatorGapMin, fractionDenomDisplayStyleGapMin,
  skewedFractionHorizontalGap, skewedFractionVerticalGap, overbarVerticalGap, overbarRuleThickness,
  overbarExtraAscender, underbarVerticalGap, underbarRuleThickness, underbarExtraDescender, radicalVerticalGap,
  radicalDisplayStyleVerticalGap, radicalRuleThickness, radicalExtraAscender, radicalKernBeforeDegree,
  radicalKernAfterDegree
};
// C(name) at the style's size, or `fallback` × that size without MATH data.
float math_constant(const MathLayoutContext& ctx, MathStyle style, MathConst c, float fallback);
float axis_height(const MathLayoutContext& ctx, MathStyle style);

// ---- rows ----

std::vector<std::pair<std::uint8_t, std::uint8_t>> atom_classes(const std::vector<MathBox>& boxes);
std::vector<float> atom_spacing(const std::vector<MathBox>& boxes, MathStyle style, float size);
MathBox pack_row(std::vector<MathBox> boxes, MathStyle style, float size);
MathBox concat_boxes(std::vector<MathBox> boxes);
// The indexes of the boxes that take part in atom spacing (not transparent).
std::vector<std::size_t> spaced_box_indexes(const std::vector<MathBox>& boxes);

// ---- glyphs, runs and node lists ----

MathBox glyph_box(const fonts::FontFace& face, const fonts::MathData* math, std::uint32_t glyph, Rgb colour,
                  float size);
MathBox shape_math_text(const fonts::FontFace& math_face, const fonts::MathData* math, const fonts::FontFace& face,
                        std::string_view text, float size, std::uint32_t level, Rgb colour, bool embolden, bool slant);
MathBox char_box_with_fallback(const MathLayoutContext& ctx, char32_t c, float size);
// The parts of an assembly with every extender written `n` times.
std::vector<fonts::GlyphPart> expand_glyph_assembly(const std::vector<fonts::GlyphPart>& parts, std::uint64_t n);
std::optional<MathBox> construct_glyph(const MathLayoutContext& ctx, const fonts::GlyphConstruction& construction,
                                       bool vertical, float overlap, float target, float size);

struct LaidNode {
  std::uint64_t mark = 0;  // 1: an alignment mark
  MathBox box;
};
AtomClass math_char_class(char32_t c);
void layout_math_run(const MathLayoutContext& ctx, const MRun& run, MathStyle style, std::uint64_t base,
                     const MathPath& path, std::vector<LaidNode>& out);
MathBox text_box_with_carets(const fonts::FontFace& math_face, const fonts::MathData* math,
                             const fonts::FontFace& face, std::string_view text, float size, std::uint32_t level,
                             Rgb colour, bool embolden, bool slant, const MathPath& path, std::uint64_t base);
std::optional<MathBox> operator_char_box(const MathLayoutContext& ctx, const MathBox& source, char32_t c,
                                         MathStyle style);
MathBox stretchy_delimiter_box(const MathLayoutContext& ctx, char32_t c, MathStyle style, bool stretch,
                               bool centre_on_content, float a, float d);
std::optional<MathBox> horizontal_variant_box(const MathLayoutContext& ctx, std::uint32_t glyph, float target,
                                              float size);

std::vector<MathNodeBox> layout_nodes(MathLayoutContext& ctx, const MList& nodes, MathStyle style,
                                      std::uint32_t depth, std::uint64_t base);
MathBox layout_node_list(MathLayoutContext& ctx, const MList& nodes, MathStyle style, std::uint32_t depth);
MathBox placeholder_box(const MathLayoutContext& ctx, MathStyle style);

// Scripts and limits.
MathBox attach_scripts(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> sub,
                       std::optional<MathBox> sup, MathStyle style, bool base_is_glyph);
MathBox stack_limits(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> lower,
                     std::optional<MathBox> upper, MathStyle style, float italic, bool large_op);

// Arrays.
struct MathRow {
  MathBox box;
  float x = 0;
};
struct StackedRows {
  MathBox box;
  std::vector<float> baselines;
};
StackedRows stack_rows(const MathLayoutContext& ctx, std::vector<MathRow> rows, MathStyle style, float gap,
                       float min_distance);
StackedRows layout_eq_array(MathLayoutContext& ctx, const std::vector<MList>& rows, MathStyle style,
                            std::uint32_t depth);

// A row of an equation array split at its number mark; `split_at` is the
// mark's position, -1 for a row without one (then `content` is the row).
struct EquationRowParts {
  MList content, number;
  std::int64_t split_at = -1;
};
std::vector<EquationRowParts> split_equation_array_rows(const std::vector<MList>& rows, std::size_t limit);

// ---- display line breaking ----

struct MathBreak {
  bool forced = false;
  std::uint8_t aln_at = 0;
  std::optional<std::size_t> repeat;
};
using MathBreakMap = std::map<std::size_t, MathBreak>;
// The boxes of an operator repeated at a line break: the one put first on
// the next line, and the one that replaces it at the end of the breaking
// line when the sign changes.
struct RepeatedOperatorGlyph {
  std::optional<MathBox> line_end;
  MathBox line_start;
};
using RepeatedOperatorGlyphs = std::unordered_map<std::size_t, RepeatedOperatorGlyph>;
RepeatedOperatorGlyphs collect_repeated_operator_glyphs(const MathBreakMap& breaks, const std::vector<MathBox>& boxes,
                                                        const MathProps& props, const MathLayoutContext& ctx,
                                                        MathStyle style);
MathBox break_display_lines(const MathLayoutContext& ctx, std::vector<MathBox> boxes, float width,
                            const MathProps& props, MathStyle style);

// ---- limits ----
inline constexpr std::uint32_t MAX_MATH_DEPTH = 64;
inline constexpr std::uint64_t MAX_MATH_NODES = 200'000;
inline constexpr std::size_t MAX_ARRAY_ROWS = 1000;
inline constexpr std::size_t MAX_MATRIX_CELLS = 64;

}  // namespace tavix::word::layout
