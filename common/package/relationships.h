// The relationship lists and the content types of a package being written.
// An owner part's relationships get the ids "rId1", "rId2", ... in the
// order they are added; a package's content types are its defaults by
// extension and one override per part that names its own.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

namespace package_names {
inline constexpr std::string_view kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view kContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view kVbaProjectRelationship =
    "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
// The chart parts a workbook and a Word package both hold.
inline constexpr std::string_view kChartContentType =
    "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
inline constexpr std::string_view kChartExContentType = "application/vnd.ms-office.chartex+xml";
inline constexpr std::string_view kChartExRelationship = "http://schemas.microsoft.com/office/2014/relationships/chartEx";
}  // namespace package_names

// One relationship of an owner part's list: one being written, or one read
// from a package (common/package/opc_package.h).
struct PackageRelationship {
  std::string id;        // "rId" + its 1-based position in the list, unless given
  std::string rel_type;  // full type URI
  // Written: relative to the owner's folder, or an absolute URI. Read: the
  // resolved part name, or as written when external.
  std::string target;
  bool external = false;

  // The last segment of the type ("worksheet" of ".../relationships/worksheet").
  std::string_view kind() const;

  bool operator==(const PackageRelationship&) const = default;
};

using RelationshipList = std::vector<PackageRelationship>;

// Each returns the new relationship's id ("rId" + n for the n-th entry).
// `short_type` is the last segment of a transitional type ("worksheet");
// "vbaProject" and "core-properties" map to their own namespaces.
std::string add_relationship(RelationshipList& list, std::string_view short_type, std::string_view target);
std::string add_external_relationship(RelationshipList& list, std::string_view short_type, std::string_view target);
std::string add_relationship_of_type(RelationshipList& list, std::string_view type_uri, std::string_view target);
// For relationships carried over from a read file: the type is stored
// escaped, as it is written unescaped.
std::string add_kept_relationship(RelationshipList& list, std::string_view type_uri, std::string_view target,
                                  bool external);

// The full type URI of a short type, by the rule above.
std::string relationship_type_uri(std::string_view short_type);

// The relationships part of a list: the header, then one element per entry
// with its id, type, escaped target and, when external, its target mode.
std::string write_relationships_xml(const RelationshipList& list);
// One element of that part.
void append_relationship_element(std::string& out, const PackageRelationship& rel);

// Extension -> content type, sorted by extension.
using DefaultContentTypes = std::map<std::string, std::string, std::less<>>;
// ('/' + part name, content type), in the order the parts were added.
using ContentTypeOverrides = std::vector<std::pair<std::string, std::string>>;

// One Default element of the content-types part.
void append_default_content_type(std::string& out, std::string_view extension, std::string_view content_type);
// The content-types part: the defaults in their order, then the overrides.
std::string write_content_types_xml(const DefaultContentTypes& defaults, const ContentTypeOverrides& overrides);

}  // namespace tavix
