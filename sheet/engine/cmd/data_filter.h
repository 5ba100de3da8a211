// The sheet's AutoFilter: evaluating its criteria (rows that fail are
// hidden, rows that pass are shown; nothing else changes) and the commands
// that switch it on and off, set one column's criterion, clear and reapply.
//
// The criteria are kept in the sheet record, so they travel with the
// workbook through saving and reopening; hidden rows stay hidden until a
// command evaluates the criteria again or removes the filter.
#pragma once

#include <cstddef>
#include <string_view>

#include "sheet/core/value.h"
#include "sheet/engine/command.h"
#include "sheet/model/workbook.h"

namespace tavix {

// Evaluates the AutoFilter of the sheet at `sheet` (none: nothing happens)
// and writes the `hidden` flags of its data rows.
void apply_autofilter(Workbook& workbook, std::size_t sheet);

// Whether one custom condition holds for a cell: `number` is used when the
// cell's value is a number (kind Number).
bool match_custom_condition(ValueKind kind, std::string_view cell_text, double number, std::string_view op,
                            std::string_view value);

CommandResult filter_command(EngineState& state, const JsonValue& params);
CommandResult filter_by_command(EngineState& state, const JsonValue& params);
CommandResult clear_filter_command(EngineState& state, const JsonValue& params);
CommandResult reapply_filter_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
