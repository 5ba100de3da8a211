// The JSON form of the whole word-processing document: the descriptions of
// every record below the document root (stories, paragraphs, runs, tables,
// inline objects, drawings, equations, styles, numbering, sections, review
// records), the tagged forms and the reading and writing of a whole
// document.
//
// Keys are the lower camel case forms of the members' names, except where a
// description below spells one out ("inside_v", "move_name", the members of
// the inline objects and of the equation nodes). Tagged values carry their
// tag first when written; the reader finds the tag anywhere in the object.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "word/doc/chart.h"
#include "word/doc/content_control.h"
#include "word/doc/document.h"
#include "word/doc/drawing.h"
#include "word/doc/freeform.h"
#include "word/doc/inline_object.h"
#include "word/doc/line_dash.h"
#include "word/doc/math.h"
#include "word/doc/shape_effects.h"
#include "word/doc/smart_art.h"
#include "word/doc/table.h"
#include "word/doc/table_style.h"
#include "word/doc/text_effects.h"
#include "word/doc/text_warp.h"
#include "word/doc/wrap.h"
#include "word/json/doc_json.h"

namespace tavix::word {

// Names of the enumerations that the model names through functions.
template <> struct DocEnumNames<RevisionKind> {
  // The list holds names and no enumerators, so a name's place is its sole link to a value. A
  // change to the order of RevisionKind needs the same change here, or texts would silently take
  // another meaning.
  static constexpr std::string_view names[] = {"insert", "delete", "format"};
};
template <> struct DocEnumNames<MathSty> {
  // These words are part of the JSON format: renaming one makes texts that already use it
  // unreadable, even if the enumerator keeps its place.
  static constexpr std::string_view names[] = {"plain", "bold", "italic", "boldItalic"};
};
template <> struct DocEnumNames<MathScr> {
  // "roman" is the one value that an equation run leaves out when writing, so a text without the
  // key stands for it.
  static constexpr std::string_view names[] = {"roman", "script", "fraktur", "doubleStruck", "sansSerif", "monospace"};
};
template <> struct DocEnumNames<FracKind> {
  // The four forms of a fraction; the fraction record lets the key be missing and then keeps the
  // form of a fresh node.
  static constexpr std::string_view names[] = {"bar", "skewed", "linear", "noBar"};
};
template <> struct DocEnumNames<ScriptKind> {
  // "subSup" appears here and again in the names of LimLoc. The lists are separate
  // specialisations, so the same word can stand for unrelated values without a clash.
  static constexpr std::string_view names[] = {"sup", "sub", "subSup", "pre"};
};
template <> struct DocEnumNames<LimLoc> {
  // Two names for two places of the limits; the n-ary node gives this key no Need mark, unlike its
  // neighbours.
  static constexpr std::string_view names[] = {"undOvr", "subSup"};
};
template <> struct DocEnumNames<MathJc> {
  // Looks like ColJc with one more name in front, but the places differ: "center" is at 1 here and
  // at 0 there. The two lists cannot be merged or swapped.
  static constexpr std::string_view names[] = {"centerGroup", "center", "left", "right"};
};
template <> struct DocEnumNames<ColJc> {
  // The alignment of matrix columns, without the "centerGroup" that whole equations have.
  static constexpr std::string_view names[] = {"center", "left", "right"};
};

// Tags of the tagged values, in member order.
inline constexpr std::string_view kBlockKinds[] = {"para", "table"};
// The place of a name is the index of the alternative in TextFill, so "gradient" at 2 makes the
// reader build a TextFill::Gradient. A new fill goes at the same place in both.
inline constexpr std::string_view kTextFillTypes[] = {"none", "solid", "gradient"};
// "text" at 2 reads as GraphicItem::Text. The writer takes the tag by the same index, so a list
// out of step with the variant would label items wrongly without an error.
inline constexpr std::string_view kGraphicItemTypes[] = {"shape", "path", "text", "image"};
// The reader of path segments uses these places as plain numbers: 0 to 2 select the cases with
// coordinates, and 3 is the bare "close". Reordering the list means changing that switch as well.
inline constexpr std::string_view kPathSegNames[] = {"move", "line", "cubic", "close"};
// Sixteen tags in the order of the alternatives of MNode, from "run" at 0 to "phant" at 15.
// Reading "rad" finds 3 and builds alternative 3. The records for the nodes further down follow
// the same order, though nothing depends on where they stand.
inline constexpr std::string_view kMNodeTags[] = {"run",       "frac",   "script",  "rad",   "nary",     "delim",
                                                  "func",      "lim",    "acc",     "bar",   "borderBox", "boxed",
                                                  "groupChr",  "eqArr",  "matrix",  "phant"};

}  // namespace tavix::word

namespace tavix {

// Values with a form of their own (tagged values, points, dash patterns);
// defined with the document reader and writer.
#define TAVIX_DOC_JSON_CODEC(T)                   \
  template <>                                     \
  struct JsonCodec<T> {                           \
    static bool read(JsonReader& r, T& v);        \
    static void write(JsonWriter& w, const T& v); \
  }
// These specialisations are declared before the records on purpose: C++ requires an explicit
// specialisation to be declared before the first use that would otherwise instantiate the general
// template. A new type with a form of its own belongs in this list.
TAVIX_DOC_JSON_CODEC(word::SharedBlock);
TAVIX_DOC_JSON_CODEC(word::StoryBlocks);
// Runs have a codec for the whole list, not just for one run, since RunList is a type of its own
// with its own way of adding elements.
TAVIX_DOC_JSON_CODEC(word::RunList);
TAVIX_DOC_JSON_CODEC(word::InlineObject);
TAVIX_DOC_JSON_CODEC(word::ControlKind);
TAVIX_DOC_JSON_CODEC(word::GraphicItem);
// A text fill is tagged by "type" in the same object as its fields, so none of its alternatives
// may use "type" as a key.
TAVIX_DOC_JSON_CODEC(word::TextFill);
// Equation nodes are tagged by "t", which leaves "type" free but makes "t" unusable as a field key
// in any of the nodes.
TAVIX_DOC_JSON_CODEC(word::MNode);
TAVIX_DOC_JSON_CODEC(word::PathSeg);
// (a list of its own: a segment has no empty value to start from)
using DocPathSegs = std::vector<word::PathSeg>;
// The declaration names the alias, which is the same type as the vector, so it applies wherever a
// vector of segments is read or written.
TAVIX_DOC_JSON_CODEC(DocPathSegs);
using DocGraphicItems = std::vector<word::GraphicItem>;
// Graphic items need a list codec for the same reason as path segments: the reader appends a given
// starting item, an image, and then reads over it.
TAVIX_DOC_JSON_CODEC(DocGraphicItems);
// A dash is either a name or an object with its stops, so no single record description would fit
// it.
TAVIX_DOC_JSON_CODEC(word::LineDash);
// Written as an array of two integers, where Point is an array of two floats; the JSON shape alone
// does not tell them apart.
TAVIX_DOC_JSON_CODEC(word::WrapPoint);
TAVIX_DOC_JSON_CODEC(word::Point);
// Stands for its sides directly, with no object around them.
TAVIX_DOC_JSON_CODEC(word::PartialMargins);
TAVIX_DOC_JSON_CODEC(word::NoteSeparators);
// (the root's separators: left out when the document has none, never `null`)
using DocSeparators = std::optional<word::NoteSeparators>;
// A full specialisation for this one optional type, which lets it refuse null when read.
TAVIX_DOC_JSON_CODEC(DocSeparators);
using DocTableRegions = std::map<word::TableRegion, word::PartFormat>;
// The alias is needed by the macro: the comma between the map's two arguments would otherwise
// split them into two macro arguments.
TAVIX_DOC_JSON_CODEC(DocTableRegions);
#undef TAVIX_DOC_JSON_CODEC

}  // namespace tavix

namespace tavix::word {

// One description for the change record of each property type P. Both parts are required, so a
// change that lacks the old properties or the revision is refused, not filled in.
template <class P> struct DocRecord<PropChange<P>> : JsonFields<"PropChange"> {
  // The records with has_default true pass no Need mark below; the marks appear in those with
  // false, where a missing key may be an error.
  static constexpr bool has_default = false;
  // One body serves both directions: r is a changeable record when reading and a const one when
  // writing, and v handles the key with its member. A member added to the model but not here is
  // lost on writing. The attributes silence warnings in records without fields, such as
  // TextFill::None.
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    // Keep says when the writer may leave a key out, and Need what the reader does when it is
    // missing. Required makes that an error, while Own, used further down, keeps the value that a
    // fresh record starts with.
    v("rev", r.rev, Keep::Always, Need::Required);
    v("old", r.old, Keep::Always, Need::Required);
  }
};

// Each member is left out when unset, so text without direct formatting gives an empty object.
// Unset differs from false: bold set to false is written, as it can switch off what a style turns
// on, while a missing key says nothing about it.
template <> struct DocRecord<CharProps> : JsonFields<"CharProps"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("style", r.style, Keep::OmitUnset);
    v("font", r.font, Keep::OmitUnset);
    v("symFont", r.sym_font, Keep::OmitUnset);
    v("size", r.size, Keep::OmitUnset);
    v("bold", r.bold, Keep::OmitUnset);
    v("italic", r.italic, Keep::OmitUnset);
    v("underline", r.underline, Keep::OmitUnset);
    v("underlineColor", r.underline_color, Keep::OmitUnset);
    v("strike", r.strike, Keep::OmitUnset);
    v("doubleStrike", r.double_strike, Keep::OmitUnset);
    v("color", r.color, Keep::OmitUnset);
    v("highlight", r.highlight, Keep::OmitUnset);
    v("shading", r.shading, Keep::OmitUnset);
    v("border", r.border, Keep::OmitUnset);
    v("vertAlign", r.vert_align, Keep::OmitUnset);
    v("caps", r.caps, Keep::OmitUnset);
    v("smallCaps", r.small_caps, Keep::OmitUnset);
    v("hidden", r.hidden, Keep::OmitUnset);
    v("spacing", r.spacing, Keep::OmitUnset);
    v("scale", r.scale, Keep::OmitUnset);
    v("position", r.position, Keep::OmitUnset);
    v("kern", r.kern, Keep::OmitUnset);
    v("ligatures", r.ligatures, Keep::OmitUnset);
    v("outline", r.outline, Keep::OmitUnset);
    v("shadow", r.shadow, Keep::OmitUnset);
    v("emboss", r.emboss, Keep::OmitUnset);
    v("engrave", r.engrave, Keep::OmitUnset);
    v("textEffects", r.text_effects, Keep::OmitUnset);
    v("lang", r.lang, Keep::OmitUnset);
    v("noProof", r.no_proof, Keep::OmitUnset);
    v("rtl", r.rtl, Keep::OmitUnset);
    v("cs", r.cs, Keep::OmitUnset);
    // The keys ending in Cs and Ea are set apart from the plain ones and are not derived from them
    // here: a text giving "size" alone leaves sizeCs unset.
    v("fontCs", r.font_cs, Keep::OmitUnset);
    v("fontEa", r.font_ea, Keep::OmitUnset);
    v("sizeCs", r.size_cs, Keep::OmitUnset);
    v("boldCs", r.bold_cs, Keep::OmitUnset);
    v("italicCs", r.italic_cs, Keep::OmitUnset);
    v("langBidi", r.lang_bidi, Keep::OmitUnset);
    v("eastAsianLayout", r.east_asian_layout, Keep::OmitUnset);
    v("link", r.link, Keep::OmitUnset);
    v("ins", r.ins, Keep::OmitUnset);
    v("del", r.del, Keep::OmitUnset);
    // A recorded format change is left out with the rest when unset, so unreviewed text pays
    // nothing for it.
    v("fmtChange", r.fmt_change, Keep::OmitUnset);
  }
};

// No Keep mark is passed for these keys, unlike in TextEffects, which holds the outline and drops
// it when unset. The choice between an outline and none is thus made one level up.
template <> struct DocRecord<TextOutline> : JsonFields<"TextOutline"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("color", r.color);
    v("width", r.width);
    v("transparency", r.transparency);
  }
};

// Used as a whole: the record that holds a shadow leaves the key out when there is none, and the
// fields in here carry no omission mark of their own.
template <> struct DocRecord<Shadow> : JsonFields<"Shadow"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("color", r.color);
    v("transparency", r.transparency);
    v("blur", r.blur);
    v("distance", r.distance);
    v("angle", r.angle);
    // The key shortens nothing but the case: rot_with_shape becomes "rotWithShape", as the naming
    // rule at the top has it.
    v("rotWithShape", r.rot_with_shape);
  }
};

template <> struct DocRecord<Glow> : JsonFields<"Glow"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("color", r.color);
    v("size", r.size);
    v("transparency", r.transparency);
  }
};

template <> struct DocRecord<Reflection> : JsonFields<"Reflection"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("transparency", r.transparency);
    v("size", r.size);
    v("distance", r.distance);
    v("blur", r.blur);
  }
};

// Omits each unset effect. An effect that is present but has default values is still written, so
// its presence survives a round trip.
template <> struct DocRecord<TextEffects> : JsonFields<"TextEffects"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("fill", r.fill, Keep::OmitUnset);
    v("outline", r.outline, Keep::OmitUnset);
    v("shadow", r.shadow, Keep::OmitUnset);
    v("glow", r.glow, Keep::OmitUnset);
    v("reflection", r.reflection, Keep::OmitUnset);
  }
};

// A stop needs its place and colour, but "transparency" may be missing and then stays as in a
// fresh stop. The writer gives the key in each case, so texts from here hold three keys where two
// would be read.
template <> struct DocRecord<GradStop> : JsonFields<"GradStop"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("pos", r.pos, Keep::Always, Need::Required);
    v("color", r.color, Keep::Always, Need::Required);
    v("transparency", r.transparency, Keep::Always, Need::Own);
  }
};

// Has no fields, so the JSON is the tag alone: {"type": "none"}. The record must still exist,
// because the tagged reader and writer treat each alternative through its description.
template <> struct DocRecord<TextFill::None> : JsonFields<"variant TextFill::None"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
  }
};

// Follows the gradient stop: the colour is required and the transparency may be missing.
template <> struct DocRecord<TextFill::Solid> : JsonFields<"variant TextFill::Solid"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("color", r.color, Keep::Always, Need::Required);
    v("transparency", r.transparency, Keep::Always, Need::Own);
  }
};

// Requires the key "stops" but does not ask here how many there are; a missing angle keeps the
// starting value.
template <> struct DocRecord<TextFill::Gradient> : JsonFields<"variant TextFill::Gradient"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("stops", r.stops, Keep::Always, Need::Required);
    v("angle", r.angle, Keep::Always, Need::Own);
  }
};

// Like the character properties, each member is left out when unset, so that a missing key means
// "not stated here" and a written false or 0 is a real setting. An indent of 0 therefore has to
// stay in the text.
template <> struct DocRecord<ParaProps> : JsonFields<"ParaProps"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("style", r.style, Keep::OmitUnset);
    v("align", r.align, Keep::OmitUnset);
    v("indentLeft", r.indent_left, Keep::OmitUnset);
    v("indentRight", r.indent_right, Keep::OmitUnset);
    v("indentFirst", r.indent_first, Keep::OmitUnset);
    // The three keys in characters stand beside the three plain indents and are independent of
    // them here; a text may give both and neither replaces the other while reading.
    v("indentLeftChars", r.indent_left_chars, Keep::OmitUnset);
    v("indentRightChars", r.indent_right_chars, Keep::OmitUnset);
    v("indentFirstChars", r.indent_first_chars, Keep::OmitUnset);
    v("spaceBefore", r.space_before, Keep::OmitUnset);
    v("spaceAfter", r.space_after, Keep::OmitUnset);
    // The automatic flags are separate keys, so a stored distance is kept in the text even when
    // its flag is set.
    v("spaceBeforeAuto", r.space_before_auto, Keep::OmitUnset);
    v("spaceAfterAuto", r.space_after_auto, Keep::OmitUnset);
    v("lineSpacing", r.line_spacing, Keep::OmitUnset);
    v("contextualSpacing", r.contextual_spacing, Keep::OmitUnset);
    v("mirrorIndents", r.mirror_indents, Keep::OmitUnset);
    v("keepNext", r.keep_next, Keep::OmitUnset);
    v("keepLines", r.keep_lines, Keep::OmitUnset);
    v("pageBreakBefore", r.page_break_before, Keep::OmitUnset);
    v("widowControl", r.widow_control, Keep::OmitUnset);
    v("outlineLevel", r.outline_level, Keep::OmitUnset);
    v("numbering", r.numbering, Keep::OmitUnset);
    v("tabs", r.tabs, Keep::OmitUnset);
    v("shading", r.shading, Keep::OmitUnset);
    v("borders", r.borders, Keep::OmitUnset);
    v("suppressHyphens", r.suppress_hyphens, Keep::OmitUnset);
    v("suppressLineNumbers", r.suppress_line_numbers, Keep::OmitUnset);
    v("bidi", r.bidi, Keep::OmitUnset);
    v("dropCap", r.drop_cap, Keep::OmitUnset);
    v("dropCapMargin", r.drop_cap_margin, Keep::OmitUnset);
    v("dropCapDistance", r.drop_cap_distance, Keep::OmitUnset);
    v("dropCapFont", r.drop_cap_font, Keep::OmitUnset);
    v("frame", r.frame, Keep::OmitUnset);
    v("kinsoku", r.kinsoku, Keep::OmitUnset);
    v("wordWrap", r.word_wrap, Keep::OmitUnset);
    v("overflowPunct", r.overflow_punct, Keep::OmitUnset);
    v("topLinePunct", r.top_line_punct, Keep::OmitUnset);
    // The naming rule would give "autoSpaceDe"; the key has the last two letters in capitals, and
    // so has the next one. The text must match it exactly.
    v("autoSpaceDE", r.auto_space_de, Keep::OmitUnset);
    v("autoSpaceDN", r.auto_space_dn, Keep::OmitUnset);
    v("numChange", r.num_change, Keep::OmitUnset);
    v("fmtChange", r.fmt_change, Keep::OmitUnset);
    v("snapToGrid", r.snap_to_grid, Keep::OmitUnset);
  }
};

// Only "pos" is required: {"pos": 720} reads as a stop with the starting alignment and leader. The
// writer always gives the three keys.
template <> struct DocRecord<TabStop> : JsonFields<"TabStop"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("pos", r.pos, Keep::Always, Need::Required);
    v("align", r.align, Keep::Always, Need::Own);
    v("leader", r.leader, Keep::Always, Need::Own);
  }
};

// Neither half may be missing. Even a level of 0 has to be spelled out, since nothing is assumed
// for it.
template <> struct DocRecord<NumRef> : JsonFields<"NumRef"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("num", r.num, Keep::Always, Need::Required);
    v("level", r.level, Keep::Always, Need::Required);
  }
};

// Holds the one key of this record that is not in camel case, "inside_v". Writing it as "insideV"
// would no longer match texts made with this description.
template <> struct DocRecord<Borders> : JsonFields<"Borders"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("top", r.top);
    v("left", r.left);
    v("bottom", r.bottom);
    v("right", r.right);
    v("between", r.between);
    v("inside_v", r.inside_v);
  }
};

// No key is marked for omission. The paragraph properties drop the whole frame when there is none,
// so a frame that is written appears with its fields.
template <> struct DocRecord<TextFrame> : JsonFields<"TextFrame"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("w", r.w);
    v("h", r.h);
    // This flag goes with "h" and is written beside it, so the number alone does not tell how the
    // height is meant.
    v("hExact", r.h_exact);
    v("x", r.x);
    v("y", r.y);
    v("xAlign", r.x_align);
    v("yAlign", r.y_align);
    v("hAnchor", r.h_anchor);
    v("vAnchor", r.v_anchor);
    v("wrap", r.wrap);
    v("hSpace", r.h_space);
    v("vSpace", r.v_space);
  }
};

// Both keys may be missing, unlike in PropChange, where the revision is required. The paragraph
// properties hold the two kinds of change under separate keys.
template <> struct DocRecord<NumChange> : JsonFields<"NumChange"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("rev", r.rev);
    v("original", r.original);
  }
};

// The widths stand beside the count, and nothing here compares the two; code using them must not
// take their lengths to agree.
template <> struct DocRecord<Columns> : JsonFields<"Columns"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("count", r.count);
    v("space", r.space);
    v("separator", r.separator);
    v("widths", r.widths);
  }
};

template <> struct DocRecord<HeaderSet> : JsonFields<"HeaderSet"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    // The member ends in an underscore because default is a C++ keyword; the key in the text does
    // not.
    v("default", r.default_);
    v("first", r.first);
    v("even", r.even);
  }
};

// The three numbers and the restart rule pass no omission mark, so the section decides as a whole
// whether it has line numbers.
template <> struct DocRecord<LineNumbering> : JsonFields<"LineNumbering"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("countBy", r.count_by);
    v("start", r.start);
    v("distance", r.distance);
    v("restart", r.restart);
  }
};

template <> struct DocRecord<DocGrid> : JsonFields<"DocGrid"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    // The key "type" is a plain field here. DocGrid is not a tagged value, so it cannot be
    // mistaken for a tag.
    v("type", r.type);
    v("linePitch", r.line_pitch);
    v("charSpace", r.char_space);
  }
};

// Mixes keys without an omission mark, for the page's basic measures, with keys that are left out
// when they say nothing. Adding an optional setting with an omission mark keeps the text of
// existing sections unchanged.
template <> struct DocRecord<SectionProps> : JsonFields<"SectionProps"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("start", r.start);
    v("pageW", r.page_w);
    v("pageH", r.page_h);
    v("landscape", r.landscape);
    v("marginTop", r.margin_top);
    v("marginBottom", r.margin_bottom);
    v("marginLeft", r.margin_left);
    v("marginRight", r.margin_right);
    v("header", r.header);
    v("footer", r.footer);
    v("gutter", r.gutter);
    v("columns", r.columns);
    v("headers", r.headers);
    v("footers", r.footers);
    v("titlePage", r.title_page);
    v("pageNumStart", r.page_num_start);
    v("pageNumFormat", r.page_num_format);
    // Left out when false, whereas the start and format just above carry no such rule. A section
    // without the key reads as having the flag off.
    v("pageNumSet", r.page_num_set, Keep::OmitFalse);
    v("lineNumbers", r.line_numbers);
    v("valign", r.valign);
    v("formProt", r.form_prot, Keep::OmitUnset);
    v("pageBorders", r.page_borders);
    v("rtl", r.rtl);
    // The direction is dropped at its default, and the flag on the next line is dropped when
    // false. A default direction with the flag on thus leaves just "textDirectionSet" in the text,
    // and still reads back as it was.
    v("textDirection", r.text_direction, Keep::OmitDefault);
    v("textDirectionSet", r.text_direction_set, Keep::OmitFalse);
    v("fmtChange", r.fmt_change, Keep::OmitUnset);
    v("docGrid", r.doc_grid);
    // The note settings are left out when none of their members is set, so no empty object is
    // written for them.
    v("footnotePr", r.footnote_pr, Keep::OmitAllUnset);
    v("endnotePr", r.endnote_pr, Keep::OmitAllUnset);
  }
};

// The description carries the name "TableStyleRegion", which differs from the C++ type. Records of
// this kind are the values in the map of regions, where the region's name is the key.
template <> struct DocRecord<PartFormat> : JsonFields<"TableStyleRegion"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("chr", r.chr);
    v("fill", r.fill);
    v("borders", r.borders);
    v("align", r.align);
    v("vAlign", r.v_align);
  }
};

// Keeps the fixed parts, such as header, bands and total row, beside the open map of regions. Both
// may speak of the same part of a table, and the reading does not reconcile them.
template <> struct DocRecord<TableStyleParts> : JsonFields<"TableStyleParts"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("borders", r.borders);
    v("fill", r.fill);
    v("cellMargins", r.cell_margins);
    v("headerFill", r.header_fill);
    v("headerChr", r.header_chr);
    v("headerBorders", r.header_borders);
    v("bandFill", r.band_fill);
    v("bandChr", r.band_chr);
    v("bandBorders", r.band_borders);
    v("bandSize", r.band_size);
    v("firstColChr", r.first_col_chr);
    v("totalChr", r.total_chr);
    v("totalBorderTop", r.total_border_top);
    v("firstColFill", r.first_col_fill);
    v("firstColBorders", r.first_col_borders);
    v("lastColFill", r.last_col_fill);
    v("lastColChr", r.last_col_chr);
    v("lastColBorders", r.last_col_borders);
    v("totalFill", r.total_fill);
    v("totalBorders", r.total_borders);
    v("colBandFill", r.col_band_fill);
    v("colBandChr", r.col_band_chr);
    v("colBandBorders", r.col_band_borders);
    // This is an object keyed by region names. An unknown name is an error, and a name given twice
    // keeps the later value.
    v("regions", r.regions);
  }
};

// The links to other styles are plain keys that are not resolved while reading, so a style may
// come before the one it builds on.
template <> struct DocRecord<Style> : JsonFields<"Style"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id);
    v("name", r.name);
    v("kind", r.kind);
    v("basedOn", r.based_on);
    v("next", r.next);
    v("linked", r.linked);
    v("para", r.para);
    v("chr", r.chr);
    v("priority", r.priority);
    v("quick", r.quick);
    v("hidden", r.hidden);
    v("builtin", r.builtin);
    v("locked", r.locked);
    // As in HeaderSet, the trailing underscore avoids the C++ keyword and the key is plain
    // "default".
    v("default", r.default_);
    v("table", r.table);
  }
};

// Holds the defaults next to the list of styles. The flag for the paragraph defaults is a key of
// its own, so it is carried over as stored and not worked out from the other values.
template <> struct DocRecord<StyleSheet> : JsonFields<"StyleSheet"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("defaultChr", r.default_chr);
    v("defaultPara", r.default_para);
    v("defaultParaPresent", r.default_para_present);
    v("styles", r.styles);
    v("latentStyles", r.latent_styles);
  }
};

// One level of a numbering. No key is required, so a short level in a handwritten text starts from
// the values of a fresh Level.
template <> struct DocRecord<Level> : JsonFields<"Level"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("start", r.start);
    v("format", r.format);
    v("text", r.text);
    v("align", r.align);
    v("indent", r.indent);
    v("hanging", r.hanging);
    v("suffix", r.suffix);
    v("chr", r.chr);
    v("restart", r.restart);
    // Stands apart from "restart": both are carried over as they are, without a check that they
    // fit together.
    v("restartAfter", r.restart_after);
    v("tab", r.tab);
    v("legal", r.legal);
    v("style", r.style);
  }
};

// Carries the levels themselves; a Num refers to it by "abstractId". The link is by value, so the
// id has to stay the same through a round trip.
template <> struct DocRecord<AbstractNum> : JsonFields<"AbstractNum"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id);
    v("name", r.name);
    v("levels", r.levels);
    v("nsid", r.nsid);
    v("tmpl", r.tmpl);
    // Spelled with underscores, unlike the other keys of this record, and has to be kept so for
    // texts that already hold it.
    v("multi_level_type", r.multi_level_type);
  }
};

// Points to an abstract numbering and adds its own changes, which stay separate here: nothing is
// merged into the levels while reading.
template <> struct DocRecord<Num> : JsonFields<"Num"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id);
    v("abstractId", r.abstract_id);
    v("startOverrides", r.start_overrides);
    v("levelOverrides", r.level_overrides);
  }
};

// The two lists are read one after the other with no cross-check, so a num whose abstract is
// missing is still accepted.
template <> struct DocRecord<Numbering> : JsonFields<"Numbering"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("abstracts", r.abstracts);
    v("nums", r.nums);
  }
};

// The first six keys carry no omission mark. The last two are left out when unset, so comments
// without them give the same text as if those keys did not exist.
template <> struct DocRecord<Comment> : JsonFields<"Comment"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("author", r.author);
    v("initials", r.initials);
    v("date", r.date);
    v("parent", r.parent);
    v("resolved", r.resolved);
    v("part", r.part);
    v("durableId", r.durable_id, Keep::OmitUnset);
    v("dateUtc", r.date_utc, Keep::OmitUnset);
  }
};

// The move name is left out when unset and has an underscore in its key. The kind is one of the
// three names listed for RevisionKind at the top.
template <> struct DocRecord<Revision> : JsonFields<"Revision"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("kind", r.kind);
    v("author", r.author);
    v("date", r.date);
    v("move_name", r.move_name, Keep::OmitUnset);
  }
};

// Empty texts and empty lists are left out, while the name, gallery, category and blocks have no
// such rule. A missing key leaves the fresh value, so dropping an empty text loses nothing.
template <> struct DocRecord<BuildingBlock> : JsonFields<"BuildingBlock"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("name", r.name);
    v("gallery", r.gallery);
    v("category", r.category);
    v("description", r.description, Keep::OmitEmptyText);
    v("guid", r.guid, Keep::OmitEmptyText);
    v("style", r.style, Keep::OmitEmptyText);
    v("types", r.types, Keep::OmitEmpty);
    v("behaviors", r.behaviors, Keep::OmitEmpty);
    v("blocks", r.blocks);
  }
};

// A part needs its kind and its blocks. The key "body" is left out at its default and, when
// missing, stays at the value of a fresh Part, so the two marks undo each other.
template <> struct DocRecord<Part> : JsonFields<"Part"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("kind", r.kind, Keep::Always, Need::Required);
    v("blocks", r.blocks, Keep::Always, Need::Required);
    v("body", r.body, Keep::OmitDefault, Need::Own);
  }
};

// Describes the root of the whole text. No key is required, so an empty object reads as a fresh
// document, which is then repaired like any other.
template <> struct DocRecord<Document> : JsonFields<"Document"> {
  static constexpr bool has_default = true;
  static Document make() { return Document(); }
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("body", r.body);
    v("lastSection", r.last_section);
    v("parts", r.parts);
    v("styles", r.styles);
    v("numbering", r.numbering);
    v("comments", r.comments);
    v("revisions", r.revisions);
    v("settings", r.settings);
    v("core", r.core);
    v("sources", r.sources);
    v("customProps", r.custom_props);
    // Left out when unset, and this is needed: the codec of the separators refuses null, so a
    // written null would make the text unreadable.
    v("footnoteSeparators", r.footnote_separators, Keep::OmitUnset);
    v("endnoteSeparators", r.endnote_separators, Keep::OmitUnset);
    // The last three collections are dropped when empty, so a document without them carries no
    // empty lists or objects at its end.
    v("media", r.media, Keep::OmitEmpty);
    v("passthrough", r.passthrough, Keep::OmitEmpty);
    v("glossary", r.glossary, Keep::OmitEmpty);
  }
};

// Text and runs are both required, even when empty, while the other members are dropped at their
// defaults. A plain paragraph is {"kind": "para", "text": "Hi", "runs": [{"len": 2}]}, the tag
// being added by the block's writer. Because "kind" is the tag of a block, no field here may use
// it.
template <> struct DocRecord<Paragraph> : JsonFields<"Paragraph"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("text", r.text, Keep::Always, Need::Required);
    // The run lengths are not compared with the text at this point; document_from_json repairs the
    // runs once the whole document has been read.
    v("runs", r.runs, Keep::Always, Need::Required);
    v("props", r.props, Keep::OmitDefault, Need::Own);
    v("mark", r.mark, Keep::OmitDefault, Need::Own);
    v("objects", r.objects, Keep::OmitEmpty, Need::Own);
    // A section is left out when the paragraph has none, and a missing key leaves it unset.
    v("section", r.section, Keep::OmitUnset, Need::Own);
  }
};

template <> struct DocRecord<Run> : JsonFields<"Run"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    // The length passes through usize_ref instead of being handed over as it is. The result is a
    // named local because it is given to the visitor in the same way as a member.
    auto len = usize_ref(r.len);
    v("len", len, Keep::Always, Need::Required);
    // Default properties are dropped, so a run without formatting shrinks to its length, as in
    // {"len": 5}, and reads back with the properties of a fresh Run.
    v("props", r.props, Keep::OmitDefault, Need::Own);
  }
};

// Six flags with no rule for omission, so a false flag is not dropped the way it is in records
// that use OmitFalse.
template <> struct DocRecord<TableLook> : JsonFields<"TableLook"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("headerRow", r.header_row);
    v("totalRow", r.total_row);
    v("bandedRows", r.banded_rows);
    v("firstColumn", r.first_column);
    v("lastColumn", r.last_column);
    v("bandedColumns", r.banded_columns);
  }
};

// Differs from the Float of drawings: it has its own keys, no make() and therefore no special
// starting value for the vertical reference.
template <> struct DocRecord<TableFloat> : JsonFields<"TableFloat"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("hRel", r.h_rel);
    v("vRel", r.v_rel);
    v("x", r.x);
    v("y", r.y);
    v("hAlign", r.h_align);
    v("vAlign", r.v_align);
    v("dist", r.dist);
    v("overlap", r.overlap);
  }
};

template <> struct DocRecord<TableProps> : JsonFields<"TableProps"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("style", r.style);
    v("width", r.width);
    v("widthPct", r.width_pct);
    v("align", r.align);
    v("indent", r.indent);
    v("borders", r.borders);
    v("cellMargins", r.cell_margins);
    v("fixed", r.fixed);
    v("look", r.look);
    // Table and cell shading go through fill_member, while character and paragraph properties pass
    // their shading directly. The wrapped value is a named local, as the visitor needs it for the
    // call below.
    auto shading = fill_member(r.shading);
    v("shading", shading);
    v("caption", r.caption);
    v("description", r.description, Keep::OmitUnset);
    // The underscore in the member's name avoids the C++ keyword; the key is plain "float". It is
    // left out for a table that does not float.
    v("float", r.float_, Keep::OmitUnset);
    v("fmtChange", r.fmt_change, Keep::OmitUnset);
    // Dropped when false, so tables in the usual direction do not mention it.
    v("bidiVisual", r.bidi_visual, Keep::OmitFalse);
  }
};

// The counts of skipped grid columns are dropped at their default and the widths when unset. A
// count can thus appear without its width, and the other way round, and each is read on its own.
template <> struct DocRecord<RowProps> : JsonFields<"RowProps"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("height", r.height);
    v("heightRule", r.height_rule);
    v("header", r.header);
    v("cantSplit", r.cant_split);
    // Left out unless the row has exceptions of its own, so rows that follow the table stay short.
    v("exceptions", r.exceptions, Keep::OmitUnset);
    v("gridBefore", r.grid_before, Keep::OmitDefault);
    v("wBefore", r.w_before, Keep::OmitUnset);
    v("gridAfter", r.grid_after, Keep::OmitDefault);
    v("wAfter", r.w_after, Keep::OmitUnset);
    v("fmtChange", r.fmt_change, Keep::OmitUnset);
  }
};

// Plain keys come with some that are left out when unset or false. The omitted ones read back as
// unset or false, so a cell without the rarer settings loses nothing.
template <> struct DocRecord<CellProps> : JsonFields<"CellProps"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("width", r.width);
    v("widthPct", r.width_pct, Keep::OmitUnset);
    v("span", r.span);
    v("vmerge", r.vmerge);
    // Wrapped as in the table's properties, so both kinds of shading have the same form in the
    // text.
    auto shading = fill_member(r.shading);
    v("shading", shading);
    v("borders", r.borders);
    v("valign", r.valign, Keep::OmitUnset);
    v("margins", r.margins);
    // A second key beside "margins". Its value is that of the sides themselves, with no object
    // named after the type around it.
    v("partialMargins", r.partial_margins, Keep::OmitUnset);
    v("textDirection", r.text_direction);
    // Unlike the section, the cell passes no omission mark for the direction itself; just this
    // flag is dropped when false.
    v("textDirectionSet", r.text_direction_set, Keep::OmitFalse);
    v("noWrap", r.no_wrap);
    v("hideMark", r.hide_mark, Keep::OmitFalse);
    v("fmtChange", r.fmt_change, Keep::OmitUnset);
  }
};

// Belongs to the cells, rows and tables below, which drop it at its default. Content without
// controls around it therefore never mentions it.
template <> struct DocRecord<ControlWrap> : JsonFields<"ControlWrap"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("open", r.open);
    v("close", r.close);
  }
};

// The blocks are required, but the properties may be missing although the writer always gives
// them. That differs from Paragraph, whose default properties are left out of the text.
template <> struct DocRecord<Cell> : JsonFields<"Cell"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("props", r.props, Keep::Always, Need::Own);
    v("blocks", r.blocks, Keep::Always, Need::Required);
    v("controls", r.controls, Keep::OmitDefault, Need::Own);
  }
};

// Follows the same pattern as Cell: the cells are required and may be an empty list, as the
// description sets no lower limit.
template <> struct DocRecord<Row> : JsonFields<"Row"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("props", r.props, Keep::Always, Need::Own);
    v("cells", r.cells, Keep::Always, Need::Required);
    v("controls", r.controls, Keep::OmitDefault, Need::Own);
  }
};

// Both the grid and the rows must be present. Whether the rows fit the grid is not asked here. The
// tag of a block is "kind", so that key must stay free in this record too.
template <> struct DocRecord<Table> : JsonFields<"Table"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("props", r.props, Keep::Always, Need::Own);
    v("grid", r.grid, Keep::Always, Need::Required);
    v("rows", r.rows, Keep::Always, Need::Required);
    v("controls", r.controls, Keep::OmitDefault, Need::Own);
  }
};

// The text shown and the stored value are separate keys, and neither is filled from the other when
// it is missing.
template <> struct DocRecord<ListItem> : JsonFields<"ListItem"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("display", r.display);
    v("value", r.value);
  }
};

// No key is required here, so even a control without an id is read. The keys ending in Xml hold
// text that passes through as a plain string and is not parsed by this record.
template <> struct DocRecord<ContentControl> : JsonFields<"ContentControl"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id);
    v("tag", r.tag);
    v("title", r.title);
    v("lock", r.lock);
    v("placeholder", r.placeholder);
    v("showingPlaceholder", r.showing_placeholder);
    v("temporary", r.temporary);
    v("kind", r.kind);
    v("placeholderText", r.placeholder_text);
    v("block", r.block);
    v("rprXml", r.rpr_xml);
    v("runProps", r.run_props);
    v("extra", r.extra);
    v("endPrXml", r.end_pr_xml);
  }
};

// No fields, so the tag alone tells this kind from the others. The empty record is still needed
// for the tagged reader to treat it like the rest.
template <> struct DocRecord<ControlKind::RichText> : JsonFields<"variant ControlKind::RichText"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
  }
};

template <> struct DocRecord<ControlKind::Picture> : JsonFields<"variant ControlKind::Picture"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
  }
};

// Stands with the other kinds without fields. The order of these records does not matter;
// kControlKindNames fixes which tag belongs to which alternative.
template <> struct DocRecord<ControlKind::RepeatingSectionItem> : JsonFields<"variant ControlKind::RepeatingSectionItem"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
  }
};

// A missing "multiLine" leaves the flag as a fresh value has it, so the tag alone is enough for
// this kind.
template <> struct DocRecord<ControlKind::Text> : JsonFields<"variant ControlKind::Text"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("multiLine", r.multi_line);
  }
};

// All five keys are required, so a check box must bring both of its characters and fonts. Each
// character is written as a string, and nothing is assumed for a missing one.
template <> struct DocRecord<ControlKind::CheckBox> : JsonFields<"variant ControlKind::CheckBox"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("checked", r.checked, Keep::Always, Need::Required);
    v("checkedChar", r.checked_char, Keep::Always, Need::Required);
    v("checkedFont", r.checked_font, Keep::Always, Need::Required);
    v("uncheckedChar", r.unchecked_char, Keep::Always, Need::Required);
    v("uncheckedFont", r.unchecked_font, Keep::Always, Need::Required);
  }
};

// The list of items must be present, while "lastValue" may be missing and is always written. The
// value is not checked against the items.
template <> struct DocRecord<ControlKind::ComboBox> : JsonFields<"variant ControlKind::ComboBox"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("items", r.items, Keep::Always, Need::Required);
    v("lastValue", r.last_value, Keep::Always, Need::Own);
  }
};

// Has the same keys and rules as the combo box, so the tag is all that tells the two apart; a
// change of one is likely to be needed in the other.
template <> struct DocRecord<ControlKind::DropDown> : JsonFields<"variant ControlKind::DropDown"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("items", r.items, Keep::Always, Need::Required);
    v("lastValue", r.last_value, Keep::Always, Need::Own);
  }
};

// No key is required. The date and its format are separate texts, and the reading does not test
// one against the other.
template <> struct DocRecord<ControlKind::Date> : JsonFields<"variant ControlKind::Date"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("fullDate", r.full_date);
    v("format", r.format);
    v("lid", r.lid);
    v("calendar", r.calendar);
    v("storeAs", r.store_as);
  }
};

// Four keys without a Need mark, so a gallery control may be given with just some of them.
template <> struct DocRecord<ControlKind::Gallery> : JsonFields<"variant ControlKind::Gallery"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("list", r.list);
    v("gallery", r.gallery);
    v("category", r.category);
    v("unique", r.unique);
  }
};

// The counterpart of RepeatingSectionItem, which has no fields; the settings of the repetition are
// kept here.
template <> struct DocRecord<ControlKind::RepeatingSection> : JsonFields<"variant ControlKind::RepeatingSection"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("title", r.title);
    v("noInsertDelete", r.no_insert_delete);
  }
};

// Each key is dropped when it says nothing, so an untouched alternative text is an empty object.
// Float goes one step further and leaves that object out as well.
template <> struct DocRecord<AltText> : JsonFields<"AltText"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("text", r.text, Keep::OmitEmptyText);
    v("title", r.title, Keep::OmitEmptyText);
    v("decorative", r.decorative, Keep::OmitFalse);
  }
};

// The points are given in the order of the list, each as an array of two numbers. A float without
// a polygon drops the whole record.
template <> struct DocRecord<WrapPolygon> : JsonFields<"WrapPolygon"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("edited", r.edited);
    v("points", r.points);
  }
};

template <> struct DocRecord<Float> : JsonFields<"Float"> {
  static constexpr bool has_default = true;
  // A missing vertical reference is the column, as the horizontal one.
  static Float make() {
    // Starts from the defaults of Float and changes one member. The images, graphics, shapes and
    // groups below use this function too, so that a missing "float" and an empty one agree on the
    // reference.
    Float f;
    f.v_rel = RelativeFrom::Column;
    return f;
  }
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("wrap", r.wrap);
    v("wrapText", r.wrap_text, Keep::OmitDefault);  // left out when "bothSides"
    v("hRel", r.h_rel);
    v("vRel", r.v_rel);
    v("x", r.x);
    v("y", r.y);
    // An unset alignment is left out, while the offsets above have no such rule, so the text shows
    // the offsets even where an alignment is given.
    v("hAlign", r.h_align, Keep::OmitUnset);
    v("vAlign", r.v_align, Keep::OmitUnset);
    v("dist", r.dist);
    v("distTop", r.dist_top);
    v("distBottom", r.dist_bottom);
    v("effect", r.effect);
    v("rot", r.rot, Keep::OmitDefault);  // 0 and -0
    v("flipH", r.flip_h, Keep::OmitFalse);
    v("flipV", r.flip_v, Keep::OmitFalse);
    v("wrapPolygon", r.wrap_polygon, Keep::OmitUnset);
    v("alt", r.alt, Keep::OmitDefault);
    v("hidden", r.hidden, Keep::OmitFalse);
    v("outsideCell", r.outside_cell, Keep::OmitFalse);
  }
};

// The key is "strokeWidth" here, while the shape and path items below spell it "stroke_width". The
// two must not be made alike, as existing texts use them as they stand.
template <> struct DocRecord<CanvasStyle> : JsonFields<"CanvasStyle"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("fill", r.fill);
    v("stroke", r.stroke);
    v("strokeWidth", r.stroke_width);
  }
};

// A child must bring its position and its object; a child at the origin still spells out both
// zeros.
template <> struct DocRecord<GroupChild> : JsonFields<"GroupChild"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("x", r.x, Keep::Always, Need::Required);
    v("y", r.y, Keep::Always, Need::Required);
    v("obj", r.obj, Keep::Always, Need::Required);
  }
};

// Four required keys, including the flag for an external target, so a reference is never completed
// by guesswork.
template <> struct DocRecord<EmbeddedRef> : JsonFields<"EmbeddedRef"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id, Keep::Always, Need::Required);
    v("kind", r.kind, Keep::Always, Need::Required);
    v("target", r.target, Keep::Always, Need::Required);
    v("external", r.external, Keep::Always, Need::Required);
  }
};

// The markup and its references belong together, so both are required; an object without
// references gives an empty list.
template <> struct DocRecord<Embedded> : JsonFields<"Embedded"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("xml", r.xml, Keep::Always, Need::Required);
    v("refs", r.refs, Keep::Always, Need::Required);
  }
};

// The text is required and a missing level keeps its starting value, so a flat list can be written
// by hand as texts alone.
template <> struct DocRecord<SmartArtItem> : JsonFields<"SmartArtItem"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("text", r.text, Keep::Always, Need::Required);
    v("level", r.level, Keep::Always, Need::Own);
  }
};

// The layout must be named, but items and colours may be missing. The writer always gives the
// three.
template <> struct DocRecord<SmartArtSpec> : JsonFields<"SmartArtSpec"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("layout", r.layout, Keep::Always, Need::Required);
    v("items", r.items, Keep::Always, Need::Own);
    v("colors", r.colors, Keep::Always, Need::Own);
  }
};

// A series needs a name; missing values leave the starting list. The number of values is not
// compared with the categories of the chart.
template <> struct DocRecord<ChartSeries> : JsonFields<"ChartSeries"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("name", r.name, Keep::Always, Need::Required);
    v("values", r.values, Keep::Always, Need::Own);
  }
};

template <> struct DocRecord<ChartSpec> : JsonFields<"ChartSpec"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    // The key is "type" although the member is kind. This record is not a tagged value, so the key
    // has no part in choosing an alternative.
    v("type", r.kind, Keep::Always, Need::Required);
    v("categories", r.categories, Keep::Always, Need::Own);
    v("series", r.series, Keep::Always, Need::Own);
    v("title", r.title, Keep::Always, Need::Own);
    v("legend", r.legend, Keep::Always, Need::Own);
    v("dataLabels", r.data_labels, Keep::Always, Need::Own);
  }
};

// The item's own "kind" sits in the same object as the tag "type", so the two keys have to stay
// distinct. The width of the stroke is the one key here marked as optional in so many words.
template <> struct DocRecord<GraphicItem::Shape> : JsonFields<"variant GraphicItem::Shape"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("rect", r.rect);
    v("kind", r.kind);
    v("fill", r.fill);
    v("stroke", r.stroke);
    v("stroke_width", r.stroke_width, Keep::Always, Need::Own);
  }
};

// The segments use the list form declared at the top, so "close" appears among them as a bare
// string, as in [{"move": [0, 0]}, {"line": [5, 0]}, "close"].
template <> struct DocRecord<GraphicItem::Path> : JsonFields<"variant GraphicItem::Path"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("segs", r.segs);
    v("fill", r.fill);
    v("stroke", r.stroke);
    v("stroke_width", r.stroke_width, Keep::Always, Need::Own);
  }
};

template <> struct DocRecord<GraphicItem::Text> : JsonFields<"variant GraphicItem::Text"> {
  static constexpr bool has_default = false;
  // A text item missing its alignment is centred.
  static GraphicItem::Text make() {
    GraphicItem::Text t;
    t.align = GraphicTextAlign::Center;
    return t;
  }
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("rect", r.rect);
    v("text", r.text);
    v("size", r.size);
    v("color", r.color);
    v("bold", r.bold, Keep::Always, Need::Own);
    v("align", r.align, Keep::Always, Need::Own);
    v("font", r.font);
    // Dropped at its default and taken from a fresh item when missing, so upright text has no such
    // key.
    v("rotation", r.rotation, Keep::OmitDefault, Need::Own);
  }
};

// Refers to its picture through "media" and holds no picture data itself in this description.
template <> struct DocRecord<GraphicItem::Image> : JsonFields<"variant GraphicItem::Image"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("rect", r.rect);
    v("media", r.media);
  }
};

// The kind is required, while items and size may be missing. The last three members are left out
// when unset, so a graphic without a source, diagram or chart shows no trace of them.
template <> struct DocRecord<Graphic> : JsonFields<"Graphic"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("kind", r.kind, Keep::Always, Need::Required);
    v("items", r.items, Keep::Always, Need::Own);
    v("w", r.w, Keep::Always, Need::Own);
    v("h", r.h, Keep::Always, Need::Own);
    v("source", r.source, Keep::OmitUnset, Need::Own);
    v("smartArt", r.smart_art, Keep::OmitUnset, Need::Own);
    v("chart", r.chart, Keep::OmitUnset, Need::Own);
  }
};

// The flag tells whether the path is closed; it is carried as stored, and the points are not
// compared to find it out.
template <> struct DocRecord<FreePath> : JsonFields<"FreePath"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("pts", r.pts);
    v("closed", r.closed);
  }
};

// Ink and order are left out when unset, the other keys have no such rule. Each path keeps its own
// points and its own flag.
template <> struct DocRecord<Freeform> : JsonFields<"Freeform"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("w", r.w);
    v("h", r.h);
    v("paths", r.paths);
    v("alpha", r.alpha);
    v("ink", r.ink, Keep::OmitUnset);
    v("order", r.order, Keep::OmitUnset);
  }
};

// Both the id and the site are needed to name one end of a connector. An unconnected end is
// expressed by leaving out the whole record in ShapeExtra.
template <> struct DocRecord<ConnEnd> : JsonFields<"ConnEnd"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id, Keep::Always, Need::Required);
    v("site", r.site, Keep::Always, Need::Required);
  }
};

// The preset is required; a missing "adj" leaves the starting adjustments. The preset's name is
// not checked in this description.
template <> struct DocRecord<TextWarp> : JsonFields<"TextWarp"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("preset", r.preset, Keep::Always, Need::Required);
    v("adj", r.adj, Keep::Always, Need::Own);
  }
};

// Each member here has an omission rule, so an ordinary shape gives nothing to write.
// InlineObject::Shape then drops the blank record as a whole.
template <> struct DocRecord<ShapeExtra> : JsonFields<"ShapeExtra"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id, Keep::OmitDefault);
    v("warp", r.warp, Keep::OmitUnset);
    v("start", r.start, Keep::OmitUnset);
    v("end", r.end, Keep::OmitUnset);
    v("arrowStart", r.arrow_start, Keep::OmitFalse);
    v("arrowEnd", r.arrow_end, Keep::OmitFalse);
    v("corner", r.corner, Keep::OmitUnset);
    v("dash", r.dash, Keep::OmitDefault);
    v("fillAlpha", r.fill_alpha, Keep::OmitUnset);
  }
};

// Holds the effects of a shape, apart from those of text in TextEffects, and leaves out each one
// that is unset.
template <> struct DocRecord<ShapeEffects> : JsonFields<"ShapeEffects"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("shadow", r.shadow, Keep::OmitUnset);
    v("glow", r.glow, Keep::OmitUnset);
    v("softEdge", r.soft_edge, Keep::OmitUnset);
  }
};

// The media and size are required, while the rest may be missing. The starting image has a float
// with the column as its vertical reference, which is what "float" keeps when the key is absent.
template <> struct DocRecord<InlineObject::Image> : JsonFields<"variant InlineObject::Image"> {
  static constexpr bool has_default = false;
  static InlineObject::Image make() {
    InlineObject::Image o;
    // This uses the Float description from above, which has to stay ahead of this line: C++ does
    // not allow a specialisation to be declared after its first use.
    o.float_ = DocRecord<Float>::make();  // the anchor of a missing "float"
    return o;
  }
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("media", r.media, Keep::Always, Need::Required);
    v("w", r.w, Keep::Always, Need::Required);
    v("h", r.h, Keep::Always, Need::Required);
    v("alt", r.alt, Keep::Always, Need::Own);
    v("float", r.float_, Keep::Always, Need::Own);
    v("crop", r.crop, Keep::Always, Need::Own);
    v("ole", r.ole, Keep::OmitUnset, Need::Own);
  }
};

// The graphic itself is required, unlike the alternative text and the float. Its size here is
// separate from the size inside the graphic, and the two are not compared.
template <> struct DocRecord<InlineObject::Graphic> : JsonFields<"variant InlineObject::Graphic"> {
  static constexpr bool has_default = false;
  static InlineObject::Graphic make() {
    InlineObject::Graphic o;
    o.float_ = DocRecord<Float>::make();  // the anchor of a missing "float"
    return o;
  }
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("w", r.w, Keep::Always, Need::Required);
    v("h", r.h, Keep::Always, Need::Required);
    v("alt", r.alt, Keep::Always, Need::Own);
    v("float", r.float_, Keep::Always, Need::Own);
    v("graphic", r.graphic, Keep::Always, Need::Required);
  }
};

// The longest of the tagged objects in rules: size and kind are required, the float falls back on
// make(), and effects and extra are dropped when blank. A simple shape therefore stays short in
// the text.
template <> struct DocRecord<InlineObject::Shape> : JsonFields<"variant InlineObject::Shape"> {
  static constexpr bool has_default = false;
  static InlineObject::Shape make() {
    InlineObject::Shape o;
    o.float_ = DocRecord<Float>::make();  // the anchor of a missing "float"
    return o;
  }
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("kind", r.kind, Keep::Always, Need::Required);
    v("w", r.w, Keep::Always, Need::Required);
    v("h", r.h, Keep::Always, Need::Required);
    v("fill", r.fill);
    v("stroke", r.stroke);
    // The key keeps its underscore, as in the graphic items. A missing one leaves the width of a
    // fresh shape.
    v("stroke_width", r.stroke_width, Keep::Always, Need::Own);
    v("float", r.float_, Keep::Always, Need::Own);
    v("story", r.story);
    v("freeform", r.freeform, Keep::OmitUnset, Need::Own);
    v("effects", r.effects, Keep::OmitBlank, Need::Own);
    v("extra", r.extra, Keep::OmitBlank, Need::Own);
  }
};

// Has two pairs of sizes, its own and the one with the prefix "ch_", and the four are required
// because neither pair is derived from the other. The list of children must be present even when
// empty.
template <> struct DocRecord<InlineObject::Group> : JsonFields<"variant InlineObject::Group"> {
  static constexpr bool has_default = false;
  static InlineObject::Group make() {
    InlineObject::Group o;
    o.float_ = DocRecord<Float>::make();  // the anchor of a missing "float"
    return o;
  }
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("w", r.w, Keep::Always, Need::Required);
    v("h", r.h, Keep::Always, Need::Required);
    v("float", r.float_, Keep::Always, Need::Own);
    v("ch_w", r.ch_w, Keep::Always, Need::Required);
    v("ch_h", r.ch_h, Keep::Always, Need::Required);
    v("children", r.children, Keep::Always, Need::Required);
    v("canvas", r.canvas, Keep::OmitUnset);
  }
};

// Only the instruction is required. The flags "dirty" and "code" are dropped when false, but
// "locked" is written either way, so a text from the writer shows it even for an ordinary field.
template <> struct DocRecord<InlineObject::Field> : JsonFields<"variant InlineObject::Field"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("instr", r.instr, Keep::Always, Need::Required);
    v("result", r.result, Keep::Always, Need::Own);
    v("locked", r.locked, Keep::Always, Need::Own);
    v("dirty", r.dirty, Keep::OmitFalse, Need::Own);
    v("code", r.code, Keep::OmitFalse, Need::Own);
    v("form", r.form, Keep::OmitEmptyText, Need::Own);
  }
};

// The opening marker of a field that spans content. It has the instruction but no result key,
// unlike the self-contained field above.
template <> struct DocRecord<InlineObject::FieldStart> : JsonFields<"variant InlineObject::FieldStart"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("instr", r.instr, Keep::Always, Need::Required);
    v("locked", r.locked, Keep::Always, Need::Own);
    v("dirty", r.dirty, Keep::OmitFalse, Need::Own);
  }
};

// Carries no data, so it cannot say which start it closes; the pairing has to come from the order
// of the markers in the text.
template <> struct DocRecord<InlineObject::FieldEnd> : JsonFields<"variant InlineObject::FieldEnd"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
  }
};

// The whole control is stored at the start marker, and the end marker below has no fields. Losing
// the start would therefore lose the settings of the control.
template <> struct DocRecord<InlineObject::ControlStart> : JsonFields<"variant InlineObject::ControlStart"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("control", r.control, Keep::Always, Need::Required);
  }
};

template <> struct DocRecord<InlineObject::ControlEnd> : JsonFields<"variant InlineObject::ControlEnd"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
  }
};

// The kind and the id are both required to name a note. A missing custom mark stays as it is in a
// fresh reference.
template <> struct DocRecord<InlineObject::NoteRef> : JsonFields<"variant InlineObject::NoteRef"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("kind", r.kind, Keep::Always, Need::Required);
    v("id", r.id, Keep::Always, Need::Required);
    v("custom", r.custom, Keep::Always, Need::Own);
  }
};

// Start and end of a bookmark both carry the name, so they are matched by it and not by nesting.
// Renaming a bookmark means changing both.
template <> struct DocRecord<InlineObject::BookmarkStart> : JsonFields<"variant InlineObject::BookmarkStart"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("name", r.name, Keep::Always, Need::Required);
  }
};

template <> struct DocRecord<InlineObject::BookmarkEnd> : JsonFields<"variant InlineObject::BookmarkEnd"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("name", r.name, Keep::Always, Need::Required);
  }
};

// Both markers of a comment's range carry its id, which lets ranges overlap without a nesting
// order. The id is taken as given, even if no such comment exists.
template <> struct DocRecord<InlineObject::CommentStart> : JsonFields<"variant InlineObject::CommentStart"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id, Keep::Always, Need::Required);
  }
};

template <> struct DocRecord<InlineObject::CommentEnd> : JsonFields<"variant InlineObject::CommentEnd"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id, Keep::Always, Need::Required);
  }
};

// The id is required, while the group and the editor are left out when blank. The end marker below
// repeats just the id, so these two are known from the start alone.
template <> struct DocRecord<InlineObject::PermStart> : JsonFields<"variant InlineObject::PermStart"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id, Keep::Always, Need::Required);
    v("group", r.group, Keep::OmitBlank);
    v("editor", r.editor, Keep::OmitBlank);
  }
};

template <> struct DocRecord<InlineObject::PermEnd> : JsonFields<"variant InlineObject::PermEnd"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("id", r.id, Keep::Always, Need::Required);
  }
};

// The linear text is required even when "math" holds the nodes, so a reader of the text always
// finds one form. The nodes, the markup and the flag are dropped when empty or false, and a
// default alignment is left out too.
template <> struct DocRecord<InlineObject::Equation> : JsonFields<"variant InlineObject::Equation"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("linear", r.linear, Keep::Always, Need::Required);
    v("display", r.display, Keep::Always, Need::Own);
    v("math", r.math, Keep::OmitEmpty, Need::Own);
    v("jc", r.jc, Keep::OmitDefault, Need::Own);
    v("linear_form", r.linear_form, Keep::OmitFalse, Need::Own);
    v("omml", r.omml, Keep::OmitEmptyText, Need::Own);
  }
};

// The base, the annotation, the size and the raise have no fallback and are required. The base
// size may be missing, and the language and properties are dropped when blank.
template <> struct DocRecord<InlineObject::Ruby> : JsonFields<"variant InlineObject::Ruby"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("base", r.base, Keep::Always, Need::Required);
    v("ruby", r.ruby, Keep::Always, Need::Required);
    v("align", r.align, Keep::Always, Need::Own);
    v("size", r.size, Keep::Always, Need::Required);
    v("raise", r.raise, Keep::Always, Need::Required);
    v("base_size", r.base_size, Keep::Always, Need::Own);
    v("lang", r.lang, Keep::OmitBlank);
    v("props", r.props, Keep::OmitBlank, Need::Own);
  }
};

// No key is required. Note "relative_to" with its underscore, as the members of inline objects
// keep their own names.
template <> struct DocRecord<InlineObject::PositionalTab> : JsonFields<"variant InlineObject::PositionalTab"> {
  static constexpr bool has_default = true;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("align", r.align);
    v("relative_to", r.relative_to);
    v("leader", r.leader);
  }
};

// The format and the markup are required, as together they are what is kept of the object. The
// plain text may be missing and is always written.
template <> struct DocRecord<InlineObject::Opaque> : JsonFields<"variant InlineObject::Opaque"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("format", r.format, Keep::Always, Need::Required);
    v("xml", r.xml, Keep::Always, Need::Required);
    v("text", r.text, Keep::Always, Need::Own);
  }
};

// The record of MRun is listed as a variant of MNode, since it is the first alternative and has
// the tag "run". Just the text is required: {"t": "run", "text": "x"} is a complete node.
template <> struct DocRecord<MRun> : JsonFields<"variant MNode::Run"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("text", r.text, Keep::Always, Need::Required);
    // Dropped when unset, not when plain, so a stated "plain" stays in the text. The script on the
    // next line behaves otherwise, as its default is never written.
    v("sty", r.sty, Keep::OmitUnset);
    v("scr", r.scr, Keep::OmitDefault, Need::Own);  // left out when roman
    v("nor", r.nor, Keep::OmitFalse, Need::Own);
    v("lit", r.lit, Keep::OmitFalse, Need::Own);
    v("size", r.size, Keep::OmitUnset);
    v("color", r.color, Keep::OmitUnset);
    v("font", r.font, Keep::OmitUnset);
    v("brk", r.brk, Keep::OmitUnset);
  }
};

// Numerator and denominator are required, and a missing kind keeps that of a fresh fraction. The
// writer always spells the kind out.
template <> struct DocRecord<MNode::Frac> : JsonFields<"variant MNode::Frac"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("kind", r.kind, Keep::Always, Need::Own);
    v("num", r.num, Keep::Always, Need::Required);
    v("den", r.den, Keep::Always, Need::Required);
  }
};

// The kind is required because it tells which of the two scripts count. The scripts themselves may
// be missing, so a node of kind "sup" can leave out "sub"; no check ties them together.
template <> struct DocRecord<MNode::Script> : JsonFields<"variant MNode::Script"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("kind", r.kind, Keep::Always, Need::Required);
    v("base", r.base, Keep::Always, Need::Required);
    v("sub", r.sub, Keep::Always, Need::Own);
    v("sup", r.sup, Keep::Always, Need::Own);
  }
};

// The flag for hiding the degree is separate from the degree, so a degree can be kept in the text
// while it is hidden.
template <> struct DocRecord<MNode::Rad> : JsonFields<"variant MNode::Rad"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("deg", r.deg, Keep::Always, Need::Own);
    v("deg_hide", r.deg_hide, Keep::Always, Need::Own);
    v("e", r.e, Keep::Always, Need::Required);
  }
};

// The sign has to be given. The limits and the flags that hide them are optional for the reader
// but always written, so a hidden limit keeps its content through a round trip.
template <> struct DocRecord<MNode::Nary> : JsonFields<"variant MNode::Nary"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("chr", r.chr, Keep::Always, Need::Required);
    v("lim_loc", r.lim_loc);
    v("grow", r.grow, Keep::Always, Need::Own);
    v("sub_hide", r.sub_hide, Keep::Always, Need::Own);
    v("sup_hide", r.sup_hide, Keep::Always, Need::Own);
    v("sub", r.sub, Keep::Always, Need::Own);
    v("sup", r.sup, Keep::Always, Need::Own);
    v("e", r.e, Keep::Always, Need::Required);
  }
};

// The elements are required, but the beginning, end and separator carry no such mark. The keys of
// two words, such as "shp_match", keep their underscores.
template <> struct DocRecord<MNode::Delim> : JsonFields<"variant MNode::Delim"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("beg", r.beg);
    v("end", r.end);
    v("sep", r.sep);
    v("grow", r.grow, Keep::Always, Need::Own);
    v("shp_match", r.shp_match, Keep::Always, Need::Own);
    v("elems", r.elems, Keep::Always, Need::Required);
  }
};

// The name and the argument are both required; either one alone is refused.
template <> struct DocRecord<MNode::Func> : JsonFields<"variant MNode::Func"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("name", r.name, Keep::Always, Need::Required);
    v("e", r.e, Keep::Always, Need::Required);
  }
};

// One record covers limits above and below, and the flag "upper" tells which. It is required, so a
// missing side is an error and not read as below.
template <> struct DocRecord<MNode::Lim> : JsonFields<"variant MNode::Lim"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("upper", r.upper, Keep::Always, Need::Required);
    v("e", r.e, Keep::Always, Need::Required);
    v("lim", r.lim, Keep::Always, Need::Required);
  }
};

// The accent character has to be stated; nothing is assumed for it when the key is missing.
template <> struct DocRecord<MNode::Acc> : JsonFields<"variant MNode::Acc"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("chr", r.chr, Keep::Always, Need::Required);
    v("e", r.e, Keep::Always, Need::Required);
  }
};

// The flag "top" is required, for the same reason as the side of a limit: without it the position
// of the bar would be unknown.
template <> struct DocRecord<MNode::Bar> : JsonFields<"variant MNode::Bar"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("top", r.top, Keep::Always, Need::Required);
    v("e", r.e, Keep::Always, Need::Required);
  }
};

// Just "e" is required. Missing "hide" and "strike" stay as in a fresh node, yet the writer always
// gives both.
template <> struct DocRecord<MNode::BorderBox> : JsonFields<"variant MNode::BorderBox"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("hide", r.hide, Keep::Always, Need::Own);
    v("strike", r.strike, Keep::Always, Need::Own);
    v("e", r.e, Keep::Always, Need::Required);
  }
};

template <> struct DocRecord<MNode::Boxed> : JsonFields<"variant MNode::Boxed"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("e", r.e, Keep::Always, Need::Required);
  }
};

// Combines the character of an accent with the side of a bar, and requires both together with "e".
template <> struct DocRecord<MNode::GroupChr> : JsonFields<"variant MNode::GroupChr"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("chr", r.chr, Keep::Always, Need::Required);
    v("top", r.top, Keep::Always, Need::Required);
    v("e", r.e, Keep::Always, Need::Required);
  }
};

// Holds nothing but its rows; the key is required, so an array without rows has to be written as
// an empty list.
template <> struct DocRecord<MNode::EqArr> : JsonFields<"variant MNode::EqArr"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("rows", r.rows, Keep::Always, Need::Required);
  }
};

// The column alignments may be missing, and their number is not compared with the rows, so code
// that uses them has to cope with a shorter list.
template <> struct DocRecord<MNode::Matrix> : JsonFields<"variant MNode::Matrix"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("rows", r.rows, Keep::Always, Need::Required);
    v("col_jc", r.col_jc, Keep::Always, Need::Own);
  }
};

// The four flags may be missing and are always written. Each is independent of the others: a node
// that is not shown may still keep or give up its width.
template <> struct DocRecord<MNode::Phant> : JsonFields<"variant MNode::Phant"> {
  static constexpr bool has_default = false;
  static void fields([[maybe_unused]] auto& v, [[maybe_unused]] auto& r) {
    v("show", r.show, Keep::Always, Need::Own);
    v("zero_wid", r.zero_wid, Keep::Always, Need::Own);
    v("zero_asc", r.zero_asc, Keep::Always, Need::Own);
    v("zero_desc", r.zero_desc, Keep::Always, Need::Own);
    v("e", r.e, Keep::Always, Need::Required);
  }
};

// --- whole documents

// The document of a whole text, or the error of the first fault ("<message>
// at line L column C"); nothing of a partly read document is kept. The
// reader checks the form only: ids and references are taken as they are.
std::expected<Document, std::string> document_from_json(std::string_view text);
// The indented text of a document, or the message of the first failure (a
// required number that is not finite).
std::expected<std::string, std::string> document_to_json(const Document& doc);

}  // namespace tavix::word
