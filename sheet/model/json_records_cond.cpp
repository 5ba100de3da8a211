/*
 * Reads and writes the thresholds and rules of conditional formats, each tagged by the name of its
 * kind. Reading takes the name first, picks the payload's type from it, reads the payload and then
 * closes the variant. For a rule the name's index selects the alternative of CfRule, whose fields
 * are read by that alternative's own record.
 */
#include "sheet/model/json_records_cond.h"

#include <utility>

namespace tavix {

bool JsonCodec<CfValueKind>::read(JsonReader& r, CfValueKind& k) {
  CfValueType type{};
  bool with_data = false;
  const auto has_value = [](CfValueType t) { return t != CfValueType::Min && t != CfValueType::Max; };
  if (!json_detail::read_newtype_variant_kind(r, type, has_value, with_data)) return false;
  if (!with_data) {
    // Only Min and Max get here, since has_value answers true for the other types.
    k = type == CfValueType::Min ? CfValueKind::min() : CfValueKind::max();
    return true;
  }
  if (type == CfValueType::Formula) {
    std::string f;
    if (!JsonCodec<std::string>::read(r, f)) return false;
    k = CfValueKind::of_formula(std::move(f));
  } else {
    double d = 0;
    if (!JsonCodec<double>::read(r, d)) return false;
    k = {type, d, {}};
  }
  return r.end_variant();
}

void JsonCodec<CfValueKind>::write(JsonWriter& w, const CfValueKind& k) {
  if (k.type == CfValueType::Min || k.type == CfValueType::Max) return w.string(enum_name(k.type));
  w.begin_object();
  w.key(enum_name(k.type));
  w.set_context("CfValueKind", enum_name(k.type));
  if (k.type == CfValueType::Formula) {
    w.string(k.formula);
  } else {
    JsonCodec<double>::write(w, k.number);
  }
  w.end_object();
}

namespace {

// Turns the run-time index into a compile-time one by recursion: index 2 passes I = 0 and I = 1,
// then reads the third alternative. The names in EnumNames<CfRuleKind> must therefore stand in the
// order of CfRule's alternatives.
template <std::size_t I = 0>
bool read_rule_body(JsonReader& r, std::size_t index, CfRule& rule) {
  if constexpr (I < std::variant_size_v<CfRule>) {
    if (index == I) {
      using Body = std::variant_alternative_t<I, CfRule>;
      Body body = json_default<Body>();
      if (!JsonCodec<Body>::read(r, body)) return false;
      rule = std::move(body);
      return true;
    }
    return read_rule_body<I + 1>(r, index, rule);
  } else {
    return false;
  }
}

}  // namespace

bool JsonCodec<CfRule>::read(JsonReader& r, CfRule& rule) {
  std::size_t index = 0;
  bool object = false;
  if (!read_variant_name(r, EnumNames<CfRuleKind>::names, index, object)) return false;
  // Each rule kind has a body of fields, so a bare name is refused.
  if (!object) return r.fail_value("invalid type: unit variant, expected struct variant");
  return read_rule_body(r, index, rule) && r.end_variant();
}

void JsonCodec<CfRule>::write(JsonWriter& w, const CfRule& rule) {
  w.begin_object();
  w.key(enum_name(rule_kind(rule)));
  std::visit([&](const auto& body) { JsonCodec<std::decay_t<decltype(body)>>::write(w, body); }, rule);
  w.end_object();
}

}  // namespace tavix
