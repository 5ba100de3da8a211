/*
 * Turns references and the operators on them into areas, each a rectangle on one sheet, and
 * reports failures as error results. resolve_reference and structured_reference start from parsed
 * nodes, whereas combine_references, implicit_intersection and spill_reference take operands that
 * are already evaluated. offset_reference evaluates its own arguments, using number_argument for
 * the numeric ones. The evaluator supplies the formula's sheet, row, column and anchor, which
 * decide what relative parts, this-row items and `@` mean. Rows and columns count from 0 and the
 * ends of an area are inclusive.
 */
#include "sheet/calc/references.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sheet/calc/forms.h"
#include "sheet/calc/placed.h"
#include "sheet/formula/walk.h"
#include "sheet/model/workbook.h"

namespace tavix {

EvalResult resolve_reference(Evaluator& ev, const Reference& ref) {
  // Relative parts are placed from ev.anchor, not from ev.row and ev.col; indirect_reference
  // resets the anchor for a while to have text read from A1.
  const RangeRef r = placed_range(ref, ev.anchor);
  switch (ref.sheet.kind()) {
    case SheetSpec::Kind::None: return SheetRange{r, ev.sheet};
    case SheetSpec::Kind::Single: {
      auto s = ev.workbook().sheet_index(ref.sheet.first());
      if (!s) return EvalResult::error(CellError::Ref);
      return SheetRange{r, *s};
    }
    case SheetSpec::Kind::Range: {
      auto a = ev.workbook().sheet_index(ref.sheet.first());
      auto b = ev.workbook().sheet_index(ref.sheet.last());
      if (!a || !b) return EvalResult::error(CellError::Ref);
      RangeList out;
      // The sheets may be named in either order: positions 3 and 1 give areas on sheets 1, 2 and
      // 3, in that order.
      for (size_t s = std::min(*a, *b); s <= std::max(*a, *b); ++s) out.push_back({r, s});
      return out;
    }
  }
  return EvalResult::error(CellError::Ref);
}

EvalResult structured_reference(Evaluator& ev, const StructuredRef& ref) {
  const Workbook& book = ev.workbook();
  const Table* table = nullptr;
  uint64_t sheet = 0;
  // Without a table name, the table meant is the one around the formula's own cell.
  if (ref.table.empty()) {
    const Sheet* s = book.sheet(ev.sheet);
    if (s) table = s->table_at(ev.row, ev.col);
    sheet = ev.sheet;
  } else if (auto loc = book.find_table(ref.table)) {
    const Sheet* s = book.sheet(loc->sheet);
    // The table's position is checked against the sheet's list before use; if it does not fit,
    // table stays null and the result is #REF!.
    if (s && loc->table < s->tables.size()) table = &s->tables[loc->table];
    sheet = loc->sheet;
  }
  if (!table) return EvalResult::error(CellError::Ref);

  const uint32_t r1 = table->range.start.row;
  const uint32_t r2 = table->range.end.row;
  const auto has = [&](TableItem item) {
    return std::find(ref.items.begin(), ref.items.end(), item) != ref.items.end();
  };
  uint32_t first_row = 0, last_row = 0;
  // This row outranks all other items in the list, and All outranks those that remain, so the loop
  // below can ignore both.
  if (has(TableItem::ThisRow)) {
    if (ev.row < r1 || ev.row > r2) return EvalResult::error(CellError::Value);
    first_row = last_row = ev.row;
  } else if (has(TableItem::All)) {
    first_row = r1;
    last_row = r2;
  } else if (ref.items.empty() || (ref.items.size() == 1 && ref.items[0] == TableItem::Data)) {
    auto body = table->data_range();
    if (!body) return EvalResult::error(CellError::Ref);
    first_row = body->start.row;
    last_row = body->end.row;
  } else {
    // The smallest span covering every item listed.
    bool any = false;
    const auto add = [&](uint32_t a, uint32_t b) {
      // The first span is taken as it is. Taking the minimum with the initial 0 would stretch the
      // result up to the sheet's first row.
      first_row = any ? std::min(first_row, a) : a;
      last_row = any ? std::max(last_row, b) : b;
      any = true;
    };
    for (TableItem item : ref.items) {
      switch (item) {
        case TableItem::Headers:
          if (!table->header_row) return EvalResult::error(CellError::Ref);
          add(r1, r1);
          break;
        case TableItem::Totals:
          if (!table->totals_row) return EvalResult::error(CellError::Ref);
          // Headers listed with Totals also takes in the rows between them, because the result is
          // one unbroken span.
          add(r2, r2);
          break;
        case TableItem::Data:
          // A missing data range adds nothing here, so Headers with Data still gives the header
          // row.
          if (auto body = table->data_range()) add(body->start.row, body->end.row);
          break;
        case TableItem::All:
        case TableItem::ThisRow: break;  // handled above
      }
    }
    // Reached with nothing added when, for example, Data is listed twice and the table has no data
    // range.
    if (!any) return EvalResult::error(CellError::Ref);
  }

  const uint32_t c1 = table->range.start.col;
  uint32_t first_col = c1, last_col = table->range.end.col;
  if (ref.first_column) {
    auto a = table->column_index(*ref.first_column);
    if (!a) return EvalResult::error(CellError::Ref);
    // The column's index counts from the table's left edge: in a table starting at column C (2),
    // index 1 gives 3, column D. The minimum keeps the sum within the sheet before it is narrowed.
    first_col = last_col = static_cast<uint32_t>(std::min<size_t>(c1 + *a, kMaxCol));
    if (ref.last_column) {
      auto b = table->column_index(*ref.last_column);
      if (!b) return EvalResult::error(CellError::Ref);
      last_col = static_cast<uint32_t>(std::min<size_t>(c1 + *b, kMaxCol));
    }
  }
  return SheetRange{RangeRef::from_corners(first_row, first_col, last_row, last_col), sheet};
}

namespace {

// Upper limit on the pairs of areas one intersection compares; 1,000 areas against 1,000 is still
// accepted.
constexpr size_t kMaxIntersectionPairs = 1'000'000;

EvalResult operand_error(const EvalResult& left, const EvalResult& right) {
  if (left.is_error()) return left;
  if (right.is_error()) return right;
  return EvalResult::error(CellError::Value);
}

}  // namespace

// Works on lists of areas, since either operand may be a union or a 3-D reference. The operands
// are given up by the caller, which lets Union reuse the left list.
EvalResult combine_references(BinaryOp op, EvalResult&& left, EvalResult&& right) {
  if (!left.is_ranges() || !right.is_ranges()) return operand_error(left, right);
  const RangeList& a = left.ranges();
  const RangeList& b = right.ranges();
  switch (op) {
    case BinaryOp::Range: {
      if (a.empty() && b.empty()) return EvalResult::error(CellError::Ref);
      // One side may be empty, so the starting area comes from whichever list has one.
      const SheetRange& first = a.empty() ? b.front() : a.front();
      RangeRef span = first.range;
      for (const RangeList* list : {&a, &b}) {
        for (const SheetRange& area : *list) {
          if (area.sheet != first.sheet) return EvalResult::error(CellError::Value);
          // The rectangle grows over all areas of both sides: (A1,D4):B2 gives A1:D4.
          span = span_union(span, area.range);
        }
      }
      return SheetRange{span, first.sheet};
    }
    case BinaryOp::Union: {
      // The left list is moved out, so a must not be read after this. Duplicate and overlapping
      // areas are kept, in the order written.
      RangeList out = std::move(left.ranges());
      for (const SheetRange& area : b) out.push_back(area);
      return out;
    }
    case BinaryOp::Intersect: {
      if (a.empty() || b.empty()) return EvalResult::error(CellError::Null);
      // Intersections of unions multiply their areas; a chain of them must
      // not grow without bound.
      if (a.size() * b.size() > kMaxIntersectionPairs) return EvalResult::error(CellError::Num);
      RangeList out;
      for (const SheetRange& x : a) {
        for (const SheetRange& y : b) {
          // Areas on different sheets simply do not overlap, whereas the Range operator treats
          // them as an error.
          if (x.sheet != y.sheet) continue;
          // (A1:B2,C1:C3) intersected with A2:C2 gives two areas, A2:B2 and C2, ordered by the
          // left operand.
          if (auto common = RangeRef::intersect(x.range, y.range)) out.push_back({*common, x.sheet});
        }
      }
      if (out.empty()) return EvalResult::error(CellError::Null);
      return out;
    }
    default: break;
  }
  return EvalResult::error(CellError::Value);
}

EvalResult implicit_intersection(Evaluator& ev, EvalResult&& operand) {
  if (!operand.is_ranges()) {
    // An array gives its first element: the one value a cell of a legacy
    // formula shows.
    if (operand.is_value() && operand.value().is_array()) {
      const Array& a = operand.value().as_array();
      if (a.data.empty()) return EvalResult::error(CellError::Value);
      Value first = a.data.front();
      return first;
    }
    return std::move(operand);
  }
  const RangeList& list = operand.ranges();
  // A union or a 3-D reference with several areas offers no single cell to choose.
  if (list.size() != 1) return EvalResult::error(CellError::Value);
  const RangeRef& r = list.front().range;
  const uint64_t s = list.front().sheet;
  // A single cell is read wherever the formula stands; the tests below need the formula to line up
  // with the area.
  if (r.start == r.end) return ev.host.cell_value(s, r.start.row, r.start.col);
  // For A1:A10 read from C5, the formula's row falls inside the area and A5 is the answer. The
  // sheets are not compared, so this also works across sheets.
  if (r.start.col == r.end.col && ev.row >= r.start.row && ev.row <= r.end.row)
    return ev.host.cell_value(s, ev.row, r.start.col);
  if (r.start.row == r.end.row && ev.col >= r.start.col && ev.col <= r.end.col)
    return ev.host.cell_value(s, r.start.row, ev.col);
  // An area of several rows and columns meets the formula's cell in both:
  // a name for A!$B$2:$C$3 read in C3 of another sheet gives A!C3.
  if (ev.row >= r.start.row && ev.row <= r.end.row && ev.col >= r.start.col && ev.col <= r.end.col)
    return ev.host.cell_value(s, ev.row, ev.col);
  return EvalResult::error(CellError::Value);
}

EvalResult spill_reference(Evaluator& ev, EvalResult&& operand) {
  if (operand.is_error()) return std::move(operand);
  if (!operand.is_ranges()) return EvalResult::error(CellError::Ref);
  const RangeList& list = operand.ranges();
  // The operand must be exactly one cell: A1:A3# is #REF! even if A1 spills.
  if (list.size() != 1 || list.front().range.start != list.front().range.end)
    return EvalResult::error(CellError::Ref);
  const SheetRange& anchor = list.front();
  auto area = ev.host.spill_range(anchor.sheet, anchor.range.start.row, anchor.range.start.col);
  if (!area) return EvalResult::error(CellError::Ref);
  return SheetRange{*area, anchor.sheet};
}

std::expected<double, CellError> number_argument(Evaluator& ev, std::span<const FormulaExpr> args,
                                                 size_t index, double fallback) {
  // The fallback is returned without evaluating anything, so callers may ask for an index past the
  // end of the list.
  if (index >= args.size() || args[index].is(ExprKind::Missing)) return fallback;
  Value v;
  {
    // Counts one level of nesting for as long as the argument is evaluated; when no more depth is
    // allowed, the result is #CALC!.
    DepthScope scope(ev);
    if (!scope.ok()) return std::unexpected(CellError::Calc);
    v = ev.result_to_value(ev.evaluate_expr(args[index]));
  }
  return v.to_number();
}

namespace {

// Truncated toward zero into a signed 64-bit integer, saturating; NaN is 0.
int64_t truncate_saturating(double d) noexcept {
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  // The literal is 2^63 as a double, the first value too large for the type, so it has to be
  // caught before the cast.
  if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

int64_t add_saturating(int64_t a, int64_t b) noexcept {
  int64_t r = 0;
  // Addition overflows just when both numbers have the same sign, so the sign of b tells which end
  // was passed.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

// The span of `size` rows (or columns) starting at `start`: downward for a
// positive size, upward from `start` for a negative one.
std::pair<int64_t, int64_t> extent(int64_t start, int64_t size) noexcept {
  // The start itself counts as one: start 4 with size 3 is 4 to 6, and with size -3 it is 2 to 4.
  // A size of 0 would give an end before its start, so the caller rules it out.
  if (size > 0) return {start, add_saturating(start, size - 1)};
  return {add_saturating(start, size + 1), start};
}

}  // namespace

EvalResult offset_reference(Evaluator& ev, std::span<const FormulaExpr> args) {
  // Comes before the argument checks, so a call that goes on to fail has given the notice too.
  ev.host.volatile_notice();
  if (args.size() < 3 || args.size() > 5) return EvalResult::error(CellError::Value);

  EvalResult base;
  {
    // The scope closes before the numbers are read, so number_argument opens its own at the same
    // depth and not one deeper.
    DepthScope scope(ev);
    if (!scope.ok()) return EvalResult::error(CellError::Calc);
    base = ev.evaluate_expr(args[0]);
  }
  if (base.is_error()) return base;
  if (!base.is_ranges() || base.ranges().size() != 1) return EvalResult::error(CellError::Value);
  const SheetRange area = base.ranges().front();
  const RangeRef& r = area.range;

  // An absent height or width keeps the size of the base, while absent shifts are 0.
  const double defaults[4] = {0, 0, double(r.rows()), double(r.cols())};
  int64_t n[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    auto x = number_argument(ev, args, i + 1, defaults[i]);
    if (!x) return EvalResult::error(x.error());
    n[i] = truncate_saturating(*x);
  }
  const int64_t rows = n[0], cols = n[1], height = n[2], width = n[3];
  // Tested after truncation, so a height of 0.5 is also #REF!.
  if (height == 0 || width == 0) return EvalResult::error(CellError::Ref);

  // OFFSET(B2:C3,1,0) has top 1 + 1 = 2 and height 2, hence bottom 3; the columns stay 1 to 2,
  // giving B3:C4.
  const auto [top, bottom] = extent(add_saturating(r.start.row, rows), height);
  const auto [left, right] = extent(add_saturating(r.start.col, cols), width);
  // Checked in 64 bits before narrowing. Sums that saturated lie far outside the sheet and fail
  // here as well, instead of wrapping round to a valid cell.
  if (top < 0 || left < 0 || bottom > int64_t(kMaxRow) || right > int64_t(kMaxCol))
    return EvalResult::error(CellError::Ref);
  return SheetRange{RangeRef::from_corners(uint32_t(top), uint32_t(left), uint32_t(bottom), uint32_t(right)),
                    area.sheet};
}

EvalResult form_offset(Evaluator& ev, std::span<const FormulaExpr> args) {
  return offset_reference(ev, args);
}

SheetRange clip_to_used_range(Evaluator& ev, const SheetRange& area) {
  const RangeRef& r = area.range;
  // Limits work such as ROW(A:A), which would otherwise list each row of the sheet.
  if (!r.is_whole_columns() && !r.is_whole_rows()) return area;
  if (area.sheet >= ev.workbook().sheets.size()) return area;
  auto used = ev.host.used_range(area.sheet);
  if (!used) return {RangeRef::single(r.start), area.sheet};
  // The inner maximum stops the end from falling before the start, and the outer minimum stops the
  // area from growing. For C:D on a sheet used up to B9, the last row is 8 and the last column
  // min(max(1, 2), 3) = 2, giving C1:C9.
  const uint32_t last_row = std::min(std::max(used->end.row, r.start.row), r.end.row);
  const uint32_t last_col = std::min(std::max(used->end.col, r.start.col), r.end.col);
  return {RangeRef{r.start, {last_row, last_col}}, area.sheet};
}

}  // namespace tavix
