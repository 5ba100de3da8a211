// Small helpers that turn lists of the workbook model into the lists the
// commands work on or answer with. Every one is a pure function: it reads
// its inputs, changes nothing, never fails, and gives an empty list for an
// empty input.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/detail/function_library.h"
#include "sheet/engine/detail/scenario_json.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"
#include "sheet/model/sheet.h"
#include "sheet/model/workbook.h"

namespace tavix {

// The string elements of a JSON array, in order; other elements are skipped
// (a value that is not an array gives none).
std::vector<std::string> json_string_items(const JsonValue& array);
// Every element's plain text: null "", booleans "TRUE"/"FALSE", a number
// its JSON text, a string itself, an array or object its compact JSON.
std::vector<std::string> json_items_plain_texts(const JsonValue& array);

// The display texts of an array's elements that are not empty, row by row.
std::vector<std::string> array_display_texts(const Value& array);

std::vector<std::string> sheet_names(const Workbook& workbook);
// The sheets that are hidden or very hidden, in workbook order.
std::vector<std::string> hidden_sheet_names(const Workbook& workbook);

// A1 texts without sheet name or dollar signs.
std::vector<std::string> cells_to_texts(const std::vector<CellRef>& cells);
std::vector<std::string> ranges_to_texts(const std::vector<RangeRef>& ranges);

// Per text: its first three bytes when it is longer and its fourth byte
// begins a character, else the whole text ("Sunday" -> "Sun").
std::vector<std::string> three_letter_names(const std::vector<std::string>& names);
// "#" and the value in upper-case hexadecimal, at least six digits.
std::vector<std::string> color_texts(const std::vector<uint32_t>& colors);
// Per point, "x,y" of the point less the origin, one decimal each.
std::vector<std::string> point_texts(const std::vector<std::pair<double, double>>& points,
                                     std::pair<double, double> origin);

// The positions of the stored cells inside the range, rows ascending and
// columns ascending within a row; costs as much as the stored cells.
std::vector<CellRef> stored_cell_positions(const Sheet& sheet, const RangeRef& range);
// Every position of the rectangle, row by row, that lies in none of the
// ranges.
std::vector<CellRef> cells_outside_ranges(const RangeRef& rectangle, const std::vector<RangeRef>& ranges);
// The ranges that lie wholly inside the outer range, in order.
std::vector<RangeRef> ranges_within(const std::vector<RangeRef>& ranges, const RangeRef& outer);
// Whole-column and whole-row ranges cut to the sheet's used area widened to
// their anchor cell (A1 of the column or row); other ranges unchanged.
std::vector<RangeRef> clip_to_used_area(const std::vector<RangeRef>& ranges, const Sheet& sheet);

// The names of the table's columns as stored, in column order (the
// workbook writer's table_column_names makes the names it writes).
std::vector<std::string> stored_table_column_names(const Table& table);
// The scenarios' names, in order.
std::vector<std::string> scenario_names(const std::vector<Scenario>& scenarios);
// The names of the report sheets a command adds (records with a `name`), in
// report order.
template <class Report>
std::vector<std::string> new_sheet_names(const std::vector<Report>& reports) {
  std::vector<std::string> out;
  out.reserve(reports.size());
  for (const Report& r : reports) out.push_back(r.name);
  return out;
}
// The kind of every trendline of every series, series in order: "Linear",
// "Exponential", "Logarithmic", "Power", "Polynomial(2)",
// "MovingAverage(3)".
std::vector<std::string> trendline_kind_texts(const Chart& chart);

// Each range after a structural edit, as formulas follow it; a range the
// edit removes is dropped.
std::vector<RangeRef> adjusted_ranges(const std::vector<RangeRef>& ranges, const StructuralChange& change);
// The same for merged areas, and a merge reduced to one cell is dropped too.
std::vector<RangeRef> adjusted_merges(const std::vector<RangeRef>& merges, const StructuralChange& change);

// Per column from `start` on: true when the column's flag is set and its
// number format shows a date or a time (an unflagged column's format is not
// parsed).
std::vector<bool> date_format_flags(const std::vector<bool>& flags, const std::vector<std::string>& format_codes,
                                    std::size_t start);

// One object per open window from `start` on: {index, title (the file
// stem), active, hidden}.
std::vector<JsonValue> window_list_entries(const EngineState& state, std::size_t start);
// One object per catalogue entry: {name, category, signature, description}.
std::vector<JsonValue> function_catalogue_entries(const std::vector<FunctionEntry>& entries);

// The drawing order of (id, object record) pairs for a stable sort: the
// record's order key, ascending.
template <class Id, class Record>
bool drawing_order(const std::pair<Id, Record>& a, const std::pair<Id, Record>& b) noexcept {
  return uint32_t(a.second.order) < uint32_t(b.second.order);
}

// Orderings for a stable sort: numbers ascending, two that do not compare
// (a NaN) counting as equal; and timeline values ascending in the total
// order of doubles (-0 before +0).
bool number_order(double a, double b) noexcept;
bool forecast_point_order(double a, double b) noexcept;

// A text that accepts pieces only while its size stays within 4 MiB; a
// piece that does not fit is refused whole.
class CappedTextBuffer {
public:
  static constexpr std::size_t kCap = 4194304;

  bool append(std::string_view piece);
  // The character's UTF-8 bytes, by the same rule.
  bool append_char(char32_t c);

  const std::string& text() const noexcept { return text_; }
  std::size_t size() const noexcept { return text_.size(); }
  std::string take() && noexcept { return std::move(text_); }

private:
  std::string text_;
};

}  // namespace tavix
