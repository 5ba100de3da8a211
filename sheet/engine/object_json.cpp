#include "sheet/engine/detail/object_json.h"

namespace tavix {

namespace object_json_detail {

JsonConversion through_writer(JsonWriter& w) {
  if (w.failed()) return std::unexpected(w.error());
  JsonValue v = JsonValue::parse(w.text(), nullptr, false);
  // The writer's text is JSON whenever its texts are UTF-8.
  if (v.is_discarded()) return std::unexpected(std::string("text is not valid UTF-8"));
  return v;
}

}  // namespace object_json_detail

// None of these records can fail: their writers only fail on a number that
// is not finite, and a trendline's numbers are written here, not by them.
JsonValue color_to_json(const Color& color) { return record_to_json_value(color).value_or(JsonValue()); }

JsonValue trendline_kind_to_json(const TrendlineKind& kind) {
  return record_to_json_value(kind).value_or(JsonValue());
}

JsonValue trendline_to_json(const Trendline& trendline) {
  return record_to_json_value(trendline).value_or(JsonValue());
}

}  // namespace tavix
