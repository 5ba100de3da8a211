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
#include "sheet/functions/detail/function_body.h"
#include "sheet/functions/registry.h"

namespace tavix::dynamic {

FunctionBody fn_filter, fn_sort, fn_sortby, fn_unique;

FunctionBody fn_sequence, fn_randarray, fn_vstack, fn_hstack, fn_expand;

FunctionBody fn_torow, fn_tocol, fn_wraprows, fn_wrapcols, fn_take, fn_drop, fn_chooserows,
    fn_choosecols;

FunctionBody fn_groupby, fn_pivotby;

}  // namespace tavix::dynamic
