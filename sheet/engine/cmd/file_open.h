// The road from a file's bytes to a workbook: the reader is chosen by the
// content first (ZIP packages and compound files say what they are) and by
// the name's extension when the content does not decide; the result has its
// row heights settled and, after a text import, its sheet named after the
// file.
//
// XLS, XLSB and ODS files are imported as data-only workbooks; a damaged
// file of any kind fails with one clear message and nothing is half read.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/engine/cmd/file_kinds.h"
#include "sheet/xlsx/sniff.h"

namespace tavix {

// A workbook read from a file, with the warnings of its reader.
struct OpenedWorkbook {
  Workbook workbook;
  std::vector<std::string> warnings;
};

// Reads the bytes with the reader that their content and the extension of
// `name` choose. Failures are the whole messages the open command shows, with
// `name` in single quotes where the message names the file. A caller that
// has sniffed the bytes already passes their content kind, so they are not
// sniffed twice. When `has_formulas` is given, it is set false where the
// reader found the workbook to hold no formula (true when it cannot tell).
std::expected<OpenedWorkbook, std::string> read_workbook_bytes(
    std::string_view name, std::string bytes, std::optional<SpreadsheetFileKind> sniffed = std::nullopt,
    bool* has_formulas = nullptr);

// Reads the bytes as `read_workbook_bytes` does, with the row heights settled.
// An encrypted package is decrypted with `password` and the plain package
// read, the password note first among its warnings; without a password it
// fails with the message that asks for one (or that says why it cannot be
// decrypted at all), and a wrong password or a damaged package fails with
// its own message.
std::expected<OpenedWorkbook, std::string> open_workbook_bytes(std::string_view name, std::string bytes,
                                                               std::optional<std::string_view> password);
std::expected<OpenedWorkbook, std::string> open_sniffed_bytes(std::string_view name, std::string bytes,
                                                              SpreadsheetFileKind content,
                                                              std::optional<std::string_view> password);

// Rows with stored cells get their automatic heights; a stored height is
// never lowered by more than half a point, while rows whose contents need
// more room grow.
void settle_row_heights(Workbook& workbook);

// The notice of an opened workbook whose formulas call functions the
// engine lacks (stored_results.h): it names them (five at most) and says
// that those formulas show the results the file stored. None when there
// are no such formulas.
std::optional<std::string> stored_results_notice(const Workbook& workbook);

// The first sheet takes the file's stem: without * / : ? [ \ ], at most 31
// characters, apostrophes trimmed at both ends. An empty result or
// "History" (any letter case) leaves the name as it was.
void name_sheet_after_file(Workbook& workbook, std::string_view name);

// The file stem of a name (its file name without the last extension), or
// none when there is no file name or it is not UTF-8.
std::optional<std::string> file_stem(std::string_view name);

// The notice shown after an open: the first five warnings (the password note
// left out) separated by blank lines, and a count line for the rest; none
// without warnings.
std::optional<std::string> import_notice_text(const std::vector<std::string>& warnings);

}  // namespace tavix
