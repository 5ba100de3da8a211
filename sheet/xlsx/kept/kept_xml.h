// XML text that kept content carries and refers to relationships by id:
// worksheet elements (picture, oleObjects, controls), the workbook's
// externalReferences and chart-sheet entries. Reading lists the ids so
// that the parts behind them can be kept; writing replaces them by the ids
// the relationships get in the new package.
//
// The text is read with a strict pull reader of our own that reports the
// byte range of every event, so that everything but rebuilt start tags is
// copied back byte for byte. It expands no entity and reads no document
// type declaration.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/xlsx/kept_parts.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

// One event of the strict reader, with its bytes [begin, end) in the text.
struct StrictXmlEvent {
  enum class Kind { Start, Empty, End, Text, Other };
  Kind kind = Kind::Other;
  std::size_t begin = 0, end = 0;
  std::string_view name;   // qualified name of a tag
  std::string_view attrs;  // the raw text after a start tag's name
};

// Well-formedness as far as kept text needs it: tags close in order,
// attributes are quoted and hold no "<", names are not empty, comments,
// CDATA and processing instructions are closed, nesting stays at most
// 256 deep. Events come in document order; none after the end.
class StrictXmlReader {
 public:
  explicit StrictXmlReader(std::string_view text) : text_(text) {}
  std::expected<std::optional<StrictXmlEvent>, std::string> next();
  std::size_t depth() const noexcept { return open_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> open_;
};

// One attribute of a tag as written: qualified name and raw value.
struct RawXmlAttribute {
  std::string_view name, value;
};
// The attributes of a start tag's raw attribute text; none when malformed.
std::optional<std::vector<RawXmlAttribute>> raw_xml_attributes(std::string_view attrs);

using RelationshipIdCallback = std::function<std::optional<std::string>(std::string_view)>;

// The text with every relationship reference (an attribute whose prefix is
// bound to the transitional or Strict relationships namespace) passed
// through `callback`; none when the text is not well-formed, nests deeper
// than 256, is not UTF-8, or the callback returns none for an id.
std::optional<std::string> rewrite_relationship_ids(std::string_view text, const RelationshipIdCallback& callback);

// The relationship ids the text refers to, in order; none when damaged.
std::optional<std::vector<std::string>> relationship_ids_in(std::string_view text);

// Makes a kept element of one worksheet child (its text as found) with every
// namespace declaration of the worksheet root that its start tag lacks, and
// appends it unless its kind is not picture, oleObjects or controls or an
// element of that kind is held already. `name` is the child's local name;
// an AlternateContent wrapper takes the kind of the first element of its
// Choice.
void keep_sheet_element(std::vector<KeptElement>& elements, std::string_view text, std::string_view name,
                        std::span<const std::pair<std::string, std::string>> declarations);

// The chart-sheet entries of the workbook part: (worksheets of the model
// before it, the `sheet` element) for each `sheet` entry not read as a
// worksheet whose relationship is of kind chartsheet.
std::vector<std::pair<uint64_t, const SheetXmlElement*>> find_chart_sheets(
    const std::vector<SheetXmlElement>& workbook_children, std::span<const PackageRelationship> relationships,
    const std::vector<bool>& worksheet_flags);

// The name after the first colon of a qualified name; the name itself
// without one.
std::string_view local_part(std::string_view qname);

// In a raw start tag, the value as written of the first attribute whose
// local name is `id` and that has a prefix; none when absent or not UTF-8.
std::optional<std::string> element_relationship_id(std::string_view start_tag);

}  // namespace tavix
