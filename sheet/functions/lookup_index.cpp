#include "sheet/functions/lookup_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace tavix {
namespace {

// The bits that stand for a number's equality class: its rounding to 15
// significant digits, -0 as 0, every NaN alike (NaN equals NaN in the
// spreadsheet order).
uint64_t number_key(double x) noexcept {
  if (std::isnan(x)) return std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN());
  // A whole number below 1e15 has at most 15 digits and is its own
  // rounding; this skips the text round trip for the common keys.
  double r = (std::fabs(x) < 1e15 && x == std::trunc(x)) ? x : round_to_15_digits(x);
  if (r == 0) r = 0;
  return std::bit_cast<uint64_t>(r);
}

// A stable least-significant-byte radix sort on the keys. The counts of
// every byte come from one read of the keys (a byte's counts do not depend
// on the order), and a byte that every key shares costs no move.
template <class KeyedPosition>
void radix_sort(std::vector<KeyedPosition>& a) {
  std::vector<std::array<size_t, 257>> counts(8);
  for (std::array<size_t, 257>& c : counts) c.fill(0);
  for (const KeyedPosition& e : a) {
    for (int b = 0; b < 8; ++b) ++counts[size_t(b)][((e.key >> (8 * b)) & 255) + 1];
  }
  std::vector<KeyedPosition> tmp;
  for (int b = 0; b < 8; ++b) {
    std::array<size_t, 257>& count = counts[size_t(b)];
    bool shared = false;
    for (int v = 1; v <= 256 && !shared; ++v) shared = count[size_t(v)] == a.size();
    if (shared) continue;
    for (int v = 0; v < 256; ++v) count[size_t(v) + 1] += count[size_t(v)];
    if (tmp.size() != a.size()) tmp.resize(a.size());
    const int shift = 8 * b;
    for (const KeyedPosition& e : a) tmp[count[(e.key >> shift) & 255]++] = e;
    a.swap(tmp);
  }
}

}  // namespace

ExactMatchIndex::ExactMatchIndex(LookupVector v) : size_(v.size()) {
  size_t count = 0;
  for (size_t i = 0; i < v.size(); ++i) count += v[i].is_number() ? 1 : 0;
  numbers_.reserve(count);
  for (size_t i = 0; i < v.size(); ++i) add(i, v[i]);
  seal();
}

void ExactMatchIndex::add(size_t position, const Value& e) {
  const uint32_t p = uint32_t(position);
  switch (e.kind()) {
    case ValueKind::Number: numbers_.push_back({number_key(e.as_number()), p}); break;
    case ValueKind::Text: texts_[caseless_key(e.as_text())].add(p); break;
    case ValueKind::Bool: booleans_[e.as_bool() ? 1 : 0].add(p); break;
    case ValueKind::Error: errors_[size_t(e.as_error())].add(p); break;
    case ValueKind::Empty:
    case ValueKind::Array: break;
  }
}

void ExactMatchIndex::seal() { radix_sort(numbers_); }

std::optional<size_t> ExactMatchIndex::find(const Value& lookup, bool from_end) const {
  const Span* span = nullptr;
  switch (lookup.kind()) {
    case ValueKind::Number: {
      const uint64_t key = number_key(lookup.as_number());
      const auto [lo, hi] = std::equal_range(
          numbers_.begin(), numbers_.end(), KeyedPosition{key, 0},
          [](const KeyedPosition& a, const KeyedPosition& b) { return a.key < b.key; });
      if (lo == hi) return std::nullopt;
      return from_end ? (hi - 1)->position : lo->position;
    }
    case ValueKind::Text: {
      auto it = texts_.find(caseless_key(lookup.as_text()));
      if (it != texts_.end()) span = &it->second;
      break;
    }
    case ValueKind::Bool: span = &booleans_[lookup.as_bool() ? 1 : 0]; break;
    case ValueKind::Error: span = &errors_[size_t(lookup.as_error())]; break;
    case ValueKind::Empty:
    case ValueKind::Array: return std::nullopt;
  }
  if (!span || span->first == UINT32_MAX) return std::nullopt;
  return from_end ? span->last : span->first;
}

}  // namespace tavix
