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

// The width of the widest digit of `font` in pixels, as the programs that
// read a file measure it: 7 for the default Calibri 11 (the unit of every
// width in this model), in proportion for the size and the families whose
// digits are known; none for any other family.
std::optional<double> digit_width_pixels(const Font& font) noexcept;

// What a file's column widths are multiplied by so that, written again
// with `default_font` as the Normal style's font, a program reading the copy
// sees the widths it saw in the file: the file's unit (the digit width of
// its Normal style's font, else of its first font, as LibreOffice reads a
// file without a Normal style; of the default Calibri 11 when it has no
// font at all) over the unit of the copy. 1 where either unit is unknown.
double column_width_scale(const std::optional<Font>& file_normal_font, const Font& default_font) noexcept;

void read_sheet_properties(const XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element,
                           WorksheetWalk& walk);
void read_sheet_views(Sheet& sheet, const SheetXmlElement& element);
// `width_scale` multiplies the widths in digit widths first (the reading
// context's column_width_scale).
void read_sheet_format(Sheet& sheet, const SheetXmlElement& element, double width_scale = 1.0);
// Most column entries the `cols` elements of one worksheet may write in
// total (256 elements over the whole width); further elements are dropped
// with a notice, so that many elements cannot rewrite the same columns
// without end.
inline constexpr uint64_t kMaxColumnEntries = 256ull * 16384;

// Later `col` children win over earlier ones for the columns they share;
// the work is linear in the children plus the columns they span.
void read_columns(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element, WorksheetWalk& walk);

}  // namespace tavix
