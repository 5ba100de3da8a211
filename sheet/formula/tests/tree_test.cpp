// The formula tree's builders, deep copy, equality and release,
// including trees far deeper than the thread's stack could follow
// (DESIGN §8; run under ASan, whose frames are larger).
#include "sheet/formula/tree.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sheet/formula/tests/tree_dump.h"

namespace tavix {
namespace {

using test::dump;

// Absolute flags default to false, so cell(0, 0) is the fully relative A1 and cell(0, 0, true)
// fixes its row only.
FormulaExpr cell(uint32_t row, uint32_t col, bool row_abs = false, bool col_abs = false) {
  return FormulaExpr::ref(Reference::cell({row, col, row_abs, col_abs}));
}

// Each tree is moved into the vector. A braced initializer list would copy them instead, because
// its elements are const.
std::vector<FormulaExpr> args_of(FormulaExpr a, FormulaExpr b) {
  std::vector<FormulaExpr> v;
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return v;
}

// One tree with every kind of node.
FormulaExpr sample() {
  // Two rows of two, so this array adds five nodes to the tree: itself and four literals.
  std::vector<std::vector<FormulaExpr>> rows(2);
  rows[0].push_back(FormulaExpr::number(1));
  rows[0].push_back(FormulaExpr::text("x"));
  rows[1].push_back(FormulaExpr::boolean(true));
  rows[1].push_back(FormulaExpr::error(CellError::NA));
  StructuredRef s;
  s.table = "Sales";
  s.items = {TableItem::ThisRow};
  s.first_column = "Amount";
  // Other tests reach into these arguments by position: CopyIsDeepAndEqual expects the structured
  // reference at index 2.
  std::vector<FormulaExpr> fargs;
  fargs.push_back(FormulaExpr::array(std::move(rows)));
  fargs.push_back(FormulaExpr::missing());
  fargs.push_back(FormulaExpr::structured(std::move(s)));
  fargs.push_back(FormulaExpr::unary(UnaryOp::Spill, cell(0, 0)));
  FormulaExpr f = FormulaExpr::function("IF", std::move(fargs));
  // The callee is itself a tree, a name in parentheses, and the call has two arguments.
  // TakeChildren relies on both facts when it expects three children with a Paren last.
  FormulaExpr call = FormulaExpr::call(FormulaExpr::paren(FormulaExpr::name("g")),
                                       args_of(std::move(f), FormulaExpr::ref(Reference::rows(0, 2, true, false,
                                                                                             SheetSpec::single("S")))));
  // The area is given as C5:$A$1, its start below and to the right of its end, so copying and
  // dumping also meet corners that are not in sorted order.
  return FormulaExpr::binary(BinaryOp::Add, std::move(call),
                             FormulaExpr::ref(Reference::area({4, 2, false, false}, {0, 0, true, true},
                                                              SheetSpec::range("Jan", "Mar"))));
}

// Pins the numeric values of the enums as well as the kind each builder yields. Inserting or
// reordering an enumerator ahead of a pinned one fails here.
TEST(Tree, KindNumbersArePayloadIndexes) {
  EXPECT_EQ(FormulaExpr::number(1).kind(), ExprKind::Number);
  EXPECT_EQ(FormulaExpr::text("a").kind(), ExprKind::Text);
  EXPECT_EQ(FormulaExpr::boolean(false).kind(), ExprKind::Bool);
  EXPECT_EQ(FormulaExpr::error(CellError::Ref).kind(), ExprKind::Error);
  EXPECT_EQ(FormulaExpr::name("n").kind(), ExprKind::Name);
  // A default-constructed expression is the same kind as an omitted argument, not an invalid
  // state.
  EXPECT_EQ(FormulaExpr().kind(), ExprKind::Missing);
  EXPECT_EQ(FormulaExpr::paren(FormulaExpr::number(1)).kind(), ExprKind::Paren);
  EXPECT_EQ(uint8_t(ExprKind::Paren), 13);
  EXPECT_EQ(uint8_t(UnaryOp::Spill), 7);
  EXPECT_EQ(uint8_t(BinaryOp::Intersect), 14);
  EXPECT_EQ(trim_op(TrimKind::All), UnaryOp::TrimAll);
  EXPECT_TRUE(is_trim(UnaryOp::TrimTrailing));
  EXPECT_FALSE(is_trim(UnaryOp::Negate));
}

TEST(Tree, ReferenceLayout) {
  // The rows 3:$1, given backwards: first() and last() must return the ends as written, 2 and 0,
  // each with its own marker, and not sort them.
  Reference rows = Reference::rows(2, 0, false, true);
  EXPECT_EQ(rows.kind, RefKind::Rows);
  EXPECT_EQ(rows.first(), 2u);
  EXPECT_EQ(rows.last(), 0u);
  EXPECT_FALSE(rows.first_abs());
  EXPECT_TRUE(rows.last_abs());
  Reference cols = Reference::cols(3, 5, true, false);
  EXPECT_EQ(cols.first(), 3u);
  EXPECT_EQ(cols.last(), 5u);
  EXPECT_TRUE(cols.first_abs());
  EXPECT_EQ(cols.start.row, 0u);
  // Rows 1:3 and columns A:C hold different numbers in the same fields.
  EXPECT_NE(Reference::rows(0, 2, false, false), Reference::cols(0, 2, false, false));
  // A cell fills both corners with the same address.
  EXPECT_EQ(Reference::cell({1, 1, false, false}).end, (CellAddr{1, 1, false, false}));
  // Fields a kind does not use play no part in equality.
  Reference moved = Reference::cell({1, 1, false, false});
  // Only the start moves, so the end still says row 1 while the cell built below has row 5 in both
  // corners. They are equal only if a cell's end is ignored.
  moved.start.row = 5;
  EXPECT_EQ(moved, Reference::cell({5, 1, false, false}));
  Reference stray = Reference::rows(0, 2, false, false);
  // A row range is compared by its rows and their markers, so a stray column number must not
  // matter.
  stray.start.col = 7;
  EXPECT_EQ(stray, Reference::rows(0, 2, false, false));
}

TEST(Tree, CopyIsDeepAndEqual) {
  FormulaExpr a = sample();
  FormulaExpr b = a;
  // Equality is checked through operator== and again through the dump, so an error in one does not
  // hide behind the other.
  EXPECT_TRUE(a == b);
  EXPECT_EQ(dump(a), dump(b));
  // The sum, the call, its Paren and Name make 4; IF makes 5, its array with four literals 10, the
  // missing argument 11, the structured reference 12, the spill and its cell 14; the row range and
  // the area bring it to 16.
  EXPECT_EQ(count_nodes(a), 16u);
  // Nothing but text payloads is shared: changing the copy leaves `a`.
  b.as_binary().right->as_ref().start.row = 9;
  EXPECT_FALSE(a == b);
  // The path runs from the sum to the call on its left, then to IF, the call's first argument. The
  // reference points into b, so the edit below changes b in place.
  FormulaExpr& f = b.as_binary().left->as_call().args[0];
  f.as_function().args[2].as_structured().first_column = "Other";
  EXPECT_EQ(a.as_binary().left->as_call().args[0].as_function().args[2].as_structured().first_column, "Amount");
}

// The use count goes from 1 to 2 on copying, which shows that both nodes hold one payload and not
// two equal strings.
TEST(Tree, TextPayloadIsShared) {
  FormulaExpr t = FormulaExpr::text("shared");
  EXPECT_EQ(t.as_shared_text().value().payload_use_count(), 1u);
  FormulaExpr copy = t;
  EXPECT_EQ(t.as_shared_text().value().payload_use_count(), 2u);
  EXPECT_EQ(copy.as_text(), "shared");
}

TEST(Tree, EqualityLooksAtEveryPayload) {
  struct Pair {
    const char* what;
    FormulaExpr a;
    FormulaExpr b;
  };
  // Text, names and sheet names that differ only in case are unequal here, and so are the same two
  // corners in the opposite order. The NaN pair requires numbers to compare as doubles do, where
  // NaN equals nothing, itself included.
  Pair unequal[] = {
      {"kind", FormulaExpr::number(1), FormulaExpr::boolean(true)},
      {"number", FormulaExpr::number(1), FormulaExpr::number(2)},
      {"NaN", FormulaExpr::number(NAN), FormulaExpr::number(NAN)},
      {"text", FormulaExpr::text("a"), FormulaExpr::text("A")},
      {"error", FormulaExpr::error(CellError::NA), FormulaExpr::error(CellError::Ref)},
      {"row marker", cell(0, 0, true), cell(0, 0, false)},
      {"column marker", cell(0, 0, false, true), cell(0, 0)},
      {"sheet", FormulaExpr::ref(Reference::cell({}, SheetSpec::single("a"))),
       FormulaExpr::ref(Reference::cell({}, SheetSpec::single("A")))},
      {"3-D", FormulaExpr::ref(Reference::cell({}, SheetSpec::range("a", "b"))),
       FormulaExpr::ref(Reference::cell({}, SheetSpec::single("a")))},
      {"corner order", FormulaExpr::ref(Reference::area({0, 0}, {1, 1})),
       FormulaExpr::ref(Reference::area({1, 1}, {0, 0}))},
      {"name", FormulaExpr::name("x"), FormulaExpr::name("X")},
      {"unary op", FormulaExpr::unary(UnaryOp::Negate, cell(0, 0)), FormulaExpr::unary(UnaryOp::Plus, cell(0, 0))},
      {"binary op", FormulaExpr::binary(BinaryOp::Add, cell(0, 0), cell(0, 1)),
       FormulaExpr::binary(BinaryOp::Sub, cell(0, 0), cell(0, 1))},
      {"operand", FormulaExpr::binary(BinaryOp::Add, cell(0, 0), cell(0, 1)),
       FormulaExpr::binary(BinaryOp::Add, cell(0, 0), cell(0, 2))},
      {"function name", FormulaExpr::function("SUM", {}), FormulaExpr::function("MAX", {})},
      {"argument count", FormulaExpr::function("SUM", args_of(cell(0, 0), FormulaExpr::missing())),
       FormulaExpr::function("SUM", {})},
      {"paren", FormulaExpr::paren(cell(0, 0)), cell(0, 0)},
      {"call callee", FormulaExpr::call(FormulaExpr::name("f"), {}), FormulaExpr::call(FormulaExpr::name("g"), {})},
  };
  // Both directions are tried because a one-sided comparison can pass in one of them: with SUM()
  // on the left, a loop over the left side's arguments would end before noticing the two on the
  // right.
  for (const Pair& p : unequal) {
    SCOPED_TRACE(p.what);
    EXPECT_FALSE(p.a == p.b);
    EXPECT_FALSE(p.b == p.a);
  }
  // The two zeros differ in their sign bit yet must be equal, so numbers cannot be compared by
  // their bytes.
  EXPECT_TRUE(FormulaExpr::number(0.0) == FormulaExpr::number(-0.0));
  EXPECT_TRUE(sample() == sample());
}

TEST(Tree, MoveFromOwnSubtree) {
  FormulaExpr e = FormulaExpr::binary(BinaryOp::Add, FormulaExpr::paren(cell(0, 0)), FormulaExpr::number(2));
  // The source is owned by the destination. The assignment has to take the child's payload out
  // before it releases the old one, or the child would be destroyed before it was read. The sum
  // becomes Paren(A1) here, then A1 below.
  e = std::move(*e.as_binary().left);
  EXPECT_EQ(dump(e), "Paren(Ref A1)");
  e = std::move(*e.as_paren().child);
  EXPECT_EQ(dump(e), "Ref A1");
  FormulaExpr c = sample();
  c = c;  // self copy-assignment keeps the tree
  EXPECT_TRUE(c == sample());
}

TEST(Tree, TakeChildren) {
  FormulaExpr e = sample();
  std::vector<FormulaExpr> children;
  // Children are handed over by move, leaving e childless; a binary node gives its left operand
  // first, then its right.
  e.take_children(children);
  EXPECT_FALSE(e.has_children());
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].kind(), ExprKind::Call);
  EXPECT_EQ(children[1].kind(), ExprKind::Ref);
  std::vector<FormulaExpr> grand;
  children[0].take_children(grand);
  ASSERT_EQ(grand.size(), 3u);  // the arguments, then the callee
  EXPECT_EQ(grand[2].kind(), ExprKind::Paren);
}

// Builds a chain of `n` nodes by `step` and checks that it copies,
// compares and frees without following its depth.
template <class Step>
void check_deep(size_t n, FormulaExpr seed, Step step) {
  FormulaExpr e = std::move(seed);
  // The chain is moved through step, so a round costs the same at any depth. Passing a copy would
  // walk the whole chain on each of the n rounds.
  for (size_t i = 0; i < n; ++i) e = step(std::move(e));
  FormulaExpr copy = e;
  EXPECT_TRUE(copy == e);
  EXPECT_EQ(count_nodes(copy), count_nodes(e));
  FormulaExpr other = e;
  // A difference at the very bottom is found.
  FormulaExpr* bottom = &other;
  // The descent is a loop over a pointer, so the test itself uses no more stack on a deep chain
  // than on a short one.
  while (bottom->has_children()) {
    switch (bottom->kind()) {
      case ExprKind::Binary: bottom = bottom->as_binary().left.get(); break;
      case ExprKind::Unary: bottom = bottom->as_unary().child.get(); break;
      case ExprKind::Paren: bottom = bottom->as_paren().child.get(); break;
      case ExprKind::Call: bottom = bottom->as_call().callee.get(); break;
      case ExprKind::Function: bottom = &bottom->as_function().args[0]; break;
      // FAIL() returns from the function at once, which is why check_deep must return void.
      default: FAIL();
    }
  }
  *bottom = FormulaExpr::number(42);
  // Also shows that the replacement above did not reach back into e, from which other was copied.
  EXPECT_FALSE(other == e);
}

TEST(Tree, DeepTreesNeverRecurse) {
  const size_t n = 200000;
  {
    SCOPED_TRACE("left spine of sums");
    // A round adds a sum and a literal, so the finished tree has 2 * 200000 + 1 = 400001 nodes.
    check_deep(n, FormulaExpr::number(1),
               [](FormulaExpr e) { return FormulaExpr::binary(BinaryOp::Add, std::move(e), FormulaExpr::number(1)); });
  }
  {
    SCOPED_TRACE("right spine of sums");
    check_deep(n, FormulaExpr::number(1),
               [](FormulaExpr e) { return FormulaExpr::binary(BinaryOp::Add, FormulaExpr::number(1), std::move(e)); });
  }
  {
    SCOPED_TRACE("negations");
    check_deep(n, FormulaExpr::number(1),
               [](FormulaExpr e) { return FormulaExpr::unary(UnaryOp::Negate, std::move(e)); });
  }
  {
    SCOPED_TRACE("parentheses");
    check_deep(n, FormulaExpr::number(1), [](FormulaExpr e) { return FormulaExpr::paren(std::move(e)); });
  }
  {
    SCOPED_TRACE("calls");
    // The chain grows through the callee, as in f(1)(1)(1), while each argument list stays one
    // literal long.
    check_deep(n, FormulaExpr::name("f"), [](FormulaExpr e) {
      std::vector<FormulaExpr> a;
      a.push_back(FormulaExpr::number(1));
      return FormulaExpr::call(std::move(e), std::move(a));
    });
  }
  {
    SCOPED_TRACE("nested function arguments");
    // Here the links run through argument vectors, as in F(F(F(1))), where the other shapes link
    // through single child pointers. Release has to cope with both.
    check_deep(n, FormulaExpr::number(1), [](FormulaExpr e) {
      std::vector<FormulaExpr> a;
      a.push_back(std::move(e));
      return FormulaExpr::function("F", std::move(a));
    });
  }
}

TEST(Tree, DeepTreeAssignedOverAnother) {
  FormulaExpr e = FormulaExpr::number(0);
  // 300000 rounds give 600001 nodes, and moving e into the new product keeps the loop linear.
  for (int i = 0; i < 300000; ++i) e = FormulaExpr::binary(BinaryOp::Mul, std::move(e), FormulaExpr::number(i));
  FormulaExpr f = e;
  f = FormulaExpr::number(1);  // the old deep payload dies here
  EXPECT_EQ(count_nodes(f), 1u);
  // The second deep tree is released here, this time by assigning a tree that has children of its
  // own.
  e = sample();
  EXPECT_EQ(count_nodes(e), 16u);
}

}  // namespace
}  // namespace tavix
