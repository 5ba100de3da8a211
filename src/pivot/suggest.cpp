// Data regions and suggested pivot layouts.
#include "src/pivot/suggest.h"

#include <cmath>
#include <set>
#include <string>

#include "common/text/ascii.h"
#include "sheet/engine/pivot_report.h"
#include "sheet/engine/queries.h"
#include "sheet/numfmt/format.h"
#include "src/doc/engine_bridge.h"
#include "src/pivot/detail/field_lists.h"

namespace tavix::pivot {

namespace {

std::string trimmed(std::string_view s) { return std::string(ascii::trim(s)); }

// Indices start at 0 and the written row at 1: row 10, column 2 becomes "$C$11".
std::string absolute_cell(CellRef c) { return "$" + column_letters(c.col) + "$" + std::to_string(c.row + 1); }

// The figures of one offered field, used to choose the first layout. They are stored in step with
// layout.fields, so an index here is a field index and not a sheet column.
struct Column {
  std::size_t distinct = 0;
  double magnitude = 0;  // sum of |numbers| / data rows
  bool dates = false;     // most of its numbers carry a date or time format
};

}  // namespace

// Grows a rectangle from the given cell, one row or column at a time, for as long as the line next
// to a side shows text somewhere along that side. None when the starting cell itself shows
// nothing.
std::optional<RangeRef> data_region(const doc::CompositeDocument& d, std::string_view sheet, uint32_t row,
                                    uint32_t col) {
  auto shows = [&](uint32_t r, uint32_t c) { return doc::cell_shows_text(d, sheet, r, c); };
  if (!shows(row, col)) return std::nullopt;
  uint32_t top = row, bottom = row, left = col, right = col;
  // Both helpers read the bounds by reference, so each test covers the rectangle as it has grown
  // so far.
  auto row_has = [&](uint32_t r) {
    for (uint32_t c = left; c <= right; ++c)
      if (shows(r, c)) return true;
    return false;
  };
  auto col_has = [&](uint32_t c) {
    for (uint32_t r = top; r <= bottom; ++r)
      if (shows(r, c)) return true;
    return false;
  };
  // Repeats until a full pass adds nothing, because growth on one side can bring in another. With
  // A1, B1 and B2 filled and a start at A1, row 2 looks blank at first; once column B is in, B2
  // brings in row 2 and the region is A1:B2.
  for (bool changed = true; changed;) {
    changed = false;
    // The test for 0 comes first because top is unsigned and top - 1 would wrap around.
    if (top > 0 && row_has(top - 1)) --top, changed = true;
    if (bottom < kRegionLastRow && row_has(bottom + 1)) ++bottom, changed = true;
    if (left > 0 && col_has(left - 1)) --left, changed = true;
    if (right < kRegionLastCol && col_has(right + 1)) ++right, changed = true;
  }
  return RangeRef{{top, left}, {bottom, right}};
}

// A selection of two rows or more is used as the source; otherwise the region around the cell is
// taken and trimmed to its headers. None when there is no such sheet or nothing to start from.
std::optional<RangeRef> pivot_source_region(const doc::CompositeDocument& d, std::string_view sheet, uint32_t row,
                                            uint32_t col, std::optional<RangeRef> selected) {
  const Sheet* s = d.find_sheet(sheet);
  if (s == nullptr) return std::nullopt;
  // Two rows are the least a source needs, headers and one row of data. A smaller selection, such
  // as the single active cell, counts as no choice.
  if (selected && selected->rows() >= 2) {
    // A chosen range is the source as it is, within the cells the sheet uses.
    const std::optional<RangeRef> used = s->used_range();
    if (!used) return std::nullopt;
    // Cuts a selection of whole columns down to the rows in use.
    return RangeRef::intersect(*selected, *used);
  }
  std::optional<RangeRef> region = data_region(d, sheet, row, col);
  if (!region) return std::nullopt;
  auto shows = [&](uint32_t r, uint32_t c) { return doc::cell_shows_text(d, sheet, r, c); };
  // Counts across the region's current columns. A title is recognised by a count of exactly 1 over
  // a row with more, so a table of one column keeps its first row.
  auto filled = [&](uint32_t r) {
    std::size_t n = 0;
    for (uint32_t c = region->start.col; c <= region->end.col; ++c) n += shows(r, c) ? 1 : 0;
    return n;
  };
  // A title right above the table ("Vendite 2026" over its headers) is a
  // row of one cell over a row of more: the headers are the row under it.
  while (region->start.row < region->end.row && filled(region->start.row) == 1 &&
         filled(region->start.row + 1) > 1)
    ++region->start.row;
  // Columns at the edges with no header (notes beside the table) are not the
  // table's: a pivot field needs a name.
  while (region->start.col < region->end.col && !shows(region->start.row, region->start.col)) ++region->start.col;
  while (region->end.col > region->start.col && !shows(region->start.row, region->end.col)) --region->end.col;
  return region;
}

// Reads the source once to collect names and figures, then picks at most one field for Rows and
// one for Values. The result may be incomplete, for instance without a numeric column;
// new_pivot_layout deals with that.
std::optional<PivotLayout> suggest_pivot_layout(const doc::CompositeDocument& d, std::string_view sheet,
                                                uint32_t row, uint32_t col, std::optional<RangeRef> selected) {
  const std::optional<RangeRef> region = pivot_source_region(d, sheet, row, col, selected);
  // A single row has headers but no data. This also keeps data_rows above 0 for the division
  // below.
  if (!region || region->start.row == region->end.row) return std::nullopt;
  const Sheet* s = d.find_sheet(sheet);
  if (s == nullptr) return std::nullopt;
  const uint32_t top = region->start.row, bottom = region->end.row;
  // The header row is not counted: a source of A1:C11 has 10 data rows.
  const std::size_t data_rows = bottom - top;
  PivotLayout layout;
  layout.source = std::string(sheet) + "!" + absolute_cell(region->start) + ":" + absolute_cell(region->end);
  // The fields are named as insert.pivotTable names them (numbers as
  // shown, repeated names made unique), so every field offered is taken.
  const std::expected<PivotSourceData, std::string> source =
      load_pivot_source_columns(d.workbook(), layout.source, d.workbook().sheet_index(sheet).value_or(0), nullptr);
  const StyleTable& styles = d.workbook().styles.get();
  std::vector<Column> stats;
  for (uint32_t c = region->start.col; c <= region->end.col; ++c) {
    const std::size_t k = c - region->start.col;
    // When the engine's names can't be loaded, or are fewer than the columns, the header's shown
    // text is used without its outer spaces.
    const std::string header = source && k < source->fields.size()
                                   ? source->fields[k]
                                   : trimmed(cell_display_text(d.workbook(), *s, top, c));
    // Skipped before anything is stored, so that layout.fields and stats keep the same indices.
    if (header.empty()) continue;
    std::size_t numbers = 0, dates = 0;
    double sum = 0;
    std::set<std::string> texts;
    for (uint32_t r = top + 1; r <= bottom; ++r) {
      numbers = doc::count_number_cells(d, sheet, c, numbers, r);
      const CellPtr cell = s->cell_at(r, c);
      if (cell != nullptr && cell->value.is_number()) {
        sum += std::fabs(cell->value.as_number());
        // Dates are stored as plain numbers, so only the cell's number format tells them from
        // amounts.
        const Shared<ParsedFormat> format = parsed_number_format(styles.get(s->style_id_at(r, c)).num_fmt.view());
        if (format && has_date_section(*format)) ++dates;
      }
      // Distinct values are counted as shown: two numbers that round to the same text are one.
      texts.insert(cell_display_text(d.workbook(), *s, r, c));
    }
    PivotLayoutField f;
    f.name = header;
    // More than half of all data rows must be numbers, and blanks count against it: of 10 rows, 6
    // numbers make the column numeric and 5 do not.
    f.numeric = 2 * numbers > data_rows;
    layout.fields.push_back(std::move(f));
    // The average is over all data rows, so a sparse column weighs less. The date test is against
    // the numbers only, and a column without numbers is not a date column.
    stats.push_back(Column{texts.size(), sum / double(data_rows), 2 * dates > numbers});
  }
  std::vector<SourceColumn> columns;
  std::optional<std::size_t> first_text;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    columns.push_back({stats[i].distinct, layout.fields[i].numeric});
    if (!layout.fields[i].numeric && !first_text) first_text = i;
  }
  std::optional<std::size_t> rows_field = default_row_field(columns, data_rows);
  // When no text column repeats its values, the first text column is taken even though it groups
  // nothing. With numeric columns only, no field goes to Rows.
  if (!rows_field) rows_field = first_text;
  if (rows_field) layout.fields[*rows_field].area = PivotArea::Rows;
  // Dates are numbers too, but a sum of dates is no amount: a date column is
  // never the first value field.
  std::optional<std::size_t> value_field;
  // The largest average size wins, and >= gives a tie to the later column: averages of 5, 120 and
  // 120 choose the third.
  for (std::size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].numeric && !stats[i].dates &&
        (!value_field || stats[i].magnitude >= stats[*value_field].magnitude))
      value_field = i;
  // This cannot overwrite the Rows field, which is always a column that is not numeric.
  if (value_field) layout.fields[*value_field].area = PivotArea::Values;
  return layout;
}

// Takes only the areas and summaries from the suggestion; the source and the fields come from the
// first layout. None when the suggestion is no object or leaves the layout incomplete.
std::optional<PivotLayout> layout_from_suggestion(const PivotLayout& first, const JsonValue& suggestion) {
  if (!suggestion.is_object()) return std::nullopt;
  const std::vector<std::string> rows = field_names(suggestion, "rows"), columns = field_names(suggestion, "columns");
  std::vector<std::pair<std::string, std::string>> values;
  if (suggestion.contains("values") && suggestion["values"].is_array()) {
    for (const JsonValue& v : suggestion["values"]) {
      // Unlike in layout_from_fields, a bare name is accepted as a value here and means its sum.
      if (v.is_string()) {
        values.emplace_back(v.get<std::string>(), "sum");
      } else if (v.is_object() && v.contains("field") && v["field"].is_string()) {
        values.emplace_back(v["field"].get<std::string>(),
                            v.contains("func") && v["func"].is_string() ? v["func"].get<std::string>() : "sum");
      }
    }
  }
  PivotLayout out = first;
  out.grand_totals = true;
  // Every field is placed anew, so the areas chosen in the first layout do not linger. The filter
  // list is empty because filters in a suggestion are not read.
  for (PivotLayoutField& f : out.fields) place_field(f, rows, columns, values, {});
  // Suggested names that match no field are ignored, which can leave Values or the groups empty;
  // such a suggestion is refused.
  if (!pivot_is_complete(out)) return std::nullopt;
  return out;
}

// The engine's order decides: the first usable suggestion is returned and unusable ones are passed
// over. Null, which engine_suggestions gives on failure, is no array and yields none.
std::optional<PivotLayout> first_complete_suggestion(const JsonValue& suggestions, const PivotLayout& first) {
  if (!suggestions.is_array()) return std::nullopt;
  for (const JsonValue& s : suggestions)
    if (std::optional<PivotLayout> l = layout_from_suggestion(first, s)) return l;
  return std::nullopt;
}

// Picks the text column with the fewest distinct values from index start onwards, which gives the
// shortest report that still groups something.
std::optional<std::size_t> default_row_field(std::span<const SourceColumn> columns, std::size_t data_rows,
                                             std::size_t start) {
  std::optional<std::size_t> best;
  for (std::size_t i = start; i < columns.size(); ++i) {
    if (columns[i].numeric) continue;
    const std::size_t n = columns[i].distinct;
    // One distinct value would make a single group, and as many as there are rows would group
    // nothing. For 10 rows and text columns with 10, 4, 3 and 3 distinct values the third is
    // chosen: the strict < leaves a tie with the earlier column.
    if (n > 1 && n < data_rows && (!best || n < columns[*best].distinct)) best = i;
  }
  return best;
}

namespace {

// The engine's recommended pivot tables over the first layout's source: its
// "suggestions" array, or null when the command fails or gives none.
JsonValue engine_suggestions(doc::CompositeDocument& d, std::string_view sheet, uint32_t row, uint32_t col,
                             const PivotLayout& first) {
  CommandResult r = d.run_sheet_command(sheet, row, col, RangeRef::single(CellRef{row, col}),
                                        "insert.recommendedPivotTables", JsonValue{{"source", first.source}});
  if (!r || !r->is_object() || !r->contains("suggestions") || !(*r)["suggestions"].is_array()) return nullptr;
  return std::move((*r)["suggestions"]);
}

}  // namespace

// Returns the usable suggestions in the engine's order. The first layout serves only as their list
// of fields and is not itself in the result.
std::vector<PivotLayout> recommended_pivot_layouts(doc::CompositeDocument& d, std::string_view sheet, uint32_t row,
                                                   uint32_t col, std::optional<RangeRef> selected) {
  std::vector<PivotLayout> out;
  const std::optional<PivotLayout> first = suggest_pivot_layout(d, sheet, row, col, selected);
  if (!first) return out;
  const JsonValue suggestions = engine_suggestions(d, sheet, row, col, *first);
  if (!suggestions.is_array()) return out;
  for (const JsonValue& s : suggestions)
    if (std::optional<PivotLayout> l = layout_from_suggestion(*first, s)) out.push_back(std::move(*l));
  return out;
}

// Prefers the layout worked out from the data and asks the engine only when that one is
// incomplete.
std::optional<PivotLayout> new_pivot_layout(doc::CompositeDocument& d, std::string_view sheet, uint32_t row,
                                            uint32_t col, std::optional<RangeRef> selected) {
  std::optional<PivotLayout> first = suggest_pivot_layout(d, sheet, row, col, selected);
  // No source at all returns here as well, so the engine is not asked without one.
  if (!first || pivot_is_complete(*first)) return first;
  if (std::optional<PivotLayout> l = first_complete_suggestion(engine_suggestions(d, sheet, row, col, *first), *first))
    return l;
  // Still incomplete, but it carries the source and the fields, from which a layout can be
  // completed by hand.
  return first;
}

}  // namespace tavix::pivot
