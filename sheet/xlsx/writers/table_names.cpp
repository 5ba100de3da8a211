/*
 * Makes the names and identifiers that table parts and threaded comments are written with. A table
 * name is cleaned character by character, replaced by a numbered one if it still cannot stand, and
 * then made distinct. Column names get the same numbering but are not cleaned. Distinctness rests
 * on sets of lower-case names that grow with use, so the results depend on the order of calls.
 */
#include "sheet/xlsx/writers/table_names.h"

#include "common/text/hex.h"
#include "sheet/core/ref.h"
#include "sheet/core/text.h"
#include "sheet/core/value.h"
#include "sheet/formula/tokenizer.h"
#include "sheet/model/tables.h"
#include "sheet/xlsx/writers/sheet_data_writer.h"

namespace tavix {

namespace {

bool ascii_alnum(char32_t c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The text with a number appended: "Qty" + 2 = "Qty2".
std::string numbered(std::string_view base, uint64_t n) {
  std::string s(base);
  append_decimal(s, n);
  return s;
}

}  // namespace

std::string sanitize_table_name(std::string_view display_name) {
  std::string out;
  out.reserve(display_name.size());
  std::size_t pos = 0;
  bool first = true;
  while (pos < display_name.size()) {
    std::size_t len = 1;
    const char32_t c = decode_utf8_at(display_name, pos, len);
    // A character that fails becomes one underscore, however many bytes it takes, and so do bytes
    // that do not decode: "Net Sales (%)" gives "Net_Sales____".
    const bool keep = c < 0x80 ? (ascii_alnum(c) || c == '.' || (c == '\\' && first))
                               : (c != utf8::kReplacement && is_unicode_alphanumeric(c));
    if (keep)
      out.append(display_name.substr(pos, len));
    else
      out += '_';
    pos += len;
    first = false;
  }
  return out;
}

bool table_name_usable(std::string_view name) {
  if (name.empty()) return false;
  std::size_t len = 1;
  const char32_t c = decode_utf8_at(name, 0, len);
  const bool letter = c < 0x80 ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '\\')
                               : (c != utf8::kReplacement && is_unicode_alphanumeric(c));
  if (!letter) return false;
  return !parse_cell_ref(name).has_value();
}

std::vector<std::string> table_column_names(const Table& table, std::size_t first, std::size_t end,
                                            std::set<std::string>& used) {
  std::vector<std::string> names;
  if (end > first) names.reserve(end - first);
  for (std::size_t p = first; p < end; ++p) {
    std::string base;
    if (p < table.columns.size() && !trim_unicode(table.columns[p].name).empty())
      base = table.columns[p].name;
    else
      base = numbered("Column", p + 1);
    std::string name = base;
    // The number is appended to the base, not to the last attempt: "Qty", "qty", "Qty" become
    // "Qty", "qty2", "Qty3".
    for (uint64_t n = 2; !used.insert(caseless_key(name)).second; ++n) name = numbered(base, n);
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> table_column_names(const Table& table) {
  std::set<std::string> used;
  return table_column_names(table, 0, static_cast<std::size_t>(table.range.cols()), used);
}

std::vector<std::string> identifier_run(uint64_t first, uint64_t last, uint64_t& counter, uint32_t prefix) {
  std::vector<std::string> ids;
  for (uint64_t n = first; n <= last; ++n) {
    // Raised before use, so a counter at 0 gives an identifier ending in 1, and a later run with
    // the same counter continues the sequence.
    ++counter;
    std::string id = "{";
    ascii::append_hex(id, prefix, 8);
    id += "-0000-4000-8001-";
    ascii::append_hex(id, counter & 0xFFFFFFFFFFFFull, 12);
    id += '}';
    ids.push_back(std::move(id));
    // Without this, a run ending at the largest value would wrap to 0 and not end.
    if (n == UINT64_MAX) break;
  }
  return ids;
}

std::string TableNamer::name(std::string_view display_name, uint32_t id) {
  std::string base = sanitize_table_name(display_name);
  if (!table_name_usable(base)) base = numbered("Table", id);
  std::string name = base;
  // A second table called "Table1" becomes "Table12", as the 2 follows the whole base.
  for (uint64_t n = 2; !used_.insert(ascii_lower(name)).second; ++n) name = numbered(base, n);
  return name;
}

}  // namespace tavix
