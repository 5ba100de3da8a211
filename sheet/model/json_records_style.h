// The JSON form of cell styles and colours: StyleTable, Style, Font, Fill,
// Borders, BorderLine, Alignment, Protection, Color and the workbook Theme.
//
// Every key of every style record is written for every style and required
// when read: a style is never filled in from defaults. A colour is "Auto",
// {"Rgb": n} or {"Theme": [index, tint]}. The table is {"styles": [...]},
// read in order as it stands (no merging of equal styles, no default style
// added); its lookup index is rebuilt by the model when first needed.
#pragma once

#include "common/json/json_codec.h"
#include "sheet/model/style.h"

namespace tavix {

template <>
struct JsonCodec<Color> {
  static bool read(JsonReader& r, Color& c);
  static void write(JsonWriter& w, const Color& c);
};

template <>
struct JsonCodec<SharedStr> {
  static bool read(JsonReader& r, SharedStr& s);
  static void write(JsonWriter& w, const SharedStr& s) { w.string(s.view()); }
};

template <>
struct JsonRecord<Font> : JsonFields<"Font"> {
  static void fields(auto& v, auto& r) {
    v("name", r.name);
    v("size", r.size);
    v("bold", r.bold);
    v("italic", r.italic);
    v("underline", r.underline);
    v("strike", r.strike);
    v("color", r.color);
    v("vert", r.vert);
  }
};

template <>
struct JsonRecord<Fill> : JsonFields<"Fill"> {
  static void fields(auto& v, auto& r) {
    v("pattern", r.pattern);
    v("fg", r.fg);
    v("bg", r.bg);
  }
};

template <>
struct JsonRecord<BorderLine> : JsonFields<"BorderLine"> {
  static void fields(auto& v, auto& r) {
    v("style", r.style);
    v("color", r.color);
  }
};

template <>
struct JsonRecord<Borders> : JsonFields<"Borders"> {
  static void fields(auto& v, auto& r) {
    v("left", r.left);
    v("right", r.right);
    v("top", r.top);
    v("bottom", r.bottom);
    v("diag_down", r.diag_down);
    v("diag_up", r.diag_up);
  }
};

template <>
struct JsonRecord<Alignment> : JsonFields<"Alignment"> {
  static void fields(auto& v, auto& r) {
    v("h", r.h);
    v("v", r.v);
    v("wrap", r.wrap);
    v("shrink", r.shrink);
    v("indent", r.indent);
    v("rotation", r.rotation);
  }
};

template <>
struct JsonRecord<Protection> : JsonFields<"Protection"> {
  static void fields(auto& v, auto& r) {
    v("locked", r.locked);
    v("hidden", r.hidden);
  }
};

template <>
struct JsonRecord<Style> : JsonFields<"Style"> {
  static void fields(auto& v, auto& r) {
    v("font", r.font);
    v("fill", r.fill);
    v("borders", r.borders);
    v("align", r.align);
    v("num_fmt", r.num_fmt);
    v("protection", r.protection);
  }
};

template <>
struct JsonCodec<StyleTable> {
  static bool read(JsonReader& r, StyleTable& t);
  static void write(JsonWriter& w, const StyleTable& t);
};

template <>
struct JsonRecord<Theme> : JsonFields<"Theme"> {
  static void fields(auto& v, auto& r) {
    v("name", r.name);
    v("colors", r.colors);
    v("major_font", r.major_font);
    v("minor_font", r.minor_font);
  }
};

}  // namespace tavix
