// Merged cells, hyperlinks, sheet protection, editable ranges and the
// sheet's auto filter as a worksheet part stores them.
#pragma once

#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/part_paths.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/worksheet_elements.h"

#include <vector>

namespace tavix {

// Most cells of one worksheet that get a hyperlink; the rest are dropped
// with one notice.
inline constexpr uint32_t kMaxHyperlinkCells = 10'000;

void read_merge_cells(Sheet& sheet, const SheetXmlElement& element);
void read_hyperlinks(XlsxReadContext& context, Sheet& sheet, const std::vector<RelationshipRecord>& relationships,
                     const SheetXmlElement& element, WorksheetWalk& walk);
void read_sheet_protection(Sheet& sheet, const SheetXmlElement& element);
void read_protected_ranges(Sheet& sheet, const SheetXmlElement& element);
void read_sheet_auto_filter(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element);

}  // namespace tavix
