// Record selection of the database functions: criteria ranges (cells of a
// row joined by AND, rows by OR), computed criteria answered by the
// context, the field argument, errors, and the field's numbers.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/text/tests/expect_named_calls.h"
#include "math_test_support.h"
#include "sheet/functions/detail/database.h"
#include "sheet/functions/detail/elements.h"

namespace tavix {
namespace {

using namespace mathtest;

// Answers computed criteria with `answer` and records every question.
class CriteriaContext final : public EvalContext {
public:
  struct Question {
    uint64_t row, col, record;
    bool operator==(const Question&) const = default;
  };
  std::function<std::optional<bool>(const Question&, const Value& database)> answer;
  std::vector<Question> asked;

  bool uses_1904_dates() const override { return false; }
  double now() const override { return 0; }
  double random() override { return 0.5; }
  std::optional<bool> evaluate_criteria_formula(uint64_t row, uint64_t col,
                                                const Value& database,
                                                uint64_t record) override {
    asked.push_back({row, col, record});
    if (!answer) return std::nullopt;
    return answer(asked.back(), database);
  }
};

std::vector<FunctionArg> db_args(const Value& database, const Value& field,
                                 const Value& criteria) {
  return {{database, true}, {field, true}, {criteria, true}};
}

// Name, Qty, and a third column headed by the number 2024.
Value people() {
  return arr({
      {"Name", "Qty", 2024},
      {"xa", 5, 1},          // 1
      {"XB", 6, 2},          // 2
      {"ya", 5, 3},          // 3
      {"ab", "5", 4},        // 4: Qty is a text
      {"abc", blank(), 5},   // 5: Qty is blank
      {"z", 7, 6},           // 6
      {"a~b", 8, 7},         // 7
  });
}

std::vector<size_t> selected(const Value& database, const Value& criteria) {
  CriteriaContext ctx;
  DatabaseSelection sel = select_database_records(db_args(database, blank(), criteria), ctx);
  EXPECT_FALSE(sel.failed());
  return sel.records;
}

TEST(DatabaseSelection, CriteriaRowsAndCells) {
  const auto f = [&](const auto& criteria) { return selected(people(), criteria); };
  expect_named_calls<Value, std::vector<size_t>>(f, {
      {"header row alone selects all", arr({{"Name", "Qty"}}), {1, 2, 3, 4, 5, 6, 7}},
      {"a single cell selects all", arr({{"x"}}), {1, 2, 3, 4, 5, 6, 7}},
      // (Name begins with x AND Qty = 5) OR Name begins with y.
      {"cells AND, rows OR", arr({{"Name", "Qty"}, {"x", 5}, {"y", blank()}}), {1, 3}},
      {"AND needs every cell", arr({{"Name", "Qty"}, {"y", 6}}), {}},
      {"a prefix ignores case", arr({{"Name", "Qty"}, {"x", 6}}), {2}},
      {"a blank row holds for all", arr({{"Name"}, {"z"}, {blank()}, {"y"}}),
       {1, 2, 3, 4, 5, 6, 7}},
      {"a plain text is a caseless prefix", arr({{"name"}, {"Ab"}}), {4, 5}},
      {"an empty text matches every text", arr({{"Name"}, {""}}), {1, 2, 3, 4, 5, 6, 7}},
      {"= keeps the whole text", arr({{"Name"}, {"=AB"}}), {4}},
      {"<> holds for numbers and blanks", arr({{"Qty"}, {"<>5"}}), {2, 5, 6, 7}},
      {"a number cell matches numbers and number texts", arr({{"Qty"}, {5}}), {1, 3, 4}},
      {"an ordering text", arr({{"Qty"}, {">5"}}), {2, 6, 7}},
      {"wildcards inside a plain text", arr({{"Name"}, {"a*b"}}), {4, 5, 7}},
      {"wildcards inside the prefix", arr({{"Name"}, {"?a"}}), {1, 3}},
      {"a trailing ~ stays literal", arr({{"Name"}, {"a~"}}), {7}},
      {"a header is trimmed and caseless", arr({{" QTY "}, {7}}), {6}},
      {"a numeric header names a numeric field", arr({{2024}, {">=6"}}), {6, 7}},
      {"a text header names a numeric field", arr({{"2024"}, {2}}), {2}},
      {"a boolean cell", arr({{"Qty"}, {B(true)}}), {}},
  });
}

TEST(DatabaseSelection, ErrorsAndBooleansInCells) {
  const Value database = arr({{"V"}, {E(CellError::NA)}, {B(true)}, {"#N/A"}, {E(CellError::Ref)}});
  const auto f = [&](const auto& criteria) { return selected(database, criteria); };
  expect_named_calls<Value, std::vector<size_t>>(f, {
      {"an error cell is that error", arr({{"V"}, {E(CellError::NA)}}), {1}},
      {"an error literal text is that error", arr({{"V"}, {"#n/a"}}), {1}},
      {"an ordered error", arr({{"V"}, {">#VALUE!"}}), {1, 4}},
      {"a boolean text", arr({{"V"}, {"TRUE"}}), {2}},
  });
}

TEST(DatabaseSelection, ComputedCriteriaAskTheContext) {
  // Criteria: Name | (blank header) | Other
  //           x*   | =formula      | 5
  //           z    |               |
  // The formula's answer: Qty of the record > 5. "Other" names no field, so
  // its constant is a computed criterion too; the context knows no formula
  // there and never lets it hold.
  const Value criteria = arr({{"Name", blank(), "Other"}, {"x*", "formula", blank()},
                              {"z", blank(), 5}});
  CriteriaContext ctx;
  const Value database = people();
  ctx.answer = [](const CriteriaContext::Question& q,
                  const Value& db) -> std::optional<bool> {
    if (q.row != 1 || q.col != 1) return std::nullopt;
    const Value& qty = db.as_array().data[q.record * 3 + 1];
    return qty.is_number() && qty.as_number() > 5;
  };
  DatabaseSelection sel = select_database_records(db_args(database, Lit("Qty").v, criteria), ctx);
  ASSERT_FALSE(sel.failed());
  EXPECT_EQ(sel.records, (std::vector<size_t>{2}));
  // The formula is asked only for the records whose Name passed (column
  // order, stopping at the first failure); the constant under "Other" for
  // the record whose Name is z.
  using Q = CriteriaContext::Question;
  EXPECT_EQ(ctx.asked, (std::vector<Q>{{1, 1, 1}, {1, 1, 2}, {2, 2, 6}}));
  // The table is handed over shared, not copied.
  EXPECT_EQ(&sel.rows(), &database.as_array());
}

TEST(DatabaseSelection, FilterRange) {
  CriteriaContext ctx;
  const Value database = people();
  EXPECT_EQ(filter_records(true, {}, database, ctx, 2, 5), (std::vector<size_t>{2, 3, 4}));
  EXPECT_EQ(filter_records(true, {}, database, ctx, 6, 99), (std::vector<size_t>{6, 7}));
  EXPECT_TRUE(filter_records(true, {}, database, ctx, 5, 5).empty());
  EXPECT_TRUE(filter_records(true, {}, Value::number(1), ctx, 0, 9).empty());
  // No criteria rows and no match_all: nothing holds.
  EXPECT_TRUE(filter_records(false, {}, database, ctx, 1, 8).empty());
  // A condition on a column past the table reads an empty cell.
  CriteriaRow row{1, {}};
  row.conditions.push_back({true, 40, 0, parse_criteria_text("=")});
  const CriteriaRow rows[] = {row};
  EXPECT_EQ(filter_records(false, rows, database, ctx, 1, 3), (std::vector<size_t>{1, 2}));
}

TEST(DatabaseSelection, Field) {
  struct Case {
    const char* name;
    Value field;
    DatabaseFieldKind kind;
    size_t column_or_error;  // the column, or the CellError
  } cases[] = {
      {"number", Value::number(2), DatabaseFieldKind::Column, 1},
      {"number truncated", Value::number(2.9), DatabaseFieldKind::Column, 1},
      {"last column", Value::number(3), DatabaseFieldKind::Column, 2},
      {"0.5", Value::number(0.5), DatabaseFieldKind::Error, size_t(CellError::Value)},
      {"past the last column", Value::number(4), DatabaseFieldKind::Error,
       size_t(CellError::Value)},
      {"negative", Value::number(-1), DatabaseFieldKind::Error, size_t(CellError::Value)},
      {"huge", Value::number(1e300), DatabaseFieldKind::Error, size_t(CellError::Value)},
      {"name", Lit("qty").v, DatabaseFieldKind::Column, 1},
      {"name with blanks", Lit(" NAME ").v, DatabaseFieldKind::Column, 0},
      {"number header by name", Lit("2024").v, DatabaseFieldKind::Column, 2},
      {"unknown name", Lit("price").v, DatabaseFieldKind::Error, size_t(CellError::Value)},
      {"boolean", B(true), DatabaseFieldKind::Error, size_t(CellError::Value)},
      {"error", E(CellError::Ref), DatabaseFieldKind::Error, size_t(CellError::Ref)},
      {"omitted", blank(), DatabaseFieldKind::None, 0},
      {"a range", arr({{1, 2}}), DatabaseFieldKind::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CriteriaContext ctx;
    DatabaseSelection sel =
        select_database_records(db_args(people(), c.field, arr({{"Name"}, {"x"}})), ctx);
    ASSERT_EQ(sel.field.kind, c.kind);
    if (c.kind == DatabaseFieldKind::Column) {
      EXPECT_EQ(sel.field.column, c.column_or_error);
      EXPECT_EQ(sel.records, (std::vector<size_t>{1, 2}));
    } else if (c.kind == DatabaseFieldKind::Error) {
      EXPECT_EQ(sel.field.error, CellError(c.column_or_error));
      EXPECT_TRUE(sel.records.empty());
    }
  }
}

TEST(DatabaseSelection, ArgumentErrorsAndShapes) {
  const Value db = people();
  const Value crit = arr({{"Name"}, {"x"}});
  struct Case {
    const char* name;
    std::vector<FunctionArg> args;
    std::optional<CellError> error;  // none: no records, no failure
  } cases[] = {
      {"two arguments", {{db, true}, {Value::number(1), false}}, CellError::Value},
      {"database error", db_args(E(CellError::Div0), Value::number(1), crit), CellError::Div0},
      {"criteria error", db_args(db, Value::number(1), E(CellError::Name)), CellError::Name},
      {"database error first", db_args(E(CellError::Num), E(CellError::Ref), E(CellError::Name)),
       CellError::Num},
      {"criteria error before the field's", db_args(db, E(CellError::Ref), E(CellError::NA)),
       CellError::NA},
      {"a scalar database has no records", db_args(Value::number(5), Value::number(1), crit),
       std::nullopt},
      {"a header row alone has no records", db_args(arr({{"Name", "Qty"}}), Value::number(1), crit),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CriteriaContext ctx;
    ctx.answer = [](const auto&, const Value&) { return true; };
    DatabaseSelection sel = select_database_records(c.args, ctx);
    EXPECT_TRUE(sel.records.empty());
    EXPECT_TRUE(ctx.asked.empty());
    if (c.error) {
      ASSERT_TRUE(sel.failed());
      EXPECT_EQ(sel.field.error, *c.error);
    } else {
      EXPECT_FALSE(sel.failed());
      EXPECT_TRUE(sel.table.is_array());
    }
  }
}

TEST(DatabaseFieldNumbers, NumbersOfTheSelectedRecords) {
  // Only numbers count: a number-like text, a boolean, an error, a blank and
  // a nested array are passed over.
  const Value nested = arr({{9}});
  const Value db = arr({{"K", "V"},
                        {"a", 4},
                        {"a", "2"},
                        {"b", 100},
                        {"a", B(true)},
                        {"a", E(CellError::NA)},
                        {"a", blank()},
                        {"a", nested},
                        {"a", -0.5}});
  struct Case {
    const char* name;
    std::vector<FunctionArg> args;
    std::vector<double> want;
    std::optional<CellError> error;
  } cases[] = {
      {"by name", db_args(db, Lit("v").v, arr({{"K"}, {"a"}})), {4, -0.5}, std::nullopt},
      {"by number, all records", db_args(db, Value::number(2), arr({{"K"}})), {4, 100, -0.5},
       std::nullopt},
      {"no record selected", db_args(db, Value::number(2), arr({{"K"}, {"c"}})), {},
       std::nullopt},
      {"no field", db_args(db, blank(), arr({{"K"}})), {}, CellError::Value},
      {"selection error", db_args(db, Lit("W").v, arr({{"K"}})), {}, CellError::Value},
      {"passed through", db_args(db, Value::number(1), E(CellError::Spill)), {},
       CellError::Spill},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CriteriaContext ctx;
    FnResult<std::vector<double>> got = database_field_numbers(c.args, ctx);
    if (c.error) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), *c.error);
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, c.want);
    }
  }
}

TEST(DatabaseFieldNumbers, FieldNumbersOfRecords) {
  const Value db = arr({{"H", "I"}, {1, 10}, {2, "x"}, {3, 30}});
  const Array& t = db.as_array();
  // Given order kept; rows past the table and the header row as given.
  const std::vector<size_t> records = {3, 0, 99, 1, 2};
  EXPECT_EQ(field_numbers_of_records(records, t, 1), (std::vector<double>{30, 10}));
  EXPECT_EQ(field_numbers_of_records(records, t, 0), (std::vector<double>{3, 1, 2}));
  EXPECT_TRUE(field_numbers_of_records(records, t, 2).empty());
  // A hand-built array with fewer values than its shape: missing cells are
  // passed over, and no row index can reach past the values.
  Array short_table;
  short_table.rows = 4;
  short_table.cols = 2;
  short_table.data = {Value::number(1), Value::number(2), Value::number(3)};
  const std::vector<size_t> far = {1, 0, 3, static_cast<size_t>(-1)};
  EXPECT_EQ(field_numbers_of_records(far, short_table, 0), (std::vector<double>{3, 1}));
  EXPECT_EQ(field_numbers_of_records(far, short_table, 1), (std::vector<double>{2}));
}

}  // namespace
}  // namespace tavix
