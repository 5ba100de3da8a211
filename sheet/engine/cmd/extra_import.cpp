// Get & Transform Data: delimited text or a JSON array of records into a
// new sheet of the active workbook, made a table. The import edits nothing
// itself: it parses the source (delimited text through the CSV reader the
// file commands use, so there is no second parser of delimited text), then
// runs four ordinary commands (insert a sheet, write the values, make the
// table, fit the columns), all part of this one command.
#include <cmath>
#include <string>
#include <utility>

#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "common/text/white_space.h"
#include "sheet/engine/cmd/extra_commands.h"
#include "sheet/engine/engine_state.h"
#include "sheet/engine/execute.h"
#include "sheet/engine/file_access.h"
#include "sheet/engine/params.h"
#include "sheet/xlsx/csv_import.h"

namespace tavix {

namespace {

// Rows of the imported block, the first being the header row.
using Rows = std::vector<std::vector<JsonValue>>;

// Stray bytes that are not UTF-8 are replaced, so the JSON parser and the look at the first line
// get well-formed text. The delimited reader is still given the raw bytes.
std::string decode_for_inspection(std::string_view bytes) { return utf8::replace_invalid(bytes); }

// JSON has no infinity or NaN, so such a number becomes null and its cell stays blank. Kinds
// without a case of their own, errors among them, travel as the text the cell shows.
JsonValue cell_json(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Empty: return nullptr;
    case ValueKind::Number: return std::isfinite(v.as_number()) ? JsonValue(v.as_number()) : JsonValue(nullptr);
    case ValueKind::Bool: return v.as_bool();
    case ValueKind::Text: return v.display_text();
    default: return v.display_text();
  }
}

// Works in two passes, because a later record can bring a key the earlier ones lack. The first
// pass gathers the keys in the order they are met, the second fills a row for each record.
// [{"a":1},{"b":2}] gives the header a, b and the rows 1, null and null, 2.
std::expected<Rows, std::string> rows_from_json(const std::string& text) {
  JsonValue parsed;
  try {
    parsed = JsonValue::parse(text);
  } catch (const JsonValue::exception& e) {
    return invalid_params("data.getData", e.what());
  }
  if (!parsed.is_array()) return invalid_params("data.getData", "expected a JSON array of records");
  std::vector<std::string> columns;
  for (const JsonValue& element : parsed) {
    // An element that is no object adds no column but still gets a row of nulls below, so element
    // i of the array (from 0) lands in sheet row i + 2.
    if (!element.is_object()) continue;
    for (auto it = element.begin(); it != element.end(); ++it) {
      if (std::find(columns.begin(), columns.end(), it.key()) == columns.end()) columns.push_back(it.key());
    }
  }
  // One header row plus the records; the sheet's last row bounds them.
  if (parsed.size() + 1 > kCsvMaxRows) return command_message("Nothing to import.");
  Rows rows;
  rows.reserve(parsed.size() + 1);
  std::vector<JsonValue> header;
  for (const std::string& c : columns) header.emplace_back(c);
  rows.push_back(std::move(header));
  for (const JsonValue& element : parsed) {
    std::vector<JsonValue> row;
    row.reserve(columns.size());
    for (const std::string& c : columns) {
      if (element.is_object()) {
        auto found = element.find(c);
        // A key the record lacks gives null, which keeps each row as wide as the header.
        row.push_back(found != element.end() ? *found : JsonValue(nullptr));
      } else {
        row.emplace_back(nullptr);
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::expected<Rows, std::string> rows_from_delimited(std::string_view bytes, const std::string& decoded,
                                                     const JsonValue& params) {
  uint8_t delimiter = ',';
  if (auto given = param_str(params, "delimiter"); given && !given->empty()) {
    // The first character of the parameter alone decides, so ";;" works like ";".
    delimiter = static_cast<uint8_t>(utf8::decode(*given, 0).code & 0xFF);
  } else {
    std::string_view first_line = decoded;
    if (auto lf = first_line.find('\n'); lf != std::string_view::npos) first_line = first_line.substr(0, lf);
    // One tab anywhere in the first line outweighs its commas: "a,b", a tab and "c" split into two
    // fields, not three.
    if (first_line.find('\t') != std::string_view::npos) delimiter = '\t';
  }
  CsvOptions options;
  options.delimiter = delimiter;
  options.parse_values = 1;
  auto imported = import_csv(bytes, options);
  if (!imported) return command_message(spreadsheet_file_error_message(imported.error()));
  const Sheet* sheet = imported->workbook.sheet(0);
  const std::optional<RangeRef> used = sheet != nullptr ? sheet->used_range() : std::nullopt;
  if (!used) return command_message("The file is empty.");
  Rows rows;
  rows.reserve(used->rows());
  // The block starts at the first used cell, not at A1. Blank rows and columns before it are
  // dropped, since the rows are later written from A1 of the new sheet.
  for (uint32_t r = used->start.row; r <= used->end.row; ++r) {
    std::vector<JsonValue> row;
    row.reserve(used->cols());
    for (uint32_t c = used->start.col; c <= used->end.col; ++c) row.push_back(cell_json(sheet->value_at(r, c)));
    rows.push_back(std::move(row));
  }
  return rows;
}

// The file name without folder and last extension.
std::string_view file_stem(std::string_view path) {
  std::string_view name = path_file_name(path);
  // The dot must not come first, so ".data" stays whole while "sales.north.csv" gives
  // "sales.north".
  if (auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

// Letters of a zero-based column. There is no zero digit in column names, hence the n - 1 in both
// steps: column 27 starts with n = 28, gives B and leaves n = 1, which gives A, so the result is
// AB.
std::string column_letters(uint64_t col) {
  std::string out;
  uint64_t n = col + 1;
  while (n > 0) {
    out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  return out;
}

}  // namespace

CommandResult import_text_as_table(EngineState& state, const JsonValue& params) {
  std::string bytes;
  const std::optional<std::string_view> path = param_str(params, "path");
  // Given text wins over a path, but the path then still names the new sheet further down.
  if (auto text = param_str(params, "text")) {
    bytes = std::string(*text);
  } else if (path) {
    auto read = read_file_limited_text(std::string(*path));
    if (!read) return std::unexpected(std::move(read.error()));
    bytes = std::move(*read);
  } else {
    // With neither text nor path the command asks the interface for the open dialog and succeeds
    // with an empty result; nothing is imported by this call.
    state.ui_requests.push_back(UiRequest::dialog("open"));
    return JsonValue();
  }

  const std::string decoded = decode_for_inspection(bytes);
  // The first character after white space picks the reader, and its error is final: text that
  // starts with a bracket but is not valid JSON is not tried again as delimited text.
  std::expected<Rows, std::string> rows = trim_unicode_start(decoded).starts_with('[')
                                              ? rows_from_json(decoded)
                                              : rows_from_delimited(bytes, decoded, params);
  if (!rows) return std::unexpected(std::move(rows.error()));
  // The JSON reader has already checked its row count before building the rows; for delimited text
  // this is the check.
  if (rows->empty() || rows->size() > kCsvMaxRows) return command_message("Nothing to import.");

  std::optional<std::string> name;
  if (auto given = param_str(params, "sheet")) {
    name = std::string(*given);
  } else if (path && utf8::is_well_formed(file_stem(*path))) {
    // Sheet names in the xlsx format end at 31 characters. The cut counts characters, not bytes,
    // so no multi-byte character is split.
    name = std::string(utf8::first_chars(file_stem(*path), 31));
  }

  // Every step from here is part of this command: a failed step puts the
  // workbook back as it was, so nothing is left half-imported.
  RunGuard guard(state);
  JsonValue insert = JsonValue::object();
  insert["name"] = name ? JsonValue(*name) : JsonValue(nullptr);
  CommandResult inserted = execute_command(state, "home.insertSheet", std::move(insert));
  // A name the insert refuses does not stop the import: the second try leaves the choice of name
  // to the command.
  if (!inserted) inserted = execute_command(state, "home.insertSheet", JsonValue::object());
  if (!inserted) return inserted;

  // Starting at 1 keeps width - 1 from wrapping when there are no columns, as with a JSON array
  // that holds no objects.
  std::size_t width = 1;
  for (const auto& row : *rows) width = std::max(width, row.size());
  const std::size_t height = rows->size();
  JsonValue values = JsonValue::array();
  // The cells are moved out of the rows here, so width and height have to be taken before this
  // loop.
  for (auto& row : *rows) {
    JsonValue r = JsonValue::array();
    for (JsonValue& v : row) r.push_back(std::move(v));
    values.push_back(std::move(r));
  }
  rows->clear();
  JsonValue set = JsonValue::object();
  set["range"] = "A1";
  set["values"] = std::move(values);
  if (CommandResult written = execute_command(state, "range.setValues", std::move(set)); !written) {
    // Without this the freshly inserted sheet would stay behind empty.
    guard.restore();
    return written;
  }

  // The results of the table and of the column fit are dropped: if either fails, the values stay
  // as plain cells and the import still succeeds.
  JsonValue table = JsonValue::object();
  // The corners are zero-based and inclusive: 3 rows of 2 columns give A1:B3.
  table["range"] = RangeRef::from_corners(0, 0, static_cast<uint32_t>(height - 1), static_cast<uint32_t>(width - 1)).to_a1();
  table["header"] = true;
  (void)execute_command(state, "insert.table", std::move(table));
  JsonValue fit = JsonValue::object();
  fit["cols"] = "A:" + column_letters(width - 1);
  (void)execute_command(state, "home.autofitColumnWidth", std::move(fit));

  JsonValue out = JsonValue::object();
  // The name is read from the result of the insert, as it can differ from the one asked for.
  const JsonValue* sheet_name = inserted->is_object() ? param_value(*inserted, "name") : nullptr;
  out["sheet"] = sheet_name != nullptr ? *sheet_name : JsonValue(nullptr);
  // The count includes the header row.
  out["rows"] = height;
  out["cols"] = width;
  return out;
}

}  // namespace tavix
