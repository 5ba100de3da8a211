/*
 * Cuts pipe-table rows into cells, recognises delimiter rows, finds closing backtick runs and
 * tests how a line or an attribute value starts or ends. No function keeps state between calls:
 * each works on the text or index it is given and returns a fresh result. The delimiter-row test
 * goes through the row splitter, so both cut a line into cells by the same rules.
 */
#include "word/formats/markdown/markdown_syntax.h"

#include <algorithm>

#include "common/text/utf8.h"
#include "word/doc/text_filters.h"

namespace tavix::formats {

namespace {

// The length is set even when the answer is false, since the caller steps by it; a malformed
// sequence does not count as white space.
bool is_unicode_space_at(std::string_view s, std::size_t i, std::size_t* length) {
  const auto d = utf8::decode(s, i);
  *length = d.length;
  return d.valid && word::is_white_space(d.code);
}

}  // namespace

std::vector<std::string> split_table_row(std::string_view line) {
  if (line.starts_with('|')) line.remove_prefix(1);
  if (line.ends_with('|')) {
    // An even count means the backslashes pair up with each other and the last "|" closes the row:
    // "a\|" keeps its pipe, "a\\|" loses it.
    std::size_t slashes = 0;
    for (std::size_t k = line.size() - 1; k > 0 && line[k - 1] == '\\'; --k) ++slashes;
    if (slashes % 2 == 0) line.remove_suffix(1);
  }
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Any other backslash is copied as it stands, for the inline syntax to interpret.
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (c == '|') {
      cells.emplace_back(word::trim_whitespace(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  // The last cell has no "|" after it. Pushing it even when empty means the result holds at least
  // one cell, also for an empty line.
  cells.emplace_back(word::trim_whitespace(cell));
  return cells;
}

std::optional<std::vector<ColumnAlignment>> parse_delimiter_row(std::string_view line) {
  if (line.find('-') == std::string_view::npos) return std::nullopt;
  std::vector<ColumnAlignment> out;
  for (const std::string& raw : split_table_row(line)) {
    std::string_view cell = word::trim_whitespace(raw);
    const bool starts = cell.starts_with(':');
    const bool ends = cell.ends_with(':');
    while (cell.starts_with(':')) cell.remove_prefix(1);
    while (cell.ends_with(':')) cell.remove_suffix(1);
    // A cell made only of colons is empty by now and refuses the whole line, as does any character
    // other than a dash.
    if (cell.empty() || cell.find_first_not_of('-') != std::string_view::npos) return std::nullopt;
    out.push_back(ends ? (starts ? ColumnAlignment::Center : ColumnAlignment::Right) : ColumnAlignment::None);
  }
  return out;
}

void push_emphasized_text(FlowInlines& inlines, std::string_view text, const FlowFormat& base, std::uint32_t italic,
                          std::uint32_t bold, std::uint32_t strike) {
  if (text.empty()) return;
  FlowFormat f = base;
  f.italic = f.italic || italic != 0;
  f.bold = f.bold || bold != 0;
  f.strike = f.strike || strike != 0;
  FlowParagraph::push_text(inlines, text, f);
}

std::optional<std::uint64_t> find_code_span_closer(const CodeSpanIndex& index, std::uint64_t position,
                                                   std::uint64_t length) {
  const auto it = index.find(length);
  if (it == index.end()) return std::nullopt;
  // Relies on the positions being ascending. A run exactly at the position counts: with runs at 4
  // and 9, position 4 gives 4 and position 5 gives 9.
  const auto at = std::lower_bound(it->second.begin(), it->second.end(), position);
  if (at == it->second.end()) return std::nullopt;
  return *at;
}

bool list_item_can_interrupt_paragraph(std::string_view line, std::size_t marker_end, bool ordered,
                                       std::uint32_t start) {
  // Keeps wrapped prose such as "1986. A good year" inside its paragraph.
  if (ordered && start != 1) return false;
  if (marker_end >= line.size()) return false;
  // The marker must end on a character boundary; inside a multi-byte character it is no marker.
  if (utf8::is_continuation(line[marker_end])) return false;
  return !word::trim_whitespace(line.substr(marker_end)).empty();
}

bool is_ordered_marker_end(std::string_view rest) {
  // A longer rest needs a space after the mark, so "1.5" is not taken for an item.
  if (rest.size() >= 2) return rest.starts_with(". ") || rest.starts_with(") ");
  return rest == "." || rest == ")";
}

bool has_non_dash(std::string_view text) { return text.find_first_not_of('-') != std::string_view::npos; }

std::string replace_hard_breaks(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += replacement;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::size_t> unquoted_value_end(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    // Steps by whole characters, so that a multi-byte space is recognised at its first byte.
    if (text[i] == '>' || is_unicode_space_at(text, i, &length)) return i;
    i += length;
  }
  return std::nullopt;
}

std::vector<std::string_view> non_blank_lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // The bound is inclusive, so a text ending in a line feed gives one last empty piece, which is
  // dropped as blank before the loop breaks.
  while (start <= text.size()) {
    const std::size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!word::trim_whitespace(line).empty()) out.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return out;
}

}  // namespace tavix::formats
