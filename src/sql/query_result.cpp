// Any tabular result into a sheet: cleared, header and values written as
// typed, header styled, number formats and widths per column, view sized.
#include <algorithm>
#include <cmath>
#include <string>

#include "sheet/core/ref.h"
#include "sheet/core/text.h"
#include "common/text/decimal.h"
#include "common/text/utf8.h"
#include "src/sql/sql.h"

namespace tavix::sql {

namespace {

using fonti::ExtValue;

// Plain notation, shortest round trip, "." as the separator.
std::string plain_number(double x) { return ascii::plain_decimal_text(x); }

// Gathered per column while the values are written, then read to choose the column's number format
// and width. One date, time or fraction is enough to settle its flag for the whole column.
struct ColumnMarks {
  std::size_t width_measure = 0;
  bool is_date = false;
  bool has_time = false;
  bool is_numeric = false;
  // Cleared by the first fractional double; it counts only once is_numeric is set.
  bool all_integers = true;
};

// The document's set_cell drops trailing white space as an artefact of
// typing; a value read from a database keeps it, so such a text goes in
// through the command itself.
void put_cell(doc::CompositeDocument& doc, std::string_view sheet, uint32_t row, uint32_t col,
              const std::string& input) {
  // Equal sizes mean there is no trailing white space to lose, so the ordinary path keeps the text
  // whole.
  if (trim_unicode_end(input).size() == input.size()) {
    (void)doc.set_cell(sheet, row, col, input);
    return;
  }
  const CellRef cell{row, col};
  (void)doc.run_sheet_command(sheet, row, col, RangeRef::single(cell), "cell.set",
                              JsonValue{{"cell", cell.to_a1()}, {"input", input}});
}

}  // namespace

// The apostrophe makes the input text: without it a string such as "=A1" or "007" would be read as
// a formula or a number.
std::optional<std::string> result_cell_input(const ExtValue& value) {
  struct Visitor {
    std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
    std::optional<std::string> operator()(int64_t n) const { return ascii::decimal_text(n); }
    std::optional<std::string> operator()(double x) const {
      // NaN and the infinities have no decimal notation, so their cells stay empty.
      if (!std::isfinite(x)) return std::nullopt;
      return plain_number(x);
    }
    std::optional<std::string> operator()(const std::string& s) const { return "'" + s; }
    std::optional<std::string> operator()(const fonti::ExtDate& d) const { return serial(d); }
    std::optional<std::string> operator()(const fonti::ExtDateTime& d) const { return serial(d); }
    std::optional<std::string> operator()(bool b) const { return std::string(b ? "TRUE" : "FALSE"); }
    std::optional<std::string> operator()(const fonti::ExtBytes& b) const {
      // Only the size of binary data reaches the sheet: 12 bytes give the text [12 byte].
      return "'[" + ascii::decimal_text(b.length) + " byte]";
    }
    static std::optional<std::string> serial(const ExtValue& v) {
      // A date without a serial yields no input, which write_query_result relies on when it
      // dereferences the serial.
      const std::optional<double> s = fonti::ext_value_serial(v);
      if (!s) return std::nullopt;
      return plain_number(*s);
    }
  };
  return std::visit(Visitor{}, value);
}

void write_query_result(doc::CompositeDocument& doc, std::string_view sheet, const std::vector<std::string>& columns,
                        const std::vector<std::vector<ExtValue>>& rows) {
  // 1. Clear the old used area.
  if (const Sheet* s = doc.find_sheet(sheet)) {
    if (const std::optional<RangeRef> used = s->used_range())
      (void)doc.run_sheet_command(sheet, used->start.row, used->start.col, *used, "edit.clearAll", JsonValue::object());
  }
  const std::size_t n = columns.size();
  // An empty result leaves the sheet cleared; past this point n - 1 cannot wrap.
  if (n == 0) return;
  const std::size_t m = rows.size();

  // 2. Header as text.
  std::vector<ColumnMarks> marks(n);
  for (std::size_t c = 0; c < n; ++c) {
    marks[c].width_measure = utf8::count(columns[c]);
    put_cell(doc, sheet, 0, uint32_t(c), "'" + columns[c]);
  }

  // 3. Values.
  for (std::size_t i = 0; i < m; ++i) {
    const std::vector<ExtValue>& row = rows[i];
    // A row shorter than the header leaves its last cells empty, and values beyond the header are
    // ignored.
    for (std::size_t c = 0; c < n && c < row.size(); ++c) {
      const ExtValue& v = row[c];
      std::optional<std::string> input = result_cell_input(v);
      // Skipped before the marks are touched, so nulls affect neither format nor width.
      if (!input) continue;
      ColumnMarks& mark = marks[c];
      if (std::holds_alternative<int64_t>(v)) {
        mark.is_numeric = true;
      } else if (const auto* x = std::get_if<double>(&v)) {
        mark.is_numeric = true;
        if (*x != std::trunc(*x)) mark.all_integers = false;
      } else if (std::holds_alternative<fonti::ExtDate>(v) || std::holds_alternative<fonti::ExtDateTime>(v)) {
        mark.is_date = true;
        // The serial exists here, since result_cell_input has just returned an input made from it.
        const double serial = *fonti::ext_value_serial(v);
        // The fraction of a serial is the time of day: 45000.5 is noon, 45000 a bare date.
        if (serial != std::floor(serial)) mark.has_time = true;
      }
      // The input of a date is its serial, so the length of the displayed form is used instead: 10
      // characters for dd/mm/yyyy, 16 with hh:mm. The mark belongs to the column, so later values
      // of other types below a date are measured the same way.
      std::size_t length = mark.is_date ? (mark.has_time ? 16 : 10) : utf8::count(*input);
      // No width is lost by this cap: 40 characters already give 40 * 7.5 + 18 = 318, over the 300
      // limit below.
      length = std::min<std::size_t>(length, 40);
      mark.width_measure = std::max(mark.width_measure, length);
      put_cell(doc, sheet, uint32_t(i + 1), uint32_t(c), *input);
    }
  }

  // 4. Header style.
  const std::string last = column_letters(uint32_t(n - 1));
  const std::string header = "A1:" + last + "1";
  doc.run_on_range(sheet, header, "home.bold", JsonValue{{"on", true}});
  doc.run_on_range(sheet, header, "home.fillColor", JsonValue{{"color", "#3B4A6B"}});
  doc.run_on_range(sheet, header, "home.fontColor", JsonValue{{"color", "#FFFFFF"}});

  // 5. Formats and widths.
  const bool sheet_exists = doc.find_sheet(sheet) != nullptr;
  for (std::size_t c = 0; c < n; ++c) {
    const ColumnMarks& mark = marks[c];
    // The order matters: a time outranks a date, and a date outranks numbers. A column with 3 and
    // 2.5 gets two decimals throughout.
    const char* code = mark.has_time  ? "dd/mm/yyyy hh:mm"
                       : mark.is_date ? "dd/mm/yyyy"
                       : mark.is_numeric ? (mark.all_integers ? "#,##0" : "#,##0.00")
                                         : nullptr;
    const std::string letters = column_letters(uint32_t(c));
    if (code) {
      // A format implies at least one value, so m is 1 or more and the range is never reversed:
      // three rows in the first column give A2:A4.
      const std::string range = letters + "2:" + letters + std::to_string(m + 1);
      doc.run_on_range(sheet, range, "home.numberFormat", JsonValue{{"code", code}});
    }
    if (sheet_exists) {
      // Ten characters give 93; three give 40.5, raised to 56.
      const double w = std::clamp(double(mark.width_measure) * 7.5 + 18.0, 56.0, 300.0);
      doc.set_column_width(sheet, uint32_t(c), float(std::round(w)));
    }
  }

  // 6. The view's size.
  if (doc::SheetView* view = find_sheet_view(doc, sheet)) {
    // The header counts as a row: no results show 2 rows, 20 show 21, and 5,000 stop at 60. The
    // cells beyond the view's size are still written.
    view->rows = uint32_t(std::min<std::size_t>(std::max<std::size_t>(m + 1, 2), 60));
    view->cols = uint32_t(std::min<std::size_t>(n, 26));
  }
  // Last, so that formulas are computed from the complete result.
  doc.recalc_all();
}

}  // namespace tavix::sql
