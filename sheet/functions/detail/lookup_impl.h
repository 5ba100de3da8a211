// Private: the implementations of the lookup catalogue (lookup_functions.cpp)
// and ADDRESS's sheet-name writer. XMATCH lives in lookup_core.h, since the
// evaluator calls it too.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "sheet/core/value.h"
#include "sheet/functions/detail/function_body.h"
#include "sheet/functions/registry.h"

namespace tavix::lookup {

FunctionBody fn_vlookup, fn_hlookup, fn_lookup, fn_match, fn_xlookup, fn_index, fn_rows,
    fn_columns, fn_transpose, fn_address;

// Not empty; only letters and digits (ASCII or any Unicode alphabetic or
// numeric character), "." and "_"; not starting with an ASCII digit.
bool is_plain_sheet_name(std::string_view name);
// The sheet name as ADDRESS writes it: plain names (and "[book]name" with a
// plain book part and name) as they are, any other name in apostrophes with
// its apostrophes doubled.
std::string quote_sheet_for_address(std::string_view name);

}  // namespace tavix::lookup
