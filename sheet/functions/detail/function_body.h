// The function type of a worksheet function's implementation, so that the
// modules' headers declare theirs as one list a section:
//   FunctionBody fn_sum, fn_average;
#pragma once

#include <type_traits>

#include "sheet/functions/registry.h"

namespace tavix {

using FunctionBody = std::remove_pointer_t<FunctionImpl>;

}  // namespace tavix
