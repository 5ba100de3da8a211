// Which reader and writer a file name asks for, by its extension, and the
// bytes each kind saves as: the XLSX package (its variant by the target's
// extension), the workbook JSON form, and for the active sheet CSV, TSV or
// the web page. The import-only kinds fail with a message that says so.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/model/workbook.h"

namespace tavix {

enum class FileKind : uint8_t { Xlsx, Xls, Xlsb, Ods, Csv, Tsv, Json, Html };

// The kind of a path by the extension of its file name (ASCII case
// ignored); none for another extension or none at all.
std::optional<FileKind> file_kind_of_path(std::string_view path);

// The bytes of the workbook as a file of that kind, or the message. The
// target's extension picks the XLSX variant (xlsm, xltx, xltm); the one-sheet
// kinds write the active sheet, and nothing when its index is out of range.
// What an XLSX save leaves out (a pivot table whose source is gone) goes to
// `warnings` when given.
std::expected<std::string, std::string> encode_workbook(const Workbook& workbook, std::string_view target,
                                                        FileKind kind,
                                                        std::vector<std::string>* warnings = nullptr);

// The same, the kind taken from the target's extension: "<name>: unknown
// file format. Save as .xlsx, .csv, .tsv, .json or .html." without one.
std::expected<std::string, std::string> encode_workbook_for_path(const Workbook& workbook, std::string_view target);

}  // namespace tavix
