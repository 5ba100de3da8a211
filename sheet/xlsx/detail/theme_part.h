// The theme part of an XLSX package (`xl/theme/theme1.xml`): the theme's
// name, its twelve colours and its two Latin typefaces. The rest of the
// part (fill, line and effect styles) is a fixed text on writing and is not
// read.
#pragma once

#include "sheet/model/style.h"
#include "sheet/xlsx/detail/xml_tree.h"

#include <string>

namespace tavix {

// The whole part, one line after the XML declaration. Never fails.
std::string write_theme_part(const Theme& theme);

// The theme the parsed part gives, starting from the default theme: what is
// missing or malformed keeps the default's value. Never fails.
Theme read_theme_part(const SheetXmlElement& root);

}  // namespace tavix
