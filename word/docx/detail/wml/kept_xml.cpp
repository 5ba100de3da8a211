// Kept XML fragments and their relationship ids.
#include "word/docx/detail/wml/kept_xml.h"

#include <algorithm>

#include "common/text/utf8.h"
#include "word/docx/detail/unicode.h"
#include "word/docx/detail/xml/xml_write.h"

namespace tavix {

namespace {

bool char_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() || !utf8::is_continuation(text[at]);
}

}  // namespace

bool is_rel_id_attribute(std::string_view name) { return name.starts_with("r:") || name == "o:relid"; }

std::optional<std::string> fragment_with_namespaces(const XmlElement& element) {
  std::string text;
  element.write_to(text, 0);
  const std::size_t split = element.name.size() + 1;
  if (split > text.size() || !char_boundary(text, split)) return std::nullopt;
  std::string out = text.substr(0, split);
  for (const NamespaceRow& row : WORD_NAMESPACES) {
    out.append(" xmlns:").append(row.prefix).append("=\"").append(escape_xml(row.uri)).append("\"");
    if (out.size() > kMaxFragmentBytes) return std::nullopt;
  }
  if (text.size() - split > kMaxFragmentBytes - out.size()) return std::nullopt;
  out.append(text, split);
  return out;
}

bool collect_rel_ids_bounded(const XmlElement& element, std::vector<std::string>& ids, std::size_t depth) {
  if (depth > kMaxXmlDepth) return true;
  for (const auto& [name, value] : element.attributes) {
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
    if (auto it = map.find(value); it != map.end()) value = it->second;
  }
  for (XmlNode& n : element.children) {
    if (XmlElement* c = n.element()) remap_rel_ids(*c, map, depth + 1);
  }
}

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
    if (end == std::string_view::npos) end = text.size();
    const std::string value(text.substr(value_at, end - value_at));
    auto it = docx_detail::invalid_utf8_at(value) == std::string::npos ? map.find(value) : map.end();
    out.append(it != map.end() ? it->second : value);
    at = end;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace tavix
