/*
 * Builds relationship lists and writes them, and a package's content types, as XML text. The
 * adding functions differ in how they form the type, then meet in one append step that numbers the
 * entry and returns its id. Writing walks a list in order and escapes targets, but copies ids and
 * types as they are.
 */
#include "common/package/relationships.h"

#include <charconv>

#include "common/package/xml_text.h"

namespace tavix {
namespace {

// The number comes from the list's size before the append: with two entries held, the next is
// "rId3". Ids already in the list are not looked at, so removing an entry between additions could
// repeat one. The buffer has room for the prefix and the 20 digits of the largest 64-bit number.
std::string next_id(const RelationshipList& list) {
  char buf[24] = "rId";
  const auto r = std::to_chars(buf + 3, buf + sizeof buf, list.size() + 1);
  return std::string(buf, r.ptr);
}

// The id is returned as a copy, because a later append may move the list's records.
std::string push(RelationshipList& list, std::string type, std::string_view target, bool external) {
  PackageRelationship rel{next_id(list), std::move(type), std::string(target), external};
  list.push_back(std::move(rel));
  return list.back().id;
}

}  // namespace

// The view points into rel_type, so it must not outlive the record or a change to that field. A
// type without a slash is returned whole.
std::string_view PackageRelationship::kind() const {
  const std::size_t slash = rel_type.rfind('/');
  return slash == std::string::npos ? std::string_view(rel_type) : std::string_view(rel_type).substr(slash + 1);
}

std::string relationship_type_uri(std::string_view short_type) {
  if (short_type == "vbaProject") return std::string(package_names::kVbaProjectRelationship);
  if (short_type == "core-properties") {
    std::string uri(package_names::kPackageRelationships);
    uri += "/metadata/core-properties";
    return uri;
  }
  std::string uri(package_names::kRelationships);
  uri += '/';
  uri += short_type;
  return uri;
}

std::string add_relationship(RelationshipList& list, std::string_view short_type, std::string_view target) {
  return push(list, relationship_type_uri(short_type), target, false);
}

std::string add_external_relationship(RelationshipList& list, std::string_view short_type,
                                      std::string_view target) {
  std::string uri(package_names::kRelationships);
  uri += '/';
  uri += short_type;
  return push(list, std::move(uri), target, true);
}

std::string add_relationship_of_type(RelationshipList& list, std::string_view type_uri, std::string_view target) {
  return push(list, std::string(type_uri), target, false);
}

std::string add_kept_relationship(RelationshipList& list, std::string_view type_uri, std::string_view target,
                                  bool external) {
  // Only the type is escaped here. The target stays raw because the writer escapes it; doing both
  // would turn "&" into "&amp;amp;".
  return push(list, escape_xml_attr(type_uri), target, external);
}

void append_relationship_element(std::string& out, const PackageRelationship& rel) {
  out += "<Relationship Id=\"";
  out += rel.id;
  out += "\" Type=\"";
  out += rel.rel_type;
  out += "\" Target=\"";
  append_escaped_xml_attr(out, rel.target);
  out += '"';
  if (rel.external) out += " TargetMode=\"External\"";
  out += "/>";
}

std::string write_relationships_xml(const RelationshipList& list) {
  std::string out(kXmlPartHeader);
  out += "<Relationships xmlns=\"";
  out += package_names::kPackageRelationships;
  out += "\">";
  for (const auto& rel : list) append_relationship_element(out, rel);
  out += "</Relationships>";
  return out;
}

void append_default_content_type(std::string& out, std::string_view extension, std::string_view content_type) {
  out += "<Default Extension=\"";
  append_escaped_xml_attr(out, extension);
  out += "\" ContentType=\"";
  append_escaped_xml_attr(out, content_type);
  out += "\"/>";
}

std::string write_content_types_xml(const DefaultContentTypes& defaults, const ContentTypeOverrides& overrides) {
  std::string out(kXmlPartHeader);
  out += "<Types xmlns=\"";
  out += package_names::kContentTypes;
  out += "\">";
  for (const auto& [ext, type] : defaults) append_default_content_type(out, ext, type);
  // Names are written as given, so each must already start with its slash, and a name listed twice
  // gives two elements.
  for (const auto& [name, type] : overrides) {
    out += "<Override PartName=\"";
    append_escaped_xml_attr(out, name);
    out += "\" ContentType=\"";
    append_escaped_xml_attr(out, type);
    out += "\"/>";
  }
  out += "</Types>";
  return out;
}

}  // namespace tavix
