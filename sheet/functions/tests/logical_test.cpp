// Logical functions and the choice functions as the registry serves them:
// which arguments give logical values, the first error, and the element-by-
// element choice over arrays.
#include <gtest/gtest.h>

#include "sheet/functions/tests/text_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

TEST(Logical, AndOrXor) {
  run_cases({
      {"AND", {B(true), range({{"a"}, {blank()}, {"b"}})}, B(true)},
      {"AND", {range({{"a"}, {"b"}, {blank()}})}, VAL},
      {"AND", {B(true), "yes"}, VAL},
      {"AND", {B(true), "false"}, B(false)},
      {"OR", {0, "TRUE"}, B(true)},
      {"AND", {1, blank()}, B(false)},  // an omitted argument reads FALSE
      {"AND", {1, cell(blank())}, B(true)},  // a referenced blank says nothing
      {"AND", {1, cell("x")}, B(true)},
      {"OR", {arr({{0, 0, NA}})}, NA},
      {"OR", {arr({{0, "x", B(true)}})}, B(true)},
      {"XOR", {B(true), B(true), B(true)}, B(true)},
      {"XOR", {1, 2}, B(false)},
      {"AND", {DIV0, NA}, DIV0},
      {"OR", {1, REF}, REF},  // the error ends the collection even after a TRUE
      {"AND", {arr({{2, -0.5}})}, B(true)},
  });
}

TEST(Logical, NotTrueFalse) {
  run_cases({
      {"NOT", {0}, B(true)},
      {"NOT", {"yes"}, VAL},
      {"NOT", {"false"}, B(true)},
      {"NOT", {cell(blank())}, B(true)},
      {"NOT", {NA}, NA},
      {"TRUE", {}, B(true)},
      {"FALSE", {}, B(false)},
  });
  expect_same(call("NOT", {range({{1, 0}})}), arr({{B(false), B(true)}}));
}

// IF ... CHOOSE called through the registry with every argument evaluated,
// as the evaluator hands over CHOOSE with an array index and as other
// callers call by name.
TEST(Logical, ChoiceFunctionsThroughTheRegistry) {
  run_cases({
      {"IF", {1, "a"}, "a"},
      {"IF", {0, "a"}, B(false)},
      {"IF", {B(true), cell(blank())}, 0},
      {"IFS", {B(true), 1, B(false)}, NA},  // an odd count is #N/A here
      {"IFS", {B(false), 1, B(false), 2}, NA},
      {"IFS", {"maybe", 1}, VAL},
      {"IFERROR", {NA, 0}, 0},
      {"IFNA", {DIV0, 0}, DIV0},
      {"IFNA", {5, 0}, 5},
      {"SWITCH", {2, 1, "a", 2, "b"}, "b"},
      {"SWITCH", {2, 1, "a", "z"}, "z"},
      {"SWITCH", {2, NA, "a", 2, "b"}, NA},
      {"SWITCH", {"ABC", "abc", 1}, 1},
      {"SWITCH", {0, cell(blank()), "e"}, "e"},
      {"SWITCH", {B(true), 1, "x"}, NA},
      {"CHOOSE", {2.9, "a", "b", "c"}, "b"},
      {"CHOOSE", {0, "a"}, VAL},
      {"CHOOSE", {3, "a", "b"}, VAL},
      {"CHOOSE", {B(true), "a", "b"}, "a"},
      {"CHOOSE", {arr({{1, 2}}), "a", "b"}, arr({{"a", "b"}})},
      {"CHOOSE", {arr({{1}, {2}}), arr({{"x", "y"}}), "b"}, arr({{"x", "y"}, {"b", "b"}})},
      {"IF", {arr({{B(true), B(false)}}), arr({{1, 2, 3}}), 0}, arr({{1, 0, NA}})},
  });
  // A deciding array of 4,000 x 3,000 cells is over the array limit.
  std::vector<Value> many(12'000'000, Value::number(1));
  const Value huge = Value::from_array(*Array::from_rows(4000, 3000, std::move(many)));
  expect_same(call("CHOOSE", {Lit(huge), "a"}), NUM);
}

}  // namespace
}  // namespace tavix
