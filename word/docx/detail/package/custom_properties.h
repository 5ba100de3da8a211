// The custom document properties part (docProps/custom.xml): property
// elements, each a name and one typed vt: value, read into the document's
// list as text and written back. A value of a type this code does not
// know (vectors, arrays, blobs) is kept as its XML text and written back
// verbatim.
#pragma once

#include <string>
#include <vector>

#include "word/doc/document.h"
#include "word/docx/xml_tree.h"

namespace tavix {

inline constexpr std::size_t kMaxCustomProperties = 10000;

std::vector<word::CustomProp> read_custom_properties(const XmlElement& root);
std::string write_custom_properties(const std::vector<word::CustomProp>& props);
// The element's XML text without namespace declarations (256 levels).
std::string element_xml_without_namespaces(const XmlElement& element);

}  // namespace tavix
