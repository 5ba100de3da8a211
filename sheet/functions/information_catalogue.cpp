// The information catalogue: 38 entries in their fixed order, the type
// tests and information functions first, then the logical and choice
// functions, then the link, web and cube functions.
//
// The choice functions (IF ... CHOOSE) take every argument whole: they lift
// over arrays themselves (choice.h). A formula reaches them only for the
// calls the evaluator hands over (CHOOSE with an array index); other
// callers reach them by name.
#include <iterator>
#include <vector>

#include "sheet/functions/choice.h"
#include "sheet/functions/detail/information.h"
#include "sheet/functions/detail/logical.h"
#include "sheet/functions/detail/catalogue_names.h"
#include "sheet/functions/registry.h"

namespace tavix {

namespace {

using namespace tavix::catalogue;

// The category is set row by row and does not follow the position in the table. Sixteen rows carry
// this one: the fifteen from ISBLANK to INFO, and HYPERLINK, which stands further down beside the
// web functions.
constexpr auto kInfo = FunctionCategory::Information;
// Carried by the eleven rows from AND to SWITCH, which stand together without a break.
constexpr auto kLogical = FunctionCategory::Logical;
// CHOOSE is the one row here that uses this. It is listed after SWITCH with the other choice
// functions but is filed under the same category as the entries of lookup_catalogue(), which has
// no CHOOSE row of its own.
constexpr auto kLookup = FunctionCategory::Lookup;
// Of the three rows in this category, WEBSERVICE and FILTERXML share fn_not_available, so only
// ENCODEURL has a function of its own.
constexpr auto kWeb = FunctionCategory::Web;
// The seven cube rows share fn_no_cube and differ only in name, texts and argument limits. Giving
// one of them a real implementation means changing its function and also the note in its
// description.
constexpr auto kCube = FunctionCategory::Cube;

// Each row gives, in order, the name, the argument marks, the signature, the description, the
// least and greatest argument count, the function, the category and a flag that is false
// throughout. The initializers are positional, so swapping two neighbours of the same type, such
// as the counts, still compiles. kAny is the maximum where the signature ends in "...". IF, with 2
// and 3, may lack value_if_false but not value_if_true. fn_true and fn_false ignore their
// arguments, so only the 0, 0 in their rows says that they take none. Being constexpr, the table
// needs no run-time initialization.
constexpr FunctionSpec kEntries[] = {
    {"ISBLANK", S, "ISBLANK(value)", "TRUE when the value refers to an empty cell.", 1, 1,
     fn_isblank, kInfo, false},
    {"ISERR", S, "ISERR(value)", "TRUE when the value is any error other than #N/A.", 1, 1,
     fn_iserr, kInfo, false},
    {"ISERROR", S, "ISERROR(value)", "TRUE when the value is any error.", 1, 1, fn_iserror, kInfo,
     false},
    {"ISNA", S, "ISNA(value)", "TRUE when the value is the #N/A error.", 1, 1, fn_isna, kInfo,
     false},
    {"ISNUMBER", S, "ISNUMBER(value)", "TRUE when the value is a number.", 1, 1, fn_isnumber,
     kInfo, false},
    {"ISTEXT", S, "ISTEXT(value)", "TRUE when the value is text.", 1, 1, fn_istext, kInfo, false},
    {"ISNONTEXT", S, "ISNONTEXT(value)", "TRUE when the value is anything other than text.", 1, 1,
     fn_isnontext, kInfo, false},
    {"ISLOGICAL", S, "ISLOGICAL(value)", "TRUE when the value is TRUE or FALSE.", 1, 1,
     fn_islogical, kInfo, false},
    {"ISEVEN", S, "ISEVEN(number)", "TRUE when the integer part of a number is even.", 1, 1,
     fn_iseven, kInfo, false},
    {"ISODD", S, "ISODD(number)", "TRUE when the integer part of a number is odd.", 1, 1, fn_isodd,
     kInfo, false},
    {"TYPE", W, "TYPE(value)",
     "Returns a code for the kind of value: 1 number, 2 text, 4 logical, 16 error, 64 array.", 1, 1,
     fn_type, kInfo, false},
    {"ERROR.TYPE", S, "ERROR.TYPE(error_val)",
     "Returns the number identifying an error value, or #N/A if it is not an error.", 1, 1,
     fn_error_type, kInfo, false},
    {"NA", S, "NA()", "Returns the #N/A error value.", 0, 0, fn_na, kInfo, false},
    {"N", W, "N(value)",
     "Converts a value to a number: numbers stay, TRUE is 1, everything else is 0.", 1, 1, fn_n,
     kInfo, false},
    {"INFO", S, "INFO(type_text)", "Returns information about the operating environment.", 1, 1,
     fn_info, kInfo, false},
    {"AND", W, "AND(logical1, [logical2], ...)", "TRUE when every argument is TRUE.", 1, kAny,
     fn_and, kLogical, false},
    {"OR", W, "OR(logical1, [logical2], ...)", "TRUE when at least one argument is TRUE.", 1, kAny,
     fn_or, kLogical, false},
    {"XOR", W, "XOR(logical1, [logical2], ...)", "TRUE when an odd number of arguments are TRUE.",
     1, kAny, fn_xor, kLogical, false},
    {"NOT", S, "NOT(logical)", "Reverses a logical value.", 1, 1, fn_not, kLogical, false},
    {"TRUE", S, "TRUE()", "Returns the logical value TRUE.", 0, 0, fn_true, kLogical, false},
    {"FALSE", S, "FALSE()", "Returns the logical value FALSE.", 0, 0, fn_false, kLogical, false},
    {"IF", W, "IF(logical_test, [value_if_true], [value_if_false])",
     "Returns one value when a condition is TRUE and another when it is FALSE.", 2, 3, fn_if,
     kLogical, false},
    {"IFS", W, "IFS(logical_test1, value_if_true1, ...)",
     "Returns the value paired with the first condition that is TRUE.", 2, kAny, fn_ifs, kLogical,
     false},
    {"IFERROR", W, "IFERROR(value, value_if_error)",
     "Returns a fallback when the value is an error, otherwise the value.", 2, 2, fn_iferror,
     kLogical, false},
    {"IFNA", W, "IFNA(value, value_if_na)",
     "Returns a fallback when the value is #N/A, otherwise the value.", 2, 2, fn_ifna, kLogical,
     false},
    {"SWITCH", W, "SWITCH(expression, value1, result1, [default_or_value2, result2], ...)",
     "Compares an expression with a list of values and returns the result paired with the first "
     "match.",
     3, kAny, fn_switch, kLogical, false},
    {"CHOOSE", W, "CHOOSE(index_num, value1, [value2], ...)",
     "Picks a value from the list by its position.", 2, kAny, fn_choose, kLookup, false},
    {"HYPERLINK", S, "HYPERLINK(link_location, [friendly_name])",
     "Creates a link; the cell shows the friendly name, or the link itself.", 1, 2, fn_hyperlink,
     kInfo, false},
    {"ENCODEURL", S, "ENCODEURL(text)", "Percent-encodes text for use in a URL.", 1, 1,
     fn_encodeurl, kWeb, false},
    {"WEBSERVICE", S, "WEBSERVICE(url)",
     "Fetches data from a web service (not available; returns #VALUE!).", 1, 1, fn_not_available,
     kWeb, false},
    {"FILTERXML", S, "FILTERXML(xml, xpath)",
     "Extracts data from XML with an XPath (not available; returns #VALUE!).", 2, 2,
     fn_not_available, kWeb, false},
    {"CUBEKPIMEMBER", W, "CUBEKPIMEMBER(connection, kpi_name, kpi_property, [caption])",
     "Returns a key performance indicator property from a cube (no cube connections; #N/A).", 3, 4,
     fn_no_cube, kCube, false},
    {"CUBEMEMBER", W, "CUBEMEMBER(connection, member_expression, [caption])",
     "Returns a member or tuple from a cube (no cube connections; #N/A).", 2, 3, fn_no_cube, kCube,
     false},
    {"CUBEMEMBERPROPERTY", W, "CUBEMEMBERPROPERTY(connection, member_expression, property)",
     "Returns a property of a cube member (no cube connections; #N/A).", 3, 3, fn_no_cube, kCube,
     false},
    {"CUBERANKEDMEMBER", W, "CUBERANKEDMEMBER(connection, set_expression, rank, [caption])",
     "Returns the nth member of a cube set (no cube connections; #N/A).", 3, 4, fn_no_cube, kCube,
     false},
    {"CUBESET", W, "CUBESET(connection, set_expression, [caption], [sort_order], [sort_by])",
     "Defines a set of cube members (no cube connections; #N/A).", 2, 5, fn_no_cube, kCube, false},
    {"CUBESETCOUNT", W, "CUBESETCOUNT(set)",
     "Counts the items in a cube set (no cube connections; #N/A).", 1, 1, fn_no_cube, kCube, false},
    {"CUBEVALUE", W, "CUBEVALUE(connection, [member_expression1], ...)",
     "Returns an aggregated value from a cube (no cube connections; #N/A).", 1, kAny, fn_no_cube,
     kCube, false},
};

// The compiler checks this, so a row added or dropped stops the build until the number changes
// with it: 15 information rows, 12 logical and choice rows, HYPERLINK, 3 web rows and 7 cube rows
// make 38. Only the count is covered. Two swapped rows or a name entered twice would pass, so the
// fixed order has to be kept by hand.
static_assert(std::size(kEntries) == 38);

}  // namespace

// Copies the table into a new vector in row order on each call. The caller owns the result and may
// insert or reorder entries without touching kEntries, as lookup_catalogue() does with its own
// copy when it puts XMATCH in place.
std::vector<FunctionSpec> information_catalogue() {
  return std::vector<FunctionSpec>(std::begin(kEntries), std::end(kEntries));
}

}  // namespace tavix
