#include "sheet/xlsx/package.h"

#include <algorithm>

namespace tavix {

SpreadsheetFileError spreadsheet_file_error(PackageError error) {
  const auto kind = error.kind == PackageErrorKind::TooLarge ? SpreadsheetFileErrorKind::TooLarge
                                                             : SpreadsheetFileErrorKind::InvalidZip;
  return {kind, std::move(error.detail)};
}

std::expected<ZipPackage, SpreadsheetFileError> ZipPackage::open(std::string bytes) {
  auto reader = ZipReader::open(std::move(bytes));
  if (!reader) return std::unexpected(spreadsheet_file_error(std::move(reader.error())));
  return ZipPackage(std::move(*reader));
}

std::expected<ZipPackage, SpreadsheetFileError> ZipPackage::open_view(std::string_view bytes) {
  auto reader = ZipReader::open_view(bytes);
  if (!reader) return std::unexpected(spreadsheet_file_error(std::move(reader.error())));
  return ZipPackage(std::move(*reader));
}

std::expected<std::optional<std::string>, SpreadsheetFileError> ZipPackage::read_part(std::string_view name,
                                                                                     uint64_t limit) {
  auto part = reader_.read_part(name, limit);
  if (!part) return std::unexpected(spreadsheet_file_error(std::move(part.error())));
  return std::move(*part);
}

std::expected<std::optional<SheetXmlElement>, SpreadsheetFileError> ZipPackage::read_xml_part(
    std::string_view name) {
  auto bytes = read_part(name, kMaxPartBytes);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return std::optional<SheetXmlElement>();
  auto tree = parse_sheet_xml_tree(**bytes);
  if (!tree) {
    SpreadsheetFileError e = std::move(tree.error());
    if (e.kind == SpreadsheetFileErrorKind::InvalidXml) e.detail = std::string(name) + ": " + e.detail;
    return std::unexpected(std::move(e));
  }
  return std::optional<SheetXmlElement>(std::move(*tree));
}

std::expected<std::vector<RelationshipRecord>, SpreadsheetFileError> read_relationships_part(
    ZipPackage& package, std::string_view source) {
  const std::string_view folder = split_part_name(source).first;
  const std::string rels_name = relationships_part_name(source);

  std::vector<RelationshipRecord> out;
  auto bytes = package.read_part(rels_name, kMaxPartBytes);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return out;
  const auto tree = parse_sheet_xml_tree(**bytes);
  if (!tree) return out;  // a malformed relationships part links nothing
  for (const SheetXmlElement& child : tree->children) {
    if (child.name != "Relationship") continue;
    if (auto r = read_relationship_element(folder, child)) out.push_back(std::move(*r));
  }
  return out;
}

const RelationshipRecord* find_relationship_by_kind(const std::vector<RelationshipRecord>& list,
                                                    std::string_view text) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const RelationshipRecord& r) { return r.kind == text; });
  return it == list.end() ? nullptr : &*it;
}

const RelationshipRecord* find_relationship_by_id(const std::vector<RelationshipRecord>& list,
                                                  std::string_view text) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const RelationshipRecord& r) { return r.id == text; });
  return it == list.end() ? nullptr : &*it;
}

}  // namespace tavix
