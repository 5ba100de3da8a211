/*
 * Turns XML text into an element tree and back, storing each name under a fixed prefix for its
 * namespace URI, so callers can match "w:p" whatever prefix the input declared. Tokenizer events
 * pass through apply_event into a Builder, whose namespace scope, stack of open elements and
 * element count have to move together. Large input can take a second route: the content of w:body
 * is cut at guessed child starts, the slices are read on several cores, and those that prove right
 * are joined in order before the ordinary pass reads on. Lookup, comparison and writing then work
 * on the finished tree and its stored names.
 */
#include "word/docx/xml_tree.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_map>

#include "common/memory/cores.h"
#include "common/text/tag_end.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_reader.h"
#include "word/docx/detail/xml/text_filters.h"
#include "word/docx/detail/xml/xml_values.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

using namespace docx_detail;

namespace {

// Each row is also declared by document_namespace_attrs, so a row added here changes the
// attributes that function returns, not just how names are read.
constexpr std::array<NamespaceRow, 29> kWord{{
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"wpi", "http://schemas.microsoft.com/office/word/2010/wordprocessingInk"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
    {"dgm", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    {"dsp", "http://schemas.microsoft.com/office/drawing/2008/diagram"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"cx", "http://schemas.microsoft.com/office/drawing/2014/chartex"},
    {"cx1", "http://schemas.microsoft.com/office/drawing/2015/9/8/chartex"},
    {"cx2", "http://schemas.microsoft.com/office/drawing/2015/10/21/chartex"},
    {"cx3", "http://schemas.microsoft.com/office/drawing/2016/5/9/chartex"},
    {"cx4", "http://schemas.microsoft.com/office/drawing/2016/5/10/chartex"},
    {"cx5", "http://schemas.microsoft.com/office/drawing/2016/5/11/chartex"},
    {"cx6", "http://schemas.microsoft.com/office/drawing/2016/5/12/chartex"},
    {"cx7", "http://schemas.microsoft.com/office/drawing/2016/5/13/chartex"},
    {"cx8", "http://schemas.microsoft.com/office/drawing/2016/5/14/chartex"},
}};

constexpr std::array<NamespaceRow, 11> kPackage{{
    {"b", "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"},
    {"rel", "http://schemas.openxmlformats.org/package/2006/relationships"},
    {"ct", "http://schemas.openxmlformats.org/package/2006/content-types"},
    {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"dcterms", "http://purl.org/dc/terms/"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"xml", "http://www.w3.org/XML/1998/namespace"},
    {"ep", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {"op", "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
    {"vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"},
}};

// The same prefixes as in kWord under other URIs, so both forms of a document give the same stored
// names. namespace_for_prefix does not search this table: a name read from here maps back to the
// kWord URI.
constexpr std::array<NamespaceRow, 6> kStrict{{
    {"w", "http://purl.oclc.org/ooxml/wordprocessingml/main"},
    {"r", "http://purl.oclc.org/ooxml/officeDocument/relationships"},
    {"wp", "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"},
    {"a", "http://purl.oclc.org/ooxml/drawingml/main"},
    {"pic", "http://purl.oclc.org/ooxml/drawingml/picture"},
    {"m", "http://purl.oclc.org/ooxml/officeDocument/math"},
}};

// Searched by prefix_for_namespace and namespace_for_prefix but not by canonical_prefix. The
// parser therefore stores names in these namespaces under "?" unless the caller passes a mapping
// for them in `extra`.
constexpr std::array<NamespaceRow, 6> kWordExtensions{{
    {"w16", "http://schemas.microsoft.com/office/word/2018/wordml"},
    {"a14", "http://schemas.microsoft.com/office/drawing/2010/main"},
    {"w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
    {"w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
    {"w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex"},
    {"w16sdtdh", "http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash"},
}};

std::optional<std::string_view> lookup(std::span<const NamespaceRow> rows, std::string_view uri) {
  for (const NamespaceRow& r : rows) {
    if (r.uri == uri) return r.prefix;
  }
  return std::nullopt;
}

// The caller's mappings come first and so can override the tables. The "?" for an unknown URI is a
// marker that write_to looks for: elements and attributes whose names start with "?:" are left out
// of the output.
std::string_view canonical_prefix(std::string_view uri, std::span<const NamespaceMapping> extra) {
  for (const NamespaceMapping& m : extra) {
    if (m.uri == uri) return m.prefix;
  }
  if (auto p = lookup(kWord, uri)) return *p;
  if (auto p = lookup(kPackage, uri)) return *p;
  if (auto p = lookup(kStrict, uri)) return *p;
  return "?";
}

// The stored name of an element or attribute.
std::string stored_name(std::string_view raw, bool attribute, const NamespaceScope& scope,
                        std::span<const NamespaceMapping> extra) {
  // With x bound to the main kWord URI, "x:p" splits into "x" and "p" and is stored as "w:p". A
  // prefix that is not bound leaves `uri` empty, and only the local part is kept.
  const std::size_t colon = raw.find(':');
  std::optional<std::string_view> uri;
  std::string_view local = raw;
  if (colon == std::string_view::npos) {
    // The default namespace applies to elements only; under the XML namespace rules an attribute
    // without a prefix is in no namespace.
    if (!attribute) uri = scope.resolve("");
  } else {
    local = raw.substr(colon + 1);
    uri = scope.resolve(raw.substr(0, colon));
  }
  std::string out;
  if (uri) {
    out.append(canonical_prefix(*uri, extra));
    out.push_back(':');
  }
  out.append(lossy_utf8(local));
  return out;
}

bool is_declaration(std::string_view raw_name) { return raw_name == "xmlns" || raw_name.starts_with("xmlns:"); }

std::string attribute_value(std::string_view raw) {
  // Without line ends, tabs or references normalising changes nothing.
  if (raw.find_first_of("\r\n\t&") == std::string_view::npos) return lossy_utf8(raw);
  // A value with an unknown or malformed reference is kept as written, ampersand included, so a
  // bad attribute value never fails the parse.
  if (auto v = normalize_attribute_value(raw)) return lossy_utf8(*v);
  return lossy_utf8(raw);
}

// The value lists prefixes as the input declared them. Since names are stored under fixed
// prefixes, these have to be translated too, using the scope of the element that carries the
// attribute.
std::string rewrite_requires(std::string_view value, const NamespaceScope& scope) {
  std::vector<std::string_view> tokens;
  bool too_long = false;
  for_each_token(value, [&](std::string_view t) {
    if (t.size() > 128) too_long = true;
    tokens.push_back(t);
    // The 65th token ends the walk, so at most 65 are ever held. A list of 64 tokens is still
    // resolved; one of 65 or more, or with a token over 128 bytes, becomes "?" as a whole.
    return tokens.size() < 65;
  });
  if (tokens.size() >= 65 || too_long) return "?";
  const auto resolve = [&](std::string_view p) -> std::optional<std::string_view> {
    if (p.empty()) return std::nullopt;  // the default namespace does not count
    return scope.resolve(p);
  };
  const std::vector<std::string> prefixes = required_prefixes(tokens, resolve);
  std::string out;
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    if (i) out.push_back(' ');
    out.append(prefixes[i]);
  }
  return out;
}

// The stored names of the raw names met so far, good while the namespace
// bindings stay as they were (most documents declare everything once, at
// the root).
class NameCache {
 public:
  // The keys are views of the raw names, so the input must outlive the cache. `extra` is not part
  // of the key, which means one cache serves one set of mappings. The returned reference survives
  // later insertions but not a change of generation, which clears both maps.
  const std::string& stored(std::string_view raw, bool attribute, const NamespaceScope& scope,
                            std::span<const NamespaceMapping> extra) {
    if (scope.generation() != generation_) {
      elements_.clear();
      attributes_.clear();
      generation_ = scope.generation();
    }
    // Two maps, because the same raw name can be stored differently: under a default namespace
    // bound to the main kWord URI, "p" is "w:p" as an element and "p" as an attribute.
    auto& names = attribute ? attributes_ : elements_;
    auto it = names.find(raw);
    if (it == names.end()) it = names.emplace(raw, stored_name(raw, attribute, scope, extra)).first;
    return it->second;
  }

 private:
  std::unordered_map<std::string_view, std::string> elements_, attributes_;
  std::size_t generation_ = 0;
};

// The state of one pass over the input. Each scope opened by element_of must be closed when its
// element ends, or later names would resolve against bindings that no longer apply.
struct Builder {
  std::span<const NamespaceMapping> extra;
  std::size_t max_elements = kMaxXmlElements;
  NamespaceScope scope;
  // Outermost element first. The last one is the innermost, and it receives text and finished
  // children.
  std::vector<XmlElement> open;
  std::optional<XmlElement> root;
  std::size_t count = 0;
  // Elements open around the first of `open` (a slice's).
  std::size_t base_depth = 0;
  NameCache names;
  // A buffer reused from tag to tag. Its views belong to the current tag and are overwritten by
  // the next element_of.
  std::vector<std::pair<std::string_view, std::string_view>> raw;

  // Opens the tag's namespace scope and builds its element.
  std::expected<XmlElement, DocxError> element_of(const XmlEvent& ev) {
    // Counted before the comparison, so exactly max_elements elements pass and the next one fails,
    // before its attributes are read.
    if (++count > max_elements) return std::unexpected(DocxError::limit_exceeded("too many XML elements"));
    read_attributes_into(ev.text, raw);
    std::vector<std::pair<std::string_view, std::string>> declarations;
    // Declarations are gathered before any name is resolved, because a tag may use a prefix that
    // it declares itself, even one declared after its use.
    for (const auto& [name, value] : raw) {
      if (name == "xmlns") declarations.emplace_back("", attribute_value(value));
      else if (name.starts_with("xmlns:")) declarations.emplace_back(name.substr(6), attribute_value(value));
    }
    if (auto opened = scope.open(declarations); !opened) {
      return std::unexpected(DocxError::malformed_xml(opened.error()));
    }
    XmlElement e;
    e.name = names.stored(ev.name, false, scope, extra);
    // Cannot wrap below zero: the loop above picks out the same names that is_declaration accepts,
    // so there are at most as many declarations as raw attributes.
    e.attributes.reserve(raw.size() - declarations.size());
    // Tests the stored name, so the element is recognised whatever prefix the input uses for the
    // mc namespace.
    const bool choice = e.name == "mc:Choice";
    for (const auto& [name, value] : raw) {
      if (is_declaration(name)) continue;
      const std::string& stored = names.stored(name, true, scope, extra);
      // An undeclared prefix is dropped from the name; what is left must not
      // read as a namespace declaration ("q:xmlns:xmlns" would be written
      // as a declaration of the reserved prefix, which no parser accepts).
      if (is_declaration(stored)) continue;
      std::string v = attribute_value(value);
      if (choice && stored == "Requires") v = rewrite_requires(v, scope);
      e.attributes.emplace_back(stored, std::move(v));
    }
    return e;
  }

  // Takes an element that is complete and already off the stack. Without an open parent it becomes
  // the root, and a root once set is not replaced.
  void attach(XmlElement e) {
    if (open.empty()) {
      if (!root) root = std::move(e);
    } else {
      open.back().children.emplace_back(std::move(e));
    }
  }

  void text(std::string_view t) {
    // Text outside the root has no parent and is dropped. Inside, push_text joins neighbouring
    // pieces, so "a&amp;b", which arrives as three events, ends up as the single node "a&b".
    if (!open.empty()) open.back().push_text(t);
  }

  // Text as written in the file, with its line ends as XML reads them: CR
  // LF and a lone CR are one LF (a CR written as a reference comes through
  // `text` and stays).
  void literal_text(std::string_view t) {
    if (t.find('\r') == std::string_view::npos) {
      text(t);
      return;
    }
    std::string lf;
    lf.reserve(t.size());
    // For "a", CR, LF, CR, "b": the first CR writes an LF and steps over the LF behind it, the
    // second CR writes another LF, and the result is "a", LF, LF, "b".
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] != '\r') {
        lf.push_back(t[i]);
        continue;
      }
      lf.push_back('\n');
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    }
    text(lf);
  }
};

std::expected<void, DocxError> check_utf8(std::string_view t) {
  // The offset in the message counts from the start of the text passed in, not from the start of
  // the input.
  const std::size_t bad = invalid_utf8_at(t);
  if (bad == std::string_view::npos) return {};
  return std::unexpected(DocxError::malformed_xml("cannot decode input using UTF-8: invalid UTF-8 sequence at byte " +
                                                  decimal(uint64_t(bad))));
}

// Appends text in document order. Anything nested deeper than kMaxXmlDepth is left out without an
// error, which bounds the recursion.
void collect_text(const XmlElement& e, std::string& out, std::size_t depth) {
  if (depth > kMaxXmlDepth) return;
  for (const XmlNode& n : e.children) {
    if (const std::string* t = n.text()) out.append(*t);
    else collect_text(*n.element(), out, depth + 1);
  }
}

// Searches depth first and does not test `e` itself, so the result is the first match in document
// order, not the nearest: in <a><b><t/></b><t/></a> a search for "t" returns the one inside b.
const XmlElement* find_in(const XmlElement& e, std::string_view name, std::size_t depth) {
  if (depth >= kMaxXmlDepth) return nullptr;
  for (const XmlNode& n : e.children) {
    const XmlElement* c = n.element();
    if (!c) continue;
    if (c->name == name) return c;
    if (const XmlElement* f = find_in(*c, name, depth + 1)) return f;
  }
  return nullptr;
}

}  // namespace

namespace {

// One event applied to the tree being built: true once the root is whole.
std::expected<bool, DocxError> apply_event(Builder& b, const XmlEvent& ev) {
  switch (ev.kind) {
    case XmlEventKind::Start: {
      auto e = b.element_of(ev);
      if (!e) return std::unexpected(e.error());
      // Compared before the push, so at most kMaxXmlDepth elements are open at once. base_depth
      // adds those around a slice, which gives a slice the same limit as a pass over the whole
      // input.
      if (b.open.size() + b.base_depth >= kMaxXmlDepth) {
        return std::unexpected(DocxError::limit_exceeded("XML nesting too deep"));
      }
      b.open.push_back(std::move(*e));
      break;
    }
    case XmlEventKind::Empty: {
      auto e = b.element_of(ev);
      if (!e) return std::unexpected(e.error());
      // The scope can close at once, since the names are already resolved into strings. An empty
      // element never goes on the stack, so it skips the depth check and can sit one level below
      // the deepest open element, a level that write_to still writes.
      b.scope.close();
      b.attach(std::move(*e));
      break;
    }
    case XmlEventKind::End: {
      // An end tag closes the innermost open element whatever its name; only an end tag with
      // nothing open is an error.
      if (b.open.empty()) {
        return std::unexpected(DocxError::malformed_xml("ill-formed document: close tag `</" + lossy_utf8(ev.name) +
                                                        ">` does not match any open tag"));
      }
      b.scope.close();
      // Moved out and popped before attaching, because attach looks at the top of the stack for
      // the parent.
      XmlElement e = std::move(b.open.back());
      b.open.pop_back();
      b.attach(std::move(e));
      break;
    }
    case XmlEventKind::Text:
      // Invalid UTF-8 in ordinary text is an error, even outside the root. CDATA content goes
      // through lossy_utf8 instead and has no error path here.
      if (auto ok = check_utf8(ev.text); !ok) return std::unexpected(ok.error());
      b.literal_text(ev.text);
      break;
    case XmlEventKind::CData:
      b.literal_text(lossy_utf8(ev.text));
      break;
    case XmlEventKind::Ref: {
      if (b.open.empty()) break;
      if (invalid_utf8_at(ev.name) != std::string_view::npos) {
        return std::unexpected(DocxError::malformed_xml("cannot decode input using UTF-8: invalid UTF-8 in a reference"));
      }
      // A character reference XML cannot carry, or an entity that is not predefined, adds nothing
      // and is no error: "a&foo;b" reads as "ab".
      if (ev.name[0] == '#') {
        if (const auto c = character_reference(ev.name)) {
          std::string t;
          append_utf8(t, *c);
          b.text(t);
        }
      } else if (const auto c = predefined_xml_entity(ev.name)) {
        b.text(std::string(1, char(*c)));
      }
      break;
    }
    case XmlEventKind::Eof:
      // Elements still open at the end of input are closed as if their end tags were there, so
      // "<a><b>x" gives an a holding a b with the text "x". Only input without any element fails.
      while (!b.open.empty()) {
        XmlElement e = std::move(b.open.back());
        b.open.pop_back();
        b.attach(std::move(e));
      }
      if (!b.root) return std::unexpected(DocxError::malformed_xml("no root element"));
      return true;
    default:
      break;
  }
  // True as soon as the root closes. The callers stop there, so whatever follows the root is not
  // read.
  return b.root && b.open.empty();
}

// Events from the tokenizer's position into the tree until it is whole (or
// a fault) or, before that, `stop` holds after an event (none then).
template <class Stop>
std::optional<std::expected<XmlElement, DocxError>> build_until(Builder& b, XmlTokenizer& tokens, Stop stop) {
  for (;;) {
    auto ev = tokens.next();
    if (!ev) return std::unexpected(DocxError::malformed_xml(ev.error()));
    auto done = apply_event(b, *ev);
    if (!done) return std::unexpected(done.error());
    // A finished tree is returned before `stop` is asked, so an empty optional means that the
    // builder still has work to do and the tokenizer stands just behind the event that stopped it.
    if (*done) return std::move(*b.root);
    if (stop(*ev)) return std::nullopt;
  }
}

// The tree of the input from the tokenizer's position on.
std::expected<XmlElement, DocxError> build_rest(Builder& b, XmlTokenizer& tokens) {
  // The dereference is valid because this `stop` never holds, so build_until returns only with a
  // tree or an error.
  return *build_until(b, tokens, [](const XmlEvent&) { return false; });
}

// One stretch of an element's content looked at on its own, from its
// first '<' to the last '<' before its end: how far it moves the depth,
// and where it first and last starts an element, and first ends one, at
// each depth reached (counted from its own start).
struct Stretch {
  // Depths from -64 to 64 are recorded, in 129 slots: -64 is slot 0, 0 is slot 64 and 64 is slot
  // 128. Deeper or shallower tags still count in `delta` but leave no position.
  static constexpr int kReach = 64;
  int delta = 0;
  std::array<std::size_t, 2 * kReach + 1> first_start, last_start, first_end;

  Stretch() {
    first_start.fill(std::string_view::npos);
    last_start.fill(std::string_view::npos);
    first_end.fill(std::string_view::npos);
  }
  static std::optional<std::size_t> slot(int depth) {
    if (depth < -kReach || depth > kReach) return std::nullopt;
    return std::size_t(depth + kReach);
  }
};

// Works without knowing the real depth at `begin`. For "</r></p><p>" it records an end at -1, an
// end at -2 and a start at -2, and `delta` is -1. If `begin` falls inside a comment, CDATA section
// or quoted value, the answer may be wrong; read_slice finds that out later.
Stretch look_at_stretch(std::string_view in, std::size_t begin, std::size_t end) {
  Stretch out;
  int depth = 0;
  const auto skip_past = [&](std::size_t at, std::string_view close) {
    const std::size_t found = in.find(close, at);
    return found == std::string_view::npos ? in.size() : found + close.size();
  };
  std::size_t pos = begin;
  while (pos < end) {
    const std::size_t lt = in.find('<', pos);
    // Only markup that starts before `end` counts here, even if it runs past it. The next stretch
    // looks for its own first '<', so a tag lying across the border is not counted again for its
    // tail.
    if (lt >= end || lt + 1 >= in.size()) break;
    const char c = in[lt + 1];
    if (c == '/') {
      --depth;
      // Recorded after the decrement, while starts are recorded before the increment, so the start
      // and end tags of one element share the same depth.
      if (auto k = Stretch::slot(depth); k && out.first_end[*k] == std::string_view::npos) out.first_end[*k] = lt;
      pos = skip_past(lt, ">");
    } else if (c == '!') {
      pos = in.compare(lt, 4, "<!--") == 0         ? skip_past(lt + 4, "-->")
            : in.compare(lt, 9, "<![CDATA[") == 0 ? skip_past(lt + 9, "]]>")
                                                  : skip_past(lt, ">");
    } else if (c == '?') {
      pos = skip_past(lt + 2, "?>");
    } else {
      if (auto k = Stretch::slot(depth)) {
        if (out.first_start[*k] == std::string_view::npos) out.first_start[*k] = lt;
        out.last_start[*k] = lt;
      }
      // A '>' may stand inside an attribute value, so the end of the tag cannot be found by a
      // plain search for the next '>'.
      const std::size_t i = quoted_tag_end(in, lt + 1);
      if (i == std::string_view::npos) break;
      if (!(in[i - 1] == '/' && i - 1 > lt)) ++depth;
      pos = i + 1;
    }
  }
  out.delta = depth;
  return out;
}

// Where the content of an element opened at `from` may be cut into slices
// of about `step` bytes: the start of a child element in each stretch,
// and the start of its last child. A quick look at the markup, stretches
// side by side, not a reading: each cut is proved by the slice before it.
std::vector<std::size_t> slice_cuts(std::string_view in, std::size_t from, std::size_t step, std::size_t threads) {
  // `step` must not be zero. With 100 bytes left and a step of 40 there are three stretches, the
  // last of 20 bytes; when the step divides the length exactly, the last one is empty.
  const std::size_t count = (in.size() - from) / step + 1;
  std::vector<Stretch> stretches(count);
  for_each_on_cores(
      count,
      [&](std::size_t k) {
        // Each call writes only its own entry of a vector that is already full size, so the
        // workers need no lock.
        stretches[k] = look_at_stretch(in, from + k * step, std::min(in.size(), from + (k + 1) * step));
      },
      threads);
  std::vector<std::size_t> cuts;
  std::size_t last = std::string_view::npos;
  int depth = 0;  // the element's content is at 0
  for (const Stretch& s : stretches) {
    // Turns the content level into the stretch's own counting. If the stretches so far end two
    // elements deep, inside a paragraph and a run, a child of the content starts at depth -2 in
    // this stretch.
    const auto top = Stretch::slot(-depth);
    if (!top) break;
    // A cut at `from` itself would make an empty first slice. The comparison with the previous cut
    // keeps the cuts strictly increasing.
    if (s.first_start[*top] != std::string_view::npos && s.first_start[*top] > from) {
      if (cuts.empty() || cuts.back() < s.first_start[*top]) cuts.push_back(s.first_start[*top]);
      last = s.last_start[*top];
    }
    // The element ends in this stretch: nothing after it is content.
    if (const auto below = Stretch::slot(-depth - 1); below && s.first_end[*below] != std::string_view::npos) {
      // One level above the content is the end tag of the enclosing element. Starts recorded after
      // it belong to what follows that element, so cuts behind it are taken back.
      const std::size_t end = s.first_end[*below];
      while (!cuts.empty() && cuts.back() > end) cuts.pop_back();
      if (last != std::string_view::npos && last > end) last = std::string_view::npos;
      break;
    }
    depth += s.delta;
  }
  // The start of the last child becomes the final cut, so that as little as possible is left for
  // the single pass after the slices.
  if (last != std::string_view::npos && (cuts.empty() || cuts.back() < last)) cuts.push_back(last);
  return cuts;
}

// The children of one slice of an element's content, read as one pass
// over the whole input would read them there.
struct Slice {
  // Byte offsets into the whole input. `elements` is kept so that the joined total can be checked
  // against the limit.
  std::size_t begin = 0, end = 0;
  std::vector<XmlNode> children;
  std::size_t elements = 0;
  bool read = false;  // the slice ends exactly at `end` with its elements closed
};

void read_slice(std::string_view input, const Builder& outer, Slice& slice) {
  Builder b;
  b.extra = outer.extra;
  // Each slice gets the full element limit, since it cannot know how many elements come before it;
  // the sum is checked when the slices are joined.
  b.max_elements = outer.max_elements;
  // A copy, so the slice resolves prefixes declared on the root and the body without touching
  // `outer`, which other workers read at the same time.
  b.scope = outer.scope;
  // The empty element pushed next stands for the body. With the root and the body open outside,
  // base_depth is 1, and 1 plus this one open element gives the same depth of 2.
  b.base_depth = outer.open.size() - 1;
  b.open.emplace_back();
  XmlTokenizer tokens(input, slice.begin);
  while (tokens.position() < slice.end) {
    auto ev = tokens.next();
    if (!ev || ev->kind == XmlEventKind::Eof) return;
    if (ev->kind == XmlEventKind::End && b.open.size() == 1) return;
    if (auto done = apply_event(b, *ev); !done || *done) return;
  }
  if (tokens.position() != slice.end || b.open.size() != 1) return;
  slice.children = std::move(b.open.back().children);
  slice.elements = b.count;
  slice.read = true;
}

// The smallest stretch, and half of the smallest input worth cutting: anything under 65536 bytes
// is read in one pass.
constexpr std::size_t kSliceBytes = 32 * 1024;

}  // namespace

const std::span<const NamespaceRow> WORD_NAMESPACES{kWord};
const std::span<const NamespaceRow> PACKAGE_NAMESPACES{kPackage};
const std::span<const NamespaceRow> STRICT_NAMESPACES{kStrict};

std::expected<XmlElement, DocxError> parse_xml_tree(std::string_view bytes, std::span<const NamespaceMapping> extra) {
  return parse_xml_tree_limited(bytes, extra, kMaxXmlElements);
}

std::expected<XmlElement, DocxError> parse_xml_tree_limited(std::string_view bytes,
                                                            std::span<const NamespaceMapping> extra,
                                                            std::size_t max_elements) {
  // Declared outside the decoding call because `input` may be a view of it and must stay valid
  // until the tree is built.
  std::string converted;
  const std::string_view input = decode_xml_input(bytes, converted);
  XmlTokenizer tokens(input);
  Builder b;
  b.extra = extra;
  b.max_elements = max_elements;
  return build_rest(b, tokens);
}

std::expected<XmlElement, DocxError> parse_xml_tree_in_slices(std::string_view bytes, std::size_t threads) {
  std::string converted;
  const std::string_view input = decode_xml_input(bytes, converted);
  XmlTokenizer tokens(input);
  Builder b;
  if (threads == 0) threads = usable_cores();
  if (threads < 2 || input.size() < 2 * kSliceBytes) return build_rest(b, tokens);
  // One pass up to the opening of the root's w:body.
  if (auto whole = build_until(b, tokens, [&](const XmlEvent& ev) {
        // Stops only at a w:body with content directly under the root. An empty <w:body/> is a
        // different event and does not stop the pass, so that document, like one without a body,
        // is finished or rejected right here.
        return ev.kind == XmlEventKind::Start && b.open.size() == 2 && b.open.back().name == "w:body";
      }))
    return std::move(*whole);
  const std::size_t from = tokens.position();
  // Aims at about four stretches per thread. With 8 threads and 6400000 bytes left the step is
  // 200001; with 1000000 left, 31251 is raised to 32768.
  const std::size_t step = std::max(kSliceBytes, (input.size() - from) / (4 * threads) + 1);
  const std::vector<std::size_t> cuts = slice_cuts(input, from, step, threads);
  std::vector<Slice> slices(cuts.size());
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    // The slices lie end to end from `from` to the last cut. What follows the last cut, including
    // the end tags of the body and the root, is left to the pass below.
    slices[i].begin = i == 0 ? from : cuts[i - 1];
    slices[i].end = cuts[i];
  }
  for_each_on_cores(slices.size(), [&](std::size_t i) { read_slice(input, b, slices[i]); }, threads);
  // The slices in order while each reads as the pass would; from the first
  // that does not (a cut inside markup, a fault, the element limit), the
  // pass itself reads on, so a tree or an error is the pass's own.
  std::vector<XmlNode>& body = b.open.back().children;
  std::size_t resume = from;
  for (Slice& s : slices) {
    // With a limit of 100, 60 elements counted and 50 in this slice, the slice is dropped and the
    // pass reads it again, failing at the 101st element just as a single pass would.
    if (!s.read || b.count + s.elements > b.max_elements) break;
    b.count += s.elements;
    // No text needs merging at the joints: each cut is at the start tag of a child, so every slice
    // after the first begins with an element.
    body.insert(body.end(), std::make_move_iterator(s.children.begin()), std::make_move_iterator(s.children.end()));
    // Swapping with an empty vector gives the memory back at once, which clear() would not do.
    std::vector<XmlNode>().swap(s.children);
    resume = s.end;
  }
  // `resume` is the position after the body's start tag or the proved end of a slice, so it meets
  // the tokenizer's condition. The scope of `b` is still the body's, since slices open theirs in
  // copies.
  XmlTokenizer rest(input, resume);
  return build_rest(b, rest);
}

// An exact match wins; failing that, a prefixed name also matches an attribute stored without a
// prefix. "w:val" finds "val", but "val" does not find "w:val". The view points into the element
// and ends with the value it shows.
std::optional<std::string_view> XmlElement::attr(std::string_view n) const {
  for (const auto& [k, v] : attributes) {
    if (k == n) return std::string_view(v);
  }
  const std::size_t colon = n.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view local = n.substr(colon + 1);
  for (const auto& [k, v] : attributes) {
    if (k == local) return std::string_view(v);
  }
  return std::nullopt;
}

// Looks at direct children only and returns the first match. The pointer goes into `children`, so
// changing that vector can leave it dangling.
const XmlElement* XmlElement::child(std::string_view n) const {
  for (const XmlNode& c : children) {
    if (const XmlElement* e = c.element(); e && e->name == n) return e;
  }
  return nullptr;
}

// A missing child and a child without the attribute both give none; a caller that has to tell them
// apart needs child().
std::optional<std::string_view> XmlElement::child_val(std::string_view n) const {
  const XmlElement* c = child(n);
  return c ? c->attr("w:val") : std::nullopt;
}

const XmlElement* XmlElement::find(std::string_view n) const { return find_in(*this, n, 0); }

// Direct text only: for <a>x<b>y</b>z</a> this gives "xz", while deep_text gives "xyz".
std::string XmlElement::text() const {
  std::string out;
  for (const XmlNode& c : children) {
    if (const std::string* t = c.text()) out.append(*t);
  }
  return out;
}

std::string XmlElement::deep_text() const {
  std::string out;
  collect_text(*this, out, 0);
  return out;
}

std::string_view XmlElement::local_name() const {
  const std::size_t colon = name.rfind(':');
  return colon == std::string::npos ? std::string_view(name) : std::string_view(name).substr(colon + 1);
}

// Appending to a last text node keeps text added this way from splitting into neighbours, which
// matters to xml_nodes_equal, where "ab" differs from "a" followed by "b". Empty text on an
// element without children still adds a node, so write_to then writes a start and an end tag
// instead of "/>".
void XmlElement::push_text(std::string_view t) {
  if (!children.empty()) {
    if (std::string* last = children.back().text()) {
      last->append(t);
      return;
    }
  }
  children.emplace_back(std::string(t));
}

// The parser drops namespace declarations and none are added here. For output that stands on its
// own, the caller has to put them among the attributes, for example from document_namespace_attrs.
std::string XmlElement::to_xml() const {
  std::string out;
  write_to(out, 0);
  return out;
}

void XmlElement::write_to(std::string& out, std::size_t depth) const {
  // An element in an unknown namespace is left out with all its content, since "?" has no URI to
  // declare. Elements deeper than kMaxXmlDepth are left out as well.
  if (depth > kMaxXmlDepth || name.starts_with("?:")) return;
  out.push_back('<');
  out.append(name);
  for (const auto& [k, v] : attributes) {
    if (k.starts_with("?:")) continue;
    out.push_back(' ');
    out.append(k);
    out.append("=\"");
    append_escaped_xml_markup(out, v);
    out.push_back('"');
  }
  if (children.empty()) {
    out.append("/>");
    return;
  }
  out.push_back('>');
  for (const XmlNode& c : children) {
    if (const std::string* t = c.text()) append_escaped_xml_markup(out, *t);
    else c.element()->write_to(out, depth + 1);
  }
  out.append("</");
  out.append(name);
  out.push_back('>');
}

// An element without the attribute is on, as in <w:b/>. Only the five spellings compared below
// mean off; any other value, an empty one included, is on.
bool XmlElement::on_off() const {
  const auto v = attr("w:val");
  if (!v) return true;
  const std::string_view t = trim_unicode(*v);
  return !(t == "0" || t == "off" || t == "false" || t == "False" || t == "FALSE");
}

std::optional<float> XmlElement::length_attr(std::string_view n) const {
  const auto v = attr(n);
  if (!v) return std::nullopt;
  return parse_xml_float(*v, 20.0f);
}

bool XmlElement::operator==(const XmlElement& o) const {
  return name == o.name && attributes == o.attributes && xml_nodes_equal(children, o.children);
}

// Text must match text and elements must match elements at each position. Attributes are compared
// in order, so the same attributes in another order make two elements unequal.
bool xml_nodes_equal(std::span<const XmlNode> a, std::span<const XmlNode> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string* ta = a[i].text();
    const std::string* tb = b[i].text();
    if (ta || tb) {
      if (!ta || !tb || *ta != *tb) return false;
      continue;
    }
    // Past the text check both nodes are elements, so the two dereferences are valid.
    const XmlElement& ea = *a[i].element();
    const XmlElement& eb = *b[i].element();
    if (ea.name != eb.name || ea.attributes != eb.attributes || !xml_nodes_equal(ea.children, eb.children)) return false;
  }
  return true;
}

std::string_view prefix_for_namespace(std::string_view uri) {
  if (auto p = lookup(kWord, uri)) return *p;
  if (auto p = lookup(kPackage, uri)) return *p;
  if (auto p = lookup(kStrict, uri)) return *p;
  if (auto p = lookup(kWordExtensions, uri)) return *p;
  return "?";
}

// For a prefix shared with kStrict, such as "w", the result is the kWord URI. An unknown prefix
// gives an empty view.
std::string_view namespace_for_prefix(std::string_view prefix) {
  const std::span<const NamespaceRow> tables[] = {kWord, kPackage, kWordExtensions};
  for (const std::span<const NamespaceRow> rows : tables)
    for (const NamespaceRow& r : rows)
      if (r.prefix == prefix) return r.uri;
  return {};
}

// Expects a prefix from the searched tables: an unknown one gives a declaration with an empty
// value, which Namespaces in XML 1.0 does not allow for a prefix.
std::pair<std::string, std::string> xmlns_attr(std::string_view prefix) {
  return {"xmlns:" + std::string(prefix), std::string(namespace_for_prefix(prefix))};
}

std::vector<std::pair<std::string, std::string>> document_namespace_attrs() {
  std::vector<std::pair<std::string_view, std::string_view>> namespaces;
  namespaces.reserve(kWord.size());
  for (const NamespaceRow& r : kWord) namespaces.emplace_back(r.prefix, r.uri);
  std::vector<std::pair<std::string, std::string>> out = xmlns_attributes(namespaces);
  // The value names prefixes, and each has to be declared where the attribute stands. All three
  // are rows of kWord, so removing one of those rows means changing this list too.
  out.emplace_back("mc:Ignorable", "w14 w15 wp14");
  return out;
}

}  // namespace tavix
