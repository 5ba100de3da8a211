/*
 * Cuts empty outer rows and columns off a reference or an array, on the edges that are switched
 * on. Both entry points evaluate their operand and hand it to trim_result, which picks the path by
 * its kind: a single area comes back as a smaller reference, an array as a smaller copy. Both
 * paths gather an Extent in offsets from the block's own corner and keep the block's bound on an
 * edge that is off. An empty text counts as content.
 */
#include "sheet/calc/trim.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sheet/calc/forms.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

// The bounds of the non-empty elements of a block stored row by row.
struct Extent {
  bool found = false;
  size_t min_row = 0, max_row = 0, min_col = 0, max_col = 0;

  void add(size_t r, size_t c) noexcept {
    // The first element sets all four bounds; otherwise the zeros they start with would pin both
    // minimums at 0.
    if (!found) {
      min_row = max_row = r;
      min_col = max_col = c;
      found = true;
      return;
    }
    min_row = std::min(min_row, r);
    max_row = std::max(max_row, r);
    min_col = std::min(min_col, c);
    max_col = std::max(max_col, c);
  }
};

// Rows read per call of range_values when scanning an area: enough cells to
// keep the calls few, few enough that a large used range is never held in
// memory at once.
constexpr uint64_t kScanChunkCells = 65'536;

EvalResult trim_array(const Array& a, TrimEdges e) {
  // At least 1, because the offsets below are found by dividing by it.
  const size_t width = std::max<size_t>(a.cols, 1);
  Extent x;
  for (size_t i = 0; i < a.data.size(); ++i)
    if (!a.data[i].is_empty()) x.add(i / width, i % width);
  if (!x.found) return EvalResult::error(CellError::Calc);

  // In a 3 x 4 array with one value at offset row 1, column 2, trimming only bottom and right
  // keeps rows 0 to 1 and columns 0 to 2.
  const size_t first_row = e.top ? x.min_row : 0;
  const size_t last_row = e.bottom ? x.max_row : (a.rows == 0 ? 0 : a.rows - 1);
  const size_t first_col = e.left ? x.min_col : 0;
  const size_t last_col = e.right ? x.max_col : (a.cols == 0 ? 0 : a.cols - 1);
  if (last_row < first_row || last_col < first_col) return EvalResult::error(CellError::Value);

  const size_t rows = last_row - first_row + 1;
  const size_t cols = last_col - first_col + 1;
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (size_t r = first_row; r <= last_row; ++r) {
    for (size_t c = first_col; c <= last_col; ++c) {
      const size_t i = r * a.cols + c;
      out.push_back(c < a.cols && i < a.data.size() ? a.data[i] : Value());
    }
  }
  auto built = Array::from_rows(rows, cols, std::move(out));
  if (!built) return EvalResult::error(CellError::Value);
  return Value::from_array(std::move(*built));
}

EvalResult trim_area(Evaluator& ev, const SheetRange& given, TrimEdges e) {
  // Comes before the size limit, so a reference of any size is returned unread when no edge is on.
  if (!e.any()) return given;
  SheetRange area = given;
  const RangeRef& g = given.range;
  if (area.sheet < ev.workbook().sheets.size()) {
    if (auto used = ev.host.used_range(area.sheet)) {
      // Only the end is pulled in, even when its edge is off. The max keeps it from landing before
      // the start: with a used range ending at C10, Z99 stays Z99.
      area.range = RangeRef::from_corners(
          g.start.row, g.start.col,
          std::min(std::max(used->end.row, g.start.row), g.end.row),
          std::min(std::max(used->end.col, g.start.col), g.end.col));
    } else {
      area.range = RangeRef::single(g.start);
    }
  }
  const RangeRef& r = area.range;
  const uint64_t height = r.rows();
  const uint64_t width = r.cols();
  // Checked after the cut, so a whole column passes when little of it is used. The counts are
  // 64-bit because a full sheet, 1,048,576 x 16,384, overflows 32 bits.
  if (height * width > kMaxEvalArrayCells) return EvalResult::error(CellError::Num);

  // The extent of the host's non-empty cells where it knows it, or where it
  // can list them (a whole column then costs its stored cells); else a band
  // of rows at a time. Only the extent is kept.
  Extent x;
  const EvalHost::PlacedExtent known = ev.host.placed_extent(area.sheet, r);
  if (known.known && known.any) {
    x.add(known.area.start.row - r.start.row, known.area.start.col - r.start.col);
    x.add(known.area.end.row - r.start.row, known.area.end.col - r.start.col);
  }
  const bool listed =
      known.known || ev.host.visit_placed_cells(area.sheet, r, [&](uint32_t row, uint32_t col, const Value&) {
        x.add(row - r.start.row, col - r.start.col);
        return true;
      });
  // Two columns give bands of 32,768 rows; the minimum of one row keeps the loop advancing.
  const uint64_t band = std::max<uint64_t>(1, kScanChunkCells / width);
  for (uint64_t top = 0; !listed && top < height; top += band) {
    const uint64_t rows = std::min(band, height - top);
    const RangeRef part = RangeRef::from_corners(uint32_t(r.start.row + top), r.start.col,
                                                 uint32_t(r.start.row + top + rows - 1), r.end.col);
    const std::vector<Value> values = ev.host.range_values(area.sheet, part);
    for (size_t i = 0; i < values.size(); ++i)
      if (!values[i].is_empty()) x.add(size_t(top) + i / width, i % width);
  }
  if (!x.found) return EvalResult::error(CellError::Calc);

  const uint32_t r1 = r.start.row, c1 = r.start.col;
  // Offsets go back to sheet positions. A:B cut to A1:B10 with values in rows 3 to 5 has offsets 2
  // to 4, giving A3:B5; with the bottom edge off the end stays at row 10.
  const uint32_t first_row = r1 + uint32_t(e.top ? x.min_row : 0);
  const uint32_t first_col = c1 + uint32_t(e.left ? x.min_col : 0);
  const uint32_t last_row = r1 + uint32_t(e.bottom ? x.max_row : height - 1);
  const uint32_t last_col = c1 + uint32_t(e.right ? x.max_col : width - 1);
  return SheetRange{RangeRef::from_corners(first_row, first_col, last_row, last_col), area.sheet};
}

}  // namespace

// The flags are in the order top, bottom, left, right.
TrimEdges TrimEdges::of(TrimKind kind) noexcept {
  switch (kind) {
    case TrimKind::Leading: return {true, false, true, false};
    case TrimKind::Trailing: return {false, true, false, true};
    case TrimKind::All: return {true, true, true, true};
  }
  return {};
}

EvalResult trim_result(Evaluator& ev, const EvalResult& operand, TrimEdges edges) {
  if (operand.is_lambda()) return EvalResult::error(CellError::Value);
  if (operand.is_ranges()) {
    if (operand.ranges().size() != 1) return EvalResult::error(CellError::Value);
    return trim_area(ev, operand.ranges().front(), edges);
  }
  const Value& v = operand.value();
  if (v.is_error()) return v;
  if (v.is_empty()) return edges.any() ? EvalResult::error(CellError::Calc) : EvalResult(v);
  if (!v.is_array() || !edges.any()) return v;
  return trim_array(v.as_array(), edges);
}

std::expected<std::pair<bool, bool>, CellError> trim_mode_argument(
    Evaluator& ev, std::span<const FormulaExpr> args, size_t index) {
  if (index >= args.size() || args[index].is(ExprKind::Missing)) return std::pair{true, true};
  const Value v = ev.evaluate_to_value(args[index]);
  if (v.is_error()) return std::unexpected(v.as_error());
  auto n = v.to_number();
  if (!n) return std::unexpected(n.error());
  // The fraction is dropped before the tests, so 2.9 means 2 and -0.5 means 0, while -1 and 4 fall
  // through to #VALUE!.
  const double t = std::trunc(*n);
  if (t == 0) return std::pair{false, false};
  if (t == 1) return std::pair{true, false};
  if (t == 2) return std::pair{false, true};
  if (t == 3) return std::pair{true, true};
  return std::unexpected(CellError::Value);  // NaN lands here too
}

EvalResult trim_range(Evaluator& ev, const FormulaExpr& operand, TrimKind kind) {
  const EvalResult r = ev.evaluate_child(operand);
  return trim_result(ev, r, TrimEdges::of(kind));
}

EvalResult form_trimrange(Evaluator& ev, std::span<const FormulaExpr> args) {
  // Both modes are settled before the operand is evaluated, so a bad mode wins over an error in
  // the operand: TRIMRANGE(1/0,4) gives #VALUE!, not #DIV/0!.
  auto rows = trim_mode_argument(ev, args, 1);
  if (!rows) return EvalResult::error(rows.error());
  auto cols = trim_mode_argument(ev, args, 2);
  if (!cols) return EvalResult::error(cols.error());
  const EvalResult r = ev.evaluate_child(args[0]);
  return trim_result(ev, r, {rows->first, rows->second, cols->first, cols->second});
}

}  // namespace tavix
