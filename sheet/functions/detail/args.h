// Argument access, coercion and results of worksheet functions.
//
// Every implementation reads its arguments only through these accessors and
// passes its outcome through `finish_result`. An accessor gives the value of
// the requested kind or a `CellError`; the implementation stops at the first
// error and makes it its result:
//
//   Value fn_round(std::span<const FunctionArg> args, EvalContext&) {
//     TAVIX_TRY(x, arg_number(args, 0));
//     TAVIX_TRY(d, arg_number_or(args, 1, 0.0));
//     return finish_result(round_decimal(int64_t(d), x));
//   }
//
// Argument i is absent when i >= args.size(). An argument that is present
// but empty (a blank cell) is not absent: it converts as empty (0, false,
// "") and never takes the default of the `_or` accessors.
//
// No accessor changes the argument list or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix {

// An accessor's outcome: a value or a spreadsheet error.
template <class T>
using FnResult = std::expected<T, CellError>;
// A function's outcome before `finish_result`.
using Outcome = std::expected<Value, CellError>;

// A failure that converts to whatever the enclosing function returns: a
// `Value` (the error value) or any `std::expected<T, CellError>`.
struct CellFailure {
  CellError error;
  operator Value() const noexcept { return Value::error(error); }
  template <class T>
  operator std::expected<T, CellError>() const {
    return std::unexpected(error);
  }
};

// TAVIX_TRY(x, expr): evaluates expr (a std::expected<T, CellError>); on an
// error returns CellFailure{error} from the enclosing function (a `Value` or
// a std::expected<_, CellError>), otherwise declares `auto x` with the value.
#define TAVIX_TRY_CAT2(a, b) a##b
#define TAVIX_TRY_CAT(a, b) TAVIX_TRY_CAT2(a, b)
#define TAVIX_TRY(var, expr) TAVIX_TRY_IMPL(var, expr, TAVIX_TRY_CAT(tavix_try_, __LINE__))
#define TAVIX_TRY_IMPL(var, expr, tmp)                                   \
  auto tmp = (expr);                                                     \
  if (!tmp.has_value()) return ::tavix::CellFailure{tmp.error()};        \
  auto var = std::move(*tmp)

// Absent: i >= args.size().
inline bool arg_absent(std::span<const FunctionArg> args, size_t i) noexcept {
  return i >= args.size();
}

// ---- Single arguments ----------------------------------------------------

// Absent → #VALUE!; otherwise Value::to_number (text read as typed input,
// an array's first element, empty 0, booleans 1/0, an error itself).
FnResult<double> arg_number(std::span<const FunctionArg> args, size_t i) noexcept;
// arg_number, then #NUM! when not finite or |x| > 2^53; otherwise truncated
// toward zero.
FnResult<int64_t> arg_integer(std::span<const FunctionArg> args, size_t i) noexcept;
// Absent → #VALUE!; otherwise Value::to_plain_text (numbers in the General
// style, booleans "TRUE"/"FALSE", an error itself).
FnResult<std::string> arg_text(std::span<const FunctionArg> args, size_t i);
// Absent → #VALUE!; otherwise Value::to_bool ("TRUE"/"FALSE" in any case,
// other text #VALUE!).
FnResult<bool> arg_bool(std::span<const FunctionArg> args, size_t i) noexcept;

// Absent → the default, unchecked; otherwise as the required form.
FnResult<double> arg_number_or(std::span<const FunctionArg> args, size_t i, double def) noexcept;
FnResult<int64_t> arg_integer_or(std::span<const FunctionArg> args, size_t i,
                                 int64_t def) noexcept;
FnResult<bool> arg_bool_or(std::span<const FunctionArg> args, size_t i, bool def) noexcept;

// ---- Argument lists --------------------------------------------------------

// SUM manner, argument by argument: numbers taken; arrays give their
// numbers in row order (the first error element ends with that error; text,
// booleans, empties and nested arrays skipped); an error ends; empty
// skipped; text or boolean skipped when from a reference, else converted
// (unconvertible text #VALUE!, TRUE 1, FALSE 0).
FnResult<std::vector<double>> collect_numbers(std::span<const FunctionArg> args);
// AVERAGEA manner: empty skipped; referenced text 0; other text, numbers and
// booleans converted (unconvertible text #VALUE!); an error ends; arrays
// give numbers, text 0, booleans 1/0, skip empties and nested arrays, and
// end at the first error element.
FnResult<std::vector<double>> collect_numbers_a(std::span<const FunctionArg> args);
// One value, no reference flag: a number itself; an error ends; an array its
// numbers in row order (first error element ends, the rest skipped); empty
// none; text or boolean converted.
FnResult<std::vector<double>> numbers_of_value(const Value& v);
// Every argument's value in order, arrays replaced by their elements in row
// order (payloads shared).
std::vector<Value> flatten_args(std::span<const FunctionArg> args);
// An array value itself (shared, not copied); any other value a new 1 x 1
// array holding it. The result is always of kind Array.
Value value_as_array(const Value& v);

// ---- Results ---------------------------------------------------------------

// rows x cols overflowing or over 10,000,000 → #NUM!; a zero side or a
// value count other than rows x cols → #CALC!; otherwise the array value.
Outcome array_result(size_t rows, size_t cols, std::vector<Value>&& values);

// The cell value of an outcome: an error gives that error value; a number
// that is not finite #NUM!; -0 gives 0; a text of 32,768 characters or more
// #VALUE!; anything else (arrays included, elements not inspected)
// unchanged.
Value finish_result(Outcome outcome);
Value finish_result(Value v);
Value finish_result(double x) noexcept;
Value finish_result(CellFailure f) noexcept;
// A bool would silently become the number 1 or 0: use Value::boolean.
Value finish_result(bool) = delete;
// Accessor-style outcomes: FnResult<double>, FnResult<int64_t> (numbers),
// FnResult<bool> (booleans), FnResult<std::string> (texts). A bare
// std::unexpected(e) goes to the Outcome form.
template <class T>
Value finish_result(std::expected<T, CellError> r) {
  if (!r.has_value()) return Value::error(r.error());
  if constexpr (std::is_same_v<T, bool>) {
    return Value::boolean(*r);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return finish_result(static_cast<double>(*r));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return finish_result(Value::text(std::move(*r)));
  } else {
    static_assert(std::is_same_v<T, std::string>, "finish_result: unsupported outcome type");
  }
}

// The longest text a cell may hold, in characters (Unicode scalar values).
inline constexpr size_t kMaxTextChars = 32'767;

// ---- Decimal rounding --------------------------------------------------------

// x to n significant digits (n 0 acts as 1, at most 31), through its
// correctly rounded scientific text (ties to even) read back. 0, -0 and
// non-finite x come back unchanged.
double round_significant(int64_t n, double x) noexcept;
// x to d decimals (d clamped to -400..400; negative d rounds left of the
// point), rounding half away from zero on x's 15-significant-digit form:
// round_decimal(2, 2.675) = 2.68, round_decimal(0, -2.5) = -3.
double round_decimal(int64_t d, double x) noexcept;

}  // namespace tavix
