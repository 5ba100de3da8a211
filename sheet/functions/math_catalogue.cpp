// The math and trigonometry catalogue: 86 entries in their fixed order.
//
// The order is part of the registry's contract (the formulas catalogue lists
// the entries in it), so entries are only ever appended by a deliberate
// change of the whole table. Categories follow the function, not the module:
// CEILING and FLOOR are Compatibility, the counting and conditional
// statistics (PERMUT, COUNTIF, AVERAGEIFS, ...) are Statistical.
#include <iterator>
#include <vector>

#include "sheet/functions/detail/math_impl.h"
#include "sheet/functions/detail/catalogue_names.h"
#include "sheet/functions/registry.h"

namespace tavix {

namespace {

using namespace tavix::catalogue;
using namespace tavix::math;

// One mark per parameter, in the order of the arguments: for SERIESSUM the 1s fall on x, n and m,
// each a single number, and the 0 on coefficients, the one parameter that takes a whole set of
// values. The length has to follow the signature: the row allows exactly four arguments and there
// are four marks, so a change to the parameter list means a change here as well.
constexpr uint8_t kMarksSeriesSum[] = {1, 1, 1, 0};
// The 1 sits on the criteria, between two parameters that take ranges. SUMIF and AVERAGEIF share
// this array because their arguments have the same shape (range, criteria, optional range), so an
// edit made for one of them also changes the other. The third mark belongs to the optional range
// and is there whether or not a call passes it, matching the maximum of three arguments in both
// rows.
constexpr uint8_t kMarksSumIf[] = {0, 1, 0};
// The same pattern without the optional last range: 0 for the range, 1 for the criteria. COUNTIF
// takes exactly two arguments, so two marks cover each call its row allows.
constexpr uint8_t kMarksCountIf[] = {0, 1};

// Short names for the categories keep the rows below compact. This one goes to each row that is
// not marked otherwise, including SUMIF and SUMIFS, although their conditional siblings that
// count, average or take an extreme are filed as statistics.
constexpr auto kMath = FunctionCategory::MathTrig;
// Closely related functions can differ here: PERMUT and PERMUTATIONA carry this category, while
// COMBIN and COMBINA stay with kMath. When adding a row, choose the category for that function by
// itself instead of copying it from its neighbour.
constexpr auto kStat = FunctionCategory::Statistical;
// Used by the plain CEILING and FLOOR rows only. Their .MATH and .PRECISE forms, and ISO.CEILING,
// are kMath.
constexpr auto kCompat = FunctionCategory::Compatibility;

// Rows are filled by position: name, argument marks, syntax, description, least and greatest
// argument count, function, category, a flag, and in some rows a lifted_ function. The counts must
// agree with the syntax text: LOG(number, [base]) has 1 and 2, and a syntax ending in "..." has
// kAny as its maximum. SUMIFS starts at 3, a sum range plus one range and criteria pair; the
// bounds cannot express that later arguments come in pairs, since four arguments also lie within
// them. The flag is true for RAND and RANDBETWEEN alone, whose results change at each
// recalculation. Rows that end at the flag leave the last field at its default.
constexpr FunctionSpec kEntries[] = {
    {"SUM", W, "SUM(number1, [number2], ...)", "Adds all the numbers in the arguments.", 1, kAny,
     fn_sum, kMath, false},
    {"PERCENTOF", W, "PERCENTOF(data_subset, data_all)",
     "The sum of a subset as a fraction of the sum of all the values.", 2, 2, fn_percentof, kMath,
     false},
    {"SUMSQ", W, "SUMSQ(number1, [number2], ...)", "Adds the squares of the numbers.", 1, kAny,
     fn_sumsq, kMath, false},
    {"SUMPRODUCT", W, "SUMPRODUCT(array1, [array2], ...)",
     "Adds the products of the elements at the same position in the arrays.", 1, kAny,
     fn_sumproduct, kMath, false},
    {"SUMX2MY2", W, "SUMX2MY2(array_x, array_y)",
     "Adds the differences of the squares of paired numbers.", 2, 2, fn_sumx2my2, kMath, false},
    {"SUMX2PY2", W, "SUMX2PY2(array_x, array_y)",
     "Adds the sums of the squares of paired numbers.", 2, 2, fn_sumx2py2, kMath, false},
    {"SUMXMY2", W, "SUMXMY2(array_x, array_y)",
     "Adds the squares of the differences of paired numbers.", 2, 2, fn_sumxmy2, kMath, false},
    {"PRODUCT", W, "PRODUCT(number1, [number2], ...)", "Multiplies all the numbers in the arguments.",
     1, kAny, fn_product, kMath, false},
    {"ROUND", S, "ROUND(number, num_digits)",
     "Rounds a number to a given number of digits, halves away from zero.", 2, 2, fn_round, kMath,
     false},
    {"ROUNDUP", S, "ROUNDUP(number, num_digits)",
     "Rounds a number away from zero to a given number of digits.", 2, 2, fn_roundup, kMath, false},
    {"ROUNDDOWN", S, "ROUNDDOWN(number, num_digits)",
     "Rounds a number toward zero to a given number of digits.", 2, 2, fn_rounddown, kMath, false},
    {"MROUND", S, "MROUND(number, multiple)",
     "Rounds a number to the nearest multiple, halves away from zero.", 2, 2, fn_mround, kMath,
     false},
    {"CEILING", S, "CEILING(number, significance)",
     "Rounds a number up to a multiple of the significance.", 2, 2, fn_ceiling, kCompat, false},
    {"CEILING.MATH", S, "CEILING.MATH(number, [significance], [mode])",
     "Rounds a number up, or away from zero, to a multiple of the significance.", 1, 3,
     fn_ceiling_math, kMath, false},
    {"CEILING.PRECISE", S, "CEILING.PRECISE(number, [significance])",
     "Rounds a number toward plus infinity to a multiple of the significance.", 1, 2,
     fn_ceiling_precise, kMath, false},
    {"ISO.CEILING", S, "ISO.CEILING(number, [significance])",
     "Rounds a number toward plus infinity to a multiple of the significance.", 1, 2,
     fn_ceiling_precise, kMath, false},
    {"FLOOR", S, "FLOOR(number, significance)",
     "Rounds a number down to a multiple of the significance.", 2, 2, fn_floor, kCompat, false},
    {"FLOOR.MATH", S, "FLOOR.MATH(number, [significance], [mode])",
     "Rounds a number down, or toward zero, to a multiple of the significance.", 1, 3,
     fn_floor_math, kMath, false},
    {"FLOOR.PRECISE", S, "FLOOR.PRECISE(number, [significance])",
     "Rounds a number toward minus infinity to a multiple of the significance.", 1, 2,
     fn_floor_precise, kMath, false},
    {"INT", S, "INT(number)", "Rounds a number down to the nearest whole number.", 1, 1, fn_int,
     kMath, false},
    {"TRUNC", S, "TRUNC(number, [num_digits])",
     "Cuts a number to a given number of digits, toward zero.", 1, 2, fn_rounddown, kMath, false},
    {"MOD", S, "MOD(number, divisor)", "Remainder of a division, with the sign of the divisor.", 2,
     2, fn_mod, kMath, false},
    {"QUOTIENT", S, "QUOTIENT(numerator, denominator)", "The whole-number part of a division.", 2,
     2, fn_quotient, kMath, false},
    {"ABS", S, "ABS(number)", "The absolute value of a number.", 1, 1, fn_abs, kMath, false},
    {"SIGN", S, "SIGN(number)", "The sign of a number: 1, 0 or -1.", 1, 1, fn_sign, kMath, false},
    {"SQRT", S, "SQRT(number)", "The positive square root of a number.", 1, 1, fn_sqrt, kMath,
     false},
    {"SQRTPI", S, "SQRTPI(number)", "The square root of a number times pi.", 1, 1, fn_sqrtpi, kMath,
     false},
    {"POWER", S, "POWER(number, power)", "A number raised to a power.", 2, 2, fn_power, kMath,
     false},
    {"EXP", S, "EXP(number)", "The constant e raised to a power.", 1, 1, fn_exp, kMath, false},
    {"LN", S, "LN(number)", "The natural logarithm of a number.", 1, 1, fn_ln, kMath, false},
    {"LOG", S, "LOG(number, [base])", "The logarithm of a number in a base, 10 by default.", 1, 2,
     fn_log, kMath, false},
    {"LOG10", S, "LOG10(number)", "The base-10 logarithm of a number.", 1, 1, fn_log10, kMath,
     false},
    {"PI", S, "PI()", "The constant pi to 15 digits.", 0, 0, fn_pi, kMath, false},
    {"RAND", S, "RAND()", "A random number between 0 and 1, recalculated every time.", 0, 0,
     fn_rand, kMath, true},
    {"RANDBETWEEN", S, "RANDBETWEEN(bottom, top)",
     "A random whole number between two bounds, recalculated every time.", 2, 2, fn_randbetween,
     kMath, true},
    {"FACT", S, "FACT(number)", "The factorial of a number.", 1, 1, fn_fact, kMath, false},
    {"FACTDOUBLE", S, "FACTDOUBLE(number)", "The double factorial of a number.", 1, 1,
     fn_factdouble, kMath, false},
    {"COMBIN", S, "COMBIN(number, number_chosen)",
     "The number of ways to choose items without repetition, ignoring order.", 2, 2, fn_combin,
     kMath, false},
    {"COMBINA", S, "COMBINA(number, number_chosen)",
     "The number of ways to choose items with repetition, ignoring order.", 2, 2, fn_combina, kMath,
     false},
    {"PERMUT", S, "PERMUT(number, number_chosen)",
     "The number of ordered arrangements of items chosen without repetition.", 2, 2, fn_permut,
     kStat, false},
    {"PERMUTATIONA", S, "PERMUTATIONA(number, number_chosen)",
     "The number of ordered arrangements of items chosen with repetition.", 2, 2,
     fn_permutationa, kStat, false},
    {"GCD", W, "GCD(number1, [number2], ...)", "The greatest common divisor of whole numbers.", 1,
     kAny, fn_gcd, kMath, false},
    {"LCM", W, "LCM(number1, [number2], ...)", "The least common multiple of whole numbers.", 1,
     kAny, fn_lcm, kMath, false},
    {"EVEN", S, "EVEN(number)", "Rounds a number away from zero to an even whole number.", 1, 1,
     fn_even, kMath, false},
    {"ODD", S, "ODD(number)", "Rounds a number away from zero to an odd whole number.", 1, 1,
     fn_odd, kMath, false},
    {"SIN", S, "SIN(number)", "Sine of an angle in radians.", 1, 1, fn_sin, kMath, false},
    {"COS", S, "COS(number)", "Cosine of an angle in radians.", 1, 1, fn_cos, kMath, false},
    {"TAN", S, "TAN(number)", "Tangent of an angle in radians.", 1, 1, fn_tan, kMath, false},
    {"ASIN", S, "ASIN(number)", "Arcsine in radians (-pi/2 to pi/2).", 1, 1, fn_asin, kMath,
     false},
    {"ACOS", S, "ACOS(number)", "Arccosine in radians (0 to pi).", 1, 1, fn_acos, kMath, false},
    {"ATAN", S, "ATAN(number)", "Arctangent in radians (-pi/2 to pi/2).", 1, 1, fn_atan, kMath,
     false},
    {"ATAN2", S, "ATAN2(x_num, y_num)", "Arctangent of a point's coordinates in radians.", 2, 2,
     fn_atan2, kMath, false},
    {"SINH", S, "SINH(number)", "Hyperbolic sine of a number.", 1, 1, fn_sinh, kMath, false},
    {"COSH", S, "COSH(number)", "Hyperbolic cosine of a number.", 1, 1, fn_cosh, kMath, false},
    {"TANH", S, "TANH(number)", "Hyperbolic tangent of a number.", 1, 1, fn_tanh, kMath, false},
    {"ASINH", S, "ASINH(number)", "Inverse hyperbolic sine of a number.", 1, 1, fn_asinh, kMath,
     false},
    {"ACOSH", S, "ACOSH(number)", "Inverse hyperbolic cosine of a number.", 1, 1, fn_acosh, kMath,
     false},
    {"ATANH", S, "ATANH(number)", "Inverse hyperbolic tangent of a number.", 1, 1, fn_atanh, kMath,
     false},
    {"COT", S, "COT(number)", "Cotangent of an angle in radians.", 1, 1, fn_cot, kMath, false},
    {"COTH", S, "COTH(number)", "Hyperbolic cotangent of a number.", 1, 1, fn_coth, kMath, false},
    {"CSC", S, "CSC(number)", "Cosecant of an angle in radians.", 1, 1, fn_csc, kMath, false},
    {"CSCH", S, "CSCH(number)", "Hyperbolic cosecant of a number.", 1, 1, fn_csch, kMath, false},
    {"SEC", S, "SEC(number)", "Secant of an angle in radians.", 1, 1, fn_sec, kMath, false},
    {"SECH", S, "SECH(number)", "Hyperbolic secant of a number.", 1, 1, fn_sech, kMath, false},
    {"ACOT", S, "ACOT(number)", "Arccotangent in radians (0 to pi).", 1, 1, fn_acot, kMath, false},
    {"ACOTH", S, "ACOTH(number)", "Inverse hyperbolic cotangent of a number.", 1, 1, fn_acoth,
     kMath, false},
    {"DEGREES", S, "DEGREES(angle)", "Converts radians to degrees.", 1, 1, fn_degrees, kMath,
     false},
    {"RADIANS", S, "RADIANS(angle)", "Converts degrees to radians.", 1, 1, fn_radians, kMath,
     false},
    {"ROMAN", S, "ROMAN(number, [form])", "Converts a number to Roman numerals in one of five styles.",
     1, 2, fn_roman, kMath, false},
    {"ARABIC", S, "ARABIC(text)", "Converts a Roman numeral to a number.", 1, 1, fn_arabic, kMath,
     false},
    {"BASE", S, "BASE(number, radix, [min_length])",
     "Writes a number in another base, padded with zeros.", 2, 3, fn_base, kMath, false},
    {"DECIMAL", S, "DECIMAL(text, radix)", "Reads a number written in another base.", 2, 2,
     fn_decimal, kMath, false},
    {"MMULT", W, "MMULT(array1, array2)", "The matrix product of two arrays.", 2, 2, fn_mmult, kMath,
     false},
    {"MDETERM", W, "MDETERM(array)", "The determinant of a square matrix.", 1, 1, fn_mdeterm, kMath,
     false},
    {"MINVERSE", W, "MINVERSE(array)", "The inverse of a square matrix.", 1, 1, fn_minverse, kMath,
     false},
    {"MUNIT", S, "MUNIT(dimension)", "The identity matrix of a given size.", 1, 1, fn_munit, kMath,
     false, lifted_munit},
    {"SERIESSUM", kMarksSeriesSum, "SERIESSUM(x, n, m, coefficients)",
     "The sum of a power series with the given coefficients.", 4, 4, fn_seriessum, kMath, false},
    {"MULTINOMIAL", W, "MULTINOMIAL(number1, [number2], ...)",
     "Ratio of the factorial of a sum to the product of factorials.", 1, kAny, fn_multinomial,
     kMath, false},
    {"SUMIF", kMarksSumIf, "SUMIF(range, criteria, [sum_range])",
     "Adds the cells that meet a condition.", 2, 3, fn_sumif, kMath, false, lifted_sumif},
    {"SUMIFS", kMarksSumIfs, "SUMIFS(sum_range, criteria_range1, criteria1, ...)",
     "Adds the cells that meet every condition.", 3, kAny, fn_sumifs, kMath, false, lifted_sumifs},
    {"COUNTIF", kMarksCountIf, "COUNTIF(range, criteria)", "Counts the cells that meet a condition.",
     2, 2, fn_countif, kStat, false, lifted_countif},
    {"COUNTIFS", kMarksCountIfs, "COUNTIFS(criteria_range1, criteria1, ...)",
     "Counts the positions that meet every condition.", 2, kAny, fn_countifs, kStat, false, lifted_countifs},
    {"AVERAGEIF", kMarksSumIf, "AVERAGEIF(range, criteria, [average_range])",
     "Averages the cells that meet a condition.", 2, 3, fn_averageif, kStat, false, lifted_averageif},
    {"AVERAGEIFS", kMarksSumIfs, "AVERAGEIFS(average_range, criteria_range1, criteria1, ...)",
     "Averages the cells that meet every condition.", 3, kAny, fn_averageifs, kStat, false, lifted_averageifs},
    {"MAXIFS", kMarksSumIfs, "MAXIFS(max_range, criteria_range1, criteria1, ...)",
     "The largest of the cells that meet every condition.", 3, kAny, fn_maxifs, kStat, false, lifted_maxifs},
    {"MINIFS", kMarksSumIfs, "MINIFS(min_range, criteria_range1, criteria1, ...)",
     "The smallest of the cells that meet every condition.", 3, kAny, fn_minifs, kStat, false, lifted_minifs},
};

// The size is checked at compile time, so a row added or dropped by accident stops the build; a
// deliberate change must update this number, its message and the count at the top of the file
// together. Only the count is checked: two rows swapped, a name entered twice or a row given the
// wrong function would still compile, so order and contents have to be checked by eye. Some
// functions are meant to appear twice: fn_ceiling_precise serves CEILING.PRECISE and ISO.CEILING,
// and fn_rounddown serves ROUNDDOWN and TRUNC, which may be called with one argument.
static_assert(std::size(kEntries) == 86, "the math catalogue holds 86 entries");

}  // namespace

// The table and the mark arrays have internal linkage, so other source files reach the entries
// through this function. Each call builds a new vector that the caller owns: adding, removing or
// reordering elements in it leaves the constant table and the results of other calls untouched. It
// also means an allocation and 86 element copies per call, so a caller that needs the entries
// repeatedly does better to keep the result.
std::vector<FunctionSpec> math_catalogue() {
  // The iterator pair gives the vector its exact size up front and copies the rows from first to
  // last, so SUM is at index 0 and MINIFS at index 85. Nothing is sorted or filtered on the way,
  // which is what carries the fixed order of the table through to the caller. The string literals
  // and the mark arrays defined above have static storage, so pointers to them held in a copied
  // entry stay valid for the whole run of the program.
  return std::vector<FunctionSpec>(std::begin(kEntries), std::end(kEntries));
}

}  // namespace tavix
