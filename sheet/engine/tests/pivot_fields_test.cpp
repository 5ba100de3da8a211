// The candidate test for the row fields of recommended pivot tables, over
// sources of every size that decides it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/tests/expect_named_calls.h"
#include "sheet/engine/detail/pivot_fields.h"

namespace tavix {
namespace {

Value text(std::string s) { return Value::text(std::move(s)); }

// The source's numeric flag of a field: at least one number and nothing but
// numbers and blanks.
bool numeric_field(const std::vector<Value>& values) {
  // Blanks alone leave this false, so a column with no values at all is not numeric and still gets
  // its items counted.
  bool any = false;
  for (const Value& v : values) {
    if (v.is_empty()) continue;
    // One text, boolean or error makes the whole field not numeric, however many numbers stand
    // beside it.
    if (!v.is_number()) return false;
    any = true;
  }
  return any;
}

// Hands pivot_row_candidate the numeric flag and a counting callback built from the same values,
// and checks the limit the callback is asked for.
bool candidate(const std::vector<Value>& values) {
  // An empty source passes a row limit of 1, not 0.
  const std::size_t row_limit = values.empty() ? 1 : values.size();
  std::size_t asked = 0;
  const bool pass = pivot_row_candidate(numeric_field(values), row_limit, [&](std::size_t limit) {
    asked = limit;
    return count_pivot_items(values, limit);
  });
  // Zero means the callback was not run, as for a numeric field; the limit is checked only when a
  // count was asked for.
  if (asked != 0) {
    EXPECT_EQ(asked, kPivotRowItemCap);
  }
  return pass;
}

// The texts repeat in a cycle, so 9 over 10 rows gives item0 to item8 and then item0 again. The
// distinct count must not be zero, since it is the divisor.
std::vector<Value> distinct_texts(std::size_t distinct, std::size_t rows) {
  std::vector<Value> out;
  for (std::size_t i = 0; i < rows; ++i) out.push_back(text("item" + std::to_string(i % distinct)));
  return out;
}

TEST(PivotRowCandidate, Table) {
  const auto f = [&](const auto& values) { return candidate(values); };
  // Small sources show the repeat rule: two different rows pass, three different texts fail, and
  // three with one repeat pass. The large ones show the cap: 1,000 distinct of 5,000 pass and
  // 1,001 fail, though both repeat.
  expect_named_calls<std::vector<Value>, bool>(f, {
      {"no data rows", {}, false},
      {"one row", {text("a")}, true},
      {"two different rows", {text("a"), text("b")}, true},
      {"three different texts", {text("a"), text("b"), text("c")}, false},
      {"three texts, two equal", {text("a"), text("b"), text("a")}, true},
      {"one word in three cases", {text("Paris"), text("PARIS"), text("paris")}, true},
      {"non-ASCII case", {text("\xC3\x89t\xC3\xA9"), text("\xC3\xA9t\xC3\xA9"), text("x")}, true},
      {"blanks only", {Value(), Value(), Value(), Value()}, true},
      {"blanks in one row", {Value()}, true},
      {"repeating numbers", {Value::number(1), Value::number(1), Value::number(1)}, false},
      {"numbers with blanks", {Value::number(1), Value(), Value::number(1)}, false},
      {"numbers mixed with a text", {Value::number(1), text("x"), Value::number(1)}, true},
      {"numbers mixed with a boolean", {Value::number(1), Value::boolean(true), Value::number(2)}, false},
      {"mixed and repeating", {Value::number(1), Value::boolean(true), Value::boolean(true)}, true},
      {"errors repeat", {Value::error(CellError::NA), Value::error(CellError::NA), Value::number(1)}, true},
      {"one less distinct than rows", distinct_texts(9, 10), true},
      {"1000 distinct of 5000", distinct_texts(1000, 5000), true},
      {"1001 distinct of 5000", distinct_texts(1001, 5000), false},
      {"3000 distinct of 9000", distinct_texts(3000, 9000), false},
  });
}

TEST(PivotRowCandidate, NumericFieldsAreNotCounted) {
  bool counted = false;
  // The callback's answer of 2 items in 10 rows would suit a row field, so the refusal can come
  // only from the numeric flag.
  EXPECT_FALSE(pivot_row_candidate(true, 10, [&](std::size_t) {
    counted = true;
    return std::size_t{2};
  }));
  EXPECT_FALSE(counted);
}

TEST(PivotRowCandidate, CountingStopsAtTheLimit) {
  const auto values = distinct_texts(5000, 5000);
  // With 5,000 different texts on offer, a result equal to the limit shows that counting stopped
  // there; a full count would give 5,000 both times.
  EXPECT_EQ(count_pivot_items(values, kPivotRowItemCap), kPivotRowItemCap);
  EXPECT_EQ(count_pivot_items(values, 10), 10u);
}

}  // namespace
}  // namespace tavix
