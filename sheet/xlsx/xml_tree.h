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

// Takes one completed streamed element; an error stops the parse and is
// returned unchanged.
using SheetXmlHandler = std::function<std::expected<void, SpreadsheetFileError>(SheetXmlElement)>;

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
std::expected<SheetXmlElement, SpreadsheetFileError> parse_owned_sheet_xml_tree(
    std::string&& bytes, std::span<const std::string_view> streamed = {},
    const SheetXmlHandler& handler = discard_element);

// The plain text of a string item (`si`, `is`): `t` children and the `t`
// children of `r` children, with the `_xHHHH_` escapes undone.
std::string string_item_text(const SheetXmlElement& item);

// Undoes the `_xHHHH_` escape; anything else is copied as it is.
std::string decode_underscore_escapes(std::string_view text);

// In a raw start tag ("<c r:id=\"rId1\" id=\"7\">"), the unescaped value of
// the first attribute whose local name is `id` and whose name has a prefix.
std::optional<std::string> find_prefixed_id_attr(std::string_view start_tag);

}  // namespace tavix
