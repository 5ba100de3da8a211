// Excel 97-2003 workbooks (.xls, .xlt): the BIFF8 `Workbook` stream of a
// compound file, imported one way and partly. Cell values, formulas, number
// formats, merged cells, column widths, row heights, calculation settings
// and defined names (with print areas and print titles) come in; fonts,
// fills, borders, charts, pictures, comments and the rest do not, and the
// notices say so. The list of notices always starts with the import notice.
//
// Every count that comes from the file is bounded before it is used
// (4,000,000 cells, 256 MiB of text, 40,000,000 records, 4,096 sheets,
// 4,000,000 shared strings, 100,000 merged ranges per sheet), and the first
// failure ends the import with one error and no workbook.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "sheet/model/style.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/notices.h"

namespace tavix {

// A workbook brought in by an import, with what the user should be told.
struct ImportedWorkbook {
  Workbook workbook;
  Notices notices;
};

inline constexpr std::string_view kXlsImportNotice =
    "Imported from an Excel 97-2003 (.xls) workbook: values, formulas, number formats, merged cells, column "
    "widths, row heights and defined names were read. Fonts, fills, borders, charts, pictures, comments and other "
    "features are not imported yet. Save as .xlsx; saving .xls is not supported.";

std::expected<ImportedWorkbook, SpreadsheetFileError> read_xls_workbook(std::span<const uint8_t> bytes);

// The bytes open as a compound file holding a `Workbook` or, failing that,
// a `Book` stream; false on any failure.
bool probe_xls(std::span<const uint8_t> bytes);

// The bytes are a bare BIFF stream of an older Excel, outside any compound
// file: they begin with the BOF record of BIFF2 (0x0009), BIFF3 (0x0209),
// BIFF4 (0x0409), or a BIFF5 BOF (0x0809, version 0x0500). The import
// refuses them as it refuses an Excel 5.0/95 workbook.
bool is_bare_legacy_biff(std::span<const uint8_t> bytes);

// One style id per cell format (XF) of a legacy workbook, from its
// number-format index: the file's own code for the index, else the built-in
// one; no code, or "General" in any letter case, gives the default style 0;
// any other code a default style with that number format, interned.
std::vector<StyleId> legacy_format_style_ids(const std::vector<uint16_t>& format_ids,
                                             const std::map<uint32_t, std::string>& custom, StyleTable& styles);

}  // namespace tavix
