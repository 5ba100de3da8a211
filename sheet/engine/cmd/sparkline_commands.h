// The sparkline command of the insert family.
#pragma once

#include "sheet/engine/command.h"
#include "sheet/engine/engine_state.h"

namespace tavix {

// `insert.sparkline` {range, location, type?, markers?}: replaces any
// sparkline of the active sheet at the location; answers null.
CommandResult insert_sparkline_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
