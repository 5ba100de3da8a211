// Small queries over the element tree and a few model lists, each serving
// one reader or writer of the Word package.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/styles.h"
#include "word/docx/xml_tree.h"

namespace tavix {

// The "w:val" of each child named `child` that is one of `allowed`, once
// each, in document order.
std::vector<std::string> allowed_values_of(const XmlElement* parent, std::string_view child,
                                           std::span<const std::string_view> allowed);
// The direct text children that are not white space only, joined untrimmed.
std::string nonblank_text(const XmlElement& element);
std::vector<XmlElement> cloned_children_without_fonts(const XmlElement& element);
std::vector<XmlElement> cloned_children_except(std::span<const XmlElement> elements,
                                               std::span<const std::string_view> names);
// (the font's "w:name", each w:embedRegular/Bold/Italic/BoldItalic child).
std::vector<std::pair<std::string, const XmlElement*>> embedded_font_children(const XmlElement& font);
bool has_extension(std::span<const std::span<const XmlNode>> child_lists,
                   const std::function<bool(const XmlElement&)>& test);
// "word/media/" + name, lower-cased, for the first `count` media names.
void add_media_part_names(const word::MediaMap& media, std::size_t count, std::set<std::string>& used);
// The first list identifier other than -1 (UINT32_MAX) that a style on the
// basedOn chain of `style_id` names, from that style towards the root.
std::optional<std::uint32_t> chain_list_id(const word::StyleSheet& sheet, std::string_view style_id);
// Per style, its numbering reference with a list identifier of -1 resolved
// through the basedOn chain (the style's own level kept), or absent when no
// style on the chain names a list or the style is based on none; every
// other reference unchanged. All come from the references as read.
std::vector<std::optional<word::NumRef>> inherit_style_numbering(std::span<const word::Style> styles,
                                                                 const word::StyleSheet& sheet);
// Each identifier -> (base + list index + 1, position in its list); a later
// listing of an identifier replaces an earlier one. `Lists` is a range of
// identifier lists, `Map` maps an identifier to a pair-like value.
template <class Lists, class Map>
void index_ids_by_position(const Lists& lists, uint32_t base, Map& index) {
  uint32_t i = 0;
  for (const auto& list : lists) {
    ++i;
    uint32_t j = 0;
    for (const auto& id : list) index[id] = {uint32_t(base + i), j++};
  }
}

}  // namespace tavix
