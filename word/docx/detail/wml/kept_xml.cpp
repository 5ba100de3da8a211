// Kept XML fragments and their relationship ids.
#include "common/text/ascii.h"
#include "word/docx/detail/wml/kept_xml.h"
#include "word/docx/personal_information.h"

#include <algorithm>
#include <utility>

#include "common/text/utf8.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

namespace {

// True where a cut leaves no UTF-8 sequence split; the end of the text counts as a boundary.
bool char_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() || !utf8::is_continuation(text[at]);
}

}  // namespace

bool is_rel_id_attribute(std::string_view name) { return name.starts_with("r:") || name == "o:relid"; }

std::optional<std::string> fragment_with_namespaces(const XmlElement& element) {
  std::string text;
  element.write_to(text, 0);
  // The cut falls just after "<" and the element name, 9 bytes for "w:object", so the declarations
  // land before the first attribute. Every namespace in the table is declared, used or not, which
  // lets the fragment be parsed alone.
  const std::size_t split = element.name.size() + 1;
  if (split > text.size() || !char_boundary(text, split)) return std::nullopt;
  std::string out = text.substr(0, split);
  for (const NamespaceRow& row : WORD_NAMESPACES) {
    out.append(" xmlns:").append(row.prefix).append("=\"").append(escape_xml(row.uri)).append("\"");
    if (out.size() > kMaxFragmentBytes) return std::nullopt;
  }
  // The check in the loop keeps `out` within the limit, so this subtraction cannot wrap below
  // zero.
  if (text.size() - split > kMaxFragmentBytes - out.size()) return std::nullopt;
  out.append(text, split);
  return out;
}

bool collect_rel_ids_bounded(const XmlElement& element, std::vector<std::string>& ids, std::size_t depth) {
  if (depth > kMaxXmlDepth) return true;
  for (const auto& [name, value] : element.attributes) {
    // The duplicate test comes before the limit test: a repeated id still passes when the list is
    // full. Ids the caller already had in the list count toward the limit, and after a false
    // return the list keeps what was gathered.
    if (!is_rel_id_attribute(name) || std::find(ids.begin(), ids.end(), value) != ids.end()) continue;
    if (ids.size() >= kMaxKeptRelIds) return false;
    ids.push_back(value);
  }
  for (const XmlNode& n : element.children) {
    if (const XmlElement* c = n.element(); c && !collect_rel_ids_bounded(*c, ids, depth + 1)) return false;
  }
  return true;
}

void collect_rel_ids(const XmlElement& element, std::vector<std::string>& ids, std::size_t depth) {
  if (depth > kMaxXmlDepth) return;
  for (const auto& [name, value] : element.attributes) {
    if (is_rel_id_attribute(name) && std::find(ids.begin(), ids.end(), value) == ids.end()) ids.push_back(value);
  }
  for (const XmlNode& n : element.children) {
    if (const XmlElement* c = n.element()) collect_rel_ids(*c, ids, depth + 1);
  }
}

void remap_rel_ids(XmlElement& element, const RelIdMap& map, std::size_t depth) {
  if (depth > kMaxXmlDepth || map.empty()) return;
  for (auto& [name, value] : element.attributes) {
    if (!is_rel_id_attribute(name)) continue;
    // Each value is looked up once, by its old id, so a map that swaps rId1 and rId2 works. Ids
    // the map lacks stay as they are.
    if (auto it = map.find(value); it != map.end()) value = it->second;
  }
  for (XmlNode& n : element.children) {
    if (XmlElement* c = n.element()) remap_rel_ids(*c, map, depth + 1);
  }
}

// Works on the text without parsing it: everything up to and including the opening quote is
// copied, then the value is replaced if the map has it. With rId3 mapped to rId7, relId="rId3"
// becomes relId="rId7".
std::string remap_rel_id_text(std::string_view text, const RelIdMap& map) {
  static constexpr std::string_view kKey = "relId=\"";
  if (text.size() < kKey.size()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (;;) {
    const std::size_t hit = text.find(kKey, at);
    if (hit == std::string_view::npos) break;
    const std::size_t value_at = hit + kKey.size();
    out.append(text.substr(at, value_at - at));
    std::size_t end = text.find('"', value_at);
    // A value with no closing quote runs to the end of the text.
    if (end == std::string_view::npos) end = text.size();
    const std::string value(text.substr(value_at, end - value_at));
    // A value that is not valid UTF-8 is not looked up and goes out unchanged.
    auto it = docx_detail::invalid_utf8_at(value) == std::string::npos ? map.find(value) : map.end();
    out.append(it != map.end() ? it->second : value);
    // Continues at the closing quote, which is copied with the next piece. The search runs on the
    // input, so a replacement is never itself replaced.
    at = end;
  }
  out.append(text.substr(at));
  return out;
}

using ascii::is_xml_space;

// A single pass that copies the input piece by piece, leaving out or replacing only the chosen
// attributes. Text between tags is copied up to the next "<"; tags are taken apart attribute by
// attribute.
std::string without_review_marks(std::string_view xml, bool names, bool dates) {
  std::string out;
  out.reserve(xml.size());
  std::size_t i = 0;
  while (i < xml.size()) {
    const std::size_t open = xml.find('<', i);
    if (open == std::string_view::npos) {
      out.append(xml.substr(i));
      break;
    }
    out.append(xml.substr(i, open - i));
    // Comments, character data and instructions go through whole.
    const std::string_view rest = xml.substr(open);
    // The order matters: "<!" also begins comments and character data, and tried first it would
    // end them at their first ">". A construct that is never closed is copied to the end of the
    // input.
    for (const auto& [start, finish] : {std::pair<std::string_view, std::string_view>{"<!--", "-->"},
                                        {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}}) {
      if (!rest.starts_with(start)) continue;
      const std::size_t end = xml.find(finish, open + start.size());
      const std::size_t stop = end == std::string_view::npos ? xml.size() : end + finish.size();
      out.append(xml.substr(open, stop - open));
      i = stop;
      break;
    }
    if (i > open) continue;
    // A tag: its name, then each attribute with the space before it.
    std::size_t j = open + 1;
    while (j < xml.size() && !is_xml_space(xml[j]) && xml[j] != '>' && xml[j] != '/') ++j;
    out.append(xml.substr(open, j - open));
    for (;;) {
      const std::size_t before = j;
      while (j < xml.size() && is_xml_space(xml[j])) ++j;
      // The end of the tag is not consumed here. The outer loop copies "/" and ">" as ordinary
      // text, and the same happens to the name in a closing tag.
      if (j >= xml.size() || xml[j] == '>' || xml[j] == '/' || xml[j] == '<') {
        out.append(xml.substr(before, j - before));
        break;
      }
      const std::size_t name_start = j;
      while (j < xml.size() && !is_xml_space(xml[j]) && xml[j] != '=' && xml[j] != '>' && xml[j] != '/') ++j;
      const std::string_view name = xml.substr(name_start, j - name_start);
      std::size_t k = j;
      while (k < xml.size() && is_xml_space(xml[k])) ++k;
      if (k < xml.size() && xml[k] == '=') ++k;
      while (k < xml.size() && is_xml_space(xml[k])) ++k;
      if (k >= xml.size() || (xml[k] != '"' && xml[k] != '\'')) {
        // Not an attribute as XML writes one: copied as it stands.
        out.append(xml.substr(before, std::max(k, j + 1) - before));
        // Moves on by at least one byte, so malformed markup cannot hold the loop in place.
        j = std::max(k, j + 1);
        continue;
      }
      // Looks for the same quote mark that opened the value, so a ">" or the other kind of quote
      // inside it does not end the attribute.
      const std::size_t close = xml.find(xml[k], k + 1);
      const std::size_t end = close == std::string_view::npos ? xml.size() : close + 1;
      if (dates && (name == "w:date" || name == "w16du:dateUtc")) {
        // Left out, with the space before it.
      } else if (names && name == "w:author" && close != std::string_view::npos) {
        // Copies through the opening quote, then adds the replacement name and the same quote
        // mark, so single-quoted values stay single-quoted.
        out.append(xml.substr(before, k + 1 - before)).append(kRemovedAuthor).push_back(xml[k]);
      } else {
        out.append(xml.substr(before, end - before));
      }
      j = end;
    }
    i = j;
  }
  return out;
}

}  // namespace tavix
