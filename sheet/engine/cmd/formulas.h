// The formulas tab: its command records and the requests its commands make
// of the interface.
//
// `formulas_records` lists every record of the family in its fixed order,
// with its texts and flags, whether its handler has landed or not; the
// family's catalogue (`formulas_catalog`, command.h) is that list without
// the records that have no handler yet, so their ids stay unknown until
// their handlers land.
//
// Several formulas commands do not change the workbook but ask the
// interface for something: to open the command's dialog, or to start
// editing the active cell with a text. They append a UiRequest to the
// engine state (engine_state.h), leave the workbook as it was and answer
// null; the interface takes the requests in order.
#pragma once

#include <string_view>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"

namespace tavix {

// All 17 records of the formulas tab in their order; a record whose
// handler has not landed carries a null handler.
std::vector<CommandRecord> formulas_records();

// The request to open the dialog of a command: the dialog is named by the
// command's name without its group ("formulas.defineName" opens
// "defineName") and gets an empty argument object.
UiRequest command_dialog_request(std::string_view command_id);

// `formulas.useInFormula` {name}: asks the interface to start editing the
// active cell with "=" and the name exactly as given; answers null and
// changes nothing else. A `name` that is absent, not a text or empty gives
// "invalid parameters for `formulas.useInFormula`: missing `name`".
CommandResult use_in_formula_command(EngineState& state, const JsonValue& params);

// The record of `formulas.useInFormula`. It belongs to the catalogue of the
// extra commands, which places it in that family's order; it is built here,
// beside its handler, so that catalogue only has to list it.
CommandRecord use_in_formula_record();

}  // namespace tavix
