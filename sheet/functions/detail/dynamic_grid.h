// Grids, rows and keys: what the dynamic-array functions (FILTER, SORT,
// SEQUENCE, VSTACK, TAKE, GROUPBY, ...) and the lookups share.
//
// A grid is an `Array` value: every array parameter of these functions is
// read with `grid_of_value`, which keeps an array as it is (payload shared,
// nothing copied) and wraps any other value in a 1 x 1 array, so a single
// empty cell is a 1 x 1 grid holding an empty value, never an empty grid.
// Functions cut rows out of grids (`array_rows`), work on the rows and put
// them back together with `rows_to_array`, which squares ragged rows with a
// pad value and refuses results over 10,000,000 cells before allocating.
//
// Two rows are duplicates (UNIQUE, GROUPBY, PIVOTBY) exactly when their
// `row_key`s are equal: numbers when they are the same double (0 and -0
// alike, no tolerance), texts without regard to case (full lowercase
// mapping), booleans and errors when the same, empty values with empty
// values; 1, "1" and TRUE are three different values, and an empty cell
// differs from an empty text. `KeyGroups` numbers distinct rows by that key
// with one hash probe per row.
//
// Nothing here keeps state between calls or throws (std::bad_alloc aside).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/registry.h"

namespace tavix {

using Row = std::vector<Value>;

// Largest magnitude of a whole-number argument of the dynamic-array
// functions.
inline constexpr double kMaxDynamicInteger = 1e15;
// Largest generated sizes: the sheet's rows and columns.
inline constexpr uint64_t kMaxGeneratedRows = 1'048'576;
inline constexpr uint64_t kMaxGeneratedCols = 16'384;

// An error value gives that error; an array value itself (shared); any other
// value a new 1 x 1 array holding it. The result is of kind Array and holds
// exactly rows x cols values.
FnResult<Value> grid_of_value(const Value& v);
// Row r of a grid from `grid_of_value` (r < rows).
std::span<const Value> grid_row(const Array& a, size_t r) noexcept;
// An array turned rows for columns; any other value as it is.
Value transposed(const Value& v);

// An argument left out between commas: an empty value not given by
// reference. A blank cell given by reference is not omitted.
bool is_omitted(const FunctionArg& a) noexcept;
// Argument i exists and is not omitted.
bool arg_given(std::span<const FunctionArg> args, size_t i) noexcept;
// Argument i read as a number, an integer or a boolean when given; `def`
// when it is missing or omitted.
FnResult<double> given_number_or(std::span<const FunctionArg> args, size_t i, double def) noexcept;
FnResult<int64_t> given_integer_or(std::span<const FunctionArg> args, size_t i, int64_t def) noexcept;
FnResult<bool> given_bool_or(std::span<const FunctionArg> args, size_t i, bool def) noexcept;

// Cell (r, c), or an empty value outside the grid or past its element list.
const Value& grid_cell(const Array& a, size_t r, size_t c) noexcept;

// Columns c0 (included) to c1 (excluded) of row r; cells outside the grid
// are empty values; none when c1 <= c0.
Row array_row_slice(const Array& a, size_t r, size_t c0, size_t c1);
// Rows r0 (included) to r1 (excluded) over all columns.
std::vector<Row> array_rows(const Array& a, size_t r0, size_t r1);
// Rows r0..r1, each cut to columns c0..c1.
std::vector<Row> array_block_rows(const Array& a, size_t r0, size_t r1, size_t c0, size_t c1);

// The rows as one result: no rows or width 0 #CALC!; rows x widest row over
// 10,000,000 #NUM!; shorter rows padded at their end with the pad value.
Value rows_to_array(std::vector<Row>&& rows, const Value& pad);

// The whole numbers of a value, row-major: an error element ends the list
// with that error; a text that is not a number #VALUE!; a number not finite
// or of magnitude above 1e15 #VALUE!; each truncated toward zero.
FnResult<std::vector<int64_t>> integer_list(const Value& v);

// Appends the identity key of a row: kind tag and normalised payload of each
// value (a nested array by its first element). Equal keys mean duplicate
// rows, as this header's comment says.
void append_row_key(std::string& out, std::span<const Value> row);
std::string row_key(std::span<const Value> row);

// Distinct rows numbered 0, 1, 2, ... in order of first appearance, equal
// exactly when their `row_key`s are. Rows are hashed field by field without
// building a key text (texts of ASCII letters are lowered on the fly), and a
// hash match is confirmed by comparing the fields, so one probe per row
// allocates nothing. The rows passed in must outlive the groups: each group
// keeps a view of its first row.
class KeyGroups {
public:
  struct Found {
    size_t group = 0;
    bool is_new = false;
  };
  // The group of the row, a new one when no earlier row had its key.
  Found add(std::span<const Value> row);
  size_t size() const noexcept { return firsts_.size(); }

private:
  static constexpr uint32_t kFree = UINT32_MAX;
  struct Slot {
    uint64_t hash = 0;
    uint32_t group = kFree;
  };
  void grow();
  std::vector<Slot> slots_;  // power-of-two size, at most half full
  std::vector<std::span<const Value>> firsts_;
};

}  // namespace tavix
