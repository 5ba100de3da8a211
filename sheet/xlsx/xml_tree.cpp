/*
 * Turns the bytes of an XML part into a tree of elements and reads typed values out of it. Bytes
 * are first brought to well-formed UTF-8, or parsed where they lie if they already are.
 * TreeBuilder then walks the text once with a stack of open elements; below the root, an element
 * named in `streamed` goes to the handler when it closes instead of into the tree. Names are
 * compared without their prefix, which is never resolved to a namespace. XmlPullCursor reads the
 * same text token by token without building anything, and both share one attribute reader.
 */
#include "sheet/xlsx/detail/xml_tree.h"
#include "common/text/ascii.h"
#include "sheet/xlsx/detail/xml_encoding.h"

#include "common/memory/cores.h"
#include "common/package/xml_text.h"

#include "sheet/core/text.h"
#include "common/text/tag_end.h"
#include "common/text/decimal.h"
#include "common/text/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tavix {
namespace {

// More open elements than this stop the parse: the tree builder's stack and
// every reader that walks the tree stay bounded.
constexpr std::size_t kMaxDepth = 256;

using ascii::is_xml_space;

bool all_xml_space(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return is_xml_space(c); });
}

// Replaces every ill-formed UTF-8 sequence by U+FFFD.
std::string sanitize_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const utf8::Decoded d = utf8::decode(s, i);
    if (d.valid) {
      out.append(s.substr(i, d.length));
    } else {
      utf8::append(out, utf8::kReplacement);
    }
    i += d.length;
  }
  return out;
}

// Joins surrogate pairs: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A surrogate
// without its partner becomes U+FFFD, and the unit after it is then read on its own.
std::string utf16_to_utf8(std::string_view s, bool little_endian) {
  std::string out;
  out.reserve(s.size());
  const std::size_t units = s.size() / 2;  // a trailing odd byte is ignored
  const auto unit = [&](std::size_t k) -> char32_t {
    const auto a = static_cast<unsigned char>(s[2 * k]);
    const auto b = static_cast<unsigned char>(s[2 * k + 1]);
    return little_endian ? (char32_t(b) << 8 | a) : (char32_t(a) << 8 | b);
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      const char32_t low = unit(k + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++k;
        continue;
      }
    }
    utf8::append(out, (u >= 0xD800 && u <= 0xDFFF) ? utf8::kReplacement : u);
  }
  return out;
}

// The document as well-formed UTF-8: a byte-order mark or the UTF-16 shape of
// "<?" picks the encoding; anything else is UTF-8.
std::string decode_input(std::string_view b) {
  // The byte-order marks are tested before the shapes. Without a mark, "<?" is 3C 00 3F 00 in
  // little-endian and 00 3C 00 3F in big-endian UTF-16, so the place of the zero bytes tells them
  // apart. Only the UTF-8 mark falls through to the check below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(b[k]); };
  if (b.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) b.remove_prefix(3);
  else if (b.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return utf16_to_utf8(b.substr(2), true);
  else if (b.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) return utf16_to_utf8(b.substr(2), false);
  else if (b.size() >= 4 && byte(0) != 0 && byte(1) == 0 && byte(3) == 0) return utf16_to_utf8(b, true);
  else if (b.size() >= 4 && byte(0) == 0 && byte(1) != 0 && byte(2) == 0) return utf16_to_utf8(b, false);
  if (utf8::is_well_formed(b)) return std::string(b);
  return sanitize_utf8(b);
}

}  // namespace

// Gives nullopt for whatever is not recognised as UTF-16, UTF-8 with a mark included. The same
// tests stand in decode_input and needs_decoding, and the three must change together to agree on
// what a document is.
std::optional<std::string> utf16_document_as_utf8(std::string_view b) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(b[k]); };
  if (b.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return utf16_to_utf8(b.substr(2), true);
  if (b.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) return utf16_to_utf8(b.substr(2), false);
  if (b.size() >= 4 && byte(0) != 0 && byte(1) == 0 && byte(3) == 0) return utf16_to_utf8(b, true);
  if (b.size() >= 4 && byte(0) == 0 && byte(1) != 0 && byte(2) == 0) return utf16_to_utf8(b, false);
  return std::nullopt;
}

namespace {

// Views into the tag's text, with the value still unescaped; valid only as long as that text.
struct RawAttribute {
  std::string_view qname, value;
};

// The next well-formed attribute of the text after a tag's name from `i`; a
// malformed one (no "=", no quotes) is skipped.
bool next_raw_attribute(std::string_view s, std::size_t& i, RawAttribute& out) {
  // Each turn takes one name and moves `i` past it, so malformed pieces cannot hold the loop: from
  // a b="1" c=2 d='3' the calls give b and then d.
  while (true) {
    while (i < s.size() && is_xml_space(s[i])) ++i;
    if (i >= s.size()) return false;
    const std::size_t name_start = i;
    while (i < s.size() && !is_xml_space(s[i]) && s[i] != '=') ++i;
    const std::string_view qname = s.substr(name_start, i - name_start);
    while (i < s.size() && is_xml_space(s[i])) ++i;
    // A name without "=" is dropped, and `i` already stands at the next name.
    if (i >= s.size() || s[i] != '=') continue;
    ++i;
    while (i < s.size() && is_xml_space(s[i])) ++i;
    if (i >= s.size()) return false;
    if (s[i] != '"' && s[i] != '\'') {
      while (i < s.size() && !is_xml_space(s[i])) ++i;
      continue;
    }
    const char quote = s[i];
    const auto close = s.find(quote, i + 1);
    if (close == std::string_view::npos) {
      // An unclosed quote takes the rest of the text with it; moving `i` to the end makes further
      // calls return false too.
      i = s.size();
      return false;
    }
    const std::size_t value_start = i + 1;
    i = close + 1;
    // A quote or "<" inside the name shows that the quotes before it were out of step, so the pair
    // is passed over and the search goes on behind it.
    if (!qname.empty() && qname.find_first_of("\"'<") == std::string_view::npos) {
      out = {qname, s.substr(value_start, close - value_start)};
      return true;
    }
  }
}

std::vector<RawAttribute> parse_attributes(std::string_view s) {
  std::vector<RawAttribute> out;
  std::size_t i = 0;
  RawAttribute a;
  while (next_raw_attribute(s, i, a)) out.push_back(a);
  return out;
}

std::string unescape_attribute(std::string_view raw) {
  std::string value;
  // When the references cannot be replaced, the whole raw value is kept and whatever `value` holds
  // by then is dropped.
  if (!append_unescaped_xml(value, raw)) return std::string(raw);
  return value;
}

SpreadsheetFileError xml_error(std::string detail) {
  return {SpreadsheetFileErrorKind::InvalidXml, std::move(detail)};
}

// The offset counts in the text the builder was given. After decoding from UTF-16 or dropping a
// byte-order mark it is not the offset in the original bytes.
SpreadsheetFileError reader_error(std::string_view what, std::size_t offset) {
  return xml_error(std::string(what) + " at byte " + std::to_string(offset));
}

// utf8::is_well_formed with runs of ASCII taken eight bytes at a time: a
// worksheet of millions of cells is almost all ASCII.
bool well_formed_utf8_run(std::string_view s) {
  // The top bit of each of eight bytes: a word with none of them set is all ASCII.
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t i = 0;
  while (i < s.size()) {
    for (uint64_t word; i + 8 <= s.size(); i += 8) {
      // memcpy because the position need not be aligned for a 64-bit read.
      std::memcpy(&word, s.data() + i, 8);
      if (word & kHighBits) break;
    }
    if (i >= s.size()) break;
    // Reached in a word with a non-ASCII byte or in the last seven bytes or fewer. ASCII bytes are
    // stepped over one at a time up to the character to decode, and then the word loop takes over
    // again.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const utf8::Decoded d = utf8::decode(s, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

}  // namespace

// A large text is checked in slices side by side. A slice begins at the
// first byte from its even share on that is no continuation byte (10xxxxxx),
// so that a character never straddles two slices: well-formed text has at
// most three continuation bytes in a row, and four mean it is not.
bool well_formed_utf8(std::string_view s) {
  constexpr std::size_t kSlice = std::size_t(4) << 20;
  // Below 8 MiB there would be hardly two full slices, so the calling thread checks it alone.
  if (s.size() < 2 * kSlice) return well_formed_utf8_run(s);
  const std::size_t count = (s.size() + kSlice - 1) / kSlice;
  // One start more than slices, the last being the end of the text, so slice k is always starts[k]
  // up to starts[k + 1]. 9 MiB makes three slices, from 0, 4 and 8 MiB.
  std::vector<std::size_t> starts(count + 1, s.size());
  starts[0] = 0;
  const auto continuation = [&](std::size_t k) { return (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  for (std::size_t k = 1; k < count; ++k) {
    std::size_t at = k * kSlice;
    // A start moves by three bytes at most, so the starts stay in order. The bytes stepped over
    // belong to the slice before, which holds the beginning of their character.
    for (int steps = 0; at < s.size() && continuation(at); ++at) {
      if (++steps == 4) return false;
    }
    starts[k] = at;
  }
  // char and not bool: vector<bool> packs its elements into shared bytes, which threads could not
  // write side by side.
  std::vector<char> good(count, 0);
  for_each_on_cores(count, [&](std::size_t k) {
    good[k] = well_formed_utf8_run(s.substr(starts[k], starts[k + 1] - starts[k])) ? 1 : 0;
  });
  return std::all_of(good.begin(), good.end(), [](char g) { return g != 0; });
}

// "r:id" gives "id", and a name without a colon is returned whole. The result is a view into
// `qname`.
std::string_view xml_local_name(std::string_view qname) {
  const auto colon = qname.rfind(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

namespace {

// Builds one tree from one text. White space is the delicate part: it waits in the frame until it
// is known whether it is content or indentation. End tags are not matched by name; each closes the
// innermost open element.
class TreeBuilder {
 public:
  TreeBuilder(std::span<const std::string_view> streamed, const SheetXmlHandler& handler,
              const SheetXmlRawReader* raw = nullptr)
      : streamed_(streamed), handler_(handler), raw_(raw) {}

  std::expected<SheetXmlElement, SpreadsheetFileError> run(std::string_view doc) {
    std::size_t pos = 0;
    while (pos < doc.size()) {
      if (doc[pos] != '<') {
        const auto lt = std::min(doc.find('<', pos), doc.size());
        text(doc.substr(pos, lt - pos));
        pos = lt;
        continue;
      }
      const std::string_view rest = doc.substr(pos);
      // Comments and CDATA sections also begin with "<!", so they must be tested before
      // declarations.
      if (rest.starts_with("<!--")) {
        // The search begins behind the opening mark, so "<!-->" does not close itself.
        const auto end = doc.find("-->", pos + 4);
        if (end == std::string_view::npos) return std::unexpected(reader_error("unterminated comment", pos));
        pos = end + 3;
      } else if (rest.starts_with("<![CDATA[")) {
        const auto end = doc.find("]]>", pos + 9);
        if (end == std::string_view::npos) return std::unexpected(reader_error("unterminated CDATA section", pos));
        cdata(doc.substr(pos + 9, end - pos - 9));
        pos = end + 3;
      } else if (rest.starts_with("<!")) {
        const auto end = skip_declaration(doc, pos);
        if (!end) return std::unexpected(reader_error("unterminated declaration", pos));
        pos = *end;
      } else if (rest.starts_with("<?")) {
        const auto end = doc.find("?>", pos + 2);
        if (end == std::string_view::npos) {
          return std::unexpected(reader_error("unterminated processing instruction", pos));
        }
        pos = end + 2;
      } else if (rest.starts_with("</")) {
        const auto end = doc.find('>', pos + 2);
        if (end == std::string_view::npos) return std::unexpected(reader_error("unterminated end tag", pos));
        // The name in the tag is not looked at, and an end tag with nothing open is ignored.
        if (auto r = end_tag(); !r) return std::unexpected(std::move(r.error()));
        pos = end + 1;
      } else {
        // Quoted values are skipped in the search, since a ">" may stand in an attribute value.
        const auto end = tag_end(doc, pos + 1);
        if (!end) return std::unexpected(reader_error("unterminated start tag", pos));
        std::string_view inner = doc.substr(pos + 1, *end - pos - 1);
        const bool empty = inner.ends_with('/');
        if (empty) inner.remove_suffix(1);
        std::size_t name_len = 0;
        while (name_len < inner.size() && !is_xml_space(inner[name_len])) ++name_len;
        // "< a>" ends up here too: the name stops at the first white space and is empty.
        if (name_len == 0 || !is_xml_name_byte(inner[0])) {
          return std::unexpected(reader_error("invalid tag name", pos));
        }
        // Offered only where the depth limit cannot be reached inside a
        // row (the row, a cell and its value), so both readers agree.
        if (raw_ && !stack_.empty() && stack_.size() + 3 <= kMaxDepth &&
            is_streamed(xml_local_name(inner.substr(0, name_len)))) {
          // On success the raw reader has consumed the whole element and returns the position
          // behind it, which must lie past `pos` for the parse to advance. The parent is then
          // updated as start_tag would do it. Without a result nothing has changed, and the
          // element is read the usual way from the same place.
          if (const auto past = (*raw_)(doc, pos)) {
            stack_.back().pending_space.clear();
            stack_.back().had_child = true;
            pos = *past;
            continue;
          }
        }
        if (auto r = start_tag(inner.substr(0, name_len), inner.substr(name_len), empty, pos); !r) {
          return std::unexpected(std::move(r.error()));
        }
        pos = *end + 1;
      }
    }
    // Elements left open at the end are closed innermost first.
    if (!stack_.empty()) ended_open_at_ = doc.size();
    // Closing goes through end_tag, so a streamed element cut off by the end of the text still
    // reaches the handler. The caller can tell such a text by ended_open_at_.
    while (!stack_.empty()) {
      if (auto r = end_tag(); !r) return std::unexpected(std::move(r.error()));
    }
    if (!root_) return std::unexpected(xml_error("no root element"));
    return std::move(*root_);
  }

 private:
  // An open element, with what is needed to decide about its white space when it closes.
  struct Frame {
    SheetXmlElement element;
    std::string pending_space;  // white space not yet known to be content
    bool preserve = false;      // xml:space="preserve" in effect
    // Set for streamed children as well, although they never appear in `children`.
    bool had_child = false;
  };

  // Position of the ">" that ends the tag starting before `from`, skipping
  // quoted attribute values.
  static std::optional<std::size_t> tag_end(std::string_view doc, std::size_t from) {
    const std::size_t i = quoted_tag_end(doc, from);
    if (i == std::string_view::npos) return std::nullopt;
    return i;
  }

  // Skips a document type (or other "<!") declaration with its internal
  // subset: the entity declarations in it are never read.
  static std::optional<std::size_t> skip_declaration(std::string_view doc, std::size_t pos) {
    const std::size_t i = declaration_end(doc, pos + 2);
    if (i == std::string_view::npos) return std::nullopt;
    return i + 1;
  }

  SheetXmlElement make_element(std::string_view qname, std::string_view attrs, bool& preserve) {
    SheetXmlElement e;
    e.name = std::string(xml_local_name(qname));
    // xml:space holds for descendants too, so the parent's setting is the starting point.
    preserve = stack_.empty() ? false : stack_.back().preserve;
    for (const RawAttribute& a : parse_attributes(attrs)) {
      // Without this, the declaration xmlns:r would turn up as an attribute "r" once its prefix is
      // dropped.
      if (a.qname == "xmlns" || a.qname.starts_with("xmlns:")) continue;
      std::string value = unescape_attribute(a.value);
      // Compared by full name, as the prefix is lost below. A value other than "preserve" or
      // "default" leaves the inherited setting in force.
      if (a.qname == "xml:space") preserve = value == "preserve" ? true : value == "default" ? false : preserve;
      e.attributes.emplace_back(std::string(xml_local_name(a.qname)), std::move(value));
    }
    return e;
  }

  std::expected<void, SpreadsheetFileError> start_tag(std::string_view qname, std::string_view attrs, bool empty,
                                                     std::size_t pos) {
    // An empty element never goes on the stack, so it is still accepted inside 256 open ones.
    if (!empty && stack_.size() >= kMaxDepth) return std::unexpected(xml_error("XML nested too deeply"));
    (void)pos;
    if (!stack_.empty()) {
      // White space before a child element is indentation.
      stack_.back().pending_space.clear();
      stack_.back().had_child = true;
    }
    bool preserve = false;
    SheetXmlElement e = make_element(qname, attrs, preserve);
    // No end tag will follow, so it is handed on at once without a frame.
    if (empty) return attach(std::move(e));
    stack_.push_back({std::move(e), {}, preserve, false});
    return {};
  }

  std::expected<void, SpreadsheetFileError> end_tag() {
    // Not an error: the tag is skipped and the parse goes on.
    if (stack_.empty()) return {};  // an end tag that matches nothing
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    if (!f.had_child) f.element.text += f.pending_space;  // a leaf's white space is its content
    if (!stack_.empty()) stack_.back().pending_space.clear();
    return attach(std::move(f.element));
  }

  bool is_streamed(std::string_view name) const {
    return std::find(streamed_.begin(), streamed_.end(), name) != streamed_.end();
  }

  // Receives each element when it is complete, so inner elements arrive before the ones around
  // them. An error from the handler ends the whole parse.
  std::expected<void, SpreadsheetFileError> attach(SheetXmlElement e) {
    if (!stack_.empty()) {
      // Matched at any depth below the root, whatever the parent. The root itself is kept even if
      // its name is in the list.
      if (is_streamed(e.name)) {
        return handler_(std::move(e));
      }
      stack_.back().element.children.push_back(std::move(e));
      return {};
    }
    if (!root_) root_ = std::move(e);  // a second top-level element is dropped
    return {};
  }

  // White space is held back, not added: in "<t> </t>" it becomes the text, in "<a> <b/> </a>"
  // both pieces are dropped. Text outside the root is ignored.
  void text(std::string_view raw) {
    if (stack_.empty()) return;
    Frame& f = stack_.back();
    // Tested before references are replaced, so a space written as "&#32;" counts as content at
    // once.
    if (!f.preserve && all_xml_space(raw)) {
      append_with_line_ends(f.pending_space, raw);
      return;
    }
    // Held-back white space followed by text was content after all: "<t> <!--c-->x</t>" gives "
    // x".
    f.element.text += f.pending_space;
    f.pending_space.clear();
    append_xml_text(f.element.text, raw);
  }

  // Content even when it is only white space. No references are replaced in it, only line ends.
  void cdata(std::string_view content) {
    if (stack_.empty()) return;
    Frame& f = stack_.back();
    f.element.text += f.pending_space;
    f.pending_space.clear();
    append_with_line_ends(f.element.text, content);
  }

  std::span<const std::string_view> streamed_;
  // Kept by reference, so the handler must outlive the builder.
  const SheetXmlHandler& handler_;
  const SheetXmlRawReader* raw_;
  std::vector<Frame> stack_;
  std::optional<SheetXmlElement> root_;

 public:
  // Where the document ended with elements still open, when it did.
  std::optional<std::size_t> ended_open_at_;
};

// `v` must hold a value; the callers return before this when it does not.
std::string_view trimmed(std::optional<std::string_view> v) { return trim_unicode(*v); }

// False for an empty text, which is how a bare sign or an exponent without digits is refused.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// A handler that drops the element and lets the parse go on; whatever is streamed to it stays out
// of the tree.
std::expected<void, SpreadsheetFileError> discard_element(SheetXmlElement) { return {}; }

// Works on a decoded copy in every case and offers nothing to a raw reader.
std::expected<SheetXmlElement, SpreadsheetFileError> parse_sheet_xml_tree(std::string_view bytes,
                                                                          std::span<const std::string_view> streamed,
                                                                          const SheetXmlHandler& handler) {
  const std::string doc = decode_input(bytes);
  TreeBuilder builder(streamed, handler);
  return builder.run(doc);
}

namespace {

// Only a document that needs no decoding is parsed where it lies. The
// bytes of `checked` are not read.
bool needs_decoding(std::string_view bytes, ByteRanges checked = {}) {
  // A marked document is decoded without looking further. The UTF-8 mark is among the marks
  // because it has to be cut off before the parse.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const bool marked = (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) ||
                      (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) ||
                      (bytes.size() >= 4 && ((byte(0) != 0 && byte(1) == 0 && byte(3) == 0) ||
                                             (byte(0) == 0 && byte(1) != 0 && byte(2) == 0)));
  if (marked) return true;
  // Checks just the gaps between the ranges: for one range 10 to 50 in 80 bytes, these are 0 to 10
  // and 50 to 80. The ranges must be ascending and apart, and begin and end between characters; a
  // character cut by an edge makes its gap ill-formed, and the document is decoded.
  std::size_t at = 0;
  for (const auto& [first, second] : checked) {
    if (first < at || second < first || second > bytes.size()) return true;  // not as promised: decoded
    if (!well_formed_utf8(bytes.substr(at, first - at))) return true;
    at = second;
  }
  return !well_formed_utf8(bytes.substr(at));
}

std::expected<SheetXmlElement, SpreadsheetFileError> build_tree(std::string_view doc,
                                                                std::span<const std::string_view> streamed,
                                                                const SheetXmlHandler& handler,
                                                                const SheetXmlRawReader* raw,
                                                                std::optional<std::size_t>* ended_open_at) {
  TreeBuilder builder(streamed, handler, raw);
  auto root = builder.run(doc);
  // Set after a failed parse too, and overwritten with nullopt when the text did not end with
  // elements open.
  if (ended_open_at) *ended_open_at = builder.ended_open_at_;
  return root;
}

}  // namespace

std::expected<SheetXmlElement, SpreadsheetFileError> parse_owned_sheet_xml_tree(std::string&& bytes,
                                                                          std::span<const std::string_view> streamed,
                                                                          const SheetXmlHandler& handler,
                                                                          const SheetXmlRawReader* raw,
                                                                          std::optional<std::size_t>* ended_open_at) {
  // The caller's string is used up either way and must not be read afterwards. In the decoding
  // case it is released before the tree is built, so that a large sheet is not held twice; clear()
  // alone would keep the memory.
  if (needs_decoding(bytes)) {
    const std::string doc = decode_input(bytes);
    bytes.clear();
    bytes.shrink_to_fit();
    return build_tree(doc, streamed, handler, raw, ended_open_at);
  }
  const std::string doc = std::move(bytes);
  return build_tree(doc, streamed, handler, raw, ended_open_at);
}

std::expected<SheetXmlElement, SpreadsheetFileError> parse_kept_sheet_xml_tree(std::string_view bytes,
                                                                         std::span<const std::string_view> streamed,
                                                                         const SheetXmlHandler& handler,
                                                                         const SheetXmlRawReader* raw,
                                                                         std::optional<std::size_t>* ended_open_at,
                                                                         ByteRanges unread) {
  // The decoded copy lives until build_tree returns, long enough because the tree holds its own
  // strings. Positions given to the raw reader, and ended_open_at, then count in that copy and not
  // in `bytes`.
  if (needs_decoding(bytes, unread)) return build_tree(decode_input(bytes), streamed, handler, raw, ended_open_at);
  return build_tree(bytes, streamed, handler, raw, ended_open_at);
}

// Other means the cursor does not take what comes next, be it the end, a comment or an unusual
// tag. No member is changed on that path, so the caller can go on from the same position by other
// means. Start and End tokens are not paired here; nesting is the caller's matter.
XmlPullCursor::Token XmlPullCursor::next() {
  if (pos_ >= doc_.size()) return Token::Other;
  if (doc_[pos_] != '<') {
    const auto lt = doc_.find('<', pos_);
    // Text that runs to the end of the document is not handed out, as no tag closes it.
    if (lt == std::string_view::npos) return Token::Other;
    raw_ = doc_.substr(pos_, lt - pos_);
    pos_ = lt;
    return Token::Text;
  }
  std::size_t i = pos_ + 1;
  const bool closing = i < doc_.size() && doc_[i] == '/';
  if (closing) ++i;
  if (i >= doc_.size() || !is_xml_name_byte(doc_[i])) return Token::Other;
  const std::size_t name_start = i;
  while (i < doc_.size() && is_xml_name_byte(doc_[i])) ++i;
  const std::string_view qname = doc_.substr(name_start, i - name_start);
  if (i >= doc_.size()) return Token::Other;
  if (closing) {
    // The tree reads anything up to ">" as an end tag; only a clean one is ours.
    while (i < doc_.size() && is_xml_space(doc_[i])) ++i;
    if (i >= doc_.size() || doc_[i] != '>') return Token::Other;
    // raw_ is not touched by an end tag and still holds what an earlier token put there.
    name_ = xml_local_name(qname);
    pos_ = i + 1;
    return Token::End;
  }
  if (doc_[i] != '>' && doc_[i] != '/' && !is_xml_space(doc_[i])) return Token::Other;
  const std::size_t attrs_start = i;
  // Begins behind the name, so that a ">" inside a quoted attribute value does not end the tag.
  i = quoted_tag_end(doc_, i);
  if (i == std::string_view::npos) return Token::Other;
  std::string_view attrs = doc_.substr(attrs_start, i - attrs_start);
  const bool empty = attrs.ends_with('/');
  if (empty) attrs.remove_suffix(1);
  name_ = xml_local_name(qname);
  // For a start tag raw_ holds the attributes, ready for next_xml_attribute; for Text it holds the
  // text with its references unreplaced.
  raw_ = attrs;
  pos_ = i + 1;
  return empty ? Token::Empty : Token::Start;
}

// Called over and over with the same `i`, which starts at 0 and carries the position. `value` is
// as written; unescape_xml_attribute replaces its references.
bool next_xml_attribute(std::string_view attrs, std::size_t& i, std::string_view& name, std::string_view& value) {
  RawAttribute a;
  while (next_raw_attribute(attrs, i, a)) {
    if (a.qname == "xmlns" || a.qname.starts_with("xmlns:")) continue;
    name = xml_local_name(a.qname);
    value = a.value;
    return true;
  }
  return false;
}

std::optional<uint64_t> xml_index(std::string_view s) {
  // A few digits, as every shared string's index is written, read at once
  // (nineteen always fit).
  if (s.size() - 1 < 19) {
    // An empty text does not get here: its size() - 1 wraps round to the largest value. Nineteen
    // nines are below 2^64, so the sum cannot overflow.
    uint64_t value = 0;
    for (const char c : s) {
      // Whatever else the text holds is for parse_unsigned to judge, from its beginning.
      if (c < '0' || c > '9') return ascii::parse_unsigned<uint64_t>(s);
      value = value * 10 + uint64_t(c - '0');
    }
    return value;
  }
  return ascii::parse_unsigned<uint64_t>(s);
}

std::string_view trim_xml_space(std::string_view s) {
  while (!s.empty() && is_xml_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_xml_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string unescape_xml_attribute(std::string_view raw) { return unescape_attribute(raw); }

// Makes "\r\n" and a lone "\r" into one "\n" each: "a\r\nb\rc" becomes "a\nb\nc".
void append_with_line_ends(std::string& out, std::string_view raw) {
  for (std::size_t cr = raw.find('\r'); cr != std::string_view::npos; cr = raw.find('\r')) {
    out.append(raw.substr(0, cr));
    out.push_back('\n');
    raw.remove_prefix(cr + 1);
    if (raw.starts_with('\n')) raw.remove_prefix(1);
  }
  out.append(raw);
}

void append_xml_text(std::string& out, std::string_view raw) {
  // Line ends are made one before references are replaced: "&#13;" is a
  // carriage return the writer meant.
  if (raw.find('\r') == std::string_view::npos) {
    // Most texts hold no carriage return and are spared the extra copy below.
    append_unescaped_xml(out, raw);
    return;
  }
  std::string lines;
  append_with_line_ends(lines, raw);
  append_unescaped_xml(out, lines);
}

// The first attribute of that local name wins. The view points into this element and lasts no
// longer than its attributes do.
std::optional<std::string_view> SheetXmlElement::attr_text(std::string_view attr) const {
  for (const auto& [n, v] : attributes) {
    if (n == attr) return std::string_view(v);
  }
  return std::nullopt;
}

const SheetXmlElement* SheetXmlElement::child(std::string_view child_name) const {
  for (const SheetXmlElement& c : children) {
    if (c.name == child_name) return &c;
  }
  return nullptr;
}

// Follows the first child of each name and does not turn back: if the first "a" has no "b", a "b"
// in a second "a" is not found. An empty path gives the element itself.
const SheetXmlElement* SheetXmlElement::descendant(std::span<const std::string_view> path) const {
  const SheetXmlElement* e = this;
  for (std::string_view step : path) {
    e = e->child(step);
    if (!e) return nullptr;
  }
  return e;
}

std::optional<double> SheetXmlElement::attr_f64(std::string_view attr) const { return xml_f64(attr_text(attr)); }

std::optional<int64_t> SheetXmlElement::attr_number(std::string_view attr) const {
  return xml_number(attr_text(attr));
}

std::optional<uint32_t> SheetXmlElement::attr_u32(std::string_view attr) const { return xml_u32(attr_text(attr)); }

std::optional<bool> SheetXmlElement::attr_flag(std::string_view attr) const { return xml_flag(attr_text(attr)); }

std::optional<double> xml_f64(std::optional<std::string_view> raw) {
  if (!raw) return std::nullopt;
  std::string_view s = trimmed(raw);
  // Only a decimal literal: from_chars alone would also take "inf" and "nan".
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t int_start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass and "." does
  // not.
  std::size_t digits = i - int_start;
  if (i < s.size() && s[i] == '.') {
    const std::size_t frac_start = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    digits += i - frac_start;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!all_digits(s.substr(i))) return std::nullopt;
    i = s.size();
  }
  if (i != s.size()) return std::nullopt;
  // from_chars does not take a leading "+". It is removed only after the check above, which has
  // already refused "+-5".
  if (s.starts_with('+')) s.remove_prefix(1);
  double value = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars moves `p` behind the number even when it is out of range, so such a number passes
  // here and is sorted out below.
  if (p != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is an infinity, which is refused.
    const auto exp = s.find_first_of("eE");
    // `value` is not set on a range error, so the sign of the exponent decides: "1e-400" gives
    // 0.0, "-1e-400" gives -0.0, and "1e400" is refused.
    if (exp != std::string_view::npos && s.substr(exp + 1).starts_with('-')) return s.starts_with('-') ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Whole numbers only: "1.0" and "1e3" are refused, and so is a value that does not fit 64 bits.
std::optional<int64_t> xml_number(std::optional<std::string_view> raw) {
  if (!raw) return std::nullopt;
  std::string_view s = trimmed(raw);
  if (s.starts_with('+')) s.remove_prefix(1);
  const std::string_view digits = s.starts_with('-') ? s.substr(1) : s;
  if (!all_digits(digits)) return std::nullopt;
  int64_t value = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<uint32_t> xml_u32(std::optional<std::string_view> raw) {
  if (!raw) return std::nullopt;
  // The usual value, a few digits and nothing else, read at once (nine
  // digits always fit).
  if (raw->size() - 1 < 9) {
    uint32_t value = 0;
    bool digits = true;
    for (const char c : *raw) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      value = value * 10 + uint32_t(c - '0');
    }
    if (digits) return value;
  }
  // Reached by an empty text, whose size() - 1 wraps round, by ten characters or more, and by a
  // short text with something other than digits, such as spaces around the number.
  return ascii::parse_unsigned<uint32_t>(trimmed(raw));
}

// Case matters: "TRUE" gives nullopt, just as a missing attribute does, and not false.
std::optional<bool> xml_flag(std::optional<std::string_view> raw) {
  if (!raw) return std::nullopt;
  const std::string_view s = trimmed(raw);
  if (s == "1" || s == "t" || s == "true" || s == "on") return true;
  if (s == "0" || s == "f" || s == "false" || s == "off") return false;
  return std::nullopt;
}

// A plain item has its text in "t", a rich one in the "t" of each "r" run; the pieces are joined
// in order. Other children, such as phonetic runs, add nothing. Escapes are decoded once, on the
// joined text.
std::string string_item_text(const SheetXmlElement& item) {
  std::string text;
  for (const SheetXmlElement& c : item.children) {
    if (c.name == "t") {
      text += c.text;
    } else if (c.name == "r") {
      for (const SheetXmlElement& t : c.children) {
        if (t.name == "t") text += t.text;
      }
    }
  }
  return decode_underscore_escapes(text);
}

// Replaces "_xHHHH_" by the character of that hexadecimal code. Decoded text is not looked at
// again, so an escaped underscore protects what follows: "_x005F_x000D_" gives "_" for its first
// seven bytes and then "x000D_" as it stands, together "_x000D_".
std::string decode_underscore_escapes(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + 7 <= text.size() && text[i] == '_' && text[i + 1] == 'x' && is_hex(text[i + 2]) && is_hex(text[i + 3]) &&
        is_hex(text[i + 4]) && is_hex(text[i + 5]) && text[i + 6] == '_') {
      uint32_t code = 0;
      std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
      // A surrogate code is no character of its own and has no UTF-8 form, so such an escape stays
      // in the text as written.
      if (code < 0xD800 || code > 0xDFFF) {
        utf8::append(out, code);
        i += 7;
        continue;
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

// Takes a start tag with or without its brackets and returns the first attribute "id" that has a
// prefix, whichever prefix that is: <sheet sheetId="1" r:id="rId3"/> gives "rId3". A plain "id"
// does not count.
std::optional<std::string> find_prefixed_id_attr(std::string_view start_tag) {
  if (start_tag.starts_with('<')) start_tag.remove_prefix(1);
  // The ">" must go first, or the "/" of an empty element would not be at the end.
  if (start_tag.ends_with('>')) start_tag.remove_suffix(1);
  if (start_tag.ends_with('/')) start_tag.remove_suffix(1);
  std::size_t name_len = 0;
  while (name_len < start_tag.size() && !is_xml_space(start_tag[name_len])) ++name_len;
  for (const RawAttribute& a : parse_attributes(start_tag.substr(name_len))) {
    const auto colon = a.qname.rfind(':');
    if (colon != std::string_view::npos && colon > 0 && a.qname.substr(colon + 1) == "id") {
      return unescape_attribute(a.value);
    }
  }
  return std::nullopt;
}

}  // namespace tavix
