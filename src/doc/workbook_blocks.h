// Default names for new sheets and new workbook blocks.
#pragma once

#include <string>

#include "src/doc/document.h"

namespace tavix::doc {

// The first of Foglio1, Foglio2, ... that names no sheet of the workbook
// (ASCII case ignored).
std::string next_free_sheet_name(const CompositeDocument& doc);

// The first of Cartella1, Cartella2, ... that is no workbook block's title
// on any page (exact comparison: titles are free text).
std::string next_free_workbook_title(const CompositeDocument& doc);

}  // namespace tavix::doc
