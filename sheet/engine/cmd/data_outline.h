// The row and column outline: grouping lines, hiding and showing a group's
// detail, and showing the outline down to a level. The groups are derived
// from the lines' outline levels each time (outline_groups.h); a group's
// summary line is the line right after it.
#pragma once

#include "sheet/engine/command.h"

namespace tavix {

CommandResult outline_group_command(EngineState& state, const JsonValue& params);
CommandResult outline_ungroup_command(EngineState& state, const JsonValue& params);
CommandResult hide_detail_command(EngineState& state, const JsonValue& params);
CommandResult show_detail_command(EngineState& state, const JsonValue& params);
CommandResult show_levels_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
