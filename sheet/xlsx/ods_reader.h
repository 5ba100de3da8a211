// OpenDocument spreadsheets (.ods), imported one way and as data only: cell
// values (formulas become their saved results), merged ranges and sheet
// names; formatting, charts, images and the rest are not read, and the
// first notice of every import says so. ODS is never written.
//
// The package is recognised by its `mimetype` entry alone; an encrypted
// package is refused after a strict pass over its manifest; the content
// part is read by the streaming content reader. The first failure ends the
// import with one error and no workbook.
#pragma once

#include <expected>
#include <string_view>

#include "sheet/xlsx/file_error.h"
#include "sheet/xlsx/xls_reader.h"

namespace tavix {

inline constexpr std::string_view kOdsImportNotice =
    "ODS data-only import: formulas become their saved results and will not recalculate. Source formatting, "
    "charts, images and other features are not imported. Save a new .xlsx file; ODS saving is not supported.";

std::expected<ImportedWorkbook, SpreadsheetFileError> read_ods(std::string_view bytes);

// The strict pass over `META-INF/manifest.xml`: one manifest root, at most
// 256 open elements, no document type declaration, and no `encryption-data`
// anywhere (an encrypted package is refused, not read).
std::expected<void, SpreadsheetFileError> check_ods_manifest(std::string_view manifest);

// The bytes are a ZIP archive whose entry named exactly "mimetype" (in any
// position, stored or compressed) holds exactly the 46 bytes of the
// OpenDocument spreadsheet media type; false on any failure.
bool is_ods_package(std::string_view bytes);

}  // namespace tavix
