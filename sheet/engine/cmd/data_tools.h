// Text to columns and remove duplicates: the Data tab's tools that rewrite
// a block of cells in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/command.h"

namespace tavix {

// Pieces of a text cut at delimiter characters (code points); a qualifier
// quotes delimiters, two qualifiers inside quotes give one. At least one
// piece; pieces are not trimmed.
std::vector<std::string> split_delimited(std::string_view text, const std::vector<char32_t>& delimiters,
                                         bool treat_consecutive, char32_t qualifier);
// Pieces between the break positions (in characters), each trimmed of
// white space; breaks at or past the end are dropped, the rest kept in
// their order (a break below the one before gives an empty piece).
std::vector<std::string> split_fixed(std::string_view text, const std::vector<uint64_t>& breaks);

CommandResult text_to_columns_command(EngineState& state, const JsonValue& params);
CommandResult remove_duplicates_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
