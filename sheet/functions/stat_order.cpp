// Order statistics and ranking: MEDIAN, the MODE functions, LARGE and
// SMALL, the RANK, PERCENTILE, QUARTILE and PERCENTRANK functions, TRIMMEAN
// and FREQUENCY.
//
// The list routines shared with SUBTOTAL and AGGREGATE live in
// order_statistics.cpp; this file reads the arguments and applies them.
// Data sets given as one argument are read by the one-argument rule
// (numbers_of_value): a range's text is skipped, while a single text
// argument must read as a number.
//
// Lifted over an array of k (numbers, orders, significances), each of these
// reads and sorts its data set once for the whole call (the lifted_*
// entries) instead of once per element, and then answers each element as
// the one-element call would.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "sheet/functions/detail/order_statistics.h"
#include "sheet/functions/detail/ordering.h"
#include "sheet/functions/detail/stat_impl.h"
#include "sheet/functions/lifting.h"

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

// A lifted call over the data set of argument 0: its reading (an error
// stands for every element, after which the element's own arguments are
// not read, as in the one-element call) and its sort are shared by all the
// elements, each answered by `each(sorted, call)`.
template <class Each>
Value lift_over_sorted_data(Args args, std::span<const uint8_t> marks, Each&& each) {
  if (args.size() < 2) return value_error();
  FnResult<std::vector<double>> data = numbers_of_value(args[0].value);
  if (data) sort_numbers(*data);
  return lift_each(lifted_shape(marks, args), args, [&](Args call) -> Value {
    if (!data) return Value::error(data.error());
    return each(*data, call);
  });
}

}  // namespace

namespace {

enum class OrderKind : uint8_t { Large, Small, Percentile, PercentileExc, Quartile, QuartileExc };

// One element's result from the data set sorted by sort_numbers.
FnResult<double> order_of_sorted(OrderKind kind, std::span<const double> sorted, double x) {
  switch (kind) {
    case OrderKind::Large: return kth_of_sorted(sorted, true, x);
    case OrderKind::Small: return kth_of_sorted(sorted, false, x);
    case OrderKind::Percentile: return percentile_inclusive_sorted(sorted, x);
    case OrderKind::PercentileExc: return percentile_exclusive_sorted(sorted, x);
    case OrderKind::Quartile: {
      const double q = std::trunc(x);
      if (!(q >= 0 && q <= 4)) return num_error();
      return percentile_inclusive_sorted(sorted, q * 0.25);
    }
    case OrderKind::QuartileExc: {
      const double q = std::trunc(x);
      if (!(q >= 1 && q <= 3)) return num_error();
      return percentile_exclusive_sorted(sorted, q * 0.25);
    }
  }
  return num_error();
}

Value order_statistic(Args args, OrderKind kind) {
  TAVIX_TRY(d, data_and_number(args));
  sort_numbers(d.data);
  return from_number(order_of_sorted(kind, d.data, d.number));
}

Value lifted_order_statistic(Args args, OrderKind kind) {
  return lift_over_sorted_data(args, kMarksDataScalar, [&](const std::vector<double>& sorted, Args call) -> Value {
    TAVIX_TRY(x, arg_number(call, 1));
    return from_number(order_of_sorted(kind, sorted, x));
  });
}

}  // namespace

Value fn_large(Args args, EvalContext&) { return order_statistic(args, OrderKind::Large); }
Value fn_small(Args args, EvalContext&) { return order_statistic(args, OrderKind::Small); }
Value fn_percentile(Args args, EvalContext&) { return order_statistic(args, OrderKind::Percentile); }
Value fn_percentile_exc(Args args, EvalContext&) { return order_statistic(args, OrderKind::PercentileExc); }
Value fn_quartile(Args args, EvalContext&) { return order_statistic(args, OrderKind::Quartile); }
Value fn_quartile_exc(Args args, EvalContext&) { return order_statistic(args, OrderKind::QuartileExc); }

Value lifted_large(Args args, EvalContext&) { return lifted_order_statistic(args, OrderKind::Large); }
Value lifted_small(Args args, EvalContext&) { return lifted_order_statistic(args, OrderKind::Small); }
Value lifted_percentile(Args args, EvalContext&) { return lifted_order_statistic(args, OrderKind::Percentile); }
Value lifted_percentile_exc(Args args, EvalContext&) {
  return lifted_order_statistic(args, OrderKind::PercentileExc);
}
Value lifted_quartile(Args args, EvalContext&) { return lifted_order_statistic(args, OrderKind::Quartile); }
Value lifted_quartile_exc(Args args, EvalContext&) {
  return lifted_order_statistic(args, OrderKind::QuartileExc);
}

namespace {

Value trimmean_of_sorted(std::span<const double> xs, double percent) {
  if (!(percent >= 0 && percent < 1) || xs.empty()) return num_error();
  const auto n = static_cast<double>(xs.size());
  const auto h = static_cast<size_t>(std::floor(percent * n * 0.5));
  if (2 * h >= xs.size()) return div0_error();
  const std::span<const double> kept(xs.data() + h, xs.size() - 2 * h);
  return finish_result(sum_in_order(kept) / static_cast<double>(kept.size()));
}

}  // namespace

Value fn_trimmean(Args args, EvalContext&) {
  TAVIX_TRY(d, data_and_number(args));
  sort_numbers(d.data);
  return trimmean_of_sorted(d.data, d.number);
}

Value lifted_trimmean(Args args, EvalContext&) {
  return lift_over_sorted_data(args, kMarksDataScalar, [](const std::vector<double>& sorted, Args call) -> Value {
    TAVIX_TRY(percent, arg_number(call, 1));
    return trimmean_of_sorted(sorted, percent);
  });
}

namespace {

struct RankCounts {
  double equal = 0;
  double greater = 0;
  double less = 0;
};

RankCounts count_around(std::span<const double> list, double number) {
  RankCounts n;
  for (double x : list) {
    if (x == number) ++n.equal;
    if (x > number) ++n.greater;
    if (x < number) ++n.less;
  }
  return n;
}

Value rank_from_counts(const RankCounts& n, double order, bool average) {
  if (n.equal == 0) return na_error();
  const double r = 1 + (order == 0 ? n.greater : n.less);
  return finish_result(average ? r + (n.equal - 1) * 0.5 : r);
}

Value rank_in_list(Args args, bool average) {
  if (args.size() < 2) return value_error();
  TAVIX_TRY(number, arg_number(args, 0));
  TAVIX_TRY(list, numbers_of_value(args[1].value));
  TAVIX_TRY(order, arg_number_or(args, 2, 0.0));
  return rank_from_counts(count_around(list, number), order, average);
}

// Over many numbers the list is read and sorted once, and each number's
// counts are two binary searches. The one-element call's order of reading
// holds: the number, then the list, then the order.
Value lifted_rank_in_list(Args args, bool average) {
  if (args.size() < 2) return value_error();
  FnResult<std::vector<double>> list = numbers_of_value(args[1].value);
  // A NaN has no place in a plain sort; such a list is counted element by
  // element, as the one-element call counts it.
  const bool searchable = list && std::none_of(list->begin(), list->end(), [](double x) { return std::isnan(x); });
  if (searchable) std::sort(list->begin(), list->end());
  return lift_each(lifted_shape(kMarksRank, args), args, [&](Args call) -> Value {
    TAVIX_TRY(number, arg_number(call, 0));
    if (!list) return Value::error(list.error());
    TAVIX_TRY(order, arg_number_or(call, 2, 0.0));
    if (!searchable || std::isnan(number)) return rank_from_counts(count_around(*list, number), order, average);
    const auto lo = std::lower_bound(list->begin(), list->end(), number);
    const auto hi = std::upper_bound(lo, list->end(), number);
    RankCounts n;
    n.less = static_cast<double>(lo - list->begin());
    n.equal = static_cast<double>(hi - lo);
    n.greater = static_cast<double>(list->end() - hi);
    return rank_from_counts(n, order, average);
  });
}

// F(v) over the sorted data: the share of values below v.
double rank_fraction(std::span<const double> sorted, bool exclusive, double v) {
  const auto below = static_cast<double>(std::lower_bound(sorted.begin(), sorted.end(), v) -
                                         sorted.begin());
  const auto n = static_cast<double>(sorted.size());
  if (exclusive) return (below + 1) / (n + 1);
  return n <= 1 ? 1.0 : below / (n - 1);
}

// x and the significance read from `args`, against the data sorted once.
Value percent_rank_in_sorted(std::span<const double> data, Args args, bool exclusive) {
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

Value percent_rank(Args args, bool exclusive) {
  if (args.size() < 2) return value_error();
  TAVIX_TRY(data, numbers_of_value(args[0].value));
  sort_numbers(data);
  return percent_rank_in_sorted(data, args, exclusive);
}

Value lifted_percent_rank(Args args, bool exclusive) {
  return lift_over_sorted_data(args, kMarksDataTwoScalars, [&](const std::vector<double>& sorted, Args call) {
    return percent_rank_in_sorted(sorted, call, exclusive);
  });
}

}  // namespace

Value fn_rank(Args args, EvalContext&) { return rank_in_list(args, false); }
Value fn_rank_avg(Args args, EvalContext&) { return rank_in_list(args, true); }
Value lifted_rank(Args args, EvalContext&) { return lifted_rank_in_list(args, false); }
Value lifted_rank_avg(Args args, EvalContext&) { return lifted_rank_in_list(args, true); }
Value fn_percentrank(Args args, EvalContext&) { return percent_rank(args, false); }
Value fn_percentrank_exc(Args args, EvalContext&) { return percent_rank(args, true); }
Value lifted_percentrank(Args args, EvalContext&) { return lifted_percent_rank(args, false); }
Value lifted_percentrank_exc(Args args, EvalContext&) { return lifted_percent_rank(args, true); }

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
