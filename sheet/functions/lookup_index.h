// An index of exact matches over one row or column of an array: for every
// distinct key, the first and the last position holding it.
//
// Keys are equal exactly when `lookup_values_equal` (without wildcards)
// holds: numbers by their 15-significant-digit rounding (-0 as 0), texts by
// their caseless key (the full lowercase mapping of compare_text_caseless),
// booleans and errors when the same. Empty elements and nested arrays are
// left out: no lookup value the searches use (an empty one looks for 0)
// equals them.
//
// The evaluator builds an index for a large range read that it shares with
// many lookups in one pass (`EvalContext::exact_match_index`) and keeps it
// as long as that read; a worksheet function only consults it, keeping
// nothing itself. Wildcard lookups never use it. Since the indexed array
// is immutable, an index always answers exactly as a front-to-back (or
// back-to-front) scan with `lookup_values_equal` would.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/lookup_core.h"

namespace tavix {

class ExactMatchIndex {
  // (the kinds of entry, ahead of the pieces that hold them)
  struct Span {
    uint32_t first = UINT32_MAX;
    uint32_t last = 0;
    void add(uint32_t p) noexcept {
      if (first == UINT32_MAX) first = p;
      last = p;
    }
  };
  // Numbers: the normalised bits sorted (stably, so equal keys keep their
  // positions in order) beside their positions; a lookup is a binary
  // search. Sorting by radix reads and writes memory in order, which a
  // hash table of a million numbers cannot.
  struct KeyedPosition {
    uint64_t key;
    uint32_t position;
  };
  // Whether every number added is whole (as its key stands for it) and
  // not far from 0, and the least and the greatest.
  struct Wholes {
    bool all = true;
    int64_t low = INT64_MAX;
    int64_t high = INT64_MIN;
    void add(uint64_t key) noexcept;
  };

public:
  explicit ExactMatchIndex(LookupVector v);
  // An index over `size` positions whose elements are given one by one:
  // `add` them in ascending position (positions not added are empty), then
  // `seal` once before the first `find`. Lets a caller index values it
  // reads from elsewhere without gathering them into an array first.
  explicit ExactMatchIndex(size_t size) : size_(size) { numbers_.reserve(size); }
  void add(size_t position, const Value& v);
  // The same for an element that is the number `x`.
  void add_number(size_t position, double x);
  void seal();

  // A stretch of positions indexed apart, on any thread, for an index
  // joined from several: `add` its elements in ascending position, then
  // `seal` it.
  class Piece {
  public:
    void add(size_t position, const Value& v);
    void add_number(size_t position, double x);
    void seal();
    // Room for `count` numbers ahead of their adds.
    void reserve(size_t count) { numbers_.reserve(count); }

  private:
    friend class ExactMatchIndex;
    std::vector<KeyedPosition> numbers_;
    Wholes wholes_;
    std::unordered_map<std::string, Span> texts_;
    Span booleans_[2];
    Span errors_[kCellErrorCount];
  };
  // The index over `size` positions joined from sealed pieces whose
  // positions ascend from one piece to the next. The join takes
  // `join_slices()` independent steps, `join_slice(k)` for every k below
  // it, which may run on different threads at once; then `finish_join`
  // once, after every slice, before the first `find`. It answers exactly
  // as the index built from all the elements one by one.
  ExactMatchIndex(size_t size, std::vector<Piece> pieces);
  size_t join_slices() const noexcept;
  void join_slice(size_t k);
  void finish_join();

  // The first (or, with from_end, the last) position whose element equals
  // the lookup value; nothing when none does. An empty or array lookup value
  // is not indexed: the caller searches linearly (`indexes` says so).
  std::optional<size_t> find(const Value& lookup, bool from_end) const;
  // The lookup value is of a kind the index answers for.
  static bool indexes(const Value& lookup) noexcept {
    return !lookup.is_empty() && !lookup.is_array();
  }
  size_t size() const noexcept { return size_; }

private:
  // Numbers that are all whole and spread over a span not much wider than
  // their count (ids, row numbers) are kept in a table by number instead:
  // a lookup is one read, and the table is made without sorting.
  static bool dense(const Wholes& w, size_t count) noexcept {
    return w.all && count > 0 && uint64_t(w.high - w.low) < 2 * uint64_t(count) + 64;
  }
  void make_table(const Wholes& w);

  std::vector<KeyedPosition> numbers_;
  Wholes wholes_;
  // The table: per number from `table_low_` on, one more than the first
  // and than the last position holding it (0 where none does). Empty when
  // the numbers are kept sorted in numbers_. (Made whole before the slices
  // of a join write it: threads first touching the pages of one block side
  // by side wait on each other.)
  struct Ends {
    uint32_t first = 0;
    uint32_t last = 0;
  };
  int64_t table_low_ = 0;
  std::vector<Ends> table_;
  // Into the table: a number's key at a position, the positions of one
  // number given in ascending order.
  void put_in_table(uint64_t key, uint32_t position) noexcept {
    Ends& e = table_[size_t(int64_t(std::bit_cast<double>(key)) - table_low_)];
    if (e.first == 0) e.first = position + 1;
    e.last = position + 1;
  }
  size_t size_ = 0;
  // While joined from pieces: the pieces, and per slice of the numbers the
  // keys it starts at (the first slice at every key) and where it goes.
  struct Join {
    std::vector<Piece> pieces;
    std::vector<uint64_t> from_key;
    std::vector<std::vector<size_t>> starts;  // per slice and piece, past the end for the last slice
    std::vector<size_t> offsets;              // per slice, and the count at the end
    bool table = false;  // the slices' numbers go into the table
  };
  std::unique_ptr<Join> join_;
  std::unordered_map<std::string, Span> texts_;
  Span booleans_[2];
  Span errors_[kCellErrorCount];
};

}  // namespace tavix
