#include "sheet/calc/calls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/calc/detail/column_totals.h"
#include "sheet/calc/forms.h"
#include "sheet/core/text.h"
#include "sheet/formula/rewrite.h"
#include "sheet/formula/language.h"
#include "sheet/functions/criteria_match.h"
#include "sheet/functions/lookup_index.h"
#include "sheet/model/workbook.h"

namespace tavix {

namespace {

bool is_volatile_name(std::string_view name) noexcept {
  return name == "NOW" || name == "TODAY" || name == "RAND" || name == "RANDBETWEEN" ||
         name == "RANDARRAY";
}

class FunctionCalls final : public CallDispatch {
public:
  EvalResult call(Evaluator& ev, std::string_view name, std::span<const FormulaExpr> args) const override {
    return call_by_name(ev, name, args);
  }
};

}  // namespace

const CallDispatch& function_calls() noexcept {
  static const FunctionCalls calls;
  return calls;
}

Evaluator::Evaluator(EvalHost& host, uint64_t sheet, uint32_t row, uint32_t col) noexcept
    : Evaluator(host, sheet, row, col, function_calls()) {}

EvalResult call_by_name(Evaluator& ev, std::string_view name, std::span<const FormulaExpr> args) {
  if (is_volatile_name(name)) {
    ev.host.volatile_notice();
    return call_function_by_name(ev, name, args);
  }
  if (const FormSpec* form = find_form(name)) {
    if (form->notice_first) ev.host.volatile_notice();
    if (!form->handler_checks_count && !form->accepts(args.size()))
      return EvalResult::error(CellError::Value);
    return form->handler(ev, args);
  }
  // GROUPBY and PIVOTBY receive a bare function name as its text.
  const size_t k = name == "GROUPBY" ? 2 : name == "PIVOTBY" ? 3 : 0;
  if (k != 0 && args.size() > k) {
    if (auto fn = function_name_as_lambda(ev, args[k])) {
      std::vector<FormulaExpr> copy(args.begin(), args.end());
      copy[k] = FormulaExpr::text(*fn);
      return call_function_by_name(ev, name, copy);
    }
  }
  return call_function_by_name(ev, name, args);
}

std::optional<RangeRef> range_read_area(Evaluator& ev, const SheetRange& area) {
  RangeRef r = area.range;
  if (area.sheet >= ev.workbook().sheets.size()) return std::nullopt;
  if (r.rows() * r.cols() >= kClipAreaCells) {
    const std::optional<RangeRef> used = ev.host.used_range(area.sheet);
    if (!used) return std::nullopt;
    r.end.row = std::min(std::max(used->end.row, r.start.row), r.end.row);
    r.end.col = std::min(std::max(used->end.col, r.start.col), r.end.col);
  }
  if (r.rows() * r.cols() > kMaxEvalArrayCells) return std::nullopt;
  return r;
}

FunctionArg to_function_arg(Evaluator& ev, EvalResult&& r) {
  switch (r.kind()) {
    case EvalResult::Kind::Value: return {std::move(r.value()), false};
    case EvalResult::Kind::Lambda: return {Value::error(CellError::Calc), false};
    case EvalResult::Kind::Ranges: break;
  }
  const RangeList& areas = r.ranges();
  if (areas.empty()) return {Value::error(CellError::Value), true};
  if (areas.size() == 1) return {ev.range_to_value(areas.front()), true};
  // Several areas: every value, area after area, in one row.
  std::vector<Value> all;
  for (const SheetRange& area : areas) {
    Value v = ev.range_to_value(area);
    if (v.is_array()) {
      const Array& a = v.as_array();
      if (all.size() + a.data.size() > kMaxEvalArrayCells) return {Value::error(CellError::Num), true};
      all.insert(all.end(), a.data.begin(), a.data.end());
    } else {
      if (all.size() + 1 > kMaxEvalArrayCells) return {Value::error(CellError::Num), true};
      all.push_back(std::move(v));
    }
  }
  return {Value::from_array(Array::from_row(std::move(all))), true};
}

namespace {

// EvalHost::visit_placed_runs with each run and each other value given by
// its place in the range, row by row from the top-left corner.
template <class Numbers, class Values>
bool visit_placed_positions(EvalHost& host, uint64_t sheet, const RangeRef& range, Numbers&& numbers,
                            Values&& values) {
  const uint64_t cols = range.cols();
  const uint32_t r1 = range.start.row, c1 = range.start.col;
  const auto place = [&](uint32_t row, uint32_t col) { return size_t(uint64_t(row - r1) * cols + (col - c1)); };
  return host.visit_placed_runs(
      sheet, range,
      [&](uint32_t row, uint32_t col, const double* run, size_t n) { numbers(place(row, col), run, n); },
      [&](uint32_t row, uint32_t col, const Value& v) { return values(place(row, col), v); });
}

// The shape SUMIF and AVERAGEIF give their third range: that of the first.
struct Shape {
  uint64_t rows = 1;
  uint64_t cols = 1;
};

std::optional<Shape> shape_of(const EvalResult& r) {
  constexpr uint64_t kCap = std::numeric_limits<uint32_t>::max();
  if (r.is_ranges()) {
    if (r.ranges().size() != 1) return std::nullopt;
    const RangeRef& a = r.ranges().front().range;
    return Shape{a.rows(), a.cols()};
  }
  if (r.is_lambda()) return std::nullopt;
  if (r.value().is_array())
    return Shape{std::min<uint64_t>(r.value().as_array().rows, kCap),
                 std::min<uint64_t>(r.value().as_array().cols, kCap)};
  return Shape{};
}

SheetRange resized(const SheetRange& area, Shape shape) {
  const CellRef s = area.range.start;
  const uint64_t rows = std::max<uint64_t>(shape.rows, 1);
  const uint64_t cols = std::max<uint64_t>(shape.cols, 1);
  const uint32_t last_row = static_cast<uint32_t>(std::min<uint64_t>(s.row + rows - 1, kMaxRow));
  const uint32_t last_col = static_cast<uint32_t>(std::min<uint64_t>(s.col + cols - 1, kMaxCol));
  return {RangeRef::from_corners(s.row, s.col, last_row, last_col), area.sheet};
}

EvalResult general_call(Evaluator& ev, const FunctionSpec& spec, std::string_view name,
                        std::span<const FormulaExpr> args) {
  const bool resize_third = (name == "SUMIF" || name == "AVERAGEIF") && args.size() == 3;
  const bool database = spec.category == FunctionCategory::Database;
  std::optional<Shape> shape;
  std::optional<SheetRange> criteria;
  std::vector<FunctionArg> prepared;
  prepared.reserve(args.size());
  for (size_t k = 0; k < args.size(); ++k) {
    EvalResult r = ev.evaluate_child(args[k]);
    if (database && k == 2 && r.is_ranges() && r.ranges().size() == 1) criteria = r.ranges().front();
    if (resize_third) {
      if (k == 0) shape = shape_of(r);
      if (k == 2 && shape && r.is_ranges() && r.ranges().size() == 1)
        r = resized(r.ranges().front(), *shape);
    }
    prepared.push_back(to_function_arg(ev, std::move(r)));
  }
  FunctionContext ctx(ev, criteria);
  return dispatch_function_call(spec, prepared, ctx);
}

// SUM, COUNT, AVERAGE, MIN and MAX stream the stored cells of their
// references.
enum class AggregateMode : uint8_t { Sum, Count, Average, Min, Max };

bool range_fast_paths = true;

struct Accumulator {
  double sum = 0;
  uint64_t count = 0;
  double best = 0;  // MIN and MAX: the extreme so far

  void add_count(uint64_t n) noexcept {
    if (__builtin_add_overflow(count, n, &count)) count = std::numeric_limits<uint64_t>::max();
  }
};

// Whether an aggregate may stream the area: the general read would give
// its values, not #NUM! for an area too large (which only a used area of
// more cells than an array holds can make it).
bool streamable(Evaluator& ev, const SheetRange& area) {
  return area.range.rows() * area.range.cols() <= kMaxEvalArrayCells || range_read_area(ev, area).has_value();
}

class DirectAggregation {
public:
  DirectAggregation(Evaluator& ev, AggregateMode mode) : ev_(ev), mode_(mode) {
    if (mode == AggregateMode::Min) acc_.best = std::numeric_limits<double>::infinity();
    if (mode == AggregateMode::Max) acc_.best = -std::numeric_limits<double>::infinity();
  }

  EvalResult run(std::span<const FormulaExpr> args) {
    for (const FormulaExpr& arg : args) {
      EvalResult r = ev_.evaluate_child(arg);
      if (r.is_ranges()) {
        for (const SheetRange& area : r.ranges()) note(area_outcome(area));
      } else {
        note(one_value({ev_.result_to_value(std::move(r)), false}));
      }
    }
    if (pending_) return EvalResult::error(*pending_);
    switch (mode_) {
      case AggregateMode::Sum: return finish(acc_.sum);
      case AggregateMode::Count: return Value::number(static_cast<double>(acc_.count));
      case AggregateMode::Average:
        if (acc_.count == 0) return EvalResult::error(CellError::Div0);
        return finish(acc_.sum / static_cast<double>(acc_.count));
      case AggregateMode::Min:
      case AggregateMode::Max: return extreme();
    }
    return EvalResult::error(CellError::Value);
  }

private:
  bool extreme_mode() const noexcept { return mode_ == AggregateMode::Min || mode_ == AggregateMode::Max; }

  static EvalResult finish(double d) {
    if (!std::isfinite(d)) return EvalResult::error(CellError::Num);
    return Value::number(d == 0 ? 0.0 : d);
  }

  // MIN and MAX: the arguments that were not streamed go to the function
  // itself, with the extreme of the streamed numbers as one more number.
  EvalResult extreme() {
    if (kept_.empty()) return acc_.count == 0 ? Value::number(0) : finish(acc_.best);
    if (acc_.count > 0) kept_.push_back({Value::number(acc_.best), false});
    const FunctionSpec* spec = ev_.host.functions().lookup(mode_ == AggregateMode::Min ? "MIN" : "MAX");
    if (!spec) return EvalResult::error(CellError::Name);
    FunctionContext ctx(ev_);
    return dispatch_function_call(*spec, kept_, ctx);
  }

  void note(std::optional<CellError> outcome) {
    if (outcome && !pending_) pending_ = outcome;
  }

  std::optional<CellError> area_outcome(const SheetRange& area) {
    if (area.range.start != area.range.end && streamable(ev_, area)) {
      std::optional<CellError> stop;
      bool streamed = false;
      Accumulator& acc = acc_;
      // What a walk does with a value that is no number: an error stops it
      // (kept in `stop`) unless errors are only passed over (COUNT).
      const auto stop_at_error = [&stop](bool passes_errors) {
        return [&stop, passes_errors](const Value& v) -> bool {
          if (v.is_error() && !passes_errors) {
            stop = v.as_error();
            return false;
          }
          return true;
        };
      };
      switch (mode_) {
        case AggregateMode::Sum:
        case AggregateMode::Average:
        case AggregateMode::Count: {
          const bool counting = mode_ == AggregateMode::Count;
          // A part of a column the host keeps exact running totals of:
          // the same count, first error and sum (added to nothing yet, so
          // the exact sum is the one added in row order).
          if (counting || acc.sum == 0) {
            if (const std::optional<RangeRef> part = totals_part(area.range)) {
              const EvalHost::StoredTotals t = ev_.host.stored_column_totals(area.sheet, *part);
              if (t.known) {
                if (t.error && !counting) return t.error;
                acc.sum += t.sum;
                acc.add_count(t.count);
                return std::nullopt;
              }
            }
          }
          // The numbers in the order the walk gives them, as one by one.
          streamed = ev_.host.visit_number_runs(
              area.sheet, area.range,
              [&](const double* values, size_t n) {
                double sum = acc.sum;
                for (size_t i = 0; i < n; ++i) sum += values[i];
                acc.sum = sum;
                acc.add_count(n);
              },
              stop_at_error(counting));
          break;
        }
        case AggregateMode::Min:
        case AggregateMode::Max: {
          // As MIN and MAX compare: a NaN is passed over.
          const bool largest = mode_ == AggregateMode::Max;
          streamed = ev_.host.visit_number_runs(
              area.sheet, area.range,
              [&](const double* values, size_t n) {
                double best = acc.best;
                if (largest) {
                  for (size_t i = 0; i < n; ++i)
                    if (values[i] > best) best = values[i];
                } else {
                  for (size_t i = 0; i < n; ++i)
                    if (values[i] < best) best = values[i];
                }
                acc.best = best;
                acc.add_count(n);
              },
              stop_at_error(false));
          break;
        }
      }
      if (streamed) return stop;
    }
    return one_value({ev_.range_to_value(area), true});
  }

  std::optional<CellError> one_value(FunctionArg arg) {
    const FunctionRegistry& reg = ev_.host.functions();
    std::span<const FunctionArg> one(&arg, 1);
    if (extreme_mode()) {
      // An argument's error does not depend on the others: found here, in
      // argument order, the rest is left for the end.
      const FunctionSpec* spec = reg.lookup(mode_ == AggregateMode::Min ? "MIN" : "MAX");
      if (!spec) return CellError::Name;
      FunctionContext ctx(ev_);
      Value v = dispatch_function_call(*spec, one, ctx);
      if (v.is_error()) return v.as_error();
      kept_.push_back(std::move(arg));
      return std::nullopt;
    }
    if (mode_ != AggregateMode::Count) {
      double s = 0;
      if (std::optional<CellError> e = number_of("SUM", one, s)) return e;
      acc_.sum += s;
    }
    if (mode_ != AggregateMode::Sum) {
      double c = 0;
      if (std::optional<CellError> e = number_of("COUNT", one, c)) return e;
      acc_.add_count(!(c > 0) ? 0 : c >= 1.8446744073709552e19 ? std::numeric_limits<uint64_t>::max()
                                                                 : static_cast<uint64_t>(c));
    }
    return std::nullopt;
  }

  // The number the function `name` gives for the one argument `one`, or the
  // error it stops with (#VALUE! for another value, #NAME? for no function).
  std::optional<CellError> number_of(std::string_view name, std::span<const FunctionArg> one, double& out) {
    const FunctionSpec* spec = ev_.host.functions().lookup(name);
    if (!spec) return CellError::Name;
    FunctionContext ctx(ev_);
    Value v = dispatch_function_call(*spec, one, ctx);
    if (!v.is_number()) return v.is_error() ? v.as_error() : CellError::Value;
    out = v.as_number();
    return std::nullopt;
  }

  Evaluator& ev_;
  AggregateMode mode_;
  Accumulator acc_;
  std::optional<CellError> pending_;
  std::vector<FunctionArg> kept_;  // MIN and MAX: the arguments not streamed
};

// The value of an aggregate (SUM, COUNT, AVERAGE) of one area from the
// totals the host gave for it, as DirectAggregation::run finishes it.
Value aggregate_of_totals(AggregateMode mode, const EvalHost::StoredTotals& t) {
  const auto finish = [](double d) {
    if (!std::isfinite(d)) return Value::error(CellError::Num);
    return Value::number(d == 0 ? 0.0 : d);
  };
  if (mode == AggregateMode::Count) return Value::number(double(t.count));
  if (t.error) return Value::error(*t.error);
  if (mode == AggregateMode::Sum) return finish(t.sum);
  if (t.count == 0) return Value::error(CellError::Div0);
  return finish(t.sum / double(t.count));
}

// The general call of a function whose arguments are evaluated already.
EvalResult dispatch_evaluated(Evaluator& ev, const FunctionSpec& spec, std::vector<EvalResult>&& evaluated) {
  std::vector<FunctionArg> prepared;
  prepared.reserve(evaluated.size());
  for (EvalResult& r : evaluated) prepared.push_back(to_function_arg(ev, std::move(r)));
  FunctionContext ctx(ev);
  return dispatch_function_call(spec, prepared, ctx);
}

// SUMPRODUCT of references to areas of one shape reads the areas' stored
// cells by position instead of building their arrays, the numbers a run
// at a time (EvalHost::visit_placed_runs): per position a number
// or, for anything else, the kind the function tells apart (an error ends
// the call; text, logicals and empty cells make the product 0). The sum runs
// over the positions in the function's order with the function's
// arithmetic. Any other argument, or an area the host cannot stream, sends
// the call the general way with the arguments already evaluated.
class DirectSumProduct {
public:
  explicit DirectSumProduct(Evaluator& ev) : ev_(ev) {}

  EvalResult run(const FunctionSpec& spec, std::span<const FormulaExpr> args) {
    std::vector<EvalResult> evaluated;
    evaluated.reserve(args.size());
    for (const FormulaExpr& arg : args) evaluated.push_back(ev_.evaluate_child(arg));
    if (auto fast = streamed(evaluated)) return *fast;
    return dispatch_evaluated(ev_, spec, std::move(evaluated));
  }

private:
  enum Kind : uint8_t { kZero = 0, kNumber = 1, kError = 2 };

  // One area's cells by position: numbers, and the kind of each position.
  struct Operand {
    std::vector<double> number;
    std::vector<uint8_t> kind;
  };

  std::optional<EvalResult> streamed(const std::vector<EvalResult>& evaluated) {
    if (evaluated.empty()) return std::nullopt;
    std::vector<std::pair<uint64_t, RangeRef>> areas;
    areas.reserve(evaluated.size());
    for (const EvalResult& r : evaluated) {
      if (!r.is_ranges() || r.ranges().size() != 1) return std::nullopt;
      const SheetRange& area = r.ranges().front();
      if (area.range.start == area.range.end) return std::nullopt;
      const std::optional<RangeRef> read = range_read_area(ev_, area);
      if (!read) return std::nullopt;
      const RangeRef norm = RangeRef::from_corners(read->start.row, read->start.col, read->end.row, read->end.col);
      areas.emplace_back(area.sheet, norm);
    }
    const uint64_t rows = areas.front().second.rows(), cols = areas.front().second.cols();
    for (const auto& [sheet, range] : areas)
      if (range.rows() != rows || range.cols() != cols) return std::nullopt;  // the function's #VALUE!
    const size_t cells = size_t(rows * cols);
    std::vector<Operand> ops(areas.size());
    bool all_numbers = true;
    for (size_t k = 0; k < areas.size(); ++k) {
      const auto& [sheet, range] = areas[k];
      Operand& op = ops[k];
      op.number.assign(cells, 0.0);
      op.kind.assign(cells, kZero);
      size_t numbers = 0;
      const bool ok = visit_placed_positions(
          ev_.host, sheet, range,
          [&](size_t p, const double* values, size_t n) {
            numbers += n;
            std::memcpy(&op.number[p], values, n * sizeof(double));
            std::memset(&op.kind[p], kNumber, n);
          },
          [&](size_t p, const Value& v) {
            if (v.is_error()) {
              op.kind[p] = kError;
              op.number[p] = double(uint8_t(v.as_error()));
            }
            return true;
          });
      if (!ok) return std::nullopt;
      all_numbers = all_numbers && numbers == cells;
    }
    double total = 0;
    if (all_numbers) {
      // Every position a number in every area: the products without the
      // tests of the kinds.
      for (size_t p = 0; p < cells; ++p) {
        double product = 1;
        for (const Operand& op : ops) product *= op.number[p];
        total += product;
      }
    } else {
      for (size_t p = 0; p < cells; ++p) {
        double product = 1;
        for (const Operand& op : ops) {
          switch (op.kind[p]) {
            case kNumber: product *= op.number[p]; break;
            case kError: return EvalResult::error(CellError(uint8_t(op.number[p])));
            default: product = 0; break;
          }
        }
        total += product;
      }
    }
    if (!std::isfinite(total)) return EvalResult::error(CellError::Num);
    return EvalResult(Value::number(total == 0 ? 0.0 : total));
  }

  Evaluator& ev_;
};

// COUNTIF, and SUMIF and AVERAGEIF without a value range of their own,
// over a reference to one area with a criterion given as a value (not an
// array, not a reference): the area's stored cells are tested one by one
// with the functions' own test, and its empty cells once for all. Cells are
// taken in the functions' order (row by row), so a sum adds in the same
// order and the first error picked is the same. Anything else goes the
// general way with the arguments already evaluated.
enum class IfMode : uint8_t { Count, Sum, Average };

EvalResult direct_single_criterion(Evaluator& ev, const FunctionSpec& spec, IfMode mode,
                                   std::span<const FormulaExpr> args) {
  std::vector<EvalResult> evaluated;
  evaluated.reserve(args.size());
  for (const FormulaExpr& arg : args) evaluated.push_back(ev.evaluate_child(arg));
  if (evaluated.size() != 2 || !evaluated[0].is_ranges() || evaluated[0].ranges().size() != 1 ||
      evaluated[1].kind() != EvalResult::Kind::Value || evaluated[1].value().is_array())
    return dispatch_evaluated(ev, spec, std::move(evaluated));
  const SheetRange& area = evaluated[0].ranges().front();
  const std::optional<RangeRef> read = area.range.start != area.range.end ? range_read_area(ev, area) : std::nullopt;
  if (!read) return dispatch_evaluated(ev, spec, std::move(evaluated));
  auto criterion = CellCriterion::parse(evaluated[1].value());
  if (!criterion) return dispatch_evaluated(ev, spec, std::move(evaluated));
  const RangeRef norm = RangeRef::from_corners(read->start.row, read->start.col, read->end.row, read->end.col);
  uint64_t stored = 0, count = 0;
  double sum = 0;
  std::optional<CellError> failed;
  // A count the host may keep for the pass, by the criterion given.
  const EvalHost::StoredCount counted =
      mode == IfMode::Count
          ? ev.host.count_stored_cells(area.sheet, norm, evaluated[1].value(),
                                       [&](const Value& v) { return criterion->matches(v); })
          : EvalHost::StoredCount{};
  if (counted.known) {
    stored = counted.stored;
    count = counted.met;
  }
  const bool ok = counted.known || ev.host.visit_stored_cells(area.sheet, norm, [&](uint32_t, uint32_t, const Value& v) {
    ++stored;
    if (!criterion->matches(v)) return true;
    if (mode == IfMode::Count) {
      ++count;
    } else if (v.is_number()) {
      sum += v.as_number();
      ++count;
    } else if (v.is_error()) {
      failed = v.as_error();
      return false;
    }
    return true;
  });
  if (!ok) return dispatch_evaluated(ev, spec, std::move(evaluated));
  if (failed) return EvalResult::error(*failed);
  // The empty cells: counted when the criterion takes them; a sum passes
  // them over.
  if (mode == IfMode::Count && criterion->matches(Value())) count += norm.rows() * norm.cols() - stored;
  const auto finish = [](double d) -> EvalResult {
    if (!std::isfinite(d)) return EvalResult::error(CellError::Num);
    return Value::number(d == 0 ? 0.0 : d);
  };
  switch (mode) {
    case IfMode::Count: return finish(double(count));
    case IfMode::Sum: return finish(sum);
    case IfMode::Average:
      if (count == 0) return EvalResult::error(CellError::Div0);
      return finish(sum / double(count));
  }
  return EvalResult::error(CellError::Value);
}

// The multi-criteria functions (SUMIFS, COUNTIFS, AVERAGEIFS, MAXIFS,
// MINIFS), and SUMIF and AVERAGEIF with a range of values, over references
// to single areas with each criterion one value (typed, computed or in one
// cell): every range is read by position straight from the cell store, its
// numbers a run at a time (EvalHost::visit_placed_runs), each criterion
// tested on every cell of its range and once for all the empty cells. The
// arguments are evaluated and read one after the other as the general call
// does. The numbers picked are then taken row by row in the functions'
// order with their arithmetic (so a sum adds in the same order and the
// first error met is the same). A range that reads as stored (no formula
// to evaluate in it) may be read only at the positions still picked, as
// the functions test a criterion only where the ones before matched.
// Whatever the walk does not answer (an array of criteria, an area the host
// cannot stream, shapes that differ, a criteria text long enough to be cut
// or refused) goes the general way, with the ranges read so far handed over
// as the arrays they read as.
class DirectCriteria {
public:
  // `single`: SUMIF or AVERAGEIF (range, criterion, values).
  DirectCriteria(Evaluator& ev, const FunctionSpec& spec, CriteriaTotal mode, bool single)
      : ev_(ev), spec_(spec), mode_(mode), single_(single) {}

  EvalResult run(std::span<const FormulaExpr> args) {
    args_ = args;
    const size_t first = mode_ == CriteriaTotal::Count ? 0 : 1;
    if (single_ ? args.size() != 3 : args.size() < first + 2 || (args.size() - first) % 2 != 0) return general(0);
    if (auto planned = upfront(first)) return std::move(*planned);
    seen_.clear();
    areas_.resize(args.size());
    for (size_t k = 0; k < args.size(); ++k) {
      seen_.push_back(ev_.evaluate_child(args[k]));
      if (single_ && k == 0) shape_ = shape_of(seen_.back());
      if (single_ && k == 2) {
        if (!shape_ || !seen_.back().is_ranges() || seen_.back().ranges().size() != 1) return general(k + 1);
        seen_.back() = resized(seen_.back().ranges().front(), *shape_);
      }
      if (!take(k, first)) return general(k + 1);
    }
    return single_ ? single_result() : ifs_result();
  }

private:
  // kErrorCode: an error whose code stands in place of the number.
  enum Kind : uint8_t { kEmpty = 0, kNumber = 1, kError = 2, kOther = 3, kErrorCode = 4 };

  // One area's cells by position, row by row: a number, or for an error
  // and any other stored value its place in `others`.
  struct AreaCells {
    bool read = false;
    uint64_t rows = 0;
    uint64_t cols = 0;
    std::vector<double> number;
    std::vector<uint8_t> kind;
    std::vector<Value> others;

    Value value_at(size_t p) const {
      switch (kind[p]) {
        case kEmpty: return Value();
        case kNumber: return Value::number(number[p]);
        case kErrorCode: return Value::error(CellError(uint8_t(number[p])));
        default: return others[size_t(number[p])];
      }
    }
  };

  // The common call: references to areas and criteria that are constants
  // or constant cells. Nothing is read to evaluate them, so every criterion
  // is known, and every shape checked, before any range is read: a range
  // of criteria is tested as it is walked, its cells never kept. None when
  // the call is not of this kind (and nothing was read).
  std::optional<EvalResult> upfront(size_t first) {
    const size_t n = args_.size();
    const auto is_criterion = [&](size_t k) { return single_ ? k == 1 : k >= first && (k - first) % 2 == 1; };
    for (size_t k = 0; k < n; ++k) {
      const ExprKind kind = args_[k].kind();
      if (kind == ExprKind::Ref) continue;
      if (!is_criterion(k)) return std::nullopt;
      if (kind != ExprKind::Number && kind != ExprKind::Text && kind != ExprKind::Bool && kind != ExprKind::Error)
        return std::nullopt;
    }
    for (size_t k = 0; k < n; ++k) seen_.push_back(ev_.evaluate_child(args_[k]));
    if (single_) {
      shape_ = shape_of(seen_[0]);
      if (!shape_ || !seen_[2].is_ranges() || seen_[2].ranges().size() != 1) return std::nullopt;
      seen_[2] = resized(seen_[2].ranges().front(), *shape_);
    }
    std::vector<CellCriterion> criteria;
    std::vector<std::pair<uint64_t, RangeRef>> areas(n);
    for (size_t k = 0; k < n; ++k) {
      const EvalResult& r = seen_[k];
      if (is_criterion(k)) {
        if (r.is_ranges()) {
          // A cell holding a constant: read without evaluating anything.
          if (r.ranges().size() != 1 || r.ranges().front().range.start != r.ranges().front().range.end)
            return std::nullopt;
          const SheetRange& at = r.ranges().front();
          const Sheet* sheet = ev_.workbook().sheet(at.sheet);
          const CellPtr cell = sheet ? sheet->cell_at(at.range.start.row, at.range.start.col) : CellPtr();
          if (!cell || cell->formula || cell->value.is_empty()) return std::nullopt;
        }
        const Value written = to_function_arg(ev_, EvalResult(r)).value;
        if (written.is_array()) return std::nullopt;
        if (written.is_text() && written.as_text().size() > kLongestPlainCriterion) return std::nullopt;
        auto parsed = CellCriterion::parse(written);
        if (!parsed) return std::nullopt;
        criteria.push_back(std::move(*parsed));
        continue;
      }
      if (!r.is_ranges() || r.ranges().size() != 1) return std::nullopt;
      const SheetRange& area = r.ranges().front();
      if (area.range.start == area.range.end) return std::nullopt;
      const std::optional<RangeRef> read = range_read_area(ev_, area);
      if (!read) return std::nullopt;
      areas[k] = {area.sheet, RangeRef::from_corners(read->start.row, read->start.col, read->end.row, read->end.col)};
      if (!single_ && (areas[k].second.rows() != areas[0].second.rows() ||
                       areas[k].second.cols() != areas[0].second.cols()))
        return std::nullopt;
    }
    // The ranges in argument order.
    areas_.assign(n, AreaCells());
    size_t pair = 0;
    for (size_t k = 0; k < n; ++k) {
      if (is_criterion(k)) continue;
      const bool values = single_ ? k == 2 : mode_ != CriteriaTotal::Count && k == 0;
      const auto [sheet, norm] = areas[k];
      bool ok = true;
      if (values) {
        // A range that reads as stored is read last, only where picked.
        if (ev_.host.reads_stored_values(sheet, norm)) {
          deferred_ = {sheet, norm};
        } else {
          ok = read_values(sheet, norm, areas_[k]);
        }
      } else if (!mask_.empty() && picked_ * 4 < mask_.size() && ev_.host.reads_stored_values(sheet, norm)) {
        test_picked(sheet, norm, criteria[pair++]);
      } else {
        ok = test(sheet, norm, criteria[pair++]);
      }
      if (!ok) {
        // A range the host cannot stream: the general call.
        std::vector<FunctionArg> prepared;
        prepared.reserve(n);
        for (size_t j = 0; j < n; ++j) prepared.push_back(to_function_arg(ev_, std::move(seen_[j])));
        FunctionContext ctx(ev_);
        return dispatch_function_call(spec_, prepared, ctx);
      }
    }
    if (!single_) return ifs_result();
    areas_[0].rows = areas[0].second.rows();
    areas_[0].cols = areas[0].second.cols();
    return single_result();
  }

  // A value range: its numbers and errors by position (the error's code in
  // place of the number); nothing else is picked.
  bool read_values(uint64_t sheet, const RangeRef& norm, AreaCells& out) {
    const uint64_t cols = norm.cols();
    const size_t cells = size_t(norm.rows() * cols);
    out.rows = norm.rows();
    out.cols = cols;
    // Made at the first cell offered: a declined read costs nothing.
    const auto ready = [&] {
      if (!out.kind.empty()) return;
      out.number.assign(cells, 0.0);
      out.kind.assign(cells, kEmpty);
    };
    const bool ok = visit_placed_positions(
        ev_.host, sheet, norm,
        [&](size_t p, const double* values, size_t n) {
          ready();
          std::memcpy(&out.number[p], values, n * sizeof(double));
          std::memset(&out.kind[p], kNumber, n);
        },
        [&](size_t p, const Value& v) {
          if (!v.is_error()) return true;
          ready();
          out.kind[p] = kErrorCode;
          out.number[p] = double(uint8_t(v.as_error()));
          return true;
        });
    if (ok) ready();
    return ok;
  }

  // A range of criteria tested as it is walked, its matches folded into
  // the mask; as the functions test, a cell is tested only where every
  // criterion before matched.
  bool test(uint64_t sheet, const RangeRef& norm, const CellCriterion& c) {
    const uint64_t cols = norm.cols();
    const size_t cells = size_t(norm.rows() * cols);
    const bool first = mask_.empty();
    const uint8_t empty = c.matches(Value()) ? 1 : 0;
    // The first range's matches go straight to the mask. Made at the first
    // cell offered: a declined read costs nothing.
    std::vector<uint8_t> kept;
    std::vector<uint8_t>& hits = first ? mask_ : kept;
    const auto ready = [&] {
      if (hits.empty()) hits.assign(cells, empty);
    };
    const bool ok = visit_placed_positions(
        ev_.host, sheet, norm,
        [&](size_t p, const double* values, size_t n) {
          ready();
          uint8_t* hit = &hits[p];
          if (first) {
            for (size_t i = 0; i < n; ++i) hit[i] = c.matches(Value::number(values[i])) ? 1 : 0;
            return;
          }
          const uint8_t* wanted = &mask_[p];
          for (size_t i = 0; i < n; ++i) hit[i] = wanted[i] && c.matches(Value::number(values[i])) ? 1 : 0;
        },
        [&](size_t p, const Value& v) {
          ready();
          hits[p] = (first || mask_[p]) && c.matches(v) ? 1 : 0;
          return true;
        });
    if (!ok) return false;
    ready();
    picked_ = 0;
    if (first) {
      for (size_t p = 0; p < cells; ++p) picked_ += mask_[p];
    } else {
      for (size_t p = 0; p < cells; ++p) picked_ += mask_[p] &= hits[p];
    }
    return true;
  }

  // A range of criteria that reads as stored, few of its positions still
  // picked: only those cells read and tested.
  void test_picked(uint64_t sheet, const RangeRef& norm, const CellCriterion& c) {
    const uint64_t cols = norm.cols();
    picked_ = 0;
    for (size_t p = 0; p < mask_.size(); ++p) {
      if (!mask_[p]) continue;
      const Value v = ev_.host.cell_value(sheet, norm.start.row + uint32_t(p / cols), norm.start.col + uint32_t(p % cols));
      mask_[p] = c.matches(v) ? 1 : 0;
      picked_ += mask_[p];
    }
  }

  // Argument k, just evaluated: read or taken as its role asks.
  bool take(size_t k, size_t first) {
    if (single_) {
      switch (k) {
        case 0: return read(k);
        case 1: return criterion(k, areas_[0]);
        default: return read(k);
      }
    }
    if (k < first) return read(k);
    if ((k - first) % 2 == 0) {
      if (!read(k)) return false;
      const AreaCells& values = areas_[0];  // the value range, or COUNTIFS's first range
      return areas_[k].rows == values.rows && areas_[k].cols == values.cols;
    }
    return criterion(k, areas_[k - 1]);
  }

  // Argument k: a reference to one area of more than one cell that the
  // host streams.
  bool read(size_t k) {
    const EvalResult& r = seen_[k];
    if (!r.is_ranges() || r.ranges().size() != 1) return false;
    const SheetRange& area = r.ranges().front();
    if (area.range.start == area.range.end) return false;
    const std::optional<RangeRef> read = range_read_area(ev_, area);
    if (!read) return false;
    const RangeRef norm = RangeRef::from_corners(read->start.row, read->start.col, read->end.row, read->end.col);
    AreaCells& out = areas_[k];
    const uint64_t cols = norm.cols();
    const size_t cells = size_t(norm.rows() * cols);
    out.rows = norm.rows();
    out.cols = cols;
    out.number.assign(cells, 0.0);
    out.kind.assign(cells, kEmpty);
    out.read = visit_placed_positions(
        ev_.host, area.sheet, norm,
        [&](size_t p, const double* values, size_t n) {
          std::memcpy(&out.number[p], values, n * sizeof(double));
          std::memset(&out.kind[p], kNumber, n);
        },
        [&](size_t p, const Value& v) {
          if (v.is_empty()) return true;
          out.kind[p] = v.is_error() ? kError : kOther;
          out.number[p] = double(out.others.size());
          out.others.push_back(v);
          return true;
        });
    return out.read;
  }

  // Argument k, the criterion of `range`: its matches folded into the
  // mask. One value (an array would be lifted); a text long enough to be
  // refused by one pair or cut by several is left to the functions.
  bool criterion(size_t k, const AreaCells& range) {
    criteria_.resize(k + 1);
    criteria_[k] = to_function_arg(ev_, EvalResult(seen_[k]));
    const Value& written = criteria_[k]->value;
    if (written.is_array()) return false;
    if (written.is_text() && written.as_text().size() > kLongestPlainCriterion) return false;
    auto parsed = CellCriterion::parse(written);
    if (!parsed) return false;
    const CellCriterion& c = *parsed;
    const size_t cells = range.kind.size();
    if (mask_.empty()) mask_.assign(cells, 1);
    const uint8_t empty = c.matches(Value()) ? 1 : 0;
    for (size_t p = 0; p < cells; ++p) {
      if (!mask_[p]) continue;
      switch (range.kind[p]) {
        case kEmpty: mask_[p] = empty; break;
        case kNumber: mask_[p] = c.matches(Value::number(range.number[p])); break;
        default: mask_[p] = c.matches(range.others[size_t(range.number[p])]); break;
      }
    }
    return true;
  }

  // The value cell at position p of a matching position: a number picked,
  // an error the result, anything else passed over.
  static std::optional<CellError> pick(CriteriaTally& t, const AreaCells& values, size_t p) {
    switch (values.kind[p]) {
      case kNumber: t.add(values.number[p]); return std::nullopt;
      case kError: return values.others[size_t(values.number[p])].as_error();
      case kErrorCode: return CellError(uint8_t(values.number[p]));
      default: return std::nullopt;
    }
  }

  // The value cell at position q of the value range, picked into `t`:
  // read now when the range reads as stored, else from its cells read.
  std::optional<CellError> take(CriteriaTally& t, const AreaCells& values, size_t q) {
    if (!deferred_) return pick(t, values, q);
    const auto& [sheet, norm] = *deferred_;
    const uint64_t cols = norm.cols();
    const Value v = ev_.host.cell_value(sheet, norm.start.row + uint32_t(q / cols), norm.start.col + uint32_t(q % cols));
    if (v.is_error()) return v.as_error();
    if (v.is_number()) t.add(v.as_number());
    return std::nullopt;
  }

  EvalResult ifs_result() {
    const size_t cells = mask_.size();
    if (mode_ == CriteriaTotal::Count) {
      uint64_t count = 0;
      for (size_t p = 0; p < cells; ++p) count += mask_[p];
      return finish(double(count));
    }
    const AreaCells& values = areas_[0];
    CriteriaTally t;
    for (size_t p = 0; p < cells; ++p) {
      if (!mask_[p]) continue;
      if (auto failed = take(t, values, p)) return EvalResult::error(*failed);
    }
    return result(t);
  }

  // SUMIF and AVERAGEIF: the value range paired with the criteria range
  // from its top-left corner; a position beyond its rows or columns is
  // passed over.
  EvalResult single_result() {
    const AreaCells& values = areas_[2];
    const uint64_t value_rows = deferred_ ? deferred_->second.rows() : values.rows;
    const uint64_t value_cols = deferred_ ? deferred_->second.cols() : values.cols;
    CriteriaTally t;
    const uint64_t rows = areas_[0].rows, cols = areas_[0].cols;
    for (uint64_t r = 0; r < rows; ++r) {
      for (uint64_t c = 0; c < cols; ++c) {
        if (!mask_[size_t(r * cols + c)] || r >= value_rows || c >= value_cols) continue;
        if (auto failed = take(t, values, size_t(r * value_cols + c))) return EvalResult::error(*failed);
      }
    }
    return result(t);
  }

  EvalResult result(const CriteriaTally& t) const {
    const std::expected<double, CellError> total = t.total(mode_);
    if (!total) return EvalResult::error(total.error());
    return finish(*total);
  }

  static EvalResult finish(double d) {
    if (!std::isfinite(d)) return EvalResult::error(CellError::Num);
    return Value::number(d == 0 ? 0.0 : d);
  }

  // The general call: the arguments before `next` as they were taken (a
  // range read as its array, a criterion as converted), the rest evaluated
  // and converted in turn.
  EvalResult general(size_t next) {
    std::vector<FunctionArg> prepared;
    prepared.reserve(args_.size());
    for (size_t k = 0; k < args_.size(); ++k) {
      if (k < next) {
        if (k < criteria_.size() && criteria_[k]) {
          prepared.push_back(std::move(*criteria_[k]));
          continue;
        }
        if (k < areas_.size() && areas_[k].read) {
          prepared.push_back({array_of(areas_[k]), true});
          continue;
        }
      }
      EvalResult r = k < next ? std::move(seen_[k]) : ev_.evaluate_child(args_[k]);
      if (single_ && k >= next) {
        if (k == 0) shape_ = shape_of(r);
        if (k == 2 && shape_ && r.is_ranges() && r.ranges().size() == 1) r = resized(r.ranges().front(), *shape_);
      }
      prepared.push_back(to_function_arg(ev_, std::move(r)));
    }
    FunctionContext ctx(ev_);
    return dispatch_function_call(spec_, prepared, ctx);
  }

  static Value array_of(const AreaCells& area) {
    std::vector<Value> values;
    values.reserve(area.kind.size());
    for (size_t p = 0; p < area.kind.size(); ++p) values.push_back(area.value_at(p));
    auto a = Array::from_rows(size_t(area.rows), size_t(area.cols), std::move(values));
    if (!a) return Value::error(CellError::Value);
    return Value::from_array(std::move(*a));
  }

  // The longest criteria text every caller parses alike (one pair refuses
  // a longer one, several cut it); in bytes, never fewer than its UTF-16
  // units.
  static constexpr size_t kLongestPlainCriterion = 255;

  Evaluator& ev_;
  const FunctionSpec& spec_;
  CriteriaTotal mode_;
  bool single_;
  std::span<const FormulaExpr> args_;
  std::vector<EvalResult> seen_;
  std::optional<Shape> shape_;
  std::vector<AreaCells> areas_;                     // per argument, the ranges read
  std::vector<std::optional<FunctionArg>> criteria_;  // per argument, the criteria converted
  std::vector<uint8_t> mask_;                        // the positions every criterion so far takes
  uint64_t picked_ = 0;                              // how many
  std::optional<std::pair<uint64_t, RangeRef>> deferred_;  // a value range read last
};

// VLOOKUP and HLOOKUP with an exact match, and MATCH with match type 0,
// over a reference to one area whose cells the pass reads as stored: the
// searched column (row) is answered by the host's index of its stored
// values and only the found cell is read, instead of the whole area as an
// array. The index gives what the functions' front-to-back scan gives; a
// lookup the index does not answer (wildcards, an array or an error to look
// for, any argument the functions would coerce) goes the general way, its
// arguments converted in their order. (A "*", "?" or "~" in a text makes
// the exact search a wildcard one.)
enum class LookupMode : uint8_t { Vertical, Horizontal, Match };

bool exact_flag(const Value& v) noexcept {
  return (v.is_bool() && !v.as_bool()) || (v.is_number() && v.as_number() == 0);
}

EvalResult direct_lookup(Evaluator& ev, const FunctionSpec& spec, LookupMode mode,
                         std::span<const FormulaExpr> args) {
  const size_t needed = mode == LookupMode::Match ? 3 : 4;
  if (args.size() != needed) {
    std::vector<EvalResult> evaluated;
    evaluated.reserve(args.size());
    for (const FormulaExpr& arg : args) evaluated.push_back(ev.evaluate_child(arg));
    return dispatch_evaluated(ev, spec, std::move(evaluated));
  }
  // The arguments, evaluated and converted in place (a lookup is called
  // too often to pay for vectors of them).
  std::array<EvalResult, 4> evaluated;
  for (size_t k = 0; k < needed; ++k) evaluated[k] = ev.evaluate_child(args[k]);
  if (!evaluated[1].is_ranges() || evaluated[1].ranges().size() != 1) {
    return dispatch_evaluated(ev, spec, std::vector<EvalResult>(std::make_move_iterator(evaluated.begin()),
                                                                std::make_move_iterator(evaluated.begin() + needed)));
  }
  const SheetRange area = evaluated[1].ranges().front();
  std::array<FunctionArg, 4> prepared;
  prepared[0] = to_function_arg(ev, std::move(evaluated[0]));
  const auto call = [&]() -> EvalResult {
    FunctionContext ctx(ev);
    return dispatch_function_call(spec, std::span<const FunctionArg>(prepared.data(), needed), ctx);
  };
  const auto general = [&]() -> EvalResult {
    for (size_t k = 1; k < needed; ++k) prepared[k] = to_function_arg(ev, std::move(evaluated[k]));
    return call();
  };
  const Value zero = Value::number(0);
  const Value& lookup = prepared[0].value.is_empty() ? zero : prepared[0].value;
  if (lookup.is_error() || !ExactMatchIndex::indexes(lookup) ||
      (lookup.is_text() && lookup.as_text().find_first_of("*?~") != std::string_view::npos))
    return general();
  // The area the general read would give (a large one cut to the used area).
  const std::optional<RangeRef> read = area.range.start != area.range.end ? range_read_area(ev, area) : std::nullopt;
  if (!read) return general();
  const RangeRef table = RangeRef::from_corners(read->start.row, read->start.col, read->end.row, read->end.col);
  const bool across = mode == LookupMode::Horizontal || (mode == LookupMode::Match && table.rows() == 1);
  if (mode == LookupMode::Match && table.rows() != 1 && table.cols() != 1) return general();
  const ExactMatchIndex* index = ev.host.stored_match_index(area.sheet, table, across);
  if (!index || index->size() != (across ? table.cols() : table.rows())) return general();
  // Reading the area evaluates nothing: converting the other arguments
  // before it keeps the order in which cells are evaluated.
  for (size_t k = 2; k < needed; ++k) prepared[k] = to_function_arg(ev, std::move(evaluated[k]));
  const auto whole_table = [&]() -> EvalResult {
    prepared[1] = FunctionArg{ev.range_to_value(area), true};
    return call();
  };
  const Value& flag = prepared[needed - 1].value;
  if (mode == LookupMode::Match ? !(flag.is_number() && flag.as_number() == 0) : !exact_flag(flag))
    return whole_table();
  if (mode == LookupMode::Match) {
    const std::optional<size_t> found = index->find(lookup, false);
    if (!found) return EvalResult::error(CellError::NA);
    return Value::number(double(*found) + 1);
  }
  const Value& column = prepared[2].value;
  if (!column.is_number()) return whole_table();
  const double x = column.as_number();
  if (!(x >= 1)) return EvalResult::error(CellError::Value);
  const double k = std::trunc(x);
  if (k > double(across ? table.rows() : table.cols())) return EvalResult::error(CellError::Ref);
  const std::optional<size_t> found = index->find(lookup, false);
  if (!found) return EvalResult::error(CellError::NA);
  const uint32_t step = uint32_t(k) - 1;
  const uint32_t row = across ? table.start.row + step : table.start.row + uint32_t(*found);
  const uint32_t col = across ? table.start.col + uint32_t(*found) : table.start.col + step;
  Value v = ev.host.cell_value(area.sheet, row, col);
  if (v.is_empty()) return Value::number(0);
  return v;
}

// COUNTA counts the values of a reference to one area through the host's
// count, which need not hand out the area's every row. Any other argument goes to the function itself,
// and the counts are added (COUNTA counts each argument on its own).
EvalResult direct_counta(Evaluator& ev, const FunctionSpec& spec, std::span<const FormulaExpr> args) {
  double counted = 0;
  std::vector<FunctionArg> rest;
  rest.reserve(args.size());
  for (const FormulaExpr& arg : args) {
    EvalResult r = ev.evaluate_child(arg);
    if (r.is_ranges() && r.ranges().size() == 1) {
      const SheetRange& area = r.ranges().front();
      // An area too large for an array reads as #NUM!, one value: left to
      // the function.
      if (area.range.start != area.range.end && area.range.rows() * area.range.cols() <= kMaxEvalArrayCells) {
        if (const auto n = ev.host.count_filled(area.sheet, area.range)) {
          counted += double(*n);
          continue;
        }
      }
    }
    rest.push_back(to_function_arg(ev, std::move(r)));
  }
  if (rest.empty()) return Value::number(counted);
  FunctionContext ctx(ev);
  Value v = dispatch_function_call(spec, rest, ctx);
  if (!v.is_number()) return v;
  return Value::number(v.as_number() + counted);
}

}  // namespace

namespace {

// A call with too few or too many arguments (a file's FLOOR(beta,1,2)) gives
// #VALUE!, unless an argument names what does not exist: its writer
// evaluated the arguments first, and the name's #NAME? is what it saved.
EvalResult wrong_argument_count(Evaluator& ev, std::span<const FormulaExpr> args) {
  for (const FormulaExpr& arg : args) {
    const EvalResult r = ev.evaluate_child(arg);
    if (r.is_error() && r.value().as_error() == CellError::Name) return r;
  }
  return EvalResult::error(CellError::Value);
}

}  // namespace

EvalResult call_function_by_name(Evaluator& ev, std::string_view name,
                                 std::span<const FormulaExpr> args) {
  const FunctionSpec* spec = ev.host.functions().lookup(name);
  if (!spec) {
    // Not a worksheet function: perhaps a name holding a lambda.
    EvalResult r = evaluate_name(ev, name);
    // A name that could not be evaluated for nesting too deep keeps its
    // #CALC!: a lambda name calling itself without end must end in #CALC!,
    // which IFERROR can catch, not in a misleading #NAME?.
    if (r.is_error() && r.value().as_error() == CellError::Calc) return r;
    if (!r.is_lambda()) return EvalResult::error(CellError::Name);
    const LambdaPtr keep = r.lambda();
    return apply_lambda(ev, *keep, args);
  }
  if (args.size() < spec->min_args || args.size() > spec->max_args) return wrong_argument_count(ev, args);
  if (!ev.charge(1)) return EvalResult::error(CellError::Calc);
  if (range_fast_paths) {
    if (spec->name == "SUM") return DirectAggregation(ev, AggregateMode::Sum).run(args);
    if (spec->name == "COUNT") return DirectAggregation(ev, AggregateMode::Count).run(args);
    if (spec->name == "AVERAGE") return DirectAggregation(ev, AggregateMode::Average).run(args);
    if (spec->name == "MIN") return DirectAggregation(ev, AggregateMode::Min).run(args);
    if (spec->name == "MAX") return DirectAggregation(ev, AggregateMode::Max).run(args);
    if (spec->name == "SUMPRODUCT") return DirectSumProduct(ev).run(*spec, args);
    if (spec->name == "COUNTA") return direct_counta(ev, *spec, args);
    if (spec->name == "VLOOKUP") return direct_lookup(ev, *spec, LookupMode::Vertical, args);
    if (spec->name == "HLOOKUP") return direct_lookup(ev, *spec, LookupMode::Horizontal, args);
    if (spec->name == "MATCH") return direct_lookup(ev, *spec, LookupMode::Match, args);
    if (spec->name == "COUNTIF") return direct_single_criterion(ev, *spec, IfMode::Count, args);
    if (spec->name == "SUMIF" && args.size() == 2) return direct_single_criterion(ev, *spec, IfMode::Sum, args);
    if (spec->name == "AVERAGEIF" && args.size() == 2)
      return direct_single_criterion(ev, *spec, IfMode::Average, args);
    if (spec->name == "SUMIF" && args.size() == 3)
      return DirectCriteria(ev, *spec, CriteriaTotal::Sum, true).run(args);
    if (spec->name == "AVERAGEIF" && args.size() == 3)
      return DirectCriteria(ev, *spec, CriteriaTotal::Average, true).run(args);
    if (spec->name == "SUMIFS") return DirectCriteria(ev, *spec, CriteriaTotal::Sum, false).run(args);
    if (spec->name == "COUNTIFS") return DirectCriteria(ev, *spec, CriteriaTotal::Count, false).run(args);
    if (spec->name == "AVERAGEIFS") return DirectCriteria(ev, *spec, CriteriaTotal::Average, false).run(args);
    if (spec->name == "MAXIFS") return DirectCriteria(ev, *spec, CriteriaTotal::Max, false).run(args);
    if (spec->name == "MINIFS") return DirectCriteria(ev, *spec, CriteriaTotal::Min, false).run(args);
  }
  return general_call(ev, *spec, name, args);
}

WindowAggregate window_aggregate(const FormulaExpr& root, const Reference*& ref) {
  if (root.kind() != ExprKind::Function) return WindowAggregate::None;
  const FunctionNode& f = root.as_function();
  if (f.args.size() != 1 || f.args[0].kind() != ExprKind::Ref) return WindowAggregate::None;
  const Reference& r = f.args[0].as_ref();
  if (r.kind == RefKind::Cell || r.sheet.kind() == SheetSpec::Kind::Range) return WindowAggregate::None;
  // As call_by_name dispatches the name: no form, no volatile function,
  // the registry's function of that name.
  const std::string_view name = f.name.view();
  if (is_volatile_name(name) || find_form(name)) return WindowAggregate::None;
  const FunctionSpec* spec = FunctionRegistry::global().lookup(name);
  if (!spec || spec->min_args > 1 || spec->max_args < 1) return WindowAggregate::None;
  ref = &r;
  if (spec->name == "SUM") return WindowAggregate::Sum;
  if (spec->name == "COUNT") return WindowAggregate::Count;
  if (spec->name == "AVERAGE") return WindowAggregate::Average;
  return WindowAggregate::None;
}

std::optional<Value> window_from_totals(EvalHost& host, WindowAggregate kind, uint64_t sheet, const RangeRef& area) {
  // DirectAggregation::area_outcome takes the totals for such an area, and
  // only with the short reads on; a single column is always streamable.
  if (!range_fast_paths || kind == WindowAggregate::None || area.start == area.end) return std::nullopt;
  if (&host.functions() != &FunctionRegistry::global()) return std::nullopt;
  const std::optional<RangeRef> part = totals_part(area);
  if (!part) return std::nullopt;
  const EvalHost::StoredTotals t = host.stored_column_totals(sheet, *part);
  if (!t.known) return std::nullopt;
  const AggregateMode mode = kind == WindowAggregate::Sum     ? AggregateMode::Sum
                             : kind == WindowAggregate::Count ? AggregateMode::Count
                                                              : AggregateMode::Average;
  return aggregate_of_totals(mode, t);
}

void use_range_fast_paths(bool on) noexcept { range_fast_paths = on; }
bool range_fast_paths_used() noexcept { return range_fast_paths; }

// ---------------------------------------------------------------------------
// Function context

bool FunctionContext::uses_1904_dates() const { return ev_.date_1904(); }
double FunctionContext::now() const { return ev_.host.now(); }
double FunctionContext::random() { return ev_.host.next_random(); }
bool FunctionContext::charge(uint64_t steps) { return ev_.charge(steps); }

const ExactMatchIndex* FunctionContext::exact_match_index(const Array& array, size_t column) {
  return ev_.host.exact_match_index(array, column);
}

std::optional<bool> FunctionContext::evaluate_criteria_formula(uint64_t row_offset, uint64_t col_offset,
                                                               const Value& database, uint64_t record) {
  if (!criteria_) return std::nullopt;
  const RangeRef& range = criteria_->range;
  if (row_offset > kMaxRow || col_offset > kMaxCol) return std::nullopt;
  auto cell = range.start.offset(static_cast<int64_t>(row_offset), static_cast<int64_t>(col_offset));
  if (!cell || !range.contains(*cell)) return std::nullopt;
  const Sheet* sheet = ev_.workbook().sheet(criteria_->sheet);
  if (!sheet) return std::nullopt;
  const CellPtr c = sheet->cell_at(cell->row, cell->col);
  if (!c || !c->formula) return std::nullopt;
  Shared<FormulaTree> tree = c->formula->shared_tree();
  const FormulaExpr* root = formula_expr(tree.get());
  if (!root) return std::nullopt;

  // The criterion is written for the first record and moves with the record.
  const int64_t shift = record == 0 ? -1 : static_cast<int64_t>(std::min<uint64_t>(record - 1, kMaxRow));
  FormulaExpr moved = shift_references(*root, shift, 0);

  // Each field's header names the record's value for the criterion.
  std::vector<NameBinding> fields;
  if (database.is_array()) {
    const Array& db = database.as_array();
    for (size_t col = 0; col < db.cols; ++col) {
      const Value header = db.get_broadcast(0, col);
      if (!header.is_text()) continue;
      std::string_view name = trim_unicode(header.as_text());
      if (name.empty()) continue;
      Value v;
      if (record < db.rows && col < db.cols && record * db.cols + col < db.data.size())
        v = db.data[record * db.cols + col];
      fields.push_back({std::string(name), EvalResult(std::move(v))});
    }
  }

  Evaluator inner(ev_.host, criteria_->sheet, cell->row, cell->col, ev_.calls);
  inner.bindings = std::move(fields);
  inner.depth = ev_.depth + 1;
  if (inner.depth > kMaxEvalDepth) return false;
  // Part of the calling evaluation: it draws on the same budget.
  inner.work_left = ev_.work_left;
  Value v = inner.result_to_value(inner.evaluate_expr(moved));
  ev_.work_left = inner.work_left;
  auto b = v.to_bool();
  return b ? *b : false;
}

}  // namespace tavix
