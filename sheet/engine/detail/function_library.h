// The function library of the formulas tab: the listing of every worksheet
// function for the Insert Function dialog, its filtered forms, and the
// request that opens the dialog or starts a formula with a function.
//
// The listing joins the function registry's catalogue with the functions
// that the evaluator handles itself (IF, LET, INDEX, ...), which the registry
// does not hold: without them the dialog would not offer the most used
// functions. Nothing here changes a workbook.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/sheet.h"

namespace tavix {

// One element of every listing.
struct FunctionEntry {
  std::string name;         // upper case
  std::string category;     // "Financial", "Logical", ..., "AddIn"
  std::string signature;    // "IF(logical_test, [value_if_true], [value_if_false])"
  std::string description;  // one sentence
};

// Every registry function, then every evaluator-handled function whose name
// the registry does not hold, stably sorted by name byte by byte.
std::vector<FunctionEntry> list_functions();

// {name, category, signature, description}
JsonValue function_entry_json(const FunctionEntry& entry);

// `formulas.functions` {category?, search?}: the listing filtered by
// category (ASCII case ignored) and by a search text found in the name or,
// failing that, in the description (ASCII case ignored); never fails.
CommandResult functions_command(EngineState& state, const JsonValue& params);

// `formulas.insertFunction` {name?}: without a text name, asks the interface
// to open the "insertFunction" dialog; with one, to start editing the active
// cell with "=", the name in ASCII upper case and "(". Answers null.
CommandResult insert_function_command(EngineState& state, const JsonValue& params);

// The seven category commands of the Function Library group
// (`formulas.financial`, ..., `formulas.moreFunctions`), each running
// `formulas.functions` with its category. They belong to the catalogue of
// the extra commands, which places them in that family's order; they are
// built here, beside their handlers.
std::vector<CommandRecord> function_category_records();

// The value at the position (spilled results included) is a number; text
// that looks like a number is not.
bool is_number_cell(const Sheet& sheet, uint32_t row, uint32_t col);

// `formulas.autoSum` {function?, range?, enter?}: on one cell, the total of
// the numbers above it (one empty cell between numbers is bridged) or else
// to its left, entered through `cell.set` or proposed to the interface; on
// a block, one total per column in the row below the data (or in the
// block's empty last row). {formula} for one cell, null otherwise.
CommandResult auto_sum_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
