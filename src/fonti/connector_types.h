// The values and tables every database connector hands back to the
// data-source job, and the one helper they all use for column names.
//
// Only `Text` owns memory; binary values keep their length only. The
// variant's index is the value's tag (Empty 0 ... Bytes 7).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tavix::fonti {

struct ExtDate {
  int32_t year = 0, month = 0, day = 0;
  bool operator==(const ExtDate&) const = default;
};

struct ExtDateTime {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const ExtDateTime&) const = default;
};

struct ExtBytes {
  uint64_t length = 0;
  bool operator==(const ExtBytes&) const = default;
};

using ExtValue = std::variant<std::monostate, int64_t, double, std::string, ExtDate, ExtDateTime, bool, ExtBytes>;

struct ExtTable {
  std::vector<std::string> columns;
  std::vector<std::vector<ExtValue>> rows;
  bool truncated = false;
  bool operator==(const ExtTable&) const = default;
};

// The names to use for the raw column names of a result: trimmed, an empty
// one named "Colonna" and its position, and one equal to an earlier name
// (ASCII case folded) given "_" and its position.
std::vector<std::string> unique_column_names(const std::vector<std::string>& raw);

}  // namespace tavix::fonti
