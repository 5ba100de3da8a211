/*
 * Writes layout and drawing records as nested text like `Rect { x: .., y: .. }`, appended to a
 * string the caller passes. Two overload sets call each other: a debug_text function names a
 * record's fields and hands the values to `record` or `tuple`, these call `put` for each value,
 * and `put` for a listed record calls its debug_text again. Lists, optionals and pointers recurse
 * through `put` templates, and types without a form here fall to append_debug_form. Nothing but
 * the string is carried along, so nesting follows the call depth.
 */
#include "word/layout/debug_text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "word/doc/debug_form.h"
#include "word/doc/enum_names.h"

namespace tavix::word::layout {
namespace {
// Named: in a unity build the anonymous namespaces of the library's files
// are one.
namespace dump_text {

// ---- forward declarations: the forms call each other ----

void put(std::string& o, bool v);
// These declarations decide what the templates below can see. An unqualified call in a template
// finds overloads declared before it, and lookup by argument searches the namespaces of the
// argument types, which for layout and model records do not include dump_text. An overload added
// without a declaration here can therefore be passed over in favour of the generic form.
void put(std::string& o, float v);
void put(std::string& o, double v);
void put(std::string& o, const std::string& v);
// bool is excluded so that it stays with its own overload and prints as a word, not as 1 or 0.
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
void put(std::string& o, I v);
// The holder templates nest freely: a vector of optional floats goes through the vector form, the
// optional form and the float form in turn. For such standard types lookup by argument would
// search std alone, so these have to be declared up front.
template <class T>
void put(std::string& o, const std::optional<T>& v);
template <class T>
void put(std::string& o, const std::vector<T>& v);
template <class T, std::size_t N>
void put(std::string& o, const std::array<T, N>& v);
template <class A, class B>
void put(std::string& o, const std::pair<A, B>& v);
template <class A, class B, class C>
void put(std::string& o, const std::tuple<A, B, C>& v);
// Matches pointers to const; a shared_ptr to a non-const type would take the generic class form
// instead.
template <class T>
void put(std::string& o, const std::shared_ptr<const T>& v);
template <class T>
void put(std::string& o, const Boxed<T>& v);
template <class T>
void put(std::string& o, const SharedBox<T>& v);

// Without this overload a face pointer would convert to bool and print as true or false.
void put(std::string& o, const FontFace* v);
void put(std::string& o, StoryRef v);
void put(std::string& o, const BlockPath& v);
void put(std::string& o, const Point& v);
// For the same type a plain function is preferred to a template, so listing an enumeration or
// record here is what takes it away from the generic form at the end of the list.
void put(std::string& o, ClusterKind v);
void put(std::string& o, LineEnd v);
void put(std::string& o, MathItem::Kind v);
void put(std::string& o, ShapeKind v);
void put(std::string& o, GraphicKind v);
void put(std::string& o, GraphicTextAlign v);
void put(std::string& o, ChartKind v);
void put(std::string& o, LegendPos v);
void put(std::string& o, SmartArtLayout v);
void put(std::string& o, SmartArtColors v);
void put(std::string& o, InkTool v);
void put(std::string& o, WrapKind v);
void put(std::string& o, const HyphenGlyph& v);
void put(std::string& o, const RubyLayout::RubyGlyph& v);
void put(std::string& o, const AtomicText& v);
void put(std::string& o, const ParaLayout::DropCap& v);
void put(std::string& o, const ParaLayout::PositionalTab& v);
void put(std::string& o, const MathItem& v);
void put(std::string& o, const MathGlyph& v);
void put(std::string& o, const MathCaretStop& v);
void put(std::string& o, const Shadow& v);
void put(std::string& o, const Glow& v);
void put(std::string& o, const word::GraphicItem::Shape& v);
void put(std::string& o, const word::GraphicItem::Path& v);
void put(std::string& o, const word::GraphicItem::Text& v);
void put(std::string& o, const word::GraphicItem::Image& v);

// The records this file dumps (the page item's converting constructor
// would take any value, so each is named), then those of the model's
// diagnostic form.
void put(std::string& o, const ParaLayout& v) { layout::debug_text(v, o); }
// The argument order flips here: `put` takes the output first, debug_text the value first. The
// `layout::` prefix selects the writers of this namespace; word::debug_text, used for strings,
// returns its text instead.
void put(std::string& o, const ResolvedPara& v) { layout::debug_text(v, o); }
void put(std::string& o, const ResolvedChar& v) { layout::debug_text(v, o); }
void put(std::string& o, const Line& v) { layout::debug_text(v, o); }
void put(std::string& o, const Cluster& v) { layout::debug_text(v, o); }
void put(std::string& o, const Glyph& v) { layout::debug_text(v, o); }
void put(std::string& o, const StyleRun& v) { layout::debug_text(v, o); }
void put(std::string& o, const VisCl& v) { layout::debug_text(v, o); }
void put(std::string& o, const Label& v) { layout::debug_text(v, o); }
void put(std::string& o, const LabelRun& v) { layout::debug_text(v, o); }
void put(std::string& o, const RubyLayout& v) { layout::debug_text(v, o); }
void put(std::string& o, const Enclosed& v) { layout::debug_text(v, o); }
void put(std::string& o, const EquationLayout& v) { layout::debug_text(v, o); }
void put(std::string& o, const LayoutBlock& v) { layout::debug_text(v, o); }
void put(std::string& o, const ::tavix::word::Graphic& v) { layout::debug_text(v, o); }
// Spelled in full because the plain name GraphicItem in this namespace is the page item, which has
// a rectangle and a path into the document, while this one is an element inside a drawing.
void put(std::string& o, const ::tavix::word::GraphicItem& v) { layout::debug_text(v, o); }
void put(std::string& o, const PathSeg& v) { layout::debug_text(v, o); }
void put(std::string& o, const Freeform& v) { layout::debug_text(v, o); }
void put(std::string& o, const FreePath& v) { layout::debug_text(v, o); }
void put(std::string& o, const ShapeEffects& v) { layout::debug_text(v, o); }
void put(std::string& o, const ShapeExtra& v) { layout::debug_text(v, o); }
void put(std::string& o, const ConnEnd& v) { layout::debug_text(v, o); }
void put(std::string& o, const ChartSpec& v) { layout::debug_text(v, o); }
void put(std::string& o, const ChartSeries& v) { layout::debug_text(v, o); }
void put(std::string& o, const SmartArtSpec& v) { layout::debug_text(v, o); }
void put(std::string& o, const SmartArtItem& v) { layout::debug_text(v, o); }
void put(std::string& o, const Embedded& v) { layout::debug_text(v, o); }
void put(std::string& o, const EmbeddedRef& v) { layout::debug_text(v, o); }
void put(std::string& o, const Rotation& v) { layout::debug_text(v, o); }
void put(std::string& o, const Rect& v) { layout::debug_text(v, o); }
// The last resort for classes and enumerations that have no overload above. The constraint keeps
// numbers and pointers out, so they reach their own overloads.
template <class T>
  requires(std::is_class_v<T> || std::is_enum_v<T>)
void put(std::string& o, const T& v) {
  append_debug_form(o, v);
}

// `Name { a: .., b: .. }` with the field names given space-separated in the
// order of the values; the name alone without fields.
template <class... T>
void record(std::string& o, std::string_view name, std::string_view names, const T&... values) {
  // Names and values are matched by position alone, so both lists have to be changed together. A
  // value beyond the last name prints with an empty label, and a surplus name is dropped without
  // notice. The names "id site" with the integers 4 and 1 and the record name ConnEnd give
  // `ConnEnd { id: 4, site: 1 }`.
  o += name;
  bool first = true;
  // The comma fold after the lambda runs it from left to right, which is what pairs each value
  // with the next name.
  const auto one = [&](const auto& value) {
    // Cuts one word off the front: "x y w" gives x and leaves "y w". At the last word find returns
    // npos, substr then takes the whole rest, and `names` becomes empty.
    const std::size_t end = names.find(' ');
    const std::string_view field = names.substr(0, end);
    names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
    o += first ? " { " : ", ";
    first = false;
    o += field;
    o += ": ";
    put(o, value);
  };
  (one(values), ...);
  if (!first) o += " }";
}

// `Name(a, b)`.
template <class... T>
void tuple(std::string& o, std::string_view name, const T&... values) {
  // Unlike `record`, the brackets are written even without values, and an empty name leaves a bare
  // `(a, b)`.
  o += name;
  o += '(';
  bool first = true;
  ((o += first ? "" : ", ", first = false, put(o, values)), ...);
  o += ')';
}

// A variant name from its table, the number when it is outside.
template <std::size_t N>
void name_of(std::string& o, const std::array<std::string_view, N>& names, std::size_t i) {
  // The number keeps an unlisted value visible and the table access in range: with 5 names, index
  // 7 prints as 7.
  if (i < N) o += names[i];
  else o += std::to_string(i);
}

// The model's enumerations by their variant names ("roundedRectangle" is
// RoundedRectangle).
template <class E>
void model_enum(std::string& o, E v) {
  // The names come from the model, so there is no table here to keep in step with the enumeration.
  const std::string_view name = enum_name(v);
  if (name.empty()) {
    o += std::to_string(std::uint64_t(v));
    return;
  }
  // The empty case has returned, so name[0] exists. Just the first letter changes, and only if it
  // is a to z; a capital or a digit stays.
  o += char(name[0] >= 'a' && name[0] <= 'z' ? name[0] - 'a' + 'A' : name[0]);
  o += name.substr(1);
}

// ---- primitive values ----

void put(std::string& o, bool v) { o += v ? "true" : "false"; }
void put(std::string& o, float v) { o += debug_float(v); }
void put(std::string& o, double v) { o += debug_float(v); }
void put(std::string& o, const std::string& v) { o += word::debug_text(v); }
template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
void put(std::string& o, I v) {
  // The two casts keep the sign: -1 prints as -1, where an unsigned cast would give
  // 18446744073709551615. Narrow types print as numbers, not characters.
  if constexpr (std::is_signed_v<I>) o += std::to_string(std::int64_t(v));
  else o += std::to_string(std::uint64_t(v));
}
// An optional value, or a held record counted by its value (equal records
// in two layouts give the same text).
template <class Held>
void put_held(std::string& o, const Held& v) {
  // Asks for no more than a test for presence and a dereference, which is why optionals, shared
  // pointers and both box types can share it. Nesting stays readable: an optional holding an empty
  // optional gives `Some(None)`, an empty outer one `None`.
  if (!v) {
    o += "None";
    return;
  }
  o += "Some(";
  put(o, *v);
  o += ')';
}
template <class T>
void put(std::string& o, const std::optional<T>& v) {
  put_held(o, v);
}
template <class Range>
void put_list(std::string& o, const Range& items) {
  // An empty list prints as `[]`, so it can be told from an absent one, which prints `None`.
  o += '[';
  bool first = true;
  for (const auto& item : items) {
    if (!first) o += ", ";
    first = false;
    put(o, item);
  }
  o += ']';
}
template <class T>
void put(std::string& o, const std::vector<T>& v) {
  put_list(o, v);
}
template <class T, std::size_t N>
void put(std::string& o, const std::array<T, N>& v) {
  put_list(o, v);
}
template <class A, class B>
void put(std::string& o, const std::pair<A, B>& v) {
  // The empty name gives a plain bracketed pair: 3 and 7 print as `(3, 7)`.
  tuple(o, "", v.first, v.second);
}
template <class A, class B, class C>
void put(std::string& o, const std::tuple<A, B, C>& v) {
  tuple(o, "", std::get<0>(v), std::get<1>(v), std::get<2>(v));
}
template <class T>
void put(std::string& o, const std::shared_ptr<const T>& v) {
  // The record behind the pointer is written out, not its address, so a record shared by several
  // holders appears in full at each of them.
  put_held(o, v);
}
template <class T>
void put(std::string& o, const Boxed<T>& v) {
  put_held(o, v);
}
template <class T>
void put(std::string& o, const SharedBox<T>& v) {
  put_held(o, v);
}

void put(std::string& o, const FontFace* v) {
  // A missing face prints like an empty optional, but a present one has no `Some(..)` around it.
  // Three fields identify the face; nothing else of it is written.
  if (!v) {
    o += "None";
    return;
  }
  tuple(o, "Face", v->family, v->style, v->id);
}
void put(std::string& o, StoryRef v) {
  // The part number is written for stories outside the body alone, so whatever a body reference
  // holds there does not make two dumps differ.
  if (v.is_body()) o += "Body";
  else tuple(o, "Part", v.part);
}
void put(std::string& o, const BlockPath& v) {
  // Writes the indices from the outermost inward, for example `Path([2, 0, 1])`; an empty path
  // gives `Path([])`.
  o += "Path([";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) o += ", ";
    o += std::to_string(v[i]);
  }
  o += "])";
}
void put(std::string& o, const Point& v) { record(o, "Point", "x y", v.x, v.y); }

// ---- enumerations ----

void put(std::string& o, ClusterKind v) {
  // A name's position is the enumerator's numeric value, so the order here has to follow the
  // enumeration. An enumerator inserted in the middle would shift the names after it, while one
  // added at the end prints as its number until it is listed.
  static constexpr std::array<std::string_view, 8> kNames{"Text",        "Space",  "Tab",   "LineBreak",
                                                          "PageBreak",   "ColumnBreak", "Object", "Marker"};
  name_of(o, kNames, std::size_t(v));
}
void put(std::string& o, LineEnd v) {
  static constexpr std::array<std::string_view, 5> kNames{"Wrap", "LineBreak", "PageBreak", "ColumnBreak", "Para"};
  name_of(o, kNames, std::size_t(v));
}
void put(std::string& o, MathItem::Kind v) {
  static constexpr std::array<std::string_view, 3> kNames{"Glyphs", "Rect", "Line"};
  name_of(o, kNames, std::size_t(v));
}
// From here on the names come from model_enum, which needs no table in this file.
void put(std::string& o, ShapeKind v) { model_enum(o, v); }
void put(std::string& o, GraphicKind v) { model_enum(o, v); }
void put(std::string& o, GraphicTextAlign v) { model_enum(o, v); }
void put(std::string& o, ChartKind v) { model_enum(o, v); }
void put(std::string& o, LegendPos v) { model_enum(o, v); }
void put(std::string& o, SmartArtLayout v) { model_enum(o, v); }
void put(std::string& o, SmartArtColors v) { model_enum(o, v); }
void put(std::string& o, InkTool v) { model_enum(o, v); }
void put(std::string& o, WrapKind v) { model_enum(o, v); }

// ---- parts of the layout records ----

void put(std::string& o, const HyphenGlyph& v) { record(o, "HyphenGlyph", "style gid adv", v.style, v.gid, v.adv); }
void put(std::string& o, const RubyLayout::RubyGlyph& v) {
  record(o, "RubyGlyph", "style gid x dy", v.style, v.gid, v.x, v.dy);
}
void put(std::string& o, const AtomicText& v) { record(o, "AtomicText", "text cluster sources", v.text, v.cluster, v.sources); }
void put(std::string& o, const ParaLayout::DropCap& v) {
  record(o, "DropCap", "clusters lines indent", v.clusters, v.lines, v.indent);
}
// (cluster, alignment, relative to, leader).
void put(std::string& o, const ParaLayout::PositionalTab& v) {
  // Written out by hand because alignment, relative_to and leader are indices into these tables;
  // `tuple` would print them as bare numbers. Cluster 4 with 2, 0 and 1 gives `(4, Right, Margin,
  // Dot)`.
  static constexpr std::array<std::string_view, 3> kAlign{"Left", "Center", "Right"};
  static constexpr std::array<std::string_view, 2> kRelative{"Margin", "Indent"};
  static constexpr std::array<std::string_view, 5> kLeader{"None", "Dot", "Hyphen", "Underscore", "MiddleDot"};
  o += '(';
  put(o, v.cluster);
  o += ", ";
  name_of(o, kAlign, v.alignment);
  o += ", ";
  name_of(o, kRelative, v.relative_to);
  o += ", ";
  name_of(o, kLeader, v.leader);
  o += ')';
}
void put(std::string& o, const MathGlyph& v) { record(o, "MathGlyph", "id x y", v.id, v.x, v.y); }
void put(std::string& o, const MathItem& v) {
  // The fields are written whatever the kind, including those a rectangle or line has no use for,
  // so items of different kinds line up field by field.
  record(o, "MathItem", "kind glyphs text face size embolden slant x y w h x2 y2 stroke dashed colour placeholder",
         v.kind, v.glyphs, v.text, v.face, v.size, v.embolden, v.slant, v.x, v.y, v.w, v.h, v.x2, v.y2, v.stroke,
         v.dashed, v.colour, v.placeholder);
}
void put(std::string& o, const MathCaretStop& v) {
  // The text uses its own labels: the record prints as Slot, `above` as a and `below` as d. Search
  // a dump for those, not for the member names.
  record(o, "Slot", "path off x y a d", v.path, v.off, v.x, v.y, v.above, v.below);
}
void put(std::string& o, const Shadow& v) {
  record(o, "Shadow", "color transparency blur distance angle rot_with_shape", v.color, v.transparency, v.blur,
         v.distance, v.angle, v.rot_with_shape);
}
void put(std::string& o, const Glow& v) { record(o, "Glow", "color size transparency", v.color, v.size, v.transparency); }
void put(std::string& o, const word::GraphicItem::Shape& v) {
  // Page items and inline objects also print records headed `Shape`. The drawing element has
  // `rect` and `kind` together, the page item has `rect` but no `kind`, and the inline object has
  // `kind` but no `rect`.
  record(o, "Shape", "rect kind fill stroke stroke_width", v.rect, v.kind, v.fill, v.stroke, v.stroke_width);
}
void put(std::string& o, const word::GraphicItem::Path& v) {
  record(o, "Path", "segs fill stroke stroke_width", v.segs, v.fill, v.stroke, v.stroke_width);
}
void put(std::string& o, const word::GraphicItem::Text& v) {
  record(o, "Text", "rect text size color bold align font rotation", v.rect, v.text, v.size, v.color, v.bold, v.align,
         v.font, v.rotation);
}
void put(std::string& o, const word::GraphicItem::Image& v) { record(o, "Image", "rect media", v.rect, v.media); }

// A cluster's kind, an object's with the object's index.
struct KindOf {
  // Joins two members into one value so that `record` can print them under a single name. As this
  // type lives in dump_text, lookup by argument finds its `put` from inside `record` although it
  // is declared after that template.
  ClusterKind kind;
  std::uint32_t object;
};
void put(std::string& o, const KindOf& v) {
  // The index is shown for objects alone, as in `Object(3)`; for other kinds it is ignored.
  if (v.kind == ClusterKind::Object) tuple(o, "Object", v.object);
  else put(o, v.kind);
}

}  // namespace dump_text
}  // namespace

using dump_text::put;
using dump_text::record;
using dump_text::tuple;

// ---- layout records ----

void debug_text(const ParaLayout& v, std::string& o) {
  // The adjacent literals join into one string, so every line but the last needs its trailing
  // space. Without the one after hyph_after, that name would fuse with bidi_levels and every later
  // value would print under the label of its neighbour.
  record(o, "ParaLayout",
         "rp styles glyphs clusters lines label height text_len has_page_fields notes issues drop_cap hyph_after "
         "bidi_levels drop_cap_w maths rubies displays ptabs left_out shown enclosures auto_space",
         v.rp, v.styles, v.glyphs, v.clusters, v.lines, v.label, v.height, v.text_len, v.has_page_fields, v.notes,
         v.issues, v.drop_cap, v.hyph_after, v.bidi_levels, v.drop_cap_w, v.maths, v.rubies, v.displays, v.ptabs,
         v.left_out, v.shown, v.enclosures, v.auto_space);
}

void debug_text(const ResolvedPara& v, std::string& o) {
  // Fields are printed whether or not they are set, an empty optional as `None`, so two dumps can
  // be compared field by field. The same trailing spaces matter here.
  record(o, "ResolvedPara",
         "style align indent_left indent_right indent_first space_before space_after before_auto after_auto "
         "line_spacing contextual_spacing mirror_indents keep_next keep_lines page_break_before widow_control "
         "outline_level numbering tabs shading borders bidi drop_cap drop_cap_margin drop_cap_distance drop_cap_font "
         "frame suppress_hyphens suppress_line_numbers kinsoku word_wrap overflow_punct top_line_punct auto_space_de "
         "auto_space_dn snap_to_grid indent_chars",
         v.style, v.align, v.indent_left, v.indent_right, v.indent_first, v.space_before, v.space_after, v.before_auto,
         v.after_auto, v.line_spacing, v.contextual_spacing, v.mirror_indents, v.keep_next, v.keep_lines,
         v.page_break_before, v.widow_control, v.outline_level, v.numbering, v.tabs, v.shading, v.borders, v.bidi,
         v.drop_cap, v.drop_cap_margin, v.drop_cap_distance, v.drop_cap_font, v.frame, v.suppress_hyphens,
         v.suppress_line_numbers, v.kinsoku, v.word_wrap, v.overflow_punct, v.top_line_punct, v.auto_space_de,
         v.auto_space_dn, v.snap_to_grid, v.indent_chars);
}

void debug_text(const ResolvedChar& v, std::string& o) {
  // Names and values break their lines at different places, so count fields, not lines, when
  // adding one in the middle.
  record(o, "ResolvedChar",
         "font size bold italic underline underline_color strike double_strike color highlight shading border "
         "vert_align caps small_caps hidden spacing scale position kern ligatures outline shadow emboss engrave "
         "text_effects link ins del fmt no_proof lang rtl cs font_cs font_ea size_cs bold_cs italic_cs",
         v.font, v.size, v.bold, v.italic, v.underline, v.underline_color, v.strike, v.double_strike, v.color,
         v.highlight, v.shading, v.border, v.vert_align, v.caps, v.small_caps, v.hidden, v.spacing, v.scale,
         v.position, v.kern, v.ligatures, v.outline, v.shadow, v.emboss, v.engrave, v.text_effects, v.link, v.ins,
         v.del, v.fmt, v.no_proof, v.lang, v.rtl, v.cs, v.font_cs, v.font_ea, v.size_cs, v.bold_cs, v.italic_cs);
}

void debug_text(const Line& v, std::string& o) {
  record(o, "Line",
         "top height baseline text_asc text_desc c0 c1 xs leaders end start stop left right hyphen beside vis rtl",
         v.top, v.height, v.baseline, v.text_asc, v.text_desc, v.c0, v.c1, v.xs, v.leaders, v.end, v.start, v.stop,
         v.left, v.right, v.hyphen, v.beside, v.vis, v.rtl);
}

void debug_text(const Cluster& v, std::string& o) {
  // `kind` stands for two members, the kind and the object index, so there is one name fewer than
  // there are members printed.
  record(o, "Cluster", "start end adv kind style g0 g1 break_after obj_h obj_d dot", v.start, v.end, v.adv,
         dump_text::KindOf{v.kind, v.object}, v.style, v.g0, v.g1, v.break_after, v.obj_h, v.obj_d, v.dot);
}

void debug_text(const Glyph& v, std::string& o) { record(o, "Glyph", "gid dx dy", v.gid, v.dx, v.dy); }

void debug_text(const StyleRun& v, std::string& o) {
  record(o, "StyleRun", "face size synth_bold synth_italic rc ascent descent shift", v.face, v.size, v.synth_bold,
         v.synth_italic, v.rc, v.ascent, v.descent, v.shift);
}

void debug_text(const VisCl& v, std::string& o) { record(o, "VisCl", "x w level", v.x, v.w, v.level); }

void debug_text(const Label& v, std::string& o) {
  record(o, "Label", "text ascent style glyphs runs x width", v.text, v.ascent, v.style, v.glyphs, v.runs, v.x,
         v.width);
}

void debug_text(const LabelRun& v, std::string& o) {
  // `glyphs` here is the pair of g0 and g1, not a list of glyphs as in Label. The temporary pair
  // lives until `record` returns, which is long enough as the text is written at once.
  record(o, "LabelRun", "style glyphs text", v.style, std::pair(v.g0, v.g1), v.text);
}

void debug_text(const RubyLayout& v, std::string& o) {
  record(o, "RubyLayout", "cluster glyphs text ranges raise", v.cluster, v.glyphs, v.text, v.ranges, v.raise);
}

void debug_text(const Enclosed& v, std::string& o) {
  record(o, "Enclosed", "kind x top w h stroke", v.kind, v.x, v.top, v.w, v.h, v.stroke);
}

void debug_text(const EquationLayout& v, std::string& o) {
  // Prints as MathLayout, with `carets` under the label slots; its entries come out as the Slot
  // records above.
  record(o, "MathLayout", "width ascent descent items slots", v.width, v.ascent, v.descent, v.items, v.carets);
}

// ---- the items of a page ----

void debug_text(const LayoutBlock& item, std::string& o) {
  // Tries the item types one after another and writes the first that matches. An item of a type
  // not named in this chain adds nothing to the text, so a new item type needs a branch here to
  // show up in a dump.
  if (const auto* l = item.as<LinesItem>()) {
    record(o, "Lines", "story path para l0 l1 x y turn", l->story, l->path, l->para, l->l0, l->l1, l->x, l->y, l->turn);
  } else if (const auto* f = item.as<FillItem>()) {
    record(o, "Fill", "rect color", f->rect, f->color);
  } else if (const auto* r = item.as<RuleItem>()) {
    record(o, "Rule", "x0 y0 x1 y1 border", r->x0, r->y0, r->x1, r->y1, r->border);
  } else if (const auto* i = item.as<ImageItem>()) {
    record(o, "Image", "rect media crop story path off spin", i->rect, i->media, i->crop, i->story, i->path, i->off,
           i->spin);
  } else if (const auto* s = item.as<ShapeItem>()) {
    record(o, "Shape", "rect fill stroke stroke_width spin story path off", s->rect, s->fill, s->stroke,
           s->stroke_width, s->spin, s->story, s->path, s->off);
  } else if (const auto* g = item.as<GraphicItem>()) {
    record(o, "Graphic", "rect story path off spin", g->rect, g->story, g->path, g->off, g->spin);
  } else if (const auto* c = item.as<ClipItem>()) {
    // The clipped items are page items themselves, so the list form leads back into this function
    // for each of them, to any depth.
    record(o, "Clip", "rect spin items", c->rect, c->spin, c->items);
  } else if (const auto* c = item.as<CellItem>()) {
    record(o, "Cell", "rect story path shading overflow", c->rect, c->story, c->path, c->shading, c->overflow);
  } else if (const auto* ob = item.as<ObjectItem>()) {
    record(o, "Object", "rect spin story path off text_box wrap origin", ob->rect, ob->spin, ob->story, ob->path,
           ob->off, ob->text_box, ob->wrap, ob->origin);
  }
}

// ---- drawing records ----

void debug_text(const ::tavix::word::Graphic& v, std::string& o) {
  record(o, "Graphic", "kind items w h source smart_art chart", v.kind, v.items, v.w, v.h, v.source, v.smart_art,
         v.chart);
}

void debug_text(const ::tavix::word::GraphicItem& v, std::string& o) {
  // Writes the held alternative's own record with no wrapper around it, so the head, such as
  // `Text` or `Path`, tells which one it is.
  std::visit([&](const auto& item) { put(o, item); }, v.v);
}

void debug_text(const PathSeg& v, std::string& o) {
  // Coordinates print without labels, so their order matters: a cubic lists its two control points
  // and then its end point. A segment that is none of the three named types prints as `Close`,
  // which has no coordinates.
  if (const auto* m = std::get_if<PathSeg::Move>(&v.v)) tuple(o, "Move", m->x, m->y);
  else if (const auto* l = std::get_if<PathSeg::Line>(&v.v)) tuple(o, "Line", l->x, l->y);
  else if (const auto* c = std::get_if<PathSeg::Cubic>(&v.v)) tuple(o, "Cubic", c->x1, c->y1, c->x2, c->y2, c->x, c->y);
  else o += "Close";
}

void debug_text(const Freeform& v, std::string& o) {
  // `paths` goes through the list form to FreePath, so the points appear inline, nested under
  // their path.
  record(o, "Freeform", "w h paths alpha ink order", v.w, v.h, v.paths, v.alpha, v.ink, v.order);
}

void debug_text(const FreePath& v, std::string& o) { record(o, "FreePath", "pts closed", v.pts, v.closed); }

void debug_text(const ShapeEffects& v, std::string& o) {
  record(o, "ShapeEffects", "shadow glow soft_edge", v.shadow, v.glow, v.soft_edge);
}

void debug_text(const ShapeExtra& v, std::string& o) {
  record(o, "ShapeExtra", "id warp start end arrow_start arrow_end corner dash fill_alpha", v.id, v.warp, v.start,
         v.end, v.arrow_start, v.arrow_end, v.corner, v.dash, v.fill_alpha);
}

void debug_text(const ConnEnd& v, std::string& o) { record(o, "ConnEnd", "id site", v.id, v.site); }

void debug_text(const ChartSpec& v, std::string& o) {
  // The series are written in full inside the chart through the ChartSeries form, in the order
  // they are stored.
  record(o, "ChartSpec", "kind categories series title legend data_labels", v.kind, v.categories, v.series, v.title,
         v.legend, v.data_labels);
}

void debug_text(const ChartSeries& v, std::string& o) { record(o, "ChartSeries", "name values", v.name, v.values); }

void debug_text(const SmartArtSpec& v, std::string& o) {
  record(o, "SmartArtSpec", "layout items colors", v.layout, v.items, v.colors);
}

void debug_text(const SmartArtItem& v, std::string& o) { record(o, "SmartArtItem", "text level", v.text, v.level); }

void debug_text(const Embedded& v, std::string& o) { record(o, "Embedded", "xml refs", v.xml, v.refs); }

void debug_text(const EmbeddedRef& v, std::string& o) {
  record(o, "EmbeddedRef", "id kind target external", v.id, v.kind, v.target, v.external);
}

void debug_text(const InlineObject::Shape& v, std::string& o) {
  // Reached by calling debug_text on the shape itself. There is no `put` overload for this type,
  // so a shape held in a field of another dumped record would take the generic form instead.
  record(o, "Shape", "kind w h fill stroke stroke_width story freeform effects extra", v.kind, v.w, v.h, v.fill,
         v.stroke, v.stroke_width, v.story, v.freeform, v.effects, v.extra);
}

// Gives the same text as the `put` for this enumeration. The prefix is needed because the using
// declarations bring in put, record and tuple but not model_enum.
void debug_text(ShapeKind v, std::string& o) { dump_text::model_enum(o, v); }

void debug_text(const Rotation& v, std::string& o) {
  // Prints as Spin, with `angle` under the label deg; the `spin` fields of page items that hold a
  // Rotation show up in this form.
  record(o, "Spin", "deg flip_h flip_v", v.angle, v.flip_h, v.flip_v);
}

void debug_text(const Rect& v, std::string& o) { record(o, "Rect", "x y w h", v.x, v.y, v.width, v.height); }

}  // namespace tavix::word::layout
