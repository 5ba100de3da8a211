// A namespace-aware pull reader over one XML document held in memory, for
// the OpenDocument parts (content and manifest). It hands out events one by
// one, as views into the document, and builds no tree.
//
// Unlike the namespace-blind element tree of the XLSX parts, it reports what
// the OpenDocument import must judge itself: empty elements as one event,
// entity references by name (nothing is ever expanded: "&nbsp;" arrives as
// the name "nbsp"), character references as their character, and document
// type declarations as an event of their own (never read further).
//
// It checks what an XML reader must: end tags match their start tags,
// attributes are well formed and not given twice, character references name
// XML characters, text is UTF-8. Prefixes are resolved against the bindings
// in force; an undeclared prefix resolves to no namespace (not an error).
// Only UTF-8 documents are read (a UTF-8 byte-order mark is skipped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sheet/xlsx/file_error.h"

namespace tavix {

enum class OdsXmlEvent : uint8_t {
  Start,      // a start tag: name(), attributes
  Empty,      // an empty-element tag: name(), attributes
  End,        // an end tag matching the innermost open start tag
  Text,       // character data between markup, without references: text()
  CData,      // the content of a CDATA section: text()
  CharRef,    // a character reference or one of the five predefined entities: character()
  EntityRef,  // a reference to any other entity: text() is its name
  Doctype,    // a document type declaration starts here (nothing of it is read)
  Ignored,    // a comment, a processing instruction or the XML declaration
  Eof,        // the end of the input, whatever is still open
};

class OdsXmlReader {
 public:
  explicit OdsXmlReader(std::string_view doc);

  // The next event, or the reader's own message. After an error or Eof the
  // reader must not be asked again.
  std::expected<OdsXmlEvent, std::string> next();

  // Start, Empty: the element's name as written, its local part and the URI
  // bound to its prefix (empty: none, or an undeclared prefix).
  std::string_view name() const noexcept { return name_; }
  std::string_view local_name() const noexcept;
  std::string_view namespace_uri() const noexcept;

  // Text, CData: the raw characters; EntityRef: the entity's name.
  std::string_view text() const noexcept { return text_; }
  // CharRef: the character referred to.
  char32_t character() const noexcept { return char_; }

  // Start, Empty: the value of the last attribute whose prefix is bound to
  // `uri` and whose local part is `local` (unprefixed attributes never
  // match), with its references resolved; none when absent. A value whose
  // references cannot be resolved, or that is not UTF-8, is an error.
  // Values longer than `max_bytes` once resolved give `too_long` set.
  struct AttrValue {
    std::optional<std::string> value;
    bool too_long = false;
  };
  std::expected<AttrValue, std::string> attribute(std::string_view uri, std::string_view local,
                                                   std::size_t max_bytes) const;

  // The URI bound to `prefix` now (empty for none; the empty prefix gives
  // the default namespace).
  std::string_view resolve_prefix(std::string_view prefix) const noexcept;

 private:
  struct Attr {
    std::string_view name;
    std::string_view raw;  // still escaped
  };
  struct Binding {
    std::string_view prefix;
    std::string uri;
    std::size_t depth;     // open elements when it was declared (itself included)
    std::size_t shadowed;  // the binding of the same prefix it hides, or kNone
  };
  static constexpr std::size_t kNone = ~std::size_t(0);

  std::expected<OdsXmlEvent, std::string> read_tag();
  std::expected<OdsXmlEvent, std::string> read_markup_declaration();
  std::expected<OdsXmlEvent, std::string> read_reference();
  std::expected<void, std::string> read_attributes(std::size_t& pos, bool& empty);
  std::expected<void, std::string> check_duplicates();
  void pop_bindings();

  std::string_view doc_;
  std::size_t pos_ = 0;
  std::string_view name_, text_;
  char32_t char_ = 0;
  std::vector<Attr> attrs_;
  std::vector<std::string_view> open_;  // names of the open elements
  std::vector<Binding> bindings_;
  // The innermost binding of each prefix: a lookup costs the same however
  // many declarations a hostile document makes.
  std::unordered_map<std::string_view, std::size_t> innermost_;
  std::vector<std::string_view> sorted_names_;  // scratch of the duplicate check
  bool pop_after_empty_ = false;
};

// An attribute of the element the reader stands on, as the OpenDocument
// import reads it: an error of the reader is `InvalidXml` with the reader's
// message; a value above 1 MiB once resolved is `TooLarge` "ODS attribute
// exceeds 1 MiB".
inline constexpr std::size_t kOdsMaxAttributeBytes = 1u << 20;
std::expected<std::optional<std::string>, SpreadsheetFileError> ods_attribute(const OdsXmlReader& reader,
                                                                              std::string_view uri,
                                                                              std::string_view local);

// Resolves the references of an escaped attribute value or text: the five
// predefined entities and character references. An error names the
// reference that cannot be resolved.
std::expected<std::string, std::string> unescape_ods_xml(std::string_view raw);

}  // namespace tavix
