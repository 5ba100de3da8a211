/*
 * Keeps a workbook in memory for formula tests and computes its cells on demand, passing itself to
 * the evaluator as the source of values. Reading a formula cell recurses into its evaluation, and
 * the results and spill areas found on the way are cached. The editing methods drop those caches,
 * so the next read computes afresh. A spill is known only once its anchor has been computed, which
 * makes the order of reads matter. The display functions turn results into the text that the
 * expectations compare.
 */
#include "sheet/calc/tests/test_host.h"

#include <gtest/gtest.h>


#include "sheet/calc/evaluator.h"
#include "sheet/core/input.h"
#include "sheet/formula/language.h"
#include "sheet/formula/parser.h"
#include "sheet/model/formula.h"

namespace tavix {

TestHost::TestHost() { install_default_formula_language(); }

// The caches are dropped when the reference is handed out, not when it is used. Fetch it again for
// an edit that follows an evaluation, or cached results will outlive the change.
Workbook& TestHost::book() {
  forget_results();
  return book_;
}

Sheet& TestHost::sheet_mut(uint64_t sheet) {
  forget_results();
  return *book_.sheet_mut(sheet);
}

uint64_t TestHost::add_sheet(std::string name) {
  forget_results();
  book_.sheets.push_back(Shared<Sheet>::make(std::move(name)));
  return book_.sheets.size() - 1;
}

// Both maps go together, since a spill area is of use only with the array its anchor produced.
void TestHost::forget_results() {
  results_.clear();
  spills_.clear();
}

std::optional<std::tuple<uint64_t, uint32_t, uint32_t>> TestHost::locate(std::string_view where) const {
  uint64_t sheet = 0;
  // The last "!" splits the name from the cell, so a quoted sheet name may contain one itself.
  // "'My Data'!B3" gives the index of My Data, row 2, column 1; without a prefix the sheet is 0.
  if (auto bang = where.rfind('!'); bang != std::string_view::npos) {
    std::string name(where.substr(0, bang));
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') name = name.substr(1, name.size() - 2);
    auto s = book_.sheet_index(name);
    if (!s) return std::nullopt;
    sheet = *s;
    where = where.substr(bang + 1);
  }
  auto cell = parse_cell_ref(where);
  if (!cell) return std::nullopt;
  return std::tuple{sheet, cell->row, cell->col};
}

void TestHost::set(std::string_view where, std::string_view input) {
  auto at = locate(where);
  // A place that names no cell leaves the workbook as it was, with no failure reported.
  if (!at) return;
  auto [s, r, c] = *at;
  Sheet& sheet = sheet_mut(s);
  if (input.empty()) {
    sheet.take_cell(r, c);
  } else if (input.front() == '=') {
    sheet.set_cell(r, c, Cell::from_formula(Formula::parse_input(input)));
  } else {
    // The date system matters because the same date has a different serial number when counting
    // starts in 1904.
    sheet.put_value(r, c, parse_cell_input(input, book_.date_system == DateSystem::D1904).value);
  }
}

void TestHost::set_cells(std::initializer_list<std::pair<std::string_view, std::string_view>> cells) {
  for (const auto& [where, input] : cells) set(where, input);
}

void TestHost::set_value(uint64_t sheet, uint32_t row, uint32_t col, Value v) {
  sheet_mut(sheet).put_value(row, col, std::move(v));
}

void TestHost::fill_column(uint64_t sheet, uint32_t col, uint32_t first_row, const std::vector<double>& numbers) {
  Sheet& s = sheet_mut(sheet);
  for (size_t i = 0; i < numbers.size(); ++i)
    s.cells.put(first_row + static_cast<uint32_t>(i), col, Cell::from_value(Value::number(numbers[i])));
}

void TestHost::define_name(std::string name, std::string formula, std::optional<uint64_t> scope) {
  DefinedName n;
  n.name = std::move(name);
  n.formula = std::move(formula);
  n.scope = scope;
  book().names.mut().push_back(std::move(n));
}

void TestHost::hide_row(uint64_t sheet, uint32_t row, bool hidden) {
  sheet_mut(sheet).rows[row].hidden = hidden;
}

// No criterion is evaluated: the caller lists the rows to hide. They get the same flag that
// hide_row sets, so only the filter's range tells them from rows hidden by hand, a difference
// SUBTOTAL(9,...) depends on.
void TestHost::filter_rows(uint64_t sheet, const RangeRef& range, const std::vector<uint32_t>& hidden_rows) {
  Sheet& s = sheet_mut(sheet);
  AutoFilter f;
  f.range = range;
  f.criteria[0] = filter::Values{};
  s.autofilter = f;
  for (uint32_t r : hidden_rows) s.rows[r].hidden = true;
}

void TestHost::add_table(uint64_t sheet, std::string name, const RangeRef& range,
                         const std::vector<std::string>& columns, bool header, bool totals) {
  Table t;
  t.id = static_cast<uint32_t>(book_.next_object_id());
  t.name = std::move(name);
  t.range = range;
  t.header_row = header;
  t.totals_row = totals;
  for (const std::string& c : columns) {
    TableColumn col;
    col.name = c;
    t.columns.push_back(std::move(col));
  }
  sheet_mut(sheet).tables.push_back(std::move(t));
}

namespace {

// `formula` parsed and handed to `evaluate` with the cell `where` names:
// #REF! for a place that is no cell, #NAME? for a formula that does not parse.
template <class Result, class Evaluate>
Result evaluated_at(const std::optional<std::tuple<uint64_t, uint32_t, uint32_t>>& where, std::string_view formula,
                    Evaluate&& evaluate) {
  // The place is checked before the formula, so when both are bad the result is #REF!.
  if (!where) return Result::error(CellError::Ref);
  auto tree = parse_formula(formula);
  if (!tree) return Result::error(CellError::Name);
  auto [s, r, c] = *where;
  return evaluate(*tree, s, r, c);
}

}  // namespace

// Keeps a reference or a LAMBDA as such, where eval gives a plain Value. Neither caches its own
// result, only those of the formula cells it reads.
EvalResult TestHost::eval_result(std::string_view formula, std::string_view at) {
  return evaluated_at<EvalResult>(locate(at), formula,
                                  [&](const FormulaExpr& tree, uint64_t s, uint32_t r, uint32_t c) {
                                    return evaluate_formula_result(*this, tree, s, r, c);
                                  });
}

Value TestHost::eval(std::string_view formula, std::string_view at) {
  return evaluated_at<Value>(locate(at), formula, [&](const FormulaExpr& tree, uint64_t s, uint32_t r, uint32_t c) {
    return evaluate_formula(*this, tree, s, r, c);
  });
}

Value TestHost::value(std::string_view where) {
  auto at = locate(where);
  if (!at) return Value::error(CellError::Ref);
  auto [s, r, c] = *at;
  return cell_value(s, r, c);
}

// The cell must exist and hold a formula; both callers check this first.
Value TestHost::computed(uint64_t sheet, uint32_t row, uint32_t col) {
  const Key key{sheet, row, col};
  if (auto it = results_.find(key); it != results_.end()) return it->second;
  // With A1 "=B1" and B1 "=A1", reading A1 starts B1, which asks for A1 again and gets this error.
  // It is not cached here: the outer call stores A1's result when it finishes.
  if (in_progress_.count(key)) return Value::error(CellError::Circ);
  const CellPtr cell = book_.sheet(sheet)->cell_at(row, col);
  // The shared tree stays in a local so that it lives through the evaluation, which works on a
  // pointer obtained from it.
  Shared<FormulaTree> tree = cell->formula->shared_tree();
  const FormulaExpr* root = formula_expr(tree.get());
  Value v = Value::error(CellError::Name);
  if (root) {
    in_progress_.insert(key);
    v = evaluate_formula(*this, *root, sheet, row, col);
    in_progress_.erase(key);
  }
  if (v.is_array()) {
    const Array& a = v.as_array();
    // A 1x1 array becomes its plain element and records no spill.
    if (a.rows == 1 && a.cols == 1 && !a.data.empty()) {
      v = Value(a.data.front());
    } else if (a.rows > 0 && a.cols > 0) {
      // The area is cut at the sheet's edge: three rows anchored one row above the last cover only
      // two.
      const uint32_t last_row = static_cast<uint32_t>(std::min<uint64_t>(row + a.rows - 1, kMaxRow));
      const uint32_t last_col = static_cast<uint32_t>(std::min<uint64_t>(col + a.cols - 1, kMaxCol));
      spills_[key] = RangeRef{{row, col}, {last_row, last_col}};
    }
  }
  // The whole array is cached, not just the anchor's element, because cell_value picks the other
  // spilled cells out of it.
  results_[key] = v;
  return v;
}

Value TestHost::cell_value(uint64_t sheet, uint32_t row, uint32_t col) {
  const Sheet* s = book_.sheet(sheet);
  if (!s) return Value();
  const CellPtr cell = s->cell_at(row, col);
  if (cell && cell->formula) {
    // The anchor of an array shows its first element.
    Value v = computed(sheet, row, col);
    if (v.is_array()) return v.as_array().data.empty() ? Value() : v.as_array().data.front();
    return v;
  }
  // A stored value wins over a spill that covers it, while an empty cell lets the spill show
  // through.
  if (cell && !cell->value.is_empty()) return cell->value;
  for (const auto& [anchor, area] : spills_) {
    if (std::get<0>(anchor) != sheet || !area.contains({row, col})) continue;
    auto it = results_.find(anchor);
    if (it == results_.end() || !it->second.is_array()) continue;
    // Offsets count from the anchor: for {100,200;300,#N/A} in C2, cell D3 is one row and one
    // column on and gives #N/A.
    return it->second.as_array().get_broadcast(row - area.start.row, col - area.start.col);
  }
  return s->value_at(row, col);
}

std::optional<RangeRef> TestHost::spill_range(uint64_t sheet, uint32_t row, uint32_t col) {
  const Sheet* s = book_.sheet(sheet);
  if (!s) return std::nullopt;
  const CellPtr cell = s->cell_at(row, col);
  if (cell && cell->formula) {
    // Called for its side effect: it fills the spill map read next. A formula whose result is no
    // array, or a 1x1 one, has no entry there.
    computed(sheet, row, col);
    if (auto it = spills_.find({sheet, row, col}); it != spills_.end()) return it->second;
    return std::nullopt;
  }
  if (auto it = s->spill_ranges.find({row, col}); it != s->spill_ranges.end()) return it->second;
  return std::nullopt;
}

// Values come row by row: A1:B2 gives A1, B1, A2, B2. The loops stop on equality with the end, so
// the range's start must not lie past its end in either direction.
std::vector<Value> TestHost::range_values(uint64_t sheet, const RangeRef& range) {
  ++ranges_read;
  std::vector<Value> out;
  out.reserve(range.rows() * range.cols());
  for (uint32_t r = range.start.row;; ++r) {
    for (uint32_t c = range.start.col;; ++c) {
      out.push_back(cell_value(sheet, r, c));
      if (c == range.end.col) break;
    }
    if (r == range.end.row) break;
  }
  return out;
}

std::optional<RangeRef> TestHost::used_range(uint64_t sheet) {
  const Sheet* s = book_.sheet(sheet);
  if (!s) return std::nullopt;
  std::optional<RangeRef> used = s->used_range();
  // Only spills computed so far widen the range. With just a 2x2 array formula in C2, the result
  // grows from C2 to C2:D3 once C2 has been read.
  for (const auto& [anchor, area] : spills_) {
    if (std::get<0>(anchor) != sheet) continue;
    used = used ? span_union(*used, area) : area;
  }
  return used;
}

bool TestHost::visit_cells(uint64_t sheet, const RangeRef& range, CellVisitor visit) {
  // Empty values answer true without reaching the visitor, so they never end the walk.
  return visit_stored_cells(sheet, range, [&](uint32_t, uint32_t, const Value& v) { return v.is_empty() || visit(v); });
}

// False means the visit was declined before any cell was passed on, and the caller has to read the
// range another way. True means it was handled, even if the visitor stopped early or the sheet
// does not exist.
bool TestHost::visit_stored_cells(uint64_t sheet, const RangeRef& range, PlacedVisitor visit) {
  if (decline_visits) {
    ++visits_declined;
    return false;
  }
  const Sheet* s = book_.sheet(sheet);
  if (!s) return true;
  // Spilled values are no stored cells: such a range is read whole.
  for (const auto& [anchor, area] : spills_) {
    if (std::get<0>(anchor) == sheet && RangeRef::intersect(area, range)) {
      ++visits_declined;
      return false;
    }
  }
  // Values in the sheet's own spill table decline the visit wherever they lie, without a look at
  // the range.
  if (!s->spills.empty()) {
    ++visits_declined;
    return false;
  }
  for (CellEntry e : s->cells.iter_range(range)) {
    const Value v = e.cell.formula ? cell_value(sheet, e.row, e.col) : e.cell.value;
    if (!visit(e.row, e.col, v)) break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Display

namespace {

// The General text ("0.0001", "200000"), which is what a cell shows.
std::string show_number(double d) { return format_general_number(d); }

}  // namespace

std::string show(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Empty: return "";
    case ValueKind::Number: return show_number(v.as_number());
    // The quotes keep the text "5" apart from the number 5, and an empty text apart from an empty
    // cell.
    case ValueKind::Text: return "\"" + std::string(v.as_text()) + "\"";
    case ValueKind::Bool: return v.as_bool() ? "TRUE" : "FALSE";
    case ValueKind::Error: return std::string(error_literal(v.as_error()));
    case ValueKind::Array: {
      const Array& a = v.as_array();
      std::string s = "{";
      for (size_t r = 0; r < a.rows; ++r) {
        if (r) s += ";";
        for (size_t c = 0; c < a.cols; ++c) {
          if (c) s += ",";
          const size_t i = r * a.cols + c;
          // An array with less data than its size leaves the place blank: three values in a 2x2
          // array show as {1,2;3,}.
          if (i < a.data.size()) s += show(a.data[i]);
        }
      }
      return s + "}";
    }
  }
  return "?";
}

std::string show(const EvalResult& r, const Workbook& book) {
  switch (r.kind()) {
    case EvalResult::Kind::Value: return show(r.value());
    case EvalResult::Kind::Lambda: return "LAMBDA";
    case EvalResult::Kind::Ranges: break;
  }
  std::string s;
  for (const SheetRange& a : r.ranges()) {
    if (!s.empty()) s += ",";
    const Sheet* sheet = book.sheet(a.sheet);
    s += sheet ? sheet->name : "?";
    s += "!" + a.range.to_a1();
  }
  return s.empty() ? "(no area)" : s;
}

// The formulas are evaluated as if in `at` but not stored there. Nothing is edited between cases,
// so cells and spills computed for one are still cached for the next.
void expect_values(TestHost& h, std::initializer_list<FormulaCase> cases, std::string_view at) {
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(show(h.eval(c.formula, at)), c.want);
  }
}

// Unlike expect_values, a formula that yields a reference is compared by its areas, sheet name
// included, not by the values in them.
void expect_results(TestHost& h, std::initializer_list<FormulaCase> cases, std::string_view at) {
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(show(h.eval_result(c.formula, at), h.workbook()), c.want);
  }
}

void expect_results(TestHost& h, std::initializer_list<PlacedFormulaCase> cases) {
  for (const PlacedFormulaCase& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + " in " + c.at);
    EXPECT_EQ(show(h.eval_result(c.formula, c.at), h.workbook()), c.want);
  }
}

}  // namespace tavix
