// Recommended pivot tables (suggestions from the kinds of the source's
// columns) and pivot charts (charts whose series follow a report).
#include <algorithm>

#include "sheet/engine/cmd/chart_commands.h"
#include "sheet/engine/command_routines.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/pivot_course.h"
#include "sheet/engine/detail/pivot_fields.h"
#include "sheet/engine/params.h"
#include "sheet/engine/queries.h"

namespace tavix {

namespace {

// Builds one entry of a "values" list. The suggestions carry these entries unchanged to
// insert_pivot_table, so the keys must be the ones it reads.
JsonValue value_spec(const std::string& field, std::string_view func) {
  JsonValue v = JsonValue::object();
  v["field"] = field;
  v["func"] = func;
  return v;
}

// Sorts the source's fields into three lists: dates in `c`, numbers in `b`, and in `a` the
// remaining fields that pivot_row_candidate accepts as row labels. It then tries a fixed series of
// layouts, each added only if the lists it draws on are long enough. The order of the `add` calls
// is the order of the suggestions, so moving one changes which index the caller must send.
JsonValue recommend_pivots(const Workbook& workbook, const PivotSourceData& src) {
  std::vector<std::string> a, b, c;
  // Counted as at least one, so an empty source doesn't hand pivot_row_candidate a record count of
  // zero.
  const std::size_t records = std::max<std::size_t>(src.records, 1);
  for (std::size_t i = 0; i < src.fields.size(); ++i) {
    // Dates are tested before numbers, so a column flagged as both is grouped as a date and never
    // summed.
    if (src.dates[i]) {
      c.push_back(src.fields[i]);
    } else if (src.numeric[i]) {
      // The labels are counted through a callback, so pivot_row_candidate sets the limit and the
      // count is made only if it asks. A field it refuses lands in no list and appears in no
      // suggestion.
      b.push_back(src.fields[i]);
    } else if (pivot_row_candidate(false, records, [&](std::size_t limit) {
                 return source_field_item_labels(workbook, src, i, PivotDateGroup::None, limit).size();
               })) {
      a.push_back(src.fields[i]);
    }
  }
  JsonValue list = JsonValue::array();
  auto add = [&](std::string title, JsonValue rows, JsonValue columns, JsonValue values) {
    // At most five suggestions are kept, and later ones are dropped silently. With two fields in
    // `a`, two in `b` and one in `c`, all five places are taken before the average is tried;
    // without the date field the average gets index 4.
    if (list.size() >= 5) return;
    JsonValue s = JsonValue::object();
    // Read before the push_back, so the index equals the suggestion's position in the list, which
    // is what `apply` selects by.
    s["index"] = list.size();
    s["title"] = std::move(title);
    s["rows"] = std::move(rows);
    s["columns"] = std::move(columns);
    s["values"] = std::move(values);
    list.push_back(std::move(s));
  };
  const JsonValue none = JsonValue::array();
  if (!a.empty() && !b.empty()) {
    add("Sum of " + b[0] + " by " + a[0], JsonValue::array({a[0]}), none, JsonValue::array({value_spec(b[0], "sum")}));
  }
  if (a.size() >= 2 && !b.empty()) {
    add("Sum of " + b[0] + " by " + a[0] + " and " + a[1], JsonValue::array({a[0]}), JsonValue::array({a[1]}),
        JsonValue::array({value_spec(b[0], "sum")}));
  }
  if (!c.empty() && !b.empty()) {
    // A grouped row is an object with a field and a group, where the other layouts give just the
    // field's name.
    JsonValue row = JsonValue::object();
    row["field"] = c[0];
    row["group"] = "quarters";
    add("Sum of " + b[0] + " by " + c[0] + " (quarters)", JsonValue::array({row}), none,
        JsonValue::array({value_spec(b[0], "sum")}));
  }
  if (b.size() >= 2 && !a.empty()) {
    add("Sum of " + b[0] + " and " + b[1] + " by " + a[0], JsonValue::array({a[0]}), none,
        JsonValue::array({value_spec(b[0], "sum"), value_spec(b[1], "sum")}));
  }
  // Needs no numeric field, so a source with only label columns still gets one suggestion. The
  // same field is both the row and the counted value.
  if (!a.empty()) {
    add("Count of " + a[0] + " by " + a[0], JsonValue::array({a[0]}), none, JsonValue::array({value_spec(a[0], "count")}));
  }
  if (a.size() >= 2 && !b.empty()) {
    add("Average of " + b[0] + " by " + a[1], JsonValue::array({a[1]}), none,
        JsonValue::array({value_spec(b[0], "average")}));
  }
  // The fallback when there is nothing to group by: a single total with no rows or columns. A
  // source with only date fields matches no layout at all and gives an empty list.
  if (a.empty() && c.empty() && !b.empty()) add("Sum of " + b[0], none, none, JsonValue::array({value_spec(b[0], "sum")}));
  return list;
}

}  // namespace

// Without `apply` this only lists the suggestions; with it, the chosen one is inserted as a pivot
// table. The list is worked out again from the source on each call, so an index holds only while
// the source's columns still give the same list.
CommandResult recommended_pivots_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  // Clamps an active index past the last sheet. The subtraction relies on the workbook having at
  // least one sheet.
  const std::size_t active = std::min<std::size_t>(wb.active_sheet, wb.sheets.size() - 1);
  auto loaded = load_new_pivot_source(*window, params, active);
  if (!loaded) return std::unexpected(loaded.error());
  const std::string source = std::move(loaded->text);
  // Points into `loaded`, whose text has been moved out but whose data stays in place, so `loaded`
  // must outlive `src`.
  const PivotSourceData* src = &loaded->data;
  JsonValue list = recommend_pivots(wb, *src);
  const auto apply = param_u64(params, "apply");
  if (!apply) {
    JsonValue out = JsonValue::object();
    out["source"] = source;
    out["suggestions"] = list;
    return out;
  }
  // Indexes start at 0: with three suggestions 0 to 2 are accepted, and with none every index is
  // refused.
  if (*apply >= list.size()) return invalid_params("insert.recommendedPivotTables", "no suggestion with that index");
  const JsonValue& chosen = list[std::size_t(*apply)];
  JsonValue args = JsonValue::object();
  args["source"] = source;
  args["rows"] = chosen["rows"];
  args["columns"] = chosen["columns"];
  args["values"] = chosen["values"];
  // Only the destination and the replace flag are taken over from the caller; the layout comes
  // wholly from the suggestion.
  if (const JsonValue* d = param_value(params, "destination")) args["destination"] = *d;
  if (const JsonValue* r = param_value(params, "replace")) args["replace"] = *r;
  CommandResult made = insert_pivot_table(state, args);
  // `chosen` belongs to the local list, so it is still valid after the edit. Errors are passed on
  // unchanged.
  if (made && made->is_object()) (*made)["suggestion"] = chosen;
  return made;
}

// Finds the pivot table, computes its report again and builds series that refer to the cells where
// the report was last written. build_new_chart supplies the rest of the chart, whose own series
// are then replaced, and the finished chart is added in one edit of the report's sheet.
CommandResult insert_pivot_chart_command(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  std::optional<PivotAt> at;
  if (const auto text = param_str(params, "pivot")) {
    // A cell of a written report, with or without its sheet.
    const SheetReference ref = split_sheet_reference(*text);
    std::optional<std::size_t> sheet = ref.sheet ? wb.sheet_index(pivot_trim(*ref.sheet))
                                                 : std::optional<std::size_t>(wb.active_sheet);
    std::string cell_text(pivot_trim(ref.rest));
    // "$B$4" and "B4" name the same cell, so the dollar signs go before parsing.
    std::erase(cell_text, '$');
    const auto cell = parse_cell_ref(cell_text);
    // Text that isn't a cell on an existing sheet leaves `at` empty and falls through to
    // resolve_pivot_table. A proper cell outside every report is an error at once.
    if (sheet && *sheet < wb.sheets.size() && cell) {
      const auto& pivots = wb.sheet(*sheet)->pivots;
      for (std::size_t i = 0; i < pivots.size() && !at; ++i) {
        // A table that was never written has no last_range and can be found only by its anchor
        // cell.
        const bool inside = pivots[i].last_range && pivots[i].last_range->contains(*cell);
        if (inside || pivots[i].anchor == *cell) at = PivotAt{*sheet, i};
      }
      if (!at) return invalid_params("insert.pivotChart", std::string(*text) + " is not in a PivotTable");
    }
  }
  if (!at) {
    auto found = resolve_pivot_table(state, params);
    if (!found) return std::unexpected(found.error());
    at = *found;
  }
  // The sheet index must be tested first, because the second test already looks the sheet up.
  if (at->sheet >= wb.sheets.size() || at->index >= wb.sheet(at->sheet)->pivots.size()) {
    return command_message("There's no such PivotTable.");
  }
  const Sheet& sheet = *wb.sheet(at->sheet);
  const PivotTable& pivot = sheet.pivots[at->index];
  // The series refer to written cells, so a report that isn't on the sheet yet has nothing to
  // point at.
  if (!pivot.last_range) return pivot_chart_needs_refresh_error();
  auto report = compute_pivot_report(wb, pivot, at->sheet);
  if (!report) return command_message(report.error());
  if (report->leaf_rows.empty() || report->column_series.empty()) {
    return command_message("Add a field to the Values area and one to Rows or Columns before creating a PivotChart.");
  }
  // The references point where the report was last written.
  const RangeRef block = *pivot.last_range;
  std::vector<Series> series = pivot_chart_series(sheet.name, block.start.row, block.start.col, *report);
  // The chart's frame as `insert.chart` makes it over the report's block.
  JsonValue args = params.is_object() ? params : JsonValue::object();
  // `args` is a copy of the caller's parameters, so the other options still reach build_new_chart.
  // A range sent by the caller is overwritten by the report's block.
  args.erase("pivot");
  args["range"] = qualified_range_text(sheet.name, block);
  auto at_cell = param_cell_on_active_sheet(state, params, "at");
  if (!at_cell) return std::unexpected(at_cell.error());
  // The default place leaves one empty column beside the report: for a block B3:D9 the chart
  // starts at F3. The column is held at kMaxCol for reports near the sheet's right edge.
  const CellRef top_left =
      at_cell->value_or(CellRef{block.start.row, std::min<uint32_t>(block.end.col + 2, kMaxCol)});
  args["at"] = top_left.to_a1();
  auto built = build_new_chart(state, args);
  if (!built) return std::unexpected(built.error());
  Chart chart = std::move(built->second);
  chart.series = std::move(series);
  // The chart follows the pivot table through `chart.pivot` from here on, so the plain range it
  // was built from is dropped.
  chart.source.reset();
  chart.pivot = quote_pivot_binding(sheet.name, pivot.name);
  const std::size_t series_count = chart.series.size();
  return run_drawing_edit(state, at->sheet, [&](EditSession&, Sheet& target) -> CommandResult {
    // The id and the binding are copied first, because the push_back moves `chart` away.
    const uint32_t id = chart.id;
    const std::string bound = *chart.pivot;
    target.charts.push_back(std::move(chart));
    JsonValue out = JsonValue::object();
    out["chart"] = id;
    out["pivot"] = bound;
    out["series"] = series_count;
    return out;
  });
}

}  // namespace tavix
