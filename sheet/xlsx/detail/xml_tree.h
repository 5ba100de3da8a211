// A small owned tree of XML elements, built by our own lenient pull
// tokenizer, namespace-blind (names keep their local part only), so that
// transitional and Strict documents give the same tree.
//
// Hostile input stays cheap: a document type declaration is skipped whole
// (its entity declarations are never expanded, so an entity bomb or an
// external entity stays as the literal text "&name;"), and more than 256
// open elements stop the parse.
#pragma once

#include "sheet/xlsx/file_error.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

struct SheetXmlElement {
  std::string name;                                          // local name
  std::vector<std::pair<std::string, std::string>> attributes;  // local name, unescaped value
  std::vector<SheetXmlElement> children;
  std::string text;  // all character data directly inside, in order

  // Each lookup compares names exactly and gives the first match.
  std::optional<std::string_view> attr_text(std::string_view attr) const;
  const SheetXmlElement* child(std::string_view child_name) const;
  const SheetXmlElement* descendant(std::span<const std::string_view> path) const;
  std::optional<double> attr_f64(std::string_view attr) const;
  std::optional<int64_t> attr_number(std::string_view attr) const;
  std::optional<uint32_t> attr_u32(std::string_view attr) const;
  std::optional<bool> attr_flag(std::string_view attr) const;
};

// The attribute readings behind the lookups above, over a raw attribute
// value (none stays none): a decimal number (never "inf" or "nan"), a signed
// or unsigned 32-bit integer, a flag ("1", "true", "0", "false", ...), each
// ignoring white space around it.
std::optional<double> xml_f64(std::optional<std::string_view> raw);
std::optional<int64_t> xml_number(std::optional<std::string_view> raw);
std::optional<uint32_t> xml_u32(std::optional<std::string_view> raw);
std::optional<bool> xml_flag(std::optional<std::string_view> raw);

// Whether `s` is well-formed UTF-8, as utf8::is_well_formed answers; a
// large text is checked in slices side by side.
bool well_formed_utf8(std::string_view s);
// The name after the last colon of a qualified name; the name itself
// without one.
std::string_view xml_local_name(std::string_view qname);

// A decimal index: digits with one optional leading "+" and nothing around
// them; none for anything else or a value past 64 bits.
std::optional<uint64_t> xml_index(std::string_view s);
// `s` without the XML white space (space, tab, CR, LF) around it.
std::string_view trim_xml_space(std::string_view s);

// Takes one completed streamed element; an error stops the parse and is
// returned unchanged.
using SheetXmlHandler = std::function<std::expected<void, SpreadsheetFileError>(SheetXmlElement)>;

// Takes one streamed element straight from the document text, before any
// element is built for it: given the document and the offset of the
// element's "<", returns the offset just past the element when it has read
// it whole, or none to leave it to the tree (the handler then gets it).
using SheetXmlRawReader = std::function<std::optional<std::size_t>(std::string_view doc, std::size_t start)>;

// The handler of callers that stream nothing.
std::expected<void, SpreadsheetFileError> discard_element(SheetXmlElement element);

// Parses a part (UTF-8 or UTF-16, with or without a byte-order mark). Elements
// whose local name is in `streamed` are handed to `handler` as soon as they
// are complete instead of being kept (never the root).
std::expected<SheetXmlElement, SpreadsheetFileError> parse_sheet_xml_tree(
    std::string_view bytes, std::span<const std::string_view> streamed = {},
    const SheetXmlHandler& handler = discard_element);

// The same over bytes the caller gives up: a UTF-8 document without a
// byte-order mark is parsed where it lies instead of being copied first.
// `raw`, when given, is offered every streamed element first.
// `ended_open_at`, when given, receives the offset of the end of the document
// when it ended with elements still open (a part cut short, which the parse
// itself accepts), none otherwise.
std::expected<SheetXmlElement, SpreadsheetFileError> parse_owned_sheet_xml_tree(
    std::string&& bytes, std::span<const std::string_view> streamed = {},
    const SheetXmlHandler& handler = discard_element, const SheetXmlRawReader* raw = nullptr,
    std::optional<std::size_t>* ended_open_at = nullptr);

// The same over bytes the caller keeps for as long as the parse and
// anything else reading them: a UTF-8 document without a byte-order mark
// is parsed where it lies, and `raw` is given views into these bytes.
// `unread` (ranges [first, second), ascending, none within the first four
// bytes, each beginning and ending between two characters) holds bytes the
// caller has checked to be UTF-8 itself and that the parse must not read:
// `raw` takes every one of them from where it begins, or the caller does
// not use the result.
using ByteRanges = std::span<const std::pair<std::size_t, std::size_t>>;
std::expected<SheetXmlElement, SpreadsheetFileError> parse_kept_sheet_xml_tree(
    std::string_view bytes, std::span<const std::string_view> streamed = {},
    const SheetXmlHandler& handler = discard_element, const SheetXmlRawReader* raw = nullptr,
    std::optional<std::size_t>* ended_open_at = nullptr, ByteRanges unread = {});

// A pull reader over the text of one small element for the hot streamed
// elements (worksheet rows): tags and text in order, as views into the
// document, names reduced to their local part. It reads only start, end and
// empty-element tags and character data; anything else (a comment, CDATA, a
// processing instruction, a declaration, a malformed tag, the end of the
// input) gives Other, and its caller then leaves the element to the tree.
class XmlPullCursor {
 public:
  enum class Token { Start, Empty, End, Text, Other };
  XmlPullCursor(std::string_view doc, std::size_t pos) : doc_(doc), pos_(pos) {}
  Token next();
  std::string_view name() const noexcept { return name_; }
  // The raw text (Text) or the raw attribute text after the name (Start, Empty).
  std::string_view raw() const noexcept { return raw_; }
  std::size_t pos() const noexcept { return pos_; }

 private:
  std::string_view doc_;
  std::size_t pos_;
  std::string_view name_, raw_;
};

// Walks the attributes of a tag's attribute text as the tree reads them
// (malformed ones and namespace declarations skipped): from offset `i`,
// sets the next attribute's local name and raw (still escaped) value and
// moves `i` past it; false when there is none left.
bool next_xml_attribute(std::string_view attrs, std::size_t& i, std::string_view& name, std::string_view& value);

// An attribute value unescaped as the tree does (a value holding an unknown
// reference stays as written), and character data appended unescaped.
// Character data gets XML's line ends: a literal CR LF or a lone CR is one
// LF, while a CR written as a reference ("&#13;") stays a CR.
std::string unescape_xml_attribute(std::string_view raw);
void append_xml_text(std::string& out, std::string_view raw);
// Raw text (CDATA, white space) with XML's line ends and nothing else done.
void append_with_line_ends(std::string& out, std::string_view raw);

// The plain text of a string item (`si`, `is`): `t` children and the `t`
// children of `r` children, with the `_xHHHH_` escapes undone.
std::string string_item_text(const SheetXmlElement& item);

// Undoes the `_xHHHH_` escape; anything else is copied as it is.
std::string decode_underscore_escapes(std::string_view text);

// In a raw start tag ("<c r:id=\"rId1\" id=\"7\">"), the unescaped value of
// the first attribute whose local name is `id` and whose name has a prefix.
std::optional<std::string> find_prefixed_id_attr(std::string_view start_tag);

}  // namespace tavix
