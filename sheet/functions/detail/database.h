// Record selection of the database functions (DSUM, DCOUNT, DGET, ...).
//
// A database is a rectangular range: its first row holds the field names
// and every further row is one record. A criteria range is laid out the
// same way: its first row names fields, and each row below it is one
// alternative. A record is selected when any criteria row holds for it
// (rows are joined by OR), and a criteria row holds when every non-empty
// cell in it holds (cells of a row are joined by AND). A cell under a
// header that names a field of the database is a criterion for that field;
// a cell under any other header is a computed criterion, a formula written
// for the first record that the evaluator answers for every record through
// `EvalContext::evaluate_criteria_formula`.
//
// Use:
//
//   DatabaseSelection sel = select_database_records(args, ctx);
//   if (sel.field.kind == DatabaseFieldKind::Error) return Value::error(sel.field.error);
//   for (size_t j : sel.records) ... sel.rows() cell (j, sel.field.column) ...
//
// or, for the functions that aggregate the numbers of a field,
// `database_field_numbers`.
//
// Invariants of a selection:
//  - `field.kind == Error` ends it: `records` is empty and `table` is empty.
//  - Otherwise `table` is of kind Array, `records` rises strictly and every
//    entry lies in 1 .. rows - 1 (row 0 is the header row), and a Column
//    field lies below the table's column count.
//
// Nothing here throws (std::bad_alloc aside); failures are `CellError`s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sheet/core/value.h"
#include "sheet/functions/detail/args.h"
#include "sheet/functions/detail/criteria.h"
#include "sheet/functions/registry.h"

namespace tavix {

enum class DatabaseFieldKind : uint8_t {
  None,    // no field given (omitted, a blank cell, or a range of several cells)
  Column,  // `column` is a column index of the table, from 0
  Error,   // `error` ends the selection
};

struct DatabaseField {
  DatabaseFieldKind kind = DatabaseFieldKind::None;
  size_t column = 0;
  CellError error = CellError::Value;
};

struct DatabaseSelection {
  DatabaseField field;
  // Row indices of the selected records in the table, ascending.
  std::vector<size_t> records;
  // The database argument as an array value: shared with the argument when
  // it was an array, otherwise a new 1 x 1 array holding it.
  Value table;

  bool failed() const noexcept { return field.kind == DatabaseFieldKind::Error; }
  // The table's cells; requires a selection that did not fail.
  const Array& rows() const noexcept { return table.as_array(); }
};

// One non-empty cell of a criteria row.
struct CriteriaCondition {
  // The header above the cell names a column of the table; otherwise the
  // cell is a computed criterion.
  bool column_found = false;
  size_t column = 0;           // the table column, when found
  size_t criteria_column = 0;  // the cell's column in the criteria range
  Criterion criterion;
};

// One row of the criteria range below its header row.
struct CriteriaRow {
  size_t criteria_row = 0;  // row index in the criteria range, from 1
  std::vector<CriteriaCondition> conditions;  // in column order
};

// Reads the three arguments (database, field, criteria) and selects the
// records:
//  - fewer than 3 arguments: #VALUE!; a database error, then a criteria
//    error, is the result;
//  - the field: a number truncated toward zero to t, column t - 1 when
//    1 <= t <= the column count, else #VALUE!; a text names the first
//    header that `find_field_column` matches, else #VALUE!; a boolean
//    #VALUE!; an error itself; empty or an array: no field;
//  - the criteria range: fewer than 2 rows select every record. A text
//    cell is a criteria text, with "*" added unless it starts with ">", "<"
//    or "=", reads as a number, a boolean or an error, or already ends in
//    "*" (so "Ab" selects every text beginning with "ab"); a number,
//    boolean or error cell is that value with "=".
// The context answers the computed criteria; it is asked nothing when the
// arguments fail.
DatabaseSelection select_database_records(std::span<const FunctionArg> args, EvalContext& ctx);

// The record rows j of first .. end - 1 (end clamped to the table's row
// count) that the criteria select, ascending. With `match_all` every such
// row; otherwise a row is selected when one criteria row holds (tried in
// order, empty rows holding for every record), and a criteria row holds
// when each of its conditions holds (tried in order, stopping at the first
// that fails): a found column by `criterion_matches` on the table cell
// (j, column), a cell outside the table counting as empty; a computed
// criterion when the context answers true for (criteria_row,
// criteria_column, table, j). `table` is an array value; any other value
// has no records.
std::vector<size_t> filter_records(bool match_all, std::span<const CriteriaRow> criteria,
                                   const Value& table, EvalContext& ctx, size_t first,
                                   size_t end);

// The numbers of the field column over the selected records, in record
// order, for DSUM, DAVERAGE, DMAX, DMIN, DPRODUCT, DSTDEV(P) and DVAR(P):
// the selection's error is the result; no field gives #VALUE!; cells that
// are not numbers (number-like texts included) are skipped.
FnResult<std::vector<double>> database_field_numbers(std::span<const FunctionArg> args,
                                                     EvalContext& ctx);

}  // namespace tavix
