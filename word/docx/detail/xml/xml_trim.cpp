/*
 * Strips chosen direct children or attributes from one element in place, without going deeper into
 * the tree. Each public function hands a fixed name list to one of two helpers, which sweep the
 * whole list, so repeated names all go. A name that is absent changes nothing, so the calls may be
 * repeated and come in any order.
 */
#include "word/docx/detail/xml/xml_trim.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace tavix {

namespace {

bool named(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void remove_children(XmlElement& element, std::initializer_list<std::string_view> names) {
  std::erase_if(element.children, [&](const XmlNode& node) {
    const XmlElement* e = node.element();
    // A node that is not an element gives null here and must be kept, so the null test has to come
    // before the name is read.
    return e != nullptr && named(e->name, names);
  });
}

void remove_attributes(XmlElement& element, std::initializer_list<std::string_view> names) {
  std::erase_if(element.attributes, [&](const auto& attr) { return named(attr.first, names); });
}

}  // namespace

void remove_offset_and_extent(XmlElement& element) { remove_children(element, {"a:off", "a:ext"}); }
void remove_section_properties(XmlElement& element) { remove_children(element, {"w:sectPr"}); }
void remove_relationship_id(XmlElement& element) { remove_attributes(element, {"r:id"}); }
void remove_source_attribute(XmlElement& element) { remove_attributes(element, {"src"}); }
void remove_rotation_and_flips(XmlElement& element) { remove_attributes(element, {"flipH", "flipV", "rot"}); }
void remove_side_attributes(XmlElement& element) { remove_attributes(element, {"l", "t", "r", "b"}); }

}  // namespace tavix
