// The document's sheets as tables for SQL: which cells, which column names,
// which SQL values.
#include <algorithm>
#include <string>
#include <vector>

#include "common/text/decimal.h"
#include "common/text/double_quoted.h"
#include "sheet/core/ref.h"
#include "sheet/core/text.h"
#include "sheet/engine/queries.h"
#include "src/licenze/licenze.h"
#include "src/sql/sql.h"

namespace tavix::sql {

namespace {

// False for an empty cell, which is not text; callers test for that separately.
bool blank_text(const Value& v) { return v.is_text() && trim_unicode(v.as_text()).empty(); }

}  // namespace

std::vector<Value> header_row_values(const doc::CompositeDocument& doc, std::string_view sheet, uint32_t row,
                                     uint32_t first_col, uint32_t last_col) {
  std::vector<Value> out;
  const Sheet* s = doc.find_sheet(sheet);
  // Reversed columns give an empty list; last_col must be below the largest uint32_t, or the
  // counter would wrap and never end.
  for (uint32_t c = first_col; c <= last_col; ++c) out.push_back(s ? s->value_at(row, c) : Value());
  return out;
}

bool SqlDateStyles::possible(StyleId id) {
  // Grows to the highest id asked for, with the new entries unknown, so each style's format is
  // compared once.
  if (id >= known_.size()) known_.resize(std::size_t(id) + 1, kUnknown);
  if (known_[id] == kUnknown) {
    const std::string_view code = book_.styles->get(id).num_fmt.view();
    // A yes is only a maybe: a format such as 0.00 also gets it, and the grid text then decides. A
    // no must be certain, because it skips that check.
    known_[id] = equals_ascii_caseless(code, "General") ? kNo : kYes;
  }
  return known_[id] == kYes;
}

SqlValue sql_value_of_cell(const doc::CompositeDocument& doc, std::string_view sheet, uint32_t row, uint32_t col) {
  const Sheet* s = doc.find_sheet(sheet);
  if (!s) return std::monostate{};
  // Without a style cache the grid text is made for every number, which suits single cells rather
  // than whole sheets.
  return sql_value_of_cell(doc.workbook(), *s, s->value_at(row, col), row, col);
}

SqlValue sql_value_of_cell(const Workbook& book, const Sheet& sheet, const Value& v, uint32_t row, uint32_t col,
                           SqlDateStyles* styles) {
  switch (v.kind()) {
    // SQLite has no boolean type, so TRUE becomes the integer 1.
    case ValueKind::Bool: return int64_t(v.as_bool() ? 1 : 0);
    case ValueKind::Text:
      // Trimming serves only the test: a text with other characters keeps its outer spaces.
      if (trim_unicode(v.as_text()).empty()) return std::monostate{};
      return std::string(v.as_text());
    case ValueKind::Number: {
      // The grid text decides: a number shown as d/m/yyyy is a date.
      if (styles && !sheet.show_formulas && !styles->possible(sheet.style_id_at(row, col))) return v.as_number();
      // Dates are stored as plain numbers, so the displayed text is what tells them apart. With
      // show_formulas set, the shortcut above is not taken and this runs for every number.
      if (auto iso = licenze::iso_date_from_text(grid_cell_text(book, sheet, row, col))) return std::move(*iso);
      return v.as_number();
    }
    case ValueKind::Empty:
    case ValueKind::Error:
    case ValueKind::Array: return std::monostate{};
  }
  return std::monostate{};
}

std::string quote_column_name(std::string_view name) { return double_quoted(name); }

std::expected<std::vector<SheetTable>, std::string> collect_sheet_tables(const doc::CompositeDocument& doc,
                                                                         std::string_view excluded, bool english) {
  std::vector<SheetTable> tables;
  const Workbook& book = doc.workbook();
  // Shared by all the sheets, whose style ids index the same workbook's styles.
  SqlDateStyles styles(book);
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    const Sheet& sheet = *book.sheets[i];
    if (sheet.name == excluded) continue;
    const std::optional<RangeRef> used = sheet.used_range();
    if (!used) continue;
    const uint32_t r0 = used->start.row, r1 = used->end.row, c0 = used->start.col, c1 = used->end.col;
    const uint64_t cells = used->rows() * used->cols();
    // Checked before any cell is read, and on the area rather than the filled cells: values in
    // just A1 and Z100000 span 26 * 100,000 = 2,600,000 cells and are refused. The error fails the
    // whole collection, not just this sheet.
    if (cells > kMaxSheetTableCells) {
      const std::string n = ascii::decimal_text(cells), max = ascii::decimal_text(kMaxSheetTableCells);
      return std::unexpected(english ? "The sheet " + sheet.name + " is too large for SQL queries: its used area has " +
                                           n + " cells, at most " + max + " are read."
                                     : "Il foglio " + sheet.name +
                                           " è troppo grande per le query SQL: la sua area usata ha " + n +
                                           " celle, se ne leggono al massimo " + max + ".");
    }
    SheetTable table;
    table.name = sheet.name;

    const std::vector<Value> first = header_row_values(doc, sheet.name, r0, c0, c1);
    // The first used row is a header if it holds at least one non-blank text and otherwise only
    // texts or empty cells. "Name, (empty), City" qualifies; "Name, 2024" is data, and the columns
    // are then called by their letters.
    bool some_text = false, only_texts = true;
    for (const Value& v : first) {
      if (v.is_text() && !blank_text(v)) some_text = true;
      if (!v.is_empty() && !v.is_text()) only_texts = false;
    }
    const bool header = some_text && only_texts;

    for (uint32_t c = c0; c <= c1; ++c) {
      const Value& h = first[c - c0];
      std::string name;
      // Under a header, a blank cell leaves the name empty and falls through to the column
      // letters.
      if (header && h.is_text() && !blank_text(h)) name = std::string(trim_unicode(h.as_text()));
      if (name.empty()) name = column_letters(c);
      // SQLite ignores ASCII case in column names, so "total" in column C after an earlier "Total"
      // becomes "total_C".
      for (const std::string& earlier : table.columns) {
        if (equals_ascii_caseless(earlier, name)) {
          name += "_" + column_letters(c);
          break;
        }
      }
      table.columns.push_back(std::move(name));
    }

    // Each row's values as Sheet::value_at gives them, read in one pass
    // over the row's stored cells rather than a look-up per cell.
    const std::size_t width = table.columns.size();
    // Both buffers are reused from row to row, which is why they are cleared at the top of the
    // loop.
    std::vector<Value> values(width);
    std::vector<uint8_t> own(width);  // the stored cell decides (a value, or a formula still without one)
    // The r >= r0 test stops the loop should r wrap past the largest uint32_t. A sheet with only a
    // header runs no pass and becomes a table without rows.
    for (uint32_t r = header ? r0 + 1 : r0; r <= r1 && r >= r0; ++r) {
      std::fill(values.begin(), values.end(), Value());
      std::fill(own.begin(), own.end(), 0);
      for (const RowCellEntry entry : sheet.cells.iter_row(r, c0, c1)) {
        values[entry.col - c0] = entry.cell.value;
        own[entry.col - c0] = !entry.cell.value.is_empty() || entry.cell.formula;
      }
      if (!sheet.spills.empty()) {
        for (std::size_t k = 0; k < width; ++k) {
          // A cell's own content wins over a spill; a formula still without a value stays empty
          // here and ends up as NULL.
          if (own[k]) continue;
          if (const Value* spilled = sheet.spills.find({r, uint32_t(c0 + k)})) values[k] = *spilled;
        }
      }
      std::vector<SqlValue> row;
      row.reserve(width);
      bool all_null = true;
      for (std::size_t k = 0; k < width; ++k) {
        row.push_back(sql_value_of_cell(book, sheet, values[k], r, uint32_t(c0 + k), &styles));
        if (!std::holds_alternative<std::monostate>(row.back())) all_null = false;
      }
      // Rows holding nothing but NULLs are dropped, so a row's position in the table may differ
      // from its row in the sheet.
      if (!all_null) table.rows.push_back(std::move(row));
    }
    tables.push_back(std::move(table));
  }
  return tables;
}

}  // namespace tavix::sql
