/*
 * Orders gradient stops and position records in place with stable sorts.
 */
#include "word/doc/orderings.h"

namespace tavix::word {

void sort_gradient_stops(std::vector<GradStop>& stops) {
  std::stable_sort(stops.begin(), stops.end(), [](const GradStop& a, const GradStop& b) {
    // A plain < would break strict weak ordering if a position were NaN.
    return std::strong_order(a.pos, b.pos) < 0;
  });
}

void sort_position_records(std::vector<PositionRecord>& records) {
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    if (a.path != b.path) return path_less(a.path, b.path);
    return a.off < b.off;
  });
}

}  // namespace tavix::word
