/*
 * Reads and writes a whole package held in one XML file, where each part is an element carrying
 * markup or base64 text. Reading is one pass over tokens with a depth counter: parts sit at depth
 * 2 and their data at depth 3. Markup is cut from the input by offsets and given the namespace
 * declarations it relied on, while base64 is gathered piece by piece and decoded when the part
 * closes. Writing embeds a part as markup if it is one balanced element and falls back to base64
 * otherwise. A separate check tells the Word XML kinds apart by their root element.
 */
#include "word/docx/flat_opc.h"

#include <algorithm>
#include <optional>

#include "common/crypto/crypto.h"
#include "common/package/part_names.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_reader.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

using namespace docx_detail;

namespace {

constexpr std::size_t kMaxDepth = 260;
constexpr std::size_t kMaxParts = 20000;
// Counted anew for each part, with the part's own element included.
constexpr std::size_t kMaxPartElements = 8'000'002;
// Bytes in one part, 256 MiB; the line below allows 512 MiB for all parts together.
constexpr uint64_t kMaxPart = uint64_t(1) << 28;
constexpr uint64_t kMaxTotal = uint64_t(1) << 29;
constexpr std::size_t kMaxDeclarations = 256;

bool flat_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string_view local_of(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The namespace an element name resolves to.
std::optional<std::string_view> element_namespace(std::string_view name, const NamespaceScope& scope) {
  // A name without a colon looks up the empty prefix, which stands for the default namespace.
  const std::size_t colon = name.find(':');
  return scope.resolve(colon == std::string_view::npos ? std::string_view() : name.substr(0, colon));
}

// If the value can't be normalized, or the result isn't valid UTF-8, the raw text is kept with its
// bad bytes replaced, so an odd attribute doesn't stop the reading.
std::string attribute_text(std::string_view raw) {
  if (auto v = normalize_attribute_value(raw); v && invalid_utf8_at(*v) == std::string_view::npos) return *v;
  return lossy_utf8(raw);
}

// The part now open. `data` is set by its first data element and then stays, and `capture` is the
// input offset just after the xmlData start tag.
struct Pending {
  std::string name;
  std::string content_type;
  enum class Data { None, Base64, Xml } data = Data::None;
  std::string base64;
  std::size_t capture = 0;
  bool added = false;  // the XML capture went in
};

using Declarations = std::vector<std::pair<std::string, std::string>>;

struct FlatReader {
  std::string_view input;
  Package::PartMap parts;
  std::vector<std::pair<std::string, std::string>> content_types;
  uint64_t total = 0;
  std::vector<Declarations> stack;  // elements of depth 1 to 3
  PackageWarnings* warnings = nullptr;

  // What the next part may still take: with 400 MiB used, 112 MiB are left. The inner `min` keeps
  // the unsigned subtraction from wrapping.
  uint64_t allowance() const { return std::min(kMaxPart, kMaxTotal - std::min(total, kMaxTotal)); }

  // The size is charged before the name is looked at, so unnamed, repeated and refused parts count
  // toward the total as well. The first part of a given name wins, and later ones are dropped
  // without a warning.
  std::expected<void, DocxError> add(const Pending& p, std::string bytes) {
    std::string_view name = p.name;
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    if (bytes.size() > kMaxPart) {
      return std::unexpected(DocxError::limit_exceeded("part " + std::string(name) + " is larger than the size limit"));
    }
    // Stops at the largest value instead of wrapping, so the test below can't be passed by
    // overflow.
    total = total > UINT64_MAX - bytes.size() ? UINT64_MAX : total + bytes.size();
    if (total > kMaxTotal) return std::unexpected(DocxError::limit_exceeded("the package is larger than the size limit"));
    if (name.empty() || parts.contains(name)) return {};
    if (unsafe_part_name(name)) {
      if (warnings) warnings->push_back("docx: skipping Flat OPC part " + std::string(name) + " with an unsafe name");
      return {};
    }
    // A content type containing a line break isn't recorded, though the part itself is still kept.
    if (!p.content_type.empty() && p.content_type.find_first_of("\r\n") == std::string::npos) {
      content_types.emplace_back(std::string(name), p.content_type);
    }
    parts.emplace(std::string(name), std::make_shared<const std::string>(std::move(bytes)));
    return {};
  }

  // The text of an xmlData element, its root start tag given the
  // declarations it relied on from the elements around it.
  std::expected<void, DocxError> finish_xml(const Pending& p, std::size_t end) {
    // The bytes are taken from the input as written, not rebuilt from tokens, so prefixes, quoting
    // and spacing survive.
    const std::string_view content = input.substr(p.capture, end - p.capture);
    if (content.size() > allowance()) {
      return std::unexpected(DocxError::limit_exceeded("part " + p.name + " is larger than the size limit"));
    }
    std::size_t i = 0;
    bool whole = false;
    // Skips white space, comments and processing instructions to reach the root start tag. What
    // was skipped, an XML declaration included, isn't stored with the part.
    for (;;) {
      while (i < content.size() && (content[i] == '\t' || content[i] == '\n' || content[i] == '\r' || content[i] == ' ')) ++i;
      if (content.compare(i, 4, "<!--") == 0) {
        const std::size_t close = content.find("-->", i + 4);
        if (close == std::string_view::npos) {
          // An unclosed comment or instruction leaves no start tag to extend, so the content is
          // stored whole.
          whole = true;
          break;
        }
        i = close + 3;
      } else if (content.compare(i, 2, "<?") == 0) {
        const std::size_t close = content.find("?>", i + 2);
        if (close == std::string_view::npos) {
          whole = true;
          break;
        }
        i = close + 2;
      } else {
        break;
      }
    }
    if (whole || i >= content.size() || content[i] != '<') return add(p, std::string(content));
    std::string text(content.substr(i));
    const std::size_t tag_end = text.find('>');
    const std::string_view tag = std::string_view(text).substr(0, tag_end);
    std::size_t name_end = 1;
    while (name_end < text.size() && !flat_space(text[name_end]) && text[name_end] != '/' && text[name_end] != '>') ++name_end;
    std::string added;
    std::vector<std::string_view> done;
    // Goes from xmlData outward to the package element, and `done` keeps the nearest declaration
    // of a prefix, as XML scoping does. If both declare xmlns:w, the value on xmlData is copied.
    for (std::size_t s = stack.size(); s-- > 0;) {
      for (const auto& [attr, value] : stack[s]) {
        if (attr == "xmlns:pkg") continue;
        // The name must be followed by "=" or a space, so xmlns:w14 isn't taken for xmlns:w.
        const bool present = tag.find(attr + " ") != std::string_view::npos || tag.find(attr + "=") != std::string_view::npos;
        if (present || std::find(done.begin(), done.end(), attr) != done.end()) continue;
        done.push_back(attr);
        // The value is still in its raw, escaped form and goes back in unchanged. It can stand
        // between double quotes because values containing one were left out when the start tag was
        // read.
        added += " " + attr + "=\"" + value + "\"";
      }
    }
    // Goes directly after the element's name. This must follow the loop, because `tag` is a view
    // into `text` and inserting would invalidate it.
    text.insert(name_end, added);
    return add(p, std::move(text));
  }

  std::expected<void, DocxError> finish_part(const Pending& p) {
    // Markup was already added when xmlData closed, and a part without a data element adds
    // nothing.
    if (p.data != Pending::Data::Base64) return {};
    std::string_view b64 = p.base64;
    while (!b64.empty() && b64.back() == '=') b64.remove_suffix(1);
    // The decoder takes unpadded text, hence the trimming of "=" above.
    auto bytes = base64_decode_unpadded(b64);
    if (!bytes) return std::unexpected(DocxError::malformed_xml("part " + p.name + " has invalid base64 data"));
    return add(p, std::string(bytes->begin(), bytes->end()));
  }
};

std::expected<Package, DocxError> read_flat(std::string_view bytes, PackageWarnings* warnings) {
  std::string converted;
  // `input` may view `converted`, which therefore has to live as long as the tokenizer and the
  // captured offsets.
  const std::string_view input = decode_xml_input(bytes, converted);
  FlatReader r;
  r.input = input;
  r.warnings = warnings;
  XmlTokenizer tokens(input);
  NamespaceScope scope;
  std::size_t depth = 0, part_count = 0, element_count = 0;
  std::optional<Pending> pending;
  bool done = false;
  while (!done) {
    auto ev = tokens.next();
    if (!ev) return std::unexpected(DocxError::malformed_xml(ev.error()));
    switch (ev->kind) {
      case XmlEventKind::Start:
      case XmlEventKind::Empty: {
        // The depth of this element. `depth` itself moves only for a start tag, since an empty
        // element never stays open.
        const std::size_t d = depth + 1;
        if (d > kMaxDepth) return std::unexpected(DocxError::limit_exceeded("XML nesting too deep"));
        if (d == 2) {
          if (++part_count > kMaxParts) {
            return std::unexpected(DocxError::limit_exceeded("more than " + decimal(uint64_t(kMaxParts)) + " parts"));
          }
          element_count = 1;
        } else if (++element_count > kMaxPartElements) {
          return std::unexpected(DocxError::limit_exceeded("too many XML elements"));
        }
        const auto attrs = read_attributes(ev->text);
        std::vector<std::pair<std::string_view, std::string>> ns;
        // Two copies are made: `ns` is decoded for resolving names, and `raw_ns` stays as written
        // for `finish_xml` to copy into markup.
        Declarations raw_ns;
        for (const auto& [name, value] : attrs) {
          if (name != "xmlns" && !name.starts_with("xmlns:")) continue;
          ns.emplace_back(name == "xmlns" ? std::string_view() : name.substr(6), attribute_text(value));
          if (raw_ns.size() < kMaxDeclarations && value.find('"') == std::string_view::npos) {
            raw_ns.emplace_back(std::string(name), std::string(value));
          }
        }
        // Opened before the name is resolved, because an element's own declarations apply to its
        // own prefix.
        if (auto opened = scope.open(ns); !opened) return std::unexpected(DocxError::malformed_xml(opened.error()));
        const auto uri = element_namespace(ev->name, scope);
        const bool in_pkg = uri && *uri == kFlatOpcNamespace;
        const std::string_view local = local_of(ev->name);
        const bool empty = ev->kind == XmlEventKind::Empty;
        if (d == 1 && !(in_pkg && local == "package")) {
          return std::unexpected(DocxError::not_word_document("the root element isn't a Flat OPC pkg:package"));
        }
        if (d == 2 && in_pkg && local == "part") {
          pending.emplace();
          for (const auto& [name, value] : attrs) {
            if (local_of(name) == "name") pending->name = attribute_text(value);
            else if (local_of(name) == "contentType") pending->content_type = attribute_text(value);
          }
        } else if (d == 2) {
          pending.reset();
        }
        // Just the first data element of a part counts; later ones find `data` already set. An
        // empty xmlData takes the base64 route with no text gathered.
        if (d == 3 && pending && pending->data == Pending::Data::None && in_pkg) {
          if (local == "binaryData" || (local == "xmlData" && empty)) {
            pending->data = Pending::Data::Base64;
          } else if (local == "xmlData") {
            pending->data = Pending::Data::Xml;
            pending->capture = ev->end;
          }
        }
        if (d <= 3) r.stack.push_back(std::move(raw_ns));
        // An empty element brings no end event, so everything an end tag would undo or finish is
        // done here.
        if (empty) {
          if (d <= 3) r.stack.pop_back();
          scope.close();
          if (d == 2 && pending) {
            if (auto ok = r.finish_part(*pending); !ok) return std::unexpected(ok.error());
            pending.reset();
          }
          if (d == 1) done = true;
        } else {
          depth = d;
        }
        break;
      }
      case XmlEventKind::Text:
      case XmlEventKind::CData:
      case XmlEventKind::Ref: {
        // Takes only text directly inside the base64 element. Text within xmlData is left alone,
        // as it is cut from the input later.
        if (depth != 3 || !pending || pending->data != Pending::Data::Base64) break;
        std::string piece;
        if (ev->kind == XmlEventKind::Ref) {
          // A base64 character may be written as a reference, so &#65; adds "A"; one that can't be
          // resolved makes the data invalid.
          const auto c = character_reference(ev->name);
          if (!c) return std::unexpected(DocxError::malformed_xml("part " + pending->name + " has invalid base64 data"));
          append_utf8(piece, *c);
        } else {
          piece = std::string(ev->text);
          if (const std::size_t bad = invalid_utf8_at(piece); bad != std::string::npos) {
            return std::unexpected(DocxError::malformed_xml(
                "cannot decode input using UTF-8: invalid UTF-8 sequence at byte " + decimal(uint64_t(bad))));
          }
        }
        // White space doesn't count toward the limit, since base64 is usually broken into lines.
        std::size_t n = 0;
        for (const char c : piece) n += flat_space(c) ? 0 : 1;
        // Four characters carry three bytes, with one spare group for a remainder: 7 bytes allow 7
        // / 3 * 4 + 4 = 12 characters. Checking as the text arrives stops an oversized part before
        // it is decoded.
        const uint64_t limit = r.allowance() / 3 * 4 + 4;
        if (pending->base64.size() + n > limit) {
          return std::unexpected(DocxError::limit_exceeded("a binary part is larger than the size limit"));
        }
        push_without_ascii_whitespace(pending->base64, piece);
        break;
      }
      case XmlEventKind::End: {
        // Without this check the decrement below would wrap around.
        if (depth == 0) {
          return std::unexpected(DocxError::malformed_xml("ill-formed document: close tag `</" + lossy_utf8(ev->name) +
                                                          ">` does not match any open tag"));
        }
        if (depth == 3 && pending && pending->data == Pending::Data::Xml) {
          // `data` stays `Xml` after xmlData closes, so another child of the same part would come
          // here again with the old offset; `added` prevents a second capture.
          if (!pending->added) {
            // Must run before the stack is popped, because it reads the declarations of xmlData
            // itself. The capture ends where the end tag begins.
            if (auto ok = r.finish_xml(*pending, ev->begin); !ok) return std::unexpected(ok.error());
            pending->added = true;
          }
        }
        if (depth == 2 && pending) {
          if (auto ok = r.finish_part(*pending); !ok) return std::unexpected(ok.error());
          pending.reset();
        }
        if (depth <= 3) r.stack.pop_back();
        scope.close();
        // The root has closed, and whatever follows it isn't read.
        if (--depth == 0) done = true;
        break;
      }
      case XmlEventKind::Eof:
        done = true;
        break;
      default:
        break;
    }
  }
  if (r.parts.empty()) return std::unexpected(DocxError::not_word_document("the Flat OPC package has no parts"));
  // The list of content types is rebuilt from the parts' own attributes when the file doesn't
  // carry one. A part without a recorded type gets no entry.
  if (!r.parts.contains(std::string_view("[Content_Types].xml"))) {
    std::string ct(XML_DECLARATION);
    write_start_tag(ct, "Types", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}});
    for (const auto& [name, type] : r.content_types) {
      write_empty_element(ct, "Override", {{"PartName", "/" + name}, {"ContentType", type}});
    }
    write_end_tag(ct, "Types");
    r.parts.emplace("[Content_Types].xml", std::make_shared<const std::string>(std::move(ct)));
  }
  return Package(std::move(r.parts));
}

// The part's text as it goes inside xmlData, or none when it must go as
// base64.
std::optional<std::string_view> xml_part_text(std::string_view content_type, std::string_view bytes) {
  const std::string type = ascii_lowered(content_type);
  if (!type.ends_with("+xml") && !type.ends_with("/xml")) return std::nullopt;
  if (invalid_utf8_at(bytes) != std::string_view::npos) return std::nullopt;
  std::string_view t = bytes;
  // A byte order mark belongs at the start of a file and can't go into the middle of one.
  if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
  const auto skip_space = [](std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
      const Utf8Char c = decode_utf8(s, i);
      if (!is_unicode_space(c.ch)) break;
      i += c.len;
    }
    return s.substr(i);
  };
  t = skip_space(t);
  // An XML declaration is likewise allowed only at the very start, so it is cut; one that never
  // closes sends the part to base64.
  if (t.starts_with("<?xml")) {
    const std::size_t close = t.find("?>");
    if (close == std::string_view::npos) return std::nullopt;
    t = skip_space(t.substr(close + 2));
  }
  // A document type can't stand inside another element, so such a part goes as base64 too.
  if (t.empty() || t[0] != '<' || t.find("<!DOCTYPE") != std::string_view::npos) return std::nullopt;
  // Written unescaped into the file, the text must be one whole element:
  // a kept part that is not (an unclosed tag, a stray end tag) would break
  // the whole file, and goes as base64 instead.
  if (!strictly_balanced(t, true)) return std::nullopt;
  return t;
}

}  // namespace

// The first element decides, and nothing after it is looked at. A tokenizer error, an early end or
// a failed namespace declaration gives `Other`.
WordXmlKind sniff_word_xml(std::string_view bytes) {
  std::string converted;
  const std::string_view input = decode_xml_input(bytes, converted);
  XmlTokenizer tokens(input);
  NamespaceScope scope;
  int others = 0;
  for (;;) {
    auto ev = tokens.next();
    if (!ev || ev->kind == XmlEventKind::Eof) return WordXmlKind::Other;
    if (ev->kind != XmlEventKind::Start && ev->kind != XmlEventKind::Empty) {
      // Bounds the work on input that goes on without an element.
      if (++others >= 10000) return WordXmlKind::Other;
      continue;
    }
    std::vector<std::pair<std::string_view, std::string>> ns;
    for (const auto& [name, value] : read_attributes(ev->text)) {
      if (name == "xmlns") ns.emplace_back(std::string_view(), attribute_text(value));
      else if (name.starts_with("xmlns:")) ns.emplace_back(name.substr(6), attribute_text(value));
    }
    if (!scope.open(ns)) return WordXmlKind::Other;
    const auto uri = element_namespace(ev->name, scope);
    const std::string_view local = local_of(ev->name);
    if (uri && local == "wordDocument" && *uri == "http://schemas.microsoft.com/office/word/2003/wordml") {
      return WordXmlKind::WordprocessingMl2003;
    }
    if (uri && local == "package" && *uri == kFlatOpcNamespace) return WordXmlKind::FlatOpc;
    return WordXmlKind::Other;
  }
}

std::expected<Package, DocxError> read_flat_opc_package(std::string_view bytes, PackageWarnings* warnings) {
  return read_flat(bytes, warnings);
}

// The content types part is looked for first, wherever it is in the list, because every other part
// needs its type when written. It isn't written itself: the types go into attributes, from which
// the reader can rebuild it.
std::string write_flat_opc_parts(const std::vector<std::pair<std::string, std::string>>& parts) {
  ContentTypes types;
  for (const auto& [name, bytes] : parts) {
    if (name == "[Content_Types].xml") {
      // A package of this one part is enough for `read_content_types` to work on.
      Package::PartMap map;
      map.emplace(name, std::make_shared<const std::string>(bytes));
      types = read_content_types(Package(std::move(map)));
      break;
    }
  }
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?mso-application progid=\"Word.Document\"?>\n"
      "<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\">";
  for (const auto& [name, bytes] : parts) {
    if (name == "[Content_Types].xml") continue;
    const auto found = types.lookup(name);
    // A part with no known type gets a general binary one, which also makes `xml_part_text` choose
    // base64.
    const std::string_view type = found ? *found : std::string_view("application/octet-stream");
    out += "<pkg:part pkg:name=\"/";
    out += escape_xml(name);
    out += "\" pkg:contentType=\"";
    out += escape_xml(type);
    out += "\"";
    if (const auto text = xml_part_text(type, bytes)) {
      out += "><pkg:xmlData>";
      out += *text;
      out += "</pkg:xmlData></pkg:part>";
      continue;
    }
    out += " pkg:compression=\"store\"><pkg:binaryData>";
    const std::string b64 = base64_encode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    // Lines hold 76 characters with a break between them and none at the end: 100 bytes give 136
    // characters, in lines of 76 and 60. The reader drops the breaks.
    for (std::size_t i = 0; i < b64.size(); i += 76) {
      if (i) out.push_back('\n');
      out.append(b64, i, 76);
    }
    out += "</pkg:binaryData></pkg:part>";
  }
  out += "</pkg:package>";
  return out;
}

}  // namespace tavix
