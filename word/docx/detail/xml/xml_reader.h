// The pull tokenizer under the Word XML tree and the Flat OPC reader: a
// non-validating XML 1.0 reader over text in memory that reports markup as
// it stands and lets its callers decide what to tolerate. A document type
// declaration is skipped whole (never processed: no entity is ever
// defined, so no entity can expand); end-tag names are not checked against
// the open element; attributes that cannot be read are skipped.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::docx_detail {

enum class XmlEventKind { Start, Empty, End, Text, CData, Ref, Comment, Declaration, Instruction, Doctype, Eof };

struct XmlEvent {
  XmlEventKind kind = XmlEventKind::Eof;
  std::string_view name;   // tag name as written; the name of a reference (without & and ;)
  std::string_view text;   // character data, CDATA content; a tag's attribute area
  std::size_t begin = 0;   // the event's bytes in the input
  std::size_t end = 0;
};

class XmlTokenizer {
 public:
  explicit XmlTokenizer(std::string_view input) : in_(input) {}
  // Reading from `position`, which must be where an event of the whole
  // input begins.
  XmlTokenizer(std::string_view input, std::size_t position) : in_(input), pos_(position) {}
  // The next event, or the reader's description of a fault.
  std::expected<XmlEvent, std::string> next();
  std::size_t position() const { return pos_; }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
  // The first ';' or '<' at or after ref_stop_from_ (npos: none), kept
  // between references.
  std::size_t ref_stop_ = std::string_view::npos;
  std::size_t ref_stop_from_ = std::string_view::npos;
};

// The attributes of a tag's attribute area, (raw name, raw value) in order;
// an attribute whose syntax cannot be read is skipped.
std::vector<std::pair<std::string_view, std::string_view>> read_attributes(std::string_view area);
// The same into `out`, which is cleared first.
void read_attributes_into(std::string_view area, std::vector<std::pair<std::string_view, std::string_view>>& out);

// An attribute value normalised as XML 1.0 says for CDATA attributes: line
// ends and tabs become spaces, references are replaced. None when a
// reference is unknown or malformed.
std::optional<std::string> normalize_attribute_value(std::string_view raw);

// The character a character reference ("#65", "#x41") names, when XML may
// carry it.
std::optional<char32_t> character_reference(std::string_view name);

// True when the text is markup a strict reader takes as it stands: every
// end tag names the element it closes, nothing is left open, no document
// type declaration; with `one_root`, exactly one root element with only
// white space, comments and processing instructions around it.
bool strictly_balanced(std::string_view text, bool one_root);

// In-scope namespace declarations.
class NamespaceScope {
 public:
  // Opens an element's scope and declares its xmlns attributes (values
  // already normalised); fails with the reader's description for a
  // forbidden declaration.
  std::expected<void, std::string> open(const std::vector<std::pair<std::string_view, std::string>>& declarations);
  void close();
  // The URI bound to `prefix` ("" for the default namespace); "xml" is
  // always bound. None when unbound.
  std::optional<std::string_view> resolve(std::string_view prefix) const;
  // Changes whenever the bindings do: what was resolved under one
  // generation resolves alike until the next.
  std::size_t generation() const { return generation_; }

 private:
  std::vector<std::pair<std::string, std::string>> bindings_;
  std::vector<std::size_t> marks_;
  std::size_t generation_ = 0;
};

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

}  // namespace tavix::docx_detail
