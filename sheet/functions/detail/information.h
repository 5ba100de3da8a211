// The information functions: type tests, TYPE, ERROR.TYPE, N, NA, INFO,
// HYPERLINK and ENCODEURL, and the web and cube functions that stand in
// the catalogue without doing anything.
//
// Nothing here reaches outside the workbook: WEBSERVICE and FILTERXML fetch
// and parse nothing (#VALUE!), the cube functions have no connection to ask
// (#N/A), HYPERLINK only gives the value its cell shows, and INFO answers
// from fixed texts (no real folder or system name leaks into a workbook).
#pragma once

#include <span>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix {

Value fn_isblank(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_iserr(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_iserror(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_isna(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_isnumber(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_istext(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_isnontext(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_islogical(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_iseven(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_isodd(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_type(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_error_type(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_na(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_n(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_info(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_hyperlink(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_encodeurl(std::span<const FunctionArg> args, EvalContext& ctx);
// WEBSERVICE and FILTERXML: #VALUE! whatever the arguments.
Value fn_not_available(std::span<const FunctionArg> args, EvalContext& ctx);
// The seven cube functions: #N/A whatever the arguments.
Value fn_no_cube(std::span<const FunctionArg> args, EvalContext& ctx);

}  // namespace tavix
