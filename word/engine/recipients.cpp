// Reading the recipient list of a mail merge (word/engine/detail/recipients.h).
#include "word/engine/detail/recipients.h"

#include "common/text/ascii.h"

#include <algorithm>

#include "word/engine/detail/merge_fields.h"
#include "word/engine/params.h"
#include "word/engine/session.h"
#include "word/engine/detail/session_state.h"
#include "word/engine/text_helpers.h"
#include "word/formats/data_uri.h"
#include "word/formats/file_access.h"
#include "word/formats/spreadsheet_tables.h"
#include "word/formats/text_decoding.h"

namespace tavix::word {

namespace {

constexpr std::string_view kXmlSpreadsheet =
    "this spreadsheet file is an XML spreadsheet, not a workbook; open it in a spreadsheet program, save it as "
    ".xlsx or .csv and select it again";
constexpr std::string_view kHtmlSpreadsheet =
    "this spreadsheet file is a web page (HTML), not a workbook; open it in a spreadsheet program, save it as "
    ".xlsx or .csv and select it again";

// The extension after the last dot of the file name, ASCII lower-cased.
std::string recipients_extension(std::string_view path) {
  // Both kinds of slash end the folder part, so in "a.b/list" the dot belongs to the folder and
  // there is no extension.
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = ascii::lower(c);
  return ext;
}

// Pads a short record with empty texts and cuts a long one, so that value i of the record belongs
// to field i of the list.
void recipients_fit(MergeRecord& record, std::size_t fields) { record.resize(fields); }

// A label in `encoding` wins, and an unknown one is an error instead of a fallback. A blank label
// or a value that isn't a string leaves the choice to decode_text_bytes.
std::expected<std::string, SessionError> decode_recipient_text(std::string_view bytes, const JsonValue& args) {
  const JsonValue& encoding = arg(args, "encoding");
  if (encoding.is_string()) {
    const std::string_view label = trim_unicode_space(encoding.get_ref<const std::string&>());
    if (!label.empty()) {
      auto text = formats::decode_with_label(bytes, label);
      if (!text) return std::unexpected(SessionError::bad_params("unknown `encoding` `" + std::string(label) + "`"));
      return std::move(*text);
    }
  }
  return formats::decode_text_bytes(bytes);
}

std::expected<RecipientRead, SessionError> recipients_from_text(std::string_view text, const JsonValue& args) {
  // It takes an explicit false to turn the header row off; a null `headers` leaves it on.
  auto list = recipient_list_from_table(read_delimited_text(text), !(arg(args, "headers") == false));
  if (!list) return std::unexpected(list.error());
  return RecipientRead{std::move(*list), std::nullopt, {}};
}

std::expected<RecipientRead, SessionError> recipients_from_workbook(std::string_view bytes, const JsonValue& args) {
  const JsonValue& sheet = arg(args, "sheet");
  formats::SheetSelector selector;
  if (sheet.is_null()) {
    auto names = formats::spreadsheet_sheet_names(bytes);
    if (!names) return std::unexpected(SessionError::failed(names.error()));
    // With several sheets and none picked, the names go back without a list, so that one can be
    // chosen. A caller must check that there is a list before using it.
    if (names->size() > 1) return RecipientRead{std::nullopt, std::nullopt, std::move(*names)};
  } else if (sheet.is_string()) {
    selector.name = sheet.get<std::string>();
  } else if (sheet.is_number_unsigned() && sheet.get<std::uint64_t>() >= 1) {
    // Sheet numbers start at 1 and the index at 0. A positive number can be stored as unsigned or
    // signed, so each has its own branch; 0, a negative number or 2.5 ends in the error below.
    selector.index = static_cast<std::size_t>(sheet.get<std::uint64_t>() - 1);
  } else if (sheet.is_number_integer() && !sheet.is_number_unsigned() && sheet.get<std::int64_t>() >= 1) {
    selector.index = static_cast<std::size_t>(sheet.get<std::int64_t>() - 1);
  } else {
    return std::unexpected(SessionError::bad_params("`sheet` must be a sheet name or number"));
  }
  auto table = formats::read_spreadsheet_as_table(bytes, selector);
  if (!table) return std::unexpected(SessionError::failed(table.error()));
  std::optional<std::string> chosen;
  const auto& names = table->sheet_names;
  if (!selector.name) {
    if (selector.index < names.size()) chosen = names[selector.index];
  } else {
    for (const std::string& n : names)
      if (n == *selector.name) chosen = n;
    // The exact match comes first, so with sheets "data" and "Data" each can be reported by its
    // own name. Failing that, the first sheet that equals the trimmed name without regard to ASCII
    // case is taken.
    if (!chosen) {
      const std::string_view trimmed = trim_unicode_space(*selector.name);
      for (const std::string& n : names)
        if (ascii::iequal(n, trimmed)) {
          chosen = n;
          break;
        }
    }
  }
  auto list = recipient_list_from_table(std::move(table->rows), !(arg(args, "headers") == false));
  if (!list) return std::unexpected(list.error());
  return RecipientRead{std::move(*list), std::move(chosen), {}};
}

}  // namespace

// A string comes out without quotes and null as empty text; other values keep their JSON form, so
// 12 gives "12" and true gives "true".
std::string json_value_text(const JsonValue& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

// Blank items stay in the result as empty texts, because position matters:
// recipient_list_from_rows matches field i to value i of an array row.
std::vector<std::string> mail_item_texts(const JsonValue& elements, std::size_t most) {
  std::vector<std::string> out;
  if (!elements.is_array()) return out;
  for (const JsonValue& e : elements) {
    if (out.size() >= most) break;
    out.emplace_back(trim_unicode_space(json_value_text(e)));
  }
  return out;
}

char choose_delimiter(std::string_view first_line, std::size_t commas) {
  char best = ',';
  std::size_t count = commas;
  const std::size_t semicolons = static_cast<std::size_t>(std::count(first_line.begin(), first_line.end(), ';'));
  // With `>=` a semicolon wins a tie with the comma, and below a tab wins a tie with the better of
  // the two. "Name;City, State" has one of each and is split at the semicolon. A first line with
  // none of them gives a tab, so in a one-column list "Smith, John" stays whole.
  if (semicolons >= count) best = ';', count = semicolons;
  const std::size_t tabs = static_cast<std::size_t>(std::count(first_line.begin(), first_line.end(), '\t'));
  if (tabs >= count) best = '\t';
  return best;
}

// Goes byte by byte with one state, `quoted`, in which delimiters and line breaks are plain text.
// A quote switches it on anywhere in a field, and one left open runs to the end of the text. The
// delimiter is chosen from the first line and holds for the whole text.
RecipientRows read_delimited_text(std::string_view text) {
  std::string_view first = text.substr(0, text.find('\n'));
  if (first.ends_with('\r') && first.size() < text.size()) first.remove_suffix(1);
  const char delimiter =
      choose_delimiter(first, static_cast<std::size_t>(std::count(first.begin(), first.end(), ',')));
  RecipientRows rows;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  // True once reading must stop (a header row and the most records).
  auto end_record = [&]() {
    record.push_back(std::move(field));
    field.clear();
    // Drops a record whose fields are all empty, be it an empty line or just ",,".
    const bool blank = std::all_of(record.begin(), record.end(), [](const std::string& f) { return f.empty(); });
    if (!blank) rows.push_back(std::move(record));
    record.clear();
    return rows.size() > kMaxMergeRecords;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, so "5"" pipe" gives 5" pipe; the ++i steps
      // over the second.
      if (c != '"') field += c;
      else if (i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == delimiter) {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (end_record()) return rows;
    } else {
      field += c;
    }
  }
  // The last line may lack a line break. If it has one, this record is empty and is dropped as
  // blank.
  end_record();
  return rows;
}

std::expected<RecipientList, SessionError> recipient_list_from_table(RecipientRows rows, bool headers) {
  if (rows.empty()) return std::unexpected(SessionError::failed("the recipient list is empty"));
  RecipientList list;
  std::size_t first_record = 0;
  if (!headers) {
    std::size_t count = 0;
    // Without a header row the longest row sets the number of columns. With one, the header row
    // does, and values beyond its width are cut off.
    for (const auto& r : rows) count = std::max(count, r.size());
    count = std::min(count, kMaxMergeFields);
    for (std::size_t i = 0; i < count; ++i) list.fields.push_back("Column " + std::to_string(i + 1));
  } else {
    list.fields = formats::make_column_headers(rows.front(), std::min(rows.front().size(), kMaxMergeFields));
    first_record = 1;
  }
  // The header row doesn't count towards the limit. `rows` isn't empty here, so `end` can't be
  // below `first_record`; a header row alone gives a list without records.
  const std::size_t end = std::min(rows.size(), first_record + kMaxMergeRecords);
  list.records.reserve(end - first_record);
  for (std::size_t i = first_record; i < end; ++i) {
    MergeRecord record = std::move(rows[i]);
    recipients_fit(record, list.fields.size());
    list.records.push_back(std::move(record));
  }
  return list;
}

std::expected<RecipientList, SessionError> recipient_list_from_rows(const JsonValue& args) {
  const JsonValue& rows = arg(args, "rows");
  const JsonValue& fields = arg(args, "fields");
  RecipientList list;
  if (fields.is_array()) {
    list.fields = mail_item_texts(fields, kMaxMergeFields);
  } else {
    // Values in an array carry no names, so without `fields` a single array row fails the whole
    // call.
    for (const JsonValue& row : rows)
      if (row.is_array()) return std::unexpected(SessionError::bad_params("`fields` is required when `rows` are arrays"));
    for (const JsonValue& row : rows) {
      if (!row.is_object()) continue;
      for (const auto& [key, value] : row.items()) {
        if (list.fields.size() >= kMaxMergeFields) break;
        // Names keep the order in which they are first met: a row with a and b, then one with b
        // and c, gives a, b, c.
        if (std::find(list.fields.begin(), list.fields.end(), key) == list.fields.end()) list.fields.push_back(key);
      }
    }
  }
  std::size_t taken = 0;
  for (const JsonValue& row : rows) {
    // Counts the rows looked at, so one that is skipped below for being neither object nor array
    // uses up a place too.
    if (taken++ >= kMaxMergeRecords) break;
    MergeRecord record;
    if (row.is_object()) {
      record.reserve(list.fields.size());
      for (const std::string& f : list.fields) {
        const auto it = row.find(f);
        record.push_back(it == row.end() ? std::string() : json_value_text(*it));
      }
    } else if (row.is_array()) {
      record.reserve(list.fields.size());
      for (std::size_t i = 0; i < list.fields.size(); ++i)
        record.push_back(i < row.size() ? json_value_text(row[i]) : std::string());
    } else {
      continue;
    }
    list.records.push_back(std::move(record));
  }
  return list;
}

std::expected<RecipientRead, SessionError> read_recipient_bytes(std::string_view bytes, std::string_view path,
                                                                const JsonValue& args) {
  const std::string ext = recipients_extension(path);
  const bool workbook_by_name = !ext.empty() && formats::is_spreadsheet_extension(ext);
  const bool text_like = formats::looks_like_text(bytes);
  const bool sniffed = formats::spreadsheet_kind(bytes).has_value();
  // The content outranks the name. Bytes recognised as a spreadsheet go to the workbook reader
  // even from "list.csv", and plain text named "list.xlsx" is read as text. Bytes that are neither
  // follow the name.
  const bool as_text = (text_like || !workbook_by_name) && !sniffed;
  if (!as_text) return recipients_from_workbook(bytes, args);
  auto text = decode_recipient_text(bytes, args);
  if (!text) return std::unexpected(text.error());
  if (workbook_by_name) {
    std::string_view head = trim_unicode_space(*text);
    while (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    // Tested before the plain "<", which would match this as well and give the web page message.
    if (head.starts_with("<?xml")) return std::unexpected(SessionError::failed(std::string(kXmlSpreadsheet)));
    if (head.starts_with("<")) return std::unexpected(SessionError::failed(std::string(kHtmlSpreadsheet)));
  }
  return recipients_from_text(*text, args);
}

// The sources are tried in a fixed order: `rows`, `csv`, `data`, `path`. When `data` is used,
// `path` isn't opened and just lends its extension.
std::expected<RecipientRead, SessionError> read_recipients(const JsonValue& args) {
  if (arg(args, "rows").is_array()) {
    auto list = recipient_list_from_rows(args);
    if (!list) return std::unexpected(list.error());
    return RecipientRead{std::move(*list), std::nullopt, {}};
  }
  if (const JsonValue& csv = arg(args, "csv"); csv.is_string()) return recipients_from_text(csv.get_ref<const std::string&>(), args);
  const JsonValue& path = arg(args, "path");
  const std::string path_text = path.is_string() ? path.get<std::string>() : std::string();
  if (const JsonValue& data = arg(args, "data"); data.is_string()) {
    auto bytes = formats::decode_base64_payload(trim_unicode_space(data.get_ref<const std::string&>()));
    if (!bytes) return std::unexpected(SessionError::bad_params("`data` isn't valid base64"));
    const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return read_recipient_bytes(view, path_text, args);
  }
  if (path.is_string()) {
    auto bytes = tavix::read_file_bytes(path_text);
    if (!bytes) return std::unexpected(SessionError::failed(bytes.error()));
    return read_recipient_bytes(*bytes, path_text, args);
  }
  return std::unexpected(SessionError::bad_params("`csv`, `path`, `data` or `rows` required"));
}

void install_recipient_list(Session& s, RecipientList list) {
  MergeState& m = s.state().merge;
  m.fields = std::move(list.fields);
  // Copied before the next line moves `list.records` away. With the rules and the sort order
  // cleared, both start out as the full list.
  m.all_records = list.records;
  m.records = std::move(list.records);
  m.rules.clear();
  m.sort.clear();
  m.current = 0;
  if (!s.state().document.settings.protection) refresh_merge_fields(s);
}

}  // namespace tavix::word
