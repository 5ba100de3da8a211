// Lifted calls that share their work between elements.
//
// The dispatcher (registry.h) calls a function once per element of the
// arrays standing at its scalar-marked positions. A `lifted` entry computes
// the whole call at once instead: it reads what every element shares once
// (a data set sorted once, a range indexed once) and then needs, per
// element, the very argument list the dispatcher would have made. These
// pieces are the dispatcher's own, so both paths give the same values in
// the same shape:
//
//   return lift_each(lifted_shape(kMarks, args), args, [&](Args call) {
//     ... the one-element result from `call` and the shared work ...
//   });
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix {

// The positions whose mark (as FunctionSpec::scalar_mark reads `marks`) is 1
// and that hold an array, and the result shape: the largest row count by
// the largest column count of those arrays.
struct LiftedShape {
  std::vector<size_t> positions;
  size_t rows = 0;
  size_t cols = 0;
};
LiftedShape lifted_shape(std::span<const uint8_t> marks, std::span<const FunctionArg> args);

// Puts element (r, c) of every lifted array of `args` at its position in
// `call` (a copy of `args`): broadcast from a single row or column, #N/A
// outside a smaller array, a nested array's first element.
void place_lifted_elements(std::vector<FunctionArg>& call, std::span<const FunctionArg> args,
                           const LiftedShape& shape, size_t r, size_t c);

// The results in row order as the lifted call's value: a 1 x 1 shape gives
// the plain value; #CALC! when nothing was computed or the array cannot be
// built.
Value assemble_lifted_results(size_t rows, size_t cols, std::vector<Value>&& results);

// `one(call)` for every element of the shape in row order (an array result
// keeps its first element), assembled as above. The caller has checked the
// shape's size (dispatch_function_call does, before any lifted call).
template <class One>
Value lift_each(const LiftedShape& shape, std::span<const FunctionArg> args, One&& one) {
  std::vector<FunctionArg> call(args.begin(), args.end());
  std::vector<Value> results;
  results.reserve(shape.rows * shape.cols);
  for (size_t r = 0; r < shape.rows; ++r) {
    for (size_t c = 0; c < shape.cols; ++c) {
      place_lifted_elements(call, args, shape, r, c);
      Value result = one(std::span<const FunctionArg>(call));
      results.push_back(result.is_array() ? result.scalar_copy() : std::move(result));
    }
  }
  return assemble_lifted_results(shape.rows, shape.cols, std::move(results));
}

}  // namespace tavix
