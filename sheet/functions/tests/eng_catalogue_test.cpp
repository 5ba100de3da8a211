// The engineering catalogue: its order and place in the registry, counts,
// lifting marks and descriptions, and the promise that no argument list
// makes any of its functions crash or throw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/functions/registry.h"
#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// One expected entry, compared field by field with a FunctionSpec. Rows are matched by position,
// so where a row stands in kTable is as much an expectation as its counts and text.
struct Row {
  const char* name;
  uint64_t min;
  uint64_t max;  // 0: unbounded
  const char* description;
};

// Shared by the ERFC and ERFC.PRECISE rows, which must describe themselves with the same words.
constexpr const char* kErfc = "Complementary error function, 1 - ERF(x).";

// Keep this in catalogue order. A function added to the engineering catalogue needs a row here at
// the same position, and the literals 54, 53, 22 and 23 in the tests below depend on the number
// and order of these rows.
const std::vector<Row> kTable = {
    {"BIN2DEC", 1, 1, "Converts a binary number to decimal."},
    {"BIN2HEX", 1, 2, "Converts a binary number to hexadecimal."},
    {"BIN2OCT", 1, 2, "Converts a binary number to octal."},
    {"DEC2BIN", 1, 2, "Converts a decimal number to binary."},
    {"DEC2HEX", 1, 2, "Converts a decimal number to hexadecimal."},
    {"DEC2OCT", 1, 2, "Converts a decimal number to octal."},
    {"HEX2BIN", 1, 2, "Converts a hexadecimal number to binary."},
    {"HEX2DEC", 1, 1, "Converts a hexadecimal number to decimal."},
    {"HEX2OCT", 1, 2, "Converts a hexadecimal number to octal."},
    {"OCT2BIN", 1, 2, "Converts an octal number to binary."},
    {"OCT2DEC", 1, 1, "Converts an octal number to decimal."},
    {"OCT2HEX", 1, 2, "Converts an octal number to hexadecimal."},
    {"BITAND", 2, 2, "Bitwise AND of two non-negative integers."},
    {"BITOR", 2, 2, "Bitwise OR of two non-negative integers."},
    {"BITXOR", 2, 2, "Bitwise exclusive OR of two non-negative integers."},
    {"BITLSHIFT", 2, 2, "Shifts the bits of a number left (right for negative shifts)."},
    {"BITRSHIFT", 2, 2, "Shifts the bits of a number right (left for negative shifts)."},
    {"CONVERT", 3, 3, "Converts a measurement from one unit to another."},
    {"DELTA", 1, 2, "Returns 1 when two numbers are equal, otherwise 0."},
    {"GESTEP", 1, 2, "Returns 1 when a number is at least the step, otherwise 0."},
    {"ERF", 1, 2, "Error function integrated from 0 to a limit, or between two limits."},
    {"ERF.PRECISE", 1, 1, "Error function integrated from 0 to x."},
    {"ERFC", 1, 1, kErfc},
    {"ERFC.PRECISE", 1, 1, kErfc},
    {"COMPLEX", 2, 3, "Builds a complex number as text from real and imaginary parts."},
    {"IMABS", 1, 1, "Absolute value (modulus) of a complex number."},
    {"IMAGINARY", 1, 1, "Imaginary coefficient of a complex number."},
    {"IMREAL", 1, 1, "Real coefficient of a complex number."},
    {"IMARGUMENT", 1, 1, "Angle of a complex number in radians."},
    {"IMCONJUGATE", 1, 1, "Complex conjugate of a complex number."},
    {"IMCOS", 1, 1, "Cosine of a complex number."},
    {"IMCOSH", 1, 1, "Hyperbolic cosine of a complex number."},
    {"IMCOT", 1, 1, "Cotangent of a complex number."},
    {"IMCSC", 1, 1, "Cosecant of a complex number."},
    {"IMCSCH", 1, 1, "Hyperbolic cosecant of a complex number."},
    {"IMDIV", 2, 2, "Quotient of two complex numbers."},
    {"IMEXP", 1, 1, "Exponential of a complex number."},
    {"IMLN", 1, 1, "Natural logarithm of a complex number."},
    {"IMLOG10", 1, 1, "Base-10 logarithm of a complex number."},
    {"IMLOG2", 1, 1, "Base-2 logarithm of a complex number."},
    {"IMPOWER", 2, 2, "Raises a complex number to a power."},
    {"IMPRODUCT", 1, 0, "Product of complex numbers."},
    {"IMSEC", 1, 1, "Secant of a complex number."},
    {"IMSECH", 1, 1, "Hyperbolic secant of a complex number."},
    {"IMSIN", 1, 1, "Sine of a complex number."},
    {"IMSINH", 1, 1, "Hyperbolic sine of a complex number."},
    {"IMSQRT", 1, 1, "Square root of a complex number."},
    {"IMSUB", 2, 2, "Difference of two complex numbers."},
    {"IMSUM", 1, 0, "Sum of complex numbers."},
    {"IMTAN", 1, 1, "Tangent of a complex number."},
    {"BESSELJ", 2, 2, "Bessel function of the first kind, J_n(x)."},
    {"BESSELY", 2, 2, "Bessel function of the second kind, Y_n(x)."},
    {"BESSELI", 2, 2, "Modified Bessel function of the first kind, I_n(x)."},
    {"BESSELK", 2, 2, "Modified Bessel function of the second kind, K_n(x)."},
};

TEST(EngineeringCatalogue, EntriesInOrderWithCountsMarksAndTexts) {
  const std::vector<FunctionSpec> cat = engineering_catalogue();
  // The lambda runs its own ASSERT checks, and a failing ASSERT leaves just the lambda. The
  // ASSERT_NO_FATAL_FAILURE wrapper is what then ends the test, so the index checks after it are
  // not reached with a broken catalogue.
  ASSERT_NO_FATAL_FAILURE(expect_catalogue_rows(cat, kTable, 54, [](const FunctionSpec& f, const Row& r, size_t) {
    EXPECT_EQ(f.min_args, r.min);
    // The 0 in the table stands in for kUnboundedArgs. It occurs for IMPRODUCT and IMSUM, the same
    // two functions that take their ranges whole.
    EXPECT_EQ(f.max_args, r.max == 0 ? kUnboundedArgs : r.max);
    EXPECT_EQ(f.description, r.description);
    EXPECT_EQ(f.category, FunctionCategory::Engineering);
    EXPECT_FALSE(f.is_volatile);
    const bool whole = f.name == "IMSUM" || f.name == "IMPRODUCT";
    // One mark is expected even for functions with several arguments, such as CONVERT with three.
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(f.scalar_args.size(), 1u);
    // Mark 1 means the function is called once per cell of a range, mark 0 that it gets the range
    // as a whole. RangesLiftedOrTakenWhole shows the effect of both.
    EXPECT_EQ(f.scalar_args[0], whole ? 0 : 1);
    // The global registry finds this very entry by name.
    const FunctionSpec* found = lookup_function(r.name);
    ASSERT_NE(found, nullptr);
    // cat is a local vector, so its entries have other addresses than those in the registry.
    // Comparing the implementation is what ties the two together.
    EXPECT_EQ(found->implementation, f.implementation);
  }));
  // Counting from 0, BIN2DEC to OCT2HEX fill 0 to 11, the BIT functions 12 to 16, and CONVERT to
  // ERF.PRECISE 17 to 21, which puts the pair at 22 and 23. Both names must run the same
  // implementation.
  EXPECT_EQ(cat[22].implementation, cat[23].implementation);  // ERFC, ERFC.PRECISE
}

TEST(EngineeringCatalogue, SitsTenthInTheRegistry) {
  // The engineering block runs BIN2DEC .. BESSELK without a break, and only
  // the database catalogue may follow it.
  const auto entries = FunctionRegistry::global().entries();
  const FunctionSpec* first = lookup_function("BIN2DEC");
  const FunctionSpec* last = lookup_function("BESSELK");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  // Turning a pointer into an index works because lookup_function points into the same contiguous
  // storage that entries shows. If it returned a pointer to a copy, the subtraction would have no
  // meaning.
  const size_t a = size_t(first - entries.data());
  const size_t b = size_t(last - entries.data());
  // 54 entries in a row put the last one 53 places after the first. A foreign entry registered
  // inside the block would make the distance larger.
  EXPECT_EQ(b - a, 53u);
  // The loop also passes when nothing follows BESSELK, so the database entries are allowed here
  // but not required.
  for (size_t i = b + 1; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].category, FunctionCategory::Database) << entries[i].name;
  }
}

TEST(EngineeringCatalogue, RangesLiftedOrTakenWhole) {
  // IMABS is called once per cell; IMSUM receives the range whole.
  const Lit block = range({{"3+4i", -2}, {"i", blank()}});
  // Each cell gives its own modulus: 5 for 3+4i, 2 for -2, 1 for i, and 0 for the blank, which is
  // read as zero when lifted.
  expect_same(call("IMABS", {block}), arr({{5, 2}, {1, 0}}));
  // 3+4i - 2 + i = 1+5i.
  expect_same(call("IMSUM", {block}), Value::text_from_str("1+5i"));
  // (3+4i) * -2 = -6-8i, and times i that is 8-6i. The blank cell is skipped when the range is
  // taken whole. Counted as zero, it would turn the product into 0.
  expect_same(call("IMPRODUCT", {block}), Value::text_from_str("8-6i"));
  // The bad text spoils its own cell and leaves the result for 0 beside it intact.
  expect_same(call("ERFC", {range({{0}, {"x"}})}), arr({{1}, {VAL}}));
  // ERFC and ERFC.PRECISE agree everywhere.
  for (double x : {-3.0, -0.5, -0.1, 0.0, 0.25, 0.5, 1.0, 6.0}) {
    expect_same(call("ERFC.PRECISE", {x}), call("ERFC", {x}));
  }
}

// Every function, every accepted argument count up to four, and arguments
// of every awkward kind: always a value, never a crash, an exception or a
// sanitizer report; a number result is finite and never -0.
TEST(EngineeringCatalogue, AwkwardArgumentsNeverCrash) {
  // The extra texts are ones that parts of this catalogue can read, such as complex numbers and a
  // prefixed unit, so calls get past the first parsing step. The last extra value is an array with
  // no elements.
  const std::vector<Lit> awkward =
      awkward_arguments({"1+2i", "-j", "FFFFFFFFFF", "km"},
                        {arr({{2, "3i", 4}}), range({{blank()}}), Value::from_array(Array{})});
  expect_clean_results(engineering_catalogue(), awkward, 7);
}

}  // namespace
}  // namespace tavix
