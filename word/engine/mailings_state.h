// The mail-merge state of an editing session: the recipient list (field
// names and records), the filter and sort that choose the records that
// merge, the preview record and the switches of the Mailings tab.
//
// The state belongs to the session, not to the document: it is neither
// saved nor copied into undo steps, so undo never changes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::word {

inline constexpr std::size_t kMaxMergeFields = 1000;
inline constexpr std::size_t kMaxMergeRecords = 100000;
inline constexpr std::size_t kMaxFilterRules = 64;
inline constexpr std::size_t kMaxSortKeys = 8;

// The ten comparisons of a filter rule, in their list order.
enum class FilterOp : std::uint8_t {
  equal,
  notEqual,
  less,
  greater,
  lessOrEqual,
  greaterOrEqual,
  blank,
  notBlank,
  contains,
  notContains
};

struct FilterRule {
  std::string field;  // the list's spelling
  FilterOp op = FilterOp::equal;
  std::string value;
  bool join_or = false;  // the link to the rule before; the first rule's has no effect
  friend bool operator==(const FilterRule&, const FilterRule&) = default;
};

struct MergeSortKey {
  std::string field;
  bool descending = false;
  friend bool operator==(const MergeSortKey&, const MergeSortKey&) = default;
};

// One text per field, in field order.
using MergeRecord = std::vector<std::string>;

struct MergeState {
  std::string kind;  // "letters", "emails", "envelopes", "labels", "directory", "normal"; empty before a start
  std::vector<std::string> fields;
  std::vector<MergeRecord> records;      // the records that merge: filtered, in sort order
  std::vector<MergeRecord> all_records;  // the whole list in its own order
  std::vector<FilterRule> rules;
  std::vector<MergeSortKey> sort;
  std::size_t current = 0;  // the record of `records` that preview shows
  bool preview = false;
  bool highlight = false;
};

}  // namespace tavix::word
