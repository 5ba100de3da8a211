// Data validation: the rules that restrict what may be typed into cells,
// the command that sets and clears them, the check of one input against
// the rule that governs a cell, and the listing of the cells whose
// contents break their rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/engine/command.h"
#include "sheet/model/workbook.h"

namespace tavix {

inline constexpr std::string_view kDefaultValidationMessage =
    "This value doesn't match the data validation restrictions defined for this cell.";

// The governing rule (a copy) and the message, or none when the input is
// allowed in the cell.
std::optional<std::pair<Validation, std::string>> check_validation(const Workbook& workbook, std::size_t sheet,
                                                                   uint32_t row, uint32_t col,
                                                                   std::string_view input);
// The items a List rule offers: a literal list, or the values of the
// range or name it refers to, evaluated at the rule's anchor.
std::vector<std::string> validation_list_items(const Workbook& workbook, std::size_t sheet, const Validation& rule);
// Whether x passes the rule's comparison; the range operators need both
// bounds and take them in either order.
bool compare_with_operator(CompareOp op, bool found1, bool found2, double x, double a, double b);

CommandResult validation_command(EngineState& state, const JsonValue& params);
CommandResult validate_command(EngineState& state, const JsonValue& params);
CommandResult circle_invalid_command(EngineState& state, const JsonValue& params);

}  // namespace tavix
