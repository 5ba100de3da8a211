// Structural edits: inserted and deleted rows, columns and cells, moves
// within and across sheets, which references follow them, and chains too
// deep for recursion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/core/ref.h"
#include "sheet/formula/structural.h"
#include "sheet/formula/tests/print_helpers.h"
#include "sheet/formula/walk.h"

namespace tavix {
namespace {

using test::parse_ok;
using SC = StructuralChange;

// Runs tables of formula texts through retarget_references and compares the rewritten text with
// the expected one. The small builders count `at` from zero, so insert_rows(2, 2) opens new rows 3
// and 4. check() parses each formula, rewrites it with Sheet1 as both the formula's own sheet and
// the changed one, and prints it back; tests where those two differ call retarget_references
// themselves. Ranges kept outside formulas go through apply_structural_change, whose result is
// empty when nothing of the range is left.
SC insert_rows(uint32_t at, uint32_t count) { return {SC::Insert{at, count, Axis::Rows}}; }
SC delete_rows(uint32_t at, uint32_t count) { return {SC::Delete{at, count, Axis::Rows}}; }
SC insert_cols(uint32_t at, uint32_t count) { return {SC::Insert{at, count, Axis::Columns}}; }
SC delete_cols(uint32_t at, uint32_t count) { return {SC::Delete{at, count, Axis::Columns}}; }
RangeRef range(const char* a1) { return *parse_range_ref(a1); }

struct StructuralCase {
  const char* formula;
  const char* expected;
};

// Rewrites each formula as if it sat on the changed sheet.
void check(const SC& change, std::initializer_list<StructuralCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(formula_to_text(retarget_references(parse_ok(c.formula), "Sheet1", "Sheet1", change)), c.expected);
  }
}

TEST(StructuralTest, InsertRows) {
  // Index 2 is sheet row 3, so A3 moves to A5, while A1:A10 starts above the gap and just its end
  // moves. Row 1048576 is the last: a single cell pushed past it becomes #REF!, but an area that
  // still starts inside is clipped, so A1:A1048575 ends at A1048576.
  check(insert_rows(2, 2), {
                               {"A2", "A2"},
                               {"A3", "A5"},
                               {"$A$3", "$A$5"},
                               {"A1:A10", "A1:A12"},
                               {"A3:A10", "A5:A12"},
                               {"3:5", "5:7"},
                               {"$2:$3", "$2:$5"},
                               {"A:A", "A:A"},
                               {"A1048575", "#REF!"},
                               {"A1048574", "A1048576"},
                               {"A1:A1048575", "A1:A1048576"},
                               {"A1048575:A1048576", "#REF!"},
                               {"A3#", "A5#"},
                               {"A1048575#", "#REF!"},
                               {"A1.:.A10", "A1.:.A12"},
                           });
  // A reversed area comes back smaller row first; its markers stay with
  // the corner that had them.
  check(insert_rows(0, 1), {{"A5:B2", "A3:B6"}, {"$A5:B$2", "$A3:B$6"}, {"C5:A1", "C2:A6"}});
  check(insert_rows(0, 0), {{"A1:B2", "A1:B2"}});
}

TEST(StructuralTest, DeleteRows) {
  // Rows 3 and 4 go. A corner inside the gap moves to the nearest surviving row within its area:
  // A1:A3 now ends at row 2, and A4:A10 starts at old row 5, now 3, and ends at 10 - 2 = 8. In the
  // last table `at` + count would wrap to 4 in 32 bits, so the end of the deletion can't be a
  // plain uint32_t sum.
  check(delete_rows(2, 2), {
                               {"A2", "A2"},
                               {"A3", "#REF!"},
                               {"A4", "#REF!"},
                               {"A5", "A3"},
                               {"A1:A10", "A1:A8"},
                               {"A3:A4", "#REF!"},
                               {"A4:A10", "A3:A8"},
                               {"A1:A3", "A1:A2"},
                               {"3:4", "#REF!"},
                               {"2:6", "2:4"},
                               {"A:A", "A:A"},
                               {"SUM(A4#,A5#)", "SUM(#REF!,A3#)"},
                           });
  // Deleting from the first row: a span starting inside starts at row 1.
  check(delete_rows(0, 3), {{"A2:A5", "A1:A2"}, {"A1:A3", "#REF!"}});
  // A count past the end of the sheet deletes everything from `at` on.
  check(delete_rows(5, 0xFFFFFFFF), {{"A1:A10", "A1:A5"}, {"A10", "#REF!"}, {"A5", "A5"}});
}

TEST(StructuralTest, InsertAndDeleteColumns) {
  // Row spans such as 1:3 ignore column edits. XFD is the last column, so three new columns send
  // XFB one past the edge, while B:XFD keeps its end and just its start moves.
  check(delete_cols(0, 1), {{"A1:A5", "#REF!"}, {"A1:B5", "A1:A5"}, {"B:B", "A:A"}, {"1:3", "1:3"}, {"C7", "B7"}});
  check(insert_cols(1, 3),
        {{"A1:B5", "A1:E5"}, {"$B$1", "$E$1"}, {"XFB1", "#REF!"}, {"B:XFD", "E:XFD"}, {"5:5", "5:5"}});
}

TEST(StructuralTest, InsertAndDeleteCells) {
  // With false the cells shift down or up, with true sideways. A reference follows when the
  // shifted band covers its whole width: B1:B10 grows by two, but A1:C10 is wider than column B
  // and stays put.
  check({SC::InsertCells{range("B2:B3"), false}}, {
                                                      {"B5", "B7"},
                                                      {"B1", "B1"},
                                                      {"A5", "A5"},
                                                      {"B1:B10", "B1:B12"},
                                                      {"A1:C10", "A1:C10"},
                                                      {"SUM(B:B)", "SUM(B:B)"},
                                                  });
  check({SC::DeleteCells{range("B2:C2"), true}}, {{"D2", "B2"}, {"B2", "#REF!"}, {"D1", "D1"}, {"A2:E2", "A2:C2"}});
  check({SC::InsertCells{range("A2:XFD2"), false}}, {{"B:B", "B:B"}, {"5:5", "6:6"}, {"A2:C3", "A3:C4"}});
  check({SC::InsertCells{range("C1:C1048576"), true}}, {{"C:D", "D:E"}, {"2:2", "2:2"}, {"A5", "A5"}, {"D5", "E5"}});
  check({SC::DeleteCells{range("A3:B3"), false}}, {{"A4:B9", "A3:B8"}, {"A3:A3", "#REF!"}, {"A2:C9", "A2:C9"}});
}

TEST(StructuralTest, MoveWithinTheSheet) {
  // The two numbers are the zero-based row and column of the new top left corner, so 4, 3 is D5. A
  // reference moves when it lies wholly inside the block; A1:C3 sticks out and stays. Unlike a row
  // insert, a move keeps reversed corners reversed: B2:A1 becomes E6:D5.
  check({SC::Move{range("A1:B2"), 4, 3}}, {
                                              {"A1", "D5"},
                                              {"$B$2", "$E$6"},
                                              {"A1:B2", "D5:E6"},
                                              {"B2:A1", "E6:D5"},
                                              {"A1:C3", "A1:C3"},
                                              {"D5", "D5"},
                                              {"A1#", "D5#"},
                                          });
  // A1 lands on row 1048575 and A2 on the last row, which leaves no row for A3.
  check({SC::Move{range("A1:A3"), 1048574, 0}}, {{"A3", "#REF!"}, {"A1", "A1048575"}, {"A1:A2", "A1048575:A1048576"}});
  check({SC::Move{range("1:2"), 10, 0}}, {{"1:2", "11:12"}, {"$2:$2", "$12:$12"}, {"B2", "B12"}});
  check({SC::Move{range("C:C"), 0, 0}}, {{"C:C", "A:A"}, {"C5", "A5"}, {"B:C", "B:C"}});
  check({SC::Move{range("C3:D4"), 0, 0}}, {{"D4", "B2"}});
}

TEST(StructuralTest, MoveToAnotherSheet) {
  const SC move = {SC::MoveToSheet{"Data", range("A1:B2"), 4, 3}};
  check(move, {{"A1", "Data!D5"},
               {"Sheet1!A1:B2", "Data!D5:E6"},
               {"Other!A1", "Other!A1"},
               {"A3", "A3"},
               {"Jan:Mar!A1", "Jan:Mar!A1"}});
  // The formula sits on Sheet1 and the cells leave Other, so the bare A1 means Sheet1's and stays.
  EXPECT_EQ(formula_to_text(retarget_references(parse_ok("Other!A1+A1"), "Sheet1", "Other", move)), "Data!D5+A1");
  EXPECT_EQ(formula_to_text(retarget_references(parse_ok("A1"), "Sheet1", "Sheet1",
                                                {SC::MoveToSheet{"My Data", range("A1"), 0, 0}})),
            "'My Data'!A1");
}

// Which references follow an edit of Sheet2.
TEST(StructuralTest, OnlyReferencesIntoTheChangedSheetFollow) {
  const SC change = insert_rows(2, 1);
  // A bare reference belongs to the host sheet, and sheet names match without regard to case.
  // Sheet spans stay as they are, even Sheet2:Sheet2, and so do names and table references.
  struct HostCase {
    const char* host;
    const char* formula;
    const char* expected;
  } const cases[] = {
      {"Sheet1", "Sheet2!A3", "Sheet2!A4"},
      {"Sheet1", "sheet2!A3", "sheet2!A4"},
      {"Sheet1", "A3", "A3"},
      {"Sheet2", "A3", "A4"},
      {"SHEET2", "A3+Sheet1!A3", "A4+Sheet1!A3"},
      {"Sheet1", "Sheet1:Sheet3!A3", "Sheet1:Sheet3!A3"},
      {"Sheet2", "Sheet2:Sheet2!A3", "Sheet2:Sheet2!A3"},
      {"Sheet2", "Sales[Amount]+Total+Sheet2!Total", "Sales[Amount]+Total+Sheet2!Total"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(formula_to_text(retarget_references(parse_ok(c.formula), c.host, "Sheet2", change)), c.expected);
  }
}

// Kept ranges (not formulas) follow an edit as an Area without sheet or
// markers, read back with to_range.
TEST(StructuralTest, KeptRanges) {
  const Reference kept = Reference::area(test::addr(2, 0), test::addr(9, 3));
  auto moved = apply_structural_change(kept, insert_rows(0, 2));
  ASSERT_TRUE(moved);
  EXPECT_EQ(to_range(*moved), range("A5:D12"));
  // The range is rows 3 to 10, all within the 20 deleted ones.
  EXPECT_FALSE(apply_structural_change(kept, delete_rows(0, 20)));
  // The record's sheet is not looked at outside MoveToSheet.
  const Reference other = Reference::cell(test::addr(5, 0), SheetSpec::single("Elsewhere"));
  EXPECT_EQ(to_range(*apply_structural_change(other, delete_rows(0, 1))), range("A5"));
  auto to_sheet = apply_structural_change(other, {SC::MoveToSheet{"Data", range("A6"), 0, 0}});
  ASSERT_TRUE(to_sheet);
  EXPECT_EQ(to_sheet->sheet, SheetSpec::single("Data"));
}

// DESIGN §8: chains longer than any stack.
TEST(StructuralTest, DeepChainsRetargetWithoutRecursion) {
  // The sheet is given as S and as s, so the references move only if the match ignores case.
  FormulaExpr out = retarget_references(test::long_intersection(100000), "S", "s", insert_rows(0, 1));
  EXPECT_EQ(formula_to_text(out).substr(0, 9), "A2 A2 A2 ");
  out = retarget_references(test::long_sum(200000), "S", "S", delete_rows(0, 1));
  // 200000 operands joined by 199999 additions: rewriting a leaf must not add or drop nodes.
  EXPECT_EQ(count_nodes(out), 2 * 200000 - 1);
  out = retarget_references(test::long_negation(100000), "S", "S", delete_rows(0, 1));
  // One minus sign per level plus the five characters of #REF!. Printing and freeing the chains
  // have to cope with the same depth.
  EXPECT_EQ(formula_to_text(out).size(), 100000 + 5);
}

}  // namespace
}  // namespace tavix
