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
