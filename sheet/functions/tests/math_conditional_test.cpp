// Conditional aggregates over hand-built ranges: pairing of value and
// criteria cells, shape errors, strict and lenient criteria, lifting over
// arrays of criteria.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

// A1:A3 = 1, 2, 3 and B1:B3 = 10, 20, 30.
Lit A() { return column({1, 2, 3}); }
Lit Bc() { return column({10, 20, 30}); }

TEST(MathConditional, SingleCriterion) {
  run_cases({
      {"SUMIF", {A(), ">1", Bc()}, 50},
      {"SUMIF", {A(), ">1"}, 5},
      // The value range is paired from its corner and never extended.
      {"SUMIF", {A(), ">1", cell(10)}, 0},
      {"SUMIF", {A(), ">0", column({10, 20})}, 30},
      // An omitted value range (nothing after the comma) is no value range;
      // a referenced blank cell is a 1 x 1 range.
      {"SUMIF", {A(), ">0", blank()}, 6},
      {"SUMIF", {A(), ">0", cell(blank())}, 0},
      // Errors matter only in picked cells.
      {"SUMIF", {A(), ">1", range({{NA}, {20}, {30}})}, 50},
      {"SUMIF", {A(), ">1", range({{10}, {20}, {NA}})}, NA},
      {"SUMIF", {range({{"a"}, {"b"}, {"ab"}}), "a*", Bc()}, 40},
      // Text and booleans in the value cells are skipped.
      {"SUMIF", {A(), ">0", range({{"5"}, {B(true)}, {30}})}, 30},
      {"SUMIF", {A(), std::string(300, 'x').c_str()}, VAL},
      {"SUMIF", {A(), NA}, 0},  // an error criterion selects error cells: none here
      {"AVERAGEIF", {A(), ">5"}, DIV0},
      {"AVERAGEIF", {A(), ">1", Bc()}, 25},
      {"AVERAGEIF", {A(), "<3"}, 1.5},
      {"COUNTIF", {A(), ">1"}, 2},
      {"COUNTIF", {range({{1, "1", B(true), "", blank()}}), 1}, 2},
      {"COUNTIF", {range({{1, "1", B(true), "", blank()}}), "<>"}, 4},
      {"COUNTIF", {range({{0, 1, blank()}}), cell(blank())}, 1},  // a blank criterion counts zeros
      {"COUNTIF", {A(), std::string(300, 'x').c_str()}, VAL},
      {"COUNTIF", {5, 5}, 1},
  });
}

TEST(MathConditional, MultipleCriteria) {
  run_cases({
      {"SUMIFS", {Bc(), A(), ">1"}, 50},
      {"SUMIFS", {Bc(), A(), ">1", Bc(), "<30"}, 20},
      {"SUMIFS", {Bc(), A(), ">1", column({1, 2}), ">0"}, VAL},  // other size
      {"SUMIFS", {Bc(), A()}, VAL},                               // no complete pair
      {"SUMIFS", {Bc(), A(), ">1", A()}, VAL},                    // incomplete last pair
      {"SUMIFS", {range({{10}, {NA}, {30}}), A(), "<>2"}, 40},
      {"SUMIFS", {range({{10}, {NA}, {30}}), A(), ">1"}, NA},
      {"AVERAGEIFS", {Bc(), A(), ">1"}, 25},
      {"AVERAGEIFS", {Bc(), A(), ">5"}, DIV0},
      {"MAXIFS", {Bc(), A(), ">5"}, 0},
      {"MINIFS", {Bc(), A(), ">5"}, 0},
      {"MAXIFS", {Bc(), A(), "<3"}, 20},
      {"MINIFS", {range({{-4}, {"x"}, {7}}), A(), ">0"}, -4},
      {"COUNTIFS", {A(), ">1", Bc(), ">10"}, 2},
      {"COUNTIFS", {A(), ">1", Bc()}, VAL},
      {"COUNTIFS", {A(), ">1", column({1, 2}), ">0"}, VAL},
      {"COUNTIFS", {range({{1, 2}, {3, 4}}), ">1", range({{1, 1}, {1, 0}}), 1}, 2},
  });
}

TEST(MathConditional, OverlongCriteriaStrictAloneLenientInPairs) {
  // 255 x's and then "y": cut at 255 units the criterion is 255 x's.
  const std::string longer = std::string(255, 'x') + "y";
  const Lit texts = range({{std::string(255, 'x').c_str()}, {longer.c_str()}, {"x"}});
  const Lit ones = column({1, 1, 1});
  run_cases({
      {"COUNTIFS", {texts, longer.c_str()}, VAL},
      {"COUNTIFS", {texts, longer.c_str(), ones, 1}, 1},
      {"SUMIFS", {ones, texts, longer.c_str()}, VAL},
  });
}

// Counts the steps a call charges.
class CountingContext final : public EvalContext {
public:
  uint64_t steps = 0;
  bool uses_1904_dates() const override { return false; }
  double now() const override { return 0; }
  double random() override { return 0.5; }
  std::optional<bool> evaluate_criteria_formula(uint64_t, uint64_t, const Value&, uint64_t) override {
    return std::nullopt;
  }
  bool charge(uint64_t n) override {
    steps += n;
    return true;
  }
};

// Over an array of criteria the range is read once;
// every criterion still gives what a call with it alone gives.
TEST(MathConditional, ArraysOfCriteriaAgreeWithOneCallEach) {
  const Lit cells = range({{1, "2", 2.0000000000000004, B(true), NA, blank()},
                           {"", 0, -3, "a", "ab", "1/2/2024"},
                           {3, "3", 2, 1e-300, "=2", 45293}});
  const Lit values = range({{10, 20, 30, 40, 50, 60}, {70, 80, DIV0, "x", 110, 120}, {130, 140, 150, 160, 170, 180}});
  const Lit short_values = range({{1, 2, 3}, {4, 5, 6}});
  const std::vector<Lit> criteria = {2, "2", "=2", 2, 0, ">1", "<>2", "a*", "", blank(), B(true), NA,
                                     -3, 1e-300, "1/2/2024", 45293, "<=0", ">=a", 3.0000000000001, "x"};
  std::vector<Value> as_values;
  for (const Lit& c : criteria) as_values.push_back(c.v);
  const Value row = Value::from_array(Array::from_row(std::move(as_values)));
  struct Shape {
    const char* name;
    std::vector<Lit> rest;  // after the criteria
  };
  const Shape shapes[] = {{"SUMIF", {}}, {"SUMIF", {values}}, {"SUMIF", {short_values}}, {"AVERAGEIF", {values}},
                          {"AVERAGEIF", {}}, {"COUNTIF", {}}};
  for (const Shape& sh : shapes) {
    SCOPED_TRACE(std::string(sh.name) + " with " + std::to_string(sh.rest.size()) + " more");
    std::vector<Lit> lifted = {cells, Lit(row)};
    lifted.insert(lifted.end(), sh.rest.begin(), sh.rest.end());
    const Value all = call(sh.name, lifted);
    ASSERT_TRUE(all.is_array()) << all.display_text();
    ASSERT_EQ(all.as_array().data.size(), criteria.size());
    for (size_t i = 0; i < criteria.size(); ++i) {
      SCOPED_TRACE(criteria[i].v.display_text());
      std::vector<Lit> single = {cells, criteria[i]};
      single.insert(single.end(), sh.rest.begin(), sh.rest.end());
      expect_same(all.as_array().data[i], call(sh.name, single));
    }
  }
}

// "= number" criteria find their cells through an index:
// 2,000 criteria over 2,000 cells cost about 2,000 steps, not 4,000,000.
TEST(MathConditional, ArraysOfNumberCriteriaReadTheRangeOnce) {
  std::vector<double> keys;
  for (int i = 0; i < 2000; ++i) keys.push_back(i % 500);
  std::vector<Value> criteria;
  for (int i = 0; i < 2000; ++i) criteria.push_back(Value::number(i));
  CountingContext ctx;
  const Value sums = call_in(ctx, "SUMIF", {column(keys), Lit(Value::from_array(Array::from_column(std::move(criteria))))});
  ASSERT_TRUE(sums.is_array());
  expect_same(sums.as_array().data[7], Value::number(28));   // four cells hold 7
  expect_same(sums.as_array().data[700], Value::number(0));  // none holds 700
  EXPECT_LT(ctx.steps, 20'000u);
}

TEST(MathConditional, ArraysOfCriteriaGiveOneResultEach) {
  expect_same(call("COUNTIF", {A(), arr({{">1", ">2"}})}), arr({{2, 1}}));
  expect_same(call("SUMIF", {A(), arr({{1}, {2}}), Bc()}), arr({{10}, {20}}));
  expect_same(call("SUMIFS", {Bc(), A(), arr({{">0", ">1", ">2"}})}), arr({{60, 50, 30}}));
  // The ranges are taken whole, never lifted.
  expect_same(call("COUNTIFS", {A(), arr({{">0", ">2"}}), Bc(), ">10"}), arr({{2, 1}}));
}

}  // namespace
}  // namespace tavix
