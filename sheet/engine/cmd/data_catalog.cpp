// The data family's catalogue: the Data tab's sorting, filtering and data
// tools, in their fixed order.
#include <optional>
#include <vector>

#include "sheet/engine/cmd/data_filter.h"
#include "sheet/engine/cmd/data_outline.h"
#include "sheet/engine/cmd/data_sort.h"
#include "sheet/engine/cmd/data_tools.h"
#include "sheet/engine/cmd/data_validation.h"
#include "sheet/engine/cmd/flash_fill.h"
#include "sheet/engine/command.h"
#include "sheet/engine/execute.h"

namespace tavix {

namespace {

// Flash fill from the Data tab is the editing command under another id.
CommandResult data_flash_fill_command(EngineState& state, const JsonValue& params) {
  // Runs through the dispatcher by id, so no flash-fill handler is called directly and the result
  // or error comes back just as the editing command gives it. The id is a plain string that the
  // compiler can't check: if "edit.flashFill" is renamed, this line has to follow. The parameters
  // arrive by const reference, so a copy is made to pass on.
  return execute_command(state, "edit.flashFill", JsonValue(params));
}

}  // namespace

// Builds a new list on each call, with the records in the order written below, so moving an entry
// changes the catalogue's order. Each record ties an id to its label, menu path, parameter text,
// availability check and handler. The two closing flags are true for nearly all records;
// `data.validate` has both false and `data.circleInvalid` has only the second false, so copy a
// neighbouring entry with care.
std::vector<CommandRecord> data_catalog() {
  // Stands in the shortcut position of records that have no key. Only `data.filter`, `data.group`
  // and `data.ungroup` give a shortcut there.
  constexpr std::optional<std::string_view> none;
  // Tab first, then the group within it. Records that pass `{}` instead of a path, such as
  // `data.filterBy`, `data.validate` and `data.showLevels`, have an id and a handler but no place
  // in the menus.
  const std::vector<std::string_view> sort_filter{"Data", "Sort & Filter"};
  // Flash Fill sits under this path too, although its work is done by an editing command. Circle
  // Invalid Data spells out its own path, which goes one level deeper.
  const std::vector<std::string_view> tools{"Data", "Data Tools"};
  const std::vector<std::string_view> outline{"Data", "Outline"};
  // Every record below carries this same check. The filter handlers still test for a missing
  // window themselves, so they don't depend on the check having run.
  const AvailabilityCheck W = requires_workbook;
  // The parameter text is a literal kept apart from the code that reads the parameters, so a
  // parameter added to or renamed in a handler must be changed here by hand as well.
  return {
      command_record(none, "data.sortAscending", "Sort A to Z", sort_filter, "{range?, column?: \"B\"}", W,
                     sort_ascending_command, true, true),
      command_record(none, "data.sortDescending", "Sort Z to A", sort_filter, "{range?, column?}", W,
                     sort_descending_command, true, true),
      command_record(none, "data.sort", "Sort\u2026", sort_filter,
                     "{range?, header?: bool, keys: [{column: \"B\", order: asc|desc, by?: "
                     "values|cellColor|fontColor, customList?: [..]}], orientation?: rows|columns, matchCase?}",
                     W, sort_command, true, true),
      command_record("Ctrl+Shift+L", "data.filter", "Filter", sort_filter,
                     "{range?} toggles AutoFilter on the current region", W, filter_command, true, true),
      command_record(none, "data.filterBy", "Filter Column", {},
                     "{column: \"B\" (or 0-based offset), values?: [..], blanks?: bool, custom?: {op: \">\", value: "
                     "\"10\", op2?, value2?, and?}, top?: {count, bottom?, percent?}, aboveAverage?: bool, clear?: "
                     "bool}",
                     W, filter_by_command, true, true),
      command_record(none, "data.clearFilter", "Clear", sort_filter, "{}", W, clear_filter_command, true, true),
      command_record(none, "data.reapply", "Reapply", sort_filter, "{}", W, reapply_filter_command, true, true),
      command_record(none, "data.removeDuplicates", "Remove Duplicates", tools,
                     "{range?, columns?: [\"A\",\"C\"], header?: bool}", W, remove_duplicates_command, true, true),
      command_record(none, "data.textToColumns", "Text to Columns", tools,
                     "{range?, delimiters?: [\",\", \"\\t\", \" \", \";\"], other?: \"|\", fixedWidths?: [5, 10], "
                     "treatConsecutive?: bool, textQualifier?: \"\\\"\", destination?: \"B1\"}",
                     W, text_to_columns_command, true, true),
      command_record(none, "data.validation", "Data Validation\u2026", tools,
                     "{range?, type: any|whole|decimal|list|date|time|textLength|custom, operator?: "
                     "between|notBetween|equal|notEqual|greater|less|greaterOrEqual|lessOrEqual, formula1, formula2?, "
                     "ignoreBlank?, dropdown?, inputTitle?, inputMessage?, errorStyle?: stop|warning|information, "
                     "errorTitle?, errorMessage?, showInput?: bool, showError?: bool, clear?: bool}",
                     W, validation_command, true, true),
      command_record(none, "data.validate", "Check Value Against Validation", {},
                     "{cell?, input} \u2192 {ok, message?}", W, validate_command, false, false),
      command_record(none, "data.circleInvalid", "Circle Invalid Data", {"Data", "Data Tools", "Data Validation"},
                     "{} \u2192 invalid cells", W, circle_invalid_command, true, false),
      command_record("Alt+Shift+Right", "data.group", "Group", outline,
                     "{rows?: \"2:5\" | cols?: \"B:C\" | by?: rows|cols (the selection's rows or columns; a block of "
                     "cells groups rows by default)}",
                     W, outline_group_command, true, true),
      command_record("Alt+Shift+Left", "data.ungroup", "Ungroup", outline, "{rows? | cols? | by?: rows|cols}", W,
                     outline_ungroup_command, true, true),
      command_record(none, "data.hideDetail", "Hide Detail", outline,
                     "{rows? | cols? | by?, level?: 1-7} (the innermost group, or the one at `level`, holding the lines "
                     "or summarised by them)",
                     W, hide_detail_command, true, true),
      command_record(none, "data.showDetail", "Show Detail", outline, "{rows? | cols? | by?, level?: 1-7}", W,
                     show_detail_command, true, true),
      command_record(none, "data.showLevels", "Show Outline Levels", {},
                     "{rows?: 1-8, cols?: 1-8} (1 shows only the top-level summaries, as the outline's level buttons)",
                     W, show_levels_command, true, true),
      command_record(none, "data.subtotal", "Subtotal", outline,
                     "{range?, groupBy: \"A\", function?: sum|count|average|max|min|product, columns: [\"C\"], header?: "
                     "true}",
                     W, subtotal_command, true, true),
      command_record(none, "data.flashFill", "Flash Fill", tools, "{range?}", W, data_flash_fill_command, true,
                     true),
  };
}

}  // namespace tavix
