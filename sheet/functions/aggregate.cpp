/*
 * Computes one statistic, picked by number, over a list of values. Both entry points go through
 * the same routine, one passing a null k; it gathers the numbers, checks k and the function
 * number, then switches to the formula. The outcome then becomes a cell value, where an infinite
 * or NaN result turns into #NUM!.
 */
#include "sheet/functions/aggregate.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/order_statistics.h"
#include "sheet/functions/detail/stat_impl.h"

namespace tavix {
namespace {

// The numbers of the gathered values and the count of non-empty ones.
struct Gathered {
  std::vector<double> numbers;
  uint64_t non_empty = 0;
};

// Arrays are opened one level deep, and the first error in order ends the gathering. The values 5,
// "a", TRUE and an empty one give one number and a non-empty count of 3.
FnResult<Gathered> gather(std::span<const Value> values) {
  Gathered g;
  auto take = [&g](const Value& v) -> std::optional<CellError> {
    switch (v.kind()) {
      case ValueKind::Number:
        g.numbers.push_back(v.as_number());
        ++g.non_empty;
        break;
      case ValueKind::Error: return v.as_error();
      case ValueKind::Empty: break;
      default: ++g.non_empty; break;  // text, boolean, a nested array
    }
    return std::nullopt;
  };
  for (const Value& v : values) {
    if (v.is_array()) {
      for (const Value& e : v.as_array().data) {
        if (auto err = take(e)) return CellFailure{*err};
      }
    } else if (auto err = take(v)) {
      return CellFailure{*err};
    }
  }
  return g;
}

Outcome compute(uint32_t fn, std::span<const Value> values, const Value* k) {
  // 109 becomes 9, while 112 to 119 stay as they are and fail the range check below.
  if (fn >= 101 && fn <= 111) fn -= 100;
  // Gathering comes before the checks on k and the function number, so an error among the values
  // wins over a missing k or an unknown number.
  TAVIX_TRY(g, gather(values));
  double kn = 0;
  if (fn >= 14 && fn <= 19) {
    if (k == nullptr) return std::unexpected(CellError::Value);
    TAVIX_TRY(kv, k->to_number());
    kn = kv;
  }
  if (fn < 1 || fn > 19) return std::unexpected(CellError::Value);

  std::vector<double>& xs = g.numbers;
  const auto n = static_cast<double>(xs.size());
  const double s = stat::sum_in_order(xs);
  // Divides by n unchecked, so each case that calls it must first turn away an empty list.
  auto mean = [&] { return s / n; };
  auto as_value = [](FnResult<double> r) -> Outcome {
    if (!r) return std::unexpected(r.error());
    return Value::number(*r);
  };
  switch (fn) {
    case 1:
      if (xs.empty()) return std::unexpected(CellError::Div0);
      return Value::number(mean());
    case 2: return Value::number(n);
    case 3: return Value::number(static_cast<double>(g.non_empty));
    case 4:
    case 5: {
      if (xs.empty()) return Value::number(0);
      double best = xs[0];
      for (double x : xs) best = (fn == 4) ? std::fmax(best, x) : std::fmin(best, x);
      return Value::number(best);
    }
    case 6: {
      if (xs.empty()) return Value::number(0);
      double p = 1;
      for (double x : xs) p *= x;
      return Value::number(p);
    }
    case 7:
    case 10: {
      // The divisor is n - 1, so one number alone would divide by zero. For 2, 4, 6 the squared
      // deviations sum to 8, giving a variance of 4 and a deviation of 2; the population form
      // below divides by 3 instead.
      if (xs.size() < 2) return std::unexpected(CellError::Div0);
      const double var = stat::squared_deviations(xs, mean()) / (n - 1);
      return Value::number(fn == 7 ? std::sqrt(var) : var);
    }
    case 8:
    case 11: {
      if (xs.empty()) return std::unexpected(CellError::Div0);
      const double var = stat::squared_deviations(xs, mean()) / n;
      return Value::number(fn == 8 ? std::sqrt(var) : var);
    }
    case 9: return Value::number(s);
    case 12: return as_value(median_of_numbers(xs));
    case 13: {
      std::vector<double> modes = modes_of_numbers(xs);
      if (modes.empty()) return std::unexpected(CellError::NA);
      return Value::number(modes.front());
    }
    case 14: return as_value(kth_of_numbers(xs, true, kn));
    case 15: return as_value(kth_of_numbers(xs, false, kn));
    case 16: return as_value(percentile_inclusive(xs, kn));
    case 17: {
      // A fractional quartile is cut, not rounded: 2.9 becomes 2 and asks for the 0.5 percentile.
      // The negated test also rejects NaN, which fails both comparisons.
      const double q = std::trunc(kn);
      if (!(q >= 0 && q <= 4)) return std::unexpected(CellError::Num);
      return as_value(percentile_inclusive(xs, q * 0.25));
    }
    case 18: return as_value(percentile_exclusive(xs, kn));
    case 19: {
      const double q = std::trunc(kn);
      // Quartiles 0 and 4 are refused here, unlike in the inclusive form, so the fraction passed
      // on is 0.25, 0.5 or 0.75.
      if (!(q >= 1 && q <= 3)) return std::unexpected(CellError::Num);
      return as_value(percentile_exclusive(xs, q * 0.25));
    }
    default: return std::unexpected(CellError::Value);
  }
}

}  // namespace

Value subtotal_of_values(uint32_t function_number, std::span<const Value> values) {
  return finish_result(compute(function_number, values, nullptr));
}

Value subtotal_of_values_with_k(uint32_t function_number, std::span<const Value> values,
                                const Value& k) {
  return finish_result(compute(function_number, values, &k));
}

}  // namespace tavix
