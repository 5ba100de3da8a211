#include "word/formats/sheet_table/detail/spreadsheet_package.h"

#include <charconv>
#include <system_error>

#include "word/formats/sheet_table/detail/sheet_rows.h"

namespace tavix::formats::sheets {

std::expected<SpreadsheetPackage, std::string> open_spreadsheet_package(std::string_view bytes) {
  auto archive = ZipReader::open_view(bytes);
  if (!archive) return std::unexpected("not a valid spreadsheet package (" + archive.error().detail + ")");
  SpreadsheetPackage package{std::move(*archive), {}, 0};
  const std::uint64_t count = package.archive.entry_count();
  package.entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    auto info = package.archive.entry_info(i);
    // An entry that cannot be opened is still there: reading it says why.
    if (info) package.entries.try_emplace(info->name, i);
  }
  return package;
}

std::expected<std::string, std::string> read_package_part(SpreadsheetPackage& package, std::string_view name) {
  const std::string key(name);
  const auto it = package.entries.find(key);
  if (it == package.entries.end()) return std::unexpected(key + " is missing");
  auto info = package.archive.entry_info(it->second);
  if (!info) return std::unexpected(key + ": " + info.error().detail);
  if (info->declared_size > kMaxPackagePart) return std::unexpected(key + " is too large");
  auto data = package.archive.read_entry(it->second, kMaxPackagePart,
                                         std::min<std::uint64_t>(info->declared_size, kMaxPackagePart));
  std::uint64_t got = 0;
  if (data) got = data->size();
  else if (data.error().fault == ZipEntryFault::PastLimit) got = kMaxPackagePart + 1;
  else return std::unexpected(key + ": " + data.error().detail);
  package.bytes_read = package.bytes_read + got < package.bytes_read ? UINT64_MAX : package.bytes_read + got;
  if (got > kMaxPackagePart || package.bytes_read > kMaxPackageRead) return std::unexpected(key + " is too large");
  return std::move(*data);
}

std::string_view xml_local_name(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void walk_xml(std::string_view xml, const std::function<void(const XmlEvent&)>& handler) {
  std::uint32_t depth = 0;
  // The walk under it reports an empty-element tag as a start and an end,
  // so such an element leaves the depth as it was and is shown only below
  // the limit, as the rule for it says.
  odt::walk_xml_events(xml, [&](const odt::OdtEvent& e) {
    XmlEvent out;
    switch (e.kind) {
      case odt::OdtEventKind::Start:
        if (depth < UINT32_MAX) ++depth;
        if (depth <= kMaxXmlDepth) {
          out.kind = XmlEventKind::Start;
          out.element = XmlElement{e.name, e.attributes};
          out.name = xml_local_name(e.name);
          handler(out);
        }
        break;
      case odt::OdtEventKind::End:
        if (depth <= kMaxXmlDepth) {
          out.kind = XmlEventKind::End;
          out.name = xml_local_name(e.name);
          handler(out);
        }
        if (depth > 0) --depth;
        break;
      case odt::OdtEventKind::Text:
        if (depth <= kMaxXmlDepth) {
          out.kind = XmlEventKind::Text;
          out.text = e.text;
          handler(out);
        }
        break;
    }
  });
}

std::optional<std::string_view> xml_attribute(const XmlElement& element, std::string_view name) {
  if (element.attributes == nullptr) return std::nullopt;
  std::size_t looked = 0;
  for (const auto& [n, v] : *element.attributes) {
    if (++looked > kMaxAttributesLooked) break;
    if (xml_local_name(n) == name) return std::string_view(v);
  }
  return std::nullopt;
}

template <class T>
std::optional<T> unsigned_attribute(std::string_view value) {
  value = trim_space(value);
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  T v = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return v;
}

std::optional<std::uint32_t> attribute_u32(std::string_view value) { return unsigned_attribute<std::uint32_t>(value); }
std::optional<std::uint64_t> attribute_usize(std::string_view value) { return unsigned_attribute<std::uint64_t>(value); }
bool attribute_bool(std::string_view value) { return value == "1" || ascii_lower(value) == "true"; }

}  // namespace tavix::formats::sheets
