/*
 * Splits an XML document into events by looking at the byte at pos_: '<' leads to read_tag, '&' to
 * read_reference, and anything else is a run of text. A start tag leaves its attributes, still
 * escaped, in attrs_, records its namespace declarations in bindings_ and puts its name on open_;
 * the matching end tag undoes the last two. Attribute values are resolved only when asked for,
 * against the bindings then in force, so they must be read before the next call of next(). Names
 * and text are views, so the document must outlive the reader.
 */
#include "sheet/xlsx/ods/ods_xml.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/package/xml_text.h"
#include "common/text/utf8.h"

namespace tavix {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

constexpr bool is_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Characters that end a name inside a tag.
constexpr bool ends_name(char c) noexcept {
  return is_space(c) || c == '>' || c == '/' || c == '=' || c == '<' || c == '"' || c == '\'';
}

constexpr bool is_xml_char(char32_t c) noexcept {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// is_char tells which half counts: character when it is set, otherwise name, which is a view into
// the input.
struct Reference {
  bool is_char = false;
  char32_t character = 0;
  std::string_view name;  // an entity's name
  std::size_t end = 0;    // just past the ';'
};

// The reference starting at doc[pos] (an '&').
std::expected<Reference, std::string> parse_reference(std::string_view doc, std::size_t pos) {
  const std::size_t semi = doc.find(';', pos + 1);
  // Names and numbers are short; a missing ';' nearby is a stray '&'.
  if (semi == std::string_view::npos || semi - pos > 64) return std::unexpected("unterminated reference after '&'");
  const std::string_view body = doc.substr(pos + 1, semi - pos - 1);
  Reference ref;
  ref.end = semi + 1;
  if (body.starts_with('#')) {
    std::string_view digits = body.substr(1);
    int base = 10;
    // Only a small 'x' selects hexadecimal: "&#x41;" is read in base 16 as 'A', while "&#X41;"
    // stays in base 10 and fails at the 'X'.
    if (digits.starts_with('x')) {
      base = 16;
      digits.remove_prefix(1);
    }
    uint32_t value = 0;
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || digits[0] == '-' ||
        digits[0] == '+' || !is_xml_char(value)) {
      return std::unexpected("invalid character reference &" + std::string(body) + ";");
    }
    ref.is_char = true;
    ref.character = value;
    return ref;
  }
  if (body.empty()) return std::unexpected(std::string("empty entity reference"));
  for (const char c : body) {
    if (ends_name(c) || c == '&') return std::unexpected("malformed entity reference &" + std::string(body) + ";");
  }
  // The predefined entities become plain characters here, so callers handle "&amp;" and "&#38;"
  // alike. Any other name is handed back unjudged: unescape_ods_xml refuses it, read_reference
  // reports it as an event.
  if (const auto c = predefined_xml_entity(body)) {
    ref.is_char = true;
    ref.character = *c;
    return ref;
  }
  ref.name = body;
  return ref;
}

}  // namespace

// Works in one pass and does not scan its own output again, so "&amp;lt;" becomes the text "&lt;"
// and not "<".
std::expected<std::string, std::string> unescape_ods_xml(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, amp - i));
    auto ref = parse_reference(raw, amp);
    if (!ref) return std::unexpected(std::move(ref.error()));
    if (!ref->is_char) return std::unexpected("undefined entity &" + std::string(ref->name) + "; in an attribute value");
    utf8::append(out, ref->character);
    i = ref->end;
  }
  return out;
}

OdsXmlReader::OdsXmlReader(std::string_view doc) : doc_(doc) {
  if (doc_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

std::string_view OdsXmlReader::local_name() const noexcept {
  const std::size_t colon = name_.find(':');
  return colon == std::string_view::npos ? name_ : name_.substr(colon + 1);
}

// A name without a colon is looked up with the empty prefix, which gives the default namespace in
// force.
std::string_view OdsXmlReader::namespace_uri() const noexcept {
  const std::size_t colon = name_.find(':');
  return resolve_prefix(colon == std::string_view::npos ? std::string_view() : name_.substr(0, colon));
}

// The result may view a string held in bindings_, so it is good only until the next call of
// next(), which can pop bindings or move them as the vector grows.
std::string_view OdsXmlReader::resolve_prefix(std::string_view prefix) const noexcept {
  if (const auto it = innermost_.find(prefix); it != innermost_.end()) return bindings_[it->second].uri;
  if (prefix == "xml") return kXmlNamespace;
  return {};
}

// Drops the bindings declared deeper than the elements still open, newest first, and puts back
// what each one hid. With t bound on an outer element and again on its child, the child's binding
// has depth 2 and shadowed 0; once the child is closed, open_ holds 1 name, 2 > 1 pops the
// binding, and t points to index 0 again.
void OdsXmlReader::pop_bindings() {
  while (!bindings_.empty() && bindings_.back().depth > open_.size()) {
    const Binding& b = bindings_.back();
    if (b.shadowed == kNone) {
      innermost_.erase(b.prefix);
    } else {
      innermost_[b.prefix] = b.shadowed;
    }
    bindings_.pop_back();
  }
}

std::expected<OdsXmlEvent, std::string> OdsXmlReader::next() {
  // An empty element has no end tag to drop its bindings, and the caller still needs them after
  // Empty is returned to resolve names and attributes. They are therefore dropped at the start of
  // the following call.
  if (pop_after_empty_) {
    pop_after_empty_ = false;
    pop_bindings();
  }
  if (pos_ >= doc_.size()) return OdsXmlEvent::Eof;
  const char c = doc_[pos_];
  if (c == '<') return read_tag();
  if (c == '&') return read_reference();
  const std::size_t start = pos_;
  std::size_t i = pos_;
  // Tracked during the scan so that a run of pure ASCII skips the UTF-8 check.
  bool ascii = true;
  while (i < doc_.size()) {
    const char d = doc_[i];
    if (d == '<' || d == '&') break;
    ascii = ascii && static_cast<unsigned char>(d) < 0x80;
    ++i;
  }
  text_ = doc_.substr(start, i - start);
  pos_ = i;
  if (!ascii && !utf8::is_well_formed(text_)) return std::unexpected(std::string("text is not valid UTF-8"));
  return OdsXmlEvent::Text;
}

std::expected<OdsXmlEvent, std::string> OdsXmlReader::read_reference() {
  auto ref = parse_reference(doc_, pos_);
  if (!ref) return std::unexpected(std::move(ref.error()));
  pos_ = ref->end;
  if (ref->is_char) {
    char_ = ref->character;
    return OdsXmlEvent::CharRef;
  }
  text_ = ref->name;
  return OdsXmlEvent::EntityRef;
}

std::expected<OdsXmlEvent, std::string> OdsXmlReader::read_markup_declaration() {
  const std::string_view rest = doc_.substr(pos_);
  if (rest.starts_with("<!--")) {
    // The search starts after the four opening characters, so the dashes of "<!-->" cannot serve
    // as the closing ones too.
    const std::size_t end = doc_.find("-->", pos_ + 4);
    if (end == std::string_view::npos) return std::unexpected(std::string("unterminated comment"));
    pos_ = end + 3;
    return OdsXmlEvent::Ignored;
  }
  if (rest.starts_with("<![CDATA[")) {
    const std::size_t end = doc_.find("]]>", pos_ + 9);
    if (end == std::string_view::npos) return std::unexpected(std::string("unterminated CDATA section"));
    text_ = doc_.substr(pos_ + 9, end - pos_ - 9);
    pos_ = end + 3;
    if (!utf8::is_well_formed(text_)) return std::unexpected(std::string("text is not valid UTF-8"));
    return OdsXmlEvent::CData;
  }
  // pos_ stays on the declaration, so another call would report Doctype again; the caller cannot
  // read past it.
  if (rest.starts_with("<!DOCTYPE")) return OdsXmlEvent::Doctype;
  return std::unexpected(std::string("malformed markup declaration"));
}

// Expects pos just after the tag name and leaves it just after the closing '>'. It works on the
// caller's position, not on pos_, and sets empty for a tag that ends in "/>". Names are checked
// for duplicates as written, prefix included.
std::expected<void, std::string> OdsXmlReader::read_attributes(std::size_t& pos, bool& empty) {
  attrs_.clear();
  for (;;) {
    const std::size_t before = pos;
    while (pos < doc_.size() && is_space(doc_[pos])) ++pos;
    if (pos >= doc_.size()) return std::unexpected(std::string("unexpected end of input inside a tag"));
    if (doc_[pos] == '>') {
      ++pos;
      empty = false;
      return check_duplicates();
    }
    if (doc_[pos] == '/') {
      if (pos + 1 >= doc_.size() || doc_[pos + 1] != '>') return std::unexpected(std::string("malformed tag"));
      pos += 2;
      empty = true;
      return check_duplicates();
    }
    // If no white space was skipped, the attribute touches what came before it, as in a="1"b="2".
    // The tests for '>' and '/' come first because those need no space.
    if (pos == before) return std::unexpected(std::string("attributes must be separated by white space"));
    const std::size_t name_start = pos;
    while (pos < doc_.size() && !ends_name(doc_[pos])) ++pos;
    const std::string_view name = doc_.substr(name_start, pos - name_start);
    if (name.empty()) return std::unexpected(std::string("malformed attribute"));
    while (pos < doc_.size() && is_space(doc_[pos])) ++pos;
    if (pos >= doc_.size() || doc_[pos] != '=') {
      return std::unexpected("attribute " + std::string(name) + " has no value");
    }
    ++pos;
    while (pos < doc_.size() && is_space(doc_[pos])) ++pos;
    if (pos >= doc_.size() || (doc_[pos] != '"' && doc_[pos] != '\'')) {
      return std::unexpected("attribute " + std::string(name) + " has an unquoted value");
    }
    const char quote = doc_[pos];
    // Only the quote that opened the value closes it, so the other kind may stand inside.
    const std::size_t close = doc_.find(quote, pos + 1);
    if (close == std::string_view::npos) return std::unexpected(std::string("unexpected end of input inside a tag"));
    const std::string_view raw = doc_.substr(pos + 1, close - pos - 1);
    if (raw.find('<') != std::string_view::npos) {
      return std::unexpected("attribute " + std::string(name) + " holds a '<'");
    }
    pos = close + 1;
    attrs_.push_back({name, raw});
  }
}

std::expected<void, std::string> OdsXmlReader::check_duplicates() {
  // Pairwise for the few attributes of ordinary elements; sorted when a
  // hostile element has many.
  if (attrs_.size() <= 16) {
    // With 16 attributes these loops make at most 120 comparisons.
    for (std::size_t i = 1; i < attrs_.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (attrs_[i].name == attrs_[j].name) {
          return std::unexpected("duplicate attribute " + std::string(attrs_[i].name));
        }
      }
    }
    return {};
  }
  sorted_names_.clear();
  for (const Attr& a : attrs_) sorted_names_.push_back(a.name);
  std::sort(sorted_names_.begin(), sorted_names_.end());
  // Sorting puts equal names side by side. The one reported is the first in sorted order, not the
  // first in the document.
  const auto twice = std::adjacent_find(sorted_names_.begin(), sorted_names_.end());
  if (twice != sorted_names_.end()) return std::unexpected("duplicate attribute " + std::string(*twice));
  return {};
}

std::expected<OdsXmlEvent, std::string> OdsXmlReader::read_tag() {
  std::size_t pos = pos_ + 1;
  if (pos >= doc_.size()) return std::unexpected(std::string("unexpected end of input inside a tag"));
  const char c = doc_[pos];
  if (c == '?') {
    const std::size_t end = doc_.find("?>", pos + 1);
    if (end == std::string_view::npos) return std::unexpected(std::string("unterminated processing instruction"));
    pos_ = end + 2;
    return OdsXmlEvent::Ignored;
  }
  if (c == '!') return read_markup_declaration();
  if (c == '/') {
    ++pos;
    const std::size_t name_start = pos;
    while (pos < doc_.size() && !ends_name(doc_[pos])) ++pos;
    name_ = doc_.substr(name_start, pos - name_start);
    while (pos < doc_.size() && is_space(doc_[pos])) ++pos;
    if (name_.empty() || pos >= doc_.size() || doc_[pos] != '>') return std::unexpected(std::string("malformed end tag"));
    pos_ = pos + 1;
    // An end tag with nothing open is the caller's to judge.
    if (open_.empty()) return OdsXmlEvent::End;
    if (open_.back() != name_) {
      return std::unexpected("end tag </" + std::string(name_) + "> does not match <" + std::string(open_.back()) +
                             ">");
    }
    // The name must go first, because pop_bindings compares each depth with the size of open_.
    open_.pop_back();
    pop_bindings();
    return OdsXmlEvent::End;
  }
  const std::size_t name_start = pos;
  while (pos < doc_.size() && !ends_name(doc_[pos])) ++pos;
  const std::string_view name = doc_.substr(name_start, pos - name_start);
  if (name.empty()) return std::unexpected(std::string("malformed tag"));
  bool empty = false;
  if (auto attrs = read_attributes(pos, empty); !attrs) return std::unexpected(std::move(attrs.error()));
  pos_ = pos;
  name_ = name;
  // Declarations on the element hold for the element itself.
  const std::size_t depth = open_.size() + 1;
  // Only declarations are handled in this loop. Ordinary attributes wait for attribute(), so a
  // prefix may be used in a tag before the xmlns that declares it.
  for (const Attr& a : attrs_) {
    std::string_view prefix;
    if (a.name == "xmlns") {
      prefix = {};
    } else if (a.name.starts_with("xmlns:")) {
      prefix = a.name.substr(6);
    } else {
      continue;
    }
    auto uri = unescape_ods_xml(a.raw);
    if (!uri) return std::unexpected(std::move(uri.error()));
    // A new prefix gets the index its binding is about to have; a known one still holds the index
    // of the binding to be hidden, which must be saved before it is overwritten. An empty URI is
    // stored too, so xmlns="" hides an outer default namespace.
    const auto [at, fresh] = innermost_.try_emplace(prefix, bindings_.size());
    const std::size_t shadowed = fresh ? kNone : at->second;
    at->second = bindings_.size();
    bindings_.push_back({prefix, std::move(*uri), depth, shadowed});
  }
  if (empty) {
    // The name is not put on open_, yet its bindings carry a depth one above the open count, so
    // the delayed pop_bindings removes exactly those.
    pop_after_empty_ = true;
    return OdsXmlEvent::Empty;
  }
  open_.push_back(name_);
  return OdsXmlEvent::Start;
}

std::expected<OdsXmlReader::AttrValue, std::string> OdsXmlReader::attribute(std::string_view uri,
                                                                          std::string_view local,
                                                                          std::size_t max_bytes) const {
  const Attr* found = nullptr;
  for (const Attr& a : attrs_) {
    const std::size_t colon = a.name.find(':');
    if (colon == std::string_view::npos || a.name.substr(colon + 1) != local) continue;
    const std::string_view prefix = a.name.substr(0, colon);
    if (prefix == "xmlns") continue;
    // The loop goes on after a match, so the last one wins; two can match when different prefixes
    // are bound to the same URI.
    if (resolve_prefix(prefix) == uri) found = &a;
  }
  AttrValue out;
  if (!found) return out;
  auto value = unescape_ods_xml(found->raw);
  if (!value) return std::unexpected(std::move(value.error()));
  // The length is that of the resolved value, so "&amp;" counts as one byte. A value over the
  // limit is reported as too long before its UTF-8 is looked at.
  if (value->size() > max_bytes) {
    out.too_long = true;
    return out;
  }
  if (!utf8::is_well_formed(*value)) {
    return std::unexpected("attribute " + std::string(found->name) + " is not valid UTF-8");
  }
  out.value = std::move(*value);
  return out;
}

std::expected<std::optional<std::string>, SpreadsheetFileError> ods_attribute(const OdsXmlReader& reader,
                                                                              std::string_view uri,
                                                                              std::string_view local) {
  auto read = reader.attribute(uri, local, kOdsMaxAttributeBytes);
  if (!read) return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::InvalidXml, std::move(read.error())});
  if (read->too_long) {
    return std::unexpected(SpreadsheetFileError{SpreadsheetFileErrorKind::TooLarge, "ODS attribute exceeds 1 MiB"});
  }
  // An absent attribute arrives as an empty optional, which callers can tell from one that is
  // present with an empty value.
  return std::move(read->value);
}

}  // namespace tavix
