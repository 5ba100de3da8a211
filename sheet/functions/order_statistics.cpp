#include "sheet/functions/order_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "sheet/functions/ordering.h"

namespace tavix {
namespace {

CellFailure num_error() noexcept { return CellFailure{CellError::Num}; }

// The value at fractional position pos of a sorted list (0 <= pos <= n - 1).
double interpolate_sorted(std::span<const double> sorted, double pos) noexcept {
  const double whole = std::floor(pos);
  const auto i = static_cast<size_t>(whole);
  const double f = pos - whole;
  if (f > 0 && i + 1 < sorted.size()) return f * (sorted[i + 1] - sorted[i]) + sorted[i];
  return sorted[i];
}

}  // namespace

FnResult<double> median_of_numbers(std::span<double> numbers) noexcept {
  if (numbers.empty()) return num_error();
  sort_numbers(numbers);
  const size_t n = numbers.size();
  if (n % 2 == 1) return numbers[n / 2];
  return (numbers[n / 2] + numbers[n / 2 - 1]) * 0.5;
}

std::vector<double> modes_of_numbers(std::span<const double> numbers) {
  // Linear search of the distinct values keeps first-appearance order, which
  // decides between values of equal frequency.
  std::vector<std::pair<double, size_t>> counts;
  for (double x : numbers) {
    bool found = false;
    for (auto& [value, count] : counts) {
      if (value == x) {
        ++count;
        found = true;
        break;
      }
    }
    if (!found) counts.emplace_back(x, 1);
  }
  size_t best = 0;
  for (const auto& entry : counts) best = std::max(best, entry.second);
  std::vector<double> modes;
  if (best <= 1) return modes;
  for (const auto& [value, count] : counts) {
    if (count == best) modes.push_back(value);
  }
  return modes;
}

FnResult<double> kth_of_numbers(std::span<double> numbers, bool largest, double k) noexcept {
  k = std::ceil(k);
  // The comparisons are made in floating point so a huge k cannot overflow
  // an integer conversion; a NaN fails every one of them.
  const auto n = static_cast<double>(numbers.size());
  if (!(k >= 1 && k <= n)) return num_error();
  sort_numbers(numbers);
  const auto kk = static_cast<size_t>(k);
  return largest ? numbers[numbers.size() - kk] : numbers[kk - 1];
}

FnResult<double> percentile_inclusive(std::span<double> numbers, double k) noexcept {
  if (numbers.empty() || !(k >= 0 && k <= 1)) return num_error();
  sort_numbers(numbers);
  return interpolate_sorted(numbers, k * static_cast<double>(numbers.size() - 1));
}

FnResult<double> percentile_exclusive(std::span<double> numbers, double k) noexcept {
  if (numbers.empty() || !(k > 0 && k < 1)) return num_error();
  const auto n = static_cast<double>(numbers.size());
  const double x = k * (n + 1);
  if (!(x >= 1 && x <= n)) return num_error();
  sort_numbers(numbers);
  return interpolate_sorted(numbers, x - 1);
}

}  // namespace tavix
