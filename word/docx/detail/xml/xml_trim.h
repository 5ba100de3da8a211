// Trimming an element in place before parts of it are written anew: the
// children or attributes a writer is about to put down again are removed
// so that they do not appear twice. Names compare exactly (prefix
// included); everything kept keeps its order; text nodes stay.
#pragma once

#include "word/docx/xml_tree.h"

namespace tavix {

// Child elements "a:off" and "a:ext" (a transform's offset and extent).
void remove_offset_and_extent(XmlElement& element);
// Child elements "w:sectPr".
void remove_section_properties(XmlElement& element);
// Attributes "r:id".
void remove_relationship_id(XmlElement& element);
// Attributes "src".
void remove_source_attribute(XmlElement& element);
// Attributes "flipH", "flipV" and "rot".
void remove_rotation_and_flips(XmlElement& element);
// Attributes "l", "t", "r" and "b".
void remove_side_attributes(XmlElement& element);

}  // namespace tavix
