#include "sheet/engine/style_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "sheet/engine/object_json.h"
#include "sheet/model/enum_names.h"

namespace tavix {

namespace {

template <class T>
using Read = std::expected<T, std::string>;

// The keys of each record, in the order of its array form.
constexpr std::array<std::string_view, 6> kStyleKeys{"font", "fill", "borders", "align", "num_fmt", "protection"};
constexpr std::array<std::string_view, 8> kFontKeys{"name",   "size",  "bold",  "italic",
                                                    "underline", "strike", "color", "vert"};
constexpr std::array<std::string_view, 3> kFillKeys{"pattern", "fg", "bg"};
constexpr std::array<std::string_view, 6> kBordersKeys{"left", "right", "top", "bottom", "diag_down", "diag_up"};
constexpr std::array<std::string_view, 2> kBorderLineKeys{"style", "color"};
constexpr std::array<std::string_view, 6> kAlignmentKeys{"h", "v", "wrap", "shrink", "indent", "rotation"};
constexpr std::array<std::string_view, 2> kProtectionKeys{"locked", "hidden"};

// --- writing

JsonValue border_to_json(const BorderLine& line) {
  JsonValue out = JsonValue::object();
  out["style"] = enum_name(line.style);
  out["color"] = color_to_json(line.color);
  return out;
}

JsonValue threshold_to_json(const CfValueKind& v) {
  switch (v.type) {
    case CfValueType::Min: return "Min";
    case CfValueType::Max: return "Max";
    case CfValueType::Number:
    case CfValueType::Percent:
    case CfValueType::Percentile: {
      // Stored rules hold finite numbers; a stray NaN is written as null.
      JsonValue number = std::isfinite(v.number) ? JsonValue(v.number) : JsonValue(nullptr);
      return JsonValue{{std::string(enum_name(v.type)), std::move(number)}};
    }
    case CfValueType::Formula: return JsonValue{{"Formula", v.formula}};
  }
  return "Min";
}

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
template <std::size_t N>
Read<std::array<const JsonValue*, N>> record_fields(const JsonValue& v, std::string_view name,
                                                    const std::array<std::string_view, N>& keys) {
  std::array<const JsonValue*, N> out{};
  if (v.is_object()) {
    for (std::size_t i = 0; i < N; ++i) {
      const auto it = v.find(keys[i]);
      if (it == v.end()) return std::unexpected("missing field `" + std::string(keys[i]) + "`");
      out[i] = &*it;
    }
    return out;
  }
  if (!v.is_array()) return invalid_type(v, "struct " + std::string(name));
  if (v.size() < N) {
    return std::unexpected("invalid length " + std::to_string(v.size()) + ", expected struct " + std::string(name) +
                           " with " + std::to_string(N) + " elements");
  }
  if (v.size() > N) return fewer_elements(v.size());
  for (std::size_t i = 0; i < N; ++i) out[i] = &v[i];
  return out;
}

// Moves a successful read into `out`, or its error into `error`; chained
// with && so that the first failure ends a record.
template <class T, class U>
bool take(Read<T>&& read, U& out, std::string& error) {
  if (!read) {
    error = std::move(read.error());
    return false;
  }
  out = std::move(*read);
  return true;
}

Read<Font> read_font(const JsonValue& v) {
  auto f = record_fields(v, "Font", kFontKeys);
  if (!f) return std::unexpected(std::move(f.error()));
  const auto& at = *f;
  Font font;
  std::string error;
  if (take(read_string(*at[0]), font.name, error) && take(read_size(*at[1]), font.size, error) &&
      take(read_bool(*at[2]), font.bold, error) && take(read_bool(*at[3]), font.italic, error) &&
      take(read_enum<Underline>(*at[4]), font.underline, error) && take(read_bool(*at[5]), font.strike, error) &&
      take(read_color(*at[6]), font.color, error) && take(read_enum<FontVert>(*at[7]), font.vert, error)) {
    return font;
  }
  return std::unexpected(std::move(error));
}

Read<Fill> read_fill(const JsonValue& v) {
  auto f = record_fields(v, "Fill", kFillKeys);
  if (!f) return std::unexpected(std::move(f.error()));
  const auto& at = *f;
  Fill fill;
  std::string error;
  if (take(read_enum<FillPattern>(*at[0]), fill.pattern, error) && take(read_color(*at[1]), fill.fg, error) &&
      take(read_color(*at[2]), fill.bg, error)) {
    return fill;
  }
  return std::unexpected(std::move(error));
}

Read<BorderLine> read_border_line(const JsonValue& v) {
  auto f = record_fields(v, "BorderLine", kBorderLineKeys);
  if (!f) return std::unexpected(std::move(f.error()));
  const auto& at = *f;
  BorderLine line;
  std::string error;
  if (take(read_enum<BorderLineStyle>(*at[0]), line.style, error) && take(read_color(*at[1]), line.color, error)) {
    return line;
  }
  return std::unexpected(std::move(error));
}

Read<Borders> read_borders(const JsonValue& v) {
  auto f = record_fields(v, "Borders", kBordersKeys);
  if (!f) return std::unexpected(std::move(f.error()));
  const auto& at = *f;
  Borders b;
  std::string error;
  if (take(read_border_line(*at[0]), b.left, error) && take(read_border_line(*at[1]), b.right, error) &&
      take(read_border_line(*at[2]), b.top, error) && take(read_border_line(*at[3]), b.bottom, error) &&
      take(read_border_line(*at[4]), b.diag_down, error) && take(read_border_line(*at[5]), b.diag_up, error)) {
    return b;
  }
  return std::unexpected(std::move(error));
}

Read<Alignment> read_alignment(const JsonValue& v) {
  auto f = record_fields(v, "Alignment", kAlignmentKeys);
  if (!f) return std::unexpected(std::move(f.error()));
  const auto& at = *f;
  Alignment a;
  std::string error;
  if (take(read_enum<HAlign>(*at[0]), a.h, error) && take(read_enum<VAlign>(*at[1]), a.v, error) &&
      take(read_bool(*at[2]), a.wrap, error) && take(read_bool(*at[3]), a.shrink, error) &&
      take(read_integer<uint8_t>(*at[4], "u8"), a.indent, error) &&
      take(read_integer<int16_t>(*at[5], "i16"), a.rotation, error)) {
    return a;
  }
  return std::unexpected(std::move(error));
}

Read<Protection> read_protection(const JsonValue& v) {
  auto f = record_fields(v, "Protection", kProtectionKeys);
  if (!f) return std::unexpected(std::move(f.error()));
  const auto& at = *f;
  Protection p;
  std::string error;
  if (take(read_bool(*at[0]), p.locked, error) && take(read_bool(*at[1]), p.hidden, error)) return p;
  return std::unexpected(std::move(error));
}

}  // namespace

JsonValue style_to_json(const Style& style) {
  JsonValue font = JsonValue::object();
  font["name"] = style.font.name;
  // A size that is not finite stays as it is: dumped it becomes null, but
  // in memory it survives a write-merge-read round trip unchanged.
  font["size"] = float_for_json(style.font.size);
  font["bold"] = style.font.bold;
  font["italic"] = style.font.italic;
  font["underline"] = enum_name(style.font.underline);
  font["strike"] = style.font.strike;
  font["color"] = color_to_json(style.font.color);
  font["vert"] = enum_name(style.font.vert);
  JsonValue fill = JsonValue::object();
  fill["pattern"] = enum_name(style.fill.pattern);
  fill["fg"] = color_to_json(style.fill.fg);
  fill["bg"] = color_to_json(style.fill.bg);
  JsonValue borders = JsonValue::object();
  borders["left"] = border_to_json(style.borders.left);
  borders["right"] = border_to_json(style.borders.right);
  borders["top"] = border_to_json(style.borders.top);
  borders["bottom"] = border_to_json(style.borders.bottom);
  borders["diag_down"] = border_to_json(style.borders.diag_down);
  borders["diag_up"] = border_to_json(style.borders.diag_up);
  JsonValue align = JsonValue::object();
  align["h"] = enum_name(style.align.h);
  align["v"] = enum_name(style.align.v);
  align["wrap"] = style.align.wrap;
  align["shrink"] = style.align.shrink;
  align["indent"] = style.align.indent;
  align["rotation"] = style.align.rotation;
  JsonValue protection = JsonValue::object();
  protection["locked"] = style.protection.locked;
  protection["hidden"] = style.protection.hidden;
  JsonValue out = JsonValue::object();
  out["font"] = std::move(font);
  out["fill"] = std::move(fill);
  out["borders"] = std::move(borders);
  out["align"] = std::move(align);
  out["num_fmt"] = std::string(style.num_fmt.view());
  out["protection"] = std::move(protection);
  return out;
}

JsonValue cf_rule_to_json(const CfRule& rule) {
  JsonValue fields = std::visit(
      [](const auto& r) -> JsonValue {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, cf::CellIs>) {
          return {{"op", enum_name(r.op)}, {"a", r.a}, {"b", r.b ? JsonValue(*r.b) : JsonValue()},
                  {"style", style_to_json(r.style)}};
        } else if constexpr (std::is_same_v<R, cf::Expression>) {
          return {{"formula", r.formula}, {"style", style_to_json(r.style)}};
        } else if constexpr (requires { r.text; }) {
          return {{"text", r.text}, {"style", style_to_json(r.style)}};
        } else if constexpr (std::is_same_v<R, cf::Top10>) {
          return {{"bottom", r.bottom}, {"percent", r.percent}, {"rank", r.rank}, {"style", style_to_json(r.style)}};
        } else if constexpr (std::is_same_v<R, cf::AboveAverage>) {
          return {{"below", r.below}, {"equal", r.equal}, {"std_dev", r.std_dev}, {"style", style_to_json(r.style)}};
        } else if constexpr (std::is_same_v<R, cf::TimePeriod>) {
          return {{"period", r.period}, {"style", style_to_json(r.style)}};
        } else if constexpr (std::is_same_v<R, cf::ColorScale>) {
          JsonValue stops = JsonValue::array();
          for (const auto& [t, c] : r.stops) stops.push_back(JsonValue::array({threshold_to_json(t), color_to_json(c)}));
          return {{"stops", std::move(stops)}};
        } else if constexpr (std::is_same_v<R, cf::DataBar>) {
          return {{"min", threshold_to_json(r.min)}, {"max", threshold_to_json(r.max)},
                  {"color", color_to_json(r.color)}, {"gradient", r.gradient}, {"show_value", r.show_value}};
        } else if constexpr (std::is_same_v<R, cf::IconSet>) {
          JsonValue thresholds = JsonValue::array();
          for (const CfValueKind& t : r.thresholds) thresholds.push_back(threshold_to_json(t));
          return {{"set", r.set}, {"thresholds", std::move(thresholds)}, {"reverse", r.reverse},
                  {"show_value", r.show_value}};
        } else {
          return {{"style", style_to_json(r.style)}};
        }
      },
      rule);
  return JsonValue{{std::string(enum_name(rule_kind(rule))), std::move(fields)}};
}

std::expected<Style, std::string> style_from_json(const JsonValue& value) {
  auto f = record_fields(value, "Style", kStyleKeys);
  if (!f) return std::unexpected(std::move(f.error()));
  const auto& at = *f;
  Style style;
  std::string num_fmt;
  std::string error;
  if (take(read_font(*at[0]), style.font, error) && take(read_fill(*at[1]), style.fill, error) &&
      take(read_borders(*at[2]), style.borders, error) && take(read_alignment(*at[3]), style.align, error) &&
      take(read_string(*at[4]), num_fmt, error) && take(read_protection(*at[5]), style.protection, error)) {
    style.num_fmt = shared_str_from(num_fmt);
    return style;
  }
  return std::unexpected(std::move(error));
}

JsonValue merge_json(JsonValue base, const JsonValue& patch) {
  if (!base.is_object() || !patch.is_object()) return patch;
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    JsonValue& slot = base[it.key()];
    slot = merge_json(std::move(slot), it.value());
  }
  return base;
}

}  // namespace tavix
