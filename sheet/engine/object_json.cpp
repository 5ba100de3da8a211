#include "sheet/engine/object_json.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace tavix {

namespace {

JsonValue finite_or_null(double value) { return std::isfinite(value) ? JsonValue(value) : JsonValue(nullptr); }

JsonValue optional_number(const std::optional<double>& value) {
  return value ? finite_or_null(*value) : JsonValue(nullptr);
}

}  // namespace

double float_for_json(float value) noexcept {
  if (!std::isfinite(value)) return double(value);
  char buf[64];
  const auto written = std::to_chars(buf, buf + sizeof buf, value);
  double wide = 0;
  const auto read = std::from_chars(buf, written.ptr, wide);
  // Reading the float's shortest text as a double and narrowing it again
  // could, in principle, round to the neighbouring float when the text
  // lies next to the midpoint between two floats; the exact widening is
  // always right, so it is the fallback.
  if (written.ec != std::errc() || read.ec != std::errc() || static_cast<float>(wide) != value) return double(value);
  return wide;
}

JsonValue color_to_json(const Color& color) {
  switch (color.kind) {
    case ColorKind::Rgb: return JsonValue{{"Rgb", color.rgb}};
    case ColorKind::Theme: return JsonValue{{"Theme", JsonValue::array({color.theme_index, color.tint})}};
    case ColorKind::Auto: break;
  }
  return "Auto";
}

JsonValue trendline_kind_to_json(const TrendlineKind& kind) {
  const std::string name(enum_name(kind.type));
  if (kind.has_param()) return JsonValue{{name, kind.param}};
  return name;
}

JsonValue trendline_to_json(const Trendline& t) {
  JsonValue out = JsonValue::object();
  out["kind"] = trendline_kind_to_json(t.kind);
  out["name"] = t.name ? JsonValue(*t.name) : JsonValue(nullptr);
  out["forward"] = finite_or_null(t.forward);
  out["backward"] = finite_or_null(t.backward);
  out["intercept"] = optional_number(t.intercept);
  out["display_equation"] = t.display_equation;
  out["display_r_squared"] = t.display_r_squared;
  out["color"] = t.color ? color_to_json(*t.color) : JsonValue(nullptr);
  out["width"] = t.width ? finite_or_null(float_for_json(*t.width)) : JsonValue(nullptr);
  out["dash"] = t.dash ? JsonValue(enum_name(*t.dash)) : JsonValue(nullptr);
  return out;
}

}  // namespace tavix
