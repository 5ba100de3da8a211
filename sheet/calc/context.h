// What one evaluation of a formula works with: the host through which the
// evaluator reaches the workbook, and the results a node evaluates to.
//
// The evaluator never reads sheets itself. It asks an `EvalHost` for cell
// values, rectangles of values, used ranges, spill areas, the date-time of
// the pass and random numbers; everything else (sheet list, names, tables,
// hidden and filtered rows, styles, column widths, the date system) it reads
// from the host's workbook, read only.
//
// A node evaluates to an `EvalResult`: a plain `Value`, a reference that has
// not been read yet (`RangeList`), or a `Lambda`. References stay unread
// until a value is needed, so range operators, OFFSET, INDEX and the
// reference-taking functions never read cells they do not use.
//
// Conventions shared by every evaluator file:
//  - Failures are error values, never exceptions.
//  - Sheets are positions in the workbook's sheet list; rows and columns are
//    0-based (core/ref.h).
//  - Copying a result copies no text and no array (shared payloads); a
//    lambda is shared and immutable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/core/value.h"
#include "sheet/formula/function_ref.h"
#include "sheet/formula/tree.h"
#include "sheet/functions/registry.h"

namespace tavix {

class Workbook;

// Nested evaluations allowed below a top-level one (which runs at depth 1).
// Past it a subtree gives #CALC! and the rest of the formula goes on.
inline constexpr uint64_t kMaxEvalDepth = 400;
// The work one top-level evaluation may do, in steps of about the cost of
// one worksheet-function call on one element (tens of nanoseconds): every
// call of a worksheet function and every element of a lifted call costs one
// step, as does every term of a function's long inner loop; reading a
// defined name costs what a lambda application there would (below) plus one
// per character of its formula (the lambda it holds is built again). Past the budget the evaluation
// gives #CALC!. Legitimate work stays below: MAKEARRAY over the 10,000,000
// cells an array may hold, or a call lifted over them, fits.
//
// A lambda application costs kLambdaCallSteps for itself and as many again
// for every application running around it. Nesting alone does not bound
// work: a lambda calling itself twice per level doubles it at every level,
// and spends it deep down, where each call now costs a few thousand steps,
// so it ends with #CALC! within a fraction of a second rather than after
// seconds. A flat application (MAKEARRAY, MAP, BYROW at the top) costs
// kLambdaCallSteps as before, and even a recursion down to the nesting
// limit costs under a million steps.
inline constexpr uint64_t kEvalWorkBudget = 100'000'000;
inline constexpr uint64_t kLambdaCallSteps = 8;
// The largest array an evaluation builds; beyond it #NUM!.
inline constexpr uint64_t kMaxEvalArrayCells = 16'000'000;
// Areas at least this large are clipped to the sheet's used range before
// they are read.
inline constexpr uint64_t kClipAreaCells = 16'385;
// The longest text a join may build: four times 32,767 bytes.
inline constexpr size_t kMaxJoinedTextBytes = 131'068;

// A rectangle on one sheet of the workbook.
struct SheetRange {
  RangeRef range;
  uint64_t sheet = 0;

  friend bool operator==(const SheetRange&, const SheetRange&) = default;
};

// The areas of a reference in the order the reference produced them; may be
// empty (an intersection that found nothing) and may span sheets (a 3-D
// reference, a union). A vector with room for one area inline, since almost
// every reference has exactly one.
class RangeList {
public:
  RangeList() noexcept = default;
  explicit RangeList(SheetRange one) : one_(one), size_(1) {}
  RangeList(std::initializer_list<SheetRange> areas) {
    for (const SheetRange& a : areas) push_back(a);
  }

  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const SheetRange* begin() const noexcept { return size_ <= 1 ? &one_ : many_.data(); }
  const SheetRange* end() const noexcept { return begin() + size_; }
  const SheetRange& operator[](size_t i) const noexcept { return begin()[i]; }
  const SheetRange& front() const noexcept { return *begin(); }
  const SheetRange& back() const noexcept { return begin()[size_ - 1]; }

  void push_back(const SheetRange& a) {
    if (size_ == 0) {
      one_ = a;
    } else {
      if (size_ == 1) many_.assign(1, one_);
      many_.push_back(a);
    }
    ++size_;
  }
  void clear() noexcept {
    many_.clear();
    size_ = 0;
  }

  friend bool operator==(const RangeList& a, const RangeList& b) noexcept {
    if (a.size_ != b.size_) return false;
    for (size_t i = 0; i < a.size_; ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

private:
  SheetRange one_{};               // the area while there is at most one
  std::vector<SheetRange> many_;   // every area once there are two or more
  size_t size_ = 0;
};

struct Lambda;
using LambdaPtr = std::shared_ptr<const Lambda>;

// The result of evaluating one node.
class EvalResult {
public:
  enum class Kind : uint8_t { Value = 0, Ranges = 1, Lambda = 2 };

  EvalResult() noexcept = default;  // the empty value
  EvalResult(Value v) noexcept : v_(std::in_place_index<0>, std::move(v)) {}  // NOLINT: implicit
  EvalResult(RangeList r) : v_(std::in_place_index<1>, std::move(r)) {}       // NOLINT: implicit
  EvalResult(SheetRange r) : v_(std::in_place_index<1>, RangeList(r)) {}      // NOLINT: implicit
  EvalResult(LambdaPtr l) noexcept : v_(std::in_place_index<2>, std::move(l)) {}  // NOLINT: implicit
  static EvalResult error(CellError e) noexcept { return EvalResult(Value::error(e)); }

  Kind kind() const noexcept { return Kind(v_.index()); }
  bool is_value() const noexcept { return v_.index() == 0; }
  bool is_ranges() const noexcept { return v_.index() == 1; }
  bool is_lambda() const noexcept { return v_.index() == 2; }
  // A Value that is an error.
  bool is_error() const noexcept { return is_value() && value().is_error(); }

  // Each requires the matching kind.
  const Value& value() const noexcept { return *std::get_if<0>(&v_); }
  Value& value() noexcept { return *std::get_if<0>(&v_); }
  const RangeList& ranges() const noexcept { return *std::get_if<1>(&v_); }
  RangeList& ranges() noexcept { return *std::get_if<1>(&v_); }
  const LambdaPtr& lambda() const noexcept { return *std::get_if<2>(&v_); }

private:
  std::variant<Value, RangeList, LambdaPtr> v_;
};

// A name bound by LET, by a lambda's parameters or by a criteria record.
struct NameBinding {
  std::string name;  // as written in the formula
  EvalResult value;
};

// A lambda value: shared and immutable once built.
struct Lambda {
  std::vector<std::string> params;     // "[" and "]" already removed
  std::vector<NameBinding> captured;   // the bindings when LAMBDA was evaluated
  FormulaExpr body;                    // a copy of LAMBDA's last argument
};

// The newest binding whose name equals `name` with ASCII letters compared
// without regard to case (other bytes exactly), or null.
const NameBinding* find_binding(const std::vector<NameBinding>& bindings,
                                std::string_view name) noexcept;

// The evaluator's view of a workbook. The recalculation host implements it
// for a pass; tests use the in-memory host of tests/test_host.h.
class EvalHost {
public:
  using CellVisitor = FunctionRef<bool(const Value&)>;

  virtual ~EvalHost() = default;

  // 0. The workbook, read only: sheets by position, names, tables, hidden
  //    and filtered rows, styles, column widths, the date system.
  virtual const Workbook& workbook() const = 0;
  // 1. The current value of one cell (a formula cell is computed first).
  //    A sheet beyond the sheet list reads as empty.
  virtual Value cell_value(uint64_t sheet, uint32_t row, uint32_t col) = 0;
  // 2. The serial date-time of the pass, the same for every call in it.
  virtual double now() = 0;
  // 3. The next number of the pass's generator, in [0, 1).
  virtual double next_random() = 0;
  // 4. Told before NOW, TODAY, RAND, RANDBETWEEN, RANDARRAY, INDIRECT and
  //    OFFSET are evaluated; may do nothing.
  virtual void volatile_notice() = 0;
  // 5. The area the array result of an anchor cell covers; none when the
  //    cell is no anchor.
  virtual std::optional<RangeRef> spill_range(uint64_t sheet, uint32_t row, uint32_t col) = 0;
  // 6. The values of a rectangle, rows x cols of them, row by row.
  virtual std::vector<Value> range_values(uint64_t sheet, const RangeRef& range) = 0;
  // 7. The used area of a sheet; none for an empty sheet or a position
  //    beyond the sheet list. A read of whole rows or columns is cut to it
  //    and so sized by it: a host may leave out what such reads spilled
  //    themselves, so that no spill widens the area that sized it.
  virtual std::optional<RangeRef> used_range(uint64_t sheet) = 0;
  //    The area holding every value of a sheet, spilled ones included: a
  //    walk that only gathers values (SUBTOTAL, AGGREGATE) reads this far.
  virtual std::optional<RangeRef> content_range(uint64_t sheet) { return used_range(sheet); }
  // 8. Offers the stored (non-empty) values of a rectangle to `visit`, in
  //    any order, until it returns false. Returns false, having visited
  //    nothing, when the host cannot stream this range; the caller then
  //    reads `range_values`.
  virtual bool visit_cells(uint64_t sheet, const RangeRef& range, CellVisitor visit) = 0;
  // 8b. Offers every non-empty value of a rectangle with its row and
  //    column, formula results and spilled values included, in any order,
  //    until `visit` returns false: what `range_values` would hold there,
  //    without the empty cells between. Returns false, having visited
  //    nothing, when the host cannot; the caller then reads `range_values`.
  //    Lets a walk of a whole column cost its stored cells, not its rows.
  using PlacedVisitor = FunctionRef<bool(uint32_t row, uint32_t col, const Value&)>;
  virtual bool visit_placed_cells(uint64_t /*sheet*/, const RangeRef& /*range*/, PlacedVisitor /*visit*/) {
    return false;
  }
  // 8b''. The smallest rectangle holding every value visit_placed_cells
  //    would offer, or `any` false when it would offer none (`known` false,
  //    having read nothing, when the host cannot tell; the caller then
  //    visits the values). Lets a trim of a whole column learn its edges
  //    without a look at every value in between.
  struct PlacedExtent {
    bool known = false;
    bool any = false;
    RangeRef area;
  };
  virtual PlacedExtent placed_extent(uint64_t /*sheet*/, const RangeRef& /*range*/) {
    return {};
  }
  // 8b'. What visit_cells offers, with each value's row and column: the
  //    stored cells of the range (some may be empty), in row order, until
  //    `visit` returns false. Returns false, having visited nothing, when
  //    the host cannot stream this range; the caller then reads
  //    `range_values`. Lets a function pair the cells of several ranges by
  //    position without building their arrays.
  virtual bool visit_stored_cells(uint64_t /*sheet*/, const RangeRef& /*range*/, PlacedVisitor /*visit*/) {
    return false;
  }
  // 8b'''. How many of the values visit_stored_cells would offer meet
  //    `meets`, and how many it would offer (`known` false, having read
  //    nothing, when the host cannot tell; the caller then visits them).
  //    `meets` is the test of the criterion `given`: the host may keep what
  //    it counted for the next call with an equal criterion.
  struct StoredCount {
    bool known = false;
    uint64_t met = 0;
    uint64_t stored = 0;
  };
  using ValueTest = FunctionRef<bool(const Value&)>;
  virtual StoredCount count_stored_cells(uint64_t /*sheet*/, const RangeRef& /*range*/, const Value& /*given*/,
                                         ValueTest /*meets*/) {
    return {};
  }
  // 8b''. What visit_cells offers, in the same order and with the same
  //    evaluations, with the numbers among it handed over in runs:
  //    `numbers(values, count)` gets the next `count` numbers of the walk
  //    (count >= 1), `visit` each value that is no number, until `visit`
  //    returns false. Returns what visit_cells would, having visited
  //    nothing when false. Lets an aggregate add a column's numbers in a
  //    loop over doubles; by default each number is a run of its own.
  using NumberRunVisitor = FunctionRef<void(const double* values, size_t count)>;
  virtual bool visit_number_runs(uint64_t sheet, const RangeRef& range, NumberRunVisitor numbers,
                                 CellVisitor visit);
  // 8b'''. What visit_stored_cells offers, in the same order and with the
  //    same evaluations, with the numbers among it handed over in runs of
  //    places that follow each other in the range row by row:
  //    `numbers(row, col, values, count)` gets the numbers of the `count`
  //    places from (row, col) on (count >= 1; the next place after a row's
  //    last column is the first column of the next row), `visit(row, col,
  //    value)` every other stored value, until `visit` returns false.
  //    Returns false, having visited nothing, when the host does not
  //    stream the range (it cannot, or a read of its values it keeps costs
  //    less). Lets a function pair several ranges by position, copying
  //    their numbers a stretch at a time; by default each number is a run
  //    of its own.
  using PlacedRunVisitor = FunctionRef<void(uint32_t row, uint32_t col, const double* values, size_t count)>;
  virtual bool visit_placed_runs(uint64_t sheet, const RangeRef& range, PlacedRunVisitor numbers,
                                 PlacedVisitor visit);
  //    Whether reading the rectangle evaluates nothing: no formula cell in
  //    it is yet to be evaluated or being evaluated, and no spill covers
  //    any of it, so its values are the stored ones and a caller may read
  //    only some of its cells (cell_value), or none, with the same outcome.
  //    False when the host cannot tell.
  virtual bool reads_stored_values(uint64_t /*sheet*/, const RangeRef& /*range*/) {
    return false;
  }
  // 8c. The number of non-empty values `range_array` would give for the
  //    rectangle, read as it reads them (the same formula cells evaluated,
  //    in the same order); none, having read nothing, when the host leaves
  //    the count to the caller.
  virtual std::optional<uint64_t> count_filled(uint64_t /*sheet*/, const RangeRef& /*range*/) {
    return std::nullopt;
  }
  // 9. The values of a rectangle as one rows x cols array value (#VALUE!
  //    when the host cannot read them). A host that keeps a read for the
  //    pass hands every caller the same shared array; by default a new
  //    array of `range_values`.
  virtual Value range_array(uint64_t sheet, const RangeRef& range);
  // 10. An index of exact matches over column `column` of an array that
  //    `range_array` handed out and the host still keeps, or null (the
  //    caller searches linearly). Valid while the host keeps that read.
  virtual const ExactMatchIndex* exact_match_index(const Array& /*array*/, size_t /*column*/) {
    return nullptr;
  }
  // 11. An index of exact matches over the first column of a rectangle
  //    (the first row when `across`), position 0 at its first cell, when
  //    reading the rectangle would evaluate nothing and give what the sheet
  //    stores there; null otherwise, or when a search read straight is
  //    cheaper (the caller then reads the rectangle). Valid for the pass.
  virtual const ExactMatchIndex* stored_match_index(uint64_t /*sheet*/, const RangeRef& /*area*/, bool /*across*/) {
    return nullptr;
  }
  // 12. The numbers of part of one column (`part`, rows in order): their
  //    sum, how many, and the first error in row order, as a walk of the
  //    part adding its numbers one by one in row order would find them,
  //    the sum bit for bit; `known` false, having read nothing, when the
  //    host keeps no exact running totals of the column (the caller walks
  //    the part). Only when reading the part would evaluate nothing.
  struct StoredTotals {
    bool known = false;
    double sum = 0;
    uint64_t count = 0;
    std::optional<CellError> error;
  };
  virtual StoredTotals stored_column_totals(uint64_t /*sheet*/, const RangeRef& /*part*/) {
    return {};
  }

  // The worksheet functions calls are looked up in: the process-wide
  // registry, unless a test host brings its own.
  virtual const FunctionRegistry& functions() const { return FunctionRegistry::global(); }
};

// The serial date-time of the clock (common/time/clock.h) in the local time
// zone: days since 1899-12-30 with the time as the fraction. 46302.5 when
// the clock reads earlier than 1970.
double current_serial_now() noexcept;

}  // namespace tavix
