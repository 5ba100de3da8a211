/*
 * Helpers for reading a workbook: they make sheet names valid and unique, parse the defined names
 * that hold print areas and titles, collect run text and fetch optional XML parts. The parsers
 * ignore what they cannot read rather than fail. Lengths of sheet names are counted in UTF-8
 * characters, not bytes, through one shared function.
 */
#include "sheet/xlsx/detail/workbook_reader.h"
#include "common/text/decimal.h"
#include "sheet/xlsx/xls/biff_records.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>

namespace tavix {
namespace {

// The first `n` characters of UTF-8 text (a character: a byte that does not
// continue a sequence, with its continuation bytes).
std::string first_characters(std::string_view s, size_t n) {
  size_t count = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Stops at the start of character n + 1 rather than right after the nth begins, so the nth
      // keeps its continuation bytes: two characters of "aéb" are three bytes.
      if (count == n) break;
      ++count;
    }
  }
  return std::string(s.substr(0, i));
}

// True for empty text as well.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string after_last_bang_without_dollars(std::string_view s) {
  // The last bang is used because a quoted sheet name may hold one itself: "'Hi!'!$A$1" gives
  // "A1".
  if (const size_t bang = s.rfind('!'); bang != std::string_view::npos) s.remove_prefix(bang + 1);
  return strip_dollars(s);
}

// Accepts 1 to 1,048,576 and returns the number still one-based; the caller subtracts one.
std::optional<uint32_t> row_number(std::string_view s) {
  const std::optional<uint64_t> v = ascii::parse_unsigned<uint64_t>(s);
  if (!v || *v < 1 || *v > 1'048'576) return std::nullopt;
  return uint32_t(*v);
}

}  // namespace

// Compares only with sheets already in the workbook, so each sheet must be added before the next
// name is asked for.
std::string make_unique_sheet_name(const Workbook& workbook, std::string_view proposed, size_t position) {
  std::string cleaned;
  for (char c : proposed) {
    if (c == '*' || c == '/' || c == ':' || c == '?' || c == '[' || c == '\\' || c == ']') continue;
    cleaned += c;
  }
  std::string name = first_characters(cleaned, 31);
  if (blank(name)) name = "Sheet" + std::to_string(position + 1);
  if (!workbook.sheet_index(name)) return name;
  // Cutting to 25 characters leaves six for the suffix, so names stay within the 31-character
  // limit up to " (999)".
  const std::string base = first_characters(name, 25);
  for (size_t n = 2;; ++n) {
    std::string candidate = base + " (" + std::to_string(n) + ")";
    if (!workbook.sheet_index(candidate)) return candidate;
  }
}

std::optional<RangeRef> parse_print_area(std::string_view text) {
  // Only the first area of a comma-separated list is kept.
  text = text.substr(0, std::min(text.find(','), text.size()));
  return parse_range_ref(after_last_bang_without_dollars(trim_spaces(text)));
}

// Assigns whatever the parser gives, so a formula that yields nothing clears an earlier setting.
void apply_print_name(PrintSettings& print, bool area, std::string_view formula) {
  if (area) {
    print.print_area = parse_print_area(formula);
    return;
  }
  const PrintTitles titles = parse_print_titles(formula);
  print.title_rows = titles.rows;
  print.title_cols = titles.cols;
}

// Each comma-separated piece sets either the rows or the columns, and a later piece of the same
// kind replaces an earlier one. "S!$A:$B,S!$1:$3" gives columns A to B and rows 0 to 2, as rows
// are stored zero-based.
PrintTitles parse_print_titles(std::string_view text) {
  PrintTitles titles;
  while (true) {
    const size_t comma = text.find(',');
    const std::string piece = after_last_bang_without_dollars(trim_spaces(text.substr(0, comma)));
    if (const size_t colon = piece.find(':'); colon != std::string::npos) {
      const std::string_view first = std::string_view(piece).substr(0, colon);
      const std::string_view last = std::string_view(piece).substr(colon + 1);
      const auto r1 = row_number(first), r2 = row_number(last);
      const auto c1 = parse_column_letters(first), c2 = parse_column_letters(last);
      // Reversed spans such as "3:1" fail both tests and are ignored.
      if (r1 && r2 && *r1 <= *r2) titles.rows = std::pair{*r1 - 1, *r2 - 1};
      else if (c1 && c2 && *c1 <= *c2) titles.cols = std::pair{*c1, *c2};
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return titles;
}

bool matches_no_sheet(const Workbook& workbook, std::string_view name) {
  const std::string wanted = first_characters(name, 31);
  for (const auto& sheet : workbook.sheets) {
    const std::string candidate = first_characters(sheet->name, 31);
    // Folding ASCII case never changes the byte length, so names of different sizes cannot match.
    // Other letters are compared exactly: "DATA" matches "data", but "É" does not match "é".
    if (candidate.size() != wanted.size()) continue;
    bool equal = true;
    for (size_t i = 0; i < wanted.size() && equal; ++i) {
      char a = wanted[i], b = candidate[i];
      if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
      equal = a == b;
    }
    if (equal) return false;
  }
  return true;
}

// Appends to `text` without clearing it or adding separators; only direct children named `run`
// count.
void paragraph_run_text(const SheetXmlElement& paragraph, std::string_view run, std::string& text) {
  for (const SheetXmlElement& r : paragraph.children) {
    if (r.name != run) continue;
    if (const SheetXmlElement* t = r.child("t")) text += t->text;
  }
}

std::expected<std::optional<SheetXmlElement>, SpreadsheetFileError> read_optional_xml_part(
    XlsxReadContext& context, std::string_view name) {
  auto root = context.package.read_xml_part(name);
  if (!root) {
    // Only an oversized part stops the reading. Any other error, like a missing part, leaves a
    // notice and gives an empty optional, so callers must check both levels.
    if (root.error().kind == SpreadsheetFileErrorKind::TooLarge) return std::unexpected(root.error());
    push_notice(context.notices, "skipped " + std::string(name) + ": " + spreadsheet_file_error_message(root.error()));
    return std::optional<SheetXmlElement>{};
  }
  if (!*root) push_notice(context.notices, "missing part " + std::string(name));
  return std::move(*root);
}

}  // namespace tavix
