/*
 * Picks a file kind from a path's extension and turns a workbook into the bytes of that kind.
 * encode_workbook_for_path chains the two steps, while a caller that already knows the kind can
 * use encode_workbook directly. There the kind alone chooses the writer, and the target path
 * matters only for the XLSX variant. The bytes are returned, and storing them is left to the
 * caller.
 */
#include "sheet/engine/cmd/file_kinds.h"

#include <array>
#include <utility>

#include "common/text/utf8.h"
#include "sheet/core/conventions.h"
#include "sheet/engine/cmd/file_html.h"
#include "sheet/engine/detail/delimited_text.h"
#include "sheet/engine/file_access.h"
#include "sheet/model/json_workbook.h"
#include "sheet/xlsx/xlsx_writer.h"

namespace tavix {

namespace {

struct KindEntry {
  std::string_view extension;
  FileKind kind;
};
// Extensions are compared exactly with the output of path_extension_lower, so they must be lower
// case and without the dot. The array size must be changed along with the entries.
constexpr std::array<KindEntry, 16> kKinds{{
    {"xlsx", FileKind::Xlsx}, {"xlsm", FileKind::Xlsx}, {"xltx", FileKind::Xlsx}, {"xltm", FileKind::Xlsx},
    {"xls", FileKind::Xls},   {"xlt", FileKind::Xls},   {"xlsb", FileKind::Xlsb}, {"ods", FileKind::Ods},
    {"csv", FileKind::Csv},   {"tsv", FileKind::Tsv},   {"tab", FileKind::Tsv},   {"txt", FileKind::Tsv},
    {"json", FileKind::Json}, {"scjson", FileKind::Json}, {"html", FileKind::Html}, {"htm", FileKind::Html},
}};

}  // namespace

std::optional<FileKind> file_kind_of_path(std::string_view path) {
  const std::string ext = path_extension_lower(path);
  // Covers both "report" and "report.", while "Report.XLSM" goes on as "xlsm" and finds Xlsx.
  if (ext.empty() || !utf8::is_well_formed(ext)) return std::nullopt;
  for (const KindEntry& e : kKinds) {
    if (e.extension == ext) return e.kind;
  }
  return std::nullopt;
}

std::expected<std::string, std::string> encode_workbook(const Workbook& workbook, std::string_view target,
                                                        FileKind kind, std::vector<std::string>* warnings) {
  const uint64_t active = workbook.active_sheet;
  auto delimited = [&](uint8_t delimiter) -> std::expected<std::string, std::string> {
    if (active >= workbook.sheets.size()) return std::string();
    // The program's own text files are written in the interface's
    // conventions, as its CSV reading reads them back.
    return sheet_delimited_text(workbook, *workbook.sheets[active], delimiter, kDelimitedTextLimit,
                                formula_text_conventions());
  };
  switch (kind) {
    case FileKind::Xls:
      return std::unexpected(std::string(
          "Excel 97-2003 (.xls) is supported for import only. Save as .xlsx or another supported export format."));
    case FileKind::Xlsb:
      return std::unexpected(
          std::string("XLSB is supported for data import only. Save as .xlsx or another supported export format."));
    case FileKind::Ods:
      return std::unexpected(
          std::string("ODS is supported for data import only. Save as .xlsx or another supported export format."));
    case FileKind::Json: return write_workbook_json(workbook);
    case FileKind::Csv:
      // The workbook's own delimiter comes first. Otherwise Italian conventions take the
      // semicolon, because their decimal comma, as in 1,5, would clash with a comma between
      // fields.
      return delimited(workbook.csv_delimiter.value_or(formula_text_conventions() == TextConventions::Italian ? ';' : ','));
    // The workbook's csv_delimiter has no say here.
    case FileKind::Tsv: return delimited('\t');
    case FileKind::Html: return sheet_html_page(workbook, active);
    case FileKind::Xlsx: {
      // Four extensions share this kind, so the variant is read from the target again. This is the
      // only branch that passes `warnings` on; the others leave it untouched.
      auto bytes = write_xlsx(workbook, workbook_flavour_from_extension(target), warnings);
      if (!bytes) return std::unexpected(spreadsheet_file_error_message(bytes.error()));
      return std::move(*bytes);
    }
  }
  // Reached only by a value outside the enumeration. Without a default case, the compiler can
  // point out a kind that the switch doesn't handle.
  return std::unexpected(std::string("unknown file kind"));
}

std::expected<std::string, std::string> encode_workbook_for_path(const Workbook& workbook, std::string_view target) {
  const std::optional<FileKind> kind = file_kind_of_path(target);
  if (!kind) {
    // "/tmp/report.foo" is reported as "report.foo"; "/tmp/" has no file name, so the whole target
    // is shown.
    std::string_view name = path_file_name(target);
    if (name.empty() || !utf8::is_well_formed(name)) name = target;
    return std::unexpected(std::string(name) + ": unknown file format. Save as .xlsx, .csv, .tsv, .json or .html.");
  }
  // No warnings list is passed, so a caller that wants to know what an XLSX save left out must
  // call encode_workbook itself.
  return encode_workbook(workbook, target, *kind);
}

}  // namespace tavix
