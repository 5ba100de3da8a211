// The orderings of model collections that several operations sort, so that
// each gives the same order: stable unless stated, floating-point keys in
// their total order.
#pragma once

#include "word/doc/edit_error.h"
#include "word/doc/para.h"
#include "word/doc/para_props.h"
#include "word/doc/resolved_props.h"
#include "word/doc/shape_effects.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <vector>

namespace tavix::word {

// Gradient stops by position, ascending, stable, total order (-0 before +0).
void sort_gradient_stops(std::vector<GradStop>& stops);

// Block paths element by element as unsigned numbers, a prefix first.
inline bool path_less(const IndexPath& a, const IndexPath& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

struct PositionRecord {
  IndexPath path;
  std::uint64_t off = 0;
  friend bool operator==(const PositionRecord&, const PositionRecord&) = default;
};

// Path ascending, then offset ascending; stable.
void sort_position_records(std::vector<PositionRecord>& records);

template <class T>
struct IndexRecord {
  IndexPath path;
  std::uint64_t index = 0;
  T data{};
};

// Path ascending, then index descending (so removing the entries one by one
// in this order keeps the later indexes valid); stable, data never compared.
template <class T>
void sort_index_records(std::vector<IndexRecord<T>>& records) {
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    if (a.path != b.path) return path_less(a.path, b.path);
    return a.index > b.index;
  });
}

// By start only; equal starts in any order.
inline void sort_byte_ranges(std::vector<ByteRange>& ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
}

}  // namespace tavix::word
