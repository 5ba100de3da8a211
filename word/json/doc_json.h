// The JSON form of the word-processing document: the records that hang off
// the document root (settings, document properties, bibliography sources,
// custom properties, text-box bodies) with their keys, value forms and
// writing rules, and the reading and writing of a whole text.
//
// Reading is one pass over the text in memory with no tree in between (the
// workbook form's pull reader); the first fault ends the read with one
// error, "<message> at line L column C", and nothing half-built survives.
// Writing appends to one buffer in the indented layout (two blanks per
// level, no line break after the last bracket).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/document.h"
#include "word/doc/section_props.h"
#include "word/doc/math.h"
#include "word/json/doc_json_codec.h"

namespace tavix::word {

// --- value forms of the form's own kinds

// An `Rgb`: written [r, g, b]; read from three integers 0..255, or from a
// text of six hexadecimal digits after white space around it and any number
// of leading "#" are removed.
inline constexpr std::string_view kRgbExpected = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
bool read_rgb_json(JsonReader& r, Rgb& out);
void write_rgb_json(JsonWriter& w, const Rgb& c);
// The text without the Unicode white space at its ends.
std::string_view trim_white_space(std::string_view text);
// The colour of a text (its hexadecimal digits after trimming), if it is one.
std::optional<Rgb> rgb_from_text(std::string_view text);

// A `ColorValue` (`Color`): written "Auto" or {"Rgb": [r, g, b]}; read
// from those forms or from a text: "auto" or "automatic" in any letter case,
// else a colour text as for `Rgb`.
inline constexpr std::string_view kColorExpected = "`auto`, `RRGGBB` or `#RRGGBB`";
bool read_color_json(JsonReader& r, Color& out);
void write_color_json(JsonWriter& w, const Color& c);

// A table's or a cell's fill: an optional `Rgb`, written [r, g, b] or null
// (an automatic colour fills nothing and is written null). Read from an
// `Rgb` form or null, and from the colour forms above, which documents
// written earlier hold.
bool read_fill_json(JsonReader& r, std::optional<Color>& out);
void write_fill_json(JsonWriter& w, const std::optional<Color>& fill);
// The member a record description hands to its visitor for such a fill.
struct FillMember {
  std::optional<Color>* fill;
};
inline FillMember fill_member(std::optional<Color>& fill) { return {&fill}; }
// Writers only read through it.
inline FillMember fill_member(const std::optional<Color>& fill) { return {const_cast<std::optional<Color>*>(&fill)}; }

// A map of named byte contents ("media", "passthrough"): an object whose
// values are arrays of integers 0..255, one per byte; a repeated name keeps
// the later value; written in ascending byte order of the names.
bool read_media_json(JsonReader& r, MediaMap& out);
void write_media_json(JsonWriter& w, const MediaMap& media);

// --- record descriptions

template <> struct DocRecord<Zoom> : JsonFields<"Zoom"> {
  static constexpr bool has_default = false;
  static void fields(auto& v, auto& r) {
    v("percent", r.percent);
    v("fit", r.fit);
  }
};

template <> struct DocRecord<NoteProps> : JsonFields<"NoteProps"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("pos", r.pos, Keep::OmitUnset);
    v("numFmt", r.num_fmt, Keep::OmitUnset);
    v("numStart", r.num_start, Keep::OmitUnset);
    v("numRestart", r.num_restart, Keep::OmitUnset);
  }
};

template <> struct DocRecord<PagePicture> : JsonFields<"PagePicture"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("media", r.media);
    v("fill_type", r.fill_type);
    v("title", r.title);
  }
};

template <> struct DocRecord<Watermark> : JsonFields<"Watermark"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("text", r.text);
    v("font", r.font);
    v("color", r.color);
    v("diagonal", r.diagonal);
    v("semitransparent", r.semitransparent);
  }
};

template <> struct DocRecord<MathProps> : JsonFields<"MathProps"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("brkBin", r.brkBin);
    v("brkBinSub", r.brkBinSub);
    v("wrapIndent", r.wrapIndent);
    v("wrapRight", r.wrapRight);
  }
};

template <> struct DocRecord<Settings> : JsonFields<"Settings"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("trackChanges", r.track_changes);
    v("trackMoves", r.track_moves);
    v("defaultTab", r.default_tab);
    v("evenOddHeaders", r.even_odd_headers);
    v("mirrorMargins", r.mirror_margins);
    v("autoHyphenation", r.auto_hyphenation);
    v("hyphenationZone", r.hyphenation_zone);
    v("hyphenateCaps", r.hyphenate_caps);
    v("consecutiveHyphenLimit", r.consecutive_hyphen_limit);
    v("pageColor", r.page_color);
    v("pagePicture", r.page_picture);
    v("watermark", r.watermark);
    v("majorFont", r.major_font);
    v("minorFont", r.minor_font);
    v("themeColors", r.theme_colors);
    v("themeName", r.theme_name);
    v("footnoteFormat", r.footnote_format);
    v("endnoteFormat", r.endnote_format);
    v("footnotePr", r.footnote_pr, Keep::OmitAllUnset);
    v("endnotePr", r.endnote_pr, Keep::OmitAllUnset);
    v("protection", r.protection);
    v("protectFormatting", r.protect_formatting, Keep::OmitFalse);
    v("protectHash", r.protect_hash, Keep::OmitEmpty);
    v("compatMode", r.compat_mode);
    v("romanFonts", r.roman_fonts, Keep::OmitEmpty);
    v("sumParagraphSpacing", r.sum_paragraph_spacing, Keep::OmitFalse);
    v("allowSpaceOfSameStyleInTable", r.allow_space_of_same_style_in_table);
    v("gridH", r.grid_h);
    v("gridV", r.grid_v);
    v("math", r.math, Keep::OmitUnset);
    v("bibStyle", r.bib_style, Keep::OmitUnset);
    v("attachedTemplate", r.attached_template, Keep::OmitUnset);
    v("linkStyles", r.link_styles);
    v("zoom", r.zoom, Keep::OmitUnset);
    v("removePersonalInfo", r.remove_personal_info, Keep::OmitFalse);
    v("removeDateTime", r.remove_date_time, Keep::OmitFalse);
  }
};

template <> struct DocRecord<TextBody> : JsonFields<"TextBody"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("vert", r.vert);
    v("anchor", r.anchor);
    v("next", r.next);
    v("inset", r.inset);
    v("autoFit", r.auto_fit);
    v("autoColor", r.auto_color, Keep::OmitUnset);
  }
};

template <> struct DocRecord<CoreProps> : JsonFields<"CoreProps"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("title", r.title);
    v("subject", r.subject);
    v("creator", r.creator);
    v("keywords", r.keywords);
    v("description", r.description);
    v("category", r.category);
    v("lastModifiedBy", r.last_modified_by);
    v("created", r.created);
    v("modified", r.modified);
    v("revision", r.revision);
  }
};

template <> struct DocRecord<CustomProp> : JsonFields<"CustomProp"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("name", r.name);
    v("kind", r.kind);
    v("value", r.value);
  }
};

template <> struct DocRecord<Source> : JsonFields<"Source"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("tag", r.tag);
    v("kind", r.kind);
    v("author", r.author);
    v("title", r.title);
    v("year", r.year);
    v("publisher", r.publisher);
    v("city", r.city);
    v("journal", r.journal);
    v("volume", r.volume);
    v("pages", r.pages);
    v("url", r.url);
    v("editor", r.editor);
    v("edition", r.edition);
    v("issue", r.issue);
    v("month", r.month);
    v("day", r.day);
    v("accessed", r.accessed);
    v("doi", r.doi);
  }
};

template <> struct DocRecord<Border> : JsonFields<"Border"> {
  static constexpr bool has_default = true;
  static Border make() {
    Border b;
    b.style = BorderStyle::None;
    return b;
  }
  static void fields(auto& v, auto& r) {
    v("style", r.style);
    v("width", r.width);
    v("color", r.color);
    v("space", r.space);
  }
};

template <> struct DocRecord<Ligatures> : JsonFields<"Ligatures"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("standard", r.standard);
    v("contextual", r.contextual);
    v("historical", r.historical);
    v("discretional", r.discretional);
  }
};

// `EastAsianLayout` in the form: its identifier is a signed 32-bit number
// (the model keeps the same 32 bits unsigned).
struct EastAsianLayoutForm {
  std::optional<std::int32_t> id;
  std::optional<bool> combine;
  std::optional<CombineBrackets> combine_brackets;
  std::optional<bool> vert;
  std::optional<bool> vert_compress;
};

template <> struct DocRecord<EastAsianLayoutForm> : JsonFields<"EastAsianLayout"> {
  static constexpr bool has_default = true;
  static void fields(auto& v, auto& r) {
    v("id", r.id, Keep::OmitUnset);
    v("combine", r.combine, Keep::OmitUnset);
    v("combineBrackets", r.combine_brackets, Keep::OmitUnset);
    v("vert", r.vert, Keep::OmitUnset);
    v("vertCompress", r.vert_compress, Keep::OmitUnset);
  }
};

// `LineSpacing`, adjacently tagged: {"rule": name, "value": number}, the
// two keys in either order, or [rule, value].
bool read_line_spacing_json(JsonReader& r, LineSpacing& out);
void write_line_spacing_json(JsonWriter& w, const LineSpacing& s);

// --- whole texts of one record (the engine reads command arguments and
// whole documents through the same readers)

std::expected<Settings, std::string> settings_from_json(std::string_view text);
std::expected<std::string, std::string> settings_to_json(const Settings& settings);

}  // namespace tavix::word

namespace tavix {

// The vertical alignment of a page: "both" and "justified" are read as
// "justify", which is what is written.
template <>
struct JsonCodec<word::PageVAlign> {
  static bool read(JsonReader& r, word::PageVAlign& v);
  static void write(JsonWriter& w, word::PageVAlign v) { w.string(word::enum_name(v)); }
};

template <>
struct JsonCodec<word::EastAsianLayout> {
  static bool read(JsonReader& r, word::EastAsianLayout& v);
  static void write(JsonWriter& w, const word::EastAsianLayout& v);
};

template <>
struct JsonCodec<word::LineSpacing> {
  static bool read(JsonReader& r, word::LineSpacing& v) { return word::read_line_spacing_json(r, v); }
  static void write(JsonWriter& w, const word::LineSpacing& v) { word::write_line_spacing_json(w, v); }
};

template <>
struct JsonCodec<word::Color> {
  static bool read(JsonReader& r, word::Color& v) { return word::read_color_json(r, v); }
  static void write(JsonWriter& w, const word::Color& v) { word::write_color_json(w, v); }
};

template <>
struct JsonCodec<word::FillMember> {
  static bool read(JsonReader& r, word::FillMember& v) { return word::read_fill_json(r, *v.fill); }
  static void write(JsonWriter& w, const word::FillMember& v) { word::write_fill_json(w, *v.fill); }
};

template <>
struct JsonCodec<word::MediaMap> {
  static bool read(JsonReader& r, word::MediaMap& v) { return word::read_media_json(r, v); }
  static void write(JsonWriter& w, const word::MediaMap& v) { word::write_media_json(w, v); }
};

template <>
struct JsonCodec<word::Rgb> {
  static bool read(JsonReader& r, word::Rgb& v) { return word::read_rgb_json(r, v); }
  static void write(JsonWriter& w, const word::Rgb& v) { word::write_rgb_json(w, v); }
};

}  // namespace tavix
