// The element tree of every XML part the Word package code reads whole.
// Names carry the prefix this system gives their namespace ("w:p",
// "r:id"), whatever prefix the file declared: a default namespace, other
// prefixes and the Strict namespaces read alike; namespaces this system
// does not know get "?", and `write_to` leaves such elements and
// attributes out. Markup compatibility is left to the readers, except
// that an mc:Choice's Requires list is rewritten into canonical prefixes.
//
// The parser is tolerant where documents are sloppy (end-tag names are not
// checked, unclosed elements close at the end, unknown entities are
// dropped, nothing after the root is read) and strict about resources: 256
// open elements and 8,000,000 elements at most. A document type declaration
// is never processed, so no entity is ever defined or expanded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "word/docx/docx_error.h"

namespace tavix {

struct XmlNode;

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlNode> children;

  // The first attribute named `name`; failing that, when `name` has a
  // colon, the first whose whole name is the part after the last colon.
  std::optional<std::string_view> attr(std::string_view name) const;
  const XmlElement* child(std::string_view name) const;
  // The "w:val" of the first child named `name`.
  std::optional<std::string_view> child_val(std::string_view name) const;
  // Depth-first, pre-order over the descendants, 256 levels down at most.
  const XmlElement* find(std::string_view name) const;
  // The direct text children, joined.
  std::string text() const;
  // All text of the subtree in document order (256 levels).
  std::string deep_text() const;
  std::string_view local_name() const;
  void push_text(std::string_view text);
  std::string to_xml() const;
  void write_to(std::string& out, std::size_t depth) const;

  // The "w:val" switch: absent is on; "0", "off", "false", "False",
  // "FALSE" are off; anything else is on.
  bool on_off() const;
  // The attribute as a length in points (a bare number in twentieths).
  std::optional<float> length_attr(std::string_view name) const;

  bool operator==(const XmlElement&) const;
};

struct XmlNode {
  std::variant<XmlElement, std::string> value;

  XmlNode(XmlElement e) : value(std::move(e)) {}
  XmlNode(std::string t) : value(std::move(t)) {}
  const XmlElement* element() const { return std::get_if<XmlElement>(&value); }
  XmlElement* element() { return std::get_if<XmlElement>(&value); }
  const std::string* text() const { return std::get_if<std::string>(&value); }
  std::string* text() { return std::get_if<std::string>(&value); }
  bool operator==(const XmlNode&) const = default;
};

// A caller's own (prefix, URI) pair, consulted before the built-in tables.
struct NamespaceMapping {
  std::string_view prefix;
  std::string_view uri;
};

struct NamespaceRow {
  std::string_view prefix;
  std::string_view uri;
};
extern const std::span<const NamespaceRow> WORD_NAMESPACES;     // 29 rows
extern const std::span<const NamespaceRow> PACKAGE_NAMESPACES;  // 11 rows
extern const std::span<const NamespaceRow> STRICT_NAMESPACES;   // 6 rows

inline constexpr std::size_t kMaxXmlDepth = 256;
inline constexpr std::size_t kMaxXmlElements = 8'000'000;

std::expected<XmlElement, DocxError> parse_xml_tree(std::string_view bytes,
                                                    std::span<const NamespaceMapping> extra = {});
// The same with another element limit (tests of the limit itself).
std::expected<XmlElement, DocxError> parse_xml_tree_limited(std::string_view bytes,
                                                            std::span<const NamespaceMapping> extra,
                                                            std::size_t max_elements);

// The tree (or the error) of parse_xml_tree with the built-in namespaces,
// the content of a w:body directly under the root read in slices side by
// side on up to `threads` threads (0: the usable cores; 1: one pass).
std::expected<XmlElement, DocxError> parse_xml_tree_in_slices(std::string_view bytes, std::size_t threads = 0);

bool xml_nodes_equal(std::span<const XmlNode> a, std::span<const XmlNode> b);
// Word, package, Strict and the Word extension tables; "?" for none.
std::string_view prefix_for_namespace(std::string_view uri);
// ("xmlns:" + prefix, URI) for each Word namespace, then mc:Ignorable.
std::vector<std::pair<std::string, std::string>> document_namespace_attrs();
// The URI the Word, package or Word extension table binds `prefix` to
// (transitional, never Strict); empty for a prefix none of them names.
std::string_view namespace_for_prefix(std::string_view prefix);
// ("xmlns:" + prefix, its URI from those tables): the declaration a part
// writer puts on the element that brings the prefix in.
std::pair<std::string, std::string> xmlns_attr(std::string_view prefix);

}  // namespace tavix
