// Reference rewriting: the walk itself, copy offsets with and without
// wrapping, sheet renames and sheet deletions, and chains too deep for
// recursion.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sheet/formula/rewrite.h"
#include "sheet/formula/tests/print_helpers.h"

namespace tavix {
namespace {

using test::parse_ok;

// A formula moved by rows and columns, and the text it reads as then.
struct ShiftCase {
  // Parsed afresh for each case, since the shift takes over the tree it is given.
  const char* formula;
  // Offsets are 64-bit so that cases can go far beyond the sheet, up to the ends of int64_t.
  int64_t drow;
  int64_t dcol;
  const char* expected;
};

// Shift is a template parameter so that the plain and the wrapping shift run through the same
// loop. Results are compared as printed text, so a failure shows a readable formula.
template <class Shift>
void expect_shifted(std::span<const ShiftCase> cases, Shift shift) {
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(formula_to_text(shift(parse_ok(c.formula), c.drow, c.dcol)), c.expected);
  }
}

// A formula, and the text it reads as once rewritten.
struct RewriteCase {
  const char* formula;
  const char* expected;
};

template <class Rewrite>
void expect_rewritten(std::span<const RewriteCase> cases, Rewrite rewrite) {
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(formula_to_text(rewrite(parse_ok(c.formula))), c.expected);
  }
}

// The rule sees every node once, children before parents, left to right,
// and what it leaves stays in the tree.
TEST(RewriteTest, RuleSeesChildrenFirstAndCanReplace) {
  std::vector<std::string> seen;
  FormulaExpr out = rewrite_references(parse_ok("SUM(x,-B2)*{1,2}+f(1)(y)"), [&](FormulaExpr& node) {
    // Recorded before the replacement below, so the leaf shows as "x" while its parent, visited
    // later, already prints as SUM(10,-B2).
    seen.push_back(formula_to_text(node));
    if (node.is(ExprKind::Name)) node = FormulaExpr::number(node.as_name() == "x" ? 10 : 20);
  });
  // A Function's name is part of the node, not a child: F(1) comes after 1.
  const std::vector<std::string> expected = {
      "x", "B2", "-B2", "SUM(10,-B2)", "1", "2", "{1,2}", "SUM(10,-B2)*{1,2}",
      "1", "F(1)", "y", "F(1)(20)", "SUM(10,-B2)*{1,2}+F(1)(20)"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(formula_to_text(out), "SUM(10,-B2)*{1,2}+F(1)(20)");
}

// A root without children still reaches the rule, and assigning through the reference replaces the
// whole tree.
TEST(RewriteTest, LeafRootGoesToTheRule) {
  FormulaExpr out =
      rewrite_references(FormulaExpr::number(1), [](FormulaExpr& node) { node = FormulaExpr::text("x"); });
  EXPECT_EQ(formula_to_text(out), "\"x\"");
}

// Relative parts move, `$` parts stay, and one corner off the sheet turns the whole reference into
// #REF!. With 16383 columns added, A1:B2 has A land on XFD but B one past it; with 16382 it just
// fits as XFC1:XFD2. Corners keep their written order, so C5:A1 becomes C6:A2.
TEST(RewriteTest, ShiftReferences) {
  const ShiftCase cases[] = {
      {"A1+$B$2+B$3", 1, 1, "B2+$B$2+C$3"},
      {"A1+$B$2+B$3", -1, 0, "#REF!+$B$2+B$3"},
      {"A1:B2", 0, 16383, "#REF!"},
      {"A1:B2", 0, 16382, "XFC1:XFD2"},
      {"$A$1:$B$2", 5000000, -5000000, "$A$1:$B$2"},
      {"SUM(3:5)", 1048572, 0, "SUM(#REF!)"},
      {"SUM(3:5)", 1048571, 0, "SUM(1048574:1048576)"},
      {"SUM($3:5)", -2, 7, "SUM($3:3)"},
      {"A:$C", 3, 2, "C:$C"},
      {"A1#", -1, 0, "#REF!"},
      {"A1#+B2.:.C3", 1, 1, "B2#+C3.:.D4"},
      {"A1.:.C3", -1, 0, "#REF!"},
      {"Sheet2!A1+Jan:Mar!B2+'My Sheet'!C3", 2, 0, "Sheet2!A3+Jan:Mar!B4+'My Sheet'!C5"},
      {"C5:A1", 1, 0, "C6:A2"},
      {"Sales[Amount]+Total", 1, 1, "Sales[Amount]+Total"},
      {"XFD1048576", 0, 0, "XFD1048576"},
      {"A1", std::numeric_limits<int64_t>::max(), 0, "#REF!"},
      {"B2", std::numeric_limits<int64_t>::min(), 0, "#REF!"},
      {"$A1", 0, std::numeric_limits<int64_t>::min(), "$A1"},
  };
  expect_shifted(cases, shift_references);
}

// Here offsets count modulo the sheet size. B3 moved up 3 rows wraps to row 1048576, and 16384
// columns are one full turn, so B stays B. For the int64_t extremes, the minimum is a multiple of
// 1048576 and leaves row 1, while the maximum leaves remainder 16383, which is XFD.
TEST(RewriteTest, ShiftReferencesWrapping) {
  const ShiftCase cases[] = {
      {"A1", -1, -1, "XFD1048576"},
      {"A:A", 0, 1, "B:B"},
      {"XFD1048576", 1, 1, "A1"},
      {"B3:$C$4", -3, 16384, "B1048576:$C$4"},
      {"1:$2", 1048576 * 3 + 1, 0, "2:$2"},
      {"A1", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), "XFD1"},
  };
  expect_shifted(cases, shift_references_wrapping);
}

// Sheet names match whole and regardless of case, at either end of a span. A bare Sheet1 is a
// defined name, not a prefix, so it stays.
TEST(RewriteTest, RenameSheet) {
  const RewriteCase cases[] = {
      {"Sheet1!A1+SHEET1!B1+Sheet10!C1", "Data!A1+Data!B1+Sheet10!C1"},
      {"Sheet1:Sheet3!A1", "Data:Sheet3!A1"},
      {"Sheet3:sheet1!A1", "Sheet3:Data!A1"},
      {"Sheet1:Sheet1!A1", "Data:Data!A1"},
      {"Sheet1!Rate", "Data!Rate"},
      {"sheet1!Rate", "Data!Rate"},
      {"Sheet1", "Sheet1"},
      {"Sheet10!Rate", "Sheet10!Rate"},
      {"A1+Sales[Amount]", "A1+Sales[Amount]"},
      {"Sheet1!A1#", "Data!A1#"},
  };
  expect_rewritten(cases, [](FormulaExpr f) { return rename_sheet_references(std::move(f), "Sheet1", "Data"); });
}

TEST(RewriteTest, RenamingACopyLeavesTheOriginal) {
  // A copied tree shares its sheet prefixes and names with the original
  // until one of them is rewritten.
  const FormulaExpr original = parse_ok("Sheet1!A1+Sheet1:Sheet3!B2+Sheet1!Rate+SUM(Sheet1!C1:C4)");
  FormulaExpr copy = original;
  FormulaExpr renamed = rename_sheet_references(std::move(copy), "Sheet1", "Data");
  EXPECT_EQ(formula_to_text(renamed), "Data!A1+Data:Sheet3!B2+Data!Rate+SUM(Data!C1:C4)");
  // A rename that wrote into the shared prefix in place would show Data here too.
  EXPECT_EQ(formula_to_text(original), "Sheet1!A1+Sheet1:Sheet3!B2+Sheet1!Rate+SUM(Sheet1!C1:C4)");
  EXPECT_FALSE(renamed == original);
}

// One end that needs quotes puts the whole span in them: Data:Q4 becomes 'My Data:Q4'.
TEST(RewriteTest, RenameToANameThatNeedsQuotes) {
  FormulaExpr out = rename_sheet_references(parse_ok("Data!A1+Data!Total+Data:Q4!B2"), "data", "My Data");
  EXPECT_EQ(formula_to_text(out), "'My Data'!A1+'My Data'!Total+'My Data:Q4'!B2");
}

// A span that ends on the dropped sheet shrinks to the next tab towards its other end, whichever
// way it is written: Apr:Feb becomes Apr:Mar. A span left with one sheet prints as that sheet
// alone. Dec is not among the tabs, so Feb:Dec stays, as does the name Feb!Total.
TEST(RewriteTest, DropSheet) {
  // The order still includes Feb, whose position tells which neighbour takes its place.
  const std::vector<std::string_view> tabs = {"Jan", "Feb", "Mar", "Apr"};
  const RewriteCase cases[] = {
      {"Feb!A1", "#REF!"},
      {"FEB!A1:B2", "#REF!"},
      {"Feb!A1#", "#REF!"},
      {"Jan:Mar!A1", "Jan:Mar!A1"},
      {"Feb:Apr!A1", "Mar:Apr!A1"},
      {"Jan:Feb!A1", "Jan!A1"},
      {"Feb:Feb!A1", "#REF!"},
      {"Feb:Mar!A1", "Mar!A1"},
      {"Mar:Feb!A1", "Mar!A1"},
      {"Apr:Feb!A1", "Apr:Mar!A1"},
      {"Feb:Jan!A1", "Jan!A1"},
      {"feb:apr!A1", "Mar:Apr!A1"},
      {"Feb:Dec!A1", "Feb:Dec!A1"},
      {"A1+Jan!B1+Feb!Total", "A1+Jan!B1+Feb!Total"},
      {"SUM(Feb!A1,1)", "SUM(#REF!,1)"},
  };
  expect_rewritten(cases, [&](FormulaExpr f) { return drop_sheet_references(std::move(f), "Feb", tabs); });
}

// DESIGN §8: rewriting chains longer than any stack.
TEST(RewriteTest, DeepChainsRewriteWithoutRecursion) {
  {
    FormulaExpr out = shift_references(test::long_intersection(100000), 1, 1);
    std::string text = formula_to_text(out);
    EXPECT_EQ(text.substr(0, 9), "B2 B2 B2 ");
    // 100001 cells of two characters, with a blank between neighbours: 3 * 100001 - 1 = 300002.
    EXPECT_EQ(text.size(), 3 * 100001 - 1);
  }
  {
    FormulaExpr out = shift_references(test::long_intersection(100000), -1, 0);
    EXPECT_EQ(formula_to_text(out).substr(0, 12), "#REF! #REF! ");
  }
  {
    size_t nodes = 0;
    FormulaExpr out = rewrite_references(test::long_sum(200000), [&](FormulaExpr&) { ++nodes; });
    // 200000 operands and the 199999 additions joining them, each visited once.
    EXPECT_EQ(nodes, 2 * 200000 - 1);
  }
  {
    FormulaExpr out = rename_sheet_references(test::long_call_chain(100000), "f", "g");
    EXPECT_EQ(count_nodes(out), 1 + 2 * 100000);
  }
  {
    FormulaExpr out = drop_sheet_references(test::long_negation(100000), "x", std::vector<std::string_view>{"x"});
    // One sign for each negation, plus two characters for the innermost operand.
    EXPECT_EQ(formula_to_text(out).size(), 100000 + 2);
  }
}

}  // namespace
}  // namespace tavix
