// Creating pivot tables (insert.pivotTable, table.summarizePivot) and the
// field list and pivot list queries.
#include <algorithm>

#include "sheet/engine/command_routines.h"
#include "sheet/engine/cmd/review_helpers.h"
#include "sheet/engine/detail/command_words.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/pivot_course.h"
#include "sheet/engine/params.h"
#include "sheet/engine/pivot_shared.h"
#include "sheet/engine/queries.h"
#include "sheet/model/sheet_name.h"

namespace tavix {

namespace {

// A single string is treated as a list of one. Anything that is neither string nor array counts as
// no fields, a lone field object included.
std::vector<JsonValue> field_list(const JsonValue* v) {
  if (v == nullptr) return {};
  if (v->is_string()) return {*v};
  if (v->is_array()) return std::vector<JsonValue>(v->begin(), v->end());
  return {};
}

// Places the specs in order and stops at the first error. Fields placed up to then stay in `p`, so
// the caller has to discard it on failure.
std::expected<void, std::string> place_field_specs(PivotTable& p, const PivotSourceData& src,
                                                   const std::vector<JsonValue>& specs, std::string_view area) {
  constexpr std::string_view id = "insert.pivotTable";
  for (const JsonValue& spec : specs) {
    if (spec.is_string()) {
      // No position is passed, so each field goes to the end of its area and the listed order is
      // kept.
      auto r = place_pivot_field(id, p, src, spec.get<std::string>(), area, std::nullopt, std::nullopt, std::nullopt);
      if (!r) return std::unexpected(r.error());
    } else if (spec.is_object()) {
      const auto field = param_str(spec, "field");
      if (!field) return invalid_params(id, "a field object needs `field`");
      // An unknown `func` word is not an error here: it parses to nullopt and the field gets its
      // default function.
      auto r = place_pivot_field(id, p, src, *field, area, parse_pivot_function(param_str(spec, "func")),
                                 param_str(spec, "name"), std::nullopt);
      if (!r) return std::unexpected(r.error());
      // Grouping is set after placement because it belongs to the axis entry that
      // place_pivot_field has just made. In the other areas `group` is ignored.
      if (const auto group = param_str(spec, "group"); group && (area == "rows" || area == "columns")) {
        const auto g = parse_date_grouping(*group);
        const auto col = src.find_field(*field);
        // An unknown grouping word or a column that is not numeric leaves the field ungrouped
        // without an error.
        if (g && *g != PivotDateGroup::None && col && src.numeric[*col]) {
          for (auto* list : {&p.rows, &p.columns}) {
            for (PivotField& f : *list) {
              if (pivot_name_equal(f.source_col, *field)) f.date_group = *g;
            }
          }
        }
      }
    } else {
      return invalid_params(id, "fields are names or {field, func?, name?}");
    }
  }
  return {};
}

// Takes the lowest free number, so with PivotTable1 and PivotTable3 in use the name is
// PivotTable2. The loop ends because a workbook holds finitely many names.
std::string default_pivot_name(const Workbook& wb) {
  for (uint64_t n = 1;; ++n) {
    std::string name = "PivotTable" + std::to_string(n);
    if (!pivot_name_in_use(wb.sheets, name)) return name;
  }
}

// Builds the description shared by the field list and pivot list queries. Settings that are not
// set appear as null rather than being left out, so the object has the same keys for each table.
JsonValue pivot_summary(const Workbook& wb, std::size_t sheet, const PivotTable& p) {
  JsonValue o = JsonValue::object();
  o["id"] = p.id;
  o["name"] = p.name;
  o["sheet"] = sheet < wb.sheets.size() ? wb.sheet(sheet)->name : std::string();
  o["anchor"] = p.anchor.to_a1();
  // Null until a report has been placed, and again after clear_pivot_report.
  o["range"] = p.last_range ? JsonValue(p.last_range->to_a1()) : JsonValue();
  o["source"] = p.source;
  auto axis = [](const std::vector<PivotField>& list) {
    JsonValue a = JsonValue::array();
    for (const PivotField& f : list) {
      JsonValue e = JsonValue::object();
      e["field"] = f.source_col;
      e["sort"] = command_word(f.sort);
      e["group"] = command_word(f.date_group);
      e["collapsed"] = f.collapsed_items;
      a.push_back(std::move(e));
    }
    return a;
  };
  o["rows"] = axis(p.rows);
  o["columns"] = axis(p.columns);
  JsonValue values = JsonValue::array();
  for (const PivotValue& v : p.values) {
    JsonValue e = JsonValue::object();
    e["field"] = v.source_col;
    e["func"] = command_word(v.func);
    e["name"] = v.name;
    e["showAs"] = command_word(v.show_as);
    e["numberFormat"] = v.number_format ? JsonValue(*v.number_format) : JsonValue();
    values.push_back(std::move(e));
  }
  o["values"] = values;
  JsonValue filters = JsonValue::array();
  for (const PivotFilter& f : p.filters) {
    JsonValue e = JsonValue::object();
    e["field"] = f.source_col;
    // Null means that no selection is stored, which is different from an empty list of selected
    // items.
    e["selected"] = f.selected ? JsonValue(*f.selected) : JsonValue();
    // A report filter sits in the filters area; else it is the item filter
    // of a row or column field.
    auto named = [&](const PivotField& x) { return pivot_name_equal(x.source_col, f.source_col); };
    e["report"] = std::none_of(p.rows.begin(), p.rows.end(), named) && std::none_of(p.columns.begin(), p.columns.end(), named);
    filters.push_back(std::move(e));
  }
  o["filters"] = filters;
  o["layout"] = command_word(p.layout);
  o["grandTotalsRows"] = p.grand_totals_rows;
  o["grandTotalsCols"] = p.grand_totals_cols;
  // `subtotals_top` matters only while subtotals are on; when they are off the answer is "none"
  // whatever it holds.
  o["subtotals"] = !p.subtotals ? "none" : p.subtotals_top ? "top" : "bottom";
  o["style"] = p.style;
  o["showHeaders"] = p.show_headers;
  o["calculatedFields"] = calculated_fields_json(p);
  o["valuesOnRows"] = p.values_on_rows;
  o["valuesPosition"] = p.values_position ? JsonValue(*p.values_position) : JsonValue();
  return o;
}

// Lists the areas in a fixed order. A field can be in several at once: one used in both rows and
// values gives "rows" and "values".
JsonValue field_areas(const PivotTable& p, std::string_view name) {
  JsonValue a = JsonValue::array();
  auto has = [&](const auto& list) {
    return std::any_of(list.begin(), list.end(), [&](const auto& f) { return pivot_name_equal(f.source_col, name); });
  };
  if (has(p.rows)) a.push_back("rows");
  if (has(p.columns)) a.push_back("columns");
  if (has(p.values)) a.push_back("values");
  // The item filter of a row or column field is no place of its own.
  if (has(p.filters) && !has(p.rows) && !has(p.columns)) a.push_back("filters");
  return a;
}

}  // namespace

JsonValue calculated_fields_json(const PivotTable& p) {
  JsonValue all = JsonValue::array();
  for (const PivotCalcField& c : p.calculated_fields) {
    JsonValue e = JsonValue::object();
    e["name"] = c.name;
    e["formula"] = c.formula;
    all.push_back(std::move(e));
  }
  return all;
}

// Works out the source text for a new table. An explicit `source` or `range` comes first, then the
// table under the active cell, then a selection of several cells, and last the region around the
// active cell.
std::expected<std::string, std::string> resolve_new_pivot_source(const WorkbookWindow& window, const JsonValue& params) {
  const Workbook& wb = *window.workbook;
  const Sheet& sheet = *wb.sheet(std::min<std::size_t>(wb.active_sheet, wb.sheets.size() - 1));
  std::optional<std::string_view> given = param_str(params, "source");
  // `range` is read only if `source` is absent. A blank `source` does not fall back to it but
  // counts as nothing given, so the active cell decides.
  if (!given) given = param_str(params, "range");
  if (given && !pivot_trim(*given).empty()) {
    std::string_view rest = pivot_trim(*given);
    while (!rest.empty() && rest.front() == '=') rest.remove_prefix(1);
    // A plain range gets the active sheet's name, so it keeps its meaning when another sheet
    // becomes active. Text with a `!`, or text that is no range, such as a table name, is passed
    // on as it stands.
    const auto r = rest.find('!') == std::string_view::npos ? parse_range_ref(rest) : std::nullopt;
    return r ? qualified_range_text(sheet.name, *r) : std::string(rest);
  }
  // The table's name is used instead of its cells, so the source is looked up by name on each
  // load.
  if (const Table* t = sheet.table_at(window.active_cell.row, window.active_cell.col)) return t->name;
  RangeRef r = current_region(sheet, window.active_cell.row, window.active_cell.col);
  if (!window.selection.empty()) {
    const RangeRef& last = window.selection.back();
    // Only the last selected area counts, and a single cell does not override the region found
    // around the active cell.
    if (last.start != last.end) {
      const auto used = sheet.used_range();
      // Trimming to the used range keeps whole-column selections small: columns A to C selected
      // over data in A1:D20 give A1:C20. A selection wholly outside the used range is kept as it
      // is.
      const auto cut = used ? RangeRef::intersect(last, *used) : std::nullopt;
      r = cut ? *cut : last;
    }
  }
  // This catches only a single empty cell. Whether a larger area makes a usable source is settled
  // when it is loaded.
  if (r.start == r.end && sheet.value_at(r.start.row, r.start.col).is_empty()) {
    return command_message("The reference isn't valid. Select a cell in a range with labeled columns, or pass `source`.");
  }
  return qualified_range_text(sheet.name, r);
}

// Resolves and loads in one step, so the text stored in the pivot table and the data used to place
// its fields come from the same source.
std::expected<NewPivotSource, std::string> load_new_pivot_source(const WorkbookWindow& window, const JsonValue& params,
                                                                 std::size_t active) {
  auto resolved = resolve_new_pivot_source(window, params);
  if (!resolved) return std::unexpected(resolved.error());
  auto src = load_pivot_source(*window.workbook, *resolved, active);
  if (!src) return command_message(src.error());
  return NewPivotSource{std::move(*resolved), std::move(*src)};
}

// Parameters, name, destination and source are checked before the edit session opens. The session
// then adds the sheet if one is wanted, builds the table, places its fields and writes the report.
CommandResult insert_pivot_table(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "insert.pivotTable";
  WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  // `destination` wins over `location`. With neither, or with blank text, the table goes on a new
  // sheet.
  const std::optional<std::string_view> dest_arg =
      param_str(params, "destination") ? param_str(params, "destination") : param_str(params, "location");
  const std::string destination(pivot_trim(dest_arg.value_or("new")));
  const bool new_sheet = destination.empty() || pivot_lower(destination) == "new";
  // Structure protection matters only when a sheet is to be added; an existing sheet's own
  // protection is tested by the refresh.
  if (wb.protected_structure && new_sheet) return command_message("The workbook is protected and cannot be changed.");
  const std::size_t active = std::min<std::size_t>(wb.active_sheet, wb.sheets.size() - 1);

  auto loaded = load_new_pivot_source(*window, params, active);
  if (!loaded) return std::unexpected(loaded.error());
  const std::string source = std::move(loaded->text);
  // Points into `loaded`, which must outlive the edit below. Moving the text out on the line
  // before does not affect the data.
  const PivotSourceData* src = &loaded->data;

  std::string name;
  if (const auto n = param_str(params, "name"); n && !pivot_trim(*n).empty()) {
    name = std::string(pivot_trim(*n));
    if (pivot_name_in_use(wb.sheets, name)) return command_message("A PivotTable with that name already exists.");
  } else {
    name = default_pivot_name(wb);
  }
  std::size_t target = active;
  // Row 2, column 0 is A3. The refresh puts filter rows above the anchor, so up to two of them fit
  // without pushing the report body down.
  CellRef anchor{2, 0};
  if (!new_sheet) {
    // Without a sheet part the active sheet stays the target. If a range is given, its first cell
    // becomes the anchor.
    const SheetReference ref = split_sheet_reference(destination);
    if (ref.sheet) {
      const auto found = wb.sheet_index(*ref.sheet);
      if (!found) return invalid_params(id, "no sheet named `" + *ref.sheet + "`");
      target = *found;
    }
    const auto r = parse_range_ref(ref.rest);
    if (!r) return invalid_params(id, "not a cell: `" + destination + "`");
    anchor = r->start;
  }
  const bool replace = param_bool(params, "replace").value_or(false);
  const auto rows = field_list(param_value(params, "rows"));
  const auto columns = field_list(param_value(params, "columns"));
  const auto values = field_list(param_value(params, "values"));
  const auto filters = field_list(param_value(params, "filters"));

  // Set only when a sheet is added, and read after the edit to keep the window's selections in
  // step.
  std::optional<std::size_t> created;
  auto result = run_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& w = session.workbook;
    uint64_t next = 1;
    for (const auto& s : w.sheets) {
      // The new id is one above the largest in use and at least next_object_id: ids 3 and 7 with a
      // next object id of 5 give 8. The sum is made in 64 bits and capped, so the largest 32-bit
      // id does not wrap to 0.
      for (const PivotTable& p : s->pivots) next = std::max<uint64_t>(next, std::min<uint64_t>(uint64_t(p.id) + 1, 4294967295u));
    }
    next = std::max<uint64_t>(next, w.next_object_id());
    std::size_t n = target;
    if (new_sheet) {
      // The new sheet takes the active sheet's index and so lands just before it.
      n = std::min<std::size_t>(active, w.sheets.size());
      const std::vector<std::string_view> names = w.sheet_names();
      const std::string fresh = unused_sheet_name(names);
      w.sheets.insert(w.sheets.begin() + std::ptrdiff_t(n), Shared<Sheet>::make(fresh));
      // A name's scope is a sheet index, so scopes at or after the new sheet move up by one: with
      // an insertion at 1, scope 2 becomes 3. Without this, local names would belong to the wrong
      // sheet. The test comes first so that mut() is called only if some name has to change.
      if (std::any_of(w.names->begin(), w.names->end(), [&](const DefinedName& d) { return d.scope && *d.scope >= n; })) {
        for (DefinedName& d : w.names.mut()) {
          if (d.scope && *d.scope >= n) ++*d.scope;
        }
      }
      created = n;
    }
    PivotTable p;
    p.id = uint32_t(std::min<uint64_t>(next, 4294967295u));
    p.name = name;
    p.source = source;
    p.anchor = anchor;
    const std::pair<const std::vector<JsonValue>*, std::string_view> areas[] = {
        {&rows, "rows"}, {&columns, "columns"}, {&values, "values"}, {&filters, "filters"}};
    // The order decides where a repeated field ends up, since placing it in a later axis or in
    // filters takes it off the earlier axis. A field listed in both rows and columns ends in
    // columns. Values entries are not affected.
    for (const auto& [list, area] : areas) {
      if (auto placed = place_field_specs(p, *src, *list, area); !placed) return std::unexpected(placed.error());
    }
    auto out_or = sheet_mut_or_error(session.workbook, n);
    if (!out_or) return command_message(out_or.error());
    Sheet* out = *out_or;
    // The table must be in the list before the refresh, which finds it as the last entry. It is
    // copied because `p` still supplies the result below.
    out->pivots.push_back(p);
    auto range = refresh_pivot_report(w, n, w.sheet(n)->pivots.size() - 1, replace);
    if (!range) return command_message(range.error());
    select_single_cell(session, anchor);
    w.active_sheet = n;
    session.full_recalc = true;
    JsonValue o = JsonValue::object();
    o["id"] = p.id;
    o["name"] = p.name;
    o["sheet"] = w.sheet(n)->name;
    o["anchor"] = anchor.to_a1();
    o["range"] = range->to_a1();
    o["source"] = p.source;
    o["fields"] = src->fields;
    return o;
  });
  // The stored selections run parallel to the sheets, so a blank entry goes in at the same index
  // and later sheets keep theirs. The position is clamped because the list may be shorter than the
  // sheet list. A failed edit leaves it alone.
  if (result && created) {
    std::vector<SheetSelection>& stored = state.active_window()->sheet_selections;
    stored.insert(stored.begin() + std::ptrdiff_t(std::min(*created, stored.size())), SheetSelection{});
  }
  return result;
}

// Turns a table into the `source` parameter and leaves the rest to insert_pivot_table, so its
// other parameters work here too.
CommandResult summarize_table_as_pivot(EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  std::optional<std::string> table;
  if (const auto t = param_str(params, "table")) {
    // A given name that is not found leaves `table` empty. The table under the active cell is not
    // tried in its place, and the command reports itself as unavailable.
    if (const auto at = wb.find_table(*t)) table = wb.sheet(at->sheet)->tables[at->table].name;
  } else {
    const Sheet& s = *wb.sheet(std::min<std::size_t>(wb.active_sheet, wb.sheets.size() - 1));
    if (const Table* t = s.table_at(window->active_cell.row, window->active_cell.col)) table = t->name;
  }
  if (!table) return std::unexpected(unavailable_error("table.summarizePivot", "select a cell in a table"));
  // The caller's parameters are constant, so a copy is changed. Any `source` in it is overwritten
  // by the table's name.
  JsonValue copy = params.is_object() ? params : JsonValue::object();
  copy.erase("table");
  copy["source"] = *table;
  return insert_pivot_table(state, copy);
}

// A source that cannot be loaded does not fail the command. The summary and calculated fields are
// still returned, with "error" in place of "records".
CommandResult pivot_fields_command(EngineState& state, const JsonValue& params) {
  auto at = resolve_pivot_table(state, params);
  if (!at) return std::unexpected(at.error());
  const Workbook& wb = *state.active_window()->workbook;
  if (at->sheet >= wb.sheets.size() || at->index >= wb.sheet(at->sheet)->pivots.size()) {
    return command_message("There's no such PivotTable.");
  }
  const PivotTable& p = wb.sheet(at->sheet)->pivots[at->index];
  JsonValue o = pivot_summary(wb, at->sheet, p);
  JsonValue fields = JsonValue::array();
  auto src = load_pivot_source(wb, p.source, at->sheet);
  if (src) {
    for (std::size_t c = 0; c < src->fields.size(); ++c) {
      JsonValue samples = source_field_item_labels(wb, *src, c, PivotDateGroup::None, 5);
      JsonValue e = JsonValue::object();
      e["name"] = src->fields[c];
      e["numeric"] = bool(src->numeric[c]);
      e["date"] = bool(src->dates[c]);
      e["samples"] = samples;
      e["areas"] = field_areas(p, src->fields[c]);
      fields.push_back(std::move(e));
    }
  }
  // Calculated fields follow the source columns and do not depend on the source having loaded.
  for (const PivotCalcField& c : p.calculated_fields) {
    JsonValue e = JsonValue::object();
    e["name"] = c.name;
    // Reported as numeric, in line with place_pivot_field, which sums them by default.
    e["numeric"] = true;
    e["date"] = false;
    e["calculated"] = true;
    e["formula"] = c.formula;
    e["samples"] = JsonValue::array();
    e["areas"] = field_areas(p, c.name);
    fields.push_back(std::move(e));
  }
  o["fields"] = fields;
  if (src) {
    o["records"] = src->records;
  } else {
    o["error"] = src.error();
  }
  return o;
}

// Goes through the sheets in order and gives an empty array when there are no pivot tables.
CommandResult pivot_list_command(EngineState& state, const JsonValue&) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  JsonValue out = JsonValue::array();
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
    for (const PivotTable& p : wb.sheet(s)->pivots) out.push_back(pivot_summary(wb, s, p));
  }
  return out;
}

}  // namespace tavix
