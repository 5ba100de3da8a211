// Relationships of kept parts: reading a part's relationships part with the
// full relationship types that writing back needs, the kind tests that
// decide what may be kept, and on writing the carrying over of kept
// relationships into the new package under the parts' new names.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/package/part_names.h"
#include "sheet/xlsx/package.h"
#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

// Normalised old part name -> new part name (as stored, no leading '/').
using KeptNameMap = std::unordered_map<std::string, std::string>;
// Old relationship id -> the id the relationship got in the new package.
using RelationshipIdMap = std::unordered_map<std::string, std::string>;

inline constexpr std::size_t kMaxPartRelationships = 10'000;
inline constexpr uint64_t kMaxRelationshipsPartBytes = 16ull << 20;

// The relationships of `part_name` in document order, duplicates kept;
// internal targets resolved against the part's folder. A missing
// relationships part gives an empty list; a part that cannot be read or
// parsed, or more than 10,000 relationships, gives the reason in words.
std::expected<std::vector<PackageRelationship>, std::string> read_part_relationships(ZipPackage& package,
                                                                                     std::string_view part_name);

// Whether the kind equals one of `kinds`, ASCII case ignored.
bool relationship_kind_in(const PackageRelationship& relationship, std::span<const std::string_view> kinds);

// True when the relationship is internal and leads to a kind of part that
// the model reads and the writers produce themselves, unless the kind is
// among `allowed` (ASCII case ignored): a kept part may not point at a part
// the writers make anew.
bool refers_to_modelled_part(std::span<const std::string_view> allowed, const PackageRelationship& relationship);

// For each id in order the first relationship with exactly that id; none
// when any id is missing. The external-link form counts only relationships
// of kind externalLink.
std::optional<std::vector<PackageRelationship>> resolve_relationship_ids(std::span<const std::string> ids,
                                                                         std::span<const PackageRelationship> relationships);
std::optional<std::vector<PackageRelationship>> resolve_external_link_ids(
    std::span<const std::string> ids, std::span<const PackageRelationship> relationships);

// The callbacks of the relationship-id rewriter: one notes every id it is
// given in `seen` and returns it unchanged; the other returns the new id the
// map holds, none when it holds none.
std::optional<std::string> record_name(std::vector<std::string>& seen, std::string_view name);
std::optional<std::string> mapped_name(const RelationshipIdMap& renames, std::string_view name);

// An external target unchanged; an internal one "/" + its new name, or none
// when its part is not written (callers then leave the relationship out).
std::optional<std::string> map_kept_target(const PackageRelationship& relationship, const KeptNameMap& names);

// The relationships part of a kept part: the relationships whose targets
// map, old ids kept, in list order.
std::string write_kept_relationships_part(std::span<const PackageRelationship> relationships,
                                          const KeptNameMap& names);

// Adds the relationships whose targets map to the owner's new list (each
// taking the list's next id) and returns old id -> new id.
RelationshipIdMap readd_kept_relationships(RelationshipList& list, std::span<const PackageRelationship> relationships,
                                           const KeptNameMap& names);

}  // namespace tavix
