// Formula auditing and calculation on demand: the direct precedents and
// dependents of a cell, showing formulas, the cells that hold errors or sit
// in circular references, step-by-step evaluation, evaluation on the side
// and a full recalculation.
//
// The engine draws no arrows: the trace commands answer cells and ranges and
// the interface draws them. Everything here but `formulas.showFormulas` and
// the calculate commands only reads the workbook and the window's
// calculation state. The calculate commands replace the window's workbook
// with a recalculated copy outside an edit session: recalculating changes no
// input, so there is nothing to undo.
#pragma once

#include <cstddef>

#include "sheet/core/value.h"
#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"

namespace tavix {

// At most this many error cells are listed: a sheet full of errors must not
// build a result the interface cannot show.
inline constexpr std::size_t kMaxErrorEntries = 10'000;
// At most this many sub-expressions are evaluated step by step.
inline constexpr std::size_t kMaxEvaluationSteps = 200;

// The JSON form of a value: empty null, numbers as numbers (a non-finite one
// as null), texts, booleans, errors as their literal ("#DIV/0!"), arrays as
// arrays of rows.
JsonValue value_json(const Value& value);

// `formulas.tracePrecedents` {cell?} -> [{sheet, range}]
CommandResult trace_precedents_command(EngineState& state, const JsonValue& params);
// `formulas.traceDependents` {cell?} -> [{sheet, cell}], sorted, each once.
CommandResult trace_dependents_command(EngineState& state, const JsonValue& params);
// `formulas.removeArrows` {} -> null; exists so the interface can record it.
CommandResult remove_arrows_command(EngineState& state, const JsonValue& params);
// `formulas.showFormulas` {on?} -> {on}
CommandResult show_formulas_command(EngineState& state, const JsonValue& params);
// `formulas.errorChecking` {} -> {errors: [{sheet, cell, error, formula}], circular: ["Sheet1!A1"]}
CommandResult error_checking_command(EngineState& state, const JsonValue& params);
// `formulas.evaluateFormula` {cell?, formula?} -> {formula, steps: [{expression, value}], result}
CommandResult evaluate_formula_command(EngineState& state, const JsonValue& params);
// `formulas.evaluate` {formula, cell?} -> the value's JSON form
CommandResult evaluate_command(EngineState& state, const JsonValue& params);
// `formulas.calculateNow` and `formulas.calculateSheet` {} -> {cells}
CommandResult calculate_now_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
