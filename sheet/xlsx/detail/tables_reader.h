// Tables (list objects) of a worksheet: each `tablePart` of `tableParts`
// names a table part through a relationship; each part read becomes one
// Table, numbered across the whole workbook in reading order.
#pragma once

#include "sheet/model/sheet.h"
#include "sheet/model/tables.h"
#include "sheet/xlsx/detail/part_paths.h"
#include "sheet/xlsx/detail/read_context.h"
#include "sheet/xlsx/detail/worksheet_elements.h"

#include <expected>
#include <vector>

namespace tavix {

// One `tableColumn` of a table part.
TableColumn read_table_column(const SheetXmlElement& element);

// Fails only when a table part is too large; a missing or damaged part is a
// notice and the other tables are still read.
std::expected<void, SpreadsheetFileError> read_table_parts(XlsxReadContext& context, Sheet& sheet,
                                                           const std::vector<RelationshipRecord>& relationships,
                                                           const SheetXmlElement& element, WorksheetWalk& walk);

}  // namespace tavix
