// What the column filter popup lists for one column of an AutoFilter: the
// column's distinct shown texts in sort order, each ticked as the column's
// current criterion lets it through, whether the column has blank cells,
// the date parts of values that show as dates (the popup groups them by
// year and month), and the fill and font colours its cells carry.
//
// The texts are the ones the criteria compare (the grid's cell text), so a
// list sent back as a `values` criterion keeps exactly the rows it shows.
// A column of 1,000,000 cells is read once; each distinct (value, style)
// pair is formatted once, so the cost follows the distinct values, not the
// cells. Read-only: nothing of the workbook changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/json.h"
#include "sheet/model/style.h"
#include "sheet/model/workbook.h"

namespace tavix {

// The calendar day of a value shown as a date.
struct FilterDate {
  int32_t year = 0;
  int32_t month = 0;  // 1..12
  int32_t day = 0;    // 1..31 (0 for serial 0 of the 1900 system)
  friend bool operator==(const FilterDate&, const FilterDate&) = default;
};

struct FilterListValue {
  std::string text;   // the text the cell shows
  bool included = true;
  std::optional<FilterDate> date;  // set when the value shows as a date
  friend bool operator==(const FilterListValue&, const FilterListValue&) = default;
};

// One colour found in the column, with the RGB it paints.
struct FilterColour {
  Color color;
  uint32_t rgb = 0;  // 0xRRGGBB
  friend bool operator==(const FilterColour&, const FilterColour&) = default;
};

struct ColumnFilterList {
  std::vector<FilterListValue> values;  // numbers first, then texts, booleans, errors
  bool has_blanks = false;
  bool blanks_included = true;
  std::vector<FilterColour> fill_colours;  // solid or patterned fills, first use first
  std::vector<FilterColour> font_colours;  // fonts with a colour of their own
};

// The list for sheet column `col` over the data rows of `range` (its first
// row is the header). Ticks follow the sheet's AutoFilter criterion of that
// column when the AutoFilter covers `range`: a values criterion ticks the
// texts it names (ASCII case ignored, as the filter compares) and its
// blanks flag; no criterion, or one of another kind, ticks everything.
ColumnFilterList column_filter_values(const Workbook& workbook, const Sheet& sheet, const RangeRef& range,
                                      uint32_t col);

// The JSON form of a colour that the `fillColor` and `fontColor` keys of
// "data.filterBy" read back as the same colour: "#RRGGBB", or {"theme",
// "tint"} for a theme colour; none for an automatic colour.
std::optional<JsonValue> filter_colour_json(const Color& color);

}  // namespace tavix
