/*
 * Single-pass selections over styles, table rows, offsets and XML nodes, plus builders of blank
 * list levels. The functions share no state, and rows_with_cells returns pointers into the list
 * passed in, which must stay unchanged while they are used.
 */
#include "word/docx/detail/xml/selections.h"

namespace tavix {

namespace {

std::size_t utf8_length(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

}  // namespace

std::vector<word::StyleKind> explicit_default_style_kinds(std::span<const word::Style> styles) {
  std::vector<word::StyleKind> out;
  for (const word::Style& s : styles)
    if (s.default_) out.push_back(s.kind);
  return out;
}

std::vector<const word::Row*> rows_with_cells(const word::RowList& rows) {
  std::vector<const word::Row*> out;
  for (const word::Row& r : rows)
    if (!r.cells.empty()) out.push_back(&r);
  return out;
}

std::vector<std::size_t> offsets_after_char(std::span<const std::size_t> offsets, char32_t c) {
  // For a two-byte character such as U+00E9, offsets 0, 2 and 5 become 0 and 3: the first lies
  // before the character's end and is dropped.
  const std::size_t len = utf8_length(c);
  std::vector<std::size_t> out;
  for (const std::size_t o : offsets)
    if (o >= len) out.push_back(o - len);
  return out;
}

std::vector<std::string> element_child_names(std::span<const XmlNode> nodes) {
  std::vector<std::string> out;
  for (const XmlNode& n : nodes)
    if (const XmlElement* e = n.element()) out.push_back(e->name);
  return out;
}

word::Level blank_list_level() {
  word::Level l = word::Level::default_decimal();
  l.text.clear();
  l.indent = 0;
  l.hanging = 0;
  return l;
}

std::vector<word::Level> default_list_levels(std::uint32_t first, std::uint32_t last) {
  std::vector<word::Level> out;
  // The counter is 64 bits wide so that a last of UINT32_MAX still ends the loop; a first above
  // last gives no levels.
  for (std::uint64_t n = first; n <= last; ++n) out.push_back(blank_list_level());
  return out;
}

std::optional<std::size_t> extent_child_position(std::span<const XmlNode> children) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    const XmlElement* e = children[i].element();
    if (e && e->name == "wp:extent") return i;
  }
  return std::nullopt;
}

bool has_effect_extent_child(std::span<const XmlNode> children) {
  for (const XmlNode& n : children) {
    const XmlElement* e = n.element();
    if (e && e->name == "wp:effectExtent") return true;
  }
  return false;
}

}  // namespace tavix
