#include "sheet/engine/detail/style_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "sheet/engine/detail/object_json.h"
#include "common/json/enum_names.h"

namespace tavix {

namespace {

template <class T>
using Read = std::expected<T, std::string>;

// --- error texts

std::string number_text(double d) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string text(buf, ec == std::errc() ? end : buf);
  // A whole number still reads as a fractional one: 1.0, not 1.
  if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
  return text;
}

// What the reader found, in the words of its error texts.
std::string unexpected_text(const JsonValue& v) {
  switch (v.type()) {
    case JsonValue::value_t::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    case JsonValue::value_t::number_unsigned: return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case JsonValue::value_t::number_integer: return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case JsonValue::value_t::number_float: return "floating point `" + number_text(v.get<double>()) + "`";
    case JsonValue::value_t::string:
      // Replacing bad bytes: an error text must itself be writable.
      return "string " + v.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
    case JsonValue::value_t::array: return "sequence";
    case JsonValue::value_t::object: return "map";
    case JsonValue::value_t::binary: return "bytes";
    case JsonValue::value_t::null:
    case JsonValue::value_t::discarded: break;
  }
  return "null";
}

std::unexpected<std::string> invalid_type(const JsonValue& v, std::string_view expected) {
  return std::unexpected("invalid type: " + unexpected_text(v) + ", expected " + std::string(expected));
}

std::unexpected<std::string> fewer_elements(std::size_t found) {
  return std::unexpected("invalid length " + std::to_string(found) + ", expected fewer elements in array");
}

template <std::size_t N>
std::unexpected<std::string> unknown_variant(std::string_view name, const std::array<std::string_view, N>& names) {
  std::string text = "unknown variant `" + std::string(name) + "`, expected one of ";
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) text += ", ";
    text += "`" + std::string(names[i]) + "`";
  }
  return std::unexpected(std::move(text));
}

constexpr std::string_view kSingleKey = "invalid value: map, expected map with a single key";

// --- values

Read<bool> read_bool(const JsonValue& v) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  return v.get<bool>();
}

Read<std::string> read_string(const JsonValue& v) {
  if (!v.is_string()) return invalid_type(v, "a string");
  return v.get<std::string>();
}

// A JSON integer within T; a fractional number is refused even when whole.
template <class T>
Read<T> read_integer(const JsonValue& v, std::string_view type_name) {
  if (v.is_number_unsigned()) {
    const uint64_t n = v.get<uint64_t>();
    if (std::in_range<T>(n)) return static_cast<T>(n);
    return std::unexpected("invalid value: integer `" + std::to_string(n) + "`, expected " + std::string(type_name));
  }
  if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    if (std::in_range<T>(n)) return static_cast<T>(n);
    return std::unexpected("invalid value: integer `" + std::to_string(n) + "`, expected " + std::string(type_name));
  }
  return invalid_type(v, type_name);
}

// Any JSON number, narrowed to 32 bits (beyond the float range it becomes
// an infinity, as IEEE rounding gives).
Read<float> read_size(const JsonValue& v) {
  if (!v.is_number()) return invalid_type(v, "f32");
  return static_cast<float>(v.get<double>());
}

// The name of an enumeration value: a string, or an object whose single key
// is the name and whose value is null.
template <class E>
Read<E> read_enum(const JsonValue& v) {
  const std::string* name = nullptr;
  if (v.is_string()) {
    name = &v.get_ref<const std::string&>();
  } else if (v.is_object()) {
    if (v.size() != 1) return std::unexpected(std::string(kSingleKey));
    name = &v.begin().key();
  } else {
    return invalid_type(v, "string or map");
  }
  const std::optional<E> e = enum_from_name<E>(*name);
  if (!e) return unknown_variant(*name, EnumNames<E>::names);
  if (v.is_object() && !v.begin().value().is_null()) return invalid_type(v.begin().value(), "unit variant");
  return *e;
}

Read<Color> read_color(const JsonValue& v) {
  const std::string* name = nullptr;
  const JsonValue* payload = nullptr;
  if (v.is_string()) {
    name = &v.get_ref<const std::string&>();
  } else if (v.is_object()) {
    if (v.size() != 1) return std::unexpected(std::string(kSingleKey));
    name = &v.begin().key();
    payload = &v.begin().value();
  } else {
    return invalid_type(v, "string or map");
  }
  const std::optional<ColorKind> kind = enum_from_name<ColorKind>(*name);
  if (!kind) return unknown_variant(*name, EnumNames<ColorKind>::names);
  switch (*kind) {
    case ColorKind::Auto:
      if (payload && !payload->is_null()) return invalid_type(*payload, "unit variant");
      return Color::automatic();
    case ColorKind::Rgb: {
      if (!payload) return std::unexpected(std::string("invalid type: unit variant, expected newtype variant"));
      auto rgb = read_integer<uint32_t>(*payload, "u32");
      if (!rgb) return std::unexpected(std::move(rgb.error()));
      return Color::from_rgb(*rgb);
    }
    case ColorKind::Theme: break;
  }
  if (!payload) return std::unexpected(std::string("invalid type: unit variant, expected tuple variant"));
  if (!payload->is_array()) return invalid_type(*payload, "tuple variant");
  if (payload->size() < 2) {
    return std::unexpected("invalid length " + std::to_string(payload->size()) +
                           ", expected tuple variant Color::Theme with 2 elements");
  }
  if (payload->size() > 2) return fewer_elements(payload->size());
  auto index = read_integer<uint8_t>((*payload)[0], "u8");
  if (!index) return std::unexpected(std::move(index.error()));
  auto tint = read_integer<int16_t>((*payload)[1], "i16");
  if (!tint) return std::unexpected(std::move(tint.error()));
  return Color::from_theme(*index, *tint);
}

// --- records

// The values of a record's fields in the order of its keys, from either
// form. The pointers point into `v`.
Read<std::vector<const JsonValue*>> record_fields(const JsonValue& v, std::string_view name,
                                                  const std::vector<std::string_view>& keys) {
  const std::size_t n = keys.size();
  std::vector<const JsonValue*> out(n);
  if (v.is_object()) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto it = v.find(keys[i]);
      if (it == v.end()) return std::unexpected("missing field `" + std::string(keys[i]) + "`");
      out[i] = &*it;
    }
    return out;
  }
  if (!v.is_array()) return invalid_type(v, "struct " + std::string(name));
  if (v.size() < n) {
    return std::unexpected("invalid length " + std::to_string(v.size()) + ", expected struct " + std::string(name) +
                           " with " + std::to_string(n) + " elements");
  }
  if (v.size() > n) return fewer_elements(v.size());
  for (std::size_t i = 0; i < n; ++i) out[i] = &v[i];
  return out;
}

template <class T>
Read<T> read_member(const JsonValue& v);

// A record's members from the values `record_fields` found, in key order;
// the first failure ends the record.
struct MemberReader {
  const std::vector<const JsonValue*>& at;
  std::size_t index = 0;
  std::string error;

  template <class M, class C = DefaultCodec>
  void operator()(std::string_view, M& m, JsonPresence = JsonPresence::Required, C = {}) {
    const std::size_t i = index++;
    if (!error.empty()) return;
    Read<M> read = read_member<M>(*at[i]);
    if (read) {
      m = std::move(*read);
    } else {
      error = std::move(read.error());
    }
  }
};

// Every member the style records hold: texts, booleans, integers, the font
// size, enumerations, colours and nested records (all of whose keys are
// required here).
template <class T>
Read<T> read_member(const JsonValue& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return read_bool(v);
  } else if constexpr (std::is_integral_v<T>) {
    return read_integer<T>(v, json_detail::int_name<T>());
  } else if constexpr (std::is_same_v<T, float>) {
    return read_size(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return read_string(v);
  } else if constexpr (std::is_same_v<T, SharedStr>) {
    Read<std::string> text = read_string(v);
    if (!text) return std::unexpected(std::move(text.error()));
    return shared_str_from(*text);
  } else if constexpr (std::is_same_v<T, Color>) {
    return read_color(v);
  } else if constexpr (std::is_enum_v<T>) {
    return read_enum<T>(v);
  } else {
    static const std::vector<std::string_view> keys = record_keys<T>();
    auto f = record_fields(v, JsonRecord<T>::name, keys);
    if (!f) return std::unexpected(std::move(f.error()));
    T out = json_default<T>();
    MemberReader reader{*f};
    JsonRecord<T>::fields(reader, out);
    if (!reader.error.empty()) return std::unexpected(std::move(reader.error));
    return out;
  }
}

}  // namespace

// A style's members are texts, numbers, enumerations and colours: none of
// them can fail to convert.
JsonValue style_to_json(const Style& style) { return record_to_json_value(style).value_or(JsonValue()); }

// Stored rules hold finite numbers; a stray NaN is written as null.
JsonValue cf_rule_to_json(const CfRule& rule) { return record_to_json_value(rule).value_or(JsonValue()); }

std::expected<Style, std::string> style_from_json(const JsonValue& value) { return read_member<Style>(value); }

JsonValue merge_json(JsonValue base, const JsonValue& patch) {
  if (!base.is_object() || !patch.is_object()) return patch;
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    JsonValue& slot = base[it.key()];
    slot = merge_json(std::move(slot), it.value());
  }
  return base;
}

namespace {

// {"Rgb": n} or {"Theme": [...]}: the object form of a colour.
bool is_color_object(const JsonValue& v) {
  return v.is_object() && v.size() == 1 && (v.contains("Rgb") || v.contains("Theme"));
}

}  // namespace

// Recursion follows the patch; its depth is bounded by the base, a style
// object three levels deep.
JsonValue merge_style_patch(JsonValue base, const JsonValue& patch) {
  if (!base.is_object() || !patch.is_object() || is_color_object(patch)) return patch;
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    auto found = base.find(it.key());
    if (found == base.end()) {
      base[it.key()] = it.value();
    } else {
      *found = merge_style_patch(std::move(*found), it.value());
    }
  }
  return base;
}

}  // namespace tavix
