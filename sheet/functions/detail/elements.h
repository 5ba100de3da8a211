// Element-list routines shared between the function modules: small
// one-pass builders that give every caller the same element rules.
//
//   whole_numbers_of           GCD, LCM
//   finite_numbers_as_values   MMULT, MINVERSE (and any numeric array result)
//   sumproduct_operands        SUMPRODUCT
//   field_numbers_of_records   the database functions' field reader
//   nth_of_each_list           SORTBY (row i's key from each key array)
//   elements_at_positions      SORT (a row's keys at the sort columns)
//   keep_masked_values         FILTER
//
// The math module knows them as whole_number_operands, numbers_to_values and
// arguments_as_arrays; those names are kept below as synonyms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/registry.h"

namespace tavix {

// The largest whole number plus one that a float holds exactly: 2^53.
inline constexpr double kWholeNumberLimit = 9007199254740992.0;

// Each number truncated toward zero, as an unsigned whole number. The first
// truncation that is negative, 2^53 or more, or not a number gives #NUM!
// (-0.5 truncates to 0 and is accepted). An empty list gives an empty list.
std::expected<std::vector<uint64_t>, CellError> whole_numbers_of(std::span<const double> numbers);

// Each number as a number value, or #NUM! where it is NaN or infinite; one
// value per number, in order.
std::vector<Value> finite_numbers_as_values(std::span<const double> numbers);

// One operand per argument, in order. An array argument is used whole (its
// payload shared, not copied) with `single` clear; any other value (number,
// text, boolean, error, empty) becomes a new 1 x 1 array, with `single` set
// unless it came from a reference (a one-cell range).
struct ArrayOperand {
  Value array;          // always of kind Array
  bool single = false;  // given as a single value, not as a range or array

  const Array& elements() const noexcept { return array.as_array(); }
};
std::vector<ArrayOperand> sumproduct_operands(std::span<const FunctionArg> args);

// The numbers of one column over the given table rows, in the given order:
// a row at or past the row count, a column at or past the column count and
// every cell that is not a number (text, boolean, error, empty, array) are
// passed over.
std::vector<double> field_numbers_of_records(std::span<const size_t> records,
                                             const Array& table, size_t column);

// Element i of each list, in list order; an empty value for a list without
// element i.
std::vector<Value> nth_of_each_list(std::span<const std::span<const Value>> lists, size_t i);

// Element p - 1 of the values for each position p (counted from 1), in
// order; an empty value for p = 0 or p past the end.
std::vector<Value> elements_at_positions(std::span<const size_t> positions,
                                         std::span<const Value> values);

// The values whose flag is set, in order; the walk ends with the shorter
// list.
std::vector<Value> keep_masked_values(std::span<const Value> values,
                                      std::span<const bool> flags);

// Synonyms used by the math module.
inline std::expected<std::vector<uint64_t>, CellError> whole_number_operands(
    std::span<const double> numbers) {
  return whole_numbers_of(numbers);
}
inline std::vector<Value> numbers_to_values(std::span<const double> numbers) {
  return finite_numbers_as_values(numbers);
}
inline std::vector<ArrayOperand> arguments_as_arrays(std::span<const FunctionArg> args) {
  return sumproduct_operands(args);
}

}  // namespace tavix
