/*
 * Reads and writes colours, shared strings and the style table as JSON. A colour is read in two
 * stages: read_variant_kind settles the kind and whether an object wraps it, then the switch reads
 * the payload that kind carries. Targets are assigned only after their whole value has been read,
 * so a failed read leaves the caller's colour, string or table as it was. The table is read
 * through a private one-member record but written straight from its own list.
 */
#include "sheet/model/json_records_style.h"

#include <array>
#include <utility>
#include <vector>

namespace tavix {

namespace {

// Shared by the wrong-type and wrong-length errors of a theme colour, so both describe the
// expected form in the same words.
constexpr std::string_view kThemeTuple = "tuple variant Color::Theme with 2 elements";

// The stored table's one member.
struct StyleList {
  std::vector<Style> styles;
};

}  // namespace

// Carries the name "StyleTable", as the write side does, so the helper type's own name stays out
// of the form.
template <>
struct JsonRecord<StyleList> : JsonFields<"StyleTable"> {
  static void fields(auto& v, auto& r) {
    v("styles", r.styles);
  }
};

bool JsonCodec<Color>::read(JsonReader& r, Color& c) {
  ColorKind kind{};
  bool object = false;
  if (!read_variant_kind(r, kind, object)) return false;
  if (!object) {
    // A bare string has no room for a payload, so only "Auto" is accepted in that form.
    if (kind == ColorKind::Rgb) return r.fail_value("invalid type: unit variant, expected newtype variant");
    if (kind == ColorKind::Theme) return r.fail_value("invalid type: unit variant, expected tuple variant");
    c = Color::automatic();
    return true;
  }
  switch (kind) {
    case ColorKind::Auto:
      if (!read_unit_variant_data(r)) return false;
      c = Color::automatic();
      return true;
    case ColorKind::Rgb: {
      uint32_t rgb = 0;
      if (!JsonCodec<uint32_t>::read(r, rgb) || !r.end_variant()) return false;
      c = Color::from_rgb(rgb);
      return true;
    }
    case ColorKind::Theme: {
      if (r.peek() != JsonToken::Array) return r.fail_invalid_type(kThemeTuple);
      if (!r.begin_array()) return false;
      uint8_t theme_index = 0;
      int16_t tint = 0;
      // next_element() returns false both at the end of the array and on a reader error. The
      // failed() test keeps the earlier error; only a true end reports a length, so {"Theme": []}
      // gives length 0 and {"Theme": [4]} gives length 1.
      if (!r.next_element()) return !r.failed() && r.fail_value("invalid length 0, expected " + std::string(kThemeTuple));
      if (!JsonCodec<uint8_t>::read(r, theme_index)) return false;
      if (!r.next_element()) return !r.failed() && r.fail_value("invalid length 1, expected " + std::string(kThemeTuple));
      if (!JsonCodec<int16_t>::read(r, tint)) return false;
      // The array is closed before the object around it, and the colour is set only once both have
      // closed.
      if (!r.end_array_exact() || !r.end_variant()) return false;
      c = Color::from_theme(theme_index, tint);
      return true;
    }
  }
  return false;
}

void JsonCodec<Color>::write(JsonWriter& w, const Color& c) {
  switch (c.kind) {
    case ColorKind::Auto: w.string("Auto"); return;
    case ColorKind::Rgb:
      w.begin_object();
      w.key("Rgb");
      w.unsigned_int(c.rgb);
      w.end_object();
      return;
    case ColorKind::Theme:
      w.begin_object();
      w.key("Theme");
      w.begin_array();
      w.element();
      w.unsigned_int(c.theme_index);
      w.element();
      // The tint is an int16_t and may be negative, hence the signed writer: index 4 with tint -25
      // becomes {"Theme": [4, -25]}.
      w.signed_int(c.tint);
      w.end_array();
      w.end_object();
      return;
  }
}

bool JsonCodec<SharedStr>::read(JsonReader& r, SharedStr& s) {
  if (r.peek() != JsonToken::String) return r.fail_invalid_type("a string");
  std::string_view text;
  if (!r.read_string(text)) return false;
  s = shared_str_from(text);
  return true;
}

bool JsonCodec<StyleTable>::read(JsonReader& r, StyleTable& t) {
  StyleList list;
  if (!JsonCodec<StyleList>::read(r, list)) return false;
  t = StyleTable::from_styles(std::move(list.styles));
  return true;
}

void JsonCodec<StyleTable>::write(JsonWriter& w, const StyleTable& t) {
  w.begin_object();
  // The visitor writes just the member, so the braces are opened and closed here. Going through
  // StyleList instead would mean copying every style, since it holds its vector by value.
  json_detail::WriteVisitor v{w, "StyleTable"};
  v("styles", t.styles());
  w.end_object();
}

}  // namespace tavix
