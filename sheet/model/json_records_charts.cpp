/*
 * Converts trendline kinds to and from JSON, where a kind is a bare name unless it carries an
 * order or a period.
 */
#include "sheet/model/json_records_charts.h"

namespace tavix {

bool JsonCodec<TrendlineKind>::read(JsonReader& r, TrendlineKind& k) {
  TrendlineType type{};
  bool with_data = false;
  const auto order_or_period = [](TrendlineType t) {
    return t == TrendlineType::Polynomial || t == TrendlineType::MovingAverage;
  };
  if (!json_detail::read_newtype_variant_kind(r, type, order_or_period, with_data)) return false;
  if (!with_data) {
    k = TrendlineKind::of(type);
    return true;
  }
  if (type == TrendlineType::Polynomial) {
    uint8_t order = 0;
    // end_variant closes the object that read_newtype_variant_kind left open, and k is assigned
    // only after both calls succeed.
    if (!JsonCodec<uint8_t>::read(r, order) || !r.end_variant()) return false;
    k = TrendlineKind::polynomial(order);
    return true;
  }
  uint32_t period = 0;
  if (!JsonCodec<uint32_t>::read(r, period) || !r.end_variant()) return false;
  k = TrendlineKind::moving_average(period);
  return true;
}

void JsonCodec<TrendlineKind>::write(JsonWriter& w, const TrendlineKind& k) {
  if (!k.has_param()) return w.string(enum_name(k.type));
  w.begin_object();
  w.key(enum_name(k.type));
  // A polynomial writes only the low byte of param: 0x103 goes out as 3, within the uint8_t that
  // read takes.
  w.unsigned_int(k.type == TrendlineType::Polynomial ? k.param & 0xFF : k.param);
  w.end_object();
}

}  // namespace tavix
