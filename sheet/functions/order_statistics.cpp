#include "sheet/functions/detail/order_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "sheet/functions/detail/ordering.h"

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

FnResult<double> median_of_numbers(std::span<double> numbers, bool loose_order) noexcept {
  if (numbers.empty()) return num_error();
  if (loose_order) {
    std::stable_sort(numbers.begin(), numbers.end(), number_less_loose);
  } else {
    sort_numbers(numbers);
  }
  const size_t n = numbers.size();
  if (n % 2 == 1) return numbers[n / 2];
  return (numbers[n / 2] + numbers[n / 2 - 1]) * 0.5;
}

std::vector<double> modes_of_numbers(std::span<const double> numbers) {
  // (value, count) in order of first appearance, which decides between
  // values of equal frequency, found through an open-addressing table keyed
  // by the value's bits (-0 folded into +0, since -0 == +0); a NaN equals
  // nothing and always starts an entry of its own. One probe per number
  // instead of a walk over the distinct values.
  std::vector<std::pair<double, size_t>> counts;
  size_t capacity = 16;
  while (capacity < numbers.size() * 2) capacity *= 2;
  constexpr size_t kFree = SIZE_MAX;
  std::vector<size_t> table(numbers.size() > 8 ? capacity : 0, kFree);
  auto slot_of = [&](uint64_t bits) {
    // A 64-bit mix (splitmix64's finaliser) spreads the nearby bit patterns
    // of consecutive numbers over the table.
    bits ^= bits >> 30;
    bits *= 0xbf58476d1ce4e5b9ULL;
    bits ^= bits >> 27;
    bits *= 0x94d049bb133111ebULL;
    bits ^= bits >> 31;
    return static_cast<size_t>(bits) & (table.size() - 1);
  };
  for (double x : numbers) {
    if (std::isnan(x)) {
      counts.emplace_back(x, 1);
      continue;
    }
    if (table.empty()) {
      // Few numbers: a walk over the entries is cheaper than a table.
      auto it = std::find_if(counts.begin(), counts.end(),
                             [x](const auto& entry) { return entry.first == x; });
      if (it != counts.end()) {
        ++it->second;
      } else {
        counts.emplace_back(x, 1);
      }
      continue;
    }
    const double key = x + 0.0;  // -0 + 0 is +0
    const uint64_t bits = std::bit_cast<uint64_t>(key);
    for (size_t s = slot_of(bits);; s = (s + 1) & (table.size() - 1)) {
      if (table[s] == kFree) {
        table[s] = counts.size();
        counts.emplace_back(x, 1);
        break;
      }
      if (counts[table[s]].first == key) {
        ++counts[table[s]].second;
        break;
      }
    }
  }
  return modes_of_counts(counts);
}

std::vector<double> modes_of_counts(std::span<const std::pair<double, size_t>> counts) {
  size_t best = 0;
  for (const auto& entry : counts) best = std::max(best, entry.second);
  std::vector<double> modes;
  if (best <= 1) return modes;
  for (const auto& [value, count] : counts) {
    if (count == best) modes.push_back(value);
  }
  return modes;
}

FnResult<double> kth_of_sorted(std::span<const double> sorted, bool largest, double k) noexcept {
  k = std::ceil(k);
  // The comparisons are made in floating point so a huge k cannot overflow
  // an integer conversion; a NaN fails every one of them.
  const auto n = static_cast<double>(sorted.size());
  if (!(k >= 1 && k <= n)) return num_error();
  const auto kk = static_cast<size_t>(k);
  return largest ? sorted[sorted.size() - kk] : sorted[kk - 1];
}

FnResult<double> kth_of_numbers(std::span<double> numbers, bool largest, double k) noexcept {
  sort_numbers(numbers);
  return kth_of_sorted(numbers, largest, k);
}

FnResult<double> percentile_inclusive_sorted(std::span<const double> sorted, double k) noexcept {
  if (sorted.empty() || !(k >= 0 && k <= 1)) return num_error();
  return interpolate_sorted(sorted, k * static_cast<double>(sorted.size() - 1));
}

FnResult<double> percentile_inclusive(std::span<double> numbers, double k) noexcept {
  sort_numbers(numbers);
  return percentile_inclusive_sorted(numbers, k);
}

FnResult<double> percentile_exclusive_sorted(std::span<const double> sorted, double k) noexcept {
  if (sorted.empty() || !(k > 0 && k < 1)) return num_error();
  const auto n = static_cast<double>(sorted.size());
  const double x = k * (n + 1);
  if (!(x >= 1 && x <= n)) return num_error();
  return interpolate_sorted(sorted, x - 1);
}

FnResult<double> percentile_exclusive(std::span<double> numbers, double k) noexcept {
  sort_numbers(numbers);
  return percentile_exclusive_sorted(numbers, k);
}

}  // namespace tavix
