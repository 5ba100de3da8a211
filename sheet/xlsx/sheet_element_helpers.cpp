/*
 * Pulls typed values out of parsed sheet XML: references, extension entries, the texts or
 * attributes of like-named children, and the trees of related parts. The element helpers answer
 * missing or unparsable input with an empty result instead of an error. Part reading has two
 * layers: the inner one fetches and parses, and the outer one turns failures into notices on the
 * read context so that the workbook read can go on, passing up only a TooLarge error.
 */
#include "sheet/xlsx/detail/sheet_element_helpers.h"

#include "sheet/core/text.h"

#include <algorithm>
#include <cmath>

namespace tavix::sheet_elements {

std::vector<RangeRef> parse_range_list(std::string_view text) {
  std::vector<RangeRef> out;
  size_t pos = 0;
  while (pos < text.size()) {
    if (const size_t ws = white_space_length_at(text, pos)) {
      pos += ws;
      continue;
    }
    const size_t start = pos;
    while (pos < text.size() && white_space_length_at(text, pos) == 0) ++pos;
    if (auto range = parse_range_ref(text.substr(start, pos - start))) out.push_back(*range);
  }
  return out;
}

std::optional<CellRef> ref_cell(const SheetXmlElement& element) {
  const auto ref = element.attr_text("ref");
  return ref ? parse_cell_ref(*ref) : std::nullopt;
}

std::optional<RangeRef> ref_range(const SheetXmlElement& element) {
  const auto ref = element.attr_text("ref");
  return ref ? parse_range_ref(*ref) : std::nullopt;
}

// The result points into the tree of `element` and must not outlive it; the first matching entry
// wins.
const SheetXmlElement* extension_with_uri(const SheetXmlElement& element, std::string_view uri) {
  const SheetXmlElement* list = element.child("extLst");
  if (!list) return nullptr;
  for (const SheetXmlElement& ext : list->children) {
    if (ext.name == "ext" && equals_ascii_caseless(ext.attr_text("uri").value_or(""), uri)) return &ext;
  }
  return nullptr;
}

std::vector<std::string> child_texts(const SheetXmlElement& element, std::string_view name) {
  std::vector<std::string> out;
  for (const SheetXmlElement& c : element.children) {
    if (c.name == name) out.push_back(c.text);
  }
  return out;
}

std::vector<std::string> child_attr_values(const SheetXmlElement& element, std::string_view child_name,
                                           std::string_view attr) {
  std::vector<std::string> out;
  for (const SheetXmlElement& c : element.children) {
    if (c.name != child_name) continue;
    // Children without the attribute are left out, so positions in the result need not match those
    // of the children.
    if (auto v = c.attr_text(attr)) out.emplace_back(*v);
  }
  return out;
}

namespace {

std::expected<std::optional<SheetXmlElement>, SpreadsheetFileError> read_part_tree(ZipPackage& package,
                                                                                    std::string_view part_name,
                                                                                    PartTreeParser parse) {
  if (parse == nullptr) return package.read_xml_part(part_name);
  auto bytes = package.read_part(part_name);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // No bytes and no error means the part is absent, which the caller reports differently from a
  // failure.
  if (!*bytes) return std::optional<SheetXmlElement>();
  auto tree = parse(std::move(**bytes));
  if (!tree) {
    SpreadsheetFileError e = std::move(tree.error());
    // The parser is handed bytes alone, so the part's name is added to its message here.
    if (e.kind == SpreadsheetFileErrorKind::InvalidXml) e.detail = std::string(part_name) + ": " + e.detail;
    return std::unexpected(std::move(e));
  }
  return std::optional<SheetXmlElement>(std::move(*tree));
}

}  // namespace

// An empty optional stands for both a missing part and one that could not be read; just the notice
// tells them apart.
std::expected<std::optional<SheetXmlElement>, SpreadsheetFileError> read_related_part_tree(
    XlsxReadContext& context, std::string_view part_name, PartTreeParser parse) {
  auto tree = read_part_tree(context.package, part_name, parse);
  if (!tree) {
    if (tree.error().kind == SpreadsheetFileErrorKind::TooLarge) return std::unexpected(tree.error());
    push_notice(context.notices,
                "skipped " + std::string(part_name) + ": " + spreadsheet_file_error_message(tree.error()));
    return std::optional<SheetXmlElement>{};
  }
  if (!*tree) {
    push_notice(context.notices, "missing part " + std::string(part_name));
    return std::optional<SheetXmlElement>{};
  }
  return std::move(*tree);
}

}  // namespace tavix::sheet_elements
