/*
 * Collects what a package is made of while its parts are written: part bytes, content types,
 * relationships and shared strings. The add functions return the new relationship's id for the
 * caller to use in its own XML. A relationship list or the content types are turned into XML from
 * what is recorded at that moment, so this comes after the last addition. Parts are stored without
 * a leading slash; their overrides carry one.
 */
#include "sheet/xlsx/xml/package_record.h"

#include <charconv>

#include "sheet/xlsx/xml/xml_names.h"
#include "sheet/xlsx/xml/xml_text.h"

namespace tavix {
namespace {

// Numbered by list length, "rId1" for an empty list, so ids stay unique only while entries are
// appended and none is removed.
std::string next_id(const RelationshipList& list) {
  char buf[24] = "rId";
  const auto r = std::to_chars(buf + 3, buf + sizeof buf, list.size() + 1);
  return std::string(buf, r.ptr);
}

std::string push(RelationshipList& list, std::string type, std::string_view target, bool external) {
  PackageRelationship rel{next_id(list), std::move(type), std::string(target), external};
  list.push_back(std::move(rel));
  return list.back().id;
}

}  // namespace

void XlsxPackage::add_part(std::string name, std::optional<std::string_view> content_type, std::string bytes) {
  // Comes first because the next line moves `name` away. Without a content type there is no
  // override, and the part depends on the default type of its extension.
  if (content_type) overrides.emplace_back("/" + name, std::string(*content_type));
  parts.emplace_back(std::move(name), std::move(bytes));
}

void XlsxPackage::add_spliced_part(std::string name, std::optional<std::string_view> content_type, SplicedText text) {
  if (text.runs.empty()) return add_part(std::move(name), content_type, std::move(text.text));
  // The empty entry keeps the part's place among the parts; its text is held in spliced_parts
  // under the same name.
  add_part(name, content_type, std::string());
  spliced_parts.insert_or_assign(std::move(name), std::move(text));
}

std::size_t SplicedText::size() const {
  std::size_t n = text.size();
  for (const auto& [at, run] : runs) n += run->size();
  return n;
}

// Offsets count in `text`, not in the result, and must not go down: "abcd" with a run "X" at 2
// gives "abXcd".
std::string SplicedText::joined() const {
  std::string out;
  out.reserve(size());
  std::size_t from = 0;
  for (const auto& [at, run] : runs) {
    out.append(text, from, at - from);
    out += *run;
    from = at;
  }
  out.append(text, from);
  return out;
}

void XlsxPackage::add_default_type(std::string_view extension, std::string_view content_type) {
  // The first type given for an extension stays; a later, different one is ignored.
  if (default_types.find(extension) == default_types.end())
    default_types.emplace(std::string(extension), std::string(content_type));
}

// Two short names do not follow the common pattern: the VBA project has a whole URI of its own,
// and core properties lie under the package namespace.
std::string relationship_type_uri(std::string_view short_type) {
  if (short_type == "vbaProject") return std::string(xlsx_names::kVbaProjectRelationship);
  if (short_type == "core-properties") {
    std::string uri(xlsx_names::kPackageRelationships);
    uri += "/metadata/core-properties";
    return uri;
  }
  std::string uri(xlsx_names::kRelationships);
  uri += '/';
  uri += short_type;
  return uri;
}

std::string add_relationship(RelationshipList& list, std::string_view short_type, std::string_view target) {
  return push(list, relationship_type_uri(short_type), target, false);
}

std::string add_external_relationship(RelationshipList& list, std::string_view short_type,
                                      std::string_view target) {
  std::string uri(xlsx_names::kRelationships);
  uri += '/';
  uri += short_type;
  return push(list, std::move(uri), target, true);
}

// The type is later written into the XML as it stands, so `type_uri` must need no escaping.
std::string add_relationship_of_type(RelationshipList& list, std::string_view type_uri, std::string_view target) {
  return push(list, std::string(type_uri), target, false);
}

std::string add_kept_relationship(RelationshipList& list, std::string_view type_uri, std::string_view target,
                                  bool external) {
  // Escaped here because write_relationships_xml escapes only the target.
  return push(list, escape_xml_attr(type_uri), target, external);
}

std::string write_relationships_xml(const RelationshipList& list) {
  std::string out(kXmlPartHeader);
  out += "<Relationships xmlns=\"";
  out += xlsx_names::kPackageRelationships;
  out += "\">";
  for (const auto& rel : list) {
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
  out += "</Relationships>";
  return out;
}

std::string write_content_types_xml(const XlsxPackage& package) {
  std::string out(kXmlPartHeader);
  out += "<Types xmlns=\"";
  out += xlsx_names::kContentTypes;
  out += "\">";
  for (const auto& [ext, type] : package.default_types) {
    out += "<Default Extension=\"";
    append_escaped_xml_attr(out, ext);
    out += "\" ContentType=\"";
    append_escaped_xml_attr(out, type);
    out += "\"/>";
  }
  for (const auto& [name, type] : package.overrides) {
    out += "<Override PartName=\"";
    append_escaped_xml_attr(out, name);
    out += "\" ContentType=\"";
    append_escaped_xml_attr(out, type);
    out += "\"/>";
  }
  out += "</Types>";
  return out;
}

uint32_t intern_shared_string(XlsxPackage& package, std::string_view text) {
  auto& table = package.shared_strings;
  // Counts every use, while `strings` holds each text once: "a", "b", "a" return 0, 1, 0 and leave
  // a count of 3 with two strings.
  ++table.count;
  if (auto it = table.index.find(text); it != table.index.end()) return it->second;
  const auto position = static_cast<uint32_t>(table.strings.size());
  table.strings.emplace_back(text);
  table.index.emplace(table.strings.back(), position);
  return position;
}

}  // namespace tavix
