/*
 * Reads the relationships of a part, selects them by id and kind, and carries them over into a new
 * package. On writing, map_kept_target settles for each relationship whether its target still
 * exists and under which name. From there two paths part: write_kept_relationships_part keeps the
 * old ids for a kept part, while readd_kept_relationships takes new ids from the owner's list and
 * returns a map, which mapped_name later consults to correct ids in kept text.
 */
#include "sheet/xlsx/kept/kept_relationships.h"

#include <array>

#include "sheet/core/text.h"

#include "sheet/xlsx/detail/part_paths.h"
#include "sheet/xlsx/writers/spreadsheet_text.h"
#include "sheet/xlsx/writers/xml_names.h"
#include "common/package/xml_text.h"

namespace tavix {
namespace {

// The kinds of part the readers bring into the model or leave out and the
// writers produce again; a kept part never takes one of them over.
constexpr std::array<std::string_view, 40> kModelledPartKinds{
    "officedocument", "core-properties", "extended-properties", "worksheet", "chartsheet", "dialogsheet",
    "xlmacrosheet", "drawing", "chart", "chartex", "chartstyle", "chartcolorstyle", "chartusershapes", "table",
    "pivottable", "pivotcachedefinition", "pivotcacherecords", "comments", "vmldrawing", "threadedcomment",
    "person", "sharedstrings", "styles", "theme", "sheetmetadata", "calcchain", "vbaproject", "rdrichvalue",
    "rdrichvaluestructure", "rdrichvaluetypes", "rdrichvaluewebimage", "rdarray", "rdsupportingpropertybag",
    "rdsupportingpropertybagstructure", "richvaluerel", "slicer", "slicercache", "timeline", "timelinecache",
    "powerpivotdata"};

// Looks up each id by a linear search in list order. The accept test is part of the match, so a
// relationship with the right id but the wrong kind is passed over and the search goes on. No ids
// give an empty list, not none, and a repeated id gives a repeated entry.
template <typename Accept>
std::optional<std::vector<PackageRelationship>> resolve_ids(std::span<const std::string> ids,
                                                            std::span<const PackageRelationship> relationships,
                                                            Accept accept) {
  std::vector<PackageRelationship> out;
  out.reserve(ids.size());
  for (const std::string& id : ids) {
    const PackageRelationship* found = nullptr;
    for (const PackageRelationship& r : relationships) {
      if (r.id == id && accept(r)) {
        found = &r;
        break;
      }
    }
    if (!found) return std::nullopt;
    out.push_back(*found);
  }
  return out;
}

}  // namespace

std::expected<std::vector<PackageRelationship>, std::string> read_part_relationships(ZipPackage& package,
                                                                                     std::string_view part_name) {
  const std::string rels_name = relationships_part_name(part_name);
  auto bytes = package.read_part(rels_name, kMaxRelationshipsPartBytes);
  if (!bytes) return std::unexpected(spreadsheet_file_error_message(bytes.error()));
  std::vector<PackageRelationship> out;
  // The read succeeded but the part does not exist, which is normal for a part without
  // relationships.
  if (!*bytes) return out;
  auto root = parse_sheet_xml_tree(**bytes);
  if (!root) return std::unexpected(rels_name + ": " + spreadsheet_file_error_message(root.error()));
  // An empty part name has no folder to split off, so its targets are resolved against the package
  // root.
  const std::string_view folder = part_name.empty() ? std::string_view() : split_part_name(part_name).first;
  for (const SheetXmlElement& e : root->children) {
    if (e.name != "Relationship") continue;
    // Tested before adding, so exactly 10,000 entries are accepted and one more Relationship
    // element fails the whole read instead of cutting the list short.
    if (out.size() >= kMaxPartRelationships) return std::unexpected(rels_name + ": too many relationships");
    if (auto r = read_relationship_element(folder, e)) out.push_back(std::move(*r));
  }
  return out;
}

bool relationship_kind_in(const PackageRelationship& relationship, std::span<const std::string_view> kinds) {
  const std::string_view kind = relationship.kind();
  for (std::string_view k : kinds)
    if (equals_ascii_caseless(kind, k)) return true;
  return false;
}

bool refers_to_modelled_part(std::span<const std::string_view> allowed, const PackageRelationship& relationship) {
  // An external target names nothing inside the package, so it cannot clash with a part the
  // writers make, whatever its kind.
  if (relationship.external) return false;
  if (!relationship_kind_in(relationship, kModelledPartKinds)) return false;
  return !relationship_kind_in(relationship, allowed);
}

std::optional<std::vector<PackageRelationship>> resolve_relationship_ids(
    std::span<const std::string> ids, std::span<const PackageRelationship> relationships) {
  return resolve_ids(ids, relationships, [](const PackageRelationship&) { return true; });
}

std::optional<std::vector<PackageRelationship>> resolve_external_link_ids(
    std::span<const std::string> ids, std::span<const PackageRelationship> relationships) {
  static constexpr std::array<std::string_view, 1> kLink{"externalLink"};
  return resolve_ids(ids, relationships,
                     [](const PackageRelationship& r) { return relationship_kind_in(r, kLink); });
}

std::optional<std::string> record_name(std::vector<std::string>& seen, std::string_view name) {
  // Returning the name unchanged lets the rewriter run purely to collect ids; a repeated id is
  // noted each time.
  seen.emplace_back(name);
  return std::string(name);
}

std::optional<std::string> mapped_name(const RelationshipIdMap& renames, std::string_view name) {
  const auto it = renames.find(std::string(name));
  if (it == renames.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> map_kept_target(const PackageRelationship& relationship, const KeptNameMap& names) {
  if (relationship.external) return relationship.target;
  // The map is keyed by normalised names, so the target must be normalised the same way or the
  // lookup would miss.
  const auto it = names.find(normalize_part_name(relationship.target));
  if (it == names.end()) return std::nullopt;
  // The leading "/" makes the target count from the package root, so it holds whichever folder the
  // owning part ends up in.
  return "/" + it->second;
}

std::string write_kept_relationships_part(std::span<const PackageRelationship> relationships,
                                          const KeptNameMap& names) {
  std::string out(kXmlPartHeader);
  append_root_start(out, "Relationships", {{"", xlsx_names::kPackageRelationships}});
  out += '>';
  for (const PackageRelationship& r : relationships) {
    const std::optional<std::string> target = map_kept_target(r, names);
    // A relationship to a part that was not written would dangle, so it is left out; the element
    // may end up with no children.
    if (!target) continue;
    out += "<Relationship Id=\"";
    append_escaped_xml_attr(out, r.id);
    out += "\" Type=\"";
    append_escaped_xml_attr(out, r.rel_type);
    out += "\" Target=\"";
    append_escaped_xml_attr(out, *target);
    out += '"';
    // Without this attribute the target would be taken for a part inside the package.
    if (r.external) out += " TargetMode=\"External\"";
    out += "/>";
  }
  out += "</Relationships>";
  return out;
}

RelationshipIdMap readd_kept_relationships(RelationshipList& list, std::span<const PackageRelationship> relationships,
                                           const KeptNameMap& names) {
  RelationshipIdMap ids;
  for (const PackageRelationship& r : relationships) {
    const std::optional<std::string> target = map_kept_target(r, names);
    if (!target) continue;
    // Ids of relationships left out never enter the map, so a later lookup of them gives none.
    ids[r.id] = add_kept_relationship(list, r.rel_type, *target, r.external);
  }
  return ids;
}

}  // namespace tavix
