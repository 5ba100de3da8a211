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

// A column parameter: one to three letters after any "$" signs (an
// absolute column), or a non-negative integer offset from `first_col`;
// none for anything else.
std::optional<uint32_t> parse_column_param(const JsonValue& value, uint32_t first_col);

CommandResult text_to_columns_command(EngineState& state, const JsonValue& params);
CommandResult remove_duplicates_command(EngineState& state, const JsonValue& params);
// Subtotal rows under each run of equal keys, a grand total and an outline
// group per run, in one edit; {"groups": n}.
CommandResult subtotal_command(EngineState& state, const JsonValue& params);
// The same built from ordinary commands (insert rows, enter cells, bold,
// group), one after the other; what a protected sheet runs, since each step
// checks the protection on its own.
CommandResult subtotal_command_by_steps(EngineState& state, const JsonValue& params);

}  // namespace tavix
