// The door to the readers of spreadsheet files as plain tables of cell
// texts (one sheet of an XLSX/XLSM, ODS or XLS workbook), for callers
// outside the converters, such as the mail merge's recipient lists.
#pragma once

#include "word/formats/sheet_table/sheet_table.h"
