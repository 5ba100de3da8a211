// Conditional-format and data-validation records of a sheet.
//
// Plain records; field names are the stored keys of the workbook's JSON
// form, and every enumeration has its stored name table. Formula texts are
// kept without a leading "=".
//
// CfRule is a tagged choice: the alternatives of the std::variant are in the
// order of CfRuleKind, so `rule.index()` is the kind's number.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sheet/core/ref.h"
#include "common/json/enum_names.h"
#include "sheet/model/style.h"

namespace tavix {

// Shared by CellIs rules and validations.
enum class CompareOp : uint8_t { Between, NotBetween, Equal, NotEqual, Greater, Less, GreaterOrEqual, LessOrEqual };
template <> struct EnumNames<CompareOp> {
  static constexpr std::array<std::string_view, 8> names{"Between", "NotBetween", "Equal", "NotEqual",
                                                         "Greater", "Less", "GreaterOrEqual", "LessOrEqual"};
};

// The variant names of CfValueKind.
enum class CfValueType : uint8_t { Min, Max, Number, Percent, Percentile, Formula };
template <> struct EnumNames<CfValueType> {
  static constexpr std::array<std::string_view, 6> names{"Min", "Max", "Number", "Percent", "Percentile", "Formula"};
};

// A threshold of a colour scale, data bar or icon set. Number, Percent and
// Percentile carry `number`; Formula carries `formula`.
struct CfValueKind {
  CfValueType type = CfValueType::Min;
  double number = 0;
  std::string formula;

  static CfValueKind min() { return {CfValueType::Min, 0, {}}; }
  static CfValueKind max() { return {CfValueType::Max, 0, {}}; }
  static CfValueKind of_number(double v) { return {CfValueType::Number, v, {}}; }
  static CfValueKind percent(double v) { return {CfValueType::Percent, v, {}}; }
  static CfValueKind percentile(double v) { return {CfValueType::Percentile, v, {}}; }
  static CfValueKind of_formula(std::string f) { return {CfValueType::Formula, 0, std::move(f)}; }

  // Only the payload of the variant counts.
  friend bool operator==(const CfValueKind& a, const CfValueKind& b) noexcept;
};

// The rule kinds, one struct each; `style` is applied to matching cells.
namespace cf {

struct CellIs {
  CompareOp op = CompareOp::Between;
  std::string a;                 // first operand
  std::optional<std::string> b;  // second operand
  Style style;
  friend bool operator==(const CellIs&, const CellIs&) = default;
};
struct Expression {
  std::string formula;
  Style style;
  friend bool operator==(const Expression&, const Expression&) = default;
};

// The four text rules share one shape; the tag keeps them distinct types.
template <int Tag>
struct TextRule {
  std::string text;
  Style style;
  friend bool operator==(const TextRule&, const TextRule&) = default;
};
using ContainsText = TextRule<0>;
using NotContainsText = TextRule<1>;
using BeginsWith = TextRule<2>;
using EndsWith = TextRule<3>;

struct Top10 {
  bool bottom = false;   // the lowest instead of the highest
  bool percent = false;  // `rank` is a percentage
  uint32_t rank = 0;
  Style style;
  friend bool operator==(const Top10&, const Top10&) = default;
};
struct AboveAverage {
  bool below = false;
  bool equal = false;    // the average itself matches too
  uint8_t std_dev = 0;   // standard deviations; 0 for none
  Style style;
  friend bool operator==(const AboveAverage&, const AboveAverage&) = default;
};
struct TimePeriod {
  std::string period;  // the period name
  Style style;
  friend bool operator==(const TimePeriod&, const TimePeriod&) = default;
};
struct ColorScale {
  std::vector<std::pair<CfValueKind, Color>> stops;
  friend bool operator==(const ColorScale&, const ColorScale&) = default;
};
struct DataBar {
  CfValueKind min;
  CfValueKind max;
  Color color;
  bool gradient = false;
  bool show_value = false;  // the cell value is shown beside the bar
  friend bool operator==(const DataBar&, const DataBar&) = default;
};
struct IconSet {
  std::string set;  // icon set name, e.g. "3TrafficLights1"
  std::vector<CfValueKind> thresholds;
  bool reverse = false;
  bool show_value = false;
  friend bool operator==(const IconSet&, const IconSet&) = default;
};

// The six rules that carry only a style.
template <int Tag>
struct StyleRule {
  Style style;
  friend bool operator==(const StyleRule&, const StyleRule&) = default;
};
using Blanks = StyleRule<0>;
using NoBlanks = StyleRule<1>;
using Errors = StyleRule<2>;
using NoErrors = StyleRule<3>;
using Duplicate = StyleRule<4>;
using Unique = StyleRule<5>;

}  // namespace cf

enum class CfRuleKind : uint8_t {
  CellIs, Expression, ContainsText, NotContainsText, BeginsWith, EndsWith, Blanks, NoBlanks, Errors,
  NoErrors, Duplicate, Unique, Top10, AboveAverage, TimePeriod, ColorScale, DataBar, IconSet
};
template <> struct EnumNames<CfRuleKind> {
  static constexpr std::array<std::string_view, 18> names{
      "CellIs", "Expression", "ContainsText", "NotContainsText", "BeginsWith", "EndsWith",
      "Blanks", "NoBlanks", "Errors", "NoErrors", "Duplicate", "Unique",
      "Top10", "AboveAverage", "TimePeriod", "ColorScale", "DataBar", "IconSet"};
};

using CfRule = std::variant<cf::CellIs, cf::Expression, cf::ContainsText, cf::NotContainsText, cf::BeginsWith,
                            cf::EndsWith, cf::Blanks, cf::NoBlanks, cf::Errors, cf::NoErrors, cf::Duplicate,
                            cf::Unique, cf::Top10, cf::AboveAverage, cf::TimePeriod, cf::ColorScale,
                            cf::DataBar, cf::IconSet>;
static_assert(std::variant_size_v<CfRule> == enum_count<CfRuleKind>());

inline CfRuleKind rule_kind(const CfRule& r) noexcept { return static_cast<CfRuleKind>(r.index()); }

// The style a rule applies to matching cells; none for the colour scale,
// data bar and icon set, which draw instead of styling.
const Style* rule_style(const CfRule& r) noexcept;

struct CondFormat {
  std::vector<RangeRef> ranges;
  CfRule rule;
  uint32_t priority = 0;
  bool stop_if_true = false;
  friend bool operator==(const CondFormat&, const CondFormat&) = default;
};

// Number of icons of an icon set, from the first character of its name:
// '4' gives 4, '5'..'9' give 5, anything else (an empty name too) 3.
uint32_t icon_set_size(std::string_view set_name) noexcept;

// Thresholds of a new icon-set rule: Percent(round(i * 100 / n)) for
// i = 0..n-1, halves away from zero (0, 33, 67 for three icons).
std::vector<CfValueKind> default_icon_thresholds(std::string_view set_name);

// ---------------------------------------------------------------------------
// Data validation

enum class ValidationKind : uint8_t { Any, Whole, Decimal, List, Date, Time, TextLength, Custom };
template <> struct EnumNames<ValidationKind> {
  static constexpr std::array<std::string_view, 8> names{"Any", "Whole", "Decimal", "List",
                                                         "Date", "Time", "TextLength", "Custom"};
};

enum class ErrorStyle : uint8_t { Stop, Warning, Information };
template <> struct EnumNames<ErrorStyle> {
  static constexpr std::array<std::string_view, 3> names{"Stop", "Warning", "Information"};
};

struct Validation {
  std::vector<RangeRef> ranges;
  ValidationKind kind = ValidationKind::Any;
  CompareOp op = CompareOp::Between;
  std::string f1;                 // first formula or value
  std::optional<std::string> f2;  // second formula or value
  bool allow_blank = false;
  bool in_cell_dropdown = false;  // a List offers a drop-down in the cell
  std::string input_title;
  std::string input_message;
  bool show_input = false;
  std::string error_title;
  std::string error_message;
  ErrorStyle error_style = ErrorStyle::Stop;
  bool show_error = false;
  friend bool operator==(const Validation&, const Validation&) = default;
};

}  // namespace tavix
