// The slicer commands: inserting a panel over a table column, toggling and
// clearing its selection, deleting it; and the filter synchronisation that
// turns a selection into the column's AutoFilter criterion.
#include "sheet/engine/slicers.h"

#include <algorithm>
#include <optional>

#include "sheet/engine/cmd/data_filter.h"
#include "sheet/engine/cmd/family_helpers.h"
#include "sheet/engine/command_routines.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/params.h"
#include "sheet/engine/pivot_report.h"

namespace tavix {

namespace {

// Both sizes are fallbacks for a caller that passes no `width` or `height`; clamp_size returns
// them as they are and clamps only a passed number.
constexpr float kDefaultWidth = 168;
constexpr float kDefaultHeight = 200;
constexpr float kPanelOffset = 4;

// Names and values match with ASCII letters folded, every other byte exact.
bool same_text(std::string_view a, std::string_view b) noexcept { return pivot_name_equal(a, b); }

// Returns the first match as a pointer into `sheet.tables`, or null, so it is only good while that
// vector stays unchanged.
const Table* table_named(const Sheet& sheet, std::string_view name) {
  for (const Table& t : sheet.tables) {
    if (same_text(t.name, name)) return &t;
  }
  return nullptr;
}

// The index counts from the table's first column; callers add `range.start.col` to get a sheet
// column.
std::optional<std::size_t> column_named(const Table& table, std::string_view name) {
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (same_text(table.columns[i].name, name)) return i;
  }
  return std::nullopt;
}

// The AutoFilter's column offset of a sheet column; 0 left of its range.
uint32_t filter_offset(const AutoFilter& filter, uint64_t sheet_column) {
  // With a filter starting at column 3, sheet column 5 gives offset 2. The comparison comes first
  // because the unsigned subtraction would wrap for a column left of the range.
  return sheet_column < filter.range.start.col ? 0 : uint32_t(sheet_column - filter.range.start.col);
}

float clamp_size(const JsonValue& params, std::string_view key, float fallback) {
  const auto v = param_number(params, key);
  if (!v) return fallback;
  return float(std::clamp(*v, double(kSlicerMinSize), double(kSlicerMaxSize)));
}

// Every parameter is checked and the slicer fully built before run_edit, so a refused parameter
// starts no edit. The new slicer gets no selection, which counts as everything selected, and the
// sheet's AutoFilter is left alone until the first toggle.
CommandResult insert_slicer(EngineState& state, const JsonValue& params) {
  auto target = param_sheet_range(state, params);
  if (!target) return std::unexpected(target.error());
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  const Sheet& sheet = *wb.sheet(*target);

  // A passed name must match a table on the target sheet; there is no fallback to the active cell
  // then. Without a name the first table containing the active cell is taken.
  const Table* table = nullptr;
  if (auto name = param_str(params, "table")) {
    table = table_named(sheet, *name);
  } else {
    for (const Table& t : sheet.tables) {
      if (t.range.contains(window->active_cell)) {
        table = &t;
        break;
      }
    }
  }
  if (table == nullptr) return command_message("Select a cell inside a table first, or pass `table`.");

  std::size_t column = 0;
  if (auto name = param_str(params, "column")) {
    auto found = column_named(*table, *name);
    if (!found) return slicer_column_error(*name);
    column = *found;
  } else {
    // Only this branch needs the check: column_named returns an index that exists, while the
    // default 0 would be out of range for `table->columns[column]` below.
    if (table->columns.empty()) return invalid_params("insert.slicer", "the table has no columns");
    const uint32_t c = window->active_cell.col;
    // For a table of 3 columns starting at column 2, active column 4 picks index 2, while column 5
    // gives 3, fails the size test and leaves the default 0. The start test must come first to
    // keep the subtraction from wrapping.
    if (c >= table->range.start.col && c - table->range.start.col < table->columns.size()) {
      column = c - table->range.start.col;
    }
  }

  auto at = param_cell_on_active_sheet(state, params, "at");
  if (!at) return std::unexpected(at.error());
  // By default the panel is anchored on the table's first row with one column left free: a table
  // ending at column 5 puts it at column 7, capped at kMaxCol.
  const CellRef cell =
      at->value_or(CellRef{table->range.start.row, std::min<uint32_t>(table->range.end.col + 2, kMaxCol)});

  uint32_t columns = param_u32(params, "columns").value_or(1);
  columns = std::clamp<uint32_t>(columns, 1, kSlicerMaxColumns);

  Slicer s;
  s.id = wb.next_object_id();
  // Table and column are kept by name, not by position, and are looked up again on each use; those
  // lookups must cope with a name that no longer matches.
  s.table = table->name;
  s.column = table->columns[column].name;
  s.caption = s.column;
  s.anchor = Anchor{cell, kPanelOffset, kPanelOffset, clamp_size(params, "width", kDefaultWidth),
                    clamp_size(params, "height", kDefaultHeight), AnchorMode::MoveOnly};
  s.columns = columns;
  const std::size_t sheet_index = *target;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    auto out_or = sheet_mut_or_error(session.workbook, sheet_index);
    if (!out_or) return command_message(out_or.error());
    Sheet* out = *out_or;
    // Appending matters: resolve_slicer takes the last slicer when no id is passed, so the newest
    // panel becomes the default target.
    out->slicers.push_back(s);
    JsonValue result = JsonValue::object();
    result["slicer"] = s.id;
    return result;
  });
}

// Stores a new selection on the active sheet's slicer and filters with it.
CommandResult store_selection(EngineState& state, const SlicerAt& at,
                              const std::optional<std::vector<std::string>>& selected) {
  // The selection and the filter change in one edit. The selection must be written first, because
  // sync_slicer_filter reads it back from the sheet, finding the slicer by id rather than by
  // index.
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    const std::size_t active = session.workbook.active_sheet;
    auto sheet_or = sheet_mut_or_error(session.workbook, active);
    if (!sheet_or) return command_message(sheet_or.error());
    Sheet* sheet = *sheet_or;
    if (at.index < sheet->slicers.size()) sheet->slicers[at.index].selected = selected;
    sync_slicer_filter(session.workbook, active, at.id);
    return JsonValue();
  });
}

// Works out the next selection and hands it to store_selection. An empty optional means no filter,
// whereas a list, even an empty one, is an explicit selection.
CommandResult toggle_slicer(EngineState& state, const JsonValue& params) {
  auto at = resolve_slicer(state, params);
  if (!at) return std::unexpected(at.error());
  const auto value = param_str(params, "value");
  if (!value) return invalid_params("slicer.toggle", "missing `value`");
  const bool multi = param_bool(params, "multi").value_or(false);
  const Workbook& wb = *state.active_window()->workbook;
  const std::size_t active = wb.active_sheet;
  const auto& slicers = wb.sheet(active)->slicers;
  if (at->index >= slicers.size()) return invalid_params("slicer.toggle", "no slicer");
  const Slicer s = slicers[at->index];
  const std::vector<std::string> values = slicer_column_values(wb, active, s.table, s.column);
  auto matches = [&](const std::string& t) { return same_text(t, *value); };
  // The check runs against the texts the column shows now. Blank cells are not among them, so a
  // blank cannot be toggled.
  if (std::none_of(values.begin(), values.end(), matches)) {
    return invalid_params("slicer.toggle", "value is not in the column");
  }

  std::optional<std::vector<std::string>> next;
  if (!multi) {
    // A plain toggle selects the value alone, and repeating it lifts the filter: from {East,
    // West}, toggling East gives {East}, and toggling East again leaves `next` empty.
    const bool only_this = s.selected && s.selected->size() == 1 && matches(s.selected->front());
    if (!only_this) next = std::vector<std::string>{std::string(*value)};
  } else {
    // No stored selection stands for all values, so the first multi toggle removes one: with East,
    // West and North in the column, toggling East stores {West, North}. Removing the last
    // remaining value stores an empty list, not an empty optional.
    std::vector<std::string> list = s.selected ? *s.selected : values;
    if (auto it = std::find_if(list.begin(), list.end(), matches); it != list.end()) {
      list.erase(it);
    } else {
      list.emplace_back(*value);
    }
    // A list covering the whole column collapses to no selection, so values added later are not
    // filtered out. The size test keeps a list explicit when it also carries a text the column no
    // longer has.
    const bool everything =
        list.size() == values.size() && std::all_of(values.begin(), values.end(), [&](const std::string& v) {
          return std::any_of(list.begin(), list.end(), [&](const std::string& t) { return same_text(t, v); });
        });
    if (!everything) next = std::move(list);
  }
  return store_selection(state, *at, next);
}

CommandResult clear_slicer(EngineState& state, const JsonValue& params) {
  auto at = resolve_slicer(state, params);
  if (!at) return std::unexpected(at.error());
  // The empty optional makes sync_slicer_filter erase the column's criterion without adding
  // another; an empty list would add one that names no values.
  return store_selection(state, *at, std::nullopt);
}

CommandResult delete_slicer(EngineState& state, const JsonValue& params) {
  auto at = resolve_slicer(state, params);
  if (!at) return std::unexpected(at.error());
  const Workbook& wb = *state.active_window()->workbook;
  const std::size_t active = wb.active_sheet;
  // Resolved before the edit, since the slicer holds the only names that lead to the column. It
  // stays empty when the table or column is gone; the slicer is then still deleted, but no
  // criterion is removed.
  std::optional<uint64_t> sheet_column;
  {
    const Sheet& sheet = *wb.sheet(active);
    const Slicer& s = sheet.slicers[at->index];
    if (const Table* t = table_named(sheet, s.table)) {
      if (auto c = column_named(*t, s.column)) sheet_column = uint64_t(t->range.start.col) + *c;
    }
  }
  const uint32_t id = at->id;
  return run_edit(state, [&](EditSession& session) -> CommandResult {
    auto sheet_or = sheet_mut_or_error(session.workbook, active);
    if (!sheet_or) return command_message(sheet_or.error());
    Sheet* sheet = *sheet_or;
    std::erase_if(sheet->slicers, [&](const Slicer& s) { return s.id == id; });
    if (sheet->autofilter && sheet_column) sheet->autofilter->criteria.erase(filter_offset(*sheet->autofilter, *sheet_column));
    // Runs after the erase so that it works from the criteria that remain.
    apply_autofilter(session.workbook, active);
    return JsonValue();
  });
}

}  // namespace

// An id that matches nothing is an error and does not fall back to the last slicer. The returned
// index holds only while the slicer list is unchanged; the id also survives reordering.
std::expected<SlicerAt, std::string> resolve_slicer(const EngineState& state, const JsonValue& params) {
  const WorkbookWindow* window = state.active_window();
  if (window == nullptr) return no_workbook();
  const Workbook& wb = *window->workbook;
  const auto& slicers = wb.sheet(wb.active_sheet)->slicers;
  if (auto id = param_u32(params, "slicer")) {
    for (std::size_t i = 0; i < slicers.size(); ++i) {
      if (slicers[i].id == *id) return SlicerAt{i, slicers[i].id};
    }
  } else if (!slicers.empty()) {
    return SlicerAt{slicers.size() - 1, slicers.back().id};
  }
  return invalid_params("slicer", "no slicer on this sheet");
}

// Lists the column's distinct shown texts from top to bottom, each with the first cell showing it.
// A missing sheet, table, column or data range gives an empty list. Texts are compared exactly
// here, not through same_text, so "East" and "east" are two entries.
std::vector<SlicerColumnValue> slicer_column_entries(const Workbook& workbook, std::size_t sheet_index,
                                                     std::string_view table_name, std::string_view column_name) {
  std::vector<SlicerColumnValue> out;
  const Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return out;
  const Table* table = table_named(*sheet, table_name);
  if (table == nullptr) return out;
  const auto column = column_named(*table, column_name);
  const auto body = table->data_range();
  if (!column || !body) return out;
  const uint32_t col = table->range.start.col + uint32_t(*column);
  std::vector<std::string> texts;
  for (uint32_t r = body->start.row; r <= body->end.row; ++r) {
    texts.clear();
    shown_cell_texts(workbook, *sheet, r, std::span<const uint32_t>(&col, 1), texts, false);
    if (texts.empty() || texts.front().empty()) continue;
    // The duplicate test has to finish before the text is moved out; the clear at the top of the
    // loop then resets the moved-from string.
    if (std::none_of(out.begin(), out.end(), [&](const SlicerColumnValue& v) { return v.text == texts.front(); }))
      out.push_back({std::move(texts.front()), CellRef{r, col}});
  }
  return out;
}

std::vector<std::string> slicer_column_values(const Workbook& workbook, std::size_t sheet_index,
                                              std::string_view table_name, std::string_view column_name) {
  std::vector<std::string> out;
  for (SlicerColumnValue& v : slicer_column_entries(workbook, sheet_index, table_name, column_name))
    out.push_back(std::move(v.text));
  return out;
}

// Replaces the criterion of the slicer's column with its stored selection. If the slicer, its
// table or its column cannot be found, it returns without touching the workbook.
void sync_slicer_filter(Workbook& workbook, std::size_t sheet_index, uint32_t id) {
  const Sheet* shared = workbook.sheet(sheet_index);
  if (shared == nullptr) return;
  const auto s = std::find_if(shared->slicers.begin(), shared->slicers.end(), [&](const Slicer& x) { return x.id == id; });
  if (s == shared->slicers.end()) return;
  const Table* table = table_named(*shared, s->table);
  if (table == nullptr) return;
  const auto column = column_named(*table, s->column);
  if (!column) return;
  // Range, column and selection are copied out before sheet_mut, so nothing below reads through
  // `shared`, `table` or `s`.
  const RangeRef table_range = table->range;
  const uint64_t sheet_column = uint64_t(table_range.start.col) + *column;
  const std::optional<std::vector<std::string>> selected = s->selected;

  Sheet* sheet = workbook.sheet_mut(sheet_index);
  if (sheet == nullptr) return;
  // An existing AutoFilter keeps its range and its other criteria; only a sheet without one gets a
  // filter over the whole table.
  if (!sheet->autofilter) sheet->autofilter = AutoFilter{table_range, {}};
  AutoFilter& filter = *sheet->autofilter;
  // The offset counts from the filter's range, which may differ from the table's: with the filter
  // starting at column 1 and the table at 3, the table's column index 1 is sheet column 4 and
  // offset 3.
  const uint32_t offset = filter_offset(filter, sheet_column);
  // Erasing first serves both cases: it lifts the filter when nothing is selected, and it clears
  // the key because emplace on a map would keep an old entry.
  filter.criteria.erase(offset);
  if (selected) filter.criteria.emplace(offset, filter::Values{*selected, false});
  apply_autofilter(workbook, sheet_index);
}

// No stored selection makes every value selected; an empty list makes none selected.
bool slicer_value_selected(const Slicer& slicer, std::string_view value) noexcept {
  if (!slicer.selected) return true;
  return std::any_of(slicer.selected->begin(), slicer.selected->end(),
                     [&](const std::string& t) { return same_text(t, value); });
}

std::vector<CommandRecord> slicer_catalog() {
  using V = std::vector<std::string_view>;
  // Fixes the arguments the slicer commands share, among them the requires_workbook condition, so
  // the entries below differ only in id, label, menu, parameters and handler.
  auto record = [](std::string_view id, std::string_view label, V menu, std::string_view params, CommandHandler h) {
    return command_record(std::nullopt, id, label, std::move(menu), params, requires_workbook, h, true, true);
  };
  std::vector<CommandRecord> out;
  out.push_back(record("insert.slicer", "Slicer", {"Insert", "Filters"},
                       "{table?, column?: \"Region\", columns?: 1, at?: \"H2\", width?, height?}", insert_slicer));
  out.push_back(record("table.insertSlicer", "Insert Slicer", {"Table", "Tools"},
                       "{table?, column?: \"Region\", columns?: 1, at?, width?, height?}", insert_slicer));
  out.push_back(record("slicer.toggle", "Toggle Slicer Value", {}, "{slicer?: id, value: \"East\", multi?: false}",
                       toggle_slicer));
  // Two ids share one handler, since selecting all values and clearing the filter are the same
  // state: no stored selection.
  out.push_back(record("slicer.selectAll", "Clear Slicer Filter", {}, "{slicer?: id}", clear_slicer));
  out.push_back(record("slicer.clear", "Clear Slicer Filter", {}, "{slicer?: id}", clear_slicer));
  out.push_back(record("slicer.delete", "Delete Slicer", {}, "{slicer?: id}", delete_slicer));
  return out;
}

}  // namespace tavix
