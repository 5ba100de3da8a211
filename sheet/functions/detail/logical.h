// The logical functions AND, OR, XOR, NOT, TRUE and FALSE. The choice
// functions (IF ... CHOOSE) live in choice.h.
#pragma once

#include <expected>
#include <span>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/detail/function_body.h"
#include "sheet/functions/registry.h"

namespace tavix {

// The logical values of AND, OR and XOR in argument order (arrays in row
// order): numbers (TRUE when not 0) and booleans; inside arrays every other
// element is skipped, and so is empty or text given by reference; empty or
// text given directly is converted ("TRUE"/"FALSE" in any case, empty
// FALSE, other text #VALUE!). The first error met is the result; no logical
// value at all is #VALUE!.
std::expected<std::vector<bool>, CellError> collect_logicals(std::span<const FunctionArg> args);

FunctionBody fn_and, fn_or, fn_xor, fn_not, fn_true, fn_false;

}  // namespace tavix
