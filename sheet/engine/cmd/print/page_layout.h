// The commands of the Page Layout tab that change one sheet's page setup
// field by field. Each works on the active sheet inside one edit session
// (undoable), and most ignore values of the wrong kind instead of failing:
// only the print area's range and the break's cell are checked.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <vector>

#include "sheet/engine/command.h"

namespace tavix {

// The six margins of "normal", "wide" or "narrow" (exact lower case).
std::optional<std::array<float, 6>> margin_preset(std::string_view name);

CommandResult orientation_command(EngineState& state, const JsonValue& params);
CommandResult paper_size_command(EngineState& state, const JsonValue& params);
CommandResult margins_command(EngineState& state, const JsonValue& params);
CommandResult print_area_command(EngineState& state, const JsonValue& params);
CommandResult print_titles_command(EngineState& state, const JsonValue& params);
CommandResult scale_to_fit_command(EngineState& state, const JsonValue& params);
CommandResult print_gridlines_command(EngineState& state, const JsonValue& params);
CommandResult print_headings_command(EngineState& state, const JsonValue& params);
CommandResult page_breaks_command(EngineState& state, const JsonValue& params);

// The records of the nine commands above, in the order of the Page Layout
// tab, for the catalogue that lists the tab's commands.
std::vector<CommandRecord> page_layout_field_records();

}  // namespace tavix
