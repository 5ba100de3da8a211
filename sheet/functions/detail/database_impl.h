// Private: the implementations of the database catalogue
// (database_functions.cpp). Each takes (database, field, criteria).
#pragma once

#include <span>

#include "sheet/core/value.h"
#include "sheet/functions/detail/function_body.h"
#include "sheet/functions/registry.h"

namespace tavix::database {

FunctionBody fn_dsum, fn_daverage, fn_dcount, fn_dcounta, fn_dget, fn_dmax, fn_dmin, fn_dproduct,
    fn_dstdev, fn_dstdevp, fn_dvar, fn_dvarp;

}  // namespace tavix::database
