// The JSON form of the records a sheet holds besides its cells: page setup,
// protection and password hashes, edit ranges, row and column information,
// in-cell pictures, comments, hyperlinks, anchors, pictures, shapes and
// sparklines; and the forms they share (byte strings in base64, maps keyed
// by A1 cell text).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "sheet/model/json_records_cells.h"
#include "sheet/model/json_records_style.h"
#include "sheet/model/objects.h"
#include "sheet/model/page_setup.h"
#include "sheet/model/password_hash.h"

namespace tavix {

// A password hash has no empty state; reading replaces this one.
template <>
inline PasswordHash json_default<PasswordHash>() {
  return PasswordHash::legacy(0);
}

// Bytes as a base64 string; reading refuses a character outside the
// alphabet ("invalid base64"), skipping white space and "=".
struct Base64Codec {
  static bool read(JsonReader& r, std::vector<uint8_t>& bytes);
  static void write(JsonWriter& w, const std::vector<uint8_t>& bytes) { w.bytes(bytes); }
  static bool read(JsonReader& r, PictureBytes& bytes);
  static void write(JsonWriter& w, const PictureBytes& bytes) { w.bytes(bytes.view()); }
  static bool read(JsonReader& r, std::optional<std::vector<uint8_t>>& bytes);
  static void write(JsonWriter& w, const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) return w.null();
    w.bytes(*bytes);
  }
};

// Writes a map keyed by cell as one JSON object: each entry a member named
// by the A1 text of its cell, in row, then column order, its value written
// by the record's own writer; the first failure of the writer ends the
// writing and is answered (true: none).
template <class T>
bool write_cell_keyed_map(JsonWriter& w, const std::map<CellRef, T>& m) {
  w.begin_object();
  for (const auto& [cell, value] : m) {
    w.key(cell.to_a1());
    JsonCodec<T>::write(w, value);
    if (w.failed()) return false;
  }
  w.end_object();
  return !w.failed();
}

// A map keyed by the A1 text of a cell ("B7"; "$B$7" is read as B7). Keys
// are written in row, then column order (write_cell_keyed_map). Reading
// takes the members in the byte order of their keys, so of "$B$7" and "B7"
// the latter wins; of two equal keys the later member wins.
template <class T>
struct JsonCodec<std::map<CellRef, T>> {
  static bool read(JsonReader& r, std::map<CellRef, T>& out);
  static void write(JsonWriter& w, const std::map<CellRef, T>& m) { write_cell_keyed_map(w, m); }
};

namespace json_detail {
// The cell an A1 map key names, or the error "invalid cell reference `k`"
// at the key.
bool a1_key_cell(JsonReader& r, std::string_view key, CellRef& cell);

// The kind of a variant that carries one value or none, `has_data` telling
// which kinds carry one: the bare name or {"Name": null} for a kind without
// data, {"Name": value} for one with it, when `with_data` is set and the
// value is next (read it, then JsonReader::end_variant).
template <class E, class HasData>
bool read_newtype_variant_kind(JsonReader& r, E& kind, HasData has_data, bool& with_data) {
  bool object = false;
  if (!read_variant_kind(r, kind, object)) return false;
  with_data = has_data(kind);
  if (!object) return !with_data || r.fail_value("invalid type: unit variant, expected newtype variant");
  return with_data || read_unit_variant_data(r);
}
}  // namespace json_detail

template <class T>
bool JsonCodec<std::map<CellRef, T>>::read(JsonReader& r, std::map<CellRef, T>& out) {
  out.clear();
  if (!json_detail::begin_map(r)) return false;
  std::map<std::string, std::pair<CellRef, T>> by_key;
  std::string_view key;
  while (r.next_key(key)) {
    CellRef cell;
    if (!json_detail::a1_key_cell(r, key, cell)) return false;
    std::string k(key);
    T value = json_default<T>();
    if (!JsonCodec<T>::read(r, value)) return false;
    by_key.insert_or_assign(std::move(k), std::pair<CellRef, T>(cell, std::move(value)));
  }
  if (r.failed()) return false;
  for (auto& [k, entry] : by_key) out.insert_or_assign(entry.first, std::move(entry.second));
  return true;
}

// The sheet's in-cell pictures: an array of [CellRef, CellPicture] pairs in
// cell order; read in any order, the later pair of one cell winning.
template <>
struct JsonCodec<std::map<CellRef, std::shared_ptr<const CellPicture>>> {
  using Map = std::map<CellRef, std::shared_ptr<const CellPicture>>;
  static bool read(JsonReader& r, Map& m);
  static void write(JsonWriter& w, const Map& m);
};

template <>
struct JsonRecord<PrintSettings> : JsonFields<"PrintSettings"> {
  static void fields(auto& v, auto& r) {
    v("orientation", r.orientation);
    v("paper", r.paper);
    v("margins", r.margins);
    v("print_area", r.print_area, P::Nullable);
    v("title_rows", r.title_rows, P::Nullable);
    v("title_cols", r.title_cols, P::Nullable);
    v("scale", r.scale);
    v("fit_to", r.fit_to, P::Nullable);
    v("gridlines", r.gridlines);
    v("headings", r.headings);
    v("center_h", r.center_h);
    v("center_v", r.center_v);
    v("header", r.header);
    v("footer", r.footer);
    v("row_breaks", r.row_breaks);
    v("col_breaks", r.col_breaks);
    v("different_first", r.different_first, P::Defaulted);
    v("different_odd_even", r.different_odd_even, P::Defaulted);
    v("first_header", r.first_header, P::Defaulted);
    v("first_footer", r.first_footer, P::Defaulted);
    v("even_header", r.even_header, P::Defaulted);
    v("even_footer", r.even_footer, P::Defaulted);
    v("hf_scale_with_doc", r.hf_scale_with_doc, P::Defaulted);
    v("hf_align_with_margins", r.hf_align_with_margins, P::Defaulted);
  }
};

template <>
struct JsonRecord<IteratedPasswordHash> : JsonFields<"variant PasswordHash::Iterated"> {
  // Read as the data of a struct variant: "struct variant
  // PasswordHash::Iterated with 4 elements" in its errors.
  static void fields(auto& v, auto& r) {
    v("algorithm", r.algorithm);
    v("hash", r.hash);
    v("salt", r.salt);
    v("spin_count", r.spin_count);
  }
};

// {"Legacy": u16} or {"Iterated": {algorithm, hash, salt, spin_count}}.
template <>
struct JsonCodec<PasswordHash> {
  static bool read(JsonReader& r, PasswordHash& h);
  static void write(JsonWriter& w, const PasswordHash& h);
};

template <>
struct JsonRecord<SheetProtection> : JsonFields<"SheetProtection"> {
  static void fields(auto& v, auto& r) {
    // No password: neither key is written (a reader takes null too).
    v("password", r.password, P::OmitAbsent);
    v("password_hash", r.password_hash, P::OmitAbsent);
    v("select_locked", r.select_locked);
    v("select_unlocked", r.select_unlocked);
    v("format_cells", r.format_cells);
    v("format_columns", r.format_columns);
    v("format_rows", r.format_rows);
    v("insert_columns", r.insert_columns);
    v("insert_rows", r.insert_rows);
    v("delete_columns", r.delete_columns);
    v("delete_rows", r.delete_rows);
    v("sort", r.sort);
    v("autofilter", r.autofilter);
  }
};

template <>
struct JsonRecord<EditRange> : JsonFields<"EditRange"> {
  static void fields(auto& v, auto& r) {
    v("title", r.title);
    v("ranges", r.ranges);
    v("password", r.password, P::Nullable);
    v("security_descriptor", r.security_descriptor, P::OmitAbsent);
  }
};

template <>
struct JsonRecord<LineInfo> : JsonFields<"LineInfo"> {
  static void fields(auto& v, auto& r) {
    v("size", r.size, P::Nullable);
    v("hidden", r.hidden);
    v("outline", r.outline);
    v("collapsed", r.collapsed);
    v("style", r.style, P::Nullable);
    v("custom", r.custom, P::Defaulted);
  }
};

template <>
struct JsonRecord<CellPicture> : JsonFields<"CellPicture"> {
  static void fields(auto& v, auto& r) {
    v("data", r.data, P::Required, Base64Codec{});
    v("mime", r.mime);
    v("alt", r.alt);
  }
};

template <>
struct JsonRecord<Comment> : JsonFields<"Comment"> {
  static void fields(auto& v, auto& r) {
    v("author", r.author);
    v("text", r.text);
    v("replies", r.replies);
    v("threaded", r.threaded);
    v("resolved", r.resolved);
    v("visible", r.visible);
    v("dates", r.dates, P::OmitEmpty);
  }
};

template <>
struct JsonRecord<Hyperlink> : JsonFields<"Hyperlink"> {
  static void fields(auto& v, auto& r) {
    v("target", r.target);
    v("tooltip", r.tooltip, P::Nullable);
    v("external", r.external, P::Defaulted);
  }
};

template <>
struct JsonRecord<Anchor> : JsonFields<"Anchor"> {
  static void fields(auto& v, auto& r) {
    v("cell", r.cell);
    v("dx", r.dx);
    v("dy", r.dy);
    v("width", r.width);
    v("height", r.height);
    v("mode", r.mode, P::Defaulted);
  }
};

template <>
struct JsonRecord<Image> : JsonFields<"Image"> {
  static void fields(auto& v, auto& r) {
    v("id", r.id);
    v("anchor", r.anchor);
    v("data", r.data, P::Required, Base64Codec{});
    v("mime", r.mime);
    v("alt", r.alt);
  }
};

// [colour, width].
template <>
struct JsonCodec<TextOutline> {
  static bool read(JsonReader& r, TextOutline& t) {
    std::pair<Color, float> p;
    if (!JsonCodec<std::pair<Color, float>>::read(r, p)) return false;
    t = {p.first, p.second};
    return true;
  }
  static void write(JsonWriter& w, const TextOutline& t) {
    JsonCodec<std::pair<Color, float>>::write(w, {t.color, t.width});
  }
};

template <>
struct JsonRecord<ShapeFormat> : JsonFields<"ShapeFormat"> {
  static void fields(auto& v, auto& r) {
    v("no_line", r.no_line, P::Defaulted);
    v("font_size", r.font_size, P::NullableDefaulted);
    v("bold", r.bold, P::Defaulted);
    v("italic", r.italic, P::Defaulted);
    v("font", r.font, P::NullableDefaulted);
    v("text_color", r.text_color, P::NullableDefaulted);
    v("text_outline", r.text_outline, P::NullableDefaulted);
    v("align", r.align, P::NullableDefaulted);
    v("anchor", r.anchor, P::NullableDefaulted);
  }
};

template <>
struct JsonRecord<Shape> : JsonFields<"Shape"> {
  static void fields(auto& v, auto& r) {
    v("id", r.id);
    v("kind", r.kind);
    v("anchor", r.anchor);
    v("fill", r.fill);
    v("line", r.line);
    v("text", r.text);
    v("format", r.format, P::Defaulted);
  }
};

template <>
struct JsonRecord<Sparkline> : JsonFields<"Sparkline"> {
  static void fields(auto& v, auto& r) {
    v("cell", r.cell);
    v("source", r.source);
    v("kind", r.kind);
    v("color", r.color);
    v("markers", r.markers);
  }
};

}  // namespace tavix
