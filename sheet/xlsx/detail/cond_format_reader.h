// Conditional formats of a worksheet part: the `conditionalFormatting`
// elements, and of their Excel 2010 extension form only the gradient flag
// of a data bar, matched to its main rule by the extension id.
#pragma once

#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/worksheet_elements.h"

namespace tavix {

// Most range entries the conditional formats of one worksheet may hold in
// total; a rule that would pass it is dropped with a notice.
inline constexpr uint64_t kMaxCondFormatRanges = 1'000'000;

void read_conditional_formatting(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element,
                                 WorksheetWalk& walk);

// A `conditionalFormattings` element inside an extension.
void read_conditional_formatting_extension(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element,
                                           WorksheetWalk& walk);

}  // namespace tavix
