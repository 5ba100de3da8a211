/*
 * Checks how references are built, clipped and read: OFFSET, whole rows and columns, very large
 * areas, sheet spans and spills. The tests look at a result in two ways: ref() shows the reference
 * itself, while eval() shows the values read through it. Clipping and reading are also called
 * directly on an Evaluator, so that the exact cell limits can be tested. A large area is first cut
 * to the used range and only then measured against the size limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "sheet/calc/evaluator.h"
#include "sheet/calc/references.h"
#include "sheet/calc/tests/test_host.h"
#include "sheet/model/workbook.h"

namespace tavix {
namespace {

class ReferencesTest : public ::testing::Test {
protected:
  void SetUp() override { h.add_sheet("Sheet2"); }
  std::string ref(std::string_view f, std::string_view at = "Z100") {
    return show(h.eval_result(f, at), h.workbook());
  }
  std::string eval(std::string_view f, std::string_view at = "Z100") { return show(h.eval(f, at)); }
  TestHost h;
};

// A negative height or width extends up or left from the start cell, so C3 with -2,-2 covers
// B2:C3. Fractions are cut toward zero (-1.9 moves up one row), and an omitted size keeps that of
// the base. Row offset 1048575 from A1 reaches the last row and one more gives #REF!, as must
// 1E300, which fits no integer type.
TEST_F(ReferencesTest, Offset) {
  const FormulaCase cases[] = {
      {"=OFFSET(A1,1,1)", "Sheet1!B2"},
      {"=OFFSET(A1:B2,1,1)", "Sheet1!B2:C3"},
      {"=OFFSET(A1,0,0,2,3)", "Sheet1!A1:C2"},
      {"=OFFSET(C3,0,0,-2,-2)", "Sheet1!B2:C3"},
      {"=OFFSET(A1,-1,0)", "#REF!"},
      {"=OFFSET(A1,0,0,0)", "#REF!"},
      {"=OFFSET(A1,0,0,1,0)", "#REF!"},
      {"=OFFSET(A1,1048575,0)", "Sheet1!A1048576"},
      {"=OFFSET(A1,1048576,0)", "#REF!"},
      {"=OFFSET(A1,0,16384)", "#REF!"},
      {"=OFFSET(A1,1E300,0)", "#REF!"},
      {"=OFFSET(A1,-1E300,-1E300,-1E300)", "#REF!"},
      {"=OFFSET(A1,1.9,0)", "Sheet1!A2"},
      {"=OFFSET(B2,-1.9,0)", "Sheet1!B1"},
      {"=OFFSET(A1,\"1\",0)", "Sheet1!A2"},
      {"=OFFSET(A1,\"x\",0)", "#VALUE!"},
      {"=OFFSET(A1,1/0,\"x\")", "#DIV/0!"},
      {"=OFFSET(A1,1)", "#VALUE!"},
      {"=OFFSET(A1,1,1,1,1,1)", "#VALUE!"},
      {"=OFFSET(5,1,1)", "#VALUE!"},
      {"=OFFSET(1/0,1,1)", "#DIV/0!"},
      {"=OFFSET((A1,B1),1,1)", "#VALUE!"},
      {"=OFFSET(A1,,1)", "Sheet1!B1"},
      {"=OFFSET(Sheet2!A1,1,0)", "Sheet2!A2"},
      {"=OFFSET(A1:C3,1,1,,)", "Sheet1!B2:D4"},
  };
  for (const FormulaCase& c : cases) EXPECT_EQ(ref(c.formula), c.want) << c.formula;
  // The result is a reference the cells of which are read when needed.
  h.set("B2", "7");
  EXPECT_EQ(eval("=OFFSET(A1,1,1)*2"), "14");
}

TEST_F(ReferencesTest, ClipToUsedRange) {
  Evaluator ev(h, 0, 0, 0);
  auto clip = [&](const char* a1, uint64_t sheet = 0) {
    auto r = parse_range_ref(a1);
    return clip_to_used_range(ev, SheetRange{*r, sheet}).range.to_a1();
  };
  // Empty sheet: the first cell.
  EXPECT_EQ(clip("A:A"), "A1");
  // The used range becomes A1:C10, and the Evaluator made earlier sees the change. Only whole rows
  // and columns are cut: A1:A100 keeps its size, and E:F keeps its columns although they lie right
  // of the used cells.
  h.set("C10", "1");
  h.set("A1", "1");
  EXPECT_EQ(clip("A:A"), "A1:A10");
  EXPECT_EQ(clip("A1:A100"), "A1:A100");
  EXPECT_EQ(clip("3:3"), "A3:C3");
  EXPECT_EQ(clip("E:F"), "E1:E10");
  // A sheet beyond the list is left alone.
  EXPECT_EQ(clip_to_used_range(ev, SheetRange{RangeRef::whole_columns(0, 0), 9}).range.to_a1(), "A:A");

  TestHost other;
  other.set("E5", "1");
  other.set("F7", "1");
  Evaluator ev2(other, 0, 0, 0);
  // The used cells start at E5, yet only the end of the column is cut: the result still begins at
  // row 1 and runs to row 7.
  EXPECT_EQ(clip_to_used_range(ev2, SheetRange{RangeRef::whole_columns(0, 0), 0}).range.to_a1(), "A1:A7");
}

TEST_F(ReferencesTest, ReadingLargeAreasClipsToTheUsedRange) {
  for (uint32_t r = 0; r < 10; ++r) h.set_value(0, r, 0, Value::number(r + 1));
  EXPECT_EQ(eval("=A:A"), "{1;2;3;4;5;6;7;8;9;10}");

  // 16,384 cells are read whole; 16,385 are clipped.
  Evaluator ev(h, 0, 0, 0);
  Value whole = ev.range_to_value({RangeRef::from_corners(0, 0, 16383, 0), 0});
  ASSERT_TRUE(whole.is_array());
  EXPECT_EQ(whole.as_array().rows, 16384u);
  // Corners count from zero and include both ends, so last row 16383 makes 16,384 cells and 16384
  // makes one more.
  Value clipped = ev.range_to_value({RangeRef::from_corners(0, 0, 16384, 0), 0});
  ASSERT_TRUE(clipped.is_array());
  EXPECT_EQ(clipped.as_array().rows, 10u);

  // Clipping keeps at least the first row and column.
  Value right = ev.range_to_value({RangeRef::from_corners(20, 3, 20000, 3), 0});
  // The 19,981 cells from D21 down lie wholly outside the used A1:A10.
  ASSERT_TRUE(right.is_array());
  EXPECT_EQ(right.as_array().rows, 1u);

  // An empty sheet reads a whole column as a 1 x 1 array of its first cell.
  TestHost empty;
  EXPECT_EQ(show(empty.eval("=A:A")), "{}");
  EXPECT_EQ(show(empty.eval("=B:B+1")), "{1}");
}

TEST_F(ReferencesTest, OversizedAreasAreNum) {
  // A value beyond EWW4000 stretches the used range over the whole area, so clipping cannot shrink
  // it below the limit. On the empty sheet the same formula is cut to A1 and succeeds.
  h.set("FEO9000", "1");
  EXPECT_EQ(eval("=A1:EWW4000"), "#NUM!");  // 4,000 rows x 4,001 columns
  TestHost empty;
  EXPECT_EQ(show(empty.eval("=A1:EWW4000")), "{}");
}

TEST_F(ReferencesTest, ThreeDimensionalAndMissingSheets) {
  // Sheet2 comes from SetUp, so this makes three sheets. A span written backwards still lists them
  // in workbook order.
  h.add_sheet("Sheet3");
  expect_results(h, {
      {"=Sheet3:Sheet1!B2", "Sheet1!B2,Sheet2!B2,Sheet3!B2"},
      {"=Sheet1:Nosheet!B2", "#REF!"},
      {"=Sheet9!A1", "#REF!"},
      {"='sheet2'!A1", "Sheet2!A1"},
  }, "Z100");
}

TEST_F(ReferencesTest, SpillOfACellOnAnotherSheet) {
  // The two-element array fills D4:E4, which D4# then names; D5 has no spill, so D5# is #REF!.
  h.set("Sheet2!D4", "={1,2}");
  EXPECT_EQ(ref("=Sheet2!D4#"), "Sheet2!D4:E4");
  EXPECT_EQ(ref("=Sheet2!D5#"), "#REF!");
}

}  // namespace
}  // namespace tavix
