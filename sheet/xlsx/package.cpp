/*
 * Reads the parts of a spreadsheet's ZIP package and turns package errors into spreadsheet file
 * errors. Both open functions wrap an OpcPackage, read_part fetches bytes from it, and the XML and
 * relationship readers build on read_part. A part that doesn't exist is not an error: it travels
 * up as an empty optional or an empty list.
 */
#include "sheet/xlsx/package.h"

namespace tavix {

SpreadsheetFileError spreadsheet_file_error(PackageError error) {
  // Only the size error keeps its own kind; the rest all count as a damaged archive.
  const auto kind = error.kind == PackageErrorKind::TooLarge ? SpreadsheetFileErrorKind::TooLarge
                                                             : SpreadsheetFileErrorKind::InvalidZip;
  return {kind, std::move(error.detail)};
}

std::expected<ZipPackage, SpreadsheetFileError> ZipPackage::open(std::string bytes) {
  auto package = OpcPackage::open(std::move(bytes));
  if (!package) return std::unexpected(spreadsheet_file_error(std::move(package.error())));
  return ZipPackage(std::move(*package));
}

std::expected<ZipPackage, SpreadsheetFileError> ZipPackage::open_view(std::string_view bytes) {
  auto package = OpcPackage::open_view(bytes);
  if (!package) return std::unexpected(spreadsheet_file_error(std::move(package.error())));
  return ZipPackage(std::move(*package));
}

std::expected<std::optional<std::string>, SpreadsheetFileError> ZipPackage::read_part(std::string_view name,
                                                                                     uint64_t limit, PieceWatch* watch) {
  auto part = package_.read_part(name, limit, watch);
  if (!part) return std::unexpected(spreadsheet_file_error(std::move(part.error())));
  return std::move(*part);
}

std::expected<std::optional<SheetXmlElement>, SpreadsheetFileError> ZipPackage::read_xml_part(
    std::string_view name) {
  auto bytes = read_part(name, kMaxPartBytes);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // The outer layer says that the read worked, the inner one that there is no such part.
  if (!*bytes) return std::optional<SheetXmlElement>();
  auto tree = parse_sheet_xml_tree(**bytes);
  if (!tree) {
    SpreadsheetFileError e = std::move(tree.error());
    // The parser doesn't know which part it was given, so the name is added here. Other kinds keep
    // their detail unchanged.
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
  // A part that can't be read stops the caller, unlike one that reads well but doesn't parse.
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return out;
  const auto tree = parse_sheet_xml_tree(**bytes);
  if (!tree) return out;  // a malformed relationships part links nothing
  for (const SheetXmlElement& child : tree->children) {
    if (child.name != "Relationship") continue;
    // An element that gives no record is skipped, and the others still count.
    if (auto r = read_relationship_element(folder, child)) out.push_back(std::move(*r));
  }
  return out;
}

}  // namespace tavix
