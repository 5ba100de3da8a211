/*
 * Answers INDEX and XLOOKUP with a reference where the arguments allow it, and with values
 * otherwise. form_index evaluates the base and the numbers and hands them to index_reference,
 * which sends areas to index_ranges and arrays to index_array. When a row or column number is
 * itself an array, index_element takes that same path once per position and yields plain values.
 * form_xlookup first finds a position, from the host's index or through XMATCH, then cuts that row
 * or column out of the return area. RangeRef coordinates count from 0 and formula numbers from 1,
 * hence the subtractions of 1.
 */
#include "sheet/calc/ref_lookup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "sheet/calc/calls.h"
#include "sheet/calc/evaluator.h"
#include "sheet/calc/forms.h"
#include "sheet/calc/references.h"
#include "sheet/functions/lookup_core.h"
#include "sheet/functions/lookup_index.h"
#include "sheet/functions/registry.h"

namespace tavix {
namespace {

EvalResult err(CellError e) { return EvalResult::error(e); }

// Truncated toward zero, saturating at the type's ends; NaN gives 0.
int64_t to_int64(double x) noexcept {
  if (std::isnan(x)) return 0;
  // As a double this literal rounds up to 2^63, so >= catches the first value that no longer fits;
  // casting it would be undefined.
  if (x >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return int64_t(std::trunc(x));
}
uint64_t to_uint64(double x) noexcept {
  // Negative numbers join NaN at 0, because casting a double of -1 or less to an unsigned type is
  // undefined.
  if (std::isnan(x) || x <= 0) return 0;
  if (x >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
  return uint64_t(std::trunc(x));
}

Value row_value(const Array& a, uint64_t n) { return Value::from_array(Array::from_row(array_row(a, n))); }
Value column_value(const Array& a, uint64_t n) {
  return Value::from_array(Array::from_column(array_column(a, n)));
}

EvalResult index_array(const Value& whole, int64_t row, int64_t col, bool single_index) {
  const Array& a = whole.as_array();
  // index_reference has already refused negative numbers, so these casts keep the values.
  const uint64_t r = uint64_t(row), c = uint64_t(col);
  if (single_index && a.rows == 1) {
    // INDEX({1,2,3}, 2): the one number counts columns.
    if (r > a.cols) return err(CellError::Ref);
    if (r == 0) return row_value(a, 1);
    const size_t i = size_t(r - 1);
    // The element list may be shorter than rows times columns; a position beyond it reads as
    // empty.
    return i < a.data.size() ? a.data[i] : Value();
  }
  if (r > a.rows || c > a.cols) return err(CellError::Ref);
  // Both zeros must be tested before either alone: column_value with number 0 would give a column
  // of empty values.
  if (r == 0 && c == 0) return whole;
  if (r == 0) return column_value(a, c);
  if (c == 0) return row_value(a, r);
  // Elements lie row by row. With 3 columns, row 2 and column 3 give (2 - 1) * 3 + 2 = 5, the
  // sixth element.
  const size_t i = size_t((r - 1) * a.cols + (c - 1));
  return i < a.data.size() ? a.data[i] : Value();
}

EvalResult index_ranges(const RangeList& list, int64_t row, int64_t col, uint64_t area,
                        bool single_index) {
  const uint64_t which = area == 0 ? 1 : area;
  // An empty list fails here as well, since the wanted area is at least 1.
  if (which > list.size()) return err(CellError::Ref);
  const SheetRange& s = list[size_t(which - 1)];
  const RangeRef& g = s.range;
  const uint64_t r = uint64_t(row), c = uint64_t(col);
  if (single_index && g.start.row == g.end.row) {
    if (r > g.cols()) return err(CellError::Ref);
    if (r == 0) return s;
    // r lies between 1 and the area's width here, so the sum stays inside the area and fits 32
    // bits.
    const uint32_t cc = uint32_t(g.start.col + r - 1);
    return SheetRange{RangeRef::from_corners(g.start.row, cc, g.start.row, cc), s.sheet};
  }
  if (r > g.rows() || c > g.cols()) return err(CellError::Ref);
  if (r == 0 && c == 0) return s;
  if (r == 0) {
    const uint32_t cc = uint32_t(g.start.col + c - 1);
    return SheetRange{RangeRef::from_corners(g.start.row, cc, g.end.row, cc), s.sheet};
  }
  // Row 0 has been dealt with above; here it would land one row before the area. For B2:D5 with
  // row 3 and column 2, rr is 1 + 3 - 1 = 3 and cc is 1 + 2 - 1 = 2, which is C4.
  const uint32_t rr = uint32_t(g.start.row + r - 1);
  if (c == 0) return SheetRange{RangeRef::from_corners(rr, g.start.col, rr, g.end.col), s.sheet};
  const uint32_t cc = uint32_t(g.start.col + c - 1);
  return SheetRange{RangeRef::from_corners(rr, cc, rr, cc), s.sheet};
}

// A row or column number of INDEX, absent counting as 0.
std::expected<int64_t, CellError> index_number(const std::optional<Value>& v) {
  if (!v) return 0;
  auto n = v->to_number();
  if (!n) return std::unexpected(n.error());
  // Truncation comes before the sign test in index_reference, so -0.5 becomes 0 and selects
  // everything instead of failing.
  return to_int64(*n);
}

// An INDEX element of the array form: one cell's value; a block of several
// cannot sit in one element.
Value index_element(Evaluator& ev, const EvalResult& base, const Value& rv, const Value& cv,
                    bool has_row, bool has_col, uint64_t area, bool single_index) {
  auto r = index_number(has_row ? std::optional<Value>(rv) : std::nullopt);
  auto c = index_number(has_col ? std::optional<Value>(cv) : std::nullopt);
  // When both numbers are bad, the row's error is the one reported.
  if (!r) return Value::error(r.error());
  if (!c) return Value::error(c.error());
  // An array element cannot be a reference, so a selected area is turned into its value at this
  // point.
  Value v = ev.result_to_value(index_reference(base, *r, *c, area, single_index));
  if (v.is_array()) {
    const Array& a = v.as_array();
    // INDEX(A1:C3,{1,2}) ends here: each number picks a whole row of three cells, so each element
    // is #CALC!.
    if (a.rows * a.cols > 1) return Value::error(CellError::Calc);
    return v.scalar_copy();
  }
  return v;
}

// The XLOOKUP call as the worksheet function computes it: a value.
EvalResult xlookup_by_value(Evaluator& ev, std::span<const FormulaExpr> args) {
  return call_function_by_name(ev, "XLOOKUP", args);
}

bool given(std::span<const FormulaExpr> args, size_t i) {
  // An argument left blank between commas counts as not given, just like one past the end of the
  // list.
  return i < args.size() && !args[i].is(ExprKind::Missing);
}

}  // namespace

std::vector<Value> array_row(const Array& a, uint64_t n) {
  std::vector<Value> out;
  out.reserve(a.cols);
  for (size_t c = 0; c < a.cols; ++c) {
    const uint64_t i = (n - 1) * a.cols + c;
    // With n = 0 the unsigned subtraction above wraps around, so n is tested before the index is
    // used.
    out.push_back(n >= 1 && i < a.data.size() ? a.data[size_t(i)] : Value());
  }
  return out;
}

std::vector<Value> array_column(const Array& a, uint64_t n) {
  std::vector<Value> out;
  out.reserve(a.rows);
  for (size_t r = 0; r < a.rows; ++r) {
    const uint64_t i = r * a.cols + (n - 1);
    // A column past the edge needs its own test: in a 3-column array, n = 4 gives index 3 for the
    // first row, which is really the start of the second row.
    out.push_back(n >= 1 && n <= a.cols && i < a.data.size() ? a.data[size_t(i)] : Value());
  }
  return out;
}

EvalResult index_reference(const EvalResult& base, int64_t row, int64_t col, uint64_t area,
                           bool single_index) {
  // This comes before the base is looked at, so a negative number gives #VALUE! even when the base
  // is an error.
  if (row < 0 || col < 0) return err(CellError::Value);
  if (base.is_lambda()) return err(CellError::Value);
  if (base.is_ranges()) return index_ranges(base.ranges(), row, col, area, single_index);
  const Value& v = base.value();
  if (v.is_error()) return v;
  // An array or a single value has one area: any other area number (0
  // counting as 1, as for references) is missing.
  if (area > 1) return err(CellError::Ref);
  if (v.is_array()) return index_array(v, row, col, single_index);
  // A single value acts as a 1 by 1 array, where 0 and 1 both select it.
  if (row <= 1 && col <= 1) return v;
  return err(CellError::Ref);
}

EvalResult form_index(Evaluator& ev, std::span<const FormulaExpr> args) {
  // The base is kept as a reference if it is one; index_reference can then answer with cells
  // instead of their values.
  const EvalResult base = ev.evaluate_child(args[0]);
  const bool has_row = given(args, 1);
  const bool has_col = given(args, 2);
  const Value rv = has_row ? ev.evaluate_to_value(args[1]) : Value();
  const Value cv = has_col ? ev.evaluate_to_value(args[2]) : Value();
  auto area_number = number_argument(ev, args, 3, 1);
  if (!area_number) return err(area_number.error());
  const uint64_t area = to_uint64(*area_number);
  // The count of written arguments decides, not whether they are blank: INDEX(A1:C1,2,) has three,
  // so 2 is a row number and gives #REF!.
  const bool single_index = args.size() == 2;

  // With plain numbers the answer may stay a reference; the array form below always builds values.
  if (!rv.is_array() && !cv.is_array()) {
    auto r = index_number(has_row ? std::optional<Value>(rv) : std::nullopt);
    if (!r) return err(r.error());
    auto c = index_number(has_col ? std::optional<Value>(cv) : std::nullopt);
    if (!c) return err(c.error());
    return index_reference(base, *r, *c, area, single_index);
  }

  // Arrays of positions: one element per position, broadcast as operators
  // do.
  auto shape = [](const Value& v) -> std::pair<uint64_t, uint64_t> {
    if (v.is_array()) return {v.as_array().rows, v.as_array().cols};
    return {1, 1};
  };
  const auto [rr, rc] = shape(rv);
  const auto [cr, cc] = shape(cv);
  // The larger size wins in each direction: rows {1;2;3} with columns {1,2} give a 3 by 2 result.
  const uint64_t rows = std::max(rr, cr), cols = std::max(rc, cc);
  if (rows == 0 || cols == 0) return err(CellError::Calc);
  // Dividing the limit avoids overflow in rows * cols; the zero test above has to come first to
  // keep the division valid.
  if (rows > kMaxEvalArrayCells / cols) return err(CellError::Num);
  std::vector<Value> out;
  out.reserve(size_t(rows * cols));
  for (uint64_t i = 0; i < rows; ++i) {
    for (uint64_t j = 0; j < cols; ++j) {
      const Value r = rv.is_array() ? rv.as_array().get_broadcast(size_t(i), size_t(j)) : rv;
      const Value c = cv.is_array() ? cv.as_array().get_broadcast(size_t(i), size_t(j)) : cv;
      // A position that fails puts its error in its own element and leaves the others standing.
      out.push_back(index_element(ev, base, r, c, has_row, has_col, area, single_index));
    }
  }
  auto a = Array::from_rows(size_t(rows), size_t(cols), std::move(out));
  if (!a) return err(CellError::Calc);
  return Value::from_array(std::move(*a));
}

EvalResult form_xlookup(Evaluator& ev, std::span<const FormulaExpr> args) {
  if (args.size() < 3 || args.size() > 6) return xlookup_by_value(ev, args);

  const EvalResult lookup_area = ev.evaluate_child(args[1]);
  const EvalResult return_area = ev.evaluate_child(args[2]);
  // Anything but one area on each side is left to the worksheet function, which gets the argument
  // expressions and not the results evaluated here.
  if (!lookup_area.is_ranges() || lookup_area.ranges().size() != 1 || !return_area.is_ranges() ||
      return_area.ranges().size() != 1)
    return xlookup_by_value(ev, args);
  const SheetRange& l = lookup_area.ranges().front();
  const SheetRange& r = return_area.ranges().front();

  // The registry's XMATCH when the lookup catalogue provides one, else the
  // same implementation unregistered.
  const FunctionSpec* xmatch = lookup_function("XMATCH");
  if (!xmatch) xmatch = &xmatch_entry();

  const Value key = ev.evaluate_to_value(args[0]);
  const RangeRef& L = l.range;
  const RangeRef& R = r.range;
  // A one-cell lookup area is neither vertical nor horizontal and so takes the by-value path. At
  // most one of the two flags can be true.
  const bool vertical = L.start.col == L.end.col && L.rows() >= 2;
  const bool horizontal = L.start.row == L.end.row && L.cols() >= 2;
  // The areas need equal length, not equal position: A2:A10 goes with C2:E10, and also with
  // C12:E20.
  const bool shape_ok =
      (vertical && R.rows() == L.rows()) || (horizontal && R.cols() == L.cols());
  if (key.is_array() || !shape_ok) return xlookup_by_value(ev, args);

  // The arguments follow XMATCH's order: key, lookup area, match mode, search mode.
  std::vector<FunctionArg> xargs;
  xargs.push_back({key, false});
  // A given search mode brings the match mode along, since XMATCH takes them by position; a
  // skipped match mode is filled in as 0 below.
  const size_t modes = given(args, 5) ? 2 : given(args, 4) ? 1 : 0;
  // An exact search over a lookup area the pass reads as stored is answered
  // by the host's index of it: reading the area then evaluates nothing, so
  // the modes may be evaluated before it.
  const ExactMatchIndex* index = nullptr;
  std::optional<RangeRef> read;
  // The index is searched for 0 when the key is empty, while XMATCH still receives the key itself.
  Value wanted = key.is_empty() ? Value::number(0) : key;
  if (range_fast_paths_used() && !wanted.is_error() && ExactMatchIndex::indexes(wanted) && L.start != L.end) {
    read = range_read_area(ev, l);
    if (read) *read = RangeRef::from_corners(read->start.row, read->start.col, read->end.row, read->end.col);
    if (read) index = ev.host.stored_match_index(l.sheet, *read, horizontal);
    // Positions found in the index are used as positions in the lookup area, so an index of
    // another length is dropped.
    if (index && index->size() != (horizontal ? read->cols() : read->rows())) index = nullptr;
  }
  if (!index) xargs.push_back({ev.range_to_value(l), true});
  for (size_t k = 0; k < modes; ++k) {
    const size_t i = 4 + k;
    xargs.push_back({given(args, i) ? ev.evaluate_to_value(args[i]) : Value::number(0), false});
  }
  std::optional<Value> indexed;
  if (index) {
    // Reads a mode while the area is still absent from xargs, so mode k sits at 1 + k. A mode that
    // is not a number gives nothing, which leaves the call to XMATCH.
    const auto mode = [&](size_t k, double absent) -> std::optional<double> {
      if (k >= modes) return absent;
      const Value& v = xargs[1 + k].value;
      if (!v.is_number()) return std::nullopt;
      return v.as_number();
    };
    const std::optional<double> match = mode(0, 0), search = mode(1, 1);
    // The index serves exact matches, searched from the first cell (1) or from the last (-1).
    if (match && search && *match == 0 && (*search == 1 || *search == -1)) {
      const std::optional<size_t> p = index->find(wanted, *search == -1);
      // The index counts from 0 and XMATCH from 1: a hit on the third cell is 2 here and becomes
      // 3.
      indexed = p ? Value::number(double(*p) + 1) : Value::error(CellError::NA);
    } else {
      // Other modes need XMATCH after all, so the area is read now and put back between the key
      // and the modes.
      xargs.insert(xargs.begin() + 1, FunctionArg{ev.range_to_value(l), true});
    }
  }
  FunctionContext ctx(ev);
  const Value found = indexed ? *indexed : dispatch_function_call(*xmatch, xargs, ctx);

  if (found.is_number()) {
    const double x = found.as_number();
    // Written as a negation so that NaN fails too.
    if (!(x >= 1)) return err(CellError::Value);
    const uint64_t p = uint64_t(std::trunc(std::min(x, 4294967295.0)));
    // XMATCH never answers past the lookup area, which R matches in length.
    if (vertical) {
      if (p > R.rows()) return err(CellError::Ref);
      // With lookup area A2:A10, return area C2:E10 and p = 3, the row is 1 + 3 - 1 = 3 counted
      // from 0, so the answer is C4:E4.
      const uint32_t row = uint32_t(R.start.row + p - 1);
      return SheetRange{RangeRef::from_corners(row, R.start.col, row, R.end.col), r.sheet};
    }
    if (p > R.cols()) return err(CellError::Ref);
    const uint32_t col = uint32_t(R.start.col + p - 1);
    return SheetRange{RangeRef::from_corners(R.start.row, col, R.end.row, col), r.sheet};
  }
  if (found.is_error()) {
    // The fallback is evaluated just when nothing was found, and it may be a reference itself.
    // Errors other than #N/A are passed on even if a fallback was given.
    if (found.as_error() == CellError::NA && given(args, 3)) return ev.evaluate_child(args[3]);
    return found;
  }
  return err(CellError::Value);
}

}  // namespace tavix
