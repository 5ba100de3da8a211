// RAND and RANDBETWEEN. They keep no generator: every draw comes from the
// evaluation context, so the sequence, its seed and its reproducibility
// belong to the evaluator (and tests pin them with a fake context).
#include <algorithm>
#include <cmath>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/math_impl.h"

namespace tavix::math {

Value fn_rand(Args, EvalContext& ctx) { return finish_result(ctx.random()); }

Value fn_randbetween(Args args, EvalContext& ctx) {
  TAVIX_TRY(low, arg_number(args, 0));
  const double bottom = std::ceil(low);
  TAVIX_TRY(high, arg_number(args, 1));
  const double top = std::floor(high);
  // Refused bounds draw nothing, so they do not advance the sequence.
  if (bottom > top) return Value::error(CellError::Num);
  double r = ctx.random();
  // A context that strays outside [0, 1) still yields a number between the
  // bounds: 1 itself would otherwise give top + 1.
  r = std::isnan(r) ? 0.0 : std::clamp(r, 0.0, 1.0);
  const double v = std::floor(r * (top - bottom + 1)) + bottom;
  return finish_result(std::min(v, top));
}

}  // namespace tavix::math
