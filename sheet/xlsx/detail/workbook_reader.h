// Pieces of the XLSX workbook reader that other readers share: sheet names
// made usable and unique, and the print area and print titles that a
// workbook keeps as defined names of a sheet.
#pragma once

#include "sheet/core/ref.h"
#include "sheet/model/defined_name.h"
#include "sheet/model/workbook.h"
#include "sheet/xlsx/detail/read_context.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavix {

// `proposed` without the characters * / : ? [ \ ], cut to 31 characters;
// "Sheet{p + 1}" when that leaves nothing but white space; "<base> (2)",
// "<base> (3)", ... (base: its first 25 characters) when a sheet of
// `workbook` already has the name, ASCII case ignored.
std::string make_unique_sheet_name(const Workbook& workbook, std::string_view proposed, size_t position);

// The first area of a print-area name's formula ("Sheet1!$A$1:$D$20,..."),
// none when it is not a range.
std::optional<RangeRef> parse_print_area(std::string_view text);

struct PrintTitles {
  std::optional<std::pair<uint32_t, uint32_t>> rows;
  std::optional<std::pair<uint32_t, uint32_t>> cols;
};
// The title rows and columns of a print-titles name's formula
// ("Sheet1!$A:$B,Sheet1!$1:$3"); pieces that are neither are ignored.
PrintTitles parse_print_titles(std::string_view text);
// A print-area name's formula (`area`) or a print-titles name's, set on the
// sheet's print settings.
void apply_print_name(PrintSettings& print, bool area, std::string_view formula);

// True when `name` equals none of the sheets' names, both cut to their first
// 31 characters and compared with ASCII letters caseless (other characters
// exactly): a name kept in a part the workbook keeps may refer to a sheet
// that is gone.
bool matches_no_sheet(const Workbook& workbook, std::string_view name);

// Appends the text of the first `t` child of each child of `paragraph`
// named `run`, in order (a run without `t` adds nothing).
void paragraph_run_text(const SheetXmlElement& paragraph, std::string_view run, std::string& text);

// Readers drop a defined name that is not valid (is_valid_defined_name)
// with this notice, and the writer never writes one.
inline constexpr std::string_view kInvalidNamesNotice = "Some defined names are not valid names and were skipped.";

// A workbook-level part parsed: none after the notice "missing part {}" or,
// for a part that cannot be read or parsed, "skipped {}: {}"; a part too
// large is an error that ends the read.
std::expected<std::optional<SheetXmlElement>, SpreadsheetFileError> read_optional_xml_part(
    XlsxReadContext& context, std::string_view name);

}  // namespace tavix
