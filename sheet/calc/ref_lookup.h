// Lookups that can answer with a reference: INDEX and XLOOKUP.
//
// INDEX(A1:C3, 0, 2) is the reference B1:B3, not its values, so it can be
// one end of a range or the argument of a function that wants cells.
// XLOOKUP over single-area references of matching shape answers with the
// matching row (or column) of the return area as a reference and never
// reads the return area; every other XLOOKUP call is the worksheet
// function's. The form handlers (form_index, form_xlookup) are declared in
// forms.h.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/calc/context.h"
#include "sheet/core/value.h"

namespace tavix {

// The part of INDEX's evaluated first argument that the numbers select
// (row and column numbers from 1, 0 for "all"; the area number from 1, 0
// meaning the first area). `single_index`: INDEX was called with two
// arguments, so for one row the row number counts columns.
//  - a reference: one area's cell, row, column or whole area, as a
//    reference; #REF! past the area or the list of areas;
//  - an array: the element, or a row or column as an array, or the whole
//    array (shared); #REF! past its edges;
//  - another value: itself for numbers up to 1, else #REF!; an error: itself;
//  - a lambda, or a negative number: #VALUE!.
EvalResult index_reference(const EvalResult& base, int64_t row, int64_t col, uint64_t area,
                           bool single_index);

// Row `n` (from 1) or column `n` of an array as a list of values; positions
// beyond the stored elements give empty values.
std::vector<Value> array_row(const Array& a, uint64_t n);
std::vector<Value> array_column(const Array& a, uint64_t n);

}  // namespace tavix
