// VLOOKUP, HLOOKUP, LOOKUP, MATCH, XLOOKUP, INDEX, ROWS, COLUMNS, TRANSPOSE
// and ADDRESS.
//
// The searches read the searched row or column in place (LookupVector) and
// keep nothing between calls. An empty lookup value looks for 0.
#include <algorithm>
#include <cmath>
#include <string>

#include <unicode/uchar.h>

#include "sheet/core/ref.h"
#include "sheet/core/text.h"
#include "common/text/utf8.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/dynamic_grid.h"
#include "sheet/functions/lookup_core.h"
#include "sheet/functions/detail/lookup_impl.h"
#include "sheet/functions/lookup_index.h"

namespace tavix::lookup {
namespace {

// Argument 0 as the lookup functions read it: an error passes through, an
// empty value looks for 0.
FnResult<Value> lookup_value(std::span<const FunctionArg> args) {
  const Value& v = args[0].value;
  if (v.is_error()) return std::unexpected(v.as_error());
  if (v.is_empty()) return Value::number(0);
  return v;
}

// An array argument: an error passes through; a single value becomes 1 x 1.
FnResult<Value> table_arg(std::span<const FunctionArg> args, size_t i) {
  return grid_of_value(args[i].value);
}

// A found cell as a result: an empty cell reads as 0.
Value found_cell(const Value& v) { return v.is_empty() ? Value::number(0) : v; }

// VLOOKUP (vertical) and HLOOKUP: search the first column (row), read across
// (down) at index k.
Value table_lookup(std::span<const FunctionArg> args, EvalContext& ctx, bool vertical) {
  // Arguments are read in order and TAVIX_TRY returns at the first error, so an error in the
  // lookup value wins over one in the table or the index.
  TAVIX_TRY(lookup, lookup_value(args));
  TAVIX_TRY(table_value, table_arg(args, 1));
  TAVIX_TRY(x, arg_number(args, 2));
  // Negated so that NaN is refused too. 0.9 gives #VALUE!, while 2.9 passes and is cut to 2 on the
  // next line.
  if (!(x >= 1)) return Value::error(CellError::Value);
  const double k = std::trunc(x);
  TAVIX_TRY(approximate, arg_bool_or(args, 3, true));
  const Array& table = table_value.as_array();
  // Compared as doubles before the cast, so a huge index never reaches size_t. The check also
  // precedes the search: column 4 of a 3-column table is #REF! even when the lookup value is
  // absent.
  if (k > double(vertical ? table.cols : table.rows)) return Value::error(CellError::Ref);
  const size_t index = size_t(k) - 1;
  const LookupVector searched = vertical ? LookupVector::column(table, 0) : LookupVector::row(table, 0);
  // The index covers a column, so only an exact VLOOKUP asks for it. With a null pointer
  // find_equal scans the vector instead.
  const ExactMatchIndex* exact =
      !approximate && vertical ? ctx.exact_match_index(table, 0) : nullptr;
  // Leaving out the fourth argument selects the approximate search, which expects ascending data.
  const std::optional<size_t> found =
      approximate ? bisect_sorted(lookup, searched, false) : find_equal(lookup, searched, exact);
  if (!found) return Value::error(CellError::NA);
  return found_cell(vertical ? grid_cell(table, *found, index) : grid_cell(table, index, *found));
}

bool is_vector(const Array& a) noexcept { return a.rows == 1 || a.cols == 1; }

}  // namespace

Value fn_vlookup(std::span<const FunctionArg> args, EvalContext& ctx) {
  return table_lookup(args, ctx, true);
}

Value fn_hlookup(std::span<const FunctionArg> args, EvalContext& ctx) {
  return table_lookup(args, ctx, false);
}

// LOOKUP(lookup_value, lookup_vector, [result_vector]): an ascending
// approximate search in the vector form or, with two arguments, in the
// first row or column of an array, reading its last row or column.
Value fn_lookup(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(lookup, lookup_value(args));
  TAVIX_TRY(vector_value, table_arg(args, 1));
  const Array& a = vector_value.as_array();
  if (args.size() < 3) {
    // The longer side is searched and a square counts as tall. A 2 x 3 array searches row 1 and
    // reads row 2; a 3 x 3 array searches column 1 and reads column 3.
    const bool across = a.rows < a.cols;
    const LookupVector searched = across ? LookupVector::row(a, 0) : LookupVector::column(a, 0);
    const std::optional<size_t> found = bisect_sorted(lookup, searched, false);
    if (!found) return Value::error(CellError::NA);
    return found_cell(across ? grid_cell(a, a.rows - 1, *found) : grid_cell(a, *found, a.cols - 1));
  }
  // A lookup argument with several rows and columns is searched in its first column only.
  const LookupVector searched = is_vector(a) ? LookupVector(a.data) : LookupVector::column(a, 0);
  const Value& result_arg = args[2].value;
  if (result_arg.is_error()) return result_arg;
  const Value result_value = value_as_array(result_arg);
  const Array& r = result_value.as_array();
  const std::optional<size_t> found = bisect_sorted(lookup, searched, false);
  if (!found) return Value::error(CellError::NA);
  if (is_vector(r)) {
    // The two vectors may differ in length and direction. A match at 0-based position 3 has no
    // partner in a result vector of three values, hence #N/A.
    if (*found >= r.data.size()) return Value::error(CellError::NA);
    return found_cell(r.data[*found]);
  }
  // A two-dimensional result needs a row for every searched element, not just for the one found,
  // and is read in its first column.
  if (r.rows < searched.size() || r.cols == 0) return Value::error(CellError::NA);
  return found_cell(grid_cell(r, *found, 0));
}

// MATCH(lookup_value, lookup_array, [match_type]): the 1-based position.
Value fn_match(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(lookup, lookup_value(args));
  TAVIX_TRY(array_value, table_arg(args, 1));
  const Array& a = array_value.as_array();
  if (!is_vector(a)) return Value::error(CellError::NA);
  // Only the sign counts and nothing is truncated: 0.5 searches ascending data, -0.5 descending
  // data, and exactly 0 asks for an exact match.
  TAVIX_TRY(match_type, arg_number_or(args, 2, 1.0));
  const LookupVector searched(a.data);
  // Column 0 of a single-row array would hold just one of its elements, so only a one-column array
  // uses the index.
  const ExactMatchIndex* index =
      match_type == 0 && a.cols == 1 ? ctx.exact_match_index(a, 0) : nullptr;
  const std::optional<size_t> found = match_type == 0 ? find_equal(lookup, searched, index)
                                                      : bisect_sorted(lookup, searched, match_type < 0);
  if (!found) return Value::error(CellError::NA);
  return finish_result(double(*found) + 1);
}

// XLOOKUP(lookup_value, lookup_array, return_array, [if_not_found],
// [match_mode], [search_mode]) over values; the evaluator answers the
// reference forms itself.
Value fn_xlookup(std::span<const FunctionArg> args, EvalContext& ctx) {
  TAVIX_TRY(lookup, lookup_value(args));
  TAVIX_TRY(lookup_array, table_arg(args, 1));
  TAVIX_TRY(return_array, table_arg(args, 2));
  const Array& l = lookup_array.as_array();
  const Array& r = return_array.as_array();
  if (!is_vector(l)) return Value::error(CellError::Value);
  // The direction decides which side of the return array must agree with the lookup array. For one
  // lookup cell, a 1 x 3 return array is taken as vertical and gives its whole row, while a 3 x 1
  // array is taken as horizontal and gives its whole column.
  bool vertical;
  if (l.rows > 1) {
    vertical = true;
  } else if (l.cols > 1) {
    vertical = false;
  } else {
    // One cell: vertical, unless the return array is one column of several
    // rows.
    vertical = !(r.cols == 1 && r.rows > 1);
  }
  // Only the side along the search has to agree: a 5 x 1 lookup array accepts a 5 x 3 return array
  // and yields a 1 x 3 row.
  if (vertical ? r.rows != l.rows : r.cols != l.cols) return Value::error(CellError::Value);

  TAVIX_TRY(match_mode, given_integer_or(args, 4, 0));
  TAVIX_TRY(search_mode, given_integer_or(args, 5, 1));
  // search_with_modes sets the index aside for binary searches and for wildcard patterns, so it
  // can be passed whatever the modes are.
  const ExactMatchIndex* index = l.cols == 1 ? ctx.exact_match_index(l, 0) : nullptr;
  TAVIX_TRY(found, search_with_modes(lookup, l.data, match_mode, search_mode, index));
  if (!found) {
    // The fallback is returned as it stands, without found_cell.
    if (arg_given(args, 3)) return args[3].value;
    return Value::error(CellError::NA);
  }
  const size_t p = *found;
  if (vertical) {
    if (r.cols == 1) return found_cell(grid_cell(r, p, 0));
    return finish_result(array_result(1, r.cols, array_row_slice(r, p, 0, r.cols)));
  }
  if (r.rows == 1) return found_cell(grid_cell(r, 0, p));
  // Arrays are stored row by row, so the cells of one column lie apart and are gathered one at a
  // time.
  std::vector<Value> column;
  column.reserve(r.rows);
  for (size_t i = 0; i < r.rows; ++i) column.push_back(grid_cell(r, i, p));
  return finish_result(array_result(r.rows, 1, std::move(column)));
}

// INDEX(array, row_num, [column_num], [area_num]) over values: an array has
// one area.
Value fn_index(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(array_value, table_arg(args, 0));
  TAVIX_TRY(row, given_number_or(args, 1, 0));
  TAVIX_TRY(col, given_number_or(args, 2, 0));
  if (arg_given(args, 3)) {
    TAVIX_TRY(area, arg_number(args, 3));
    // An area of 1.9 is cut to 1 and accepted; 0 or 2 gives #REF!.
    if (std::trunc(area) != 1) return Value::error(CellError::Ref);
  }
  // Tested before truncation, so -0.5 is #VALUE! although it would truncate to 0.
  if (row < 0 || col < 0) return Value::error(CellError::Value);
  const Array& a = array_value.as_array();
  double r = std::trunc(row), c = std::trunc(col);
  // With two arguments, a single row takes the number as a column: INDEX({10,20,30},2) becomes row
  // 1, column 2 and gives 20. With a column number present, row 2 of the same array is #REF!.
  if (args.size() == 2 && a.rows == 1 && a.cols >= 2) {
    c = r;
    r = 1;
  }
  // Written so that NaN positions fail too.
  if (!(r <= double(a.rows) && c <= double(a.cols))) return Value::error(CellError::Ref);
  const size_t ri = size_t(r), ci = size_t(c);
  // From here on 0 means "all of them" for that side. Unlike the lookups, INDEX does not pass its
  // cell through found_cell.
  if (ri >= 1 && ci >= 1) return grid_cell(a, ri - 1, ci - 1);
  if (ri >= 1) {
    // Gives the plain cell instead of a 1 x 1 array.
    if (a.cols == 1) return grid_cell(a, ri - 1, 0);
    return finish_result(array_result(1, a.cols, array_row_slice(a, ri - 1, 0, a.cols)));
  }
  if (ci >= 1) {
    if (a.rows == 1) return grid_cell(a, 0, ci - 1);
    std::vector<Value> column;
    column.reserve(a.rows);
    for (size_t i = 0; i < a.rows; ++i) column.push_back(grid_cell(a, i, ci - 1));
    return finish_result(array_result(a.rows, 1, std::move(column)));
  }
  // Both numbers are 0 or left out, so the whole array is the result.
  return array_value;
}

Value fn_rows(std::span<const FunctionArg> args, EvalContext&) {
  const Value& v = args[0].value;
  if (v.is_error()) return v;
  return finish_result(v.is_array() ? double(v.as_array().rows) : 1.0);
}

Value fn_columns(std::span<const FunctionArg> args, EvalContext&) {
  const Value& v = args[0].value;
  if (v.is_error()) return v;
  return finish_result(v.is_array() ? double(v.as_array().cols) : 1.0);
}

Value fn_transpose(std::span<const FunctionArg> args, EvalContext&) {
  const Value& v = args[0].value;
  // A single value is its own transpose, and an error passes through the same way.
  if (!v.is_array()) return v;
  return Value::from_array(v.as_array().transpose());
}

// ADDRESS(row_num, column_num, [abs_num], [a1], [sheet_text]).
Value fn_address(std::span<const FunctionArg> args, EvalContext&) {
  TAVIX_TRY(row_x, arg_number(args, 0));
  TAVIX_TRY(col_x, arg_number(args, 1));
  const double row = std::trunc(row_x), col = std::trunc(col_x);
  TAVIX_TRY(abs_num, given_integer_or(args, 2, 1));
  TAVIX_TRY(a1, given_bool_or(args, 3, true));
  // The limits are those of the sheet grid, 1048576 rows by 16384 columns. The negated ranges also
  // catch NaN, and the integer casts below rely on this check.
  if (!(row >= 1 && row <= 1048576) || !(col >= 1 && col <= 16384) || abs_num < 1 || abs_num > 4)
    return Value::error(CellError::Value);
  // 1 fixes both parts, 2 the row, 3 the column and 4 neither: ADDRESS(2,3,2) gives C$2.
  const bool col_abs = abs_num == 1 || abs_num == 3;
  const bool row_abs = abs_num == 1 || abs_num == 2;
  const std::string row_text = std::to_string(int64_t(row));
  const std::string col_number = std::to_string(int64_t(col));
  std::string address;
  if (a1) {
    if (col_abs) address += '$';
    // column_letters counts from 0, so column 3 is passed as 2 to give C.
    address += column_letters(uint32_t(col) - 1);
    if (row_abs) address += '$';
    address += row_text;
  } else {
    // The bracketed numbers are the row and column themselves.
    address += row_abs ? "R" + row_text : "R[" + row_text + "]";
    // Row 2 and column 3 with abs_num 4 give R[2]C[3].
    address += col_abs ? "C" + col_number : "C[" + col_number + "]";
  }
  if (arg_given(args, 4)) {
    TAVIX_TRY(sheet, arg_text(args, 4));
    // An empty sheet text bypasses the quoting, which would turn it into a pair of quotes; the
    // result then starts with the bare "!".
    std::string out = sheet.empty() ? std::string() : quote_sheet_for_address(sheet);
    out += '!';
    out += address;
    return finish_result(Value::text(std::move(out)));
  }
  return finish_result(Value::text(std::move(address)));
}

namespace {

// A letter, a digit, "." or "_"; letters and digits in any script.
bool is_name_char(char32_t c) {
  if (c == '.' || c == '_') return true;
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Invalid UTF-8 makes the answer false, which sends the name to quoting. An empty string gives
// true, so callers rule that out themselves.
bool all_name_chars(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const utf8::Decoded d = utf8::decode(s, i);
    if (!d.valid || !is_name_char(d.code)) return false;
    i += d.length;
  }
  return true;
}

}  // namespace

// A leading ASCII digit is refused: Q1 is plain, 1Q is not.
bool is_plain_sheet_name(std::string_view name) {
  if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
  return all_name_chars(name);
}

std::string quote_sheet_for_address(std::string_view name) {
  // A bracketed prefix may stay unquoted if it holds at least one character and both parts are
  // plain: [Book1]Sheet1 is kept, while [Book 1]Sheet1 falls through and is quoted as a whole.
  if (name.starts_with('[')) {
    const size_t close = name.find(']');
    if (close != std::string_view::npos && close > 1 && all_name_chars(name.substr(1, close - 1)) &&
        is_plain_sheet_name(name.substr(close + 1)))
      return std::string(name);
  } else if (is_plain_sheet_name(name)) {
    return std::string(name);
  }
  return quote_doubled(name, '\'');
}

}  // namespace tavix::lookup
