// Model records as JSON values for command results, in the form the
// workbook file stores them.
//
// The members and their forms come from the record's description in the
// workbook file codec (JsonRecord<T>::fields): its keys, its presence rules
// (a member left out of the file when empty is left out here too) and the
// value form of each member type. There is no second list of keys.
// Differences from the file text, as command results want them:
//  - a JSON value object keeps its keys in byte order, not record order;
//  - a 32-bit float is widened to the exact 64-bit value (0.7f becomes
//    0.699999988079071), and a number that is not finite is null;
//  - a required number that is not finite does not fail, as a save would.
// A member whose form only the codec's writer knows (colours, trendline
// kinds, password hashes ...) is written by that writer and read back as a
// value; only that step can fail, and then the whole conversion fails with
// the writer's message.
//
//   JsonValue style = *record_to_json_value(workbook.styles->get(id));
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "sheet/engine/json.h"
#include "sheet/model/json_records_charts.h"
#include "sheet/model/json_records_cond.h"
#include "sheet/model/json_records_sheet.h"
#include "sheet/model/json_records_style.h"
#include "sheet/model/json_records_workbook.h"
#include "sheet/model/objects.h"
#include "sheet/model/style.h"

namespace tavix {

using JsonConversion = std::expected<JsonValue, std::string>;

template <class T>
JsonConversion record_to_json_value(const T& value);

namespace object_json_detail {

// The codec's writer's text of one value, read back as a JSON value.
JsonConversion through_writer(JsonWriter& w);

template <class T>
JsonConversion through_codec(const T& value) {
  JsonWriter w;
  JsonCodec<T>::write(w, value);
  return through_writer(w);
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsSequence : std::false_type {};
template <class T>
struct IsSequence<std::vector<T>> : std::true_type {};
template <class T, std::size_t N>
struct IsSequence<std::array<T, N>> : std::true_type {};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <class T>
struct IsNumberMap : std::false_type {};
template <class T>
struct IsNumberMap<std::map<uint32_t, T>> : std::true_type {};

// The members of a record, each under its key.
struct MemberBuilder {
  JsonValue& out;
  std::string error;

  template <class M, class C = DefaultCodec>
  void operator()(std::string_view key, const M& m, JsonPresence p = JsonPresence::Required, C = {}) {
    if (!error.empty()) return;
    if (json_detail::left_out(p, m)) return;
    JsonConversion v;
    if constexpr (std::is_same_v<C, DefaultCodec>) {
      v = record_to_json_value(m);
    } else {
      JsonWriter w;
      C::write(w, m);
      v = through_writer(w);
    }
    if (!v) {
      error = std::move(v.error());
      return;
    }
    out[std::string(key)] = std::move(*v);
  }
};

}  // namespace object_json_detail

template <class T>
JsonConversion record_to_json_value(const T& value) {
  using namespace object_json_detail;
  if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, std::string>) {
    return JsonValue(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return std::isfinite(value) ? JsonValue(double(value)) : JsonValue(nullptr);
  } else if constexpr (std::is_enum_v<T> && requires { EnumNames<T>::names; }) {
    return JsonValue(enum_name(value));
  } else if constexpr (std::is_same_v<T, SharedStr>) {
    return JsonValue(std::string(value.view()));
  } else if constexpr (IsOptional<T>::value) {
    if (!value) return JsonValue(nullptr);
    return record_to_json_value(*value);
  } else if constexpr (IsSequence<T>::value || IsPair<T>::value) {
    JsonValue out = JsonValue::array();
    std::string error;
    auto add = [&](const auto& e) {
      if (!error.empty()) return;
      JsonConversion v = record_to_json_value(e);
      if (v) {
        out.push_back(std::move(*v));
      } else {
        error = std::move(v.error());
      }
    };
    if constexpr (IsPair<T>::value) {
      add(value.first);
      add(value.second);
    } else {
      for (const auto& e : value) add(e);
    }
    if (!error.empty()) return std::unexpected(std::move(error));
    return out;
  } else if constexpr (IsNumberMap<T>::value) {
    JsonValue out = JsonValue::object();
    for (const auto& [k, e] : value) {
      JsonConversion v = record_to_json_value(e);
      if (!v) return v;
      char buf[12];
      out[std::string(buf, std::size_t(std::to_chars(buf, buf + sizeof buf, k).ptr - buf))] = std::move(*v);
    }
    return out;
  } else if constexpr (std::is_same_v<T, CfRule>) {
    // {"Kind": {members of the kind's record}}
    JsonConversion body = std::visit([](const auto& r) { return record_to_json_value(r); }, value);
    if (!body) return body;
    JsonValue out = JsonValue::object();
    out[std::string(enum_name(rule_kind(value)))] = std::move(*body);
    return out;
  } else if constexpr (std::is_same_v<T, CfValueKind>) {
    if (value.type == CfValueType::Min || value.type == CfValueType::Max) return JsonValue(enum_name(value.type));
    JsonValue out = JsonValue::object();
    out[std::string(enum_name(value.type))] =
        value.type == CfValueType::Formula ? JsonValue(value.formula) : *record_to_json_value(value.number);
    return out;
  } else if constexpr (JsonRecordType<T>) {
    JsonValue out = JsonValue::object();
    MemberBuilder b{out, {}};
    JsonRecord<T>::fields(b, value);
    if (!b.error.empty()) return std::unexpected(std::move(b.error));
    return out;
  } else {
    return through_codec(value);
  }
}

namespace object_json_detail {

struct KeyCollector {
  std::vector<std::string_view> keys;
  template <class M, class C = DefaultCodec>
  void operator()(std::string_view key, const M&, JsonPresence = JsonPresence::Required, C = {}) {
    keys.push_back(key);
  }
};

}  // namespace object_json_detail

// The keys of a record in its stored order (the order of its array form).
template <JsonRecordType T>
std::vector<std::string_view> record_keys() {
  object_json_detail::KeyCollector k;
  const T t = json_default<T>();
  JsonRecord<T>::fields(k, t);
  return std::move(k.keys);
}

JsonValue color_to_json(const Color& color);
JsonValue trendline_kind_to_json(const TrendlineKind& kind);
// {kind, name, forward, backward, intercept, display_equation,
//  display_r_squared, color, width, dash}
JsonValue trendline_to_json(const Trendline& trendline);

}  // namespace tavix
