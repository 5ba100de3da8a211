// Private: the implementations of the database catalogue
// (database_functions.cpp). Each takes (database, field, criteria).
#pragma once

#include <span>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix::database {

Value fn_dsum(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_daverage(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_dcount(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_dcounta(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_dget(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_dmax(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_dmin(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_dproduct(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_dstdev(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_dstdevp(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_dvar(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_dvarp(std::span<const FunctionArg> args, EvalContext& ctx);

}  // namespace tavix::database
