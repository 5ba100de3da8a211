// The package layer of the XLSX and ODS table readers: parts read by exact
// name under a budget (64 MiB a part, 160 MiB from one package, counted
// before the limits are tested, so a refused part still uses it up), and
// an event walk over a part that hides what lies deeper than 256 levels
// and ends quietly at the first syntax error, what was handed over before
// it standing. Element names reach the handlers whole on start events and
// as local names on end events; handlers compare local names only.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/package/zip_reader.h"
#include "word/formats/odt/detail/odt_xml.h"

namespace tavix::formats::sheets {

inline constexpr std::uint64_t kMaxPackagePart = 67'108'864;
inline constexpr std::uint64_t kMaxPackageRead = 167'772'160;
inline constexpr std::uint32_t kMaxXmlDepth = 256;
inline constexpr std::size_t kMaxAttributesLooked = 64;

// Borrows the file's bytes: they must outlive the package.
struct SpreadsheetPackage {
  ZipReader archive;
  std::unordered_map<std::string, std::uint64_t> entries;  // exact name -> position
  std::uint64_t bytes_read = 0;

  bool contains(std::string_view name) const { return entries.contains(std::string(name)); }
};

std::expected<SpreadsheetPackage, std::string> open_spreadsheet_package(std::string_view bytes);
std::expected<std::string, std::string> read_package_part(SpreadsheetPackage& package, std::string_view name);

// Attributes are read from the tag's text only when asked for: a sheet of
// a million cells asks for three of each.
struct XmlElement {
  std::string_view name;            // qualified, as written
  std::string_view attribute_area;  // the tag's text after the name
};

enum class XmlEventKind : std::uint8_t { Start, End, Text };
struct XmlEvent {
  XmlEventKind kind = XmlEventKind::Text;
  XmlElement element;     // Start
  std::string_view name;  // End: the local name; Start: the local name too
  std::string_view text;  // Text
};

void walk_xml(std::string_view xml, const std::function<void(const XmlEvent&)>& handler);
// The value of the first of the first 64 attributes whose local name is
// `name`, references decoded (taken as written, bytes that are not UTF-8
// replaced, when they cannot be).
std::optional<std::string> xml_attribute(const XmlElement& element, std::string_view name);
// Several at once in one pass, found[i] for names[i], as xml_attribute
// finds each.
void xml_attributes(const XmlElement& element, std::initializer_list<std::string_view> names,
                    std::optional<std::string>* found);
// The part of a name after its first colon, the whole name without one.
std::string_view xml_local_name(std::string_view name);

std::optional<std::uint32_t> attribute_u32(std::string_view value);
std::optional<std::uint64_t> attribute_usize(std::string_view value);
bool attribute_bool(std::string_view value);

}  // namespace tavix::formats::sheets
