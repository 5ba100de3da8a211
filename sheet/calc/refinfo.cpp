#include "sheet/calc/refinfo.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "common/text/decimal.h"
#include "sheet/calc/cell_codes.h"
#include "sheet/calc/forms.h"
#include "sheet/calc/r1c1.h"
#include "sheet/calc/references.h"
#include "sheet/core/text.h"
#include "sheet/formula/parser.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

EvalResult err(CellError e) { return EvalResult::error(e); }


// Lists of at least this many numbers are kept for the next ROW or COLUMN
// of the same area on the thread.
constexpr uint64_t kKeptNumbers = 65'536;

// 1-based numbers first..last: a number when there is one, else a column
// (ROW) or a row (COLUMN) of them. The last long list made is kept and
// shared (an array value is never changed once made): =ROW(A:A) filled
// down a column over a far value asks for the same million numbers once
// per cell, and each spill refused or placed would otherwise build them
// again.
EvalResult numbers_from(uint32_t first, uint32_t last, bool as_column) {
  if (first == last) return Value::number(double(first) + 1);
  struct Kept {
    uint32_t first = 0, last = 0;
    bool as_column = false;
    Value numbers;
  };
  thread_local Kept kept;
  const bool keep = uint64_t(last) - first + 1 >= kKeptNumbers;
  if (keep && kept.numbers.is_array() && kept.first == first && kept.last == last && kept.as_column == as_column)
    return kept.numbers;
  std::vector<Value> values;
  values.reserve(size_t(last) - first + 1);
  for (uint64_t i = first; i <= last; ++i) values.push_back(Value::number(double(i) + 1));
  Value made = Value::from_array(as_column ? Array::from_column(std::move(values)) : Array::from_row(std::move(values)));
  if (keep) kept = Kept{first, last, as_column, made};
  return made;
}

EvalResult row_or_column(Evaluator& ev, std::span<const FormulaExpr> args, bool rows) {
  if (args.empty() || args[0].is(ExprKind::Missing))
    return Value::number(double(rows ? ev.row : ev.col) + 1);
  const EvalResult r = ev.evaluate_child(args[0]);
  if (r.is_lambda()) return err(CellError::Value);
  if (r.is_value()) return r.value().is_error() ? r.value() : Value::error(CellError::Value);
  if (r.ranges().empty()) return err(CellError::Ref);
  const SheetRange area = clip_to_used_range(ev, r.ranges().front());
  if (rows) return numbers_from(area.range.start.row, area.range.end.row, true);
  return numbers_from(area.range.start.col, area.range.end.col, false);
}

EvalResult count_rows_or_columns(Evaluator& ev, const FormulaExpr& arg, bool rows) {
  const EvalResult r = ev.evaluate_child(arg);
  if (r.is_ranges()) {
    if (r.ranges().size() != 1) return err(CellError::Ref);
    const RangeRef& a = r.ranges().front().range;
    return Value::number(double(rows ? a.rows() : a.cols()));
  }
  if (r.is_lambda()) return err(CellError::Value);
  const Value& v = r.value();
  if (v.is_array()) return Value::number(double(rows ? v.as_array().rows : v.as_array().cols));
  if (v.is_error()) return v;
  return Value::number(1);
}

// The stored formula of the top-left cell of a reference's first area;
// none for a cell without one. Not a reference: #N/A.
struct FormulaLookup {
  bool is_reference = false;
  const Formula* formula = nullptr;
  // The formula is hidden on a protected sheet: shown nowhere.
  bool hidden = false;
};
FormulaLookup formula_of(Evaluator& ev, std::span<const FormulaExpr> args) {
  FormulaLookup out;
  if (args.empty()) return out;
  const EvalResult r = ev.evaluate_child(args[0]);
  if (!r.is_ranges() || r.ranges().empty()) return out;
  out.is_reference = true;
  const SheetRange& a = r.ranges().front();
  const uint32_t row = a.range.start.row, col = a.range.start.col;
  if (const Sheet* s = ev.workbook().sheet(a.sheet)) {
    if (const CellPtr c = s->cell_at(row, col)) {
      out.formula = c->formula.get();
      out.hidden = out.formula && s->protection &&
                   ev.workbook().styles->get(s->style_id_at(row, col)).protection.hidden;
    }
  }
  return out;
}

// Halves away from zero, to two decimals.
double round_two_decimals(double x) { return std::round(x * 100.0) / 100.0; }

}  // namespace

double column_width_in_characters(const Sheet* sheet, uint32_t col) {
  if (!sheet) return 8.43;
  const double w = sheet->column_width(col);
  if (w <= 12) return round_two_decimals(w / 12.0);
  return std::trunc(((w - 5.0) / 7.0) * 100.0 + 0.5) / 100.0;
}

Value cell_info(Evaluator& ev, std::string_view info, uint64_t sheet, uint32_t row,
                uint32_t col) {
  const Workbook& book = ev.workbook();
  const Sheet* s = book.sheet(sheet);
  if (info == "row") return Value::number(double(row) + 1);
  if (info == "col") return Value::number(double(col) + 1);
  if (info == "type") {
    const Value v = ev.host.cell_value(sheet, row, col);
    if (v.is_empty()) return Value::text_from_str("b");
    return Value::text_from_str(v.is_text() ? "l" : "v");
  }
  if (info == "width") {
    // A column of the sheet's default width shows its standard width: the
    // base width a file gives (baseColWidth="10", 80 pixels) plus the cell
    // padding, which the whole characters leave out.
    const double chars = column_width_in_characters(s, col);
    const auto own = s ? s->cols.find(col) : decltype(s->cols.end()){};
    const bool default_width = !s || own == s->cols.end() || !own->second.size;
    return Value::number(default_width ? std::floor(chars) : std::round(chars));
  }
  if (info == "color" || info == "parentheses") return Value::number(0);
  if (info == "format") {
    if (!s) return Value::text(cell_format_code(""));
    const Style& style = book.styles->get(s->style_id_at(row, col));
    return Value::text(cell_format_code(style.num_fmt.view()));
  }
  if (info == "prefix" || info == "filename") return Value::text_from_str("");
  if (info == "address") {
    std::string a = "$" + column_letters(col) + "$" + ascii::decimal_text(uint64_t(row) + 1);
    return Value::text(std::move(a));
  }
  if (info == "protect") {
    if (!s) return Value::number(0);
    return Value::number(book.styles->get(s->style_id_at(row, col)).protection.locked ? 1 : 0);
  }
  if (info == "contents") return ev.host.cell_value(sheet, row, col);
  if (info == "sheetname") return Value::text_from_str(s ? std::string_view(s->name) : "");
  return Value::error(CellError::Value);
}

EvalResult indirect_reference(Evaluator& ev, std::string_view text, bool a1) {
  std::string converted;
  std::string_view source = text;
  bool cells_allowed = true;
  if (!a1) {
    R1C1Conversion c = r1c1_text_to_a1(text, ev.row, ev.col);
    switch (c.status) {
      case R1C1Conversion::Status::Failed: return err(c.error);
      case R1C1Conversion::Status::Converted:
        converted = std::move(c.a1);
        source = converted;
        break;
      case R1C1Conversion::Status::NotR1C1:
        // Text that is not R1C1 may still name a defined name or a table,
        // but A1 cell text is not read in R1C1 mode.
        cells_allowed = false;
        break;
    }
  }
  auto parsed = parse_formula(source);
  if (!parsed) return err(CellError::Ref);
  // Only a reference is read: anything that would compute (operators,
  // function calls, constants) is refused before it is evaluated.
  switch (parsed->kind()) {
    case ExprKind::Name:
    case ExprKind::Structured: break;
    case ExprKind::Ref:
      if (!cells_allowed) return err(CellError::Ref);
      break;
    default: return err(CellError::Ref);
  }
  // The text's relative parts count from A1 of the sheet, never from the
  // formula's own cell: read as an absolute tree, whatever shape the
  // formula holding INDIRECT was read from.
  const CellRef anchor = ev.anchor;
  ev.anchor = CellRef{};
  EvalResult r = ev.evaluate_child(*parsed);
  ev.anchor = anchor;
  if (!r.is_ranges()) return err(CellError::Ref);
  return r;
}

// ---- forms -------------------------------------------------------------------

EvalResult form_row(Evaluator& ev, std::span<const FormulaExpr> args) {
  return row_or_column(ev, args, true);
}

EvalResult form_column(Evaluator& ev, std::span<const FormulaExpr> args) {
  return row_or_column(ev, args, false);
}

EvalResult form_rows(Evaluator& ev, std::span<const FormulaExpr> args) {
  return count_rows_or_columns(ev, args[0], true);
}

EvalResult form_columns(Evaluator& ev, std::span<const FormulaExpr> args) {
  return count_rows_or_columns(ev, args[0], false);
}

EvalResult form_areas(Evaluator& ev, std::span<const FormulaExpr> args) {
  const EvalResult r = ev.evaluate_child(args[0]);
  if (r.is_ranges()) return Value::number(double(r.ranges().size()));
  if (r.is_error()) return r.value();
  return err(CellError::Value);
}

EvalResult form_isref(Evaluator& ev, std::span<const FormulaExpr> args) {
  if (args.empty()) return Value::boolean(false);
  return Value::boolean(ev.evaluate_child(args[0]).is_ranges());
}

EvalResult form_sheet(Evaluator& ev, std::span<const FormulaExpr> args) {
  if (args.empty()) return Value::number(double(ev.sheet) + 1);
  const EvalResult r = ev.evaluate_child(args[0]);
  if (r.is_ranges()) {
    if (r.ranges().empty()) return err(CellError::Ref);
    return Value::number(double(r.ranges().front().sheet) + 1);
  }
  if (r.is_value() && r.value().is_text()) {
    if (auto i = ev.workbook().sheet_index(r.value().as_text())) return Value::number(double(*i) + 1);
  }
  return err(CellError::NA);
}

EvalResult form_sheets(Evaluator& ev, std::span<const FormulaExpr> args) {
  if (args.empty()) return Value::number(double(ev.workbook().sheets.size()));
  const EvalResult r = ev.evaluate_child(args[0]);
  if (!r.is_ranges()) return err(CellError::NA);
  // Only neighbouring areas on one sheet count once: (Jan!A1,Feb!A1,Jan!B1)
  // is three.
  uint64_t count = 0;
  const SheetRange* previous = nullptr;
  for (const SheetRange& a : r.ranges()) {
    if (!previous || previous->sheet != a.sheet) ++count;
    previous = &a;
  }
  return Value::number(double(count));
}

EvalResult form_isformula(Evaluator& ev, std::span<const FormulaExpr> args) {
  const FormulaLookup f = formula_of(ev, args);
  if (!f.is_reference) return err(CellError::NA);
  return Value::boolean(f.formula != nullptr);
}

EvalResult form_formulatext(Evaluator& ev, std::span<const FormulaExpr> args) {
  const FormulaLookup f = formula_of(ev, args);
  if (!f.is_reference || !f.formula || f.hidden) return err(CellError::NA);
  std::string text = "=";
  text += f.formula->text;
  return Value::text(std::move(text));
}

EvalResult form_cell(Evaluator& ev, std::span<const FormulaExpr> args) {
  const Value t = ev.evaluate_to_value(args[0]);
  auto text = t.to_plain_text();
  if (!text) return err(text.error());
  std::string info = std::move(*text);
  for (char& c : info) c = ascii_lower_char(c);

  uint64_t sheet = ev.sheet;
  uint32_t row = ev.row, col = ev.col;
  if (args.size() >= 2) {
    const EvalResult r = ev.evaluate_child(args[1]);
    if (!r.is_ranges()) return err(CellError::Value);
    if (r.ranges().empty()) return err(CellError::Ref);
    const SheetRange& a = r.ranges().front();
    sheet = a.sheet;
    row = a.range.start.row;
    col = a.range.start.col;
  }
  return cell_info(ev, info, sheet, row, col);
}

EvalResult form_indirect(Evaluator& ev, std::span<const FormulaExpr> args) {
  const Value s = ev.evaluate_to_value(args[0]);
  auto text = s.to_plain_text();
  if (!text) return err(text.error());
  bool a1 = true;
  if (args.size() >= 2 && !args[1].is(ExprKind::Missing)) {
    auto b = ev.evaluate_to_value(args[1]).to_bool();
    a1 = b ? *b : true;  // an error counts as A1
  }
  return indirect_reference(ev, *text, a1);
}

}  // namespace tavix
