// The print settings of a worksheet part: print options, margins, page
// setup, headers and footers, manual page breaks. None of these handlers
// fails or pushes a notice.
#pragma once

#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/worksheet_elements.h"
#include "sheet/xlsx/detail/xml_tree.h"

namespace tavix {

void read_print_options(Sheet& sheet, const SheetXmlElement& element);
void read_page_margins(Sheet& sheet, const SheetXmlElement& element);
void read_page_setup(Sheet& sheet, const SheetXmlElement& element, WorksheetWalk& walk);
void read_header_footer(Sheet& sheet, const SheetXmlElement& element);
void read_row_breaks(Sheet& sheet, const SheetXmlElement& element);
void read_col_breaks(Sheet& sheet, const SheetXmlElement& element);

}  // namespace tavix
