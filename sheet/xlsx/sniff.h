// The entry points of the spreadsheet file component for the file commands:
// what a file's bytes hold (whatever its name says), reading an XLSX
// package, and the XLSX flavour a save target asks for.
#pragma once

#include "sheet/xlsx/package.h"
#include "sheet/xlsx/xlsx_reader.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tavix {

// The kind of a file by its content. The numbers are stable.
enum class SpreadsheetFileKind : uint8_t {
  Xlsx = 0,              // a ZIP package that is neither ODS nor XLSB
  Xlsb = 1,              // its main part has the binary workbook content type
  Ods = 2,               // an OpenDocument spreadsheet package
  Text = 3,              // a byte-order mark, or printable content
  EncryptedPackage = 4,  // a compound file holding an encrypted OOXML package
  Xls = 5,               // a compound file with a `Workbook` or `Book` stream, or a bare
                         // BIFF2 to BIFF5 stream (which the import refuses)
  CompoundFile = 6,      // a compound file with neither
  Unrecognised = 7,      // empty, or binary content
  SpreadsheetXml = 8,    // an Excel 2003 XML spreadsheet, which is not read
};

// Never fails. A probe that cannot answer counts as a no, so a damaged ZIP
// package comes out as Xlsx (its reader then reports the damage) and a
// damaged compound file as CompoundFile. Text is judged on the first 4,096
// bytes: no zero byte and at most one control byte in twenty; an XML text
// whose first 4,096 bytes name the Excel 2003 spreadsheet namespace or
// program id is SpreadsheetXml.
SpreadsheetFileKind sniff_spreadsheet_kind(std::string_view bytes);

// The part of the package's one `officeDocument` relationship has the XLSB
// workbook content type (two such relationships: not an XLSB package).
// Defined with the XLSB reader (sheet/xlsx/xlsb/xlsb_package.cpp).
bool is_xlsb_package(ZipPackage& package);

// The workbook model of an XLSX (XLSM, XLTX, XLTM) package, with its notices.
std::expected<XlsxRead, SpreadsheetFileError> read_xlsx(std::string bytes);

enum class XlsxFlavour : uint8_t { PlainWorkbook = 0, MacroWorkbook = 1, Template = 2, MacroTemplate = 3 };

// By the target's extension, ASCII case ignored: xlsm, xltx, xltm; anything
// else (none, or not UTF-8) is a plain workbook.
XlsxFlavour workbook_flavour_from_extension(std::string_view path);

}  // namespace tavix
