// Exact equality of two cell values and the order of ranked points.
//
// `values_equal` of two values is the exact rule of stored cells (same kind,
// texts byte for byte, no tolerance, empty never equal to 0 or ""), unlike
// Value::compare; the formatting, data-tool and pivot commands use it.
// `rank_order` orders the points of the Rank and Percentile tool: larger
// values first, by the total order of floating-point numbers (-0 below +0,
// NaN beyond every number), ties by the smaller point number.
#pragma once

#include <compare>
#include <cstdint>

#include "sheet/core/value.h"

namespace tavix {

inline bool values_equal(const Value& a, const Value& b) noexcept { return value_equal(a, b); }

struct RankedPoint {
  uint64_t point = 0;
  double value = 0;
};

// Less when p comes before q.
std::strong_ordering rank_order(const RankedPoint& p, const RankedPoint& q) noexcept;

}  // namespace tavix
