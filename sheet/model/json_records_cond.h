// The JSON form of conditional formats and data validations.
//
// A rule is a one-member object naming its kind, whose value holds the
// kind's fields by name ({"CellIs": {"op": "Greater", "a": "10", "b": null,
// "style": {...}}}); a threshold is "Min", "Max", or {"Number" | "Percent" |
// "Percentile": number}, {"Formula": text}; a colour-scale stop is
// [threshold, colour].
#pragma once

#include "sheet/model/cond_format.h"
#include "sheet/model/json_records_sheet.h"

namespace tavix {

// Declared ahead of the records that may use it, because a specialization has to come before the
// first use that would instantiate the general template.
template <>
struct JsonCodec<CfValueKind> {
  // Min and Max are also taken in the object form with a null payload, so {"Min": null} reads as
  // "Min".
  static bool read(JsonReader& r, CfValueKind& k);
  static void write(JsonWriter& w, const CfValueKind& k);
};

// The name given to JsonFields here is the one for error messages. The key that selects the rule
// in the JSON is "CellIs", from EnumNames<CfRuleKind>.
template <>
struct JsonRecord<cf::CellIs> : JsonFields<"variant CfRule::CellIs"> {
  static void fields(auto& v, auto& r) {
    v("op", r.op);
    v("a", r.a);
    // The second operand may be null; `a` may not.
    v("b", r.b, P::Nullable);
    v("style", r.style);
  }
};

template <>
struct JsonRecord<cf::Expression> : JsonFields<"variant CfRule::Expression"> {
  static void fields(auto& v, auto& r) {
    v("formula", r.formula);
    v("style", r.style);
  }
};

// One template covers four rules that have the same fields. Tag indexes the list of names, so
// TextRule<2> reports itself as BeginsWith; the list must keep the order of the tags, and a Tag of
// 4 or more does not compile.
template <int Tag>
struct JsonRecord<cf::TextRule<Tag>> {
  static constexpr std::string_view name = std::array<std::string_view, 4>{
      "variant CfRule::ContainsText", "variant CfRule::NotContainsText", "variant CfRule::BeginsWith",
      "variant CfRule::EndsWith"}[Tag];
  static void fields(auto& v, auto& r) {
    v("text", r.text);
    v("style", r.style);
  }
};

template <>
struct JsonRecord<cf::Top10> : JsonFields<"variant CfRule::Top10"> {
  static void fields(auto& v, auto& r) {
    v("bottom", r.bottom);
    v("percent", r.percent);
    v("rank", r.rank);
    v("style", r.style);
  }
};

template <>
struct JsonRecord<cf::AboveAverage> : JsonFields<"variant CfRule::AboveAverage"> {
  static void fields(auto& v, auto& r) {
    v("below", r.below);
    v("equal", r.equal);
    v("std_dev", r.std_dev);
    v("style", r.style);
  }
};

template <>
struct JsonRecord<cf::TimePeriod> : JsonFields<"variant CfRule::TimePeriod"> {
  static void fields(auto& v, auto& r) {
    v("period", r.period);
    v("style", r.style);
  }
};

template <>
struct JsonRecord<cf::ColorScale> : JsonFields<"variant CfRule::ColorScale"> {
  static void fields(auto& v, auto& r) {
    // The order of the array is kept as the order of the stops, for example [["Min", colour],
    // [{"Percentile": 50}, colour], ["Max", colour]].
    v("stops", r.stops);
  }
};

template <>
struct JsonRecord<cf::DataBar> : JsonFields<"variant CfRule::DataBar"> {
  static void fields(auto& v, auto& r) {
    v("min", r.min);
    v("max", r.max);
    v("color", r.color);
    v("gradient", r.gradient);
    v("show_value", r.show_value);
  }
};

template <>
struct JsonRecord<cf::IconSet> : JsonFields<"variant CfRule::IconSet"> {
  static void fields(auto& v, auto& r) {
    v("set", r.set);
    v("thresholds", r.thresholds);
    v("reverse", r.reverse);
    v("show_value", r.show_value);
  }
};

// Works as TextRule does, for the six rules whose only field is a style: StyleRule<4> is
// Duplicate. A new tag needs its name at the matching place in the list.
template <int Tag>
struct JsonRecord<cf::StyleRule<Tag>> {
  static constexpr std::string_view name = std::array<std::string_view, 6>{
      "variant CfRule::Blanks", "variant CfRule::NoBlanks",  "variant CfRule::Errors",
      "variant CfRule::NoErrors", "variant CfRule::Duplicate", "variant CfRule::Unique"}[Tag];
  static void fields(auto& v, auto& r) {
    v("style", r.style);
  }
};

template <>
struct JsonCodec<CfRule> {
  // When the body of a rule fails to read, `rule` keeps what it held, as the body is read into a
  // value of its own first.
  static bool read(JsonReader& r, CfRule& rule);
  static void write(JsonWriter& w, const CfRule& rule);
};

template <>
struct JsonRecord<CondFormat> : JsonFields<"CondFormat"> {
  static void fields(auto& v, auto& r) {
    v("ranges", r.ranges);
    // Nests the tagged object of the rule, for example "rule": {"Blanks": {"style": {...}}}. The
    // priority and the stop flag belong to the format and stay outside it.
    v("rule", r.rule);
    v("priority", r.priority);
    v("stop_if_true", r.stop_if_true);
  }
};

template <>
struct JsonRecord<Validation> : JsonFields<"Validation"> {
  static void fields(auto& v, auto& r) {
    v("ranges", r.ranges);
    v("kind", r.kind);
    // Has no policy that omits it, so it is written whatever the kind is.
    v("op", r.op);
    v("f1", r.f1);
    // The second formula may be null; f1 may not.
    v("f2", r.f2, P::Nullable);
    v("allow_blank", r.allow_blank);
    v("in_cell_dropdown", r.in_cell_dropdown);
    v("input_title", r.input_title);
    v("input_message", r.input_message);
    v("show_input", r.show_input);
    v("error_title", r.error_title);
    v("error_message", r.error_message);
    v("error_style", r.error_style);
    v("show_error", r.show_error);
  }
};

}  // namespace tavix
