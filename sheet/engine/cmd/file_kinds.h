// Which reader and writer a file name asks for, by its extension, and the
// bytes each kind saves as.
//
// Saving writes the workbook JSON form; the other kinds get their writers
// later, and until then saving as one fails with a message that says so,
// changing nothing.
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

// The bytes of the workbook as a file of that kind, or the message.
std::expected<std::string, std::string> encode_workbook(const Workbook& workbook, FileKind kind);

// The same, the kind taken from the target's extension: "<name>: unknown
// file format. Save as .xlsx, .csv, .tsv, .json or .html." without one.
std::expected<std::string, std::string> encode_workbook_for_path(const Workbook& workbook, std::string_view target);

}  // namespace tavix
