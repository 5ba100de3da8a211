// The keeping of package parts during one XLSX read: the content types of
// the package, the read-wide budgets, and the walk that follows
// relationships from a starting point and copies every part it reaches.
//
// Limits against hostile packages: at most 256 MiB and 4,096 parts kept in
// all (worksheets first, in order, then the workbook level draw on the same
// budgets), no single kept part over 64 MiB, relationship chains at most 16
// steps deep below a starting relationship, at most 10,000 relationships a
// part. A walk that meets a limit keeps nothing and says why in words; it
// never fails the read.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "sheet/xlsx/kept_parts.h"
#include "sheet/xlsx/detail/read_context.h"

namespace tavix {

inline constexpr uint64_t kKeptByteBudget = 256ull << 20;
inline constexpr uint64_t kKeptPartBudget = 4'096;
inline constexpr uint64_t kMaxKeptPartBytes = 64ull << 20;
inline constexpr uint64_t kMaxContentTypesBytes = 16ull << 20;
inline constexpr uint32_t kMaxKeptDepth = 16;

// Normalised part names.
using PartNameSet = std::unordered_set<std::string>;

struct PartKeeper {
  std::unordered_map<std::string, std::string> default_types;   // lower-cased extension -> type
  std::unordered_map<std::string, std::string> override_types;  // normalised part name -> type
  uint64_t byte_budget = kKeptByteBudget;
  uint64_t part_budget = kKeptPartBudget;
  bool keep = true;     // false: this read keeps nothing
  bool strict = false;  // a Strict Open XML package

  // The content type of a part, none when the package gives it none.
  std::optional<std::string> content_type(std::string_view part_name) const;
};

// Called once per read, after the workbook part is found and before any
// worksheet is read. A Strict package, or one whose `[Content_Types].xml`
// is missing or damaged, keeps nothing.
PartKeeper new_part_keeper(XlsxReadContext& context);

// Follows each of `top` in order, breadth first, and on success appends
// every part reached that `visited` does not hold yet to `kept.parts`, and
// each top-level relationship whose id is new to `kept.relationships`
// (external ones included). On failure `kept` and `visited` are unchanged,
// but budget taken by earlier relationships of the same call stays taken.
// `allowed`: kinds that may be kept although the writers make such parts.
std::expected<void, std::string> keep_related_parts(PartKeeper& keeper, XlsxReadContext& context, KeptParts& kept,
                                                    std::span<const PackageRelationship> top, PartNameSet& visited,
                                                    std::span<const std::string_view> allowed = {});

}  // namespace tavix
