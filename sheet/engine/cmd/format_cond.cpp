// Conditional formats: add a rule over the target ranges (first, priority
// 1), clear rules from ranges or the whole sheet, list, delete and move.
//
// The commands only build, store, reorder and remove the sheet's
// CondFormat records; evaluating them belongs to the readers of the sheet.
// A rule is stored exactly as built and never re-validated.
#include <algorithm>
#include <utility>

#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "sheet/engine/detail/cell_entry.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/cmd/format.h"
#include "sheet/engine/cmd/format_handlers.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/params.h"
#include "sheet/engine/detail/style_json.h"

namespace tavix {

namespace {

// Names the command in the invalid_params errors raised while a rule is being built.
constexpr std::string_view kConditionalFormat = "home.conditionalFormat";

// Turns a preset name into the style a rule applies. It starts from a default Style and sets just
// the parts the preset concerns, so "redText" leaves the fill at its default and "lightRedFill"
// leaves the font alone.
Style preset_style(std::string_view preset) {
  Style s;
  // A solid fill takes its visible colour from the first colour; the second stays automatic.
  const auto fill = [&](uint32_t rgb) { s.fill = Fill{FillPattern::Solid, Color::from_rgb(rgb), Color::automatic()}; };
  if (preset == "lightRedFill") {
    fill(0xFFC7CE);
  } else if (preset == "redText") {
    s.font.color = Color::from_rgb(0x9C0006);
  } else if (preset == "yellowFill" || preset == "yellowFillDarkYellowText") {
    // The short and long names are synonyms: "yellowFill" sets the text colour as well as the
    // fill, and "greenFill" below works the same way.
    fill(0xFFEB9C);
    s.font.color = Color::from_rgb(0x9C5700);
  } else if (preset == "greenFill" || preset == "greenFillDarkGreenText") {
    fill(0xC6EFCE);
    s.font.color = Color::from_rgb(0x006100);
  } else if (preset == "redBorder") {
    const BorderLine line{BorderLineStyle::Thin, Color::from_rgb(0xC00000)};
    s.borders.left = s.borders.right = s.borders.top = s.borders.bottom = line;
  } else {
    // The default name "lightRedFillDarkRedText" has no branch of its own and lands here, as does
    // any unknown name, so a misspelled preset gives this look rather than an error.
    fill(0xFFC7CE);
    s.font.color = Color::from_rgb(0x9C0006);
  }
  return s;
}

// Removes the whole run of leading equals signs, so "==A1>0" becomes "A1>0". A leading space stops
// it at once: " =A1" comes back unchanged.
std::string strip_leading_equals(std::string_view text) {
  while (text.starts_with('=')) text.remove_prefix(1);
  return std::string(text);
}

std::string text_param(const JsonValue& rule, std::string_view key, std::string_view fallback) {
  return std::string(param_str(rule, key).value_or(fallback));
}

bool bool_param(const JsonValue& rule, std::string_view key, bool fallback) {
  return param_bool(rule, key).value_or(fallback);
}

}  // namespace

// Tries the command words of CompareOp first, then the longer aliases, matched exactly and with
// case. An unknown name gives nullopt, which conditional_format_command turns into an error
// quoting the name.
std::optional<CompareOp> compare_op_named(std::string_view name) {
  if (auto op = enum_from_command_word<CompareOp>(name)) return op;
  // The "...Than" spellings of the comparisons that have one.
  struct Alias {
    std::string_view name;
    CompareOp op;
  };
  static constexpr Alias kAliases[] = {
      {"greaterThan", CompareOp::Greater},               {"lessThan", CompareOp::Less},
      {"greaterThanOrEqual", CompareOp::GreaterOrEqual}, {"lessThanOrEqual", CompareOp::LessOrEqual},
  };
  for (const Alias& a : kAliases) {
    if (a.name == name) return a.op;
  }
  return std::nullopt;
}

// Rule operands are stored as formula text without the leading "=". The order of the tests decides
// the result: text that reads as a number is kept as typed, "=B2" becomes "B2", and anything else
// is quoted so that it stands for a text value and not for a name or reference.
std::string value_to_cf_formula(std::string_view text) {
  if (parse_number_text(text)) return std::string(text);
  if (text.starts_with('=')) return strip_leading_equals(text);
  return quote_doubled(text, '"');
}

// Reads one end of a data bar. A missing value or one that is not an object gives the fallback, so
// a bare 5 is ignored while {"value": 5} is the number 5. {"type": "percent", "value": 20} gives
// percent(20); no range is checked here.
CfValueKind read_cf_threshold(const JsonValue* value, CfValueKind fallback) {
  if (value == nullptr || !value->is_object()) return fallback;
  const std::string type = text_param(*value, "type", "num");
  // Read before the type is examined; min, max and formula do not use it, and formula reads the
  // same key again as text.
  const double number = param_number(*value, "value").value_or(0);
  if (type == "min") return CfValueKind::min();
  if (type == "max") return CfValueKind::max();
  if (type == "percent") return CfValueKind::percent(number);
  if (type == "percentile") return CfValueKind::percentile(number);
  if (type == "formula") return CfValueKind::of_formula(text_param(*value, "value", ""));
  // Reached by "num", by an object without a type, and by any type name not tested above.
  return CfValueKind::of_number(number);
}

// Resolves the target, builds the whole rule from JSON, and only then opens an edit, so an unknown
// type, an unknown operator or an unreadable style fails before the sheet is touched. Without a
// `rule` it queues a dialog request and succeeds with an empty value.
CommandResult conditional_format_command(EngineState& state, const JsonValue& params) {
  auto ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  const JsonValue* given = param_value(params, "rule");
  if (given == nullptr) {
    state.ui_requests.push_back(UiRequest::dialog("newFormattingRule"));
    return JsonValue();
  }
  // A rule that is not an object counts as {}, and the defaults below then make it a cellIs rule
  // with the operator "greater".
  const JsonValue rule = given->is_object() ? *given : JsonValue::object();

  Style style;
  // A `style` object wins over `preset`. It is merged onto a default Style, not onto the target
  // cells' styles, so keys it omits have default values. A `style` of another JSON type is passed
  // over and the preset applies.
  if (const JsonValue* patch = param_value(rule, "style"); patch != nullptr && patch->is_object()) {
    auto read = style_from_json(merge_json(style_to_json(Style{}), *patch));
    if (!read) return invalid_params(kConditionalFormat, read.error());
    style = std::move(*read);
  } else {
    style = preset_style(param_str(rule, "preset").value_or("lightRedFillDarkRedText"));
  }

  const std::string type = text_param(rule, "type", "cellIs");
  CfRule built;
  if (type == "cellIs") {
    const std::string op_name = text_param(rule, "operator", "greater");
    auto op = compare_op_named(op_name);
    if (!op) return invalid_params(kConditionalFormat, "unknown operator `" + op_name + "`");
    // Both operands start empty, and the second stays so unless `value2` is given.
    cf::CellIs cell_is{*op, {}, {}, style};
    const JsonValue* a = param_value(rule, "value");
    cell_is.a = value_to_cf_formula(value_to_plain_text(a != nullptr ? *a : JsonValue()));
    if (const JsonValue* b = param_value(rule, "value2")) cell_is.b = value_to_cf_formula(value_to_plain_text(*b));
    built = std::move(cell_is);
  } else if (type == "expression") {
    // The formula is kept as text: "=A1>5" is stored as "A1>5", and a missing formula as an empty
    // string.
    built = cf::Expression{strip_leading_equals(text_param(rule, "formula", "")), style};
  } else if (type == "containsText") {
    built = cf::ContainsText{text_param(rule, "text", ""), style};
  } else if (type == "notContainsText") {
    built = cf::NotContainsText{text_param(rule, "text", ""), style};
  } else if (type == "beginsWith") {
    built = cf::BeginsWith{text_param(rule, "text", ""), style};
  } else if (type == "endsWith") {
    built = cf::EndsWith{text_param(rule, "text", ""), style};
  } else if (type == "blanks") {
    built = cf::Blanks{style};
  } else if (type == "noBlanks") {
    built = cf::NoBlanks{style};
  } else if (type == "errors") {
    built = cf::Errors{style};
  } else if (type == "noErrors") {
    built = cf::NoErrors{style};
  } else if (type == "duplicate") {
    built = cf::Duplicate{style};
  } else if (type == "unique") {
    built = cf::Unique{style};
  } else if (type == "top10") {
    uint32_t rank = 10;
    // Accepts only a JSON number held as unsigned; -3, 2.5 or "5" leaves the rank at 10.
    if (const JsonValue* v = param_value(rule, "rank"); v != nullptr && v->is_number_unsigned()) {
      // For example, 4294967301 is 2^32 + 5 and becomes 5.
      rank = static_cast<uint32_t>(v->get<uint64_t>());  // the low 32 bits
    }
    built = cf::Top10{bool_param(rule, "bottom", false), bool_param(rule, "percent", false), rank, style};
  } else if (type == "aboveAverage") {
    built = cf::AboveAverage{bool_param(rule, "below", false), false, 0, style};
  } else if (type == "timePeriod") {
    built = cf::TimePeriod{text_param(rule, "period", "today"), style};
  } else if (type == "colorScale") {
    std::vector<Color> colors;
    if (const JsonValue* list = param_value(rule, "colors"); list != nullptr && list->is_array()) {
      colors = read_color_list(*list);
    } else {
      // Used when `colors` is absent or not an array: red at the low end, yellow in the middle,
      // green at the top.
      colors = {Color::from_rgb(0xF8696B), Color::from_rgb(0xFFEB84), Color::from_rgb(0x63BE7B)};
    }
    cf::ColorScale scale;
    if (colors.size() == 2) {
      scale.stops = {{CfValueKind::min(), colors[0]}, {CfValueKind::max(), colors[1]}};
    } else {
      // The three stops below index colors[0] to colors[2], so a shorter list must be padded
      // first: one colour grows to three, the last two automatic. std::max keeps a longer list
      // from being cut; of five colours the first three are used.
      colors.resize(std::max<std::size_t>(colors.size(), 3), Color::automatic());
      scale.stops = {{CfValueKind::min(), colors[0]},
                     {CfValueKind::percentile(50), colors[1]},
                     {CfValueKind::max(), colors[2]}};
    }
    built = std::move(scale);
  } else if (type == "dataBar") {
    built = cf::DataBar{read_cf_threshold(param_value(rule, "min"), CfValueKind::min()),
                        read_cf_threshold(param_value(rule, "max"), CfValueKind::max()),
                        parse_color_param(param_value(rule, "color")).value_or(Color::from_rgb(0x638EC6)),
                        bool_param(rule, "gradient", true), true};
  } else if (type == "iconSet") {
    built = cf::IconSet{text_param(rule, "set", "3TrafficLights1"), {}, bool_param(rule, "reverse", false), true};
  } else {
    return invalid_params(kConditionalFormat, "unknown rule type `" + type + "`");
  }

  const std::size_t si = *sheet_index;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(si);
    if (sheet == nullptr) return command_message("no such sheet");
    // Makes room at the top: priorities 1, 2, 3 become 2, 3, 4, and the new rule takes 1 at the
    // front, so list order and priority keep agreeing.
    for (CondFormat& f : sheet->cond_formats) ++f.priority;
    // `built` is moved from, so this edit body can run only once for each command; `ranges` is
    // copied.
    sheet->cond_formats.insert(sheet->cond_formats.begin(), CondFormat{*ranges, std::move(built), 1, false});
    return JsonValue{{"rule", sheet->cond_formats.size()}};
  });
}

// Clears either every rule of the sheet or those on the given ranges. The ranges are resolved even
// when `sheet` is true, so a range that cannot be resolved fails the command in both cases.
CommandResult clear_rules_command(EngineState& state, const JsonValue& params) {
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  const bool whole_sheet = param_bool(params, "sheet").value_or(false);
  auto ranges = param_range_or_selection(state, params);
  if (!ranges) return std::unexpected(std::move(ranges.error()));
  const std::size_t si = *sheet_index;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(si);
    if (sheet == nullptr) return command_message("no such sheet");
    if (whole_sheet) {
      sheet->cond_formats.clear();
      return JsonValue();
    }
    // First each rule's own range list is trimmed, then rules left with no range are dropped. The
    // reverse order would leave rules that apply nowhere.
    for (CondFormat& f : sheet->cond_formats) remove_ranges_touching(f.ranges, *ranges);
    remove_formats_without_ranges(sheet->cond_formats);
    return JsonValue();
  });
}

// Lists the rules when no edit key is present, and otherwise deletes or moves by zero-based index.
// Listing stays outside run_edit, since it changes nothing.
CommandResult manage_rules_command(EngineState& state, const JsonValue& params) {
  auto sheet_index = param_sheet_range(state, params);
  if (!sheet_index) return std::unexpected(std::move(sheet_index.error()));
  const std::size_t si = *sheet_index;
  // Presence alone selects the edit path; an index that cannot be read still goes there and simply
  // moves or deletes nothing.
  const bool edit = param_value(params, "delete") != nullptr || param_value(params, "moveUp") != nullptr ||
                    param_value(params, "moveDown") != nullptr;
  if (!edit) {
    const WorkbookWindow* window = state.active_window();
    if (window == nullptr) return no_workbook();
    const Sheet* sheet = window->workbook->sheet(si);
    if (sheet == nullptr) return command_message("no such sheet");
    JsonValue list = JsonValue::array();
    // Entries come out in stored order, so an entry's position in this list is the index that
    // delete, moveUp and moveDown expect.
    for (const CondFormat& f : sheet->cond_formats) {
      JsonValue ranges = JsonValue::array();
      for (const RangeRef& range : f.ranges) ranges.push_back(range.to_a1());
      list.push_back(JsonValue{{"ranges", std::move(ranges)}, {"rule", cf_rule_to_json(f.rule)}});
    }
    return JsonValue{{"rules", std::move(list)}};
  }
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Sheet* sheet = session.sheet_mut(si);
    if (sheet == nullptr) return command_message("no such sheet");
    std::vector<CondFormat>& rules = sheet->cond_formats;
    // The three steps run in this order on the same list, so later indexes refer to the list as
    // already changed. With A, B, C, D, delete 0 and moveUp 2 give B, C, D and then B, D, C. An
    // index out of range is skipped without an error.
    if (auto i = param_u32(params, "delete"); i && *i < rules.size()) rules.erase(rules.begin() + *i);
    if (auto i = param_u32(params, "moveUp"); i && *i != 0 && *i < rules.size()) std::swap(rules[*i - 1], rules[*i]);
    // Widened before adding: in 32 bits, 4294967295 + 1 would wrap to 0 and pass the test, and the
    // swap would read far outside the list.
    if (auto i = param_u32(params, "moveDown"); i && uint64_t(*i) + 1 < rules.size()) {
      std::swap(rules[*i], rules[*i + 1]);
    }
    // Position decides priority, so the numbers are rewritten from 1 after any change: deleting
    // the first of 1, 2, 3 leaves 2, 3, which become 1, 2.
    for (std::size_t i = 0; i < rules.size(); ++i) rules[i].priority = static_cast<uint32_t>(i + 1);
    return JsonValue();
  });
}

}  // namespace tavix
