// The lookup catalogue: 11 entries in their fixed order, all in the Lookup
// category. The lookup value and the scalar modes are lifted over arrays;
// tables and vectors are taken whole. The evaluator answers INDEX, ROWS,
// COLUMNS and XLOOKUP over references itself; these entries serve every
// other call.
#include <vector>

#include "sheet/functions/lookup_core.h"
#include "sheet/functions/detail/lookup_impl.h"
#include "sheet/functions/registry.h"

namespace tavix {

namespace {

using namespace tavix::lookup;

constexpr auto kLookup = FunctionCategory::Lookup;

constexpr uint8_t kMarksTable[] = {1, 0, 1, 1};
constexpr uint8_t kMarksLookup[] = {1, 0, 0};
constexpr uint8_t kMarksMatch[] = {1, 0, 1};
constexpr uint8_t kMarksXlookup[] = {1, 0, 0, 0, 0, 0};
constexpr uint8_t kMarksIndex[] = {0, 1, 1, 1};

constexpr FunctionSpec kEntries[] = {
    {"VLOOKUP", kMarksTable, "VLOOKUP(lookup_value, table_array, col_index_num, [range_lookup])",
     "Finds a value in the first column of a table and returns the value in the same row of "
     "another column.",
     3, 4, fn_vlookup, kLookup, false},
    {"HLOOKUP", kMarksTable, "HLOOKUP(lookup_value, table_array, row_index_num, [range_lookup])",
     "Finds a value in the first row of a table and returns the value in the same column of "
     "another row.",
     3, 4, fn_hlookup, kLookup, false},
    {"LOOKUP", kMarksLookup, "LOOKUP(lookup_value, lookup_vector, [result_vector])",
     "Approximate lookup in a sorted vector or the first row/column of an array.", 2, 3,
     fn_lookup, kLookup, false},
    {"MATCH", kMarksMatch, "MATCH(lookup_value, lookup_array, [match_type])",
     "Returns the 1-based position of a value in a row or column.", 2, 3, fn_match, kLookup,
     false},
    {"XLOOKUP", kMarksXlookup,
     "XLOOKUP(lookup_value, lookup_array, return_array, [if_not_found], [match_mode], "
     "[search_mode])",
     "Searches a row or column and returns the matching item, row or column from another array.",
     3, 6, fn_xlookup, kLookup, false},
    {"INDEX", kMarksIndex, "INDEX(array, row_num, [column_num], [area_num])",
     "Returns the element, row or column of an array at the given position.", 2, 4, fn_index,
     kLookup, false},
    {"ROWS", kMarksWhole, "ROWS(array)", "Counts the rows in an array or range.", 1, 1, fn_rows,
     kLookup, false},
    {"COLUMNS", kMarksWhole, "COLUMNS(array)", "Counts the columns in an array or range.", 1, 1,
     fn_columns, kLookup, false},
    {"TRANSPOSE", kMarksWhole, "TRANSPOSE(array)", "Swaps the rows and columns of an array.", 1,
     1, fn_transpose, kLookup, false},
    {"ADDRESS", kMarksScalar, "ADDRESS(row_num, column_num, [abs_num], [a1], [sheet_text])",
     "Builds a cell address as text from row and column numbers.", 2, 5, fn_address, kLookup,
     false},
};

}  // namespace

std::vector<FunctionSpec> lookup_catalogue() {
  std::vector<FunctionSpec> out(std::begin(kEntries), std::end(kEntries));
  // XMATCH keeps its entry beside its implementation, where the evaluator
  // finds it too; its place in the catalogue is after XLOOKUP.
  out.insert(out.begin() + 5, xmatch_entry());
  return out;
}

}  // namespace tavix
