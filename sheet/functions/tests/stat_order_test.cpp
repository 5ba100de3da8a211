// Order statistics and ranking through the registry, and the hashed mode
// search against a literal transcription of the first-appearance rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "sheet/functions/detail/order_statistics.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace tavix::mathtest;

TEST(StatOrder, MedianAndModes) {
  run_cases({
      {"MEDIAN", {1, 2, 3, 4}, 2.5},
      {"MEDIAN", {3, 1, 2}, 2},
      {"MEDIAN", {range({{"a"}, {"b"}})}, NUM},
      {"MODE", {1, 2, 3}, NA},
      {"MODE", {2, 1, 1, 2}, 2},  // first appearance wins among equal counts
      {"MODE.SNGL", {2, 1, 1, 2}, 2},
      {"MODE", {cell(blank()), 1, 1}, VAL},
      {"MODE", {1, 1, "x"}, 1},
      {"MODE", {range({{1, "x"}, {B(true), 1}})}, 1},
      {"MODE", {range({{1, E(CellError::NA)}}), 1}, NA},
      {"MODE.MULT", {2, 1, 1, 2, 3}, arr({{2}, {1}})},
      {"MODE.MULT", {1, 2}, NA},
  });
}

TEST(StatOrder, KthAndPercentiles) {
  run_cases({
      {"LARGE", {arr({{3, 1, 2}}), 1.2}, 2},  // k raised to 2
      {"SMALL", {arr({{3, 1, 2}}), 0}, NUM},
      {"LARGE", {range({{blank()}}), 1}, NUM},
      {"LARGE", {cell("abc"), 1}, VAL},  // a single text must read as a number
      {"LARGE", {range({{"abc", 5}}), 1}, 5},
      {"SMALL", {arr({{3, 1, 2}}), arr({{1, 3}})}, arr({{1, 3}})},
      {"PERCENTILE.INC", {arr({{1, 2, 3, 4}}), 0.5}, 2.5},
      {"PERCENTILE", {arr({{1, 2, 3, 4}}), 1.1}, NUM},
      {"PERCENTILE.EXC", {arr({{1, 2, 3, 4}}), 0.1}, NUM},
      {"PERCENTILE.EXC", {arr({{1, 2, 3, 4}}), 0.5}, 2.5},
      {"QUARTILE", {arr({{1, 2, 3, 4}}), 4.9}, 4},
      {"QUARTILE.INC", {arr({{1, 2, 3, 4}}), 1}, 1.75},
      {"QUARTILE.EXC", {arr({{1, 2}}), 1}, NUM},
      {"QUARTILE.EXC", {arr({{1, 2, 3, 4, 5, 6, 7}}), 1}, 2},
      {"QUARTILE.EXC", {arr({{1, 2, 3, 4}}), 4}, NUM},
      {"TRIMMEAN", {arr({{1, 2, 3, 4, 100}}), 0.4}, 3},
      {"TRIMMEAN", {arr({{1, 2, 3}}), 1}, NUM},
      {"TRIMMEAN", {range({{"a"}}), 0.1}, NUM},
  });
}

TEST(StatOrder, Ranks) {
  run_cases({
      {"RANK", {2, arr({{1, 2, 2, 3}})}, 2},
      {"RANK.EQ", {2, arr({{1, 2, 2, 3}}), 1}, 2},
      {"RANK.AVG", {2, arr({{1, 2, 2, 3}})}, 2.5},
      {"RANK.AVG", {2, arr({{1, 2, 2, 3}}), 1}, 2.5},
      {"RANK", {5, arr({{1, 2}})}, NA},
      {"RANK", {1, range({{"a"}})}, NA},
      {"RANK", {"x", arr({{1, 2}})}, VAL},  // the number is read first
      {"RANK", {arr({{1, 3}}), arr({{1, 2, 3}})}, arr({{3, 1}})},
      {"PERCENTRANK.INC", {arr({{1, 2, 3, 4}}), 2}, 0.333},
      {"PERCENTRANK.EXC", {arr({{1, 2, 3, 4}}), 2}, 0.4},
      {"PERCENTRANK.INC", {arr({{1, 2, 3, 4}}), 2.5}, 0.5},
      {"PERCENTRANK", {arr({{1, 2}}), 3}, NA},
      {"PERCENTRANK", {arr({{1, 2, 3, 4}}), 2, 0}, NUM},
      {"PERCENTRANK", {arr({{1, 2, 3, 4}}), 2, 5}, 0.33333},
      {"PERCENTRANK", {arr({{7}}), 7}, 1},
      {"PERCENTRANK", {range({{"a"}}), 1}, NUM},
  });
}

TEST(StatOrder, Frequency) {
  run_cases({
      {"FREQUENCY", {arr({{1, 2, 3, 4, 5}}), arr({{2, 4}})}, arr({{2}, {2}, {1}})},
      {"FREQUENCY", {arr({{1, 2}}), arr({{2, 2}})}, arr({{2}, {0}, {0}})},
      {"FREQUENCY", {arr({{1, 2, 3}}), range({{blank()}})}, arr({{3}})},
      // Counts stay in the order of the bins as given, the overflow last.
      {"FREQUENCY", {arr({{1, 5, 9, 3}}), arr({{6}, {2}})}, arr({{2}, {1}, {1}})},
      {"FREQUENCY", {arr({{1, E(CellError::Ref)}}), arr({{2}})}, REF},
  });
}

// The counting written out as the plain walk over (value, count) entries;
// the modes are then picked from the entries as the hashed count picks them.
std::vector<double> modes_by_walk(const std::vector<double>& xs) {
  std::vector<std::pair<double, size_t>> counts;
  for (double x : xs) {
    bool found = false;
    for (auto& [v, c] : counts) {
      if (v == x) {
        ++c;
        found = true;
        break;
      }
    }
    if (!found) counts.emplace_back(x, 1);
  }
  return modes_of_counts(counts);
}

TEST(StatOrder, HashedModesMatchTheWalk) {
  std::mt19937_64 rng(17);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::uniform_int_distribution<int> size(0, 60);
    std::uniform_int_distribution<int> pick(-6, 6);
    std::vector<double> xs(size(rng));
    // Few distinct values, negative zeros among them.
    for (double& x : xs) {
      const int v = pick(rng);
      x = v == -6 ? -0.0 : v * 0.5;
    }
    const std::vector<double> got = modes_of_numbers(xs);
    const std::vector<double> want = modes_by_walk(xs);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]);
  }
  // -0 and +0 are one value; the first spelling is reported.
  const std::vector<double> zeros = modes_of_numbers(std::vector<double>{-0.0, 1, 0.0, 1, 0.0});
  ASSERT_EQ(zeros.size(), 1u);
  EXPECT_TRUE(std::signbit(zeros[0]));
}

TEST(StatOrder, FrequencyMatchesTheWalkOverSortedBins) {
  std::mt19937_64 rng(23);
  std::uniform_int_distribution<int> pick(-5, 5);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    std::vector<double> data(rng() % 40);
    std::vector<double> bins(1 + rng() % 8);
    for (double& x : data) x = pick(rng) * 0.5;
    for (double& b : bins) b = pick(rng) == -5 ? -0.0 : pick(rng) * 0.5;
    // The rule written out: bins in ascending order, equal bins in order of
    // appearance; each value to the first bin not below it.
    std::vector<size_t> order(bins.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return bins[a] < bins[b] ||
                                                      (bins[a] == bins[b] && std::signbit(bins[a]) &&
                                                       !std::signbit(bins[b])); });
    std::vector<double> want(bins.size() + 1, 0);
    for (double v : data) {
      size_t slot = bins.size();
      for (size_t pos : order) {
        if (bins[pos] >= v) {
          slot = pos;
          break;
        }
      }
      ++want[slot];
    }
    std::vector<Value> data_values, bin_values, want_values;
    for (double x : data) data_values.push_back(Value::number(x));
    for (double b : bins) bin_values.push_back(Value::number(b));
    for (double c : want) want_values.push_back(Value::number(c));
    const Value data_arr =
        data.empty() ? arr({{blank()}})
                     : Value::from_array(*Array::from_rows(data.size(), 1, std::move(data_values)));
    const Value bins_arr = Value::from_array(*Array::from_rows(1, bins.size(), std::move(bin_values)));
    const Value want_arr =
        Value::from_array(*Array::from_rows(want.size(), 1, std::move(want_values)));
    expect_same(call("FREQUENCY", {data_arr, bins_arr}), want_arr);
  }
}

}  // namespace
}  // namespace tavix
