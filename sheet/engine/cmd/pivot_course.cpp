// The shared course of the pivot commands: finding the pivot table, area
// and function words, placing fields by the placement rules, and running a
// change inside an edit session followed by the report refresh.
#include <algorithm>

#include "sheet/engine/command_routines.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/pivot_course.h"
#include "sheet/engine/detail/services.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/params.h"
#include "sheet/core/text.h"
#include "sheet/formula/print.h"

namespace tavix {

std::string pivot_lower(std::string_view s) { return ascii_lower(s); }

// An explicit `pivot` parameter is searched across all sheets by name or id. Without one, only the
// active sheet is considered: the table whose report holds the active cell, else the last table in
// the list. The result is a pair of positions, so it stays valid only while sheets and pivot lists
// keep their order.
std::expected<PivotAt, std::string> resolve_pivot_table(const EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  // A stale active index is clamped to the last sheet, so 5 with three sheets gives 2. The
  // subtraction relies on the workbook having at least one sheet.
  const std::size_t active = std::min<std::size_t>(wb.active_sheet, wb.sheets.size() - 1);
  const JsonValue* given = param_value(params, "pivot");
  if (given != nullptr && !given->is_null()) {
    // The active sheet is searched first, so that a name or id found on several sheets resolves to
    // the one in view. With three sheets and sheet 1 active the order is 1, 0, 2.
    std::vector<std::size_t> order{active};
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
      if (s != active) order.push_back(s);
    }
    std::optional<uint64_t> id;
    // Only a non-negative integer becomes an id. A value such as -1 or 2.5 leaves `id` empty,
    // matches no table and ends in the error below.
    if (given->is_number_unsigned() || (given->is_number_integer() && given->get<int64_t>() >= 0)) {
      id = given->get<uint64_t>();
    }
    for (std::size_t s : order) {
      const auto& pivots = wb.sheet(s)->pivots;
      for (std::size_t i = 0; i < pivots.size(); ++i) {
        // A string is compared with names only, so "3" finds a table named 3 and not the table
        // with id 3.
        if (given->is_string() ? pivot_name_equal(pivots[i].name, given->get<std::string>())
                               : (id && pivots[i].id == *id)) {
          return PivotAt{s, i};
        }
      }
    }
    const std::string shown = given->is_string() ? given->get<std::string>() : json_compact_text(*given);
    return invalid_params("pivot", "no PivotTable `" + shown + "`");
  }
  const auto& pivots = wb.sheet(active)->pivots;
  if (pivots.empty()) {
    return std::unexpected(unavailable_error("pivot", "select a cell in a PivotTable (or pass `pivot`)"));
  }
  // A table without a placed report has no last range and cannot match the active cell.
  for (std::size_t i = 0; i < pivots.size(); ++i) {
    if (pivots[i].last_range && pivots[i].last_range->contains(window->active_cell)) return PivotAt{active, i};
  }
  return PivotAt{active, pivots.size() - 1};
}

// Reduces the accepted spellings to the four plural words. place_pivot_field compares its area
// with these exact words, so user input has to pass through here first.
std::expected<std::string, std::string> parse_pivot_area(std::string_view command, const JsonValue& params,
                                                         std::string_view key) {
  const auto word = param_str(params, key);
  if (!word) return invalid_params(command, "missing `area` (rows|columns|values|filters)");
  const std::string w = pivot_lower(*word);
  if (w == "row" || w == "rows") return std::string("rows");
  if (w == "cols" || w == "column" || w == "columns") return std::string("columns");
  if (w == "data" || w == "value" || w == "values") return std::string("values");
  if (w == "filter" || w == "filters") return std::string("filters");
  return invalid_params(command, "unknown area `" + w + "` (rows|columns|values|filters)");
}

std::string pivot_value_caption(PivotFunction f, std::string_view field) {
  return std::string(pivot_function_label(f)) + " of " + std::string(field);
}

// The enum value is the index into the labels, so their order must follow the enumerators, and a
// new function needs a label at the same position.
std::string_view pivot_function_label(PivotFunction f) noexcept {
  constexpr std::string_view labels[] = {"Sum", "Count", "Average", "Max", "Min", "Product", "Count Numbers",
                                         "StdDev", "StdDevp", "Var", "Varp"};
  return labels[std::size_t(f)];
}

// A missing word and an unknown word both give nullopt, which place_pivot_field takes as a request
// for the default function.
std::optional<PivotFunction> parse_pivot_function(std::optional<std::string_view> word) noexcept {
  if (!word) return std::nullopt;
  const std::string w = pivot_lower(*word);
  if (w == "sum") return PivotFunction::Sum;
  if (w == "count" || w == "counta") return PivotFunction::Count;
  if (w == "average" || w == "avg" || w == "mean") return PivotFunction::Average;
  if (w == "max") return PivotFunction::Max;
  if (w == "min") return PivotFunction::Min;
  if (w == "product") return PivotFunction::Product;
  if (w == "countnumbers" || w == "countnums" || w == "count numbers") return PivotFunction::CountNumbers;
  if (w == "stddev") return PivotFunction::StdDev;
  if (w == "stddevp") return PivotFunction::StdDevP;
  if (w == "var") return PivotFunction::Var;
  if (w == "varp") return PivotFunction::VarP;
  return std::nullopt;
}

namespace {

// Whether a source read for some pivot table holds the records of every
// column `pivot` uses (a column not read has no records listed).
bool source_holds(const PivotSourceData& source, const PivotTable& pivot) {
  // A column that was read has one entry per record. If the source has no records, unread columns
  // pass too, since both sizes are 0.
  auto held = [&](std::size_t c) { return source.columns[c].size() == source.records; };
  // The formulas are not examined for the columns they use, so a single calculated field makes
  // every source column necessary.
  if (!pivot.calculated_fields.empty()) {
    for (std::size_t c = 0; c < source.columns.size(); ++c) {
      if (!held(c)) return false;
    }
    return true;
  }
  auto holds = [&](std::string_view name) {
    const auto c = source.find_field(name);
    // A name that is no source column has no records to miss and counts as held.
    return !c || held(*c);
  };
  return std::all_of(pivot.rows.begin(), pivot.rows.end(), [&](const PivotField& f) { return holds(f.source_col); }) &&
         std::all_of(pivot.columns.begin(), pivot.columns.end(),
                     [&](const PivotField& f) { return holds(f.source_col); }) &&
         std::all_of(pivot.values.begin(), pivot.values.end(), [&](const PivotValue& v) { return holds(v.source_col); }) &&
         std::all_of(pivot.filters.begin(), pivot.filters.end(),
                     [&](const PivotFilter& f) { return holds(f.source_col); });
}

}  // namespace

// Finds the table before the edit session opens, so a bad `pivot` parameter returns its error
// without starting an edit. The callback then gets the session and the position.
CommandResult edit_pivot_table(EngineState& state, const JsonValue& params,
                               FunctionRef<CommandResult(EditSession&, const PivotAt&)> edit) {
  auto at = resolve_pivot_table(state, params);
  if (!at) return std::unexpected(at.error());
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const Workbook& wb = session.workbook;
    // The position was taken from the state outside the session, so it is checked again against
    // the session's workbook before it is used as an index.
    if (at->sheet >= wb.sheets.size() || at->index >= wb.sheet(at->sheet)->pivots.size()) {
      return command_message("There's no such PivotTable.");
    }
    return edit(session, *at);
  });
}

// Applies `change` to a copy of the pivot table, stores the copy and rebuilds the report. `change`
// may add its own entries to the result object; "range" is written last and would replace an entry
// of that name.
CommandResult change_pivot(EngineState& state, const JsonValue& params, const PivotChange& change) {
  const bool replace = param_bool(params, "replace").value_or(false);
  return edit_pivot_table(state, params, [&](EditSession& session, const PivotAt& at) -> CommandResult {
    Workbook& wb = session.workbook;
    // Working on a copy means that a change which fails halfway leaves the stored table as it was.
    PivotTable copy = wb.sheet(at.sheet)->pivots[at.index];
    // Kept from before the change, because the change may rewrite `copy.source` and the comparison
    // below needs the old text.
    const std::string source_text = copy.source;
    // The records of the columns the pivot table uses now; the change reads
    // no other column's records.
    auto source = load_pivot_source_for(wb, copy, at.sheet);
    if (!source) return command_message(source.error());
    JsonValue out = JsonValue::object();
    if (auto changed = change(copy, *source, out); !changed) return std::unexpected(changed.error());
    auto sheet_or = sheet_mut_or_error(session.workbook, at.sheet);
    if (!sheet_or) return command_message(sheet_or.error());
    Sheet* sheet = *sheet_or;
    // The changed table must be stored before the refresh, which reads it from the sheet by index.
    sheet->pivots[at.index] = std::move(copy);
    // The source just read serves the refresh unless the change named
    // another one.
    const bool same_source =
        sheet->pivots[at.index].source == source_text && source_holds(*source, sheet->pivots[at.index]);
    auto range = refresh_pivot_report(wb, at.sheet, at.index, replace, same_source ? &*source : nullptr);
    if (!range) return command_message(range.error());
    session.full_recalc = true;
    out["range"] = range->to_a1();
    return out;
  });
}

// Removes the first field named `f` from one axis and hands it back, keeping the place of the
// values entry on that axis in step.
std::optional<PivotField> take_from_axis(PivotTable& p, bool rows, std::string_view f) {
  auto& list = rows ? p.rows : p.columns;
  auto it = std::find_if(list.begin(), list.end(), [&](const PivotField& x) { return pivot_name_equal(x.source_col, f); });
  if (it == list.end()) return std::nullopt;
  const auto i = std::size_t(it - list.begin());
  PivotField taken = std::move(*it);
  list.erase(it);
  // The values position counts fields on one axis only, so removals from the other axis leave it
  // alone.
  if (rows == p.values_on_rows && p.values_position) {
    uint32_t v = *p.values_position;
    // With fields A, B, C and position 2, removing A shifts it to 1. Removing C leaves 2, which is
    // now the end of the shortened list, and an end position is stored as no position.
    if (i < v) --v;
    if (v >= list.size()) {
      p.values_position.reset();
    } else {
      p.values_position = v;
    }
  }
  return taken;
}

// Clears the field from both axes, duplicates included. The first one removed, looking at rows
// before columns, is returned with its settings and the rest are dropped.
std::optional<PivotField> take_axis_field(PivotTable& p, std::string_view name) {
  std::optional<PivotField> first;
  for (const bool rows : {true, false}) {
    while (std::optional<PivotField> taken = take_from_axis(p, rows, name)) {
      if (!first) first = std::move(taken);
    }
  }
  return first;
}

// A taken caption gets a number from 2 upward with no space, so a second "Sum of Sales" becomes
// "Sum of Sales2". If all numbers up to 9999 are taken, the caption comes back unchanged.
std::string unique_value_caption(std::string caption, const std::function<bool(std::string_view)>& used) {
  if (!used(caption)) return caption;
  for (int n = 2; n <= 9999; ++n) {
    std::string numbered = caption + std::to_string(n);
    if (!used(numbered)) return numbered;
  }
  return caption;
}

// Adds or moves one field and returns its name as the source or the calculated field spells it.
// `area` must be a word from parse_pivot_area; anything other than rows, columns or values is
// handled as filters. The checks come before the first modification of `p`, so an error leaves it
// untouched.
std::expected<std::string, std::string> place_pivot_field(std::string_view command, PivotTable& p,
                                                          const PivotSourceData& src, std::string_view field,
                                                          std::string_view area, std::optional<PivotFunction> func,
                                                          std::optional<std::string_view> caption,
                                                          std::optional<uint32_t> position) {
  std::string name;
  bool calculated = false;
  // Source columns are looked up first and win over a calculated field of the same name.
  if (auto c = src.find_field(field)) {
    name = src.fields[*c];
  } else {
    for (const PivotCalcField& f : p.calculated_fields) {
      if (pivot_name_equal(pivot_trim(f.name), pivot_trim(field))) {
        name = f.name;
        calculated = true;
        break;
      }
    }
    if (!calculated) return invalid_params(command, "no field `" + std::string(field) + "` in the source data");
    if (area != "values") return command_message("A calculated field can only be placed in the Values area.");
  }
  // A position past the end is clamped, so 7 in a list of three appends at 3. No position also
  // appends.
  auto at = [&](std::size_t size) { return position ? std::min<std::size_t>(*position, size) : size; };
  auto named = [&](const auto& x) { return pivot_name_equal(x.source_col, name); };
  if (area == "rows" || area == "columns") {
    // Moving a field already on an axis does not raise the count, so the limit applies to new
    // fields only.
    const bool present = std::any_of(p.rows.begin(), p.rows.end(), named) ||
                         std::any_of(p.columns.begin(), p.columns.end(), named);
    if (p.rows.size() + p.columns.size() >= kPivotMaxAxisFields && !present) {
      return command_message(pivot_axis_limit_message());
    }
    // The old entry is taken out before the insertion point is worked out. It keeps its sort,
    // grouping and collapsed items, and positions count the remaining fields: moving A in A, B, C
    // to 2 gives B, C, A.
    std::optional<PivotField> kept = take_axis_field(p, name);
    drop_unselected_filter(p.filters, name);
    PivotField entry = kept ? *kept : PivotField{name, PivotSort::Asc, PivotDateGroup::None, {}};
    auto& list = area == "rows" ? p.rows : p.columns;
    const std::size_t i = at(list.size());
    list.insert(list.begin() + std::ptrdiff_t(i), std::move(entry));
    const bool holds_values = (area == "rows") == p.values_on_rows;
    // A field inserted at or before the values entry pushes it on by one. With the entry at 1,
    // inserting at 1 moves it to 2, while inserting at 2 leaves it at 1.
    if (holds_values && p.values_position && *p.values_position >= i) ++*p.values_position;
  } else if (area == "values") {
    if (p.values.size() >= kPivotMaxValueFields) return command_message(pivot_value_limit_message());
    const std::optional<std::size_t> col = src.find_field(name);
    // Without a given function, calculated fields and numeric columns are summed and other columns
    // are counted.
    const PivotFunction f =
        func.value_or(calculated || (col && src.numeric[*col]) ? PivotFunction::Sum : PivotFunction::Count);
    std::string text;
    if (!caption || pivot_trim(*caption).empty()) {
      text = pivot_value_caption(f, name);
    } else {
      // Only a caption given by the caller is checked against the source field names; the
      // generated one is not.
      if (src.find_field(*caption)) return command_message("PivotTable field name already exists.");
      text = std::string(*caption);
    }
    // One field may be placed in Values several times, so captions tell the entries apart and must
    // be unique.
    text = unique_value_caption(std::move(text), [&](std::string_view c) {
      return std::any_of(p.values.begin(), p.values.end(), [&](auto& v) { return pivot_name_equal(v.name, c); });
    });
    p.values.insert(p.values.begin() + std::ptrdiff_t(at(p.values.size())),
                    PivotValue{name, f, text, PivotShowAs::Normal, std::nullopt});
  } else {
    // A field cannot be on an axis and be a report filter, so it leaves the axis, and its sort and
    // grouping are lost with it.
    take_axis_field(p, name);
    std::optional<PivotFilter> kept;
    for (std::size_t i = 0; i < p.filters.size(); ++i) {
      if (named(p.filters[i])) {
        // An existing filter is moved together with its selected items rather than created anew.
        kept = p.filters[i];
        p.filters.erase(p.filters.begin() + std::ptrdiff_t(i));
        break;
      }
    }
    p.filters.insert(p.filters.begin() + std::ptrdiff_t(at(p.filters.size())),
                     kept ? *kept : PivotFilter{name, std::nullopt});
  }
  return name;
}

// The word "none" gives PivotDateGroup::None, while an unknown word gives nullopt, so callers can
// tell ungrouping from a bad word.
std::optional<PivotDateGroup> parse_date_grouping(std::string_view word) {
  const std::string w = pivot_lower(word);
  if (w == "years" || w == "year") return PivotDateGroup::Years;
  if (w == "quarters" || w == "quarter") return PivotDateGroup::Quarters;
  if (w == "months" || w == "month") return PivotDateGroup::Months;
  if (w == "days" || w == "day") return PivotDateGroup::Days;
  if (w == "none") return PivotDateGroup::None;
  return std::nullopt;
}

// Rows are searched before columns. The pointer goes into the table's own vectors, so adding or
// removing axis fields can invalidate it.
PivotField* find_axis_field(PivotTable& p, std::string_view name) {
  for (auto* list : {&p.rows, &p.columns}) {
    for (PivotField& f : *list) {
      if (pivot_name_equal(f.source_col, name)) return &f;
    }
  }
  return nullptr;
}

std::vector<std::string> json_labels(const JsonValue& v) {
  // A single value is viewed as a list of one without copying, so both forms share one conversion.
  if (v.is_array()) return pivot_item_labels(v.get_ref<const JsonValue::array_t&>());
  return pivot_item_labels(std::span<const JsonValue>(&v, 1));
}

}  // namespace tavix
