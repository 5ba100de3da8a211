// The database catalogue: 12 entries in their fixed order, each taking
// (database, field, criteria) whole, none lifted.
#include <vector>

#include "sheet/functions/detail/database_impl.h"
#include "sheet/functions/detail/catalogue_names.h"
#include "sheet/functions/registry.h"

namespace tavix {

namespace {

using namespace tavix::catalogue;
using namespace tavix::database;

// Each row of the constant table ties a worksheet function's name, syntax and help text to the
// function that computes it, and database_catalogue hands the rows out as a vector. The handlers
// share one shape: they take the argument span and the evaluation context, select the matching
// records, then reduce the chosen field to one value. No state is kept between calls.
constexpr auto kDb = FunctionCategory::Database;

// The rows are filled by position: name, argument marks, syntax, description, least and most
// arguments, handler, category and the volatile flag. All three arguments are required even for
// DCOUNT and DCOUNTA, whose syntax shows the field in brackets: its place must still be there, and
// count_records returns the number of selected records when the field resolves to none.
constexpr FunctionSpec kEntries[] = {
    {"DSUM", W, "DSUM(database, field, criteria)",
     "Adds the numbers in a field of the records that meet the criteria.", 3, 3, fn_dsum, kDb,
     false},
    {"DAVERAGE", W, "DAVERAGE(database, field, criteria)",
     "Averages the numbers in a field of the records that meet the criteria.", 3, 3, fn_daverage,
     kDb, false},
    {"DCOUNT", W, "DCOUNT(database, [field], criteria)",
     "Counts numeric cells in a field of the matching records (or the matching records).", 3, 3,
     fn_dcount, kDb, false},
    {"DCOUNTA", W, "DCOUNTA(database, [field], criteria)",
     "Counts non-blank cells in a field of the matching records (or the matching records).", 3,
     3, fn_dcounta, kDb, false},
    {"DGET", W, "DGET(database, field, criteria)",
     "Returns the field value of the single record that meets the criteria.", 3, 3, fn_dget, kDb,
     false},
    {"DMAX", W, "DMAX(database, field, criteria)",
     "Largest number in a field of the matching records.", 3, 3, fn_dmax, kDb, false},
    {"DMIN", W, "DMIN(database, field, criteria)",
     "Smallest number in a field of the matching records.", 3, 3, fn_dmin, kDb, false},
    {"DPRODUCT", W, "DPRODUCT(database, field, criteria)",
     "Multiplies the numbers in a field of the matching records.", 3, 3, fn_dproduct, kDb, false},
    {"DSTDEV", W, "DSTDEV(database, field, criteria)",
     "Sample standard deviation of a field over the matching records.", 3, 3, fn_dstdev, kDb,
     false},
    {"DSTDEVP", W, "DSTDEVP(database, field, criteria)",
     "Population standard deviation of a field over the matching records.", 3, 3, fn_dstdevp,
     kDb, false},
    {"DVAR", W, "DVAR(database, field, criteria)",
     "Sample variance of a field over the matching records.", 3, 3, fn_dvar, kDb, false},
    {"DVARP", W, "DVARP(database, field, criteria)",
     "Population variance of a field over the matching records.", 3, 3, fn_dvarp, kDb, false},
};

}  // namespace

// The copy runs from begin to end, so a new row needs no separate count to be updated.
std::vector<FunctionSpec> database_catalogue() {
  return std::vector<FunctionSpec>(std::begin(kEntries), std::end(kEntries));
}

}  // namespace tavix
