// Private: the implementations of the dynamic-array catalogue, one file per
// family (dynamic_select: FILTER, SORT, SORTBY, UNIQUE; dynamic_build:
// SEQUENCE, RANDARRAY, VSTACK, HSTACK, EXPAND; dynamic_slice: TOROW, TOCOL,
// WRAPROWS, WRAPCOLS, TAKE, DROP, CHOOSEROWS, CHOOSECOLS; dynamic_group:
// GROUPBY, PIVOTBY). None is lifted over arrays: each takes its arguments
// whole and reads them in the order its comment gives, stopping at the first
// failure.
#pragma once

#include <span>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix::dynamic {

Value fn_filter(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_sort(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_sortby(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_unique(std::span<const FunctionArg> args, EvalContext& ctx);

Value fn_sequence(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_randarray(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_vstack(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_hstack(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_expand(std::span<const FunctionArg> args, EvalContext& ctx);

Value fn_torow(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_tocol(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_wraprows(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_wrapcols(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_take(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_drop(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_chooserows(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_choosecols(std::span<const FunctionArg> args, EvalContext& ctx);

Value fn_groupby(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_pivotby(std::span<const FunctionArg> args, EvalContext& ctx);

}  // namespace tavix::dynamic
