// The event walk under every pass of the OpenDocument reader: one forward
// pass over an XML part in memory, with no tree. Names arrive as written,
// prefix included (namespaces are never resolved); end tags are not matched
// against the element they close; at most 128 attributes of a tag are
// collected. The walk stops quietly at the first fault (a lone "&", a tag
// cut off), and what the handler did until then stands.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::formats::odt {

inline constexpr std::size_t kMaxOdtAttributes = 128;

// The namespaces a text document's parts declare on their root.
inline constexpr std::string_view kOdfNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"";

using OdtAttributes = std::vector<std::pair<std::string, std::string>>;

enum class OdtEventKind : unsigned char { Start, End, Text };

// One event as a handler sees it; the views live until the handler returns.
struct OdtEvent {
  OdtEventKind kind = OdtEventKind::Text;
  std::string_view name;                     // Start and End
  const OdtAttributes* attributes = nullptr; // Start
  std::string_view text;                     // Text
};

using OdtHandler = std::function<void(const OdtEvent&)>;

void walk_xml_events(std::string_view part, const OdtHandler& handler);

// The same walk with nothing decoded or collected, for readers that look at
// few attributes of many tags: names as written, the start tag's attribute
// area as written, and text pieces that may not be UTF-8 (references still
// arrive decoded, one piece each). An empty-element tag is one Start event
// with `empty` set.
struct RawXmlEvent {
  OdtEventKind kind = OdtEventKind::Text;
  std::string_view name;            // Start and End
  std::string_view attribute_area;  // Start
  std::string_view text;            // Text
  bool empty = false;               // Start of an empty-element tag
};
using RawXmlHandler = std::function<void(const RawXmlEvent&)>;
void walk_raw_xml(std::string_view part, const RawXmlHandler& handler);

// One attribute of an attribute area, as `collect_xml_attributes` reads
// them: the next one from `pos` on (malformed ones skipped), or none at
// the end; `pos` moves past it. Name and value as written.
struct RawXmlAttribute {
  std::string_view name;
  std::string_view value;
};
std::optional<RawXmlAttribute> next_xml_attribute(std::string_view area, std::size_t& pos);
// An attribute value with its references decoded; one whose references
// cannot be decoded is taken as written. Bytes that are not UTF-8 become
// U+FFFD.
std::string decode_xml_attribute(std::string_view raw);

// The attributes of a start tag's attribute area, references decoded (a
// value whose references cannot be decoded is taken as written), malformed
// attributes skipped, at most 128.
OdtAttributes collect_xml_attributes(std::string_view area);

// The value of the first attribute named exactly `name`.
std::optional<std::string_view> find_xml_attr(const OdtAttributes& attributes, std::string_view name);

// The part of a qualified name after its last colon.
std::string_view local_name(std::string_view name);

// The text with each byte that starts no well-formed UTF-8 character
// replaced by U+FFFD.
std::string utf8_replaced(std::string_view text);

}  // namespace tavix::formats::odt
