/*
 * Reads XML in layers. XmlTokenizer::next cuts the input into events whose names and texts are
 * views into that input; the raw attribute area of a start or empty tag then goes to
 * read_attributes, and a raw value to normalize_attribute_value. The tokenizer does not match
 * tags; strictly_balanced adds that with a stack of open names. NamespaceScope separately keeps a
 * stack of prefix bindings, with one open and one close per element.
 */
#include "word/docx/detail/xml/xml_reader.h"

#include <charconv>
#include <cstring>

#include "common/package/xml_text.h"
#include "common/text/ascii.h"
#include "common/text/tag_end.h"
#include "word/docx/detail/unicode.h"

namespace tavix::docx_detail {
namespace {

using ascii::is_xml_space;

std::unexpected<std::string> syntax(std::string_view what) { return std::unexpected("syntax error: " + std::string(what)); }

// `at` must not exceed the size of `s`, or the unsigned subtraction would wrap. The tokenizer has
// checked that pos_ + 1 is inside the input before it passes pos_ + 2.
bool starts_with_ci(std::string_view s, std::size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (ascii_upper(s[at + i]) != ascii_upper(word[i])) return false;
  }
  return true;
}

}  // namespace

// Each call returns one event and moves pos_ just past it. Error returns leave pos_ where it was,
// so calling again reports the same error; at the end of input, repeated calls keep giving Eof.
std::expected<XmlEvent, std::string> XmlTokenizer::next() {
  XmlEvent ev;
  ev.begin = pos_;
  if (pos_ >= in_.size()) {
    ev.kind = XmlEventKind::Eof;
    ev.end = pos_;
    return ev;
  }
  const char c = in_[pos_];
  if (c == '&') {
    // The ';' or '<' that ends a reference is looked for once for a run of
    // ampersands: the one found stays the answer for every '&' before it
    // (and "none" for every '&' after the last search), so a text of many
    // ampersands without a ';' is read in one pass, not once from each.
    if (ref_stop_from_ == std::string_view::npos || (ref_stop_ != std::string_view::npos && ref_stop_ <= pos_)) {
      ref_stop_ = in_.find_first_of(";<", pos_ + 1);
      ref_stop_from_ = pos_ + 1;
    }
    const std::size_t semi = ref_stop_;
    // A '<' found first means that the reference was not ended within this text. "&amp;" gives a
    // reference named "amp", while "&;" and "&a<" give the ampersand alone as text and reading
    // goes on after it. The name is not checked here.
    if (semi != std::string_view::npos && in_[semi] == ';' && semi > pos_ + 1) {
      ev.kind = XmlEventKind::Ref;
      ev.name = in_.substr(pos_ + 1, semi - pos_ - 1);
      pos_ = semi + 1;
      ev.end = pos_;
      return ev;
    }
    // A lone ampersand is kept as text.
    ev.kind = XmlEventKind::Text;
    ev.text = in_.substr(pos_, 1);
    ++pos_;
    ev.end = pos_;
    return ev;
  }
  if (c != '<') {
    // The next '<', and an '&' before it: two scans of one byte each.
    const std::size_t lt = in_.find('<', pos_);
    // Text stops at the nearer of '<', '&' and the end of input. It has at least one character,
    // because the current one is neither of the two. One stretch of text with references therefore
    // arrives as several events.
    std::size_t to = lt == std::string_view::npos ? in_.size() : lt;
    if (const void* amp = std::memchr(in_.data() + pos_, '&', to - pos_)) {
      to = std::size_t(static_cast<const char*>(amp) - in_.data());
    }
    ev.kind = XmlEventKind::Text;
    ev.text = in_.substr(pos_, to - pos_);
    pos_ = to;
    ev.end = pos_;
    return ev;
  }
  // Markup.
  if (pos_ + 1 >= in_.size()) return std::unexpected("syntax error: tag not closed: `>` not found before end of input");
  const char d = in_[pos_ + 1];
  if (d == '!') {
    // compare cuts its range at the end of input, so a short tail such as "<!-" simply fails to
    // match.
    if (in_.compare(pos_, 4, "<!--") == 0) {
      const std::size_t close = in_.find("-->", pos_ + 4);
      if (close == std::string_view::npos) return syntax("comment not closed: `-->` not found before end of input");
      ev.kind = XmlEventKind::Comment;
      ev.text = in_.substr(pos_ + 4, close - pos_ - 4);
      pos_ = close + 3;
    } else if (in_.compare(pos_, 9, "<![CDATA[") == 0) {
      const std::size_t close = in_.find("]]>", pos_ + 9);
      if (close == std::string_view::npos) return syntax("CDATA not closed: `]]>` not found before end of input");
      ev.kind = XmlEventKind::CData;
      ev.text = in_.substr(pos_ + 9, close - pos_ - 9);
      pos_ = close + 3;
    } else if (starts_with_ci(in_, pos_ + 2, "DOCTYPE")) {
      // Skipped whole: brackets of an internal subset and quoted text may
      // hold '>'.
      const std::size_t i = declaration_end(in_, pos_ + 9);
      if (i == std::string_view::npos) return syntax("DOCTYPE not closed: `>` not found before end of input");
      std::size_t n = pos_ + 9;
      while (n < i && is_xml_space(in_[n])) ++n;
      // Both "<!DOCTYPE>" and a declaration that goes straight to its '[' lack a name and are
      // refused.
      if (n == i || in_[n] == '[') {
        return std::unexpected("ill-formed document: `<!DOCTYPE>` declaration does not contain a name of a document type");
      }
      ev.kind = XmlEventKind::Doctype;
      ev.text = in_.substr(pos_ + 9, i - pos_ - 9);
      pos_ = i + 1;
    } else {
      return syntax("unknown or missed symbol in markup");
    }
    ev.end = pos_;
    return ev;
  }
  if (d == '?') {
    // The character after "xml" decides: "<?xml version" is a declaration, but "<?xml-stylesheet"
    // is an ordinary instruction. The comparison is case-sensitive.
    const bool declaration =
        in_.compare(pos_ + 2, 3, "xml") == 0 && (pos_ + 5 >= in_.size() || is_xml_space(in_[pos_ + 5]) || in_[pos_ + 5] == '?');
    // The search starts behind the opening "<?", so in "<?>" the one question mark cannot serve as
    // both opening and close.
    const std::size_t close = in_.find("?>", pos_ + 2);
    if (close == std::string_view::npos) {
      return syntax(declaration ? "XML declaration not closed: `?>` not found before end of input"
                                : "processing instruction not closed: `?>` not found before end of input");
    }
    ev.kind = declaration ? XmlEventKind::Declaration : XmlEventKind::Instruction;
    ev.text = in_.substr(pos_ + 2, close - pos_ - 2);
    pos_ = close + 2;
    ev.end = pos_;
    return ev;
  }
  if (d == '/') {
    // Space before the '>' is trimmed but space after the "</" is kept, so "</a >" names "a" while
    // "</ a>" names " a" and will not match an open "a".
    const std::size_t close = in_.find('>', pos_ + 2);
    if (close == std::string_view::npos) return syntax("tag not closed: `>` not found before end of input");
    std::size_t name_end = close;
    while (name_end > pos_ + 2 && is_xml_space(in_[name_end - 1])) --name_end;
    ev.kind = XmlEventKind::End;
    ev.name = in_.substr(pos_ + 2, name_end - pos_ - 2);
    pos_ = close + 1;
    ev.end = pos_;
    return ev;
  }
  // A start or empty-element tag: '>' inside a quoted value does not end it.
  std::size_t i = pos_ + 1;
  // Holds the quote character of the value being read, or 0 outside one; only the same character
  // closes it. In <a b="x>y"> the first '>' is therefore part of the value. If input ends first,
  // it also selects the error message.
  char quote = 0;
  for (; i < in_.size(); ++i) {
    const char e = in_[i];
    if (quote) {
      if (e == quote) quote = 0;
    } else if (e == '"' || e == '\'') {
      // Only a quote that opens a value (after '=') starts quoted text.
      std::size_t k = i;
      while (k > pos_ + 1 && is_xml_space(in_[k - 1])) --k;
      // The walk back over space stops at the tag's '<' at the latest. A quote that follows
      // anything but '=' is passed as an ordinary character, so it cannot hide the '>' of the tag.
      if (in_[k - 1] == '=') quote = e;
    } else if (e == '>') {
      break;
    }
  }
  if (i >= in_.size()) {
    if (quote == '\'') return syntax("attribute value not closed: `'` not found before end of input");
    if (quote == '"') return syntax("attribute value not closed: `\"` not found before end of input");
    return syntax("tag not closed: `>` not found before end of input");
  }
  // The slash must stand directly before the '>'. It is cut from `inner`, so it does not show up
  // in the attribute area.
  const bool empty = in_[i - 1] == '/' && i - 1 > pos_;
  std::string_view inner = in_.substr(pos_ + 1, (empty ? i - 1 : i) - pos_ - 1);
  // A name ends where a character no XML name holds begins; what follows
  // is read as attributes (and skipped when it is none).
  std::size_t name_end = 0;
  while (name_end < inner.size() && !is_xml_space(inner[name_end]) && inner[name_end] != '/' && inner[name_end] != '=' &&
         inner[name_end] != '"' && inner[name_end] != '\'' && inner[name_end] != '<' && inner[name_end] != '&') {
    ++name_end;
  }
  // No XML name is empty on either side of a colon, nor starts (or has its
  // local part start) with a character only later ones may be.
  const std::string_view raw_name = inner.substr(0, name_end);
  const std::size_t colon = raw_name.find(':');
  const auto bad_start = [](char c) { return c == '!' || c == '?' || c == '-' || c == '.' || (c >= '0' && c <= '9'); };
  // The empty test comes first because the tests after it index into the name. "w:p" passes; ":p",
  // "w:", "a::b" and "1p" do not.
  bool bad = name_end == 0 || inner[0] == ':' || inner[name_end - 1] == ':' ||
             raw_name.find("::") != std::string_view::npos || bad_start(raw_name[0]);
  // Every piece after a colon may become a local part of its own.
  for (std::size_t c = colon; !bad && c != std::string_view::npos; c = raw_name.find(':', c + 1)) {
    // Reading c + 1 stays inside the name, as a trailing colon has already set `bad`. This refuses
    // "w:1p" and also "a:b:1c".
    bad = bad_start(raw_name[c + 1]);
  }
  if (bad) {
    return syntax("unknown or missed symbol in markup");
  }
  ev.kind = empty ? XmlEventKind::Empty : XmlEventKind::Start;
  ev.name = inner.substr(0, name_end);
  // The rest is passed on unparsed, leading space included, which is the form read_attributes
  // expects.
  ev.text = inner.substr(name_end);
  pos_ = i + 1;
  ev.end = pos_;
  return ev;
}

// The views point into `area`, so the text behind it must outlive the result.
std::vector<std::pair<std::string_view, std::string_view>> read_attributes(std::string_view area) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  read_attributes_into(area, out);
  return out;
}

// Replaces the contents of `out`, letting a caller reuse one vector for many tags. Values come
// back raw, with references not replaced, and a repeated name is listed each time it occurs.
// Malformed parts are skipped without an error.
void read_attributes_into(std::string_view area, std::vector<std::pair<std::string_view, std::string_view>>& out) {
  out.clear();
  std::size_t i = 0;
  const auto skip_space = [&] {
    while (i < area.size() && is_xml_space(area[i])) ++i;
  };
  while (i < area.size()) {
    skip_space();
    if (i >= area.size()) break;
    const std::size_t name_start = i;
    while (i < area.size() && !is_xml_space(area[i]) && area[i] != '=' && area[i] != '"' && area[i] != '\'') ++i;
    const std::string_view name = area.substr(name_start, i - name_start);
    // Space is allowed on both sides of the '='. An unquoted value falls through to the skipping
    // below: a=1 b="2" yields just b.
    skip_space();
    if (i < area.size() && area[i] == '=') {
      ++i;
      skip_space();
      if (i < area.size() && (area[i] == '"' || area[i] == '\'')) {
        const char q = area[i];
        const std::size_t close = area.find(q, i + 1);
        const std::size_t to = close == std::string_view::npos ? area.size() : close;
        // A value without its closing quote is dropped and ends the scan, since `to` is then the
        // end of the area. A badly formed name loses its attribute but not those after it.
        if (!name.empty() && close != std::string_view::npos && name.find_first_of("<&/>") == std::string_view::npos &&
            name.front() != ':' && name.back() != ':' && name.find("::") == std::string_view::npos) {
          out.emplace_back(name, area.substr(i + 1, to - i - 1));
        }
        i = to == area.size() ? to : to + 1;
        continue;
      }
    }
    // Unreadable: skip the rest of this token.
    if (i == name_start) ++i;
    while (i < area.size() && !is_xml_space(area[i])) ++i;
  }
}

// With one_root the text must be a single element with nothing but white space, comments and
// instructions around it; without it, any number of elements and loose text may stand side by
// side. Any tokenizer error makes the answer false.
bool strictly_balanced(std::string_view text, bool one_root) {
  XmlTokenizer tokens(text);
  std::vector<std::string_view> open;
  std::size_t roots = 0;
  for (;;) {
    const auto ev = tokens.next();
    if (!ev) return false;
    switch (ev->kind) {
      case XmlEventKind::Eof: return open.empty() && (!one_root || roots == 1);
      case XmlEventKind::Start:
        // `roots` grows only while nothing is open, so nested elements are not counted. Without
        // one_root the count has no effect.
        if (open.empty() && ++roots > 1 && one_root) return false;
        open.push_back(ev->name);
        break;
      case XmlEventKind::Empty:
        if (open.empty() && ++roots > 1 && one_root) return false;
        break;
      case XmlEventKind::End:
        // Names are compared as written, prefix included: two prefixes bound to the same namespace
        // do not match.
        if (open.empty() || open.back() != ev->name) return false;
        open.pop_back();
        break;
      case XmlEventKind::Text:
        if (one_root && open.empty() && ev->text.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
        break;
      case XmlEventKind::CData:
      // Outside the root these are refused whatever they hold, even a reference that stands for a
      // space.
      case XmlEventKind::Ref:
        if (one_root && open.empty()) return false;
        break;
      // Refused in both modes, whereas comments and instructions pass through the default case.
      case XmlEventKind::Doctype:
      case XmlEventKind::Declaration: return false;
      default: break;
    }
  }
}

// Takes the name without '&' and ';': "#65" and "#x41" both give 'A'. A name without '#' is not
// handled here and gives nullopt.
std::optional<char32_t> character_reference(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  std::string_view digits = name.substr(1);
  int base = 10;
  // Only a lower-case x marks hexadecimal; after an upper-case one the decimal parse fails. The
  // length test above ensures that there is a character to look at.
  if (digits[0] == 'x') {
    digits.remove_prefix(1);
    base = 16;
  }
  // Leading zeros count towards the ten digits.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint32_t code = 0;
  const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
  // from_chars reports a value too large for 32 bits through ec, and comparing p with the end
  // refuses trailing characters such as the z in "12z".
  if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
  // Surrogate halves and values past the last code point are not characters, and those XML forbids
  // are refused even when written as references.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || !xml_character_allowed(code)) return std::nullopt;
  return char32_t(code);
}

// Literal line breaks and tabs become spaces, but "&#10;" remains a line feed because decoded
// references are appended directly. One bad reference makes the whole result nullopt, with no
// partial value.
std::optional<std::string> normalize_attribute_value(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r') {
      // A carriage return and line feed pair counts as one line break and gives a single space.
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      out.push_back(' ');
    } else if (c == '\n' || c == '\t') {
      out.push_back(' ');
    } else if (c == '&') {
      const std::size_t semi = raw.find(';', i + 1);
      // Stricter than the tokenizer's handling of text: a lone '&' or "&;" fails here.
      if (semi == std::string_view::npos || semi == i + 1) return std::nullopt;
      const std::string_view name = raw.substr(i + 1, semi - i - 1);
      if (name[0] == '#') {
        const auto ch = character_reference(name);
        if (!ch) return std::nullopt;
        append_utf8(out, *ch);
      } else if (const auto ch = predefined_xml_entity(name)) {
        out.push_back(char(*ch));
      } else {
        return std::nullopt;
      }
      // Leaves i on the ';', which the loop's own increment then passes.
      i = semi;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::expected<void, std::string> NamespaceScope::open(
    const std::vector<std::pair<std::string_view, std::string>>& declarations) {
  // The mark is set before the declarations are checked, so a matching close also removes what a
  // failed open had added up to its error.
  marks_.push_back(bindings_.size());
  // The generation moves on whenever bindings may have changed, so an answer from resolve can be
  // tied to the state it came from.
  if (!declarations.empty()) ++generation_;
  for (const auto& [prefix, uri] : declarations) {
    // Binding "xml" to its own namespace is allowed and changes nothing, as resolve answers for
    // that prefix before it looks at the bindings.
    if (prefix == "xml" && uri != kXmlNamespace) {
      return std::unexpected("the namespace prefix 'xml' cannot be bound to '" + uri + "'");
    }
    if (prefix == "xmlns") return std::unexpected("the namespace prefix 'xmlns' cannot be bound to '" + uri + "'");
    if (prefix != "xml" && !prefix.empty() && uri == kXmlNamespace) {
      return std::unexpected("the namespace prefix '" + std::string(prefix) +
                             "' cannot be bound to 'http://www.w3.org/XML/1998/namespace'");
    }
    if (!prefix.empty() && uri == kXmlnsNamespace) {
      return std::unexpected("the namespace prefix '" + std::string(prefix) +
                             "' cannot be bound to 'http://www.w3.org/2000/xmlns/'");
    }
    bindings_.emplace_back(std::string(prefix), uri);
  }
  return {};
}

void NamespaceScope::close() {
  // A close without an open is ignored.
  if (marks_.empty()) return;
  // Compared before the resize, so closing an element that declared nothing leaves the generation
  // as it was.
  if (bindings_.size() != marks_.back()) ++generation_;
  bindings_.resize(marks_.back());
  marks_.pop_back();
}

// Searches from the newest binding back, so inner declarations hide outer ones. The view may point
// into bindings_ and must not be kept across an open or close.
std::optional<std::string_view> NamespaceScope::resolve(std::string_view prefix) const {
  if (prefix == "xml") return kXmlNamespace;
  for (std::size_t i = bindings_.size(); i-- > 0;) {
    if (bindings_[i].first == prefix) {
      // An empty URI ends the search instead of continuing outwards: if an outer element binds p
      // and an inner one binds it to "", p is unbound until the inner scope closes.
      if (bindings_[i].second.empty()) return std::nullopt;  // undeclared again
      return std::string_view(bindings_[i].second);
    }
  }
  return std::nullopt;
}

}  // namespace tavix::docx_detail
