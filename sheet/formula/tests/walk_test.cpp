// Read-only walks: visiting order, the relative-reference and function-name
// queries, the rectangle of a reference, and trees too deep for recursion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/tests/expect_named_calls.h"
#include "common/text/tests/expect_results.h"
#include "sheet/core/ref.h"
#include "sheet/formula/tests/print_helpers.h"
#include "sheet/formula/walk.h"

namespace tavix {
namespace {

using test::addr;
using test::parse_ok;

// Each visited node as a short label: the kind, and the operator, name,
// number or reference it holds.
std::string label(const FormulaExpr& e) {
  // Nodes with children get a label for themselves alone; printing them as formula text would
  // repeat their whole subtree in one entry. Text, booleans and errors have no children and fall
  // to the default.
  switch (e.kind()) {
    case ExprKind::Number: return formula_to_text(e);
    case ExprKind::Ref: return formula_to_text(e);
    case ExprKind::Name: return "Name " + std::string(e.as_name());
    // Operators appear as their enum numbers, so the expected lists below depend on the
    // enumerators' order: 0 is Add, 1 is Sub and 2 is Mul.
    case ExprKind::Binary: return "Binary " + std::to_string(int(e.as_binary().op));
    case ExprKind::Unary: return "Unary " + std::to_string(int(e.as_unary().op));
    case ExprKind::Function: return "Function " + std::string(e.as_function().name.view());
    case ExprKind::Call: return "Call";
    case ExprKind::Missing: return "Missing";
    case ExprKind::Paren: return "Paren";
    case ExprKind::Array: return "Array";
    case ExprKind::Structured: return "Structured";
    default: return formula_to_text(e);
  }
}

std::vector<std::string> visit_labels(const FormulaExpr& root) {
  std::vector<std::string> seen;
  for_each_node(root, [&](const FormulaExpr& e) { seen.push_back(label(e)); });
  return seen;
}

TEST(WalkTest, VisitsEachNodeBeforeItsChildrenInOrder) {
  // The parsed tree is a temporary, which is fine because the labels are strings of their own.
  const auto f = [&](const auto& formula) { return visit_labels(parse_ok(formula)); };
  // A call's callee comes before its arguments, the reverse of the order in which take_children
  // hands them over. Array elements come row by row, and -(A1)% shows the percent sign binding
  // tighter than the minus: Unary 3 holds Unary 5.
  expect_results<const char*, std::vector<std::string>>(f, {
      {"1+2*3", {"Binary 0", "1", "Binary 2", "2", "3"}},
      {"SUM(A1,,B2)", {"Function SUM", "A1", "Missing", "B2"}},
      {"LAMBDA(x,x)(A1)", {"Call", "Function LAMBDA", "Name x", "Name x", "A1"}},
      {"-(A1)%", {"Unary 3", "Unary 5", "Paren", "A1"}},
      {"{1,2;3,4}+Sales[X]", {"Binary 0", "Array", "1", "2", "3", "4", "Structured"}},
      {"(1-2)-3", {"Binary 1", "Paren", "Binary 1", "1", "2", "3"}},
  });
}

TEST(WalkTest, HasRelativeReferences) {
  // One missing $ on either corner is enough to make a reference relative. Row and column ranges
  // are judged only by the axis they name, so $1:$3 is absolute though it has no column marker. In
  // the last case the only relative reference, C3, sits deep inside the third argument.
  struct Case {
    const char* formula;
    bool relative;
  } const cases[] = {
      {"$A$1+SUM($B:$C)", false},
      {"$A1", true},
      {"A$1", true},
      {"$A$1:$B2", true},
      {"$A1:$B$2", true},
      {"$1:3", true},
      {"$1:$3", false},
      {"$A:C", true},
      {"1+2", false},
      {"Sales[@Amount]", false},  // a table reference is not a cell reference
      {"Sheet1!$A$1+Jan:Mar!$B$2", false},
      {"IF($A$1,SUM(1,{2}),-$B$2%+C3)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(has_relative_references(parse_ok(c.formula)), c.relative);
  }
}

TEST(WalkTest, FunctionNamesInVisitingOrder) {
  // The tree needs a name of its own because the views returned below point into it and must not
  // outlive it.
  FormulaExpr tree = parse_ok("IF(SUM(A1:A3)>0,SUM(B1),MAX(C1))");
  std::vector<std::string_view> names = function_names(tree);
  // Repeated names are kept, one entry for each function node.
  EXPECT_EQ(names, (std::vector<std::string_view>{"IF", "SUM", "SUM", "MAX"}));
  // The views point into the tree.
  EXPECT_EQ(names[0].data(), tree.as_function().name.view().data());
  EXPECT_TRUE(function_names(parse_ok("A1+1")).empty());
}

TEST(WalkTest, ReferenceRanges) {
  // The corners are sorted on each axis separately: A5:C1 has rows 4 and 0 and columns 0 and 2,
  // giving rows 0 to 4 and columns 0 to 2. Swapping whole corners would not do. Row and column
  // ranges span the full sheet on the other axis.
  const auto f = [&](const auto& ref) { return to_range(ref); };
  expect_named_calls<Reference, RangeRef>(f, {
      {"cell", Reference::cell(addr(6, 1, true, true)), RangeRef::from_corners(6, 1, 6, 1)},
      {"reversed area C5:A1", Reference::area(addr(4, 2), addr(0, 0)), RangeRef::from_corners(0, 0, 4, 2)},
      {"crossed corners A5:C1", Reference::area(addr(4, 0), addr(0, 2)), RangeRef::from_corners(0, 0, 4, 2)},
      {"rows 3:1", Reference::rows(2, 0, false, false), RangeRef::from_corners(0, 0, 2, kMaxCol)},
      {"column B:B", Reference::cols(1, 1, true, false), RangeRef::from_corners(0, 1, kMaxRow, 1)},
      {"sheet prefix ignored", Reference::cell(addr(0, 0), SheetSpec::single("Other")),
       RangeRef::from_corners(0, 0, 0, 0)},
  });
}

// DESIGN §8: the walks of chains longer than any stack.
TEST(WalkTest, DeepChainsWalkWithoutRecursion) {
  struct Case {
    const char* what;
    FormulaExpr tree;
  };
  // The order matters, since the checks after the loop pick the sum and the intersection by index.
  Case cases[] = {
      {"200,000-term sum", test::long_sum(200000)},
      {"100,000-deep intersection", test::long_intersection(100000)},
      {"100,000 calls", test::long_call_chain(100000)},
      {"100,000 negations", test::long_negation(100000)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t visited = 0;
    for_each_node(c.tree, [&](const FormulaExpr&) { ++visited; });
    // Two separate traversals must agree on the number of nodes, so no exact total has to be
    // written for each shape.
    EXPECT_EQ(visited, count_nodes(c.tree));
    // The size is expected to be zero, even for the chain of calls: a Call node is not a Function
    // node and adds no name.
    EXPECT_FALSE(function_names(c.tree).size());
  }
  // The intersection holds a relative reference, while the sum has none and must be walked to its
  // end to answer false.
  EXPECT_TRUE(has_relative_references(cases[1].tree));
  EXPECT_FALSE(has_relative_references(cases[0].tree));
}

}  // namespace
}  // namespace tavix
