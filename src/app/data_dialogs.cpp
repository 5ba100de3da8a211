/*
 * Turns the state of the filter popup and the sort window into engine commands, and supplies the
 * text helpers their lists use. The functions keep no state: each works from the records passed in
 * and returns a value, leaving it to the caller to run the command. Values travel in the engine's
 * form, so localize_number_text serves labels only, while a typed comparison value goes the other
 * way, through formula_text_engine_form. custom_filter_refusal decides whether such a value is
 * acceptable, and filter_popup_command applies the same test before it builds a custom filter.
 */
#include "src/app/data_dialogs.h"

#include <algorithm>
#include <string_view>

#include "sheet/core/conventions.h"
#include "sheet/core/input.h"
#include "sheet/core/text.h"
#include "src/app/translate.h"
#include "src/doc/workbook_blocks.h"
#include "src/grid/control_popup.h"
#include "src/grid/formula_text.h"

namespace tavix {

namespace {

// Indexed by the enum's numeric value, so a condition added or moved there needs the same change
// here. The six comparisons come first, and the tests against LessOrEqual below rely on that.
constexpr std::string_view kConditionOps[] = {"=",  "<>",         ">",     ">=",       "<",
                                              "<=", "beginsWith", "endsWith", "contains", "notContains"};

// The engine's operator of each condition, in the enum's order.
std::string_view condition_op(FilterCondition c) { return kConditionOps[static_cast<std::size_t>(c)]; }

}  // namespace

std::string localize_number_text(std::string_view text, bool english_separators) {
  if (text.empty()) return {};
  // Each branch advances `i` itself, because the euro sign takes three bytes in UTF-8. "1,234.50
  // €" passes whole and becomes "1.234,50 €"; "02/03/2027" stops at the slash and comes back
  // unchanged.
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= '0' && c <= '9') || c == ' ' || c == '.' || c == ',' || c == '-' || c == '%' || c == '$') {
      ++i;
    } else if (text.substr(i, 3) == "\u20AC") {
      i += 3;
    } else {
      return std::string(text);
    }
  }
  if (english_separators) return std::string(text);
  return grid::swap_decimal_separators(text);
}

std::string lower_for_search(std::string_view text) { return grid::lower_for_search(text); }

bool filter_value_matches(std::string_view lowered_search, const std::vector<FilterValue>& values,
                          std::size_t index) {
  // Tested before the bounds, so an empty search passes even an index past the end.
  if (lowered_search.empty()) return true;
  if (index >= values.size()) return false;
  return lower_for_search(values[index].text).find(lowered_search) != std::string::npos;
}

std::optional<std::string> custom_filter_refusal(const ColumnFilterPopup& popup) {
  // Relies on the enum's order: conditions up to LessOrEqual compare, those after it match text
  // and take anything typed.
  if (!popup.numbers || popup.condition > FilterCondition::LessOrEqual) return std::nullopt;
  // A value with an engine form is accepted here. In Italian "1.5" has none yet parses as a number
  // below, so it is refused; "abc" does not parse and is let through as a text.
  if (formula_text_engine_form(popup.condition_value)) return std::nullopt;
  const std::string_view typed = trim_unicode(popup.condition_value);
  if (!parse_number_text(typed)) return std::nullopt;  // a text: compared as one
  return format_ui_text("«{}» non è un numero.", {std::string(typed)});
}

std::optional<SheetCommand> filter_popup_command(const ColumnFilterPopup& popup, const FilterChoice& choice,
                                                 const std::optional<RangeRef>& autofilter) {
  const std::string letters = column_letters(popup.column);
  // Puts the column beside the criterion's own keys: column 2 with {"clear": true} gives
  // {"column": "C", "clear": true}.
  const auto filter_by = [&](JsonValue criterion) {
    JsonValue args = JsonValue{{"column", letters}};
    for (auto& [key, value] : criterion.items()) args[key] = value;
    return SheetCommand{"data.filterBy", std::move(args)};
  };
  switch (choice.answer) {
    case FilterAnswer::None:
    case FilterAnswer::Cancel: return std::nullopt;
    case FilterAnswer::Clear: return filter_by({{"clear", true}});
    case FilterAnswer::Ok: {
      const bool every = std::all_of(popup.values.begin(), popup.values.end(),
                                     [](const FilterValue& v) { return v.included; });
      // Everything ticked means no criterion, so the filter is cleared instead of listing each
      // value. With "Roma" and "Milano" ticked but the blanks unticked, both values are sent with
      // "blanks" false. An empty value list counts as fully ticked, leaving the blanks to decide.
      if (every && popup.blanks.value_or(true)) return filter_by({{"clear", true}});
      JsonValue values = JsonValue::array();
      for (const FilterValue& v : popup.values)
        if (v.included) values.push_back(v.text);
      return filter_by({{"values", std::move(values)}, {"blanks", popup.blanks.value_or(false)}});
    }
    case FilterAnswer::Ascending:
    case FilterAnswer::Descending: {
      // The sort covers the AutoFilter's whole range, whose first row holds the headings, hence
      // the fixed "header"; the key is the sheet column, not an offset in the range.
      if (!autofilter) return std::nullopt;
      const bool descending = choice.answer == FilterAnswer::Descending;
      return SheetCommand{"data.sort", JsonValue{{"range", autofilter->to_a1()},
                                                 {"header", true},
                                                 {"keys", doc::sort_keys_json({{popup.column, descending}})}}};
    }
    case FilterAnswer::Top10:
      return filter_by({{"top", {{"count", popup.top_count}, {"bottom", popup.top_bottom}, {"percent", popup.top_percent}}}});
    case FilterAnswer::AboveAverage: return filter_by({{"aboveAverage", true}});
    case FilterAnswer::BelowAverage: return filter_by({{"aboveAverage", false}});
    case FilterAnswer::Custom: {
      // A value compared with is read as a cell reads what is typed into it
      // in the interface's language ("2,5", "1.000", "02/03/2027" in
      // Italian); the command, and the file after it, keep the engine's form.
      // The text conditions compare the text as typed.
      if (custom_filter_refusal(popup)) return std::nullopt;
      std::string value = popup.condition_value;
      // Only comparisons are converted: in Italian "2,5" is sent as "2.5" for Greater but stays
      // "2,5" for Contains. A value without an engine form is sent as typed.
      if (popup.condition <= FilterCondition::LessOrEqual)
        if (std::optional<std::string> engine = formula_text_engine_form(value)) value = std::move(*engine);
      return filter_by({{"custom", {{"op", condition_op(popup.condition)}, {"value", std::move(value)}}}});
    }
    case FilterAnswer::FillColour:
    case FilterAnswer::FontColour: {
      const bool fill = choice.answer == FilterAnswer::FillColour;
      const std::vector<FilterColour>& colours = fill ? popup.fill_colours : popup.font_colours;
      // The index refers to the list picked just above, so a fill index means nothing among the
      // font colours; one past the end gives no command.
      if (choice.colour >= colours.size()) return std::nullopt;
      std::optional<JsonValue> colour = filter_colour_json(colours[choice.colour].color);
      if (!colour) return std::nullopt;
      return filter_by({{fill ? "fillColor" : "fontColor", std::move(*colour)}});
    }
  }
  return std::nullopt;
}

JsonValue sort_arguments(const SortDialog& dialog, const std::optional<RangeRef>& range,
                         const std::vector<std::vector<std::string>>& custom_lists) {
  std::vector<std::pair<uint32_t, bool>> columns;
  // A negative column is raised to 0 before the cast, since -1 would otherwise become 4294967295.
  // Each level adds one entry, in order, so that keys[i] below belongs to levels[i].
  for (const SortLevel& level : dialog.levels)
    columns.emplace_back(static_cast<uint32_t>(std::max(level.column, 0)), level.descending);
  JsonValue keys = doc::sort_keys_json(columns);
  for (std::size_t i = 0; i < dialog.levels.size(); ++i) {
    const SortLevel& level = dialog.levels[i];
    JsonValue& key = keys[i];
    if (level.by == SortBy::CellColour) key["by"] = "cellColor";
    if (level.by == SortBy::FontColour) key["by"] = "fontColor";
    // A custom order applies to values only, and an index beyond the lists is passed over, which
    // leaves the key in the usual order.
    if (level.by == SortBy::Values && level.custom_list && *level.custom_list < custom_lists.size())
      key["customList"] = custom_lists[*level.custom_list];
  }
  JsonValue args = JsonValue{{"header", dialog.header}, {"keys", std::move(keys)}};
  if (range) args["range"] = range->to_a1();
  return args;
}

int32_t next_level_column(const std::vector<SortLevel>& levels, const std::vector<uint32_t>& columns) {
  // With columns 2, 3, 4 and levels on 2 and 4, the answer is 3.
  for (uint32_t c : columns) {
    const bool used = std::any_of(levels.begin(), levels.end(),
                                  [&](const SortLevel& l) { return l.column == static_cast<int32_t>(c); });
    if (!used) return static_cast<int32_t>(c);
  }
  return 0;
}

}  // namespace tavix
