// Which reader and writer a file name asks for, by its extension.
//
// The workbook JSON form is read and written here; the other kinds get
// their readers and writers from the spreadsheet-file issues, and until
// then opening or saving one fails with a message that says so, changing
// nothing.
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

// A workbook read from a file, with the warnings of its reader.
struct OpenedWorkbook {
  Workbook workbook;
  std::vector<std::string> warnings;
};

// Reads the bytes by the kind of `name`. A JSON workbook gets its style
// lookup rebuilt, and one without sheets becomes a new workbook. Failures
// are the texts the open command shows ("not a Tabellium JSON workbook:
// <error> at line L column C").
std::expected<OpenedWorkbook, std::string> read_workbook_bytes(std::string_view name, std::string_view bytes);

// The bytes of the workbook as a file of that kind, or the message.
std::expected<std::string, std::string> encode_workbook(const Workbook& workbook, FileKind kind);

// The same, the kind taken from the target's extension: "<name>: unknown
// file format. Save as .xlsx, .csv, .tsv, .json or .html." without one.
std::expected<std::string, std::string> encode_workbook_for_path(const Workbook& workbook, std::string_view target);

}  // namespace tavix
