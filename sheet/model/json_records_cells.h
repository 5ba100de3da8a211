// The JSON form of what cells hold and how records point at cells: Value
// (with CellError and Array), CellRef, RangeRef, Formula, Cell and the cell
// store with its bands.
//
// A Value is an object of a tag "t" (the kind's name) and, for every kind
// but Empty, a payload "v": {"t": "Number", "v": 2.5}, {"t": "Error", "v":
// "Div0"}, {"t": "Empty"}. Reading takes the two members in either order (a
// payload before its tag is held back and read once the tag is known), or
// the array form [tag, payload]. Error kinds are read by name only.
//
// The cell store is {"bands": {band: {"rows": {row: {col: Cell}}}}, "len":
// n} with numeric keys, band = row / 64, rows keyed by their own index over
// the sheet. Reading is lenient where nothing is lost and strict where
// something would be: a row filed under another band's key is stored in its
// own band, `len` is counted again rather than trusted, a repeated row or
// band key replaces what was read under it before; a row or column outside
// the sheet is refused (the store cannot hold it).
#pragma once

#include <optional>
#include <string>

#include "sheet/core/ref.h"
#include "sheet/core/value.h"
#include "sheet/model/cell_store.h"
#include "common/json/json_codec.h"

namespace tavix {

template <>
struct EnumNames<CellError> {
  static constexpr std::array<std::string_view, 11> names{"Null", "Div0",    "Value", "Ref",  "Name", "Num",
                                                          "NA",   "GettingData", "Spill", "Calc", "Circ"};
};
template <>
struct EnumNames<ValueKind> {
  static constexpr std::array<std::string_view, 6> names{"Empty", "Number", "Text", "Bool", "Error", "Array"};
};

template <>
struct JsonCodec<Value> {
  static bool read(JsonReader& r, Value& v);
  static void write(JsonWriter& w, const Value& v);
};

template <>
struct JsonRecord<Array> : JsonFields<"Array"> {
  static void fields(auto& v, auto& r) {
    v("rows", r.rows);
    v("cols", r.cols);
    v("data", r.data);
  }
  // The element count must fit the sheet's size and 64 bits: nothing may
  // size an allocation or a loop from an unchecked product.
  static bool check(JsonReader& r, Array& a);
};

template <>
struct JsonRecord<CellRef> : JsonFields<"CellRef"> {
  static void fields(auto& v, auto& r) {
    v("row", r.row);
    v("col", r.col);
  }
};

template <>
struct JsonRecord<RangeRef> : JsonFields<"RangeRef"> {
  static void fields(auto& v, auto& r) {
    v("start", r.start);
    v("end", r.end);
  }
};

// A formula record's own text and array fields, as the string and the
// optional range they stand for.
template <>
struct JsonCodec<ShortText> {
  static bool read(JsonReader& r, ShortText& v) {
    std::string s;
    if (!json_detail::read_string(r, s)) return false;
    v = s;
    return true;
  }
  static void write(JsonWriter& w, const ShortText& v) { w.string(v.view()); }
};
template <>
struct JsonCodec<OptionalRange> {
  static bool read(JsonReader& r, OptionalRange& v) {
    std::optional<RangeRef> range;
    if (!JsonCodec<std::optional<RangeRef>>::read(r, range)) return false;
    v = range;
    return true;
  }
  static void write(JsonWriter& w, const OptionalRange& v) { JsonCodec<std::optional<RangeRef>>::write(w, v.get()); }
};

// A formula's stored members; the parsed form is made again from the text
// when first needed.
struct FormulaFields {
  std::string text;
  std::optional<RangeRef> array;
};
template <>
struct JsonRecord<FormulaFields> : JsonFields<"Formula"> {
  // R is FormulaFields for reading, const Formula for writing.
  static void fields(auto& v, auto& r) {
    v("text", r.text);
    v("array", r.array, P::Nullable);
  }
};

// A cell's formula: `null` or the Formula record.
template <>
struct JsonCodec<Shared<Formula>> {
  static bool read(JsonReader& r, Shared<Formula>& f);
  static void write(JsonWriter& w, const Shared<Formula>& f);
};

template <>
struct JsonRecord<Cell> : JsonFields<"Cell"> {
  static void fields(auto& v, auto& r) {
    v("value", r.value);
    v("formula", r.formula, P::Nullable);
    v("style", r.style);
  }
};

template <>
struct JsonCodec<CellStore> {
  static bool read(JsonReader& r, CellStore& store);
  static void write(JsonWriter& w, const CellStore& store);
};

}  // namespace tavix
