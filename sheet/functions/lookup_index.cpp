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
  // (The conversion truncates exactly below 1e15, without a call.)
  double r = (std::fabs(x) < 1e15 && double(int64_t(x)) == x) ? x : round_to_15_digits(x);
  if (r == 0) r = 0;
  return std::bit_cast<uint64_t>(r);
}

// A stable least-significant-byte radix sort on the keys. The counts of
// every byte come from one read of the keys (a byte's counts do not depend
// on the order), and a byte that every key shares costs no move.
template <class KeyedPosition>
void radix_sort(std::vector<KeyedPosition>& a) {
  // Keys added in order already (a column of ascending ids) are their own
  // stable sort.
  if (std::is_sorted(a.begin(), a.end(), [](const KeyedPosition& x, const KeyedPosition& y) { return x.key < y.key; }))
    return;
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

// Numbers of a table stay within 2^31 of 0: the span between two fits
// the table's positions and every difference is exact.
constexpr double kTableMost = 2147483648.0;

void ExactMatchIndex::Wholes::add(uint64_t key) noexcept {
  const double x = std::bit_cast<double>(key);
  if (!(std::fabs(x) < kTableMost) || double(int64_t(x)) != x) {
    all = false;
    return;
  }
  const int64_t v = int64_t(x);
  low = std::min(low, v);
  high = std::max(high, v);
}

// One element at `position` into the entries of an index or of a piece.
template <class Numbers, class Wholes, class Texts, class Span>
void add_entry(Numbers& numbers, Wholes& wholes, Texts& texts, Span* booleans, Span* errors, size_t position,
               const Value& e) {
  const uint32_t p = uint32_t(position);
  switch (e.kind()) {
    case ValueKind::Number: {
      const uint64_t key = number_key(e.as_number());
      numbers.push_back({key, p});
      wholes.add(key);
      break;
    }
    case ValueKind::Text: texts[caseless_key(e.as_text())].add(p); break;
    case ValueKind::Bool: booleans[e.as_bool() ? 1 : 0].add(p); break;
    case ValueKind::Error: errors[size_t(e.as_error())].add(p); break;
    case ValueKind::Empty:
    case ValueKind::Array: break;
  }
}

void ExactMatchIndex::add(size_t position, const Value& e) {
  add_entry(numbers_, wholes_, texts_, booleans_, errors_, position, e);
}

void ExactMatchIndex::add_number(size_t position, double x) {
  const uint64_t key = number_key(x);
  numbers_.push_back({key, uint32_t(position)});
  wholes_.add(key);
}

void ExactMatchIndex::seal() {
  if (dense(wholes_, numbers_.size())) {
    make_table(wholes_);
    for (const KeyedPosition& e : numbers_) put_in_table(e.key, e.position);
    numbers_ = {};
    return;
  }
  radix_sort(numbers_);
}

void ExactMatchIndex::make_table(const Wholes& w) {
  table_low_ = w.low;
  table_.resize(size_t(w.high - w.low) + 1);
}

void ExactMatchIndex::Piece::add(size_t position, const Value& e) {
  add_entry(numbers_, wholes_, texts_, booleans_, errors_, position, e);
}

void ExactMatchIndex::Piece::add_number(size_t position, double x) {
  const uint64_t key = number_key(x);
  numbers_.push_back({key, uint32_t(position)});
  wholes_.add(key);
}

void ExactMatchIndex::Piece::seal() { radix_sort(numbers_); }

// The pieces' numbers, each sorted by key with ascending positions among
// equal keys, are cut at common keys into slices: a slice takes from every
// piece the numbers from its key up to the next slice's, and goes into the
// index after every number of a lower key. Equal keys stay in one slice,
// so sorting a slice by key and position gives the order of a stable sort
// of all the numbers.
ExactMatchIndex::ExactMatchIndex(size_t size, std::vector<Piece> pieces)
    : size_(size), join_(std::make_unique<Join>()) {
  Join& j = *join_;
  j.pieces = std::move(pieces);
  // Whole numbers close together go into a table: the slices below, which
  // never share a key, write its places apart.
  Wholes all;
  size_t numbers = 0;
  for (const Piece& p : j.pieces) {
    if (p.numbers_.empty()) continue;
    numbers += p.numbers_.size();
    all.all = all.all && p.wholes_.all;
    all.low = std::min(all.low, p.wholes_.low);
    all.high = std::max(all.high, p.wholes_.high);
  }
  if (dense(all, numbers)) {
    make_table(all);
    j.table = true;
  }
  size_t count = 0;
  std::vector<uint64_t> samples;
  const size_t wanted = std::max<size_t>(j.pieces.size(), 1);
  for (const Piece& p : j.pieces) {
    count += p.numbers_.size();
    for (size_t i = 1; i < wanted && !p.numbers_.empty(); ++i)
      samples.push_back(p.numbers_[i * p.numbers_.size() / wanted].key);
  }
  std::sort(samples.begin(), samples.end());
  j.from_key.push_back(0);
  for (size_t i = 1; i < wanted && !samples.empty(); ++i) {
    const uint64_t key = samples[i * samples.size() / wanted];
    if (key > j.from_key.back()) j.from_key.push_back(key);
  }
  const size_t slices = j.from_key.size();
  j.starts.assign(slices + 1, std::vector<size_t>(j.pieces.size(), 0));
  j.offsets.assign(slices + 1, 0);
  for (size_t k = 0; k <= slices; ++k) {
    size_t offset = 0;
    for (size_t p = 0; p < j.pieces.size(); ++p) {
      const std::vector<KeyedPosition>& n = j.pieces[p].numbers_;
      size_t start = n.size();
      if (k == 0) {
        start = 0;
      } else if (k < slices) {
        start = size_t(std::lower_bound(n.begin(), n.end(), j.from_key[k],
                                        [](const KeyedPosition& e, uint64_t key) { return e.key < key; }) -
                       n.begin());
      }
      j.starts[k][p] = start;
      offset += start;
    }
    j.offsets[k] = offset;
  }
  if (!j.table) numbers_.resize(count);
}

size_t ExactMatchIndex::join_slices() const noexcept { return join_ ? join_->from_key.size() : 0; }

void ExactMatchIndex::join_slice(size_t k) {
  const Join& j = *join_;
  if (j.table) {
    // The slice's part of each piece, the pieces in the order of their
    // positions: a number's positions come in ascending order.
    for (size_t p = 0; p < j.pieces.size(); ++p) {
      const std::vector<KeyedPosition>& n = j.pieces[p].numbers_;
      for (size_t i = j.starts[k][p], end = j.starts[k + 1][p]; i < end; ++i) put_in_table(n[i].key, n[i].position);
    }
    return;
  }
  // The slice's part of every piece is sorted: the parts are merged in
  // pairs, round by round, between the index and a buffer.
  const size_t count = j.offsets[k + 1] - j.offsets[k];
  KeyedPosition* const first = numbers_.data() + j.offsets[k];
  std::vector<size_t> runs = {0};  // where each part starts, and the end
  for (size_t p = 0; p < j.pieces.size(); ++p) {
    const std::vector<KeyedPosition>& n = j.pieces[p].numbers_;
    const size_t from = j.starts[k][p], to = j.starts[k + 1][p];
    if (from == to) continue;
    std::copy(n.begin() + ptrdiff_t(from), n.begin() + ptrdiff_t(to), first + runs.back());
    runs.push_back(runs.back() + (to - from));
  }
  if (runs.size() <= 2) return;
  const auto before = [](const KeyedPosition& a, const KeyedPosition& b) {
    return a.key != b.key ? a.key < b.key : a.position < b.position;
  };
  // Parts that follow each other in order (the pieces of an ascending
  // column) are merged already.
  bool in_order = true;
  for (size_t r = 1; r + 1 < runs.size() && in_order; ++r) in_order = !before(first[runs[r]], first[runs[r] - 1]);
  if (in_order) return;
  std::vector<KeyedPosition> buffer(count);
  KeyedPosition* from = first;
  KeyedPosition* to = buffer.data();
  while (runs.size() > 2) {
    std::vector<size_t> merged = {0};
    for (size_t r = 0; r + 1 < runs.size(); r += 2) {
      const size_t a = runs[r], b = runs[r + 1], c = r + 2 < runs.size() ? runs[r + 2] : b;
      std::merge(from + a, from + b, from + b, from + c, to + a, before);
      merged.push_back(c);
    }
    runs.swap(merged);
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + count, first);
}

void ExactMatchIndex::finish_join() {
  const auto join = [](Span& into, const Span& from) {
    if (from.first == UINT32_MAX) return;
    if (into.first == UINT32_MAX) into.first = from.first;
    into.last = from.last;
  };
  for (Piece& p : join_->pieces) {
    if (texts_.empty()) {
      texts_ = std::move(p.texts_);
    } else {
      for (auto& [key, span] : p.texts_) {
        const auto [it, fresh] = texts_.try_emplace(key, span);
        if (!fresh) join(it->second, span);
      }
    }
    for (size_t b = 0; b < 2; ++b) join(booleans_[b], p.booleans_[b]);
    for (size_t e = 0; e < size_t(kCellErrorCount); ++e) join(errors_[e], p.errors_[e]);
  }
  join_.reset();
}

std::optional<size_t> ExactMatchIndex::find(const Value& lookup, bool from_end) const {
  const Span* span = nullptr;
  switch (lookup.kind()) {
    case ValueKind::Number: {
      const uint64_t key = number_key(lookup.as_number());
      if (!table_.empty()) {
        const double x = std::bit_cast<double>(key);
        // (A number off the table, or not whole, equals none in it.)
        if (!(x >= double(table_low_) && x < double(table_low_) + double(table_.size()))) return std::nullopt;
        const Ends& e = table_[size_t(int64_t(x) - table_low_)];
        if (double(int64_t(x)) != x || e.first == 0) return std::nullopt;
        return size_t(from_end ? e.last : e.first) - 1;
      }
      const auto below = [](const KeyedPosition& a, uint64_t k) { return a.key < k; };
      const auto lo = std::lower_bound(numbers_.begin(), numbers_.end(), key, below);
      if (lo == numbers_.end() || lo->key != key) return std::nullopt;
      if (!from_end) return lo->position;
      // The last of the equal keys: searched only past the first.
      const auto hi = std::upper_bound(lo, numbers_.end(), key, [](uint64_t k, const KeyedPosition& a) { return k < a.key; });
      return (hi - 1)->position;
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
