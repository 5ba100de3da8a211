// The linear-format reader with its step budget as a parameter, so tests
// can drive the budget to either side of its limit with short input.
#pragma once

#include <cstddef>
#include <string_view>

#include "word/doc/math.h"

namespace tavix::word::detail {

// `math_parse_linear` with at most `max_steps` steps; stores the steps the
// parse took in `*steps_used` when given (one past the budget when it ran out).
MList math_parse_linear_within(std::string_view text, std::size_t max_steps, std::size_t* steps_used);

}  // namespace tavix::word::detail
