// Private: the implementations of the lookup catalogue (lookup_functions.cpp)
// and ADDRESS's sheet-name writer. XMATCH lives in lookup_core.h, since the
// evaluator calls it too.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix::lookup {

Value fn_vlookup(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_hlookup(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_lookup(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_match(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_xlookup(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_index(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_rows(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_columns(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_transpose(std::span<const FunctionArg> args, EvalContext& ctx);
Value fn_address(std::span<const FunctionArg> args, EvalContext& ctx);

// Not empty; only letters and digits (ASCII or any Unicode alphabetic or
// numeric character), "." and "_"; not starting with an ASCII digit.
bool is_plain_sheet_name(std::string_view name);
// The sheet name as ADDRESS writes it: plain names (and "[book]name" with a
// plain book part and name) as they are, any other name in apostrophes with
// its apostrophes doubled.
std::string quote_sheet_for_address(std::string_view name);

}  // namespace tavix::lookup
