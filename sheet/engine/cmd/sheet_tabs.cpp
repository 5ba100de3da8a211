// Inserting, deleting, renaming, moving and copying sheets.
//
// The rest of a workbook refers to a sheet in two ways, and each command
// keeps both consistent: by position (the scope of a defined name, the
// active sheet, the window's stored selections) and by name (formulas,
// defined names and chart texts). Positions are remapped inside the edit;
// names are rewritten through the formula rewrites of sheet/formula, and a
// text that does not parse is left exactly as it was.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "common/text/white_space.h"
#include "sheet/engine/cmd/shared_routines.h"
#include "sheet/engine/cmd/review_helpers.h"
#include "sheet/engine/cmd/sheet_structure.h"
#include "sheet/engine/command_routines.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/list_filters.h"
#include "sheet/engine/params.h"
#include "sheet/formula/parser.h"
#include "sheet/formula/print.h"
#include "sheet/formula/rewrite.h"
#include "sheet/model/sheet_name.h"

namespace tavix {

namespace {

constexpr std::string_view kRename = "sheet.rename";
constexpr std::string_view kMove = "sheet.move";

// The selection of a sheet just made active by a structure edit.
void select_a1(EditSession& session) { select_single_cell(session, CellRef{}); }

std::size_t visible_sheet_count(const Workbook& workbook) {
  return static_cast<std::size_t>(std::count_if(workbook.sheets.begin(), workbook.sheets.end(), [](const auto& s) {
    return s->visibility == SheetVisibility::Visible;
  }));
}

// The active window's workbook, refused when its structure is protected.
std::expected<const Workbook*, std::string> unprotected_workbook(const EngineState& state) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  if (window->workbook->protected_structure) return command_message(std::string(kWorkbookProtected));
  return window->workbook.get();
}

// A text of a chart series renamed, or none when it is kept.
std::optional<std::string> renamed_series_text(const std::string& text, std::string_view old_name,
                                               std::string_view new_name) {
  std::string out = rename_sheet_in_formula_text(old_name, new_name, text);
  if (out == text) return std::nullopt;
  return out;
}

// Renames the sheet in the references the objects of the sheet at `index`
// keep: chart series (formula texts), the pivot table of a pivot chart,
// pivot table sources and sparkline data. A bare name in those is a pivot
// table, a table or a defined name, never a sheet. The sheet is written only
// when a text changes.
void rename_in_objects(Workbook& workbook, std::size_t index, std::string_view old_name, std::string_view new_name) {
  const Sheet* sheet = workbook.sheet(index);
  if (sheet->charts.empty() && sheet->pivots.empty() && sheet->sparklines.empty()) return;
  std::vector<Chart> charts = sheet->charts;
  std::vector<PivotTable> pivots = sheet->pivots;
  std::vector<Sparkline> sparklines = sheet->sparklines;
  bool changed = false;
  auto rename = [&](std::string& text) {
    if (auto out = renamed_series_text(text, old_name, new_name)) {
      text = std::move(*out);
      changed = true;
    }
  };
  auto rename_reference = [&](std::string& text) {
    if (auto out = rename_sheet_in_reference_text(text, old_name, new_name, true)) {
      text = std::move(*out);
      changed = true;
    }
  };
  for (Chart& chart : charts) {
    for (Series& series : chart.series) {
      rename(series.values);
      if (series.categories) rename(*series.categories);
      if (series.name) rename(*series.name);
    }
    if (chart.pivot) rename_reference(*chart.pivot);
  }
  for (PivotTable& pivot : pivots) rename_reference(pivot.source);
  for (Sparkline& sparkline : sparklines) rename_reference(sparkline.source);
  if (!changed) return;
  Sheet* out = workbook.sheet_mut(index);
  out->charts = std::move(charts);
  out->pivots = std::move(pivots);
  out->sparklines = std::move(sparklines);
}

// The name of a copy of the sheet `source`: "Name (n)" for the smallest
// n >= 2 free in the workbook, the source's name cut so the whole stays
// within the sheet-name length.
std::string copy_name(const Workbook& workbook, std::string_view source) {
  for (uint64_t n = 2;; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    const std::size_t suffix_chars = utf8::count(suffix);
    const std::size_t keep = suffix_chars >= kMaxSheetNameChars ? 0 : kMaxSheetNameChars - suffix_chars;
    std::string candidate(trim_unicode_end(utf8::first_chars(source, keep)));
    candidate += suffix;
    if (!workbook.sheet_index(candidate)) return candidate;
  }
}

}  // namespace

// --- insert

CommandResult insert_sheet_command(EngineState& state, const JsonValue& params) {
  auto workbook = unprotected_workbook(state);
  if (!workbook) return std::unexpected(std::move(workbook.error()));
  const std::vector<std::string_view> names = (*workbook)->sheet_names();
  // The name is used exactly as given: a new sheet may keep its spaces.
  std::string name;
  if (auto given = param_str(params, "name")) {
    name = std::string(*given);
  } else {
    name = unused_sheet_name(names);
  }
  if (auto refused = validate_typed_sheet_name(names, name, false, 0)) return command_message(std::string(*refused));
  const uint64_t requested = param_u64(params, "before").value_or((*workbook)->active_sheet + 1);

  std::size_t position = 0;
  auto result = run_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& wb = session.workbook;
    position = static_cast<std::size_t>(std::min<uint64_t>(requested, wb.sheets.size()));
    wb.sheets.insert(wb.sheets.begin() + static_cast<std::ptrdiff_t>(position), Shared<Sheet>::make(name));
    // Names stay with their sheets.
    if (std::any_of(wb.names->begin(), wb.names->end(), [&](const DefinedName& n) { return n.scope >= position; })) {
      for (DefinedName& n : wb.names.mut()) {
        if (n.scope && *n.scope >= position) ++*n.scope;
      }
    }
    wb.active_sheet = position;
    select_a1(session);
    session.full_recalc = true;
    JsonValue out = JsonValue::object();
    out["index"] = position;
    out["name"] = name;
    return out;
  });
  if (!result) return result;
  WorkbookWindow& window = *state.active_window();
  std::vector<SheetSelection>& stored = window.sheet_selections;
  stored.insert(stored.begin() + static_cast<std::ptrdiff_t>(std::min(position, stored.size())), SheetSelection{});
  return result;
}

// --- delete

CommandResult delete_sheet_command(EngineState& state, const JsonValue& params) {
  auto target = param_sheet_range(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const std::size_t p = *target;
  auto workbook = unprotected_workbook(state);
  if (!workbook) return std::unexpected(std::move(workbook.error()));
  // Counted over every sheet: a hidden sheet may not go either while only
  // one sheet is visible.
  if (visible_sheet_count(**workbook) < 2) return command_message(std::string(kOneVisibleSheet));

  auto result = run_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& wb = session.workbook;
    // The old order, the deleted sheet still among them, for the 3-D ends.
    std::vector<std::string> old_names;
    for (const auto& sheet : wb.sheets) old_names.push_back(sheet->name);
    const std::vector<std::string_view> old_views(old_names.begin(), old_names.end());
    const std::string deleted = old_names[p];
    auto drop_shape = [&](FormulaExpr e) { return drop_sheet_references(std::move(e), deleted, old_views); };
    auto drop = [&](std::size_t, FormulaExpr e) { return drop_shape(std::move(e)); };

    wb.sheets.erase(wb.sheets.begin() + static_cast<std::ptrdiff_t>(p));
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
      ShapeRewriter by_shape = ShapeRewriter::whole_shape(drop_shape);
      rewrite_sheet_formulas(wb, s, drop, StoreRewritten::Always, {}, nullptr, &by_shape);
    }

    // The deleted sheet's own names go with it; the others follow the
    // sheets that move down.
    std::vector<DefinedName> names = *wb.names;
    remove_sheet_names(names, p);
    for (DefinedName& kept : names) {
      if (kept.scope && *kept.scope > p) --*kept.scope;
      // Only a name whose references changed takes the printed text.
      if (auto parsed = parse_formula(kept.formula)) {
        const FormulaExpr before = *parsed;
        const FormulaExpr after = drop(0, std::move(*parsed));
        if (!(after == before)) kept.formula = formula_to_text(after);
      }
    }
    if (names != *wb.names) wb.names.mut() = std::move(names);

    const uint64_t a = wb.active_sheet;
    const uint64_t n = wb.sheets.size();
    if (a >= n || a > p) wb.active_sheet = std::min(n == 0 ? 0 : n - 1, a == 0 ? 0 : a - 1);
    select_a1(session);
    session.full_recalc = true;
    return JsonValue();
  });
  if (!result) return result;
  std::vector<SheetSelection>& stored = state.active_window()->sheet_selections;
  if (p < stored.size()) stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(p));
  return result;
}

// --- rename

CommandResult rename_sheet_command(EngineState& state, const JsonValue& params) {
  auto target = param_sheet_range(state, params);
  if (!target) return std::unexpected(std::move(target.error()));
  const std::size_t p = *target;
  auto given = param_str(params, "name");
  if (!given) return invalid_params(kRename, missing_param_detail("name"));
  const std::string name(trim_unicode(*given));
  auto workbook = unprotected_workbook(state);
  if (!workbook) return std::unexpected(std::move(workbook.error()));
  const std::vector<std::string_view> names = (*workbook)->sheet_names();
  // The sheet's own name is no clash: a rename may change only the case.
  if (auto refused = validate_typed_sheet_name(names, name, true, p)) return command_message(std::string(*refused));

  return run_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& wb = session.workbook;
    const std::string old_name = wb.sheet(p)->name;
    wb.sheet_mut(p)->name = name;
    auto rename_shape = [&](FormulaExpr e) { return rename_sheet_references(std::move(e), old_name, name); };
    auto rename = [&](std::size_t, FormulaExpr e) { return rename_shape(std::move(e)); };
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
      ShapeRewriter by_shape = ShapeRewriter::whole_shape(rename_shape);
      rewrite_sheet_formulas(wb, s, rename, StoreRewritten::WhenChanged, {}, nullptr, &by_shape);
      rename_in_objects(wb, s, old_name, name);
    }
    std::vector<DefinedName> defined = *wb.names;
    for (DefinedName& n : defined) {
      if (auto text = rewrite_formula_text(n.formula, 0, rename)) n.formula = std::move(*text);
    }
    if (defined != *wb.names) wb.names.mut() = std::move(defined);
    session.full_recalc = true;
    return JsonValue();
  });
}

// --- move and copy

CommandResult move_sheet_command(EngineState& state, const JsonValue& params) {
  auto source = param_sheet_range(state, params);
  if (!source) return std::unexpected(std::move(source.error()));
  const std::size_t s = *source;
  const bool copy = param_bool(params, "copy").value_or(false);
  const auto to = param_u64(params, "to");
  if (!to) return invalid_params(kMove, missing_param_detail("to"));
  auto workbook = unprotected_workbook(state);
  if (!workbook) return std::unexpected(std::move(workbook.error()));

  std::size_t position = 0;
  auto result = run_edit(state, [&](EditSession& session) -> CommandResult {
    Workbook& wb = session.workbook;
    const std::size_t c = wb.sheets.size();
    if (s >= c) return invalid_params(kMove, "no such sheet");
    if (copy) {
      position = static_cast<std::size_t>(std::min<uint64_t>(*to, c));
      Sheet sheet = *wb.sheets[s];
      // A table name is unique in the workbook: the copy keeps the cells
      // and leaves the tables behind.
      sheet.tables.clear();
      const std::string source_name = sheet.name;
      sheet.name = copy_name(wb, source_name);
      std::vector<DefinedName> added = copy_sheet_scoped_names(*wb.names, s, source_name, position, sheet.name);
      const bool shifts = std::any_of(wb.names->begin(), wb.names->end(),
                                      [&](const DefinedName& n) { return n.scope >= position; });
      if (shifts || !added.empty()) {
        std::vector<DefinedName>& names = wb.names.mut();
        for (DefinedName& n : names) {
          if (n.scope && *n.scope >= position) ++*n.scope;
        }
        names.insert(names.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
      }
      wb.sheets.insert(wb.sheets.begin() + static_cast<std::ptrdiff_t>(position), Shared<Sheet>::make(std::move(sheet)));
    } else {
      position = static_cast<std::size_t>(std::min<uint64_t>(*to, c - 1));
      Shared<Sheet> sheet = std::move(wb.sheets[s]);
      wb.sheets.erase(wb.sheets.begin() + static_cast<std::ptrdiff_t>(s));
      wb.sheets.insert(wb.sheets.begin() + static_cast<std::ptrdiff_t>(position), std::move(sheet));
      // No text changes: references name sheets, and a 3-D range covers
      // whatever lies between its ends in the new order.
      auto remap = [&](uint64_t scope) -> uint64_t {
        if (scope == s) return position;
        if (s < scope && scope <= position) return scope - 1;
        if (position <= scope && scope < s) return scope + 1;
        return scope;
      };
      const bool moves = std::any_of(wb.names->begin(), wb.names->end(),
                                     [&](const DefinedName& n) { return n.scope && remap(*n.scope) != *n.scope; });
      if (moves) {
        for (DefinedName& n : wb.names.mut()) {
          if (n.scope) n.scope = remap(*n.scope);
        }
      }
    }
    wb.active_sheet = position;
    session.full_recalc = true;
    return JsonValue();
  });
  if (!result) return result;
  // The stored selections follow their sheets: a moved sheet takes its
  // entry along, a copy starts with a fresh one.
  std::vector<SheetSelection>& stored = state.active_window()->sheet_selections;
  if (copy) {
    if (position <= stored.size()) stored.insert(stored.begin() + static_cast<std::ptrdiff_t>(position), SheetSelection{});
  } else if (s < stored.size()) {
    SheetSelection moved = std::move(stored[s]);
    stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(s));
    stored.insert(stored.begin() + static_cast<std::ptrdiff_t>(std::min(position, stored.size())), std::move(moved));
  }
  return result;
}

}  // namespace tavix
