// The choice functions as the registry would run them, with every argument
// evaluated: the single-call path and the lifting over array arguments.
#include "sheet/functions/choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/functions/tests/math_test_support.h"

namespace tavix {
namespace {

using namespace mathtest;

struct ChoiceCase {
  FunctionImpl fn;
  const char* name;
  std::vector<Lit> args;
  Lit want;
};

void run_choice(const std::vector<ChoiceCase>& cases) {
  for (const ChoiceCase& c : cases) {
    std::string trace = c.name;
    for (const Lit& l : c.args) trace += " " + (l.v.is_array() ? std::string("{}") : l.v.display_text());
    SCOPED_TRACE(trace);
    FakeContext ctx;
    std::vector<FunctionArg> args = to_args(c.args);
    expect_same(c.fn(args, ctx), c.want.v);
  }
}

TEST(Choice, SingleCall) {
  run_choice({
      {fn_if, "IF", {1, "a"}, "a"},
      {fn_if, "IF", {0, "a"}, B(false)},
      {fn_if, "IF", {B(true), blank()}, 0},  // an empty choice shows as 0
      {fn_if, "IF", {"yes", 1, 2}, VAL},
      {fn_ifs, "IFS", {B(true), 1, B(true)}, NA},  // odd count
      {fn_ifs, "IFS", {B(false), 1, B(false), 2}, NA},
      {fn_ifs, "IFS", {"maybe", 1}, VAL},
      {fn_ifs, "IFS", {B(false), 1, B(true), 2}, 2},
      {fn_iferror, "IFERROR", {NA, 0}, 0},
      {fn_ifna, "IFNA", {DIV0, 0}, DIV0},
      {fn_ifna, "IFNA", {5, 0}, 5},
      {fn_switch, "SWITCH", {2, 1, "a", 2, "b"}, "b"},
      {fn_switch, "SWITCH", {2, 1, "a", "z"}, "z"},
      {fn_switch, "SWITCH", {2, NA, "a", 2, "b"}, NA},
      {fn_switch, "SWITCH", {"ABC", "abc", "hit"}, "hit"},
      {fn_switch, "SWITCH", {0, cell(blank()), "e"}, "e"},
      {fn_switch, "SWITCH", {blank(), "", "e"}, "e"},
      {fn_switch, "SWITCH", {B(true), 1, "x"}, NA},
      {fn_switch, "SWITCH", {B(false), blank(), "x"}, NA},  // empty is not FALSE here
      {fn_choose, "CHOOSE", {2.9, "a", "b", "c"}, "b"},
      {fn_choose, "CHOOSE", {0, "a"}, VAL},
      {fn_choose, "CHOOSE", {3, "a", "b"}, VAL},
      {fn_choose, "CHOOSE", {B(true), "a", "b"}, "a"},
      {fn_choose, "CHOOSE", {1e300, "a"}, VAL},
      {fn_choose, "CHOOSE", {"x", "a"}, VAL},
  });
}

TEST(Choice, LiftedOverArrays) {
  run_choice({
      {fn_choose, "CHOOSE", {arr({{1, 2}}), "a", "b"}, arr({{"a", "b"}})},
      {fn_choose,
       "CHOOSE",
       {arr({{1}, {2}}), arr({{"x", "y"}}), "b"},
       arr({{"x", "y"}, {"b", "b"}})},
      // The third condition lies outside the two-element array: #N/A.
      {fn_if, "IF", {arr({{B(true), B(false)}}), arr({{1, 2, 3}}), 0}, arr({{1, 0, NA}})},
      // An array in a branch alone does not lift.
      {fn_if, "IF", {B(true), arr({{1, 2}})}, arr({{1, 2}})},
      {fn_ifs, "IFS", {arr({{B(false), B(true)}}), 1, B(true), 2}, arr({{2, 1}})},
      {fn_iferror, "IFERROR", {arr({{1, NA}}), 0}, arr({{1, 0}})},
      // An empty element stays empty in a lifted grid.
      {fn_if, "IF", {arr({{B(true)}}), blank()}, arr({{blank()}})},
      // An array chosen inside the grid stands for its first element.
      {fn_choose, "CHOOSE", {arr({{1, 1}}), arr({{7}})}, arr({{7, 7}})},
  });
}

TEST(Choice, OversizedGridIsRefused) {
  // The grid spans every array argument: 4,000 rows of conditions by a
  // branch of 3,000 columns is 12,000,000 cells.
  Value column = Value::from_array(Array::from_column(std::vector<Value>(4000, B(true))));
  Value row = Value::from_array(Array::from_row(std::vector<Value>(3000, Value::number(1))));
  run_choice({{fn_if, "IF", {column, row, 2}, NUM}});
}

}  // namespace
}  // namespace tavix
