// Element-list routines shared by GCD/LCM, MMULT/MINVERSE and SUMPRODUCT.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sheet/functions/detail/elements.h"

namespace tavix {
namespace {

// Calls the shared element-list routines directly with plain vectors and hand-built arguments. The
// tests follow the data inward and back: doubles to unsigned whole numbers, results to cell
// values, and function arguments to array operands.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Elements, WholeNumbers) {
  struct Case {
    const char* name;
    std::vector<double> in;
    // An empty list is also a valid result, so the separate flag tells it apart from a failure.
    std::vector<uint64_t> out;  // empty with `fails` set: #NUM!
    bool fails;
  } cases[] = {
      {"truncated", {12.9, 18}, {12, 18}, false},
      {"empty", {}, {}, false},
      {"between -1 and 0", {-0.5, -0.0}, {0, 0}, false},
      {"largest", {9007199254740991.0}, {9007199254740991u}, false},
      {"stops at a negative", {5, -1, 7}, {}, true},
      {"2^53", {9007199254740992.0}, {}, true},
      {"infinity", {kInf}, {}, true},
      {"not a number", {1, std::nan("")}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = whole_numbers_of(c.in);
    if (c.fails) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), CellError::Num);
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.out);
    }
  }
  EXPECT_EQ(whole_number_operands(std::vector<double>{3.5}).value(), std::vector<uint64_t>{3});
}

TEST(Elements, NumbersToValues) {
  const std::vector<double> in = {1.5, kInf, std::nan(""), -kInf, -0.0};
  std::vector<Value> out = finite_numbers_as_values(in);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].as_number(), 1.5);
  // Infinities and NaN become #NUM! one by one without failing the list; -0.0 is finite and stays
  // a number.
  for (size_t i = 1; i < 4; ++i) {
    ASSERT_TRUE(out[i].is_error());
    EXPECT_EQ(out[i].as_error(), CellError::Num);
  }
  EXPECT_TRUE(out[4].is_number());
  EXPECT_EQ(numbers_to_values(in).size(), 5u);
}

TEST(Elements, ArgumentsAsArrays) {
  Value range = Value::from_array(
      *Array::from_rows(2, 2, {Value::number(1), Value::number(2), Value::number(3), Value()}));
  // The flag marks an argument given as a range. It, not the shape, decides single, so the last
  // one-cell argument is not single.
  const FunctionArg args[] = {
      {Value::number(5), false},
      {range, true},
      {Value::text_from_str("x"), false},
      {Value(), true},
  };
  std::vector<ArrayOperand> ops = sumproduct_operands(args);
  ASSERT_EQ(ops.size(), 4u);

  EXPECT_TRUE(ops[0].single);
  EXPECT_EQ(ops[0].elements().rows, 1u);
  EXPECT_EQ(ops[0].elements().cols, 1u);
  EXPECT_EQ(ops[0].elements().data[0].as_number(), 5.0);

  // A range is used whole, its payload shared.
  EXPECT_FALSE(ops[1].single);
  // Comparing addresses proves the cells were not copied, which equal values would not.
  EXPECT_EQ(&ops[1].elements(), &range.as_array());

  EXPECT_TRUE(ops[2].single);
  EXPECT_EQ(ops[2].elements().data[0].as_text(), "x");
  // A one-cell range is a range too.
  EXPECT_FALSE(ops[3].single);
  EXPECT_TRUE(ops[3].elements().data[0].is_empty());

  EXPECT_EQ(arguments_as_arrays(args).size(), 4u);
}

}  // namespace
}  // namespace tavix
