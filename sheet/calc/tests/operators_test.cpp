/*
 * Checks the binary and unary operators by calling them directly on values built here, with no
 * formula parsed and no cells filled. Operands go either to the broadcasting entry, which pairs up
 * array elements, or to the scalar one, which gives a single value. The result is mostly compared
 * as the text from show, where quotes mark texts, commas part columns and semicolons part rows, so
 * one string checks kind, error and shape. The last argument of the operator calls picks the date
 * system. The tests share no state and need no order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sheet/calc/operators.h"
#include "sheet/calc/tests/test_host.h"

namespace tavix {
namespace {

Value num(double d) { return Value::number(d); }
Value txt(std::string_view s) { return Value::text_from_str(s); }
Value err(CellError e) { return Value::error(e); }
// The values are given row by row and must number rows x cols, since the result of from_rows is
// dereferenced without a test.
Value arr(size_t rows, size_t cols, std::vector<Value> v) {
  return Value::from_array(*Array::from_rows(rows, cols, std::move(v)));
}

// A text against an array is read as a number once,
// with the results (and the order in which errors win) of reading it per
// element.
TEST(Operators, TextAgainstArrayReadOnce) {
  struct Case {
    BinaryOp op;
    Value a, b;
    const char* expected;
  };
  // One element of each sort: a number, an error and a text that is no number. Against "2" they
  // give 1+2=3, their own error and a failed conversion. Against "x" the middle one must still be
  // #DIV/0!, so an unreadable text cannot answer for the whole array at once.
  const Value ones = arr(1, 3, {num(1), err(CellError::Div0), txt("y")});
  // Sub has the array on the left to catch swapped operands: 1-2 is -1, not 1. The long run of
  // zeros must read as 0, leaving 1 and 2 unchanged.
  const Case cases[] = {
      {BinaryOp::Add, txt("2"), ones, "{3,#DIV/0!,#VALUE!}"},
      {BinaryOp::Sub, ones, txt("2"), "{-1,#DIV/0!,#VALUE!}"},
      {BinaryOp::Add, txt("x"), ones, "{#VALUE!,#DIV/0!,#VALUE!}"},
      {BinaryOp::Mul, ones, txt("x"), "{#VALUE!,#DIV/0!,#VALUE!}"},
      {BinaryOp::Pow, txt("0"), arr(1, 2, {num(0), num(-1)}), "{#NUM!,#DIV/0!}"},
      {BinaryOp::Add, txt(std::string(32767, '0')), arr(1, 2, {num(1), num(2)}), "{1,2}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(show(c.a) + " op " + show(c.b));
    EXPECT_EQ(show(apply_binary_operator_broadcast(c.op, c.a, c.b, false)), c.expected);
  }
}

TEST(Operators, ScalarTable) {
  struct Case {
    BinaryOp op;
    Value a, b;
    const char* expected;
  };
  // Arithmetic converts texts and logicals, while comparisons do not: 1 and "1" differ, and
  // numbers sort below texts, texts below logicals. An empty operand equals "", 0 and FALSE alike.
  // A product too large for a double becomes #NUM!.
  const Case cases[] = {
      {BinaryOp::Add, txt("3"), num(1), "4"},
      {BinaryOp::Add, txt("x"), num(1), "#VALUE!"},
      {BinaryOp::Add, Value::boolean(true), Value::boolean(true), "2"},
      {BinaryOp::Add, Value(), num(1), "1"},
      {BinaryOp::Add, txt(" $1,000 "), num(0), "1000"},
      {BinaryOp::Div, num(1), num(0), "#DIV/0!"},
      {BinaryOp::Pow, num(0), num(0), "#NUM!"},
      {BinaryOp::Pow, num(0), num(-1), "#DIV/0!"},
      {BinaryOp::Pow, num(-8), num(1.0 / 3), "#NUM!"},
      {BinaryOp::Pow, num(2), num(10), "1024"},
      {BinaryOp::Mul, num(1e308), num(10), "#NUM!"},
      {BinaryOp::Mul, num(-1), num(0), "0"},
      // Errors win before coercion, the left first.
      {BinaryOp::Add, err(CellError::NA), txt("x"), "#N/A"},
      {BinaryOp::Add, txt("x"), err(CellError::NA), "#N/A"},
      {BinaryOp::Concat, err(CellError::Ref), err(CellError::Div0), "#REF!"},
      {BinaryOp::Eq, err(CellError::Div0), num(1), "#DIV/0!"},
      // Joins.
      {BinaryOp::Concat, num(1), num(2), "\"12\""},
      {BinaryOp::Concat, Value::boolean(true), txt(""), "\"TRUE\""},
      {BinaryOp::Concat, num(0.1), Value(), "\"0.1\""},
      // Comparisons.
      {BinaryOp::Eq, txt("abc"), txt("ABC"), "TRUE"},
      {BinaryOp::Eq, Value(), txt(""), "TRUE"},
      {BinaryOp::Eq, Value(), num(0), "TRUE"},
      {BinaryOp::Eq, Value(), Value::boolean(false), "TRUE"},
      {BinaryOp::Eq, num(1), txt("1"), "FALSE"},
      {BinaryOp::Gt, txt("1"), num(1), "TRUE"},
      {BinaryOp::Gt, Value::boolean(true), txt("zzz"), "TRUE"},
      {BinaryOp::Lt, Value(), num(1), "TRUE"},
      {BinaryOp::Gt, Value(), num(-1), "TRUE"},
      {BinaryOp::Ne, num(1), num(2), "TRUE"},
      {BinaryOp::Le, num(2), num(2), "TRUE"},
      {BinaryOp::Ge, txt("a"), txt("b"), "FALSE"},
      // Reference operators never reach here.
      {BinaryOp::Range, num(1), num(2), "#VALUE!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(apply_binary_operator_broadcast(c.op, c.a, c.b, false)), c.expected)
        << show(c.a) << " op" << int(c.op) << " " << show(c.b);
  }
  // A nested array element stands for its first element.
  EXPECT_EQ(show(apply_binary_operator(BinaryOp::Concat, arr(1, 2, {txt("a"), txt("b")}), txt("c"), false)),
            "\"ac\"");
  // The unreadable "b" in second place must not matter: 2+1=3.
  EXPECT_EQ(show(apply_binary_operator(BinaryOp::Add, arr(1, 2, {num(2), txt("b")}), num(1), false)), "3");
  // 0.1 + 0.2 = 0.3 after the 15-digit comparison.
  Value sum = apply_binary_operator(BinaryOp::Add, num(0.1), num(0.2), false);
  // In doubles the sum is 0.30000000000000004, so a bitwise comparison would say FALSE.
  EXPECT_EQ(show(apply_binary_operator(BinaryOp::Eq, sum, num(0.3), false)), "TRUE");
}

TEST(Operators, DateTextsFollowTheDateSystem) {
  // Adding 0 turns the text into its serial number. Day and month are both 1, so their order
  // cannot change the date.
  Value d1900 = apply_binary_operator(BinaryOp::Add, txt("1/1/2024"), num(0), false);
  Value d1904 = apply_binary_operator(BinaryOp::Add, txt("1/1/2024"), num(0), true);
  ASSERT_TRUE(d1900.is_number());
  ASSERT_TRUE(d1904.is_number());
  EXPECT_EQ(d1900.as_number(), 45292);
  // The same day is 45292 in one system and 43830 in the other.
  EXPECT_EQ(d1900.as_number() - d1904.as_number(), 1462);
}

TEST(Operators, JoinLimit) {
  std::string half(65534, 'a');
  Value a = txt(half);
  Value exact = apply_binary_operator(BinaryOp::Concat, a, a, false);
  ASSERT_TRUE(exact.is_text());
  EXPECT_EQ(exact.as_text().size(), 131068u);
  // The join just before fits exactly at 131068; one more letter gives an error, not a shortened
  // text.
  Value over = apply_binary_operator(BinaryOp::Concat, exact, txt("b"), false);
  EXPECT_EQ(show(over), "#VALUE!");
}

TEST(Operators, Broadcasting) {
  Value row = arr(1, 3, {num(1), num(2), num(3)});
  Value col = arr(2, 1, {num(10), num(20)});
  // The row repeats downwards and the column across, making 2 x 3.
  EXPECT_EQ(show(apply_binary_operator_broadcast(BinaryOp::Add, row, col, false)), "{11,12,13;21,22,23}");
  Value two = arr(1, 2, {num(1), num(2)});
  // Only a side of length 1 repeats; two columns against three leave the third without a partner.
  EXPECT_EQ(show(apply_binary_operator_broadcast(BinaryOp::Add, two, row, false)), "{2,4,#N/A}");
  EXPECT_EQ(show(apply_binary_operator_broadcast(BinaryOp::Mul, two, num(2), false)), "{2,4}");
  EXPECT_EQ(show(apply_binary_operator_broadcast(BinaryOp::Sub, num(10), two, false)), "{9,8}");
  // A 2 x 2 against a 3 x 1: rows beyond the square are #N/A on its side.
  Value square = arr(2, 2, {num(1), num(2), num(3), num(4)});
  Value three = arr(3, 1, {num(1), num(1), num(1)});
  EXPECT_EQ(show(apply_binary_operator_broadcast(BinaryOp::Add, square, three, false)), "{2,3;4,5;#N/A,#N/A}");
  // An error element stays on its own side.
  Value mixed = arr(1, 2, {err(CellError::Div0), num(1)});
  EXPECT_EQ(show(apply_binary_operator_broadcast(BinaryOp::Add, err(CellError::NA), mixed, false)), "{#N/A,#N/A}");
  EXPECT_EQ(show(apply_binary_operator_broadcast(BinaryOp::Add, mixed, num(1), false)), "{#DIV/0!,2}");
}

TEST(Operators, BroadcastTooLargeIsNum) {
  std::vector<Value> r(4001, num(1));
  std::vector<Value> c(4000, num(1));
  Value row = Value::from_array(Array::from_row(std::move(r)));
  Value col = Value::from_array(Array::from_column(std::move(c)));
  // The operands are small, but their result would have 4001 x 4000 = 16,004,000 elements; the
  // answer is one error, not an array of them.
  EXPECT_EQ(show(apply_binary_operator_broadcast(BinaryOp::Add, row, col, false)), "#NUM!");
}

TEST(Operators, Unary) {
  // Plus hands a text through unconverted, while Negate needs a number.
  EXPECT_EQ(show(apply_unary_operator(UnaryOp::Plus, txt("abc"), false)), "\"abc\"");
  EXPECT_EQ(show(apply_unary_operator(UnaryOp::Negate, txt("abc"), false)), "#VALUE!");
  EXPECT_EQ(show(apply_unary_operator(UnaryOp::Negate, txt("2"), false)), "-2");
  EXPECT_EQ(show(apply_unary_operator(UnaryOp::Percent, num(50), false)), "0.5");
  EXPECT_EQ(show(apply_unary_operator(UnaryOp::Negate, num(0), false)), "0");
  EXPECT_EQ(show(apply_unary_operator(UnaryOp::Negate, err(CellError::Ref), false)), "#REF!");
  EXPECT_EQ(show(apply_unary_operator(UnaryOp::Negate, Value(), false)), "0");
  EXPECT_EQ(show(apply_unary_operator(UnaryOp::Negate, arr(1, 2, {num(1), txt("x")}), false)), "{-1,#VALUE!}");
  // Reads the sign bit itself, because -0 compares equal to 0.
  EXPECT_TRUE(std::signbit(apply_unary_operator(UnaryOp::Negate, num(0), false).as_number()) == false);
}

}  // namespace
}  // namespace tavix
