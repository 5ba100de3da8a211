/*
 * Reads numbers, texts, flags and variant names for the codec templates, which supply the bounds
 * and the type names used in messages. The scalar readers peek first, so a wrong token fails as an
 * invalid type before anything is consumed; then they read the value and check it where it has
 * limits. Failures are recorded in the JsonReader, and the false result makes the calling codec
 * stop.
 */
#include "common/json/json_codec.h"

namespace tavix {

namespace json_detail {

namespace {

std::string found_number(const JsonNumber& n) {
  return (n.form == JsonNumber::Form::Float ? "floating point `" : "integer `") + describe_json_number(n) + "`";
}

}  // namespace

bool read_unsigned(JsonReader& r, uint64_t max, std::string_view name, uint64_t& out) {
  if (r.peek() != JsonToken::Number) return r.fail_invalid_type(name);
  JsonNumber n;
  if (!r.read_number(n)) return false;
  // The range is checked at 64 bits, before the caller narrows the value. For u8, 255 passes and
  // 300 fails as an invalid value, while a number in Float form fails as an invalid type whatever
  // its size.
  if (n.form == JsonNumber::Form::Unsigned && n.u <= max) {
    out = n.u;
    return true;
  }
  const char* kind = n.form == JsonNumber::Form::Float ? "invalid type: " : "invalid value: ";
  return r.fail_value(kind + found_number(n) + ", expected " + std::string(name));
}

bool read_signed(JsonReader& r, int64_t min, int64_t max, std::string_view name, int64_t& out) {
  if (r.peek() != JsonToken::Number) return r.fail_invalid_type(name);
  JsonNumber n;
  if (!r.read_number(n)) return false;
  // The comparison is unsigned, so a number above the int64_t range is refused rather than
  // wrapped; this needs a max that is not negative.
  if (n.form == JsonNumber::Form::Unsigned && n.u <= uint64_t(max)) {
    out = int64_t(n.u);
    return true;
  }
  if (n.form == JsonNumber::Form::Negative && n.i >= min) {
    out = n.i;
    return true;
  }
  const char* kind = n.form == JsonNumber::Form::Float ? "invalid type: " : "invalid value: ";
  return r.fail_value(kind + found_number(n) + ", expected " + std::string(name));
}

bool read_f64(JsonReader& r, std::string_view name, double& out) {
  if (r.peek() != JsonToken::Number) return r.fail_invalid_type(name);
  JsonNumber n;
  if (!r.read_number(n)) return false;
  // Integer forms convert too, so 5 reads as 5.0 instead of failing as an invalid type.
  out = n.as_double();
  return true;
}

bool read_string(JsonReader& r, std::string& out) {
  if (r.peek() != JsonToken::String) return r.fail_invalid_type("a string");
  std::string_view s;
  if (!r.read_string(s)) return false;
  out.assign(s);
  return true;
}

bool read_bool(JsonReader& r, bool& out) {
  if (r.peek() != JsonToken::Bool) return r.fail_invalid_type("a boolean");
  return r.read_bool(out);
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string m = "unknown variant `";
  m += name;
  m += "`, expected ";
  if (names.size() == 1) {
    m += "`" + std::string(names[0]) + "`";
  } else if (names.size() == 2) {
    m += "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  } else {
    m += "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) m += ", ";
      m += "`" + std::string(names[i]) + "`";
    }
  }
  return m;
}

std::string invalid_record_length(std::size_t given, std::string_view record, std::size_t members) {
  return "invalid length " + std::to_string(given) + ", expected struct " + std::string(record) + " with " +
         std::to_string(members) + " elements";
}

}  // namespace json_detail

// Reads at double width first, so the message can still show a number that the narrowing loses:
// 1e39 is finite as a double but not as a float. On failure v keeps its old value.
bool JsonCodec<float>::read(JsonReader& r, float& v) {
  double d = 0;
  if (!json_detail::read_f64(r, "f32", d)) return false;
  const float f = static_cast<float>(d);
  // A number beyond the 32-bit range would read as an infinity that no save
  // could write back.
  if (!std::isfinite(f)) {
    return r.fail_value("invalid value: floating point `" + plain_shortest_f64(d) + "`, expected f32");
  }
  v = f;
  return true;
}

// index is set only on a match, but object changes as soon as the token is known, even if the name
// is then refused.
bool read_variant_name(JsonReader& r, std::span<const std::string_view> names, std::size_t& index, bool& object) {
  const JsonToken tok = r.peek();
  std::string_view name;
  std::size_t name_end = 0;
  if (tok == JsonToken::String) {
    object = false;
    if (!r.read_string(name)) return false;
    name_end = r.offset() - 1;
  } else if (tok == JsonToken::Object) {
    object = true;
    if (!r.begin_object() || !r.variant_key(name)) return false;
    name_end = r.key_end();
  } else if (tok == JsonToken::End) {
    return r.fail_syntax("EOF while parsing a value");
  } else {
    return r.fail_syntax("expected value");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      index = i;
      return true;
    }
  }
  // Reported at the end of the name, because in the object form the reader has already moved past
  // the key.
  return r.fail_at(name_end, json_detail::unknown_variant(name, names));
}

bool read_unit_variant_data(JsonReader& r) {
  if (r.peek() != JsonToken::Null) return r.fail_invalid_type("unit");
  // The null must be consumed before end_variant can look for the closing brace; a failed read
  // skips that step.
  return r.read_null() && r.end_variant();
}

}  // namespace tavix
