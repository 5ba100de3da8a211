// DSUM, DAVERAGE, DCOUNT, DCOUNTA, DGET, DMAX, DMIN, DPRODUCT, DSTDEV,
// DSTDEVP, DVAR and DVARP over the records that `select_database_records`
// selects. The aggregates read only the numbers of the field
// (`database_field_numbers`); texts, booleans, blanks and errors of the
// field are skipped without error.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/database.h"
#include "sheet/functions/detail/database_impl.h"
#include "sheet/functions/detail/stat_impl.h"

namespace tavix::database {
namespace {

// DCOUNT (numbers only) and DCOUNTA (every non-empty cell); without a field
// the count of selected records.
Value count_records(std::span<const FunctionArg> args, EvalContext& ctx, bool numbers_only) {
  const DatabaseSelection sel = select_database_records(args, ctx);
  if (sel.failed()) return Value::error(sel.field.error);
  if (sel.field.kind == DatabaseFieldKind::None) return finish_result(double(sel.records.size()));
  const Array& t = sel.rows();
  size_t n = 0;
  for (size_t j : sel.records) {
    const size_t i = j * t.cols + sel.field.column;
    const Value& cell = i < t.data.size() ? t.data[i] : Value();
    n += numbers_only ? cell.is_number() : !cell.is_empty();
  }
  return finish_result(double(n));
}

}  // namespace

Value fn_dsum(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(xs, database_field_numbers(args, ctx));
  return finish_result(stat::sum_in_order(xs));
}

Value fn_daverage(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(xs, database_field_numbers(args, ctx));
  if (xs.empty()) return Value::error(CellError::Div0);
  return finish_result(stat::sum_in_order(xs) / double(xs.size()));
}

Value fn_dcount(std::span<const FunctionArg> args, EvalContext& ctx) {
  return count_records(args, ctx, true);
}

Value fn_dcounta(std::span<const FunctionArg> args, EvalContext& ctx) {
  return count_records(args, ctx, false);
}

// The field value of the one selected record whose field is not blank.
Value fn_dget(std::span<const FunctionArg> args, EvalContext& ctx) {
  const DatabaseSelection sel = select_database_records(args, ctx);
  if (sel.failed()) return Value::error(sel.field.error);
  if (sel.field.kind == DatabaseFieldKind::None) return Value::error(CellError::Value);
  const Array& t = sel.rows();
  const Value* found = nullptr;
  for (size_t j : sel.records) {
    const size_t i = j * t.cols + sel.field.column;
    if (i >= t.data.size()) continue;
    const Value& cell = t.data[i];
    if (cell.is_empty() || (cell.is_text() && cell.as_text().empty())) continue;
    if (found) return Value::error(CellError::Num);
    found = &cell;
  }
  if (!found) return Value::error(CellError::Value);
  return finish_result(found->scalar_copy());
}

Value fn_dmax(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(xs, database_field_numbers(args, ctx));
  if (xs.empty()) return finish_result(0.0);
  return finish_result(*std::max_element(xs.begin(), xs.end()));
}

Value fn_dmin(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(xs, database_field_numbers(args, ctx));
  if (xs.empty()) return finish_result(0.0);
  return finish_result(*std::min_element(xs.begin(), xs.end()));
}

Value fn_dproduct(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(xs, database_field_numbers(args, ctx));
  // No numbers give 0, not the empty product 1.
  if (xs.empty()) return finish_result(0.0);
  double p = 1;
  for (double x : xs) p *= x;
  return finish_result(p);
}

Value fn_dstdev(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(xs, database_field_numbers(args, ctx));
  TAVIX_TRY(v, stat::variance_of(xs, true));
  return finish_result(std::sqrt(v));
}

Value fn_dstdevp(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(xs, database_field_numbers(args, ctx));
  TAVIX_TRY(v, stat::variance_of(xs, false));
  return finish_result(std::sqrt(v));
}

Value fn_dvar(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(xs, database_field_numbers(args, ctx));
  return finish_result(stat::variance_of(xs, true));
}

Value fn_dvarp(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(xs, database_field_numbers(args, ctx));
  return finish_result(stat::variance_of(xs, false));
}

}  // namespace tavix::database
