// What the pivot command files share: finding the pivot table a command
// works on, area and function words, the field placement rules and the
// course of a changing command (edit session, source, change, refresh).
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/cmd/pivot_commands.h"
#include "sheet/engine/command.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/pivot_shared.h"

namespace tavix {

struct PivotAt {
  std::size_t sheet;
  std::size_t index;
};

std::string pivot_lower(std::string_view s);

// By `pivot` (a name, ASCII case ignored, or an id), active sheet first;
// else the active sheet's pivot table at the active cell, else its last.
std::expected<PivotAt, std::string> resolve_pivot_table(const EngineState& state, const JsonValue& params);
// "rows", "columns", "values" or "filters" from the word under `key`.
std::expected<std::string, std::string> parse_pivot_area(std::string_view command, const JsonValue& params,
                                                         std::string_view key);
// "Sum of Sales".
std::string pivot_value_caption(PivotFunction f, std::string_view field);

// Runs `edit` in one edit session on the pivot table the parameters name
// (resolve_pivot_table), once the working copy is known to hold it; else
// "There's no such PivotTable.".
CommandResult edit_pivot_table(EngineState& state, const JsonValue& params,
                               FunctionRef<CommandResult(EditSession&, const PivotAt&)> edit);

// A change of a copy of the record, given the source just read; it may add
// keys to the result object.
using PivotChange = std::function<std::expected<void, std::string>(PivotTable&, const PivotSourceData&, JsonValue&)>;
// The whole course: resolve, `replace`, session, lookup, source, change,
// store, refresh, commit; the result gets "range".
CommandResult change_pivot(EngineState& state, const JsonValue& params, const PivotChange& change);

// The caption itself when `used` says no value field has it, else the first
// of caption2 ... caption9999 that none has (the caption when all are used).
std::string unique_value_caption(std::string caption, const std::function<bool(std::string_view)>& used);
// Takes the first entry of the field out of rows (or columns); the value
// block's position on that axis follows.
std::optional<PivotField> take_from_axis(PivotTable& p, bool rows, std::string_view name);
// Takes every entry of the field out of rows, then columns; the first one
// taken is answered.
std::optional<PivotField> take_axis_field(PivotTable& p, std::string_view name);
// Places a source or calculated field into an area; the stored name.
std::expected<std::string, std::string> place_pivot_field(std::string_view command, PivotTable& p,
                                                          const PivotSourceData& src, std::string_view field,
                                                          std::string_view area, std::optional<PivotFunction> func,
                                                          std::optional<std::string_view> caption,
                                                          std::optional<uint32_t> position);
std::optional<PivotDateGroup> parse_date_grouping(std::string_view word);
PivotField* find_axis_field(PivotTable& p, std::string_view name);
// [{name, formula}] of the calculated fields, in their order.
JsonValue calculated_fields_json(const PivotTable& p);
// Labels from JSON: null "(blank)", a text itself, anything else its JSON.
std::vector<std::string> json_labels(const JsonValue& v);

// The source text of a new pivot table: `source` (or `range`), a bare range
// qualified with the active sheet; else the table at the active cell; else
// the selection cut to the used area, or the current region.
std::expected<std::string, std::string> resolve_new_pivot_source(const WorkbookWindow& window, const JsonValue& params);
// That source text and the source read from the window's workbook, a bare
// reference read on the sheet `active`.
struct NewPivotSource {
  std::string text;
  PivotSourceData data;
};
std::expected<NewPivotSource, std::string> load_new_pivot_source(const WorkbookWindow& window, const JsonValue& params,
                                                                 std::size_t active);

// Handlers living in other files of the family.
CommandResult recommended_pivots_command(EngineState& state, const JsonValue& params);
CommandResult insert_pivot_chart_command(EngineState& state, const JsonValue& params);
CommandResult insert_pivot_table(EngineState& state, const JsonValue& params);
CommandResult summarize_table_as_pivot(EngineState& state, const JsonValue& params);
CommandResult pivot_fields_command(EngineState& state, const JsonValue& params);
CommandResult pivot_list_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
