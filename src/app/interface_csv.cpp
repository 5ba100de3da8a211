/*
 * Splits delimited text with import_csv, then rereads or rewrites the fields by the Italian typing
 * rules, ending either in a workbook or in tab-separated text. Both ends choose the delimiter
 * alike: an explicit one wins, otherwise interface_csv_delimiter looks for a semicolon, and 0
 * leaves detection to import_csv. The chosen-text functions run text_in_encoding before these two
 * paths, while read_interface_csv_file starts from a path on disk and answers none for what it
 * does not handle. No state is kept between calls.
 */
#include "src/app/interface_csv.h"

#include <string>
#include <utility>
#include <vector>

#include "common/text/double_quoted.h"
#include "common/text/utf8.h"
#include "sheet/core/input.h"
#include "sheet/engine/typed_door.h"
#include "sheet/engine/file_access.h"
#include "sheet/xlsx/open_messages.h"
#include "sheet/xlsx/sniff.h"
#include "src/formula_it/formula_it.h"

namespace tavix {

// One pass that stops at the first semicolon outside quotes or at the end of the first line with
// content: "a;b";c gives the semicolon after the closing quote, while "a;b",c gives 0.
uint8_t interface_csv_delimiter(std::string_view bytes, bool italian) noexcept {
  if (!italian) return 0;
  bool inside = false, any = false;
  for (const char c : bytes) {
    // A doubled quote inside a field flips the state twice, so it leaves the scan inside the
    // field. Line breaks within quotes are skipped too and do not end the line.
    if (c == '"') inside = !inside;
    if (inside) continue;
    if (c == ';') return ';';
    if (c == '\n' || c == '\r') {
      if (any) return 0;
      continue;
    }
    any = true;
  }
  return 0;
}

std::expected<CsvImport, SpreadsheetFileError> import_interface_csv(std::string_view bytes, uint8_t delimiter,
                                                                    bool italian) {
  CsvOptions options;
  options.quote = '"';
  options.delimiter = delimiter != 0 ? delimiter : interface_csv_delimiter(bytes, italian);
  // Italian fields must arrive as unparsed text: once the engine had read a value its own way, the
  // written form needed below would be gone.
  options.parse_values = italian ? 0 : 1;
  std::expected<CsvImport, SpreadsheetFileError> read = import_csv(bytes, options);
  if (!read || !italian) return read;
  Workbook& book = read->workbook;
  Sheet* sheet = book.sheet_mut(0);
  const std::optional<RangeRef> extent = sheet->cells.extent();
  if (!extent) return read;
  const bool date1904 = book.date_system == DateSystem::D1904;
  FormatCodeStyles styles;
  std::vector<PlacedCell> cells = sheet->cells.take_range(*extent);
  for (PlacedCell& placed : cells) {
    const std::string_view field = placed.cell.value.as_text();
    // Two steps: the field is rewritten from the interface's notation to the engine's, then
    // parse_cell_input reads it as typed input. The workbook's date system goes along because a
    // date's serial number depends on it.
    const std::string typed = from_interface_formula(field, true);
    // A field is never a formula: "=..." keeps the text as written.
    CellInput in = typed.starts_with('=') ? CellInput{Value::text_from_str(field), {}} : parse_cell_input(typed, date1904);
    // The cell returns to its own row and column. Only an input that brought a number format, such
    // as a date, needs a style from the book; the rest take the default.
    sheet->cells.put(placed.row, placed.col,
                     Cell::from_value(std::move(in.value), in.format.empty() ? kDefaultStyleId : styles.style_for(book, in.format)));
  }
  return read;
}

std::expected<std::string, SpreadsheetFileError> interface_csv_engine_text(std::string_view bytes, uint8_t delimiter,
                                                                          bool italian) {
  CsvOptions options;
  options.quote = '"';
  options.delimiter = delimiter != 0 ? delimiter : interface_csv_delimiter(bytes, italian);
  // Values stay unparsed whatever the language, unlike in import_interface_csv, because the output
  // is text that will be read again.
  options.parse_values = 0;
  std::expected<CsvImport, SpreadsheetFileError> read = import_csv(bytes, options);
  if (!read) return std::unexpected(std::move(read.error()));
  const Sheet& sheet = *read->workbook.sheets[0];
  std::string out;
  const std::optional<RangeRef> extent = sheet.cells.extent();
  if (!extent) return out;
  // Rows start at 0, not at the extent's first row, and an empty row still writes its line break,
  // so each field keeps its row number.
  for (uint32_t row = 0; row <= extent->end.row; ++row) {
    uint32_t col = 0;
    for (const auto [c, cell] : sheet.cells.iter_row(row, 0, extent->end.col)) {
      // Tabs are written only to catch up with the next filled column: cells in columns 0 and 2
      // give the first field, two tabs, then the second. Empty cells after the last filled one add
      // nothing.
      for (; col < c; ++col) out += '\t';
      const std::string_view field = cell.value.as_text();
      const std::string typed = field.starts_with('=') ? std::string(field) : from_interface_formula(field, italian);
      if (typed.find_first_of("\t\"\r\n") == std::string::npos) {
        out += typed;
        continue;
      }
      out += double_quoted(typed);
    }
    out += '\n';
  }
  // The engine's reader drops one byte-order mark at the start of its text;
  // a first field that begins with U+FEFF keeps it behind a mark of its own.
  if (out.starts_with("\xEF\xBB\xBF")) out.insert(0, "\xEF\xBB\xBF");
  return out;
}

std::string text_in_encoding(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Automatic) return std::string(bytes);
  if (encoding == TextEncoding::Windows1252) return windows_1252_text(bytes);
  std::string out;
  // The extra quarter is only a reserve: U+FFFD takes three bytes, so replacing invalid bytes can
  // make the result longer than the input.
  out.reserve(bytes.size() + bytes.size() / 4);
  // A byte-order mark says nothing more once the encoding is chosen.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  for (size_t i = 0; i < bytes.size();) {
    const utf8::Decoded d = utf8::decode(bytes, i);
    if (d.valid) out.append(bytes.substr(i, d.length));
    else utf8::append(out, utf8::kReplacement);
    i += d.length;
  }
  return out;
}

std::expected<CsvImport, SpreadsheetFileError> import_chosen_text(std::string_view bytes,
                                                                  const TextImportChoice& choice) {
  // Decoding comes first, so the delimiter guess and the field split both work on the converted
  // text.
  const std::string text = text_in_encoding(bytes, choice.encoding);
  return import_interface_csv(text, choice.delimiter, choice.italian);
}

std::expected<std::string, SpreadsheetFileError> chosen_text_engine_text(std::string_view bytes,
                                                                        const TextImportChoice& choice) {
  const std::string text = text_in_encoding(bytes, choice.encoding);
  return interface_csv_engine_text(text, choice.delimiter, choice.italian);
}

TextImportChoice default_text_import_choice(std::string_view path, std::string_view bytes, bool italian) {
  TextImportChoice choice;
  choice.italian = italian;
  // Without a dot, npos + 1 wraps to 0 and the whole path is compared as the ending.
  std::string ending(path.substr(std::min(path.size(), path.find_last_of('.') + 1)));
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ending == "tsv" || ending == "tab") choice.delimiter = '\t';
  else choice.delimiter = interface_csv_delimiter(bytes, italian);
  return choice;
}

// None hands the file to another reader, while an error inside the optional means the file was
// taken on and failed. The ending is checked before the file is read.
std::optional<std::expected<CsvImport, std::string>> read_interface_csv_file(const std::string& path, bool italian) {
  if (!italian) return std::nullopt;
  // Searching for the slash as well keeps a dot in a folder name from counting: "a.csv/data" has
  // no ending.
  const std::size_t dot = path.find_last_of("./");
  std::string ending = dot == std::string::npos || path[dot] != '.' ? std::string() : path.substr(dot + 1);
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ending != "csv" && ending != "tsv") return std::nullopt;
  std::expected<std::vector<uint8_t>, std::string> bytes = read_file_limited(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // The content outranks the ending. Unrecognised bytes are still read as text; a recognised kind
  // other than text goes back as none.
  const SpreadsheetFileKind content = sniff_spreadsheet_kind(view);
  if (content != SpreadsheetFileKind::Text && content != SpreadsheetFileKind::Unrecognised) return std::nullopt;
  std::expected<CsvImport, SpreadsheetFileError> read =
      import_interface_csv(view, ending == "tsv" ? uint8_t('\t') : uint8_t(0), true);
  if (!read) return std::unexpected(text_import_error_text(read.error()));
  finish_text_workbook(read->workbook, path);
  return std::move(*read);
}

}  // namespace tavix
