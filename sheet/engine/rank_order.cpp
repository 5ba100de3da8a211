#include "sheet/engine/detail/rank_order.h"

#include <cmath>

namespace tavix {

namespace {

// The total order of doubles with every NaN above every number, whatever
// its sign bit: a NaN ranks as the largest value.
std::strong_ordering total_order(double a, double b) noexcept {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? std::strong_ordering::equal : (na ? std::strong_ordering::greater : std::strong_ordering::less);
  return std::strong_order(a, b);
}

}  // namespace

std::strong_ordering rank_order(const RankedPoint& p, const RankedPoint& q) noexcept {
  // Larger values come first.
  if (auto by_value = total_order(q.value, p.value); by_value != 0) return by_value;
  return p.point <=> q.point;
}

}  // namespace tavix
