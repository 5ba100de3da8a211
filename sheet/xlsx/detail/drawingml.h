// Small readings of DrawingML elements shared by the drawing part reader and
// the chart part readers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sheet/model/style.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

// The colour of a DrawingML fill element (a `solidFill`): its srgbClr,
// sysClr (last colour) or schemeClr child, a scheme colour as a theme colour
// without tint; colour transforms are not read.
std::optional<Color> read_fill_color(const SheetXmlElement& fill);

// The text of each paragraph of a text body: the first `t` of every run.
std::vector<std::string> text_body_paragraphs(const SheetXmlElement& body);

}  // namespace tavix
