// Display lists: the one hand-over format between page layout and
// everything that paints a page (the PDF export, the raster painter, the
// canvas and the previews).
//
// A display list is a vector of `DisplayItem`; vector order is paint order,
// a later item covers an earlier one. Producers only append; painters walk
// the list front to back and recurse into the four group kinds, painting a
// nested list as one unit under its group's turn, rotation or bounds. There
// is no painter interface between the two sides: consumers match on the
// variant.
//
// The road of a page: `build_page_display_list` walks the page's second,
// third and first item lists (headers, footers, then the body), hands each
// `LayoutBlock` to `paint_page_item`, which sends paragraph fragments to
// `paint_paragraph_lines` and objects to the shape and graphic painters,
// then adds the change bars of tracked changes.
//
// Conventions: page coordinates in points, x to the right, y downwards,
// f32. Nothing here fails: missing paragraphs, objects, runs and revisions
// skip what they would have painted; non-finite rectangles become 0 and
// negative sizes 0. Every item owns its vectors and nested lists; only the
// font face is shared (faces are pinned for the life of the process).
#pragma once

#include "word/doc/document.h"
#include "word/doc/drawing.h"
#include "word/doc/text_effects.h"
#include "word/doc/text_warp.h"
#include "word/fonts/fontdb.h"
#include "word/layout/layout.h"
#include "word/layout/pages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tavix::word::layout {

// ---- display items ----

// 0 solid, 1 dotted, 2 dashed, 3 double, 4 wave; painters draw any other
// value solid.
enum class LineStyle : std::uint8_t { Solid = 0, Dotted = 1, Dashed = 2, Double = 3, Wave = 4 };

struct PlacedGlyph {
  std::uint32_t id = 0;
  float x = 0, y = 0;  // the glyph's origin on its baseline
  friend bool operator==(const PlacedGlyph&, const PlacedGlyph&) = default;
};

// verb 0 move to, 1 line to, 2 cubic to (two control points, then the end),
// 3 close.
struct StoredPathElement {
  std::uint32_t verb = 0;
  std::array<std::pair<float, float>, 3> pts{};
  friend bool operator==(const StoredPathElement&, const StoredPathElement&) = default;
};

// A 2-D geometry path with 64-bit points (the font outline element form).
using GeoPath = fonts::PathElements;

// The item kinds keep the names painters match on; they live in their own
// namespace because `Line` is also the name of a laid-out line.
namespace display {

struct DisplayItem;
using DisplayList = std::vector<DisplayItem>;

// The glyphs of one font at one size.
struct GlyphRun {
  std::vector<PlacedGlyph> glyphs;
  std::string text;  // the source text shown, for extraction; may be empty
  std::vector<std::pair<std::uint64_t, std::uint64_t>> text_ranges;  // one per glyph, or empty
  std::optional<std::string> link;
  const FontFace* font = nullptr;
  std::optional<Rgb> background;  // highlight, else shading
  float size = 0;
  float opacity = 1;  // 0 when an `EffectsText` paints the look
  std::uint8_t embolden = 0;
  std::uint8_t oblique = 0;
  Rgb color;
  friend bool operator==(const GlyphRun&, const GlyphRun&) = default;
};
struct FillRect {
  float x = 0, y = 0, w = 0, h = 0;
  float opacity = 1;
  Rgb color;
  std::uint8_t on_background = 0;  // 1: a run's highlight or shading
  friend bool operator==(const FillRect&, const FillRect&) = default;
};
struct Line {
  std::optional<Rgb> background;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width = 0;
  float opacity = 1;
  LineStyle style = LineStyle::Solid;
  Rgb color;
  friend bool operator==(const Line&, const Line&) = default;
};
struct Image {
  std::string media;
  std::string alt;
  Rect rect;
  std::array<float, 4> crop{};
  float opacity = 1;
  friend bool operator==(const Image&, const Image&) = default;
};
struct Shape {
  std::vector<float> dash;
  std::pair<std::int32_t, std::uint32_t> adjust{};
  Rect rect;
  ShapeEffects effects;  // empty: no effect
  std::optional<Rgb> fill;
  std::optional<Rgb> stroke;
  float stroke_width = 0;
  float fill_alpha = 1;   // the fill's own opacity; the outline stays opaque
  std::uint8_t kind = 0;  // shape kind; 0 rectangle
  friend bool operator==(const Shape&, const Shape&) = default;
};
struct Polyline {
  std::vector<std::pair<float, float>> points;
  float width = 0;
  float opacity = 1;
  Rgb color;
  friend bool operator==(const Polyline&, const Polyline&) = default;
};
struct PathItem {
  std::vector<StoredPathElement> elements;
  std::vector<float> dash;
  std::optional<Rgb> fill;
  std::optional<Rgb> stroke;
  float stroke_width = 0;
  float fill_alpha = 1;  // the fill's own opacity; the outline stays opaque
  friend bool operator==(const PathItem&, const PathItem&) = default;
};
struct TaggedGroup {
  std::string text;
  DisplayList items;
  std::uint8_t flag = 0;
};
// One formatting-mark character; no colour: the painter's mark colour.
struct MarkGlyph {
  char32_t ch = 0;
  std::optional<Rgb> color;
  float x = 0, y = 0;
  float size = 0;
  friend bool operator==(const MarkGlyph&, const MarkGlyph&) = default;
};
// Items laid out horizontally, landing at (ox + u, oy + v) for turn 0,
// (ox - v, oy + u) for turn 1 (clockwise) and (ox + v, oy - u) for turn 2.
struct TurnedGroup {
  DisplayList items;
  std::pair<float, float> origin{};
  std::uint8_t turn = 0;
};
struct RotatedGroup {
  DisplayList items;
  Rotation rotation;
  std::pair<float, float> center{};
};
struct ClipGroup {
  DisplayList items;
  Rect rect;
};
struct EffectsText {
  GeoPath path;
  Boxed<TextEffects> effects;  // resolved
  std::optional<Rgb> background;
  float opacity = 1;
  Rgb color;
};
// A formatting-mark text, drawn in "Source Sans 3" in the mark colour.
struct MarkLabel {
  std::string text;
  float x = 0, y = 0;
  float size = 0;
  friend bool operator==(const MarkLabel&, const MarkLabel&) = default;
};

struct DisplayItem {
  std::variant<GlyphRun, FillRect, Line, Image, Shape, Polyline, PathItem, TaggedGroup, MarkGlyph,
               TurnedGroup, RotatedGroup, ClipGroup, EffectsText, MarkLabel>
      v;
  DisplayItem() : v(FillRect{}) {}
  template <class T> DisplayItem(T item) : v(std::move(item)) {}
  template <class T> T* as() { return std::get_if<T>(&v); }
  template <class T> const T* as() const { return std::get_if<T>(&v); }
};

}  // namespace display

using display::ClipGroup;
using display::DisplayItem;
using display::DisplayList;
using display::EffectsText;
using display::FillRect;
using display::GlyphRun;
using display::MarkGlyph;
using display::MarkLabel;
using display::PathItem;
using display::Polyline;
using display::RotatedGroup;
using display::TaggedGroup;
using display::TurnedGroup;

GeoPath stored_path_to_bezier(const std::vector<StoredPathElement>& elements);

// The nested list of a group item, or none for the other kinds.
const DisplayList* group_items(const DisplayItem& item);

// ---- view options ----

enum class ChangedLines : std::uint8_t { Outside, Left, Right, None };
// How tracked insertions and deletions are marked.
enum class InsertMark : std::uint8_t { Underline, DoubleUnderline, Bold, Italic, Strikethrough, ColorOnly, None };
enum class DeleteMark : std::uint8_t {
  Strikethrough, DoubleStrikethrough, Hidden, Caret, Hash, Underline, ColorOnly, None, Bold, Italic, DoubleUnderline
};

struct FormattingMarks {
  bool tabs = false, spaces = false, paragraphs = false, hidden = false;
};

// The view options that painting reads.
struct RenderOptions {
  std::optional<Pos> excluded_object;  // an object being edited or dragged
  bool show_markup = true;
  bool comments = true;
  bool insertions_deletions = true;
  bool formatting = true;
  ChangedLines changed_lines = ChangedLines::Outside;
  std::optional<Rgb> changed_lines_color;  // none: 505050
  std::optional<Rgb> insert_color, delete_color, move_from_color, move_to_color;  // none: by author
  InsertMark insert_mark = InsertMark::Underline;
  InsertMark move_to_mark = InsertMark::DoubleUnderline;
  DeleteMark delete_mark = DeleteMark::Strikethrough;
  DeleteMark move_from_mark = DeleteMark::DoubleStrikethrough;
  FormattingMarks marks;
  bool all_marks = false;
  bool dim_back_lists = false;   // headers and footers at 0.45
  bool dim_front_list = false;   // the body at 0.45
  bool equation_extras = false;
  bool hide_ink = false;
  // Read by the raster renderer only.
  bool text_darkening = false;  // thicken small glyphs slightly
  bool dark_view = false;       // document colours through the dark view mappings
  Rgb page_color{255, 255, 255};    // when the document sets none
  Rgb accent_color{0x2B, 0x57, 0x9A};  // formatting marks and mark labels
  std::uint8_t dark_floor = 0x33;      // the darkest level the dark view maps to
};

inline constexpr float DIM_OPACITY = 0.45f;
inline constexpr std::size_t MAX_LEADER_GLYPHS = 2000;

// Characters that stay upright in top-to-bottom text (ideographs, kana,
// hangul, fullwidth forms); brackets and the prolonged sound mark turn with
// the line.
bool is_upright_char(char32_t c);
bool text_has_upright(std::string_view text);

// ---- entries ----

DisplayList build_page_display_list(const Document& doc, const LayoutPage& page, const RenderOptions& options);
// One floating object alone (with the text of its text box when
// `text_box` names the part laid out on the page), for the drag image.
DisplayList build_object_display_list(const Document& doc, const LayoutPage& page, const InlineObject& object,
                                      const Rect& frame, std::optional<std::uint32_t> text_box,
                                      const RenderOptions& options);

void paint_page_item(const Document& doc, const LayoutBlock& item, const RenderOptions& options,
                     const Rotation& parent, DisplayList& out, float opacity);
void paint_paragraph_lines(const Document& doc, StoryRef story, const IndexPath& path, const ParaLayout& layout,
                           std::uint64_t first_line, std::uint64_t end_line, float x0, float y0, float opacity,
                           const RenderOptions& options, bool vertical, DisplayList& out);

// ---- decorations ----

LineStyle border_line_style(BorderStyle style);
float border_line_width(BorderStyle style, float width);
void push_char_border_box(const Border& border, float x_left, float x_right, float top, float bottom,
                          DisplayList& out, float opacity);
void push_checkbox(float x, float y, float w, float h, bool checked, Rgb color, DisplayList& out, float opacity);

// ---- objects ----

// `items` wrapped in a `RotatedGroup` about the rectangle's centre, unless
// the rotation is the identity.
void wrap_rotation(DisplayList items, const Rotation& rotation, const Rect& rect, DisplayList& out);
// The box an inline object paints in, inside its wrap distances.
Rect object_box(const InlineObject* object, float x, float baseline, float width, float height);
void paint_inline_object(const InlineObject& object, const Rect& frame, const Rotation& parent, bool hide_ink,
                         float opacity, DisplayList& out);
void push_arrow_head(const std::vector<std::pair<float, float>>& points, Rgb color, float width, DisplayList& out);
// A drawing's items scaled from its w x h onto `frame`, in order; a text
// with a rotation turns about its rectangle's centre, and a drawing whose
// items reach past its own box is clipped to the frame.
DisplayList paint_graphic_object(std::string_view default_family, const Graphic& graphic, const Rect& frame,
                                 float opacity);
// How wide a drawing's text item is drawn at its own size, and its face's
// ascent and descent there (points): what `paint_graphic_object` places it
// by. None when no face draws it.
struct GraphicTextExtent {
  float width = 0, ascent = 0, descent = 0;
};
std::optional<GraphicTextExtent> graphic_text_extent(std::string_view default_family,
                                                     const word::GraphicItem::Text& text);

// ---- text effects ----

struct PaintStop {
  float offset = 0;
  Rgb color;
  float alpha = 1;
  friend bool operator==(const PaintStop&, const PaintStop&) = default;
};
struct SolidPaint {
  float alpha = 1;
  Rgb color;
  friend bool operator==(const SolidPaint&, const SolidPaint&) = default;
};
struct LinearGradientPaint {
  std::vector<PaintStop> stops;
  std::pair<float, float> start{}, end{};
  friend bool operator==(const LinearGradientPaint&, const LinearGradientPaint&) = default;
};
using LayerPaint = std::variant<SolidPaint, LinearGradientPaint>;

struct PaintLayer {
  GeoPath path;
  LayerPaint paint;
  std::int32_t kind = 0;  // 0 fill, 1 stroke
  float stroke_width = 0;
  std::uint8_t own = 0;   // 1: the text's own fill or outline
};

std::optional<TextEffects> run_text_effects(const ResolvedChar& style, Rgb color);
void embolden_text_effects(TextEffects& effects, Rgb base, float size);
// Every point of the path moved by (dx, dy), in the path's own double
// precision; closes are kept as they are.
GeoPath offset_path_commands(GeoPath path, double dx, double dy);
GeoPath glyph_outline_path(const FontFace& face, const std::vector<PlacedGlyph>& glyphs, bool oblique, float size);
std::vector<PaintLayer> effect_paint_layers(const GeoPath& path, const TextEffects& effects, Rgb base, float opacity);
std::optional<std::array<double, 4>> path_bounds(const GeoPath& path);

// ---- warped text ----

// The geometry of a preset text warp: a profile squeezes each vertical
// slice at fraction t between a top and a bottom edge (fractions of the box
// height); an arc bends the text along the ellipse inscribed in the box.
struct TextWarpShape {
  enum class Kind : std::uint8_t { NoWarp, Profile, Arc };
  enum class ProfileKind : std::uint8_t {
    Wave1, Chevron, ChevronInverted, Triangle, TriangleInverted, SlantUp, SlantDown, Inflate, Deflate
  };
  Kind kind = Kind::NoWarp;
  Rect box;
  ProfileKind profile = ProfileKind::Wave1;
  float amount = 0;
  bool upward = true;
  float start_angle = 0, sweep = 0;  // radians
  float thickness = 0;
};
TextWarpShape text_warp_shape(const TextWarp& warp, const Rect& box, float k);
// The outline flattened and mapped through the shape, relative to the text
// bounds (x0, y0, w, h).
GeoPath apply_text_warp(const GeoPath& path, const TextWarpShape& shape, float x0, float y0, float w, float h);
// The paragraphs of a warped text box: bent outlines, then unbent copies of
// every run at opacity 0 for text extraction; unwarped when the preset is
// not supported or there is no text.
void paint_warped_text(const Document& doc, const std::vector<const LayoutBlock*>& items, const Rect& rect,
                       const TextWarp& warp, const RenderOptions& options, DisplayList& out, float opacity);

// ---- revisions and marks ----

inline constexpr Rgb AUTHOR_COLORS[6] = {{176, 30, 143}, {30, 110, 176}, {46, 139, 62},
                                         {192, 90, 16},  {112, 60, 176}, {14, 124, 134}};
// Authors numbered by first appearance, names compared as bytes; an
// unknown name is 0.
std::uint32_t author_index(const std::vector<Revision>& revisions, std::string_view author);
float mark_text_width(std::string_view text, float size);

// ---- page item filters ----

struct WarpedTextBox {
  Rect rect;
  std::uint32_t text_box = 0;
  TextWarp warp;
};
struct OverflowingCell {
  IndexPath path;  // table path, row, cell
  StoryRef story;
  Rect rect;
};
std::optional<WarpedTextBox> warped_shape_of(const Document& doc, const LayoutBlock& item);
std::optional<OverflowingCell> overflowing_cell_of(const LayoutBlock& item);

}  // namespace tavix::word::layout
