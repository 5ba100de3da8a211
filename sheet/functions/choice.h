// The choice functions IF, IFS, IFERROR, IFNA, SWITCH and CHOOSE as
// worksheet-function implementations over evaluated arguments.
//
// A formula normally never reaches these: the evaluator computes the choice
// forms itself, evaluating only the branch it picks. These serve the calls
// that do arrive with every argument evaluated: CHOOSE with an array index
// (the evaluator hands that call over), argument counts the evaluator does
// not take, and callers that invoke functions by name.
//
// Lifting: an array at a deciding position (position 0, or every condition
// of IFS) makes the function run cell by cell over a grid as large as the
// largest array among all arguments, each array argument read with
// broadcasting (#N/A outside a smaller array). The dispatcher's own lifting
// is not used for them: their catalogue marks take every argument whole.
#pragma once

#include <span>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix {

Value fn_if(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_ifs(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_iferror(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_ifna(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_switch(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_choose(std::span<const FunctionArg> args, EvalContext& ctx);

}  // namespace tavix
