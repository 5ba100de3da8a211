// The pivot family's catalogue and the commands that change an existing
// pivot table: field areas, value settings, calculated fields, filter, sort,
// group, collapse, layout and totals, refresh, change of source, delete.
#include "sheet/engine/cmd/pivot_commands.h"

#include <algorithm>

#include "sheet/engine/cmd/shared_routines.h"
#include "sheet/engine/command_routines.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/detail/pivot_course.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/params.h"

namespace tavix {

namespace {

// The two escaped bytes are the UTF-8 form of the capital sigma. `names_value_block` compares the
// trimmed parameter with this text byte for byte, so case matters for this name.
constexpr std::string_view kValuesField = "\xCE\xA3 Values";
// Limits the `selected` array of `pivot.filter`. It is tested before the labels are read out, so
// an oversized list is refused without being converted.
constexpr std::size_t kPivotMaxSelectedItems = 100000;
// Counted in bytes, not in characters, and it is the one check made on a style name before
// `layout_command` stores it.
constexpr std::size_t kPivotMaxStyleBytes = 64;
using Change = std::expected<void, std::string>;

// The area and the function are checked before `change_pivot` is called, so a bad word is refused
// before a table is touched. The reply carries the name and area that were settled on, not the
// caller's spelling of the field.
CommandResult add_field_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.addField";
  auto field = require_str(params, "field", id);
  if (!field) return std::unexpected(field.error());
  auto area = parse_pivot_area(id, params, "area");
  if (!area) return std::unexpected(area.error());
  // Stays empty when no `func` is passed, which leaves the choice of function to
  // `place_pivot_field`. An unknown word is an error and doesn't fall back on a default.
  std::optional<PivotFunction> func;
  if (const auto word = param_str(params, "func")) {
    func = parse_pivot_function(*word);
    if (!func) return invalid_params(id, "unknown function `" + std::string(*word) + "`");
  }
  const auto caption = param_str(params, "name");
  const auto position = param_u32(params, "position");
  const std::string f(*field);
  return change_pivot(state, params, [&](PivotTable& p, const PivotSourceData& src, JsonValue& out) -> Change {
    auto placed = place_pivot_field(id, p, src, f, *area, func, caption, position);
    if (!placed) return std::unexpected(placed.error());
    out["field"] = *placed;
    out["area"] = *area;
    return {};
  });
}

// The first value field captioned `f`, else the first summarising it.
std::vector<PivotValue>::iterator find_value_field(PivotTable& p, std::string_view f) {
  // The whole list is searched by caption before source names are looked at. With one value
  // captioned `Revenue` that summarises Sales and another captioned `Sales` that summarises Cost,
  // asking for `Sales` finds the second, whatever their order.
  auto it = std::find_if(p.values.begin(), p.values.end(), [&](const PivotValue& v) { return pivot_name_equal(v.name, f); });
  if (it != p.values.end()) return it;
  return std::find_if(p.values.begin(), p.values.end(), [&](const PivotValue& v) { return pivot_name_equal(v.source_col, f); });
}


// Takes the field out of one area; the removed entry's source field. Out of
// rows or columns its item filter goes too; out of the filters area only a
// report filter is taken, not the item filter of an axis field.
std::expected<std::string, std::string> remove_from_area(std::string_view id, PivotTable& p, std::string_view area,
                                                         std::string_view f) {
  const std::string quoted = "`" + std::string(f) + "`";
  if (area == "values") {
    auto it = find_value_field(p, f);
    if (it == p.values.end()) return invalid_params(id, quoted + " isn't in the values area");
    // Copied before the erase, which destroys the entry that `it` points at. The caller needs the
    // source name because `f` may have been a caption.
    std::string source = it->source_col;
    p.values.erase(it);
    return source;
  }
  if (area == "rows" || area == "columns") {
    auto taken = take_from_axis(p, area == "rows", f);
    if (!taken) return invalid_params(id, quoted + " isn't in the " + std::string(area) + " area");
    // Report filters and item filters share `p.filters`, and an entry counts as a report filter
    // when no axis has its field. Left behind, the item filter of the field just taken would turn
    // into a report filter.
    remove_filters_of(p.filters, taken->source_col);
    return taken->source_col;
  }
  // The axis test keeps the two kinds apart: a field that stands in rows and has an item filter
  // isn't in the filters area, so asking to remove it from there fails.
  auto it = std::find_if(p.filters.begin(), p.filters.end(), [&](const PivotFilter& x) {
    return pivot_name_equal(x.source_col, f) && find_axis_field(p, x.source_col) == nullptr;
  });
  if (it == p.filters.end()) return invalid_params(id, quoted + " isn't in the filters area");
  std::string source = it->source_col;
  p.filters.erase(it);
  return source;
}

// Whether `field` names the block of value fields: "Σ Values", or "values"
// when the source has no field of that name.
bool names_value_block(std::string_view field, const PivotSourceData& src) {
  // The sigma name is tested first and is taken for the block even if the source has a field
  // called that. Plain `values` gives way to such a field.
  if (pivot_trim(field) == kValuesField) return true;
  return pivot_name_equal(field, "values") && !src.find_field(field);
}

// With `area` the field must be in that area or the command fails. Without it the four areas are
// tried in turn and a hit in one of them is enough.
CommandResult remove_field_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.removeField";
  auto field = require_str(params, "field", id);
  if (!field) return std::unexpected(field.error());
  std::optional<std::string> area;
  // An absent `area` leaves the optional empty, which the lambda below reads as a search through
  // all areas.
  if (param_str(params, "area")) {
    auto a = parse_pivot_area(id, params, "area");
    if (!a) return std::unexpected(a.error());
    area = *a;
  }
  const std::string f(*field);
  return change_pivot(state, params, [&](PivotTable& p, const PivotSourceData&, JsonValue&) -> Change {
    if (area) {
      auto removed = remove_from_area(id, p, *area, f);
      if (!removed) return std::unexpected(removed.error());
      return {};
    }
    bool any = false;
    // The call stands to the left of `|| any` so that it runs for all four areas. Written the
    // other way round, the first hit would short-circuit the rest and leave the field standing in
    // the later areas.
    for (std::string_view a : {"rows", "columns", "values", "filters"}) any = remove_from_area(id, p, a, f).has_value() || any;
    if (!any) return invalid_params(id, "`" + f + "` isn't in the PivotTable");
    return {};
  });
}

// Takes one of three courses. The block of value fields only changes axis or position; a move
// within one area only reorders its list; a move between areas removes the field, places it anew
// and then restores the axis settings and the item filter that the removal took away.
CommandResult move_field_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.moveField";
  auto field = require_str(params, "field", id);
  if (!field) return std::unexpected(field.error());
  auto from = parse_pivot_area(id, params, "from");
  if (!from) return std::unexpected(from.error());
  auto to = parse_pivot_area(id, params, "to");
  if (!to) return std::unexpected(to.error());
  const auto position = param_u32(params, "position");
  const std::string f(*field);
  return change_pivot(state, params, [&](PivotTable& p, const PivotSourceData& src, JsonValue& out) -> Change {
    if (names_value_block(f, src)) {
      // The block stands on one axis at a time, told by `values_on_rows`, so `from` has to name
      // that axis.
      if (*from != (p.values_on_rows ? "rows" : "columns")) {
        return invalid_params(id, "`" + std::string(kValuesField) + "` isn't in the " + *from + " area");
      }
      if (*to != "rows" && *to != "columns") {
        return command_message("The field you are moving cannot be placed in that PivotTable area.");
      }
      p.values_on_rows = *to == "rows";
      // The old position counted the fields of the axis being left, so it is cleared first. An
      // unset position means after the last field, and a new one is stored for rows only. With
      // three row fields, position 1 puts the block after the first field, while 3 or more leaves
      // it unset, which is the same place as the end.
      p.values_position.reset();
      if (position && p.values_on_rows && *position < p.rows.size()) p.values_position = position;
      out["field"] = std::string(kValuesField);
      out["to"] = *to;
      return {};
    }
    const std::string quoted = "`" + f + "`";
    // Called once the entry has been taken out, so `size` is the shortened length. In a list of
    // three, moving an entry to position 5, or passing no position, gives 2, the end of the two
    // that remain.
    auto at = [&](std::size_t size) { return position ? std::min<std::size_t>(*position, size) : size; };
    if (*from == *to) {
      if (*from == "values") {
        auto it = find_value_field(p, f);
        if (it == p.values.end()) return invalid_params(id, quoted + " isn't in the values area");
        // Moved out before the erase, since erasing invalidates `it` and the insertion point is
        // counted in the list without this entry.
        PivotValue entry = std::move(*it);
        p.values.erase(it);
        p.values.insert(p.values.begin() + std::ptrdiff_t(at(p.values.size())), std::move(entry));
      } else if (*from == "filters") {
        auto it = std::find_if(p.filters.begin(), p.filters.end(),
                               [&](const PivotFilter& x) { return pivot_name_equal(x.source_col, f); });
        if (it == p.filters.end()) return invalid_params(id, quoted + " isn't in the filters area");
        PivotFilter entry = std::move(*it);
        p.filters.erase(it);
        p.filters.insert(p.filters.begin() + std::ptrdiff_t(at(p.filters.size())), std::move(entry));
      } else {
        const bool rows = *from == "rows";
        auto taken = take_from_axis(p, rows, f);
        if (!taken) return invalid_params(id, quoted + " isn't in the " + *from + " area");
        auto& list = rows ? p.rows : p.columns;
        const std::size_t j = at(list.size());
        list.insert(list.begin() + std::ptrdiff_t(j), std::move(*taken));
        // `values_position` is the number of fields in front of the value block, so a field
        // inserted at or before it pushes the block one further. With the block at 1, a field
        // inserted at 0 moves it to 2, while one inserted at 2 leaves it alone.
        if (rows == p.values_on_rows && p.values_position && *p.values_position >= j) ++*p.values_position;
      }
      return {};
    }
    // Both copies have to be taken before the removal below. The axis entry holds the field's
    // sort, date grouping and collapsed items, and taking a field off an axis also removes its
    // item filter.
    std::optional<PivotField> kept_field;
    if (const PivotField* a = find_axis_field(p, f)) kept_field = *a;
    std::optional<PivotFilter> kept_filter;
    if (auto it = std::find_if(p.filters.begin(), p.filters.end(),
                               [&](const PivotFilter& x) { return pivot_name_equal(x.source_col, f); });
        it != p.filters.end()) {
      kept_filter = *it;
    }
    auto removed = remove_from_area(id, p, *from, f);
    if (!removed) return std::unexpected(removed.error());
    // Placed by the source name that the removal returned, not by `f`, which may be the caption of
    // a value field: `Sum of Sales` leaves the values area and `Sales` arrives on the axis.
    auto placed = place_pivot_field(id, p, src, *removed, *to, std::nullopt, std::nullopt, position);
    if (!placed) return std::unexpected(placed.error());
    if (*to == "rows" || *to == "columns") {
      auto& list = *to == "rows" ? p.rows : p.columns;
      auto it = std::find_if(list.begin(), list.end(), [&](const PivotField& x) { return pivot_name_equal(x.source_col, *placed); });
      // Puts the saved settings over the newly placed entry, so a field moved from rows to columns
      // keeps its sort, grouping and collapsed items.
      if (kept_field && it != list.end()) *it = *kept_field;
      const bool filtered = std::any_of(p.filters.begin(), p.filters.end(),
                                        [&](const PivotFilter& x) { return pivot_name_equal(x.source_col, *placed); });
      // A filter that names items goes on limiting the field on its new axis, also when the field
      // came from the filters area. One without a selection shows everything and isn't worth
      // restoring, and the `filtered` test prevents a second entry for the same field.
      if (kept_filter && kept_filter->selected && !filtered) p.filters.push_back(*kept_filter);
    }
    out["field"] = *placed;
    out["to"] = *to;
    return {};
  });
}

// Whether a value field's caption is the one its function gives: the
// default caption in any ASCII case, or that caption numbered as duplicates
// are ("Sum of Sales2").
bool automatic_caption(const PivotValue& v) {
  const std::string plain = pivot_value_caption(v.func, v.source_col);
  if (pivot_name_equal(v.name, plain)) return true;
  // The size test demands at least one character after the default caption, and the prefix has to
  // match in case. `Sum of Sales2` passes; `Sum of Sales 2` fails on the blank and `sum of sales2`
  // on its first letter.
  if (v.name.size() <= plain.size() || !v.name.starts_with(plain)) return false;
  return std::all_of(v.name.begin() + std::ptrdiff_t(plain.size()), v.name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Finds one value field and edits a copy of it, which is stored only after the last check, so a
// refused name or format leaves the entry as it was. Settings that aren't passed stay as they are.
CommandResult value_settings_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.valueSettings";
  const auto field = param_str(params, "field");
  const auto index = param_u32(params, "index");
  std::optional<PivotFunction> func;
  if (const auto word = param_str(params, "func")) {
    func = parse_pivot_function(*word);
    if (!func) return invalid_params(id, "unknown function `" + std::string(*word) + "`");
  }
  // Empty means that `showAs` wasn't passed and the present setting stays, which differs from
  // `normal`, which resets it. The word is lowered first, so the names below have to be written in
  // lower case.
  std::optional<PivotShowAs> show;
  if (const auto word = param_str(params, "showAs")) {
    const std::string w = pivot_lower(*word);
    if (w == "normal" || w == "none") show = PivotShowAs::Normal;
    else if (w == "percentofgrandtotal") show = PivotShowAs::PercentOfGrandTotal;
    else if (w == "percentofcolumntotal") show = PivotShowAs::PercentOfColumnTotal;
    else if (w == "percentofrowtotal") show = PivotShowAs::PercentOfRowTotal;
    else if (w == "runningtotal") show = PivotShowAs::RunningTotal;
    else if (w == "rank") show = PivotShowAs::Rank;
    else return invalid_params(id, "unknown showAs `" + std::string(*word) + "`");
  }
  const auto caption = param_str(params, "name");
  const JsonValue* format = param_value(params, "numberFormat");
  return change_pivot(state, params, [&](PivotTable& p, const PivotSourceData& src, JsonValue& out) -> Change {
    // `index` wins over `field`. With neither, `k` stays 0, which is a clear choice only when
    // there is exactly one value field, so an empty or longer list is refused.
    std::size_t k = 0;
    if (index) {
      if (*index >= p.values.size()) return invalid_params(id, "no value field at that index");
      k = *index;
    } else if (field) {
      auto it = find_value_field(p, *field);
      if (it == p.values.end()) return invalid_params(id, "`" + std::string(*field) + "` isn't in the values area");
      k = std::size_t(it - p.values.begin());
    } else if (p.values.size() != 1) {
      return invalid_params(id, "pass `field` or `index`");
    }
    PivotValue v = p.values[k];
    // The entry being edited is left out of the search, so a field may be given its own caption
    // again, for instance to change its case.
    auto caption_used = [&](std::string_view text) {
      for (std::size_t i = 0; i < p.values.size(); ++i) {
        if (i != k && pivot_name_equal(p.values[i].name, text)) return true;
      }
      return false;
    };
    if (func) {
      // Has to be tested while `v.func` is still the old function, because the caption is compared
      // with the one that function gives. After the assignment `Sum of Sales` would no longer
      // match and would stay on a field that now averages. A caption typed by the user doesn't
      // match either way and is kept.
      const bool automatic = automatic_caption(v);
      v.func = *func;
      if (automatic) v.name = unique_value_caption(pivot_value_caption(v.func, v.source_col), caption_used);
    }
    // Comes after the automatic caption, so a name passed together with `func` wins.
    if (caption) {
      const std::string_view trimmed = pivot_trim(*caption);
      if (trimmed.empty()) return command_message("The name isn't valid.");
      // Value fields can be looked up by caption or by source name, so a caption equal to a source
      // field, or to another caption, would make the lookup ambiguous.
      if (src.find_field(trimmed) || caption_used(trimmed)) return command_message("PivotTable field name already exists.");
      v.name = std::string(trimmed);
    }
    if (show) v.show_as = *show;
    if (format != nullptr) {
      // Null or an empty text clears the format, and a text of up to 255 bytes replaces it. Other
      // JSON types and longer texts are errors.
      if (format->is_null() || (format->is_string() && format->get<std::string>().empty())) {
        v.number_format.reset();
      } else if (format->is_string() && format->get<std::string>().size() <= 255) {
        v.number_format = format->get<std::string>();
      } else {
        return invalid_params(id, "`numberFormat` is a format code or null");
      }
    }
    // `v` is moved from here, so the reply reads the name from the stored entry.
    p.values[k] = std::move(v);
    out["name"] = p.values[k].name;
    return {};
  });
}

// The number of characters (Unicode scalar values) of UTF-8 text.
std::size_t character_count(std::string_view text) {
  // In UTF-8 the bytes that continue a character have the form 10xxxxxx, so counting the other
  // bytes counts the characters. The letter é is the two bytes C3 A9, of which only C3 is counted.
  return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// A calculated field's formula as stored: trimmed, always beginning with "=".
std::string stored_calc_formula(std::string_view text) {
  const std::string_view trimmed = pivot_trim(text);
  // ` Sales*0.1 ` is stored as `=Sales*0.1`, and `= 0` stays as it is. An empty text becomes a
  // lone `=`.
  return trimmed.starts_with('=') ? std::string(trimmed) : "=" + std::string(trimmed);
}

// Opens no edit session: it finds the table, picks a free name and queues the request for the
// dialog. The field itself is made when the command is called again with a name.
CommandResult calculated_field_dialog(EngineState& state, const JsonValue& params) {
  if (!state.has_active_window()) return no_workbook();
  auto at = resolve_pivot_table(state, params);
  if (!at) return std::unexpected(at.error());
  const Sheet* sheet = state.active_window()->workbook->sheet(at->sheet);
  // The index is checked against this sheet before it is used as a subscript.
  if (sheet == nullptr || at->index >= sheet->pivots.size()) return command_message("There's no such PivotTable.");
  const PivotTable& p = sheet->pivots[at->index];
  std::string suggested;
  // Ends after at most one try more than there are calculated fields. With `Field1` and `Field3`
  // present it stops at `Field2`; the comparison ignores case, so `field1` counts as taken too.
  for (uint64_t n = 1;; ++n) {
    suggested = "Field" + std::to_string(n);
    const bool taken = std::any_of(p.calculated_fields.begin(), p.calculated_fields.end(),
                                   [&](const PivotCalcField& c) { return pivot_name_equal(c.name, suggested); });
    if (!taken) break;
  }
  state.ui_requests.push_back(
      UiRequest::dialog("pivotCalculatedField", JsonValue{{"pivot", p.name}, {"name", suggested}, {"formula", "= 0"}}));
  return JsonValue();
}

// Without a name this opens the dialog; with `delete` it removes the field and the value fields
// that summarise it; otherwise it adds the field or changes its formula. The formula is written
// into the table before it is compiled and nothing here takes it back, so `change_pivot` has to
// discard the edited table when the lambda returns an error.
CommandResult calculated_field_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.calculatedField";
  const auto raw = param_str(params, "name");
  if (!raw) return calculated_field_dialog(state, params);
  const std::string name(pivot_trim(*raw));
  if (name.empty() || character_count(name) > 255) return invalid_params(id, "`name` must be 1 to 255 characters");
  const bool remove = param_bool(params, "delete").value_or(false);
  const auto formula = param_str(params, "formula");
  // Only a deletion can do without a formula, since the field is then found by its name alone.
  if (!remove && !formula) return invalid_params(id, "missing `formula`");
  const bool to_values = param_bool(params, "values").value_or(true);
  return change_pivot(state, params, [&](PivotTable& p, const PivotSourceData& src, JsonValue& out) -> Change {
    auto it = std::find_if(p.calculated_fields.begin(), p.calculated_fields.end(),
                           [&](const PivotCalcField& c) { return pivot_name_equal(pivot_trim(c.name), name); });
    if (remove) {
      if (it == p.calculated_fields.end()) return invalid_params(id, "no calculated field `" + name + "`");
      // Copied before the erase destroys the entry. The value fields refer to the calculated field
      // by its stored spelling, which may differ in case or outer blanks from the `name` passed.
      const std::string stored = it->name;
      p.calculated_fields.erase(it);
      remove_value_fields_of(p.values, stored);
      out["name"] = stored;
      out["deleted"] = true;
      return {};
    }
    // A value field names what it summarises by `source_col` alone, whether that is a source
    // column or a calculated field, so the two kinds can't share a name.
    if (src.find_field(name)) return command_message("PivotTable field name already exists.");
    // Remembered as a flag because `it` can't be used after the `push_back` below, which may move
    // the list's storage. The limit applies to new fields only, so a table that is already full
    // can still have its formulas changed.
    const bool fresh = it == p.calculated_fields.end();
    if (fresh && p.calculated_fields.size() >= kPivotMaxCalcFields) {
      return command_message("A PivotTable can have at most 256 calculated fields.");
    }
    if (fresh) {
      p.calculated_fields.push_back({name, stored_calc_formula(*formula)});
    } else {
      it->formula = stored_calc_formula(*formula);
    }
    // The whole list is compiled together, with the new formula already in it, so that the
    // circular check further down can follow one calculated field into another.
    const CalcFieldSet set = compile_calc_fields(p.calculated_fields, src.fields);
    std::optional<std::size_t> at;
    // The position is looked up by name again, as the field may have just been appended. The one
    // index then serves both lists, since `compiled[i]` belongs to `calculated_fields[i]`.
    for (std::size_t i = 0; i < p.calculated_fields.size() && i < set.compiled.size() && !at; ++i) {
      if (pivot_name_equal(pivot_trim(p.calculated_fields[i].name), name)) at = i;
    }
    if (!at) return command_message("There's no such calculated field.");
    if (!set.compiled[*at]) return invalid_params(id, set.compiled[*at].error());
    const std::string stored = p.calculated_fields[*at].name;
    // Asked only after the field's own formula has compiled, so a syntax error is reported as such
    // and not as a circle.
    if (calc_field_is_circular(set, *at)) return invalid_params(id, "`" + stored + "` refers to itself through its formula");
    const bool summarised = std::any_of(p.values.begin(), p.values.end(),
                                        [&](const PivotValue& v) { return pivot_name_equal(v.source_col, stored); });
    // Only a new field is put into Values, and not if a value field of that name is there already.
    // Changing the formula of an existing field leaves the areas as the user arranged them, even
    // with `values` true.
    if (fresh && to_values && !summarised) {
      auto placed = place_pivot_field(id, p, src, stored, "values", PivotFunction::Sum, std::nullopt, std::nullopt);
      if (!placed) return std::unexpected(placed.error());
    }
    out["name"] = stored;
    out["formula"] = p.calculated_fields[*at].formula;
    out["calculatedFields"] = calculated_fields_json(p);
    return {};
  });
}

// An empty `labels` stands for all items, and comes from a null or absent `selected`. An empty
// array is something else: it would leave no item showing, so it is refused. A single text is
// accepted in place of a list.
CommandResult filter_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.filter";
  auto field = require_str(params, "field", id);
  if (!field) return std::unexpected(field.error());
  const JsonValue* selected = param_value(params, "selected");
  std::optional<std::vector<std::string>> labels;
  if (selected != nullptr && !selected->is_null()) {
    if (selected->is_array() && selected->size() > kPivotMaxSelectedItems) return invalid_params(id, "too many items");
    if (!selected->is_array() && !selected->is_string()) {
      return invalid_params(id, "`selected` is a list of item labels or null");
    }
    if (selected->is_array() && selected->empty()) return command_message("You must select at least one item.");
    labels = json_labels(*selected);
  }
  const std::string f(*field);
  return change_pivot(state, params, [&](PivotTable& p, const PivotSourceData& src, JsonValue& out) -> Change {
    const auto col = src.find_field(f);
    if (!col) return invalid_params(id, "no field `" + f + "` in the source data");
    // The source's own spelling of the field is what gets stored and reported, not the caller's.
    const std::string name = src.fields[*col];
    auto it = std::find_if(p.filters.begin(), p.filters.end(),
                           [&](const PivotFilter& x) { return pivot_name_equal(x.source_col, name); });
    if (it == p.filters.end()) {
      // Showing all items of a field without a filter needs no entry. With labels, the new entry
      // is an item filter if the field stands on an axis; for a field on no axis it is a report
      // filter, which puts the field in the filters area.
      if (labels) p.filters.push_back({name, labels});
    } else if (!labels && find_axis_field(p, name) != nullptr) {
      // Showing every item of a row or column field: its item filter goes.
      p.filters.erase(it);
    } else {
      // A report filter keeps its entry even when `labels` is empty, because the entry is what
      // holds the field in the filters area. Erasing it would take the field out of the
      // PivotTable.
      it->selected = labels;
    }
    out["field"] = name;
    return {};
  });
}

CommandResult sort_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.sort";
  auto field = require_str(params, "field", id);
  if (!field) return std::unexpected(field.error());
  const std::string order = pivot_lower(param_str(params, "order").value_or("asc"));
  // A missing `order` sorts ascending. Since the variable starts there, the last test of the chain
  // only has to reject the words that aren't another name for ascending.
  PivotSort sort = PivotSort::Asc;
  if (order == "desc" || order == "descending" || order == "z-a") sort = PivotSort::Desc;
  else if (order == "none" || order == "manual" || order == "source") sort = PivotSort::None;
  else if (order != "asc" && order != "ascending" && order != "a-z") return invalid_params(id, "unknown order `" + order + "` (asc|desc|none)");
  const std::string f(*field);
  return change_pivot(state, params, [&](PivotTable& p, const PivotSourceData&, JsonValue&) -> Change {
    // The sort is a property of the axis entry, so a field that stands only in the values or
    // filters area is refused.
    PivotField* a = find_axis_field(p, f);
    if (a == nullptr) return invalid_params(id, "`" + f + "` isn't in the rows or columns area");
    a->sort = sort;
    return {};
  });
}

CommandResult group_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.group";
  auto field = require_str(params, "field", id);
  if (!field) return std::unexpected(field.error());
  const std::string by(param_str(params, "by").value_or("months"));
  // `ungroup` is caught before the parser as another word for no grouping. A missing `by` groups
  // by months.
  const auto group = pivot_name_equal(by, "ungroup") ? std::optional(PivotDateGroup::None) : parse_date_grouping(by);
  if (!group) return invalid_params(id, "unknown grouping `" + by + "` (years|quarters|months|days|none)");
  const std::string f(*field);
  return change_pivot(state, params, [&](PivotTable& p, const PivotSourceData& src, JsonValue&) -> Change {
    // Removing a grouping skips the source checks, so a field whose column has since gone or no
    // longer holds numbers can still be ungrouped.
    if (*group != PivotDateGroup::None) {
      const auto col = src.find_field(f);
      if (!col) return invalid_params(id, "no field `" + f + "` in the source data");
      if (!src.numeric[*col]) return command_message("Cannot group that selection.");
    }
    PivotField* a = find_axis_field(p, f);
    if (a == nullptr) return invalid_params(id, "`" + f + "` isn't in the rows or columns area");
    a->date_group = *group;
    // The collapsed labels named items of the old grouping.
    a->collapsed_items.clear();
    return {};
  });
}

// Edits the axis field's list of collapsed labels. The labels come from the `items` array or,
// without one, from the source data, so collapsing a whole field means listing its items one by
// one, up to `kSourceItemListCap`.
CommandResult collapse_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.collapse";
  auto field = require_str(params, "field", id);
  if (!field) return std::unexpected(field.error());
  const JsonValue* items = param_value(params, "items");
  const bool collapse = param_bool(params, "collapse").value_or(true);
  const std::string f(*field);
  return change_pivot(state, params, [&](PivotTable& p, const PivotSourceData& src, JsonValue& out) -> Change {
    PivotField* a = find_axis_field(p, f);
    if (a == nullptr) return invalid_params(id, "`" + f + "` isn't in the rows or columns area");
    std::vector<std::string> labels;
    if (items != nullptr && items->is_array()) {
      // Only the texts among the first items are labels.
      std::size_t looked_at = 0;
      for (const JsonValue& item : *items) {
        // The cap counts the entries looked at, not the labels taken, so entries that aren't text
        // use it up as well. The test comes before the entry is read, so exactly
        // `kSourceItemListCap` entries are considered.
        if (looked_at++ == kSourceItemListCap) break;
        if (item.is_string()) labels.push_back(item.get<std::string>());
      }
    } else if (const auto col = src.find_field(a->source_col)) {
      // Read under the field's present grouping, because the collapsed labels name grouped items:
      // a field grouped by months collapses months, not single dates. `group_command` empties the
      // list for the same reason.
      labels = source_field_item_labels(*state.active_window()->workbook, src, *col, a->date_group,
                                        kSourceItemListCap);
    }
    if (!collapse && (items == nullptr || !items->is_array())) {
      // Expanding the whole field empties the list instead of taking away the labels just read.
      // Those are capped and come from the present source, so a label past the cap, or one whose
      // item has left the data, would otherwise stay collapsed.
      a->collapsed_items.clear();
    } else {
      if (collapse) {
        // The list is passed both as the one to add to and as the one to search, so collapsing an
        // item twice, or in another case, lists it once.
        for (const std::string& l : labels) push_if_absent_caseless(a->collapsed_items, l, a->collapsed_items);
      } else {
        remove_listed_names(a->collapsed_items, labels);
      }
    }
    // Reports the whole list as it now stands, not just the labels this call added or removed.
    out["collapsed"] = a->collapsed_items;
    return {};
  });
}

// Serves `pivot.layout`, `pivot.reportLayout` and `pivot.style` directly, and `pivot.grandTotals`
// and `pivot.subtotals` through a rewritten copy of their parameters. Every setting is optional
// and an absent one is left alone, which is what lets these commands share one handler.
CommandResult layout_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.layout";
  std::optional<PivotLayout> layout;
  if (const auto w = param_str(params, "layout")) {
    const std::string l = pivot_lower(*w);
    if (l == "compact") layout = PivotLayout::Compact;
    else if (l == "outline") layout = PivotLayout::Outline;
    else if (l == "tabular") layout = PivotLayout::Tabular;
    else return invalid_params(id, "unknown layout `" + l + "` (compact|outline|tabular)");
  }
  std::optional<std::pair<bool, std::optional<bool>>> subtotals;  // shown, at the top when it says
  if (const JsonValue* s = param_value(params, "subtotals")) {
    // A plain true or false switches the subtotals and leaves their place as it was; `top` and
    // `bottom` switch them on and set the place as well.
    if (s->is_boolean()) {
      subtotals = std::pair{s->get<bool>(), std::nullopt};
    } else if (s->is_string()) {
      const std::string w = pivot_lower(s->get<std::string>());
      if (w == "top") subtotals = std::pair{true, true};
      else if (w == "bottom") subtotals = std::pair{true, false};
      else if (w == "none" || w == "off") subtotals = std::pair{false, std::nullopt};
      else return invalid_params(id, "unknown subtotals `" + w + "` (top|bottom|none)");
    }
  }
  const auto style = param_str(params, "style");
  if (style && style->size() > kPivotMaxStyleBytes) return invalid_params(id, "style name too long");
  const auto rows = param_bool(params, "grandTotalsRows");
  const auto cols = param_bool(params, "grandTotalsCols");
  const auto headers = param_bool(params, "showHeaders");
  return change_pivot(state, params, [&](PivotTable& p, const PivotSourceData&, JsonValue& out) -> Change {
    if (layout) p.layout = *layout;
    // Has to come before the `subtotals` step. Tabular moves the subtotals to the bottom by
    // default, but `layout: tabular` together with `subtotals: top` ends with them at the top,
    // because the explicit wish is applied last.
    if (layout == PivotLayout::Tabular) p.subtotals_top = false;
    if (subtotals) {
      p.subtotals = subtotals->first;
      if (subtotals->second) p.subtotals_top = *subtotals->second;
    }
    if (style) p.style = std::string(*style);
    if (rows) p.grand_totals_rows = *rows;
    if (cols) p.grand_totals_cols = *cols;
    if (headers) p.show_headers = *headers;
    // Reports the layout in force after the change, also when the call changed only a style or a
    // total.
    out["layout"] = p.layout == PivotLayout::Compact ? "compact" : p.layout == PivotLayout::Outline ? "outline" : "tabular";
    return {};
  });
}

// Translates its own parameters into those of `layout_command`. The copy keeps the other keys,
// such as `pivot` and `replace`, so the same table is found. Parameters that aren't an object are
// replaced by an empty one, because keys are written into it.
CommandResult grand_totals_command(EngineState& state, const JsonValue& params) {
  JsonValue copy = params.is_object() ? params : JsonValue::object();
  if (const auto mode = param_str(params, "mode")) {
    const std::string m = pivot_lower(*mode);
    // Starts from both totals shown, which is `on`, and the words switch off what they leave out:
    // `rows` ends as r = true, c = false, and `columns` as the reverse.
    bool r = true, c = true;
    if (m == "off") {
      r = c = false;
    } else if (m == "rows") {
      c = false;
    } else if (m == "columns" || m == "cols") {
      r = false;
    } else if (m != "on") {
      return invalid_params("pivot.grandTotals", "unknown mode `" + m + "` (off|on|rows|columns)");
    }
    // A valid `mode` sets both flags and overrides `grandTotalsRows` and `grandTotalsCols` if they
    // were passed too.
    copy["grandTotalsRows"] = r;
    copy["grandTotalsCols"] = c;
  } else {
    // Without `mode`, a flag is copied only if it was passed, so `rows: false` alone hides the row
    // totals and leaves the column totals as they are.
    if (const auto r = param_bool(params, "rows")) copy["grandTotalsRows"] = *r;
    if (const auto c = param_bool(params, "cols")) copy["grandTotalsCols"] = *c;
  }
  return layout_command(state, copy);
}

CommandResult subtotals_command(EngineState& state, const JsonValue& params) {
  JsonValue copy = params.is_object() ? params : JsonValue::object();
  // The mode is handed on as text, so the list of words in `layout_command` decides what is valid.
  // A missing mode means subtotals at the top, and a `subtotals` key in the parameters is
  // overwritten.
  copy["subtotals"] = std::string(param_str(params, "mode").value_or("top"));
  return layout_command(state, copy);
}

// The change itself is empty: the source data has been read by the time the lambda runs, and the
// reply reports its record count.
CommandResult refresh_command(EngineState& state, const JsonValue& params) {
  return change_pivot(state, params, [&](PivotTable&, const PivotSourceData& src, JsonValue& out) -> Change {
    out["records"] = src.records;
    return {};
  });
}

// Goes through the tables of all sheets in one edit session, so the whole refresh is a single
// edit. A table that fails is listed in `errors` with its name and the loop goes on, so the
// command succeeds even if some tables could not be refreshed.
CommandResult refresh_all_command(EngineState& state, const JsonValue& params) {
  const bool replace = param_bool(params, "replace").value_or(false);
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& wb = session.workbook;
    std::size_t refreshed = 0;
    JsonValue errors = JsonValue::array();
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
      for (std::size_t i = 0; i < wb.sheet(s)->pivots.size(); ++i) {
        // Copied before the refresh, which gets the workbook to change, so the name is at hand for
        // the error entry.
        const std::string name = wb.sheet(s)->pivots[i].name;
        if (auto r = refresh_pivot_report(wb, s, i, replace)) {
          ++refreshed;
        } else {
          JsonValue e = JsonValue::object();
          e["pivot"] = name;
          e["error"] = r.error();
          errors.push_back(std::move(e));
        }
      }
    }
    // Formulas on other sheets may read cells of the rewritten reports, so the workbook is
    // recalculated as a whole.
    session.full_recalc = true;
    JsonValue out = JsonValue::object();
    out["refreshed"] = refreshed;
    out["errors"] = errors;
    return out;
  });
}

CommandResult change_source_command(EngineState& state, const JsonValue& params) {
  constexpr std::string_view id = "pivot.changeSource";
  auto text = param_str(params, "source");
  // `range` is accepted as a second name for `source`, which wins when both are passed.
  if (!text) text = param_str(params, "range");
  if (!text) return invalid_params(id, missing_param_detail("source"));
  // A source typed like a formula, such as `=Sheet1!$A$1:$E$9`, loses its leading equals signs in
  // the loop below.
  std::string source(pivot_trim(*text));
  while (!source.empty() && source.front() == '=') source.erase(0, 1);
  const bool replace = param_bool(params, "replace").value_or(false);
  return edit_pivot_table(state, params, [&](EditSession& session, const PivotAt& at) -> CommandResult {
    Workbook& wb = session.workbook;
    // A pivot table whose current source no longer reads is not given a
    // new one here.
    if (auto current = load_pivot_source(wb, wb.sheet(at.sheet)->pivots[at.index].source, at.sheet); !current) {
      return command_message(current.error());
    }
    // A bare range is tied to the sheet that holds the PivotTable, so the stored text names its
    // sheet. A text that doesn't parse as a range, such as a table name, is passed on unchanged.
    if (source.find('!') == std::string::npos) {
      if (const auto r = parse_range_ref(source)) source = qualified_range_text(wb.sheet(at.sheet)->name, *r);
    }
    auto src = load_pivot_source(wb, source, at.sheet);
    if (!src) return command_message(src.error());
    // A copy is edited, and the workbook's own entry is replaced only once the fields have been
    // sorted out against the new source.
    PivotTable p = wb.sheet(at.sheet)->pivots[at.index];
    p.source = source;
    std::vector<std::string> dropped;
    // Axis fields leave like the others; the values pseudo-field keeps its
    // place among the fields that stay.
    auto drop_axis = [&](std::vector<PivotField>& list, bool holds_values) {
      // The index isn't advanced after an erase, because the next field has moved into the freed
      // place.
      for (std::size_t i = 0; i < list.size();) {
        if (src->find_field(list[i].source_col)) {
          ++i;
          continue;
        }
        dropped.push_back(list[i].source_col);
        list.erase(list.begin() + std::ptrdiff_t(i));
        if (holds_values && p.values_position) {
          // A field that leaves from in front of the value block moves it one back. With A, B, C
          // and the block at 2, dropping A gives 1, still between B and C. Dropping C instead
          // leaves 2 in a list of two, so the position is reset to mean after the last field.
          if (i < *p.values_position) --*p.values_position;
          if (*p.values_position >= list.size()) p.values_position.reset();
        }
      }
    };
    // Only the axis that carries the value block may shift its position, hence the opposite flags
    // in the two calls. One `dropped` list runs through all four steps and goes into the reply.
    drop_axis(p.rows, p.values_on_rows);
    drop_axis(p.columns, !p.values_on_rows);
    keep_fields_present(p.values, src->fields, dropped);
    keep_fields_present(p.filters, src->fields, dropped);
    auto sheet_or = sheet_mut_or_error(session.workbook, at.sheet);
    if (!sheet_or) return command_message(sheet_or.error());
    Sheet* sheet = *sheet_or;
    sheet->pivots[at.index] = std::move(p);
    // Has to follow the assignment above: the report is rebuilt from the table stored at this
    // sheet and index, not from `p`.
    auto range = refresh_pivot_report(wb, at.sheet, at.index, replace);
    if (!range) return command_message(range.error());
    session.full_recalc = true;
    JsonValue out = JsonValue::object();
    out["source"] = source;
    out["dropped"] = dropped;
    out["range"] = range->to_a1();
    return out;
  });
}

CommandResult delete_pivot_command(EngineState& state, const JsonValue& params) {
  return edit_pivot_table(state, params, [&](EditSession& session, const PivotAt& at) -> CommandResult {
    Workbook& wb = session.workbook;
    // Comes before the entry is erased, because the report is found through the table's index.
    // Afterwards that index would mean the next table in the list, or none.
    clear_pivot_report(wb, at.sheet, at.index);
    auto sheet_or = sheet_mut_or_error(session.workbook, at.sheet);
    if (!sheet_or) return command_message(sheet_or.error());
    Sheet* sheet = *sheet_or;
    // Both names are copied because the erase below destroys the entry, while the search for bound
    // charts still needs them.
    const std::string name = sheet->pivots[at.index].name;
    const std::string sheet_name = sheet->name;
    sheet->pivots.erase(sheet->pivots.begin() + std::ptrdiff_t(at.index));
    // Charts refer to a PivotTable by sheet name and table name, and may stand on any sheet, so
    // all sheets are searched.
    auto bound = [&](const Chart& c) { return c.pivot && pivot_ref_matches(*c.pivot, sheet_name, name); };
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
      const auto& charts = wb.sheet(s)->charts;
      // Looks through the read-only sheet first, so `sheet_mut` is asked only for sheets that hold
      // a bound chart.
      if (std::none_of(charts.begin(), charts.end(), bound)) continue;
      for (Chart& c : session.sheet_mut(s)->charts) {
        // Only the link to the PivotTable is removed; the chart stays on its sheet.
        if (bound(c)) c.pivot.reset();
      }
    }
    session.full_recalc = true;
    return JsonValue::object();
  });
}

}  // namespace

// Builds the records that connect command ids with their handlers. The parameter texts only
// describe what a handler takes; the handlers parse their parameters on their own, so a change to
// one has to be carried over to the other by hand.
std::vector<CommandRecord> pivot_catalog() {
  using V = std::vector<std::string_view>;
  // The two helpers differ in the closing pair of flags, true for commands that change the
  // workbook and false for those that only report. Both require an open workbook, and only this
  // one takes a shortcut.
  auto changing = [](std::optional<std::string_view> shortcut, std::string_view id, std::string_view label, V menu,
                     std::string_view params, CommandHandler h) {
    return command_record(shortcut, id, label, std::move(menu), params, requires_workbook, h, true, true);
  };
  auto query = [](std::string_view id, std::string_view label, V menu, std::string_view params, CommandHandler h) {
    return command_record(std::nullopt, id, label, std::move(menu), params, requires_workbook, h, false, false);
  };
  const std::optional<std::string_view> none;
  std::vector<CommandRecord> out;
  out.push_back(changing(none, "insert.pivotTable", "PivotTable", {"Insert", "Tables"},
      "{source?: \"Sheet1!$A$1:$E$200\" | table name (default: the table or current region of the selection), "
      "destination?: \"new\" (default: new sheet before the current one, report at A3) | \"Sheet1!H3\", name?, rows?: "
      "[field | {field, group?: years|quarters|months|days}], columns?: [..], values?: [field | {field, func?, name?}], "
      "filters?: [field], replace?: bool} \xE2\x86\x92 {id, name, sheet, anchor, fields}",
      insert_pivot_table));
  out.push_back(changing(none, "insert.recommendedPivotTables", "Recommended PivotTables", {"Insert", "Tables"},
      "{source?, apply?: index, destination?} \xE2\x86\x92 suggestions [{index, title, rows, columns, values}]; with "
      "apply, creates that one",
      recommended_pivots_command));
  out.push_back(changing(none, "table.summarizePivot", "Summarize with PivotTable", {"Table Design", "Tools"},
      "{table?, destination?} creates a PivotTable from the table", summarize_table_as_pivot));
  out.push_back(changing(none, "pivot.calculatedField", "Calculated Field", {"PivotTable Analyze", "Calculations"},
      "{pivot?, name, formula?: \"=Sales*0.1\" (fields bare or 'quoted'; evaluated on each cell's sums), delete?: bool, "
      "values?: bool (add a new field to Values, default true)} adds, changes or deletes a calculated field; without "
      "`name` opens the dialog \xE2\x86\x92 {name, formula, calculatedFields}",
      calculated_field_command));
  out.push_back(changing(none, "insert.pivotChart", "PivotChart", {"Insert", "Charts"},
      "{pivot?: name | id | a cell of the report (\"Sheet2!B5\"; default: the PivotTable at the active cell), type?: "
      "column|bar|line|pie|area|\xE2\x80\xA6 (default column), subtype?, title?, at?: \"H2\", width?, height?} adds a "
      "chart bound to the PivotTable's report: categories are the innermost row items, series the column items "
      "\xC3\x97 value fields; it follows refreshes and layout changes \xE2\x86\x92 {chart, pivot, series}",
      insert_pivot_chart_command));
  out.push_back(query("pivot.fields", "PivotTable Fields", {},
      "{pivot?} \xE2\x86\x92 source fields (name, numeric, date, samples, areas) and the current layout",
      pivot_fields_command));
  // The same handler as `pivot.fields` under a second id, which has a place in a menu where the
  // first has none.
  out.push_back(query("pivot.fieldList", "Field List", {"PivotTable Analyze", "Show"}, "{pivot?} (same as pivot.fields)",
      pivot_fields_command));
  out.push_back(query("pivot.list", "PivotTables", {}, "{} \xE2\x86\x92 every PivotTable in the workbook",
      pivot_list_command));
  out.push_back(changing(none, "pivot.addField", "Add Field", {},
      "{pivot?, field, area: rows|columns|values|filters, func?: "
      "sum|count|average|max|min|product|countNumbers|stdDev|stdDevP|var|varP, name?, position?: index, replace?}",
      add_field_command));
  out.push_back(changing(none, "pivot.removeField", "Remove Field", {},
      "{pivot?, field (or value caption), area?: rows|columns|values|filters, replace?}", remove_field_command));
  out.push_back(changing(none, "pivot.moveField", "Move Field", {},
      "{pivot?, field (\"\xCE\xA3 Values\" moves the value fields between rows and columns; in columns it stays after "
      "the last field), from: rows|columns|values|filters, to: rows|columns|values|filters, position?: index, replace?}",
      move_field_command));
  out.push_back(changing(none, "pivot.valueSettings", "Value Field Settings", {"PivotTable Analyze", "Active Field"},
      "{pivot?, field: caption or source field | index: n, func?, name?, showAs?: "
      "normal|percentOfGrandTotal|percentOfColumnTotal|percentOfRowTotal|runningTotal|rank, numberFormat?: \"#,##0\" "
      "| null, replace?}",
      value_settings_command));
  out.push_back(changing(none, "pivot.filter", "Filter Items", {},
      "{pivot?, field, selected: [\"East\", ..] | null (all), replace?}", filter_command));
  out.push_back(changing(none, "pivot.sort", "Sort Field", {}, "{pivot?, field, order: asc|desc|none, replace?}",
      sort_command));
  out.push_back(changing(none, "pivot.group", "Group Field", {"PivotTable Analyze", "Group"},
      "{pivot?, field, by: years|quarters|months|days|none, replace?}", group_command));
  out.push_back(changing(none, "pivot.collapse", "Expand/Collapse Field", {"PivotTable Analyze", "Active Field"},
      "{pivot?, field, items?: [labels] (default: all), collapse?: true, replace?}", collapse_command));
  out.push_back(changing(none, "pivot.layout", "PivotTable Layout", {"PivotTable Design", "Layout"},
      "{pivot?, layout?: compact|outline|tabular, grandTotalsRows?: bool, grandTotalsCols?: bool, subtotals?: "
      "bool|top|bottom|none, style?: \"PivotStyleLight16\", showHeaders?: bool, replace?}",
      layout_command));
  out.push_back(changing(none, "pivot.grandTotals", "Grand Totals", {"PivotTable Design", "Layout"},
      "{pivot?, mode?: off|on|rows|columns, rows?: bool, cols?: bool}", grand_totals_command));
  out.push_back(changing(none, "pivot.subtotals", "Subtotals", {"PivotTable Design", "Layout"},
      "{pivot?, mode: none|top|bottom}", subtotals_command));
  // This record and `pivot.style` below go straight to `layout_command`, so they accept all of its
  // parameters even though their texts mention only the one they are meant for.
  out.push_back(changing(none, "pivot.reportLayout", "Report Layout", {"PivotTable Design", "Layout"},
      "{pivot?, layout: compact|outline|tabular}", layout_command));
  out.push_back(changing(none, "pivot.style", "PivotTable Styles", {"PivotTable Design", "PivotTable Styles"},
      "{pivot?, style: \"PivotStyleMedium9\"}", layout_command));
  // The two refresh commands are the only records here with a shortcut; the others pass `none`.
  out.push_back(changing("Alt+F5", "pivot.refresh", "Refresh", {"PivotTable Analyze", "Data"}, "{pivot?, replace?}",
      refresh_command));
  out.push_back(changing("Cmd+Alt+F5", "data.refreshAll", "Refresh All", {"Data", "Queries & Connections"},
      "{replace?} refreshes every PivotTable \xE2\x86\x92 {refreshed, errors}", refresh_all_command));
  out.push_back(changing(none, "pivot.changeSource", "Change Data Source", {"PivotTable Analyze", "Data"},
      "{pivot?, source: \"Sheet1!$A$1:$E$300\" | table name, replace?} (fields missing from the new source are removed)",
      change_source_command));
  out.push_back(changing(none, "pivot.delete", "Delete PivotTable", {"PivotTable Analyze", "Actions"},
      "{pivot?} clears the report and removes the PivotTable", delete_pivot_command));
  return out;
}

}  // namespace tavix
