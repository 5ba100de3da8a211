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
#include "sheet/functions/detail/function_body.h"
#include "sheet/functions/registry.h"

namespace tavix {

FunctionBody fn_isblank, fn_iserr, fn_iserror, fn_isna, fn_isnumber, fn_istext, fn_isnontext,
    fn_islogical, fn_iseven, fn_isodd, fn_type, fn_error_type, fn_na, fn_n, fn_info, fn_hyperlink,
    fn_encodeurl;
// WEBSERVICE and FILTERXML: #VALUE! whatever the arguments.
FunctionBody fn_not_available;
// The seven cube functions: #N/A whatever the arguments.
FunctionBody fn_no_cube;

}  // namespace tavix
