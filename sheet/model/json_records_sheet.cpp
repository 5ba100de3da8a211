/*
 * Reads and writes the sheet records whose JSON is more than a list of fields: bytes in base64,
 * in-cell pictures as pairs and password hashes as tagged variants. Bytes and hashes are read into
 * local values and handed over once they are complete. The picture map is cleared first, so it is
 * empty after a failed read.
 */
#include "sheet/model/json_records_sheet.h"

#include <utility>

#include "common/json/base64.h"

namespace tavix {

namespace {

bool read_base64(JsonReader& r, std::vector<uint8_t>& bytes) {
  // Checked before reading so that the error names the type that was expected.
  if (r.peek() != JsonToken::String) return r.fail_invalid_type("a string");
  std::string_view text;
  if (!r.read_string(text)) return false;
  auto decoded = bytes_from_base64(text);
  if (!decoded) return r.fail_value("invalid base64");
  bytes = std::move(*decoded);
  return true;
}

}  // namespace

bool Base64Codec::read(JsonReader& r, std::vector<uint8_t>& bytes) { return read_base64(r, bytes); }

bool Base64Codec::read(JsonReader& r, PictureBytes& bytes) {
  std::vector<uint8_t> b;
  if (!read_base64(r, b)) return false;
  bytes = PictureBytes(std::move(b));
  return true;
}

bool Base64Codec::read(JsonReader& r, std::optional<std::vector<uint8_t>>& bytes) {
  if (r.peek() == JsonToken::Null) {
    // null gives an absent value rather than an empty byte vector, and is written as null again.
    bytes.reset();
    return r.read_null();
  }
  std::vector<uint8_t> b;
  if (!read_base64(r, b)) return false;
  bytes = std::move(b);
  return true;
}

bool json_detail::a1_key_cell(JsonReader& r, std::string_view key, CellRef& cell) {
  auto parsed = parse_cell_ref(key);
  // The key has already been read when it is parsed, so the error is placed by key_end. `cell` is
  // left unchanged.
  if (!parsed) return r.fail_at(r.key_end(), "invalid cell reference `" + std::string(key) + "`");
  cell = *parsed;
  return true;
}

bool JsonCodec<std::map<CellRef, std::shared_ptr<const CellPicture>>>::read(JsonReader& r, Map& m) {
  m.clear();
  std::vector<std::pair<CellRef, CellPicture>> pairs;
  if (!JsonCodec<std::vector<std::pair<CellRef, CellPicture>>>::read(r, pairs)) return false;
  for (auto& [cell, picture] : pairs) {
    // insert_or_assign lets a later pair replace an earlier one; insert would keep the first.
    m.insert_or_assign(cell, std::make_shared<const CellPicture>(std::move(picture)));
  }
  return true;
}

void JsonCodec<std::map<CellRef, std::shared_ptr<const CellPicture>>>::write(JsonWriter& w, const Map& m) {
  w.begin_array();
  for (const auto& [cell, picture] : m) {
    w.element();
    w.begin_array();
    w.element();
    JsonCodec<CellRef>::write(w, cell);
    w.element();
    // A pair needs its second element, so a null pointer is written as a default picture. It does
    // not come back as null, since reading makes an object for each pair.
    JsonCodec<CellPicture>::write(w, picture ? *picture : CellPicture{});
    w.end_array();
  }
  w.end_array();
}

bool JsonCodec<PasswordHash>::read(JsonReader& r, PasswordHash& h) {
  PasswordHashKind kind{};
  bool object = false;
  if (!read_variant_kind(r, kind, object)) return false;
  if (!object) {
    // Both kinds carry data, so a bare name is refused; the two messages differ because Legacy
    // holds a single value and Iterated a record.
    return r.fail_value(kind == PasswordHashKind::Legacy ? "invalid type: unit variant, expected newtype variant"
                                                         : "invalid type: unit variant, expected struct variant");
  }
  if (kind == PasswordHashKind::Legacy) {
    uint16_t value = 0;
    if (!JsonCodec<uint16_t>::read(r, value) || !r.end_variant()) return false;
    h = PasswordHash::legacy(value);
    return true;
  }
  IteratedPasswordHash record;
  if (!JsonCodec<IteratedPasswordHash>::read(r, record) || !r.end_variant()) return false;
  h = PasswordHash::iterated(std::move(record));
  return true;
}

void JsonCodec<PasswordHash>::write(JsonWriter& w, const PasswordHash& h) {
  w.begin_object();
  // Whatever is not Legacy is written as Iterated, so a third kind would need its own branch here
  // and in read. The keys must equal the names that read_variant_kind matches.
  if (h.kind() == PasswordHashKind::Legacy) {
    w.key("Legacy");
    w.unsigned_int(h.legacy_value());
  } else {
    w.key("Iterated");
    JsonCodec<IteratedPasswordHash>::write(w, h.iterated_record());
  }
  w.end_object();
}

}  // namespace tavix
