// The states of the data windows the application keeps while they are
// open: the popup of a column's filter button and the sort window. The
// window code (src/frame) draws them and turns their answers into the
// engine's "data.filterBy" and "data.sort" commands; here they are plain
// records, so the decisions run and are tested without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/filter_values.h"
#include "sheet/engine/json.h"

namespace tavix {

// One value of the popup's list: its text and whether it is ticked.
using FilterValue = FilterListValue;

// The conditions the popup's custom filter offers, in its list order.
enum class FilterCondition : uint8_t {
  Equals, NotEquals, Greater, GreaterOrEqual, Less, LessOrEqual, BeginsWith, EndsWith, Contains, NotContains
};

// The popup of one column's filter button.
struct ColumnFilterPopup {
  std::string sheet;
  uint32_t column = 0;  // the sheet column, 0-based
  std::string header;   // the text of the column's header cell
  std::vector<FilterValue> values;
  // The "(Vuote)" entry: ticked or not; absent when the column has no blank cell.
  std::optional<bool> blanks;
  float x = 0, y = 0;        // the popup's top-left corner on the screen
  bool first_frame = true;   // it opened in this frame
  std::string search;        // as typed
  // The colours found in the column, for the colour filters.
  std::vector<FilterColour> fill_colours;
  std::vector<FilterColour> font_colours;
  // The custom filter's fields and the Top 10 count.
  FilterCondition condition = FilterCondition::Equals;
  std::string condition_value;
  uint32_t top_count = 10;
  bool top_bottom = false;
  bool top_percent = false;
  // Most of the column's values are numbers: the popup offers number
  // filters rather than text filters.
  bool numbers = false;
  // The column's dates unfolded in the list, as year * 100 + month (a
  // month) or year (a year).
  std::vector<int32_t> unfolded;
};

// What the popup answered.
enum class FilterAnswer : uint8_t {
  None,        // still open
  Ok,          // the ticked values
  Ascending,   // sort the AutoFilter's range by this column
  Descending,
  Clear,       // no criterion on this column
  Cancel,
  Top10,       // the Top 10 fields
  AboveAverage,
  BelowAverage,
  Custom,      // the custom condition
  FillColour,  // with the colour's index
  FontColour,
};

struct FilterChoice {
  FilterAnswer answer = FilterAnswer::None;
  std::size_t colour = 0;  // FillColour, FontColour: index into the popup's colours
};

// An engine command and its arguments.
struct SheetCommand {
  std::string command;
  JsonValue args;
  friend bool operator==(const SheetCommand&, const SheetCommand&) = default;
};

// The popup's value labels: a text made only of digits, blanks and
// ". , - % $ €" has its "." and "," exchanged unless the interface uses
// English separators; every other text comes back as it is.
std::string localize_number_text(std::string_view text, bool english_separators);

// The full Unicode lower case of a text (final sigma by its context), as
// the popup's search compares.
std::string lower_for_search(std::string_view text);

// Whether value `index` passes the popup's search: an empty (lower-cased)
// search lets every value pass; otherwise the value's own text, lower-cased,
// must contain it.
bool filter_value_matches(std::string_view lowered_search, const std::vector<FilterValue>& values,
                          std::size_t index);

// The message for a custom condition's value that a number filter does not
// take: a number the engine reads ("1.5", "1,234,567") that the interface's
// language does not write so. The engine's condition keeps the engine's
// form, as the file does, so sent as typed the Italian "1.5" would filter
// by 1.5. None when the value is taken.
std::optional<std::string> custom_filter_refusal(const ColumnFilterPopup& popup);

// The command a popup answer sends to its sheet; none for Cancel, for a
// custom value custom_filter_refusal refuses, and for a sort when the
// sheet has no AutoFilter (`autofilter` is its range).
std::optional<SheetCommand> filter_popup_command(const ColumnFilterPopup& popup, const FilterChoice& choice,
                                                 const std::optional<RangeRef>& autofilter);

// A level of the sort window: the sheet column, the direction, what is
// compared and, for values, an optional custom order.
enum class SortBy : uint8_t { Values, CellColour, FontColour };

struct SortLevel {
  int32_t column = 0;
  bool descending = false;
  SortBy by = SortBy::Values;
  // Index into the custom lists offered by the window (sort_custom_lists);
  // none: the usual order.
  std::optional<std::size_t> custom_list;
  friend bool operator==(const SortLevel&, const SortLevel&) = default;
};

// A column the level choosers offer: its index and heading.
struct SortColumn {
  int32_t index = 0;
  std::string heading;
};

struct SortDialog {
  bool open = false;
  bool header = true;
  std::vector<SortLevel> levels;
  // Given when the window was opened for a range; else the window takes
  // the current region around the selection.
  std::optional<RangeRef> range;
  bool request = false;  // "Ordina" was pressed
  std::optional<std::size_t> remove_level;
};

// The "data.sort" arguments of the window's levels: {"header", "keys"} and,
// when a range is known, "range" as A1 text. `custom_lists` are the lists
// the levels' custom orders index.
JsonValue sort_arguments(const SortDialog& dialog, const std::optional<RangeRef>& range,
                         const std::vector<std::vector<std::string>>& custom_lists);

// The custom orders the sort window offers: the Italian and English day
// and month names, then the workbook's own lists.
std::vector<std::vector<std::string>> sort_custom_lists(const Workbook& workbook);

// The column a new level takes: the first of `columns` that no level uses
// yet; 0 when every one is used or there are none.
int32_t next_level_column(const std::vector<SortLevel>& levels, const std::vector<uint32_t>& columns);

}  // namespace tavix
