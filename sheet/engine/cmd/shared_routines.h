// Small routines that the handlers of several command families share: the
// steps of a recorded script, the words of the pattern fill, the names a
// copied sheet takes along, and the caseless lookups of the scenario and
// pivot commands. Each is a plain function of its arguments; none touches a
// workbook.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/engine/engine_state.h"
#include "sheet/engine/json.h"
#include "sheet/model/workbook.h"

namespace tavix {

// {"command", "params"} for each log entry from `start` on, leaving out the
// recorder's own commands (ids beginning with "automate.").
std::vector<JsonValue> recorded_script_steps(const std::vector<CommandLogEntry>& log, std::size_t start);

// The words of a text: the maximal runs of ASCII letters and digits, the
// apostrophe and Unicode alphabetic and numeric characters, in order.
std::vector<std::string> word_tokens(std::string_view text);

// The names scoped to the source sheet, as names of the copy: same name,
// comment and hidden flag, scoped to the new sheet, their references to
// the source sheet naming the new one (a formula that does not parse is
// kept as it is).
std::vector<DefinedName> copy_sheet_scoped_names(const std::vector<DefinedName>& names, std::size_t source_index,
                                                 std::string_view source_name, std::size_t new_index,
                                                 std::string_view new_name);

// The place of the first pair equal to (first, second), ASCII case ignored
// in both; none when no pair matches.
std::optional<std::size_t> position_of_pair_caseless(const std::vector<std::pair<std::string, std::string>>& pairs,
                                                     std::string_view first, std::string_view second);

// False exactly for the workbook-scoped scenario store ("_sc_scenarios",
// ASCII case ignored).
bool not_scenario_store_name(const DefinedName& name);

// True when `search` holds `text` (ASCII case ignored); else appends the
// text to `extend` and returns false. The two lists may be one.
bool push_if_absent_caseless(const std::vector<std::string>& search, std::string_view text,
                             std::vector<std::string>& extend);

}  // namespace tavix
