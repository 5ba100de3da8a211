/*
 * Fills the tables of the package record, keeping content types, part entries and string positions
 * in agreement as parts are added.
 */
#include "sheet/xlsx/writers/package_record.h"

namespace tavix {

void XlsxPackage::add_part(std::string name, std::optional<std::string_view> content_type, std::string bytes) {
  // The override has to be made before the next line moves name away.
  if (content_type) overrides.emplace_back("/" + name, std::string(*content_type));
  parts.emplace_back(std::move(name), std::move(bytes));
}

void XlsxPackage::add_spliced_part(std::string name, std::optional<std::string_view> content_type, SplicedText text) {
  if (text.runs.empty()) return add_part(std::move(name), content_type, std::move(text.text));
  // The name is copied here because it is still needed as the key below. The empty entry reserves
  // the place in the archive, and zip_package_parts finds the text by that name.
  add_part(name, content_type, std::string());
  spliced_parts.insert_or_assign(std::move(name), std::move(text));
}

void XlsxPackage::add_default_type(std::string_view extension, std::string_view content_type) {
  if (default_types.find(extension) == default_types.end())
    default_types.emplace(std::string(extension), std::string(content_type));
}

std::string write_content_types_xml(const XlsxPackage& package) {
  return tavix::write_content_types_xml(package.default_types, package.overrides);
}

uint32_t intern_shared_string(XlsxPackage& package, std::string_view text) {
  auto& table = package.shared_strings;
  ++table.count;
  if (auto it = table.index.find(text); it != table.index.end()) return it->second;
  // The size before the append is the new text's index. Interning "a", "b", "a" returns 0, 1, 0
  // and leaves count at 3.
  const auto position = static_cast<uint32_t>(table.strings.size());
  table.strings.emplace_back(text);
  table.index.emplace(table.strings.back(), position);
  return position;
}

}  // namespace tavix
