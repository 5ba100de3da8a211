/*
 * Gives every sheet in range the same fixed XML: dimension A1, one sheet view, a default row
 * height of 15 and no rows. The workbook is read only for its number of sheets; the relationships
 * stay empty and the package is left untouched.
 */
#include "sheet/xlsx/xml/worksheet_writer.h"

#include "sheet/model/workbook.h"
#include "sheet/xlsx/xml/xml_names.h"
#include "sheet/xlsx/xml/xml_text.h"

namespace tavix {

// Placeholder until the worksheet writer lands: an empty sheet.
WorksheetXml write_worksheet_xml(const Workbook& workbook, std::size_t sheet_index, bool /*active*/,
                                 XlsxPackage& /*package*/) {
  WorksheetXml out;
  if (sheet_index >= workbook.sheets.size()) return out;
  out.xml = std::string(kXmlPartHeader) + "<worksheet xmlns=\"" + std::string(xlsx_names::kSpreadsheetMl) +
            "\" xmlns:r=\"" + std::string(xlsx_names::kRelationships) +
            "\"><dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/></worksheet>";
  return out;
}

}  // namespace tavix
