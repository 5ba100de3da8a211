/*
 * Reads and writes cell values, formula records and the whole cell store as JSON. A value is a
 * kind under "t" and a payload under "v"; the payload's reader is chosen by the kind, so a payload
 * that comes first is revisited once the kind is known. A store is nested objects, band to row to
 * column to cell, and its codecs pass one StoreReading down so that each cell is appended to the
 * same store. A repeated band or row key first clears what was read under it. Failures are
 * recorded in the reader and passed up as false.
 */
#include "sheet/model/json_records_cells.h"

#include <set>
#include <utility>
#include <vector>

namespace tavix {

namespace {

constexpr std::string_view kValueEnum = "adjacently tagged enum Value";

bool read_error_kind(JsonReader& r, CellError& e) { return JsonCodec<CellError>::read(r, e); }

// An error kind held back before its tag: a name, or a map of one member
// whose value is null or an empty map.
bool read_held_error_kind(JsonReader& r, CellError& e) {
  const JsonToken tok = r.peek();
  if (tok == JsonToken::String) return read_error_kind(r, e);
  if (tok != JsonToken::Object) return r.fail_invalid_type("string or map");
  if (!r.begin_object()) return false;
  std::string_view key;
  // A false from next_key means either the end of the object or a failure; the message is given
  // only for the end, so an earlier failure is not replaced.
  if (!r.next_key(key)) return !r.failed() && r.fail_value("invalid value: map, expected map with a single key");
  // Copied because the next_key call further down writes to `key` again, while the name is looked
  // up only after the whole map is read.
  const std::string name(key);
  const std::size_t name_end = r.key_end();
  const JsonToken data = r.peek();
  if (data == JsonToken::Null) {
    if (!r.read_null()) return false;
  } else if (data == JsonToken::Object) {
    if (!r.begin_object()) return false;
    std::string_view inner;
    if (r.next_key(inner)) return r.fail_at(r.key_end(), "invalid value: map, expected unit");
    if (r.failed()) return false;
  } else {
    return r.fail_invalid_type("unit");
  }
  if (r.next_key(key)) return r.fail_at(r.key_end(), "invalid value: map, expected map with a single key");
  if (r.failed()) return false;
  const auto kind = enum_from_name<CellError>(name);
  if (!kind) return r.fail_at(name_end, json_detail::unknown_variant(name, EnumNames<CellError>::names));
  e = *kind;
  return true;
}

// The payload of a value whose kind is known.
bool read_payload(JsonReader& r, ValueKind kind, bool held, Value& out) {
  switch (kind) {
    case ValueKind::Empty:
      if (r.peek() != JsonToken::Null) return r.fail_invalid_type("unit variant Value::Empty");
      out = Value();
      return r.read_null();
    case ValueKind::Number: {
      double d = 0;
      if (!JsonCodec<double>::read(r, d)) return false;
      out = Value::number(d);
      return true;
    }
    case ValueKind::Text: {
      if (r.peek() != JsonToken::String) return r.fail_invalid_type("a string");
      std::string_view s;
      if (!r.read_string(s)) return false;
      out = Value::text_from_str(s);
      return true;
    }
    case ValueKind::Bool: {
      bool b = false;
      if (!JsonCodec<bool>::read(r, b)) return false;
      out = Value::boolean(b);
      return true;
    }
    case ValueKind::Error: {
      CellError e = CellError::Null;
      // The single-member map form is accepted only for a payload that stood before its tag; after
      // the tag, read_error_kind decides alone.
      if (!(held ? read_held_error_kind(r, e) : read_error_kind(r, e))) return false;
      out = Value::error(e);
      return true;
    }
    case ValueKind::Array: {
      Array a;
      if (!JsonCodec<Array>::read(r, a)) return false;
      out = Value::from_array(std::move(a));
      return true;
    }
  }
  return r.fail_value("expected value");
}

// Takes the members in either order and skips unknown ones. `out` may already be changed when this
// fails, for example on a second "v" after a good payload.
bool read_value_object(JsonReader& r, Value& out) {
  if (!r.begin_object()) return false;
  std::optional<ValueKind> kind;
  bool have_payload = false;
  // A payload met before the tag: where it starts, read once the tag is.
  std::optional<std::size_t> held;
  std::string_view key;
  while (r.next_key(key)) {
    if (key.size() == 1 && key[0] == 't') {
      if (kind) return r.fail_at(r.key_end(), "duplicate field `t`");
      ValueKind k = ValueKind::Empty;
      if (!JsonCodec<ValueKind>::read(r, k)) return false;
      kind = k;
      if (held) {
        // For {"v":5,"t":"Number"} the 5 was skipped; here the reader goes back to it, reads it as
        // a number and then returns behind "Number". Without the return, the next key found would
        // be "t" again, refused as a duplicate.
        const std::size_t resume = r.offset();
        r.seek(*held);
        if (!read_payload(r, k, true, out)) return false;
        r.seek(resume);
        have_payload = true;
      }
    } else if (key.size() == 1 && key[0] == 'v') {
      // `held` stays set after the payload is read, so a second "v" is refused whether the first
      // came before or after the tag.
      if (have_payload || held) return r.fail_at(r.key_end(), "duplicate field `v`");
      if (kind) {
        if (!read_payload(r, *kind, false, out)) return false;
        have_payload = true;
      } else {
        r.peek();
        held = r.offset();
        if (!r.skip_value()) return false;
      }
    } else if (!r.skip_value()) {
      return false;
    }
  }
  if (r.failed()) return false;
  if (!kind) return r.fail_value("missing field `t`");
  // Only an empty value may lack its payload: {"t":"Empty"} is the form the writer gives, and
  // {"t":"Empty","v":null} reads the same.
  if (!have_payload) {
    if (*kind != ValueKind::Empty) return r.fail_value("missing field `v`");
    out = Value();
  }
  return true;
}

}  // namespace

// Besides the object, a pair such as ["Number",5] is accepted. Its tag always comes first, so the
// payload is read in place and never held.
bool JsonCodec<Value>::read(JsonReader& r, Value& v) {
  const JsonToken tok = r.peek();
  if (tok == JsonToken::Object) return read_value_object(r, v);
  if (tok != JsonToken::Array) return r.fail_invalid_type(kValueEnum);
  if (!r.begin_array()) return false;
  if (!r.next_element()) return !r.failed() && r.fail_value("invalid length 0, expected " + std::string(kValueEnum));
  ValueKind kind = ValueKind::Empty;
  if (!JsonCodec<ValueKind>::read(r, kind)) return false;
  if (!r.next_element()) return !r.failed() && r.fail_value("invalid length 1, expected " + std::string(kValueEnum));
  if (!read_payload(r, kind, false, v)) return false;
  return r.end_array_exact();
}

// The tag is written before the payload, so reading this output never has to go back.
void JsonCodec<Value>::write(JsonWriter& w, const Value& v) {
  w.begin_object();
  w.key("t");
  w.string(value_kind_name(v.kind()));
  if (!v.is_empty()) {
    w.key("v");
    switch (v.kind()) {
      case ValueKind::Empty: break;
      case ValueKind::Number:
        w.set_context("Value", "v");
        JsonCodec<double>::write(w, v.as_number());
        break;
      case ValueKind::Text: w.string(v.as_text()); break;
      case ValueKind::Bool: w.boolean(v.as_bool()); break;
      case ValueKind::Error: w.string(error_kind_name(v.as_error())); break;
      case ValueKind::Array: JsonCodec<Array>::write(w, v.as_array()); break;
    }
  }
  w.end_object();
}

bool JsonRecord<Array>::check(JsonReader& r, Array& a) {
  constexpr uint64_t kMaxValues = uint64_t(kRowCount) * kColCount;
  const uint64_t rows = a.rows, cols = a.cols;
  // Dividing instead of multiplying keeps the test itself from overflowing, and once it passes,
  // rows * cols is at most kMaxValues, so the products below are exact. With no columns the
  // division is skipped and only empty data passes the next test.
  if (cols != 0 && rows > kMaxValues / cols) {
    return r.fail_value("invalid value: an array of " + std::to_string(rows) + " rows and " + std::to_string(cols) +
                        " columns, expected at most " + std::to_string(kMaxValues) + " values");
  }
  // Every reader of the array indexes element (r, c) at r * cols + c.
  if (a.data.size() != rows * cols) {
    return r.fail_value("invalid length " + std::to_string(a.data.size()) + ", expected " +
                        std::to_string(rows * cols) + " values for " + std::to_string(rows) + " rows and " +
                        std::to_string(cols) + " columns");
  }
  return true;
}

// Each call makes a record of its own, so cells that shared one record when written no longer
// share it after reading. Null gives an empty handle.
bool JsonCodec<Shared<Formula>>::read(JsonReader& r, Shared<Formula>& f) {
  if (r.peek() == JsonToken::Null) {
    f = Shared<Formula>();
    return r.read_null();
  }
  FormulaFields fields;
  if (!JsonCodec<FormulaFields>::read(r, fields)) return false;
  f = Shared<Formula>::make(Formula::from_text(std::move(fields.text), fields.array));
  return true;
}

void JsonCodec<Shared<Formula>>::write(JsonWriter& w, const Shared<Formula>& f) {
  if (!f) return w.null();
  w.begin_object();
  json_detail::WriteVisitor v{w, "Formula"};
  // The field list of FormulaFields is applied to the Formula itself, so reading and writing use
  // one list of members.
  JsonRecord<FormulaFields>::fields(v, *f);
  w.end_object();
}

// --- the cell store

namespace {

// What the reading of one store has seen so far, to let a repeated row or
// band key replace what came before it.
struct StoreReading {
  CellStore store;
  CellAppender appender;
  // One bit for each row of the sheet, set when the row's key is first met.
  std::vector<uint64_t> row_seen = std::vector<uint64_t>(kRowCount / 64);
  std::set<uint32_t> band_keys;
  // Band keys are not checked against the row keys under them, so the rows are listed as they are
  // read instead of being worked out from the band key.
  std::vector<std::pair<uint32_t, uint32_t>> rows_by_band;  // (band key, row), in reading order

  // The first call for a row only sets its bit; a later one also removes the cells read for it so
  // far. Row 70 is bit 6 of word 1. The index is not checked here, so the caller must refuse rows
  // past kMaxRow first.
  void drop_row(uint32_t row) {
    uint64_t& word = row_seen[row >> 6];
    const uint64_t bit = uint64_t(1) << (row & 63);
    if (word & bit) store.take_range(RangeRef::from_corners(row, 0, row, kMaxCol));
    word |= bit;
  }
  void drop_band(uint32_t key) {
    if (band_keys.insert(key).second) return;
    for (const auto& [band, row] : rows_by_band) {
      if (band == key) store.take_range(RangeRef::from_corners(row, 0, row, kMaxCol));
    }
    // The listed rows are gone from the store, so their entries go too; a third occurrence of the
    // key then handles only the rows of the second.
    std::erase_if(rows_by_band, [&](const auto& e) { return e.first == key; });
  }
};

// The rows of one band, read into the store being built.
struct BandRows {
  // Not owned, and must be set before reading: a codec is given only its field, so the shared
  // state and the band key travel inside it.
  StoreReading* reading = nullptr;
  uint32_t band_key = 0;
};
struct BandFields {
  BandRows rows;
};

// The store's bands; reading fills the store of `reading`.
struct StoreBands {
  // Reading uses only this pointer and writing only `source`; the other one is left null.
  StoreReading* reading = nullptr;
  const CellStore* source = nullptr;  // for writing
};
struct StoreFields {
  StoreBands bands;
  uint64_t len = 0;
};

// A row or column key past the sheet, refused at the key.
bool refuse_index_key(JsonReader& r, uint32_t index, std::string_view what, uint32_t last) {
  return r.fail_at(r.key_end(), "invalid value: integer `" + std::to_string(index) + "`, expected a " +
                                    std::string(what) + " index up to " + std::to_string(last));
}

}  // namespace

template <>
struct JsonCodec<BandRows> {
  static bool read(JsonReader& r, BandRows& b) {
    StoreReading& s = *b.reading;
    return json_detail::read_numeric_map(r, [&](uint32_t row) {
      // The range test must come before drop_row, which indexes by row, and drop_row before the
      // cells, or it would remove the new ones.
      if (row > kMaxRow) return refuse_index_key(r, row, "row", kMaxRow);
      s.drop_row(row);
      s.rows_by_band.emplace_back(b.band_key, row);
      return json_detail::read_numeric_map(r, [&](uint32_t col) {
        if (col > kMaxCol) return refuse_index_key(r, col, "column", kMaxCol);
        Cell cell;
        if (!JsonCodec<Cell>::read(r, cell)) return false;
        s.appender.append(s.store, row, col, std::move(cell));
        return true;
      });
    });
  }
  static void write(JsonWriter&, const BandRows&) {}  // bands are written by StoreBands
};

template <>
struct JsonRecord<BandFields> : JsonFields<"Band"> {
  static void fields(auto& v, auto& r) {
    v("rows", r.rows);
  }
};

template <>
struct JsonCodec<StoreBands> {
  static bool read(JsonReader& r, StoreBands& b) {
    StoreReading& s = *b.reading;
    return json_detail::read_numeric_map(r, [&](uint32_t key) {
      // Clearing comes before the band is read, because its rows are added to the same list that
      // drop_band walks.
      s.drop_band(key);
      BandFields band{BandRows{&s, key}};
      return JsonCodec<BandFields>::read(r, band);
    });
  }
  static void write(JsonWriter& w, const StoreBands& b) {
    // A uint32_t has at most ten digits, so the conversion always fits.
    char num[12];
    auto key = [&](uint32_t n) {
      w.key(std::string_view(num, std::size_t(std::to_chars(num, num + sizeof num, n).ptr - num)));
    };
    w.begin_object();
    for (const BandRef& band : b.source->bands()) {
      key(band.number);
      w.begin_object();
      w.key("rows");
      w.begin_object();
      const Band& cells = *band.band;
      const uint32_t first_row = band.number << detail::kBandShift;
      // The inner loop moves `i` past one row's cells, at least one each time, so the outer loop
      // needs no step. Cells in rows 3, 3, 5 give two objects, of two cells and one. A row's cells
      // must stand together: a split row would write its key twice, and reading would keep only
      // the second part.
      for (std::size_t i = 0; i < cells.size();) {
        const uint32_t rib = cells.row_in_band(i);
        key(first_row + rib);
        w.begin_object();
        for (; i < cells.size() && cells.row_in_band(i) == rib; ++i) {
          key(cells.col(i));
          JsonCodec<Cell>::write(w, *cells.cell(i));
        }
        w.end_object();
      }
      w.end_object();
      w.end_object();
    }
    w.end_object();
  }
};

template <>
struct JsonRecord<StoreFields> : JsonFields<"CellStore"> {
  static void fields(auto& v, auto& r) {
    v("bands", r.bands);
    v("len", r.len);
  }
};

bool JsonCodec<CellStore>::read(JsonReader& r, CellStore& store) {
  // Everything is read into a local store and moved out at the end, so a failed read leaves the
  // caller's store as it was.
  StoreReading reading;
  StoreFields fields{StoreBands{&reading, nullptr}, 0};
  if (!JsonCodec<StoreFields>::read(r, fields)) return false;
  // `len` was read as a u64 and is otherwise not trusted: the store counts
  // what it holds.
  store = std::move(reading.store);
  return true;
}

void JsonCodec<CellStore>::write(JsonWriter& w, const CellStore& store) {
  StoreFields fields{StoreBands{nullptr, &store}, store.len()};
  JsonCodec<StoreFields>::write(w, fields);
}

}  // namespace tavix
