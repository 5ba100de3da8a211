#include "sheet/functions/lookup_index.h"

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

uint64_t mix(uint64_t x) noexcept {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

}  // namespace

ExactMatchIndex::NumberSlot* ExactMatchIndex::number_slot(uint64_t bits) {
  const size_t mask = numbers_.size() - 1;
  for (size_t i = mix(bits) & mask;; i = (i + 1) & mask) {
    NumberSlot& s = numbers_[i];
    if (s.span.first == UINT32_MAX) {
      s.bits = bits;
      return &s;
    }
    if (s.bits == bits) return &s;
  }
}

const ExactMatchIndex::NumberSlot* ExactMatchIndex::find_number(uint64_t bits) const {
  if (numbers_.empty()) return nullptr;
  const size_t mask = numbers_.size() - 1;
  for (size_t i = mix(bits) & mask;; i = (i + 1) & mask) {
    const NumberSlot& s = numbers_[i];
    if (s.span.first == UINT32_MAX) return nullptr;
    if (s.bits == bits) return &s;
  }
}

ExactMatchIndex::ExactMatchIndex(LookupVector v) : size_(v.size()) {
  size_t numbers = 0;
  for (size_t i = 0; i < v.size(); ++i) numbers += v[i].is_number() ? 1 : 0;
  if (numbers > 0) numbers_.resize(std::bit_ceil(numbers * 2));
  for (size_t i = 0; i < v.size(); ++i) {
    const Value& e = v[i];
    const uint32_t p = uint32_t(i);
    switch (e.kind()) {
      case ValueKind::Number: number_slot(number_key(e.as_number()))->span.add(p); break;
      case ValueKind::Text: texts_[caseless_key(e.as_text())].add(p); break;
      case ValueKind::Bool: booleans_[e.as_bool() ? 1 : 0].add(p); break;
      case ValueKind::Error: errors_[size_t(e.as_error())].add(p); break;
      case ValueKind::Empty:
      case ValueKind::Array: break;
    }
  }
}

std::optional<size_t> ExactMatchIndex::find(const Value& lookup, bool from_end) const {
  const Span* span = nullptr;
  switch (lookup.kind()) {
    case ValueKind::Number: {
      const NumberSlot* s = find_number(number_key(lookup.as_number()));
      if (s) span = &s->span;
      break;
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
