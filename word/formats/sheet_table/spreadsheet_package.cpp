/*
 * Turns a spreadsheet's ZIP bytes into named parts and a part's XML into simple events.
 * open_spreadsheet_package comes first: it builds the name-to-index map in which read_package_part
 * looks parts up. read_package_part also keeps a running byte total in the package, so one budget
 * spans successive reads. The text it returns can go to walk_xml, which hands start, end and text
 * events to a callback; on a start event the callback fetches attributes through xml_attributes or
 * xml_attribute and converts them with the small attribute parsers.
 */
#include "word/formats/sheet_table/detail/spreadsheet_package.h"

#include <charconv>
#include <system_error>

#include "common/text/utf8.h"
#include "word/formats/sheet_table/detail/sheet_rows.h"
#include "common/text/decimal.h"

namespace tavix::formats::sheets {

std::expected<SpreadsheetPackage, std::string> open_spreadsheet_package(std::string_view bytes) {
  auto archive = ZipReader::open_view(bytes);
  if (!archive) return std::unexpected("not a valid spreadsheet package (" + archive.error().detail + ")");
  // The archive is moved into the package first, so everything below must go through
  // package.archive and not the emptied local.
  SpreadsheetPackage package{std::move(*archive), {}, 0};
  const std::uint64_t count = package.archive.entry_count();
  package.entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    // When two entries share a name, try_emplace keeps the index of the first.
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
  // A part that grows past the limit while being unpacked counts as limit + 1, so the size test
  // below returns before the missing data is dereferenced. The total sticks at UINT64_MAX rather
  // than wrapping, and reading the same part twice charges it twice.
  std::uint64_t got = 0;
  if (data) got = data->size();
  else if (data.error().fault == ZipEntryFault::PastLimit) got = kMaxPackagePart + 1;
  else return std::unexpected(key + ": " + data.error().detail);
  package.bytes_read = package.bytes_read + got < package.bytes_read ? UINT64_MAX : package.bytes_read + got;
  if (got > kMaxPackagePart || package.bytes_read > kMaxPackageRead) return std::unexpected(key + " is too large");
  return std::move(*data);
}

// Prefixes are dropped without looking at namespaces: "r:id" and "id" both give "id".
std::string_view xml_local_name(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

namespace {

// Text pieces that are no UTF-8 arrive empty; most are ASCII.
bool well_formed(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i == text.size() || utf8::is_well_formed(text.substr(i));
}

}  // namespace

void walk_xml(std::string_view xml, const std::function<void(const XmlEvent&)>& handler) {
  std::uint32_t depth = 0;
  odt::walk_raw_xml(xml, [&](const odt::RawXmlEvent& e) {
    XmlEvent out;
    switch (e.kind) {
      case odt::OdtEventKind::Start:
        // An empty-element tag leaves the depth as it was and is shown
        // only below the limit; a start tag counts one more level.
        if (e.empty) {
          if (depth < kMaxXmlDepth) {
            out.kind = XmlEventKind::Start;
            out.element = XmlElement{e.name, e.attribute_area};
            out.name = xml_local_name(e.name);
            handler(out);
            // The same event is sent again as the end, so callbacks see a matched pair for <a/>.
            // An ordinary end event carries no element, so attributes must be read at the start.
            out.kind = XmlEventKind::End;
            handler(out);
          }
          break;
        }
        // Levels below the limit are still counted, so the matching end tags bring the depth back
        // correctly.
        if (depth < UINT32_MAX) ++depth;
        if (depth <= kMaxXmlDepth) {
          out.kind = XmlEventKind::Start;
          out.element = XmlElement{e.name, e.attribute_area};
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
        // A stray end tag at depth 0 still reaches the handler, which must therefore cope with
        // ends it saw no start for.
        if (depth > 0) --depth;
        break;
      case odt::OdtEventKind::Text:
        if (depth <= kMaxXmlDepth) {
          out.kind = XmlEventKind::Text;
          out.text = well_formed(e.text) ? e.text : std::string_view();
          handler(out);
        }
        break;
    }
  });
}

namespace {

std::string attribute_value(std::string_view raw) {
  // Most values hold no reference and are plain ASCII: taken as they are.
  for (char c : raw)
    if (c == '&' || static_cast<unsigned char>(c) >= 0x80) return odt::decode_xml_attribute(raw);
  return std::string(raw);
}

}  // namespace

// `found` must point to one empty slot per name, in the same order. The first attribute with a
// matching local name fills its slot; names not met leave theirs empty.
void xml_attributes(const XmlElement& element, std::initializer_list<std::string_view> names,
                    std::optional<std::string>* found) {
  std::size_t pos = 0, left = names.size();
  for (std::size_t looked = 0; looked < kMaxAttributesLooked && left > 0; ++looked) {
    const auto a = odt::next_xml_attribute(element.attribute_area, pos);
    if (!a) break;
    const std::string_view local = xml_local_name(a->name);
    std::size_t i = 0;
    for (std::string_view name : names) {
      if (!found[i] && local == name) {
        found[i] = attribute_value(a->value);
        --left;
        break;
      }
      ++i;
    }
  }
}

std::optional<std::string> xml_attribute(const XmlElement& element, std::string_view name) {
  std::optional<std::string> found[1];
  xml_attributes(element, {name}, found);
  return std::move(found[0]);
}

std::optional<std::uint32_t> attribute_u32(std::string_view value) {
  return ascii::parse_unsigned<std::uint32_t>(trim_space(value));
}
std::optional<std::uint64_t> attribute_usize(std::string_view value) {
  return ascii::parse_unsigned<std::uint64_t>(trim_space(value));
}
// Unlike the number parsers, this doesn't trim spaces: " 1" is false.
bool attribute_bool(std::string_view value) { return value == "1" || ascii::lowered(value) == "true"; }

}  // namespace tavix::formats::sheets
