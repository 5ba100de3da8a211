// The dynamic-array catalogue: 19 entries in their fixed order. No position
// is lifted: every function takes its arrays whole. RANDARRAY is the one
// volatile entry; SEQUENCE and RANDARRAY are MathTrig, the rest Lookup.
#include <vector>

#include "sheet/functions/detail/dynamic_impl.h"
#include "sheet/functions/detail/catalogue_names.h"
#include "sheet/functions/registry.h"

namespace tavix {

namespace {

using namespace tavix::catalogue;
using namespace tavix::dynamic;

// The two aliases fill the category column of the table below. Both have the same type, so an
// entry that names the wrong one still compiles and is simply filed in the other category.
constexpr auto kLookup = FunctionCategory::Lookup;
constexpr auto kMath = FunctionCategory::MathTrig;

// Each row is filled by position: name, signature text, one-sentence description, fewest and most
// arguments, implementation, category and the volatile flag, with W after the name. The two counts
// are neighbouring numbers, so they must be checked against the signature by hand: names outside
// brackets give the minimum, and adding the bracketed ones gives the maximum. PIVOTBY has four
// required and seven optional arguments, hence 4 and 11; RANDARRAY has none required and five
// optional, hence 0 and 5. Signatures ending in "..." repeat their last arguments and take kAny as
// the maximum.
constexpr FunctionSpec kEntries[] = {
    {"FILTER", W, "FILTER(array, include, [if_empty])",
     "Keeps the rows or columns of an array whose include flag is TRUE.", 2, 3, fn_filter,
     kLookup, false},
    {"SORT", W, "SORT(array, [sort_index], [sort_order], [by_col])",
     "Sorts the rows (or columns) of an array by one or more of its columns.", 1, 4, fn_sort,
     kLookup, false},
    {"SORTBY", W, "SORTBY(array, by_array1, [sort_order1], ...)",
     "Sorts an array by the values of other arrays of matching size.", 2, kAny, fn_sortby,
     kLookup, false},
    {"UNIQUE", W, "UNIQUE(array, [by_col], [exactly_once])",
     "Returns the distinct rows or columns of an array.", 1, 3, fn_unique, kLookup, false},
    {"SEQUENCE", W, "SEQUENCE(rows, [columns], [start], [step])",
     "Builds an array of evenly stepped numbers.", 1, 4, fn_sequence, kMath, false},
    {"RANDARRAY", W, "RANDARRAY([rows], [columns], [min], [max], [whole_number])",
     "Builds an array of random numbers in a range.", 0, 5, fn_randarray, kMath, true},
    {"VSTACK", W, "VSTACK(array1, [array2], ...)", "Stacks arrays on top of each other.", 1, kAny,
     fn_vstack, kLookup, false},
    {"HSTACK", W, "HSTACK(array1, [array2], ...)", "Places arrays side by side.", 1, kAny,
     fn_hstack, kLookup, false},
    {"TOROW", W, "TOROW(array, [ignore], [scan_by_column])",
     "Flattens an array into a single row, optionally skipping blanks or errors.", 1, 3, fn_torow,
     kLookup, false},
    {"TOCOL", W, "TOCOL(array, [ignore], [scan_by_column])",
     "Flattens an array into a single column, optionally skipping blanks or errors.", 1, 3,
     fn_tocol, kLookup, false},
    {"WRAPROWS", W, "WRAPROWS(vector, wrap_count, [pad_with])",
     "Breaks a row or column into rows of the given length.", 2, 3, fn_wraprows, kLookup, false},
    {"WRAPCOLS", W, "WRAPCOLS(vector, wrap_count, [pad_with])",
     "Breaks a row or column into columns of the given length.", 2, 3, fn_wrapcols, kLookup,
     false},
    {"TAKE", W, "TAKE(array, rows, [columns])",
     "Keeps rows or columns from the start (or end) of an array.", 2, 3, fn_take, kLookup, false},
    {"DROP", W, "DROP(array, rows, [columns])",
     "Removes rows or columns from the start (or end) of an array.", 2, 3, fn_drop, kLookup,
     false},
    {"CHOOSEROWS", W, "CHOOSEROWS(array, row_num1, [row_num2], ...)",
     "Picks rows of an array by position (negative counts from the end).", 2, kAny,
     fn_chooserows, kLookup, false},
    {"CHOOSECOLS", W, "CHOOSECOLS(array, col_num1, [col_num2], ...)",
     "Picks columns of an array by position (negative counts from the end).", 2, kAny,
     fn_choosecols, kLookup, false},
    {"EXPAND", W, "EXPAND(array, rows, [columns], [pad_with])",
     "Grows an array to the given size, filling new cells with a pad value.", 2, 4, fn_expand,
     kLookup, false},
    {"GROUPBY", W,
     "GROUPBY(row_fields, values, function, [field_headers], [total_depth], [sort_order], "
     "[filter_array], [field_relationship])",
     "Groups rows by key fields and aggregates the values of each group.", 3, 8, fn_groupby,
     kLookup, false},
    {"PIVOTBY", W,
     "PIVOTBY(row_fields, col_fields, values, function, [field_headers], [row_total_depth], "
     "[row_sort_order], [col_total_depth], [col_sort_order], [filter_array], [relative_to])",
     "Builds a summary table grouping values by row and column fields.", 4, 11, fn_pivotby,
     kLookup, false},
};

}  // namespace

// Hands out a new vector on each call, so a caller may append to it, reorder it or move from it
// without changing kEntries. The signature and description literals have static storage and stay
// valid after the vector is gone.
std::vector<FunctionSpec> dynamic_array_catalogue() {
  // The length comes from the array itself, so a new row in kEntries is picked up without a count
  // to update here. The copy keeps the table's order.
  return std::vector<FunctionSpec>(std::begin(kEntries), std::end(kEntries));
}

}  // namespace tavix
