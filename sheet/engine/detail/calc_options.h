// The calculation settings, the show-formulas switch and the writing of
// AutoSum's formulas: three small edits of the formulas tab, each run in an
// edit session (edit_session.h) so that a failure leaves the window as it
// was and a success is one undo step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/engine/detail/edit_session.h"
#include "sheet/engine/engine_state.h"
#include "sheet/model/workbook.h"

namespace tavix {

// The mode a `mode` parameter names: "automatic", "automaticExceptTables"
// or "manual", byte for byte; anything else names none.
std::optional<CalcMode> calc_mode_from_param(std::string_view text) noexcept;

// Applies `mode` (when given) and the parameters `iterative`,
// `maxIterations` and `maxChange` to the session's workbook; values of the
// wrong type or out of their domain leave their setting alone. Asks for a
// full recalculation when the mode given is Automatic, or when an
// iteration setting changed and the mode is not Manual. Result: {mode,
// iterative, maxIterations, maxChange}.
JsonValue apply_calculation_options(EditSession& session, std::optional<CalcMode> mode, const JsonValue& params);

// Sets the sheet's formula display; "no such sheet" when the index names
// none. Result: {on}.
CommandResult apply_show_formulas(EditSession& session, std::size_t sheet, bool on);

// One formula AutoSum writes: its cell and the text as typed.
struct AutoSumEntry {
  uint32_t row = 0;
  uint32_t col = 0;
  std::string text;
};

// Enters each text into its cell of the sheet as typing would, in order;
// the first refused text fails the whole edit. "no such sheet" when the
// index names none. Result: null (the command builds its own).
CommandResult apply_autosum_entries(EditSession& session, std::size_t sheet, const std::vector<AutoSumEntry>& entries);

// `formulas.calculationOptions` {mode?, iterative?, maxIterations?,
// maxChange?} -> the settings.
CommandResult calculation_options_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
