// Part names of a ZIP package and the relationship records that link parts:
// pure functions shared by the package reader and the part readers.
#pragma once

#include "sheet/xlsx/xml_tree.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

// One `Relationship` element of a relationships part.
struct RelationshipRecord {
  std::string id;
  std::string kind;    // the last segment of the relationship type ("worksheet")
  std::string target;  // a resolved part name; as written when external
  bool external = false;

  bool operator==(const RelationshipRecord&) const = default;
};

// The lookup form of a part name: backslashes become slashes, leading slashes
// go, ASCII letters become small. Two names denote one part when their normal
// forms are equal.
std::string normalize_part_name(std::string_view name);

// (folder, file name), cut at the last slash after skipping leading slashes.
std::pair<std::string_view, std::string_view> split_part_name(std::string_view name);

// The part a target names from `source_folder`. The result never climbs above
// the package root: extra ".." segments do nothing, so no target can name
// anything outside the package.
std::string resolve_part_target(std::string_view source_folder, std::string_view target);

// None when `Id` or `Target` is missing.
std::optional<RelationshipRecord> read_relationship_element(std::string_view source_folder,
                                                            const SheetXmlElement& element);

// The records whose kind equals `kind` exactly, in order.
std::vector<const RelationshipRecord*> relationships_of_type(const std::vector<RelationshipRecord>& list,
                                                             std::string_view kind);

}  // namespace tavix
