// Sheet properties, views, default sizes and column records of a worksheet
// part. None of these handlers fails or pushes a notice: values that do not
// read keep the sheet's current settings.
#pragma once

#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/worksheet_elements.h"

namespace tavix {

// Pixel width of a column `chars` characters wide (at most 255), the
// fraction dropped: 8.43 gives 59, 9.140625 gives 64.
double column_width_pixels(double chars) noexcept;

void read_sheet_properties(const XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element,
                           WorksheetWalk& walk);
void read_sheet_views(Sheet& sheet, const SheetXmlElement& element);
void read_sheet_format(Sheet& sheet, const SheetXmlElement& element);
// Most column entries the `cols` elements of one worksheet may write in
// total (256 elements over the whole width); further elements are dropped
// with a notice, so that many elements cannot rewrite the same columns
// without end.
inline constexpr uint64_t kMaxColumnEntries = 256ull * 16384;

// Later `col` children win over earlier ones for the columns they share;
// the work is linear in the children plus the columns they span.
void read_columns(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element, WorksheetWalk& walk);

}  // namespace tavix
