// Values: coercions, arrays, exact equality, spreadsheet order, caseless
// text order and error literals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <expected>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/text/tests/expect_results.h"
#include "sheet/core/value.h"

namespace tavix {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Value num(double d) { return Value::number(d); }
Value txt(std::string_view s) { return Value::text_from_str(s); }
Value boolean(bool b) { return Value::boolean(b); }
Value err(CellError e) { return Value::error(e); }
// Values run row by row. The result of from_rows is dereferenced unchecked, so v must hold exactly
// rows * cols values and neither side may be zero.
Value arr(size_t rows, size_t cols, std::vector<Value> v) {
  return Value::from_array(*Array::from_rows(rows, cols, std::move(v)));
}
Value empty_array() {
  // The usual builders cannot give this: from_rows refuses a zero side, and from_row and
  // from_column turn an empty list into one #CALC! element.
  Array a;  // only a hand-built array can have no elements
  return Value::from_array(std::move(a));
}

// Turns an ordering into -1, 0 or 1, which can be printed on failure and negated to check the
// swapped comparison.
int sign(std::weak_ordering o) { return o < 0 ? -1 : (o > 0 ? 1 : 0); }

// A coercion's result: `want` when there is one, else a failure with `error`.
template <class T, class W>
void expect_coerced(const std::expected<T, CellError>& r, const std::optional<W>& want, CellError error) {
  // T and W are deduced separately, so the result and the expected value need only be comparable,
  // not of one type. A failed ASSERT returns from this helper alone, and the caller's loop goes on
  // to its next case.
  if (want) {
    ASSERT_TRUE(r.has_value()) << error_literal(r.error());
    EXPECT_EQ(*r, *want);
  } else {
    ASSERT_FALSE(r.has_value()) << *r;
    EXPECT_EQ(r.error(), error);
  }
}

// A value and what one coercion makes of it: `want`, or nothing and `error`.
template <class T>
struct CoercionCase {
  const char* name;
  Value v;
  std::optional<T> want;
  // Read only when `want` is empty. A failing case must name its error, or the test will demand
  // #NULL!.
  CellError error = CellError::Null;
};

// --- Coercions -------------------------------------------------------------

TEST(ValueCoercion, ToNumber) {
  // An empty value counts as 0, but an empty text is an error, and so is the text "TRUE" although
  // the boolean gives 1. An array answers through its first element, repeatedly if that is an
  // array too: {{TRUE}} gives 1. An error inside comes out as itself, not as #VALUE!.
  const CoercionCase<double> cases[] = {
      {"number", num(-2.5), -2.5},
      {"true", boolean(true), 1.0},
      {"false", boolean(false), 0.0},
      {"empty", Value(), 0.0},
      {"error", err(CellError::Div0), std::nullopt, CellError::Div0},
      {"text 12 between spaces", txt(" 12 "), 12.0},
      {"text with Unicode spaces", txt("\u3000" "7\u00A0"), 7.0},
      {"text 50%", txt("50%"), 0.5},
      {"text 1,234.5", txt("1,234.5"), 1234.5},
      {"text date", txt("2024-01-15"), 45306.0},
      {"empty text", txt(""), std::nullopt, CellError::Value},
      {"spaces only", txt("   "), std::nullopt, CellError::Value},
      {"text TRUE", txt("TRUE"), std::nullopt, CellError::Value},
      {"word", txt("abc"), std::nullopt, CellError::Value},
      {"too large for a float", txt("1e400"), std::nullopt, CellError::Value},
      {"invalid UTF-8", txt("\xFF\xFE" "1"), std::nullopt, CellError::Value},
      {"array with no elements", empty_array(), 0.0},
      {"array: first element", arr(1, 2, {txt("3"), num(9)}), 3.0},
      {"array: first element error", arr(1, 2, {err(CellError::NA), num(9)}), std::nullopt,
       CellError::NA},
      {"nested array", arr(1, 1, {arr(1, 1, {boolean(true)})}), 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_coerced(c.v.to_number(), c.want, c.error);
  }
}

TEST(ValueCoercion, ToNumberUsesTheDateSystem) {
  // Read as month, day, year: 2 January 1904. That is day 1 when 1 January 1904 is day 0, and 1463
  // in the 1900 system, 1462 days more. Plain to_number uses the 1900 system.
  Value date = txt("1/2/1904");
  EXPECT_EQ(date.to_number_with_system(true), 1.0);
  EXPECT_EQ(date.to_number_with_system(false), 1463.0);
  EXPECT_EQ(date.to_number(), 1463.0);
}

// Whatever a text reads as, arithmetic never receives an infinity or NaN.
TEST(ValueCoercion, ToNumberNeverGivesANonFiniteNumber) {
  // Each text has parts that are finite or nearly so but could overflow when combined. Taken as a
  // mixed number, "1 1/1e-320" would need about 1e320, above the largest double of about 1.8e308.
  for (const char* t : {"1e308 1e308/1e-308", "1 1/1e-320", "(1e308)", "1e308%", "9e307,000"}) {
    SCOPED_TRACE(t);
    auto r = txt(t).to_number();
    // Refusing the text is as good as a finite number, so a failed coercion passes without a
    // check.
    if (r) {
      EXPECT_TRUE(std::isfinite(*r)) << *r;
    }
  }
}

TEST(ValueCoercion, ToBool) {
  // Texts are matched against TRUE and FALSE in either case, with no trimming and no reading of
  // numbers, so " True" and "1" fail although to_number accepts " 12 ". Numbers are true unless
  // zero, and minus zero is zero.
  const CoercionCase<bool> cases[] = {
      {"text True", txt("True"), true},
      {"text fAlSe", txt("fAlSe"), false},
      {"text with a leading space", txt(" True"), std::nullopt, CellError::Value},
      {"text 1", txt("1"), std::nullopt, CellError::Value},
      {"empty text", txt(""), std::nullopt, CellError::Value},
      {"number -0.5", num(-0.5), true},
      {"number 0", num(0), false},
      {"number -0", num(-0.0), false},
      {"empty", Value(), false},
      {"bool", boolean(true), true},
      {"error", err(CellError::Ref), std::nullopt, CellError::Ref},
      {"array with no elements", empty_array(), false},
      {"array: first element", arr(2, 1, {num(2), num(0)}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_coerced(c.v.to_bool(), c.want, c.error);
  }
}

TEST(ValueCoercion, TextForms) {
  struct Case {
    const char* name;
    Value v;
    // The strict form, which passes an error on as a failure; `display` never fails and shows an
    // error value as its literal.
    std::optional<std::string> plain;  // nothing: fails with `error`
    CellError error;
    std::string display;
  };
  // Numbers are written to fifteen significant digits, so 0.1 + 0.2, stored as
  // 0.30000000000000004, gives "0.3". The {} in successful cases is a filler that expect_coerced
  // does not read. For an array whose first element is an error, the display form is empty instead
  // of the literal.
  const Case cases[] = {
      {"empty", Value(), "", {}, ""},
      {"number", num(0.1 + 0.2), "0.3", {}, "0.3"},
      {"large number", num(1e15), "1E+15", {}, "1E+15"},
      {"text kept as is", txt(" MiXed\xFF "), " MiXed\xFF ", {}, " MiXed\xFF "},
      {"true", boolean(true), "TRUE", {}, "TRUE"},
      {"false", boolean(false), "FALSE", {}, "FALSE"},
      {"error", err(CellError::NA), std::nullopt, CellError::NA, "#N/A"},
      {"error Calc", err(CellError::Calc), std::nullopt, CellError::Calc, "#CALC!"},
      {"array: first element", arr(1, 2, {num(5), txt("x")}), "5", {}, "5"},
      {"array: first element error", arr(1, 1, {err(CellError::Div0)}), std::nullopt,
       CellError::Div0, ""},
      {"array with no elements", empty_array(), "", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_coerced(c.v.to_plain_text(), c.plain, c.error);
    EXPECT_EQ(c.v.display_text(), c.display);
  }
}

TEST(ValueCoercion, ScalarCopy) {
  Value text = txt("shared");
  Value a = arr(1, 2, {text, num(2)});
  Value first = a.scalar_copy();
  ASSERT_TRUE(first.is_text());
  EXPECT_EQ(first.as_text().data(), text.as_text().data());  // shares the string

  // With no first element to copy, the result is an empty value, which matches the 0, false and ""
  // that the coercions give for such an array.
  EXPECT_TRUE(empty_array().scalar_copy().is_empty());
  Value nested = arr(1, 1, {arr(1, 2, {num(7), num(8)})});
  Value s = nested.scalar_copy();  // one level: the inner array comes back whole
  // The kind is asserted first because as_array is meant for arrays only, and the check after it
  // reads the inner array's shape.
  ASSERT_TRUE(s.is_array());
  EXPECT_EQ(s.as_array().cols, 2u);
  EXPECT_EQ(err(CellError::Spill).scalar_copy().as_error(), CellError::Spill);
  EXPECT_EQ(num(4).scalar_copy().as_number(), 4);
}

// --- Arrays ----------------------------------------------------------------

TEST(ArrayBuild, FromRows) {
  // Makes 0, 1, 2 and so on, so an element's value is also its position in the list.
  auto values = [](size_t n) {
    std::vector<Value> v;
    for (size_t i = 0; i < n; ++i) v.push_back(num(double(i)));
    return v;
  };
  EXPECT_FALSE(Array::from_rows(2, 2, values(3)));
  EXPECT_FALSE(Array::from_rows(2, 2, values(5)));
  EXPECT_FALSE(Array::from_rows(0, 2, values(0)));
  EXPECT_FALSE(Array::from_rows(2, 0, values(0)));
  // With a 64-bit size_t this is 2^63 * 2, which wraps to 0 and would match the empty list.
  // Comparing the product with the list's length is therefore not enough.
  EXPECT_FALSE(Array::from_rows(SIZE_MAX / 2 + 1, 2, values(0)));  // product wraps to 0

  // A refused list is dropped, releasing its payloads.
  Value text = txt("kept elsewhere");
  // The braces copy the text three times, so its block has four owners until the list is released.
  std::vector<Value> refused{text, text, text};
  EXPECT_FALSE(Array::from_rows(2, 2, std::move(refused)));
  // A count of 1 while `refused` is still in scope shows that the elements went with the move and
  // were released inside the call.
  EXPECT_EQ(text.payload_use_count(), 1u);

  auto a = Array::from_rows(2, 3, values(6));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->rows, 2u);
  EXPECT_EQ(a->cols, 3u);
  // Row 1, column 0 of a three-column array is position 1 * 3 + 0 = 3.
  EXPECT_EQ(a->get_broadcast(1, 0).as_number(), 3);  // row by row
}

TEST(ArrayBuild, RowColumnSingle) {
  Array row = Array::from_row({num(1), num(2), num(3)});
  EXPECT_EQ(std::pair(row.rows, row.cols), std::pair(size_t(1), size_t(3)));
  Array col = Array::from_column({num(1), num(2)});
  EXPECT_EQ(std::pair(col.rows, col.cols), std::pair(size_t(2), size_t(1)));
  // An empty list still gives a 1 by 1 array, so code that takes a first element finds one, and
  // the #CALC! tells that there was nothing.
  for (Array a : {Array::from_row({}), Array::from_column({})}) {
    EXPECT_EQ(std::pair(a.rows, a.cols), std::pair(size_t(1), size_t(1)));
    ASSERT_EQ(a.data.size(), 1u);
    EXPECT_EQ(a.data[0].as_error(), CellError::Calc);
  }
  Array one = Array::single(txt("x"));
  EXPECT_EQ(std::pair(one.rows, one.cols), std::pair(size_t(1), size_t(1)));
  EXPECT_EQ(one.data[0].as_text(), "x");
}

TEST(ArrayBuild, GetBroadcast) {
  const Array row = Array::from_row({num(10), num(20), num(30)});
  const Array col = Array::from_column({num(1), num(2)});
  const Array square = *Array::from_rows(2, 2, {num(1), num(2), num(3), num(4)});
  const Array one = Array::single(num(42));
  struct Case {
    const char* name;
    // A reference, so the arrays above must outlive the table.
    const Array& a;
    size_t row, col;
    Value expected;
  };
  // An axis of length 1 repeats without end; a longer one gives #N/A past its end. The
  // three-element row thus answers at row 7, column 2 but not at row 0, column 3, and a single
  // value answers even at SIZE_MAX.
  const Case cases[] = {
      {"row repeats down", row, 7, 2, num(30)},
      {"row past its last column", row, 0, 3, err(CellError::NA)},
      {"column repeats across", col, 1, 5, num(2)},
      {"column past its last row", col, 2, 0, err(CellError::NA)},
      {"square inside", square, 1, 0, num(3)},
      {"square past its rows", square, 2, 0, err(CellError::NA)},
      {"square past its columns", square, 0, 2, err(CellError::NA)},
      {"single anywhere", one, SIZE_MAX, SIZE_MAX, num(42)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(value_equal(c.a.get_broadcast(c.row, c.col), c.expected));
  }

  // A hand-built array shorter than its shape says gives #N/A, not a read
  // past its elements.
  Array short_one;
  // The shape puts (1, 1) at position 1 * 2 + 1 = 3, but there is one element, so the check must
  // be against the data and not just the shape.
  short_one.rows = 2;
  short_one.cols = 2;
  short_one.data = {num(1)};
  EXPECT_EQ(short_one.get_broadcast(1, 1).as_error(), CellError::NA);
  Array huge;
  // Here the position itself does not fit: (SIZE_MAX - 1) * SIZE_MAX + 3 wraps to 5. There are no
  // elements, so the answer is still #N/A.
  huge.rows = SIZE_MAX;
  huge.cols = SIZE_MAX;
  EXPECT_EQ(huge.get_broadcast(SIZE_MAX - 1, 3).as_error(), CellError::NA);

  // A nested array comes back whole, sharing its block.
  Value inner = arr(1, 2, {num(1), num(2)});
  Array outer = Array::single(inner);
  Value got = outer.get_broadcast(0, 0);
  ASSERT_TRUE(got.is_array());
  // Equal addresses prove that the block is shared; equal contents would also hold for a copy.
  EXPECT_EQ(&got.as_array(), &inner.as_array());
}

TEST(ArrayBuild, Transpose) {
  Array a = *Array::from_rows(2, 3, {num(1), num(2), num(3), num(4), num(5), num(6)});
  Array t = a.transpose();
  ASSERT_EQ(std::pair(t.rows, t.cols), std::pair(size_t(3), size_t(2)));
  // The rows 1 2 3 and 4 5 6 become 1 4, 2 5 and 3 6, listed row by row.
  std::vector<Value> expected{num(1), num(4), num(2), num(5), num(3), num(6)};
  EXPECT_TRUE(values_equal(t.data, expected));
  EXPECT_TRUE(values_equal(t.transpose().data, a.data));

  Array short_one;
  short_one.rows = 2;
  short_one.cols = 2;
  // The element at (1, 1) is absent. Transposing fills its place with an empty value, and the
  // result has the full four elements: 2 moves from (0, 1) to (1, 0), 3 the other way.
  short_one.data = {num(1), num(2), num(3)};
  Array ts = short_one.transpose();
  ASSERT_EQ(ts.data.size(), 4u);
  EXPECT_TRUE(values_equal(ts.data, std::vector<Value>{num(1), num(3), num(2), Value()}));

  // A shape that no memory can hold is swapped without allocating.
  Array huge;
  // 2^63 rows of 4 wrap to 0 elements with a 64-bit size_t, so a size taken from the plain product
  // would look harmless.
  huge.rows = SIZE_MAX / 2 + 1;
  huge.cols = 4;
  Array th = huge.transpose();
  EXPECT_EQ(std::pair(th.rows, th.cols), std::pair(size_t(4), SIZE_MAX / 2 + 1));
  EXPECT_TRUE(th.data.empty());
}

// --- Exact equality --------------------------------------------------------

TEST(ValuesEqual, Cases) {
  // Both sides of its case hold the same block. value_equal must not answer true from the shared
  // address alone, because the NaN inside is not equal to itself.
  Value shared_nan = arr(1, 1, {num(kNaN)});
  struct Case {
    const char* name;
    Value a, b;
    bool equal;
    bool identical;  // value_identical: as value_equal, but NaN is NaN
  };
  // Numbers are compared exactly here, while Value::compare rounds to fifteen digits: 0.1 + 0.2
  // and 0.3 differ in this table and tie in that one. Kinds are not converted either, so 1 is not
  // TRUE and an empty value is not an empty text. Shape counts as well as contents.
  const Case cases[] = {
      {"empty", Value(), Value(), true, true},
      {"zero and minus zero", num(0.0), num(-0.0), true, true},
      {"NaN", num(kNaN), num(kNaN), false, true},
      {"numbers apart in the 16th digit", num(0.1 + 0.2), num(0.3), false, false},
      {"texts differing in case", txt("a"), txt("A"), false, false},
      {"texts", txt("a\xFF"), txt("a\xFF"), true, true},
      {"number and bool", num(1), boolean(true), false, false},
      {"empty and empty text", Value(), txt(""), false, false},
      {"errors", err(CellError::NA), err(CellError::NA), true, true},
      {"different errors", err(CellError::NA), err(CellError::Num), false, false},
      {"arrays", arr(1, 2, {num(1), txt("x")}), arr(1, 2, {num(1), txt("x")}), true, true},
      {"arrays of other shapes", arr(1, 2, {num(1), num(2)}), arr(2, 1, {num(1), num(2)}), false, false},
      {"nested arrays", arr(1, 1, {arr(1, 1, {num(1)})}), arr(1, 1, {arr(1, 1, {num(1)})}), true, true},
      {"nested arrays differing", arr(1, 1, {arr(1, 1, {num(1)})}), arr(1, 1, {arr(1, 1, {num(2)})}),
       false, false},
      {"one shared array holding NaN", shared_nan, shared_nan, false, true},
      {"NaN and a number", num(kNaN), num(1), false, false},
      {"NaN and an empty value", num(kNaN), Value(), false, false},
      {"arrays holding NaN", arr(1, 2, {num(kNaN), num(1)}), arr(1, 2, {num(kNaN), num(1)}), false, true},
      {"arrays holding NaN and other numbers", arr(1, 2, {num(kNaN), num(1)}), arr(1, 2, {num(kNaN), num(2)}),
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(value_equal(c.a, c.b), c.equal);
    EXPECT_EQ(value_equal(c.b, c.a), c.equal);
    EXPECT_EQ(value_identical(c.a, c.b), c.identical);
    EXPECT_EQ(value_identical(c.b, c.a), c.identical);
  }
  std::vector<Value> one{num(1)}, two{num(1), num(2)};
  // Lists of different lengths differ even when one begins with the other.
  EXPECT_FALSE(values_equal(one, two));
  EXPECT_TRUE(values_equal(two, std::vector<Value>{num(1), num(2)}));
  EXPECT_TRUE(values_equal({}, {}));
}

// --- Order -----------------------------------------------------------------

struct OrderCase {
  const char* name;
  Value a, b;
  int expected;  // -1 Less, 0 Equal, 1 Greater
};

// Takes the comparison as a function pointer so that compare and sort_key_compare go through the
// same checks.
void check_order(const std::vector<OrderCase>& cases,
                 std::weak_ordering (*cmp)(const Value&, const Value&)) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sign(cmp(c.a, c.b)), c.expected);
    EXPECT_EQ(sign(cmp(c.b, c.a)), -c.expected);  // both ways agree
  }
}

TEST(ValueCompare, Cases) {
  // Fifteen digits near 1 means steps of 1e-14: 1 + 4e-15 rounds back to 1, while 1 + 6e-15 rounds
  // up to 1.00000000000001. An empty value equals 0, "" and FALSE, yet 0 sorts before "" and ""
  // before FALSE. Equality through empties is therefore not transitive, and a sort over mixed
  // kinds needs sort_key_compare instead.
  check_order(
      {
          // numbers to fifteen significant digits
          {"0.1 + 0.2 and 0.3", num(0.1 + 0.2), num(0.3), 0},
          {"1 and 1 + 4e-15", num(1), num(1 + 4e-15), 0},
          {"1 and 1 + 6e-15", num(1), num(1 + 6e-15), -1},
          {"1 and 1 + 2e-13", num(1), num(1 + 2e-13), -1},
          {"zero and minus zero", num(0.0), num(-0.0), 0},
          {"-1 and 1", num(-1), num(1), -1},
          {"large opposite numbers", num(-1.7e308), num(1.7e308), -1},
          {"infinity", num(kInf), num(1.7e308), 1},
          {"minus infinity", num(-kInf), num(-1.7e308), -1},
          {"NaN and NaN", num(kNaN), num(-kNaN), 0},
          {"NaN above infinity", num(kNaN), num(kInf), 1},
          // kinds
          {"number before text", num(1), txt("1"), -1},
          {"text before bool", txt("zzz"), boolean(false), -1},
          {"bool before error", boolean(true), err(CellError::Div0), -1},
          {"error before array", err(CellError::Circ), arr(1, 1, {num(0)}), -1},
          {"arrays are equal", arr(1, 1, {num(1)}), arr(1, 2, {txt("x"), num(2)}), 0},
          // texts caseless
          {"abc and ABC", txt("abc"), txt("ABC"), 0},
          {"a and B", txt("a"), txt("B"), -1},
          // booleans and errors
          {"FALSE before TRUE", boolean(false), boolean(true), -1},
          {"Calc after Spill", err(CellError::Calc), err(CellError::Spill), 1},
          {"Null before Div0", err(CellError::Null), err(CellError::Div0), -1},
          // empty as the other kind's zero
          {"empty and -1", Value(), num(-1), 1},
          {"empty and 0", Value(), num(0), 0},
          {"empty and -0", Value(), num(-0.0), 0},
          {"empty and 1e-300", Value(), num(1e-300), -1},
          {"empty and NaN", Value(), num(kNaN), -1},
          {"empty and empty text", Value(), txt(""), 0},
          {"empty and a text", Value(), txt(" "), -1},
          {"empty and FALSE", Value(), boolean(false), 0},
          {"empty and TRUE", Value(), boolean(true), -1},
          {"empty and an error", Value(), err(CellError::NA), 1},
          {"empty and an array", Value(), arr(1, 1, {num(0)}), -1},
          {"empty and empty", Value(), Value(), 0},
      },
      &Value::compare);
}

TEST(ValueSortKeyCompare, Cases) {
  // Empties go last, after errors, and no longer stand in for zeros, which removes the ties across
  // kinds that compare has. Errors all tie with each other, so a stable sort leaves them in their
  // original order.
  check_order(
      {
          {"empty after an error", Value(), err(CellError::Ref), 1},
          {"errors equal", err(CellError::Ref), err(CellError::NA), 0},
          {"number before empty", num(5), Value(), -1},
          {"negative number before empty", num(-5), Value(), -1},
          {"empty text before empty", txt(""), Value(), -1},
          {"FALSE before empty", boolean(false), Value(), -1},
          {"array before empty", arr(1, 1, {num(0)}), Value(), -1},
          {"empty and empty", Value(), Value(), 0},
          {"error after bool", err(CellError::Null), boolean(true), 1},
          {"numbers", num(0.1 + 0.2), num(0.3), 0},
          {"texts", txt("B"), txt("a"), 1},
      },
      &Value::sort_key_compare);
}

// For finite numbers the comparison is exactly the order of the 15-digit
// roundings, hence a strict weak order that sorts may precompute. Probed with
// neighbours a few ulps and a few 1e-15 apart around many magnitudes, where
// the 1e-13 gate and the rounding meet.
TEST(ValueCompare, NumbersOrderAsTheirRoundings) {
  std::vector<double> xs;
  // Includes zero, the smallest subnormal, the smallest normal and the largest finite double,
  // where scaling by powers of ten could underflow or overflow, and 9.999999999999995, where
  // rounding may carry into a new digit.
  for (double base : {0.0, 1.0, 0.1, 0.3, 0.5, 2.5, 9.999999999999995, 123456.789, 1e15, 1e-9,
                      5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 1e22}) {
    for (double s : {1.0, -1.0}) {
      double b = base * s;
      double up = b, down = b;
      for (int k = 0; k < 12; ++k) {
        xs.push_back(up);
        xs.push_back(down);
        // Steps one representable double at a time, away from the base in both directions. Above
        // the largest double this reaches infinity, which the pair loop leaves out.
        up = std::nextafter(up, kInf);
        down = std::nextafter(down, -kInf);
      }
      // These ratios lie on both sides of the two places where the answer may change: half a step
      // of the fifteenth digit, 5e-15 near 1, and the 1e-13 gate.
      for (double rel : {4e-15, 5e-15, 6e-15, 9e-14, 1e-13, 1.1e-13}) {
        xs.push_back(b * (1 + rel));
        xs.push_back(b * (1 - rel));
      }
    }
  }
  for (double a : xs) {
    for (double b : xs) {
      // The rule is stated for finite numbers; infinities come from stepping or scaling past the
      // largest double.
      if (!std::isfinite(a) || !std::isfinite(b)) continue;
      double ra = round_to_15_digits(a), rb = round_to_15_digits(b);
      int expected = ra < rb ? -1 : (ra > rb ? 1 : 0);
      // About a thousand numbers make about a million pairs, so the first failure ends the test
      // instead of flooding the log.
      ASSERT_EQ(sign(Value::compare(num(a), num(b))), expected) << a << " vs " << b;
    }
  }
}

// A sort by sort_key_compare must be consistent: after sorting, every earlier
// value is at most every later one.
TEST(ValueSortKeyCompare, IsAConsistentOrder) {
  // The fixed seed gives the same sequence on each run, so the indexes in a failure message can be
  // reproduced.
  std::mt19937 rng(7);
  // Chosen for ties and near ties: both zeros, 0.1 + 0.2 with 0.3, "a" with "A", U+0130 with i
  // plus a combining dot, and sharp s beside "ss". NaN and invalid UTF-8 are in because a careless
  // comparison loses its order there.
  const std::vector<Value> pool = {
      Value(), num(0), num(-0.0), num(0.1 + 0.2), num(0.3), num(-1), num(1e15), num(kInf),
      num(kNaN), txt(""), txt("a"), txt("A"), txt("\xC3\x9F"), txt("ss"), txt("\xC4\xB0"),
      txt("i\xCC\x87"), txt("\xFF"), boolean(false), boolean(true), err(CellError::NA),
      err(CellError::Div0), arr(1, 1, {num(1)}),
  };
  std::vector<Value> vs;
  for (int i = 0; i < 300; ++i) vs.push_back(pool[rng() % pool.size()]);
  // stable_sort needs a strict weak order, and "less than zero" must supply it for every mix of
  // kinds in the pool.
  std::stable_sort(vs.begin(), vs.end(),
                   [](const Value& a, const Value& b) { return Value::sort_key_compare(a, b) < 0; });
  // Checks every pair, not just neighbours, since an order that is not transitive can look right
  // between neighbours and still be wrong further apart.
  for (size_t i = 0; i < vs.size(); ++i)
    for (size_t j = i + 1; j < vs.size(); ++j)
      ASSERT_LE(sign(Value::sort_key_compare(vs[i], vs[j])), 0) << i << " " << j;
}

// --- Caseless text order ---------------------------------------------------

TEST(CompareTextCaseless, Cases) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Texts are lowered and then compared code by code, so "Z" against "a" is 0x7A against 0x61. One
  // character may lower to two, which makes U+0130 longer than "i". Literals such as "\xC3\x89"
  // "COLE" are split because a hex escape would otherwise take the following C as another digit.
  const Case cases[] = {
      {"abc", "ABC", 0},
      {"", "", 0},
      {"", "a", -1},
      {"ab", "abc", -1},
      {"a", "B", -1},
      {"Z", "a", 1},
      {"[", "a", -1},  // '[' sits between 'Z' and 'a': lowercase first
      {"\xC3\x9F", "ss", 1},                // ß is not ss
      {"stra\xC3\x9F" "e", "STRASSE", 1},
      {"\xE1\xBA\x9E", "\xC3\x9F", 0},      // capital sharp s lowercases to ß
      {"\xC3\x89" "COLE", "\xC3\xA9" "cole", 0},
      {"ab\xC3\x84", "AB\xC3\xA4", 0},      // non-ASCII after an ASCII prefix
      {"\xC3\xA9", "z", 1},                 // by code point, not by language
      {"\xC4\xB0", "i\xCC\x87", 0},         // U+0130 becomes two code points
      {"\xC4\xB0", "i", 1},
      {"\xC4\xB0stanbul", "i\xCC\x87STANBUL", 0},
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", 0},  // no final sigma
      {"\xCE\xA3", "\xCF\x82", 1},          // Σ lowercases to σ, not ς
      {"\xF0\x9F\x98\x80", "z", 1},         // a character beyond the BMP
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", 0},  // Deseret capital and small
      // bytes that are no UTF-8 each count as their own code above Unicode
      {"\xFF", "\xFF", 0},
      {"\xFF", "\xFE", 1},
      {"a\xFF", "A\xFF", 0},
      {"\xFF", "\xEF\xBF\xBD", 1},          // not merged with U+FFFD
      {"\xF4\x8F\xBF\xBF", "\xFF", -1},     // U+10FFFF before any invalid byte
      {"\xC3", "\xC3\xA9", 1},              // a cut sequence
      {"\xC0\xAF", "/", 1},                 // an overlong form is not '/'
      {"\xED\xA0\x80", "\xED\x9F\xBF", 1},  // an encoded surrogate is invalid
      {"\xC3\x28", "\xC3\x29", -1},         // the byte after a bad lead still counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(sign(compare_text_caseless(c.a, c.b)), c.expected);
    EXPECT_EQ(sign(compare_text_caseless(c.b, c.a)), -c.expected);
    // The keys are compared as plain byte strings, so caseless_key must already contain the
    // lowering and the placing of invalid bytes. A sort can then build each key once and use
    // ordinary string comparison.
    EXPECT_EQ(sign(caseless_key(c.a) <=> caseless_key(c.b)), c.expected);
  }
}

// Random byte strings built from pieces of characters: the comparison is
// antisymmetric and agrees with the precomputed keys on every pair, so it is
// a total preorder whatever the bytes.
TEST(CompareTextCaseless, AgreesWithKeysOnRandomBytes) {
  // Whole characters, lone lead bytes and lone continuation bytes. Joining can make new characters
  // across pieces: "\xC3" followed by "\x9F" is a sharp s, while either one apart is invalid.
  const char* pieces[] = {"a", "A", "z", "Z", "i", "\xC3\x9F", "\xC3", "\x9F", "\xC4\xB0",
                          "\xCC\x87", "\xCE\xA3", "\xCF\x83", "\xCF\x82", "\xFF", "\x80",
                          "\xF0\x9F\x98\x80", "\xF0\x9F", "\xED\xA0\x80", "\xE1\xBA\x9E", ""};
  std::mt19937 rng(99);
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i) {
    std::string s;
    // From none to five pieces, so empty texts occur too and are compared with the rest.
    int n = int(rng() % 6);
    for (int k = 0; k < n; ++k) s += pieces[rng() % std::size(pieces)];
    texts.push_back(s);
  }
  std::vector<std::string> keys;
  for (const auto& t : texts) keys.push_back(caseless_key(t));
  // The pairs include each text with itself, where the antisymmetry check below can hold only if
  // the result is 0.
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = 0; j < texts.size(); ++j) {
      int direct = sign(compare_text_caseless(texts[i], texts[j]));
      ASSERT_EQ(direct, sign(keys[i] <=> keys[j])) << i << " " << j;
      ASSERT_EQ(direct, -sign(compare_text_caseless(texts[j], texts[i]))) << i << " " << j;
    }
}

TEST(CompareTextCaseless, LongTexts) {
  // More than a million ASCII letters that differ in case come before the first non-ASCII
  // character, so the comparison has to carry its state correctly through a long run and then past
  // it.
  std::string a(1 << 20, 'x'), b(1 << 20, 'X');
  a += "\xC3\xA9";
  b += "\xC3\x89";
  EXPECT_EQ(sign(compare_text_caseless(a, b)), 0);
  // Replaces the second byte of the final É, leaving 0xC3 without a valid continuation. That byte
  // now counts as a code above Unicode, so b sorts after a, whose last character is é.
  b.back() = '\xFF';
  EXPECT_EQ(sign(compare_text_caseless(a, b)), -1);
}

// --- Error literals and names ----------------------------------------------

TEST(ErrorLiteral, Parse) {
  const auto f = [&](const auto& text) { return parse_error_literal(text); };
  // The whole text must match a literal, in either case and with its closing mark. Nothing is
  // trimmed, unlike the number coercion, which allows spaces around its text.
  expect_results<const char*, std::optional<CellError>>(f, {
      {"#getting_data", CellError::GettingData},
      {"#n/a", CellError::NA},
      {"#DIV/0!", CellError::Div0},
      {"#Calc!", CellError::Calc},
      {" #N/A", std::nullopt},
      {"#N/A ", std::nullopt},
      {"#DIV/0", std::nullopt},
      {"#N/A!", std::nullopt},
      {"#", std::nullopt},
      {"", std::nullopt},
  });
  // The explicit length keeps the zero byte in the view. A parser that stopped at it, as C string
  // functions do, would wrongly accept the text as #NULL!.
  EXPECT_FALSE(parse_error_literal(std::string_view("#NULL!\0", 7)));
  for (int i = 0; i < kCellErrorCount; ++i) {
    CellError e = CellError(i);
    EXPECT_EQ(parse_error_literal(error_literal(e)), e);
    // The kind name is a second spelling, apart from the literal, and must lead back to the same
    // error.
    EXPECT_EQ(error_from_kind_name(error_kind_name(e)), e);
  }
}

TEST(ErrorLiteral, TablesFollowTheKindOrder) {
  // The three tables are indexed by the numeric value of CellError. A new kind needs an entry at
  // the same place in each, since the loop runs to kCellErrorCount and would otherwise read past
  // them.
  const char* literals[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",  "#NAME?", "#NUM!",
                            "#N/A",   "#GETTING_DATA", "#SPILL!", "#CALC!", "#CIRC!"};
  // Not simply index + 1: the run from 1 to 9 is followed by 14 and 15, so Calc at index 9 has
  // number 14. The number needs its own table and cannot be computed from the kind.
  const int type_numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15};
  const char* names[] = {"Null", "Div0", "Value", "Ref", "Name", "Num",
                         "NA", "GettingData", "Spill", "Calc", "Circ"};
  for (int i = 0; i < kCellErrorCount; ++i) {
    EXPECT_EQ(error_literal(CellError(i)), literals[i]);
    EXPECT_EQ(error_type_number(CellError(i)), type_numbers[i]);
    EXPECT_EQ(error_kind_name(CellError(i)), names[i]);
  }
  // Kind names must match in case, whereas literals are accepted in any case.
  EXPECT_FALSE(error_from_kind_name("div0"));
  // Listed in the numeric order of ValueKind. The loop's bound is written out, so a new kind must
  // be added here and the 6 raised with it.
  const char* kinds[] = {"Empty", "Number", "Text", "Bool", "Error", "Array"};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(value_kind_name(ValueKind(k)), kinds[k]);
}

}  // namespace
}  // namespace tavix
