/*
 * Scans an XML part held in memory from front to back and hands a callback its start tags, end
 * tags and text. The raw walk finds the markup and passes names and attribute areas as undecoded
 * slices of the input; the walk on top of it repairs names, decodes attributes and gives an empty
 * element an end event of its own. Broken markup ends a walk without an error, and the events
 * already delivered stand. No stack of open elements is kept, so a handler that depends on nesting
 * has to track it itself.
 */
#include "word/formats/odt/detail/odt_xml.h"

#include <array>
#include <charconv>

#include "common/package/xml_text.h"
#include "common/text/ascii.h"
#include "common/text/utf8.h"

namespace tavix::formats::odt {

namespace {

using ascii::is_xml_space;

bool well_formed(std::string_view text) { return utf8::is_well_formed(text); }

// The character of "#65" / "#x41", when XML may carry it.
std::optional<char32_t> char_reference(std::string_view name) {
  // At least two bytes are needed so that a character is left to test for 'x' once the '#' is
  // gone.
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  name.remove_prefix(1);
  int base = 10;
  if (name[0] == 'x') {
    base = 16;
    name.remove_prefix(1);
  }
  // "#x" has passed the length test but has no digits left here.
  if (name.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value, base);
  // Overflow of 32 bits sets ec, and a stray character, as in "#65a", stops the parse before the
  // end; both give none.
  if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
  const char32_t c = value;
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || !xml_character_allowed(c)) return std::nullopt;
  return c;
}

// The '>' that ends the markup from `i`, past quoted values (and, in a
// declaration, past its bracketed internal subset); npos when the part ends
// first or, inside a tag, a '<' comes.
// The bytes a start tag's end search stops at: quotes, '>' and '<'.
constexpr std::array<bool, 256> kTagStops = [] {
  std::array<bool, 256> t{};
  // The cast matters wherever the table is indexed: plain char may be signed, and a UTF-8 byte of
  // 0x80 or more would then be a negative index.
  t[static_cast<unsigned char>('"')] = t[static_cast<unsigned char>('\'')] = true;
  t[static_cast<unsigned char>('>')] = t[static_cast<unsigned char>('<')] = true;
  return t;
}();

// A tag's end: the bytes between the stops are passed over in one tight
// loop, a quoted value in one search for its closing quote.
std::size_t tag_end(std::string_view in, std::size_t i) {
  const std::size_t n = in.size();
  while (i < n) {
    while (i < n && !kTagStops[static_cast<unsigned char>(in[i])]) ++i;
    if (i >= n) break;
    const char c = in[i];
    if (c == '>') return i;
    if (c == '<') return std::string_view::npos;
    // The search is for the same quote character that opened the value, so in b="x>y'<" the '>',
    // the apostrophe and the '<' are all passed over.
    const std::size_t close = in.find(c, i + 1);
    if (close == std::string_view::npos) break;
    i = close + 1;
  }
  return std::string_view::npos;
}

// In a declaration a '>' counts only outside quotes and brackets. In <!DOCTYPE a [<!ENTITY b
// "x>y">]> the first '>' is quoted, the second comes at bracket depth 1, and the third, at depth
// 0, is the end.
std::size_t markup_end(std::string_view in, std::size_t i, bool declaration) {
  if (!declaration) return tag_end(in, i);
  int brackets = 0;
  char quote = 0;
  for (; i < in.size(); ++i) {
    const char c = in[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (declaration && c == '[') {
      ++brackets;
    } else if (declaration && c == ']') {
      --brackets;
    } else if (c == '>' && brackets <= 0) {
      return i;
    } else if (!declaration && c == '<') {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

std::string encoded(char32_t c) {
  std::string out;
  utf8::append(out, c);
  return out;
}

}  // namespace

std::string utf8_replaced(std::string_view text) {
  // Most text is well-formed: one scan and one copy.
  return well_formed(text) ? std::string(text) : utf8::replace_invalid(text);
}

std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The name is compared with its prefix, and the first of duplicate attributes wins. The view
// returned points into `attributes` and lives no longer than that list.
std::optional<std::string_view> find_xml_attr(const OdtAttributes& attributes, std::string_view name) {
  for (const auto& [n, v] : attributes)
    if (n == name) return std::string_view(v);
  return std::nullopt;
}

// `i` is the caller's cursor: start it at 0 and pass it back unchanged until none comes. Name and
// value are slices of `area`, the value without its quotes and still escaped. No space is needed
// between attributes, so a="1"b="2" gives both.
std::optional<RawXmlAttribute> next_xml_attribute(std::string_view area, std::size_t& i) {
  const std::size_t n = area.size();
  while (i < n) {
    while (i < n && is_xml_space(area[i])) ++i;
    if (i >= n) break;
    const std::size_t name_start = i;
    while (i < n && !is_xml_space(area[i]) && area[i] != '=' && area[i] != '"' && area[i] != '\'') ++i;
    const std::string_view name = area.substr(name_start, i - name_start);
    while (i < n && is_xml_space(area[i])) ++i;
    if (i >= n || area[i] != '=' || name.empty()) {
      // Malformed: skip to the next white space.
      while (i < n && !is_xml_space(area[i])) ++i;
      continue;
    }
    ++i;
    while (i < n && is_xml_space(area[i])) ++i;
    if (i >= n || (area[i] != '"' && area[i] != '\'')) {
      while (i < n && !is_xml_space(area[i])) ++i;
      continue;
    }
    const char quote = area[i++];
    const std::size_t value_start = i;
    const std::size_t close = area.find(quote, i);
    if (close == std::string_view::npos) {
      // A value without its closing quote uses up the area, so a further call returns none as
      // well.
      i = n;
      break;
    }
    i = close + 1;
    return RawXmlAttribute{name, area.substr(value_start, close - value_start)};
  }
  return std::nullopt;
}

std::string decode_xml_attribute(std::string_view raw) {
  std::string decoded;
  // When unescaping fails, the value is kept with its escapes as written instead of being lost.
  if (append_unescaped_xml(decoded, raw)) return utf8_replaced(decoded);
  return utf8_replaced(raw);
}

// Names and values are copies, so the list may outlive `area`. Attributes past kMaxOdtAttributes
// are dropped and the element itself is kept.
OdtAttributes collect_xml_attributes(std::string_view area) {
  OdtAttributes out;
  std::size_t i = 0;
  while (out.size() < kMaxOdtAttributes) {
    const std::optional<RawXmlAttribute> a = next_xml_attribute(area, i);
    if (!a) break;
    out.emplace_back(utf8_replaced(a->name), decode_xml_attribute(a->value));
  }
  return out;
}

// The views in an event may point into `scratch`, which later text overwrites, so a handler must
// copy what it wants to keep after it returns.
void walk_raw_xml(std::string_view in, const RawXmlHandler& handler) {
  std::size_t pos = 0;
  const std::size_t n = in.size();
  if (in.starts_with("\xEF\xBB\xBF")) pos = 3;
  std::string scratch;
  auto text_event = [&](std::string_view text) {
    RawXmlEvent e;
    e.kind = OdtEventKind::Text;
    e.text = text;
    handler(e);
  };
  while (pos < n) {
    if (in[pos] == '<') {
      const std::string_view rest = in.substr(pos);
      // Most markup is a start or an end tag: told by the second byte alone.
      const char second = rest.size() > 1 ? rest[1] : '\0';
      if (second != '!' && second != '?' && second != '/') {
        // A start tag: its end is the first '>' outside quoted values.
        const std::size_t i = markup_end(in, pos + 1, false);
        if (i == std::string_view::npos) return;
        std::string_view body = in.substr(pos + 1, i - pos - 1);
        const bool empty = body.ends_with('/');
        // The slash goes before the name is cut; otherwise <a/> would be named "a/".
        if (empty) body.remove_suffix(1);
        std::size_t name_end = 0;
        while (name_end < body.size() && !is_xml_space(body[name_end])) ++name_end;
        const std::string_view raw_name = body.substr(0, name_end);
        if (raw_name.empty()) return;
        RawXmlEvent e;
        e.kind = OdtEventKind::Start;
        e.name = raw_name;
        e.attribute_area = body.substr(name_end);
        e.empty = empty;
        handler(e);
        pos = i + 1;
      } else if (second == '/') {
        const std::size_t end = in.find('>', pos + 2);
        if (end == std::string_view::npos) return;
        std::string_view name = in.substr(pos + 2, end - pos - 2);
        while (!name.empty() && is_xml_space(name.back())) name.remove_suffix(1);
        if (name.empty()) return;
        RawXmlEvent e;
        e.kind = OdtEventKind::End;
        e.name = name;
        handler(e);
        pos = end + 1;
      } else if (rest.starts_with("<!--")) {
        // The search starts past the opening dashes, so <!--> does not close itself.
        const std::size_t end = in.find("-->", pos + 4);
        if (end == std::string_view::npos) return;
        pos = end + 3;
      } else if (rest.starts_with("<![CDATA[")) {
        const std::size_t end = in.find("]]>", pos + 9);
        if (end == std::string_view::npos) return;
        scratch = utf8_replaced(in.substr(pos + 9, end - pos - 9));
        text_event(scratch);
        pos = end + 3;
      } else if (rest.starts_with("<!")) {
        // A declaration, the document type's internal subset included.
        const std::size_t i = markup_end(in, pos + 2, true);
        if (i == std::string_view::npos) return;
        pos = i + 1;
      } else {
        // "<?": a processing instruction.
        const std::size_t end = in.find("?>", pos + 2);
        if (end == std::string_view::npos) return;
        pos = end + 2;
      }
    } else if (in[pos] == '&') {
      const std::size_t semi = in.find_first_of(";<&", pos + 1);
      // A bare '&' ends the walk: the search halts at the next '<' or '&' so that a distant ';' is
      // not taken for its end. An unknown but closed entity goes on below as empty text.
      if (semi == std::string_view::npos || in[semi] != ';' || semi == pos + 1) return;
      const std::string_view name = in.substr(pos + 1, semi - pos - 1);
      for (char c : name)
        if (is_xml_space(c)) return;
      if (auto c = predefined_xml_entity(name)) scratch = encoded(*c);
      else if (auto r = char_reference(name)) scratch = encoded(*r);
      else scratch.clear();
      text_event(scratch);
      pos = semi + 1;
    } else {
      std::size_t end = in.find_first_of("<&", pos);
      if (end == std::string_view::npos) end = n;
      // Text arrives in pieces: "a&amp;b" makes three events, "a", "&" and "b", which the handler
      // has to join.
      text_event(in.substr(pos, end - pos));
      pos = end;
    }
  }
}

// One name string and one attribute list serve the whole walk, so what an event points to holds
// only during the handler's call.
void walk_xml_events(std::string_view in, const OdtHandler& handler) {
  OdtAttributes attributes;
  std::string name;
  walk_raw_xml(in, [&](const RawXmlEvent& raw) {
    OdtEvent e;
    e.kind = raw.kind;
    switch (raw.kind) {
      case OdtEventKind::Text:
        // Raw text is passed on without a copy when well-formed; a piece that is not becomes an
        // empty text event.
        e.text = well_formed(raw.text) ? raw.text : std::string_view();
        handler(e);
        break;
      case OdtEventKind::End:
        name = utf8_replaced(raw.name);
        e.name = name;
        handler(e);
        break;
      case OdtEventKind::Start: {
        name = utf8_replaced(raw.name);
        attributes = collect_xml_attributes(raw.attribute_area);
        e.name = name;
        e.attributes = &attributes;
        handler(e);
        // <a/> is delivered as a start and an end, the same as <a></a>, so handlers need no
        // special case for empty elements.
        if (raw.empty) {
          OdtEvent end_event;
          end_event.kind = OdtEventKind::End;
          end_event.name = name;
          handler(end_event);
        }
        break;
      }
    }
  });
}

}  // namespace tavix::formats::odt
