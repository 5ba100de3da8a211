// The worksheet's extension list: sparkline groups, validations in the
// extension form and the extension half of data bars. Everything else in
// it is ignored.
#pragma once

#include "sheet/model/sheet.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/worksheet_elements.h"

namespace tavix {

void read_extension_list(XlsxReadContext& context, Sheet& sheet, const SheetXmlElement& element, WorksheetWalk& walk);

}  // namespace tavix
