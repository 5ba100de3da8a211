// Order statistics and ranking: MEDIAN, the MODE functions, LARGE and
// SMALL, the RANK, PERCENTILE, QUARTILE and PERCENTRANK functions, TRIMMEAN
// and FREQUENCY.
//
// The list routines shared with SUBTOTAL and AGGREGATE live in
// order_statistics.cpp; this file reads the arguments and applies them.
// Data sets given as one argument are read by the one-argument rule
// (numbers_of_value): a range's text is skipped, while a single text
// argument must read as a number.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "sheet/functions/detail/order_statistics.h"
#include "sheet/functions/detail/ordering.h"
#include "sheet/functions/detail/stat_impl.h"

namespace tavix::stat {

FnResult<std::vector<double>> collect_mode_numbers(Args args) {
  std::vector<double> out;
  for (const FunctionArg& arg : args) {
    const Value& v = arg.value;
    switch (v.kind()) {
      case ValueKind::Number: out.push_back(v.as_number()); break;
      case ValueKind::Error: return CellFailure{v.as_error()};
      case ValueKind::Empty: return value_error();
      case ValueKind::Array:
        for (const Value& e : v.as_array().data) {
          if (e.is_number()) out.push_back(e.as_number());
          if (e.is_error()) return CellFailure{e.as_error()};
        }
        break;
      case ValueKind::Text:
      case ValueKind::Bool: break;
    }
  }
  return out;
}

namespace {

Value from_number(FnResult<double> r) { return finish_result(r); }

}  // namespace

Value fn_median(Args args, EvalContext&) {
  TAVIX_TRY(xs, collect_numbers(args));
  return from_number(median_of_numbers(xs));
}

Value fn_mode(Args args, EvalContext&) {
  TAVIX_TRY(xs, collect_mode_numbers(args));
  const std::vector<double> modes = modes_of_numbers(xs);
  if (modes.empty()) return na_error();
  return finish_result(modes.front());
}

Value fn_mode_mult(Args args, EvalContext&) {
  TAVIX_TRY(xs, collect_mode_numbers(args));
  const std::vector<double> modes = modes_of_numbers(xs);
  if (modes.empty()) return na_error();
  std::vector<Value> cells;
  cells.reserve(modes.size());
  for (double m : modes) cells.push_back(finish_result(m));
  return finish_result(array_result(cells.size(), 1, std::move(cells)));
}

namespace {

// The data set of argument 0 and the number of argument 1, in that order.
struct DataAndNumber {
  std::vector<double> data;
  double number = 0;
};

FnResult<DataAndNumber> data_and_number(Args args) {
  if (args.size() < 2) return value_error();
  TAVIX_TRY(data, numbers_of_value(args[0].value));
  TAVIX_TRY(x, arg_number(args, 1));
  return DataAndNumber{std::move(data), x};
}

}  // namespace

Value fn_large(Args args, EvalContext&) {
  TAVIX_TRY(d, data_and_number(args));
  return from_number(kth_of_numbers(d.data, true, d.number));
}

Value fn_small(Args args, EvalContext&) {
  TAVIX_TRY(d, data_and_number(args));
  return from_number(kth_of_numbers(d.data, false, d.number));
}

Value fn_percentile(Args args, EvalContext&) {
  TAVIX_TRY(d, data_and_number(args));
  return from_number(percentile_inclusive(d.data, d.number));
}

Value fn_percentile_exc(Args args, EvalContext&) {
  TAVIX_TRY(d, data_and_number(args));
  return from_number(percentile_exclusive(d.data, d.number));
}

Value fn_quartile(Args args, EvalContext&) {
  TAVIX_TRY(d, data_and_number(args));
  const double q = std::trunc(d.number);
  if (!(q >= 0 && q <= 4)) return num_error();
  return from_number(percentile_inclusive(d.data, q * 0.25));
}

Value fn_quartile_exc(Args args, EvalContext&) {
  TAVIX_TRY(d, data_and_number(args));
  const double q = std::trunc(d.number);
  if (!(q >= 1 && q <= 3)) return num_error();
  return from_number(percentile_exclusive(d.data, q * 0.25));
}

Value fn_trimmean(Args args, EvalContext&) {
  TAVIX_TRY(d, data_and_number(args));
  const double percent = d.number;
  if (!(percent >= 0 && percent < 1) || d.data.empty()) return num_error();
  std::vector<double>& xs = d.data;
  sort_numbers(xs);
  const auto n = static_cast<double>(xs.size());
  const auto h = static_cast<size_t>(std::floor(percent * n * 0.5));
  if (2 * h >= xs.size()) return div0_error();
  const std::span<const double> kept(xs.data() + h, xs.size() - 2 * h);
  return finish_result(sum_in_order(kept) / static_cast<double>(kept.size()));
}

namespace {

Value rank_in_list(Args args, bool average) {
  if (args.size() < 2) return value_error();
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(list, numbers_of_value(args[1].value));
  TAVIX_TRY(order, arg_number_or(args, 2, 0.0));
  double equal = 0;
  double greater = 0;
  double less = 0;
  for (double x : list) {
    if (x == number) ++equal;
    if (x > number) ++greater;
    if (x < number) ++less;
  }
  if (equal == 0) return na_error();
  const double r = 1 + (order == 0 ? greater : less);
  return finish_result(average ? r + (equal - 1) * 0.5 : r);
}

// F(v) over the sorted data: the share of values below v.
double rank_fraction(std::span<const double> sorted, bool exclusive, double v) {
  const auto below = static_cast<double>(std::lower_bound(sorted.begin(), sorted.end(), v) -
                                         sorted.begin());
  const auto n = static_cast<double>(sorted.size());
  if (exclusive) return (below + 1) / (n + 1);
  return n <= 1 ? 1.0 : below / (n - 1);
}

Value percent_rank(Args args, bool exclusive) {
  if (args.size() < 2) return value_error();
  TAVIX_TRY(data, numbers_of_value(args[0].value));
  sort_numbers(data);
  TAVIX_TRY(x, arg_number(args, 1));
  TAVIX_TRY(significance, arg_number_or(args, 2, 3.0));
  const double d = std::trunc(significance);
  if (!(d >= 1) || data.empty()) return num_error();
  if (!(x >= data.front() && x <= data.back())) return na_error();
  const auto lo_it = std::lower_bound(data.begin(), data.end(), x);
  double g;
  if (lo_it != data.end() && *lo_it == x) {
    g = rank_fraction(data, exclusive, x);
  } else {
    // x lies strictly between two data values.
    const double hi = *lo_it;
    const double lo = *(lo_it - 1);
    const double f_lo = rank_fraction(data, exclusive, lo);
    g = (rank_fraction(data, exclusive, hi) - f_lo) * ((x - lo) / (hi - lo)) + f_lo;
  }
  const auto digits = static_cast<int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
  const double scale = std::pow(10.0, digits);
  return finish_result(std::floor(g * scale + 1e-9) / scale);
}

}  // namespace

Value fn_rank(Args args, EvalContext&) { return rank_in_list(args, false); }
Value fn_rank_avg(Args args, EvalContext&) { return rank_in_list(args, true); }
Value fn_percentrank(Args args, EvalContext&) { return percent_rank(args, false); }
Value fn_percentrank_exc(Args args, EvalContext&) { return percent_rank(args, true); }

Value fn_frequency(Args args, EvalContext&) {
  if (args.empty()) return value_error();
  TAVIX_TRY(data, numbers_of_value(args[0].value));
  if (args.size() < 2) return value_error();
  TAVIX_TRY(bins, numbers_of_value(args[1].value));
  if (bins.empty()) {
    std::vector<Value> one{Value::number(static_cast<double>(data.size()))};
    return finish_result(array_result(1, 1, std::move(one)));
  }
  // Bin positions in ascending bin order, equal bins in order of appearance;
  // each value goes to the first bin (in that order) not below it, found by
  // binary search, or past the last bin.
  std::vector<size_t> order(bins.size());
  std::iota(order.begin(), order.end(), size_t{0});
  sort_bin_positions(order, bins);
  std::vector<double> counts(bins.size() + 1, 0.0);
  for (double v : data) {
    const auto it = std::partition_point(order.begin(), order.end(),
                                         [&](size_t pos) { return !(bins[pos] >= v); });
    ++counts[it == order.end() ? bins.size() : *it];
  }
  std::vector<Value> cells;
  cells.reserve(counts.size());
  for (double c : counts) cells.push_back(Value::number(c));
  return finish_result(array_result(cells.size(), 1, std::move(cells)));
}

}  // namespace tavix::stat
